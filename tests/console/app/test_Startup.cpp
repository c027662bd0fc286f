// The console's start-up against the device emulator: the windows in their order, the one empty receipt
// child, the error-handling mode sent once, the stored device variant set after the last window, the splash
// freed when a creation fails, and the program itself coming up on the emulator.
#include "MainFormFixture.h"

#include "CommercialEditorForm.h"
#include "ConsoleStartup.h"
#include "FDTypDlg.h"
#include "MessageDlg.h"
#include "OperationsDlg.h"
#include "OptionsDlgs.h"
#include "PlayListForm.h"

#include <QAction>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QToolButton>

namespace {

class StartupTest : public ConsoleSettingsTest {
protected:
    int ErrorModeCommands() const
    {
        int n = 0;
        for (const QByteArray &f : Frames(Emu))
            if (f.endsWith("#e"))
                ++n;
        return n;
    }
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
};

} // namespace

TEST_F(StartupTest, OneEmptyReceiptChildTheErrorModeOnceAndTheStoredVersionLast)
{
    TIniFile(GetSettingsFileName()).WriteInteger("Configuration", "PrinterVersion", 1);
    // A window made during the start-up changes the variant, as an editor that loads a document does.
    QList<int> versionsSeen;
    TStandInEditor::OnCreate = [&](TStandInEditor *Editor) {
        ASSERT_NE(Editor->Link, nullptr) << "the editor was made before the link";
        versionsSeen << Editor->Link->PrinterVersion;
        Editor->Link->SetPrinterVersion(0);
    };
    std::unique_ptr<TConsoleWindows> w = CreateConsoleWindows({TcpConfig(Emu)});
    ASSERT_TRUE(Emu.waitForRequests(1));

    const QList<QMdiSubWindow *> children = w->MainForm->MdiArea->subWindowList();
    ASSERT_EQ(children.size(), 1);
    ASSERT_NE(w->ReceiptForm, nullptr);
    EXPECT_EQ(console::EditorOf(children[0]), w->ReceiptForm);
    EXPECT_EQ(w->ReceiptForm->DocumentType(), 1);
    EXPECT_TRUE(static_cast<TStandInEditor *>(w->ReceiptForm)->Log.isEmpty()) << "the receipt is not empty";
    EXPECT_EQ(versionsSeen, QList<int>{1});

    EXPECT_EQ(ErrorModeCommands(), 1);
    EXPECT_TRUE(Frames(Emu).contains("0#e"));
    EXPECT_EQ(w->Link->PrinterVersion, 1) << "the stored variant was not set after the last window";
    EXPECT_TRUE(w->MainForm->SelectMKI->isChecked());
    EXPECT_EQ(w->Link->CharacterSet, 2);
    EXPECT_EQ(w->Link->GetProtocolVersion(), 0);

    // Every window of the start-up is there and belongs to the main window.
    const QList<QWidget *> windows = {w->MsgDlg.get(), w->DocTypesDlg.get(), w->OperationsDlg.get(),
                                      w->OptionsDlg.get()};
    for (QWidget *window : windows) {
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), w->MainForm.get()) << window->objectName().toStdString();
    }
    // "Sterowanie drukarka..." shows the operations window that the start-up made.
    bool shown = false;
    QTimer::singleShot(50, w->MainForm.get(), [&] {
        shown = w->OperationsDlg->isVisible();
        w->OperationsDlg->reject();
    });
    w->MainForm->ActionPrinetrOperations->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ErrorModeCommands(), 1) << "opening the operations window sent the mode again";

    // "Edytor reklam" shows the advertisement editor made at start-up, without modality; its play list is
    // the one made after it.
    ASSERT_NE(w->CommercialEditorForm, nullptr);
    ASSERT_NE(w->PlayListForm, nullptr);
    EXPECT_EQ(w->PlayListForm->parentWidget(), w->CommercialEditorForm.get());
    EXPECT_TRUE(w->MainForm->AdvEditor->isEnabled());
    w->MainForm->AdvEditor->trigger();
    EXPECT_TRUE(w->CommercialEditorForm->isVisible());
    EXPECT_FALSE(w->CommercialEditorForm->isModal());
    bool listShown = false;
    QTimer::singleShot(50, w->PlayListForm.get(), [&] {
        listShown = w->PlayListForm->isVisible() && w->PlayListForm->isModal();
        w->PlayListForm->reject();
    });
    w->CommercialEditorForm->PlayListBT->click();
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
}

TEST_F(StartupTest, WithoutAReceiptEditorTheConsoleStartsWithNoChild)
{
    console::RegisterDocumentEditor(1, nullptr);
    std::unique_ptr<TConsoleWindows> w = CreateConsoleWindows({TcpConfig(Emu)});
    EXPECT_TRUE(w->MainForm->MdiArea->subWindowList().isEmpty());
    EXPECT_EQ(w->ReceiptForm, nullptr);
}

TEST_F(StartupTest, AFailedCreationFreesTheSplashAndIsShown)
{
    bool splashShown = false;
    const int result = RunConsole({}, [&](const QStringList &) -> std::unique_ptr<TConsoleWindows> {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SplashForm") && w->isVisible())
                splashShown = true;
        throw Exception(QStringLiteral("Nie można utworzyć okna."));
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(splashShown) << "no splash while the windows were made";
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QLatin1String("SplashForm")) << "the splash outlived the failure";
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, QStringLiteral("Nie można utworzyć okna."));
}

// The program itself, started with the emulator's link string, comes up and sets the error mode; it is
// ended by its own process id.
TEST_F(StartupTest, TheProgramStartsOnTheLinkOfItsCommandLine)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", Dir.path());
    env.insert("XDG_DATA_HOME", Dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", Dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", Dir.path());
    program.setProcessEnvironment(env);
    // The program's own settings file, under its data folder, with the second port switched off.
    QDir().mkpath(Dir.filePath("data/Quelmar/Halvor"));
    TIniFile(Dir.filePath("data/Quelmar/Halvor/QX210Dg.Ini"))
        .WriteString("Configuration", "CurrPC2Port", "Brak");
    program.start(QStringLiteral(HALVOR_PL_PROGRAM_PATH), {TcpConfig(Emu)});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool connected = Emu.waitForConnections(1, 20000);
    const bool sent = connected && Emu.waitForRequests(1, 20000);
    const QList<QByteArray> frames = Frames(Emu);
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(connected) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(sent);
    EXPECT_EQ(frames.value(0), "0#e");
}
