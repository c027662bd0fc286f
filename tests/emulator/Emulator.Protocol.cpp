/*
 * Builds and takes apart the two frame forms and splits a frame's data into parameters, identifier
 * and rest, keeping no state between calls. The builders and the splitters use the same check
 * functions, so a frame built here with its check splits as Good. Splitting reports no failure:
 * what does not fit is left in the data or gives empty parts.
 */
#include "Emulator.Protocol.h"

namespace emulator {

QByteArray checkCharacters(const QByteArray &data)
{
    // For "#v": 0xFF ^ 0x23 = 0xDC, ^ 0x76 = 0xAA, so "AA". Empty data gives "FF".
    unsigned char sum = 0xFF;
    for (char c : data)
        sum ^= static_cast<unsigned char>(c);
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(2, '0');
    out[0] = digits[sum >> 4];
    out[1] = digits[sum & 0x0F];
    return out;
}

QByteArray frame(const QByteArray &data, bool withCheck)
{
    QByteArray out;
    out.reserve(data.size() + 6);
    out += ESC;
    out += 'P';
    out += data;
    if (withCheck)
        out += checkCharacters(data);
    out += ESC;
    out += '\\';
    return out;
}

static bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

FramePayload splitCheck(const QByteArray &payload)
{
    FramePayload out;
    const qsizetype n = payload.size();
    // The length test comes first, as it keeps the two index reads inside the payload.
    if (n < 2 || !isHexDigit(payload[n - 2]) || !isHexDigit(payload[n - 1])) {
        out.data = payload;
        return out;
    }
    out.data = payload.left(n - 2);
    out.check = checkCharacters(out.data) == payload.right(2).toUpper() ? CheckState::Good : CheckState::Bad;
    return out;
}

QByteArray stxCheckCharacters(const QByteArray &head)
{
    unsigned char sum = 0;
    for (char c : head)
        sum ^= static_cast<unsigned char>(c);
    // number() drops a leading zero, so a sum of 0x02 needs the padding to become "02".
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray stxFrame(const QByteArray &data, bool withCheck, bool withCR)
{
    QByteArray out(1, STX);
    if (withCR)
        out += CR;
    out += data;
    // `out` already holds STX and any CR, which this sum covers: "#v" with CR gives 02 ^ 0D ^ 23 ^
    // 76 = "5A".
    if (withCheck)
        out += stxCheckCharacters(out);
    out += ETX;
    return out;
}

StxPayload splitStxFrame(const QByteArray &frame)
{
    StxPayload out;
    QByteArray inner = frame;
    if (inner.startsWith(STX))
        inner.remove(0, 1);
    if (inner.endsWith(ETX))
        inner.chop(1);
    out.withCR = inner.startsWith(CR);
    // The check covers the STX and CR that are stripped from `inner`, so they are put back in
    // front for the comparison.
    const QByteArray head = out.withCR ? QByteArray() + STX + CR : QByteArray(1, STX);
    if (out.withCR)
        inner.remove(0, 1);
    const qsizetype n = inner.size();
    if (n < 2 || !isHexDigit(inner[n - 2]) || !isHexDigit(inner[n - 1])) {
        out.data = inner;
        return out;
    }
    out.data = inner.left(n - 2);
    out.check =
        stxCheckCharacters(head + out.data) == inner.right(2).toUpper() ? CheckState::Good : CheckState::Bad;
    return out;
}

static bool isParameterChar(char c)
{
    return (c >= '0' && c <= '9') || c == ';' || c == '.' || c == '-' || c == ',';
}

static bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

CommandParts splitCommand(const QByteArray &data)
{
    CommandParts out;
    qsizetype i = 0;
    while (i < data.size() && isParameterChar(data[i]))
        ++i;
    out.params = data.left(i);
    if (i == data.size())
        return out;
    // The first byte after the parameters belongs to the identifier whatever it is; after it only
    // letters do. "0@zTelewizor" therefore gives "@zTelewizor" and an empty rest.
    const qsizetype start = i++;
    while (i < data.size() && isLetter(data[i]))
        ++i;
    out.command = data.mid(start, i - start);
    out.rest = data.mid(i);
    return out;
}

} // namespace emulator
