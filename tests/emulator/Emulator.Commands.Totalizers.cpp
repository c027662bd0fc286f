// The device's totalizers of the tax letters A to G and Z. An item line ("$l", "^l") or a pharmacy line
// ("$a",
// "^a") keeps its gross for its letter until the receipt ends: a transaction end "1...$e" adds them to the
// totalizers, a cancel "0...$e" or a new receipt drops them. The daily report "#r" zeroes the totalizers;
// "#s", "22#s" and "#u" show them (state.values "totalizer A" to "totalizer Z", amounts with two decimals). A
// test sets state.values["totalizer fault"] to a letter: the next receipt adds 0.01 too much to that letter,
// once. The goods-database check "0#b", "1#b" name CR rate "/", "2#b" is recorded in
// state.values["databaseCheck"] (the requests' texts joined by "|"); "2#b" and "4#b" still go to the
// locked-articles report as before.
#include "Emulator.Commands.h"

#include <cmath>
#include <cstring>

namespace {

constexpr char Letters[] = "ABCDEFGZ";

QByteArray Key(const char *Kind, char Letter)
{
    return QByteArray(Kind) + ' ' + Letter;
}

qint64 Cents(const QByteArray &Amount)
{
    return std::llround(Amount.toDouble() * 100);
}

QByteArray AmountText(qint64 Value)
{
    const QByteArray sign = Value < 0 ? "-" : "";
    const qint64 a = Value < 0 ? -Value : Value;
    return sign + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
}

void AddTo(EmulatorState &S, const char *Kind, char Letter, qint64 Amount)
{
    QByteArray &value = S.values[Key(Kind, Letter)];
    value = AmountText(Cents(value) + Amount);
}

void DropPending(EmulatorState &S)
{
    for (const char *l = Letters; *l; ++l)
        S.values.remove(Key("pending", *l));
}

// The letter and the gross of a line: the rate field is the one that holds "letter/price/gross/".
void KeepLine(EmulatorExchange &X, const QByteArray &Identifier)
{
    const QList<QByteArray> fields = identifierRest(X.request, Identifier).split('\r');
    const QList<QByteArray> amounts = fields.isEmpty() ? QList<QByteArray>() : fields.last().split('/');
    if (amounts.size() < 3 || amounts[0].isEmpty() || !std::strchr(Letters, amounts[0][0]))
        return;
    AddTo(X.state, "pending", amounts[0][0], Cents(amounts[2]));
}

} // namespace

EMULATOR_COMMANDS(Totalizers)
{
    table.addFirst(EmulatorCommand::onIdentifier("$h", [](EmulatorExchange &x) { DropPending(x.state); }));
    table.addFirst(EmulatorCommand::onIdentifier("$s", [](EmulatorExchange &x) { DropPending(x.state); }));
    for (const char *identifier : {"$l", "^l", "$a", "^a"})
        table.addFirst(EmulatorCommand::onIdentifier(
            identifier, [identifier](EmulatorExchange &x) { KeepLine(x, identifier); }));
    table.addFirst(EmulatorCommand::onIdentifier("$e", [](EmulatorExchange &x) {
        EmulatorState &s = x.state;
        if (!x.request.params.startsWith('0')) {
            for (const char *l = Letters; *l; ++l)
                if (s.values.contains(Key("pending", *l)))
                    AddTo(s, "totalizer", *l, Cents(s.values.value(Key("pending", *l))));
            const QByteArray fault = s.values.take("totalizer fault");
            if (!fault.isEmpty())
                AddTo(s, "totalizer", fault[0], 1);
        }
        DropPending(s);
    }));

    const auto report = table.handlerOf("1;26;01;01", "#r");
    table.addFirst(EmulatorCommand::onFrame("#r", [report](EmulatorExchange &x) {
        report(x);
        if (x.failure)
            return;
        for (const char *l = Letters; *l; ++l)
            x.state.values[Key("totalizer", *l)] = "0.00";
    }));

    const auto lockedArticles = table.handlerOf("4", "#b");
    table.addFirst(EmulatorCommand::onIdentifier("#b", [lockedArticles](EmulatorExchange &x) {
        QByteArray &log = x.state.values["databaseCheck"];
        log += (log.isEmpty() ? "" : "|") + x.request.data;
        if (x.request.params == "2" || x.request.params == "4")
            lockedArticles(x);
    }));
}
