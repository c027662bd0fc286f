// The emulator as the programs see it: bytes on a TCP connection and on its pty.
#include "DeviceEmulator.h"
#include "EmulatorClients.h"

#include "Communication.Thread.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSerialPort>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using emulator::ESC;

static const QByteArray FrameEnd("\x1b\\");

class DeviceEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(emu.tcpPort(), 0);
        client = std::make_unique<TcpClient>(emu.tcpPort());
        ASSERT_TRUE(client->connected());
    }

    // Sends one request and waits until the emulator has recorded it and its answer has left.
    QByteArray exchange(const QByteArray &request, const QByteArray &terminator = FrameEnd)
    {
        const int before = static_cast<int>(emu.transcript().size());
        client->send(request);
        EXPECT_TRUE(emu.waitForRequests(before + 1));
        EXPECT_TRUE(emu.waitForIdle());
        return terminator.isEmpty() ? client->drain() : client->readUntil(terminator);
    }
    char status(char query)
    {
        const QByteArray answer = exchange(QByteArray(1, query), QByteArray());
        EXPECT_EQ(answer.size(), 1) << "a status query is answered by exactly one byte";
        return answer.isEmpty() ? char(0) : answer[0];
    }

    DeviceEmulator emu;
    std::unique_ptr<TcpClient> client;
};

TEST_F(DeviceEmulatorTest, AnswersTheStandardRowsFromItsState)
{
    emu.withState([](EmulatorState &s) {
        s.fiscal = true;
        s.paperOut = true;
        s.deviceName = "QX-TEST";
        s.deviceVersion = "3.14";
        s.channel = "PC2";
        s.subStatusWord = 0x40000044;
        s.lastPrintoutNumber = 17;
        s.lastReceiptNumber = 9;
        s.setClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 0)));
    });
    struct Case {
        QByteArray request;
        QByteArray answer;
    } cases[] = {
        {"\x05", "\x6D"}, // fiscal, last command OK, last receipt OK
        {"\x10", "\x76"}, // on-line, out of paper
        {"\x1A", framed("1@s0;17;9;40000044;")},
        {framed("#v"), framed("#RQX-TEST/3.14", false)},
        {framed("50$i"), framed("50$IPC2\r")},
        {framed("#n"), framed("1#E0", false)},
    };
    for (const Case &c : cases) {
        const QByteArray answer = c.answer.startsWith(ESC) ? exchange(c.request) : exchange(c.request, {});
        EXPECT_EQ(answer.toHex(' '), c.answer.toHex(' ')) << c.request.toHex(' ').constData();
    }

    // The clock runs on from the time it was set.
    const QByteArray clock = exchange(framed("#c"));
    EXPECT_TRUE(clock.startsWith("\x1bP1#C25;3;7;9;5;")) << clock.constData();
    EXPECT_TRUE(clock.endsWith(FrameEnd));
}

TEST_F(DeviceEmulatorTest, FailedCommandsAreReportedThroughEnqAndLastError)
{
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0x04);

    // A command the device does not know: nothing answered, ENQ bit 2 clear, "#n" gives 1022.
    EXPECT_EQ(exchange(framed("#J"), {}), QByteArray());
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0);
    EXPECT_EQ(exchange(framed("#n")), framed("1#E1022", false));
    // "#n" and ENQ are status queries: they leave the error in place.
    EXPECT_EQ(exchange(framed("#n")), framed("1#E1022", false));

    // A command that succeeds clears it again.
    EXPECT_EQ(exchange(framed("1#e"), {}), QByteArray());
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0x04);
    EXPECT_EQ(exchange(framed("#n")), framed("1#E0", false));
    EXPECT_EQ(emu.state().errorMode, 1);

    // A device error chosen for one command, once.
    emu.addFault(EmulatorFault::deviceError("$i", 1037, 1));
    EXPECT_EQ(exchange(framed("50$i"), {}), QByteArray());
    EXPECT_EQ(exchange(framed("#n")), framed("1#E1037", false));
    EXPECT_EQ(exchange(framed("50$i")), framed("50$IPC1\r"));

    // A mode outside 0..3 is a parameter error.
    exchange(framed("7#e"), {});
    EXPECT_EQ(exchange(framed("#n")), framed("1#E4", false));
    EXPECT_EQ(emu.state().errorMode, 1);
}

TEST_F(DeviceEmulatorTest, ErrorModesTwoAndThreeReplyWithTheCodeBeforeTheAnswer)
{
    EXPECT_EQ(exchange(framed("2#e")), framed("0#Z#e", false));
    EXPECT_EQ(exchange(framed("#v")), framed("0#Z#v", false));
    EXPECT_EQ(client->readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));

    emu.addFault(EmulatorFault::deviceError("50$i", 1037, 1));
    EXPECT_EQ(exchange(framed("50$i")), framed("1037#Z$i", false));
    EXPECT_EQ(client->drain(), QByteArray()); // no answer of its own after a failure

    // Status queries get no reply; back in mode 1 commands get none either.
    EXPECT_EQ(exchange(framed("#n")), framed("1#E1037", false));
    EXPECT_EQ(exchange(framed("1#e"), {}), QByteArray()); // the mode it sets decides
    EXPECT_EQ(exchange(framed("#v")), framed("#RQLM-EMU/1.00", false));
}

TEST_F(DeviceEmulatorTest, PacketWithWrongCheckIsRecordedAndNotExecuted)
{
    QByteArray bad = framed("2#e");
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    EXPECT_EQ(exchange(bad, {}), QByteArray());

    const EmulatorTranscriptEntry e = emu.transcript().last();
    EXPECT_EQ(e.request.check, emulator::CheckState::Bad);
    EXPECT_FALSE(e.executed);
    EXPECT_EQ(e.note, "bad check");
    EXPECT_EQ(emu.state().errorMode, 0);
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0);
    EXPECT_EQ(exchange(framed("#n")), framed("1#E2", false));
}

// Strict mode: a frame without check characters is a transmission error like a wrong check, unless the row
// that serves it accepts unchecked frames or strict mode is off.
TEST_F(DeviceEmulatorTest, FrameWithoutCheckIsRecordedAndNotExecutedInStrictMode)
{
    EXPECT_TRUE(emu.strict());
    EXPECT_EQ(exchange(framed("2#e", false), {}), QByteArray());
    EmulatorTranscriptEntry e = emu.transcript().last();
    EXPECT_EQ(e.request.check, emulator::CheckState::None);
    EXPECT_FALSE(e.executed);
    EXPECT_EQ(e.note, "no check");
    EXPECT_EQ(emu.state().errorMode, 0);
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0);
    EXPECT_EQ(exchange(framed("#n")), framed("1#E2", false));
    // The console asks for the name and the clock without check characters: those rows serve them.
    EXPECT_EQ(exchange(framed("#v", false)), framed("#RQLM-EMU/1.00", false));
    EXPECT_TRUE(emu.transcript().last().executed);
    EXPECT_TRUE(exchange(framed("#c", false)).startsWith(framed("1#C", false).left(5)));
    EXPECT_TRUE(emu.transcript().last().executed);

    emu.addCommand(EmulatorCommand::onFrame("#s", [](EmulatorExchange &x) {
                       x.sendFrame("1#S", false);
                   }).acceptingUncheckedFrames());
    EXPECT_EQ(exchange(framed("#s", false)), framed("1#S", false));
    EXPECT_TRUE(emu.transcript().last().executed);

    emu.setStrict(false);
    exchange(framed("2#e", false));
    e = emu.transcript().last();
    EXPECT_TRUE(e.executed);
    EXPECT_EQ(e.note, "");
    EXPECT_EQ(emu.state().errorMode, 2);
}

// A busy device leaves ENQ unanswered after the selected command, for the given number of queries.
TEST_F(DeviceEmulatorTest, BusyAfterACommandLeavesENQUnanswered)
{
    emu.withState([](EmulatorState &s) {
        s.busyAfter = "$i";
        s.busyEnqQueries = 2;
    });
    EXPECT_EQ(status(emulator::ENQ), 0x65);
    EXPECT_EQ(exchange(framed("50$i")), framed("50$IPC1\r"));
    EXPECT_EQ(exchange(QByteArray(1, emulator::ENQ), {}), QByteArray());
    EXPECT_EQ(status(emulator::DLE), 0x74);
    EXPECT_EQ(exchange(QByteArray(1, emulator::ENQ), {}), QByteArray());
    EXPECT_EQ(status(emulator::ENQ), 0x65);
}

TEST_F(DeviceEmulatorTest, InvalidStatusAnswersAreUsedUpBeforeTheRealOne)
{
    emu.withState([](EmulatorState &s) {
        s.dleQueue = {"\x7C", QByteArray(1, '\0'), "\xFF"};
        s.enqFixed = QByteArray(1, emulator::ACK); // a cash register
        s.dleExtraBits = 0x08;
    });
    EXPECT_EQ(status(emulator::DLE), '\x7C');
    EXPECT_EQ(exchange(QByteArray(1, emulator::DLE), {}), QByteArray(1, '\0')); // a byte, not silence
    EXPECT_EQ(status(emulator::DLE), '\xFF');
    EXPECT_EQ(status(emulator::DLE), '\x7C'); // on-line with bit 3 set
    EXPECT_EQ(status(emulator::ENQ), emulator::ACK);
    EXPECT_EQ(status(emulator::ENQ), emulator::ACK);
}

TEST_F(DeviceEmulatorTest, FaultsShowOnTheWire)
{
    const QByteArray version = framed("#RQLM-EMU/1.00", false);
    const QByteArray channel = framed("50$IPC1\r");
    const QByteArray garbage("\x00zz\x1bQ", 5);
    QByteArray wrongCheck = channel;
    wrongCheck.replace(channel.size() - 4, 2, "E2"); // B8 ^ 5A

    struct Case {
        const char *name;
        EmulatorFault fault;
        QByteArray request;
        QByteArray onWire;
    } cases[] = {
        {"silence", EmulatorFault::silence("#v"), framed("#v"), ""},
        {"garbage", EmulatorFault::garbageBefore("#v", garbage), framed("#v"), garbage + version},
        {"replaced", EmulatorFault::replaceAnswer("*", "\x15\x15"), "\x05", "\x15\x15"},
        {"bad check", EmulatorFault::badCheck("50$i"), framed("50$i"), wrongCheck},
        {"no start", EmulatorFault::brokenFrame("#v", EmulatorFault::FrameBreak::MissingStart), framed("#v"),
         version.mid(1)},
        {"no end", EmulatorFault::brokenFrame("#v", EmulatorFault::FrameBreak::MissingEnd), framed("#v"),
         version.chopped(2)},
        {"bytes after", EmulatorFault::brokenFrame("#v", EmulatorFault::FrameBreak::BytesAfterEnd),
         framed("#v"), version + "XX"},
    };
    for (const Case &c : cases) {
        emu.addFault(c.fault);
        EXPECT_EQ(exchange(c.request, {}).toHex(' '), c.onWire.toHex(' ')) << c.name;
        EXPECT_FALSE(emu.transcript().last().note.isEmpty()) << c.name;
        emu.clearFaults();
    }

    // A fault for a number of requests only; other requests are not touched.
    emu.addFault(EmulatorFault::silence("#v", 2));
    EXPECT_EQ(exchange(framed("50$i")), channel);
    EXPECT_EQ(exchange(framed("#v"), {}), QByteArray());
    EXPECT_EQ(exchange(framed("#v"), {}), QByteArray());
    EXPECT_EQ(exchange(framed("#v")), version);
}

TEST_F(DeviceEmulatorTest, SplitAndLateAnswersArriveInPiecesAtTheirTimes)
{
    const QByteArray version = framed("#RQLM-EMU/1.00", false); // 18 bytes: three pieces of 6
    emu.addFault(EmulatorFault::late("#v", 300, 1));
    emu.addFault(EmulatorFault::split("#v", 6, 200, 1));
    const qint64 sentAt = client->elapsedMs();
    client->send(framed("#v"));

    EXPECT_EQ(client->readUntil(FrameEnd), version);
    ASSERT_EQ(emu.transcript().size(), 1);
    EXPECT_EQ(emu.transcript().last().note, "late, split");
    const QList<ReceivedChunk> &chunks = client->chunks();
    // The gaps are far longer than a loaded machine's hiccup, so the pieces never merge into one read.
    ASSERT_GE(chunks.size(), 2);
    EXPECT_LT(chunks.first().bytes.size(), version.size());
    EXPECT_GE(chunks.first().atMs - sentAt, 290);
    EXPECT_GE(chunks.last().atMs - chunks.first().atMs, 390);

    // The next answer is whole and prompt again.
    EXPECT_EQ(exchange(framed("#v")), version);
}

TEST_F(DeviceEmulatorTest, ConnectionDroppedMidAnswerAndANewOneServed)
{
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 5, 1));
    client->send(framed("#v"));
    EXPECT_TRUE(client->waitForDisconnect());
    EXPECT_EQ(client->buffered(), framed("#RQLM-EMU/1.00", false).left(5));
    EXPECT_EQ(emu.transcript().last().note, "dropped");

    client = std::make_unique<TcpClient>(emu.tcpPort());
    ASSERT_TRUE(client->connected());
    ASSERT_TRUE(emu.waitForConnections(2));
    EXPECT_EQ(exchange(framed("#v")), framed("#RQLM-EMU/1.00", false));

    // Switched off: every connection goes, and the next one is served again.
    emu.dropConnections();
    EXPECT_TRUE(client->waitForDisconnect());
    client = std::make_unique<TcpClient>(emu.tcpPort());
    ASSERT_TRUE(client->connected());
    EXPECT_EQ(exchange(framed("#v")), framed("#RQLM-EMU/1.00", false));
}

TEST_F(DeviceEmulatorTest, TranscriptKeepsEveryRequestInOrderWithItsTime)
{
    emu.setFrameTimeout(200);
    // Garbage, a frame broken by a new frame start, a good frame, then a frame that never ends.
    client->send("xyz" + QByteArray("\x1bP#v") + framed("#v") + "\x10" + "\x1bP50$");
    ASSERT_TRUE(emu.waitForRequests(5));
    EXPECT_EQ(client->readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));
    EXPECT_EQ(client->read(1), "\x74");

    const QList<EmulatorTranscriptEntry> t = emu.transcript();
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"TEXT", "BROKEN", "#v", "DLE", "BROKEN"}));
    EXPECT_EQ(t[0].request.raw, "xyz");
    EXPECT_EQ(t[1].request.raw, "\x1bP#v");
    EXPECT_EQ(t[2].request.raw, framed("#v"));
    EXPECT_EQ(t[2].row, "#v");
    EXPECT_EQ(t[4].request.raw, "\x1bP50$");
    for (int i = 1; i < t.size(); ++i)
        EXPECT_LE(t[i - 1].elapsedNs, t[i].elapsedNs);
    // The unfinished frame was given up after the frame time-out, not at once.
    EXPECT_GE(t[4].elapsedNs - t[3].elapsedNs, 150'000'000);
    EXPECT_TRUE(t[4].time.isValid());
}

TEST_F(DeviceEmulatorTest, RowsAddedByATestComeFirst)
{
    emu.addCommand(
        EmulatorCommand::onFrame("#v", [](EmulatorExchange &x) { x.sendFrame("#RMINE/" + x.request.rest); }));
    EXPECT_EQ(exchange(framed("#v")), framed("#RMINE/"));
    EXPECT_EQ(emu.transcript().last().row, "#v");

    // Text outside frames is served by text rows; without one the device stays silent.
    EXPECT_EQ(exchange("<pakiet><dle_pl/></pakiet>", {}), QByteArray());
    EXPECT_EQ(emu.transcript().last().note, "no row");
    emu.addCommand(EmulatorCommand::onText("<dle_pl/>", [](EmulatorExchange &x) { x.send("<pakiet/>"); }));
    EXPECT_EQ(exchange("<pakiet><dle_pl/></pakiet>", "/>"), "<pakiet/>");
}

TEST(DeviceEmulatorPty, AnswersOnlyAtTheChosenSpeed)
{
    DeviceEmulator emu(DeviceEmulator::Options{false, 0, true});
    ASSERT_FALSE(emu.ptyPath().isEmpty());
    emu.setAnswerSpeed(115200);
    {
        PtyClient slow(emu.ptyPath(), B9600);
        ASSERT_TRUE(slow.isOpen());
        slow.send("\x10");
        ASSERT_TRUE(emu.waitForRequests(1));
        ASSERT_TRUE(emu.waitForIdle());
        EXPECT_EQ(slow.drain(), QByteArray());
        EXPECT_EQ(emu.transcript().last().speed, 9600);
        EXPECT_EQ(emu.transcript().last().note, "wrong speed");
    }
    // The program closed its side and opens it again at the right speed.
    PtyClient fast(emu.ptyPath(), B115200);
    ASSERT_TRUE(fast.isOpen());
    EXPECT_EQ(emu.ptySpeed(), 115200);
    fast.send(framed("#v"));
    EXPECT_EQ(fast.readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));
    EXPECT_EQ(emu.transcript().last().speed, 115200);

    // A dropped answer closes the pty, as a pulled-out adapter; a new one can be opened.
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 3, 1));
    fast.send(framed("#v"));
    EXPECT_TRUE(fast.hungUp());
    EXPECT_EQ(fast.buffered(), framed("#RQLM-EMU/1.00", false).left(3));
    EXPECT_TRUE(emu.ptyPath().isEmpty());
    const QString again = emu.reopenPty();
    ASSERT_FALSE(again.isEmpty());
    PtyClient next(again, B115200);
    next.send("\x05");
    EXPECT_EQ(next.readUntil("\x65"), "\x65");
}

TEST(DeviceEmulatorPty, ServesQSerialPortAtItsSpeed)
{
    DeviceEmulator emu(DeviceEmulator::Options{false, 0, true});
    emu.setAnswerSpeed(115200);
    for (const int baud : {9600, 115200}) {
        QSerialPort port(emu.ptyPath());
        port.setBaudRate(baud);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        port.setBaudRate(baud);
        const int before = static_cast<int>(emu.transcript().size());
        port.write(QByteArray(1, emulator::DLE));
        ASSERT_TRUE(port.waitForBytesWritten(10000));
        ASSERT_TRUE(emu.waitForRequests(before + 1));
        ASSERT_TRUE(emu.waitForIdle());
        port.waitForReadyRead(baud == 115200 ? 10000 : 50);
        EXPECT_EQ(port.readAll(), baud == 115200 ? QByteArray("\x74") : QByteArray()) << baud;
        EXPECT_EQ(emu.transcript().last().speed, baud);
    }
}

// The kernel gives a new pty the lowest free number. A program in another test process that held the earlier
// pty of that number removes its serial lock file only after closing the port, which freed the number: while
// that lock file stands, the emulator hands out another pty, so the program under test never finds its port
// held by someone else.
TEST(DeviceEmulatorPty, NeverHandsOutAPtyWhoseLockAnEarlierHolderStillHas)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString freed = QString::fromLocal8Bit(name);
    const QString lockPath = SerialPortLockFilePath(freed);
    ASSERT_FALSE(lockPath.isEmpty());
    QLockFile earlier(lockPath);
    earlier.setStaleLockTime(0);
    ASSERT_TRUE(earlier.tryLock(0));
    // The earlier holder has closed the port: the number is free, its lock file still stands.
    ::close(slave);
    ::close(master);

    DeviceEmulator emu(DeviceEmulator::Options{false, 0, true});
    ASSERT_FALSE(emu.ptyPath().isEmpty());
    EXPECT_NE(emu.ptyPath().toStdString(), freed.toStdString());
    QSerialPort port(emu.ptyPath());
    EXPECT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    port.close();
    earlier.unlock();
}

// A lock file whose process has ended stands for nobody: the emulator takes it away and uses the number.
TEST(DeviceEmulatorPty, RemovesTheLockOfAHolderThatHasEnded)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Every number the emulator may take next carries that ended process's lock.
    QStringList locks;
    std::vector<std::pair<int, int>> held;
    for (int i = 0; i < 4; ++i) {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        held.emplace_back(master, slave);
        locks << SerialPortLockFilePath(QString::fromLocal8Bit(name));
    }
    for (const QString &lock : locks) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(child) + "\nended\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    for (const auto &[master, slave] : held) {
        ::close(slave);
        ::close(master);
    }
    DeviceEmulator emu(DeviceEmulator::Options{false, 0, true});
    const QString lock = SerialPortLockFilePath(emu.ptyPath());
    EXPECT_FALSE(QFile::exists(lock)) << lock.toStdString();
    // The files still standing are the ones made here (a number another process took meanwhile has its
    // program's lock in their place, which stays).
    for (const QString &other : locks) {
        qint64 pid = 0;
        QString host;
        QString program;
        if (QLockFile(other).getLockInfo(&pid, &host, &program) && pid == child)
            QFile::remove(other);
    }
    QSerialPort port(emu.ptyPath());
    EXPECT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
}

static int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

TEST(DeviceEmulatorPty, LeavesNoDescriptorsBehind)
{
    {
        DeviceEmulator warmUp;
    } // Qt's own descriptors of the first event loop stay for the process
    const int before = openDescriptors();
    for (int i = 0; i < 3; ++i) {
        DeviceEmulator emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true, .pc2Pty = true});
        emu.addFault(EmulatorFault::dropMidAnswer("ENQ", 0, 1));
        {
            PtyClient pty(emu.ptyPath(), B9600);
            pty.send("\x05");
            EXPECT_TRUE(pty.hungUp());
        }
        emu.reopenPty(); // dropped pty closed later, a new one open at the end
        emu.reopenPc2Pty();
        TcpClient tcp(emu.tcpPort());
        EXPECT_TRUE(emu.waitForConnections(1));
    }
    EXPECT_EQ(openDescriptors(), before);
}

// The second computer port (PC2): a program sends there and reads the answer on the printer port, unless the
// device is switched to answer on PC2 itself.
TEST(DeviceEmulatorPc2, AnswersOnThePrinterChannelOrOnItself)
{
    DeviceEmulator emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true, .pc2Pty = true});
    ASSERT_FALSE(emu.pc2PtyPath().isEmpty());
    ASSERT_NE(emu.pc2PtyPath(), emu.ptyPath());
    PtyClient printer(emu.ptyPath(), B9600);
    PtyClient pc2(emu.pc2PtyPath(), B9600);

    pc2.send(framed("#v"));
    EXPECT_EQ(printer.readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));
    ASSERT_TRUE(emu.waitForIdle());
    EXPECT_EQ(pc2.drain(), QByteArray());
    const EmulatorTranscriptEntry heard = emu.transcript().last();
    EXPECT_TRUE(heard.request.pc2);
    EXPECT_EQ(heard.note, "answered on the printer channel");

    // The program last spoke on TCP: that is its printer channel now.
    TcpClient tcp(emu.tcpPort());
    ASSERT_TRUE(tcp.connected());
    tcp.send("\x05");
    EXPECT_EQ(tcp.read(1), "\x65");
    pc2.send(QByteArray("\x10") + framed("50$i"));
    EXPECT_EQ(tcp.readUntil(FrameEnd), QByteArray("\x74") + framed("50$IPC1\r"));
    ASSERT_TRUE(emu.waitForIdle());
    EXPECT_EQ(printer.drain(), QByteArray());
    EXPECT_EQ(pc2.drain(), QByteArray());

    emu.withState([](EmulatorState &s) { s.pc2AnswersOnItself = true; });
    pc2.send(framed("#v"));
    EXPECT_EQ(pc2.readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));
    EXPECT_EQ(emu.transcript().last().note, "");
    ASSERT_TRUE(emu.waitForIdle());
    EXPECT_EQ(tcp.drain(), QByteArray());
    EXPECT_EQ(printer.drain(), QByteArray());
    // A printer request is still answered where it came from.
    printer.send("\x05");
    EXPECT_EQ(printer.readUntil("\x65"), "\x65");
}

TEST(DeviceEmulatorPc2, WithoutAPrinterChannelTheAnswerGoesNowhere)
{
    DeviceEmulator emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false, .pc2Pty = true});
    PtyClient pc2(emu.pc2PtyPath(), B9600);
    pc2.send(framed("#v"));
    ASSERT_TRUE(emu.waitForRequests(1));
    ASSERT_TRUE(emu.waitForIdle());
    EXPECT_EQ(pc2.drain(), QByteArray());
    const EmulatorTranscriptEntry e = emu.transcript().last();
    EXPECT_TRUE(e.executed);
    EXPECT_EQ(e.answer, QByteArray());
    EXPECT_EQ(e.note, "no printer channel");
}

TEST(DeviceEmulatorPc2, UnsolicitedBytesLeaveThroughTheChosenPort)
{
    DeviceEmulator emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true, .pc2Pty = true});
    PtyClient printer(emu.ptyPath(), B9600);
    PtyClient pc2(emu.pc2PtyPath(), B9600);
    TcpClient tcp(emu.tcpPort());
    ASSERT_TRUE(emu.waitForConnections(1));

    emu.sendUnsolicited("\x05");
    EXPECT_EQ(printer.readUntil("\x05"), "\x05");
    EXPECT_EQ(tcp.read(1), "\x05");
    emu.sendUnsolicited("PC2!", DeviceEmulator::Port::Pc2);
    EXPECT_EQ(pc2.readUntil("!"), "PC2!");
    EXPECT_EQ(printer.drain(), QByteArray());
    EXPECT_EQ(tcp.drain(), QByteArray());
    EXPECT_EQ(pc2.drain(), QByteArray());

    // A new PC2 pty in place of the old one.
    const QString again = emu.reopenPc2Pty();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(emu.pc2PtyPath(), again);
    EXPECT_EQ(emu.ptyPath().isEmpty(), false);
    PtyClient next(again, B9600);
    emu.sendUnsolicited("x", DeviceEmulator::Port::Pc2);
    EXPECT_EQ(next.readUntil("x"), "x");
}

namespace {

// Bytes cut into protocol 3's chunks of at most 254 bytes on a channel.
QByteArray Chunks(const QByteArray &Bytes, char Channel)
{
    QByteArray out;
    for (qsizetype at = 0; at < Bytes.size(); at += 254) {
        const QByteArray piece = Bytes.mid(at, 254);
        out += '\x12';
        out += Channel;
        out += static_cast<char>(piece.size());
        out += piece;
    }
    return out;
}

} // namespace

// Protocol 3 on a console channel: a frame across chunk headers is one request without them, a status query
// in a chunk is answered in a chunk of the same channel, and bare bytes after chunks are bare again.
TEST_F(DeviceEmulatorTest, ChunksOfTheConsoleChannelsAreTakenApartAndAnsweredInChunks)
{
    const QByteArray longFrame = framed("@ZZCH" + QByteArray(300, '7') + '\r');
    emu.addCommand(EmulatorCommand::onFrame("@ZZCH", [](EmulatorExchange &x) { x.sendFrame("@ZZCH\r"); }));
    EXPECT_EQ(exchange(Chunks(longFrame, '\x0c'), QByteArray()), Chunks(framed("@ZZCH\r"), '\x0c'));
    const QList<EmulatorTranscriptEntry> t = emu.transcript();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].request.kind, EmulatorRequestKind::Frame);
    EXPECT_EQ(t[0].request.raw, longFrame);
    EXPECT_EQ(t[0].request.chunkChannel, '\x0c');
    EXPECT_EQ(t[0].note, QByteArray()) << "the check characters are right without the headers";

    const QByteArray answer = exchange(Chunks("\x05", '\x0b'), QByteArray());
    ASSERT_EQ(answer.size(), 4);
    EXPECT_EQ(answer.left(3), QByteArray("\x12\x0b\x01", 3));
    EXPECT_EQ(answer[3] & 0xF0, 0x60);
    EXPECT_EQ(status('\x05') & 0xF0, 0x60) << "a bare query after chunks is answered bare";
}

// Protocol 2: an STX [CR] ... ETX frame is a command like an ESC "P" frame, checked by its own rule, and its
// answer comes back in the same framing, with or without the CR as the request had it.
TEST_F(DeviceEmulatorTest, StxFramesAreCommandsAnsweredInTheirOwnFraming)
{
    using emulator::stxFrame;
    const QByteArray etx(1, emulator::ETX);
    struct Case {
        QByteArray request;
        QByteArray answer;
        QByteArray key;
    } cases[] = {
        {stxFrame("#v"), "\x02\r#RQLM-EMU/1.00\x03", "#v"},
        {stxFrame("#v", true, false), "\x02#RQLM-EMU/1.00\x03", "#v"},
        // 02 ^ 0D ^ "50$IPC1\r" = 48.
        {stxFrame("50$i"), "\x02\r50$IPC1\r48\x03", "50$i"},
        {stxFrame("#n"), "\x02\r1#E0\x03", "#n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(exchange(c.request, etx).toHex(' '), c.answer.toHex(' '))
            << c.request.toHex(' ').constData();
        const EmulatorTranscriptEntry e = emu.transcript().last();
        EXPECT_EQ(e.request.kind, EmulatorRequestKind::Frame);
        EXPECT_TRUE(e.request.stx);
        EXPECT_EQ(e.request.key(), c.key);
        EXPECT_EQ(e.request.raw, c.request);
        EXPECT_TRUE(e.executed);
    }

    // A wrong check digit: recorded, not executed, the transmission error reported in the same framing.
    QByteArray bad = stxFrame("2#e");
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    EXPECT_EQ(exchange(bad, {}), QByteArray());
    EXPECT_EQ(emu.transcript().last().note, "bad check");
    EXPECT_FALSE(emu.transcript().last().executed);
    EXPECT_EQ(emu.state().errorMode, 0);
    EXPECT_EQ(status(emulator::ENQ) & 0x04, 0);
    EXPECT_EQ(exchange(stxFrame("#n"), etx), QByteArray("\x02\r1#E2\x03"));

    // The native check characters are no check of this framing.
    EXPECT_EQ(exchange("\x02\r2#e" + emulator::checkCharacters("2#e") + etx, {}), QByteArray());
    EXPECT_EQ(emu.transcript().last().note, "bad check");

    // Error mode 2 replies with the code in the request's framing before the answer.
    EXPECT_EQ(exchange(stxFrame("2#e"), etx), QByteArray("\x02\r0#Z#e\x03"));
    EXPECT_EQ(exchange(stxFrame("#v", true, false), etx), QByteArray("\x02"
                                                                     "0#Z#v\x03"));
    EXPECT_EQ(client->readUntil(etx), QByteArray("\x02#RQLM-EMU/1.00\x03"));
}

TEST_F(DeviceEmulatorTest, CutStxFramesAreBrokenAndTheEnvelopesStxStaysText)
{
    emu.setFrameTimeout(200);
    using emulator::stxFrame;
    // A frame cut by the next frame's start, then a good one, then one that never ends.
    client->send(QByteArray("\x02\r50$") + stxFrame("#v") + "\x02\r2#e");
    ASSERT_TRUE(emu.waitForRequests(3));
    EXPECT_EQ(client->readUntil("\x03"), QByteArray("\x02\r#RQLM-EMU/1.00\x03"));
    QList<EmulatorTranscriptEntry> t = emu.transcript();
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"BROKEN", "#v", "BROKEN"}));
    EXPECT_EQ(t[0].request.raw, "\x02\r50$");
    EXPECT_EQ(t[2].request.raw, "\x02\r2#e");
    EXPECT_EQ(emu.state().errorMode, 0) << "the unfinished frame was not executed";
    EXPECT_EQ(client->drain(), QByteArray());

    // Protocol 1's envelope holds an STX followed by FS: its bytes stay text around the native frame in it.
    emu.clearTranscript();
    const QByteArray head = QByteArray("\x01HalvorHS v.4.30   \x02\x1c"
                                       "00");
    client->send(head + framed("#v") +
                 "\x03"
                 "1234\x04");
    ASSERT_TRUE(emu.waitForRequests(3));
    EXPECT_EQ(client->readUntil(FrameEnd), framed("#RQLM-EMU/1.00", false));
    t = emu.transcript();
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"TEXT", "#v", "TEXT"}));
    EXPECT_EQ(t[0].request.raw, head);
}
