// The advanced-options page: the edit tab's six steps and their button rules (with recording steps), the
// page on the main window ("EDYTUJ", the start panel's rows, the console link rows), and the console launch
// with a stand-in console that records its arguments.

#include "../shell/test_MainFormFixture.h"

#include "Console.Launch.h"
#include "Creator.Pages.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.RS232Params.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <memory>

namespace {

// What the recording steps did, in order.
QStringList &Log()
{
    // The list lives until the program ends, so entries carry over from one test to the next.
    // EditSteps::SetUp empties it, and a test that compares the whole log for a single click
    // clears it again first.
    static QStringList log;
    return log;
}

// A step that logs its checks; the first has the date-and-time step's two time actions, the third the NIP
// edit, and every one takes a paper width.
class TEditStep : public TFiscalizationStepBasicFrame, public TCreatorPaperWidth {
public:
    // The object names of the buttons and the edit are how other code can find them inside the
    // step. The step's own object name is not set here; it is only there once the steps are built
    // around the frame.
    TEditStep(int Index, QWidget *Parent) : TFiscalizationStepBasicFrame(Parent)
    {
        if (Index == TAdvancedEditSteps::DateAndTimeStepIndex)
            for (const char *name : {"QLMButtonReadDateTimeFromDevice", "QLMButtonGetSystemTime"}) {
                auto *button = new TQLMButton(this);
                button->setObjectName(QLatin1String(name));
                // click() works on a hidden button as long as it is enabled, so the time actions
                // can still run and be logged.
                button->hide();
                // The lambda keeps only the pointer; it points to a string literal, which outlives
                // the loop and the button. The logged text is the button's object name, so it can
                // be compared with ReadDevice and ReadSystem.
                connect(button, &QAbstractButton::clicked, this, [name] { Log() << QLatin1String(name); });
            }
        if (Index == TAdvancedEditSteps::HeaderDataStepIndex)
            (new QLineEdit(this))->setObjectName(QStringLiteral("NIP"));
    }
    void CheckData() override
    {
        // Logged before the base check, so the entry stands ahead of anything that check sets off.
        // The object name is read at the call, when the frame has already been given it.
        Log() << QStringLiteral("check ") + objectName();
        TFiscalizationStepBasicFrame::CheckData();
    }
    void SetPaperWidth(int Value) override { Width = Value; }
    int GetPaperWidth() const override { return Width; }
    // 0 means that no paper width has reached this step, which is how a test tells a step that was
    // passed over.
    int Width = 0;
};

// Gives the same class for each index, so a test may cast what FindFrame() returns to TEditStep.
// The row is not used, and the parent owns the new frame.
TFiscalizationStepBasicFrame *MakeEditStep(int Index, const TCreatorStepRow &, QWidget *Parent)
{
    return new TEditStep(Index, Parent);
}

// These two must stay equal to the literals in the TEditStep constructor, because the expected
// logs are built from them.
const QString ReadDevice = QStringLiteral("QLMButtonReadDateTimeFromDevice");
const QString ReadSystem = QStringLiteral("QLMButtonGetSystemTime");

// ---- The edit tab's steps alone ----

struct EditSteps : ::testing::Test {
    // The order matters: the factory has to be in place before the steps are constructed, and the
    // log must be empty before that too, because construction already enters step 0 and logs its
    // two time actions. FOnLeave is set last, so Leaves counts only what the test itself causes.
    void SetUp() override
    {
        TAdvancedEditSteps::SetStepFactory(MakeEditStep);
        Log().clear();
        Steps = std::make_unique<TAdvancedEditSteps>();
        Steps->FOnLeave = [this](QObject *) { ++Leaves; };
    }
    // The steps go first, while the factory and the fixture members that FOnLeave refers to still
    // exist. The factory is shared by the whole program, so it is put back for later tests.
    void TearDown() override
    {
        Steps.reset();
        TAdvancedEditSteps::SetStepFactory(nullptr);
    }
    TFiscalizationStepBasicFrame *Step(int i) { return Steps->FindFrame(i); }
    TQLMColorTheme Theme(int i) { return Steps->FindButton(i)->Theme(); }
    // isHidden() reads the tick's own state. isVisible() would also need each parent to be shown,
    // and this fixture never shows the steps.
    bool Ticked(int i) { return !Steps->ButtonTick(i)->isHidden(); }

    std::unique_ptr<TAdvancedEditSteps> Steps;
    int Leaves = 0;
};

TEST_F(EditSteps, SixStepsInEditModeWithEveryButtonOpen)
{
    ASSERT_EQ(Steps->StepCount(), 6);
    EXPECT_EQ(Step(5)->objectName(), QStringLiteral("FiscalizationGraphicLogoFrame"));
    EXPECT_EQ(Steps->TabControl->objectName(), QStringLiteral("EditTabControl"));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Step(i)->GetCreatorMode(), TCreatorMode::Edit) << i;
        EXPECT_EQ(Step(i)->GetDeviceCategory(), TDeviceCategory::General) << i;
        EXPECT_TRUE(Steps->FindButton(i)->isEnabled()) << i;
        EXPECT_FALSE(Ticked(i)) << i;
        // Dark marks the button of the current step. Only index 0 is dark here, as the steps open
        // on the first one.
        EXPECT_EQ(Theme(i), i == 0 ? QLMDark : QLMBright) << i;
    }
    EXPECT_TRUE(Step(TAdvancedEditSteps::HeaderDataStepIndex)->QLMButtonSend->isHidden());
    EXPECT_FALSE(Step(1)->QLMButtonSend->isHidden());
    EXPECT_EQ(Steps->GetStepIndex(), 0);
    // Entering the first step reads the device clock, then the computer's.
    EXPECT_EQ(Log(), (QStringList{ReadDevice, ReadSystem}));
}

TEST_F(EditSteps, AStepButtonChecksItsStepBeforeShowingIt)
{
    Log().clear();
    Steps->FindButton(3)->click();
    // The log is compared as a whole: step 3 is checked once on entry, and step 0, which is being
    // left, is not checked.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("check FiscalizationHeaderTextFrame")});
    EXPECT_EQ(Steps->GetStepIndex(), 3);
    EXPECT_EQ(Theme(3), QLMDark);
    EXPECT_EQ(Theme(0), QLMBright);
    // The first step's button takes the computer's time, then runs the step change once.
    Log().clear();
    Steps->FindButton(0)->click();
    // The four entries in order: the check of step 0, the computer's time taken by the button,
    // then the device and computer times read on entering the step. A second run of the step
    // change would add another pair at the end.
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("check FiscalizationDateAndTimeFrame"), ReadSystem,
                                  ReadDevice, ReadSystem}));
}

TEST_F(EditSteps, ACompletedStepIsTickedAndOnlyItLetsTheTechnicianGoOn)
{
    Steps->SetStepIndex(1);
    Step(1)->CheckData();
    EXPECT_FALSE(Step(1)->QLMButtonNext->isEnabled()) << "prepared is not enough";
    // CheckData() alone only prepares the step; sending completes it, which shows the tick and
    // opens the next button.
    Step(1)->SendData();
    EXPECT_TRUE(Ticked(1));
    EXPECT_TRUE(Step(1)->QLMButtonNext->isEnabled());
    Step(1)->QLMButtonNext->click();
    EXPECT_EQ(Steps->GetStepIndex(), 2);
    EXPECT_TRUE(Ticked(1)) << "the tick stays when the step is left";
    // "DALEJ" checks the step it leads to, just as a step button does. contains() is enough here
    // because the log also holds entries from the earlier moves.
    EXPECT_TRUE(Log().contains(QStringLiteral("check FiscalizationHeaderDataFrame")));
}

TEST_F(EditSteps, TheFirstAndTheLastStepLeadOut)
{
    int backs = 0;
    Steps->SetOnDateAndTimeBack([&](QObject *) { ++backs; });
    Steps->SetStepIndex(5);
    // The step must be completed first: its next button is closed until then, and click() does
    // nothing on a disabled button.
    Step(5)->SendData();
    Step(5)->QLMButtonNext->click();
    EXPECT_EQ(Leaves, 1);
    // Leaving does not move the step index; the last step stays current, and where to go is up to
    // FOnLeave.
    EXPECT_EQ(Steps->GetStepIndex(), 5);

    Steps->SetStepIndex(3);
    Step(3)->QLMButtonBack->click();
    EXPECT_EQ(Steps->GetStepIndex(), 2);
    EXPECT_EQ(Leaves, 1);
    // From step 3 the back button only moves to step 2, so neither way out is called. On step 0
    // both are called: Leaves goes from 1 to 2 and backs from 0 to 1.
    EXPECT_EQ(backs, 0);

    Steps->SetStepIndex(0);
    Step(0)->QLMButtonBack->click();
    EXPECT_EQ(Leaves, 2);
    EXPECT_EQ(backs, 1);
}

TEST_F(EditSteps, ThePaperWidthReachesTheLogoStepOnly)
{
    // A free function sets the width without being given the steps, so this also shows that the
    // steps can be reached from outside.
    SetCreatorsPaperWidth(80);
    EXPECT_EQ(Steps->GetPaperWidth(), 80);
    // The cast holds because MakeEditStep built each step in this fixture. The logo step gets 80,
    // while step 0 keeps its starting 0.
    EXPECT_EQ(static_cast<TEditStep *>(Step(TAdvancedEditSteps::GraphicLogoStepIndex))->Width, 80);
    EXPECT_EQ(static_cast<TEditStep *>(Step(0))->Width, 0);
}

// ---- The page on the main window ----

class AdvancedPage : public MainFormTest {
protected:
    // The factory, the page and the hooks are all installed before MakeForm(), since the form
    // takes them up while it is being built. Setting one of them later would leave the form
    // without the page or with the real steps.
    void SetUp() override
    {
        MainFormTest::SetUp();
        TAdvancedEditSteps::SetStepFactory(MakeEditStep);
        InstallAdvancedSettingsPage();
        SetCreatorHookFactory(MakeCreatorPages);
        MakeForm();
        Page = Form->TabItemAdvancedSettings->findChild<TAdvancedSettingsFrame *>();
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // with a null Page.
        ASSERT_NE(Page, nullptr);
    }
    void TearDown() override
    {
        // The base tears down first, then the hooks and the line length are reset. They are held
        // outside the form and would otherwise reach the next test.
        MainFormTest::TearDown();
        SetCreatorHookFactory(nullptr);
        TMainForm::SetAdvancedSettingsPageBuilder(nullptr);
        TAdvancedEditSteps::SetStepFactory(nullptr);
        ResetLineLength();
    }
    // A device the main page shows, so its "EDYTUJ" is open.
    void ShowDevice(TTrybDzialania Mode)
    {
        // A reference to the form's own device data, so the setters change what
        // DisplayDeviceInfo() then shows. Without that last call the main page would not follow
        // the change.
        TDeviceInfo &device = *Form->GetDeviceInfo();
        device.SetNazwaUrzadzenia(QStringLiteral("EIDER II Online"));
        device.SetWersjaProgramu(QStringLiteral("1.00"));
        device.SetNumerNIP(QStringLiteral("1234563218"));
        device.SetTrybDzialania(Mode);
        Form->MainFrame->DisplayDeviceInfo();
    }
    // The window and the page each have a MainTabControl. WindowPage() tells which page the window
    // shows, PageTab() which tab is open inside the advanced page.
    QWidget *WindowPage() const { return Form->MainTabControl->currentWidget(); }
    QWidget *PageTab() const { return Page->MainTabControl->currentWidget(); }
    TFiscalizationStepBasicFrame *Step(int i) { return Page->EditSteps->FindFrame(i); }
    QLineEdit *NIP() { return Step(TAdvancedEditSteps::HeaderDataStepIndex)->findChild<QLineEdit *>("NIP"); }

    TAdvancedSettingsFrame *Page = nullptr;
};

TEST_F(AdvancedPage, OpensOnItsStartPanelAndTheEditRowLeadsToTheStepsAndBack)
{
    // Starts from another tab, so finding AreaTab afterwards proves that the button brings the
    // page back to its start panel.
    Page->MainTabControl->setCurrentWidget(Page->ParametersTab);
    Form->QLMButtonAdvancedSettings->click();
    EXPECT_EQ(WindowPage(), Form->TabItemAdvancedSettings);
    EXPECT_EQ(PageTab(), Page->AreaTab);
    TQLMImage *general = GeneralCategoryImage(*Form);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(Page->DeviceCategoryQLMImage(), general);
    EXPECT_EQ(Step(4)->DeviceCategoryQLMImage(), general);

    // The edit row's button follows the main page's "EDYTUJ".
    EXPECT_FALSE(Page->QLMButtonEdit->isEnabled());
    ShowDevice(TTrybDzialania::TrybFiskalny);
    EXPECT_TRUE(Page->QLMButtonEdit->isEnabled());

    Page->QLMButtonEdit->click();
    EXPECT_EQ(PageTab(), Page->EditTab);
    Step(0)->QLMButtonBack->click();
    EXPECT_EQ(PageTab(), Page->AreaTab);
    EXPECT_EQ(WindowPage(), Form->TabItemAdvancedSettings);

    // "DALEJ" on the logo step also ends on the start panel.
    Page->QLMButtonEdit->click();
    Page->EditSteps->FindButton(5)->click();
    // Sending completes the logo step, which opens its "DALEJ" for the click below.
    Step(5)->SendData();
    Step(5)->QLMButtonNext->click();
    EXPECT_EQ(PageTab(), Page->AreaTab);
}

TEST_F(AdvancedPage, EditOnTheMainPageOpensTheStepsForTheDeviceAndLeadsBackThere)
{
    DeviceEmulator Emulator;
    UseDeviceOverTCP(Emulator.tcpPort());
    // Each row sets the two device parameters and the mode, then names what must follow. "1" with
    // "0" gives a line of 64 characters, "0" with "0" and "1" with "1" give 44. The NIP can be
    // edited only in the non-fiscal row.
    const struct {
        TTrybDzialania Mode;
        const char *PaperWidth, *Font;
        bool ReadOnly;
        int LineLength;
    } cases[] = {
        {TTrybDzialania::TrybNiefiskalny, "1", "0", false, 64},
        {TTrybDzialania::TrybFiskalny, "0", "0", true, 44},
        {TTrybDzialania::TrybFiskalnyZamkniety, "1", "1", true, 44},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.LineLength);
        // Two rows expect 44, so without this reset the last one could pass on the length left by
        // the row before it.
        ResetLineLength();
        Emulator.withState([&](EmulatorState &s) {
            s.parameters[64] = c.PaperWidth;
            s.parameters[65] = c.Font;
        });
        // The pass before ended on the advanced page, so each pass has to go back to the main page
        // first.
        Form->MainTabControl->setCurrentWidget(Form->TabItemMain);
        ShowDevice(c.Mode);
        Form->MainFrame->QLMButtonEditProgrammedData->click();
        EXPECT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogDetails->text().toStdString();
        EXPECT_EQ(WindowPage(), Form->TabItemAdvancedSettings);
        EXPECT_EQ(PageTab(), Page->EditTab);
        EXPECT_EQ(Page->DeviceCategoryQLMImage(), GeneralCategoryImage(*Form));
        EXPECT_EQ(NIP()->text(), QStringLiteral("1234563218"));
        EXPECT_EQ(NIP()->isReadOnly(), c.ReadOnly);
        EXPECT_EQ(Page->EditSteps->GetHeaderLineLength(), c.LineLength);

        Step(0)->QLMButtonBack->click();
        EXPECT_EQ(WindowPage(), Form->TabItemMain);
        // The way back removed itself: the edit row's own leads to the start panel only.
        Form->QLMButtonAdvancedSettings->click();
        Page->QLMButtonEdit->click();
        Step(0)->QLMButtonBack->click();
        EXPECT_EQ(WindowPage(), Form->TabItemAdvancedSettings);
        EXPECT_EQ(PageTab(), Page->AreaTab);
    }
}

TEST_F(AdvancedPage, TheConsoleLinkRowsFollowTheMainPageWithoutTheDeviceChannel)
{
    TMainFrame *main = Form->MainFrame;
    UseDeviceOverTCP(9100);
    // Gives the device a channel that the main page adds after the address. The console row must
    // show the address and port alone, which is why the two texts are compared differently below.
    Form->GetDeviceInfo()->SetPortKomunikacyjny(QStringLiteral("PC1"));
    main->DisplayDeviceInfo();
    EXPECT_EQ(Page->QLMParameterPC->GetValueText(), QStringLiteral("127.0.0.1 port 9100"));
    EXPECT_EQ(Page->QLMParameterPCStatus->GetValueText(), rstrActive);
    EXPECT_TRUE(
        main->QLMParameterCommunication->GetValueText().startsWith(QStringLiteral("127.0.0.1 port 9100")));
    EXPECT_NE(main->QLMParameterCommunication->GetValueText(), QStringLiteral("127.0.0.1 port 9100"));

    // No address: the text stays, the link is not set up.
    main->TCPIPParamsFrame->SetAddress(QString());
    main->DisplayDeviceInfo();
    EXPECT_EQ(Page->QLMParameterPC->GetValueText(), QStringLiteral("127.0.0.1 port 9100"));
    EXPECT_EQ(Page->QLMParameterPCStatus->GetValueText(), rstrInactive);

    // A port source of the test's own makes the list independent of the machine's serial ports.
    // RefreshPorts() has to follow, so that the list is read from it.
    main->RS232ParamsFrame->SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS7")}; });
    main->RS232ParamsFrame->RefreshPorts();
    main->QLMRadioButtonRS232->setChecked(true);
    // With a port chosen the row shows its name and is active; with an empty one the text is empty
    // and the link inactive.
    for (const QString &port : {QStringLiteral("/dev/ttyS7"), QString()}) {
        main->RS232ParamsFrame->SetPort(port);
        main->DisplayDeviceInfo();
        EXPECT_EQ(Page->QLMParameterPC->GetValueText(), port);
        EXPECT_EQ(Page->QLMParameterPCStatus->GetValueText(), port.isEmpty() ? rstrInactive : rstrActive);
    }
}

TEST_F(AdvancedPage, LooksInBothThemes)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        ChangeTheme(Form.get(), theme);
        // Also needed in the second pass: the first one ends on the edit tab, and this click
        // returns to the start panel, where the row's panel is visible.
        Form->QLMButtonAdvancedSettings->click();
        const QImage shot = Page->grab().toImage();
        const QString name = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        // The pictures are saved for a person to look at; the test does not depend on whether
        // saving succeeds.
        shot.save(QDir(testsupport::outputDir(QStringLiteral("advanced-settings"))).filePath(name + ".png"));
        // The page's background and a row's panel are drawn in the theme's own colours.
        const QRgb background = shot.pixel(5, 5);
        // A point in the middle of the panel's width, 6 pixels below its top edge, turned into
        // page coordinates to match the picture.
        const QPoint inRow = Page->QLMPanelEdit->mapTo(Page, QPoint(Page->QLMPanelEdit->width() / 2, 6));
        EXPECT_NE(shot.pixel(inRow), background) << name.toStdString();
        EXPECT_EQ(Page->GetTheme(), theme);
        // The edit tab: the six step buttons beside the first step.
        Page->OpenEditTab();
        Page->grab().toImage().save(
            QDir(testsupport::outputDir(QStringLiteral("advanced-settings"))).filePath(name + "-edit.png"));
        // Dark in both themes, because it marks the current step and not the theme.
        EXPECT_EQ(Page->EditSteps->FindButton(0)->Theme(), QLMDark);
    }
}

// ---- The console launch ----

class ConsoleLaunch : public AdvancedPage {
protected:
    void SetUp() override
    {
        AdvancedPage::SetUp();
        StandIn = testsupport::readFile(QStringLiteral(CONSOLE_STAND_IN));
        ASSERT_FALSE(StandIn.isEmpty());
        testsupport::writeFile(Dir.filePath(QStringLiteral("res/HALVOR_PL_EXE")), StandIn);
        SetResourceRoot(Dir.filePath(QStringLiteral("res")));
        SetPublicDocumentsFolder(Dir.filePath(QStringLiteral("public")));
    }
    void TearDown() override
    {
        // One test takes away the write permission on this folder. It is given back before the
        // base tears down, as files in a folder that cannot be written to cannot be removed.
        QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A starter set by a test refers to local variables of that test, so it must not outlive
        // it.
        SetConsoleStarter(nullptr);
        SetResourceRoot(QString());
        SetPublicDocumentsFolder(QString());
        AdvancedPage::TearDown();
    }
    QString InProgramFolder(const QString &Name) const { return Dir.filePath(Name); }
    // The arguments the stand-in started from Folder recorded; empty when it did not run within 10 s.
    static QStringList Recorded(const QString &Folder)
    {
        const QString file = QDir(Folder).filePath(ConsoleFileName + QStringLiteral(".args"));
        // 200 waits of 50 ms make the 10 s. qWait() keeps the event loop running in the meantime.
        for (int i = 0; i < 200 && !QFileInfo::exists(file); ++i)
            QTest::qWait(50);
        QByteArray data = testsupport::readFile(file);
        // Removed after reading, so the next call waits for a new run and does not return the
        // arguments of the last one.
        QFile::remove(file);
        // Splitting empty data would give one empty entry, which a test counting arguments would
        // take for a real one.
        if (data.isEmpty())
            return {};
        // Each argument is closed by a zero byte, so the last one is dropped before splitting:
        // "a", 0, "b", 0 gives two arguments and not a third, empty one.
        data.chop(1);
        QStringList arguments;
        for (const QByteArray &a : data.split('\0'))
            arguments << QString::fromUtf8(a);
        return arguments;
    }

    QByteArray StandIn;
};

TEST_F(ConsoleLaunch, TheConsoleGetsExactlyTheLinkConfigurationOverTCPAndSerial)
{
    TMainFrame *main = Form->MainFrame;
    UseDeviceOverTCP(9100);
    Form->QLMButtonAdvancedSettings->click();
    Page->QLMButtonSettings->click();
    QStringList arguments = Recorded(Dir.path());
    // The whole configuration arrives as a single argument, not split at its semicolons. The
    // assertion also guards the access to arguments[0].
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_EQ(arguments[0], Form->GetConfigString());
    for (const char *entry : {"PortName=TCP/IP;", "Host=127.0.0.1;", "Port=9100;"})
        EXPECT_TRUE(arguments[0].contains(QLatin1String(entry))) << entry;
    EXPECT_EQ(PageTab(), Page->AreaTab);
    EXPECT_FALSE(Dialog().isVisible());

    main->RS232ParamsFrame->SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS7")}; });
    main->RS232ParamsFrame->RefreshPorts();
    main->QLMRadioButtonRS232->setChecked(true);
    // DisplayDeviceInfo() is not called after this change, so the second launch has to take the
    // link settings at the moment of the click.
    main->RS232ParamsFrame->SetPort(QStringLiteral("/dev/ttyS7"));
    Page->QLMButtonSettings->click();
    arguments = Recorded(Dir.path());
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_EQ(arguments[0], Form->GetConfigString());
    EXPECT_TRUE(arguments[0].startsWith(QStringLiteral("PortName=/dev/ttyS7;")));
}

TEST_F(ConsoleLaunch, AChangedCopyIsReplacedAndAnEqualOneKept)
{
    const QString console = InProgramFolder(ConsoleFileName);
    testsupport::writeFile(console, "an older console");
    Page->QLMButtonSettings->click();
    EXPECT_EQ(Recorded(Dir.path()).size(), 1);
    EXPECT_EQ(testsupport::readFile(console), StandIn);
    EXPECT_TRUE(QFileInfo(console).isExecutable());

    // A time long past, so that writing the file again would show as a newer one.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    {
        // setFileTime() needs an open file, and read-only mode leaves the content alone. The block
        // closes the file before the console is started from it.
        QFile file(console);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    Page->QLMButtonSettings->click();
    EXPECT_EQ(Recorded(Dir.path()).size(), 1);
    EXPECT_EQ(QFileInfo(console).lastModified(), old) << "an equal copy is not written again";
}

TEST_F(ConsoleLaunch, AReadOnlyProgramFolderTakesTheCopyIntoThePerUserFolder)
{
    const QString home = GetAppHomePath(true);
    // Only the write permission goes. The execute permission stays, because without it the files
    // inside, such as the resource, could not be reached. The test relies on the user being bound
    // by these permissions.
    ASSERT_TRUE(QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    Page->QLMButtonSettings->click();
    EXPECT_EQ(Recorded(home).size(), 1);
    // The path is joined without a separator, so GetAppHomePath() has to return it with one at the
    // end.
    EXPECT_TRUE(QFileInfo::exists(home + ConsoleFileName));
    EXPECT_FALSE(QFileInfo::exists(InProgramFolder(ConsoleFileName)));
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(ConsoleLaunch, AMissingConsoleOrAFailedStartIsShownAndNothingElseHappens)
{
    const QString missing = Dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(missing);
    // In the first row the resource is missing, so the launch stops before the starter and Calls
    // is 0. In the second the console is copied and the starter is called once, but reports
    // failure.
    const struct {
        bool Embedded;
        bool Starts;
        QString Details;
        int Calls;
    } cases[] = {
        {false, true, QString(rstrResourceNotFound).replace(QStringLiteral("%s"), ConsoleResourceId), 0},
        {true, false, rstrCanNotStartConsole, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Details.toStdString());
        SetResourceRoot(c.Embedded ? Dir.filePath(QStringLiteral("res")) : missing);
        QList<QStringList> started;
        // Takes the place of the real start: it records the program followed by its arguments as
        // one list and returns the row's result.
        SetConsoleStarter([&](const QString &program, const QStringList &arguments) {
            started << (QStringList{program} + arguments);
            return c.Starts;
        });
        Page->QLMButtonSettings->click();
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Dialog().QLMLabelDialogDetails->text(), c.Details);
        // Closed here so that the next row's visible dialog can only come from its own launch.
        Dialog().CloseDialog();
        ASSERT_EQ(started.size(), c.Calls);
        // The first row records no call, so started[0] exists only in the second.
        if (c.Calls) {
            EXPECT_EQ(started[0], (QStringList{InProgramFolder(ConsoleFileName), Form->GetConfigString()}));
        }
        EXPECT_EQ(PageTab(), Page->AreaTab);
    }
}

TEST_F(ConsoleLaunch, TheProgramStartWritesTheConsoleAndIsSilentWithoutIt)
{
    SetResourceRoot(Dir.filePath(QStringLiteral("nothing-here")));
    // Unlike the button, which shows a dialog for a missing console, the preparation at program
    // start must neither throw nor leave a file behind.
    EXPECT_NO_THROW(PrepareConsoleFiles());
    EXPECT_FALSE(QFileInfo::exists(InProgramFolder(ConsoleFileName)));
    SetResourceRoot(Dir.filePath(QStringLiteral("res")));
    // The same call with the resource in place writes the copy without a launch, so the earlier
    // failed attempt does not block a later one.
    PrepareConsoleFiles();
    EXPECT_EQ(testsupport::readFile(InProgramFolder(ConsoleFileName)), StandIn);
}

} // namespace
