// The fiscalization run on the main window against the device emulator: the confirmation, the run with its
// failures, cancel and retry, the wait for the fiscal printout, the logo restore, the next device and the
// service inspection popup, on the creator's real steps.

#include "FiscalizationRunFixture.h"

#include "Common.IniFile.h"
#include "Creator.FileDialog.h"
#include "Creator.Pages.h"
#include "Creator.Steps.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Fiscalization.Writer.h"
#include "Form.Main.Application.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QTcpServer>
#include <QTimer>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fiscalizationrun::ClickLater;
using fiscalizationrun::Handle;

// Gives each test a main window whose creator is prepared and connected over TCP to its own
// emulator. Tests drive the run through buttons and judge it from two sides: what the window
// shows, and what the emulator received and holds.
class FiscalizationRun : public MainFormTest, public fiscalizationrun::RunSteps {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Done before MakeForm and undone after the base TearDown, so the window is built and
        // taken down with these steps in place.
        fiscalizationrun::InstallRunSteps();
        MakeForm();
        UseDeviceOverTCP(emu.tcpPort());
        // A fatal assertion inside a helper leaves just that helper; the macro makes it end SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(Prepare(*Form, emu));
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        fiscalizationrun::UninstallRunSteps();
    }

    // What the device received, as keys ("ENQ", "SUB", "1;0;2;2;0@f", ...), in order.
    QList<QByteArray> Keys() const
    {
        // Waits first, so that a request the emulator is still working on is in the list.
        emu.waitForIdle();
        return emu.requestKeys();
    }
    // Compares the end of a key, so the parameters in front of the command do not matter:
    // "1;0;2;2;0@f" counts for "@f". By the same rule "11^t" counts for "1^t", which is why
    // CountExact exists.
    static int Count(const QList<QByteArray> &Keys, const QByteArray &Suffix)
    {
        return int(
            std::count_if(Keys.begin(), Keys.end(), [&](const QByteArray &k) { return k.endsWith(Suffix); }));
    }
    // Compares whole keys, for commands whose parameter tells them apart.
    static int CountExact(const QList<QByteArray> &Keys, const QByteArray &Key)
    {
        return int(std::count(Keys.begin(), Keys.end(), Key));
    }
    // The last popup's bar: standing full (not running to and fro) exactly when the run ended ready.
    void ExpectBarFull(bool Full) const
    {
        const TQLMProgressBar *bar = Creator->QLMProgressBar3;
        // Full needs a stopped bar at its maximum and a range that is not empty. Without the last
        // condition a bar with Min, Max and Pos all 0 would pass as full.
        EXPECT_EQ(bar->StepDelta() == 0 && bar->Pos() == bar->Max() && bar->Max() > bar->Min(), Full)
            << "the bar stands at " << bar->Pos() << " of " << bar->Min() << "…" << bar->Max()
            << (bar->StepDelta() ? ", running" : "");
    }
    // From must be 0 or more, and a From past the end finds nothing. The -1 for "not found" is
    // smaller than any index, so a test such as ASSERT_GT(sub, f) also covers a missing key.
    static qsizetype IndexOf(const QList<QByteArray> &Keys, const QByteArray &Suffix, qsizetype From = 0)
    {
        for (qsizetype i = From; i < Keys.size(); ++i)
            if (Keys[i].endsWith(Suffix))
                return i;
        return -1;
    }

public:
    // Built together with the fixture object, so its port is already open when SetUp connects the
    // form.
    DeviceEmulator emu{linktest::tcpOnly()};
};

TEST_F(FiscalizationRun, FiscalizesWaitsForThePrintoutAndRestoresTheLogo)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    // Gives the device a graphic 0 before the run, so there is a logo to be cleared and programmed
    // again.
    emu.withState([](EmulatorState &s) { s.graphics[0] = "00080001FF"; });
    Handle([this] { Summary->QLMButtonStartFiscalization->click(); });
    ASSERT_TRUE(Creator->FiscalizationPopup1->isVisible());
    EXPECT_EQ(Creator->QLMLabelMerchantName->Text(), QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
    EXPECT_EQ(Creator->QLMLabelMerchantNIP->Text(), QStringLiteral("1234563218"));
    EXPECT_EQ(Creator->QLMLabelCategory->Text(), rstrDeviceCategoryGeneral);
    // The radio buttons' own texts are the expectation, so a new wording in the summary step does
    // not break the test as long as the popup repeats it.
    EXPECT_EQ(Creator->QLMLabelNumbringType->Text(), Summary->QLMRadioButtonContinuousNumbering->GetText());
    EXPECT_EQ(Creator->QLMLabelOwnership->Text(), Summary->QLMRadioButtonLeased->GetText());
    EXPECT_EQ(Creator->QLMLabelUseType->Text(), Summary->QLMRadioButtonMobileDevice->GetText());
    EXPECT_FALSE(Form->CaptionBar->isEnabled()) << "the bars are off behind a popup";

    // The checks after this line need the whole run to be over when Handle returns: the command,
    // the status rounds, the printout wait and the logo.
    Handle([this] { Creator->Fiscalize->click(); });
    EXPECT_FALSE(DialogOpen()) << DialogText().toStdString() << DialogDetails().toStdString();
    EXPECT_TRUE(Creator->FiscalizationPopup3->isVisible());
    EXPECT_FALSE(Creator->FiscalizationPopup2->isVisible());
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
    EXPECT_TRUE(Creator->QLMButtonFiscalizeSimiliarDevice->isEnabled());
    EXPECT_FALSE(Creator->QLMButtonCancelWaitingForFiscalizationFinalization->isEnabled());
    ExpectBarFull(true);

    const QList<QByteArray> keys = Keys();
    // Fatal, because f is used as an index just below; the count also shows that the command was
    // not repeated.
    ASSERT_EQ(Count(keys, "@f"), 1);
    const qsizetype f = IndexOf(keys, "@f");
    EXPECT_EQ(keys[f], QByteArray("1;0;2;2;0@f"));
    // The steps' fields: NIP, office code and name, service, serviceman and identifier, no file number for a
    // first fiscalization, the service NIP.
    const QList<QByteArray> fields = emu.state().values.value("fiscalization.packet").split('\r');
    // The packet is cut at carriage returns, so the first field still holds the parameters and
    // "@f" in front of the NIP. The packet ends with a carriage return, which gives the empty
    // ninth field.
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields[0], QByteArray("1;0;2;2;0@f1234563218"));
    EXPECT_EQ(fields[1], QByteArray("1435"));
    // Only the first three letters are compared: the next one, ą, is outside ASCII and its bytes
    // depend on the encoding used for the device.
    EXPECT_TRUE(fields[2].startsWith("Urz")) << fields[2].toStdString();
    EXPECT_EQ(fields.mid(3), (QList<QByteArray>{"Serwis Kasy", "Jan Nowak", "S-01", "", "5252248481", ""}));
    // ENQ rounds until fiscal, then the SUB rounds until the number rises, then graphic 0 again.
    const qsizetype sub = IndexOf(keys, "SUB", f);
    ASSERT_GT(sub, f);
    // The slice between the command and the first SUB is the wait for the fiscal flag.
    EXPECT_GE(Count(keys.mid(f, sub - f), "ENQ"), 3);
    const qsizetype graphic = IndexOf(keys, "^f", sub);
    ASSERT_GT(graphic, sub);
    // The slice from the first SUB to the first graphic command is the printout wait: exactly
    // three reads, and none of the logo goes out before they are done.
    EXPECT_EQ(Count(keys.mid(sub, graphic - sub), "SUB"), 3);
    const EmulatorState state = emu.state();
    EXPECT_TRUE(state.fiscal);
    EXPECT_TRUE(state.graphics.contains(0)) << "the device's cleared logo is programmed again";
}

TEST_F(FiscalizationRun, AGroupWithoutAChoiceShowsNothingOfTheLastConfirmation)
{
    UseMode(TCreatorMode::Fiscalization);
    // The first confirmation fills the labels. The assertion after it makes sure there is an old
    // text that could wrongly stay.
    Creator->StartFiscalization(nullptr);
    ASSERT_EQ(Creator->QLMLabelOwnership->Text(), Summary->QLMRadioButtonLeased->GetText());
    Creator->HidePopup(Creator->FiscalizationPopup1);
    // Object names ending in "Device" pick out the use type choices; the leased button is the
    // ownership choice. With both groups empty, the second confirmation has to blank the labels
    // and not leave the earlier texts.
    for (TQLMRadioButton *radio : Summary->findChildren<TQLMRadioButton *>())
        if (radio->objectName().endsWith(QStringLiteral("Device")) || radio == Summary->QLMRadioButtonLeased)
            radio->setChecked(false);
    Creator->StartFiscalization(nullptr);
    EXPECT_EQ(Creator->QLMLabelOwnership->Text(), QString());
    EXPECT_EQ(Creator->QLMLabelUseType->Text(), QString());
}

TEST_F(FiscalizationRun, TheCommandCarriesTheOfficeChosenAfterTheVerificationStepWasSeen)
{
    UseMode(TCreatorMode::Fiscalization);
    // Visited while the first office is still chosen, so that whatever this step gathers belongs
    // to that office.
    Creator->SetStepIndex(TCreatorFrame::VerificationStepIndex);
    // Back on the tax office step another office is chosen; the technician then jumps to the summary.
    TaxOffice->SelectedTaxOffice->SetText(QStringLiteral("[0271] Urząd Skarbowy w Bełchatowie"));
    // Jumps over the verification step, so nothing refreshes there. The command still has to carry
    // 0271, the number in brackets of the new choice, which shows that the office is read at the
    // start of the run.
    Creator->SetStepIndex(TCreatorFrame::SummaryStepIndex);
    Start();
    const QList<QByteArray> fields = emu.state().values.value("fiscalization.packet").split('\r');
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields[1], QByteArray("0271"));
}

TEST_F(FiscalizationRun, TrainingActivatesWithoutWaitingForAPrintout)
{
    UseMode(TCreatorMode::Training);
    // Without a logo in the creator, the missing ^f checked below would prove nothing.
    GiveLogo();
    Start();
    EXPECT_EQ(DialogText(), rstrTrainingModeReady);
    EXPECT_FALSE(Creator->TrainingPopup2->isVisible());
    EXPECT_FALSE(Creator->FiscalizationPopup3->isVisible());
    const QList<QByteArray> keys = Keys();
    ASSERT_EQ(Count(keys, "@f"), 1);
    const qsizetype f = IndexOf(keys, "@f");
    // The first parameter separates the modes: 0 for training here, 1 in the command of a real
    // fiscalization.
    EXPECT_TRUE(keys[f].startsWith("0;"));
    EXPECT_EQ(IndexOf(keys, "SUB", f), -1) << "no printout wait";
    EXPECT_EQ(IndexOf(keys, "^f", f), -1) << "no logo restore";
}

// A failed run: the table's texts, the buttons back, nothing sent twice and no success shown.
struct FailureRow {
    const char *Name;
    TCreatorMode Mode;
    // Called after the mode and the logo are set and before the run starts, so it can spoil either
    // the prepared steps or the emulator.
    std::function<void(FiscalizationRun &, DeviceEmulator &)> Arrange;
    // An address, not a copy: the table is built before main runs, when a text defined in another
    // source file may not be constructed yet. The text is read when the test runs.
    QString *Title;
    // The table's details, or the exception's own message when nothing reached the device.
    QString *Details;
    // 1 when the device got the command and the failure came from it, 0 when the run stopped
    // before sending it.
    int FiscalizationCommands;
};

// Each row gets a new fixture object, and with it a new form and emulator, so a fault added by one
// row cannot reach another.
class FiscalizationFailures : public FiscalizationRun, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FiscalizationFailures, ShowTheTablesTextsAndOfferARetry)
{
    const FailureRow &row = GetParam();
    UseMode(row.Mode);
    GiveLogo();
    // Comes after UseMode and GiveLogo, because a row may take back a choice that the preparation
    // made.
    row.Arrange(*this, emu);
    Start();
    EXPECT_TRUE(DialogOpen());
    EXPECT_EQ(DialogText(), *row.Title);
    EXPECT_EQ(DialogDetails(), Flat(*row.Details));
    const bool training = row.Mode == TCreatorMode::Training;
    // Training and fiscalization have twin popups with their own buttons and bar. One flag picks
    // the twin, so both modes go through the same list of checks.
    EXPECT_TRUE((training ? Creator->TrainingPopup2 : Creator->FiscalizationPopup2)->isVisible());
    EXPECT_TRUE((training ? Creator->RetryTrainingModeActivation : Creator->RetryFiscalization)->isEnabled());
    EXPECT_TRUE((training ? Creator->SaveTrainingCreatorData : Creator->SaveCreatorData)->isEnabled());
    EXPECT_FALSE(
        (training ? Creator->QLMButtonCancelTrainingModeActivation : Creator->QLMButtonCancelFiscalization)
            ->isEnabled());
    EXPECT_FALSE((training ? Creator->CloseTrainingPopup2 : Creator->CloseFiscalizationPopup2)->isHidden());
    EXPECT_FALSE(Creator->FiscalizationPopup3->isVisible());
    EXPECT_EQ((training ? Creator->QLMTrainingProgressBar2 : Creator->QLMProgressBar2)->Pos(), 0);
    const QList<QByteArray> keys = Keys();
    EXPECT_EQ(Count(keys, "@f"), row.FiscalizationCommands);
    // A failed run sends no graphic at all, although the creator holds a logo.
    EXPECT_EQ(IndexOf(keys, "^f"), -1);
}

const FailureRow FailureRows[] = {
    {"CommandRefused", TCreatorMode::Fiscalization,
     [](FiscalizationRun &, DeviceEmulator &e) { e.addFault(EmulatorFault::deviceError("@f", 13)); },
     &rstrFiscalizationErrorTitle, &rstrFiscalizationErrorDetails, 1},
    {"RejectedOnTheKeypad", TCreatorMode::Fiscalization,
     [](FiscalizationRun &, DeviceEmulator &e) {
         // The device takes the command and rejects it in a later status round, so the run has to
         // watch for the refusal after the command as well. The texts are the same as for a
         // command refused at once.
         e.withState([](EmulatorState &s) { s.fiscalizationRejectedAfter = 2; });
     },
     &rstrFiscalizationErrorTitle, &rstrFiscalizationErrorDetails, 1},
    {"TrainingRefused", TCreatorMode::Training,
     [](FiscalizationRun &, DeviceEmulator &e) { e.addFault(EmulatorFault::deviceError("@f", 4)); },
     &rstrTrainingErrorTitle, &rstrTrainingErrorDetails, 1},
    {"NoUseTypeChosen", TCreatorMode::Fiscalization,
     [](FiscalizationRun &t, DeviceEmulator &) {
         // With no use type the command cannot be built, so the run ends with that error's own
         // message and 0 commands.
         for (TQLMRadioButton *radio : t.Summary->findChildren<TQLMRadioButton *>())
             if (radio->objectName().endsWith(QStringLiteral("Device")))
                 radio->setChecked(false);
     },
     &rstrFiscalizationErrorTitle, &rstrUndefinedUseType, 0},
};

// Row names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FiscalizationFailures, ::testing::ValuesIn(FailureRows),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FiscalizationRun, ACopySavedAfterAFailureHoldsTheStepsOnly)
{
    UseMode(TCreatorMode::Fiscalization);
    // The failed run is what brings up the popup with the save button.
    emu.addFault(EmulatorFault::deviceError("@f", 13));
    Start();
    ASSERT_TRUE(Creator->SaveCreatorData->isEnabled());
    TCreatorFileDialog asked;
    const QString copy = Dir.filePath(QStringLiteral("copy_kreator.txt"));
    // Stands in for the file dialog: it records what was asked and answers with the path. It holds
    // references to asked and copy, so it is taken out again before the test ends.
    SetCreatorFileChooser([&](const TCreatorFileDialog &Dialog) {
        asked = Dialog;
        return copy;
    });
    Handle([this] { Creator->SaveCreatorData->click(); });
    SetCreatorFileChooser(nullptr);
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.InitialFolder, Creator->GetDefaultSaveFolder());
    EXPECT_TRUE(asked.FileName.endsWith(QStringLiteral("kreator.txt"))) << asked.FileName.toStdString();
    TIniFile file(copy);
    const QStringList sections = file.ReadSections();
    // The copy carries the steps' sections but nothing about the device on which the run failed.
    EXPECT_FALSE(sections.contains(QStringLiteral("DeviceInfo")));
    EXPECT_TRUE(sections.contains(QStringLiteral("ServiceFrame")));
    EXPECT_TRUE(sections.contains(QStringLiteral("SummaryFrame")));
}

TEST_F(FiscalizationRun, APortThatDoesNotOpenShowsItsOwnMessage)
{
    UseMode(TCreatorMode::Fiscalization);
    quint16 closedPort = 0;
    {
        // Listening without a port number lets the system pick a free one. The server closes at
        // the end of the block, which leaves a port that was free a moment ago and has no
        // listener.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    UseDeviceOverTCP(closedPort);
    Start();
    EXPECT_EQ(DialogText(), rstrFiscalizationErrorTitle);
    EXPECT_FALSE(DialogDetails().isEmpty());
    // The general details are about a device that answered. Here none was reached, so the message
    // of the failed connection has to come through.
    EXPECT_NE(DialogDetails(), Flat(rstrFiscalizationErrorDetails)) << "nothing to read on the display";
    // The emulator is still running and would have recorded a command that went to the old
    // address.
    EXPECT_EQ(Count(Keys(), "@f"), 0);
}

// A cancel while the writer waits: the "przerwana" texts. Training waits on a busy device.
class FiscalizationCancel : public FiscalizationRun, public ::testing::WithParamInterface<TCreatorMode> {};

TEST_P(FiscalizationCancel, ShowsTheCancelledTexts)
{
    const bool training = GetParam() == TCreatorMode::Training;
    UseMode(GetParam());
    // A million rounds are far more than can pass before the click, so the run can end only
    // through the cancel.
    emu.withState([](EmulatorState &s) {
        s.fiscalizationRounds = 1000000;
        s.busyAfter = "@f";
        s.busyEnqQueries = -1;
    });
    // Once the command went out: the writer clears its cancel flag when it starts.
    ClickLater(training ? Creator->QLMButtonCancelTrainingModeActivation
                        : Creator->QLMButtonCancelFiscalization,
               600, [this] { return Count(Keys(), "@f") > 0; });
    // Start comes back when the run has ended, so the click has to be arranged before it and
    // arrives while the run handles events.
    Start();
    EXPECT_EQ(DialogText(), training ? rstrTrainingCancelledTitle : rstrFiscalizationCancelledTitle);
    EXPECT_EQ(DialogDetails(),
              Flat(training ? rstrTrainingCancelledDetails : rstrFiscalizationCancelledDetails));
    // The cancel ends the waiting; it neither takes the command back nor sends it again.
    EXPECT_EQ(Count(Keys(), "@f"), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FiscalizationCancel,
                         ::testing::Values(TCreatorMode::Training, TCreatorMode::Fiscalization));

TEST_F(FiscalizationRun, ARetryOfADeviceThatTurnedFiscalSendsNoSecondCommand)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 1000000; });
    // The first attempt is cut off after its command, leaving a device that was told to fiscalize
    // but has not yet done it.
    ClickLater(Creator->QLMButtonCancelFiscalization, 600, [this] { return Count(Keys(), "@f") > 0; });
    Start();
    ASSERT_EQ(DialogText(), rstrFiscalizationCancelledTitle);
    EXPECT_EQ(Count(Keys(), "@f"), 1);
    // The technician finishes the fiscalization on the device's keypad, then retries.
    emu.withState([](EmulatorState &s) {
        // Sets by hand what the finished fiscalization leaves behind: the fiscal flag, no more
        // rounds, a cleared graphic 0 and a printout that takes three more reads. The three reads
        // come back below as at least three SUB.
        s.fiscal = true;
        s.fiscalizationRoundsLeft = -1;
        s.graphics.remove(0);
        s.fiscalPrintoutLeft = 3;
    });
    // The dialog of the cancelled attempt is closed first, as the technician would have to do
    // before reaching the retry button.
    Form->QLMPanelDialog->CloseDialog();
    Handle([this] { Creator->RetryFiscalization->click(); });
    EXPECT_FALSE(DialogOpen()) << DialogDetails().toStdString();
    const QList<QByteArray> keys = Keys();
    // The transcript was not cleared, so this 1 is the command of the first attempt. The retry
    // added none, because it found the device fiscal after this run's own command.
    EXPECT_EQ(Count(keys, "@f"), 1) << "no second fiscalization";
    EXPECT_GE(Count(keys, "SUB"), 3);
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
    EXPECT_TRUE(emu.state().graphics.contains(0));
}

// ---- Who decides that a device is fiscalized ----

// What a whole run sent, by command: the fiscalization, the clock, the rates, the header and the graphic
// chunks programmed.
struct RunCounts {
    int Fiscalization = 0;
    int Clock = 0;
    int Rates = 0;
    int Header = 0;
    // Counts ^f commands for graphic 0, so a logo sent in three chunks gives 3.
    int GraphicWrites = 0;
    // Compares all the counts, so a row also fails when a stray clock, rate or header command goes
    // out.
    bool operator==(const RunCounts &) const = default;
};

// GoogleTest finds this by the argument's type and prints the counts by command when a comparison
// fails, instead of raw bytes.
void PrintTo(const RunCounts &c, std::ostream *os)
{
    *os << "@f " << c.Fiscalization << ", $c " << c.Clock << ", $p " << c.Rates << ", #a " << c.Header
        << ", graphic writes " << c.GraphicWrites;
}

enum class Link { TCP, Pty };

// Needed ahead of its definition: a row holds a function that takes the fixture, and the fixture
// takes its parameter from the row.
class RunCase;

// One run: the device before it, what happens while it goes on, then the retry button when asked for.
struct RunRow {
    const char *Name;
    std::function<void(RunCase &)> Arrange;
    // When set, the first attempt has to fail with a dialog, and the checks then look at the state
    // after the retry.
    bool Retry;
    // The dialog's title and details after the run (and its retry), none for a run that ends in success.
    QString *Title;
    // Read only when Title is set, so a successful row leaves both null.
    QString *Details;
    RunCounts Sent;
};

// Keeps GoogleTest from printing the bytes of the row when it describes the parameter.
void PrintTo(const RunRow &Row, std::ostream *os)
{
    *os << Row.Name;
}

// Runs each row over both links. It has its own SetUp instead of deriving from FiscalizationRun,
// since the link is chosen by the parameter and the device has to start without graphics.
class RunCase : public MainFormTest,
                public fiscalizationrun::RunSteps,
                public ::testing::WithParamInterface<std::tuple<RunRow, Link>> {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        fiscalizationrun::InstallRunSteps();
        MakeForm();
        if (std::get<1>(GetParam()) == Link::TCP)
            UseDeviceOverTCP(emu.tcpPort());
        else
            UseDeviceOverSerial(emu.ptyPath());
        ASSERT_NO_FATAL_FAILURE(Prepare(*Form, emu));
        UseMode(TCreatorMode::Fiscalization);
        ASSERT_NO_FATAL_FAILURE(GiveLogo());
        // Emptied after the logo was given to the creator, so a graphic 0 found in the device
        // later can come only from the run.
        emu.withState([](EmulatorState &s) { s.graphics.clear(); });
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        fiscalizationrun::UninstallRunSteps();
    }

public:
    RunCounts Sent() const
    {
        emu.waitForIdle();
        RunCounts c;
        // Works on the parsed entries, not on the keys: command and parameters are separate there.
        // Each comparison adds 0 or 1.
        for (const EmulatorTranscriptEntry &e : emu.transcript()) {
            const QByteArray &command = e.request.command;
            c.Fiscalization += command == "@f";
            c.Clock += command == "$c";
            c.Rates += command == "$p";
            c.Header += command == "#a" || command == "!a";
            // Looks at the first parameter as a whole, so "0;..." counts and "10;..." does not.
            c.GraphicWrites += command == "^f" && e.request.params.split(';').first() == "0";
        }
        return c;
    }
    // Runs Check at every pass of the event loop until it returns true (inside the run's progress updates).
    void Whenever(std::function<bool()> Check)
    {
        // Owned by the creator, so a check that never comes true ends with it. Interval 0 makes it
        // fire whenever events are handled, which during a run means between its rounds.
        auto *timer = new QTimer(Creator);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, Check = std::move(Check)] {
            // deleteLater, because the timer is still inside its own timeout signal at this point
            // and must not be destroyed there.
            if (Check())
                timer->deleteLater();
        });
        timer->start(0);
    }

    DeviceEmulator emu;
    // Seen while the printout wait went on.
    bool CloseImageShownDuringTheWait = false;
    // Set by the one row that looks at the close image. The test checks the image's flag only when
    // this is true, as its default would otherwise pass without having been observed.
    bool WaitSeen = false;
};

// The last braces count @f, $c, $p, header commands and graphic chunks. {1, 0, 0, 0, 3} is a run
// with one fiscalization command and a logo sent in three chunks; five zeros mean that nothing of
// this kind went out, not even on the retry.
const RunRow RunRows[] = {
    // Another taxpayer's device: refused before any command, and a retry refuses it again.
    {"FiscalBeforeTheRun",
     [](RunCase &t) { t.emu.withState([](EmulatorState &s) { s.fiscal = true; }); },
     true,
     &rstrFiscalizationErrorTitle,
     &rstrDeviceFiscalBeforeRun,
     {0, 0, 0, 0, 0}},
    // The device turns fiscal at the first status query after the command, but its answers do not come
    // through: the attempt fails; the retry finds it fiscal and finishes without a second command.
    {"TurnsFiscalDuringAFailedAttemptAndARetryFinishes",
     [](RunCase &t) {
         // Shortened, so that the attempt on a device that no longer answers gives up soon.
         t.Creator->FFiscalizationSilenceLimit = 700;
         t.emu.withState([](EmulatorState &s) {
             s.fiscalizationRounds = 1;
             // The status read before the command answers; every later one is lost, and so is every DLE.
             s.enqQueue = {QByteArray(1, '\x65')};
             // The queue hands out one status byte and then empty answers. 400 of them are meant
             // to outlast the attempt; the test empties the queue before the retry.
             for (int i = 0; i < 400; ++i)
                 s.enqQueue.push_back(QByteArray());
             s.dleFixed = QByteArray();
         });
     },
     true,
     nullptr,
     nullptr,
     {1, 0, 0, 0, 3}},
    // "ANULUJ" pressed in the progress update of the round whose status shows the device fiscal.
    {"CancelInTheRoundTheDeviceTurnsFiscal",
     [](RunCase &t) {
         // Waits for the emulator itself to turn fiscal and presses cancel at that moment. The row
         // expects success: once the device is fiscal, a cancel must not turn the result into a
         // failure or skip the logo.
         t.Whenever([&t] {
             if (!t.emu.state().fiscal)
                 return false;
             t.Creator->QLMButtonCancelFiscalization->click();
             return true;
         });
     },
     false,
     nullptr,
     nullptr,
     {1, 0, 0, 0, 3}},
    // A click where popup 3's close image stands, while the printout wait goes on, closes nothing.
    {"Popup3ClosedDuringTheWait",
     [](RunCase &t) {
         // Keeps the printout from finishing, so the wait lasts until the row presses the wait's
         // own cancel button.
         t.emu.withState([](EmulatorState &s) { s.fiscalPrintoutSubQueries = -1; });
         t.Whenever([&t] {
             // A visible popup with its cancel button enabled means that the wait is going on;
             // before that there is nothing to try.
             if (!t.Creator->FiscalizationPopup3->isVisible() ||
                 !t.Creator->QLMButtonCancelWaitingForFiscalizationFinalization->isEnabled())
                 return false;
             t.WaitSeen = true;
             t.CloseImageShownDuringTheWait = !t.Creator->CloseFiscalizationPopup3->isHidden();
             TQLMPanel *popup = t.Creator->FiscalizationPopup3;
             const QPoint at = t.Creator->CloseFiscalizationPopup3->geometry().center();
             // childAt passes over hidden children, so with the close image hidden the click goes
             // to whatever lies under that spot, or to the popup itself when nothing does. mapFrom
             // turns the popup's coordinates into those of the widget that was hit.
             QWidget *under = popup->childAt(at);
             QTest::mouseClick(under ? under : popup, Qt::LeftButton, {},
                               under ? under->mapFrom(popup, at) : at);
             EXPECT_TRUE(popup->isVisible()) << "the wait's popup was closed";
             // Ends the wait, which would otherwise hold the run and the test for good.
             t.Creator->QLMButtonCancelWaitingForFiscalizationFinalization->click();
             return true;
         });
     },
     false,
     nullptr,
     nullptr,
     {1, 0, 0, 0, 3}},
};

TEST_P(RunCase, ReportsFiscalOnlyForADeviceThisRunFiscalized)
{
    const RunRow &row = std::get<0>(GetParam());
    row.Arrange(*this);
    // After Arrange and just before the run, so Sent leaves out what the preparation exchanged
    // with the device.
    emu.clearTranscript();
    Start();
    if (row.Retry) {
        ASSERT_TRUE(DialogOpen()) << "the first attempt fails";
        // Gives the device its normal answers back. Without this the retry would meet the same
        // silence as the first attempt.
        emu.withState([](EmulatorState &s) {
            s.enqQueue.clear();
            s.dleFixed.reset();
        });
        Form->QLMPanelDialog->CloseDialog();
        ASSERT_TRUE(Creator->RetryFiscalization->isEnabled());
        Handle([this] { Creator->RetryFiscalization->click(); });
    }
    if (row.Title) {
        EXPECT_TRUE(DialogOpen());
        EXPECT_EQ(DialogText(), *row.Title);
        EXPECT_EQ(DialogDetails(), Flat(*row.Details));
        EXPECT_FALSE(Creator->FiscalizationPopup3->isVisible()) << "no printout wait";
        EXPECT_TRUE(Creator->FiscalizationPopup2->isVisible());
        // SetUp emptied the graphics, so a 0 in there would mean that a refused run still wrote
        // the logo.
        EXPECT_FALSE(emu.state().graphics.contains(0));
    } else {
        EXPECT_FALSE(DialogOpen()) << DialogText().toStdString() << " / " << DialogDetails().toStdString();
        EXPECT_TRUE(Creator->FiscalizationPopup3->isVisible());
        EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
        EXPECT_FALSE(Creator->CloseFiscalizationPopup3->isHidden()) << "closable once the restore ended";
        EXPECT_TRUE(emu.state().graphics.contains(0));
    }
    if (WaitSeen) {
        EXPECT_FALSE(CloseImageShownDuringTheWait);
    }
    EXPECT_EQ(Sent(), row.Sent);
    const QList<QByteArray> keys = emu.requestKeys();
    const auto command =
        std::find_if(keys.begin(), keys.end(), [](const QByteArray &k) { return k.endsWith("@f"); });
    const qsizetype f = command == keys.end() ? -1 : command - keys.begin();
    if (f >= 0) {
        // One status read before the command is enough and required: it separates a device that
        // was fiscal beforehand, which is refused, from one that turns fiscal through this run.
        EXPECT_EQ(keys.mid(0, f).count("ENQ"), 1) << "the fiscal flag read once before the command";
    } else {
        // Refusing without a command still needs the flag to have been read.
        EXPECT_GE(keys.count("ENQ"), 1);
    }
}

// Four rows over two links give eight tests, with names such as FiscalBeforeTheRun_TCP.
INSTANTIATE_TEST_SUITE_P(Rows, RunCase,
                         ::testing::Combine(::testing::ValuesIn(RunRows),
                                            ::testing::Values(Link::TCP, Link::Pty)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) == Link::TCP ? "_TCP" : "_Pty");
                         });

TEST_F(FiscalizationRun, APrintoutThatNeverComesWaitsForCancelAndStillRestoresTheLogo)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    emu.withState([](EmulatorState &s) {
        s.fiscalizationRounds = 1;
        s.fiscalPrintoutSubQueries = -1;
    });
    // ANULUJ once the wait has read the status five times, however slowly this machine runs the steps
    // before it.
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, Creator, [this, &poll, &cancelled] {
        // Takes the list as it stands, without the wait for an idle emulator that Keys makes,
        // because the run is still exchanging status reads.
        const QList<QByteArray> keys = emu.requestKeys();
        const qsizetype f = IndexOf(keys, "@f");
        // Counts from the command on, so SUB reads made before it do not bring the cancel forward.
        if (f < 0 || Count(keys.mid(f), "SUB") < 5)
            return;
        // Stopped before the click, since the click handles events and the timer could otherwise
        // fire into itself.
        poll.stop();
        cancelled = true;
        EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterFiscalized) << "no success before ANULUJ";
        EXPECT_TRUE(Creator->QLMLabel53->isVisible());
        Handle([this] { Creator->QLMButtonCancelWaitingForFiscalizationFinalization->click(); });
    });
    poll.start();
    Start();
    // Needed for a run that ended without reaching the fifth read: the timer must not press
    // anything afterwards.
    poll.stop();
    EXPECT_TRUE(cancelled) << "the wait ended before its fifth status read";
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
    EXPECT_FALSE(Creator->QLMButtonCancelWaitingForFiscalizationFinalization->isEnabled());
    const QList<QByteArray> keys = Keys();
    const qsizetype sub = IndexOf(keys, "SUB", IndexOf(keys, "@f"));
    // The wait went on until ANULUJ, paced, not a spin.
    ASSERT_GE(sub, 0);
    // At least the five reads that set off the cancel, and at most 30. The upper bound would be
    // broken at once by a loop that asks without a pause.
    EXPECT_GE(Count(keys.mid(sub), "SUB"), 5);
    EXPECT_LE(Count(keys.mid(sub), "SUB"), 30);
    // A cancelled wait is still a finished fiscalization, so the logo goes back and the bar stands
    // full.
    EXPECT_TRUE(emu.state().graphics.contains(0));
    ExpectBarFull(true);
}

TEST_F(FiscalizationRun, ASilentDeviceEndsTheWaitWithoutRestoringTheLogo)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    // 1200 ms of silence with 300 ms for a failed read leaves room for about four reads. The
    // bounds 3 and 7 below allow for a slow machine on either side.
    Creator->FPrintoutSilenceLimit = 1200;
    Creator->FPrintoutReadInterval = 300;
    // The device goes silent for SUB once it is fiscal.
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 1; });
    emu.addFault(EmulatorFault::silence("SUB", -1));
    Start();
    EXPECT_EQ(DialogDetails(), Flat(rstrFiscalPrintoutNotConfirmed));
    // The device is fiscal, but the printout is not confirmed, so the text stops short of "ready",
    // the next device stays barred and the cancel button remains as the way out.
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterFiscalized);
    EXPECT_TRUE(Creator->QLMButtonCancelWaitingForFiscalizationFinalization->isEnabled());
    EXPECT_FALSE(Creator->QLMButtonFiscalizeSimiliarDevice->isEnabled());
    const QList<QByteArray> keys = Keys();
    EXPECT_EQ(IndexOf(keys, "^f"), -1);
    ExpectBarFull(false);
    // Every failed read lasts the read interval: about four in 1.2 s, never a spin.
    const int subs = Count(keys, "SUB");
    EXPECT_GE(subs, 3);
    EXPECT_LE(subs, 7);
}

TEST_F(FiscalizationRun, AFailedLogoRestoreIsShownAndLeavesTheCancelButton)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    // Hits the run at its last part: fiscalization and printout have succeeded, and the first
    // graphic command is refused.
    emu.addFault(EmulatorFault::deviceError("^f", 1077));
    Start();
    EXPECT_TRUE(DialogOpen());
    EXPECT_FALSE(DialogDetails().isEmpty());
    EXPECT_FALSE(emu.state().graphics.contains(0));
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterFiscalized);
    EXPECT_TRUE(Creator->QLMButtonCancelWaitingForFiscalizationFinalization->isEnabled());
    ExpectBarFull(false);
    // With the restore failed, the press on cancel is what brings the ready text.
    Handle([this] { Creator->QLMButtonCancelWaitingForFiscalizationFinalization->click(); });
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
}

TEST_F(FiscalizationRun, TheNextDeviceStartsAtStepZeroWithAllDataAndNoFileLeft)
{
    UseMode(TCreatorMode::Fiscalization);
    GiveLogo();
    Start();
    ASSERT_TRUE(Creator->QLMButtonFiscalizeSimiliarDevice->isEnabled());
    const QString folder = GetFiscalizationDataFolder(true);
    // Hidden files are listed too, so a temporary file left behind would show in the comparison at
    // the end.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Moves off step 0, so that the 0 expected below is the work of the button.
    Creator->SetStepIndex(TCreatorFrame::SummaryStepIndex);
    Handle([this] { Creator->QLMButtonFiscalizeSimiliarDevice->click(); });
    EXPECT_FALSE(DialogOpen()) << DialogDetails().toStdString();
    EXPECT_FALSE(Creator->FiscalizationPopup3->isVisible());
    EXPECT_EQ(Creator->GetStepIndex(), 0);
    EXPECT_EQ(Service->GetServiceName(), QStringLiteral("Serwis Kasy"));
    EXPECT_EQ(Service->GetServicemanIdentifier(), QStringLiteral("S-01"));
    EXPECT_TRUE(Summary->QLMRadioButtonLeased->isChecked());
    EXPECT_NE(Logo->GetDeviceBitmap(), nullptr);
    // Between the two lists the data goes out to the folder and comes back; equal names mean that
    // the file made on the way was removed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(FiscalizationRun, AKillBetweenClearingAndReloadingLeavesTheWholeDataFile)
{
    UseMode(TCreatorMode::Fiscalization);
    const QString folder = GetFiscalizationDataFolder(true);
    // The child is a copy of the whole process. Its clearing and its death leave the parent's form
    // as it was, while the files it writes stay in the folder both share.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Clearing the creator reports progress 0: the moment between clearing and reloading.
        Creator->FOnProgress = [](QObject *, TCreatorMode, int, int, int) { raise(SIGKILL); };
        Creator->FiscalizeSimiliarDeviceClick();
        // Reached only when no progress was reported. _exit leaves without running the test
        // program's clean-up a second time, and the normal exit makes the WIFSIGNALED check fail
        // in the parent.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // SIGKILL cannot be caught, so nothing in the child could finish a half-written file
    // afterwards. What the folder holds is what had been written by then.
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_kreator.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Loaded into a cleared creator, the file gives every step its data back.
    Creator->ClearCreatorData();
    Creator->LoadCreatorDataFromFile(QDir(folder).filePath(files.first()));
    EXPECT_EQ(Service->GetServiceName(), QStringLiteral("Serwis Kasy"));
    EXPECT_EQ(Service->GetServicemanSurname(), QStringLiteral("Nowak"));
    EXPECT_TRUE(Summary->QLMRadioButtonMobileDevice->isChecked());
}

// ---- The service inspection ----

class ServiceInspection : public FiscalizationRun {
protected:
    // Opens the inspection popup from the summary step, so each test starts with the popup as a
    // technician gets it.
    void SetUp() override
    {
        FiscalizationRun::SetUp();
        UseMode(TCreatorMode::Fiscalization);
        Handle([this] { Summary->QLMButtonSetInspectionDate->click(); });
        ASSERT_TRUE(Creator->ServiceInspectionPopup->isVisible());
    }
    // Types the date and presses the button. The same button cancels while the device is waiting,
    // so a second press during the run is a cancel, not another start.
    void Program(const QDate &Date)
    {
        Creator->QLMEditServiceInspectionDate->setText(Date.toString(QStringLiteral("dd.MM.yyyy")));
        Handle([this] { Creator->QLMButtonStartOrCancelServiceInspectionProgramming->click(); });
    }
    QString Saved() const { return Creator->QLMLabelNotificationsSaved->Text(); }
    // Taken once per fixture object, so the dates a test enters and the dates it expects are
    // counted from the same day.
    const QDate Today = QDate::currentDate();
};

TEST_F(ServiceInspection, OpensWithTheServicePhoneAndTheDateInTwoYears)
{
    EXPECT_EQ(Creator->QLMEditServiceInspectionPhoneNumber->text(), QStringLiteral("+48 600 100 200"));
    EXPECT_EQ(Creator->QLMEditServiceInspectionDate->text(),
              Today.addMonths(24).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(Creator->QLMRadioButtonInspectionIn24Months->isChecked());
    EXPECT_TRUE(Creator->QLMLabelConfirmServiceInspectionDateLabel->isHidden());
    // Choice and date follow each other both ways. Here the text leads: 12 months from today
    // selects that choice, three days from today matches neither period and selects the free date.
    // At the end a click on the 12 months choice writes the date.
    Creator->QLMEditServiceInspectionDate->setText(
        Today.addMonths(12).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(Creator->QLMRadioButtonInspectionIn12Months->isChecked()) << "typing selects the choice";
    Creator->QLMEditServiceInspectionDate->setText(Today.addDays(3).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(Creator->QLMRadioButtonInspectionOnDate->isChecked());
    Creator->QLMEditServiceInspectionDate->setText(QStringLiteral("31.02."));
    EXPECT_TRUE(Creator->QLMRadioButtonInspectionOnDate->isChecked()) << "an invalid text changes nothing";
    Handle([this] { Creator->QLMRadioButtonInspectionIn12Months->click(); });
    EXPECT_EQ(Creator->QLMEditServiceInspectionDate->text(),
              Today.addMonths(12).toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(ServiceInspection, ProgramsAndConfirmsByReadingBack)
{
    const QDate date = Today.addMonths(12);
    Program(date);
    EXPECT_FALSE(DialogOpen()) << DialogDetails().toStdString();
    EXPECT_EQ(Saved(), rstrYES);
    EXPECT_EQ(Creator->QLMLabelInspectionDate->Text(), date.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(Creator->QLMLabelInspectionPhone->Text(), QStringLiteral("+48 600 100 200"));
    // The reminder starts seven days before the inspection: for 20 May it would show 13 May.
    EXPECT_EQ(Creator->QLMLabelNotifyFrom->Text(), date.addDays(-7).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(Creator->QLMLabelConfirmServiceInspectionDateLabel->Text(), rstrInspectionReminder);
    EXPECT_EQ(Creator->QLMButtonStartOrCancelServiceInspectionProgramming->Text(),
              rstrInspectionSaveOrChange);
    EXPECT_FALSE(Creator->CloseServiceInspectionPopup->isHidden());
    const QList<QByteArray> keys = Keys();
    // Exact keys, because "11^t" also ends in "1^t" and would be counted with it. One of each is
    // expected: the date is sent once and confirmed once.
    EXPECT_EQ(CountExact(keys, "1^t"), 1);
    EXPECT_EQ(CountExact(keys, "11^t"), 1);
}

// The date checks, in their order; an accepted date reaches the device.
struct DateRow {
    const char *Name;
    // Added to today before Days, so {24, 1} is the day after the last accepted one.
    int Months;
    int Days;
    QString Phone;
    QString *Warning; // null: accepted
};

class InspectionDates : public ServiceInspection, public ::testing::WithParamInterface<DateRow> {};

TEST_P(InspectionDates, AreCheckedBeforeAnythingIsSent)
{
    const DateRow &row = GetParam();
    Creator->QLMEditServiceInspectionPhoneNumber->setText(row.Phone);
    // Goes through the same typed text and button as a technician's entry, so the checks of the
    // popup itself are under test.
    Program(Today.addMonths(row.Months).addDays(row.Days));
    const int sent = CountExact(Keys(), "1^t");
    if (row.Warning) {
        EXPECT_EQ(DialogText(), *row.Warning);
        // A warned date stops in the window: the device gets no inspection command.
        EXPECT_EQ(sent, 0);
    } else {
        EXPECT_FALSE(DialogOpen()) << DialogText().toStdString();
        EXPECT_EQ(sent, 1);
        EXPECT_EQ(Saved(), rstrYES);
    }
}

// Both ends are included: today and the day two years on are accepted, one day beyond either is
// refused. A phone of three spaces counts as no phone.
const DateRow DateRows[] = {
    {"Today", 0, 0, QStringLiteral("600100200"), nullptr},
    {"InTwoYears", 24, 0, QStringLiteral("600100200"), nullptr},
    {"Yesterday", 0, -1, QStringLiteral("600100200"), &rstrInspectionDateBeforeToday},
    {"ADayAfterTwoYears", 24, 1, QStringLiteral("600100200"), &rstrInspectionDateTooLate},
    {"NoPhone", 12, 0, QStringLiteral("   "), &rstrInspectionNoPhone},
};

INSTANTIATE_TEST_SUITE_P(Rows, InspectionDates, ::testing::ValuesIn(DateRows),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(ServiceInspection, AnInvalidDateIsRefused)
{
    // Typed directly, because Program takes a QDate and such a day cannot be held in a valid one.
    Creator->QLMEditServiceInspectionDate->setText(QStringLiteral("32.13.2027"));
    Handle([this] { Creator->QLMButtonStartOrCancelServiceInspectionProgramming->click(); });
    EXPECT_EQ(DialogText(), rstrInspectionInvalidDate);
}

TEST_F(ServiceInspection, AnotherPhoneReadBackIsNotConfirmed)
{
    // The device accepts the date but returns another phone. Saving counts as confirmed only when
    // what is read back matches what was sent.
    emu.withState([](EmulatorState &s) { s.values["inspection.readPhone"] = "111222333"; });
    Program(Today.addMonths(12));
    EXPECT_EQ(Saved(), rstrNO);
    EXPECT_TRUE(Creator->QLMLabelConfirmServiceInspectionDateLabel->isHidden());
    // A single space is the cleared state of a row, so the date that was sent must not appear as
    // if it were saved.
    EXPECT_EQ(Creator->QLMLabelInspectionDate->Text(), QStringLiteral(" "));
}

TEST_F(ServiceInspection, ACancelledWaitIsNotConfirmed)
{
    emu.withState([](EmulatorState &s) { s.values["inspection.confirm"] = "-1"; });
    // Arranged before Program, which returns only when the programming has ended. The button
    // pressed is the one that started it, now in its cancel role.
    ClickLater(Creator->QLMButtonStartOrCancelServiceInspectionProgramming, 600);
    Program(Today.addMonths(12));
    EXPECT_EQ(Saved(), rstrNO);
    EXPECT_EQ(Creator->QLMButtonStartOrCancelServiceInspectionProgramming->Text(),
              rstrInspectionSaveOrChange);
    // After a cancel nothing is read back, so the answer is NO without asking the device again.
    EXPECT_EQ(CountExact(Keys(), "11^t"), 0);
}

TEST_F(ServiceInspection, ADeviceErrorReachesTheHandlerAfterTheCleanUp)
{
    emu.addFault(EmulatorFault::deviceError("1^t", 7));
    Program(Today.addMonths(12));
    EXPECT_TRUE(DialogOpen());
    EXPECT_FALSE(DialogDetails().isEmpty());
    // The row is neither YES nor NO: the error leaves before a result is known. The button text
    // and the close image are back nevertheless, so the popup can be used again.
    EXPECT_EQ(Saved(), QStringLiteral(" ")) << "the rows stay cleared";
    EXPECT_EQ(Creator->QLMButtonStartOrCancelServiceInspectionProgramming->Text(),
              rstrInspectionSaveOrChange);
    EXPECT_FALSE(Creator->CloseServiceInspectionPopup->isHidden());
}

// ---- Looks ----

// Every popup in both themes, saved for a person to look at: its controls lie inside it and its panel takes
// the theme's colours.
// ---- The keyboard on the creator ----

// Esc on a popup of the creator does what its close image does and never leaves the creator under it; while
// the run goes on (the image hidden) Esc does nothing.
TEST_F(FiscalizationRun, EscClosesTheCreatorsPopupOnlyAndNothingWhileARunGoesOn)
{
    // Both modes have their own confirmation popup and buttons, and both have to obey the same
    // keyboard rules.
    for (TCreatorMode mode : {TCreatorMode::Fiscalization, TCreatorMode::Training}) {
        SCOPED_TRACE(int(mode));
        UseMode(mode);
        const bool training = mode == TCreatorMode::Training;
        TQLMPanel *confirmation = training ? Creator->TrainingPopup1 : Creator->FiscalizationPopup1;
        TQLMButton *start = training ? Creator->ActivateTrainigMode : Creator->Fiscalize;
        TQLMButton *cancel = training ? Creator->CancelTrainingPopup1 : Creator->CancelFiscalizationPopup1;
        Creator->SetStepIndex(TCreatorFrame::SummaryStepIndex);
        // Puts the keyboard on the start button first, so there is a known place for the focus to
        // return to after Esc.
        Summary->QLMButtonStartFiscalization->setFocus(Qt::TabFocusReason);
        Handle([this] { Summary->QLMButtonStartFiscalization->click(); });
        ASSERT_TRUE(confirmation->isVisible());
        // The keyboard starts on the way back: the irreversible start takes an explicit press.
        EXPECT_EQ(QApplication::focusWidget(), cancel) << "the popup takes the keyboard on its cancel";
        // The cycle holds the popup's two buttons and nothing of the step or the bars behind it.
        EXPECT_EQ(Form->TabCycle(), (QList<QWidget *>{cancel, start})) << "Tab stays inside the popup";
        Press(Qt::Key_Escape);
        EXPECT_FALSE(confirmation->isVisible());
        EXPECT_FALSE(Creator->PopupFog->isVisible());
        EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemCreator) << "Esc left the creator";
        EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::SummaryStepIndex);
        EXPECT_TRUE(Form->CaptionBar->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), Summary->QLMButtonStartFiscalization)
            << "the focus comes back to the start button";
    }

    // During the run Esc changes nothing; after it, Esc on the last popup is its close image: the main page.
    UseMode(TCreatorMode::Fiscalization);
    // Enough status rounds for the run's popup to stay up while the timer looks for it.
    emu.withState([](EmulatorState &s) { s.fiscalizationRounds = 6; });
    // Esc as soon as the run's popup shows with its close image hidden, however slowly this machine gets
    // there.
    bool pressed = false, stillRunning = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, Creator, [&] {
        // The popup being visible with its close image hidden marks a run in progress; a shown
        // image would mean that the run had already ended.
        if (!Creator->FiscalizationPopup2->isVisible() || Creator->CloseFiscalizationPopup2->isVisible())
            return;
        poll.stop();
        pressed = true;
        Press(Qt::Key_Escape);
        // Judged right after the key, still inside the run. Looking after Start would tell
        // nothing, since the run has moved on to the last popup by then.
        stillRunning = Creator->FiscalizationPopup2->isVisible() &&
                       !Creator->CloseFiscalizationPopup2->isVisible() &&
                       Form->MainTabControl->currentWidget() == Form->TabItemCreator;
    });
    poll.start();
    Start();
    poll.stop();
    EXPECT_TRUE(pressed) << "the run's popup never showed with its close image hidden";
    EXPECT_TRUE(stillRunning);
    ASSERT_TRUE(Creator->FiscalizationPopup3->isVisible());
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Creator->FiscalizationPopup3->isVisible());
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMain);
}

// A step shown by "DALEJ" or "WSTECZ" from the keyboard starts on its first input, or on its "DALEJ" when it
// has none; never on its "WSTECZ", where a Return would lead back. A step chosen in the column of step
// buttons leaves the focus on its button.
TEST_F(FiscalizationRun, AStepShownByTheKeyboardStartsOnItsFirstInputNeverOnWstecz)
{
    UseMode(TCreatorMode::Fiscalization);
    // Makes the step buttons usable, although not all steps were completed.
    for (int i = 0; i < Creator->StepCount(); ++i)
        Creator->ActivateButton(i, true, true);
    // Where each step starts. The clock step is a stand-in here (it reads the device on every entry) with
    // nothing but its buttons, and "DALEJ" is off on a step not sent yet: such a step starts on its
    // "WYŚLIJ DO DRUKARKI" (the header contents' tiles are no inputs either).
    const QStringList expected = {QStringLiteral("QLMButtonSend"),
                                  QStringLiteral("TaxRate"),
                                  QStringLiteral("NIP"),
                                  QStringLiteral("Line01"),
                                  QStringLiteral("QLMButtonSend"),
                                  QStringLiteral("QLMButtonNext"),
                                  QStringLiteral("TaxOfficesGrid"),
                                  QStringLiteral("EditMode"),
                                  QStringLiteral("QLMButtonNext"),
                                  QStringLiteral("QLMRadioButtonFirstFiscalization")};
    QStringList byNext, byBack;
    // A composite control hands its focus to an inner widget. This climbs from that widget to the
    // parent as long as the parent names it as its focus proxy, so the result is the control's
    // name and not that of an inner part.
    const auto focusedName = [] {
        QWidget *w = QApplication::focusWidget();
        while (w && w->parentWidget() && w->parentWidget()->focusProxy() == w)
            w = w->parentWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    };
    // Forward: "DALEJ" by Return on each step (each may go on here although not every step was sent).
    auto *headerData = qobject_cast<TFiscalizationHeaderDataFrame *>(Creator->FindFrame(2));
    ASSERT_NE(headerData, nullptr);
    // Fills the taxpayer's data before the walk, which leads through this step.
    headerData->EditTaxPayerName->setText(QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
    headerData->EditTaxPayerStreet->setText(QStringLiteral("Piotrkowska"));
    headerData->EditTaxPayerBuilding->setText(QStringLiteral("1"));
    headerData->EditTaxPayerPostalCode->setText(QStringLiteral("90-001"));
    headerData->EditTaxPayerCity->setText(QStringLiteral("Łódź"));
    headerData->EditTaxPayerPostOffice->setText(QStringLiteral("Łódź"));
    Creator->SetStepIndex(0);
    byNext << focusedName();
    for (int i = 0; i + 1 < Creator->StepCount(); ++i) {
        TFiscalizationStepBasicFrame *step = Creator->FindFrame(i);
        step->SetCanBeUnprepared(true);
        // Switched on by hand, because on a step that was not sent the button is off and could
        // take neither the focus nor the Return.
        step->QLMButtonNext->setEnabled(true);
        step->QLMButtonNext->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Return);
        // Fatal, because the rest of the walk counts on being on the right step.
        ASSERT_EQ(Creator->GetStepIndex(), i + 1) << "Return on DALEJ of step " << i;
        EXPECT_NE(QApplication::focusWidget(), Creator->FindFrame(i + 1)->QLMButtonBack) << "step " << i + 1;
        byNext << focusedName();
        EXPECT_TRUE(Creator->FindFrame(i + 1)->isAncestorOf(QApplication::focusWidget())) << "step " << i + 1;
    }
    // Back: "WSTECZ" by Return on each step.
    byBack.resize(Creator->StepCount());
    // Runs from the last step down and stores each name under the step that was entered, so the
    // list can be compared with the forward one index by index.
    for (int i = Creator->StepCount() - 1; i > 0; --i) {
        Creator->FindFrame(i)->QLMButtonBack->setFocus(Qt::TabFocusReason);
        Press(Qt::Key_Return);
        ASSERT_EQ(Creator->GetStepIndex(), i - 1) << "Return on WSTECZ of step " << i;
        EXPECT_NE(QApplication::focusWidget(), Creator->FindFrame(i - 1)->QLMButtonBack) << "step " << i - 1;
        byBack[i - 1] = focusedName();
    }
    EXPECT_EQ(byNext, expected);
    // The last step is never entered by going back, so its place is filled with the expected name
    // to let the lists be compared whole.
    byBack.last() = expected.last();
    EXPECT_EQ(byBack, expected);

    // A step button chosen by the keyboard keeps the focus in the column.
    TQLMButton *button = Creator->FindButton(TCreatorFrame::ServiceStepIndex);
    // The counterpart to the walk above: a step chosen here must not pull the focus into itself,
    // so that the arrow or Tab keys go on from the same button.
    button->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    EXPECT_EQ(Creator->GetStepIndex(), TCreatorFrame::ServiceStepIndex);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(FiscalizationRun, PopupsLookRightInBothThemes)
{
    UseMode(TCreatorMode::Fiscalization);
    // Opened and hidden once so that the confirmation's labels are filled before the pictures are
    // taken.
    Creator->StartFiscalization(nullptr);
    Creator->HidePopup(Creator->FiscalizationPopup1);
    const QList<TQLMPanel *> popups = {Creator->FiscalizationPopup1, Creator->TrainingPopup1,
                                       Creator->FiscalizationPopup2, Creator->TrainingPopup2,
                                       Creator->FiscalizationPopup3, Creator->ServiceInspectionPopup};
    QHash<QString, QRgb> panelColour;
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        ChangeTheme(Form.get(), theme);
        const QString name = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        for (TQLMPanel *popup : popups) {
            Creator->ShowPopup(popup);
            const QImage shot = Creator->grab().toImage();
            shot.save(QDir(testsupport::outputDir(QStringLiteral("fiscalization-run")))
                          .filePath(popup->objectName() + QLatin1Char('-') + name + QStringLiteral(".png")));
            for (QWidget *child : popup->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // Hidden children may lie anywhere, and the calendar is exempt from the rule. The
                // rest has to fit into the popup, whose own rectangle starts at 0,0 because child
                // positions are relative to it.
                if (!child->isHidden() && child != Creator->ServiceInspectionCalendar) {
                    EXPECT_TRUE(QRect(QPoint(0, 0), popup->size()).contains(child->geometry()))
                        << popup->objectName().toStdString() << " / " << child->objectName().toStdString();
                }
            }
            // A point 8 pixels from the left and bottom edges, moved into the creator's
            // coordinates because the picture is of the whole creator.
            const QRgb inside = shot.pixel(popup->mapTo(Creator, QPoint(8, popup->height() - 8)));
            // Dark comes second in the loop, so the colour stored under the popup's name is the
            // bright one. An equal colour would mean that the panel did not follow the theme.
            if (theme == QLMDark) {
                EXPECT_NE(inside, panelColour.value(popup->objectName()))
                    << popup->objectName().toStdString();
            }
            panelColour.insert(popup->objectName(), inside);
            Creator->HidePopup(popup);
        }
    }
}

} // namespace
