#pragma once

// The savers of both programs on a disk that takes fewer bytes than the new file holds: the save reports its
// failure the way its caller expects (an exception, False), the file that was there stays byte for byte, and
// no temporary file is left beside it. The size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so a write fails
// with EFBIG instead of ending the process) is set in a forked child, so the test program itself writes
// freely. Each saver is driven twice: the limit one byte below the new file's size (only the last write
// fails, the one that Qt 6.4's QSaveFile::commit() would lose) and half of it (a write in the middle fails);
// rows come for files under and over the 16 KB of a file's write buffer.

#include "Common.Exception.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace savefailures {

// How a save ended, as the child reports it in its exit status.
enum class TReport { Saved = 0, ReturnedFalse = 1, Raised = 2, RaisedOther = 3 };

inline const char *NameOf(TReport R)
{
    switch (R) {
    case TReport::Saved:
        return "saved";
    case TReport::ReturnedFalse:
        return "returned false";
    case TReport::Raised:
        return "raised";
    case TReport::RaisedOther:
        return "raised a foreign exception";
    }
    return "?";
}

// A save of the old (New false) or the new content: returns its result (true: saved) or raises.
using TSave = std::function<bool(const QString &File, bool New)>;
// Writes what a save reads (a picture, an archive) outside the target's folder, before the save runs.
using TPrepare = std::function<void(const QString &File, bool New)>;

struct TSaverRow {
    const char *Name;
    const char *FileName;
    // Whether the new file is over 16 KB (the row is built so).
    bool Big;
    TReport Expected;
    TSave Save;
    TPrepare Prepare = {};
    // The file exists before the save (made by Save(File, false)); otherwise the save would create it.
    bool OldExists = true;
};

inline void PrintTo(const TSaverRow &Row, std::ostream *Out)
{
    *Out << Row.Name << " (" << Row.FileName << (Row.Big ? ", over 16 KB)" : ")");
}

// Each saver once with a file under 16 KB and once over it.
using TSizedSave = std::function<bool(const QString &File, bool New, bool Big)>;
using TSizedPrepare = std::function<void(const QString &File, bool New, bool Big)>;
inline void BothSizes(std::vector<TSaverRow> &Into, const char *Name, const char *File, TReport Expected,
                      TSizedSave Save, TSizedPrepare Prepare = {}, bool OldExists = true)
{
    for (const bool big : {false, true}) {
        TPrepare prepare;
        if (Prepare)
            prepare = [Prepare, big](const QString &F, bool New) { Prepare(F, New, big); };
        Into.push_back({Name, File, big, Expected,
                        [Save, big](const QString &F, bool New) { return Save(F, New, big); }, prepare,
                        OldExists});
    }
}

// A file of a save's input, outside the target's folder.
inline QString InputOf(const QString &File, const QString &Suffix)
{
    const QFileInfo info(File);
    return info.absolutePath() + QStringLiteral("/../inputs/") + info.fileName() + Suffix;
}

inline TReport Run(const TSave &Save, const QString &File)
{
    try {
        return Save(File, true) ? TReport::Saved : TReport::ReturnedFalse;
    } catch (const Exception &) {
        return TReport::Raised;
    } catch (...) {
        return TReport::RaisedOther;
    }
}

// The save in a child process whose files may not grow beyond Limit bytes. -1 when the child did not exit.
inline int RunLimited(const TSave &Save, const QString &File, qint64 Limit)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(Limit), rlim_t(Limit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(100);
        _exit(int(Run(Save, File)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline QStringList Entries(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Bytes no compressor shrinks.
inline QByteArray Noise(int Size, quint32 Seed)
{
    QRandomGenerator random(Seed);
    QByteArray bytes(Size, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

inline QImage NoisePicture(int Side, quint32 Seed)
{
    QImage picture(Side, Side, QImage::Format_RGB888);
    const QByteArray noise = Noise(int(picture.sizeInBytes()), Seed);
    std::copy(noise.begin(), noise.end(), picture.bits());
    return picture;
}

// Letters only, so every INI file holds them as they are.
inline QString Word(int Length, quint32 Seed)
{
    QRandomGenerator random(Seed);
    QString text;
    for (int i = 0; i < Length; ++i)
        text += QChar(u'a' + random.bounded(26));
    return text;
}

// The old file, the new one made without a limit beside it to learn its size, then the new save under
// both limits.
inline void CheckRow(const TSaverRow &Row)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("target"));
    const QString scratch = root.filePath(QStringLiteral("scratch"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(scratch));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("inputs"))));
    const QString file = QDir(folder).filePath(QLatin1String(Row.FileName));
    const QString measured = QDir(scratch).filePath(QLatin1String(Row.FileName));
    const auto save = [&Row](const QString &File, bool New) {
        if (Row.Prepare)
            Row.Prepare(File, New);
        return Row.Save(File, New);
    };

    ASSERT_TRUE(save(file, false));
    ASSERT_TRUE(save(measured, false));
    ASSERT_EQ(QFileInfo::exists(file), Row.OldExists);
    const QByteArray old = testsupport::readFile(file);
    const QStringList before = Entries(folder);
    ASSERT_TRUE(save(measured, true)) << "the save fails without a limit";
    const qint64 size = QFileInfo(measured).size();
    ASSERT_GT(size, 2);
    EXPECT_EQ(size > 16384, Row.Big) << "the new file has " << size << " bytes";

    for (const qint64 limit : {size - 1, size / 2}) {
        SCOPED_TRACE(limit);
        if (Row.Prepare)
            Row.Prepare(file, true);
        const int report = RunLimited(Row.Save, file, limit);
        EXPECT_EQ(report, int(Row.Expected))
            << "expected: " << NameOf(Row.Expected)
            << ", got: " << (report >= 0 && report <= 3 ? NameOf(TReport(report)) : "no report");
        EXPECT_EQ(QFileInfo::exists(file), Row.OldExists);
        EXPECT_TRUE(testsupport::readFile(file) == old) << "the old file changed";
        EXPECT_EQ(Entries(folder), before) << "a file was left beside it";
    }
}

inline std::string RowName(const ::testing::TestParamInfo<TSaverRow> &Info)
{
    std::string name =
        Info.param.Name + std::string("_") + Info.param.FileName + (Info.param.Big ? "_big" : "");
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace savefailures
