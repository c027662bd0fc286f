// The main page against the device emulator over 127.0.0.1: the configuration string, the refresh and what
// the page shows of the device.
#include "test_MainFormFixture.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.Config.Utils.h"
#include "Creator.PaperWidth.h"
#include "Device.Info.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Parameters.h"
#include "FiscalPrinter.ServiceInspection.Writer.h"
#include "Frame.RS232Params.h"
#include "HttpTestServer.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <functional>
#include <optional>
#include <typeinfo>
#include <unistd.h>

class MainPage : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        Page = Form->MainFrame;
    }

    QList<QByteArray> Commands() const
    {
        Emulator.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : Emulator.transcript())
            out.append(e.request.kind == EmulatorRequestKind::Frame ? e.request.key()
                                                                    : e.request.data.toHex());
        return out;
    }

    DeviceEmulator Emulator;
    TMainFrame *Page = nullptr;
};

// What a refresh raised: the class and the message, or nothing.
struct TOutcome {
    QString Class;
    QString Message;
};

TEST_F(MainPage, ConfigStringOfBothLinksHoldsTheFixedValuesByteForByte)
{
    const QString logs = GetLogsFolder(false), storage = GetStorageFolder(false);
    Page->RS232ParamsFrame->SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS7")}; });
    Page->RS232ParamsFrame->RefreshPorts();
    Page->RS232ParamsFrame->SetPort(QStringLiteral("/dev/ttyS7"));
    Page->RS232ParamsFrame->SetSpeed(115200);
    Page->RS232ParamsFrame->SetInputCodePage(QStringLiteral("Windows 1250"));
    Page->RS232ParamsFrame->SetOutputCodePage(QStringLiteral("CP852"));
    EXPECT_EQ(
        Page->GetConfigString(),
        "PortName=/dev/ttyS7;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;ReadTimeout=10000;"
        "WriteTimeout=500;DetectionTimeout=500;CreateLog=1;LogFolderName=" +
            logs + ";DecreaseLogSize=1;ShowLogOnException=1;StorageFolderName=" + storage +
            ";CheckUpdates=1;InputCodePage=Windows 1250;OutputCodePage=CP852;");
    EXPECT_EQ(Form->GetConfigString(), Page->GetConfigString());

    // The TCP/IP frame's saved settings count, not what its edits show unsaved.
    Page->QLMRadioButtonTCPIP->setChecked(true);
    Page->TCPIPParamsFrame->SetAddress(QStringLiteral("192.0.2.5"));
    Page->TCPIPParamsFrame->SetPort(6001);
    Page->TCPIPParamsFrame->SetInputCodePage(QStringLiteral("ISO 8859-2"));
    Page->TCPIPParamsFrame->SetOutputCodePage(QStringLiteral("Mazovia"));
    Page->TCPIPParamsFrame->Save();
    Page->TCPIPParamsFrame->SetAddress(QStringLiteral("192.0.2.99"));
    EXPECT_EQ(Page->GetConfigString(),
              "PortName=TCP/IP;Host=192.0.2.5;Port=6001;ConnectionTimeout=5000;TCPIPTimeout=5000;"
              "TCPIPDetectionTimeout=500;CreateLog=1;LogFolderName=" +
                  logs + ";DecreaseLogSize=1;ShowLogOnException=1;StorageFolderName=" + storage +
                  ";CheckUpdates=1;InputCodePage=ISO 8859-2;OutputCodePage=Mazovia;");
}

TEST_F(MainPage, StartsDisconnectedWithoutPhotoModelOrDataButtons)
{
    EXPECT_FALSE(Page->QLMButtonConnect->isEnabled());
    EXPECT_TRUE(Page->QLMRadioButtonRS232->isChecked());
    EXPECT_EQ(Page->CommunicationMedia(), TCommunicationMedia::RS232);
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), -1);
    EXPECT_EQ(Page->ComboBoxDevice->count(), 5);
    EXPECT_EQ(Page->ComboBoxDevice->findText("CURLEW"), -1);
    EXPECT_FALSE(Page->ImageDevice->isVisible());
    EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "");
    for (TQLMButton *b : {Page->QLMButtonShowTextHeader, Page->QLMButtonShowGraphicLogo,
                          Page->QLMButtonShowGraphicFooter, Page->QLMButtonEditProgrammedData})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(Form->TopStatus->text(), rstrNotConnected);
    EXPECT_EQ(Page->GetDeviceName(), "");
}

// The page on the serial link to the pseudo-terminal at Path, as after a detection.
void UseDeviceOverPty(TMainForm &Form, const QString &Path)
{
    TMainFrame *page = Form.MainFrame;
    page->QLMRadioButtonRS232->setChecked(true);
    page->RS232ParamsFrame->SetPortSource([Path] { return QStringList{Path}; });
    page->RS232ParamsFrame->RefreshPorts();
    page->RS232ParamsFrame->SetPort(Path);
    page->RS232ParamsFrame->SetSpeed(115200);
    Form.SetConfigString(Form.GetConfigString());
}

// Runs one refresh the way the page does on a click, and tells what it raised.
TOutcome Refresh(TMainFrame *Page)
{
    try {
        Page->RefreshData();
    } catch (const Exception &e) {
        return {QString::fromLatin1(typeid(e).name()), e.Message()};
    }
    return {};
}

// The first position of each step's own command in the transcript comes after the one of the step before.
void ExpectTheStepsInOrder(const QList<QByteArray> &Commands)
{
    const QByteArray steps[] = {"1a", "23#s", "0;1^c", "3?EPAR", "0?if", "10;0;0^f", "^h"};
    qsizetype at = -1;
    for (const QByteArray &step : steps) {
        const qsizetype next = Commands.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step.constData() << " out of order";
        at = next;
    }
}

// The rows that show the emulator's device as it reports itself: not fiscal, with a NIP.
void ExpectTheEmulatorsDevice(TMainFrame *Page)
{
    EXPECT_EQ(Page->QLMParameterUniqueID->GetValueText(), "ABC12345678");
    EXPECT_EQ(Page->QLMParameterSerialID->GetValueText(), "SN123456");
    EXPECT_EQ(Page->QLMParameterMAC->GetValueText(), "00:1B:2C:3D:4E:5F");
    EXPECT_EQ(Page->QLMParameterTaxPayerID->GetValueText(), "5260250274");
    EXPECT_EQ(Page->QLMParameterFileNumber->GetValueText(), "EW12345");
    EXPECT_EQ(Page->QLMParameterDeviceMode->GetValueText(), rstrTrainingMode);
    for (TQLMLinkLabel *copy : {Page->QLMLabelCopyUniqueID, Page->QLMLabelCopySerialID, Page->QLMLabelCopyMAC,
                                Page->QLMLabelCopyTaxPayerID, Page->QLMLabelCopyFileNumber})
        EXPECT_TRUE(copy->isVisibleTo(Page)) << copy->objectName().toStdString();
}

TEST_F(MainPage, RefreshRunsTheEightStepsInOrderAndShowsTheDevice)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "EIDER II ONLINE";
        s.deviceVersion = "2.04";
        s.parameters = {{64, "1"}, {65, "0"}, {91, "1"}, {92, "2"}, {93, "3"}, {94, "0"}, {112, "-1"}};
        s.graphics[0] = "0010000800000000000000000000000000000000";
    });
    struct TReceiver : TCreatorPaperWidth {
        QList<int> Widths;
        void SetPaperWidth(int Value) override { Widths << Value; }
        int GetPaperWidth() const override { return Widths.isEmpty() ? 0 : Widths.last(); }
    } receiver;
    RegisterCreatorPaperWidth(&receiver);
    UseDeviceOverTCP(Emulator.tcpPort());
    Page->QLMButtonConnectClick(Page->QLMButtonConnect);

    ExpectTheStepsInOrder(Commands());
    // Steps 4, 5, 6 and 8 took the link again over the one connection of the refresh.
    EXPECT_EQ(Emulator.connectionsAccepted(), 1);

    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 0);
    EXPECT_TRUE(Page->ImageDevice->isVisible());
    EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "EIDER II ONLINE v. 2.04");
    EXPECT_EQ(Page->QLMParameterCommunication->GetValueText(),
              QStringLiteral("127.0.0.1 port %1 (kanał PC)").arg(Emulator.tcpPort()));
    ExpectTheEmulatorsDevice(Page);
    EXPECT_TRUE(Page->QLMButtonConnect->isEnabled());
    EXPECT_EQ(receiver.Widths, QList<int>{80});
    // PC1: the program's input takes the device's output code page (92), its output the input one (91).
    EXPECT_EQ(Page->TCPIPParamsFrame->GetInputCodePage(), "ISO 8859-2");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetOutputCodePage(), "Windows 1250");
    EXPECT_TRUE(Page->GetConfigString().contains("InputCodePage=ISO 8859-2;OutputCodePage=Windows 1250;"));
    EXPECT_EQ(Form->LabelDeviceName->text(), "EIDER II Online");
    // The logo is programmed, the footer (parameter 112 of -1) is not; the header is.
    EXPECT_TRUE(Page->QLMButtonShowGraphicLogo->isEnabled());
    EXPECT_FALSE(Page->QLMButtonShowGraphicFooter->isEnabled());
    UnregisterCreatorPaperWidth(&receiver);
}

// The same refresh over the serial link, on the emulator's pseudo-terminal.
TEST_F(MainPage, RefreshOverASerialPortShowsTheDevice)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "DUNLIN";
        s.parameters = {{64, "0"}, {91, "3"}, {92, "0"}};
    });
    const QString path = Emulator.ptyPath();
    ASSERT_FALSE(path.isEmpty());
    UseDeviceOverPty(*Form, path);
    Emulator.clearTranscript();
    Page->QLMButtonConnectClick(Page->QLMButtonConnect);
    ExpectTheStepsInOrder(Commands());
    ExpectTheEmulatorsDevice(Page);
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 2);
    EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "DUNLIN v. 1.00");
    EXPECT_EQ(Page->QLMParameterCommunication->GetValueText(), path + " (kanał PC)");
    EXPECT_EQ(Page->RS232ParamsFrame->GetInputCodePage(), "Mazovia");
    EXPECT_EQ(Page->RS232ParamsFrame->GetOutputCodePage(), "CP852");
    EXPECT_TRUE(Page->QLMButtonConnect->isEnabled());
}

TEST_F(MainPage, PC2TakesParameters93And94AndAMissingCodePageStaysAlone)
{
    Emulator.withState([](EmulatorState &s) {
        s.channel = "PC2";
        s.parameters = {{64, "0"}, {91, "1"}, {92, "2"}, {93, "3"}};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    Page->TCPIPParamsFrame->SetOutputCodePage(QStringLiteral("Windows 1250"));
    Page->TCPIPParamsFrame->Save();
    EXPECT_EQ(Refresh(Page).Class, "");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetInputCodePage(), "CP852");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetOutputCodePage(), "Windows 1250") << "94 was not reported";
    EXPECT_TRUE(Page->QLMParameterCommunication->GetValueText().endsWith(" (kanał PC2)"));

    // All four differ: the input takes 93, the output 94.
    Emulator.withState([](EmulatorState &s) {
        s.parameters = {{64, "0"}, {91, "1"}, {92, "2"}, {93, "3"}, {94, "0"}};
    });
    EXPECT_EQ(Refresh(Page).Class, "");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetInputCodePage(), "CP852");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetOutputCodePage(), "Mazovia");
}

// The steps that take the link again after the parameters speak the code pages the device reported: the
// header of step 8 is read in the code page of parameter 92 (PC1's input), not in the one saved before. The
// second refresh finds the line length known, so nothing else configures the link before the header read.
TEST_F(MainPage, TheStepsAfterTheParametersUseTheDevicesCodePages)
{
    Emulator.withState([](EmulatorState &s) {
        s.parameters = {{64, "0"}, {91, "1"}, {92, "3"}};
        s.headerLines = {"1/0/0/Sklep \xa5\r"}; // "ą" in CP852, "Ą" in Windows-1250
        s.headerFieldCounts = {1};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    Page->TCPIPParamsFrame->SetInputCodePage(QStringLiteral("Windows 1250"));
    Page->TCPIPParamsFrame->Save();
    ASSERT_EQ(Refresh(Page).Class, "");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetInputCodePage(), "CP852");
    EXPECT_TRUE(Page->Line[0]->text().contains(QStringLiteral("Sklep ą")))
        << Page->Line[0]->text().toStdString();

    Emulator.withState([](EmulatorState &s) {
        s.parameters = {{64, "0"}, {91, "1"}, {92, "0"}};
        s.headerLines = {"1/0/0/Sklep \x86\r"}; // "ą" in Mazovia, "ć" in CP852
    });
    ASSERT_EQ(Refresh(Page).Class, "");
    EXPECT_EQ(Page->TCPIPParamsFrame->GetInputCodePage(), "Mazovia");
    EXPECT_TRUE(Page->Line[0]->text().contains(QStringLiteral("Sklep ą")))
        << Page->Line[0]->text().toStdString();
}

TEST_F(MainPage, TheBackupIsWrittenOnceAndAPathInTheNameStaysInTheFolder)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "A/../B";
        s.parameters = {{64, "0"}, {65, "0"}};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    ASSERT_EQ(Refresh(Page).Class, "");
    const QString name = Form->GetParametersBackupFileName();
    EXPECT_FALSE(name.contains(u'/'));
    const QString backup = GetParametersFolder(false) + name;
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << backup.toStdString();
    const QByteArray first = file.readAll();
    file.close();
    EXPECT_TRUE(first.contains("64")) << first.left(200).constData();

    Emulator.withState([](EmulatorState &s) { s.parameters = {{64, "1"}, {65, "1"}}; });
    ASSERT_EQ(Refresh(Page).Class, "");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);
}

// One failing step per row: what the refresh raised, and whether it went on to the header.
TEST_F(MainPage, FailurePolicyOfTheSteps)
{
    struct TCase {
        const char *Step;
        EmulatorFault Fault;
        const char *Raised; // part of the class name; empty: nothing
        bool HeaderRead;
    };
    // An unanswered request of the readers raises the link's read error, which ends the refresh; the
    // optional reads of steps 4 and 5 go on without their data.
    const TCase cases[] = {
        {"1 status", EmulatorFault::silence("SUB"), "", true},
        {"2 device information", EmulatorFault::silence("23#s"), "ECanNotReadFromDevice", false},
        {"3 parameters", EmulatorFault::deviceError("0;1^c", 5), "ECanNotReadFromDevice", false},
        {"4 e-receipt settings", EmulatorFault::deviceError("3?EPAR", 5), "", true},
        {"5 network interfaces", EmulatorFault::deviceError("0?if", 5), "", true},
        {"6 graphic checksums", EmulatorFault::deviceError("10;0;0^f", 5), "ECanNotReadFromDevice", false},
        {"8 header", EmulatorFault::deviceError("^h", 5), "ECanNotReadFromDevice", true},
    };
    UseDeviceOverTCP(Emulator.tcpPort());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Step);
        Emulator.clearFaults();
        Emulator.addFault(c.Fault);
        Emulator.clearTranscript();
        const TOutcome outcome = Refresh(Page);
        if (*c.Raised)
            EXPECT_TRUE(outcome.Class.contains(QLatin1String(c.Raised)))
                << outcome.Class.toStdString() << ": " << outcome.Message.toStdString();
        else
            EXPECT_EQ(outcome.Class, "") << outcome.Message.toStdString();
        EXPECT_EQ(Commands().contains("^h"), c.HeaderRead);
        EXPECT_FALSE(Dialog().isVisible()) << "the progress display is closed";
    }
}

// ---- What the page shows of the records ----

TEST_F(MainPage, ModeAndCategoryFollowTheNIP)
{
    struct TCase {
        const char *What;
        TTrybDzialania Mode;
        const char *NIP;
        QString Text;
        TQLMColorType Color;
        QString Category;
    };
    const TCase cases[] = {
        {"non-fiscal with a NIP", TTrybDzialania::TrybNiefiskalny, "5250001009", rstrTrainingMode,
         QLMOrangeOrOrange, rstrStandardDevice},
        {"non-fiscal without one", TTrybDzialania::TrybNiefiskalny, "", rstrNonFiscalMode, QLMRedOrRed, ""},
        {"fiscal", TTrybDzialania::TrybFiskalny, "5250001009", rstrFiscalMode, QLMGreenOrGreen,
         rstrStandardDevice},
        {"read only", TTrybDzialania::TrybFiskalnyZamkniety, "", rstrReadOnlyMode, QLMWhiteOrWhite, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TDeviceInfo *info = Form->GetDeviceInfo();
        info->SetTrybDzialania(c.Mode);
        info->SetNumerNIP(QString::fromLatin1(c.NIP));
        info->SetPrzeznaczenie(TPrzeznaczenie::Ogolne);
        Page->DisplayDeviceInfo();
        EXPECT_EQ(Page->QLMParameterDeviceMode->GetValueText(), c.Text);
        EXPECT_EQ(Page->QLMParameterDeviceMode->ValueColor(), QLMColorTypeColors(c.Color).LabelText.value());
        EXPECT_EQ(Page->QLMParameterDeviceCategory->GetValueText(), c.Category);
        EXPECT_EQ(Page->QLMLabelCopyTaxPayerID->isVisibleTo(Page), *c.NIP != 0);
    }
}

TEST_F(MainPage, DaysToTheInspectionAndTheClockMark)
{
    struct TCase {
        int Days;
        QString Text; // before the date
        TQLMColorType Color;
    };
    const TCase cases[] = {
        {1, "1 dzień", QLMWhiteOrBlue},   {0, "0 dni", QLMOrangeOrRed}, {-3, "-3 dni", QLMOrangeOrRed},
        {730, "730 dni", QLMWhiteOrBlue}, {731, "", QLMWhiteOrBlue},
    };
    TDeviceInfo *info = Form->GetDeviceInfo();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Days);
        const QDate date = QDate::currentDate().addDays(c.Days);
        info->SetDataPrzegladu(TConverter::DateTimeOf(date));
        Page->DisplayDeviceInfo();
        const QString expected =
            c.Text.isEmpty() ? QString() : c.Text + date.toString(QStringLiteral(" (yyyy-MM-dd)"));
        EXPECT_EQ(Page->QLMParameterDaysToInspection->GetValueText(), expected);
        EXPECT_EQ(Page->QLMParameterDaysToInspection->ValueColor(),
                  QLMColorTypeColors(c.Color).LabelText.value());
    }
    info->SetDataPrzegladu(QDateTime());
    Page->DisplayDeviceInfo();
    EXPECT_EQ(Page->QLMParameterDaysToInspection->GetValueText(), "");

    const QDateTime now = TConverter::DateTimeOf(QDate::currentDate(), QTime::currentTime());
    for (const auto &[minutes, marked] : {std::pair{121, true}, {-121, true}, {120, false}, {-120, false}}) {
        SCOPED_TRACE(minutes);
        info->SetDataICzas(now.addSecs(minutes * 60));
        Page->DisplayDeviceInfo();
        EXPECT_EQ(Page->QLMParameterDeviceDateTime->Alerted(), marked);
    }
}

TEST_F(MainPage, EReceiptRowAndBadge)
{
    struct TCase {
        int Create, Send;
        QString Text;
        bool Badge, ShowSettings;
    };
    const TCase cases[] = {
        {1, 1, "TAK", true, true},
        {1, 0, "NIE", true, false},
        {-2, -2, "NIEDOSTĘPNY", false, false},
        {-1, -1, "", false, false},
    };
    TDeviceInfo *info = Form->GetDeviceInfo();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        info->SetZezwalajNaTworzenieEDokumentow(c.Create);
        info->SetZezwalajNaWysylanieEDokumentow(c.Send);
        Page->DisplayDeviceInfo();
        EXPECT_EQ(Page->QLMParameterEReceiptIsActive->GetValueText(), c.Text);
        EXPECT_EQ(Page->RectangleEReceiptBackground->isVisibleTo(Page), c.Badge);
        if (c.Badge) {
            EXPECT_EQ(Page->QLMLabelEReceiptShowSettings->isVisibleTo(Page), c.ShowSettings);
            EXPECT_EQ(Page->QLMLabelEReceiptActivate->isVisibleTo(Page), !c.ShowSettings);
        }
    }
    // Without "TAK" the badge opens the portal.
    QStringList opened;
    Page->SetUrlOpener([&](const QString &url) { opened << url; });
    info->SetZezwalajNaWysylanieEDokumentow(0);
    info->SetZezwalajNaTworzenieEDokumentow(1);
    Page->DisplayDeviceInfo();
    Page->RectangleEReceiptBackgroundClick();
    EXPECT_EQ(opened, QStringList{"https://" + MainPageAddresses().EReceiptPortal});
}

TEST_F(MainPage, ModelWordsSelectTheComboAndAnUnknownNameKeepsIt)
{
    TDeviceInfo *info = Form->GetDeviceInfo();
    info->SetNazwaUrzadzenia("eider ii online");
    Page->DisplayDeviceInfo();
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 0);
    info->SetNazwaUrzadzenia("SKUA Online");
    Page->DisplayDeviceInfo();
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 4);
    EXPECT_TRUE(Page->ImageDevice->isVisibleTo(Page));
    info->SetNazwaUrzadzenia("KESTREL");
    Page->DisplayDeviceInfo();
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 4);
    EXPECT_TRUE(Page->ImageDevice->isVisibleTo(Page));
    EXPECT_FALSE(Page->ImageDevice->pixmap().isNull());
}

// ---- Update check ----

class MainPageOnline : public MainPage {
protected:
    void SetUp() override
    {
        MainPage::SetUp();
        Saved = OnlineSettings();
        Server.TrustInThisProcess();
        OnlineSettings().DeviceServicesPrimaryURL = Server.BaseUrl();
        OnlineSettings().DeviceServicesFallbackURL = Server.BaseUrl();
        OnlineSettings().TransferTimeout = 5000;
        SetReachabilityTest([](const QString &, quint16) { return true; });
        UseDeviceOverTCP(Emulator.tcpPort());
    }
    void TearDown() override
    {
        SetReachabilityTest(nullptr);
        OnlineSettings() = Saved;
        MainPage::TearDown();
    }
    int Lookups() const
    {
        int n = 0;
        for (const THttpRequestRecord &r : Server.Requests())
            n += r.Path.contains("/deviceServices/") ? 1 : 0;
        return n;
    }
    TOnlineSettings Saved;
    THttpTestServer Server;
};

TEST_F(MainPageOnline, OneLookupPerDeviceAndRefreshLooksAgain)
{
    Server.SetJson("/ServicesForHalvor/api/v1/deviceServices/ABC12345678",
                   R"({"uid":"ABC12345678","statusType3":2})");
    Page->QLMButtonConnectClick(nullptr);
    EXPECT_EQ(Lookups(), 1);
    EXPECT_TRUE(Page->RectangleDeviceUpdatesBackground->isVisibleTo(Page));
    EXPECT_EQ(Page->QLMLabelDeviceUpdates1->text(), rstrDeviceUpdateAvailable);
    EXPECT_EQ(Page->QLMLabelDeviceUpdates2->text(), rstrContactService);
    Page->QLMButtonConnectClick(nullptr);
    EXPECT_EQ(Lookups(), 1) << "the same device is not looked up again";
    Page->QLMButtonConnectClick(Page->QLMButtonConnect);
    EXPECT_EQ(Lookups(), 2) << "ODŚWIEŻ looks up again";
}

TEST_F(MainPageOnline, AFailingServiceStillReadsTheHeaderThenReportsIt)
{
    Server.SetJson("/ServicesForHalvor/api/v1/deviceServices/ABC12345678", "{}", 503);
    Emulator.clearTranscript();
    try {
        Page->QLMButtonConnectClick(Page->QLMButtonConnect);
        ADD_FAILURE() << "no exception";
    } catch (const EServerNotAvailable &) {
    }
    EXPECT_TRUE(Commands().contains("^h"));
    EXPECT_TRUE(Page->QLMButtonConnect->isEnabled());
    EXPECT_FALSE(Page->RectangleDeviceUpdatesBackground->isVisibleTo(Page));
}

TEST_F(MainPageOnline, TestDevicesGetTheGreyBadgeAndZIsNeverLookedUp)
{
    TDeviceInfo *info = Form->GetDeviceInfo();
    info->SetNumerUnikatowy("ZXY00000001");
    Page->CheckDeviceUpdates(info->NumerUnikatowy());
    EXPECT_EQ(Lookups(), 0);
    EXPECT_EQ(Page->QLMLabelDeviceUpdates->text(), rstrThisIsTestDevice);
    EXPECT_TRUE(Page->RectangleDeviceUpdatesBackground->isVisibleTo(Page));
    Page->RectangleDeviceUpdatesBackgroundClick();
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrThisIsTestDeviceOnly);
    Dialog().CloseDialog();

    Server.SetJson("/ServicesForHalvor/api/v1/deviceServices/WXY00000001",
                   R"({"uid":"WXY00000001","statusType3":1})");
    info->SetNumerUnikatowy("WXY00000001");
    Page->CheckDeviceUpdates(info->NumerUnikatowy());
    EXPECT_EQ(Lookups(), 1);
    EXPECT_EQ(Page->QLMLabelDeviceUpdates->text(), rstrThisIsTestDevice);
}

// ---- Service inspection ----

TEST_F(MainPage, AnEmptyServicemanIsRefusedWithoutAnyExchange)
{
    UseDeviceOverTCP(Emulator.tcpPort());
    Emulator.clearTranscript();
    Page->OnSelectServicemanID(QString());
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrServicemanIDCanNotBeEmpty);
    EXPECT_TRUE(Commands().isEmpty());
}

// A silent device and a connection that drops: the failed registration is shown with the link's own
// message after the writer's.
TEST_F(MainPage, ALostLinkDuringTheInspectionIsShownAsAFailedRegistration)
{
    const std::pair<const char *, EmulatorFault> cases[] = {
        {"silent device", EmulatorFault::silence("*")},
        {"connection dropped", EmulatorFault::dropMidAnswer("*", 0, 1)},
    };
    UseDeviceOverTCP(Emulator.tcpPort());
    for (const auto &[what, fault] : cases) {
        SCOPED_TRACE(what);
        Emulator.clearFaults();
        Emulator.addFault(fault);
        Page->OnSelectServicemanID(QStringLiteral("SRV-01"));
        EXPECT_TRUE(Dialog().isVisible());
        const QString details = Dialog().QLMLabelDialogDetails->text();
        EXPECT_TRUE(details.startsWith(rstrCanNotRegisterServiceInspection)) << details.toStdString();
        EXPECT_GT(details.size(), rstrCanNotRegisterServiceInspection.size() + 2) << "the link's message";
        EXPECT_FALSE(PC1Communication->IsOpen());
        Dialog().CloseDialog();
    }
    Emulator.withState([](EmulatorState &s) { EXPECT_FALSE(s.values.contains("inspection.registered")); });
}

// The registration the device takes, and the one it refuses with its error: what the writer reports.
TEST_F(MainPage, TheInspectionIsRegisteredOrTheDeviceRefusalIsShown)
{
    UseDeviceOverTCP(Emulator.tcpPort());
    Page->OnSelectServicemanID(QStringLiteral("SRV-01"));
    EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrServiceInspectionDataSent);
    QByteArray registered;
    Emulator.withState([&](EmulatorState &s) { registered = s.values.value("inspection.registered"); });
    EXPECT_TRUE(registered.startsWith("SRV-01")) << registered.constData();
    Dialog().CloseDialog();

    Emulator.withState([](EmulatorState &s) { s.values.remove("inspection.registered"); });
    Emulator.addFault(EmulatorFault::deviceError("2$oSRV", 3));
    Page->OnSelectServicemanID(QStringLiteral("SRV-02"));
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_NE(Dialog().QLMLabelDialogText->text(), rstrServiceInspectionDataSent);
    EXPECT_TRUE(Dialog().QLMLabelDialogDetails->text().startsWith(rstrCanNotRegisterServiceInspection))
        << Dialog().QLMLabelDialogDetails->text().toStdString();
    EXPECT_GT(Dialog().QLMLabelDialogDetails->text().size(), rstrCanNotRegisterServiceInspection.size() + 2)
        << "the device's error is told";
    Emulator.withState([](EmulatorState &s) { EXPECT_FALSE(s.values.contains("inspection.registered")); });
}

// ---- Link log ----

// The parameter read of the refresh logs the secret values masked; the backup keeps them.
TEST_F(MainPage, TheLinkLogOfTheParameterReadMasksSecretValues)
{
    const QByteArray pin = "7319PINQ";
    Emulator.withState([&](EmulatorState &s) {
        s.parameters = {{64, "0"}, {65, "0"}, {152, pin}, {153, "VISIBLE42"}};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    ASSERT_EQ(Refresh(Page).Class, "");
    ASSERT_TRUE(Commands().contains("0;1^c"));

    QFile backup(GetParametersFolder(false) + Form->GetParametersBackupFileName());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly)) << backup.fileName().toStdString();
    EXPECT_TRUE(backup.readAll().contains(pin));

    const QDir logs(GetLogsFolder(false));
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << logs.path().toStdString();
    // The log is written in UTF-16, little-endian.
    QString all;
    for (const QString &name : files) {
        QFile file(logs.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        all += QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
    }
    EXPECT_TRUE(all.contains(QLatin1String("VISIBLE42"))) << "the log holds the parameter answer";
    EXPECT_FALSE(all.contains(QLatin1String(pin)));
}

// ---- Screenshots ----

TEST_F(MainPage, ScreenshotsOfThePageWithADeviceInBothThemes)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "EIDER II Online";
        s.deviceVersion = "2.04";
        s.parameters = {{64, "1"}, {65, "0"}};
        s.graphics[0] = "0010000800000000000000000000000000000000";
    });
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(int(theme));
        Form.reset();
        MakeForm(theme);
        Page = Form->MainFrame;
        UseDeviceOverTCP(Emulator.tcpPort());
        Page->QLMButtonConnectClick(Page->QLMButtonConnect);
        QApplication::processEvents();
        EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "EIDER II Online v. 2.04");
        const QImage shot = Form->grab().toImage();
        EXPECT_TRUE(shot.save(testsupport::outputDir("screens") + "/main-page-" +
                              (theme == QLMBright ? "bright" : "dark") + ".png"));
    }
}

// ---- Lost connection ----

TEST_F(MainPage, ALinkDroppedAtTheParametersEndsTheRefreshAndThePageKeepsWhatItShowed)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "VIREO Online";
        s.parameters = {{64, "0"}};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    ASSERT_EQ(Refresh(Page).Class, "");
    Emulator.addFault(EmulatorFault::dropMidAnswer("0;1^c", 3, 1));
    Emulator.clearTranscript();
    const TOutcome outcome = Refresh(Page);
    // The read failed because the device closed the connection: the failure says so by its class.
    EXPECT_TRUE(outcome.Class.contains("EReadOnLostLink")) << outcome.Class.toStdString();
    EXPECT_FALSE(Commands().contains("^h"));
    EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "VIREO Online v. 1.00");
    EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 3);
    EXPECT_FALSE(Dialog().isVisible());
    // The next refresh opens the link anew and runs to its end.
    EXPECT_EQ(Refresh(Page).Class, "");
    EXPECT_TRUE(Commands().contains("^h"));
}

// Over the serial link: the device goes away right after its answer to the device information, and the
// refresh tells the technician to detect it again.
TEST_F(MainPage, ADeviceGoneFromTheSerialPortAfterItsInformationAsksForANewDetection)
{
    ASSERT_FALSE(Emulator.ptyPath().isEmpty());
    Emulator.withState([](EmulatorState &s) { s.parameters = {{64, "0"}}; });
    const QString path = Emulator.ptyPath();
    Page->RS232ParamsFrame->SetPortSource([path] { return QStringList{path}; });
    Page->RS232ParamsFrame->RefreshPorts();
    Page->RS232ParamsFrame->SetPort(path);
    Page->RS232ParamsFrame->SetSpeed(115200);
    Form->SetConfigString(Form->GetConfigString());
    ASSERT_EQ(Refresh(Page).Class, "") << "the serial link works";

    Emulator.addFault(EmulatorFault::dropMidAnswer("0?NA", 1 << 20, 1));
    Emulator.clearTranscript();
    const TOutcome outcome = Refresh(Page);
    EXPECT_TRUE(outcome.Class.contains("ELinkLost")) << outcome.Class.toStdString();
    EXPECT_EQ(outcome.Message, "Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie.");
    // The last request of the device information was answered in full; the parameters were never asked.
    EXPECT_TRUE(Commands().contains("0?NA"));
    EXPECT_FALSE(Commands().contains("0;1^c"));
    EXPECT_FALSE(Commands().contains("^h"));
    EXPECT_FALSE(Dialog().isVisible());
}

// ---- Inside a refresh ----

// Runs its work at the first call while armed: a test's action at one point inside a refresh.
struct TRefreshHook {
    std::function<void()> Work;
    void operator()()
    {
        if (auto work = std::exchange(Work, nullptr))
            work();
    }
};

// Calls the hook between the answer of step 2 and step 3: the device information is on the page, and its
// model word sends the bottom-bar record.
void HookAfterDeviceInformation(TMainFrame *Page, TRefreshHook &Hook)
{
    Page->SetOnUpdateStatus([&Hook](QObject *, const TBottomBarData &) { Hook(); });
}

// Calls the hook among the follow-ups of step 3, before step 4 takes the link again.
struct THookAfterParameters : TCreatorPaperWidth {
    explicit THookAfterParameters(TRefreshHook &AHook) : Hook(AHook) { RegisterCreatorPaperWidth(this); }
    ~THookAfterParameters() override { UnregisterCreatorPaperWidth(this); }
    void SetPaperWidth(int) override { Hook(); }
    int GetPaperWidth() const override { return 57; }
    TRefreshHook &Hook;
};

// The close button of the progress display asks the running operation to stop; the refresh does not look at
// that request: the display stays and every step runs.
TEST_F(MainPage, TheProgressDisplaysCloseButtonChangesNothing)
{
    Emulator.withState([](EmulatorState &s) {
        s.deviceName = "VIREO Online";
        s.parameters = {{64, "0"}};
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    int clicks = 0;
    bool shownAfterClick = false;
    TRefreshHook hook;
    HookAfterDeviceInformation(Page, hook);
    hook.Work = [&] {
        ASSERT_TRUE(Dialog().ShowsProgress());
        QTest::mouseClick(Dialog().QLMButtonCloseDialog, Qt::LeftButton);
        ++clicks;
        shownAfterClick = Dialog().ShowsProgress();
    };
    Emulator.clearTranscript();
    EXPECT_NO_THROW(Page->QLMButtonConnectClick(Page->QLMButtonConnect));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(shownAfterClick);
    const QList<QByteArray> commands = Commands();
    for (const QByteArray step : {"0;1^c", "3?EPAR", "0?if", "10;0;0^f", "^h"})
        EXPECT_TRUE(commands.contains(step)) << step.constData();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(Page->QLMButtonConnect->isEnabled());
    EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), "VIREO Online v. 1.00");
}

// The device pulled away in the middle of a refresh, over either link, and the link's I/O thread has seen it
// go. After the device information, step 3's request meets the lost link: on a serial port the clearing of
// its buffers fails, which asks for a new detection; over TCP/IP nothing clears the connection, and the
// request's read fails. After the parameters, step 4 (which ignores its failures) and step 5 take the link
// again and open it anew, which the vanished port or the closed TCP port refuses. The page keeps what it
// showed, and the link is given back closed.
TEST_F(MainPage, ADevicePulledAwayDuringTheRefresh)
{
    enum TPoint { AfterDeviceInformation, AfterParameters };
    struct TCase {
        const char *What;
        bool Serial;
        TPoint Point;
        const char *Raised;
        QString Message; // empty: not compared
        QByteArray LastAsked, NotAsked;
    };
    const TCase cases[] = {
        {"pty, after step 2", true, AfterDeviceInformation, "ELinkLost", rstrLinkLost, "0?NA", "0;1^c"},
        {"TCP, after step 2", false, AfterDeviceInformation, "ECanNotReadFromDevice", "", "0?NA", "0;1^c"},
        {"pty, after step 3", true, AfterParameters, "ECanNotOpenCOMPort", "", "0;1^c", "3?EPAR"},
        {"TCP, after step 3", false, AfterParameters, "ETCPIPConnectError", "", "0;1^c", "3?EPAR"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        auto device = std::make_unique<DeviceEmulator>(c.Serial ? linktest::ptyOnly() : linktest::tcpOnly());
        device->withState([](EmulatorState &s) {
            s.deviceName = "VIREO Online";
            s.parameters = {{64, "0"}};
        });
        const QString path = device->ptyPath();
        if (c.Serial)
            UseDeviceOverPty(*Form, path);
        else
            UseDeviceOverTCP(device->tcpPort());
        ASSERT_EQ(Refresh(Page).Class, "") << "the device answers before it is pulled";
        const QString shown[] = {Page->QLMParameterPrinter->GetValueText(),
                                 Page->QLMParameterUniqueID->GetValueText(),
                                 Page->QLMParameterCommunication->GetValueText()};
        // Held open, the pseudo-terminal's number cannot go to another program's terminal meanwhile.
        const int held =
            c.Serial ? ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
        ASSERT_TRUE(!c.Serial || held >= 0);

        TRefreshHook hook;
        std::optional<THookAfterParameters> afterParameters;
        if (c.Point == AfterDeviceInformation)
            HookAfterDeviceInformation(Page, hook);
        else
            afterParameters.emplace(hook);
        QList<QByteArray> asked;
        hook.Work = [&] {
            device->waitForIdle();
            asked = device->requestKeys();
            device->clearTranscript();
            device.reset();
            for (int i = 0; i < 1000 && !PC1Communication->IsLost(); ++i)
                QThread::msleep(5);
            ASSERT_TRUE(PC1Communication->IsLost());
        };
        device->clearTranscript();
        const TOutcome outcome = Refresh(Page);
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(device, nullptr) << "the hook ran";
        EXPECT_TRUE(outcome.Class.contains(QLatin1String(c.Raised)))
            << outcome.Class.toStdString() << ": " << outcome.Message.toStdString();
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(outcome.Message, c.Message);
        }
        EXPECT_TRUE(asked.contains(c.LastAsked));
        EXPECT_FALSE(asked.contains(c.NotAsked));
        EXPECT_EQ(Page->QLMParameterPrinter->GetValueText(), shown[0]);
        EXPECT_EQ(Page->QLMParameterUniqueID->GetValueText(), shown[1]);
        EXPECT_EQ(Page->QLMParameterCommunication->GetValueText(), shown[2]);
        EXPECT_EQ(Page->ComboBoxDevice->currentIndex(), 3);
        EXPECT_FALSE(Dialog().isVisible());
        EXPECT_FALSE(PC1Communication->IsOpen());
        Page->SetOnUpdateStatus(nullptr);
    }
}

// ---- Graphic pop-ups ----

// The logo is graphic 0; the footer is the graphic that the device's parameter 112 names, read from the
// device when the button is pressed. A footer the device has not defined (-1) is told, and no pop-up opens.
TEST_F(MainPage, GraphicPopupsAndAnUndefinedFooter)
{
    struct TCase {
        const char *What;
        bool Logo;
        QByteArray Footer; // parameter 112
        bool Popup;
        QString Caption;
        QByteArray Read; // the graphic read asked for; empty: none
    };
    const TCase cases[] = {
        {"logo", true, "-1", true, rstrGraphicHeaderPopupCaption, "11;0;0^f"},
        {"footer 2", false, "2", true, rstrGraphicFooterPopupCaption, "11;0;2^f"},
        {"undefined footer", false, "-1", false, "", ""},
    };
    Emulator.withState([](EmulatorState &s) {
        s.graphics[0] = "0010000800000000000000000000000000000000";
        s.graphics[2] = "00080008FF00FF00FF00FF00";
    });
    UseDeviceOverTCP(Emulator.tcpPort());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        Emulator.withState([&c](EmulatorState &s) { s.parameters = {{64, "0"}, {112, c.Footer}}; });
        Emulator.clearTranscript();
        Page->QLMButtonShowGraphicClick(c.Logo ? Page->QLMButtonShowGraphicLogo
                                               : Page->QLMButtonShowGraphicFooter);
        EXPECT_EQ(Page->GraphicPopup->isVisibleTo(Page), c.Popup);
        EXPECT_EQ(Page->PopupsBackgroundFog->isVisibleTo(Page), c.Popup);
        const QList<QByteArray> commands = Commands();
        bool graphicRead = false;
        for (const QByteArray &command : commands)
            graphicRead |= command.startsWith("11;0;");
        if (c.Popup) {
            EXPECT_EQ(Page->GraphicPopupCaption->text(), c.Caption);
            EXPECT_TRUE(commands.contains(c.Read)) << commands.join(' ').constData();
            EXPECT_FALSE(Page->Image->pixmap().isNull());
            EXPECT_EQ(Page->QLMLabelProgress->text(), "");
            EXPECT_FALSE(Page->QLMGraphicProgressBar->isVisibleTo(Page));
            Page->ClosePopupClick(Page->GraphicPopup->findChild<QWidget *>("CloseGraphicPopup"));
            EXPECT_FALSE(Page->GraphicPopup->isVisibleTo(Page));
            EXPECT_FALSE(Page->PopupsBackgroundFog->isVisibleTo(Page));
        } else {
            EXPECT_EQ(Dialog().QLMLabelDialogText->text(), rstrGraphicFooterNotDefined);
            EXPECT_FALSE(graphicRead) << commands.join(' ').constData();
            Dialog().CloseDialog();
        }
    }
}
