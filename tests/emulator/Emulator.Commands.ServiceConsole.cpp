// The console's programming and service commands that no other area serves:
//   "$w" of any printout but 200 (which is the header area's): start "0;n;h[;options;flag;protocol]", lines
//                    "n;line[;attributes]" with CR-ended arguments, end "1;n[;flag;count]" and the
//                    independent end "1;255;flag;count"; each packet's data is appended to
//                    values["nonfiscal"] (LF between);
//   "0#a", "1#a"     with nothing after them: the printing option of non-fiscal documents, in
//                    values["nonfiscal.option"] (a header program always has a ";" after its line count);
//   "0$o"            days "/" [phone CR]: the inspection date by days, values["inspection.days"] and
//                    values["inspection.phone"];
//   "1$o"            code CR: values["authorizationCode"];
//   "3$o"            the device's report of service inspections: values["inspection.reports"] counts them;
//   "2^t"            yy/mm/dd/ password CR phone CR: the lock, kept whole in values["inspection.lock"], which
//                    the device information's "12^t" answers after "2^t".
#include "Emulator.Commands.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr int ERROR_PARAMETER = 4; // "Błąd parametru"
constexpr int ERROR_DATE = 7;      // "Błąd daty"

bool isNumber(const QByteArray &Text)
{
    return !Text.isEmpty() &&
           std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The printout a "$w" packet belongs to, by its form.
QByteArray printoutOf(const QList<QByteArray> &p)
{
    if (p.size() >= 3 && p[0] == "0")
        return p[1];
    if ((p.size() == 2 || p.size() == 4) && p[0] == "1")
        return p[1];
    return p.value(0);
}

} // namespace

EMULATOR_COMMANDS(ServiceConsole)
{
    EmulatorCommand printout{"$w", nullptr, [](EmulatorExchange &x) {
                                 const QList<QByteArray> p = x.request.params.split(';');
                                 const QByteArray text = x.request.data.mid(x.request.params.size() + 2);
                                 if (!std::all_of(p.begin(), p.end(), isNumber) ||
                                     (!text.isEmpty() && !text.endsWith(emulator::CR)))
                                     return x.fail(ERROR_PARAMETER);
                                 QByteArray &log = x.state.values["nonfiscal"];
                                 if (!log.isEmpty())
                                     log += '\n';
                                 log += x.request.data;
                             }};
    printout.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command.startsWith("$w") &&
               printoutOf(r.params.split(';')) != "200";
    };
    table.addFirst(printout);

    EmulatorCommand option{"#a option", nullptr, [](EmulatorExchange &x) {
                               x.state.values["nonfiscal.option"] = x.request.params;
                           }};
    option.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command == "#a" && r.rest.isEmpty() &&
               (r.params == "0" || r.params == "1");
    };
    table.addFirst(option);

    EmulatorCommand service{"$o 0/1/3", nullptr, [](EmulatorExchange &x) {
                                const QByteArray rest = x.request.data.mid(x.request.params.size() + 2);
                                auto &v = x.state.values;
                                if (x.request.params == "3") {
                                    if (!rest.isEmpty())
                                        return x.fail(ERROR_PARAMETER);
                                    v["inspection.reports"] =
                                        QByteArray::number(v.value("inspection.reports").toInt() + 1);
                                } else if (x.request.params == "1") {
                                    if (!rest.endsWith(emulator::CR) || rest.count(emulator::CR) != 1)
                                        return x.fail(ERROR_PARAMETER);
                                    v["authorizationCode"] = rest.chopped(1);
                                } else {
                                    const qsizetype slash = rest.indexOf('/');
                                    const QByteArray phone = rest.mid(slash + 1);
                                    if (slash < 0 || !isNumber(rest.left(slash)) ||
                                        (!phone.isEmpty() && !phone.endsWith(emulator::CR)))
                                        return x.fail(ERROR_PARAMETER);
                                    v["inspection.days"] = rest.left(slash);
                                    v["inspection.phone"] = phone.isEmpty() ? QByteArray() : phone.chopped(1);
                                }
                            }};
    service.matches = [](const EmulatorRequest &r) {
        return r.kind == EmulatorRequestKind::Frame && r.command.startsWith("$o") &&
               (r.params == "0" || r.params == "1" || r.params == "3");
    };
    table.addFirst(service);

    table.addFirst(EmulatorCommand::onFrame("2", "^t", [](EmulatorExchange &x) {
        const QByteArray &rest = x.request.rest;
        const QList<QByteArray> date = rest.left(9).split('/');
        const bool dateOk = rest.size() > 9 && date.size() == 4 && date[3].isEmpty() &&
                            QDate(2000 + date[0].toInt(), date[1].toInt(), date[2].toInt()).isValid();
        if (!dateOk)
            return x.fail(ERROR_DATE);
        if (!rest.endsWith(emulator::CR) || rest.mid(9).count(emulator::CR) != 2)
            return x.fail(ERROR_PARAMETER);
        x.state.values["inspection.lock"] = rest;
    }));
}
