/*
 * Checks the printer's packet layer from the outside in: building and checking frames, verifying
 * whole answers, then reading typed fields out of them. The field readers share one tokenizer
 * state, which StrToken fills when given a text and which later calls shorten field by field, so
 * the order of the calls decides which field is read. Tests of those readers therefore load the
 * state first, and pass the complete answer along only so that error messages can quote it. The
 * PolishLocale fixture sets a process-wide locale and puts it back. No test needs a device: the
 * readers are built with a null link.
 */
#include "Common.Conversions.h"
#include "FiscalPrinter.DataReader.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

#include <clocale>
#include <functional>
#include <limits>
#include <utility>

using linktest::ESC_BS;
using linktest::ESC_P;

namespace {

// Wraps bytes exactly as given and adds no check characters, so a case can carry right, wrong or
// missing ones.
QByteArray framed(const QByteArray &inner)
{
    return ESC_P + inner + ESC_BS;
}

// Makes Rest the tokenizer's state, as a parser does after taking an answer's command part.
void Load(const QByteArray &Rest)
{
    // The added "#" is cut off again as an empty first token, which leaves exactly Rest as the
    // state, even when Rest is empty or holds a "#" of its own. The local array is gone when Load
    // returns, so later reads depend on the tokenizer keeping its own data.
    const QByteArray answer = "#" + Rest;
    StrToken(&answer, "#");
}

// Field readers run under a Polish locale, whose decimal separator is a comma.
class PolishLocale : public ::testing::Test {
protected:
    // Sets both the Qt default locale and the C library's, since number parsing may follow either.
    // The old values must be saved before anything is changed.
    void SetUp() override
    {
        FSavedDefault = QLocale();
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        const char *old = std::setlocale(LC_ALL, nullptr);
        // Copied into a string because a later setlocale call may overwrite the buffer that the
        // query returned.
        FSavedC = old ? old : "C";
        // Locale names differ between systems, so the first one accepted wins. If none is
        // installed, the C locale stays as it was and only Qt's default is Polish.
        for (const char *name : {"pl_PL.UTF-8", "pl_PL.utf8", "pl_PL"})
            if (std::setlocale(LC_ALL, name))
                break;
    }
    // GoogleTest runs this even after a failed assertion, so the Polish locale does not leak into
    // tests that follow.
    void TearDown() override
    {
        QLocale::setDefault(FSavedDefault);
        std::setlocale(LC_ALL, FSavedC.c_str());
    }

private:
    QLocale FSavedDefault;
    std::string FSavedC;
};

} // namespace

TEST(DataReaderFraming, GetPacket)
{
    // The check is an XOR over the data starting from 0xFF, written as two upper-case hex digits.
    // For "#v": 0xFF ^ 0x23 ^ 0x76 = 0xAA. The frame bytes are not counted, so the digits are the
    // same with and without AddFrame.
    const struct {
        QByteArray data;
        TPacketFlags flags;
        QByteArray expected;
    } cases[] = {
        {"#v", TPacketFlags(AddCRC) | AddFrame, QByteArray::fromHex("1b50237641411b5c")},
        {"#v", AddCRC, "#vAA"},
        {"#v", AddFrame, framed("#v")},
        {"#v", {}, "#v"},
        {"", TPacketFlags(AddCRC) | AddFrame, framed("FF")},
        {QByteArray(1, '\xff'), AddCRC, QByteArray(1, '\xff') + "00"},
        {"1;23;0$f", AddCRC, "1;23;0$fBD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFiscalPrinterDataReader::GetPacket(c.data, c.flags), c.expected)
            << c.data.toHex().constData();

    // The name-and-version query, byte for byte.
    EXPECT_EQ(TFiscalPrinterDataReader::GetPacket("#v", TPacketFlags(AddCRC) | AddFrame).toHex(' '),
              QByteArray("1b 50 23 76 41 41 1b 5c"));
}

TEST(DataReaderFraming, CheckCharactersCoverEveryDataByte)
{
    // 0xFF ^ 0x10 ^ 0xA5 = 0x4A: the bytes above 0x7F and control bytes count like any other.
    EXPECT_EQ(TFiscalPrinterDataReader::GetCRC(QByteArray("\x10\xa5", 2)), QByteArray("4A"));
    // XOR with zero changes nothing, so a single zero byte gives the same FF as no data. The byte
    // is built with an explicit length because a plain literal would end at the zero.
    EXPECT_EQ(TFiscalPrinterDataReader::GetCRC(QByteArray(1, '\0')), QByteArray("FF"));
    EXPECT_EQ(TFiscalPrinterDataReader::GetCRC(""), QByteArray("FF"));
}

TEST(DataReaderFraming, FrameAndCheck)
{
    const QByteArray good = framed("1#RBF");
    // The two checks are independent: an unframed packet can pass the CRC check, and an empty
    // frame passes the frame check yet fails the CRC check for want of digits. The frame end must
    // be the last two bytes and must not occur earlier, so trailing bytes or a second frame fail
    // both.
    const struct {
        const char *what;
        QByteArray packet;
        bool frameOK;
        bool crcOK;
    } cases[] = {
        {"good", good, true, true},
        {"lower-case check digits", framed("#vaa"), true, true},
        {"upper-case check digits", framed("#vAA"), true, true},
        {"wrong check digits", framed("#vAB"), true, false},
        {"bytes after the end", good + "x", false, false},
        {"a second frame after the end", good + good, false, false},
        {"frame end inside the data", framed("#v" + ESC_BS + "AA"), false, false},
        {"no frame start", "#vAA" + ESC_BS, false, false},
        {"no frame end", ESC_P + "#vAA", false, false},
        {"empty frame", framed(""), true, false},
        {"unframed with check", "#vAA", false, true},
        {"unframed with lower-case check", "#vaa", false, true},
        {"unframed wrong check", "#vA0", false, false},
        {"empty", "", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFiscalPrinterDataReader::FrameIsOK(c.packet), c.frameOK) << c.what;
        EXPECT_EQ(TFiscalPrinterDataReader::CRCIsOK(c.packet), c.crcOK) << c.what;
    }
}

TEST(DataReaderFraming, DeleteFrameKeepsCheckCharactersAndLeavesBadFramesAlone)
{
    // Only the two bytes at each end go; the last two characters inside stay for whoever verifies
    // them.
    QByteArray b = framed("1#E1037");
    TFiscalPrinterDataReader::DeleteFrame(b);
    EXPECT_EQ(b, QByteArray("1#E1037"));

    // Without a complete frame the array must come back unchanged, not half stripped.
    for (QByteArray bad : {framed("#vAA") + "x", QByteArray("#vAA"), ESC_P + "#v"}) {
        const QByteArray before = bad;
        TFiscalPrinterDataReader::DeleteFrame(bad);
        EXPECT_EQ(bad, before);
    }
}

TEST(DataReaderVerification, BadFrameNamesTheAnswerInPrintableForm)
{
    // A null link is enough here, because ParseResponse works on the bytes it is handed.
    TFiscalPrinterDataReader reader(nullptr);
    try {
        reader.ParseResponse(framed("#vAA") + "\r");
        FAIL();
    } catch (const EInvalidPacketFrame &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Odebrany pakiet <ESC>P#vAA<ESC>\\<CR> ma nieprawidłową ramkę."));
    }
}

TEST(DataReaderVerification, CheckErrorShowsShortAnswersWholeAndLongOnesShortened)
{
    TFiscalPrinterDataReader reader(nullptr);
    // An answer of Total bytes with wrong check characters "00".
    auto answer = [](int total) {
        // Six bytes are not data: two of frame start, two check characters and two of frame end.
        // For a total of 1023, inner has 1017 bytes: B, 1015 times a, and Z.
        QByteArray inner(total - 6, 'a');
        inner[0] = 'B';                // first byte, to see where the head ends
        inner[inner.size() - 1] = 'Z'; // last data byte
        return framed(inner + "00");
    };

    // 1023 bytes is the longest answer quoted whole; one byte more switches to the shortened form
    // below.
    const QByteArray whole = answer(1023);
    ASSERT_EQ(whole.size(), 1023);
    try {
        reader.ParseResponse(whole);
        FAIL();
    } catch (const EInvalidPacketCRC &e) {
        const QString shown =
            QStringLiteral("<ESC>P") + u'B' + QString(1015, u'a') + QStringLiteral("Z00<ESC>\\");
        EXPECT_EQ(e.Message(), QStringLiteral("Odebrany pakiet ") + shown +
                                   QStringLiteral(" ma nieprawidłową sumę kontrolną."));
    }

    const QByteArray longOne = answer(1024);
    try {
        reader.ParseResponse(longOne);
        FAIL();
    } catch (const EInvalidPacketCRC &e) {
        // The head and the tail are 100 raw bytes each, counted before control bytes are spelled
        // out: ESC, P, B and 97 a's, then 95 a's, Z, 00, ESC and a backslash.
        const QString head = QStringLiteral("<ESC>PB") + QString(97, u'a');
        const QString tail = QString(95, u'a') + QStringLiteral("Z00<ESC>\\");
        EXPECT_EQ(e.Message(), QStringLiteral("Odebrany pakiet \r\n\r\n") + head +
                                   QStringLiteral("\r\n...\r\n") + tail +
                                   QStringLiteral("\r\n\r\no rozmiarze 1 024 bajtów ma nieprawidłową sumę "
                                                  "kontrolną."));
    }
}

TEST(DataReaderVerification, CheckCanBeSwitchedOff)
{
    TFiscalPrinterDataReader reader(nullptr);
    reader.SetCheckCRC(false);
    // The last two characters, ".0", are not hex check digits, so this passes only because the
    // check is off. The frame is still required, as the next line shows.
    EXPECT_NO_THROW(reader.ParseResponse(framed("#R Device/1.0")));
    EXPECT_THROW(reader.ParseResponse("#R Device/1.0"), EInvalidPacketFrame);
}

TEST(DataReaderVerification, ExecuteWithoutLinkRaises)
{
    TFiscalPrinterDataReader reader(nullptr);
    // These are the values of a fresh reader, read before Execute can change any of them.
    EXPECT_EQ(reader.ErrorCode(), -1);
    EXPECT_EQ(reader.Timeout(), DEFAULT_DATA_READER_TIMEOUT);
    EXPECT_EQ(reader.InputCodePage(), 0);
    try {
        reader.Execute();
        FAIL();
    } catch (const ECommunicationObjectNotAssigned &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Obiekt komunikacyjny nie został przypisany."));
    }
}

TEST(DataReaderTokens, StrTokenWalksAnAnswer)
{
    // A non-null text starts a new walk and a null one continues it. The separator may differ from
    // call to call and may be longer than one character.
    const QByteArray answer("1;2//3");
    EXPECT_EQ(StrToken(&answer, ";"), QByteArray("1"));
    EXPECT_EQ(StrToken(nullptr, "//"), QByteArray("2"));
    EXPECT_EQ(StrToken(nullptr, "x"), QByteArray("3")); // not found: the whole rest
    EXPECT_EQ(StrToken(nullptr, "x"), QByteArray());    // and the state is empty
    EXPECT_EQ(ExtractString(";"), QByteArray());

    // A new text replaces the rest of the old one; a separator at the very start gives an empty field.
    const QByteArray next(";a;");
    // An empty field and an exhausted state both give an empty array, so a caller cannot tell them
    // apart from the result alone.
    EXPECT_EQ(StrToken(&next, ";"), QByteArray());
    EXPECT_EQ(ExtractString(";"), QByteArray("a"));
    EXPECT_EQ(ExtractString(";"), QByteArray());
}

TEST_F(PolishLocale, FieldReadersUseAFullStopWhateverTheLocale)
{
    const QByteArray answer("100.00/101.00/8.125/23.00/100.4/8.00/0/");
    Load(answer);
    // Rates come back in hundredths of a percent, with 100 read as -1 and 101 as -2. Since 100.4
    // also gives -1, the special values are not matched on the exact number. 8.125 is 812.5
    // hundredths and gives 812.
    const int expected[] = {-1, -2, 812, 2300, -1, 800, 0};
    for (int e : expected)
        EXPECT_EQ(ExtractTaxRate(answer, "/"), e);

    const QByteArray totals("0.125;0.375;-0.125;1234567.89;0;12");
    Load(totals);
    // Ties go to the even neighbour: 12.5 becomes 12, 37.5 becomes 38 and -12.5 becomes -12. The
    // inputs are eighths, which a double holds exactly, so these are true ties and not rounding
    // noise.
    const qint64 hundredths[] = {12, 38, -12, 123456789, 0, 1200};
    for (qint64 h : hundredths)
        EXPECT_EQ(ExtractTotalizer(totals, ";"), h);

    // Exponents and surrounding spaces are accepted, and the last field needs no separator after
    // it.
    const QByteArray floats("1.5;-2;1e3; 7.25 ");
    Load(floats);
    for (double d : {1.5, -2.0, 1000.0, 7.25})
        EXPECT_DOUBLE_EQ(ExtractFloat(floats, ";"), d);
}

TEST_F(PolishLocale, MalformedNumbersRaiseWithFieldAndAnswer)
{
    // "1,5" is a proper number in the Polish locale and must still be refused. The two long
    // integers are each one above the largest value of their type, so overflow has to raise
    // instead of wrapping.
    const struct {
        QByteArray field;
        int kind; // 0 integer, 1 int64, 2 float
    } cases[] = {
        {"1,5", 2},
        {"", 2},
        {"abc", 2},
        {"1.2.3", 2},
        {"inf", 2},
        {"nan", 2},
        {".", 2},
        {"1a", 0},
        {"", 0},
        {"1.0", 0},
        {"2147483648", 0},
        {"+-1", 0},
        {"9223372036854775808", 1},
        {"0x10", 1},
    };
    for (const auto &c : cases) {
        // The ESC after the separator is not part of the field. It shows that the message quotes
        // the whole answer, in printable form, beside the field.
        const QByteArray answer = c.field + "/\x1b";
        Load(answer);
        try {
            if (c.kind == 0)
                ExtractInteger(answer, "/");
            else if (c.kind == 1)
                ExtractInt64(answer, "/");
            else
                ExtractFloat(answer, "/");
            ADD_FAILURE() << "no exception for \"" << c.field.constData() << "\"";
        } catch (const EInvalidIntegerInResponse &e) {
            // Checks that the exception type fits the reader called; both integer readers share
            // one type.
            EXPECT_NE(c.kind, 2);
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Nie powiodła się konwersja \"%1\" z odpowiedzi \"%1/<ESC>\" do "
                                     "liczby całkowitej.")
                          .arg(QString::fromLatin1(c.field)));
        } catch (const EInvalidFloatInResponse &e) {
            EXPECT_EQ(c.kind, 2);
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Nie powiodła się konwersja \"%1\" z odpowiedzi \"%1/<ESC>\" do "
                                     "liczby zmiennoprzecinkowej.")
                          .arg(QString::fromLatin1(c.field)));
        }
    }

    const QByteArray good("-2147483648;+7;9223372036854775807");
    Load(good);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
    // apply only after the literal had been given a wider type.
    EXPECT_EQ(ExtractInteger(good, ";"), -2147483647 - 1);
    EXPECT_EQ(ExtractInteger(good, ";"), 7);
    EXPECT_EQ(ExtractInt64(good, ";"), Q_INT64_C(9223372036854775807));
}

// A number too large for a double must raise the float error in all three readers: read as 0 it would show a
// total of zero or a tax rate of 0 %.
TEST_F(PolishLocale, OverflowingNumbersRaiseTheFloatError)
{
    // A 1 with 399 zeros is 1e399, which overflows a double without any exponent in the text.
    const QByteArray digits400 = "1" + QByteArray(399, '0');
    const QByteArray fields[] = {"1e400",
                                 "-1e400",
                                 "+1E+400",
                                 digits400,
                                 digits400 + ".5",
                                 "1e99999999999999999999",
                                 "1.7976931348623159e308"};
    using Reader = std::function<void(const QByteArray &)>;
    // The readers return different types, so each is wrapped in a lambda that drops the result and
    // gives them one signature.
    const std::pair<const char *, Reader> readers[] = {
        {"ExtractFloat", [](const QByteArray &a) { ExtractFloat(a, "/"); }},
        {"ExtractTotalizer", [](const QByteArray &a) { ExtractTotalizer(a, "/"); }},
        {"ExtractTaxRate", [](const QByteArray &a) { ExtractTaxRate(a, "/"); }},
    };
    for (const QByteArray &field : fields) {
        for (const auto &[name, read] : readers) {
            // Cut to 20 characters so that the 400-digit fields do not flood the failure output.
            SCOPED_TRACE(std::string(name) + " of " + field.left(20).constData());
            const QByteArray answer = field + "/\x1b";
            Load(answer);
            try {
                read(answer);
                ADD_FAILURE() << "no exception";
            } catch (const EInvalidFloatInResponse &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("do liczby zmiennoprzecinkowej")));
            }
        }
    }

    // Too close to zero is zero; the largest double still reads.
    const QByteArray small("1e-400;-0.000e-99999;1.7976931348623157e308");
    Load(small);
    EXPECT_EQ(ExtractFloat(small, ";"), 0.0);
    EXPECT_EQ(ExtractFloat(small, ";"), 0.0);
    EXPECT_EQ(ExtractFloat(small, ";"), std::numeric_limits<double>::max());
    const QByteArray tiny("1e-400/");
    Load(tiny);
    EXPECT_EQ(ExtractTotalizer(tiny, "/"), 0);
}

TEST_F(PolishLocale, DateTimeFields)
{
    // A field of the right shape that names an impossible day or time gives an invalid QDateTime
    // without raising, and so does an empty field. Only a wrong shape raises, as the second loop
    // checks.
    const struct {
        QByteArray field;
        QDateTime expected;
    } cases[] = {
        {"2023-02-10 10:20:30", TConverter::DateTimeOf(QDate(2023, 2, 10), QTime(10, 20, 30))},
        {"2024-02-29 23:59:59", TConverter::DateTimeOf(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"2023-02-30 10:00:00", QDateTime()}, // no such day
        {"2023-13-01 10:00:00", QDateTime()},
        {"2023-01-01 24:00:00", QDateTime()}, // no such time
        {"2023-01-01 10:00:60", QDateTime()},
        {"0000-01-01 10:00:00", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : cases) {
        Load(c.field);
        const QDateTime value = ExtractDateTime(c.field, ";");
        EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.field.constData();
        // Invalid results are compared by validity alone; the value matters only when one is
        // expected.
        if (c.expected.isValid()) {
            EXPECT_EQ(value, c.expected) << c.field.constData();
        }
    }

    // Missing seconds, a T in place of the space, a letter among the digits and a fourth time
    // part. With no separator in the text the field is the whole answer, so the message shows the
    // same text twice.
    for (QByteArray bad : {QByteArray("2023-02-10 10:00"), QByteArray("2023-02-10T10:00:00"),
                           QByteArray("2023-0x-10 10:00:00"), QByteArray("2023-02-10 10:00:00:00")}) {
        Load(bad);
        try {
            ExtractDateTime(bad, ";");
            ADD_FAILURE() << bad.constData();
        } catch (const EInvalidDateTimeInResponse &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Nie powiodła się konwersja \"%1\" z odpowiedzi \"%1\" do daty "
                                     "i czasu.")
                          .arg(QString::fromLatin1(bad)));
        }
    }
}

TEST(DataReaderPackets, ErrorModeAndPacketList)
{
    // The mode digit goes before the "#e", and AddPacket keeps the packets in the order they were
    // added.
    EXPECT_EQ(GetCommandSetErrorMode(1), QByteArray("1#e"));
    EXPECT_EQ(GetCommandSetErrorMode(0), QByteArray("0#e"));
    TPackets packets;
    AddPacket(packets, "#v");
    AddPacket(packets, GetCommandSetErrorMode(1));
    EXPECT_EQ(packets, (TPackets{"#v", "1#e"}));
    EXPECT_TRUE(TFiscalPrinterDataReader(nullptr).GetRequests().isEmpty());
}

TEST(DataReaderCodePages, TextFieldsTravelInTheLinkCodePage)
{
    // "ą" and "Ż" in each code page of the device; other numbers leave the text as it is.
    const struct {
        // Used for both directions, so each case checks the encoded bytes and then decodes them
        // back to the same text. The first of the two bytes is "ą" and the second "Ż".
        int page;
        QByteArray bytes;
    } cases[] = {
        {0, "\x86\xa1"}, // Mazovia
        {1, "\xb9\xaf"}, // Windows-1250
        {2, "\xb1\xaf"}, // ISO-8859-2
        {3, "\xa5\xbd"}, // CP852
    };
    const QString text = QStringLiteral("Aą Ż");
    for (const auto &c : cases) {
        TFiscalPrinterDataReader reader(nullptr);
        reader.SetOutputCodePage(c.page);
        reader.SetInputCodePage(c.page);
        const QByteArray expected = "A" + c.bytes.left(1) + " " + c.bytes.mid(1);
        EXPECT_EQ(reader.StrToPrnStr(text).toHex(' '), expected.toHex(' ')) << c.page;
        EXPECT_EQ(reader.PrnStrToStr(expected), text) << c.page;
    }
    TFiscalPrinterDataReader reader(nullptr);
    reader.SetOutputCodePage(7);
    reader.SetInputCodePage(7);
    EXPECT_EQ(reader.StrToPrnStr(QStringLiteral("abc")), QByteArray("abc"));
    // With an unknown page number the byte maps to the character of the same number, U+00B9; under
    // page 1 the same byte is "ą".
    EXPECT_EQ(reader.PrnStrToStr("\xb9"), QString(QChar(0xB9)));
}

TEST(DataReaderCursor, OneLevelWaitCursor)
{
    // The override cursor belongs to the whole application, so the test stops here if one is
    // already set.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ReplaceCursor(Qt::WaitCursor);
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A second replacement changes the cursor; one restore brings the old one back.
    ReplaceCursor(Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Restoring with no replacement active must do nothing.
    RestoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
