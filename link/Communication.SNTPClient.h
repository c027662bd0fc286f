#pragma once

// A small SNTP client (version 4, client mode) over UDP. It asks one server for the time and waits for the
// answer on the calling thread. Only a real answer to this request counts: a datagram from another address
// or port, one shorter than an NTP packet, or one that does not carry our transmit time as its origin is
// ignored (a stray or forged datagram must never set a device clock); an answer to our request that is not a
// server answer (mode 4), comes from an unsynchronised or invalid stratum (0 or 16 and above) or has no
// transmit time is refused at once.

#include "Common.Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Every failure of a request: no address, no answer in time, a refused answer.
HALVOR_DECLARE_EXCEPTION(ESNTPError, Exception);

class TSNTPClient {
public:
    QString Host;
    quint16 Port = 123;
    // Milliseconds from the request until an answer must have arrived (the name resolution included).
    int ReceiveTimeout = 5000;

    // The server's time, corrected by half the round trip, in local time. Raises ESNTPError.
    QDateTime DateTime();
};

// NTP timestamps (seconds since 1900 and a binary fraction, big-endian) and milliseconds since 1970. The
// seconds wrap in 2036; a timestamp whose top bit is clear lies in the era after the wrap.
qint64 NTPTimestampToMSecs(const QByteArray &Timestamp);
QByteArray MSecsToNTPTimestamp(qint64 MSecs);
