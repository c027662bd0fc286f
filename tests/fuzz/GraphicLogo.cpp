// Invariant: any device image text gives the bitmap its digits describe (set bit white, clear bit black,
// missing bytes transparent) or the bitmap errors, never more than MAX_DEVICE_IMAGE_PIXELS; any series of
// graphic chunk answers ends with that bitmap or the reader's own error within the rounds the header allows,
// never undefined arithmetic; any checksum answer gives a checksum or the integer error; and a bitmap written
// as chunks reads back pixel for pixel.
#include "FiscalPrinter.Graphic.Reader.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.Graphic.h"
#include "FiscalPrinter.GraphicCRC.Reader.h"
#include "FuzzSupport.h"
#include "Graphic.Utils.h"

#include <cctype>

namespace {

// The value of a hexadecimal digit, or -1.
int Hex(char c)
{
    return c == 0 ? -1 : int(QByteArrayLiteral("0123456789abcdef").indexOf(char(std::tolower(uchar(c)))));
}

// The naive reading of a device image text, pixel by pixel, for small images.
void CheckBitmap(const QByteArray &Text, const QImage &Image, int Width, int Height)
{
    if (Width == 0 || Height == 0) {
        FUZZ_CHECK(Image.isNull());
        return;
    }
    FUZZ_CHECK(Image.width() == Width && Image.height() == Height);
    if (qint64(Width) * Height > 4096)
        return;
    const int bytesPerRow = (Width + 7) / 8;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const qsizetype at = 8 + 2 * (qsizetype(y) * bytesPerRow + x / 8);
            QRgb expected = 0;
            if (at + 2 <= Text.size()) {
                const int byte = Hex(Text[at]) * 16 + Hex(Text[at + 1]);
                expected = (byte >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
            }
            FUZZ_CHECK(Image.pixel(x, y) == expected);
        }
}

void ImageTextCase(const QByteArray &Text)
{
    QImage image;
    try {
        image = DeviceImageTextToBitmap(Text);
    } catch (const EInvalidBitmapHeader &) {
        FUZZ_CHECK(Text.size() < 8);
        return;
    } catch (const EInvalidBitmapData &) {
        return;
    }
    int width = 0, height = 0;
    FUZZ_CHECK(DeviceImageTextHeader(Text, width, height));
    FUZZ_CHECK(qint64(width) * height <= MAX_DEVICE_IMAGE_PIXELS);
    // Every digit pair that was used is hexadecimal.
    const qsizetype used =
        std::min<qsizetype>(Text.size() & ~qsizetype(1), qsizetype(DeviceImageTextLength(width, height)));
    if (width > 0 && height > 0)
        for (qsizetype i = 8; i < used; ++i)
            FUZZ_CHECK(Hex(Text[i]) >= 0);
    CheckBitmap(Text, image, width, height);
}

// Chunk answers one after another, as the reader's loop asks for them.
void ChunksCase(halvor::fuzz::TInput &In)
{
    TFiscalPrinterGraphicReader reader(nullptr, int(In.Byte()));
    int rounds = 0;
    try {
        while (!reader.EndOfData() && !In.Empty()) {
            QByteArray answer;
            if (In.Below(4) != 0) {
                // A well-formed answer around the input's fields and chunk.
                answer = "11;0;0^f0/" + In.Chunk(6) + '/' + In.Chunk(11) + '/' + In.Chunk(11) + '/' +
                         In.Chunk(40) + '\r';
                answer = TFiscalPrinterDataReader::GetPacket(answer, AddCRC | AddFrame);
            } else {
                answer = In.Chunk(120);
            }
            const qsizetype before = reader.DataBuffer().size();
            reader.ParseResponse(answer);
            FUZZ_CHECK(reader.DataBuffer().size() >= before);
            ++rounds;
            int width = 0, height = 0;
            if (DeviceImageTextHeader(reader.DataBuffer(), width, height)) {
                FUZZ_CHECK(reader.DataBuffer().size() <= DeviceImageTextLength(width, height));
                FUZZ_CHECK(rounds <= DeviceImageTextLength(width, height) + 1);
            } else if (!reader.EndOfData()) {
                FUZZ_CHECK(reader.DataBuffer().size() < 8 && rounds <= 8);
            }
        }
    } catch (const EInvalidPacketFrame &) {
        return;
    } catch (const EInvalidPacketCRC &) {
        return;
    } catch (const EInvalidBitmapData &) {
        return;
    } catch (const EInvalidBitmapHeader &) {
        FUZZ_CHECK(reader.DataBuffer().size() < 8);
        return;
    }
    if (reader.EndOfData() && !reader.DataBuffer().isEmpty()) {
        int width = 0, height = 0;
        FUZZ_CHECK(DeviceImageTextHeader(reader.DataBuffer(), width, height));
        CheckBitmap(reader.DataBuffer(), reader.LoadedBitmap(), width, height);
    }
}

void ChecksumCase(const QByteArray &Answer)
{
    TFiscalPrinterGraphicCRCReader reader(nullptr);
    try {
        reader.ParseResponse(Answer);
    } catch (const EInvalidPacketFrame &) {
        return;
    } catch (const EInvalidPacketCRC &) {
        return;
    } catch (const EInvalidIntegerInResponse &) {
        return;
    }
    const QString crc = reader.GraphicCRC();
    bool hex = !crc.isEmpty(), nonZero = false;
    for (QChar c : crc) {
        hex = hex && c.unicode() < 128 && Hex(char(c.unicode())) >= 0;
        nonZero = nonZero || c != u'0';
    }
    FUZZ_CHECK(reader.GraphicIsProgrammed() == (hex && nonZero));
}

// A bitmap of the input's pixels, programmed chunk by chunk and read back the way the device answers.
void RoundTripCase(halvor::fuzz::TInput &In)
{
    const int width = int(In.Below(96)) + 1;
    const int height = int(In.Below(48)) + 1;
    QImage bitmap(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, (In.Byte() >> (x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u);
    const QByteArray text = BitmapToDeviceImageText(bitmap);
    FUZZ_CHECK(text.size() == DeviceImageTextLength(width, height));
    QByteArray sent;
    for (const QByteArray &packet : GetGraphicProgramPackets(1, text))
        sent += packet.mid(packet.lastIndexOf('/') + 1).chopped(1);
    FUZZ_CHECK(sent == text);

    const int chunk = int(In.Below(200)) + 1;
    TFiscalPrinterGraphicReader reader(nullptr, 1);
    for (int rounds = 0; !reader.EndOfData(); ++rounds) {
        FUZZ_CHECK(rounds <= text.size() + 1);
        const int offset = reader.ReadOffset();
        const QByteArray part = text.mid(offset, chunk);
        reader.ParseResponse(TFiscalPrinterDataReader::GetPacket(
            "11;0;1^f0/" + QByteArray::number(text.size()) + '/' + QByteArray::number(offset) + '/' +
                QByteArray::number(part.size()) + '/' + part + '\r',
            AddCRC | AddFrame));
    }
    FUZZ_CHECK(reader.DataBuffer() == text);
    FUZZ_CHECK(reader.LoadedBitmap() == bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    switch (In.Below(4)) {
    case 0:
        ImageTextCase(In.Rest());
        break;
    case 1:
        ChunksCase(In);
        break;
    case 2: {
        const bool frameIt = In.Bool();
        const QByteArray bytes = In.Rest();
        ChecksumCase(frameIt ? TFiscalPrinterDataReader::GetPacket(bytes, AddCRC | AddFrame) : bytes);
        break;
    }
    default:
        RoundTripCase(In);
        break;
    }
    return 0;
}
