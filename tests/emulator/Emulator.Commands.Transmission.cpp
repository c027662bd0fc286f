// The device's record of its port traffic, one transfer per request from a list a test sets:
//   values["translog.<port>"] holds the transfers of that port, one a line, "\n" between them, each as the
//   answer's fields after "?m": port "/" direction "/" date CR record flag "/" continuation "/" length "/"
//   hex data CR (a continuation carries flag 1 and the rest of the transfer before it). "0;<port>?m" answers
//   the first, "1;<port>?m" the next; past the list (or for an empty list) the end answer with record flag 0.
//   "2;<port>?m" clears the port's list and gets no answer; values["translog.cleared"] keeps the last port
//   cleared.
#include "Emulator.Commands.h"

namespace {

QByteArray TransmissionEntry(EmulatorState &State, const QByteArray &Port, bool First)
{
    const QByteArray key = "translog." + Port;
    const QByteArray text = State.values.value(key);
    const QList<QByteArray> list = text.isEmpty() ? QList<QByteArray>{} : text.split('\n');
    const int at = First ? 0 : State.values.value(key + ".position", "0").toInt();
    State.values[key + ".position"] = QByteArray::number(at + 1);
    if (at >= 0 && at < list.size())
        return list[at];
    return Port + "/0/0000-00-00 00:00:00:000\r0/0/0/";
}

} // namespace

EMULATOR_COMMANDS(Transmission)
{
    table.addFirst(EmulatorCommand::onFrame("?m", [](EmulatorExchange &x) {
        const QList<QByteArray> params = x.request.params.split(';');
        if (params.size() != 2) {
            x.fail(1);
            return;
        }
        const QByteArray kind = params[0], port = params[1];
        if (kind == "2") {
            x.state.values.remove("translog." + port);
            x.state.values["translog.cleared"] = port;
            return;
        }
        if (kind != "0" && kind != "1") {
            x.fail(1);
            return;
        }
        x.sendFrame(x.request.params + "?m" + TransmissionEntry(x.state, port, kind == "0"));
    }));
}
