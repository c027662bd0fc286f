#pragma once

// The service console HalvorPL travels inside Halvor2 as the resource HALVOR_PL_EXE. It is written out as
// "HalvorPL" into the program folder when that is writable, else into the per-user data folder, wherever
// no file equal to the embedded copy (by hash) stands there: once when the program starts and again before
// each start of the console. Only that checked copy is started, with the link configuration string as its
// one argument and without a shell.

#include "Common.Exception.h"

#include <QString>
#include <QStringList>
#include <functional>

extern QString rstrCanNotStartConsole;

// The console could not be started (its message is rstrCanNotStartConsole).
HALVOR_DECLARE_EXCEPTION(ECanNotStartConsole, Exception);

inline const QString ConsoleFileName = QStringLiteral("HalvorPL");
inline const QString ConsoleResourceId = QStringLiteral("HALVOR_PL_EXE");

// Starts Program detached with Arguments; true when it was started. The default is QProcess::startDetached
// with no working folder; a test may put another in place (an empty one gives the default back).
using TConsoleStarter = std::function<bool(const QString &Program, const QStringList &Arguments)>;
void SetConsoleStarter(TConsoleStarter Starter);

// Writes the console where it is missing or differs and returns the checked copy's full name. Raises
// EResNotFound (no embedded console) or EFCreateError.
QString ExtractConsoleFromResource();

// The program's start: the same, but a failure is not told (the program starts all the same).
void PrepareConsoleFiles();

// Writes the console where needed, then starts the checked copy with {ConfigString}. Raises what
// ExtractConsoleFromResource raises (then nothing starts) and ECanNotStartConsole when the start fails.
void StartConsole(const QString &ConfigString);
