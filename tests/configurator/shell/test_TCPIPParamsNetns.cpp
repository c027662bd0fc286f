// The whole network search with the system's own interface list, packets, neighbour table and clock, inside
// network namespaces that the test makes: the test program runs itself again in a new namespace, links it by
// a veth pair to a second one where the emulator listens, and searches there. Nothing leaves these
// namespaces. Where the machine allows no namespaces the tests are skipped.
#include "test_LinkFramesFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace {

// Its presence tells the run inside the namespace from the outer one. The value is the test's
// name, but the code looks only at whether the variable is set.
const char *const InsideVariable = "HALVOR_NETNS_SEARCH_INSIDE";
const QString OwnAddress = QStringLiteral("192.0.2.1");
const QString DeviceAddress = QStringLiteral("192.0.2.2");
// The first three bytes are those of the prefix that Search sets, so the neighbour entry of this
// device counts as a candidate.
const QString DeviceMAC = QStringLiteral("02:51:4c:00:00:02");
constexpr int DevicePort = 6001;

// Finished stays false when the program did not start, crashed or was killed at the time limit;
// ExitCode has a meaning only when it is true.
struct TRun {
    bool Finished = false;
    int ExitCode = -1;
    QString Output;
};

// Runs a program to its end and collects both output channels in one text. An empty environment
// means that the child inherits the one of this process.
TRun Run(const QString &Program, const QStringList &Arguments, const QProcessEnvironment &Environment = {},
         int TimeoutMs = 30000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!Environment.isEmpty())
        process.setProcessEnvironment(Environment);
    process.start(Program, Arguments);
    TRun run;
    if (!process.waitForStarted(5000))
        return run;
    if (!process.waitForFinished(TimeoutMs)) {
        // A killed process reports a crash exit, so a run over its time limit comes back with
        // Finished false, together with the output it had written so far.
        process.kill();
        process.waitForFinished(5000);
    }
    run.Finished = process.exitStatus() == QProcess::NormalExit;
    run.ExitCode = process.exitCode();
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}

bool Succeeds(const QString &Program, const QStringList &Arguments)
{
    const TRun run = Run(Program, Arguments);
    return run.Finished && run.ExitCode == 0;
}

// The parent side: runs the named test of this program again inside a new network namespace.
void RunInNewNamespace(const QString &Test)
{
    const QString self = QCoreApplication::applicationFilePath();
    // The filter narrows the child to the one test, which is what the count in the final check
    // relies on.
    const QString filter = QStringLiteral("--gtest_filter=TCPIPParamsNetns.") + Test;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this variable the child would take itself for the outer run and start yet another
    // child.
    environment.insert(QString::fromLatin1(InsideVariable), Test);

    TRun child;
    // A trial with the command true shows first whether user namespaces are allowed, so a refusal
    // leads to the other way or to a skip and not to a failed test. Mapping to root gives the
    // child the rights that ip needs inside.
    if (Succeeds(QStringLiteral("unshare"), {"--user", "--map-root-user", "--net", "--", "true"})) {
        child = Run(QStringLiteral("unshare"), {"--user", "--map-root-user", "--net", "--", self, filter},
                    environment, 120000);
    } else if (::geteuid() == 0) {
        // The process id in the name keeps test programs running at the same time apart. A named
        // namespace outlives its processes, so unlike the one made by unshare it has to be deleted
        // afterwards.
        const QString name = QStringLiteral("halvor-search-%1").arg(QCoreApplication::applicationPid());
        if (!Succeeds(QStringLiteral("ip"), {"netns", "add", name}))
            GTEST_SKIP() << "neither user namespaces nor 'ip netns' are allowed here";
        child = Run(QStringLiteral("ip"), {"netns", "exec", name, self, filter}, environment, 120000);
        EXPECT_TRUE(Succeeds(QStringLiteral("ip"), {"netns", "delete", name}));
    } else {
        GTEST_SKIP() << "user namespaces are not allowed and the test does not run as root";
    }
    // A skipped test also ends with exit code 0, so the skip is looked for before success is
    // judged, and the child's reason is passed on.
    if (child.Output.contains(QStringLiteral("[  SKIPPED ]")))
        GTEST_SKIP() << child.Output.toStdString();
    // The exit code alone is not enough: a filter that matches no test can end with 0 too. The
    // text about one passed test shows that the search really ran.
    EXPECT_TRUE(child.Finished && child.ExitCode == 0 &&
                child.Output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << child.Output.toStdString();
}

QString NetNamespaceOf(const QString &Pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(Pid)).symLinkTarget();
}

// The child side: two namespaces joined by a veth pair, the device on the far end.
class TwoNamespaces {
public:
    // Empty when everything is set up, else why not.
    QString SetUp(bool ICMP)
    {
        // Only in a namespace of our own: one that has no interface but the loopback one.
        for (const TLocalAddress &a : GetLocalAddresses())
            if (!a.Loopback)
                return QStringLiteral("the namespace already has interfaces: not one made by the test");
        // A new network namespace starts with its loopback interface down.
        if (!Succeeds(QStringLiteral("ip"), {"link", "set", "lo", "up"}))
            return QStringLiteral("cannot configure the namespace");

        // The sleeping process keeps the second namespace alive, and its process id is the handle
        // by which ip and nsenter find it. The 120 seconds equal the time limit the outer run
        // gives the child.
        FHolder.start(QStringLiteral("unshare"), {"--net", "--", "sleep", "120"});
        if (!FHolder.waitForStarted(5000))
            return QStringLiteral("cannot start the peer namespace");
        const QString pid = QString::number(FHolder.processId());
        const QString own = NetNamespaceOf(QStringLiteral("self"));
        const QDeadlineTimer deadline(5000);
        while (NetNamespaceOf(pid) == own && !deadline.hasExpired())
            QThread::msleep(10);
        if (NetNamespaceOf(pid) == own)
            return QStringLiteral("the peer namespace did not appear");
        const QString peer = QStringLiteral("--net=/proc/%1/ns/net").arg(pid);

        // Creates both ends at once: vA stays here and vB appears directly in the peer namespace,
        // named by the holder's process id.
        if (!Succeeds(QStringLiteral("ip"),
                      {"link", "add", "vA", "type", "veth", "peer", "name", "vB", "netns", pid}))
            return QStringLiteral("veth pairs are not allowed here");
        const QList<QStringList> own_steps = {{"addr", "add", OwnAddress + "/24", "dev", "vA"},
                                              {"link", "set", "vA", "up"}};
        for (const QStringList &step : own_steps)
            if (!Succeeds(QStringLiteral("ip"), step))
                return QStringLiteral("ip ") + step.join(u' ') + QStringLiteral(" failed");
        // The hardware address is set before the link goes up, so the neighbour table here learns
        // the device under DeviceMAC.
        const QList<QStringList> peer_steps = {{"link", "set", "vB", "address", DeviceMAC},
                                               {"addr", "add", DeviceAddress + "/24", "dev", "vB"},
                                               {"link", "set", "vB", "up"},
                                               {"link", "set", "lo", "up"}};
        for (const QStringList &step : peer_steps)
            if (!Succeeds(QStringLiteral("nsenter"), QStringList{peer, "--", "ip"} + step))
                return QStringLiteral("ip ") + step.join(u' ') +
                       QStringLiteral(" failed in the peer namespace");

        // The channels stay apart so that the greeting can be compared from its first byte, while
        // error output is kept for the message.
        FEmulator.setProcessChannelMode(QProcess::SeparateChannels);
        FEmulator.start(QStringLiteral("nsenter"),
                        {peer, "--", QStringLiteral(HALVOR_EMULATOR_PATH), "--listen", DeviceAddress,
                         "--port", QString::number(DevicePort)});
        if (!FEmulator.waitForStarted(5000))
            return QStringLiteral("cannot start the emulator");
        QByteArray greeting;
        const QDeadlineTimer ready(10000);
        while (!greeting.contains('\n') && !ready.hasExpired() && FEmulator.waitForReadyRead(100))
            greeting += FEmulator.readAllStandardOutput();
        if (!greeting.startsWith("TCP " + DeviceAddress.toLatin1()))
            return QStringLiteral("the emulator did not start: ") + QString::fromLocal8Bit(greeting) +
                   QString::fromLocal8Bit(FEmulator.readAllStandardError());

        if (ICMP) {
            // This namespace only: let our own group open unprivileged ICMP sockets.
            QFile range(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
            // The kernel file holds the lowest and highest group id allowed, so group 0 writes "0
            // 0". A new namespace starts with "1 0", an empty range, which is why the UDP test
            // leaves it alone.
            const QByteArray gid = QByteArray::number(::getgid());
            // The flush passes the buffered bytes to the kernel at once, so that a refusal is seen
            // here and not lost when the file closes.
            if (!range.open(QIODevice::WriteOnly) || range.write(gid + ' ' + gid + '\n') < 0 ||
                !range.flush())
                return QStringLiteral("cannot set net.ipv4.ping_group_range in the namespace");
        }

        // The link is usable once both ends are up.
        const QDeadlineTimer running(5000);
        // Both flags are awaited, as an interface can be up while its link is not yet running;
        // searching then could lose the packets.
        while (!running.hasExpired()) {
            for (const TLocalAddress &a : GetLocalAddresses())
                if (a.Address.toString() == OwnAddress && a.Up && a.Running)
                    return QString();
            QThread::msleep(10);
        }
        return QStringLiteral("the veth link did not come up");
    }

    // Also runs after a set-up that stopped halfway: a process that was never started is in the
    // state NotRunning and is passed over. The emulator is ended before the process that holds its
    // namespace.
    ~TwoNamespaces()
    {
        if (FEmulator.state() != QProcess::NotRunning) {
            FEmulator.closeWriteChannel(); // the emulator ends at the end of its input
            if (!FEmulator.waitForFinished(5000)) {
                FEmulator.kill();
                FEmulator.waitForFinished(5000);
            }
        }
        if (FHolder.state() != QProcess::NotRunning) {
            FHolder.kill();
            FHolder.waitForFinished(5000);
        }
    }

private:
    QProcess FHolder;
    QProcess FEmulator;
};

} // namespace

class TCPIPParamsNetns : public LinkFramesTest {
protected:
    static bool Inside() { return qEnvironmentVariableIsSet(InsideVariable); }

    // Inside the namespace: the search as the program runs it, with the system's interfaces, packets, table
    // and clock.
    void Search(bool ICMP)
    {
        // Lives until Search returns, so the device stays reachable during the whole detection and
        // is taken down after the checks.
        TwoNamespaces namespaces;
        const QString problem = namespaces.SetUp(ICMP);
        if (!problem.isEmpty())
            GTEST_SKIP() << problem.toStdString();

        TTCPIPParamsFrame &frame = MakeTCPIP();
        // Puts the system's own sources in place of those the fixture supplies; a null clock
        // selects the real one.
        frame.SetAddressSource(GetLocalAddresses);
        frame.SetTableReader(ReadSystemNeighbourTable);
        frame.SetSettleClock(nullptr);
        // Starts as NoSocket, so the check below fails if the frame never asks the factory for a
        // trigger. The kind is noted inside the factory because the trigger itself is handed over
        // to the frame.
        TSystemNeighbourTrigger::TKind kind = TSystemNeighbourTrigger::NoSocket;
        frame.SetTriggerFactory([&kind] {
            auto trigger = std::make_unique<TSystemNeighbourTrigger>();
            kind = trigger->Kind();
            return trigger;
        });
        SetMACPrefix(QStringLiteral("02-51-4c-"));
        Events events;
        Count(frame, events);
        frame.Open();
        frame.SetPort(DevicePort);
        frame.Detect();

        // Shows which way the packets went. Without this check the ICMP test would also pass if
        // the trigger had fallen back to UDP.
        EXPECT_EQ(kind, ICMP ? TSystemNeighbourTrigger::ICMPEcho : TSystemNeighbourTrigger::UDPDatagram);
        EXPECT_EQ(events.Success, 1);
        EXPECT_EQ(events.Failure, 0);
        EXPECT_EQ(frame.GetAddress(), DeviceAddress);
        EXPECT_EQ(IniValue("PC1Communication", "IPAddress"), DeviceAddress);
        EXPECT_EQ(IniValue("PC1Communication", "TCPIPPort"), QString::number(DevicePort));
        EXPECT_FALSE(Dialog().isVisible()) << Dialog().QLMLabelDialogText->Text().toStdString();
    }
};

TEST_F(TCPIPParamsNetns, FoundOverTheUDPTrigger)
{
    // The outer run does no search itself; its result is that of the child. The text must equal
    // this test's name, since it becomes the filter, and with another name no test would run.
    if (!Inside())
        return RunInNewNamespace(QStringLiteral("FoundOverTheUDPTrigger"));
    Search(false);
}

TEST_F(TCPIPParamsNetns, FoundOverICMPWherePingGroupRangeAllowsIt)
{
    // Works like the UDP test, except that the child opens the group range first and then expects
    // an ICMP socket.
    if (!Inside())
        return RunInNewNamespace(QStringLiteral("FoundOverICMPWherePingGroupRangeAllowsIt"));
    Search(true);
}
