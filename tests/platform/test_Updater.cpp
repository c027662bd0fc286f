// The updater program in temporary folders: it waits for the old process, installs only what verifies
// against its built-in key, restarts the program and leaves its failures where Halvor2 shows them.

#include "AutoUpdate.h"
#include "Common.h"
#include "TestSupport.h"
#include "UpdateTestFiles.h"
#include "Updater.Package.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Runs the updater as a real child process, with shell scripts in place of the program and the
// installers. The fixture gives each test a program folder with the old script and a download
// folder for signed archives. The updater gets the download path without its ".zip" ending, and
// also the program folder when it is to replace the program. Results are read from exit codes, the
// installed file, the log and the files that the scripts write when they run. The archives are
// signed from UPDATER_TEST_SEED, so the updater must be built with the matching key.
const QByteArray OldProgram = "#!/bin/sh\necho old\n";

// A script that writes the Marker file, so that the file's existence proves that the new program
// ran. The single quotes keep a path with spaces in one piece.
QByteArray NewProgram(const QString &Marker)
{
    return "#!/bin/sh\necho restarted > '" + QFile::encodeName(Marker) + "'\n";
}

// Looks every 50 ms and handles events in between. The last look decides, so a file that appears
// just as the time runs out still counts.
bool WaitForFile(const QString &FileName, int TimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(FileName) && clock.elapsed() < TimeoutMs)
        QTest::qWait(50);
    return QFileInfo::exists(FileName);
}

// Keeps the texts in the order shown, an error as "Error|Details". Questions and selections are
// dropped without calling their callbacks, so nothing that depends on an answer goes on.
class RecordingDialogs : public TUpdaterDialogs {
public:
    void ShowInfo(const QString &Info, bool) override { Shown << Info; }
    void HideInfo() override {}
    void ShowError(const QString &Error, const QString &Details) override { Shown << Error + u'|' + Details; }
    void ShowQuestion(const QString &, TDialogMethod, TDialogMethod) override {}
    void SelectIndex(const QString &, const QString &, const QStringList &, int, int,
                     TOnDialogGetInt) override
    {
    }
    QStringList Shown;
};

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ProgramFolder = Dir.filePath(QStringLiteral("prog"));
        // The extra level "home" matters: without a program folder the updater writes its log to
        // home/Logi, beside the download folder.
        Downloaded = Dir.filePath(QStringLiteral("home/Downloaded"));
        QDir().mkpath(ProgramFolder);
        QDir().mkpath(Downloaded);
        Program = ProgramFolder + QStringLiteral("/Halvor2");
        testsupport::writeFile(Program, OldProgram);
        Marker = Dir.filePath(QStringLiteral("restarted.txt"));
    }

    // Puts the archive holding Entry (under Name) and its signature into the download folder.
    void PlaceArchive(const QString &Name, const QByteArray &Entry, bool Tamper = false)
    {
        const TTestSigningKey key = SigningKeyFromSeed(UPDATER_TEST_SEED);
        QByteArray archive = MakeZip({{Name, Entry}});
        // Signed before the tampering, so the signature belongs to the intact archive.
        const QByteArray signature = key.Sign(archive);
        // Flipping one bit always changes the byte but keeps the archive's size.
        if (Tamper)
            archive[archive.size() / 2] = char(archive[archive.size() / 2] ^ 0x20);
        testsupport::writeFile(Downloaded + u'/' + Name + QStringLiteral(".zip"), archive);
        testsupport::writeFile(Downloaded + u'/' + Name + QStringLiteral(".zip.sig"), signature);
    }

    int RunUpdater(const QStringList &Arguments)
    {
        QProcess updater;
        updater.start(QStringLiteral(UPDATER_TEST_PROGRAM), Arguments);
        EXPECT_TRUE(updater.waitForFinished(20000));
        // A crash gives -1, which cannot be mistaken for the 0 or 1 that the tests expect.
        return updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -1;
    }

    QTemporaryDir Dir;
    QString ProgramFolder, Downloaded, Program, Marker;
};

TEST_F(UpdaterProgramTest, ReplacesTheProgramOnceTheWaitedProcessEndedAndRestartsIt)
{
    PlaceArchive(QStringLiteral("Halvor2"), NewProgram(Marker));

    QProcess old;
    // The process to wait for lives one second; the look after 400 ms below falls well inside that
    // time.
    old.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(old.waitForStarted());
    QProcess updater;
    updater.start(QStringLiteral(UPDATER_TEST_PROGRAM),
                  {QStringLiteral("--wait-pid=%1").arg(old.processId()),
                   Downloaded + QStringLiteral("/Halvor2"), ProgramFolder});
    ASSERT_TRUE(updater.waitForStarted());
    QTest::qWait(400);
    EXPECT_EQ(updater.state(), QProcess::Running) << "it must wait for the old process";
    EXPECT_EQ(testsupport::readFile(Program), OldProgram);

    ASSERT_TRUE(old.waitForFinished(5000));
    ASSERT_TRUE(updater.waitForFinished(20000));
    EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
    EXPECT_EQ(testsupport::readFile(Program), NewProgram(Marker));
    EXPECT_TRUE(QFileInfo(Program).isExecutable());
    // The restarted program runs on its own and may write its file after the updater has ended,
    // hence the wait.
    EXPECT_TRUE(WaitForFile(Marker, 5000)) << "the new program was not started";
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder + QStringLiteral("/Logi/Updater.log")));
}

TEST_F(UpdaterProgramTest, ATamperedArchiveInstallsNothingAndItsFailureShowsAtTheNextStart)
{
    PlaceArchive(QStringLiteral("Halvor2"), NewProgram(Marker), true);
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/Halvor2"), ProgramFolder}), 1);
    EXPECT_EQ(testsupport::readFile(Program), OldProgram);
    // Gives a wrongly started program time to write its file; without the pause its absence would
    // prove little.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(Marker));

    // A missing signature is refused alike.
    PlaceArchive(QStringLiteral("Halvor2"), NewProgram(Marker));
    // The archive was just placed again intact, so the missing signature is the only reason left
    // to refuse it.
    QFile::remove(Downloaded + QStringLiteral("/Halvor2.zip.sig"));
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/Halvor2"), ProgramFolder}), 1);
    EXPECT_EQ(testsupport::readFile(Program), OldProgram);

    // The next start of the portable copy in that folder shows the log once.
    SetProgramFileName(Program);
    RecordingDialogs dialogs;
    GetApplicationUpdater().SetDialogs(&dialogs);
    ShowUpdaterFailures();
    // Two runs failed, yet their failures come in a single dialog.
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].startsWith(rstrUpdaterFailed + u'|'));
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("cannot be verified")));
    EXPECT_TRUE(dialogs.Shown[0].contains(QStringLiteral("signature cannot be read")));
    ShowUpdaterFailures();
    EXPECT_EQ(dialogs.Shown.size(), 1);
    // The updater object outlives this test and the dialogs do not, so its pointer must be cleared
    // before they go.
    GetApplicationUpdater().SetDialogs(nullptr);
    SetProgramFileName(QString());
}

TEST_F(UpdaterProgramTest, RunsAVerifiedInstaller)
{
    const QString installed = Dir.filePath(QStringLiteral("installed.txt"));
    PlaceArchive(QStringLiteral("Halvor2Setup"),
                 "#!/bin/sh\necho installed > '" + QFile::encodeName(installed) + "'\n");
    // With no program folder given, the unpacked file is run as an installer.
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/Halvor2Setup")}), 0);
    // Checked without waiting: the updater must not end before the installer has.
    EXPECT_TRUE(QFileInfo::exists(installed));

    // An archive with an entry outside its folder is not unpacked, so nothing runs.
    QFile::remove(installed);
    const TTestSigningKey key = SigningKeyFromSeed(UPDATER_TEST_SEED);
    // Built by hand because PlaceArchive packs a single entry. The signature below is valid, so
    // only the entry name can stop the installation.
    const QByteArray archive = MakeZip(
        {{QStringLiteral("../Halvor2Setup"), "#!/bin/sh\ntouch x\n"},
         {QStringLiteral("Halvor2Setup"), "#!/bin/sh\ntouch '" + QFile::encodeName(installed) + "'\n"}});
    testsupport::writeFile(Downloaded + QStringLiteral("/Halvor2Setup.zip"), archive);
    testsupport::writeFile(Downloaded + QStringLiteral("/Halvor2Setup.zip.sig"), key.Sign(archive));
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/Halvor2Setup")}), 1);
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_TRUE(
        testsupport::readFile(Dir.filePath(QStringLiteral("home/Logi/Updater.log"))).contains("outside"));
}

TEST_F(UpdaterProgramTest, RunsTheConsolesVerifiedInstallerStream)
{
    // HalvorPL's installer comes as a 4-byte little-endian length and a zlib stream, signed as a whole.
    const QString installed = Dir.filePath(QStringLiteral("installed.txt"));
    const QByteArray installer = "#!/bin/sh\necho installed > '" + QFile::encodeName(installed) + "'\n";
    // An upper bound for the buffer; compress() then puts the real length into size, and the
    // stream is cut to it.
    uLongf size = compressBound(uLong(installer.size()));
    QByteArray stream(4 + qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef *>(stream.data() + 4), &size,
             reinterpret_cast<const Bytef *>(installer.constData()), uLong(installer.size()));
    stream.resize(4 + qsizetype(size));
    // The length is that of the unpacked installer, lowest byte first: 300, or 0x12C, would become
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        stream[i] = char(quint32(installer.size()) >> (8 * i));
    const TTestSigningKey key = SigningKeyFromSeed(UPDATER_TEST_SEED);
    testsupport::writeFile(Downloaded + QStringLiteral("/HalvorPLSetup.zip"), stream);
    testsupport::writeFile(Downloaded + QStringLiteral("/HalvorPLSetup.zip.sig"), key.Sign(stream));
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/HalvorPLSetup")}), 0);
    EXPECT_TRUE(QFileInfo::exists(installed));

    // Signed by another key: nothing runs.
    QFile::remove(installed);
    // The stream stays the same and the signature is well formed; only the key differs.
    testsupport::writeFile(Downloaded + QStringLiteral("/HalvorPLSetup.zip.sig"),
                           MakeSigningKey().Sign(stream));
    EXPECT_EQ(RunUpdater({Downloaded + QStringLiteral("/HalvorPLSetup")}), 1);
    EXPECT_FALSE(QFileInfo::exists(installed));
}

} // namespace
