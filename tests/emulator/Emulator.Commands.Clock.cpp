// The device clock: "#c" is answered "1#C" YY;MM;DD;HH;NN;SS without check characters. The console asks
// for it framed without check characters too (send flags 2), so the row takes unchecked frames.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Clock)
{
    table.add(EmulatorCommand::onFrame("#c", [](EmulatorExchange &x) {
                  const QDateTime t = x.state.clock();
                  const QDate d = t.date();
                  const QTime h = t.time();
                  x.sendFrame("1#C" + QByteArray::number(d.year() - 2000) + ';' +
                                  QByteArray::number(d.month()) + ';' + QByteArray::number(d.day()) + ';' +
                                  QByteArray::number(h.hour()) + ';' + QByteArray::number(h.minute()) + ';' +
                                  QByteArray::number(h.second()),
                              false);
              }).acceptingUncheckedFrames());
}
