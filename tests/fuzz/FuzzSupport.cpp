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
