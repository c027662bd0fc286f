// The application on the device's second computer port (PC2) and the modem lines of the auxiliary ports.
//
// "f;t;o;^s" amount "/" data CR, the PC's side: function 2 answers "^s" and `values["pc2.status"]` (status
// "/" options "/" value type "/" value "/" data CR; "0/0/0//\r" when unset); functions 1 and 3 keep the
// command for the application (`values["pc2.command"]`: function "/" type "/" options "/" amount "/" data CR)
// and set the status to 1 or 3; function 4 is accepted.
// "f;t^r" state "/" options "/" value type "/" amount "/" data CR, the application's side: function 1
// answers "^r" and `values["pc2.command"]` ("0/0/0//\r" when unset); function 2 stores its fields as the
// status the PC reads (`values["pc2.status"]`).
// "0;p^m" set "/" clear "/" sets and then clears the bits of port p's lines (`values["modem.<p>"]`, a
// decimal mask, 0 when unset); "1;p^m0/0/" answers "^m" and that mask "/".
#include "Emulator.Commands.h"

namespace {

const QByteArray pc2Empty = "0/0/0//\r";

QList<QByteArray> pc2Params(const EmulatorExchange &x)
{
    return x.request.params.split(';');
}

// "10/abc\r" -> "10", "abc\r".
QPair<QByteArray, QByteArray> pc2AmountAndData(const QByteArray &rest)
{
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return {rest, QByteArray()};
    return {rest.left(slash), rest.mid(slash + 1)};
}

} // namespace

EMULATOR_COMMANDS(PC2Application)
{
    table.addFirst(EmulatorCommand::onFrame("^s", [](EmulatorExchange &x) {
        const QList<QByteArray> p = pc2Params(x);
        auto &v = x.state.values;
        const QByteArray function = p.value(0);
        if (function == "2") {
            x.sendFrame("^s" + v.value("pc2.status", pc2Empty));
        } else if (function == "1" || function == "3") {
            const auto [amount, data] = pc2AmountAndData(x.request.rest);
            v["pc2.command"] = function + '/' + p.value(1) + '/' + p.value(2) + '/' + amount + '/' + data;
            QByteArray status = v.value("pc2.status", pc2Empty);
            const qsizetype end = status.indexOf('/');
            status.replace(0, end < 0 ? status.size() : end, function);
            v["pc2.status"] = status;
        } else if (function != "4") {
            x.fail(4);
        }
    }));

    table.addFirst(EmulatorCommand::onFrame("^r", [](EmulatorExchange &x) {
        const QList<QByteArray> p = pc2Params(x);
        auto &v = x.state.values;
        if (p.value(0) == "1")
            x.sendFrame("^r" + v.value("pc2.command", pc2Empty));
        else if (p.value(0) == "2")
            v["pc2.status"] = x.request.rest;
        else
            x.fail(4);
    }));

    table.addFirst(EmulatorCommand::onFrame("^m", [](EmulatorExchange &x) {
        const QList<QByteArray> p = pc2Params(x);
        auto &v = x.state.values;
        const QByteArray key = "modem." + p.value(1);
        const QList<QByteArray> masks = x.request.rest.split('/');
        bool setOk = false;
        bool clearOk = false;
        const int set = masks.value(0).toInt(&setOk);
        const int clear = masks.value(1).toInt(&clearOk);
        if (p.size() != 2 || p[1].isEmpty() || !setOk || !clearOk) {
            x.fail(4);
        } else if (p[0] == "0") {
            v[key] = QByteArray::number((v.value(key, "0").toInt() | set) & ~clear);
        } else if (p[0] == "1") {
            x.sendFrame("^m" + v.value(key, "0") + '/');
        } else {
            x.fail(4);
        }
    }));
}
