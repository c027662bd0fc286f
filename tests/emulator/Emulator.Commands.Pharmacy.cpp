// The pharmacy printer's and the taxi meter's commands: sale lines, drug evaluations, prescription
// evaluations, drug descriptions and orders, the pharmacy cash report and the taxi receipt. The device
// prints them and answers nothing; each row accepts, and the last accepted drug description is kept in
// state.values["pharmacy.description"] (name CR text, without the end byte) for tests to look at.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Pharmacy)
{
    static const char *const accepted[] = {
        "$a", "^a", "*w", "*c", "*a", "@r", "*x", "@l", "*y", "*n", "*m", "*z", "*k", "*r", "xh", "xl", "xe",
    };
    for (const char *identifier : accepted)
        table.addFirst(EmulatorCommand::onIdentifier(identifier, [](EmulatorExchange &) {}));
    table.addFirst(EmulatorCommand::onIdentifier("*t", [](EmulatorExchange &x) {
        QByteArray text = identifierRest(x.request, "*t");
        if (text.endsWith('\xff'))
            text.chop(1);
        x.state.values["pharmacy.description"] = text;
    }));
}
