// The cashier and goods commands of the console:
//   "#p", "#q"        the cashier list in values["cashiers"] (one cashier a line: name TAB password TAB
//   status,
//                     set by a test or by "2#p"): "#p" name CR desk CR logs in (values["cashier.logged"]),
//                     "6#p" also checks the password bytes (code 1 "Hasło nieprawidłowe" when they differ or
//                     the cashier is unknown), "5#p" old CR new CR changes the logged cashier's password (the
//                     old one must match), "2#p" name CR password CR adds (status 1), "3#p" name CR removes,
//                     "4#p" clears; "7;0#p" / "7;1#p" answer the first / next cashier as "#P" name CR number
//                     "/" status "/" and an empty name past the last; with values["cashiers.endless"] = "1"
//                     the list never ends. "#q" name CR desk CR logs out;
//   "$kP"             keeps an item (code "/" name CR name2 CR name3 CR rate "/" price "/") in
//   values["goods"]
//                     (one item a line, the fields joined by TAB); "0$kG" from "/" to "/" answers the first
//                     item in the range, "1$kG" the next, each as "$kP" code "/" names and rate as sent,
//                     price
//                     "/", "0/0/", and past the last an item with empty fields; values["goods.endless"] = "1"
//                     never ends; "$kI" answers "$kI" capacity "/" count "/" precision "/";
//   "1?db", "2?db"    the virtual cash register's database in values["db"] (name TAB rate a line): "1$db"
//   name
//                     CR rate "/" per record, "0$db" past the last; values["db.endless"] = "1" never ends;
//   "&c", "&m"        the exchange rates: "&c" name CR rate "/" keeps values["rate." + name], "&m" name CR
//                     answers "#M" rate "/" (empty for a currency not programmed);
//   "^e"              the notification flags: action "^e" mask "/" special "/" keeps both
//   (values["notify.mask"],
//                     values["notify.special"]), "9^e//" answers "^e" mask "/" special "/" (values a test set
//                     count, "0" before any);
//   power channel     protocol 3's chunks on channel 0x0E (DC2, 0x0E, length, bytes; other chunks are not
//                     parsed): the power query 01 11 00 FF 00 FF 10 answers 27 bytes in one chunk, byte 2
//                     0x11 (0x12 with values["power.source"] = "wrong") and byte 23 0x01 on "mains" (the
//                     default), 0x00 on "battery"; the power-off command is counted in values["power.off"].
#include "Emulator.Commands.h"

namespace {

QList<QByteArrayList> Table(const EmulatorState &State, const QByteArray &Key)
{
    QList<QByteArrayList> rows;
    const QByteArray text = State.values.value(Key);
    if (text.isEmpty())
        return rows;
    for (const QByteArray &line : text.split('\n'))
        rows.append(line.split('\t'));
    return rows;
}

void SetTable(EmulatorState &State, const QByteArray &Key, const QList<QByteArrayList> &Rows)
{
    QByteArrayList lines;
    for (const QByteArrayList &row : Rows)
        lines.append(row.join('\t'));
    State.values[Key] = lines.join('\n');
}

// The fields of a text ending each with one of the given separators.
bool Fields(const QByteArray &Text, const QByteArray &Separators, QByteArrayList &Out)
{
    qsizetype at = 0;
    Out.clear();
    for (const char separator : Separators) {
        const qsizetype end = Text.indexOf(separator, at);
        if (end < 0)
            return false;
        Out.append(Text.mid(at, end - at));
        at = end + 1;
    }
    return true;
}

// The read position of a list: 0 at the first request, one more at each next.
int NextIndex(EmulatorState &State, const QByteArray &Key, bool First)
{
    const int index = First ? 0 : State.values.value(Key, "0").toInt() + 1;
    State.values[Key] = QByteArray::number(index);
    return index;
}

void Cashiers(EmulatorExchange &x)
{
    const QByteArray params = x.request.params;
    const QByteArray rest = identifierRest(x.request, "#p");
    QList<QByteArrayList> list = Table(x.state, "cashiers");
    auto find = [&list](const QByteArray &Name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].value(0) == Name)
                return i;
        return -1;
    };
    QByteArrayList f;
    if (params == "7;0" || params == "7;1") {
        const int index = NextIndex(x.state, "cashiers.read", params == "7;0");
        if (x.state.values.value("cashiers.endless") == "1")
            x.sendFrame("#PKasjer " + QByteArray::number(index) + "\r" + QByteArray::number(index + 1) +
                        "/1/");
        else if (index < list.size())
            x.sendFrame("#P" + list[index].value(0) + "\r" + QByteArray::number(index + 1) + "/" +
                        list[index].value(2) + "/");
        else
            x.sendFrame("#P\r0/0/");
    } else if (params == "6") {
        if (!Fields(rest, "\r\r\r", f))
            return x.fail(4);
        const int i = find(f[0]);
        if (i < 0 || list[i].value(1) != f[2])
            return x.fail(1);
        x.state.values["cashier.logged"] = f[0];
    } else if (params == "5") {
        if (!Fields(rest, "\r\r", f))
            return x.fail(4);
        const int i = find(x.state.values.value("cashier.logged"));
        if (i < 0 || list[i].value(1) != f[0])
            return x.fail(1);
        list[i] = {list[i].value(0), f[1], list[i].value(2)};
        SetTable(x.state, "cashiers", list);
    } else if (params == "2") {
        if (!Fields(rest, "\r\r", f))
            return x.fail(4);
        if (find(f[0]) < 0)
            list.append({f[0], f[1], "1"});
        SetTable(x.state, "cashiers", list);
    } else if (params == "3") {
        if (!Fields(rest, "\r", f))
            return x.fail(4);
        if (const int i = find(f[0]); i >= 0)
            list.removeAt(i);
        SetTable(x.state, "cashiers", list);
    } else if (params == "4") {
        SetTable(x.state, "cashiers", {});
    } else {
        // The plain login, with any ignored parameter in front.
        if (!Fields(rest, "\r\r", f))
            return x.fail(4);
        x.state.values["cashier.logged"] = f[0];
    }
}

void Goods(EmulatorExchange &x)
{
    const QByteArray params = x.request.params;
    const QByteArray rest = identifierRest(x.request, "$kG");
    QList<QByteArrayList> goods = Table(x.state, "goods");
    const bool endless = x.state.values.value("goods.endless") == "1";
    int index = 0;
    if (params == "0") {
        QByteArrayList f;
        if (!Fields(rest, "//", f))
            return x.fail(4);
        const int from = f[0].toInt();
        index = 0;
        while (index < goods.size() && goods[index].value(0).toInt() < from)
            ++index;
        x.state.values["goods.to"] = f[1];
        x.state.values["goods.read"] = QByteArray::number(index);
    } else if (params == "1") {
        index = NextIndex(x.state, "goods.read", false);
    } else {
        return x.fail(4);
    }
    const int to = x.state.values.value("goods.to").toInt();
    if (endless) {
        x.sendFrame("$kP" + QByteArray::number(index) + "/Towar " + QByteArray::number(index) +
                    "\r\r\rA/1.00/0/0/");
    } else if (index < goods.size() && goods[index].value(0).toInt() <= to) {
        const QByteArrayList &g = goods[index];
        x.sendFrame("$kP" + g.value(0) + "/" + g.value(1) + "\r" + g.value(2) + "\r" + g.value(3) + "\r" +
                    g.value(4) + "/" + g.value(5) + "/0/0/");
    } else {
        x.sendFrame("$kP/\r\r\r//0/0/");
    }
}

void KeepGoods(EmulatorExchange &x)
{
    QByteArrayList f;
    if (!Fields(identifierRest(x.request, "$kP"), "/\r\r\r//", f))
        return x.fail(4);
    QList<QByteArrayList> goods = Table(x.state, "goods");
    if (f[0].isEmpty() && f[1].isEmpty()) {
        // An empty row programs nothing.
        x.state.values["goods.empty"] = QByteArray::number(x.state.values.value("goods.empty").toInt() + 1);
        return;
    }
    auto at =
        std::find_if(goods.begin(), goods.end(), [&](const QByteArrayList &G) { return G.value(0) == f[0]; });
    if (at != goods.end())
        *at = f;
    else
        goods.append(f);
    std::sort(goods.begin(), goods.end(), [](const QByteArrayList &A, const QByteArrayList &B) {
        return A.value(0).toInt() < B.value(0).toInt();
    });
    SetTable(x.state, "goods", goods);
}

void Database(EmulatorExchange &x)
{
    const QByteArray params = x.request.params;
    if (params != "1" && params != "2")
        return x.fail(4);
    const QList<QByteArrayList> db = Table(x.state, "db");
    const int index = NextIndex(x.state, "db.read", params == "1");
    if (x.state.values.value("db.endless") == "1")
        x.sendFrame("1$dbTowar " + QByteArray::number(index) + "\rA/");
    else if (index < db.size())
        x.sendFrame("1$db" + db[index].value(0) + "\r" + db[index].value(1) + "/");
    else
        x.sendFrame("0$db");
}

} // namespace

const QByteArray PowerChunk = QByteArray("\x12\x0e", 2);

EMULATOR_COMMANDS(CashiersAndGoods)
{
    table.add(EmulatorCommand::onText(
        PowerChunk + QByteArray::fromHex("07011100FF00FF10"), [](EmulatorExchange &x) {
            const QByteArray source = x.state.values.value("power.source", "mains");
            QByteArray answer(27, '\0');
            answer[0] = '\x01';
            answer[1] = source == "wrong" ? '\x12' : '\x11';
            answer[22] = source == "mains" ? '\x01' : '\0';
            x.send(PowerChunk + QByteArray(1, char(answer.size())) + answer);
        }));
    table.add(
        EmulatorCommand::onText(PowerChunk + QByteArray::fromHex("10013209F600FF"), [](EmulatorExchange &x) {
            x.state.values["power.off"] = QByteArray::number(x.state.values.value("power.off").toInt() + 1);
        }));
    table.add(EmulatorCommand::onIdentifier("#p", &Cashiers));
    table.add(EmulatorCommand::onIdentifier("#q", [](EmulatorExchange &x) {
        QByteArrayList f;
        if (!Fields(identifierRest(x.request, "#q"), "\r\r", f))
            return x.fail(4);
        x.state.values.remove("cashier.logged");
    }));
    table.add(EmulatorCommand::onIdentifier("$kP", &KeepGoods));
    table.add(EmulatorCommand::onIdentifier("$kG", &Goods));
    table.add(EmulatorCommand::onIdentifier("$kI", [](EmulatorExchange &x) {
        x.sendFrame("$kI4000/" + QByteArray::number(Table(x.state, "goods").size()) + "/2/");
    }));
    table.add(EmulatorCommand::onIdentifier("?db", &Database));
    table.add(EmulatorCommand::onIdentifier("&c", [](EmulatorExchange &x) {
        QByteArrayList f;
        if (!Fields(identifierRest(x.request, "&c"), "\r/", f))
            return x.fail(4);
        x.state.values["rate." + f[0]] = f[1];
    }));
    table.add(EmulatorCommand::onIdentifier("^e", [](EmulatorExchange &x) {
        QByteArrayList f;
        if (!Fields(identifierRest(x.request, "^e"), "//", f))
            return x.fail(4);
        if (x.request.params == "9") {
            x.sendFrame("^e" + x.state.values.value("notify.mask", "0") + "/" +
                        x.state.values.value("notify.special", "0") + "/");
            return;
        }
        x.state.values["notify.mask"] = f[0];
        x.state.values["notify.special"] = f[1];
    }));
    table.add(EmulatorCommand::onIdentifier("&m", [](EmulatorExchange &x) {
        QByteArrayList f;
        if (!Fields(identifierRest(x.request, "&m"), "\r", f))
            return x.fail(4);
        x.sendFrame("#M" + x.state.values.value("rate." + f[0]) + "/");
    }));
}
