// The main window: start-up, keyboard, closing, status rows, the exception handler and the busy guard.
#include "test_MainFormFixture.h"

#include "Common.IniFile.h"
#include "Communication.Config.Utils.h"
#include "DeviceEmulator.h"
#include "Form.Main.Application.h"
#include "Form.Main.Busy.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

using MainWindow = MainFormTest;

// The constructor does the work checked here: by the time MakeForm returns, the global MainForm
// points at the new window, the labels are filled and the demo files are on disk, so no event
// needs processing before the checks.
TEST_F(MainWindow, StartUpFillsTheAboutBoxAndWritesTheDemoFiles)
{
    TMainForm &form = MakeForm();
    EXPECT_EQ(MainForm, &form);
    EXPECT_EQ(form.windowTitle(), "HALVOR 2");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.MainTabControl->count(), 9);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain);
    EXPECT_FALSE(form.QLMPanelAbout->isVisible());
    EXPECT_FALSE(form.QLMPanelDialog->isVisible());
    EXPECT_EQ(form.VersionLabel->Text(), "Wersja: " + GetAppVersion());
    EXPECT_TRUE(form.CRC32Label->Text().contains(QRegularExpression("^Suma kontrolna: [0-9A-F]{8}$")))
        << form.CRC32Label->Text().toStdString();
    EXPECT_FALSE(form.OS->Text().isEmpty());

    const QString demo = GetTrainingDataFolder(false);
    for (const char *end : {"57_kreator.txt", "57_kreator.png", "80_kreator.txt", "80_kreator.png"}) {
        const QString file = demo + QString::fromUtf8("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_") +
                             QString::fromLatin1(end);
        EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
    }
    // Each demo data file names the picture written beside it, with the platform's own path.
    for (const char *width : {"57", "80"}) {
        const QString name = demo + QString::fromUtf8("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_") +
                             QString::fromLatin1(width) + "_kreator";
        // The data file is read back through TIniFile with an empty default, so a missing section
        // or key fails the comparison instead of passing unnoticed. The stored path uses native
        // separators, while the name built here may use Qt's forward slashes, hence the
        // conversion.
        TIniFile data(name + ".txt");
        EXPECT_EQ(data.ReadString("GraphicLogoFrame", "GraphicLogo", ""),
                  QDir::toNativeSeparators(name + ".png"));
        EXPECT_TRUE(QFileInfo::exists(data.ReadString("GraphicLogoFrame", "GraphicLogo", "")));
        EXPECT_EQ(data.ReadString("HeaderDataFrame", "EditTaxPayerName", ""),
                  QString::fromUtf8("ORBA SPÓŁKA AKCYJNA"));
    }
    EXPECT_TRUE(QDir(GetParametersFolder(false)).exists());
    EXPECT_TRUE(QDir(GetFiscalizationDataFolder(false)).exists());
    // The update check is off in this fixture: the timer stays disarmed.
    EXPECT_FALSE(form.CheckUpdatesTimer->isActive());
}

TEST_F(MainWindow, AnExistingDemoFileIsKept)
{
    // The file has to exist before MakeForm, because constructing the window is what writes the
    // demo files. The text is not valid demo data, so any overwrite would show in the comparison.
    const QString file = GetTrainingDataFolder(true) +
                         QString::fromUtf8("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_57_kreator.txt");
    testsupport::writeFile(file, "moje dane");
    MakeForm();
    EXPECT_EQ(testsupport::readFile(file), "moje dane");
}

TEST_F(MainWindow, TheUpdateCheckStartsOnceWhenSwitchedOn)
{
    // The settings are stored before the window is built directly, because the constructor decides
    // from them whether to arm the timer. The callback may be set afterwards: the timer can fire
    // only once events are processed, which first happens in qWait.
    Settings->SetTheme(QLMBright);
    Settings->SetCheckUpdates(true);
    Form = std::make_unique<TMainForm>();
    int checks = 0;
    Form->SetOnCheckUpdates([&] { ++checks; });
    EXPECT_TRUE(Form->CheckUpdatesTimer->isActive());
    QTest::qWait(400);
    // One call and a stopped timer together show a single shot. A repeating timer would still be
    // active here even if it had fired only once so far.
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(Form->CheckUpdatesTimer->isActive());
}

// Each stage leaves one more thing closed, so the next Esc reaches the layer below it. The order
// matters: the about box goes without the dialog appearing, and the closing question comes up only
// when neither panel is open and the main page is current.
TEST_F(MainWindow, EscClosesTheTopmostThingFirst)
{
    TMainForm &form = MakeForm();
    // 1. The about box.
    form.QLMButtonAboutClick();
    ASSERT_TRUE(form.QLMPanelAbout->isVisible());
    EXPECT_TRUE(form.PopupsBackgroundFog->isVisible());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form.QLMPanelAbout->isVisible());
    EXPECT_FALSE(form.PopupsBackgroundFog->isVisible());
    EXPECT_FALSE(Dialog().isVisible());

    // 2. The dialog panel.
    ShowInfo("x");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());

    // 3. On the main page: the closing question.
    Press(Qt::Key_Escape);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), "Czy rzeczywiście chcesz zamknąć program?");
    Press(Qt::Key_Escape); // answers nothing
    EXPECT_TRUE(form.isVisible());

    // 4. On any other page: back to the main page.
    form.QLMButtonApplicationSettingsClick();
    // Off the main page the caption bar's close button turns into a return button, and Esc follows
    // the same meaning. The last check of this stage makes sure that going back does not also
    // bring up the closing question.
    ASSERT_EQ(form.MainTabControl->currentWidget(), form.TabItemSettings);
    EXPECT_EQ(form.CaptionBar->SysButtonClose()->ButtonType(), TQLMSysButtonType::ReturnToMainForm);
    EXPECT_FALSE(form.QLMButtonAbout->isVisible());
    Press(Qt::Key_Escape);
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain);
    EXPECT_EQ(form.CaptionBar->SysButtonClose()->ButtonType(), TQLMSysButtonType::Close);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(MainWindow, TheClosingQuestionNamesWhatIsUnsaved)
{
    const struct {
        bool Parameters;
        bool Creator;
        QString Details;
    } cases[] = {
        {false, false, ""},
        {true, false, "Parametry pracy drukarki nie zostały zapisane do pliku i zostaną utracone."},
        {true, true,
         "Parametry pracy drukarki nie zostały zapisane do pliku i zostaną utracone.\r\n"
         "Dane kreatora fiskalizacji nie zostały zapisane do pliku i zostaną utracone."},
    };
    TMainForm &form = MakeForm();
    for (const auto &c : cases) {
        // Both callbacks are replaced before each TryToClose, since the notes are put together
        // from their answers when the question is asked. With both true, the printer parameters
        // come first and the creator data second.
        form.SetParametersNotSavedYet([&] { return c.Parameters; });
        form.SetCreatorDataNotSavedYet([&] { return c.Creator; });
        // TryToClose returns while the question is still open; the answer arrives later through a
        // button handler. That is why the panel can be inspected here, and why each round answers
        // No, which keeps the window and clears the panel for the next case.
        form.TryToClose();
        // The notes are wrapped to the panel's width; their words and order stay.
        EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text().simplified(), c.Details.simplified());
        EXPECT_EQ(Dialog().QLMLabelDialogDetails->isVisible(), !c.Details.isEmpty());
        Dialog().QLMButtonDialogNoClick();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(Dialog().isVisible());
    }
}

TEST_F(MainWindow, YesClosesOnceAndStoresTheWindowState)
{
    TMainForm &form = MakeForm();
    form.showMaximized();
    // Lets the window system deliver the change to maximized before closing, as the state is
    // stored while the window closes.
    QApplication::processEvents();
    form.TryToClose();
    // Return stands for Yes in the closing question, so this closes the window and stores its
    // state in one go.
    Press(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Settings->WindowState(), wsMaximized);
    // A second Yes has nothing left to run.
    Dialog().QLMButtonDialogYesClick();
    EXPECT_EQ(Settings->WindowState(), wsMaximized);
}

TEST_F(MainWindow, ExceptionsOfHandlersReachTheDialogPanel)
{
    TMainForm &form = MakeForm();
    std::function<void()> thrower;
    auto *button = new TQLMButton(form.TabItemMain);
    button->setGeometry(10, 10, 100, 30);
    button->show();
    // The slot calls whatever thrower holds at the moment of the click, so one button serves all
    // the cases and the loop only swaps the function.
    QObject::connect(button, &QAbstractButton::clicked, [&] { thrower(); });

    // The table goes from the program's own exception types through the base class and
    // std::exception to a plain int. A lost link gets a fixed sentence instead of its own text,
    // the next three show their own message, and the int, which carries no text, gets the general
    // one.
    const struct {
        const char *Name;
        std::function<void()> Throw;
        QString Details;
    } cases[] = {
        {"lost link", [] { throw ELinkLost(QStringLiteral("PurgeComm")); },
         "Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie."},
        {"port open",
         [] { throw ECanNotOpenCOMPort(QStringLiteral("Nie można otworzyć portu /dev/ttyUSB0")); },
         "Nie można otworzyć portu /dev/ttyUSB0"},
        {"base class", [] { throw Exception(QStringLiteral("Błąd ogólny")); }, "Błąd ogólny"},
        {"std", [] { throw std::runtime_error("std failure"); }, "std failure"},
        {"other", [] { throw 42; }, "Wystąpił nieznany błąd programu."},
    };
    for (const auto &c : cases) {
        thrower = c.Throw;
        // The same delivery the application object gives every event.
        const bool delivered = DeliverGuarded([&] {
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        });
        // The guarded function itself returns true, so false can only mean that an exception was
        // caught on the way out. The message is then expected in the details label, with the main
        // text hidden.
        EXPECT_FALSE(delivered) << c.Name;
        ASSERT_TRUE(Dialog().isVisible()) << c.Name;
        EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(), "BŁĄD!");
        EXPECT_FALSE(Dialog().QLMLabelDialogText->isVisible()) << c.Name;
        EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text(), c.Details) << c.Name;
        EXPECT_TRUE(Dialog().QLMButtonDialogOK->isVisible());
        // Closing the panel here makes the visibility check of the next case prove a new display
        // and not a leftover one.
        Press(Qt::Key_Return);
        EXPECT_FALSE(Dialog().isVisible());
    }
    // The window stays where the failure happened and keeps working.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemMain);
}

TEST_F(MainWindow, StatusRowsFollowTheBottomBarRecords)
{
    TMainForm &form = MakeForm();
    // Not connected: the top row alone, centred, in red.
    EXPECT_EQ(form.LabelTopStatus->Text(), "Aktualny status drukarki:");
    EXPECT_EQ(form.TopStatus->Text(), "ROZŁĄCZONA");
    EXPECT_EQ(form.TopStatus->ColorType(), QLMRedOrRed);
    EXPECT_FALSE(form.BottomBarBottomStatusPanel->isVisible());
    const int h = form.BottomBarStatusPanelBackground->height();
    // The centred position is rounded, not truncated: a background of 60 and a row of 25 give
    // 17.5, so y is 18.
    EXPECT_EQ(form.BottomBarTopStatusPanel->y(), qRound((h - form.BottomBarTopStatusPanel->height()) / 2.0));

    form.UpdateTopStatus("DRUKARKA GOTOWA");
    EXPECT_EQ(form.TopStatus->ColorType(), QLMGreenOrGreen);
    const int textWidth =
        int(std::ceil(QFontMetricsF(form.TopStatus->font()).horizontalAdvance("DRUKARKA GOTOWA")));
    EXPECT_EQ(form.RoundRectStatus->width(), textWidth + 32);

    // A record carries a flag beside each value, and items without their flag are left alone. No
    // flag is set for the top status, so its text must survive the update. Once the bottom row has
    // text, the two rows move to 8 pixels from the upper and lower edges.
    TBottomBarData data;
    data.BottomStatusLabelTextChanged = true;
    data.BottomStatusLabelText = "Parametry wydruku:";
    data.BottomStatusTextChanged = true;
    data.BottomStatusText = "Szerokość 57 mm";
    data.DeviceNameChanged = true;
    data.DeviceName = "EIDER II Online";
    form.UpdateStatus(nullptr, data);
    EXPECT_TRUE(form.BottomBarBottomStatusPanel->isVisible());
    EXPECT_EQ(form.BottomBarTopStatusPanel->y(), 8);
    // QRect::bottom() is y + height - 1, so one is added to get the true lower edge.
    EXPECT_EQ(form.BottomBarBottomStatusPanel->geometry().bottom() + 1, h - 8);
    EXPECT_EQ(form.LabelDeviceName->Text(), "EIDER II Online");
    EXPECT_EQ(form.TopStatus->Text(), "DRUKARKA GOTOWA"); // unchanged items stay

    // Another page hides the bottom bar's buttons and the creator's row.
    form.QLMButtonOpenFiscalizationCreatorClick();
    EXPECT_EQ(form.MainTabControl->currentWidget(), form.TabItemCreatorMode);
    EXPECT_FALSE(form.BottomBarAdvancedSettingsPanel->isVisible());
    EXPECT_FALSE(form.BottomBarCreatorPanel->isVisible());
    EXPECT_FALSE(form.BottomBarBottomStatusPanel->isVisible());
    form.ReturnToMainTab();
    EXPECT_TRUE(form.BottomBarAdvancedSettingsPanel->isVisible());
    EXPECT_TRUE(form.BottomBarCreatorPanel->isVisible());
}

// A status row's frame fits its text again after every change of the text or of its font, also when the
// text goes back to one shown before or stays while the font grows.
TEST_F(MainWindow, StatusFrameFitsItsTextAfterEachTextOrFontChange)
{
    TMainForm &form = MakeForm();
    // The font is read at each call, so after setFont the same helper gives the width expected for
    // the larger font.
    const auto fitted = [&form](const QString &text) {
        return int(std::ceil(QFontMetricsF(form.TopStatus->font()).horizontalAdvance(text))) + 32;
    };
    form.UpdateTopStatus("DRUKARKA GOTOWA");
    form.UpdateTopStatus("ROZŁĄCZONA");
    const int small = form.RoundRectStatus->width();
    EXPECT_EQ(small, fitted("ROZŁĄCZONA"));

    QFont larger = form.TopStatus->font();
    // A QFont is sized either in pixels or in points, and pixelSize() is -1 for one set in points.
    // Doubling the unit in use makes the font grow in both cases.
    if (larger.pixelSize() > 0)
        larger.setPixelSize(larger.pixelSize() * 2);
    else
        larger.setPointSizeF(larger.pointSizeF() * 2);
    form.TopStatus->setFont(larger);
    // The text is the same as before, so an update that returned early on equal text would leave
    // the frame at its old width.
    form.UpdateTopStatus("ROZŁĄCZONA");
    EXPECT_EQ(form.RoundRectStatus->width(), fitted("ROZŁĄCZONA"));
    EXPECT_GT(form.RoundRectStatus->width(), small);
}

TEST_F(MainWindow, PageChangesReadTheDeviceOnlyWhenConnected)
{
    TMainForm &form = MakeForm();
    bool connected = false;
    int refreshes = 0, statusReads = 0;
    form.SetIsConnected([&] { return connected; });
    form.SetOnRefreshData([&] { ++refreshes; });
    form.SetOnReadStatus([&] { ++statusReads; });
    form.QLMButtonAdvancedSettingsClick();
    form.ReturnToMainTab();
    // Both counters can only grow, so a sum of zero means that neither callback ran on the way to
    // the page or back.
    EXPECT_EQ(refreshes + statusReads, 0);

    connected = true;
    form.QLMButtonAdvancedSettingsClick();
    // Opening a page reads the status, while returning to the main page refreshes the data. The
    // callback here only counts, so the new status text comes from the window itself, which finds
    // the device connected.
    EXPECT_EQ(statusReads, 1);
    EXPECT_EQ(form.TopStatus->Text(), "DRUKARKA GOTOWA");
    form.ReturnToMainTab();
    EXPECT_EQ(refreshes, 1);
}

TEST(MainWindowScreen, AWindowLargerThanTheWorkAreaShrinksByTheSmallerRatio)
{
    // The factor is the smaller of the width and height ratios, capped at 1. For 900x740 they are
    // about 0.879 and 0.964, so the width decides and the window becomes 900x675. For 1366x700 the
    // width fits, and the height gives 700/768.
    const struct {
        QSize Area;
        double Factor;
    } cases[] = {
        {{1920, 1080}, 1.0},        {{1024, 768}, 1.0},         {{800, 600}, 0.78125},
        {{1366, 700}, 700.0 / 768}, {{900, 740}, 900.0 / 1024},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(ScreenScale({1024, 768}, c.Area), c.Factor)
            << c.Area.width() << "x" << c.Area.height();
        QWidget form;
        form.resize(1024, 768);
        AdjustToScreenScale(&form, QRect(QPoint(0, 0), c.Area));
        // Sizes are cut to whole pixels: with an area 700 high the width is 1024 * 700 / 768 =
        // 933.33, so 933.
        EXPECT_EQ(form.size(), QSize(int(1024 * c.Factor), int(768 * c.Factor)));
    }
}

// ---- Busy guard ----

class BusyGuard : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        UseDeviceOverTCP(Emulator.tcpPort());
        Other = new TQLMButton(Form->TabItemMain);
        Other->setGeometry(10, 10, 100, 30);
        Other->show();
        QObject::connect(Other, &QAbstractButton::clicked, [this] {
            // The handler takes its own guard, as a real operation would, and counts only when the
            // guard is granted. SecondOperations therefore tells a refused click from one that
            // ran.
            TBusyGuard guard;
            if (guard)
                ++SecondOperations;
        });
    }

    // One status byte over the link taken again inside the running operation.
    void NestedStatusRead(TCommunication *outer)
    {
        // A guard taken by a direct call inside the running operation is granted, whereas one
        // taken by a click handler while that operation processes events is refused.
        // EnterCommunication likewise hands out the same link again, and each entry needs its own
        // LeaveCommunication so that the outer operation can go on using it.
        TBusyGuard nested;
        EXPECT_TRUE(nested.Acquired());
        TCommunication *link = nullptr;
        Form->EnterCommunication(link);
        EXPECT_EQ(link, outer);
        link->Write(QByteArray(1, '\x10'));
        QByteArray answer;
        EXPECT_TRUE(link->Read(answer, 1));
        ++NestedReads;
        Form->LeaveCommunication();
    }

    DeviceEmulator Emulator;
    TQLMButton *Other = nullptr;
    int SecondOperations = 0;
    int NestedReads = 0;
};

TEST_F(BusyGuard, RefusesASecondOperationWhileNestedTakesAndTheInterruptionWork)
{
    int statusReads = 0;
    // Without a connection the page change would skip its status read anyway, and the zero count
    // at the end would prove nothing about the guard.
    Form->SetIsConnected([] { return true; });
    Form->SetOnReadStatus([&] { ++statusReads; });

    bool interruptedByUser = false;
    {
        TBusyGuard operation;
        ASSERT_TRUE(operation.Acquired());
        TCommunication *link = nullptr;
        Form->EnterCommunication(link);
        ASSERT_TRUE(link->IsOpen());
        try {
            ShowProgressInfo("ODCZYTYWANIE DANYCH", "Odczytywanie danych z urządzenia...", 0, 10, 0);
            for (int step = 1; step <= 10; ++step) {
                NestedStatusRead(link);
                // Zero timers and posted events wait until events are next processed, which
                // UpdateProgressInfo does. The click and page change queued in step 2 thus arrive
                // in the middle of the operation, and the Esc posted in step 4 sets interrupted in
                // that same step.
                if (step == 2) {
                    // A click and a page change that arrive while the operation lets the window breathe.
                    QTimer::singleShot(0, Other, [this] { QTest::mouseClick(Other, Qt::LeftButton); });
                    QTimer::singleShot(0, Form.get(), [this] { Form->QLMButtonApplicationSettingsClick(); });
                }
                if (step == 4)
                    QApplication::postEvent(Form.get(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                bool interrupted = false;
                UpdateProgressInfo(QString("Krok %1").arg(step), 0, 10, step, interrupted);
                // The refused click never replaces the progress display.
                EXPECT_TRUE(Dialog().ShowsProgress());
                if (interrupted)
                    InterruptProgress();
            }
        } catch (const EInterruptedByUser &) {
            interruptedByUser = true;
        }
        // Placed after the catch so that the link is given back both when the loop ends normally
        // and when InterruptProgress throws.
        Form->LeaveCommunication();
    }
    EXPECT_TRUE(interruptedByUser);
    // The nested read comes first in each step, and the interruption leaves the loop at the end of
    // step 4, so exactly four reads took place.
    EXPECT_EQ(NestedReads, 4);
    EXPECT_EQ(SecondOperations, 0);
    // The page changed, but its automatic status read was skipped without a message.
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemSettings);
    EXPECT_EQ(statusReads, 0);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_FALSE(TBusyGuard::Busy());

    // With the operation over, the same click runs.
    QTest::mouseClick(Other, Qt::LeftButton);
    EXPECT_EQ(SecondOperations, 1);
}

TEST_F(BusyGuard, ARefusedClickWithoutProgressIsToldInThePanel)
{
    TBusyGuard operation;
    ASSERT_TRUE(operation.Acquired());
    QTimer::singleShot(0, Other, [this] { QTest::mouseClick(Other, Qt::LeftButton); });
    // Runs the pending click while the guard is held. As no progress display is using the panel,
    // the refusal can be shown there as a message.
    TBusyGuard::ProcessEvents();
    EXPECT_EQ(SecondOperations, 0);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrOperationInProgress);
}

TEST_F(BusyGuard, AClickDuringAProgressBarUpdateIsRefused)
{
    TQLMProgressBar *bar = Dialog().QLMDialogProgressBar;
    const struct {
        const char *what;
        std::function<void()> update;
    } cases[] = {
        {"UpdateProgress", [bar] { bar->UpdateProgress(0, 10, 3); }},
        {"StepIt", [bar] { bar->StepIt(); }},
    };
    {
        TBusyGuard operation;
        ASSERT_TRUE(operation.Acquired());
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            bool clicked = false;
            // The click is queued, not made directly, so that it can run only if the bar's own
            // update processes events. The clicked flag proves that it did; without it a count of
            // zero could just mean that the click never arrived.
            QTimer::singleShot(0, Other, [&] {
                QTest::mouseClick(Other, Qt::LeftButton);
                clicked = true;
            });
            c.update();
            EXPECT_TRUE(clicked) << "the bar let the pending click run";
            EXPECT_EQ(SecondOperations, 0);
        }
    }
    QTest::mouseClick(Other, Qt::LeftButton);
    EXPECT_EQ(SecondOperations, 1);
}

// ---- Screenshots ----

TEST_F(MainWindow, ScreenshotsOfTheWindowInBothThemes)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        TMainForm &form = MakeForm(theme);
        const QString suffix = theme == QLMBright ? "bright" : "dark";
        QApplication::processEvents();
        const QImage window = form.grab().toImage();
        EXPECT_TRUE(window.save(testsupport::outputDir("screens") + "/main-window-" + suffix + ".png"));
        // The page is painted in the theme's background (its margin left of the groups).
        const QPoint margin = form.TabItemMain->mapTo(&form, QPoint(4, form.TabItemMain->height() / 2));
        // The grabbed picture covers the whole window, so the point on the page was mapped to
        // window coordinates before its pixel is read.
        EXPECT_EQ(QColor(window.pixel(margin)), ToQColor(QLMBackgroundColor[theme]));
        form.QLMButtonAboutClick();
        QApplication::processEvents();
        EXPECT_TRUE(
            form.grab().toImage().save(testsupport::outputDir("screens") + "/about-" + suffix + ".png"));
        form.ShowLicenseLabelClick();
        QApplication::processEvents();
        EXPECT_TRUE(
            form.grab().toImage().save(testsupport::outputDir("screens") + "/license-" + suffix + ".png"));
        // The window is destroyed before the next theme, so each round starts from a newly built
        // one.
        Form.reset();
    }
}
