// The program block of Halvor2: one instance per program file, the splash window, the main window and the
// event loop.

#include "AutoUpdate.h"
#include "Common.h"
#include "Console.Launch.h"
#include "Creator.Messages.h"
#include "Creator.Pages.h"
#include "Data.Utils.h"
#include "Form.Main.Application.h"
#include "Form.Main.Instances.h"
#include "Form.Main.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.Settings.h"
#include "Splash.h"
#include "Translation.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <memory>

namespace {

// Test switch: message boxes answer themselves, the texts they show and the start of the main window are
// written to standard output, and the program ends as soon as its window is up.
bool TestMode()
{
    return qEnvironmentVariableIntValue("HALVOR2_TEST_MODE") == 1;
}

void Say(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

void ShowAlreadyRunning()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Halvor 2"), rstrAlreadyRunning,
                    QMessageBox::Ok);
    if (TestMode()) {
        Say(rstrAlreadyRunning);
        QTimer::singleShot(0, &box, &QMessageBox::accept);
    }
    box.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    THalvorApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvor2"));
    QApplication::setApplicationVersion(GetAppVersion());
    // Qt's own dialogs (files, colours, printing) in Polish, as the program speaks; without the
    // distribution's translation they stay in English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    TAppInstances instances(GetProgramFileName());
    if (!instances.CheckInstance()) {
        ShowAlreadyRunning();
        instances.SwitchTo();
        return 0;
    }

    // The creator library's messages and pages join the shell's.
    AddMessageRegistration(RegisterCreatorMessages);
    SetCreatorHookFactory(MakeCreatorPages);

    auto settings = std::make_unique<TApplicationSettings>(GetAppIniFileName());
    ApplicationSettings = settings.get();
    LoadOnlineSettings(*settings);
    // The dictionary is read once here; a malformed one is reported by the main window's dialog panel.
    LoadStartupDictionary();

    SplashForm = new TSplashForm;
    ShowSplashPainted(SplashForm);

    // The service console is written beside the program (or into the user's folder) before the window
    // comes up; a failure here is told only when the console is started.
    PrepareConsoleFiles();

    int result = 0;
    InstallAdvancedSettingsPage();
    {
        TMainForm window;
        instances.SetOnRaiseRequest([&window] {
            if (window.isMinimized())
                window.showNormal();
            window.show();
            window.raise();
            window.activateWindow();
        });
        // Under the test switch the program never asks the update server.
        if (!TestMode())
            window.SetOnCheckUpdates([] { CheckUpdates(false); });
        window.SetCustomerNameLookup(LookupCustomerName);
        QTimer::singleShot(0, &window, [] { ShowUpdaterFailures(); });
        window.show();
        if (TestMode()) {
            Say(QStringLiteral("Halvor2: main window shown"));
            QTimer::singleShot(0, &window, [&window] { window.CloseApplication(); });
        }
        result = QApplication::exec();
        instances.SetOnRaiseRequest(nullptr);
    }
    ApplicationSettings = nullptr;
    settings.reset();
    return result;
}
