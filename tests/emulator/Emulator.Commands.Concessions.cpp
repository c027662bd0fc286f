// The ticket printer's concessions and concession groups, the concession values of daily reports, the
// concession calculation method, the card-payment terminal and the invoice and ticket commands that the
// device takes without an answer. State lives in `state.values`:
//   "concessions"         the programmed entries, "index/group/value/name" CR each ("$" after an amount)
//   "concessions.count"   when set, the count "110#X" announces in place of the real one
//   "concessionGroups"    the programmed groups, "index/name" CR each
//   "reports"             the report numbers "116#s" answers one by one, "," between them ("3,4,5,0")
//   "reports.endless"     "1": "116#s" never ends (numbers count up from 1)
//   "concessionMethod"    the calculation method ("0" or "1")
//   "eft.result"          the result field of "$EFTa"; "eft.state", "eft.error", "eft.rest" of "#A"
//   "eft.transaction"     the fields of "$q" after the result, as the device sends them
#include "Emulator.Commands.h"

namespace {

struct Entry {
    QByteArray index, rest; // rest: what follows the index and its "/"
};

QList<Entry> Entries(const QByteArray &Text)
{
    QList<Entry> out;
    for (const QByteArray &line : Text.split('\r')) {
        const qsizetype slash = line.indexOf('/');
        if (slash > 0)
            out.append({line.left(slash), line.mid(slash + 1)});
    }
    return out;
}

QByteArray Join(const QList<Entry> &List)
{
    QByteArray out;
    for (const Entry &e : List)
        out += e.index + '/' + e.rest + '\r';
    return out;
}

// Stores the entries of a programming packet, replacing those of the same index.
void Program(EmulatorState &State, const QByteArray &Key, const QByteArray &Packet)
{
    QList<Entry> stored = Entries(State.values.value(Key));
    for (const Entry &e : Entries(Packet)) {
        bool replaced = false;
        for (Entry &old : stored)
            if (old.index == e.index) {
                old.rest = e.rest;
                replaced = true;
            }
        if (!replaced)
            stored.append(e);
    }
    State.values.insert(Key, Join(stored));
}

EmulatorCommand OnStatusRead(const QByteArray &Prefix, std::function<void(EmulatorExchange &)> Handler)
{
    EmulatorCommand row;
    row.name = Prefix + "#s";
    row.matches = [Prefix](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command == "#s" &&
               (r.params == Prefix || r.params.startsWith(Prefix + ';'));
    };
    row.handler = std::move(Handler);
    return row;
}

// The concession block of one daily report after "113#X".
QByteArray ReportBlock(const QByteArray &Number)
{
    if (Number == "0")
        return "0/\r0/";
    return Number + "/2024-05-07 21:0" + Number.right(1) + "\r2/1/5.00/3/2/10.00/1/";
}

} // namespace

EMULATOR_COMMANDS(Concessions)
{
    table.addFirst(EmulatorCommand::onFrame(
        "1", "@R", [](EmulatorExchange &x) { Program(x.state, "concessions", x.request.rest); }));
    table.addFirst(EmulatorCommand::onFrame(
        "2", "@R", [](EmulatorExchange &x) { Program(x.state, "concessionGroups", x.request.rest); }));
    table.addFirst(OnStatusRead("110", [](EmulatorExchange &x) {
        const QList<Entry> list = Entries(x.state.values.value("concessions"));
        QByteArray answer =
            "110#X" + x.state.values.value("concessions.count", QByteArray::number(list.size())) + ';';
        for (const Entry &e : list)
            answer += e.index + '/';
        x.sendFrame(answer);
    }));
    table.addFirst(OnStatusRead("111", [](EmulatorExchange &x) {
        const QList<Entry> list = Entries(x.state.values.value("concessionGroups"));
        x.sendFrame("111#X" + QByteArray::number(list.size()) + ';' + Join(list));
    }));
    table.addFirst(OnStatusRead("112", [](EmulatorExchange &x) {
        const QByteArray index = x.request.params.mid(4);
        for (const Entry &e : Entries(x.state.values.value("concessions")))
            if (e.index == index) {
                // index / group / value / receipt value / printer value / name CR
                const QList<QByteArray> f = e.rest.split('/');
                x.sendFrame("112#X" + index + '/' + f.value(0) + '/' + f.value(1) + "/0.00/0.00/" +
                            f.mid(2).join('/') + '\r');
                return;
            }
        x.fail(1022);
    }));
    table.addFirst(OnStatusRead("113", [](EmulatorExchange &x) {
        x.sendFrame("113#X" + ReportBlock(x.request.rest.left(x.request.rest.indexOf('/'))));
    }));
    for (const char *range : {"114", "115"})
        table.addFirst(
            OnStatusRead(range, [](EmulatorExchange &x) { x.state.values.insert("reports.next", "0"); }));
    table.addFirst(OnStatusRead("116", [](EmulatorExchange &x) {
        const int next = x.state.values.value("reports.next", "0").toInt();
        x.state.values.insert("reports.next", QByteArray::number(next + 1));
        QByteArray number;
        if (x.state.values.value("reports.endless") == "1")
            number = QByteArray::number(next + 1);
        else
            number = x.state.values.value("reports", "0").split(',').value(next, "0");
        x.sendFrame("113#X" + ReportBlock(number));
    }));

    for (const char *method : {"0", "1"})
        table.addFirst(EmulatorCommand::onFrame(method, "$r", [method](EmulatorExchange &x) {
            x.state.values.insert("concessionMethod", method);
        }));
    table.addFirst(EmulatorCommand::onFrame("2", "$r", [](EmulatorExchange &x) {
        x.sendFrame("$R" + x.state.values.value("concessionMethod", "0") + '/');
    }));

    table.addFirst(EmulatorCommand::onFrame("?EFTa", [](EmulatorExchange &x) {
        x.sendFrame("$EFTa" + x.state.values.value("eft.result", "1") + '/');
    }));
    table.addFirst(EmulatorCommand::onFrame("", "&a", [](EmulatorExchange &x) {
        const auto v = [&](const char *key, const char *def) { return x.state.values.value(key, def); };
        x.sendFrame("#A" + v("eft.state", "45") + '/' + v("eft.error", "0") + '/' + v("eft.rest", "T1"));
    }));
    for (const char *which : {"1", "2"})
        table.addFirst(EmulatorCommand::onFrame(which, "?q", [](EmulatorExchange &x) {
            x.sendFrame("$q" +
                        x.state.values.value("eft.transaction",
                                             "1/0/TOKEN\rAGENT\rTID1\rTR1\r12.30/0.00/20/Zakończona\r"));
        }));

    // Commands taken without an answer. The invoice check's item line carries a tax-rate letter in its
    // parameter place ("1;A$jMleko"), which the split takes for the identifier.
    EmulatorCommand item;
    item.name = "1;?$j";
    item.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.data.startsWith("1;") && r.data.contains("$j");
    };
    item.handler = [](EmulatorExchange &) {};
    table.add(item);
    for (const char *identifier : {"@c", "$j", "@I", "#o", "#g", "#h", "^q"})
        table.add(EmulatorCommand::onIdentifier(identifier, [](EmulatorExchange &) {}));
}
