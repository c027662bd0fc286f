// The console's text helpers: tokens, decimal separators, hexadecimal forms, the printable form, checksums,
// list, stream and field helpers.
#include "SeqUtils.h"
#include "StdUtils.h"

#include <QBuffer>
#include <QLocale>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Runs a test under a locale whose decimal separator is the given one.
class LocaleScope {
public:
    // FOld is filled before setDefault runs, so it holds the locale that was the default until
    // then. The default is shared by the whole process, and the destructor puts it back even when
    // a failed assertion leaves the test early.
    explicit LocaleScope(const QLocale &locale) : FOld(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

QLocale CommaLocale()
{
    return QLocale(QLocale::Polish, QLocale::Poland);
}

QLocale DotLocale()
{
    return QLocale::c();
}

} // namespace

TEST(Tokens, NextTokenTakesAnAnswerApartAndEndsInEmptyTokens)
{
    // Passing a text loads the tokenizer's buffer, and the calls with only a separator go on from
    // what is left. After "12" and "34" nothing remains, so further calls give empty tokens and
    // not an error.
    EXPECT_EQ(NextToken("12/34/", "/"), "12");
    EXPECT_EQ(NextToken("/"), "34");
    EXPECT_EQ(NextToken("/"), "");
    EXPECT_EQ(NextToken("/"), "");
}

TEST(Tokens, MissingOrEmptySeparatorTakesTheWholeRest)
{
    EXPECT_EQ(ExtractToken("abc;def", "/"), "abc;def");
    EXPECT_EQ(ExtractToken("/"), "");
    EXPECT_EQ(ExtractToken("abc", ""), "abc");
    EXPECT_EQ(ExtractToken(";"), "");
    // A separator of several characters (an answer identifier).
    EXPECT_EQ(ExtractToken("1;2;52$I7/", "52$I"), "1;2;");
    // The whole separator was taken out, leaving "7/". Had its characters counted singly, the
    // first token would have ended at the "2" in "1;2;".
    EXPECT_EQ(ExtractToken("/"), "7");
}

TEST(Tokens, TheTwoTokenizersKeepTheirOwnBuffers)
{
    // Both buffers are loaded before either is read on. With one shared buffer the next NextToken
    // would give "y" instead of "b".
    NextToken("a/b/c", "/");
    ExtractToken("x;y", ";");
    EXPECT_EQ(NextToken("/"), "b");
    EXPECT_EQ(ExtractToken(";"), "y");
    EXPECT_EQ(NextToken("/"), "c");
}

TEST(DecimalSeparators, UnderCommaLocale)
{
    LocaleScope scope(CommaLocale());
    // Only the first dot is replaced, so "1.2.3" keeps its second one. DecimalToDot treats commas
    // the same way.
    EXPECT_EQ(ToLocalDecimal("1.2.3"), "1,2.3");
    EXPECT_EQ(ToLocalDecimal("1.5"), "1,5");
    EXPECT_EQ(DecimalToDot("1,2,3"), "1.2,3");
    EXPECT_EQ(DecimalToDot("7"), "7");
}

TEST(DecimalSeparators, UnderDotLocale)
{
    LocaleScope scope(DotLocale());
    EXPECT_EQ(ToLocalDecimal("1,5"), "1.5");
    // The comma is replaced even though a dot stands before it, which leaves two dots in the
    // result.
    EXPECT_EQ(ToLocalDecimal("1.2,3"), "1.2.3");
    // DecimalToDot looks for the locale's own separator. Here that is the dot, so a comma stays as
    // it is.
    EXPECT_EQ(DecimalToDot("1,2"), "1,2");
}

TEST(DecimalSeparators, PacketNumbersAlwaysCarryADot)
{
    for (const QLocale &locale : {CommaLocale(), DotLocale()}) {
        LocaleScope scope(locale);
        EXPECT_EQ(ToPacketDecimal("10,5"), "10.5") << locale.name().toStdString();
        EXPECT_EQ(ToPacketDecimal("10.5"), "10.5") << locale.name().toStdString();
        // Declared after the locale scope, this one ends first, and it ends in each pass of the
        // loop, so the next locale starts without it.
        TPacketDecimalScope packet;
        EXPECT_EQ(ToPacketDecimal("1,25"), "1.25");
    }
    // The separator is a global, and it must be back at 0 once the packet scopes have ended.
    EXPECT_EQ(PacketDecimalSeparator, 0);
}

TEST(Numbers, TextToAmountReadsCurrencyTexts)
{
    for (const QLocale &locale : {CommaLocale(), DotLocale()}) {
        LocaleScope scope(locale);
        // Amounts are whole numbers of ten-thousandths: 12.34 becomes 123400. Spaces around the
        // number and the currency after it are ignored.
        EXPECT_EQ(TextToAmount(" 12.34 zł"), 123400);
        EXPECT_EQ(TextToAmount("-0.5"), -5000);
        EXPECT_EQ(TextToAmount("7"), 70000);
        // 1.23456 is 12345.6 ten-thousandths, rounded to 12346 and not cut to 12345.
        EXPECT_EQ(TextToAmount("1.23456"), 12346);
        EXPECT_EQ(TextToAmount("abc"), 0);
        // Two separators make the text unreadable as a number, and that gives 0 just as letters or
        // an empty text do, without an exception.
        EXPECT_EQ(TextToAmount("1.2.3"), 0);
        EXPECT_EQ(TextToAmount(""), 0);
        // A comma is a decimal separator in every locale, so a storno "-0,4" is negative everywhere.
        EXPECT_EQ(TextToAmount("-0,4"), -4000);
        EXPECT_EQ(TextToAmount("10,5"), 105000);
        EXPECT_EQ(TextToAmount("1,2.3"), 0);
    }
}

TEST(Numbers, SameNumberComparesValuesAndNeverRaises)
{
    LocaleScope scope(CommaLocale());
    EXPECT_TRUE(SameNumber("1.50", "1.5"));
    EXPECT_TRUE(SameNumber("2", "2.0"));
    EXPECT_FALSE(SameNumber("1.5", "1.6"));
    // Equal texts are not enough: when they are not numbers the answer is false.
    EXPECT_FALSE(SameNumber("x", "x"));
}

TEST(Fields, TaxRateField)
{
    // One blank gives the second argument, while an empty text or several blanks give the third.
    // Other values are trimmed and upper-cased; "z" and "zw" also give the second argument, but
    // "ZWX" does not, so a mere beginning does not match.
    struct Case {
        QByteArray value, expected;
    } cases[] = {{" ", "100"}, {"", "101"}, {"   ", "101"}, {" zw ", "100"},
                 {"z", "100"}, {"a", "A"},  {" 23 ", "23"}, {"ZWX", "ZWX"}};
    for (const Case &c : cases)
        EXPECT_EQ(TaxRateField(c.value, "100", "101"), c.expected) << c.value.constData();
}

TEST(Fields, CountGroupPad)
{
    EXPECT_EQ(CountChar('/', "1/2//"), 3);
    EXPECT_EQ(GroupThousands(1234), "1 234");
    EXPECT_EQ(GroupThousands(123456), "123 456");
    EXPECT_EQ(GroupThousands(100000), "100 000");
    EXPECT_EQ(GroupThousands(999), "999");
    EXPECT_EQ(GroupThousands(0), "0");
    // The third argument picks the side: 0 fills on the right, 1 on the left, 2 on both. Centring
    // "ab" in 5 leaves three fill characters, and the odd one goes to the right.
    EXPECT_EQ(PadStr("ab", 5, 2, '*', false), "*ab**");
    EXPECT_EQ(PadStr("ab", 4, 1, '0', false), "00ab");
    EXPECT_EQ(PadStr("ab", 4, 0, '.', false), "ab..");
    // A text longer than the width is cut only when the last argument is true.
    EXPECT_EQ(PadStr("abcdef", 4, 0, '.', false), "abcdef");
    EXPECT_EQ(PadStr("abcdef", 4, 0, '.', true), "abcd");
    EXPECT_EQ(PadNumber(5, 3), "005");
    EXPECT_EQ(PadNumber(12345, 3), "12345");
    QByteArray t = "abc";
    CutLastTwoChars(t);
    EXPECT_EQ(t, "a");
    t = "ab";
    CutLastTwoChars(t);
    EXPECT_EQ(t, "");
    // A text shorter than two characters is left alone, not emptied.
    t = "a";
    CutLastTwoChars(t);
    EXPECT_EQ(t, "a");
}

TEST(Fields, FormatIPAddress)
{
    // Each part is reduced to its low eight bits, so 300 becomes 300 - 256 = 44. Missing or
    // non-numeric parts become 000, and a fifth part is dropped.
    struct Case {
        QByteArray in, out;
    } cases[] = {{"192.168.1.5", "192.168.001.005"}, {"300.1.1.1", "044.001.001.001"},
                 {"10.1", "010.001.000.000"},        {"", "000.000.000.000"},
                 {"a.b.7.8", "000.000.007.008"},     {"1.2.3.4.5", "001.002.003.004"},
                 {"192.168.1", "192.168.001.000"},   {"192.168.1.", "192.168.001.000"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatIPAddress(c.in), c.out) << c.in.constData();
}

TEST(Hex, DigitsAndIntegers)
{
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // The message is checked as well as the type, hence the try block. FAIL catches the case where
    // nothing is thrown. The message gives the character's decimal code, 103 for 'g'.
    try {
        HexDigitValue('g');
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Invalid hex char(#103)");
    }
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt(""), 0);
    EXPECT_EQ(HexToInt("1FFFFFFFF"), -1); // the low 32 bits
    try {
        HexToInt("1x");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string(1x)");
    }
    EXPECT_EQ(HexToInt64("-1A"), -26);
    int64_t v = 0;
    EXPECT_FALSE(TryHexToInt64("12G4", v));
    EXPECT_EQ(v, 0x1204); // the bad digit still holds its place
    // Without a digit the conversion fails, unlike HexToInt, which takes an empty text as 0.
    EXPECT_FALSE(TryHexToInt64("", v));
    EXPECT_FALSE(TryHexToInt64("-", v));
    try {
        HexToInt64("zz");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string (zz)");
    }
    EXPECT_EQ(NibbleToHexDigit(11), 'B');
    EXPECT_THROW(NibbleToHexDigit(16), EConvertError);
}

TEST(Hex, TextsAndTheirTwins)
{
    EXPECT_EQ(StrToHexDigits("A1"), "4131");
    EXPECT_EQ(StrToHex(QByteArray("\x00\xff", 2)), "00FF");
    const char raw[] = {'\x1b', 'P'};
    EXPECT_EQ(BytesToHex(raw, 2), "1B50");
    // Digits are taken in pairs, so the odd "4" at the end is dropped.
    EXPECT_EQ(HexDigitsToStr("414"), "A");
    EXPECT_EQ(HexToStr("4a6B"), "Jk");
    try {
        // HexDigitsToStr names the whole text in its message, whereas HexToStr below names only
        // the pair that failed.
        HexDigitsToStr("41zz");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string(41zz)");
    }
    try {
        HexToStr("41zz");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string (zz)");
    }
}

TEST(Printable, EscapeUsesTheShortNameTable)
{
    EXPECT_EQ(EscapeControlChars("\x1bP1#S\r\x1b\\"), "<ESC>P1#S<CR><ESC>\\");
    EXPECT_EQ(EscapeControlChars("\t"), "<WCK>");
    // '{' is 7B, the first printable character written as a number; 'z', 7A, stays as it is.
    EXPECT_EQ(EscapeControlChars("{|"), "<#$7B><#$7C>");
    EXPECT_EQ(EscapeControlChars(QByteArray("\x00\x12\x0b", 3)), "<#$00><#$12><#$0B>");
    EXPECT_EQ(EscapeControlChars("<>@z\xb9"), "<>@z<#$B9>");
}

TEST(Printable, StrToPrintableUsesTheFullNameTable)
{
    EXPECT_EQ(StrToPrintable(QByteArray("\x00", 1)), "<NUL>");
    // The same byte 12 that the short table leaves as a number has a name here.
    EXPECT_EQ(StrToPrintable("\x12\x1f\t"), "<DC2><US><WCK>");
    EXPECT_EQ(StrToPrintable("@{"), "@<#$7B>");
}

TEST(Printable, ReverseForms)
{
    // The two reverse forms differ on "<#$>", a zero byte for one and nothing for the other, and
    // on names outside the short table, which UnescapeControlChars leaves standing. Both drop a
    // tag with bad digits, and an unclosed one.
    struct Case {
        QByteArray in, unescaped, printableToStr;
    } cases[] = {
        {"<#$41><#$42>", "AB", "AB"},
        {"<#$ZZ>x", "x", "x"},
        {"a<#$41", "a", "a"},
        {"<#$>", QByteArray(1, '\0'), ""},
        {"<ESC>P<CR>", "\x1bP\r", "\x1bP\r"},
        {"<NUL><RVI>", "<NUL><RVI>", QByteArray("\x00@", 2)},
        // A tag's byte never joins the next tag's digits.
        {"<#$3C>#$41>", "<#$41>", "<#$41>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UnescapeControlChars(c.in), c.unescaped) << c.in.constData();
        EXPECT_EQ(PrintableToStr(c.in), c.printableToStr) << c.in.constData();
    }
}

TEST(Printable, RoundTripOfEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        if (b != '<')
            all += static_cast<char>(b);
    EXPECT_EQ(UnescapeControlChars(EscapeControlChars(all)), all);
    EXPECT_EQ(PrintableToStr(StrToPrintable(all)), all);
}

TEST(Printable, TrimNUL)
{
    // The lengths are given because a literal would otherwise end at its first zero byte. Only the
    // ends are trimmed; the zero between "a" and "b" stays.
    EXPECT_EQ(TrimNUL(QByteArray("\0\0a\0b\0", 6)), QByteArray("a\0b", 3));
    EXPECT_EQ(TrimNUL(QByteArray("\0\0", 2)), "");
}

TEST(Checksums, XorFromFF)
{
    EXPECT_EQ(XorChecksum(""), 0xFF);
    EXPECT_EQ(PacketChecksumHex(""), "FF");
    // 61 ^ 62 ^ 63 is 60, and FF ^ 60 is 9F.
    EXPECT_EQ(PacketChecksumHex("abc"), "9F");
}

TEST(Lists, LimitedLineCountAndLineAt)
{
    const QStringList lines{"a", "b", "c"};
    // A limit of -1 means none. Otherwise the smaller of limit and size counts, unless the last
    // argument is true: then the limit itself is returned, even for a short or null list.
    EXPECT_EQ(LimitedLineCount(&lines, -1, false), 3);
    EXPECT_EQ(LimitedLineCount(nullptr, -1, false), 0);
    EXPECT_EQ(LimitedLineCount(&lines, 2, false), 2);
    EXPECT_EQ(LimitedLineCount(&lines, 5, false), 3);
    EXPECT_EQ(LimitedLineCount(&lines, 5, true), 5);
    EXPECT_EQ(LimitedLineCount(nullptr, 4, true), 4);
    EXPECT_EQ(LineAt(1, &lines, "-"), "b");
    EXPECT_EQ(LineAt(3, &lines, "-"), "-");
    EXPECT_EQ(LineAt(0, nullptr, "-"), "-");
}

TEST(Lists, ExtractBetween)
{
    // The opening mark is found regardless of case. A missing end mark takes the rest of the text,
    // a missing opening mark gives an empty result.
    EXPECT_EQ(ExtractBetween("Name=ABC;Port=1", "name=", ";"), "ABC");
    EXPECT_EQ(ExtractBetween("Name=ABC", "NAME=", ";"), "ABC");
    EXPECT_EQ(ExtractBetween("Name=ABC", "Port=", ";"), "");
}

TEST(Streams, StringsRoundTrip)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WriteStreamString(buffer, "abc"));
    ASSERT_TRUE(WriteStreamString(buffer, ""));
    // Each string is a four-byte little-endian length followed by its bytes: 4 + 3 for "abc" and 4
    // for the empty one make 11.
    EXPECT_EQ(buffer.data(), QByteArray("\x03\0\0\0abc\0\0\0\0", 11));
    buffer.seek(0);
    // The "x" shows that reading an empty string really clears the target.
    QByteArray a = "x", b = "x";
    ASSERT_TRUE(ReadStreamString(buffer, a));
    ASSERT_TRUE(ReadStreamString(buffer, b));
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "");
    QByteArray c;
    EXPECT_FALSE(ReadStreamString(buffer, c)); // nothing left
}

TEST(Streams, DamagedLengthsAreRefused)
{
    // A length far too large, a negative one, and one that is a single byte more than the four
    // that follow.
    struct Case {
        qint32 length;
        QByteArray after;
    } cases[] = {{0x7FFFFFFF, "abcd"}, {-1, "abcd"}, {5, "abcd"}};
    for (const Case &c : cases) {
        QByteArray data(4, '\0');
        qToLittleEndian(c.length, data.data());
        data += c.after;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QByteArray text;
        EXPECT_FALSE(ReadStreamString(buffer, text)) << c.length;
        // Only the length has been consumed; the bytes after it are not read, even when some are
        // there.
        EXPECT_EQ(buffer.pos(), 4) << "left where it stopped";
    }
}
