// The header steps against the device emulator over 127.0.0.1: the header read into the fields, programmed
// and read back, the daily report on error 8, a refusal, and the test printout.

#include "test_HeaderSteps.h"

#include "Communication.Config.Utils.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "LinkTestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace {

using T = TInformationType;

// Runs the header steps over a local TCP link to an emulated printer and checks both ends: the
// commands in the emulator's transcript and the completion state of the frames. SetUp registers a
// link provider that points at the emulator's port, so the send and read calls in the tests need
// no connection passed to them. The text, data and contents frames work on the same header lines,
// which is why a test can fill the lines, send from one frame and read back through another.
// TearDown has to unregister the provider, because the fixture owns it.
class HeaderOnDevice : public HeaderSteps {
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture, and so a new emulator, for each test; the port is
        // therefore asked from the emulator here and not written as a constant.
        provider = std::make_unique<TConfigStringLinkProvider>(BuildTCPIPConfigString(
            QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(), 5000, 5000, 5000, 0,
            QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
        SetLinkProvider(provider.get());
        // The line length is kept outside the fixture, so it is reset before and after each test;
        // a length learnt from one device would otherwise carry into the next test.
        ResetLineLength();
        // 80-mm paper, the regular font: 64 characters a line.
        emu.withState([](EmulatorState &s) { s.parameters = {{64, "1"}, {65, "0"}}; });
    }
    void TearDown() override
    {
        // SetLinkProvider holds a raw pointer. It is cleared here because the fixture's members,
        // the provider among them, are destroyed right after TearDown.
        SetLinkProvider(nullptr);
        ResetLineLength();
    }

    // Collects the whole data of matching frames, not just their names, so a caller can also look
    // for parameters, as in "1;200$w". The match is by prefix, and entries that are not frames are
    // left out.
    QList<QByteArray> Commands(const QByteArray &Command) const
    {
        emu.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command.startsWith(Command))
                out << e.request.data;
        return out;
    }
    // Gives the bare command names in the order of arrival, matched exactly, so a test can compare
    // the full sequence, such as "#a", "#r", "#a".
    QList<QByteArray> HeaderAndReportCommands() const
    {
        emu.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.command == "#a" || e.request.command == "!a" || e.request.command == "#r")
                out << e.request.command;
        return out;
    }
    // A header with Polish letters, attributes and alignments.
    void SampleHeader()
    {
        // The name is spread over two lines, and some fields have no edit box of their own. After
        // a read the two names join to "Zakład Usług ŻÓŁW", while "/" and the fourth line end up
        // together in the additional info as "/ tel. 58 123".
        SetLines({{{"Zakład Usług", T::Name}, {"ŻÓŁW", T::Name}},
                  {{"ul. Źródlana", T::Street}, {"12", T::Building}, {"/", T::Other}, {"3", T::Flat}},
                  {{"80-180", T::PostalCode}, {"Gdańsk", T::City}},
                  {{"tel.", T::Other}, {"58 123", T::Unknown}}});
        Line(0).SetBold(true);
        Line(1).SetAlignment(TTextAlign::Leading);
        Line(2).SetDoubleHeight(true);
        Line(3).SetInverse(true);
        Lines().Update();
    }

    // Declared before the provider, so it is destroyed after it.
    DeviceEmulator emu{linktest::tcpOnly()};
    std::unique_ptr<TConfigStringLinkProvider> provider;
};

} // namespace

TEST_F(HeaderOnDevice, TheProgrammedHeaderReadsBackTheSameIntoTheLinesAndTheFields)
{
    SampleHeader();
    // Taken before the send, as the reference for both reads below.
    const QStringList header = Described();
    Contents->SendData();
    EXPECT_TRUE(Contents->DataWasSent());
    EXPECT_TRUE(Contents->GetIsCompleted());
    EXPECT_EQ(emu.state().headerLines.size(), 4);

    // The lines are emptied before each read, so a match can come from the device alone.
    Lines().Reset();
    Text->QLMButtonReadFromDeviceClick();
    EXPECT_EQ(Described(), header);
    EXPECT_TRUE(Line(0).GetBold());
    EXPECT_EQ(Line(1).GetAlignment(), TTextAlign::Leading);
    EXPECT_TRUE(Line(3).GetInverse());

    Lines().Reset();
    // This read fills the edit fields as well as the lines, so both are checked from here on.
    Data->QLMButtonReadHeaderFromFiscalPrinterClick();
    EXPECT_EQ(Described(), header);
    EXPECT_EQ(Data->EditTaxPayerName->text(), QStringLiteral("Zakład Usług ŻÓŁW"));
    EXPECT_EQ(Data->EditTaxPayerStreet->text(), QStringLiteral("ul. Źródlana"));
    EXPECT_EQ(Data->EditTaxPayerFlat->text(), QStringLiteral("3"));
    EXPECT_EQ(Data->EditTaxPayerCity->text(), QStringLiteral("Gdańsk"));
    EXPECT_EQ(Data->MemoTaxPayerAdditionalInfo->toPlainText(), QStringLiteral("/ tel. 58 123"));
    // One city in the header serves two fields: the taxpayer's and the installation place's.
    EXPECT_EQ(Data->EditInstallationPlaceCity->text(), QStringLiteral("Gdańsk"));
    // Fields filled by a read do not count as changed by the user.
    EXPECT_FALSE(Data->FieldsChanged());
}

// The step counts as done only while the device holds what the lines show: a header entered after
// "WYCZYŚĆ DANE KREATORA" waits for its own "#a", and every kind of edit after a send takes the tick back.
TEST_F(HeaderOnDevice, IsCompletedOnlyWhileTheLinesShowTheProgrammedHeader)
{
    SampleHeader();
    Contents->SendData();
    ASSERT_TRUE(Contents->GetIsCompleted());
    Creator->ClearCreatorData();
    // The text is the same as the header already programmed. Clearing must have forgotten that
    // send, or the step would be ticked without a new one.
    SampleHeader();
    Contents->CheckData();
    // Prepared and completed are separate states: the lines are ready to send, but the tick waits
    // for the device.
    EXPECT_TRUE(Contents->GetIsPrepared());
    EXPECT_FALSE(Contents->GetIsCompleted()) << "the device never received this header";
    EXPECT_FALSE(Contents->QLMButtonNext->isEnabled());
    Contents->SendData();
    EXPECT_EQ(HeaderAndReportCommands(), (QList<QByteArray>{"#a", "#a"}));
    EXPECT_TRUE(Contents->GetIsCompleted());

    const struct {
        const char *Name;
        std::function<void()> Edit;
    } edits[] = {
        {"typed text",
         [this] {
             Text->Line[3]->setText(Text->Line[3]->text() + QStringLiteral(" 1"));
             Lines().RefreshWords();
         }},
        {"alignment",
         [this] {
             Line(0).SetAlignment(TTextAlign::Trailing);
             Lines().Update();
         }},
        {"a word's kind",
         [this] {
             // Marking a word takes two steps: the kind is chosen first, then the click on the
             // word's box applies it.
             Contents->RectangleInformationTypeClick(Contents->RectangleOther);
             Contents->WordClick(Contents->WordBoxes(3).first());
         }},
    };
    // The edits pile up on the same lines. Each round ends with a send, so the next one starts
    // from a completed step and can show the tick being taken back.
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.Name);
        edit.Edit();
        EXPECT_FALSE(Contents->GetIsCompleted());
        EXPECT_FALSE(Contents->DataWasSent());
        Contents->SendData();
        EXPECT_TRUE(Contents->GetIsCompleted());
    }
    // Two sends before the loop and one for each of the three edits: 2 + 3 = 5.
    EXPECT_EQ(HeaderAndReportCommands().count("#a"), 5);
}

TEST_F(HeaderOnDevice, SalesNotClosedMakeOneDailyReportBeforeTheHeader)
{
    SampleHeader();
    // The last argument limits the fault to one answer, so the second "#a" gets through.
    emu.addFault(EmulatorFault::deviceError("#a", 8, 1));
    Contents->SendData();
    EXPECT_EQ(HeaderAndReportCommands(), (QList<QByteArray>{"#a", "#r", "#a"}));
    EXPECT_EQ(emu.state().values.value("dailyReports"), "1");
    EXPECT_TRUE(Contents->GetIsCompleted());
}

TEST_F(HeaderOnDevice, ARefusedHeaderLeavesTheStepUncompleted)
{
    SampleHeader();
    // The two codes fail by different routes. Code 8 leads to a daily report and another try,
    // which is refused as well; code 12 makes no report, so the count is still "1" after both
    // rounds.
    for (int code : {8, 12}) {
        SCOPED_TRACE(code);
        // The fault has no limit here, so the one from the previous round must be removed before
        // the next is added.
        emu.clearFaults();
        emu.addFault(EmulatorFault::deviceError("#a", code));
        EXPECT_THROW(Contents->SendData(), Exception);
        EXPECT_FALSE(Contents->DataWasSent());
        EXPECT_FALSE(Contents->GetIsCompleted());
    }
    // Error 8 twice: one daily report, then the device's refusal.
    EXPECT_EQ(emu.state().values.value("dailyReports"), "1");
}

TEST_F(HeaderOnDevice, TheTestPrintoutPrintsTheLinesAndALongLineNothing)
{
    SetLines({{{"Pierwsza", T::Name}}, {{"Druga", T::Other}}});
    Text->SendData();
    EXPECT_TRUE(Text->GetIsCompleted());
    // The printout is finished once all three closing packets are in the transcript: one before the
    // printout (a printout left open), its own, and one more at the end that nobody waits for.
    QElapsedTimer wait;
    wait.start();
    // The five-second limit lets a missing packet end in failed checks below and not in an endless
    // loop.
    while (Commands("$w").count("1;200$w") < 3 && wait.elapsed() < 5000)
        QThread::msleep(10);
    const QByteArray printout = emu.state().values.value("printout");
    EXPECT_TRUE(printout.contains("Pierwsza")) << printout.constData();
    EXPECT_TRUE(printout.contains("Druga")) << printout.constData();
    // The printout took the length from the device: parameters 64 and 65, set in SetUp, give 64.
    EXPECT_EQ(Lines().LineLength(), 64);

    // Without this the "$w" packets of the first printout would still be found below.
    emu.clearTranscript();
    // One character more than the 64 allowed. The error must come before a packet goes out, so
    // that no half-finished printout is left on the device.
    Line(1).SetText(QString(65, QLatin1Char('x')));
    EXPECT_THROW(Text->SendData(), ELineTooLong);
    EXPECT_TRUE(Commands("$w").isEmpty()) << Commands("$w").join(" | ").constData();
}
