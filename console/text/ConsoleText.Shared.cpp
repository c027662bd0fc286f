#include "ConsoleText.Shared.h"

#include "Common.Conversions.h"

#include <cstring>

QByteArray TTokenBuffer::Take(const QByteArray &Separator)
{
    const qsizetype at = Separator.isEmpty() ? -1 : FRest.indexOf(Separator);
    QByteArray token;
    if (at < 0) {
        token = FRest;
        FRest.clear();
    } else {
        token = FRest.left(at);
        FRest.remove(0, at + Separator.size());
    }
    return token;
}

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// Value of a hexadecimal digit of either case, -1 for any other character.
int NibbleOf(char c)
{
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    static constexpr char Digits[] = "0123456789abcdef";
    const char *at = c ? std::strchr(Digits, lower) : nullptr;
    return at ? static_cast<int>(at - Digits) : -1;
}

} // namespace

QByteArray ToPrintable(const QByteArray &Text, std::span<const TConsoleControlName> Names)
{
    QByteArray result;
    result.reserve(Text.size() * 2);
    for (const char c : Text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b <= 0x7A) {
            result += c;
            continue;
        }
        const char *name = nullptr;
        for (const TConsoleControlName &n : Names)
            if (n.Char == c) {
                name = n.Name;
                break;
            }
        if (name) {
            result += name;
        } else {
            result += "<#$";
            result += HexDigits[b >> 4];
            result += HexDigits[b & 0x0F];
            result += '>';
        }
    }
    return result;
}

QByteArray FromPrintable(const QByteArray &Text, std::span<const TConsoleControlName> Names,
                         const std::function<unsigned char(const QByteArray &)> &DecodeDigits)
{
    QByteArray result = Text;
    // A name becomes a control byte (or "@"), which no name contains, so one pass per name finds every
    // occurrence, new ones included.
    for (const TConsoleControlName &n : Names)
        result.replace(QByteArray(n.Name), QByteArray(1, n.Char));
    // The tags are decoded into a new text in one pass (a replacement in place would move the rest of the
    // text for every tag).
    QByteArray out;
    out.reserve(result.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf("<#$", from);
        if (at < 0) {
            out.append(result.constData() + from, result.size() - from);
            break;
        }
        out.append(result.constData() + from, at - from);
        const qsizetype close = result.indexOf('>', at + 3);
        if (close < 0)
            break; // an unclosed tag ends the text
        const QByteArray digits = result.mid(at + 3, close - at - 3);
        try {
            // The next tag is decoded from its own digits, never from this byte.
            out += static_cast<char>(DecodeDigits(digits));
        } catch (const EConvertError &) {
            // A tag that is no number is dropped.
        }
        from = close + 1;
    }
    return out;
}

QByteArray HexPairsToBytes(const QByteArray &Text, const std::function<void(const QByteArray &)> &BadPair)
{
    QByteArray result;
    result.reserve(Text.size() / 2);
    for (qsizetype i = 0; i + 1 < Text.size(); i += 2) {
        const int hi = NibbleOf(Text[i]);
        const int lo = NibbleOf(Text[i + 1]);
        if (hi < 0 || lo < 0)
            BadPair(Text.mid(i, 2));
        result += static_cast<char>((hi << 4) | lo);
    }
    return result;
}

QByteArray BytesToHexDigits(const char *Data, qsizetype Length)
{
    QByteArray result(Length * 2, '0');
    for (qsizetype i = 0; i < Length; ++i) {
        const auto b = static_cast<unsigned char>(Data[i]);
        result[2 * i] = HexDigits[b >> 4];
        result[2 * i + 1] = HexDigits[b & 0x0F];
    }
    return result;
}
