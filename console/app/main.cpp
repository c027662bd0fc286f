// The program block of HalvorPL: the document editors registered, then the start-up and the event loop.
#include "ConsoleControls.h"
#include "ConsoleStartup.h"
#include "DocumentEditors.h"

#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    TConsoleApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvorPL"));
    // Qt's own dialogs (files, colours, printing) in Polish, as the program speaks; without the
    // distribution's translation they stay in English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    RegisterDocumentEditors();
    console::InstallAccessibleCombos();
    return RunConsole(QApplication::arguments().mid(1));
}
