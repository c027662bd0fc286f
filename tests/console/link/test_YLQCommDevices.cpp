// The console's port component: port names, and transfers over the emulator's pseudo-terminal.
#include "DeviceEmulator.h"
#include "Emulator.Pty.h"
#include "Emulator.PtyHolder.h"
#include "MessageBoxes.h"
#include "YLQCommDevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The same two bytes close the request below and serve as the terminator handed to Read, so a
// change here alters both what is sent and where the tests stop reading.
const QByteArray FrameEnd = "\x1b\\";

// "#v" asks for the device name and version; its answer is one frame without check characters.
const QByteArray VersionRequest = "\x1bP#vAA" + FrameEnd;

} // namespace

// The list of ports passed in is empty, so a name is accepted by its form alone. Blanks around it
// are cut and letters raised, so "com3 " becomes COM3. The table sets the limits of the number: 0
// and 1234 are refused, 256 is accepted.
TEST(PortNames, WindowsRule)
{
    struct Case {
        const char *in;
        bool accepted;
        const char *name;
        TYLQPortKind kind;
    } cases[] = {
        {"com3 ", true, "COM3", pkSerial},
        {" lpt1", true, "LPT1", pkParallel},
        {"COM256", true, "COM256", pkSerial},
        {"COM0", false, "", pkNone},
        {"COM", false, "", pkNone},
        {"COMX", false, "", pkNone},
        {"PRN", false, "", pkNone},
        {"COM1234", false, "", pkNone},
        {"", false, "", pkNone},
    };
    for (const Case &c : cases) {
        const TPortNameCheck check = CheckPortName(c.in, TPortPlatform::Windows, {});
        EXPECT_EQ(check.Accepted, c.accepted) << c.in;
        // A refused row checks nothing more, so the empty name and pkNone in those rows are
        // placeholders and say nothing about what the result holds.
        if (c.accepted) {
            EXPECT_EQ(check.Name, c.name);
            EXPECT_EQ(check.Kind, c.kind) << c.in;
        }
    }
}

TEST(PortNames, PosixRule)
{
    // /dev/ttyMINE is accepted with this list present, while /dev/ttyUSB0 is accepted without
    // being in it, so being listed is not a condition for every name.
    const QStringList listed{"/dev/ttyS0", "/dev/ttyMINE"};
    struct Case {
        const char *in;
        bool accepted;
        TYLQPortKind kind;
    } cases[] = {
        {"/dev/ttyUSB0 ", true, pkSerial},  {"/dev/ttyMINE", true, pkSerial},
        {"/dev/pts/4", true, pkSerial},     {"/dev/serial/by-id/usb-Maker_Printer-if00", true, pkSerial},
        {"/dev/rfcomm0", true, pkSerial},   {"/dev/lp0", true, pkParallel},
        {"/dev/usb/lp0", true, pkParallel}, {"COM1", false, pkNone},
        {"/etc/passwd", false, pkNone},     {"/dev/null", false, pkNone},
        {"/dev/../x", false, pkNone},       {"/dev/tty/../../etc/passwd", false, pkNone},
        {"/dev/pts/../sda", false, pkNone}, {"/dev/tty", false, pkNone},
    };
    // A prefix of /dev/ is not enough: paths that climb with ".." are refused even behind a good
    // beginning such as /dev/pts/. An accepted name keeps its letter case, unlike under the
    // Windows rule, and loses just the blanks around it.
    for (const Case &c : cases) {
        const TPortNameCheck check = CheckPortName(c.in, TPortPlatform::Posix, listed);
        EXPECT_EQ(check.Accepted, c.accepted) << c.in;
        if (c.accepted) {
            EXPECT_EQ(check.Name, QString(c.in).trimmed());
            EXPECT_EQ(check.Kind, c.kind) << c.in;
        }
    }
}

TEST(PortNames, RefusedNamesRaiseOrCallTheSetupHandler)
{
    TYLQCommDevice port;
    // An empty list keeps the result independent of the ports present on the machine that runs the
    // test.
    port.SetListedPorts([] { return QStringList(); });
    try {
        port.SetPortName("/etc/passwd");
        FAIL() << "a refused name must not leave the old port under the new name";
    } catch (const EYLQCommError &e) {
        EXPECT_EQ(e.Message(), "Can't open /etc/passwd port!");
    }
    // The refused name leaves no trace: the component still carries the name it was created with.
    EXPECT_EQ(port.PortName(), "COM1");

    int setupErrors = 0;
    // With a handler set, the same kind of refusal is reported through it, once, in place of the
    // exception.
    port.OnSetupError = [&setupErrors](TYLQCommDevice *) { ++setupErrors; };
    EXPECT_NO_THROW(port.SetPortName("/dev/null"));
    EXPECT_EQ(setupErrors, 1);
    // The handler is taken off so that the quiet refusal by RestorePortName below can't be
    // credited to it.
    port.OnSetupError = nullptr;

    EXPECT_NO_THROW(port.RestorePortName("/etc/passwd"));
    EXPECT_FALSE(port.Active());

    port.SetPortName("/dev/usb/lp0");
    EXPECT_EQ(port.PortKind(), pkParallel);
    // The port has a valid name but was not activated. Transfers on it return false and do not
    // raise, so callers have to look at the result.
    QByteArray text;
    EXPECT_FALSE(port.Read(text, 10));
    EXPECT_FALSE(port.Write("x")) << "closed";
}

// Gives each test its own emulator and an open port on the emulator's pseudo-terminal. The
// assertions in SetUp are fatal, so a test body does not start on a port that failed to open.
// Timeouts are left to the tests, which set the ones they depend on.
class PtyPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(emu.ptyPath().isEmpty());
        port.SetPortName(emu.ptyPath());
        port.SetActive(true);
        ASSERT_TRUE(port.Active());
    }
    // Sends XOFF and waits until the port's line has taken it in: the line discipline handles what arrives
    // in order, so a byte sent after the XOFF reaches the port only once the XOFF holds its writes.
    void HoldWrites()
    {
        emu.sendXoff();
        emu.sendUnsolicited("!");
        // These settings outlast the helper: a test that reads after HoldWrites has a read timeout
        // of 10000 until it sets another.
        port.UseRdTimeouts = true;
        port.RdTimeout = 10000;
        QByteArray marker;
        ASSERT_TRUE(port.Read(marker, 1));
        ASSERT_EQ(marker, "!");
    }

    // Members are destroyed in reverse order, so the port declared below goes first, while the
    // pseudo-terminal it has open still exists. Keep this order.
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
    TYLQCommDevice port;
};

TEST_F(PtyPortTest, TerminatorReadLeavesTheLaterBytes)
{
    // Both requests go out in one write, so the one-byte status may already be waiting behind the
    // version answer. The first read has to stop right after the terminator, well short of its
    // limit of 256, or the second read would find nothing.
    ASSERT_TRUE(port.Write(VersionRequest + "\x05"));
    QByteArray answer;
    port.UseRdTimeouts = true;
    port.RdTimeout = 5000;
    ASSERT_TRUE(port.Read(answer, 256, FrameEnd));
    EXPECT_TRUE(answer.startsWith("\x1bP#R")) << answer.toHex().constData();
    EXPECT_TRUE(answer.endsWith(FrameEnd));
    QByteArray status;
    ASSERT_TRUE(port.Read(status, 1));
    EXPECT_EQ(status.size(), 1);
    // The low four bits carry the state and may vary, so they are masked off: 0x65, for example,
    // gives 0x60 and passes.
    EXPECT_EQ(static_cast<unsigned char>(status[0]) & 0xF0, 0x60) << "the ENQ answer";
    EXPECT_EQ(port.LastErrorKind(), ekNone);
}

TEST_F(PtyPortTest, LineSpeedReachesThePort)
{
    // From here the emulator answers at 9600 and stays silent at another speed. The first exchange
    // shows the component starts at that speed; the second changes it on the open port, where the
    // write still succeeds and the mismatch shows as a missing answer.
    emu.setAnswerSpeed(9600);
    port.UseRdTimeouts = true;
    port.RdTimeout = 2000;
    QByteArray status;
    ASSERT_TRUE(port.Write("\x05"));
    EXPECT_TRUE(port.Read(status, 1)) << "9600 is the component's speed";
    port.SetBaudRate(cbr19200);
    port.RdTimeout = 300;
    ASSERT_TRUE(port.Write("\x05"));
    EXPECT_FALSE(port.Read(status, 1)) << "the device does not hear 19200";
    EXPECT_EQ(emu.ptySpeed(), 19200);
}

TEST_F(PtyPortTest, ReadTimesOutAtRdTimeout)
{
    port.UseRdTimeouts = true;
    port.RdTimeout = 300;
    // Two requests bring two status bytes while the read wants five. The read must fail, yet hand
    // over the two it got. The lower bound of 290 leaves 10 ms for clock rounding under the 300 ms
    // limit.
    ASSERT_TRUE(port.Write("\x05\x05"));
    QByteArray text;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.Read(text, 5));
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(port.LastErrorKind(), ekTimeout);
    EXPECT_EQ(port.LastErrorCode(), -1);
    EXPECT_EQ(text.size(), 2);
    EXPECT_GE(ms, 290);
    EXPECT_LT(ms, 3000);
}

TEST_F(PtyPortTest, DeviceErrorsDuringAReadAreKindFour)
{
    int calls = 0;
    // The first call reports zeros and each later one reports 3 and 1, so the counts rise between
    // two calls. Nothing is written to the device, so no data comes, and the failure must be
    // reported as ekDevice and not as ekTimeout.
    port.SetErrorCounterReader([&calls](int, TCommErrorCounters &c) {
        c = TCommErrorCounters();
        if (calls++ > 0) {
            c.Parity = 3;
            c.Frame = 1;
        }
        return true;
    });
    port.UseRdTimeouts = true;
    port.RdTimeout = 200;
    QByteArray text;
    EXPECT_FALSE(port.Read(text, 5));
    EXPECT_EQ(port.LastErrorKind(), ekDevice);
    EXPECT_EQ(port.LastErrorCode(), 12);
}

TEST_F(PtyPortTest, XoffHoldsAWriteUntilXon)
{
    HoldWrites();
    // The timer runs on the test's own thread, so XON is sent only if Write handles events while
    // it waits. A Write that simply blocked would run into its 5000 ms timeout. The bound of 300
    // below leaves 100 ms of slack.
    QTimer::singleShot(400, [this] { emu.sendXon(); });
    QElapsedTimer clock;
    clock.start();
    port.UseWrTimeouts = true;
    port.WrTimeout = 5000;
    EXPECT_TRUE(port.Write("\x05"));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_TRUE(emu.waitForRequests(1, 5000));
    EXPECT_EQ(emu.requestKeys().value(0), "ENQ");
}

TEST_F(PtyPortTest, WriteTimesOutWhileHeld)
{
    HoldWrites();
    port.UseWrTimeouts = true;
    port.WrTimeout = 200;
    port.WrByteTimeout = 10;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(port.Write("\x05\x05\x05")); // 3 x 10 + 200 ms
    // The limit works out at 230 ms, as the time per byte is added to the fixed part; 10 ms are
    // left for rounding.
    EXPECT_GE(clock.elapsed(), 220);
    EXPECT_EQ(port.LastErrorKind(), ekTimeout);
    // Lets the line go again, so that the port is not closed with its output still held.
    emu.sendXon();
}

TEST_F(PtyPortTest, EscStopsASlowReadAndOtherInputIsDropped)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    console::TScriptedMessageBoxes boxes;
    // The answer is scripted beforehand, so the question below gets Yes without a real box waiting
    // for a user.
    boxes.Answer(console::TMessageButton::Yes);
    int breaks = 0;
    // Cancel carries the decision back to the transfer: true ends the read with ekUserBreak, false
    // lets it run on, as the next test shows.
    port.OnUserBreak = [&breaks](TYLQCommDevice *, TYLQCommOperation &, bool &Cancel) {
        ++breaks;
        Cancel = console::AskQuestion("Potwierdź", "Przerwać?",
                                      {console::TMessageButton::Yes, console::TMessageButton::No},
                                      console::TMessageButton::No) == console::TMessageButton::Yes;
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    // The letters come before Esc, while the read is still running, so an empty edit afterwards
    // shows they were dropped and not merely late.
    QTimer::singleShot(100, [&edit] { QTest::keyClicks(&edit, "abc"); });
    QTimer::singleShot(300, [&edit] { QTest::keyClick(&edit, Qt::Key_Escape); });
    QByteArray text;
    EXPECT_FALSE(port.Read(text, 5));
    EXPECT_EQ(port.LastErrorKind(), ekUserBreak);
    EXPECT_EQ(port.LastErrorCode(), -1);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(edit.text(), "") << "typing during a transfer is dropped";
    // The read lasts about 300 ms, enough for some 15 ticks of 20 ms; asking for more than 5
    // tolerates a slow machine.
    EXPECT_GT(ticks, 5) << "timers run during the wait";
}

// The read drops keyboard input meant for other windows, but the box opened from the break action
// must still get its keys. Otherwise the Enter sent here would be lost and the box would stay
// open.
TEST_F(PtyPortTest, TheBoxTheEscActionOpensTakesInput)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    int answers = 0;
    port.OnUserBreak = [&answers](TYLQCommDevice *, TYLQCommOperation &, bool &Cancel) {
        // Enter in the real box picks its default, "Nie": the read goes on.
        QTimer::singleShot(100, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        const console::TMessageButton b = console::AskQuestion(
            "Potwierdź", "Przerwać?", {console::TMessageButton::Yes, console::TMessageButton::No},
            console::TMessageButton::No);
        ++answers;
        Cancel = b == console::TMessageButton::Yes;
    };
    // The delay leaves room for the whole exchange: Esc at about 100 ms, Enter some 100 ms after
    // the box is asked for, and the status byte only at about 600.
    emu.addFault(EmulatorFault::late("ENQ", 600));
    ASSERT_TRUE(port.Write("\x05"));
    QTimer::singleShot(100, [&edit] { QTest::keyClick(&edit, Qt::Key_Escape); });
    port.UseRdTimeouts = true;
    port.RdTimeout = 5000;
    QByteArray text;
    EXPECT_TRUE(port.Read(text, 1)) << "No keeps the read running until the answer comes";
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(text.size(), 1);
}

TEST_F(PtyPortTest, HangUpMarksTheDeviceGone)
{
    // The answer breaks off before its terminator. The read must notice the hang-up itself, as
    // waiting out the 5000 ms would give ekTimeout, and the port must close without a call to
    // SetActive.
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 3));
    ASSERT_TRUE(port.Write(VersionRequest));
    QByteArray text;
    port.UseRdTimeouts = true;
    port.RdTimeout = 5000;
    EXPECT_FALSE(port.Read(text, 256, FrameEnd));
    EXPECT_EQ(port.LastErrorKind(), ekSystem);
    EXPECT_EQ(port.LastErrorCode(), DEVICE_GONE_ERROR_CODE);
    EXPECT_TRUE(port.DeviceGone());
    EXPECT_FALSE(port.Active());
}

// A peer that reads late: what the port wrote waits in the pseudo-terminal until the peer reads it.
TEST(PtyPort, APurgeKeepsWhatWasWrittenBeforeIt)
{
    // The slave stays open and raw, as the emulator keeps it, so the line discipline passes the bytes as
    // they are.
    EmulatorPty pty;
    ASSERT_TRUE(openEmulatorPty(pty));
    const int master = pty.master;
    const int held = pty.slave;
    const QString slave = pty.path;
    {
        // The inner block ends the port's life before the two descriptors below it are closed.
        TYLQCommDevice port;
        port.SetPortName(slave);
        port.SetActive(true);
        ASSERT_TRUE(port.Active());
        // The kernel hands the bytes on to the peer's side a moment after the write: purge at once, many
        // times, so that a purge reaching them before that moment shows.
        const QByteArray packet("\x1bP#vAA\x1b\\");
        for (int round = 0; round < 300; ++round) {
            ASSERT_TRUE(port.Write(packet));
            port.Purge(); // a read frame's first step, right after a send frame's packet
            QByteArray got;
            pollfd pfd{master, POLLIN, 0};
            // The packet may arrive in pieces, so reading goes on until all 8 bytes are in. A
            // silence of 1000 ms or a failed read leaves got short, and the comparison after the
            // loop reports it with its round.
            while (got.size() < packet.size() && ::poll(&pfd, 1, 1000) > 0) {
                char buffer[64];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                got.append(buffer, static_cast<int>(n));
            }
            ASSERT_EQ(got, packet) << "round " << round
                                   << ": the packet sent before the purge reaches the peer";
        }
        port.SetActive(false);
    }
    ::close(held);
    ::close(master);
}

TEST(PtyPort, BusyPortIsTriedThreeTimesThenRaises)
{
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
    EmulatorPtyHolder holder(emu.ptyPath());
    ASSERT_TRUE(holder.holding());
    TYLQCommDevice port;
    port.SetPortName(emu.ptyPath());
    QElapsedTimer clock;
    clock.start();
    try {
        port.SetActive(true);
        FAIL() << "a busy port must not open";
    } catch (const EYLQCommError &e) {
        EXPECT_EQ(e.Message(), "Can't open " + emu.ptyPath() + " port!");
    }
    // Two pauses make 1000 ms; 50 ms are allowed for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 950) << "two pauses of 500 ms between three attempts";
    EXPECT_FALSE(port.Active());
    holder.release();
    // The failed opening kept the port name, so the same component opens once the holder lets go.
    port.SetActive(true);
    EXPECT_TRUE(port.Active());
}

TEST(PtyPort, SetupDialogAppliesItsChoices)
{
    TYLQCommDevice port;
    // SystemCommSetup does not return until its dialog closes, so the choices are queued
    // beforehand and run from the dialog's own event loop.
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<TYLQCommSetupDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->BaudRate(), 9600);
        dialog->BaudRateBox->setCurrentText("115200");
        // Parity and stop bits are picked by using the enum value as the index, so the order of
        // the items in those boxes must match the enums. Speed and data bits are picked by their
        // text.
        dialog->ParityBox->setCurrentIndex(cprEven);
        dialog->StopBitsBox->setCurrentIndex(csb2);
        dialog->DataBitsBox->setCurrentText("7");
        dialog->accept();
    });
    port.SystemCommSetup();
    EXPECT_EQ(port.BaudRate(), cbr115200);
    EXPECT_EQ(port.Parity(), cprEven);
    EXPECT_EQ(port.StopBits(), csb2);
    EXPECT_EQ(port.DataBits(), 7);
}
