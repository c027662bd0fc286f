/*
 * Writes the embedded service console to disk and starts it detached with one configuration
 * string. Both the program's start and each launch go through the same extraction: the first
 * swallows a failure, the second lets it reach the caller. The process is started through a
 * replaceable function, with QProcess as the fallback when none is set.
 */
#include "Console.Launch.h"

#include "Common.h"

#include <QProcess>

QString rstrCanNotStartConsole = QStringLiteral("Nie można uruchomić programu HalvorPL.");

namespace {

TConsoleStarter &Starter()
{
    // Built on the first call, so setting a starter doesn't depend on the order in which static
    // objects of other units are built. It starts out empty, which StartConsole takes as "use
    // QProcess".
    static TConsoleStarter starter;
    return starter;
}

} // namespace

void SetConsoleStarter(TConsoleStarter Value)
{
    // Replaces the earlier starter for the whole process; an empty Value makes StartConsole fall
    // back to QProcess::startDetached.
    Starter() = std::move(Value);
}

QString ExtractConsoleFromResource()
{
    return ExtractExecutableFromResource(ConsoleFileName, ConsoleResourceId);
}

void PrepareConsoleFiles()
{
    try {
        // The returned path is dropped on purpose: StartConsole extracts again and uses the path
        // it gets then. Only exceptions derived from Exception stop here, others still pass
        // through.
        ExtractConsoleFromResource();
    } catch (const Exception &) {
        // A read-only folder or a build without the console: the start goes on, a launch tells it.
    }
}

void StartConsole(const QString &ConfigString)
{
    // Must come before the start: if extraction raises, the exception leaves from here and no
    // process is started.
    const QString program = ExtractConsoleFromResource();
    // One list element stays one argument, so blanks or quotes in ConfigString don't split it.
    const QStringList arguments{ConfigString};
    // Only the start itself is judged. The console runs detached, so its later exit code is not
    // seen here.
    const bool started =
        Starter() ? Starter()(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started)
        throw ECanNotStartConsole(rstrCanNotStartConsole);
}
