// The program block of HalvorPL: the document editors registered, then the start-up and the event loop.
#include "ConsoleStartup.h"
#include "DocumentEditors.h"

int main(int argc, char *argv[])
{
    TConsoleApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvorPL"));
    RegisterDocumentEditors();
    return RunConsole(QApplication::arguments().mid(1));
}
