/*
 * Gets the time from one server with a single UDP exchange. The host is resolved, a request
 * stamped with the local clock goes out, and a loop reads datagrams until one matches or the
 * deadline passes. The stamp sent serves twice: as the mark that ties an answer to the request,
 * and as the first of four times from which the clock offset is worked out. Failures leave as
 * ESNTPError.
 */
#include "Communication.SNTPClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>

namespace {

constexpr int PacketSize = 48;
constexpr int ReceiveOffset = 32;
constexpr int TransmitOffset = 40;
constexpr int OriginOffset = 24;
constexpr quint8 ModeClient = 3;
constexpr quint8 ModeServer = 4;
constexpr quint8 Version = 4;
// Seconds from 1900-01-01 to 1970-01-01.
constexpr qint64 UnixEpochInNTP = 2208988800LL;
constexpr qint64 NTPEra = 4294967296LL;

// The system resolver keeps its own time-outs.
QHostAddress ResolveHost(const QString &Host)
{
    QHostAddress address;
    if (address.setAddress(Host))
        return address;
    if (Host.trimmed().isEmpty())
        throw ESNTPError(QStringLiteral("no time server"));
    const QHostInfo info = QHostInfo::fromName(Host);
    // IPv4 is preferred even when the resolver lists an IPv6 address first.
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    if (!info.addresses().isEmpty())
        return info.addresses().first();
    throw ESNTPError(QStringLiteral("time server not found: ") + Host);
}

// A sender seen as an IPv4-mapped IPv6 address still equals its plain IPv4 form.
bool SameAddress(const QHostAddress &A, const QHostAddress &B)
{
    return A.isEqual(B, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

// Reads eight bytes without checking the length, so the caller must pass a full timestamp.
qint64 NTPTimestampToMSecs(const QByteArray &Timestamp)
{
    const auto *bytes = reinterpret_cast<const uchar *>(Timestamp.constData());
    const quint32 seconds = qFromBigEndian<quint32>(bytes);
    const quint32 fraction = qFromBigEndian<quint32>(bytes + 4);
    qint64 ntpSeconds = seconds;
    // Seconds of 0 become 4294967296, which is 2085978496 s after 1970, in 2036.
    if ((seconds & 0x80000000u) == 0)
        ntpSeconds += NTPEra;
    // A fraction of 0x80000000 gives 2147483648 * 1000 >> 32 = 500 ms.
    return (ntpSeconds - UnixEpochInNTP) * 1000 + (qint64(fraction) * 1000 >> 32);
}

QByteArray MSecsToNTPTimestamp(qint64 MSecs)
{
    const qint64 ntpSeconds = MSecs / 1000 + UnixEpochInNTP;
    const quint32 seconds = quint32(ntpSeconds % NTPEra);
    // Rounded up, so that the milliseconds read back are the ones written.
    const quint32 fraction = quint32((((MSecs % 1000) << 32) + 999) / 1000);
    QByteArray out(8, '\0');
    auto *bytes = reinterpret_cast<uchar *>(out.data());
    qToBigEndian(seconds, bytes);
    qToBigEndian(fraction, bytes + 4);
    return out;
}

QDateTime TSNTPClient::DateTime()
{
    // Started before the lookup: if resolving uses up the time, the loop below is not entered and
    // the call ends with "no answer".
    const QDeadlineTimer deadline(ReceiveTimeout);
    const QHostAddress server = ResolveHost(Host);

    QUdpSocket socket;
    const QHostAddress any =
        server.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6 : QHostAddress::AnyIPv4;
    if (!socket.bind(any, 0))
        throw ESNTPError(socket.errorString());

    // Our transmit time, its low fraction bits random: the server copies it as the origin of its answer, so
    // an answer that carries it was made for this request.
    const qint64 sent = QDateTime::currentMSecsSinceEpoch();
    QByteArray transmit = MSecsToNTPTimestamp(sent);
    const quint16 noise = quint16(QRandomGenerator::system()->generate());
    // Replacing the low 16 bits shifts the stamp by less than 16 microseconds; the offset is
    // computed from sent, not from these bytes.
    transmit[6] = char(noise >> 8);
    transmit[7] = char(noise);
    QByteArray request(PacketSize, '\0');
    request[0] = char((Version << 3) | ModeClient);
    request.replace(TransmitOffset, 8, transmit);
    if (socket.writeDatagram(request, server, Port) != PacketSize)
        throw ESNTPError(socket.errorString());

    while (!deadline.hasExpired()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const qint64 received = QDateTime::currentMSecsSinceEpoch();
            const QByteArray answer = datagram.data();
            // Skipped datagrams do not extend the deadline. The size check also guards the fixed
            // offsets read below.
            if (!SameAddress(datagram.senderAddress(), server) || datagram.senderPort() != Port ||
                answer.size() < PacketSize || answer.mid(OriginOffset, 8) != transmit)
                continue;
            const quint8 mode = quint8(answer[0]) & 7;
            const quint8 stratum = quint8(answer[1]);
            const QByteArray serverTransmit = answer.mid(TransmitOffset, 8);
            if (mode != ModeServer)
                throw ESNTPError(QStringLiteral("not a server answer"));
            if (stratum < 1 || stratum > 15)
                throw ESNTPError(QStringLiteral("time server not synchronised"));
            // Zero would otherwise convert to a date in 2036.
            if (serverTransmit == QByteArray(8, '\0'))
                throw ESNTPError(QStringLiteral("answer without a time"));
            const qint64 t3 = NTPTimestampToMSecs(serverTransmit);
            const QByteArray receiveStamp = answer.mid(ReceiveOffset, 8);
            // Without a receive stamp the server's processing time counts as zero.
            const qint64 t2 = receiveStamp == QByteArray(8, '\0') ? t3 : NTPTimestampToMSecs(receiveStamp);
            // With sent 1000, t2 1600, t3 1610 and received 1030 the offset is (600 + 580) / 2 =
            // 590, giving 1620: t3 plus half of the 20 ms spent travelling.
            const qint64 offset = ((t2 - sent) + (t3 - received)) / 2;
            return QDateTime::fromMSecsSinceEpoch(received + offset).toLocalTime();
        }
    }
    throw ESNTPError(QStringLiteral("no answer from the time server"));
}
