// Device parameters: "0;1^c" first "/" last "/" reads, N "^c" (number CR value CR) x N writes.
// Values are kept in EmulatorState::parameters as the bytes that came in and go back out the same way.
#include "Emulator.Commands.h"

namespace {

// Reads a decimal number up to `end` from text at pos; false when there is none.
bool takeNumber(const QByteArray &text, qsizetype &pos, char end, int &value)
{
    const qsizetype stop = text.indexOf(end, pos);
    if (stop < 0)
        return false;
    bool ok = false;
    value = text.mid(pos, stop - pos).toInt(&ok);
    pos = stop + 1;
    return ok;
}

void readParameters(EmulatorExchange &x)
{
    qsizetype pos = 0;
    int first = 0, last = 0;
    if (!takeNumber(x.request.rest, pos, '/', first) || !takeNumber(x.request.rest, pos, '/', last) ||
        pos != x.request.rest.size()) {
        x.fail(4); // "Błąd parametru"
        return;
    }
    QByteArray body;
    int count = 0;
    for (auto it = x.state.parameters.lowerBound(first); it != x.state.parameters.end() && it.key() <= last;
         ++it) {
        body += QByteArray::number(it.key()) + emulator::CR + it.value() + emulator::CR;
        ++count;
    }
    x.sendFrame(QByteArray::number(count) + "^c" + body);
}

void writeParameters(EmulatorExchange &x)
{
    bool ok = false;
    const int count = x.request.params.toInt(&ok);
    if (!ok || count <= 0) {
        x.fail(4);
        return;
    }
    // All values or none: the entries are checked before any is kept.
    QMap<int, QByteArray> written;
    qsizetype pos = 0;
    const QByteArray &rest = x.request.rest;
    for (int i = 0; i < count; ++i) {
        int number = 0;
        if (!takeNumber(rest, pos, emulator::CR, number)) {
            x.fail(4);
            return;
        }
        const qsizetype end = rest.indexOf(emulator::CR, pos);
        if (end < 0) {
            x.fail(4);
            return;
        }
        written.insert(number, rest.mid(pos, end - pos));
        pos = end + 1;
    }
    if (pos != rest.size()) {
        x.fail(4);
        return;
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        x.state.parameters.insert(it.key(), it.value());
}

} // namespace

EMULATOR_COMMANDS(Parameters)
{
    table.add(EmulatorCommand::onFrame("0;1", "^c", readParameters));
    table.add(EmulatorCommand::onFrame("^c", [](EmulatorExchange &x) {
        if (x.request.params.contains(';'))
            x.fail(1022); // another form of "^c" this device does not know
        else
            writeParameters(x);
    }));
}
