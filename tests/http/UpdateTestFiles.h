#pragma once

// Update archives and their signatures for tests: an Ed25519 key pair (fresh or from a fixed seed), detached
// signatures and zip archives with chosen entry names.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct TTestSigningKey {
    QByteArray PrivateSeed; // 32 bytes
    QByteArray PublicKey;   // 32 bytes
    QString PublicKeyHex() const { return QString::fromLatin1(PublicKey.toHex()); }
    // The raw 64-byte Ed25519 signature of Data.
    QByteArray Sign(const QByteArray &Data) const;
};
// A fresh key pair.
TTestSigningKey MakeSigningKey();
// The key pair of a 32-byte seed given as 64 hexadecimal digits.
TTestSigningKey SigningKeyFromSeed(const QByteArray &SeedHex);

// A zip archive (DEFLATE) holding the entries in order: name and content.
QByteArray MakeZip(const QList<QPair<QString, QByteArray>> &Entries);
