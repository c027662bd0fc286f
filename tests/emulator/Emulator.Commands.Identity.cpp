// Device identity: "#v" (name and version) and "50$i" (the channel the device answers on).
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Identity)
{
    // "#R" name "/" version, without check characters; the console asks for it without them too.
    table.add(EmulatorCommand::onFrame("#v", [](EmulatorExchange &x) {
                  x.sendFrame("#R" + x.state.deviceName + '/' + x.state.deviceVersion, false);
              }).acceptingUncheckedFrames());

    table.add(EmulatorCommand::onFrame(
        "50", "$i", [](EmulatorExchange &x) { x.sendFrame("50$I" + x.state.channel + emulator::CR); }));
}
