// The online functions' settings:
//   "@SERW"  the address of a server: address CR number "/" (1 to 5; any other number is refused with
//            error 4), kept in values["serw " + number];
//   "?SERW"  answers "?SERW" number "/" address CR for server 1 or 2 (default addresses
//            "https://repozytorium.example.gov.pl:443" and "https://api.example.pl:443"); other numbers are
//            refused with error 4; values["serw.answer"], when set, replaces the fields after "?SERW";
//   "@EFT"   the ECR-EFT link settings, kept as sent in values["eft.settings"] (port "/" MAC CR mode "/"
//   server
//            CR speed "/" flow control "/" monitor "/");
//   "?EFT"   answers "?EFT" + the kept settings ("0/00:00:00:00:00:00\r0/\r6/-1/0/" when unset).
#include "Emulator.Commands.h"

namespace {

const QByteArray onlineDefaultEFT = "0/00:00:00:00:00:00\r0/\r6/-1/0/";

QByteArray onlineDefaultServer(int Number)
{
    return Number == 1 ? QByteArray("https://repozytorium.example.gov.pl:443")
                       : QByteArray("https://api.example.pl:443");
}

} // namespace

EMULATOR_COMMANDS(Online)
{
    table.add(EmulatorCommand::onIdentifier("@SERW", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "@SERW");
        const qsizetype cr = rest.indexOf(emulator::CR);
        if (cr < 0 || !rest.endsWith('/'))
            return x.fail(4);
        bool ok = false;
        const int number = rest.mid(cr + 1, rest.size() - cr - 2).toInt(&ok);
        if (!ok || number < 1 || number > 5)
            return x.fail(4);
        x.state.values["serw " + QByteArray::number(number)] = rest.left(cr);
    }));
    table.add(EmulatorCommand::onIdentifier("?SERW", [](EmulatorExchange &x) {
        const QByteArray rest = identifierRest(x.request, "?SERW");
        const int number = rest.chopped(rest.endsWith('/') ? 1 : 0).toInt();
        if (number != 1 && number != 2)
            return x.fail(4);
        const QByteArray key = "serw " + QByteArray::number(number);
        x.sendFrame("?SERW" + x.state.values.value(
                                  "serw.answer", QByteArray::number(number) + '/' +
                                                     x.state.values.value(key, onlineDefaultServer(number)) +
                                                     emulator::CR));
    }));
    table.add(EmulatorCommand::onIdentifier("@EFT", [](EmulatorExchange &x) {
        x.state.values["eft.settings"] = identifierRest(x.request, "@EFT");
    }));
    table.add(EmulatorCommand::onFrame("", "?EFT", [](EmulatorExchange &x) {
        x.sendFrame("?EFT" + x.state.values.value("eft.settings", onlineDefaultEFT));
    }));
}
