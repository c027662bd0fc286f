// One whole fiscalization through the creator's widgets against the device emulator, over TCP/IP and over a
// pseudo-terminal: the steps loaded from the demo data, each sent where it sends, the run, the printout wait,
// the logo restore, the inspection date and the next device.

#include "../shell/test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "Creator.FileDialog.h"
#include "Creator.Pages.h"
#include "Data.Utils.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.Application.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.CreatorMode.h"
#include "Frame.DeviceCategory.h"
#include "Frame.RS232Params.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QDir>

namespace {

void Handle(const std::function<void()> &Action)
{
    DeliverGuarded([&] {
        Action();
        return true;
    });
}

class WidgetRun : public MainFormTest {
protected:
    // Over TCP/IP, else over the pseudo-terminal.
    virtual bool OverTCP() const { return true; }
    void SetUp() override
    {
        MainFormTest::SetUp();
        TCreatorFrame::SetStepFactory(nullptr);
        SetCreatorHookFactory(MakeCreatorPages);
        MakeForm();
        if (OverTCP()) {
            UseDeviceOverTCP(emu.tcpPort());
        } else {
            UseDeviceOverSerial(emu.ptyPath());
        }
        emu.withState([](EmulatorState &s) {
            s.taxRates = {"101.00", "101.00", "101.00", "101.00", "101.00", "101.00", "101.00"};
            s.fiscalizationRounds = 3;
            s.fiscalPrintoutSubQueries = 3;
            s.lastPrintoutNumber = 7;
        });
        Creator = Form->TabItemCreator->findChild<TCreatorFrame *>();
        ASSERT_NE(Creator, nullptr);
        Creator->FPrintoutReadInterval = 50;
        Form->MainTabControl->setCurrentWidget(Form->TabItemCreator);
        Creator->SetCreatorMode(TCreatorMode::Fiscalization);
        Creator->SetDeviceCategory(TDeviceCategory::General);
        const QString demo = GetTrainingDataFolder(false) +
                             QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_57_kreator.txt");
        ASSERT_TRUE(QFileInfo::exists(demo));
        Creator->SetCreatorDataFileName(demo);
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        SetCreatorHookFactory(nullptr);
        TCreatorFrame::SetStepFactory(nullptr);
    }
    // On the current step: its send button where it sends, then "DALEJ".
    void SendAndGoOn(bool Send)
    {
        const int index = Creator->GetStepIndex();
        TFiscalizationStepBasicFrame *step = Creator->FindFrame(index);
        if (Send) {
            ASSERT_TRUE(step->QLMButtonSend->isVisible() && step->QLMButtonSend->isEnabled()) << index;
            Handle([step] { step->QLMButtonSend->click(); });
            // The logo send ends by saying the logo was programmed; any other message is a failure.
            if (Form->QLMPanelDialog->isVisible() &&
                Form->QLMPanelDialog->QLMLabelDialogText->Text() == rstrLogoProgrammed)
                Form->CloseDialog();
            ASSERT_FALSE(Form->QLMPanelDialog->isVisible())
                << index << ": " << Form->QLMPanelDialog->QLMLabelDialogDetails->text().toStdString();
        }
        ASSERT_TRUE(step->QLMButtonNext->isEnabled()) << "step " << index << " is not completed";
        Handle([step] { step->QLMButtonNext->click(); });
        ASSERT_EQ(Creator->GetStepIndex(), index + 1);
    }
    QList<QByteArray> Commands() const
    {
        emu.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind != EmulatorRequestKind::Frame)
                out.append(e.request.key());
            else if (e.request.command != "#n" && e.request.command != "#e")
                out.append(e.request.command);
        return out;
    }

    QString DialogDetails() const
    {
        return Form->QLMPanelDialog->QLMLabelDialogDetails->text()
            .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(u'\n', u' ')
            .simplified();
    }

    DeviceEmulator emu;
    TCreatorFrame *Creator = nullptr;
};

class FiscalizationThroughTheWidgets : public WidgetRun, public ::testing::WithParamInterface<bool> {
protected:
    bool OverTCP() const override { return GetParam(); }
};

TEST_P(FiscalizationThroughTheWidgets, FromTheClockToTheNextDevice)
{
    // Clock, rates, NIP and taxpayer, header, installation data (the header programmed), logo, office,
    // service, verification, summary.
    for (const bool send : {true, true, false, false, true, true, false, false, false})
        ASSERT_NO_FATAL_FAILURE(SendAndGoOn(send));
    ASSERT_EQ(Creator->GetStepIndex(), TCreatorFrame::SummaryStepIndex);
    auto *summary =
        qobject_cast<TFiscalizationSummaryFrame *>(Creator->FindFrame(TCreatorFrame::SummaryStepIndex));
    const QList<QByteArray> programmed = Commands();
    for (const char *command : {"$c", "$p", "#a", "^f"})
        EXPECT_TRUE(programmed.contains(command)) << command;
    EXPECT_EQ(programmed.count("@f"), 0);
    emu.clearTranscript();
    Handle([summary] { summary->QLMButtonStartFiscalization->click(); });
    ASSERT_TRUE(Creator->FiscalizationPopup1->isVisible());
    EXPECT_EQ(Creator->QLMLabelMerchantNIP->Text(), QStringLiteral("1234563218"));
    Handle([this] { Creator->Fiscalize->click(); });
    EXPECT_FALSE(Form->QLMPanelDialog->isVisible())
        << Form->QLMPanelDialog->QLMLabelDialogDetails->text().toStdString();
    EXPECT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);

    const QList<QByteArray> commands = Commands();
    ASSERT_EQ(commands.count("@f"), 1);
    const qsizetype f = commands.indexOf("@f");
    const qsizetype sub = commands.indexOf("SUB", f);
    const qsizetype graphic = commands.indexOf("^f", sub);
    EXPECT_GT(sub, f);
    EXPECT_GT(graphic, sub) << "graphic 0 again after the printout";
    EXPECT_GE(commands.mid(f, sub - f).count("ENQ"), 3);
    const QList<QByteArray> fields = emu.state().values.value("fiscalization.packet").split('\r');
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields[0], QByteArray("1;0;0;0;0@f1234563218"));
    EXPECT_FALSE(fields[1].isEmpty()) << "the tax office code";
    EXPECT_TRUE(emu.state().graphics.contains(0));

    // The inspection in twelve months with the service's phone.
    Handle([summary] { summary->QLMButtonSetInspectionDate->click(); });
    Handle([this] { Creator->QLMRadioButtonInspectionIn12Months->click(); });
    if (Creator->QLMEditServiceInspectionPhoneNumber->text().trimmed().isEmpty())
        Creator->QLMEditServiceInspectionPhoneNumber->setText(QStringLiteral("600100200"));
    Handle([this] { Creator->QLMButtonStartOrCancelServiceInspectionProgramming->click(); });
    const QDate date = QDate::currentDate().addMonths(12);
    EXPECT_EQ(Creator->QLMLabelNotificationsSaved->Text(), rstrYES);
    EXPECT_EQ(Creator->QLMLabelInspectionDate->Text(), date.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(Creator->QLMLabelNotifyFrom->Text(), date.addDays(-7).toString(QStringLiteral("dd.MM.yyyy")));
    Creator->HidePopup(Creator->ServiceInspectionPopup);

    // The next device: step 0 with every step's data, no file left behind.
    const QString folder = GetFiscalizationDataFolder(true);
    const QStringList before = QDir(folder).entryList(QDir::Files);
    Handle([this] { Creator->QLMButtonFiscalizeSimiliarDevice->click(); });
    EXPECT_EQ(Creator->GetStepIndex(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(Creator->FindFrame(i)->GetIsPrepared()) << "step " << i;
    EXPECT_EQ(summary->MerchantNIP->Text(), QStringLiteral("1234563218"));
}

INSTANTIATE_TEST_SUITE_P(Links, FiscalizationThroughTheWidgets, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "TCP" : "Pty"); });

// A step whose device command fails: the step's own message, the step stays uncompleted and nothing later
// reaches the device; a required step keeps "DALEJ" off.
struct RefusalRow {
    const char *Name;
    int Step;
    QByteArray Command;
    // The device falls silent instead of reporting error 1099.
    bool Silent;
    // The device asks for a daily report before every such command: one "#r", then the error.
    bool DailyReport;
    const char *Shown;
};

class StepRefusals : public WidgetRun, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(StepRefusals, StopTheCreatorAtTheRefusingStep)
{
    const RefusalRow &row = GetParam();
    for (int i = 0; i < row.Step; ++i)
        ASSERT_NO_FATAL_FAILURE(SendAndGoOn(i == 0 || i == 1 || i == 4 || i == 5));
    emu.clearTranscript();
    if (row.DailyReport)
        emu.withState([](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Always; });
    else if (row.Silent)
        emu.addFault(EmulatorFault::silence("*"));
    else
        emu.addFault(EmulatorFault::deviceError(row.Command, 1099));
    TFiscalizationStepBasicFrame *step = Creator->FindFrame(row.Step);
    Handle([step] { step->QLMButtonSend->click(); });
    EXPECT_TRUE(Form->QLMPanelDialog->isVisible());
    EXPECT_EQ(DialogDetails(), QString::fromUtf8(row.Shown));
    const bool optional = row.Step == TCreatorFrame::GraphicLogoStepIndex;
    EXPECT_FALSE(step->GetIsCompleted() && !optional);
    EXPECT_EQ(step->QLMButtonNext->isEnabled(), optional);
    const QList<QByteArray> commands = Commands();
    EXPECT_EQ(commands.count("#r"), row.DailyReport ? 1 : 0);
    for (const char *later : {"$c", "$p", "#a", "^f", "@f"}) {
        if (row.Command != later) {
            EXPECT_EQ(commands.count(later), 0) << later;
        }
    }
    // Sent once (twice around the one daily report), never again without a click.
    // (A silent device may stop the step before its command.)
    if (row.Silent) {
        EXPECT_LE(commands.count(row.Command), 1);
    } else if (!optional) {
        EXPECT_EQ(commands.count(row.Command), row.DailyReport ? 2 : 1);
    }
    EXPECT_FALSE(Creator->FindButton(row.Step + 1)->isEnabled() && !optional);
}

const RefusalRow RefusalRows[] = {
    {"Clock", 0, "$c", false, false,
     "Urządzenie zgłosiło błąd: \"Błąd zapisu do bazy danych dokumentów (1099)\""},
    {"ClockSilent", 0, "$c", true, false,
     "Odczyt informacji z drukarki nie powiódł się. (Ostatnie zapytanie: <ENQ>)"},
    {"ClockDailyReport", 0, "$c", false, true, "Urządzenie zgłosiło błąd: \"Sprzedaż musi być zerowa (8)\""},
    {"Rates", 1, "$p", false, false,
     "Urządzenie zgłosiło błąd: \"Błąd zapisu do bazy danych dokumentów (1099)\""},
    {"RatesDailyReport", 1, "$p", false, true, "Urządzenie zgłosiło błąd: \"Sprzedaż musi być zerowa (8)\""},
    {"Header", 4, "#a", false, false,
     "Urządzenie zgłosiło błąd: \"Błąd zapisu do bazy danych dokumentów (1099)\""},
    {"HeaderSilent", 4, "#a", true, false,
     "Odczyt informacji z drukarki nie powiódł się. (Ostatnie zapytanie: <ENQ>)"},
    {"HeaderDailyReport", 4, "#a", false, true, "Urządzenie zgłosiło błąd: \"Sprzedaż musi być zerowa (8)\""},
    // The logo's refusal also tells how far the logo got.
    {"Logo", 5, "^f", false, false,
     "Urządzenie zgłosiło błąd: \"Błąd zapisu do bazy danych dokumentów (1099)\" Logo nie zostało "
     "zaprogramowane: drukarka potwierdziła 0 z 91 części."},
};

INSTANTIATE_TEST_SUITE_P(Rows, StepRefusals, ::testing::ValuesIn(RefusalRows),
                         [](const auto &info) { return std::string(info.param.Name); });

// ---- The creator opened through its pages, for one device after another ----

// The main window on real steps and real pages; its devices are emulators told apart by their unique numbers.
class CreatorOnDevices : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // No web service is asked about the devices' updates.
        OnlineSettings().DeviceServicesPrimaryURL.clear();
        OnlineSettings().DeviceServicesFallbackURL.clear();
        TCreatorFrame::SetStepFactory(nullptr);
        SetCreatorHookFactory(MakeCreatorPages);
        MakeForm();
        Creator = Form->TabItemCreator->findChild<TCreatorFrame *>();
        ModePage = Form->TabItemCreatorMode->findChild<TCreatorModeFrame *>();
        CategoryPage = Form->TabItemDeviceCategory->findChild<TDeviceCategoryFrame *>();
        ASSERT_TRUE(Creator && ModePage && CategoryPage);
        Creator->FPrintoutReadInterval = 50;
        Demo = GetTrainingDataFolder(false) +
               QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_57_kreator.txt");
        ASSERT_TRUE(QFileInfo::exists(Demo));
        Form->QLMPanelDialog->installEventFilter(&DialogShows);
    }
    void TearDown() override
    {
        SetCreatorFileChooser(nullptr);
        MainFormTest::TearDown();
        SetCreatorHookFactory(nullptr);
    }
    static void MakeDevice(DeviceEmulator &Device, const QByteArray &UniqueNumber)
    {
        Device.withState([&](EmulatorState &s) {
            s.values["uniqueNumber"] = UniqueNumber;
            s.taxRates = {"101.00", "101.00", "101.00", "101.00", "101.00", "101.00", "101.00"};
            s.fiscalizationRounds = 3;
            s.fiscalPrintoutSubQueries = 3;
            s.lastPrintoutNumber = 7;
        });
    }
    // The technician connects the device and refreshes the main page.
    void Connect(DeviceEmulator &Device)
    {
        UseDeviceOverTCP(Device.tcpPort());
        Form->MainTabControl->setCurrentWidget(Form->TabItemMain);
        Handle([this] { Form->MainFrame->RefreshData(); });
        ASSERT_FALSE(Form->QLMPanelDialog->isVisible()) << DialogDetails().toStdString();
    }
    // The creator button, the data file chosen on the mode page, "FISKALIZACJA" and the general category.
    void OpenCreator(const QString &File)
    {
        Handle([this] { Form->QLMButtonOpenFiscalizationCreatorClick(); });
        ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemCreatorMode);
        SetCreatorFileChooser([File](const TCreatorFileDialog &) { return File; });
        Handle([this] { ModePage->QLMButtonLoadCreatorFromFile->click(); });
        ASSERT_TRUE(ModePage->QLMButtonFiscalization->isEnabled());
        Handle([this] { ModePage->QLMButtonFiscalization->click(); });
        const TCategoryPanels::TPanel *general = CategoryPage->Categories.Find(TDeviceCategory::General);
        ASSERT_TRUE(general && general->Button->isEnabled());
        Handle([general] { general->Button->click(); });
        ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemCreator);
    }
    void SendAndGoOn(bool Send)
    {
        const int index = Creator->GetStepIndex();
        TFiscalizationStepBasicFrame *step = Creator->FindFrame(index);
        if (Send) {
            ASSERT_TRUE(step->QLMButtonSend->isVisible() && step->QLMButtonSend->isEnabled()) << index;
            Handle([step] { step->QLMButtonSend->click(); });
            // The logo send ends by saying the logo was programmed; any other message is a failure.
            if (Form->QLMPanelDialog->isVisible() &&
                Form->QLMPanelDialog->QLMLabelDialogText->Text() == rstrLogoProgrammed)
                Form->CloseDialog();
            ASSERT_FALSE(Form->QLMPanelDialog->isVisible()) << index << ": " << DialogDetails().toStdString();
        }
        ASSERT_TRUE(step->QLMButtonNext->isEnabled()) << "step " << index << " is not completed";
        Handle([step] { step->QLMButtonNext->click(); });
        ASSERT_EQ(Creator->GetStepIndex(), index + 1);
    }
    // Every step from the clock to the summary, each sent where it sends, then the fiscalization.
    void Fiscalize()
    {
        for (const bool send : {true, true, false, false, true, true, false, false, false})
            ASSERT_NO_FATAL_FAILURE(SendAndGoOn(send));
        auto *summary =
            qobject_cast<TFiscalizationSummaryFrame *>(Creator->FindFrame(TCreatorFrame::SummaryStepIndex));
        Handle([summary] { summary->QLMButtonStartFiscalization->click(); });
        ASSERT_TRUE(Creator->FiscalizationPopup1->isVisible());
        Handle([this] { Creator->Fiscalize->click(); });
        ASSERT_FALSE(Form->QLMPanelDialog->isVisible()) << DialogDetails().toStdString();
        ASSERT_EQ(Creator->QLMLabel25->Text(), rstrPrinterReadyToWork);
    }
    static QList<QByteArray> Commands(DeviceEmulator &Device)
    {
        Device.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : Device.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command != "#n" &&
                e.request.command != "#e")
                out.append(e.request.command);
        return out;
    }
    QString DialogDetails() const
    {
        return Form->QLMPanelDialog->QLMLabelDialogDetails->text()
            .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(u'\n', u' ')
            .simplified();
    }
    // The steps' sections of a save of the creator now, without the clock's (its times are the computer's).
    QMap<QString, QMap<QString, QString>> StepSections(const QString &File)
    {
        Creator->SaveStepsToFile(File);
        TIniFile ini(File);
        QMap<QString, QMap<QString, QString>> sections;
        for (const QString &section : ini.ReadSections()) {
            if (section == QStringLiteral("DateAndTimeFrame"))
                continue;
            for (const QString &key : ini.ReadSection(section))
                sections[section][key] = ini.ReadString(section, key, QString());
        }
        return sections;
    }

    struct ShowCounter : QObject {
        int Shows = 0;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            Shows += Event->type() == QEvent::Show;
            return false;
        }
    } DialogShows;
    TCreatorFrame *Creator = nullptr;
    TCreatorModeFrame *ModePage = nullptr;
    TDeviceCategoryFrame *CategoryPage = nullptr;
    QString Demo;
};

TEST_F(CreatorOnDevices, ASecondDeviceIsProgrammedAgainBeforeItIsFiscalized)
{
    DeviceEmulator a(linktest::tcpOnly()), b(linktest::tcpOnly());
    MakeDevice(a, "AAA00000001");
    MakeDevice(b, "BBB00000002");
    ASSERT_NO_FATAL_FAILURE(Connect(a));
    ASSERT_EQ(Form->GetDeviceInfo()->NumerUnikatowy(), QStringLiteral("AAA00000001"));
    ASSERT_NO_FATAL_FAILURE(OpenCreator(Demo));
    ASSERT_NO_FATAL_FAILURE(Fiscalize());
    EXPECT_EQ(Commands(a).count("@f"), 1);
    // The close image leads to the main page, where the next device is connected.
    QTest::mouseClick(Creator->CloseFiscalizationPopup3, Qt::LeftButton);
    ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMain);

    ASSERT_NO_FATAL_FAILURE(Connect(b));
    ASSERT_EQ(Form->GetDeviceInfo()->NumerUnikatowy(), QStringLiteral("BBB00000002"));
    b.clearTranscript();
    ASSERT_NO_FATAL_FAILURE(OpenCreator(Demo));
    EXPECT_EQ(Creator->GetStepIndex(), 0);
    for (int i : {TCreatorFrame::DateAndTimeStepIndex, TCreatorFrame::TaxRatesStepIndex,
                  TCreatorFrame::HeaderContentsStepIndex})
        EXPECT_FALSE(Creator->FindFrame(i)->GetIsCompleted()) << "step " << i;
    for (int i = 1; i < Creator->StepCount(); ++i)
        EXPECT_FALSE(Creator->FindButton(i)->isEnabled()) << "button " << i;
    EXPECT_FALSE(Creator->FindFrame(0)->QLMButtonNext->isEnabled()) << "the clock must be sent again";
    // The data stay.
    for (int i : {1, 2, 3, 5, 6, 7})
        EXPECT_TRUE(Creator->FindFrame(i)->GetIsPrepared()) << "step " << i;

    ASSERT_NO_FATAL_FAILURE(Fiscalize());
    const QList<QByteArray> commands = Commands(b);
    ASSERT_EQ(commands.count("@f"), 1);
    const qsizetype f = commands.indexOf("@f");
    for (const char *programmed : {"$c", "$p", "#a"}) {
        const qsizetype at = commands.indexOf(programmed);
        EXPECT_GE(at, 0) << programmed;
        EXPECT_LT(at, f) << programmed;
    }
}

// A data file whose picture is garbage behind a valid PNG signature: the load goes on past the logo step,
// the logo step stays empty and the failure is shown once; choosing the file again changes nothing of that.
TEST_F(CreatorOnDevices, AnUndecodablePictureLeavesOnlyTheLogoStepEmpty)
{
    DeviceEmulator device(linktest::tcpOnly());
    MakeDevice(device, "CCC00000003");
    ASSERT_NO_FATAL_FAILURE(Connect(device));
    // The new file: the demo's data with another service and office, and a picture that cannot be decoded.
    ASSERT_NO_FATAL_FAILURE(OpenCreator(Demo));
    auto *service =
        qobject_cast<TFiscalizationServiceFrame *>(Creator->FindFrame(TCreatorFrame::ServiceStepIndex));
    const QString demoService = service->GetServiceName();
    ASSERT_NE(demoService, QStringLiteral("Inny Serwis"));
    service->ServiceName->SetValueText(QStringLiteral("Inny Serwis"));
    service->ServicemanIdentifier->setText(QStringLiteral("S-99"));
    const QString file = Dir.filePath(QStringLiteral("zepsute_kreator.txt"));
    Creator->SaveCreatorDataToFile(file);
    const QString picture = Dir.filePath(QStringLiteral("zepsute_kreator.png"));
    ASSERT_TRUE(QFileInfo::exists(picture));
    testsupport::writeFile(picture, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(600, '\x5a'));
    const auto expected = StepSections(Dir.filePath(QStringLiteral("expected_kreator.txt")));
    // The creator goes back to the demo's data before the new file is chosen.
    Creator->ClearCreatorData();
    Creator->SetCreatorDataFileName(Demo);
    ASSERT_EQ(service->GetServiceName(), demoService);
    const int showsBefore = DialogShows.Shows;

    for (int choice = 1; choice <= 2; ++choice) {
        SCOPED_TRACE(choice);
        ASSERT_NO_FATAL_FAILURE(OpenCreator(file));
        EXPECT_EQ(DialogShows.Shows - showsBefore, 1) << "the failure is shown once";
        // The first choice shows it with the logo step's own texts (not as a load that failed); the
        // second finds the file in the steps already.
        EXPECT_EQ(Form->QLMPanelDialog->isVisible(), choice == 1);
        EXPECT_EQ(Form->QLMPanelDialog->QLMLabelDialogText->text(),
                  FormatMessage(rstrCanNotLoadGraphicFile, {picture}));
        EXPECT_EQ(DialogDetails(), rstrLogoLeftEmpty);
        auto *logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(
            Creator->FindFrame(TCreatorFrame::GraphicLogoStepIndex));
        EXPECT_EQ(logo->GetDeviceBitmap(), nullptr);
        auto steps = StepSections(Dir.filePath(QStringLiteral("now_kreator.txt")));
        EXPECT_EQ(steps.take(QStringLiteral("GraphicLogoFrame")).value(QStringLiteral("GraphicLogo")),
                  QString());
        auto wanted = expected;
        wanted.remove(QStringLiteral("GraphicLogoFrame"));
        EXPECT_EQ(steps, wanted);
        EXPECT_EQ(service->GetServicemanIdentifier(), QStringLiteral("S-99"));
        Form->QLMPanelDialog->CloseDialog();
    }
}

} // namespace
