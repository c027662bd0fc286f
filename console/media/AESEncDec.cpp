/*
 * Encrypts a byte array with AES through OpenSSL's EVP interface and reports refusals as
 * EAESEncDec with Polish messages. Encrypt checks the mode, key size, key and IV first, because
 * CipherFor picks the cipher from them without checking again. Pad then fills a copy of the data
 * to whole blocks, for CBC and ECB only, and the result goes through one context in a single pass.
 * OpenSSL's own padding is switched off, so Pad alone decides what the last block holds.
 */
#include "AESEncDec.h"

#include "FiscalPrinter.ErrorList.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

QString rstrAESUnknownMode = QStringLiteral("Nieznany tryb szyfrowania AES (%d).");
QString rstrAESUnknownPadding = QStringLiteral("Nieznany rodzaj dopełnienia danych (%d).");
QString rstrAESBadKeySize = QStringLiteral("Nieprawidłowa długość klucza AES (%d bitów).");
// The actual length comes first and the required one second, matching the order in which Encrypt
// passes them.
QString rstrAESKeyTooShort = QStringLiteral("Klucz AES jest za krótki: %d bajtów zamiast %d.");
QString rstrAESBadIV = QStringLiteral("Wektor inicjujący AES musi mieć 16 bajtów (ma %d).");
QString rstrAESBadBlockSize = QStringLiteral("Nieprawidłowy rozmiar bloku (%d bitów).");
QString rstrAESFailed = QStringLiteral("Szyfrowanie AES nie powiodło się.");

namespace {

// The same block size in bits for Pad and in bytes for the length arithmetic; the two must agree.
constexpr int AESBlockBits = 128;
constexpr int AESBlockBytes = 16;

// Mode is used directly as an array index, so each table must keep the order of the mode
// constants, CBC first and ECB last. The default branch serves 256 bits.
const EVP_CIPHER *CipherFor(int KeySize, int Mode)
{
    switch (KeySize) {
    case 128: {
        const EVP_CIPHER *(*const ciphers[])() = {EVP_aes_128_cbc, EVP_aes_128_cfb8, EVP_aes_128_cfb128,
                                                  EVP_aes_128_ofb, EVP_aes_128_ctr,  EVP_aes_128_ecb};
        return ciphers[Mode]();
    }
    case 192: {
        const EVP_CIPHER *(*const ciphers[])() = {EVP_aes_192_cbc, EVP_aes_192_cfb8, EVP_aes_192_cfb128,
                                                  EVP_aes_192_ofb, EVP_aes_192_ctr,  EVP_aes_192_ecb};
        return ciphers[Mode]();
    }
    default: {
        const EVP_CIPHER *(*const ciphers[])() = {EVP_aes_256_cbc, EVP_aes_256_cfb8, EVP_aes_256_cfb128,
                                                  EVP_aes_256_ofb, EVP_aes_256_ctr,  EVP_aes_256_ecb};
        return ciphers[Mode]();
    }
    }
}

// Lets unique_ptr release the context on the throwing paths too.
struct TCipherContextFree {
    void operator()(EVP_CIPHER_CTX *Context) const { EVP_CIPHER_CTX_free(Context); }
};

} // namespace

TAESEncDec::TAESEncDec() : FRandom([] { return uint8_t(QRandomGenerator::global()->bounded(255)); }) {}

void TAESEncDec::Pad(QByteArray &Bytes, int BlockSize, int Padding) const
{
    if (Padding < PaddingZero || Padding > PaddingRandom) {
        throw EAESEncDec(FormatMessage(rstrAESUnknownPadding, {QString::number(Padding)}));
    }
    if (BlockSize <= 0 || BlockSize % 8 != 0) {
        throw EAESEncDec(FormatMessage(rstrAESBadBlockSize, {QString::number(BlockSize)}));
    }
    const qsizetype block = BlockSize / 8;
    const qsizetype length = Bytes.size();
    // These two kinds add nothing to aligned data; the others add a whole block, so there is
    // always padding to find.
    if ((Padding == PaddingZero || Padding == PaddingRandom) && length % block == 0) {
        return;
    }
    // Distance to the next block boundary, from 1 to block: with 16-byte blocks, 20 bytes get 12
    // and 32 bytes get 16.
    const qsizetype added = block * (length / block + 1) - length;
    // These kinds store the count in one byte, which cannot hold 256 or more, so the data stays as
    // it is. Encrypt's 16-byte blocks never get here.
    if (added >= 256 &&
        (Padding == PaddingANSIX923 || Padding == PaddingISO10126 || Padding == PaddingPKCS7)) {
        return;
    }
    QByteArray padding(added, Padding == PaddingPKCS7 ? char(added) : '\0');
    if (Padding == PaddingISO10126 || Padding == PaddingRandom) {
        for (char &byte : padding) {
            byte = char(FRandom());
        }
    }
    // Must follow the random fill, which would otherwise overwrite the count in the last byte.
    if (Padding == PaddingANSIX923 || Padding == PaddingISO10126) {
        padding.back() = char(added);
    } else if (Padding == PaddingISO7816) {
        padding.front() = char(0x80);
    }
    Bytes.append(padding);
}

QByteArray TAESEncDec::Encrypt(const QByteArray &Data, const QByteArray &Key, int KeySize,
                               const QByteArray &IV, int Mode, int Padding)
{
    // A mode nobody knows must not hand the data back in the clear as if it had been encrypted.
    if (Mode < ModeCBC || Mode > ModeECB) {
        throw EAESEncDec(FormatMessage(rstrAESUnknownMode, {QString::number(Mode)}));
    }
    if (KeySize != 128 && KeySize != 192 && KeySize != 256) {
        throw EAESEncDec(FormatMessage(rstrAESBadKeySize, {QString::number(KeySize)}));
    }
    // A longer key is accepted; the cipher reads only its first KeySize / 8 bytes.
    if (Key.size() < KeySize / 8) {
        throw EAESEncDec(
            FormatMessage(rstrAESKeyTooShort, {QString::number(Key.size()), QString::number(KeySize / 8)}));
    }
    if (Mode != ModeECB && IV.size() != AESBlockBytes) {
        throw EAESEncDec(FormatMessage(rstrAESBadIV, {QString::number(IV.size())}));
    }

    QByteArray output = Data;
    // The other modes take any length, so Padding is neither used nor checked for them.
    if (Mode == ModeCBC || Mode == ModeECB) {
        Pad(output, AESBlockBits, Padding);
    }
    // Zero padding of aligned data may leave the buffer empty; there is nothing to encrypt then.
    if (output.isEmpty()) {
        return output;
    }
    if ((Mode == ModeCBC || Mode == ModeECB) && output.size() % AESBlockBytes != 0) {
        throw EAESEncDec(rstrAESFailed);
    }

    std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree> context(EVP_CIPHER_CTX_new());
    const auto *key = reinterpret_cast<const unsigned char *>(Key.constData());
    const auto *iv = Mode == ModeECB ? nullptr : reinterpret_cast<const unsigned char *>(IV.constData());
    // The spare block gives EVP room beyond the input: 20 bytes padded to 32 get a 48-byte buffer.
    QByteArray result(output.size() + AESBlockBytes, '\0');
    auto *out = reinterpret_cast<unsigned char *>(result.data());
    int written = 0;
    int finalWritten = 0;
    // The chain stops at the first failure, so a null context is never passed on.
    const bool ok = context &&
                    EVP_EncryptInit_ex(context.get(), CipherFor(KeySize, Mode), nullptr, key, iv) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                    EVP_EncryptUpdate(context.get(), out, &written,
                                      reinterpret_cast<const unsigned char *>(output.constData()),
                                      int(output.size())) == 1 &&
                    EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    // Output must be exactly as long as the padded input, 32 bytes in that example.
    if (!ok || written + finalWritten != result.size() - AESBlockBytes) {
        throw EAESEncDec(rstrAESFailed);
    }
    result.truncate(written + finalWritten);
    return result;
}
