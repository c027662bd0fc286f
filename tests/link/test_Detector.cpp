// Device detection: scan order, progress, interruption and the probe itself, over 127.0.0.1 and on serial
// port names that do not exist.
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "DetectorDialogs.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.Detector.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <stdexcept>

using linktest::ESC_BS;
using linktest::ESC_P;
using linktest::tcpOnly;

namespace {

// A loopback port on which nobody listens: connections to it are refused at once.
int refusedPort()
{
    // Port 0 lets the system pick a free number, which stays unused after close() as long as no
    // other program takes it.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because serverPort() gives 0 once the server no longer listens.
    const int port = server.serverPort();
    server.close();
    return port;
}

const QString Localhost = QStringLiteral("127.0.0.1");

} // namespace

TEST(DetectorProbeConfig, ProbeStrings)
{
    // The speed text is reduced to its digits, so 115 200 bps becomes Speed=115200. Time-outs are
    // 250, and logging and update checks are off during a probe.
    EXPECT_EQ(
        TFiscalPrinterDetector::SerialProbeConfig(QStringLiteral("COM3"), QStringLiteral("115 200 bps")),
        QStringLiteral("PortName=COM3;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;"
                       "ReadTimeout=250;WriteTimeout=250;DetectionTimeout=250;CreateLog=0;LogFolderName=;"
                       "DecreaseLogSize=0;ShowLogOnException=0;StorageFolderName=;CheckUpdates=0;"
                       "InputCodePage=Mazovia;OutputCodePage=Mazovia;"));
    // Connecting gets a longer limit, 1000, than waiting for an answer, 250.
    EXPECT_EQ(
        TFiscalPrinterDetector::NetworkProbeConfig(QStringLiteral("10.0.0.5"), 6001),
        QStringLiteral("PortName=TCP/IP;Host=10.0.0.5;Port=6001;ConnectionTimeout=1000;TCPIPTimeout=250;"
                       "TCPIPDetectionTimeout=250;CreateLog=0;LogFolderName=;DecreaseLogSize=0;"
                       "ShowLogOnException=0;StorageFolderName=;CheckUpdates=0;InputCodePage=Mazovia;"
                       "OutputCodePage=Mazovia;"));

    // Spaces, brackets and the unit are skipped. A text without digits gives 0, and so does
    // 99999999999, which does not fit a 32-bit int.
    const struct {
        const char *text;
        int speed;
    } speeds[] = {{"9600", 9600}, {"115 200", 115200}, {"[57600 bps]", 57600}, {"auto", 0},
                  {"", 0},        {"99999999999", 0}};
    for (const auto &s : speeds)
        EXPECT_EQ(TFiscalPrinterDetector::SpeedOf(QString::fromUtf8(s.text)), s.speed) << s.text;
}

// Both ways of scanning must look the same from outside.
class DetectorScan : public ::testing::TestWithParam<int> {
protected:
    // The parameter is the number of probes allowed at once: 1 scans one candidate after another,
    // 16 lets several run together.
    void SetUp() override
    {
        detector.SetMaxParallelProbes(GetParam());
        detector.SetDialogs(&dialogs);
    }

    TCommunication link;
    RecordingDetectorDialogs dialogs;
    // Keep this member last: it holds pointers to the link and the dialogs, so it has to be built
    // after them and destroyed before them.
    TFiscalPrinterDetector detector{&link};
};

INSTANTIATE_TEST_SUITE_P(OneByOneAndParallel, DetectorScan, ::testing::Values(1, 16),
                         [](const auto &info) { return info.param == 1 ? "Sequential" : "Parallel"; });

TEST_P(DetectorScan, SerialScanOrderSpeedsFromTheLastEntry)
{
    // Ports that do not exist here: every candidate fails, so every one is reported.
    detector.Ports() = {QStringLiteral("COM1"), QStringLiteral("COM3")};
    // Two speeds times two ports make four candidates. The speed is the outer loop, taken from the
    // end of the list: 115200 on COM1 and COM3, then 9600 on both.
    detector.Speeds() = {QStringLiteral("9600"), QStringLiteral("115200")};
    EXPECT_FALSE(detector.Execute());

    EXPECT_EQ(dialogs.ShownCaption, QStringLiteral("POSZUKIWANIE URZĄDZENIA"));
    EXPECT_EQ(dialogs.ShownInfo, QStringLiteral("Protokół QUELMAR..."));
    EXPECT_EQ(dialogs.ShownRange, (QList<int>{0, 4, 0}));
    EXPECT_EQ(dialogs.Infos(), (QStringList{QStringLiteral("Protokół QUELMAR (COM1, 115200)..."),
                                            QStringLiteral("Protokół QUELMAR (COM3, 115200)..."),
                                            QStringLiteral("Protokół QUELMAR (COM1, 9600)..."),
                                            QStringLiteral("Protokół QUELMAR (COM3, 9600)...")}));
    // The position counts from 1, so the fourth update reaches the maximum. Updates come in scan
    // order even when the probes run in parallel.
    for (int i = 0; i < dialogs.Updates.size(); ++i) {
        EXPECT_EQ(dialogs.Updates[i].Pos, i + 1);
        EXPECT_EQ(dialogs.Updates[i].Min, 0);
        EXPECT_EQ(dialogs.Updates[i].Max, 4);
    }
    EXPECT_FALSE(dialogs.Open);
    ASSERT_EQ(dialogs.Errors.size(), 1);
    EXPECT_TRUE(dialogs.Errors[0].startsWith(QStringLiteral("Nie wykryto drukarki podłączonej do portu "
                                                            "szeregowego.\r\n")));
    EXPECT_TRUE(dialogs.ErrorDetails[0].isEmpty());
    EXPECT_FALSE(dialogs.ErrorButtonsHidden);
    EXPECT_TRUE(detector.Port().isEmpty());
    EXPECT_TRUE(detector.Speed().isEmpty());
    // The link is left closed with the last candidate's string.
    EXPECT_EQ(link.ConfigString(),
              TFiscalPrinterDetector::SerialProbeConfig(QStringLiteral("COM3"), QStringLiteral("9600")));
    EXPECT_FALSE(link.IsOpen());
}

TEST_P(DetectorScan, EmptyListsFindNothing)
{
    const QString before = link.ConfigString();
    // With no ports, or with two ports and no speeds, there is no pair to probe. The dialog still
    // opens once with the range 0 to 0 and the not-found message is shown, but there are no
    // updates and the link keeps its configuration.
    for (int ports : {0, 2}) {
        RecordingDetectorDialogs d;
        detector.SetDialogs(&d);
        detector.Ports().clear();
        for (int i = 0; i < ports; ++i)
            detector.Ports().append(QStringLiteral("COM%1").arg(i + 1));
        detector.Speeds().clear();
        EXPECT_FALSE(detector.Execute());
        EXPECT_EQ(d.Shown, 1);
        EXPECT_EQ(d.ShownRange, (QList<int>{0, 0, 0}));
        EXPECT_TRUE(d.Updates.isEmpty());
        EXPECT_EQ(d.Errors, QStringList{rstrNoQLMSerialProtocolDetected});
        EXPECT_FALSE(d.Open);
    }
    EXPECT_EQ(link.ConfigString(), before);
}

TEST_P(DetectorScan, FoundOnLoopbackAmongRefusedPorts)
{
    DeviceEmulator emu(tcpOnly());
    const int refused1 = refusedPort(), refused2 = refusedPort(), refused3 = refusedPort();
    detector.IPAddresses() = {Localhost};
    // The device stands third of four. The fourth port must not show up in the progress, even if a
    // parallel probe of it has already started.
    detector.TCPIPPorts() = {refused1, refused2, emu.tcpPort(), refused3};
    EXPECT_TRUE(detector.Execute());

    EXPECT_EQ(detector.IPAddress(), Localhost);
    EXPECT_EQ(detector.TCPIPPort(), emu.tcpPort());
    EXPECT_TRUE(dialogs.Errors.isEmpty());
    EXPECT_EQ(dialogs.ShownRange, (QList<int>{0, 4, 0}));
    // Progress stops at the candidate that answered.
    ASSERT_EQ(dialogs.Updates.size(), 3);
    EXPECT_EQ(dialogs.Updates[2].Info,
              QStringLiteral("Protokół QUELMAR (127.0.0.1:%1)...").arg(emu.tcpPort()));
    EXPECT_EQ(dialogs.Updates[2].Pos, 3);
    EXPECT_FALSE(dialogs.Open);

    // The link ends up configured for the device that was found, but closed; opening it is left to
    // the caller.
    EXPECT_EQ(link.ConfigString(), TFiscalPrinterDetector::NetworkProbeConfig(Localhost, emu.tcpPort()));
    EXPECT_FALSE(link.IsOpen());

    // The device received exactly the three probes.
    ASSERT_TRUE(emu.waitForRequests(3));
    QList<QByteArray> raw;
    for (const auto &e : emu.transcript())
        raw.append(e.request.raw);
    // The probe asks in a fixed order: the DLE byte 10 hex, then 50$i for the channel, then #v for
    // the name. The check characters B7 come from 35, 30, 24 and 69 hex: their exclusive-or is 48,
    // and 48 xor FF is B7.
    EXPECT_EQ(raw, (QList<QByteArray>{"\x10", ESC_P + "50$iB7" + ESC_BS, ESC_P + "#vAA" + ESC_BS}));
}

TEST_P(DetectorScan, ProbeAnswers)
{
    // The status test is looser than that of ReadDLEStatus, which refuses 7C: here bit 3 may be
    // set, while bit 7 must be clear and bit 4 set. The channel name is compared whole and without
    // regard to case, so pc2 matches PC2 but PC10 does not match PC1.
    const struct {
        const char *what;
        std::optional<QByteArray> dle; // the DLE answer, or the device's own
        QByteArray channel;
        bool pc2;
        bool found;
    } cases[] = {
        {"bit 3 of the status byte set", QByteArray("\x7c"), "PC1", false, true},
        {"plain status byte", {}, "PC1", false, true},
        {"bit 7 set", QByteArray("\xf4"), "PC1", false, false},
        {"bit 4 clear", QByteArray("\x64"), "PC1", false, false},
        {"garbage status", QByteArray("A"), "PC1", false, false},
        {"channel pc2 in lower case", {}, "pc2", true, true},
        {"channel PC1 when PC2 is wanted", {}, "PC1", true, false},
        {"channel PC2 when PC1 is wanted", {}, "PC2", false, false},
        {"other channel", {}, "PC10", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceEmulator emu(tcpOnly());
        emu.withState([&](EmulatorState &s) {
            s.dleFixed = c.dle;
            s.channel = c.channel;
        });
        TFiscalPrinterDetector d(&link);
        d.SetMaxParallelProbes(GetParam());
        d.SetPC2(c.pc2);
        d.IPAddresses() = {Localhost};
        d.TCPIPPorts() = {emu.tcpPort()};
        EXPECT_EQ(d.Execute(), c.found);
        EXPECT_EQ(d.TCPIPPort(), c.found ? emu.tcpPort() : 0);
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_P(DetectorScan, LinkAndProtocolFailuresFailOnlyTheirCandidate)
{
    const struct {
        const char *what;
        EmulatorFault fault;
    } cases[] = {
        {"no status byte", EmulatorFault::silence("DLE")},
        {"no channel answer", EmulatorFault::silence("50$i")},
        {"no name answer", EmulatorFault::silence("#v")},
        {"connection dropped in the channel answer", EmulatorFault::dropMidAnswer("50$i", 3)},
        {"connection dropped in the name answer", EmulatorFault::dropMidAnswer("#v", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceEmulator failing(tcpOnly()), good(tcpOnly());
        failing.addFault(c.fault);
        TFiscalPrinterDetector d(&link);
        d.SetMaxParallelProbes(GetParam());
        d.IPAddresses() = {Localhost};
        // 70000 is no TCP port: the link refuses it before connecting.
        d.TCPIPPorts() = {70000, failing.tcpPort(), good.tcpPort()};
        // The good device comes last, so it is found only if both failures before it stay confined
        // to their own candidates.
        EXPECT_TRUE(d.Execute());
        EXPECT_EQ(d.TCPIPPort(), good.tcpPort());
        // Shows that the failing device was really asked and not passed over.
        EXPECT_GE(failing.transcript().size(), 1);
        EXPECT_FALSE(link.IsOpen());
    }
}

TEST_P(DetectorScan, InterruptionRaisesAndLeavesTheLinkClosed)
{
    DeviceEmulator emu(tcpOnly());
    detector.IPAddresses() = {Localhost};
    // The emulator would be found as the third candidate, but the interruption at the second
    // update comes first, so no result may be stored.
    detector.TCPIPPorts() = {refusedPort(), refusedPort(), emu.tcpPort()};
    dialogs.InterruptAt = 2;
    try {
        detector.Execute();
        FAIL() << "not interrupted";
    } catch (const EInterruptedByUser &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Operacja została przerwana przez użytkownika."));
    }
    EXPECT_EQ(dialogs.Updates.size(), 2);
    // The dialog is closed although Execute ends in an exception, and an interruption is not
    // reported as a device not found.
    EXPECT_FALSE(dialogs.Open);
    EXPECT_TRUE(dialogs.Errors.isEmpty());
    EXPECT_TRUE(detector.IPAddress().isEmpty());
    EXPECT_EQ(detector.TCPIPPort(), 0);
    EXPECT_FALSE(link.IsOpen());
}

TEST(DetectorParallel, FirstSuccessInScanOrderWinsOverEarlierAnswers)
{
    // Two devices; the second in scan order answers at once, the first a little later (still within the
    // probe's time-out). The scan one after another would find the first, so the parallel scan must too.
    DeviceEmulator slow(tcpOnly()), quick(tcpOnly());
    // Each of the three answers comes 100 late, under the 250 allowed by the probe string.
    for (const char *probe : {"DLE", "50$i", "#v"})
        slow.addFault(EmulatorFault::late(probe, 100));
    TCommunication link;
    TFiscalPrinterDetector detector(&link);
    detector.IPAddresses() = {Localhost};
    detector.TCPIPPorts() = {slow.tcpPort(), quick.tcpPort()};
    EXPECT_TRUE(detector.Execute());
    EXPECT_EQ(detector.TCPIPPort(), slow.tcpPort());
    EXPECT_EQ(link.ConfigString(), TFiscalPrinterDetector::NetworkProbeConfig(Localhost, slow.tcpPort()));
}

TEST(DetectorParallel, ProgrammingErrorsAreNotSwallowed)
{
    TCommunication link;
    RecordingDetectorDialogs dialogs;
    TFiscalPrinterDetector detector(&link, &dialogs);
    // A logic_error is no link or device failure, so it must not count as a candidate that found
    // nothing. It has to reach the caller of Execute, with the dialog closed and no message shown.
    detector.SetLinkFactory([]() -> std::unique_ptr<TCommunication> { throw std::logic_error("no link"); });
    detector.IPAddresses() = {Localhost};
    detector.TCPIPPorts() = {refusedPort(), refusedPort()};
    EXPECT_THROW(detector.Execute(), std::logic_error);
    EXPECT_FALSE(dialogs.Open);
    EXPECT_TRUE(dialogs.Errors.isEmpty());
}

TEST(DetectorParallel, WithoutDialogsNothingIsShown)
{
    TCommunication link;
    TFiscalPrinterDetector detector(&link);
    detector.Ports() = {QStringLiteral("COM7")};
    detector.Speeds() = {QStringLiteral("9600")};
    // Without dialogs a failed scan is reported by the return value; no user interface is needed.
    EXPECT_FALSE(detector.Execute());
}

TEST(DetectorParallel, WithoutLinkRaises)
{
    TFiscalPrinterDetector detector(nullptr);
    // The constructor takes a null link; the check happens in Execute. The lists are empty here,
    // yet it raises instead of returning false, so the link is checked before an empty scan is
    // reported.
    EXPECT_THROW(detector.Execute(), ECommunicationObjectNotAssigned);
}
