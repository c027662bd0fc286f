/*
 * Verifies a signed update package and unpacks it, either from a zip archive through minizip or
 * from a length-prefixed stream through zlib. The updater calls ArchiveIsSigned first, asks
 * IsZipArchive which format it has, and then calls UnpackArchive or UnpackStream; neither unpacker
 * checks a signature itself. Both write their files through TUnpackedFile, so a file appears under
 * its final name only once its content is complete. The functions share no state: each opens its
 * files by name, and those with an Error parameter describe the failure there. The rest are small
 * checks on versions, hashes and file ownership.
 */
#include "Updater.Package.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <memory>

#include <openssl/evp.h>
#include <unzip.h>
#include <zlib.h>

namespace UpdatePackage {

namespace {

constexpr int PublicKeySize = 32;
constexpr int SignatureSize = 64;
constexpr int Chunk = 65536;

struct TPKeyDeleter {
    void operator()(EVP_PKEY *Key) const { EVP_PKEY_free(Key); }
};
struct TMdCtxDeleter {
    void operator()(EVP_MD_CTX *Context) const { EVP_MD_CTX_free(Context); }
};

// On a read error readAll still returns the bytes it got, so the file's error state decides
// whether Data is the whole file.
bool ReadWhole(const QString &FileName, QByteArray &Data)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Data = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// An entry whose header cannot be read gives an empty name, which EntryNameIsSafe refuses, so
// UnpackArchive needs no separate check for it.
QString EntryName(unzFile Zip, unz_file_info64 &Info)
{
    QByteArray name(1024, '\0');
    if (unzGetCurrentFileInfo64(Zip, &Info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK)
        return QString();
    // minizip adds no terminator when the name fills the buffer, so the search for the end is
    // bounded by the buffer size.
    name.truncate(qstrnlen(name.constData(), name.size()));
    // General purpose bit 11: the name is UTF-8; otherwise it is taken as Latin-1.
    return (Info.flag & 0x800) ? QString::fromUtf8(name) : QString::fromLatin1(name);
}

// A file written whole or not at all, as the programs' save helper writes theirs (the updater links none of
// their libraries): every write and the final flush checked, and on any failure the temporary file goes
// instead of being committed. QSaveFile::commit() alone renames a cut file over the old one when the
// buffered rest fails at the flush, and reports success.
class TUnpackedFile {
public:
    explicit TUnpackedFile(const QString &FileName) : FFile(FileName)
    {
        FOk = FFile.open(QIODevice::WriteOnly);
    }
    // A file still open here was neither committed nor cancelled, as after an early return or a
    // failed entry; its temporary file is discarded and the target keeps its old content.
    ~TUnpackedFile()
    {
        if (FFile.isOpen())
            Cancel();
    }
    bool Opened() const { return FFile.isOpen(); }
    // Failure is sticky: after one short write, or a failed open, nothing more is written and
    // Commit cannot succeed.
    bool Write(const char *Data, qint64 Size)
    {
        FOk = FOk && FFile.write(Data, Size) == Size;
        return FOk;
    }
    // Works once: committing or cancelling closes the file, so a second call returns false.
    bool Commit()
    {
        if (!FFile.isOpen())
            return false;
        if (!FOk || !FFile.flush() || FFile.error() != QFileDevice::NoError) {
            Cancel();
            return false;
        }
        return FFile.commit();
    }

private:
    void Cancel()
    {
        FOk = false;
        FFile.cancelWriting();
        FFile.commit(); // a cancelled commit removes the temporary file
    }
    QSaveFile FFile;
    bool FOk = false;
};

// Unpacks the entry the archive currently stands on, leaving that position unchanged. Target's
// folder must already exist.
bool WriteEntry(unzFile Zip, const QString &Target, QString &Error)
{
    if (unzOpenCurrentFile(Zip) != UNZ_OK) {
        Error = QStringLiteral("cannot open the entry %1").arg(Target);
        return false;
    }
    TUnpackedFile file(Target);
    bool ok = file.Opened();
    QByteArray buffer(Chunk, Qt::Uninitialized);
    while (ok) {
        // A positive count is data, 0 the end of the entry and a negative one a read or
        // decompression error.
        const int count = unzReadCurrentFile(Zip, buffer.data(), Chunk);
        if (count < 0)
            ok = false;
        if (count <= 0)
            break;
        ok = file.Write(buffer.constData(), count);
    }
    // The CRC check of the entry happens when it is closed.
    ok = unzCloseCurrentFile(Zip) == UNZ_OK && ok;
    // Committing comes after the entry is closed, so data with a wrong CRC never replaces Target;
    // the destructor then drops the temporary file.
    ok = ok && file.Commit();
    if (!ok) {
        Error = QStringLiteral("cannot unpack %1").arg(Target);
        return false;
    }
    const QFileDevice::Permissions executable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(Target, executable)) {
        Error = QStringLiteral("cannot make %1 executable").arg(Target);
        return false;
    }
    return true;
}

} // namespace

QByteArray PublicKeyFromHex(const QString &Hex)
{
    const QString text = Hex.trimmed();
    // Two digits per byte make 64 characters once surrounding blanks are trimmed. An empty text
    // ends here too, and ArchiveIsSigned reports the resulting empty key as a missing one.
    if (text.size() != PublicKeySize * 2)
        return QByteArray();
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return QByteArray();
    return QByteArray::fromHex(text.toLatin1());
}

bool SignatureIsValid(const QByteArray &Data, const QByteArray &Signature, const QByteArray &PublicKey)
{
    // OpenSSL gets bare pointers with the fixed sizes, so a shorter array would be read past its
    // end.
    if (PublicKey.size() != PublicKeySize || Signature.size() != SignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, TPKeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(PublicKey.constData()),
        PublicKeySize));
    std::unique_ptr<EVP_MD_CTX, TMdCtxDeleter> context(EVP_MD_CTX_new());
    if (!key || !context)
        return false;
    // The digest argument stays null because Ed25519 does its own hashing; naming one makes the
    // call fail.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 verifies in a single call over the whole message, which is why the archive is held
    // in memory. Only 1 means valid: errors may be negative, which would count as true in a plain
    // boolean test.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(Signature.constData()),
                            SignatureSize, reinterpret_cast<const unsigned char *>(Data.constData()),
                            static_cast<size_t>(Data.size())) == 1;
}

// The result holds for the bytes read here, while the unpackers open the file again by name. The
// file must not change in between; the updater therefore runs both on a copy in its private
// folder.
bool ArchiveIsSigned(const QString &ArchiveFileName, const QString &SignatureFileName,
                     const QByteArray &PublicKey, QString &Error)
{
    if (PublicKey.size() != PublicKeySize) {
        Error = QStringLiteral("no public key to check the update with");
        return false;
    }
    QByteArray data, signature;
    if (!ReadWhole(ArchiveFileName, data)) {
        Error = QStringLiteral("cannot read %1").arg(ArchiveFileName);
        return false;
    }
    if (!ReadWhole(SignatureFileName, signature)) {
        Error = QStringLiteral("cannot read the signature %1").arg(SignatureFileName);
        return false;
    }
    if (!SignatureIsValid(data, signature, PublicKey)) {
        Error = QStringLiteral("the signature of %1 is not valid").arg(ArchiveFileName);
        return false;
    }
    return true;
}

bool EntryNameIsSafe(const QString &Name)
{
    if (Name.isEmpty() || Name.startsWith(u'/') || Name.startsWith(u'\\'))
        return false;
    if (Name.size() >= 2 && Name.at(1) == u':')
        return false;
    // With one separator left, "a\..\b" splits into "a", ".." and "b" and is refused.
    QString normalised = Name;
    normalised.replace(u'\\', u'/');
    // Whole components are compared: "a..b" passes, while "a/../b" is refused although it would
    // resolve inside the folder.
    for (const QString &part : normalised.split(u'/'))
        if (part == QStringLiteral(".."))
            return false;
    for (QChar c : Name)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

QString UnpackedName(const QString &ArchiveFileName)
{
    // Only the last extension goes: "a.b.zip" gives "a.b".
    return QFileInfo(ArchiveFileName).completeBaseName();
}

bool UnpackArchive(const QString &ArchiveFileName, const QString &Folder, QString &Error)
{
    unzFile zip = unzOpen64(QFile::encodeName(ArchiveFileName).constData());
    if (!zip) {
        Error = QStringLiteral("%1 is not a zip archive").arg(ArchiveFileName);
        return false;
    }
    const auto closeZip = qScopeGuard([zip] { unzClose(zip); });

    // First pass: every name is checked before anything is written.
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        const QString name = EntryName(zip, info);
        if (!EntryNameIsSafe(name)) {
            Error = QStringLiteral("the archive holds an entry outside its folder: %1").arg(name);
            return false;
        }
        status = unzGoToNextFile(zip);
    }
    // Leaving the loop with any status but the end of the list means the archive's directory could
    // not be walked to its end.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        Error = QStringLiteral("%1 is damaged").arg(ArchiveFileName);
        return false;
    }

    const QDir root(Folder);
    if (!root.mkpath(QStringLiteral("."))) {
        Error = QStringLiteral("cannot create %1").arg(Folder);
        return false;
    }
    status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        QString name = EntryName(zip, info);
        name.replace(u'\\', u'/');
        // Joined by hand: absoluteFilePath takes a name starting with ":" for a resource path and returns it
        // as it is, outside the folder.
        const QString target = QDir::cleanPath(root.absolutePath() + u'/' + name);
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(target)) {
                Error = QStringLiteral("cannot create %1").arg(target);
                return false;
            }
        } else {
            // An archive need not list its folders as entries, or may list them after their files,
            // so the parent is created for each file.
            if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                Error = QStringLiteral("cannot create the folder of %1").arg(target);
                return false;
            }
            // Unpacking stops at the first entry that fails; entries written before it stay in
            // Folder.
            if (!WriteEntry(zip, target, Error))
                return false;
        }
        status = unzGoToNextFile(zip);
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool ParseVersion(const QString &Text, quint16 &Major, quint16 &Minor, quint16 &Release, quint16 &Build)
{
    const QStringList parts = Text.split(u'.');
    // The outputs are left untouched in this case.
    if (parts.size() != 4)
        return false;
    quint16 *targets[] = {&Major, &Minor, &Release, &Build};
    // "1.2.70000.x" gives 1, 2, 0, 0 and still returns true: 70000 exceeds 65535 and "x" is no
    // number.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QString part = parts[i].trimmed();
        const uint value = part.toUInt(&ok);
        // toUInt stops at a NUL character and takes what stands before it: "9<NUL>x" is no number either.
        ok = ok && !part.contains(QChar(0));
        *targets[i] = ok && value <= 0xFFFF ? quint16(value) : 0;
    }
    return true;
}

QByteArray FileHash(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is hashed piece by piece, so a large file is not loaded whole; the result is the
    // raw 32 bytes, not hexadecimal text.
    hash.addData(&file);
    return hash.result();
}

bool ProtectedEntry(const QFileInfo &Info, uint Owner)
{
    // Links are refused because QFileInfo reports the permissions and owner of a link's target,
    // not of the link.
    return Info.exists() && !Info.isSymLink() && Info.ownerId() == Owner &&
           !(Info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

bool IsZipArchive(const QString &FileName)
{
    QFile file(FileName);
    // A missing or shorter file compares unequal and gives false.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("PK\x03\x04", 4);
}

bool UnpackStream(const QString &ArchiveFileName, const QString &TargetFileName, QString &Error)
{
    QFile in(ArchiveFileName);
    if (!in.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("%1 cannot be read").arg(ArchiveFileName);
        return false;
    }
    const QByteArray data = in.readAll();
    if (data.size() < 4) {
        Error = QStringLiteral("%1 is too short").arg(ArchiveFileName);
        return false;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // Each byte is widened before shifting, since a top byte of 0x80 or more would overflow a
    // signed int. The bytes 00 00 01 00 give 65536.
    const quint32 length =
        quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    // Zeroing selects zlib's default allocator and must precede inflateInit, which reads those
    // fields.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        Error = QStringLiteral("zlib cannot start");
        return false;
    }
    const auto endInflate = qScopeGuard([&z] { inflateEnd(&z); });
    z.next_in = const_cast<Bytef *>(bytes + 4);
    z.avail_in = uInt(data.size() - 4);
    QByteArray out;
    char chunk[65536];
    // A length of 0 skips the loop and produces an empty file.
    while (quint32(out.size()) < length) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        // Output space is capped at what the length still allows: for 100000 bytes, at most 65536
        // and then 34464.
        z.avail_out = uInt(qMin<quint32>(sizeof chunk, length - quint32(out.size())));
        const int status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(reinterpret_cast<char *>(z.next_out) - chunk));
        if (status == Z_STREAM_END || (status == Z_BUF_ERROR && z.avail_in == 0))
            break; // the stream holds no more
        if (status != Z_OK) {
            Error = QStringLiteral("%1 holds a broken zlib stream").arg(ArchiveFileName);
            return false;
        }
    }
    // The target is opened only after inflating has finished, so a broken stream leaves an
    // existing file as it was. A failed open shows up as a failed Write.
    TUnpackedFile target(TargetFileName);
    if (!target.Write(out.constData(), out.size()) || !target.Commit()) {
        Error = QStringLiteral("%1 cannot be written").arg(TargetFileName);
        return false;
    }
    QFile::setPermissions(TargetFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther);
    return true;
}

} // namespace UpdatePackage
