// Invariant: the printable form uses only characters 32 to 126 and its inverse gives back every text without
// "<" (never a longer text for any input); each of the four code pages (and the plain one) keeps one byte per
// character and round-trips its representable characters and bytes both ways; byte-string cuts stay inside
// the bytes; a path component made safe holds no separator, no control character and is no dots-only name.
#include "Common.Conversions.h"
#include "FiscalPrinter.DataReader.h"
#include "FuzzSupport.h"

namespace {

using halvor::fuzz::TInput;

// Code pages of the link: 0 Mazovia, 1 Windows-1250, 2 ISO-8859-2, 3 CP852, others one byte per character.
constexpr int CodePages = 5;

const QString PolishLetters = QStringLiteral("ąćęłńóśżźĄĆĘŁŃÓŚŻŹ");

// The device bytes of the Polish letters (in the order above), and the byte of DOT ABOVE where it has one.
const QByteArray LetterBytes[CodePages] = {
    QByteArray("\x86\x8D\x91\x92\xA4\xA2\x9E\xA7\xA6\x8F\x95\x90\x9C\xA5\xA3\x98\xA1\xA0\xFF"),
    QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\xBF\x9F\xA5\xC6\xCA\xA3\xD1\xD3\x8C\xAF\x8F"),
    QByteArray("\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBF\xBC\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAF\xAC"),
    QByteArray("\xA5\x86\xA9\x88\xE4\xA2\x98\xBE\xAB\xA4\x8F\xA8\x9D\xE3\xE0\x97\xBD\x8D\xFF"),
    QByteArray(),
};

// The characters a code page carries both ways: ASCII, the Polish letters, DOT ABOVE where the page has it;
// all of Windows-1250 for that page, all of Latin-1 for the plain one.
QString Alphabet(int CodePage)
{
    QString Result;
    for (int c = 0; c < 128; ++c)
        Result += QChar(c);
    if (CodePage == 4) {
        for (int c = 128; c < 256; ++c)
            Result += QChar(c);
        return Result;
    }
    if (CodePage == 1) {
        QByteArray High;
        for (int b = 128; b < 256; ++b)
            High += char(b);
        return Result + TConverter::AnsiToStr(High);
    }
    Result += PolishLetters;
    if (LetterBytes[CodePage].size() > 18)
        Result += QChar(0x02D9);
    return Result;
}

QByteArray ByteAlphabet(int CodePage)
{
    QByteArray Result;
    for (int b = 0; b < (CodePage == 1 || CodePage == 4 ? 256 : 128); ++b)
        Result += char(b);
    return CodePage == 1 || CodePage == 4 ? Result : Result + LetterBytes[CodePage];
}

// Two bytes per character, low byte first.
QString Utf16Of(const QByteArray &Bytes)
{
    QString Result;
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
        Result += QChar(
            char16_t(static_cast<unsigned char>(Bytes[i]) | (static_cast<unsigned char>(Bytes[i + 1]) << 8)));
    return Result;
}

void CodePageRoundTrips(TInput &In)
{
    const int CodePage = int(In.Below(CodePages));
    TFiscalPrinterDataReader Reader(nullptr);
    Reader.SetInputCodePage(CodePage);
    Reader.SetOutputCodePage(CodePage);

    // The Polish letters become their device bytes and come back.
    if (CodePage < 4) {
        FUZZ_CHECK(Reader.StrToPrnStr(PolishLetters) == LetterBytes[CodePage].left(18));
        FUZZ_CHECK(Reader.PrnStrToStr(LetterBytes[CodePage].left(18)) == PolishLetters);
    }

    const QString Letters = Alphabet(CodePage);
    const QByteArray Bytes = ByteAlphabet(CodePage);
    const QByteArray Choices = In.Chunk(255);
    QString Text;
    QByteArray Device;
    for (char c : Choices) {
        Text += Letters[static_cast<unsigned char>(c) % Letters.size()];
        Device += Bytes[static_cast<unsigned char>(c) % Bytes.size()];
    }
    FUZZ_CHECK(Reader.PrnStrToStr(Reader.StrToPrnStr(Text)) == Text);
    FUZZ_CHECK(Reader.StrToPrnStr(Reader.PrnStrToStr(Device)) == Device);

    // Any text and any bytes: one byte per character and back, nothing dropped or added.
    const QString AnyText = Utf16Of(Choices);
    FUZZ_CHECK(Reader.StrToPrnStr(AnyText).size() == AnyText.size());
    const QByteArray AnyBytes = In.Rest();
    FUZZ_CHECK(Reader.PrnStrToStr(AnyBytes).size() == AnyBytes.size());
}

bool Printable(const QString &Text)
{
    for (QChar c : Text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

void PrintableForm(TInput &In)
{
    const QByteArray Bytes = In.Chunk(255);
    const QString Text = Utf16Of(Bytes);
    const QString Shown = TConverter::StrToPrintable(Bytes);
    const QString Masked = TConverter::StrToPrintable(Bytes, true);
    FUZZ_CHECK(Printable(Shown) && Printable(Masked));
    FUZZ_CHECK(Printable(TConverter::StrToPrintable(Text)) &&
               Printable(TConverter::StrToPrintable(Text, true)));
    // The text form of bytes is the form of their characters.
    FUZZ_CHECK(TConverter::StrToPrintable(TConverter::CharsOf(Bytes)) == Shown);
    if (!Bytes.contains('<')) {
        FUZZ_CHECK(TConverter::PrintableToStr(Shown) == TConverter::CharsOf(Bytes));
        QString Blanked = TConverter::CharsOf(Bytes);
        for (QChar &c : Blanked)
            if (c.unicode() < 32)
                c = u' ';
        FUZZ_CHECK(TConverter::PrintableToStr(Masked) == Blanked);
    }
    // A text of characters up to 0xFF comes back too; above, only the low byte is shown.
    bool Latin1 = !Text.contains(u'<');
    for (QChar c : Text)
        Latin1 = Latin1 && c.unicode() < 256;
    if (Latin1)
        FUZZ_CHECK(TConverter::PrintableToStr(TConverter::StrToPrintable(Text)) == Text);

    // The inverse of anything a person or a log may hold.
    const QString Any = QString::fromLatin1(In.Rest());
    FUZZ_CHECK(TConverter::PrintableToStr(Any).size() <= Any.size());
}

void ByteStrings(TInput &In)
{
    const int Offset = int(In.Byte()) - 16;
    const int Length = int(In.Byte()) - 16;
    const bool Leading = In.Bool();
    const bool Trailing = In.Bool();
    const QByteArray Bytes = In.Rest();
    // Plain cut: a negative offset counts as 0, a negative length takes the rest.
    const qsizetype From = std::min<qsizetype>(std::max(Offset, 0), Bytes.size());
    QByteArray Expected = Bytes.mid(From, Length < 0 ? -1 : Length);
    while (Leading && Expected.startsWith(' '))
        Expected.remove(0, 1);
    while (Trailing && Expected.endsWith(' '))
        Expected.chop(1);
    FUZZ_CHECK(TConverter::AnsiCharsOf(Bytes, Offset, Length, Leading, Trailing) == Expected);
    FUZZ_CHECK(TConverter::CharsOf(Bytes, Offset, Length, Leading, Trailing) ==
               QString::fromLatin1(Expected));
    FUZZ_CHECK(TConverter::CharsToBytes(TConverter::CharsOf(Bytes)) == Bytes);

    const QString Text = QString::fromLatin1(Bytes);
    const QString ToNul = TConverter::GetToNUL(Text);
    FUZZ_CHECK(Text.startsWith(ToNul) && !ToNul.contains(QChar(0)) &&
               (ToNul.size() == Text.size() || Text[ToNul.size()] == QChar(0)));
    const QString Trimmed = TConverter::TrimNUL(Text);
    FUZZ_CHECK(Text.contains(Trimmed) && !Trimmed.startsWith(QChar(0)) && !Trimmed.endsWith(QChar(0)));
}

void PathComponent(TInput &In)
{
    static const QString Replacements[] = {QString(), QStringLiteral("_"), QStringLiteral("-"),
                                           QStringLiteral("__")};
    const QString &Replacement = Replacements[In.Below(4)];
    const QByteArray Raw = In.Rest();
    const QString Text = In.Bool() ? QString::fromUtf8(Raw) : QString::fromLatin1(Raw);
    const QString Safe = TConverter::ReplaceInvalidPathChars(Text, Replacement);
    FUZZ_CHECK(!Safe.isEmpty());
    bool OnlyDots = true;
    for (QChar c : Safe) {
        FUZZ_CHECK(c.category() != QChar::Other_Control && !QStringLiteral("\"<>|/\\:").contains(c));
        OnlyDots = OnlyDots && c == u'.';
    }
    FUZZ_CHECK(!OnlyDots);
    // A safe text stays as it is.
    FUZZ_CHECK(TConverter::ReplaceInvalidPathChars(Safe, Replacement) == Safe);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the reader.
    static void (*const Parts[])(TInput &) = {CodePageRoundTrips, PrintableForm, ByteStrings, PathComponent};
    TInput In(Data, Size);
    Parts[In.Below(std::size(Parts))](In);
    return 0;
}
