#pragma once
// Shared pieces of the fuzz targets: an input reader that splits the fuzzer's bytes into typed choices and
// chunks, an invariant check that aborts with a message (so libFuzzer records the input), and the Qt
// application some readers need.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace halvor::fuzz {

// Reads the input front to back; once it is used up every read returns zero or empty.
class TInput {
public:
    TInput(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}
    bool Empty() const { return FPos >= FSize; }
    size_t Remaining() const { return FSize - FPos; }
    uint8_t Byte() { return Empty() ? 0 : FData[FPos++]; }
    bool Bool() { return Byte() & 1; }
    // A number in [0, Limit).
    unsigned Below(unsigned Limit) { return Limit == 0 ? 0 : Byte() % Limit; }
    // The next Count bytes (fewer at the end).
    QByteArray Bytes(size_t Count)
    {
        if (Count > Remaining())
            Count = Remaining();
        QByteArray Result(reinterpret_cast<const char *>(FData + FPos), qsizetype(Count));
        FPos += Count;
        return Result;
    }
    // A chunk whose length the input chooses (0..MaxLength).
    QByteArray Chunk(unsigned MaxLength = 64) { return Bytes(Below(MaxLength + 1)); }
    QByteArray Rest() { return Bytes(Remaining()); }

private:
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

[[noreturn]] inline void Fail(const char *Condition, const char *File, int Line)
{
    std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", Condition, File, Line);
    std::abort();
}

// Creates the offscreen QApplication once (some readers use fonts, images or widgets).
void EnsureApplication();

} // namespace halvor::fuzz

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::halvor::fuzz::Fail(#condition, __FILE__, __LINE__);                                            \
    } while (false)
