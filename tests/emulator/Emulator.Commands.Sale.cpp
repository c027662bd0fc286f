// The console's sale commands that the device takes without an answer: receipt opening and lines, payment
// forms, transaction ends and cancellation, extra lines, discounts, deposits, cash in and out, the drawer and
// the printouts around a sale. Each row only accepts (the status queries report success); areas that keep
// state for one of these commands put their row first (EmulatorCommandTable::addFirst), so it answers
// before the accepting row here.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Sale)
{
    // Longer identifiers first where one starts another ("$hk" before "$h").
    static const char *const accepted[] = {
        "$hk", "$h",  "$s", "$l",  "^l", "@L", "$e", "$x", "$y", "$b",  "@z",  "$z",  "$n", "$L",
        "$Y",  "@sd", "?r", "@dc", "$d", "#i", "#d", "#w", "#z", "@ws", "$kW", "$kC", "$w",
    };
    for (const char *identifier : accepted)
        table.add(EmulatorCommand::onIdentifier(identifier, [](EmulatorExchange &) {}));
}
