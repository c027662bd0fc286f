// Commands of the console's link helpers: "1$v" (type and version, like "#R" without check characters), "@AO"
// (picture pieces of an advertisement clip) and the tunnel "^x" with its functions 0 (clear the queues), 1
// (open: size of a queue, answered with a handle), 2 (read the receive queue) and 3 (write the send queue);
// the function is the first parameter. The pieces of picture P collect in state.values["clip.picture P"]; the
// tunnel's send queue of channel C in state.values["tunnel.send C"] and its receive queue (hexadecimal
// digits) in state.values["tunnel.receive C"].
#include "Emulator.Commands.h"

namespace {

QList<QByteArray> fields(const QByteArray &rest)
{
    const qsizetype cr = rest.indexOf('\r');
    return (cr < 0 ? rest : rest.left(cr)).split('/');
}

} // namespace

EMULATOR_COMMANDS(ConsoleHelpers)
{
    table.add(EmulatorCommand::onFrame("1", "$v", [](EmulatorExchange &x) {
        x.sendFrame("1#V" + x.state.deviceName + '/' + x.state.deviceVersion, false);
    }));

    // "0;" picture "@AO0/" total "/" offset "/" length "/" piece CR.
    table.add(EmulatorCommand::onFrame("@AO", [](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        const QList<QByteArray> f = fields(x.request.rest);
        bool ok = p.size() == 2 && f.size() == 5 && f[0] == "0";
        const int offset = ok ? f[2].toInt(&ok) : 0;
        const int length = ok ? f[3].toInt(&ok) : 0;
        if (!ok || length != f[4].size()) {
            x.fail(3);
            return;
        }
        QByteArray &data = x.state.values["clip.picture " + p[1]];
        if (offset != data.size()) {
            x.fail(4);
            return;
        }
        data += f[4];
    }));

    table.add(EmulatorCommand::onFrame("^x", [](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        const QList<QByteArray> f = fields(x.request.rest);
        if (p.size() != 3) {
            x.fail(3);
            return;
        }
        const QByteArray channel = p[1];
        switch (p[0].toInt()) {
        case 0:
            x.state.values.remove("tunnel.send " + channel);
            x.state.values.remove("tunnel.receive " + channel);
            break;
        case 1:
            x.sendFrame("1^x" + QByteArray::number(100 + channel.toInt()) + '/');
            break;
        case 2:
            x.sendFrame("2^x" +
                        QByteArray::number(x.state.values.value("tunnel.receive " + channel).size() / 2) +
                        '/' + x.state.values.value("tunnel.receive " + channel) + '\r');
            break;
        case 3:
            x.state.values["tunnel.send " + channel] += f.value(1);
            break;
        default:
            x.fail(4);
        }
    }));
}
