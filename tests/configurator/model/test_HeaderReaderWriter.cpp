// The header reader and writer, on their own and against the device emulator over 127.0.0.1.
#include "Common.Conversions.h"
#include "Emulator.Protocol.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "FiscalPrinter.TextHeader.Writer.h"
#include "TestSupport.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using T = TInformationType;

namespace {

const QByteArray CR("\r");

// Flattens a line to text|alignment letter|attribute number|type:word list, so one string
// comparison covers everything a round trip may change. With wordsAsText the first part is rebuilt
// from the words instead of taken from the stored text, which is how a line's text comes back from
// the device.
QString Describe(const THeaderLine &line, bool wordsAsText = false)
{
    // Indexed by the enum value, where centre is 0 and left is 1. The packets below use another
    // numbering, 1 for centre and 0 for left, so the two must not be mixed.
    const char align[] = {'C', 'L', 'R'};
    QStringList words;
    for (int i = 0; i < line.Words().Count(); ++i)
        words << QString::number(static_cast<int>(line.Words()[i]->InformationType())) + QLatin1Char(':') +
                     line.Words()[i]->Text();
    return (wordsAsText ? line.Words().GetText() : line.GetText()) + QLatin1Char('|') +
           QLatin1Char(align[static_cast<int>(line.GetAlignment())]) + QLatin1Char('|') +
           QString::number(line.GetAttributes()) + QLatin1Char('|') + words.join(QLatin1Char(' '));
}

// Covers the empty lines too, so a comparison also catches leftovers behind the last line that was
// sent.
QStringList DescribeAll(const THeaderLines &lines)
{
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i)
        out << Describe(*lines[i]);
    return out;
}

// What a header looks like after the trip to the device and back: the lines up to the last one with words,
// each line's text its words joined by single blanks; the lines after it empty.
QStringList AfterRoundTrip(const THeaderLines &lines)
{
    // n ends up one past the last line with words. In SampleHeader(5) that is 5: the wordless line
    // at index 3 lies before it and counts as sent.
    int n = 0;
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i]->Words().Count() > 0)
            n = i + 1;
    QStringList out;
    // A wordless line before n keeps its alignment and attributes; from n on even those are lost,
    // and the line comes back centred with attributes 0.
    for (int i = 0; i < lines.Count(); ++i)
        out << (i < n ? Describe(*lines[i], true) : QStringLiteral("|C|0|"));
    return out;
}

// A header with Polish letters in every kind of field, the attributes and alignments mixed, a line without
// words inside the sent range and a name interrupted by an untyped word, over `count` lines.
std::unique_ptr<THeaderLines> SampleHeader(int count)
{
    // The argument is the line length in characters. count has to be 5 to 10: below 5 the loop
    // adds nothing, and the wordless line at index 3 would no longer lie inside the sent range.
    auto h = THeaderLines::CreateUnbound(42);
    THeaderLine *l = h->Items(0);
    l->AddField(QStringLiteral("Zakład Usług"), T::Name);
    // The untyped word splits the name into two runs, so this line is sent as three fields rather
    // than one.
    l->AddField(QStringLiteral("i"), T::Unknown);
    l->AddField(QStringLiteral("Handlu ŻÓŁW"), T::Name);
    l->SetBold(true);
    l = h->Items(1);
    l->AddField(QStringLiteral("ul. Źródlana"), T::Street);
    l->AddField(QStringLiteral("12/3"), T::Building);
    l->AddField(QStringLiteral("4"), T::Flat);
    l->SetAlignment(TTextAlign::Leading);
    l = h->Items(2);
    l->AddField(QStringLiteral("80-180"), T::PostalCode);
    l->AddField(QStringLiteral("Gdańsk"), T::City);
    l->SetDoubleHeight(true);
    l->SetInverse(true);
    h->Items(3)->SetAlignment(TTextAlign::Trailing); // no words, inside the range
    h->Items(3)->SetDoubleWidth(true);
    for (int i = 4; i < count; ++i) {
        l = h->Items(i);
        // These lines carry the lower-case "ą" that the round trip looks for in the link's code
        // page, and the number tells the lines apart when a comparison fails.
        l->AddField(QStringLiteral("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ %1").arg(i + 1), i == 4 ? T::PostOffice : T::Other);
        // The three remainders vary independently: index 4 is left and bold, 5 right and plain, 6
        // centred with both bold and double width, 9 centred and only double width.
        l->SetAlignment(static_cast<TTextAlign>(i % 3));
        l->SetBold(i % 2 == 0);
        l->SetDoubleWidth(i % 3 == 0);
    }
    return h;
}

// The date the writers are given for their daily report.
const QDate ReportDate(2029, 12, 31);

class HeaderOnDevice : public EmulatorLinkTest {
protected:
    // The last packet of the printout goes without waiting for any answer: a status query behind it comes
    // back only once the device has handled it.
    void Sync()
    {
        TFiscalPrinterDataReader status(&link);
        bool fiscal, ok, open, lastOk;
        // ASSERT_TRUE leaves only Sync when it fails; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(status.ReadENQStatus(fiscal, ok, open, lastOk));
    }

    // Returns the unframed data of the frames whose command letters start with the given text, in
    // the order they were sent. Refused frames are included, so the size counts attempts, not
    // successes.
    QList<QByteArray> FramesWith(const QByteArray &command) const
    {
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command.startsWith(command))
                out << e.request.data;
        return out;
    }
};

} // namespace

// A packet is the line count, the number of fields of each line, the command, then for each line
// alignment/attributes/field types/ and its texts, each closed by CR. So
// 2;2;1#a1/1/1/8/Firma\rInfo\r0/0/7/Ulica\r is two lines with two and one fields, the first
// centred and bold with types 1 and 8. Up to eight lines go with #a, nine and ten with !a.
TEST(HeaderPacket, LinesUpToTheLastWithWordsAndTheCommandByTheirCount)
{
    // The first case sets a text but no words: the line count follows the words alone, so the
    // packet is empty.
    struct Case {
        const char *name;
        std::function<void(THeaderLines &)> fill;
        const char *packet;
    } cases[] = {
        {"no words", [](THeaderLines &h) { h.Items(2)->SetText(QStringLiteral("tekst bez słów")); }, "0;#a"},
        {"two lines",
         [](THeaderLines &h) {
             h.Items(0)->AddField(QStringLiteral("Firma"), T::Name);
             h.Items(0)->AddField(QStringLiteral("Info"), T::Other);
             h.Items(0)->SetBold(true);
             h.Items(1)->AddField(QStringLiteral("Ulica"), T::Street);
             h.Items(1)->SetAlignment(TTextAlign::Leading);
         },
         "2;2;1#a1/1/1/8/Firma\rInfo\r0/0/7/Ulica\r"},
        {"three lines, 4 to 10 empty",
         [](THeaderLines &h) {
             // Neighbouring words of one type travel as a single field, so "a b" counts as 1 and
             // not 2.
             for (int i = 0; i < 3; ++i)
                 h.Items(i)->AddField(QStringLiteral("a b"), T::City);
             h.Items(2)->SetAlignment(TTextAlign::Trailing);
             h.Items(2)->SetDoubleWidth(true);
             h.Items(2)->SetDoubleHeight(true);
             // Double width, double height and inverse add up to the 14 in the packet; bold would
             // add 1 more.
             h.Items(2)->SetInverse(true);
         },
         "3;1;1;1#a1/0/3/a b\r1/0/3/a b\r2/14/3/a b\r"},
        {"eight lines", [](THeaderLines &h) { h.Items(7)->AddField(QStringLiteral("x"), T::Flat); },
         "8;0;0;0;0;0;0;0;1#a1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/5/x\r"},
        {"words only on line 9", [](THeaderLines &h) { h.Items(8)->AddField(QStringLiteral("x"), T::Flat); },
         "9;0;0;0;0;0;0;0;0;1!a1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/5/x\r"},
        {"words only on line 10", [](THeaderLines &h) { h.Items(9)->AddField(QStringLiteral("x"), T::Flat); },
         "10;0;0;0;0;0;0;0;0;0;1!a1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/1/0/5/x\r"},
        {"name, untyped, name: three fields",
         [](THeaderLines &h) {
             h.Items(0)->AddField(QStringLiteral("A"), T::Name);
             h.Items(0)->AddField(QStringLiteral("b"), T::Unknown);
             h.Items(0)->AddField(QStringLiteral("C D"), T::Name);
         },
         "1;3#a1/0/1/0/1/A\rb\rC D\r"},
    };
    // A new model for each case, so no line is left over from the case before.
    for (const Case &c : cases) {
        auto h = THeaderLines::CreateUnbound(42);
        c.fill(*h);
        TFiscalPrinterHeaderWriter writer(nullptr, h.get());
        // GetRequests gives the bare packets, GetRequest the same packet framed with its check
        // digits; both are compared because the link and the command file need different forms.
        EXPECT_EQ(writer.GetRequests(), TPackets{QByteArray(c.packet)}) << c.name;
        EXPECT_EQ(writer.GetRequest(), emulator::frame(c.packet)) << c.name;
    }

    // Without a link the texts go in Mazovia; with PerformDailyReport the report comes first.
    auto h = THeaderLines::CreateUnbound(42);
    h->Items(0)->AddField(QStringLiteral("Łąka"), T::Name);
    TFiscalPrinterHeaderWriter writer(nullptr, h.get());
    writer.PerformDailyReport = true;
    writer.SetDailyReportDate(ReportDate);
    EXPECT_EQ(
        writer.GetRequests(),
        (TPackets{"1;29;12;31#r", "1;1#a1/0/1/" + TConverter::WinToMazovia(QStringLiteral("Łąka")) + "\r"}));
}

// The printout is a close, an open, one packet per line up to the last one with text, and a close.
// Parameters that would be zeros at the end are left out, so a plain left-aligned line is just
// 200;1$w.
TEST(HeaderPacket, TestPrintoutPacketsAndRightAlignedPadding)
{
    auto h = THeaderLines::CreateUnbound(42);
    h->Items(0)->SetText(QStringLiteral("Środek"));
    h->Items(1)->SetText(QStringLiteral("Lewa pogrubiona"));
    h->Items(1)->SetAlignment(TTextAlign::Leading);
    h->Items(1)->SetBold(true);
    h->Items(2)->SetText(QStringLiteral("Odwrócona"));
    // Inverse shows up twice in the packet: as the fourth parameter and as 8 in the attributes at
    // the end.
    h->Items(2)->SetInverse(true);
    h->Items(3)->SetAlignment(TTextAlign::Leading); // empty in between: printed
    h->Items(4)->SetText(QStringLiteral("0123456789"));
    // Right alignment has no parameter of its own here; the text is pushed over with blanks.
    // Double width halves 42 to 21, two columns stay free, and 19 less the 10 characters gives 9
    // blanks.
    h->Items(4)->SetAlignment(TTextAlign::Trailing);
    h->Items(4)->SetDoubleWidth(true);
    h->Items(5)->SetText(QStringLiteral("wysoka"));
    h->Items(5)->SetAlignment(TTextAlign::Leading);
    h->Items(5)->SetDoubleHeight(true);
    TFiscalPrinterHeaderWriter writer(nullptr, h.get());
    const TPackets expected = {
        "1;200$w",
        "0;200;1;12$w",
        "200;1;0;0;0;1$w" + TConverter::WinToMazovia(QStringLiteral("Środek")) + "\r",
        "200;1;0;0;0;0;1$wLewa pogrubiona\r",
        "200;1;0;1;0;1;8$w" + TConverter::WinToMazovia(QStringLiteral("Odwrócona")) + "\r",
        "200;1$w\r",
        "200;1;0;0;0;0;4$w" + QByteArray(9, ' ') + "0123456789\r",
        "200;1;0;0;0;0;2$wwysoka\r",
        "1;200$w",
    };
    EXPECT_EQ(writer.GetTestPrintoutRequests(), expected);

    // The usable width is the line length, halved for bold or double width but not for double
    // height, less 2. So 42 bold gives 19 and 64 double height gives 62. A text at or over that
    // width goes unpadded and uncut: 41 characters against 40, or 25 against 44 / 2 - 2 = 20.
    struct Pad {
        int lineLength;
        bool bold, doubleWidth, doubleHeight;
        int length, printed;
    } pads[] = {
        {42, false, true, false, 10, 19},  {42, true, false, false, 10, 19},
        {64, false, false, false, 10, 62}, {64, false, false, true, 10, 62},
        {42, false, false, false, 40, 40}, {42, false, false, false, 41, 41},
        {44, true, false, false, 25, 25},
    };
    for (const Pad &p : pads) {
        auto one = THeaderLines::CreateUnbound(p.lineLength, 1);
        THeaderLine *line = one->Items(0);
        line->SetText(QString(p.length, QLatin1Char('x')));
        line->SetAlignment(TTextAlign::Trailing);
        line->SetBold(p.bold);
        line->SetDoubleWidth(p.doubleWidth);
        line->SetDoubleHeight(p.doubleHeight);
        TFiscalPrinterHeaderWriter w(nullptr, one.get());
        // Index 2 is the first text line, behind the close and open packets.
        const QByteArray packet = w.GetTestPrintoutRequests().at(2);
        // Cuts off the parameters with the command in front and the CR behind, leaving the blanks
        // and the text.
        const QByteArray text = packet.mid(packet.indexOf("$w") + 2).chopped(1);
        EXPECT_EQ(text, QByteArray(p.printed - p.length, ' ') + QByteArray(p.length, 'x'))
            << p.lineLength << " " << p.length;
    }
}

// With a frame handed to the constructor the reader parses at once, without a link and without
// Execute. The same model is reused, so each reader also has to clear what the previous one left.
TEST(HeaderParse, AnswersAndCommandFileTexts)
{
    auto h = THeaderLines::CreateUnbound(42);
    // Kinds out of range become Unknown; blank fields keep nothing; a line's text is its fields' texts.
    TFiscalPrinterHeaderReader reader(nullptr, h.get(),
                                      emulator::frame("3;3;0;2#a1/5/9/1/3/Obcy rodzaj\rNazwa\rMiasto\r"
                                                      "0/0/2/8/0/3/   \rMiasto2\r"));
    EXPECT_TRUE(reader.HeaderIsProgrammed());
    EXPECT_EQ(DescribeAll(*h).mid(0, 4),
              (QStringList{"Obcy rodzaj Nazwa Miasto|C|5|0:Obcy 0:rodzaj 1:Nazwa 3:Miasto", "|L|0|",
                           "Miasto2|R|8|3:Miasto2", "|C|0|"}));
    // A type's words are gathered over all the lines and joined by blanks, here from lines one and
    // three.
    EXPECT_EQ(reader.HeaderFields()[static_cast<int>(T::City)], QStringLiteral("Miasto Miasto2"));
    EXPECT_EQ(reader.HeaderFields()[static_cast<int>(T::Name)], QStringLiteral("Nazwa"));
    EXPECT_EQ(reader.HeaderFields()[static_cast<int>(T::Unknown)], QStringLiteral("Obcy rodzaj"));
    EXPECT_EQ(reader.HeaderFields()[static_cast<int>(T::Street)], QString());

    // No ";" at all: an empty header.
    TFiscalPrinterHeaderReader empty(nullptr, h.get(), emulator::frame("#a"));
    EXPECT_FALSE(empty.HeaderIsProgrammed());
    // The model still held the three lines of the first answer, so this shows that an empty header
    // clears it.
    EXPECT_FALSE(h->GetPrepared());
    TFiscalPrinterHeaderReader none(nullptr, h.get(), emulator::frame("0;#a"));
    EXPECT_FALSE(none.HeaderIsProgrammed());

    // A field text holding the other command's letters does not confuse the counts.
    TFiscalPrinterHeaderReader texts(nullptr, h.get(), emulator::frame("1;1#a1/0/8/x!a#a\r"));
    EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("x!a#a|C|0|8:x!a#a"));

    // A last text without its CR ends at the frame: the header goes back as a well-formed frame and reads
    // back the same.
    TFiscalPrinterHeaderReader(nullptr, h.get(), emulator::frame("1;1#a1/0/8/Ostatni"));
    // The frame's end starts with ESC. If it slipped into the last text, the header sent back
    // would contain a frame end in its middle.
    EXPECT_FALSE(h->Items(0)->GetText().contains(QLatin1Char('\x1b')));
    const QByteArray sent = TFiscalPrinterHeaderWriter(nullptr, h.get()).GetRequest();
    EXPECT_TRUE(TFiscalPrinterDataReader::FrameIsOK(sent));
    auto back = THeaderLines::CreateUnbound(42);
    // Parsed into a separate model, so that the comparison is not made between h and itself.
    TFiscalPrinterHeaderReader(nullptr, back.get(), sent);
    EXPECT_EQ(Describe(*back->Items(0)), Describe(*h->Items(0)));

    // Failures: a broken frame, a number that is none (the model keeps what was parsed before it), a model
    // without lines enough.
    EXPECT_THROW(TFiscalPrinterHeaderReader(nullptr, h.get(), QByteArray("\x1bP1;1#a1/0/8/x\r")),
                 EInvalidPacketFrame);
    try {
        // The second line has "x" where its alignment should be. The first line is already stored
        // by then and stays.
        TFiscalPrinterHeaderReader(nullptr, h.get(), emulator::frame("2;1;1#a1/0/1/A\rx/0/1/B\r"));
        FAIL();
    } catch (const EInvalidIntegerInResponse &) {
        EXPECT_EQ(Describe(*h->Items(0)), QStringLiteral("A|C|0|1:A"));
    }
    // The missing model is reported even though a header of 0 lines would have nothing to store.
    EXPECT_THROW(TFiscalPrinterHeaderReader(nullptr, nullptr, emulator::frame("0;#a")),
                 EHeaderLinesObjectNotAssigned);
}

// The command file holds the framed packet as one line of printable text. The test goes from model
// to file to model, then alters the frame to fix what the reader tolerates and what it refuses.
TEST(HeaderCommandFile, WrittenRecognisedAndReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("naglowek.txt"));
    auto written = SampleHeader(10);
    TFiscalPrinterHeaderWriter writer(nullptr, written.get());
    const QByteArray frame = writer.GetRequest();
    testsupport::writeFile(file, TConverter::StrToPrintable(frame).toLatin1() + "\r\n");
    EXPECT_TRUE(THeaderLines::IsSequenceFile(file));

    // Trimming comes before the conversion back, so it takes off only the line end of the file;
    // the CRs of the packet are still in printable form at that point.
    auto readFile = [](const QString &name) {
        return TConverter::CharsToBytes(
            TConverter::PrintableToStr(QString::fromLatin1(testsupport::readFile(name)).trimmed()));
    };
    // The bytes must match before parsing, so that a conversion error is not mistaken for a
    // parsing error.
    ASSERT_EQ(readFile(file), frame);
    auto read = THeaderLines::CreateUnbound(42);
    TFiscalPrinterHeaderReader(nullptr, read.get(), readFile(file));
    EXPECT_EQ(DescribeAll(*read), AfterRoundTrip(*written));

    // Check digits edited by hand: still read.
    QByteArray edited = frame;
    // The last two bytes are ESC and "\", so size - 3 is the last check digit. Swapping 0 and 1
    // makes sure the digit really changes.
    edited[edited.size() - 3] = edited[edited.size() - 3] == '0' ? '1' : '0';
    ASSERT_FALSE(TFiscalPrinterDataReader::CRCIsOK(edited));
    read->Reset();
    // Wrong check digits are accepted only for a frame passed in like this; in an answer read from
    // the device they raise EInvalidPacketCRC, as ReadFailuresLeaveAnEmptyModel shows.
    TFiscalPrinterHeaderReader(nullptr, read.get(), edited);
    EXPECT_EQ(DescribeAll(*read), AfterRoundTrip(*written));

    // Eleven lines: refused when line eleven is reached, lines one to ten as parsed.
    QByteArray eleven = "11;1;1;1;1;1;1;1;1;1;1;1!a";
    for (int i = 1; i <= 11; ++i)
        eleven += "1/0/8/L" + QByteArray::number(i) + "\r";
    read->Reset();
    try {
        TFiscalPrinterHeaderReader(nullptr, read.get(), emulator::frame(eleven));
        FAIL();
    } catch (const ETooManyHeaderLines &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Nagłówek zapisany w odpowiedzi ma 11 linii, a obsługiwanych jest najwyżej 10."));
    }
    // Line ten is the last the model has room for, so its content shows that parsing went right up
    // to the limit before the refusal.
    EXPECT_EQ(Describe(*read->Items(9)), QStringLiteral("L10|C|0|8:L10"));
    EXPECT_EQ(Describe(*read->Items(0)), QStringLiteral("L1|C|0|8:L1"));

    // Without the closing ESC "\": refused.
    EXPECT_THROW(TFiscalPrinterHeaderReader(nullptr, read.get(), frame.chopped(2)), EInvalidPacketFrame);
}

// Each test is run for one code page and one line count. Eight and ten lie on either side of the
// change from #a to !a.
class HeaderRoundTrip : public HeaderOnDevice,
                        public ::testing::WithParamInterface<std::tuple<const char *, int>> {};

TEST_P(HeaderRoundTrip, WrittenAndReadBackEqual)
{
    const auto [codePage, count] = GetParam();
    open(QString::fromLatin1(codePage));
    auto written = SampleHeader(count);
    TFiscalPrinterHeaderWriter writer(&link, written.get());
    ASSERT_TRUE(writer.Execute());

    const QList<QByteArray> keys = emu.requestKeys();
    // Must follow the writer's own limit: eight lines still go with #a, nine and more with !a.
    const QList<QByteArray> header = FramesWith(count < 9 ? "#a" : "!a");
    ASSERT_EQ(header.size(), 1);
    // The field counts of the first four lines of SampleHeader: name, untyped and name; street,
    // building and flat; postal code and city; none.
    EXPECT_TRUE(header[0].startsWith(QByteArray::number(count) + ";3;3;2;0;"));
    // The letters went in the link's code page: "ą" as that page has it.
    const std::map<std::string, char> a = {
        {"Mazovia", '\x86'}, {"Windows 1250", '\xb9'}, {"ISO 8859-2", '\xb1'}, {"CP852", '\xa5'}};
    EXPECT_TRUE(header[0].contains(a.at(codePage))) << codePage;

    auto read = THeaderLines::CreateUnbound(42);
    // With eight lines sent, nothing in the answer overwrites the tenth, so it goes only if the
    // reader empties the whole model.
    read->Items(9)->AddField(QStringLiteral("stare"), T::Name); // what was there before goes
    TFiscalPrinterHeaderReader reader(&link, read.get());
    ASSERT_TRUE(reader.Execute());
    EXPECT_TRUE(reader.HeaderIsProgrammed());
    EXPECT_EQ(DescribeAll(*read), AfterRoundTrip(*written));
    // The "i" between the two parts of the name is missing because it is untyped and belongs to
    // another field.
    EXPECT_EQ(reader.HeaderFields()[static_cast<int>(T::Name)], QStringLiteral("Zakład Usług Handlu ŻÓŁW"));
    EXPECT_EQ(FramesWith("^h").size(), 1);
    // One from the writer and one from the reader: each Execute sends 1#e before its own command.
    EXPECT_EQ(FramesWith("#e"), (QList<QByteArray>{"1#e", "1#e"}));
}

INSTANTIATE_TEST_SUITE_P(CodePagesAndLineCounts, HeaderRoundTrip,
                         ::testing::Combine(::testing::Values("Mazovia", "Windows 1250", "ISO 8859-2",
                                                              "CP852"),
                                            ::testing::Values(8, 10)));

// The device refuses the header with error 8 once. The writer then sends the daily report on its
// own, without PerformDailyReport being set, and repeats the header.
TEST_F(HeaderOnDevice, SalesNotZeroClosesTheDayOnceAndSendsTheHeaderAgain)
{
    auto h = SampleHeader(5);
    emu.addFault(EmulatorFault::deviceError("#a", 8, 1));
    TFiscalPrinterHeaderWriter writer(&link, h.get());
    writer.SetDailyReportDate(ReportDate);
    ASSERT_TRUE(writer.Execute());
    // Built without a link and therefore in Mazovia; it matches only while the fixture's link uses
    // that page too.
    const QByteArray packet = TFiscalPrinterHeaderWriter(nullptr, h.get()).GetRequests().first();
    // The whole exchange is compared, so an extra report or a third attempt would fail here.
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", packet, "1;29;12;31#r", packet}));
    EXPECT_EQ(emu.state().values.value("dailyReports"), "1");
    EXPECT_EQ(emu.state().headerLines.size(), 5);
}

// The refusal after the report is final: two attempts at the header, one report between them, then
// the device's error is raised. This keeps the writer from closing the day over and over.
TEST_F(HeaderOnDevice, SalesNotZeroTwiceIsTheDevicesError)
{
    auto h = SampleHeader(5);
    emu.addFault(EmulatorFault::deviceError("#a", 8, 2));
    TFiscalPrinterHeaderWriter writer(&link, h.get());
    try {
        writer.Execute();
        FAIL();
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Sprzedaż musi być zerowa")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(FramesWith("#r").size(), 1);
    EXPECT_EQ(FramesWith("#a").size(), 2);
    EXPECT_TRUE(emu.state().headerLines.isEmpty());
}

// Only error 8 leads to a daily report. With 14 the first refusal ends the work, and the code
// stays readable from the writer after the exception.
TEST_F(HeaderOnDevice, OtherRefusalIsRaisedWithoutDailyReport)
{
    auto h = SampleHeader(5);
    emu.addFault(EmulatorFault::deviceError("#a", 14, 1));
    TFiscalPrinterHeaderWriter writer(&link, h.get());
    try {
        writer.Execute();
        FAIL();
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Nie można zapisać nagłówka")))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(FramesWith("#r").isEmpty());
    EXPECT_EQ(writer.ErrorCode(), 14);
}

TEST_F(HeaderOnDevice, ReadFailuresLeaveAnEmptyModel)
{
    auto h = SampleHeader(5);
    // Keeps the wait for the silent device short, and gives a value to recognise after the failed
    // read.
    link.ReplaceTimeout(300);
    emu.addFault(EmulatorFault::silence("^h"));
    TFiscalPrinterHeaderReader reader(&link, h.get());
    EXPECT_THROW(reader.Execute(), ECanNotReadFromDevice);
    // The model was full before, so a failed read must not leave the old header looking as if it
    // had come from the device.
    EXPECT_FALSE(h->GetPrepared());
    // The caller's timeout has to be in force again even when the read ends with an exception.
    EXPECT_EQ(link.Timeout(), 300);

    // Without this the silence on ^h would still apply and the wrong check digits would not be
    // reached.
    emu.clearFaults();
    emu.addFault(EmulatorFault::badCheck("^h"));
    EXPECT_THROW(reader.Execute(), EInvalidPacketCRC);

    // With a link the constructor reads nothing, so a missing model or link is reported only by
    // Execute.
    TFiscalPrinterHeaderReader unbound(&link, nullptr);
    EXPECT_THROW(unbound.Execute(), EHeaderLinesObjectNotAssigned);
    TFiscalPrinterHeaderReader noLink(nullptr, h.get());
    EXPECT_THROW(noLink.Execute(), ECommunicationObjectNotAssigned);
}

// Lines of the printout: centred, left-aligned, centred.
std::unique_ptr<THeaderLines> PrintoutHeader()
{
    auto h = THeaderLines::CreateUnbound(42);
    h->Items(0)->SetText(QStringLiteral("Pierwsza"));
    h->Items(1)->SetText(QStringLiteral("Druga"));
    // Left alignment gives this line the short packet 200;1$wDruga, which the faults below name;
    // the centred lines start with 200;1;0;0;0;1$w and are not hit.
    h->Items(1)->SetAlignment(TTextAlign::Leading);
    h->Items(2)->SetText(QStringLiteral("Trzecia"));
    return h;
}

// Here the device can say what its last error was, so a refusal costs only the line concerned and
// the printout carries on.
TEST_F(HeaderOnDevice, TestPrintoutGoesOnPastRefusedPackets)
{
    auto h = PrintoutHeader();
    TFiscalPrinterHeaderWriter writer(&link, h.get());
    emu.addFault(EmulatorFault::deviceError("200;1$wDruga", 4, 1));
    ASSERT_TRUE(writer.ExecuteTestPrintout());
    Sync();
    // The first close (no printout open yet) and the refused line did not stop it; the closing packet goes
    // once more at the end.
    EXPECT_EQ(FramesWith("$w"), writer.GetTestPrintoutRequests() + TPackets{"1;200$w"});
    const EmulatorState s = emu.state();
    EXPECT_TRUE(s.values.value("printout.open").isEmpty());
    // The emulator keeps each accepted line as parameters|text; "Druga" is missing and "Trzecia"
    // follows directly.
    EXPECT_EQ(s.values.value("printout"), "200;1;0;0;0;1|Pierwsza\n200;1;0;0;0;1|Trzecia");
}

// The same refused line as in the test above, but the answer to the error query carries no number.
// The writer cannot judge the refusal, so it gives up, though not before closing the printout.
TEST_F(HeaderOnDevice, TestPrintoutIsClosedAfterAFailure)
{
    auto h = PrintoutHeader();
    TFiscalPrinterHeaderWriter writer(&link, h.get());
    emu.addFault(EmulatorFault::deviceError("200;1$wDruga", 4, 1));
    // While the printout is open the device cannot tell its last error.
    emu.addCommand(EmulatorCommand::onFrame("#n", [](EmulatorExchange &x) {
                       x.sendFrame(x.state.values.value("printout.open") == "1"
                                       ? QByteArray("1#E?")
                                       : "1#E" + QByteArray::number(x.state.lastError),
                                   false);
                   }).asStatusQuery());
    EXPECT_THROW(writer.ExecuteTestPrintout(), ELastCommandError);
    // The close sent on the way out waits for no answer either, so the transcript and state may be
    // read only after this.
    Sync();
    const TPackets packets = writer.GetTestPrintoutRequests();
    // packets[4], the third line, was not sent: after the refused packets[3] only the close
    // follows.
    EXPECT_EQ(FramesWith("$w"), (TPackets{packets[0], packets[1], packets[2], packets[3], "1;200$w"}));
    const EmulatorState s = emu.state();
    EXPECT_TRUE(s.values.value("printout.open").isEmpty());
    EXPECT_EQ(s.values.value("printout"), "200;1;0;0;0;1|Pierwsza");
}
