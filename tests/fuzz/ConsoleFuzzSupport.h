#pragma once
// Helpers of the console's fuzz targets: input written to a file of its own (the console's readers take file
// names), and what the INI class gives back of a value it wrote.
#include "FuzzFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace halvor::fuzz {

// A fresh file name in a folder of this process that is removed at its end; every call names a new file, so
// no reader sees a file of an earlier input.
inline QString FreshFile(const QString &Suffix)
{
    // In memory where the system has it: the INI class and the operations file save through QSaveFile,
    // which syncs every file to the disk.
    static QTemporaryDir Dir(MemoryFolderTemplate());
    static unsigned long long Counter = 0;
    return Dir.filePath(QString::number(++Counter) + Suffix);
}

inline QString WrittenFile(const QByteArray &Bytes, const QString &Suffix)
{
    const QString name = FreshFile(Suffix);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(Bytes);
    return name;
}

// A value as the INI class reads back what it wrote: line breaks became blanks, then blanks and tabs at
// both ends are trimmed and one pair of matching quotes is stripped.
inline QString IniReadBack(QString Value)
{
    Value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype begin = 0, end = Value.size();
    auto blank = [&](qsizetype i) { return Value[i] == QLatin1Char(' ') || Value[i] == QLatin1Char('\t'); };
    while (begin < end && blank(begin))
        ++begin;
    while (end > begin && blank(end - 1))
        --end;
    Value = Value.mid(begin, end - begin);
    if (Value.size() >= 2 && (Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'')) &&
        Value.back() == Value.front())
        Value = Value.mid(1, Value.size() - 2);
    return Value;
}

} // namespace halvor::fuzz
