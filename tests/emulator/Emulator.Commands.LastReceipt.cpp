// The last receipt's records ("?l") and the sale-possibility query ("$g"), from data a test keeps in
// state.values:
//   "lastReceipt.<kind>.<index>"  the record's fields (what follows "<kind>?l" in the answer);
//   "lastReceipt.endless"         a kind whose every index answers its record of index 0 (a list without
//   end); "lastReceipt.silent"          kinds, separated by ",", whose requests get no answer;
//   "sale.blocked.<name>"         "1": the article of that name (as sent) is blocked.
// A record that is not there answers the short frame "?l", the end of the kind's list.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(LastReceipt)
{
    table.addFirst(EmulatorCommand::onIdentifier("?l", [](EmulatorExchange &x) {
        const QList<QByteArray> params = x.request.params.split(';');
        const QByteArray kind = params.value(0);
        const QByteArray index = params.value(1);
        const auto &values = x.state.values;
        if (values.value("lastReceipt.silent").split(',').contains(kind))
            return;
        const QByteArray key = "lastReceipt." + kind + ".";
        const bool endless = values.value("lastReceipt.endless") == kind;
        const QByteArray record = values.value(key + (endless ? QByteArray("0") : index), "\x01");
        if (record == "\x01")
            x.sendFrame("?l");
        else
            x.sendFrame(kind + "?l" + record);
    }));
    table.addFirst(EmulatorCommand::onIdentifier("$g", [](EmulatorExchange &x) {
        const QByteArray fields = identifierRest(x.request, "$g");
        const qsizetype cr = fields.indexOf('\r');
        const QByteArray name = fields.left(cr);
        QByteArray rate = fields.mid(cr + 1);
        rate.chop(rate.endsWith('/') ? 1 : 0);
        const bool blocked = x.state.values.value("sale.blocked." + name) == "1";
        x.sendFrame("$G" + QByteArray(blocked ? "1" : "0") + "/" + rate + "/");
    }));
}
