#pragma once

// AES encryption of a byte array in one of six block modes, with the data first padded by one of six
// padding schemes where the mode needs whole blocks. The console's cloud-API frame encrypts a password under
// the device's key with it. Nothing here logs or keeps the data, the key or the initialization vector.

#include "Common.Exception.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// A call that cannot be carried out safely: unknown mode or padding, a key or IV of the wrong size.
HALVOR_DECLARE_EXCEPTION(EAESEncDec, Exception);

extern QString rstrAESUnknownMode;
extern QString rstrAESUnknownPadding;
extern QString rstrAESBadKeySize;
extern QString rstrAESKeyTooShort;
extern QString rstrAESBadIV;
extern QString rstrAESBadBlockSize;
extern QString rstrAESFailed;

class TAESEncDec {
public:
    // Block modes.
    enum : int { ModeCBC = 0, ModeCFB8 = 1, ModeCFB = 2, ModeOFB = 3, ModeCTR = 4, ModeECB = 5 };
    // Padding kinds.
    enum : int {
        PaddingZero = 0,
        PaddingANSIX923 = 1,
        PaddingISO10126 = 2,
        PaddingISO7816 = 3,
        PaddingPKCS7 = 4,
        PaddingRandom = 5
    };

    // Random padding bytes, each from 0 to 254.
    using TRandomByte = std::function<uint8_t()>;

    TAESEncDec();
    // Tests give a fixed sequence; the default draws from the program's generator.
    void SetRandomByte(TRandomByte Random) { FRandom = std::move(Random); }

    // Encrypts a copy of Data with the first KeySize / 8 bytes of Key (KeySize 128, 192 or 256) and the
    // 16-byte IV (not used by ECB) in Mode; CBC and ECB pad the copy first with Pad. The stream modes keep
    // the length; CTR counts the whole IV as a 128-bit big-endian number. Raises EAESEncDec for a mode
    // outside 0...5, a key size other than 128, 192 or 256, a key shorter than its size or an IV of another
    // length.
    QByteArray Encrypt(const QByteArray &Data, const QByteArray &Key, int KeySize, const QByteArray &IV,
                       int Mode, int Padding);

    // Pads Bytes to a whole number of blocks of BlockSize bits by the kind Padding. The kinds 0 and 5 add
    // nothing to aligned data, the others always add 1 to one whole block; a padding length of 256 or more
    // (blocks over 255 bytes) leaves the data unchanged for the kinds 1, 2 and 4, whose length byte cannot
    // hold it. Raises EAESEncDec for an unknown kind or a block size that is not a positive number of bytes.
    void Pad(QByteArray &Bytes, int BlockSize, int Padding) const;

private:
    TRandomByte FRandom;
};
