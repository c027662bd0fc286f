/*
 * Checks the text and byte conversions of TConverter and the Adler-32 functions, mostly by tables
 * of input and expected output and by converting there and back. Several functions keep bytes in a
 * QString, one character per byte with the byte as its code; others translate through a code page,
 * and the tests hold the two apart. Failing input is followed to the type of the exception and
 * often to its message. zlib serves as an independent reference for checksums and as the source of
 * compressed data. The wrapping tests compare with widths measured in the same font, not with
 * fixed numbers.
 */
#include "Common.Conversions.h"
#include "Cryptography.Adler32.h"

#include <QFont>
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>

namespace {

// Takes int so that values above 127 can be listed without a narrowing error, and keeps zero
// bytes, at which a C string would end.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

QString Chars(std::initializer_list<char16_t> codes)
{
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Printable form

TEST(PrintableForm, RepresentativeCodes)
{
    // The samples sit at the borders: 31 is still a named control code, 32 and 122 stand for
    // themselves, and from 123 on a hexadecimal token is used. Above 255 only the low byte is
    // printed, 0x0105 as <#$05>, so such text doesn't come back.
    struct Case {
        char16_t code;
        const char *printable;
    } cases[] = {
        {0, "<NUL>"},       {9, "<WCK>"},       {10, "<LF>"},    {13, "<CR>"},    {27, "<ESC>"},
        {31, "<US>"},       {32, " "},          {64, "@"},       {92, "\\"},      {122, "z"},
        {123, "<#$7B>"},    {124, "<#$7C>"},    {126, "<#$7E>"}, {127, "<#$7F>"}, {0xFF, "<#$FF>"},
        {0x0105, "<#$05>"}, {0x20AC, "<#$AC>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TConverter::StrToPrintable(QString(QChar(c.code))), QString::fromLatin1(c.printable))
            << "code " << int(c.code);
}

TEST(PrintableForm, EveryByteIsPrintableAndComesBack)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        const QString printable = TConverter::StrToPrintable(one);
        for (QChar c : printable)
            ASSERT_TRUE(c.unicode() >= 32 && c.unicode() <= 126)
                << "byte " << b << " gives " << printable.toStdString();
        // The inverse gives the character whose code is the byte, without a code page: byte 0xB9
        // returns as code 0xB9, not as ą.
        EXPECT_EQ(TConverter::PrintableToStr(printable), QString(QChar(b))) << "byte " << b;
        // The text and the byte-string forms agree.
        EXPECT_EQ(TConverter::StrToPrintable(QString(QChar(b))), printable);
    }
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // All bytes in a row check what single ones can't: that a literal < next to other characters
    // isn't taken for the start of a token.
    EXPECT_EQ(TConverter::PrintableToStr(TConverter::StrToPrintable(all)), TConverter::CharsOf(all));
}

TEST(PrintableForm, FrameAndMasking)
{
    EXPECT_EQ(TConverter::StrToPrintable(QByteArray("\x1bP1\x1b\\")), QStringLiteral("<ESC>P1<ESC>\\"));
    EXPECT_EQ(TConverter::StrToPrintable(QByteArray("a\r\nb"), true), QStringLiteral("a  b"));
    // Masking touches only control characters.
    EXPECT_EQ(TConverter::StrToPrintable(QByteArray("\x1b~"), true), QStringLiteral(" <#$7E>"));
}

// Once a token is decoded or dropped, the text around it can form a new one. <#$3C>#$41> first
// becomes <#$41> and then A; <#<#$ZZ>$41> loses its inner bad token, which also leaves <#$41>.
// <RVI> gives @, though @ itself is printed unchanged.
TEST(PrintableForm, InverseTokens)
{
    struct Case {
        QString printable;
        QString text;
    } cases[] = {
        {"<ESC>P<CR><LF>", Chars({27, 'P', 13, 10})},
        {"<RVI>", "@"},
        {"a<WCK>b", Chars({'a', 9, 'b'})},
        {"x<#$41>y", "xAy"},
        {"<#$0105>", Chars({0x0105})}, // a token carries up to 16 bits
        {"x<#$ZZ>y", "xy"},            // bad digits: the token vanishes
        {"x<#$>y", "xy"},              // no digits at all
        {"ab<#$41", "ab"},             // unterminated: the rest goes
        {"<#$3C>#$41>", "A"},          // a decoded "<" completes a new token
        {"<#<#$ZZ>$41>", "A"},         // so does a vanished token
        {"<<ESC>>", Chars({'<', 27, '>'})},
        {"plain text", "plain text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TConverter::PrintableToStr(c.printable), c.text) << c.printable.toStdString();
}

// ---------------------------------------------------------------------------------------------------------------
// Numbers

TEST(Hexadecimal, Values)
{
    // Digits are read as a 32-bit pattern and then taken as signed: FFFFFFFF is -1 and 80000000 is
    // the smallest 32-bit integer, although the result type has 64 bits. A minus sign is allowed
    // in front, so -10 is -16. In rows that fail the value isn't used.
    struct Case {
        const char *hex;
        bool ok;
        int64_t value;
    } cases[] = {
        {"ff", true, 255},
        {"-10", true, -16},
        {"FFFFFFFF", true, -1},
        {"7FFFFFFF", true, 2147483647},
        {"80000000", true, -2147483648LL},
        {"000000041", true, 0x41}, // leading zeros do not count as extra bits
        {"0", true, 0},
        {"", false, 0},
        {"-", false, 0},
        {"FG", false, 0},
        {"1 2", false, 0},
        {"1FFFFFFFF", false, 0}, // more than 32 bits
    };
    for (const Case &c : cases) {
        // A start value that no row expects, so a conversion that reports success without storing
        // a result is noticed.
        int64_t value = 12345;
        EXPECT_EQ(TConverter::TryHexToInt(c.hex, value), c.ok) << c.hex;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.hex;
            EXPECT_EQ(TConverter::HexToInt(c.hex), c.value) << c.hex;
        } else {
            try {
                TConverter::HexToInt(c.hex);
                ADD_FAILURE() << "no error for " << c.hex;
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Nieprawidłowa wartość heksadecymalna (%1).").arg(c.hex));
            }
        }
    }
}

// Groups are counted from the right and the sign stays outside: -123456 gives -123 456 with no
// separator behind the minus. INT_MIN is included because its positive counterpart doesn't fit
// into 32 bits.
TEST(Separators, Grouping)
{
    struct Case {
        int32_t value;
        const char *text;
    } cases[] = {
        {1234567, "1 234 567"},
        {123456, "123 456"},
        {123, "123"},
        {1000, "1 000"},
        {0, "0"},
        {-1234, "-1 234"},
        {-123456, "-123 456"},
        {INT_MIN, "-2 147 483 648"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TConverter::IntToStrSep(c.value, QLatin1Char(' ')), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(TConverter::StrToStrSep("1234567", QLatin1Char('.')), QStringLiteral("1.234.567"));
    EXPECT_EQ(TConverter::StrToStrSep("", QLatin1Char('.')), QString());
}

TEST(Texts, ConcatenationDropsEmptyParts)
{
    EXPECT_EQ(TConverter::StrConcated("a", "b", ", "), QStringLiteral("a, b"));
    EXPECT_EQ(TConverter::StrConcated("", "b", ", "), QStringLiteral("b"));
    EXPECT_EQ(TConverter::StrConcated("a", "", ", "), QStringLiteral("a"));
    EXPECT_EQ(TConverter::StrConcated("", "", ", "), QString());
}

// ---------------------------------------------------------------------------------------------------------------
// Date-time texts

TEST(DateTimeTexts, BothFormsRoundTrip)
{
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 5, 9, 7));
    EXPECT_EQ(TConverter::DateTimeToStr(dt, true, true), QStringLiteral("2024-02-29 23:05:09,007"));
    EXPECT_EQ(TConverter::DateTimeToStr(dt, false, true), QStringLiteral("2024-02-29 23:05:09"));
    EXPECT_EQ(TConverter::StrToDateTime("2024-02-29 23:05:09,007"), dt);
    EXPECT_EQ(TConverter::StrToDateTime("2024-02-29 23:05:09"),
              TConverter::DateTimeOf(QDate(2024, 2, 29), QTime(23, 5, 9)));
    // The characters between the fields are not checked.
    EXPECT_EQ(TConverter::StrToDateTime("2024/02/29T23.05.09"),
              TConverter::DateTimeOf(QDate(2024, 2, 29), QTime(23, 5, 9)));
}

TEST(DateTimeTexts, UnknownDateTime)
{
    // Empty text and a lone dot both mean an unknown date-time and raise no error, unlike other
    // short texts such as 2023-02-28.
    EXPECT_TRUE(TConverter::StrToDateTime("").isNull());
    EXPECT_TRUE(TConverter::StrToDateTime(".").isNull());
    // The flags decide how an unknown date-time is written: empty here, with both set, and as the
    // 1899 date below, with both clear.
    EXPECT_EQ(TConverter::DateTimeToStr(QDateTime(), true, true), QString());
    EXPECT_EQ(TConverter::DateTimeToStr(QDateTime(), false, false), QStringLiteral("1899-12-30 00:00:00"));
}

TEST(DateTimeTexts, InvalidTextsRaiseWithPrintableText)
{
    // The format in the message follows the shape of the text: the 19-character texts are reported
    // without milliseconds, the 23-character one and the short 2023-02-28 with ZZZ. The rows fail
    // for different reasons: 30 February, hour 24, a letter in the month, a letter in the
    // milliseconds, a missing time and year 0.
    struct Case {
        QString text;
        const char *format;
    } cases[] = {
        {"2023-02-30 10:00:00", "YYYY-MM-DD HH:NN:SS"},
        {"2023-02-28 24:00:00", "YYYY-MM-DD HH:NN:SS"},
        {"2023-0a-28 10:00:00", "YYYY-MM-DD HH:NN:SS"},
        {"2023-02-28 10:00:00,1x3", "YYYY-MM-DD HH:NN:SS,ZZZ"},
        {"2023-02-28", "YYYY-MM-DD HH:NN:SS,ZZZ"},
        {"0000-01-01 00:00:00", "YYYY-MM-DD HH:NN:SS"},
    };
    for (const Case &c : cases) {
        try {
            TConverter::StrToDateTime(c.text);
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const EInvalidDateTimeText &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Nie powiodła się konwersja tekstu \"%1\" do daty i czasu w formacie %2.")
                    .arg(c.text, QLatin1String(c.format)));
        }
    }
    try {
        // A control character would be invisible in the message, so CR has to appear there as
        // <CR>.
        TConverter::StrToDateTime(QStringLiteral("12:00\r"));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidDateTimeText &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"12:00<CR>\""))) << e.what();
    }
}

TEST(DateTimeTexts, FileNameForm)
{
    // Each colon becomes a middle dot, as Windows allows no colon in file names. The rest,
    // including the comma, stays.
    EXPECT_EQ(TConverter::DateTimeStrToFileNameStr("2024-01-02 03:04:05,006"),
              QStringLiteral("2024-01-02 03·04·05,006"));
}

// ---------------------------------------------------------------------------------------------------------------
// Code pages

TEST(CodePages, PolishLettersBothWays)
{
    // The same byte means different letters in different pages: 0x86 is ą in Mazovia but ć in
    // CP852. A mix-up can still give a Polish letter, so each page is checked against exact bytes
    // in both directions.
    struct Case {
        char16_t letter;
        int mazovia, cp852, iso;
    } cases[] = {
        {u'ą', 0x86, 0xA5, 0xB1}, {u'ć', 0x8D, 0x86, 0xE6}, {u'ę', 0x91, 0xA9, 0xEA},
        {u'ł', 0x92, 0x88, 0xB3}, {u'ń', 0xA4, 0xE4, 0xF1}, {u'ó', 0xA2, 0xA2, 0xF3},
        {u'ś', 0x9E, 0x98, 0xB6}, {u'ż', 0xA7, 0xBE, 0xBF}, {u'ź', 0xA6, 0xAB, 0xBC},
        {u'Ą', 0x8F, 0xA4, 0xA1}, {u'Ć', 0x95, 0x8F, 0xC6}, {u'Ę', 0x90, 0xA8, 0xCA},
        {u'Ł', 0x9C, 0x9D, 0xA3}, {u'Ń', 0xA5, 0xE3, 0xD1}, {u'Ó', 0xA3, 0xE0, 0xD3},
        {u'Ś', 0x98, 0x97, 0xA6}, {u'Ż', 0xA1, 0xBD, 0xAF}, {u'Ź', 0xA0, 0x8D, 0xAC},
    };
    for (const Case &c : cases) {
        const QString letter(QChar(c.letter));
        SCOPED_TRACE(letter.toStdString());
        EXPECT_EQ(TConverter::WinToMazovia(letter), Bytes({c.mazovia}));
        EXPECT_EQ(TConverter::MazoviaToWin(Bytes({c.mazovia})), letter);
        EXPECT_EQ(TConverter::WinToCP852(letter), Bytes({c.cp852}));
        EXPECT_EQ(TConverter::CP852ToWin(Bytes({c.cp852})), letter);
        EXPECT_EQ(TConverter::WinToISO8859_2(letter), Bytes({c.iso}));
        EXPECT_EQ(TConverter::ISO8859_2ToWin(Bytes({c.iso})), letter);
    }
}

TEST(CodePages, SpecialCharactersAndAscii)
{
    const QString dotAbove(QChar(0x02D9));
    const QString lAcute(QChar(0x0139));
    EXPECT_EQ(TConverter::WinToMazovia(dotAbove), Bytes({0xFF}));
    EXPECT_EQ(TConverter::WinToCP852(dotAbove), Bytes({0xFF}));
    EXPECT_EQ(TConverter::MazoviaToWin(Bytes({0xFF})), dotAbove);
    EXPECT_EQ(TConverter::CP852ToWin(Bytes({0xFF})), dotAbove);
    // Ĺ isn't a Polish letter, so it takes its Windows 1250 byte, 0xC5, on the way out. That byte
    // isn't mapped back to it, so this character doesn't survive the round trip.
    EXPECT_EQ(TConverter::WinToMazovia(lAcute), Bytes({0xC5}));
    EXPECT_EQ(TConverter::WinToCP852(lAcute), Bytes({0xC5}));
    // Back from the device only the 19 pairs are translated: 0xC5 stays the character of that code.
    EXPECT_EQ(TConverter::MazoviaToWin(Bytes({0xC5})), QString(QChar(0xC5)));
    EXPECT_EQ(TConverter::CP852ToWin(Bytes({0xC5})), QString(QChar(0xC5)));

    // Other characters go through the system's code page; one it lacks becomes "?".
    EXPECT_EQ(TConverter::WinToMazovia(QStringLiteral("€中")), Bytes({0x80, '?'}));
    EXPECT_EQ(TConverter::WinToCP852(QStringLiteral("„x”")), Bytes({0x84, 'x', 0x94}));

    QString ascii;
    for (int c = 0; c < 128; ++c)
        ascii.append(QChar(c));
    const QByteArray asciiBytes = ascii.toLatin1();
    EXPECT_EQ(TConverter::WinToMazovia(ascii), asciiBytes);
    EXPECT_EQ(TConverter::WinToCP852(ascii), asciiBytes);
    EXPECT_EQ(TConverter::WinToISO8859_2(ascii), asciiBytes);
    EXPECT_EQ(TConverter::MazoviaToWin(asciiBytes), ascii);
    EXPECT_EQ(TConverter::CP852ToWin(asciiBytes), ascii);
    EXPECT_EQ(TConverter::ISO8859_2ToWin(asciiBytes), ascii);
}

TEST(CodePages, Windows1250)
{
    // In these literals a hex escape is followed by another escape, a space or a letter that is no
    // hex digit, as C++ would otherwise read that letter into the escape.
    EXPECT_EQ(TConverter::StrToAnsi(QStringLiteral("Zażółć gęślą jaźń €")),
              QByteArray("Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1 \x80"));
    EXPECT_EQ(TConverter::AnsiToStr(QByteArray("\xa5\x8c\xaf\x8f\xa3\xa0")), QStringLiteral("ĄŚŻŹŁ\u00A0"));
    // Every byte comes back as itself: the table holds no character twice.
    for (int b = 0; b < 256; ++b) {
        // This includes the bytes to which Windows 1250 assigns no character: each must get one of
        // its own, distinct from the rest, or it would come back as something else.
        const QByteArray one(1, static_cast<char>(b));
        EXPECT_EQ(TConverter::StrToAnsi(TConverter::AnsiToStr(one)), one) << b;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Byte strings and small text helpers

TEST(ByteStrings, CharsAndBytes)
{
    EXPECT_EQ(TConverter::CharsToBytes(Chars({'A', 0xFF, 0x0105, 0})), Bytes({'A', 0xFF, 0x05, 0}));
    const QByteArray data("  ab c  ");
    struct Case {
        // A length of -1 means up to the end. An offset below zero counts as 0 without shortening
        // the length, so -5 with 4 gives the first four bytes; a range that runs past the end is
        // cut, and one that starts beyond it is empty.
        int offset, len;
        bool lead, trail;
        const char *text;
    } cases[] = {
        {0, -1, false, false, "  ab c  "}, {-5, 4, false, false, "  ab"},  {2, 3, false, false, "ab "},
        {0, -1, true, false, "ab c  "},    {0, -1, false, true, "  ab c"}, {0, -1, true, true, "ab c"},
        {6, 10, true, true, ""},           {20, 2, false, false, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TConverter::AnsiCharsOf(data, c.offset, c.len, c.lead, c.trail), QByteArray(c.text))
            << c.offset << "," << c.len;
        EXPECT_EQ(TConverter::CharsOf(data, c.offset, c.len, c.lead, c.trail), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(TConverter::CharsOf(Bytes({0xB9, 0x00})), Chars({0xB9, 0}));
}

TEST(ByteStrings, SpacesAndNul)
{
    EXPECT_EQ(TConverter::LeadingSpacesOf("   ab "), QStringLiteral("   "));
    EXPECT_EQ(TConverter::TrailingSpacesOf("   ab  "), QStringLiteral("  "));
    EXPECT_EQ(TConverter::LeadingSpacesOf("    "), QStringLiteral("    "));
    EXPECT_EQ(TConverter::TrailingSpacesOf(""), QString());
    EXPECT_EQ(TConverter::GetToNUL(Chars({'a', 'b', 0, 'c', 0})), QStringLiteral("ab"));
    EXPECT_EQ(TConverter::GetToNUL("abc"), QStringLiteral("abc"));
    // NULs are removed just at both ends, so the one between a and b stays, whereas GetToNUL cuts
    // at the first.
    EXPECT_EQ(TConverter::TrimNUL(Chars({0, 0, 'a', 0, 'b', 0})), Chars({'a', 0, 'b'}));
    EXPECT_EQ(TConverter::TrimNUL(Chars({0, 0})), QString());
}

TEST(PathNames, SafeComponent)
{
    // Characters are replaced one by one, so C:\x gets two blanks, and the replacement may be
    // empty or longer than one character. A result that is empty or only dots becomes an
    // underscore, since . and .. would name a directory. This is decided after the replacement: /
    // with an empty replacement leaves nothing and gives _ too. The * and ? pass unchanged.
    struct Case {
        QString text, replacement, result;
    } cases[] = {
        {"../x", " ", ".. x"},
        {"a/b", " ", "a b"},
        {"C:\\x", " ", "C  x"},
        {"..", " ", "_"},
        {"../x", "", "..x"},
        {"a/b", "", "ab"},
        {"/", "", "_"},
        {"", "", "_"},
        {".", "-", "_"},
        {"...", "", "_"},
        {"a\"b<c>d|e", "_", "a_b_c_d_e"},
        {Chars({'a', 0, 9, 31, 'b'}), "", "ab"},
        {Chars({'a', 127, 0x85, 0x9F, 'b'}), "_", "a___b"},
        {"a*b?c", "", "a*b?c"},
        {"ŻÓŁW 2024-01-02 03·04", "", "ŻÓŁW 2024-01-02 03·04"},
        {"a:b", "--", "a--b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TConverter::ReplaceInvalidPathChars(c.text, c.replacement), c.result)
            << c.text.toStdString() << " / '" << c.replacement.toStdString() << "'";
}

// ---------------------------------------------------------------------------------------------------------------
// Base64

TEST(Base64, Rfc4648Vectors)
{
    // The lengths 0 to 6 cover each remainder of a division by 3: one byte left over gives two =
    // signs, two give one, and none gives no padding.
    const char *vectors[][2] = {{"", ""},
                                {"f", "Zg=="},
                                {"fo", "Zm8="},
                                {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="},
                                {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"}};
    for (const auto &v : vectors) {
        EXPECT_EQ(TConverter::BytesToBase64Bytes(v[0]), QByteArray(v[1]));
        EXPECT_EQ(TConverter::Base64BytesToBytes(v[1]), QByteArray(v[0]));
    }
    const QByteArray big(1000, '\xAB');
    EXPECT_FALSE(TConverter::BytesToBase64Bytes(big).contains('\n'));
    EXPECT_EQ(TConverter::Base64BytesToBytes(TConverter::BytesToBase64Bytes(big)), big);
}

TEST(Base64, ByteStringForms)
{
    // 0xFF 0xFE splits into the six-bit groups 63, 63 and 56, which are /, / and 4; one = fills
    // the group of four.
    EXPECT_EQ(TConverter::StrToBase64Str(Chars({0xFF, 0xFE})), QStringLiteral("//4="));
    EXPECT_EQ(TConverter::Base64StrToStr("//4="), Chars({0xFF, 0xFE}));
    EXPECT_EQ(TConverter::Base64StrToBytes("//4="), Bytes({0xFF, 0xFE}));
    EXPECT_EQ(TConverter::BytesToBase64Str(Bytes({0xFF, 0xFE})), QStringLiteral("//4="));
    const unsigned char raw[] = {0xFB, 0xFF};
    EXPECT_EQ(TConverter::DataToBase64Str(raw, 2), QStringLiteral("+/8="));
    EXPECT_EQ(TConverter::DataToBytes(raw, 2), Bytes({0xFB, 0xFF}));
    EXPECT_EQ(TConverter::Base64URLToBase64("-_8"), QByteArray("+/8"));
}

// ---------------------------------------------------------------------------------------------------------------
// Adler-32 and inflation

TEST(Adler32, MatchesReference)
{
    EXPECT_EQ(CalcAdler32(QByteArray("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(CalcAdler32(QByteArray()), 1u);
    // Long runs of 0xFF stress the deferred modulo.
    QByteArray big(100000, '\xFF');
    for (int i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>(i);
    const auto reference = static_cast<uint32_t>(
        adler32(1, reinterpret_cast<const Bytef *>(big.constData()), static_cast<uInt>(big.size())));
    EXPECT_EQ(CalcAdler32(big), reference);
    // The state is carried from one call to the next, so cutting the data after 12345 bytes must
    // not change the sum.
    uint32_t running;
    Adler32Init(running);
    running = Adler32Buf(running, big.constData(), 12345);
    running = Adler32Buf(running, big.constData() + 12345, big.size() - 12345);
    EXPECT_EQ(running, reference);
}

namespace {

// compressBound gives the largest size the output can need; compress2 then stores the real size in
// the same variable, and the array is cut to it. The result is a zlib stream: 2 bytes of header,
// the deflate data and a 4-byte Adler-32.
QByteArray Compressed(const QByteArray &data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              static_cast<uLong>(data.size()), 9);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Gives the same 50000 bytes on every call, so tests can compare with a fresh copy. The XOR with i
// >> 5 changes the pattern every 32 bytes: i = 32 gives 992 ^ 1 = 993, stored as 0xE1.
QByteArray Payload()
{
    QByteArray p;
    for (int i = 0; i < 50000; ++i)
        p.append(static_cast<char>((i * 31) ^ (i >> 5)));
    return p;
}

} // namespace

TEST(ZDecompress, WholeStreamWithChecksum)
{
    const QByteArray payload = Payload();
    const QByteArray stream = Compressed(payload);
    EXPECT_EQ(TConverter::ZDecompress(stream, true, true, true), payload);

    QByteArray badSum = stream;
    // The checksum is stored in the last four bytes, so flipping a bit there leaves the compressed
    // data intact.
    badSum[badSum.size() - 1] = static_cast<char>(badSum[badSum.size() - 1] ^ 1);
    try {
        TConverter::ZDecompress(badSum, true, true, true);
        ADD_FAILURE() << "no error for a wrong checksum";
    } catch (const EZDecompressionError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Błąd sumy kontrolnej rozpakowanych danych."));
    }
    // With the third argument false a wrong checksum gives an empty result instead of an
    // exception; with the fourth false too the sum isn't checked, and the data comes back.
    EXPECT_TRUE(TConverter::ZDecompress(badSum, true, false, true).isEmpty());
    EXPECT_EQ(TConverter::ZDecompress(badSum, true, false, false), payload);
}

TEST(ZDecompress, HeaderlessStream)
{
    const QByteArray payload = Payload();
    const QByteArray stream = Compressed(payload);
    // Skipping 2 bytes removes the zlib header, and the second argument says so. The checksum
    // behind the data is left in place; the next call removes it as well, 2 + 4 = 6 bytes.
    EXPECT_EQ(TConverter::ZDecompress(stream.mid(2), false, true, true), payload);
    // Without its checksum too: nothing is checked on this path.
    EXPECT_EQ(TConverter::ZDecompress(stream.mid(2, stream.size() - 6), false, true, true), payload);
}

TEST(ZDecompress, BrokenStreamsRaise)
{
    const QByteArray stream = Compressed(Payload());
    QByteArray corrupt = stream;
    for (int i = 10; i < 40; ++i)
        corrupt[i] = '\xFF';
    const QByteArray broken[] = {QByteArray(), stream.left(stream.size() / 2), corrupt,
                                 QByteArray("not zlib")};
    for (const QByteArray &data : broken) {
        // The third argument softens only a checksum error: broken data raises even when it is
        // false, with and without the header.
        EXPECT_THROW(TConverter::ZDecompress(data, true, false, false), EZDecompressionError) << data.size();
        EXPECT_THROW(TConverter::ZDecompress(data.mid(2), false, false, false), EZDecompressionError);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Wrapping

class Wrapping : public ::testing::Test {
protected:
    // Declared before the metrics, which are built from it; members are initialised in this order.
    QFont font{QStringLiteral("DejaVu Sans"), 10};
    QFontMetricsF metrics{font};

    double Width(const QString &s) const { return metrics.horizontalAdvance(s); }

    void ExpectLinesFit(const QString &wrapped, double maxWidth) const
    {
        for (const QString &line : wrapped.split(QStringLiteral("\r\n")))
            EXPECT_LE(Width(line), maxWidth) << line.toStdString();
    }
};

TEST_F(Wrapping, FittingTextIsUnchanged)
{
    const QString text = QStringLiteral("ab\r\ncd");
    EXPECT_EQ(TConverter::StrSplitted(text, metrics, Width(text) + 1), text);
}

TEST_F(Wrapping, WholeWordsPerLine)
{
    const QString text = QStringLiteral("Ala ma kota a kot ma Alę\r\nna własność");
    const double maxWidth = Width(QStringLiteral("ma kota a"));
    const QString wrapped = TConverter::StrSplitted(text, metrics, maxWidth);
    ExpectLinesFit(wrapped, maxWidth);
    EXPECT_GT(wrapped.count(QStringLiteral("\r\n")), 1);
    // The line break of the input only separated words.
    EXPECT_EQ(wrapped.split(QStringLiteral("\r\n")).join(QLatin1Char(' ')),
              QStringLiteral("Ala ma kota a kot ma Alę na własność"));
    // Extra blanks stay with the words.
    const QString spaced = TConverter::StrSplitted(QStringLiteral("aa  bb cc"), metrics, Width("aa  bb"));
    EXPECT_EQ(spaced, QStringLiteral("aa  bb\r\ncc"));
}

TEST_F(Wrapping, LongWordIsCutWithoutLoss)
{
    const QString path =
        QStringLiteral("/home/serwis/Dokumenty/Quelmar/Halvor2/Fiskalizacje/ŻÓŁTA_SPÓŁKA_kreator.txt");
    const QString text = QStringLiteral("Plik ") + path + QStringLiteral(" zapisano.");
    const double maxWidth = Width(QStringLiteral("Quelmar/Halvor2/"));
    const QString wrapped = TConverter::StrSplitted(text, metrics, maxWidth);
    ExpectLinesFit(wrapped, maxWidth);
    const QStringList lines = wrapped.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    // The long word starts on a line of its own instead of filling up the first one; joining its
    // pieces with nothing must give the path again.
    EXPECT_EQ(lines.first(), QStringLiteral("Plik"));
    EXPECT_EQ(lines.last(), QStringLiteral("zapisano."));
    EXPECT_EQ(lines.mid(1, lines.size() - 2).join(QString()), path);
}

TEST_F(Wrapping, CharacterWiderThanLimit)
{
    // Even x is wider than this limit. Wrapping has to take at least one character per line, or it
    // could never advance.
    const QString wrapped = TConverter::StrSplitted(QStringLiteral("WWW x"), metrics, Width("x") / 2);
    EXPECT_EQ(wrapped, QStringLiteral("W\r\nW\r\nW\r\nx"));
}
