/*
 * Makes Ed25519 key pairs, signatures and zip archives with OpenSSL and minizip. A random seed and
 * a hexadecimal one both end in FromSeed, which derives the public half. The resulting struct
 * holds bytes and no OpenSSL handle, so Sign builds its key again from the seed on each call and
 * frees it before it returns or throws.
 */
#include "UpdateTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zip.h>

namespace {

// The private key is the seed itself. OpenSSL accepts 32 bytes here and returns null for another
// length, which ends in the exception.
TTestSigningKey FromSeed(const QByteArray &Seed)
{
    EVP_PKEY *key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(Seed.constData()),
                                                 size_t(Seed.size()));
    if (!key)
        throw std::runtime_error("cannot make an Ed25519 key");
    QByteArray publicKey(32, '\0');
    size_t size = 32;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(publicKey.data()), &size);
    EVP_PKEY_free(key);
    return TTestSigningKey{Seed, publicKey};
}

} // namespace

QByteArray TTestSigningKey::Sign(const QByteArray &Data) const
{
    EVP_PKEY *key = EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(PrivateSeed.constData()),
        size_t(PrivateSeed.size()));
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = 64;
    // Ed25519 does its own hashing, so the digest argument is null and the message goes through in
    // one call. The chain stops at the first failure, and both frees below accept null, so they
    // run before the throw.
    const bool ok =
        key && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(Data.constData()), size_t(Data.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    if (!ok)
        throw std::runtime_error("cannot sign");
    return signature;
}

TTestSigningKey MakeSigningKey()
{
    QByteArray seed(32, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(seed.data()), 32);
    return FromSeed(seed);
}

TTestSigningKey SigningKeyFromSeed(const QByteArray &SeedHex)
{
    return FromSeed(QByteArray::fromHex(SeedHex));
}

QByteArray MakeZip(const QList<QPair<QString, QByteArray>> &Entries)
{
    // Deleted with the archive when the function ends, so the content is returned as bytes.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("archive.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(name).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot make a zip archive");
    for (const auto &entry : Entries) {
        zip_fileinfo info{};
        const QByteArray entryName = entry.first.toUtf8();
        zipOpenNewFileInZip(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.second.constData(), unsigned(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory; the file must be read after this.
    zipClose(zip, nullptr);
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
