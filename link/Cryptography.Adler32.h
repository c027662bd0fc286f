#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Adler-32 checksum of zlib streams: high 16 bits the sum of sums, low 16 bits the sum, each modulo 65521.

constexpr uint32_t Adler32Mod = 65521;

// Starts a running checksum.
inline void Adler32Init(uint32_t &Adler)
{
    Adler = 1;
}

// Adds Size bytes of Buf to the running checksum and returns the new value.
uint32_t Adler32Buf(uint32_t Adler, const void *Buf, std::size_t Size);

uint32_t CalcAdler32(const void *Buf, std::size_t Size);
uint32_t CalcAdler32(const QByteArray &Bytes);
