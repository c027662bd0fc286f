#pragma once

// The first stages of the network search for a device: the local /24 subnet, the sweep that makes the system
// resolve the hardware address of every neighbour in it, and the reading of the neighbour table that the
// sweep fills, filtered by the maker's MAC prefix. Every contact with the system (the interface list, the
// packets of the sweep, the table, the clock of the settle wait) sits behind a small interface, so a test
// runs the search on addresses and tables of its own.

#include "FiscalPrinter.Detector.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// ---- Subnet ----

// One address of a local interface, with the state of its interface.
struct TLocalAddress {
    QHostAddress Address;
    bool Up = false;
    bool Running = false;
    bool Loopback = false;
};
using TLocalAddressSource = std::function<QList<TLocalAddress>()>;

// The addresses of every interface, in the platform's order.
QList<TLocalAddress> GetLocalAddresses();

// "a.b.c.%d" from the last IPv4 address of an interface that is up, running and not loopback; empty when
// there is none.
QString SubnetPattern(const QList<TLocalAddress> &Addresses);
// The subnet a pattern names, without its ".%d" ("192.168.1" for "192.168.1.%d").
QString SubnetOfPattern(const QString &Pattern);

// ---- Sweep ----

// Sends one packet to an address only so that the system resolves its hardware address; nothing is
// awaited and every error is ignored.
class TNeighbourTrigger {
public:
    virtual ~TNeighbourTrigger() = default;
    virtual void Trigger(const QString &Address) = 0;
};
using TNeighbourTriggerFactory = std::function<std::unique_ptr<TNeighbourTrigger>()>;

// The system's trigger: a 24-byte ICMP echo request where the system allows this user an unprivileged ICMP
// socket (net.ipv4.ping_group_range), else one UDP datagram to the discard port.
class TSystemNeighbourTrigger : public TNeighbourTrigger {
public:
    enum TKind { NoSocket, ICMPEcho, UDPDatagram };

    TSystemNeighbourTrigger();
    ~TSystemNeighbourTrigger() override;
    TSystemNeighbourTrigger(const TSystemNeighbourTrigger &) = delete;
    TSystemNeighbourTrigger &operator=(const TSystemNeighbourTrigger &) = delete;

    TKind Kind() const { return FKind; }
    void Trigger(const QString &Address) override;

private:
    int FSocket = -1;
    TKind FKind = NoSocket;
    quint16 FSequence = 0;
};

// Sweeps host numbers 1 to 254 of the pattern: the progress opens (no caption, Info, 0 to 254), then for
// each host the progress shows its number and, unless the user interrupted, the host gets its trigger. The
// progress is closed in every case. False when the user interrupted the sweep.
bool SweepSubnet(const QString &Pattern, const QString &Info, TDetectorDialogs *Dialogs,
                 TNeighbourTrigger &Trigger);

// ---- Neighbour table ----

using TNeighbourTableReader = std::function<QByteArray()>;

// The system's neighbour table, /proc/net/arp; empty when it cannot be read.
QByteArray ReadSystemNeighbourTable();

struct TNeighbourEntry {
    QString Address;
    int Flags = 0;
    QString HWAddress;
    // A failed or unfinished resolution: flags 0 or the hardware address 00:00:00:00:00:00.
    bool Resolved() const;
};

// The entries of a table in the form of /proc/net/arp, in table order; the header and lines that do not
// start with an IPv4 address are skipped.
QList<TNeighbourEntry> ParseNeighbourTable(const QByteArray &Text);

// The addresses to probe: unresolved entries are dropped; of the rest, those whose hardware address (":"
// read as "-") holds the MAC prefix, case-insensitively, or every one when none does. Table order,
// duplicates kept.
QStringList NeighbourAddresses(const QList<TNeighbourEntry> &Entries, const QString &MACPrefix);

// The maker's MAC prefix as the search matches it: three pairs of lower-case hexadecimal digits, each
// followed by "-". A setting of the implementer; empty (every resolved neighbour is probed) until set.
QString MACPrefix();
void SetMACPrefix(const QString &Value);

// ---- Settle wait ----

class TSettleClock {
public:
    virtual ~TSettleClock() = default;
    virtual qint64 NowMs() = 0;
    virtual void SleepMs(int Ms) = 0;
};

// The steady clock and a plain sleep of the calling thread.
class TSteadySettleClock : public TSettleClock {
public:
    qint64 NowMs() override;
    void SleepMs(int Ms) override;
};

// Reads the table until it has stayed the same for StableMs, or until LimitMs have passed since the call (the
// end of the sweep); returns the last reading.
QByteArray ReadSettledNeighbourTable(const TNeighbourTableReader &Reader, TSettleClock &Clock,
                                     int StableMs = 200, int LimitMs = 2000);
