#pragma once

// Where a secret (a password, a PIN, a key) could show up after a device exchange: every form the link log
// or a message could carry it in, and a search for any of them, or a long enough piece of one, in a text.
#include "Common.Conversions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace secretleaks {

// The secret as typed, its bytes in each code page the link can send (Mazovia, Windows-1250, ISO-8859-2,
// CP852, UTF-8), each of those in the printable form of the link log and the messages, and in hexadecimal
// digits of both cases.
inline QStringList Forms(const QString &Secret)
{
    QStringList forms{Secret};
    const QList<QByteArray> wire{TConverter::WinToMazovia(Secret), TConverter::StrToAnsi(Secret),
                                 TConverter::WinToISO8859_2(Secret), TConverter::WinToCP852(Secret),
                                 Secret.toUtf8()};
    for (const QByteArray &bytes : wire) {
        forms << QString::fromLatin1(bytes) << TConverter::StrToPrintable(bytes)
              << TConverter::StrToPrintable(bytes, true) << QString::fromLatin1(bytes.toHex())
              << QString::fromLatin1(bytes.toHex().toUpper());
    }
    forms.removeDuplicates();
    return forms;
}

// The first form of Secret found in Text, or a piece of one of at least Piece characters (a log line or a
// message cut inside the secret); empty when there is none.
inline QString Find(const QString &Text, const QString &Secret, int Piece = 8)
{
    for (const QString &form : Forms(Secret)) {
        if (Text.contains(form))
            return form;
        for (qsizetype at = 0; at + Piece <= form.size(); ++at)
            if (Text.contains(form.mid(at, Piece)))
                return form.mid(at, Piece);
    }
    return {};
}

// The same search in raw bytes (a log file read as it lies on the disk), in each byte form and as UTF-16LE.
inline QString FindInBytes(const QByteArray &Bytes, const QString &Secret)
{
    QList<QByteArray> raw{TConverter::WinToMazovia(Secret), TConverter::StrToAnsi(Secret), Secret.toUtf8()};
    raw << QByteArray(reinterpret_cast<const char *>(Secret.utf16()), Secret.size() * 2);
    for (const QByteArray &bytes : raw)
        if (Bytes.contains(bytes))
            return QString::fromLatin1(bytes.toHex());
    return {};
}

} // namespace secretleaks
