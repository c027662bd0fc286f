// The tunnel "^x" with per-port queues, and the pending notifications "9^e//" of the console test.
//   "^x"    functions 4 (occupy port P: values["tunnel.occupied P"] = "1"), 5 (release it), 6 (connect:
//           the tail up to CR in values["tunnel.connection P"], values["tunnel.connected P"] = "1"), 7
//           (disconnect) and 8 (connection state: "8^x" 1 or 0 "/") always. Functions 0 to 3 are served
//           here with values["tunnel.queues"] = "1" (else by the ConsoleHelpers row): each port P has a
//           receive queue values["tunnel.receive P"] and a send queue values["tunnel.send P"] (hexadecimal
//           digits). 0 clears the queue named by the third parameter (2 the send queue, else the receive
//           queue); 1 answers "1^x" the size of that queue "/" (bytes); 2 takes at most count bytes off the
//           receive queue and answers "2^x" n "/" digits CR; 3 appends its digits to the send queue (code 3
//           when the count is not half the digits), or with values["tunnel.loopback"] = "1" to the port's
//           receive queue. With values["tunnel.chunk"] = N the receive queue's bytes arrive N at a time:
//           each size query of the receive queue lets N more be seen (values["tunnel.arrived P"]).
//   "9^e//" with queues on or values["notify.pending"] set: "^e" mask "/0/", the mask the pending bits
//           (read once, then removed) with bit 17 while bytes wait on port 99 and bit 18 on port 98 (queues
//           on); otherwise the CashiersAndGoods row's answer.
#include "Emulator.Commands.h"

namespace {

QByteArray TunnelKey(const char *Name, const QByteArray &Port)
{
    return QByteArray("tunnel.") + Name + ' ' + Port;
}

// The receive-queue bytes of Port the computer can see.
int TunnelVisible(const EmulatorState &State, const QByteArray &Port)
{
    const int size = int(State.values.value(TunnelKey("receive", Port)).size() / 2);
    if (!State.values.contains("tunnel.chunk"))
        return size;
    return std::min(size, State.values.value(TunnelKey("arrived", Port)).toInt());
}

void TunnelQueues(EmulatorExchange &x, int Function, const QByteArray &Port, const QByteArray &Queue)
{
    QHash<QByteArray, QByteArray> &v = x.state.values;
    QByteArray &receive = v[TunnelKey("receive", Port)];
    const QByteArray rest = x.request.rest.left(x.request.rest.indexOf('\r'));
    const qsizetype slash = rest.indexOf('/');
    bool ok = false;
    const int count = rest.left(slash).toInt(&ok);
    switch (Function) {
    case 0:
        v.remove(TunnelKey(Queue == "2" ? "send" : "receive", Port));
        v.remove(TunnelKey("arrived", Port));
        break;
    case 1:
        if (Queue == "2") {
            x.sendFrame("1^x" + QByteArray::number(v.value(TunnelKey("send", Port)).size() / 2) + '/');
            break;
        }
        if (v.contains("tunnel.chunk")) {
            const int arrived = v.value(TunnelKey("arrived", Port)).toInt() + v.value("tunnel.chunk").toInt();
            v[TunnelKey("arrived", Port)] =
                QByteArray::number(std::min<qsizetype>(arrived, receive.size() / 2));
        }
        x.sendFrame("1^x" + QByteArray::number(TunnelVisible(x.state, Port)) + '/');
        break;
    case 2: {
        const int n = ok ? std::clamp(count, 0, TunnelVisible(x.state, Port)) : 0;
        QByteArray taken = receive.left(2 * n);
        receive.remove(0, 2 * n);
        if (v.contains("tunnel.chunk"))
            v[TunnelKey("arrived", Port)] =
                QByteArray::number(v.value(TunnelKey("arrived", Port)).toInt() - n);
        // A fault on demand: "tunnel.shortRead" answers of a read lose their last byte's two digits
        // while the count still names every byte.
        if (const int shortReads = v.value("tunnel.shortRead").toInt(); shortReads > 0 && !taken.isEmpty()) {
            taken.chop(2);
            v["tunnel.shortRead"] = QByteArray::number(shortReads - 1);
        }
        x.sendFrame("2^x" + QByteArray::number(n) + '/' + taken + '\r');
        break;
    }
    case 3: {
        const QByteArray digits = slash < 0 ? QByteArray() : rest.mid(slash + 1);
        if (!ok || count * 2 != digits.size())
            return x.fail(3);
        if (v.value("tunnel.loopback") == "1")
            receive += digits;
        else
            v[TunnelKey("send", Port)] += digits;
        break;
    }
    }
}

} // namespace

EMULATOR_COMMANDS(Tunnel)
{
    const auto helpers = table.handlerOf("0;1;1", "^x");
    table.addFirst(EmulatorCommand::onFrame("^x", [helpers](EmulatorExchange &x) {
        const QList<QByteArray> p = x.request.params.split(';');
        const int function = p.value(0).toInt();
        if (p.size() != 3)
            return x.fail(3);
        const QByteArray port = p[1];
        QHash<QByteArray, QByteArray> &v = x.state.values;
        switch (function) {
        case 4:
            v[TunnelKey("occupied", port)] = "1";
            return;
        case 5:
            v.remove(TunnelKey("occupied", port));
            return;
        case 6: {
            const QByteArray rest = x.request.rest;
            const qsizetype slash = rest.indexOf('/');
            const QByteArray tail = slash < 0 ? QByteArray() : rest.mid(slash + 1);
            v[TunnelKey("connection", port)] = tail.left(tail.indexOf('\r'));
            v[TunnelKey("connected", port)] = "1";
            return;
        }
        case 7:
            v.remove(TunnelKey("connected", port));
            return;
        case 8:
            x.sendFrame(QByteArray("8^x") + (v.value(TunnelKey("connected", port)) == "1" ? "1" : "0") + '/');
            return;
        default:
            break;
        }
        if (v.value("tunnel.queues") == "1" && function >= 0 && function <= 3)
            return TunnelQueues(x, function, port, p[2]);
        helpers(x);
    }));

    const auto notifications = table.handlerOf("9", "^e");
    table.addFirst(EmulatorCommand::onFrame("9", "^e", [notifications](EmulatorExchange &x) {
        QHash<QByteArray, QByteArray> &v = x.state.values;
        const bool queues = v.value("tunnel.queues") == "1";
        qint64 mask = v.take("notify.pending").toLongLong();
        if (queues && TunnelVisible(x.state, "99") > 0)
            mask |= qint64(1) << 17;
        if (queues && TunnelVisible(x.state, "98") > 0)
            mask |= qint64(1) << 18;
        if (!queues && mask == 0)
            return notifications(x);
        x.sendFrame("^e" + QByteArray::number(mask) + "/0/");
    }));
}
