// The device's built-in tests: "N$t" runs test N and answers "#T" with its result ("1" passed, "0" failed,
// nothing: not run), with check characters.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(SelfTests)
{
    // values["selfTest<N>"] holds the result of test N (default "1"); values["selfTestsUnchecked"] sends the
    // answers without check characters, values["selfTestsUnframed"] without their opening ESC "P".
    table.add(EmulatorCommand::onFrame("$t", [](EmulatorExchange &x) {
        const QByteArray body = "#T" + x.state.values.value("selfTest" + x.request.params, "1");
        if (x.state.values.contains("selfTestsUnframed"))
            x.send(body + "\x1b\\");
        else
            x.sendFrame(body, !x.state.values.contains("selfTestsUnchecked"));
    }));
}
