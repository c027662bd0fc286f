/*
 * Computes Adler-32 over a byte buffer, in one call or piece by piece when each result is passed
 * back in as the next start value.
 */
#include "Cryptography.Adler32.h"

uint32_t Adler32Buf(uint32_t Adler, const void *Buf, std::size_t Size)
{
    // 5552 is the largest run of bytes whose sums cannot overflow 32 bits before the modulo.
    constexpr std::size_t Run = 5552;
    uint32_t s1 = Adler & 0xFFFF;
    uint32_t s2 = Adler >> 16;
    auto p = static_cast<const unsigned char *>(Buf);
    while (Size > 0) {
        std::size_t n = Size < Run ? Size : Run;
        Size -= n;
        while (n-- > 0) {
            s1 += *p++;
            s2 += s1;
        }
        // Reducing here brings both sums below 65521 again, the start the next run counts on.
        s1 %= Adler32Mod;
        s2 %= Adler32Mod;
    }
    return (s2 << 16) | s1;
}

uint32_t CalcAdler32(const void *Buf, std::size_t Size)
{
    uint32_t adler;
    Adler32Init(adler);
    return Adler32Buf(adler, Buf, Size);
}

uint32_t CalcAdler32(const QByteArray &Bytes)
{
    return CalcAdler32(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
}
