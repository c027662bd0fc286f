// What the console's main window sends straight to the device: cash out "#d" lowers and cash in "#i" raises
// the cash in hand that "#s" reports (state.values["cash"], two decimals), a beep (BEL outside a frame)
// counts in state.values["beeps"], and the XML packet of the protocol switch (text outside a frame that sets
// the configuration item 5) is kept in state.values["xml"]. The rows come first: the Sale area only accepts
// "#d" and "#i".
#include "Emulator.Commands.h"

#include <cstdlib>
#include <optional>

namespace {

// "123.45" as hundredths; nothing for a text that is not a plain amount.
std::optional<qint64> Hundredths(const QByteArray &Text)
{
    const QList<QByteArray> parts = Text.trimmed().split('.');
    if (parts.size() > 2 || parts[0].isEmpty() || (parts.size() == 2 && parts[1].size() > 2))
        return std::nullopt;
    bool ok = false;
    const qint64 whole = parts[0].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 fraction = 0;
    if (parts.size() == 2 && !parts[1].isEmpty()) {
        fraction = parts[1].leftJustified(2, '0').toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    const bool negative = parts[0].startsWith('-');
    return whole * 100 + (negative ? -fraction : fraction);
}

QByteArray AmountText(qint64 Hundredths)
{
    const qint64 a = std::llabs(Hundredths);
    return (Hundredths < 0 ? "-" : "") + QByteArray::number(a / 100) + '.' +
           QByteArray::number(a % 100).rightJustified(2, '0');
}

// The amount field after the identifier (up to "/") moves the cash in hand by Sign; a bad amount is a
// parameter error (4).
void MoveCash(EmulatorExchange &x, const QByteArray &Identifier, int Sign)
{
    const QByteArray rest = identifierRest(x.request, Identifier);
    const qsizetype slash = rest.indexOf('/');
    const std::optional<qint64> amount = Hundredths(slash < 0 ? QByteArray("x") : rest.left(slash));
    const std::optional<qint64> cash = Hundredths(x.state.values.value("cash", "0.00"));
    const qint64 moved = amount.value_or(-1);
    if (moved < 0 || !cash) {
        x.fail(4);
        return;
    }
    x.state.values["cash"] = AmountText(cash.value() + Sign * moved);
}

} // namespace

EMULATOR_COMMANDS(MainWindow)
{
    table.addFirst(EmulatorCommand::onIdentifier("#d", [](EmulatorExchange &x) { MoveCash(x, "#d", -1); }));
    table.addFirst(EmulatorCommand::onIdentifier("#i", [](EmulatorExchange &x) { MoveCash(x, "#i", +1); }));

    EmulatorCommand beep = EmulatorCommand::onText("\x07", [](EmulatorExchange &x) {
        QByteArray &beeps = x.state.values["beeps"];
        beeps = QByteArray::number(beeps.toInt() + int(x.request.data.count('\x07')));
    });
    beep.name = "BEL";
    table.add(beep);

    EmulatorCommand xml = EmulatorCommand::onText(
        "<ustaw identyfikator=\"5\">", [](EmulatorExchange &x) { x.state.values["xml"] = x.request.data; });
    xml.name = "XML";
    table.add(xml);
}
