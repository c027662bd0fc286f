// Service inspections: registration ("2$o" identifier CR, or "20$o" with name, phone and next date), the next
// inspection date and service phone ("1^t" yy/mm/dd/ phone CR, read back with "11^t"), and the
// locked-articles report ("4#b", then "2#b").
//
// State kept in EmulatorState::values:
//   "inspection.registered"  the fields of the last registration (after "$o")
//   "inspection.date"        "yy/mm/dd/" last programmed (absent: "00/00/00/"), "inspection.phone" likewise
//   "inspection.confirm"     how many ENQ queries after "1^t" the device leaves unanswered while the date
//   waits
//                            for confirmation on its keypad (absent: 1); "-1": it never confirms
//   "inspection.dead"        "1": after "1^t" the device answers neither ENQ nor DLE any more
//   "inspection.readPhone"   the phone "11^t" reports in place of the one programmed
//   "lockedArticles"         the parameters of the report commands received, in order
#include "Emulator.Commands.h"

#include <QDate>

namespace {

bool validYyMmDd(const QByteArray &text) // "yy/mm/dd/"
{
    const QList<QByteArray> p = text.split('/');
    return text.size() == 9 && p.size() == 4 && p[3].isEmpty() &&
           QDate(2000 + p[0].toInt(), p[1].toInt(), p[2].toInt()).isValid();
}

} // namespace

EMULATOR_COMMANDS(Inspection)
{
    // The identifier may begin with letters, which the command splitter counts to the identifier.
    EmulatorCommand registration = EmulatorCommand::onFrame("$o", [](EmulatorExchange &x) {
        const QByteArray rest = x.request.data.mid(x.request.params.size() + 2);
        const int fields = x.request.params == "2" ? 1 : x.request.params == "20" ? 5 : 0;
        const QList<QByteArray> parts = rest.split(emulator::CR);
        if (fields == 0 || !rest.endsWith(emulator::CR) || parts.size() != fields + 1 || parts[0].isEmpty()) {
            x.fail(3);
            return;
        }
        if (fields == 5 &&
            !QDate::fromString(QString::fromLatin1(parts[4]), QStringLiteral("dd-MM-yyyy")).isValid()) {
            x.fail(7); // "Błąd daty"
            return;
        }
        x.state.values["inspection.registered"] = rest;
    });
    registration.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command.startsWith("$o");
    };
    table.add(registration);

    table.add(EmulatorCommand::onFrame("1", "^t", [](EmulatorExchange &x) {
        const QByteArray &rest = x.request.rest;
        if (!rest.endsWith(emulator::CR) || !validYyMmDd(rest.left(9))) {
            x.fail(7);
            return;
        }
        auto &v = x.state.values;
        v["inspection.date"] = rest.left(9);
        v["inspection.phone"] = rest.mid(9, rest.size() - 10);
        const int confirm = v.value("inspection.confirm", "1").toInt();
        if (confirm < 0)
            x.state.enqFixed = QByteArray();
        for (int i = 0; i < confirm; ++i)
            x.state.enqQueue.push_back(QByteArray());
        if (v.value("inspection.dead") == "1") {
            x.state.enqFixed = QByteArray();
            x.state.dleFixed = QByteArray();
        }
    }));

    table.add(EmulatorCommand::onFrame("11", "^t", [](EmulatorExchange &x) {
        // The device-information tests replace the whole body with "deviceinfo 11^t".
        const auto &v = x.state.values;
        if (v.contains("deviceinfo 11^t")) {
            x.sendFrame("1^t" + v.value("deviceinfo 11^t"));
            return;
        }
        // "inspection.readPhone" stands for a device that stored another phone than it was sent.
        x.sendFrame("1^t" + v.value("inspection.date", "26/6/30/") +
                    v.value("inspection.readPhone", v.value("inspection.phone")) + emulator::CR);
    }));

    table.add(EmulatorCommand::onFrame("#b", [](EmulatorExchange &x) {
        if ((x.request.params != "4" && x.request.params != "2") || !x.request.rest.isEmpty()) {
            x.fail(4);
            return;
        }
        QByteArray &log = x.state.values["lockedArticles"];
        log += (log.isEmpty() ? "" : ",") + x.request.params;
    }));
}
