// The reader of generated periodical reports: its requests and answers as data, the rendering library, and
// whole transfers on the emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FrameAnswer.h"
#include "FrameReadPeriodicalReport.h"
#include "JsonText.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;
using namespace console::periodicalreport;

namespace {

// Both paths come from build-time macros, which have to expand to string literals for
// QStringLiteral to accept them. The tests expect the first library to draw and the second to be
// found but to answer Failed.
const QString PeriodicalRenderer = QStringLiteral(HALVOR_RENDERING_LIBRARY);
const QString PeriodicalRefusingRenderer = QStringLiteral(HALVOR_REFUSING_RENDERING_LIBRARY);

// Builds a frame state without a frame: the specification's initial state, a report type with its
// reaction, then format and dates.
TFrameState PeriodicalState(int Report, int Format = 0)
{
    TFrameState s = InitialState(TReadPeriodicalReportFrameSpec);
    s["ReportType"].Index = Report;
    // The reaction has to come before the format is set, because it rebuilds the format list and
    // can move its index back to 0.
    TReadPeriodicalReportFrameSpec.React(s, "ReportType");
    s["DataFormat"].Index = Format;
    // The time of day, 13:05, must not reach the request: the expected packets carry 2023-06-01
    // alone.
    s["FromDate"].Date = EncodeDateTime(QDate(2023, 6, 1), QTime(13, 5));
    s["ToDate"].Date = EncodeDateTime(QDate(2024, 5, 31), QTime(0, 0));
    return s;
}

TEST(ReadPeriodicalReportData, Requests)
{
    // Read from the left: report type 0, the "!r" command with phase 0, format 0, range type 0,
    // then both range ends, each closed by a carriage return.
    EXPECT_EQ(ReportRequest(PeriodicalState(0), rpStart), "0!r0/0/0/2023-06-01\r2024-05-31\r");

    struct Case {
        int report, format, phase, range;
        QList<int> filter; // event code, or the checked record types
        QByteArray packet;
    };
    // A report with a filter sends it after a semicolon. Event reports send one code; record types
    // send a sum of bits, so checks 0 and 2 give 1 + 4 = 5 and no check gives 0. Report 4 has no
    // filter and sends no semicolon.
    const Case cases[] = {
        {6, 1, rpNext, 0, {3}, "6;3!r1/1/0/2023-06-01\r2024-05-31\r"},
        // The two "Zerowanie RAM" items send their own codes.
        {6, 0, rpRepeat, 0, {2}, "6;2!r2/0/0/2023-06-01\r2024-05-31\r"},
        {7, 1, rpStart, 1, {0, 2}, "7;5!r0/1/1/5\r90\r"},
        {8, 0, rpNext, 1, {}, "8;0!r1/0/1/5\r90\r"},
        {4, 2, rpNext, 1, {}, "4!r1/2/1/5\r90\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = PeriodicalState(c.report, c.format);
        // The number fields are filled in for the date ranges too, so those cases also show that
        // the range not chosen stays out of the packet.
        s["RangeType"].Index = c.range;
        s["FromNumber"].Text = "5";
        s["ToNumber"].Text = "90";
        if (c.report == 6) {
            s["EventType"].Index = c.filter.value(0);
        } else {
            // All four checks are cleared first, so just the listed ones are on whatever the
            // initial state holds; an empty list leaves a mask of 0.
            s["RecordTypes"].Checks = QList<bool>(4, false);
            for (const int i : c.filter)
                s["RecordTypes"].Checks[i] = true;
        }
        EXPECT_EQ(ReportRequest(s, c.phase), c.packet) << c.packet.toStdString();
    }
    // Both items read the same to the user, so the code has to follow from the index: looking it
    // up by text would send the same code for both.
    EXPECT_EQ(PeriodicalState(6)["EventType"].Items.value(2), PeriodicalState(6)["EventType"].Items.value(3));
}

TEST(ReadPeriodicalReportData, ReportTypeChangeLimitsTheControlsAndFormats)
{
    struct Case {
        int report;
        bool eventsVisible, eventsEnabled, recordsVisible;
        int formats;
    };
    const Case cases[] = {{0, true, false, false, 3},
                          {5, true, false, false, 3},
                          {6, true, true, false, 2},
                          {7, false, false, true, 2},
                          {8, false, false, true, 2}};
    for (const Case &c : cases) {
        TFrameState s = InitialState(TReadPeriodicalReportFrameSpec);
        // Format 2 is chosen before the report type changes, so the reaction meets an index that a
        // list of two formats no longer holds.
        s["DataFormat"].Index = 2;
        s["ReportType"].Index = c.report;
        TReadPeriodicalReportFrameSpec.React(s, "ReportType");
        EXPECT_EQ(s["EventType"].Visible, c.eventsVisible) << c.report;
        EXPECT_EQ(s["EventType"].Enabled, c.eventsEnabled) << c.report;
        EXPECT_EQ(s["RecordTypes"].Visible, c.recordsVisible) << c.report;
        EXPECT_EQ(s["DataFormat"].Items.size(), c.formats) << c.report;
        // JSON stays chosen where it exists and falls back to the PNG format elsewhere.
        EXPECT_EQ(s["DataFormat"].Index, c.formats == 3 ? 2 : 0) << c.report;
    }
    // Choosing the range by numbers has to hide the start date and make the first number both
    // visible and enabled; being visible alone would not let the user type.
    TFrameState s = InitialState(TReadPeriodicalReportFrameSpec);
    s["RangeType"].Index = 1;
    TReadPeriodicalReportFrameSpec.React(s, "RangeType");
    EXPECT_FALSE(s["FromDate"].Visible);
    EXPECT_TRUE(s["FromNumber"].Visible && s["FromNumber"].Enabled);
}

TEST(ReadPeriodicalReportData, AnswersPaddingAndShortForm)
{
    // Expected fields of a parsed answer, sent in the order status, format, total, position, one
    // more field that is not compared here, and data. "!r0/2/100/40/7/QU" gives status 0, format
    // 2, total 100, position 40 and data "QU".
    struct Case {
        QByteArray answer;
        TReportAnswer::TKind kind;
        int status, format;
        qint64 total, position;
        QByteArray data;
    };
    // The defaults differ from useful values: format -1 names no format, and the total is the
    // largest signed 32-bit number. A damaged answer keeps status 9 even when its text says 1, so
    // it can't pass for the last portion.
    const Case cases[] = {
        {progtest::Framed("!r1/0/12/12/0/QUJD\r"), TReportAnswer::Decoded, 1, 0, 12, 12, "QUJD"},
        {progtest::Framed("!r0/2/100/40/7/QU\r"), TReportAnswer::Decoded, 0, 2, 100, 40, "QU"},
        // Missing portion fields take their defaults.
        {progtest::Framed("!r0/"), TReportAnswer::Decoded, 0, -1, 0x7FFFFFFF, 0, ""},
        {progtest::Framed("!r1/x/y/z/"), TReportAnswer::Decoded, 1, -1, 0x7FFFFFFF, 0, ""},
        {progtest::Framed("!r3/"), TReportAnswer::Decoded, 3, -1, 0x7FFFFFFF, 0, ""},
        // A status that is missing or no number counts as 9.
        {progtest::Framed("!rA/"), TReportAnswer::Decoded, 9, -1, 0x7FFFFFFF, 0, ""},
        {progtest::Framed("!r"), TReportAnswer::Decoded, 9, -1, 0x7FFFFFFF, 0, ""},
        {"!r1/0/1/1/0/QQ==\r", TReportAnswer::BadFrame, 9, -1, 0x7FFFFFFF, 0, ""},
        {"\x1bP!r1/0/1/1/0/QQ==\r00\x1b\\", TReportAnswer::BadChecksum, 9, -1, 0x7FFFFFFF, 0, ""},
        // Protocol 2's frame, checked by its own digits.
        {progtest::StxFramed("!r1/0/12/12/0/QUJD\r"), TReportAnswer::Decoded, 1, 0, 12, 12, "QUJD"},
        {"\x02\r!r1/0/1/1/0/QQ==\r00\x03", TReportAnswer::BadChecksum, 9, -1, 0x7FFFFFFF, 0, ""},
    };
    for (const Case &c : cases) {
        const TReportAnswer a = ParseReportAnswer(c.answer);
        EXPECT_EQ(a.Kind, c.kind) << c.answer.toStdString();
        EXPECT_EQ(a.Status, c.status) << c.answer.toStdString();
        EXPECT_EQ(a.Format, c.format) << c.answer.toStdString();
        EXPECT_EQ(a.Total, c.total) << c.answer.toStdString();
        EXPECT_EQ(a.Position, c.position) << c.answer.toStdString();
        EXPECT_EQ(a.Data, c.data) << c.answer.toStdString();
    }

    // Padding fills up to a multiple of four: six characters get two signs, seven get one. Signs
    // already there are counted, so "QUJDRA=" gets one more and not two. Five characters, no valid
    // Base64 length, still get three.
    for (const auto &[text, padded] : {std::pair<QByteArray, QByteArray>{"", ""},
                                       {"QUJD", "QUJD"},
                                       {"QUJDRA", "QUJDRA=="},
                                       {"QUJDR", "QUJDR==="},
                                       {"QUJDRA=", "QUJDRA=="},
                                       {"QUJDREU", "QUJDREU="}})
        EXPECT_EQ(PadBase64(text), padded) << text.toStdString();

    // Of the 1,500 bytes the first 100 and the last 100 are kept, which leaves 1,300 to be counted
    // in the middle; thousands are set apart by a space.
    const QByteArray long1500 = QByteArray(100, 'a') + QByteArray(1300, 'b') + QByteArray(100, 'c');
    EXPECT_EQ(ShortPacketText(long1500), QString(QByteArray(100, 'a')) + " < 1 300 not logged bytes > " +
                                             QString(QByteArray(100, 'c')) + " (1 500 bytes)");
}

// The last field is a hexadecimal number whose bit 17, 20000, means that the report is still being
// generated. 1FFFF sets every bit below it and still means finished; 3A0000 has it set among
// others.
TEST(ReadPeriodicalReportData, GenerationBitOfTheStatusAnswer)
{
    // An empty answer counts as still generating, so a silent device keeps the wait going until a
    // time or round limit ends it.
    EXPECT_TRUE(SubAnswerGenerating({}));
    EXPECT_TRUE(SubAnswerGenerating(progtest::Framed("1@s0;12;3;20000;")));
    // Two answers can arrive in one read; the bit set in the second counts although the first has
    // it clear.
    EXPECT_TRUE(SubAnswerGenerating(progtest::Framed("1@s0;12;3;0;") + progtest::Framed("1@s0;1;1;3A0000;")));
    EXPECT_FALSE(SubAnswerGenerating(progtest::Framed("1@s0;12;3;1FFFF;")));
    // Damage raises an exception and never reads as "finished": digits that are not hexadecimal,
    // wrong check digits and a missing frame each end in a throw.
    EXPECT_THROW(SubAnswerGenerating(progtest::Framed("1@s0;0;0;XYZ;")), std::exception);
    EXPECT_THROW(SubAnswerGenerating("\x1bP1@s0;0;0;20000;00\x1b\\"), EInvalidPacketCRC);
    EXPECT_THROW(SubAnswerGenerating("1@s0;0;0;20000;"), EInvalidPacketFrame);
}

TEST(ReadPeriodicalReportLibrary, DrawsTheLinesBlackOnWhite)
{
    QByteArray png;
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer, "RAPORT\r\n\xa3\xf3\x64\xbc\r\nC", png),
              TRenderResult::Rendered);
    QImage three;
    ASSERT_TRUE(three.loadFromData(png, "PNG"));
    EXPECT_EQ(three.pixelColor(0, 0), QColor(Qt::white));
    // Counts pure black pixels, each comparison adding 0 or 1. The low threshold asks for some
    // text, not for one exact picture, which would depend on the font.
    int black = 0;
    for (int y = 0; y < three.height(); ++y)
        for (int x = 0; x < three.width(); ++x)
            black += three.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 20);

    // Control bytes other than the line ends are dropped; a line more makes the picture taller.
    QByteArray plain, withControls, oneLine;
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer, "AB\nCD", plain), TRenderResult::Rendered);
    // The literal is split because a hexadecimal escape takes every hexadecimal digit after it:
    // "\x01B" in one piece would be a single character and swallow the B.
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer,
                                "A\x01"
                                "B\r\nC\x1b"
                                "D",
                                withControls),
              TRenderResult::Rendered);
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer, "AB", oneLine), TRenderResult::Rendered);
    // Equal pictures show two things at once: the control bytes leave no mark or gap, and "\r\n"
    // breaks the line once, just as "\n" does.
    EXPECT_EQ(QImage::fromData(plain, "PNG"), QImage::fromData(withControls, "PNG"));
    EXPECT_GT(QImage::fromData(plain, "PNG").height(), QImage::fromData(oneLine, "PNG").height());
    EXPECT_GT(three.height(), QImage::fromData(plain, "PNG").height());

    // A year's report, 5,000 lines: taller than a painter's 16-bit coordinates, drawn whole in strips;
    // its last line is drawn at the bottom.
    QByteArray year;
    // With the closing line this makes 5,001 lines, so a line height of 7 pixels is already
    // enough: 35,007 is above the limit of 32,767 checked below.
    for (int i = 0; i < 5000; ++i)
        year += "Linia " + QByteArray::number(i) + " raportu okresowego\r\n";
    year += "KONIEC";
    QByteArray tall;
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer, year, tall), TRenderResult::Rendered);
    const QImage long_ = QImage::fromData(tall, "PNG");
    ASSERT_GT(long_.height(), 32767);
    // Looks at the bottom 40 rows only. Lightness below 100 also counts the dark grey edges of
    // smoothed letters, unlike the exact black above.
    int bottomBlack = 0;
    for (int y = long_.height() - 40; y < long_.height(); ++y)
        for (int x = 0; x < long_.width(); ++x)
            bottomBlack += long_.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(bottomBlack, 20) << "the last line is drawn";
    int stripEdge = 0;
    // These 12 rows, 4090 to 4101, lie on both sides of row 4096; a band left blank there would
    // give a count of 0.
    for (int y = 4090; y < 4102; ++y)
        for (int x = 0; x < long_.width(); ++x)
            stripEdge += long_.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(stripEdge, 0) << "the lines across a strip's edge are drawn";

    // The buffer still holds the first picture here, so the empty result shows that a failed call
    // clears it and leaves no old picture to be shown.
    EXPECT_EQ(RenderWithLibrary(PeriodicalRefusingRenderer, "AB", png), TRenderResult::Failed);
    EXPECT_TRUE(png.isEmpty());
    // A missing library has a result of its own, because the frame tells the user something else
    // than for one that refuses.
    EXPECT_EQ(RenderWithLibrary(QStringLiteral("/nonexistent/libQLMPrintoutRendering.so"), "AB", png),
              TRenderResult::LibraryMissing);
}

// A link that gives an empty answer where this one raises its time-out, as a hub channel or a link that
// returns what came does.
class TPeriodicalEmptyReadFrame : public TReadPeriodicalReportFrame {
public:
    // Runs the real read and turns its communication error into an empty answer, so the frame has
    // to end the wait by its own clock and not by the exception.
    void ReadAnswer(QByteArray &Answer) override
    {
        try {
            TReadPeriodicalReportFrame::ReadAnswer(Answer);
        } catch (const EQX210CommError &) {
            // Cleared so that bytes received before the error are not taken for an answer.
            Answer.clear();
        }
    }
};

class ReadPeriodicalReportOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // The test parameter picks the link, true for TCP and false for the pty. The emulator opens
    // both in either case, and port 0 lets the system choose a free one.
    ReadPeriodicalReportOnEmulator()
        : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}), On(Emu, GetParam())
    {
        Prepare(Frame);
    }
    // Sets up any frame for the emulator: pauses of 1 ms keep the polls quick, and the odd
    // time-out of 1234 is the mark by which the tests see that a read put the link back as it was.
    void Prepare(TReadPeriodicalReportFrame &F)
    {
        F.SetCommunicationObject(On.Link.get());
        F.PauseMs = 1;
        F.LibraryPath = PeriodicalRenderer;
        On.Link->SetReadTimeout(1234);
    }
    void Choose(int Report, int Format)
    {
        TFrameState s = Frame.State();
        s["ReportType"].Index = Report;
        Frame.SetState(s);
        Frame.React("ReportType");
        // The state is read again because the reaction has changed it; writing the earlier copy
        // back would undo the new format list.
        s = Frame.State();
        s["DataFormat"].Index = Format;
        Frame.SetState(s);
        Frame.React("DataFormat");
    }
    // Changes one setting of the emulated report. A setting stays until it is written again, so a
    // later step in the same test has to reset those it no longer wants.
    void Set(const QByteArray &Key, const QByteArray &Value)
    {
        Emu.withState([&](EmulatorState &s) { s.values["periodicalReport." + Key] = Value; });
    }
    // The requests as sent: "SUB", or the "!r" phase code.
    QList<QByteArray> Requests() const
    {
        // Phase 0 starts a report, 1 asks for the next portion and 2 repeats the last one, so the
        // list reads as the course of the whole transfer.
        QList<QByteArray> list;
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            list.append(e.request.isByte('\x1a') ? QByteArray("SUB") : e.request.rest.left(1));
        return list;
    }
    // With no picture in the label this is a null image, which is how the tests see that nothing
    // is shown.
    QImage Shown() const { return Frame.Image->pixmap().toImage(); }
    // Has to hold after each way a read can end, exceptions included: otherwise the link would
    // keep the read's time-out or the button would stay disabled.
    void ExpectRestored()
    {
        EXPECT_EQ(On.Link->GetReadTimeout(), 1234);
        EXPECT_TRUE(Frame.ButtonRead->isEnabled());
    }

    // Members are built in this order and destroyed in reverse: the link needs the emulator, and
    // the frame, which holds a bare pointer to the link, goes first.
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    TReadPeriodicalReportFrame Frame;
};

// Decoded once, on the first call. It has to equal the document the emulator sends when no other
// one is set.
const QImage &PeriodicalTestPicture()
{
    static const QImage picture = QImage::fromData(
        QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAE0lEQVR4nGNgYGD4//8/AwRAWAA72AX7r9qG"
            "AgAAAABJRU5ErkJggg=="),
        "PNG");
    return picture;
}

TEST_P(ReadPeriodicalReportOnEmulator, DocumentsArriveWholeOrInPortions)
{
    ASSERT_TRUE(On.Connected);
    // A first answer that is the last portion is shown at once; no status wait.
    Set("whole", "1");
    Frame.Execute();
    EXPECT_EQ(Requests(), QList<QByteArray>{"0"});
    // Both sides are brought to one pixel format, since the label's pixmap may hold the picture in
    // another format than the PNG reader gives.
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32),
              PeriodicalTestPicture().convertToFormat(QImage::Format_RGB32));
    ExpectRestored();

    // Three generating polls, then portions 0, 0, 1: the joined document.
    Emu.clearTranscript();
    Set("whole", "0");
    Set("generatingPolls", "3");
    Frame.Execute();
    // Three polls find the bit set and the fourth finds it clear, hence four SUBs before the first
    // portion is asked for.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0", "SUB", "SUB", "SUB", "SUB", "1", "1", "1"}));
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32),
              PeriodicalTestPicture().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(Frame.ProgressBar->value(), Frame.ProgressBar->maximum());
    ExpectRestored();
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    // More portions than the limit: the read ends with the limit's message and shows nothing.
    Emu.clearTranscript();
    Set("generatingPolls", "0");
    // The document takes three portions, so a limit of 2 stops the read before the third request,
    // with good data already collected.
    Frame.MaxPortions = 2;
    try {
        Frame.Execute();
        ADD_FAILURE() << "the portion limit was not kept";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrReadLimitReached, {QStringLiteral("2")}));
    }
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0", "SUB", "1", "1"}));
    // The picture of the previous read must be gone too, or the user would take it for the result
    // of the failed one.
    EXPECT_TRUE(Shown().isNull());
}

// A device that sends data without end: the read stops once the data passes the total it announced (with
// its margin), long before the portion limit, keeping nothing.
TEST_P(ReadPeriodicalReportOnEmulator, DataWithoutEndStopsAtTheAnnouncedTotal)
{
    ASSERT_TRUE(On.Connected);
    // 40,000 characters in 4 portions make 10,000 each, the number the count of requests below
    // relies on.
    const QByteArray document = QByteArray(40000, 'A');
    Set("document", document);
    Set("portions", "4");
    Set("endless", "1");
    const qint64 bound = CollectedBytesBound(document.size());
    try {
        Frame.Execute();
        ADD_FAILURE() << "the data was not bounded";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrDataLimitReached, {QString::number(bound)}));
    }
    // 10,000 characters a portion: the first past the bound ends it.
    EXPECT_EQ(Requests().count("1"), bound / 10000 + 1);
    EXPECT_TRUE(Frame.ReportData.isEmpty());
    EXPECT_TRUE(Shown().isNull());
    ExpectRestored();
}

TEST_P(ReadPeriodicalReportOnEmulator, DamagedAnswersAreAskedForAgainTenTimes)
{
    ASSERT_TRUE(On.Connected);
    Set("damaged", "10");
    Frame.Execute();
    QList<QByteArray> expected{"0", "SUB", "1"};
    // The damage hits the first portion and nine repeats; the tenth repeat brings it whole, and
    // the other two portions follow as usual.
    expected += QList<QByteArray>(10, "2");
    expected += {"1", "1"};
    EXPECT_EQ(Requests(), expected);
    EXPECT_FALSE(Shown().isNull());

    Emu.clearTranscript();
    // One more damaged answer uses up the ten repeats, so the check's exception leaves the read
    // after 3 + 10 requests.
    Set("damaged", "11");
    EXPECT_THROW(Frame.Execute(), EInvalidPacketCRC);
    EXPECT_EQ(Requests().size(), 3 + 10);
    EXPECT_TRUE(Shown().isNull());
    ExpectRestored();
}

TEST_P(ReadPeriodicalReportOnEmulator, EndStatusAndEndlessWorkEndTheReadWithNothingShown)
{
    ASSERT_TRUE(On.Connected);
    Set("end", "9");
    try {
        Frame.Execute();
        ADD_FAILURE() << "the end status was not reported";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrReportTransferEnded, {QStringLiteral("9")}));
    }
    EXPECT_TRUE(Shown().isNull());
    EXPECT_TRUE(Frame.ReportData.isEmpty());
    ExpectRestored();

    // A device that keeps answering "still working" ends the read after the round limit.
    Emu.clearTranscript();
    // The same limit is tested on both waits: "still working" answers here, and status polls after
    // that.
    Frame.MaxGenerationRounds = 5;
    Set("working", "-1");
    try {
        Frame.Execute();
        ADD_FAILURE() << "the endless work was not ended";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), rstrReportNotGenerated);
    }
    // The single SUB finds the bit clear and takes nothing from the limit: five portion requests
    // still follow.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0", "SUB", "1", "1", "1", "1", "1"}));

    // So does a device that never clears its generation bit.
    Emu.clearTranscript();
    Set("working", "0");
    Set("generatingPolls", "1000000");
    EXPECT_THROW(Frame.Execute(), Exception);
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0", "SUB", "SUB", "SUB", "SUB", "SUB"}));
    ExpectRestored();
}

TEST_P(ReadPeriodicalReportOnEmulator, ADamagedFirstAnswerOrAFieldOutOfRangeSaysWhy)
{
    ASSERT_TRUE(On.Connected);
    // The start is not asked for again: its damaged answer ends the read with the check's message.
    Emu.addFault(EmulatorFault::badCheck("!r", 1));
    try {
        Frame.Execute();
        ADD_FAILURE() << "a damaged first answer ended the read in silence";
    } catch (const EInvalidPacketCRC &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Odebrany pakiet"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Requests(), QList<QByteArray>{"0"});
    EXPECT_TRUE(Shown().isNull());
    ExpectRestored();

    // A status past the range of a 32-bit number is no status 1 (the last portion) but a non-numeric one.
    Emu.clearTranscript();
    // This is 2^32 + 1, which cut to 32 bits would be 1 and end the read as if the report were
    // complete.
    Set("end", "4294967297");
    try {
        Frame.Execute();
        ADD_FAILURE() << "the status out of range was taken as a number";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrReportTransferEnded, {QStringLiteral("9")}));
    }
    EXPECT_TRUE(Shown().isNull());

    // Nor is a format past it format 0: the document is not drawn as a picture.
    Emu.clearTranscript();
    Set("whole", "1");
    // This is 2^32, which cut to 32 bits would be 0, the picture format. The read itself still
    // succeeds; there is just nothing to draw.
    Set("format", "4294967296");
    EXPECT_NO_THROW(Frame.Execute());
    EXPECT_EQ(Requests(), QList<QByteArray>{"0"});
    EXPECT_TRUE(Shown().isNull());
}

TEST_P(ReadPeriodicalReportOnEmulator, EscEndsThePauses)
{
    ASSERT_TRUE(On.Connected);
    // A long pause after the device said it is still working; Esc in it ends the read.
    Frame.PauseMs = 60000;
    Set("working", "-1");
    QTimer esc;
    // Fires while Execute is running, so it works only if the pause handles events. Waiting for
    // three requests puts the key press after the "still working" answer and not into an earlier
    // step.
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (Emu.transcript().size() >= 3) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the frame, so the test needs neither a shown window nor the
            // keyboard focus.
            QCoreApplication::sendEvent(&Frame, &press);
        }
    });
    esc.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(Frame.Execute(), EQX210CommError);
    esc.stop();
    // Half of the 60 s pause: a read that sat the pause out could not pass.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0", "SUB", "1"}));
    ExpectRestored();
}

TEST_P(ReadPeriodicalReportOnEmulator, EmptyStatusAnswersEndTheWaitAfterSixtySeconds)
{
    ASSERT_TRUE(On.Connected);
    TPeriodicalEmptyReadFrame frame;
    Prepare(frame);
    // A simulated time, so the wait of a minute is over after a few looks at the clock and the
    // test does not really wait.
    qint64 now = 0;
    // Every look at the clock is 10 s later.
    frame.Clock = [&now] { return now += 10000; };
    // The silence becomes an empty answer in this frame's ReadAnswer, and an empty answer counts
    // as still generating, so only the clock can end the wait.
    Emu.addFault(EmulatorFault::silence("SUB"));
    try {
        frame.Execute();
        ADD_FAILURE() << "the wait did not end";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), rstrReportNotGenerated);
    }
    EXPECT_GE(now, kGenerationSilenceMs);
    EXPECT_LT(Emu.transcript().size(), 12);
    // Checked directly, because ExpectRestored looks at the button of the fixture's own frame and
    // not of this one.
    EXPECT_EQ(On.Link->GetReadTimeout(), 1234);
}

TEST_P(ReadPeriodicalReportOnEmulator, TextThroughTheLibraryAndJson)
{
    ASSERT_TRUE(On.Connected);
    // Format 1: the library's picture of the text.
    Choose(1, dfText);
    Frame.Execute();
    QByteArray png;
    // The expected picture is drawn by the same library from the device's bytes, so the comparison
    // tests what the frame passes on and does not depend on the font.
    ASSERT_EQ(RenderWithLibrary(PeriodicalRenderer, "RAPORT OKRESOWY\r\nPe\xb3ny fiskalny\r\n", png),
              TRenderResult::Rendered);
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32),
              QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_TRUE(SaveFramePicture(Frame, "console-reports", "periodical-report-text"));

    // No library: the message with its path, nothing shown.
    Frame.LibraryPath = QStringLiteral("/nonexistent/libQLMPrintoutRendering.so");
    Frame.Execute();
    EXPECT_TRUE(Shown().isNull());
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Brak biblioteki /nonexistent/libQLMPrintoutRendering.so.");

    // A library that refuses: nothing shown, and the frame says so.
    Frame.LibraryPath = PeriodicalRefusingRenderer;
    Frame.Execute();
    EXPECT_TRUE(Shown().isNull());
    // The requests add up over the test, so this is the second box in all and one for this read.
    ASSERT_EQ(Boxes.Requests().size(), 2);
    EXPECT_EQ(Boxes.Requests()[1].Text, FormatMessage(rstrReportNotDrawn, {PeriodicalRefusingRenderer}));

    // JSON (with a byte-order mark) indented in its view, saved as indented UTF-8.
    Choose(0, dfJSON);
    // The views change places on the choice of format alone, before anything is read.
    EXPECT_TRUE(Frame.JSON->isVisibleTo(&Frame));
    EXPECT_FALSE(Frame.ScrollBox->isVisibleTo(&Frame));
    Frame.Execute();
    // The text view gives back plain line feeds, so the expected text has its carriage returns
    // removed before the comparison.
    EXPECT_EQ(Frame.JSON->toPlainText().toUtf8(),
              IndentedJson("{\"raport\":\"okresowy\",\"pozycje\":[1,2]}").replace("\r\n", "\n"));
    QTemporaryDir dir;
    TScriptedFileChooser files;
    const QString name = dir.filePath(QStringLiteral("raport.json"));
    // The answer has to be in place before the click, which asks for the file name while it runs.
    files.Answer(name);
    Frame.SaveToFileClick();
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].Title, rstrSaveReportJsonTitle);
    EXPECT_EQ(files.Requests()[0].DefaultExt, "json");
    QFile saved(name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("\n  \"raport\":\"okresowy\",\n")) << bytes.toStdString();
    EXPECT_TRUE(SaveFramePicture(Frame, "console-reports", "periodical-report-json"));

    // Invalid JSON: the view stays empty.
    Set("document", QByteArray("{\"raport\":").toBase64());
    // The view still held the earlier report, so its being empty shows that the read clears old
    // text even when the new text can't be parsed.
    Frame.Execute();
    EXPECT_TRUE(Frame.JSON->toPlainText().isEmpty());
}

// Runs each test of the fixture once per link; the name function ends the test names in Tcp or Pty
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Links, ReadPeriodicalReportOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

} // namespace
