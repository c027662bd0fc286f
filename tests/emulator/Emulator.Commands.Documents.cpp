// The commands the console's document editors send besides the sale commands: the e-receipt transaction
// identifier ("@e" and the identifier) and the start and the items of the goods-database check ("0#b", "1#b"
// name CR PTU "/") are accepted; its end "2#b" is the Inspection area's (with the locked-articles report).
// The console's status check after a refused line asks "23#s" without check characters (the link's status
// read); it is answered with the last error first, as the device does, leaving the error as it is. A "23#s"
// with check characters stays the device-information row's, except in protocol 2, whose frames always carry
// them and which only the console speaks.
#include "Emulator.Commands.h"

EMULATOR_COMMANDS(Documents)
{
    table.add(EmulatorCommand::onIdentifier("@e", [](EmulatorExchange &) {}));
    EmulatorCommand check;
    check.name = "0#b/1#b";
    check.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && (r.params == "0" || r.params == "1") &&
               r.command.startsWith("#b");
    };
    check.handler = [](EmulatorExchange &) {};
    table.add(check);

    EmulatorCommand status;
    status.name = "23#s unchecked";
    status.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.params == "23" && r.command == "#s" &&
               (r.check == emulator::CheckState::None || r.stx);
    };
    status.handler = [](EmulatorExchange &x) {
        const EmulatorState &s = x.state;
        const QDate today = s.clock().date();
        QByteArray a = "1#X" + QByteArray::number(s.lastError) + ';' + (s.fiscal ? "1" : "0") + ';' +
                       (s.receiptOpen ? "1" : "0") + ';' + (s.lastReceiptOK ? "1" : "0") + ";0;0;" +
                       today.toString("yy;M;d").toLatin1() + '/';
        for (const QByteArray &rate : s.taxRates)
            a += rate + '/';
        // The device answers with check characters whether or not the request carried them (the cash-register
        // information checks them; the link's status read takes the two digits as the unique number's end).
        x.sendFrame(a + QByteArray::number(s.lastReceiptNumber) + "/0.00/");
    };
    status.statusQuery = true;
    status.acceptsUncheckedFrames = true;
    table.addFirst(status);
}
