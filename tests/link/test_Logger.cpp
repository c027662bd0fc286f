/*
 * Drives the log file routines end to end on files in a temporary folder and compares what lands
 * on disk with exact text or patterns. The routines share the global Logger pointer: a test
 * creates the object, calls the free functions, reads the file back, and the fixture deletes the
 * object afterwards. Opening files, folders and mails is diverted to a recorder, so nothing
 * appears on the desktop. Naming of log files and masking of secret fields are tested without a
 * log object.
 */
#include "Communication.Logger.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <unzip.h>

#include <functional>

#include <thread>

namespace {

QString readLog(const QString &fileName)
{
    // The decoder converts lazily, so the result becomes a QString within this statement, while
    // the decoder and the bytes it reads from are still alive.
    return QStringDecoder(QStringDecoder::Utf16LE)(testsupport::readFile(fileName));
}

// Stands in for the desktop: records every URL that would be opened, and every notice shown.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    DesktopRecorder()
    {
        // Qt calls the handler by its name, so "open" has to stay a slot taking one QUrl. The two
        // schemes cover what the tests expect: "file" for logs and folders, "mailto" for the
        // message.
        for (const char *scheme : {"file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        TDialog::SetShowInfoHook([this](const QString &info) { Notices << info; });
    }
    ~DesktopRecorder() override
    {
        for (const char *scheme : {"file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        // The hook captured this object, so it is emptied before the recorder goes; a later notice
        // would otherwise write into a destroyed list.
        TDialog::SetShowInfoHook({});
    }
    QList<QUrl> Opened;
    QStringList Notices;
public slots:
    void open(const QUrl &url) { Opened << url; }
};

// One opening bracket, 23 characters of date and time, a closing bracket and a blank make 26
// characters, the indent expected of an lfSpaces line. The pattern has no capturing group, because
// the thread test counts its own groups from 1 after it.
const QString Stamp = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3}\] )");

class LoggerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // This runs even when an ASSERT ended the test early, and while Dir still exists. Deleting
        // null is harmless for tests without a log. The pointer must be null afterwards, because
        // the free functions of the next test would otherwise work on a deleted object.
        delete Logger;
        Logger = nullptr;
    }
    QString folder() const { return Dir.path() + QStringLiteral("/Logi/"); }

    QTemporaryDir Dir;
    DesktopRecorder Desktop;
};

} // namespace

TEST(LogFileName, NamesTheProgramTheTimeAndThePort)
{
    const QString program = QFileInfo(GetProgramFileName()).completeBaseName();
    // The time in a file name has middle dots where the stamp inside the log has colons, and a
    // comma before the milliseconds.
    const QString time = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d·\d\d·\d\d,\d{3})");
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^/x/") + program + ' ' + time + QStringLiteral(R"(\.log$)"))
            .match(GetLogFileName(QStringLiteral("/x/"), QString()))
            .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/x/") + program + ' ' + time +
                                   QStringLiteral(R"( \[COM3\]\.log$)"))
                    .match(GetLogFileName(QStringLiteral("/x/"), QStringLiteral("COM3")))
                    .hasMatch());
}

TEST(LogFileName, AnEmptyFolderMeansTheHomeFolder)
{
    QTemporaryDir dir;
    SetPublicDocumentsFolder(dir.path());
    const QString name = GetLogFileName(QString(), QString());
    // The folder is set back right after the one call that needs it, so that later tests do not
    // get paths inside a temporary folder that no longer exists.
    SetPublicDocumentsFolder({});
    EXPECT_TRUE(name.startsWith(dir.path() + QStringLiteral("/Quelmar/"))) << name.toStdString();
    EXPECT_EQ(QFileInfo(name).absolutePath() + u'/',
              QDir::fromNativeSeparators(dir.path() + QStringLiteral("/Quelmar/") +
                                         QFileInfo(GetProgramFileName()).completeBaseName() + u'/'));
}

TEST_F(LoggerTest, WritesUtf16LinesInTheirThreeForms)
{
    const QString name = folder() + QStringLiteral("a.log");
    testsupport::writeFile(name, QByteArray(5000, 'x')); // an older file of that name is emptied
    Log(QStringLiteral("before the log exists"));        // no log: nothing happens
    Logger = new TLogger(name);
    Log(QStringLiteral("-> <ESC>P#v<ESC>\\ (6 bytes)"));
    Log(QStringLiteral("dalej"), lfSpaces);
    Log(QStringLiteral("żółć\r\ndruga"), lfTextOnly);
    delete Logger;
    Logger = nullptr;
    Log(QStringLiteral("after the log is gone"));

    const QByteArray raw = testsupport::readFile(name);
    ASSERT_GE(raw.size(), 2);
    EXPECT_NE(raw.left(2), QByteArray("\xff\xfe", 2)) << "no byte-order mark";
    const QString text = readLog(name);
    const QString program = QFileInfo(GetProgramFileName()).completeBaseName();
    // The whole file is matched from start to end, so the lines logged before creation and after
    // deletion would make it fail. Expected are a stamped version line, a stamped line, the same
    // form with 26 blanks for the stamp, and bare text whose own line break passes through
    // unchanged.
    const QRegularExpression expected(
        QStringLiteral("^") + Stamp + QRegularExpression::escape(program + QStringLiteral(". Wersja ")) +
        QStringLiteral(R"(\S+ \((32|64)bit\)\r\n)") + Stamp +
        QRegularExpression::escape(QStringLiteral("-> <ESC>P#v<ESC>\\ (6 bytes)\r\n") + QString(26, ' ') +
                                   QStringLiteral("dalej\r\nżółć\r\ndruga\r\n")) +
        QStringLiteral("$"));
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
}

// The stamp is the computer's local time of the line, to the millisecond.
TEST_F(LoggerTest, TheStampIsTheLocalTimeOfTheLine)
{
    Logger = new TLogger(folder() + QStringLiteral("stamp.log"));
    const QDateTime before = QDateTime::currentDateTime();
    Log(QStringLiteral("now"));
    const QDateTime after = QDateTime::currentDateTime();
    const QStringList lines =
        readLog(Logger->GetFileName()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The first line is the version line the log writes on creation, the second is the one logged
    // here.
    ASSERT_EQ(lines.size(), 2);
    // Position 1 skips the bracket and 23 characters take the stamp up to the milliseconds. All
    // three times have millisecond precision, so the stamp may equal either bound.
    const QDateTime stamp =
        QDateTime::fromString(lines[1].mid(1, 23), QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
    ASSERT_TRUE(stamp.isValid()) << lines[1].toStdString();
    EXPECT_LE(before.msecsTo(stamp), before.msecsTo(after)) << lines[1].toStdString();
    EXPECT_GE(before.msecsTo(stamp), 0) << lines[1].toStdString();
}

TEST_F(LoggerTest, LinesOfManyThreadsStayWhole)
{
    Logger = new TLogger(folder() + QStringLiteral("threads.log"));
    constexpr int threads = 4, lines = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                Log(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(200, QChar('a' + t)));
        });
    for (std::thread &w : writers)
        w.join();
    const QStringList got = readLog(Logger->GetFileName()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 4 threads with 500 lines each give 2000, and the version line makes 2001.
    ASSERT_EQ(got.size(), threads * lines + 1);
    // One captured letter and 199 repeats of it make up the 200 letters of a line, so text mixed
    // in from another thread breaks the match. Group 1 is the thread and group 2 its letter:
    // thread 2 must have written "c".
    const QRegularExpression line(QStringLiteral("^") + Stamp +
                                  QStringLiteral(R"(thread (\d) line \d+ ([a-d])\2{199}$)"));
    for (qsizetype i = 1; i < got.size(); ++i) {
        const auto m = line.match(got[i]);
        ASSERT_TRUE(m.hasMatch()) << got[i].toStdString();
        EXPECT_EQ(m.captured(2), QString(QChar('a' + m.captured(1).toInt())));
    }
}

TEST_F(LoggerTest, CannotCreateRaises)
{
    // A plain file stands where the folder would have to be, so neither the folder nor the log in
    // it can be created.
    testsupport::writeFile(Dir.path() + QStringLiteral("/blocker"), "file, not a folder");
    EXPECT_THROW(TLogger(Dir.path() + QStringLiteral("/blocker/x.log")), EFCreateError);
}

TEST_F(LoggerTest, HelpersDoNothingWithoutALog)
{
    ShowLog();
    EXPECT_TRUE(SendLog().isEmpty());
    ClearLog();
    DeleteOldLogs();
    EXPECT_TRUE(Desktop.Opened.isEmpty());
}

TEST_F(LoggerTest, ClearEmptiesAndLoggingGoesOn)
{
    Logger = new TLogger(folder() + QStringLiteral("c.log"));
    Log(QStringLiteral("old"));
    ClearLog();
    Log(QStringLiteral("new"), lfTextOnly);
    // Clearing removes the version line too and does not write it again, so the new line is all
    // that is left.
    EXPECT_EQ(readLog(Logger->GetFileName()), QStringLiteral("new\r\n"));
}

TEST_F(LoggerTest, DeleteOldLogsKeepsTheCurrentAndForeignFiles)
{
    const QString program = QFileInfo(GetProgramFileName()).completeBaseName();
    const QString old1 = folder() + program + QStringLiteral(" 2020-01-01 10·00·00,000.log");
    const QString old2 = folder() + program + QStringLiteral(" 2020-01-02 10·00·00,000 [COM1].log");
    const QString foreign = folder() + QStringLiteral("notes.log");
    for (const QString &f : {old1, old2, foreign})
        testsupport::writeFile(f, "x");
    // The current log gets a generated name, so it fits the same naming scheme as the two old
    // files and has to be spared for being the current one.
    Logger = new TLogger(GetLogFileName(folder(), QString()));
    DeleteOldLogs();
    EXPECT_FALSE(QFile::exists(old1));
    EXPECT_FALSE(QFile::exists(old2));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(Logger->GetFileName()));
}

TEST_F(LoggerTest, ShowAndSendHandTheFilesToTheDesktop)
{
    const QList<QUrl> &opened = Desktop.Opened;
    Logger = new TLogger(folder() + QStringLiteral("s.log"));
    Log(QStringLiteral("ąęł line"));

    ShowLog();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), Logger->GetFileName());

    const QString zipName = SendLog();
    EXPECT_EQ(zipName, folder() + QStringLiteral("s.zip"));
    // One URL came from ShowLog and two more from SendLog: first the folder with the archive, then
    // the mail.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(QDir(opened[1].toLocalFile()), QDir(folder()));
    EXPECT_EQ(opened[2].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(opened[2].query(QUrl::FullyDecoded).contains(QStringLiteral("Spakowany plik w załączniku.")));
    ASSERT_EQ(Desktop.Notices.size(), 1); // how to attach the file, naming its folder
    EXPECT_TRUE(Desktop.Notices[0].contains(QDir::toNativeSeparators(QFileInfo(zipName).absolutePath())) ||
                Desktop.Notices[0].contains(QFileInfo(zipName).absolutePath()));

    unzFile zip = unzOpen64(QFile::encodeName(zipName).constData());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzLocateFile(zip, "s.log", 1), UNZ_OK);
    ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    QByteArray packed(1 << 16, '\0');
    // The call returns the number of unpacked bytes, or a negative code on error, hence the check
    // before the buffer is cut to that size. The 64 KB buffer holds this short log in one read.
    const int n = unzReadCurrentFile(zip, packed.data(), unsigned(packed.size()));
    unzCloseCurrentFile(zip);
    unzClose(zip);
    ASSERT_GT(n, 0);
    packed.resize(n);
    EXPECT_EQ(packed, testsupport::readFile(Logger->GetFileName()));
}

TEST(LogMasking, SecretFieldsAreHidden)
{
    struct Case {
        const char *name;
        QByteArray packet;
        QList<TSecretField> fields;
        QByteArray logged;
    };
    // A field is a zero-based start and a length, and its mask is eight asterisks whatever the
    // length, so the log does not tell how long the secret was. Overlapping fields merge into one
    // mask: {4, 2} covers positions 4 to 5 and {1, 4} covers 1 to 4, together 1 to 5, which leaves
    // "a" and "gh". Fields reaching outside are clipped: in "abc", {2, 10} hides just position 2
    // and {-3, 4} just position 0.
    const Case cases[] = {
        {"no field", "1;pass/", {}, "1;pass/"},
        {"one field", "1;tajne/x", {{2, 5}}, "1;********/x"},
        {"two fields", "a/b1/c22/", {{2, 2}, {5, 3}}, "a/********/********/"},
        {"given out of order, overlapping", "abcdefgh", {{4, 2}, {1, 4}}, "a********gh"},
        {"clipped to the packet", "abc", {{2, 10}, {-3, 4}}, "********b********"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MaskSecretFields(c.packet, c.fields), c.logged);
    }
}

#include "test_Logger.moc"
