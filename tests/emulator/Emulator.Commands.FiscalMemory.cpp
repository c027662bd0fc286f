// The console's memory read-outs, served one entry per request from lists a test sets (one entry a line of
// the value, "\n" between entries):
//   fiscal memory     values["fm.records"] holds the answer texts after the frame start ("12#X23;01;...;",
//                     "40#X17/1/120/AB\r"); a start "25"/"52".."56" ";" yy;mm;dd;hh;nn;ss "#s" sets the read
//                     position to the first record, "26"/"62".."66" "#s" number "/" to that index (0 for a
//                     text that is no number); values["fm.start"] keeps the last start's text. Each request
//                     "27#s", "37#s", "28#s" or "40#s" answers the record at the position and moves on; past
//                     the list it answers the end record "25#X..." ("40#X0/0/0/\r" for "40#s").
//                     values["fm.endless"] = "1": records that never end (type 13, or hex kind 1 for "40#s");
//   events            values["events"] ("40#X" number "/" kind "/" size "/" data CR a line); "10$o"
//                     YYYY-MM-DD CR YYYY-MM-DD CR and "11$o" number "/" number "/" start (other forms: code
//                     3), "12$o" answers the next, past the list "40#X0/0/0/\r"; values["events.endless"] =
//                     "1" never ends; values["events.start"] keeps the start's text;
//   JPK portions      values["jpk"] (status "/" type "/" count "/" position "/" id CR idz CR data CR a line):
//                     "0@PMI" starts from the first, "1@PMI" goes on, each answered "@PMD" + the portion,
//                     past the list "1/0/0/0/" and three empty fields; values["jpk.endless"] = "1": status 0
//                     ever; values["jpk.notready"] = "1": status 2 (no portion ready) ever;
//   changes           values["changes"] (number "/" type "/" date CR description CR previous CR new CR a
//                     line): a start "0;" ... "?rc" (kept in values["changes.start"]), then "1?rc" answers
//                     "1@rc" + the entry, checksummed, and "0@rc" past the list; values["changes.status"]
//                     answers that status instead of 1;
//   last daily report "101#s" and "102#s" answer "101#X" + values["lastDaily"].
// An entry (or values["lastDaily"]) that starts with ESC "P" is a whole answer as the device sends it, sent
// as it is: a test crafts one whose check digits do not match its text.
#include "Emulator.Commands.h"

#include <QRegularExpression>

#include <map>
#include <mutex>
#include <vector>

namespace {

// Where each entry of a list value starts, found once per value: a request costs the same at the first
// record and at the millionth (a list split anew per request would grow the read-out's time with the
// square of its length and hide the console's own cost). The index keeps a copy of the value it indexed,
// so a value the test set anew (other bytes) is indexed anew.
struct EntryIndex {
    QByteArray text;
    std::vector<qsizetype> starts; // one per entry, and the end (the text's length + 1)
};

EntryIndex &IndexOf(const EmulatorState &State, const QByteArray &Key)
{
    static std::mutex lock;
    static std::map<std::pair<const EmulatorState *, QByteArray>, EntryIndex> indexes;
    const std::lock_guard<std::mutex> held(lock);
    EntryIndex &index = indexes[{&State, Key}];
    const QByteArray text = State.values.value(Key);
    if (index.starts.empty() || text.constData() != index.text.constData() ||
        text.size() != index.text.size()) {
        index.text = text;
        index.starts.clear();
        if (!text.isEmpty()) {
            index.starts.push_back(0);
            for (qsizetype at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
                index.starts.push_back(at + 1);
            index.starts.push_back(text.size() + 1);
        } else {
            index.starts.push_back(0);
        }
    }
    return index;
}

// The entry at the list's position, moving the position on; empty past the list.
QByteArray NextEntry(EmulatorState &State, const QByteArray &Key)
{
    const int at = State.values.value(Key + ".position", "0").toInt();
    State.values[Key + ".position"] = QByteArray::number(at + 1);
    const EntryIndex &index = IndexOf(State, Key);
    const qsizetype count = qsizetype(index.starts.size()) - 1;
    if (at < 0 || at >= count)
        return QByteArray();
    const qsizetype from = index.starts[size_t(at)];
    return index.text.mid(from, index.starts[size_t(at) + 1] - 1 - from);
}

// The entry framed after Prefix, or a crafted whole answer as it is.
void SendEntry(EmulatorExchange &X, const QByteArray &Prefix, const QByteArray &Entry)
{
    if (Entry.startsWith("\x1bP"))
        X.send(Entry);
    else
        X.sendFrame(Prefix + Entry);
}

bool Endless(const EmulatorState &State, const QByteArray &Key)
{
    return State.values.value(Key + ".endless") == "1";
}

const char *const StartsByDate[] = {"25", "52", "53", "54", "55", "56"};
const char *const StartsByNumber[] = {"26", "62", "63", "64", "65", "66"};

} // namespace

EMULATOR_COMMANDS(FiscalMemory)
{
    for (const char *code : StartsByDate) {
        EmulatorCommand row;
        row.name = QByteArray(code) + ";...#s";
        row.matches = [code = QByteArray(code)](const EmulatorRequest &r) {
            return r.kind == EmulatorRequestKind::Frame && r.command == "#s" &&
                   r.params.startsWith(code + ';');
        };
        row.handler = [](EmulatorExchange &x) {
            x.state.values["fm.start"] = x.request.data;
            x.state.values["fm.records.position"] = "0";
        };
        table.addFirst(row);
    }
    for (const char *code : StartsByNumber)
        table.addFirst(EmulatorCommand::onFrame(code, "#s", [](EmulatorExchange &x) {
            x.state.values["fm.start"] = x.request.data;
            bool ok = false;
            const int at = identifierRest(x.request, "#s").chopped(1).toInt(&ok);
            x.state.values["fm.records.position"] = QByteArray::number(ok ? at : 0);
        }));
    for (const char *request : {"27", "37", "28", "40"})
        table.addFirst(
            EmulatorCommand::onFrame(request, "#s", [hex = QByteArray(request) == "40"](EmulatorExchange &x) {
                EmulatorState &s = x.state;
                if (Endless(s, "fm")) {
                    NextEntry(s, "fm.none");
                    const QByteArray at = s.values.value("fm.none.position");
                    x.sendFrame(hex ? "40#X" + at + "/1/2/AB\r" : QByteArray("13#X24;01;01;00;00;00;"));
                    return;
                }
                const QByteArray entry = NextEntry(s, "fm.records");
                if (!entry.isEmpty())
                    SendEntry(x, {}, entry);
                else
                    x.sendFrame(hex ? QByteArray("40#X0/0/0/\r") : QByteArray("25#X24;01;01;00;00;00;"));
            }));

    static const QRegularExpression datesForm(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\r\\d{4}-\\d{2}-\\d{2}\\r$"));
    static const QRegularExpression numbersForm(QStringLiteral("^[^/\\r]*/[^/\\r]*/$"));
    for (const char *start : {"10", "11"})
        table.addFirst(
            EmulatorCommand::onFrame(start, "$o", [dates = QByteArray(start) == "10"](EmulatorExchange &x) {
                const QString rest = QString::fromLatin1(identifierRest(x.request, "$o"));
                if (!(dates ? datesForm : numbersForm).match(rest).hasMatch())
                    return x.fail(3);
                x.state.values["events.start"] = x.request.data;
                x.state.values["events.position"] = "0";
            }));
    table.addFirst(EmulatorCommand::onFrame("12", "$o", [](EmulatorExchange &x) {
        if (Endless(x.state, "events")) {
            NextEntry(x.state, "events");
            x.sendFrame("40#X" + x.state.values.value("events.position") + "/1/3/ABC\r");
            return;
        }
        const QByteArray entry = NextEntry(x.state, "events");
        SendEntry(x, {}, entry.isEmpty() ? QByteArray("40#X0/0/0/\r") : entry);
    }));

    table.addFirst(EmulatorCommand::onIdentifier("@PMI", [](EmulatorExchange &x) {
        if (x.request.params == "0")
            x.state.values["jpk.position"] = "0";
        else if (x.request.params != "1")
            return x.fail(3);
        if (x.state.values.value("jpk.notready") == "1")
            return x.sendFrame("@PMD2/0/0/0/\r\r\r");
        if (Endless(x.state, "jpk")) {
            NextEntry(x.state, "jpk");
            x.sendFrame("@PMD0/1/10/" + x.state.values.value("jpk.position") + "/\r\r\r");
            return;
        }
        const QByteArray entry = NextEntry(x.state, "jpk");
        SendEntry(x, "@PMD", entry.isEmpty() ? QByteArray("1/0/0/0/\r\r\r") : entry);
    }));

    EmulatorCommand changesStart;
    changesStart.name = "0;...?rc";
    changesStart.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command == "?rc" && r.params.startsWith("0;");
    };
    changesStart.handler = [](EmulatorExchange &x) {
        x.state.values["changes.start"] = x.request.data;
        x.state.values["changes.position"] = "0";
    };
    table.addFirst(changesStart);
    table.addFirst(EmulatorCommand::onFrame("1", "?rc", [](EmulatorExchange &x) {
        const QByteArray entry = NextEntry(x.state, "changes");
        const QByteArray status = x.state.values.value("changes.status");
        if (!status.isEmpty())
            x.sendFrame(status + "@rc" + entry);
        else
            x.sendFrame(entry.isEmpty() ? QByteArray("0@rc") : "1@rc" + entry);
    }));

    for (const char *version : {"101", "102"})
        table.addFirst(EmulatorCommand::onFrame(version, "#s", [](EmulatorExchange &x) {
            SendEntry(x, "101#X", x.state.values.value("lastDaily"));
        }));
}
