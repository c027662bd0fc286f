#pragma once
// Files for the targets whose readers take a file name: a temporary folder in memory where the system has one
// (a disk file system may flush a file rewritten in place, which makes a run a hundred times slower), and
// whole-file writes and reads that check what they do.
#include "FuzzSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace halvor::fuzz {

inline QString MemoryFolderTemplate()
{
    const QFileInfo Shm(QStringLiteral("/dev/shm"));
    return Shm.isDir() && Shm.isWritable() ? QStringLiteral("/dev/shm/halvor-fuzz-XXXXXX")
                                           : QDir::tempPath() + QStringLiteral("/halvor-fuzz-XXXXXX");
}

// A fresh temporary folder, removed with the object.
class TFuzzFolder : public QTemporaryDir {
public:
    TFuzzFolder() : QTemporaryDir(MemoryFolderTemplate()) { FUZZ_CHECK(isValid()); }
};

inline void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile File(Name);
    FUZZ_CHECK(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(File.write(Bytes) == Bytes.size());
}

// The file's bytes; empty when it is missing.
inline QByteArray ReadFile(const QString &Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace halvor::fuzz
