// The device information of the online functions and the rest of the device information list:
//   "1$i", "2$i", "4$i", "5$i", "7$i", "21$i", "52$i"  answer "n$I" with CR-ended fields as a printer gives
//                    them ("1$i": the fiscal memory's eighteen fields, the NIP fifth: values["nip"],
//                    "5260250274" when unset); a test replaces the fields after the identifier by
//                    values["deviceinfo " + key] ("deviceinfo 52$i");
//   "@EPAR", "1@EPAR", "2@EPAR", "3@EPAR"  the e-receipt settings, kept in values["epar"] in the form of the
//                    "3?EPAR" answer (the network area's row answers it): address CR enc/format/protocol/ key
//                    CR mode/confirmation/display/check/ five remote settings "/" mask "/"; "1@EPAR" sets the
//                    address only, "2@EPAR" (whose address is empty) keeps the address;
//   "?EPAR", "1?EPAR" the first part of the kept settings (up to the key's CR), and for "1?EPAR" the four
//                    fields after it;
//   "?e"             the state of the last e-receipt: "?e" + values["estate"] (flags "/" printout number
//   "/"); "1?EPa"          the sending status: "1$EPa" + values["epa"]; "2?EPa", "3?EPa" (no answer) put
//   their
//                    parameter into values["epa.forced"];
//   "?EDB"           the e-document database: values["edb.list"] holds the entries ("protocol/status/JPK
//   id/",
//                    one per line; empty: none); "0?EDB p/s/" answers "0?EDB" p/s/count/; "1?EDB" starts the
//                    list, "2?EDB" goes on: each answers "0?EDB" + the next entry, after the last one
//                    values["edb.end"] +
//                    "?EDB" ("1" when unset; "never": the first entry again and again); every request is
//                    appended to values["edb.requests"] (LF between);
//   "!EDB"           removes a rejected e-document: the JPK id into values["edb.removed"]; the device refuses
//                    it with error values["edb.refuse"] when set;
//   "?Cpdc"          the repository communication: "$Cpdc" + values["cpdc"] ("1/" when unset);
//   "M;D@EMF"        the hub settings, kept in values["emf"] in the form of the "?EMF" answer (the network
//                    area's row answers it): address CR size "/" mask "/"; the size follows when M is "1",
//                    the mask when D is "1", and a field not sent keeps its value;
//   "@EPNG", "?EPNG" the visualization parameters "strategy/level/filter/", kept in values["epng"]
//                    ("0/-1/0/" when unset);
//   "B@EPa/..."      the electronic copy's data transfer (the action a follows "@EP" at once): the request
//                    after "@EP" into values["ecopy.request"], answered with "@EP" a "/" + values["ecopy"]
//                    ("0/" when unset);
//   "@ER"            a printout from the electronic copy: the fields into values["ecopy.printout"];
//   "!e"             the e-document read-out from the portion script values["edoc.script"]: one answer per
//                    request, in order, each line "status/kind/data" ("#" in front: sent with a wrong check
//                    digit); a status starting with "0" or "1" answers "!e" status "/1/" kind "/0/0/0/" data
//                    CR, any other "!e" status "/"; after the last line the last one again; every request is
//                    appended to values["edoc.requests"] (LF between).
#include "Emulator.Commands.h"

namespace {

QByteArray eReceiptLines(std::initializer_list<QByteArray> Fields)
{
    QByteArray out;
    for (const QByteArray &f : Fields)
        out += f + emulator::CR;
    return out;
}

QByteArray eReceiptInfoBody(const QByteArray &Key, const EmulatorState &S)
{
    if (Key == "1$i")
        return eReceiptLines({"2097152", "32", S.fiscal ? "1" : "0",
                              S.values.value("uniqueNumber", "ABC12345678"),
                              S.values.value("nip", "5260250274"), "65536", "2345", "2195", "321", "200", "3",
                              "30", "2", "5", "1", "2023-01-02", "", "PLN"});
    if (Key == "2$i")
        return eReceiptLines({"1", "12100", "7400", "3050"});
    if (Key == "4$i")
        return eReceiptLines({"1"});
    if (Key == "5$i")
        return eReceiptLines({"65536", "2048", "8192", "256", "1024", "32"});
    if (Key == "7$i")
        return eReceiptLines(
            {"120", "100000", "2345", "1000000", "1", "0", "0", "2", "40960", "8388608", "EW12345"});
    if (Key == "21$i")
        return eReceiptLines({"5"});
    if (Key == "52$i")
        return eReceiptLines({"8001", "0", "0", "0", "0", "0", "0", "0"});
    return {};
}

// The e-receipt settings as the device keeps them.
struct EReceiptSettings {
    QByteArray address, key;
    QList<QByteArray> head{"0", "2", "1"};                        // encryption, format, protocol
    QList<QByteArray> extended{"0", "2000", "2000", "1"};         // mode, confirmation, display, check
    QList<QByteArray> remote{"0", "0", "0", "1", "1"}, mask{"1"}; // read-only settings, document mask
};

// Up to the next Separator from At, which moves past it; the rest when there is none.
QByteArray eReceiptField(const QByteArray &Text, qsizetype &At, char Separator)
{
    qsizetype end = Text.indexOf(Separator, At);
    if (end < 0)
        end = Text.size();
    const QByteArray field = Text.mid(At, end - At);
    At = end + 1;
    return field;
}

QList<QByteArray> eReceiptFields(const QByteArray &Text, qsizetype &At, int Count)
{
    QList<QByteArray> fields;
    for (int i = 0; i < Count; ++i)
        fields.append(eReceiptField(Text, At, '/'));
    return fields;
}

EReceiptSettings eReceiptKept(const EmulatorState &S)
{
    const QByteArray text =
        S.values.value("epar", "e-paragony.example.pl:443\r0/2/1/\r0/2000/2000/1/0/0/0/1/1/1/");
    EReceiptSettings e;
    qsizetype at = 0;
    e.address = eReceiptField(text, at, emulator::CR);
    e.head = eReceiptFields(text, at, 3);
    e.key = eReceiptField(text, at, emulator::CR);
    e.extended = eReceiptFields(text, at, 4);
    e.remote = eReceiptFields(text, at, 5);
    e.mask = eReceiptFields(text, at, 1);
    return e;
}

QByteArray eReceiptSlashed(const QList<QByteArray> &Fields)
{
    QByteArray out;
    for (const QByteArray &f : Fields)
        out += f + '/';
    return out;
}

QByteArray eReceiptFirstPart(const EReceiptSettings &E)
{
    return E.address + emulator::CR + eReceiptSlashed(E.head) + E.key + emulator::CR;
}

} // namespace

EMULATOR_COMMANDS(EReceipt)
{
    static const char *const infoParams[] = {"1", "2", "4", "5", "7", "21", "52"};
    for (const char *params : infoParams) {
        const QByteArray id = QByteArray(params) + "$I";
        table.addFirst(EmulatorCommand::onFrame(params, "$i", [id](EmulatorExchange &x) {
            const QByteArray key = x.request.key();
            const QByteArray name = "deviceinfo " + key;
            x.sendFrame(id + (x.state.values.contains(name) ? x.state.values.value(name)
                                                            : eReceiptInfoBody(key, x.state)));
        }));
    }

    table.add(EmulatorCommand::onIdentifier("@EPAR", [](EmulatorExchange &x) {
        const QByteArray variant = x.request.params;
        if (variant != "" && variant != "1" && variant != "2" && variant != "3")
            return x.fail(4);
        const QByteArray text = identifierRest(x.request, "@EPAR");
        EReceiptSettings e = eReceiptKept(x.state);
        qsizetype at = 0;
        const QByteArray address = eReceiptField(text, at, emulator::CR);
        if (variant != "2")
            e.address = address;
        if (variant != "1") {
            e.head = eReceiptFields(text, at, 3);
            e.key = eReceiptField(text, at, emulator::CR);
        }
        if (variant == "2" || variant == "3")
            e.extended = eReceiptFields(text, at, 4);
        if (variant == "3")
            e.mask = eReceiptFields(text, at, 1);
        x.state.values["epar"] = eReceiptFirstPart(e) + eReceiptSlashed(e.extended) +
                                 eReceiptSlashed(e.remote) + eReceiptSlashed(e.mask);
    }));
    for (const char *params : {"", "1"}) {
        const QByteArray id = QByteArray(params) + "?EPAR";
        table.add(EmulatorCommand::onFrame(params, "?EPAR", [id](EmulatorExchange &x) {
            const EReceiptSettings e = eReceiptKept(x.state);
            x.sendFrame(id + eReceiptFirstPart(e) +
                        (id == "1?EPAR" ? eReceiptSlashed(e.extended) : QByteArray()));
        }));
    }

    table.add(EmulatorCommand::onFrame(
        "", "?e", [](EmulatorExchange &x) { x.sendFrame("?e" + x.state.values.value("estate", "5/123/")); }));
    table.add(EmulatorCommand::onFrame("?EPa", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        if (x.request.params == "1")
            return x.sendFrame("1$EPa" +
                               v.value("epa", "17/4321/2025-06-30 08:00:00\r4322/2025-06-30 08:01:00\r"));
        if (x.request.params != "2" && x.request.params != "3")
            return x.fail(4);
        v["epa.forced"] = x.request.params;
    }));
    table.add(EmulatorCommand::onFrame("?EDB", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        QByteArray &requests = v["edb.requests"];
        if (!requests.isEmpty())
            requests += '\n';
        requests += x.request.data;
        const QByteArray entries = v.value("edb.list", "0/1/4321/\n1/3/4322/");
        const QList<QByteArray> list = entries.isEmpty() ? QList<QByteArray>() : entries.split('\n');
        const QByteArray p = x.request.params;
        if (p == "0")
            return x.sendFrame("0?EDB" + x.request.rest + QByteArray::number(list.size()) + '/');
        if (p != "1" && p != "2")
            return x.fail(4);
        const int next = p == "1" ? 0 : v.value("edb.next", "0").toInt();
        const QByteArray end = v.value("edb.end", "1");
        if (end == "never")
            return x.sendFrame("0?EDB" + list.value(0));
        v["edb.next"] = QByteArray::number(next + 1);
        x.sendFrame(next < list.size() ? "0?EDB" + list[next] : end + "?EDB");
    }));
    table.add(EmulatorCommand::onIdentifier("!EDB", [](EmulatorExchange &x) {
        if (const int code = x.state.values.value("edb.refuse").toInt())
            return x.fail(code);
        x.state.values["edb.removed"] = identifierRest(x.request, "!EDB");
    }));
    table.add(EmulatorCommand::onFrame(
        "", "?Cpdc", [](EmulatorExchange &x) { x.sendFrame("$Cpdc" + x.state.values.value("cpdc", "1/")); }));

    table.add(EmulatorCommand::onIdentifier("@EMF", [](EmulatorExchange &x) {
        const QList<QByteArray> flags = x.request.params.split(';');
        if (flags.size() != 2)
            return x.fail(4);
        const QByteArray kept = x.state.values.value("emf", "hub.example.gov.pl\r65536/4/");
        qsizetype keptAt = 0;
        eReceiptField(kept, keptAt, emulator::CR);
        QList<QByteArray> fields = eReceiptFields(kept, keptAt, 2);
        const QByteArray text = identifierRest(x.request, "@EMF");
        qsizetype at = 0;
        const QByteArray address = eReceiptField(text, at, emulator::CR);
        for (int i = 0; i < 2; ++i)
            if (flags[i] == "1")
                fields[i] = eReceiptField(text, at, '/');
        x.state.values["emf"] = address + emulator::CR + eReceiptSlashed(fields);
    }));
    table.add(EmulatorCommand::onIdentifier(
        "@EPNG", [](EmulatorExchange &x) { x.state.values["epng"] = identifierRest(x.request, "@EPNG"); }));
    table.add(EmulatorCommand::onFrame("", "?EPNG", [](EmulatorExchange &x) {
        x.sendFrame("?EPNG" + x.state.values.value("epng", "0/-1/0/"));
    }));

    EmulatorCommand copy{"@EP", nullptr, [](EmulatorExchange &x) {
                             const QByteArray rest = identifierRest(x.request, "@EP");
                             x.state.values["ecopy.request"] = rest;
                             x.sendFrame("@EP" + rest.left(2) + x.state.values.value("ecopy", "0/"));
                         }};
    copy.matches = [](const EmulatorRequest &r) {
        const QByteArray text = r.data.mid(r.params.size());
        return r.kind == EmulatorRequestKind::Frame && text.startsWith("@EP") && text.size() > 3 &&
               text.at(3) >= '0' && text.at(3) <= '9';
    };
    table.add(copy);
    table.add(EmulatorCommand::onIdentifier("@ER", [](EmulatorExchange &x) {
        x.state.values["ecopy.printout"] = identifierRest(x.request, "@ER");
    }));

    table.add(EmulatorCommand::onIdentifier("!e", [](EmulatorExchange &x) {
        auto &v = x.state.values;
        QByteArray &requests = v["edoc.requests"];
        if (!requests.isEmpty())
            requests += '\n';
        requests += x.request.data;
        const QList<QByteArray> script = v.value("edoc.script", "1/0/").split('\n');
        const int next = v.value("edoc.next", "0").toInt();
        v["edoc.next"] = QByteArray::number(next + 1);
        QByteArray line = script.value(qMin<qsizetype>(next, script.size() - 1));
        const bool damaged = line.startsWith('#');
        if (damaged)
            line.remove(0, 1);
        qsizetype at = 0;
        const QByteArray status = eReceiptField(line, at, '/');
        const QByteArray kind = eReceiptField(line, at, '/');
        const QByteArray data = line.mid(at);
        const QByteArray body = status.startsWith('0') || status.startsWith('1')
                                    ? "!e" + status + "/1/" + kind + "/0/0/0/" + data + emulator::CR
                                    : "!e" + status + "/";
        if (!damaged)
            return x.sendFrame(body);
        QByteArray framed = x.request.answerFrame(body);
        char &digit = framed[framed.size() - 3];
        digit = digit == '0' ? '1' : '0';
        x.send(framed);
    }));
}
