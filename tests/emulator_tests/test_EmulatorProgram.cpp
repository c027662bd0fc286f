// halvor_emulator, the program a person points the programs at: it tells where it listens, answers there and
// ends on end of input or SIGTERM.
#include "EmulatorClients.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

struct Started {
    quint16 port = 0;
    QString pty;
};

Started start(QProcess &p, const QStringList &args)
{
    Started s;
    p.start(QStringLiteral(HALVOR_EMULATOR_PATH), args);
    if (!p.waitForStarted(10000))
        return s;
    for (int lines = 0; lines < 2 && (p.canReadLine() || p.waitForReadyRead(10000)); ++lines) {
        const QByteArray line = p.readLine().trimmed();
        if (line.startsWith("TCP 127.0.0.1:"))
            s.port = static_cast<quint16>(line.mid(14).toUInt());
        else if (line.startsWith("PTY "))
            s.pty = QString::fromLocal8Bit(line.mid(4));
        if (!args.contains(QStringLiteral("--pty")))
            break;
    }
    return s;
}

} // namespace

TEST(EmulatorProgram, ServesTcpAndPtyUntilInputEnds)
{
    QProcess p;
    const Started s = start(p, {"--pty", "--channel", "PC2", "--name", "QX", "--device-version", "9"});
    ASSERT_NE(s.port, 0);
    ASSERT_FALSE(s.pty.isEmpty());

    TcpClient tcp(s.port);
    ASSERT_TRUE(tcp.connected());
    tcp.send(framed("50$i"));
    EXPECT_EQ(tcp.readUntil("\x1b\\"), framed("50$IPC2\r"));

    PtyClient pty(s.pty, B9600);
    pty.send(framed("#v"));
    EXPECT_EQ(pty.readUntil("\x1b\\"), framed("#RQX/9", false));

    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // What it saw, for the person who ran it.
    EXPECT_TRUE(p.readAllStandardError().contains("1b 50 35 30 24 69"));
}

TEST(EmulatorProgram, EndsOnSigtermAndRefusesABadPort)
{
    QProcess p;
    const Started s = start(p, {});
    ASSERT_NE(s.port, 0);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(30000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    QProcess bad;
    bad.start(QStringLiteral(HALVOR_EMULATOR_PATH), {"--port", "70000"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_NE(bad.exitCode(), 0);
}
