// Invariant: whatever the chunks and terminators, each extraction hands out exactly what a fresh search of
// the live bytes names, and the bytes handed out plus the bytes kept equal the bytes that went in, in order:
// no byte is taken twice or lost (the buffer's remembered search positions and compaction change nothing).
#include "Communication.IOBuffer.h"
#include "FuzzSupport.h"

namespace {

// The next send unit by a fresh search: the bytes before a frame start, or the whole frame when it is there.
QByteArray ExpectedUnit(const QByteArray &Live, const QByteArray &STX, const QByteArray &ETX)
{
    if (Live.isEmpty())
        return {};
    const qsizetype Start = STX.isEmpty() ? 0 : Live.indexOf(STX);
    if (Start < 0)
        return Live;
    qsizetype Count = Start;
    if (!ETX.isEmpty()) {
        const qsizetype End = Live.indexOf(ETX, Start + STX.size());
        if (End >= 0)
            Count = End + ETX.size();
    }
    return Live.left(Count);
}

// An answer by a fresh search: up to the first listed terminator that occurs, else Count bytes.
QByteArray ExpectedAnswer(const QByteArray &Live, int Count, const QList<QByteArray> &Terminators)
{
    qsizetype Wanted = Count;
    bool AnyListed = false;
    for (const QByteArray &Terminator : Terminators) {
        if (Terminator.isEmpty())
            continue;
        AnyListed = true;
        const qsizetype Pos = Live.indexOf(Terminator);
        if (Pos >= 0)
            return Live.left(Pos + Terminator.size());
    }
    if (AnyListed || Wanted < 1 || Live.size() < Wanted)
        return {};
    return Live.left(Wanted);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    TIOBuffer Buffer;
    if (In.Bool()) {
        Buffer.SetSTX(In.Chunk(3));
        Buffer.SetETX(In.Chunk(3));
    }
    QByteArray WentIn;
    QByteArray CameOut;
    QList<QByteArray> Terminators;
    while (!In.Empty()) {
        const QByteArray Live = WentIn.mid(CameOut.size());
        switch (In.Below(5)) {
        case 0:
        case 1: {
            const QByteArray Chunk = In.Chunk(In.Bool() ? 8 : 255);
            Buffer.Append(Chunk);
            WentIn += Chunk;
            break;
        }
        case 2: {
            // Mostly the same list again, as a reader waiting for one answer asks with it repeatedly.
            if (In.Below(4) == 0) {
                Terminators.clear();
                for (unsigned n = In.Below(4); n > 0; --n)
                    Terminators << In.Chunk(3);
            }
            const int Count = In.Bool() ? int(In.Byte()) : TIOBuffer::MaxCount;
            const QByteArray Taken = Buffer.Extract(Count, Terminators);
            FUZZ_CHECK(Taken == ExpectedAnswer(Live, Count, Terminators));
            CameOut += Taken;
            break;
        }
        case 3: {
            const QByteArray Taken = Buffer.Extract();
            FUZZ_CHECK(Taken == ExpectedUnit(Live, Buffer.STX(), Buffer.ETX()));
            CameOut += Taken;
            break;
        }
        default:
            if (In.Below(8) == 0) {
                CameOut += Buffer.ExtractAll();
                FUZZ_CHECK(CameOut == WentIn);
            }
            break;
        }
        FUZZ_CHECK(CameOut.size() + Buffer.Size() == WentIn.size());
    }
    CameOut += Buffer.ExtractAll();
    FUZZ_CHECK(CameOut == WentIn);
    FUZZ_CHECK(Buffer.Size() == 0);
    return 0;
}
