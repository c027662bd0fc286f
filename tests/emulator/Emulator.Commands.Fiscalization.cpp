// Fiscalization: mode;category;use;ownership;numbering "@f" and eight CR-ended fields. In mode 1 the device
// reports fiscal mode state.fiscalizationRounds ENQ queries later; in mode 0 (training) it only confirms the
// command. The last packet is kept in state.values["fiscalization.packet"]. Turning fiscal clears graphic 0
// and starts the fiscal printout (state.fiscalPrintoutSubQueries); state.fiscalizationRejectedAfter makes
// the technician reject the command on the keypad instead.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Fiscalization)
{
    table.add(EmulatorCommand::onFrame("@f", [](EmulatorExchange &x) {
        const QList<QByteArray> params = x.request.params.split(';');
        const QList<QByteArray> fields = x.request.rest.split('\r');
        if (params.size() != 5 || fields.size() != 9 || !fields.last().isEmpty()) {
            x.fail(3); // "Błąd ilości parametrów"
            return;
        }
        if (params[0] != "0" && params[0] != "1") {
            x.fail(4); // "Błąd parametru"
            return;
        }
        if (params[0] == "1" && x.state.fiscal) {
            x.fail(13); // "Nie można refiskalizować urządzenia"
            return;
        }
        x.state.values["fiscalization.packet"] = x.request.data;
        if (params[0] == "1" && x.state.fiscalizationRejectedAfter >= 0)
            x.state.fiscalizationRejectLeft = x.state.fiscalizationRejectedAfter;
        else if (params[0] == "1")
            x.state.fiscalizationRoundsLeft = x.state.fiscalizationRounds;
    }));
}
