// Setting the clock: "YY;MM;DD;HH;NN;SS$c".
#include "Emulator.Commands.h"

#include <QDate>
#include <QTime>

namespace {

// Decimal fields separated by ";"; empty when a field is no number or the count differs.
QList<int> numbers(const QByteArray &params, int count)
{
    const QList<QByteArray> parts = params.split(';');
    QList<int> out;
    if (parts.size() != count)
        return {};
    for (const QByteArray &p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || p.isEmpty())
            return {};
        out.append(n);
    }
    return out;
}

} // namespace

EMULATOR_COMMANDS(DateTime)
{
    table.add(EmulatorCommand::onFrame("$c", [](EmulatorExchange &x) {
        const QList<int> n = numbers(x.request.params, 6);
        if (n.isEmpty() || !x.request.rest.isEmpty()) {
            x.fail(3); // "Błąd ilości parametrów"
            return;
        }
        const QDate date(2000 + n[0], n[1], n[2]);
        const QTime time(n[3], n[4], n[5]);
        if (!date.isValid() || !time.isValid()) {
            x.fail(5); // "Błąd zegara"
            return;
        }
        x.state.setClock(QDateTime(date, time));
        x.state.values["clock.set"] = x.request.params;
    }));
}
