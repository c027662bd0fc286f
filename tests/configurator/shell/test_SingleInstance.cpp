// One running instance per program file: a second start of the same file asks the first to come to the front
// and ends with 0; a copy in another folder starts normally; a lock left by a dead process blocks nothing.
#include "Form.Main.Instances.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Program = QStringLiteral(HALVOR2_PROGRAM_PATH);

// Starts the program with the test switch: message boxes answer themselves and the window closes once up.
struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun StartProgram(const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVOR2_TEST_MODE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.start(program, {});
    TRun run;
    if (!process.waitForStarted(30000))
        return run;
    // Keep the event loop of this process turning: the first instance may be this test itself.
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 60000)
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace

TEST(SingleInstance, TheKeyFollowsTheFileNotThePathSpelling)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Halvor2");
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(TAppInstances::KeyOf(file), TAppInstances::KeyOf(dir.path() + "/./sub/../Halvor2"));
    QDir(dir.path()).mkdir("sub");
    EXPECT_EQ(TAppInstances::KeyOf(file), TAppInstances::KeyOf(dir.path() + "/sub/../Halvor2"));
    EXPECT_NE(TAppInstances::KeyOf(file), TAppInstances::KeyOf(dir.filePath("sub/Halvor2")));
}

TEST(SingleInstance, ASecondStartRaisesTheFirstAndEndsWithZero)
{
    // This test plays the first instance of the built program.
    TAppInstances first(Program);
    ASSERT_TRUE(first.CheckInstance());
    int raises = 0;
    first.SetOnRaiseRequest([&] { ++raises; });

    const TRun second = StartProgram(Program);
    EXPECT_EQ(second.ExitCode, 0);
    EXPECT_TRUE(second.Output.contains(QString::fromUtf8("Program Halvor2 można uruchomić tylko raz.")))
        << second.Output.toStdString();
    EXPECT_FALSE(second.Output.contains("main window shown"));
    EXPECT_EQ(raises, 1);

    // Within this process too a second claim is refused while the first holds it.
    TAppInstances again(Program);
    EXPECT_FALSE(again.CheckInstance());
}

TEST(SingleInstance, ACopyInAnotherFolderStarts)
{
    TAppInstances first(Program);
    ASSERT_TRUE(first.CheckInstance());
    QTemporaryDir dir;
    const QString copy = dir.filePath("Halvor2");
    ASSERT_TRUE(QFile::copy(Program, copy));
    const TRun run = StartProgram(copy);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Output.contains("Halvor2: main window shown")) << run.Output.toStdString();
    // The portable copy keeps its settings beside itself.
    EXPECT_TRUE(QFile::exists(dir.filePath("Halvor2.ini")));
}

TEST(SingleInstance, AnInstanceGoneWithoutCleaningUpBlocksNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Halvor2");
    QFile(file).open(QIODevice::WriteOnly);
    TAppInstances instances(file);

    // What a crashed instance leaves: a lock naming a process that has ended, and its socket file.
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted(30000));
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(30000));
    QFile lock(instances.LockFileName());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nHalvor2\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(instances.ServerName());
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    EXPECT_TRUE(instances.CheckInstance());
    // The new instance listens where the stale socket was.
    QLocalSocket client;
    client.connectToServer(instances.ServerName());
    EXPECT_TRUE(client.waitForConnected(5000));
}
