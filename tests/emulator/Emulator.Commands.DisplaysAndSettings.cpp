// The console's display, header, contrast and activity-monitor commands:
//   "1$v"             the printing mechanism's name and version: values["mechanism"] when set, else the
//                     device's name and version as the ConsoleHelpers area answers;
//   "$f" / "^u"       the text header per language and fiscal flag: "$f" keeps its text up to the byte 0xFF
//   in
//                     values["textheader L;F"] ("0" alone is Polish, 3, non-fiscal, 0; "0;0;L;F" names
//                     them), "L;F^u" (no parameters: "3;0") answers "#U" and that text, with check digits;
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
