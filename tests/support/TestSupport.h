#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

namespace testsupport {

// Folder for files a test leaves for a person to look at (screenshots, transcripts).
QString outputDir(const QString &sub = QString());

// Reads a whole file; an empty array when it cannot be read.
QByteArray readFile(const QString &path);

// Writes a whole file, creating its folder; fails the calling test on error.
void writeFile(const QString &path, const QByteArray &data);

} // namespace testsupport

// Readable QString values in GoogleTest's failure messages. GoogleTest finds it by argument-dependent lookup,
// so it stands in QString's own (the global) namespace.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
