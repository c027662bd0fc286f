// halvor_emulator, the program a person points the programs at: it tells where it listens, answers there and
// ends on end of input or SIGTERM.
#include "EmulatorClients.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each test runs the emulator as a child process through start(), which turns the address lines it
// prints into a Started, then talks to it over TCP or a pseudo-terminal. A port of 0 or an empty
// path means no such line was read, so tests assert on these before connecting. The child is ended
// by closing its input or by SIGTERM, and each wait is bounded so that a hung child fails the
// test.
struct Started {
    quint16 port = 0;
    QString pty;
    QString pc2;
};

Started start(QProcess &p, const QStringList &args)
{
    Started s;
    p.start(QStringLiteral(HALVOR_EMULATOR_PATH), args);
    if (!p.waitForStarted(10000))
        return s;
    // One address line is awaited per listener; TCP counts unless switched off. No arguments give
    // 1, "--no-tcp --pty --pc2-pty" gives 0 + 1 + 1 = 2.
    const int expected = int(!args.contains(QStringLiteral("--no-tcp"))) +
                         int(args.contains(QStringLiteral("--pty"))) +
                         int(args.contains(QStringLiteral("--pc2-pty")));
    for (int lines = 0; lines < expected;) {
        // Buffered lines are checked first: waitForReadyRead() waits for new data and could time
        // out with a whole line already here.
        if (!p.canReadLine() && !p.waitForReadyRead(10000))
            break;
        while (lines < expected && p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            ++lines;
            // The prefix is 14 characters long; a port that does not parse becomes 0, the same as
            // no port.
            if (line.startsWith("TCP 127.0.0.1:"))
                s.port = static_cast<quint16>(line.mid(14).toUInt());
            else if (line.startsWith("PTY "))
                s.pty = QString::fromLocal8Bit(line.mid(4));
            else if (line.startsWith("PC2 "))
                s.pc2 = QString::fromLocal8Bit(line.mid(4));
        }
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

TEST(EmulatorProgram, ServesThePc2PortBesideThePrinterPty)
{
    QProcess p;
    const Started s = start(p, {"--no-tcp", "--pty", "--pc2-pty"});
    ASSERT_FALSE(s.pty.isEmpty());
    ASSERT_FALSE(s.pc2.isEmpty());
    PtyClient printer(s.pty, B9600);
    PtyClient pc2(s.pc2, B9600);
    pc2.send(framed("#v"));
    // The request went in on the PC2 port, yet the answer is read from the printer's.
    EXPECT_EQ(printer.readUntil("\x1b\\"), framed("#RQLM-EMU/1.00", false));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);

    QProcess self;
    // With --pc2-answers-on-pc2 the answer returns on the port that asked.
    const Started t = start(self, {"--no-tcp", "--pc2-pty", "--pc2-answers-on-pc2"});
    ASSERT_FALSE(t.pc2.isEmpty());
    PtyClient own(t.pc2, B9600);
    own.send(framed("#v"));
    EXPECT_EQ(own.readUntil("\x1b\\"), framed("#RQLM-EMU/1.00", false));
    self.closeWriteChannel();
    ASSERT_TRUE(self.waitForFinished(10000));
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
    // 70000 exceeds 65535; cut to 16 bits it would pass as port 4464.
    bad.start(QStringLiteral(HALVOR_EMULATOR_PATH), {"--port", "70000"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_NE(bad.exitCode(), 0);
}
