// The link against the device emulator, over TCP and over a pseudo-terminal.

#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "DeviceEmulator.h"
#include "Emulator.Protocol.h"
#include "LinkTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using linktest::ESC_BS;

namespace {

// Each test runs once per transport, with a new emulator and link every time. The link is declared
// after the emulator and so is destroyed first, while the device at its other end still exists.
class LinkEmulatorTest : public ::testing::TestWithParam<const char *> {
protected:
    bool Tcp() const { return QByteArray(GetParam()) == "tcp"; }
    QString Config(int Timeout) const
    {
        if (Tcp())
            return BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"),
                                          FEmulator.tcpPort(), 5000, Timeout, 500, 1, QString(), 1, 0,
                                          QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia"));
        return BuildRS232ConfigString(FEmulator.ptyPath(), 8, 115200, QStringLiteral("N"), 1,
                                      QStringLiteral("N"), Timeout, 1000, 500, 1, QString(), 1, 0, QString(),
                                      0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia"));
    }
    TCommunication &Open(int Timeout)
    {
        // The port or pty path is asked from the emulator on every call, so a repeated Open
        // follows the device to a new path.
        FLink.SetConfigString(Config(Timeout));
        FLink.Open();
        return FLink;
    }
    QByteArray Identity() const
    {
        const EmulatorState s = FEmulator.state();
        return emulator::frame("#R" + s.deviceName + '/' + s.deviceVersion, false);
    }

    DeviceEmulator FEmulator;
    TCommunication FLink;
};

} // namespace

TEST_P(LinkEmulatorTest, AnswerInChunksHalfTheTimeOutApart)
{
    TCommunication &link = Open(1000);
    // The fault has to be in place before the request is written, as the emulator may answer at
    // once. Pauses of 500 ms stay under the 1000 ms limit singly but soon exceed it in sum, so the
    // limit must restart with arriving data.
    FEmulator.addFault(EmulatorFault::split("#v", 6, 500));
    link.Write(emulator::frame("#v"));
    QByteArray answer;
    ASSERT_TRUE(link.Read(answer, {ESC_BS}));
    EXPECT_EQ(answer, Identity());
    ASSERT_TRUE(FEmulator.waitForRequests(1));
    EXPECT_EQ(FEmulator.transcript().first().request.raw, emulator::frame("#v"));
}

TEST_P(LinkEmulatorTest, SilentDeviceTimesOut)
{
    TCommunication &link = Open(300);
    FEmulator.addFault(EmulatorFault::silence("#v"));
    link.Write(emulator::frame("#v"));
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.Read(answer, {ESC_BS}));
    EXPECT_GE(timer.elapsed(), 300);
    // Silence alone does not count as a lost device, unlike the drop below.
    EXPECT_FALSE(link.IsLost());
}

// A device that goes away mid-answer fails the read at once; after a new detection the link works again.
TEST_P(LinkEmulatorTest, DropMidAnswerIsALostDevice)
{
    TCommunication &link = Open(60000);
    FEmulator.addFault(EmulatorFault::dropMidAnswer("#v", 4, 1));
    link.Write(emulator::frame("#v"));
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(link.Read(answer, {ESC_BS}));
    // The limit is 60000 ms, so ending within 20000 shows that the loss itself ended the read and
    // not the time-out.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(link.IsLost());
    if (Tcp()) {
        EXPECT_NO_THROW(link.Clear());
    } else {
        // After a loss Clear throws on the pty but not over TCP. The pty must be reopened before
        // Open, which reads its path.
        EXPECT_THROW(link.Clear(), ELinkLost);
        FEmulator.reopenPty();
    }
    Open(5000);
    EXPECT_FALSE(link.IsLost());
    link.Write(emulator::frame("#v"));
    ASSERT_TRUE(link.Read(answer, {ESC_BS}));
    EXPECT_EQ(answer, Identity());
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkEmulatorTest, ::testing::Values("tcp", "pty"),
                         [](const auto &info) { return std::string(info.param); });
