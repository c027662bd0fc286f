// Programmed graphics: "^f" (numbers 0 to 255, the number among the parameters) and "^F" (from 256 on, the
// number after the CR) with the operations 0 program a chunk, 1 delete, 10 checksum, 11 read a chunk.
// Graphics are kept by number as their image text; the checksum is derived from it. Programming a number
// that is already programmed fails with 1076 ("Grafika już zaprogramowana") until it is deleted.
// state.values["graphics.readChunk"] sets how many digits one read answer carries (default 256);
// state.values["graphics.readTotal"] "bytes" announces the total of a read in bytes (half the digits), as
// some firmware does, and "endless" answers every read with a two-digit chunk of a total it never reaches.
// Show (2) and hide (4) keep "graphics.shown.<n>" 1 or 0. "^f" with the operation as its only parameter is
// the graphic header: "0^f" blocks of raw bytes (alignment, size, end of the block, count, 256 digits) kept
// as "graphics.header" with its alignment as "graphics.headerAlignment", "1^f" deletes it, "2^f" plays the
// advertisement clips ("graphics.clipsShown" 1). "?f" answers "?F" with the programmed numbers, each
// followed by "/".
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
    const QByteArray totals = x.state.values.value("graphics.readTotal");
    const int chunkSize = x.state.values.value("graphics.readChunk", "256").toInt();
    QByteArray chunk = text.mid(offset, chunkSize);
    qsizetype total = text.size();
    if (totals == "bytes") {
        total = text.size() / 2;
    } else if (totals == "endless") {
        total = 1000000000;
        chunk = "FF";
    }
    x.sendFrame("11;0;" + QByteArray::number(g.index) + "^f0/" + QByteArray::number(total) + '/' +
                QByteArray::number(offset) + '/' + QByteArray::number(chunk.size()) + '/' + chunk + '\r');
}

// "0^f": one block of the header file; the first block (ending at its count) starts the file again.
void headerBlock(EmulatorExchange &x, const QByteArray &params)
{
    const qsizetype cr = x.request.rest.indexOf('\r');
    const QList<QByteArray> fields = x.request.rest.left(cr).split('/');
    if (params == "1") {
        x.state.values.remove("graphics.header");
        x.state.values.remove("graphics.headerAlignment");
        return;
    }
    if (params == "2") {
        // The advertisement clips are played on the display.
        x.state.values["graphics.clipsShown"] = "1";
        return;
    }
    if (params != "0" || cr < 0 || fields.size() != 5) {
        x.fail(3);
        return;
    }
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int alignment = number(fields[0], ok1);
    const int size = number(fields[1], ok2);
    const int end = number(fields[2], ok3);
    const int count = number(fields[3], ok4);
    const QByteArray &digits = fields[4];
    if (!ok1 || !ok2 || !ok3 || !ok4 || count < 1 || count > 128 || digits.size() != 256 || !isHex(digits) ||
        end > size || end < count) {
        x.fail(4);
        return;
    }
    QByteArray &file = x.state.values["graphics.header"];
    if (end == count)
        file.clear();
    if (file.size() != end - count) {
        x.fail(1075);
        return;
    }
    file += QByteArray::fromHex(digits).left(count);
    x.state.values["graphics.headerAlignment"] = QByteArray::number(alignment);
}

void graphic(EmulatorExchange &x)
{
    if (x.request.command == "^f" && !x.request.params.contains(';')) {
        headerBlock(x, x.request.params);
        return;
    }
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
    case 2:
    case 4:
        if (!x.state.graphics.contains(g.index)) {
            x.fail(1075);
            break;
        }
        x.state.values["graphics.shown." + QByteArray::number(g.index)] = g.operation == 2 ? "1" : "0";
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
    table.add(EmulatorCommand::onFrame("?f", [](EmulatorExchange &x) {
        QByteArray list;
        for (auto it = x.state.graphics.constBegin(); it != x.state.graphics.constEnd(); ++it)
            list += QByteArray::number(it.key()) + '/';
        x.sendFrame("?F" + list);
    }));
}
