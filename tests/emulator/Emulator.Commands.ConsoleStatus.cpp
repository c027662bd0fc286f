// The console's full status queries: "#s" and "22#s" answer "1#X" with the last error, the modes, the last
// write date, the seven rates ("100" exempt, "101" unused), the receipt count, the totals, the Z total, the
// cash and the unique number; "#u" answers the checked "2#X" form (no Z total, "98.99" exempt, "99.99"
// unused) with the cash in the second currency after the unique number, then two check digits. All without
// frame check characters, as the device sends them.
#include "Emulator.Commands.h"

namespace {

QByteArray StatusFields(const EmulatorState &s, bool SecondCurrencyForm)
{
    const QDate today = s.clock().date();
    QByteArray a = QByteArray::number(s.lastError) + ';' + (s.fiscal ? "1" : "0") + ';' +
                   (s.receiptOpen ? "1" : "0") + ';' + (s.lastReceiptOK ? "1" : "0") + ";0;0;" +
                   QByteArray::number(today.year() % 100) + ';' + QByteArray::number(today.month()) + ';' +
                   QByteArray::number(today.day()) + '/';
    for (const QByteArray &rate : s.taxRates) {
        const double value = rate.toDouble();
        if (SecondCurrencyForm && value == 100)
            a += "98.99/";
        else if (SecondCurrencyForm && value == 101)
            a += "99.99/";
        else
            a += rate + '/';
    }
    a += QByteArray::number(s.lastReceiptNumber) + '/';
    // The totalizers area keeps the amounts (Emulator.Commands.Totalizers.cpp).
    for (qsizetype i = 0; i < s.taxRates.size(); ++i)
        a += s.values.value("totalizer " + QByteArray(1, static_cast<char>('A' + i)), "0.00") + '/';
    if (!SecondCurrencyForm)
        a += s.values.value("totalizer Z", "0.00") + '/';
    a += s.values.value("cash", "0.00") + '/' + s.values.value("uniqueNumber", "EMU0000001");
    return a;
}

} // namespace

EMULATOR_COMMANDS(ConsoleStatus)
{
    for (const char *params : {"", "22"})
        table.add(EmulatorCommand::onFrame(
                      params, "#s",
                      [](EmulatorExchange &x) { x.sendFrame("1#X" + StatusFields(x.state, false), false); })
                      .asStatusQuery()
                      .acceptingUncheckedFrames());
    table.add(EmulatorCommand::onFrame("", "#u",
                                       [](EmulatorExchange &x) {
                                           QByteArray a = "2#X" + StatusFields(x.state, true) + '\r' +
                                                          x.state.values.value("secondCash", "0.00") + '/';
                                           unsigned char sum = 0xFF;
                                           for (const char c : a)
                                               sum ^= static_cast<unsigned char>(c);
                                           a += QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
                                           x.sendFrame(a, false);
                                       })
                  .asStatusQuery()
                  .acceptingUncheckedFrames());
}
