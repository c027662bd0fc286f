/*
 * Finds neighbours on the local IPv4 subnet by making the system resolve their hardware addresses
 * and then reading its neighbour table. SubnetPattern turns interface addresses into a pattern,
 * SweepSubnet feeds its hosts to a trigger, ReadSettledNeighbourTable polls the table until it
 * stops changing, and ParseNeighbourTable and NeighbourAddresses reduce the text to addresses to
 * probe. These stages do not call one another: the caller passes the results on, and must sweep
 * before it reads, since the packets prompt the system to fill the table.
 */
#include "Communication.NetworkSweep.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Hosts 0 and 255 are left out: in a /24 they are the network and the broadcast address.
constexpr int FirstHost = 1;
constexpr int LastHost = 254;
constexpr int EchoPacketSize = 24;
constexpr quint16 DiscardPort = 9;
constexpr int SettlePollMs = 20;

QString GMACPrefix;

// A cheap filter for table lines, not a full address check: "1.2" passes too.
bool IsDottedAddress(const QString &Text)
{
    if (Text.isEmpty() || !Text.front().isDigit())
        return false;
    return std::all_of(Text.begin(), Text.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
}

quint16 InternetChecksum(const unsigned char *Data, int Size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < Size; i += 2)
        sum += quint32(Data[i]) << 8 | Data[i + 1];
    if (Size % 2)
        sum += quint32(Data[Size - 1]) << 8;
    // Carries are folded back into the low 16 bits: the first echo packet (sequence 1) sums to
    // 0x34B49, which folds to 0x4B49 + 3 = 0x4B4C, and its complement 0xB4B3 is returned.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

} // namespace

QList<TLocalAddress> GetLocalAddresses()
{
    QList<TLocalAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses.append({entry.ip(), flags.testFlag(QNetworkInterface::IsUp),
                              flags.testFlag(QNetworkInterface::IsRunning),
                              flags.testFlag(QNetworkInterface::IsLoopBack)});
    }
    return addresses;
}

QString SubnetPattern(const QList<TLocalAddress> &Addresses)
{
    QString pattern;
    for (const TLocalAddress &a : Addresses) {
        if (!a.Up || !a.Running || a.Loopback || a.Address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString text = a.Address.toString();
        pattern = text.left(text.lastIndexOf(u'.') + 1) + QStringLiteral("%d");
    }
    return pattern;
}

QString SubnetOfPattern(const QString &Pattern)
{
    QString subnet = Pattern;
    if (subnet.endsWith(QStringLiteral(".%d")))
        subnet.chop(3);
    return subnet;
}

TSystemNeighbourTrigger::TSystemNeighbourTrigger()
{
    // An ICMP datagram socket needs no privilege where the user's group is within ping_group_range; the
    // system refuses it otherwise, and a UDP datagram resolves the neighbour just as well.
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (FSocket >= 0) {
        FKind = ICMPEcho;
        return;
    }
    FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    FKind = FSocket >= 0 ? UDPDatagram : NoSocket;
}

TSystemNeighbourTrigger::~TSystemNeighbourTrigger()
{
    if (FSocket >= 0)
        ::close(FSocket);
}

void TSystemNeighbourTrigger::Trigger(const QString &Address)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // Without a socket, or when the text is not a complete IPv4 address, nothing is sent.
    if (FSocket < 0 || ::inet_pton(AF_INET, Address.toLatin1().constData(), &target.sin_addr) != 1)
        return;
    if (FKind == ICMPEcho) {
        // Echo request: type 8, code 0, checksum, identifier (the system sets its own), sequence, data.
        unsigned char packet[EchoPacketSize] = {};
        packet[0] = 8;
        ++FSequence;
        packet[6] = static_cast<unsigned char>(FSequence >> 8);
        packet[7] = static_cast<unsigned char>(FSequence & 0xFF);
        for (int i = 8; i < EchoPacketSize; ++i)
            packet[i] = static_cast<unsigned char>('a' + i - 8);
        // Computed last, over the finished packet, while the two checksum bytes are still zero.
        const quint16 checksum = InternetChecksum(packet, EchoPacketSize);
        packet[2] = static_cast<unsigned char>(checksum >> 8);
        packet[3] = static_cast<unsigned char>(checksum & 0xFF);
        ::sendto(FSocket, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&target),
                 sizeof target);
    } else {
        target.sin_port = htons(DiscardPort);
        const char byte = 0;
        ::sendto(FSocket, &byte, 1, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&target), sizeof target);
    }
}

bool SweepSubnet(const QString &Pattern, const QString &Info, TDetectorDialogs *Dialogs,
                 TNeighbourTrigger &Trigger)
{
    if (Dialogs)
        Dialogs->ShowProgressInfo(QString(), Info, 0, LastHost, 0);
    // Only UpdateProgressInfo can set this, so without Dialogs the sweep runs to the end and
    // returns true.
    bool interrupted = false;
    try {
        for (int host = FirstHost; host <= LastHost; ++host) {
            if (Dialogs)
                Dialogs->UpdateProgressInfo(Info, 0, LastHost, host, interrupted);
            // Checked before the trigger, so the host at which the user interrupts gets no packet.
            if (interrupted)
                break;
            Trigger.Trigger(QString(Pattern).replace(QStringLiteral("%d"), QString::number(host)));
        }
    } catch (...) {
        // The progress must be closed here as well, because the rethrow skips the normal close
        // below.
        if (Dialogs)
            Dialogs->HideProgressInfo();
        throw;
    }
    if (Dialogs)
        Dialogs->HideProgressInfo();
    return !interrupted;
}

QByteArray ReadSystemNeighbourTable()
{
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TNeighbourEntry::Resolved() const
{
    return Flags != 0 && HWAddress != QStringLiteral("00:00:00:00:00:00");
}

QList<TNeighbourEntry> ParseNeighbourTable(const QByteArray &Text)
{
    QList<TNeighbourEntry> entries;
    for (const QByteArray &line : Text.split('\n')) {
        // IP address, HW type, Flags, HW address, Mask, Device
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ', Qt::SkipEmptyParts);
        // The size test comes first, so the empty piece after the final line break never reaches
        // fields[0]; the header fails because it starts with a letter.
        if (fields.size() < 4 || !IsDottedAddress(fields[0]))
            continue;
        bool ok = false;
        const int flags = fields[2].toInt(&ok, 16);
        // Flags that are not hexadecimal count as 0, which makes the entry unresolved.
        entries.append({fields[0], ok ? flags : 0, fields[3]});
    }
    return entries;
}

QStringList NeighbourAddresses(const QList<TNeighbourEntry> &Entries, const QString &MACPrefix)
{
    const QString prefix = MACPrefix.toLower();
    QStringList all;
    QStringList matching;
    for (const TNeighbourEntry &e : Entries) {
        if (!e.Resolved())
            continue;
        all.append(e.Address);
        // Only the table's colons become dashes, so the prefix must be written with dashes. An
        // empty prefix matches every resolved entry.
        if (QString(e.HWAddress).replace(u':', u'-').toLower().contains(prefix))
            matching.append(e.Address);
    }
    return matching.isEmpty() ? all : matching;
}

QString MACPrefix()
{
    return GMACPrefix;
}

void SetMACPrefix(const QString &Value)
{
    GMACPrefix = Value;
}

qint64 TSteadySettleClock::NowMs()
{
    // Started once, at the first call, and shared by all instances; only differences between
    // readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void TSteadySettleClock::SleepMs(int Ms)
{
    // A negative value would turn into a huge unsigned sleep, hence the floor of 0.
    QThread::msleep(static_cast<unsigned long>(std::max(Ms, 0)));
}

QByteArray ReadSettledNeighbourTable(const TNeighbourTableReader &Reader, TSettleClock &Clock, int StableMs,
                                     int LimitMs)
{
    const qint64 start = Clock.NowMs();
    QByteArray last = Reader();
    qint64 changedAt = start;
    for (;;) {
        const qint64 now = Clock.NowMs();
        if (now - changedAt >= StableMs || now - start >= LimitMs)
            return last;
        // Sleeps no longer than the nearer deadline. With the defaults, a last change at 1900 ms
        // and now at 1990 ms, the choices are 20, 110 and 10, so it sleeps 10 ms. Both remainders
        // are positive here because the test above has failed.
        const qint64 wait =
            std::min<qint64>({SettlePollMs, changedAt + StableMs - now, start + LimitMs - now});
        Clock.SleepMs(static_cast<int>(wait));
        QByteArray current = Reader();
        if (current != last) {
            last = std::move(current);
            // A change restarts the stable period but not the overall limit, so a table that keeps
            // changing still ends the wait.
            changedAt = Clock.NowMs();
        }
    }
}
