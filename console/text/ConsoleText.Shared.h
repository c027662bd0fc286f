#pragma once

// What the two helper units share: the tokenizer, the printable form over a name table, hexadecimal pairs.

#include <QByteArray>
#include <functional>
#include <span>

struct TConsoleControlName {
    char Char;
    const char *Name;
};

class TTokenBuffer {
public:
    QByteArray Take(const QByteArray &Separator);
    // Text becomes the new rest first.
    QByteArray Take(const QByteArray &Text, const QByteArray &Separator)
    {
        FRest = Text;
        return Take(Separator);
    }

private:
    QByteArray FRest;
};

QByteArray ToPrintable(const QByteArray &Text, std::span<const TConsoleControlName> Names);
// Digits -> byte value; throws EConvertError for digits that are not hexadecimal.
QByteArray FromPrintable(const QByteArray &Text, std::span<const TConsoleControlName> Names,
                         const std::function<unsigned char(const QByteArray &)> &DecodeDigits);
// Pairs of digits to bytes; BadPair is called with the offending pair and must throw.
QByteArray HexPairsToBytes(const QByteArray &Text, const std::function<void(const QByteArray &)> &BadPair);
QByteArray BytesToHexDigits(const char *Data, qsizetype Length);
