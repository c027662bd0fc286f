// The discount-rule read "?dg" EAN CR and the goods check "?a" EAN CR. The answer's fields after the
// identifier come from state.values["discount rule <EAN>"] (status, start, stop, price, identifier, limit,
// each ending in "/") and state.values["goods <EAN>"] (status and price); an EAN without a value answers
// status "1" (no promotion, no such goods). With state.values["discounts unframed"] set to "1" both answer
// without the frame start ESC "P" (the end ESC "\" stays, so a reader stops at it).
#include "Emulator.Commands.h"

namespace {

// The identifier, not a longer one that starts with it.
bool startsWithIdentifier(const EmulatorRequest &r, const QByteArray &identifier)
{
    if (r.kind != EmulatorRequestKind::Frame)
        return false;
    const QByteArray data = r.data.mid(r.params.size());
    if (!data.startsWith(identifier))
        return false;
    const char next = data.size() > identifier.size() ? data[identifier.size()] : '\r';
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

EmulatorCommand answerByEan(const QByteArray &identifier, const QByteArray &valuePrefix,
                            const QByteArray &missing)
{
    EmulatorCommand row;
    row.name = identifier;
    row.matches = [identifier](const EmulatorRequest &r) { return startsWithIdentifier(r, identifier); };
    row.handler = [identifier, valuePrefix, missing](EmulatorExchange &x) {
        QByteArray ean = identifierRest(x.request, identifier);
        if (const qsizetype cr = ean.indexOf('\r'); cr >= 0)
            ean.truncate(cr);
        const QByteArray data = identifier + x.state.values.value(valuePrefix + ean, missing);
        if (x.state.values.value("discounts unframed") == "1")
            x.send(data + emulator::checkCharacters(data) + "\x1b\\");
        else
            x.sendFrame(data);
    };
    return row;
}

} // namespace

EMULATOR_COMMANDS(Discounts)
{
    table.addFirst(answerByEan("?dg", "discount rule ", "1/"));
    table.addFirst(answerByEan("?a", "goods ", "1/"));
}
