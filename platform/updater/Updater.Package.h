#pragma once

// Checks and unpacks a downloaded update archive. An archive is accepted only with a detached Ed25519
// signature (the raw 64 bytes) over its exact bytes that verifies against a known public key; unpacking keeps
// every entry inside the target folder. Both the configurator and the updater program use these routines, so
// what the one accepts the other accepts too.

#include <QByteArray>
#include <QString>

class QFileInfo;

namespace UpdatePackage {

// A version "a.b.c.d": four parts joined by "."; a part that is not a 16-bit number counts as 0; false unless
// there are exactly four parts.
bool ParseVersion(const QString &Text, quint16 &Major, quint16 &Minor, quint16 &Release, quint16 &Build);

// The SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray FileHash(const QString &FileName);

// The entry exists, is no link, belongs to Owner, and neither the group nor others may write it: a file or
// folder that may be run elevated.
bool ProtectedEntry(const QFileInfo &Info, uint Owner);

// The raw 32-byte Ed25519 public key written as 64 hexadecimal digits; an empty array for any other text.
QByteArray PublicKeyFromHex(const QString &Hex);

// True when Signature is a valid Ed25519 signature of Data under the raw 32-byte PublicKey.
bool SignatureIsValid(const QByteArray &Data, const QByteArray &Signature, const QByteArray &PublicKey);

// Reads ArchiveFileName and SignatureFileName and checks the signature. Error names the reason on failure.
bool ArchiveIsSigned(const QString &ArchiveFileName, const QString &SignatureFileName,
                     const QByteArray &PublicKey, QString &Error);

// True when an entry name stays inside the folder it is unpacked into: not empty, not absolute, no drive
// letter, no ".." component (with "/" and "\" both taken as separators).
bool EntryNameIsSafe(const QString &Name);

// The name an archive unpacks to: its file name without the extension ("Halvor2Setup.zip" gives
// "Halvor2Setup").
QString UnpackedName(const QString &ArchiveFileName);

// Unpacks every entry of the zip archive into Folder (created when missing), files executable by the owner
// and readable by all. Nothing is written when an entry name is unsafe; an entry stored as a link is written
// as a plain file holding the link text. Error names the reason on failure.
bool UnpackArchive(const QString &ArchiveFileName, const QString &Folder, QString &Error);

// True when the file starts like a zip archive ("PK" and 3, 4).
bool IsZipArchive(const QString &FileName);

// Unpacks the console's installer stream: a 4-byte little-endian length of the unpacked data, then a zlib
// stream of it. At most that many bytes are written to TargetFileName (replaced, executable by the owner);
// a stream that ends early gives what it holds. Error names the reason on failure (a file that cannot be
// read or written, a broken zlib stream).
bool UnpackStream(const QString &ArchiveFileName, const QString &TargetFileName, QString &Error);

} // namespace UpdatePackage
