// Invariant: Base64 decodes what it encoded (plain and URL alphabet) and never grows what it decodes;
// Adler-32 equals zlib's in any chunking; a deflated stream inflates back to its bytes, a wrong Adler-32
// raises (or empties or passes, as asked), and any bytes inflate to at most the deflate limit of 1032 bytes
// per input byte or raise EZDecompressionError.
#include "Common.Conversions.h"
#include "Cryptography.Adler32.h"
#include "FuzzSupport.h"

#include <zlib.h>

namespace {

using halvor::fuzz::TInput;

// Deflate cannot expand one input byte beyond 1032 output bytes (a 258-byte match in two bits).
constexpr qsizetype MaxInflation = 1032;

QByteArray Deflated(const QByteArray &Bytes, int Level)
{
    uLongf Size = compressBound(uLong(Bytes.size()));
    QByteArray Stream(qsizetype(Size), Qt::Uninitialized);
    FUZZ_CHECK(compress2(reinterpret_cast<Bytef *>(Stream.data()), &Size,
                         reinterpret_cast<const Bytef *>(Bytes.constData()), uLong(Bytes.size()),
                         Level) == Z_OK);
    Stream.resize(qsizetype(Size));
    return Stream;
}

quint32 Tail(const QByteArray &Stream)
{
    quint32 Sum = 0;
    for (qsizetype i = Stream.size() - 4; i < Stream.size(); ++i)
        Sum = (Sum << 8) | static_cast<unsigned char>(Stream[i]);
    return Sum;
}

void Base64(TInput &In)
{
    const QByteArray Bytes = In.Chunk(255);
    const QByteArray Encoded = TConverter::BytesToBase64Bytes(Bytes);
    FUZZ_CHECK(Encoded.size() == (Bytes.size() + 2) / 3 * 4);
    FUZZ_CHECK(TConverter::Base64BytesToBytes(Encoded) == Bytes);
    FUZZ_CHECK(TConverter::Base64StrToBytes(TConverter::BytesToBase64Str(Bytes)) == Bytes);
    const QString Chars = TConverter::CharsOf(Bytes);
    FUZZ_CHECK(TConverter::Base64StrToStr(TConverter::StrToBase64Str(Chars)) == Chars);
    FUZZ_CHECK(TConverter::DataToBase64Str(Bytes.constData(), int(Bytes.size())) ==
               QString::fromLatin1(Encoded));
    QByteArray Url = Encoded;
    Url.replace('+', '-').replace('/', '_');
    FUZZ_CHECK(TConverter::Base64BytesToBytes(TConverter::Base64URLToBase64(Url)) == Bytes);

    // Any text: three bytes at most for every four characters.
    const QByteArray Any = In.Rest();
    FUZZ_CHECK(TConverter::Base64BytesToBytes(Any).size() <= (Any.size() + 3) / 4 * 3);
    FUZZ_CHECK(TConverter::Base64URLToBase64(Any).size() == Any.size());
}

void Adler(TInput &In)
{
    const QByteArray Bytes = In.Rest();
    const uLong Reference = adler32(adler32(0, nullptr, 0),
                                    reinterpret_cast<const Bytef *>(Bytes.constData()), uInt(Bytes.size()));
    FUZZ_CHECK(CalcAdler32(Bytes) == Reference);
    // In chunks, as a stream arrives.
    uint32_t Running;
    Adler32Init(Running);
    qsizetype At = 0;
    for (qsizetype Step = 1; At < Bytes.size(); Step = Step * 3 + 1) {
        const qsizetype Count = std::min<qsizetype>(Step, Bytes.size() - At);
        Running = Adler32Buf(Running, Bytes.constData() + At, size_t(Count));
        At += Count;
    }
    FUZZ_CHECK(Running == Reference);
}

void RoundTrip(TInput &In)
{
    const int Level = int(In.Below(10));
    const unsigned Changed = In.Below(4);
    const bool Runs = In.Bool();
    QByteArray Bytes = In.Rest();
    if (Runs && Bytes.size() <= 64)
        Bytes = Bytes.repeated(64); // long runs, which deflate far
    const QByteArray Stream = Deflated(Bytes, Level);
    FUZZ_CHECK(TConverter::ZDecompress(Stream, true, true, true) == Bytes);
    // Without its header bytes the stream is read without a check.
    FUZZ_CHECK(TConverter::ZDecompress(Stream.mid(2), false, true, true) == Bytes);
    FUZZ_CHECK(TConverter::ZDecompress(Stream.mid(2, Stream.size() - 6), false, true, true) == Bytes);

    // A wrong checksum in one of its four bytes.
    QByteArray Wrong = Stream;
    Wrong[Wrong.size() - 1 - qsizetype(Changed)] =
        char(Wrong[Wrong.size() - 1 - qsizetype(Changed)] ^ (1 << Changed));
    try {
        TConverter::ZDecompress(Wrong, true, true, false);
        FUZZ_CHECK(false);
    } catch (const EZDecompressionError &) {
    }
    FUZZ_CHECK(TConverter::ZDecompress(Wrong, true, false, true).isEmpty());
    FUZZ_CHECK(TConverter::ZDecompress(Wrong, true, false, false) == Bytes);
}

void AnyStream(TInput &In)
{
    const bool Checked = In.Bool();
    const bool Raise = In.Bool();
    const bool Reset = In.Bool();
    QByteArray Stream = In.Rest();
    if (Checked && Stream.size() >= 2 && In.Bool()) {
        // A valid header, so the fuzzer reaches the blocks.
        Stream[0] = '\x78';
        Stream[1] = '\x9C';
    }
    try {
        const QByteArray Out = TConverter::ZDecompress(Stream, Checked, Raise, Reset);
        FUZZ_CHECK(Out.size() <= MaxInflation * (Stream.size() + 6));
        if (Checked && Raise)
            FUZZ_CHECK(Stream.size() >= 4 && CalcAdler32(Out) == Tail(Stream));
    } catch (const EZDecompressionError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the reader.
    static void (*const Parts[])(TInput &) = {Base64, Adler, RoundTrip, AnyStream};
    TInput In(Data, Size);
    Parts[In.Below(std::size(Parts))](In);
    return 0;
}
