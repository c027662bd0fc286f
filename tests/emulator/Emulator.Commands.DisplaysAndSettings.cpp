// The console's display, header, contrast and activity-monitor commands:
//   "1$v"             the printing mechanism's name and version: values["mechanism"] when set, else the
//                     device's name and version as the ConsoleHelpers area answers;
//   "$f" / "^u"       the text header per language and fiscal flag: "$f" keeps its text up to the byte 0xFF
//   in
//                     values["textheader L;F"] ("0" alone is Polish, 3, non-fiscal, 0; "0;0;L;F" names
//                     them), "L;F^u" (no parameters: "3;0") answers "#U" and that text, with check digits;
//   "$d"              the display commands by parameter (2, 3, 4, 5, 8, 9, 101 to 108, "200;m", 98, 99), in
//                     front of the sale area's row: the text after the identifier kept in
//                     values["display P"]; the text display sends them without check characters, so a text
//                     that ends in two hex digits is taken as text, not as a bad check;
//   "!d", "!qr"       kept in values["display P!d"] and values["qr P"];
//   "?D"              "0?D" answers "?D" and the first two fields of values["displays"] (by default
//                     "1/0/0/0/"), "1?D" all four;
//   "^z"              the contrast and backlight fields, kept as they came in values["contrast"];
//   "@sep" / "?sep"   the activity monitor's seven settings, kept in values["sep"] and answered as "?sep" and
//                     the fields (by default "0/0/500/0/500/0/0/");
//   "1!f" / "0!f"     whether the next document goes to the monitor: "1!f" keeps its field in
//                     values["nextDocument"], "0!f" answers "0!f" and that state ("0" at first) and "/".
#include "Emulator.Commands.h"

namespace {

void KeepRest(EmulatorExchange &x, const char *Name, const QByteArray &Identifier)
{
    x.state.values.insert(Name, identifierRest(x.request, Identifier));
}

} // namespace

EMULATOR_COMMANDS(DisplaysAndSettings)
{
    table.addFirst(EmulatorCommand::onFrame("1", "$v", [](EmulatorExchange &x) {
        const QByteArray device = x.state.deviceName + '/' + x.state.deviceVersion;
        x.sendFrame("1#V" + x.state.values.value("mechanism", device), false);
    }));
    {
        EmulatorCommand display = EmulatorCommand::onIdentifier("$d", [](EmulatorExchange &x) {
            x.state.values.insert("display " + x.request.params, identifierRest(x.request, "$d"));
        });
        const auto identifier = display.matches;
        display.matches = [identifier](const EmulatorRequest &R) {
            if (!identifier(R))
                return false;
            static const QList<QByteArray> params{"2",   "3",   "4",   "5",   "8",   "9",   "101", "102",
                                                  "103", "104", "105", "106", "107", "108", "98",  "99"};
            return params.contains(R.params) || R.params.startsWith("200;");
        };
        table.addFirst(display.acceptingUncheckedFrames().takingHexEndingAsText());
    }
    table.addFirst(EmulatorCommand::onIdentifier("!d", [](EmulatorExchange &x) {
        x.state.values.insert("display " + x.request.params + "!d", identifierRest(x.request, "!d"));
    }));
    table.addFirst(EmulatorCommand::onIdentifier("!qr", [](EmulatorExchange &x) {
        x.state.values.insert("qr " + x.request.params, identifierRest(x.request, "!qr"));
    }));
    table.addFirst(EmulatorCommand::onIdentifier("?D", [](EmulatorExchange &x) {
        const QList<QByteArray> fields = x.state.values.value("displays", "1/0/0/0/").split('/');
        const int count = x.request.params == "1" ? 4 : 2;
        QByteArray body = "?D";
        for (int i = 0; i < count && i < fields.size(); ++i)
            if (!fields[i].isEmpty())
                body += fields[i] + '/';
        x.sendFrame(body);
    }));
    table.addFirst(EmulatorCommand::onIdentifier("$f", [](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        QByteArray key;
        if (x.request.params == "0")
            key = "3;0";
        else if (p.size() == 4 && p[0] == "0" && p[1] == "0")
            key = p[2] + ';' + p[3];
        const QByteArray rest = identifierRest(x.request, "$f");
        const qsizetype end = rest.indexOf('\xff');
        if (key.isEmpty() || end < 0) {
            x.fail(3);
            return;
        }
        x.state.values.insert("textheader " + key, rest.left(end));
    }));
    table.addFirst(EmulatorCommand::onIdentifier("^u", [](EmulatorExchange &x) {
        const QByteArray key = x.request.params.isEmpty() ? QByteArray("3;0") : x.request.params;
        x.sendFrame("#U" + x.state.values.value("textheader " + key));
    }));
    table.addFirst(
        EmulatorCommand::onIdentifier("^z", [](EmulatorExchange &x) { KeepRest(x, "contrast", "^z"); }));
    table.addFirst(
        EmulatorCommand::onIdentifier("@sep", [](EmulatorExchange &x) { KeepRest(x, "sep", "@sep"); }));
    table.addFirst(EmulatorCommand::onIdentifier("?sep", [](EmulatorExchange &x) {
        x.sendFrame("?sep" + x.state.values.value("sep", "0/0/500/0/500/0/0/"));
    }));
    table.addFirst(EmulatorCommand::onIdentifier("!f", [](EmulatorExchange &x) {
        const QByteArray field = identifierRest(x.request, "!f");
        if (x.request.params == "1")
            x.state.values.insert("nextDocument", field.left(field.indexOf('/')));
        else if (x.request.params == "0")
            x.sendFrame("0!f" + x.state.values.value("nextDocument", "0") + '/');
        else
            x.fail(x.state.unknownCommandError);
    }));
}
