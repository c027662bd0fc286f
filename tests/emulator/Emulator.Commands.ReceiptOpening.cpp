// The one-item receipt: ">f" (sent framed without check characters) is answered ">F" number "/", the number
// from `state.values["ReceiptNumber"]` ("1" when unset), which then moves on by one.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(ReceiptOpening)
{
    EmulatorCommand row = EmulatorCommand::onIdentifier(">f", [](EmulatorExchange &x) {
        QByteArray &number = x.state.values["ReceiptNumber"];
        if (number.isEmpty())
            number = "1";
        x.sendFrame(">F" + number + "/");
        number = QByteArray::number(number.toLongLong() + 1);
    });
    row.acceptsUncheckedFrames = true;
    table.add(std::move(row));
}
