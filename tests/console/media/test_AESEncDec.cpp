// The AES wrapper: the six modes against published vectors (FIPS-197 appendix C, SP 800-38A appendix F, the
// values checked once with the openssl command), the six paddings, and the calls that must be refused.
#include "AESEncDec.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

// Runs TAESEncDec against fixed expected bytes, through Encrypt for whole messages and through Pad
// alone where the padding itself is in question. Keys, IVs and plaintexts are mostly written as
// hexadecimal and pass through Hex; results are turned back with toHex or compared as raw bytes.
// Pad works in place on the caller's array, while Encrypt returns a new one. The random paddings
// are made predictable by replacing the byte source, except in the test of the default source. One
// test decrypts with OpenSSL itself, and the last expects EAESEncDec for arguments out of range.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

// Every random padding byte comes from here: 0xA0, 0xA1, ...
TAESEncDec CountingAES()
{
    TAESEncDec aes;
    // The counter lives in the closure, hence mutable, so each object from CountingAES starts
    // again at 0xA0. The cast wraps after 0xFF: the 97th byte is 0x00.
    aes.SetRandomByte([next = 0xA0]() mutable { return uint8_t(next++); });
    return aes;
}

const char *const SP800Key = "2b7e151628aed2a6abf7158809cf4f3c";
const char *const SP800IV = "000102030405060708090a0b0c0d0e0f";
// The two literals join into 128 digits, which is 64 bytes or four whole blocks. That shows the
// chaining between blocks and leaves PaddingZero nothing to add.
const char *const SP800Plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

} // namespace

TEST(AESEncDec, ModesGiveThePublishedCiphertexts)
{
    struct Case {
        const char *Name;
        const char *Key;
        // In bits, unlike the length of the key array, which is in bytes.
        int KeySize;
        const char *IV;
        int Mode;
        const char *Plain;
        const char *Cipher;
    };
    // The CFB128 and OFB rows share their first 16 bytes, because both XOR the first block with
    // the encrypted IV. They part at the second block, where CFB feeds back ciphertext and OFB
    // feeds back key stream. The CFB8 row has 18 bytes, a length a block mode could not return.
    const Case cases[] = {
        {"FIPS-197 C.1, ECB", "000102030405060708090a0b0c0d0e0f", 128, "", TAESEncDec::ModeECB,
         "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"FIPS-197 C.2, ECB", "000102030405060708090a0b0c0d0e0f1011121314151617", 192, "",
         TAESEncDec::ModeECB, "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"FIPS-197 C.3, ECB", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256, "",
         TAESEncDec::ModeECB, "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        {"SP 800-38A F.2.1, CBC", SP800Key, 128, SP800IV, TAESEncDec::ModeCBC, SP800Plain,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"SP 800-38A F.3.7, CFB8", SP800Key, 128, SP800IV, TAESEncDec::ModeCFB8,
         "6bc1bee22e409f96e93d7e117393172aae2d", "3b79424c9c0dd436bace9e0ed4586a4f32b9"},
        {"SP 800-38A F.3.13, CFB128", SP800Key, 128, SP800IV, TAESEncDec::ModeCFB, SP800Plain,
         "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
         "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {"SP 800-38A F.4.1, OFB", SP800Key, 128, SP800IV, TAESEncDec::ModeOFB, SP800Plain,
         "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
         "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e"},
        {"SP 800-38A F.5.1, CTR", SP800Key, 128, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", TAESEncDec::ModeCTR,
         SP800Plain,
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
        // The counter carries from its low 64 bits into the high ones: the key stream is the ECB encryption
        // of 0000000000000000ffffffffffffffff and 00000000000000010000000000000000.
        {"CTR counts 128 bits", SP800Key, 128, "0000000000000000ffffffffffffffff", TAESEncDec::ModeCTR,
         "0000000000000000000000000000000000000000000000000000000000000000",
         "ef8737b783c4fa88e687ee9467073f6edc0a3bc38609c26f6f2a63a39cf7ee93"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TAESEncDec aes;
        // PaddingZero adds nothing to whole blocks, so the ECB and CBC results are as long as the
        // published ones. PKCS#7 would append one more block and every such row would differ.
        EXPECT_EQ(aes.Encrypt(Hex(c.Plain), Hex(c.Key), c.KeySize, Hex(c.IV), c.Mode, TAESEncDec::PaddingZero)
                      .toHex(),
                  QByteArray(c.Cipher));
    }
}

TEST(AESEncDec, StreamModesKeepTheLengthAndTheBlockModesPad)
{
    const QByteArray key = Hex(SP800Key);
    const QByteArray iv = Hex(SP800IV);
    TAESEncDec aes;
    for (int mode : {TAESEncDec::ModeCFB8, TAESEncDec::ModeCFB, TAESEncDec::ModeOFB, TAESEncDec::ModeCTR}) {
        SCOPED_TRACE(mode);
        // PKCS#7 is asked for on purpose: a stream mode must ignore it. If it were applied, 21
        // bytes would grow to 32.
        EXPECT_EQ(aes.Encrypt(QByteArray(21, 'x'), key, 128, iv, mode, TAESEncDec::PaddingPKCS7).size(), 21);
    }
    struct Case {
        int Length, Mode, Padding, Expected;
    };
    // A full block still gains a block under PKCS#7 (16 becomes 32) but not under zero padding.
    // The same holds for empty input: 0 stays 0 with zeros and becomes 16 with PKCS#7.
    const Case cases[] = {
        {16, TAESEncDec::ModeCBC, TAESEncDec::PaddingPKCS7, 32},
        {16, TAESEncDec::ModeECB, TAESEncDec::PaddingZero, 16},
        {17, TAESEncDec::ModeECB, TAESEncDec::PaddingZero, 32},
        {0, TAESEncDec::ModeCBC, TAESEncDec::PaddingZero, 0},
        {0, TAESEncDec::ModeCBC, TAESEncDec::PaddingPKCS7, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Length);
        // The IV is passed in the ECB rows too, so ECB has to accept one although it does not use
        // it.
        EXPECT_EQ(aes.Encrypt(QByteArray(c.Length, 'x'), key, 128, iv, c.Mode, c.Padding).size(), c.Expected);
    }
}

TEST(AESEncDec, PaddingKinds)
{
    struct Case {
        int Padding;
        int Length;
        const char *Added; // hexadecimal
    };
    // ANSI X9.23, ISO 10126 and PKCS#7 end in the padding length, and ISO 7816 starts with the
    // marker 0x80, so these four add a whole block to full data. The zero and random kinds carry
    // no such mark and add nothing then. With 13 bytes ISO 10126 takes two random bytes and the
    // length 3, while PaddingRandom takes three random bytes.
    const Case cases[] = {
        {TAESEncDec::PaddingZero, 5, "0000000000000000000000"},
        {TAESEncDec::PaddingZero, 16, ""},
        {TAESEncDec::PaddingANSIX923, 13, "000003"},
        {TAESEncDec::PaddingANSIX923, 16, "00000000000000000000000000000010"},
        {TAESEncDec::PaddingISO10126, 13, "a0a103"},
        {TAESEncDec::PaddingISO7816, 5, "8000000000000000000000"},
        {TAESEncDec::PaddingISO7816, 15, "80"},
        {TAESEncDec::PaddingISO7816, 16, "80000000000000000000000000000000"},
        {TAESEncDec::PaddingPKCS7, 13, "030303"},
        {TAESEncDec::PaddingPKCS7, 16, "10101010101010101010101010101010"},
        {TAESEncDec::PaddingRandom, 13, "a0a1a2"},
        {TAESEncDec::PaddingRandom, 32, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Padding << ", " << c.Length << " bytes");
        // A new object for each row restarts the counter; a shared one would give the later random
        // row other bytes than a0a1a2.
        TAESEncDec aes = CountingAES();
        const QByteArray data(c.Length, 'd');
        QByteArray bytes = data;
        // The block size is in bits: 128 means padding to a multiple of 16 bytes.
        aes.Pad(bytes, 128, c.Padding);
        EXPECT_EQ(bytes, data + Hex(c.Added));
    }
}

TEST(AESEncDec, PaddingLengthsBeyondOneByteLeaveTheDataForTheLengthByteKinds)
{
    // A 4096-bit (512-byte) block and 1 byte: 511 bytes of padding would not fit a length byte.
    for (int kind : {TAESEncDec::PaddingANSIX923, TAESEncDec::PaddingISO10126, TAESEncDec::PaddingPKCS7}) {
        SCOPED_TRACE(kind);
        QByteArray bytes("\x01", 1);
        CountingAES().Pad(bytes, 4096, kind);
        // Pad returns without throwing here, so a caller cannot take a whole number of blocks for
        // granted after it.
        EXPECT_EQ(bytes, QByteArray("\x01", 1));
    }
    for (int kind : {TAESEncDec::PaddingZero, TAESEncDec::PaddingISO7816, TAESEncDec::PaddingRandom}) {
        SCOPED_TRACE(kind);
        QByteArray bytes("\x01", 1);
        CountingAES().Pad(bytes, 4096, kind);
        // These kinds store no length, so 1 + 511 bytes fill the 512-byte block.
        EXPECT_EQ(bytes.size(), 512);
    }
    // 255 bytes still fit: a 2048-bit block and 1 byte.
    QByteArray bytes("\x01", 1);
    CountingAES().Pad(bytes, 2048, TAESEncDec::PaddingPKCS7);
    EXPECT_EQ(bytes, QByteArray("\x01", 1) + QByteArray(255, char(255)));
}

TEST(AESEncDec, DefaultRandomBytesStayBelow255)
{
    TAESEncDec aes;
    QByteArray bytes;
    for (int i = 0; i < 200; ++i) {
        bytes.append('x');
        // The block is 2048 bits or 256 bytes, so each round adds one 'x' and 255 random bytes.
        // After 200 rounds there are 51000 random bytes; a source that could give 255 evenly would
        // have produced it about 199 times.
        aes.Pad(bytes, 128 * 16, TAESEncDec::PaddingRandom);
    }
    EXPECT_EQ(bytes.count(char(255)), 0);
}

TEST(AESEncDec, CloudPasswordRecipeDecryptsToThePaddedPassword)
{
    // The cloud-API frame's call: the password with NULs to 16, PKCS#7, a 256-bit key, the IV text cut or
    // filled to 16 bytes, CBC.
    const QByteArray password = QByteArray("abc") + QByteArray(13, '\0');
    const QByteArray key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray("IV-text") + QByteArray(9, '\0');
    const QByteArray cipher =
        TAESEncDec().Encrypt(password, key, 256, iv, TAESEncDec::ModeCBC, TAESEncDec::PaddingPKCS7);
    // The password already fills 16 bytes, so PKCS#7 adds a second block.
    ASSERT_EQ(cipher.size(), 32);

    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                                 reinterpret_cast<const unsigned char *>(key.constData()),
                                 reinterpret_cast<const unsigned char *>(iv.constData())),
              1);
    // With padding on, OpenSSL would check and strip the PKCS#7 bytes, and the comparison below
    // could not see them.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // Room for the 32 bytes of ciphertext plus one block, the most EVP_DecryptUpdate may need.
    QByteArray plain(48, '\0');
    int written = 0;
    int finalWritten = 0;
    EXPECT_EQ(EVP_DecryptUpdate(context, reinterpret_cast<unsigned char *>(plain.data()), &written,
                                reinterpret_cast<const unsigned char *>(cipher.constData()),
                                int(cipher.size())),
              1);
    EXPECT_EQ(EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char *>(plain.data()) + written,
                                  &finalWritten),
              1);
    EVP_CIPHER_CTX_free(context);
    plain.truncate(written + finalWritten);
    // The added block is sixteen bytes of value 16, the padding length.
    EXPECT_EQ(plain, password + QByteArray(16, '\x10'));
}

TEST(AESEncDec, RefusesWhatWouldLeaveDataInTheClearOrReadPastABuffer)
{
    struct Case {
        const char *Name;
        QByteArray Key;
        int KeySize;
        QByteArray IV;
        int Mode;
        int Padding;
    };
    const QByteArray key16(16, 'k');
    const QByteArray iv16(16, 'i');
    // Each row spoils one argument and keeps the others valid. The 160-bit row, for instance, has
    // a 32-byte key, so only the size can be the reason for the refusal.
    const Case cases[] = {
        {"mode 6", key16, 128, iv16, 6, 0},
        {"mode -1", key16, 128, iv16, -1, 0},
        {"key size 64", key16, 64, iv16, TAESEncDec::ModeCBC, 0},
        {"key size 160", QByteArray(32, 'k'), 160, iv16, TAESEncDec::ModeCBC, 0},
        {"15-byte key for 128 bits", QByteArray(15, 'k'), 128, iv16, TAESEncDec::ModeCBC, 0},
        {"16-byte key for 256 bits", key16, 256, iv16, TAESEncDec::ModeOFB, 0},
        {"15-byte IV", key16, 128, QByteArray(15, 'i'), TAESEncDec::ModeCBC, 0},
        {"17-byte IV", key16, 128, QByteArray(17, 'i'), TAESEncDec::ModeCTR, 0},
        {"padding 6", key16, 128, iv16, TAESEncDec::ModeCBC, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(TAESEncDec().Encrypt("secret", c.Key, c.KeySize, c.IV, c.Mode, c.Padding), EAESEncDec);
    }
    // ECB has no IV, so none is asked for; a longer key gives its first bytes.
    EXPECT_EQ(TAESEncDec()
                  .Encrypt(Hex("00112233445566778899aabbccddeeff"),
                           Hex("000102030405060708090a0b0c0d0e0fffff"), 128, QByteArray(),
                           TAESEncDec::ModeECB, TAESEncDec::PaddingZero)
                  .toHex(),
              QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a"));
    QByteArray bytes("x");
    // 12 bits are not a whole number of bytes. This throws, whereas a padding too long for its
    // length byte leaves the data alone quietly.
    EXPECT_THROW(TAESEncDec().Pad(bytes, 12, TAESEncDec::PaddingPKCS7), EAESEncDec);
}
