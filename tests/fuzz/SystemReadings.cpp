// Invariant: from any neighbour table only lines led by a dotted address become entries and the probe list is
// a sub-list of their resolved addresses (the MAC prefix's matches when there are any), a table written from
// entries reads back as them; nmcli's escaped SSID lines read back as the names; NTP timestamps of the era
// read back to the millisecond; the serial port list is sorted without losing or adding a name.
#include "Communication.NetworkSweep.h"
#include "Communication.SNTPClient.h"
#include "Communication.WiFiScanner.h"
#include "Communication.h"
#include "FuzzSupport.h"

#include <QRegularExpression>

namespace {

using halvor::fuzz::TInput;

bool Dotted(const QString &Text)
{
    static const QRegularExpression Form(QStringLiteral("^[0-9][0-9.]*$"));
    return Form.match(Text).hasMatch();
}

QString Pick(TInput &In, const QString &Alphabet, unsigned MaxLength)
{
    QString Text;
    for (unsigned n = In.Below(MaxLength + 1); n > 0; --n)
        Text += Alphabet[In.Below(unsigned(Alphabet.size()))];
    return Text;
}

void CheckProbeList(const QList<TNeighbourEntry> &Entries, const QString &Prefix)
{
    const QStringList Addresses = NeighbourAddresses(Entries, Prefix);
    QStringList Resolved, Matching;
    for (const TNeighbourEntry &Entry : Entries) {
        if (Entry.Flags == 0 || Entry.HWAddress == QLatin1String("00:00:00:00:00:00"))
            continue;
        Resolved << Entry.Address;
        if (QString(Entry.HWAddress).replace(u':', u'-').contains(Prefix, Qt::CaseInsensitive))
            Matching << Entry.Address;
    }
    FUZZ_CHECK(Addresses == (Matching.isEmpty() ? Resolved : Matching));
}

void NeighbourTable(TInput &In)
{
    const QString Prefix = Pick(In, QStringLiteral("0123456789abcdefABCDEF-:"), 9);
    if (In.Bool()) {
        // Any text.
        const QByteArray Text = In.Rest();
        const QList<TNeighbourEntry> Entries = ParseNeighbourTable(Text);
        FUZZ_CHECK(Entries.size() <= Text.count('\n') + 1);
        for (const TNeighbourEntry &Entry : Entries)
            FUZZ_CHECK(Dotted(Entry.Address) && !Entry.HWAddress.isEmpty());
        CheckProbeList(Entries, Prefix);
        return;
    }
    // A table in the form of /proc/net/arp.
    QByteArray Table = "IP address       HW type     Flags       HW address            Mask     Device\n";
    QList<TNeighbourEntry> Written;
    for (unsigned n = In.Below(8); n > 0; --n) {
        TNeighbourEntry Entry;
        Entry.Address =
            QStringLiteral("%1.%2.%3.%4").arg(In.Byte()).arg(In.Byte()).arg(In.Byte()).arg(In.Byte());
        Entry.Flags = In.Below(4) == 0 ? 0 : int(In.Byte());
        QStringList Pairs;
        const bool Zero = In.Below(6) == 0;
        for (int i = 0; i < 6; ++i)
            Pairs << QStringLiteral("%1").arg(Zero ? 0 : In.Byte(), 2, 16, QLatin1Char('0'));
        Entry.HWAddress = Pairs.join(u':');
        Written << Entry;
        Table += Entry.Address.toLatin1().leftJustified(17, ' ') + "0x1         0x" +
                 QByteArray::number(Entry.Flags, 16).leftJustified(10, ' ') + Entry.HWAddress.toLatin1() +
                 "     *        eth0\n";
    }
    const QList<TNeighbourEntry> Entries = ParseNeighbourTable(Table);
    FUZZ_CHECK(Entries.size() == Written.size());
    for (qsizetype i = 0; i < Entries.size(); ++i)
        FUZZ_CHECK(Entries[i].Address == Written[i].Address && Entries[i].Flags == Written[i].Flags &&
                   Entries[i].HWAddress == Written[i].HWAddress);
    CheckProbeList(Entries, Prefix);
}

void SSIDList(TInput &In)
{
    if (In.Bool()) {
        const QByteArray Output = In.Rest();
        const QStringList Names = ParseTerseSSIDList(Output);
        FUZZ_CHECK(Names.size() <= Output.count('\n') + 1);
        return;
    }
    // nmcli -t -f SSID: one name a line, ":" and "\" escaped by "\".
    QStringList Names;
    QByteArray Output;
    for (unsigned n = In.Below(6); n > 0; --n) {
        const QString Name = Pick(In, QStringLiteral("ab Z09:\\-_.ąż\t\"'"), 12);
        Names << Name;
        QByteArray Line = Name.toUtf8();
        Line.replace("\\", "\\\\").replace(":", "\\:");
        Output += Line + (In.Bool() ? "\r\n" : "\n");
    }
    FUZZ_CHECK(ParseTerseSSIDList(Output) == Names);
}

void NTPTimestamps(TInput &In)
{
    quint64 Raw = 0;
    for (int i = 0; i < 8; ++i)
        Raw = (Raw << 8) | In.Byte();
    // From 1970 to the end of the era after the wrap in 2036 (2104).
    const qint64 Last = (4294967296LL + 2147483648LL - 2208988800LL) * 1000;
    const qint64 MSecs = qint64(Raw % quint64(Last));
    const QByteArray Timestamp = MSecsToNTPTimestamp(MSecs);
    FUZZ_CHECK(Timestamp.size() == 8 && NTPTimestampToMSecs(Timestamp) == MSecs);

    // Any timestamp lies in one of the two eras and reads back to its second.
    const QByteArray Any = In.Bytes(8).leftJustified(8, '\0');
    const qint64 Read = NTPTimestampToMSecs(Any);
    FUZZ_CHECK(Read >= (2147483648LL - 2208988800LL) * 1000 && Read < Last);
    if (Read >= 0)
        FUZZ_CHECK(MSecsToNTPTimestamp(Read).left(4) == Any.left(4));
}

void SerialPorts(TInput &In)
{
    QStringList Names;
    for (unsigned n = In.Below(12); n > 0; --n) {
        switch (In.Below(3)) {
        case 0:
            Names << QStringLiteral("COM%1").arg(In.Below(300));
            break;
        case 1:
            Names << QStringLiteral("/dev/ttyUSB%1").arg(In.Below(300));
            break;
        default:
            Names << Pick(In, QStringLiteral("COMtySB0129/"), 8);
            break;
        }
    }
    const QStringList Sorted = SortSerialPorts(Names);
    QStringList A = Names, B = Sorted;
    A.sort();
    B.sort();
    FUZZ_CHECK(A == B);

    // "COM1" to "COM256" lead, each once, in numeric order.
    QStringList Rest = Names;
    qsizetype Lead = 0;
    for (int n = 1; n <= 256; ++n) {
        const QString Com = QStringLiteral("COM%1").arg(n);
        if (Rest.removeOne(Com))
            FUZZ_CHECK(Sorted[Lead++] == Com);
    }
    // Then the names with a trailing number up to 256, by number; then the others, in their order.
    static const QRegularExpression Trailing(QStringLiteral("(\\d+)$"));
    auto NumberOf = [](const QString &Name) {
        const QRegularExpressionMatch Match = Trailing.match(Name);
        bool Ok = false;
        const int n = Match.hasMatch() ? Match.captured(1).toInt(&Ok) : -1;
        return Ok && n <= 256 ? n : -1;
    };
    int Previous = 0;
    QStringList Unnumbered;
    for (qsizetype i = Lead; i < Sorted.size(); ++i) {
        const int n = NumberOf(Sorted[i]);
        if (n < 0) {
            Unnumbered << Sorted[i];
            continue;
        }
        FUZZ_CHECK(Unnumbered.isEmpty() && n >= Previous);
        Previous = n;
    }
    Rest.removeIf([&](const QString &Name) { return NumberOf(Name) >= 0; });
    FUZZ_CHECK(Unnumbered == Rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the reader.
    static void (*const Parts[])(TInput &) = {NeighbourTable, SSIDList, NTPTimestamps, SerialPorts};
    TInput In(Data, Size);
    Parts[In.Below(std::size(Parts))](In);
    return 0;
}
