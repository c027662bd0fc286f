// Programmed graphics: "^f" (numbers 0 to 255, the number among the parameters) and "^F" (from 256 on, the
// number after the CR) with the operations 0 program a chunk, 1 delete, 10 checksum, 11 read a chunk.
// Graphics are kept by number as their image text; the checksum is derived from it. Programming a number
// that is already programmed fails with 1076 ("Grafika już zaprogramowana") until it is deleted.
// state.values["graphics.readChunk"] sets how many digits one read answer carries (default 256).
#include "Emulator.Commands.h"

#include <QCryptographicHash>

namespace {

struct GraphicRequest {
    bool ok = false;
    int operation = -1;
    int index = -1;
    QList<QByteArray> fields; // the "/"-separated fields before the CR
};

int number(const QByteArray &text, bool &ok)
{
    const int value = text.toInt(&ok);
    ok = ok && !text.isEmpty();
    return value;
}

GraphicRequest parse(const EmulatorRequest &request)
{
    GraphicRequest g;
    const qsizetype cr = request.rest.indexOf('\r');
    if (cr < 0)
        return g;
    g.fields = request.rest.left(cr).split('/');
    const QByteArray after = request.rest.mid(cr + 1);
    bool ok1 = false, ok2 = false;
    if (request.command == "^f") {
        const QList<QByteArray> params = request.params.split(';');
        if (params.size() != 3 || !after.isEmpty())
            return g;
        g.operation = number(params[0], ok1);
        g.index = number(params[2], ok2);
    } else {
        if (!after.endsWith('/'))
            return g;
        g.operation = number(request.params, ok1);
        g.index = number(after.chopped(1), ok2);
    }
    g.ok = ok1 && ok2 && g.index >= 0;
    return g;
}

bool isHex(const QByteArray &text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Whether a complete image text is as long as its header says.
bool wellFormed(const QByteArray &text)
{
    if (text.size() < 8 || !isHex(text))
        return false;
    const qint64 width = text.left(4).toInt(nullptr, 16);
    const qint64 height = text.mid(4, 4).toInt(nullptr, 16);
    return text.size() == 8 + height * ((width + 7) / 8) * 2;
}

QByteArray checksumOf(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).left(12).toHex().toUpper();
}

QByteArray uploadKey(int index)
{
    return "graphics.upload." + QByteArray::number(index);
}

void program(EmulatorExchange &x, const GraphicRequest &g)
{
    bool okTotal = false, okOffset = false, okSize = false;
    if (g.fields.size() != 5) {
        x.fail(3); // "Błąd ilości parametrów"
        return;
    }
    const int total = number(g.fields[1], okTotal);
    const int offset = number(g.fields[2], okOffset);
    const int size = number(g.fields[3], okSize);
    const QByteArray &chunk = g.fields[4];
    if (!okTotal || !okOffset || !okSize || size != chunk.size() || size < 1 || !isHex(chunk)) {
        x.fail(4); // "Błąd parametru"
        return;
    }
    EmulatorState &s = x.state;
    const QByteArray key = uploadKey(g.index);
    if (offset == 0) {
        if (s.graphics.contains(g.index)) {
            x.fail(1076);
            return;
        }
        s.values.insert(key, QByteArray());
    }
    if (!s.values.contains(key) || s.values.value(key).size() != offset || offset + size > total) {
        x.fail(1075); // "Błędna grafika"
        return;
    }
    QByteArray &upload = s.values[key];
    upload += chunk;
    if (upload.size() == total) {
        const QByteArray text = upload;
        s.values.remove(key);
        if (!wellFormed(text)) {
            x.fail(1075);
            return;
        }
        s.graphics.insert(g.index, text);
    }
}

void read(EmulatorExchange &x, const GraphicRequest &g)
{
    bool okOffset = false;
    const int offset = g.fields.size() == 5 ? number(g.fields[2], okOffset) : 0;
    if (!okOffset || offset < 0) {
        x.fail(4);
        return;
    }
    if (!x.state.graphics.contains(g.index)) {
        x.sendFrame("10;0;0^f0/12/0/24/" + QByteArray(24, '0') + '\r');
        return;
    }
    const QByteArray &text = x.state.graphics[g.index];
    const int chunkSize = x.state.values.value("graphics.readChunk", "256").toInt();
    const QByteArray chunk = text.mid(offset, chunkSize);
    x.sendFrame("11;0;" + QByteArray::number(g.index) + "^f0/" + QByteArray::number(text.size()) + '/' +
                QByteArray::number(offset) + '/' + QByteArray::number(chunk.size()) + '/' + chunk + '\r');
}

void graphic(EmulatorExchange &x)
{
    const GraphicRequest g = parse(x.request);
    if (!g.ok) {
        x.fail(3);
        return;
    }
    switch (g.operation) {
    case 0:
        program(x, g);
        break;
    case 1:
        x.state.graphics.remove(g.index);
        x.state.values.remove(uploadKey(g.index));
        break;
    case 10: {
        const auto found = x.state.graphics.constFind(g.index);
        const QByteArray crc =
            found == x.state.graphics.constEnd() ? QByteArray(24, '0') : checksumOf(*found);
        x.sendFrame("10;0;" + QByteArray::number(g.index) + "^f0/12/0/24/" + crc + '\r');
        break;
    }
    case 11:
        read(x, g);
        break;
    default:
        x.fail(4);
    }
}

} // namespace

EMULATOR_COMMANDS(Graphics)
{
    table.add(EmulatorCommand::onFrame("^f", graphic));
    table.add(EmulatorCommand::onFrame("^F", graphic));
}
