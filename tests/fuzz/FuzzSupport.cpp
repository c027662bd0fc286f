#include "FuzzSupport.h"

#include <QApplication>

namespace halvor::fuzz {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "halvor-fuzz";
    static char *Argv[] = {Name, nullptr};
    static QApplication App(Argc, Argv);
}

} // namespace halvor::fuzz

// LeakSanitizer's built-in suppressions of every target that makes the application. The
// offscreen QApplication lives in a static object: at exit it goes after Qt's font caches were torn down, so
// the font engines (Qt Gui with FreeType and HarfBuzz) and the font configuration library leave blocks no one
// points to. A leak of ours still shows unless it was allocated inside one of those libraries.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libQt6Gui.so\n";
}
