// The network search's subnet rule, sweep, neighbour table, settle wait and the Wi-Fi list, on addresses,
// tables and clocks of the tests' own: nothing here sends a packet.
#include "Communication.NetworkSweep.h"
#include "Communication.WiFiScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// The defaults describe a usable interface, so a case spells out the flags just where it wants an
// address to be passed over.
TLocalAddress Address(const char *text, bool up = true, bool running = true, bool loopback = false)
{
    return {QHostAddress(QString::fromLatin1(text)), up, running, loopback};
}

// The columns are those of the Linux neighbour table in /proc/net/arp, with a heading line that
// must not come out as an entry.
const QByteArray TableHeader =
    "IP address       HW type     Flags       HW address            Mask     Device\n";

QByteArray Line(const char *ip, const char *flags, const char *mac)
{
    return QByteArray(ip) + "        0x1         " + flags + "         " + mac + "     *        eth0\n";
}

// Writes into a list owned by someone else, which must outlive it. The sweep tests pass the list
// of the dialogs, so that triggers and progress calls share one order.
class RecordingTrigger : public TNeighbourTrigger {
public:
    explicit RecordingTrigger(QStringList &Log) : FLog(Log) {}
    void Trigger(const QString &Address) override { FLog.append(QStringLiteral("trigger ") + Address); }

private:
    QStringList &FLog;
};

// Records the progress calls and the triggers in one list; interrupts at one position.
class RecordingDialogs : public TDetectorDialogs {
public:
    void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos) override
    {
        Log.append(QStringLiteral("show '%1' '%2' %3 %4 %5").arg(Caption, Info).arg(Min).arg(Max).arg(Pos));
    }
    void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted) override
    {
        // Full texts are kept for the first two and last two positions and a short form for the
        // rest. Both forms end in the position, which the sweep test relies on when it takes the
        // last word.
        if (Pos <= 2 || Pos >= 253)
            Log.append(QStringLiteral("update '%1' %2 %3 %4").arg(Info).arg(Min).arg(Max).arg(Pos));
        else
            Log.append(QStringLiteral("update %1").arg(Pos));
        // Set on each call, to false as well. The default of -1 matches no host, so a sweep then
        // runs to its end.
        Interrupted = Pos == InterruptAt;
    }
    void HideProgressInfo() override { Log.append(QStringLiteral("hide")); }
    void InterruptProgress() override { Log.append(QStringLiteral("interrupt")); }
    void ShowError(const QString &, const QString &, bool) override { Log.append(QStringLiteral("error")); }

    QStringList Log;
    int InterruptAt = -1;
};

// Time moves only when the waiting code sleeps.
class FakeClock : public TSettleClock {
public:
    qint64 NowMs() override { return Now; }
    void SleepMs(int Ms) override
    {
        // A sleep of zero would leave this clock standing still, and a loop waiting for time to
        // pass would never end.
        EXPECT_GT(Ms, 0);
        Now += Ms;
    }
    // The start is not zero, so a wait that took the clock's value for the time elapsed would give
    // wrong moments.
    qint64 Now = 1000;
};

} // namespace

TEST(NetworkSweep, SubnetFromTheLastIPv4AddressOfAnInterfaceThatIsUpRunningAndNotLoopback)
{
    struct Case {
        const char *name;
        QList<TLocalAddress> addresses;
        QString pattern;
    };
    const QList<Case> cases = {
        {"last one wins",
         {Address("192.168.1.20"), Address("fe80::1"), Address("10.0.5.7")},
         QStringLiteral("10.0.5.%d")},
        {"loopback and down interfaces ignored",
         {Address("192.168.1.20"), Address("127.0.0.1", true, true, true), Address("10.1.1.1", false, false),
          Address("10.2.2.2", true, false)},
         QStringLiteral("192.168.1.%d")},
        {"IPv6 only", {Address("2001:db8::5"), Address("::1", true, true, true)}, QString()},
        {"none", {}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SubnetPattern(c.addresses), c.pattern) << c.name;
    EXPECT_EQ(SubnetOfPattern(QStringLiteral("192.168.1.%d")), QStringLiteral("192.168.1"));
    EXPECT_EQ(SubnetOfPattern(QString()), QString());
}

TEST(NetworkSweep, SweepUpdatesBeforeEachTriggerAndClosesTheProgress)
{
    RecordingDialogs dialogs;
    RecordingTrigger trigger(dialogs.Log);
    EXPECT_TRUE(SweepSubnet(QStringLiteral("10.0.5.%d"), QStringLiteral("Szukam"), &dialogs, trigger));
    // One "show", an update and a trigger for each of 254 hosts, and one "hide" make 510 entries.
    ASSERT_EQ(dialogs.Log.size(), 1 + 2 * 254 + 1);
    EXPECT_EQ(dialogs.Log.first(), QStringLiteral("show '' 'Szukam' 0 254 0"));
    EXPECT_EQ(dialogs.Log[1], QStringLiteral("update 'Szukam' 0 254 1"));
    EXPECT_EQ(dialogs.Log[2], QStringLiteral("trigger 10.0.5.1"));
    EXPECT_EQ(dialogs.Log[3], QStringLiteral("update 'Szukam' 0 254 2"));
    EXPECT_EQ(dialogs.Log[4], QStringLiteral("trigger 10.0.5.2"));
    for (int host = 1; host <= 254; ++host) {
        // After the "show" at index 0, host n has its update at 2n - 1 and its trigger at 2n; host
        // 254 has 507 and 508, and "hide" follows at 509.
        EXPECT_EQ(dialogs.Log[2 * host - 1].section(u' ', -1), QString::number(host));
        EXPECT_EQ(dialogs.Log[2 * host], QStringLiteral("trigger 10.0.5.%1").arg(host));
    }
    EXPECT_EQ(dialogs.Log.last(), QStringLiteral("hide"));
}

TEST(NetworkSweep, InterruptionStopsTheSweepWithoutRaising)
{
    RecordingDialogs dialogs;
    dialogs.InterruptAt = 5;
    RecordingTrigger trigger(dialogs.Log);
    EXPECT_FALSE(SweepSubnet(QStringLiteral("192.168.1.%d"), QStringLiteral("x"), &dialogs, trigger));
    // The update comes before the trigger of the same host, so the interruption reported at 5
    // still prevents the trigger for host 5 and four remain.
    EXPECT_EQ(dialogs.Log.filter(QStringLiteral("trigger")),
              QStringList({"trigger 192.168.1.1", "trigger 192.168.1.2", "trigger 192.168.1.3",
                           "trigger 192.168.1.4"}));
    EXPECT_EQ(dialogs.Log.last(), QStringLiteral("hide"));
    EXPECT_FALSE(dialogs.Log.contains(QStringLiteral("interrupt")));
}

TEST(NetworkSweep, NeighbourTableFilter)
{
    // The prefix has dashes and small letters while the table has colons and either case, so the
    // comparison must level out both.
    const QString prefix = QStringLiteral("00-1a-2b-");
    struct Case {
        const char *name;
        QByteArray table;
        QStringList addresses;
    };
    const QList<Case> cases = {
        {"prefix lines alone, upper case too",
         TableHeader + Line("192.168.1.1", "0x2", "a4:91:b1:00:00:01") +
             Line("192.168.1.30", "0x2", "00:1a:2b:10:20:30") +
             Line("192.168.1.31", "0x2", "00:1A:2B:AA:BB:CC") +
             Line("192.168.1.40", "0x2", "11:22:33:44:55:66"),
         {"192.168.1.30", "192.168.1.31"}},
        {"none matching: every resolved entry in order, duplicates kept",
         TableHeader + Line("192.168.1.9", "0x2", "a4:91:b1:00:00:01") +
             Line("192.168.1.1", "0x2", "11:22:33:44:55:66") +
             Line("192.168.1.9", "0x6", "a4:91:b1:00:00:01"),
         {"192.168.1.9", "192.168.1.1", "192.168.1.9"}},
        {"unresolved entries neither matched nor handed over",
         TableHeader + Line("192.168.1.2", "0x0", "00:1a:2b:00:00:02") +
             Line("192.168.1.3", "0x2", "00:00:00:00:00:00") +
             Line("192.168.1.4", "0x0", "00:00:00:00:00:00") +
             Line("192.168.1.1", "0x2", "11:22:33:44:55:66"),
         {"192.168.1.1"}},
        {"all unresolved", TableHeader + Line("192.168.1.2", "0x0", "00:00:00:00:00:00"), {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NeighbourAddresses(ParseNeighbourTable(c.table), prefix), c.addresses) << c.name;
}

TEST(NetworkSweep, SettledTableIsReadOnceStableFor200MsAndAtMost2SecondsAfterTheSweep)
{
    // The table's text by time since the sweep ended: a change at each listed moment.
    struct Case {
        const char *name;
        QList<int> changes;
        int readAt;
    };
    // With the last change at 180 ms, 200 quiet ms end at 380. In the third case no gap reaches
    // 200 ms, so the limit of 2000 ms ends the wait. A change is noticed at the next read, so a
    // longer step between reads could shift these moments.
    const QList<Case> cases = {
        {"stable from the start", {}, 200},
        {"changes settle", {40, 140, 180}, 380},
        {"keeps changing",
         {100,  200,  300,  400,  500,  600,  700,  800,  900,  1000,
          1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 1990},
         2000},
    };
    for (const Case &c : cases) {
        FakeClock clock;
        const qint64 start = clock.Now;
        int reads = 0;
        auto reader = [&] {
            ++reads;
            int version = 0;
            for (int t : c.changes)
                if (clock.Now - start >= t)
                    ++version;
            // The text is the number of changes so far, so it differs after each change and tells
            // which state of the table was returned: 3 in the second case, 20 in the third.
            return QByteArray::number(version);
        };
        const QByteArray table = ReadSettledNeighbourTable(reader, clock);
        EXPECT_EQ(clock.Now - start, c.readAt) << c.name;
        int expected = 0;
        for (int t : c.changes)
            if (t <= c.readAt)
                ++expected;
        EXPECT_EQ(table, QByteArray::number(expected)) << c.name;
        // Stability can only be seen by comparing at least two reads.
        EXPECT_GT(reads, 1) << c.name;
    }
}

// ---- Wi-Fi list ----

class WiFiList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The environment belongs to the whole process, so the old path is kept here and put back
        // in TearDown for the tests that follow.
        OldPath = qgetenv("PATH");
        // Only the fake folder (and the system's shell) are on the path.
        qputenv("PATH", (Dir.path() + QStringLiteral(":/bin:/usr/bin")).toLocal8Bit());
    }
    void TearDown() override { qputenv("PATH", OldPath); }

    void FakeNmcli(const QByteArray &Body)
    {
        QFile file(Dir.filePath(QStringLiteral("nmcli")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script first writes its arguments, one to a line, to the file "args" beside itself
        // and then runs the given body, which decides output and exit code.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n" + Body);
        // Linux refuses to execute a file that is still open for writing, so it is closed before
        // anyone starts it.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir Dir;
    QByteArray OldPath;
};

TEST_F(WiFiList, NamesFromTheCachedListOfNmcli)
{
    // The quoted 'EOF' keeps the shell from touching the backslashes. The script thus prints "\:"
    // and "\\", the way nmcli escapes these characters in terse output, and the list must hold a
    // plain colon and one backslash. The blank line and the repeated name stay, in their order.
    FakeNmcli("cat <<'EOF'\nDom\nBiuro\\:2 pi\\\\tro\n\nDom\nEOF\n");
    QStringList names{QStringLiteral("stale")};
    GetAvailableWiFiList(names);
    EXPECT_EQ(names, QStringList({"Dom", "Biuro:2 pi\\tro", "", "Dom"}));
    QFile args(Dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // "--rescan no" makes nmcli answer from the list it already has instead of starting a new
    // scan.
    EXPECT_EQ(args.readAll(), QByteArray("-t\n-f\nSSID\ndevice\nwifi\nlist\n--rescan\nno\n"));
}

TEST_F(WiFiList, MissingFailingOrSilentNmcliGivesAnEmptyList)
{
    QStringList names{QStringLiteral("stale")};
    GetAvailableWiFiList(names);
    EXPECT_TRUE(names.isEmpty()) << "no nmcli";

    // A name is printed before the failure, so the exit code has to discard output that was
    // already received.
    FakeNmcli("echo 'Dom'; echo 'Error: NetworkManager is not running.' >&2; exit 8\n");
    names = QStringList{QStringLiteral("stale")};
    GetAvailableWiFiList(names);
    EXPECT_TRUE(names.isEmpty()) << "failure";

    // With exec the sleep replaces the shell, so ending the started process ends the sleep as
    // well. Otherwise a child could live on and hold the output open for the 30 seconds.
    FakeNmcli("echo 'Dom'; exec sleep 30\n");
    names = QStringList{QStringLiteral("stale")};
    // The limit is 300 ms, far below the 30 seconds of the script, and the name already printed
    // must not be returned.
    GetAvailableWiFiList(names, 300);
    EXPECT_TRUE(names.isEmpty()) << "time-out";
}
