// Tax rates: "7;1$p" A "/" ... G "/" date ";" programs them (an empty field keeps the letter's rate; the same
// rates again fail with 1020, "Identyczne stawki PTU są już zaprogramowane"), "23#s" reports them after "#X"
// (the daily report "#r" is a row of the header area).
#include "Emulator.Commands.h"

#include <QDate>

EMULATOR_COMMANDS(TaxRates)
{
    table.add(EmulatorCommand::onFrame("$p", [](EmulatorExchange &x) {
        const QList<QByteArray> fields = x.request.rest.split('/');
        if (x.request.params != "7;1" || fields.size() != 8 || !x.request.rest.endsWith(';') ||
            !QDate::fromString(QString::fromLatin1(fields[7].chopped(1)), QStringLiteral("yyyy-MM-dd"))
                 .isValid()) {
            x.fail(3); // "Błąd ilości parametrów"
            return;
        }
        QList<QByteArray> rates = x.state.taxRates;
        for (int i = 0; i < 7; ++i) {
            if (fields[i].isEmpty())
                continue;
            bool ok = false;
            const double rate = fields[i].toDouble(&ok);
            if (!ok || rate < 0 || (rate > 99.99 && rate != 100 && rate != 101)) {
                x.fail(1532); // "Błąd wartości stawki PTU"
                return;
            }
            rates[i] = QByteArray::number(rate, 'f', 2);
        }
        if (rates == x.state.taxRates) {
            x.fail(1020);
            return;
        }
        x.state.taxRates = rates;
    }));

    table.add(EmulatorCommand::onFrame("23", "#s", [](EmulatorExchange &x) {
        QByteArray answer = "1;23#X0;0;0;0;0;0;0;0;0/";
        for (const QByteArray &rate : x.state.taxRates)
            answer += rate + '/';
        x.sendFrame(answer + "0.00/");
    }));
}
