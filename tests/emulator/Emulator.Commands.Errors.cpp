// Error handling: "N#e" sets the error mode (0 to 4), "#n" reports the last error.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Errors)
{
    table.add(EmulatorCommand::onFrame("#e", [](EmulatorExchange &x) {
        bool ok = false;
        const int mode = x.request.params.toInt(&ok);
        if (!ok || mode < 0 || mode > 4 || !x.request.rest.isEmpty()) {
            x.fail(4); // "Błąd parametru"
            return;
        }
        x.state.errorMode = mode;
    }));

    // Answered without check characters, as the device does.
    table.add(EmulatorCommand::onFrame("#n", [](EmulatorExchange &x) {
                  x.sendFrame("1#E" + QByteArray::number(x.state.lastError), false);
                  if (x.state.keepErrorUntilRead)
                      x.state.lastError = 0;
              }).asStatusQuery());
}
