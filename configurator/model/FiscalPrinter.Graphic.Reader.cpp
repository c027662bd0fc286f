/*
 * Reads one graphic from the device in chunks and decodes it into a QImage. Execute alternates
 * request and answer; ParseResponse appends the digits of each chunk to FDataBuffer and moves
 * FReadOffset, from which the next request is built. A chunk of size below 1 ends the transfer and
 * triggers the decoding of the whole buffer. The text is width and height in four hexadecimal
 * digits each, followed by rows of one bit per pixel.
 */
#include "FiscalPrinter.Graphic.Reader.h"

#include "FiscalPrinter.Graphic.h"
#include "FiscalPrinter.RequestSteps.h"

#include <limits>

QString rstrCanNotReadGraphicFromDevice = QStringLiteral("Odczyt grafiki z urządzenia nie powiódł się.");
QString rstrGraphicNotProgrammed = QStringLiteral("Grafika nie jest zaprogramowana w urządzeniu.");
QString rstrInvalidBitmapHeader = QStringLiteral("Nieprawidłowy nagłówek grafiki odczytanej z urządzenia.");
QString rstrInvalidBitmapData = QStringLiteral("Nieprawidłowe dane grafiki odczytanej z urządzenia.");

// Compared with the whole answer before any parsing, because its size field of 24 would otherwise
// pass for a chunk of image digits.
const QByteArray GRAPHIC_NOT_PROGRAMMED_ANSWER =
    QByteArray("\x1bP10;0;0^f0/12/0/24/000000000000000000000000\rCE\x1b\\");

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of Count digits from Position, or -1 when one of them is not hexadecimal.
int hexValue(const QByteArray &text, qsizetype position, int count)
{
    // The caller must make sure that all the digits lie inside the text. "01A0" gives 1 * 256 + 10
    // * 16 = 416; four digits give at most 65535.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(text[position + i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

// False both for a header that is still too short and for one with a wrong digit; ParseResponse
// tells the two apart by the buffer's size. After false the outputs are not usable.
bool DeviceImageTextHeader(const QByteArray &Text, int &Width, int &Height)
{
    if (Text.size() < 8)
        return false;
    Width = hexValue(Text, 0, 4);
    Height = hexValue(Text, 4, 4);
    return Width >= 0 && Height >= 0;
}

QImage DeviceImageTextToBitmap(const QByteArray &Text)
{
    if (Text.size() < 8)
        throw EInvalidBitmapHeader(rstrInvalidBitmapHeader);
    int width = 0;
    int height = 0;
    if (!DeviceImageTextHeader(Text, width, height))
        throw EInvalidBitmapData(rstrInvalidBitmapData);
    // A header from a confused device must not make the program fill gigabytes: device graphics are far below
    // this limit.
    if (qint64(width) * height > MAX_DEVICE_IMAGE_PIXELS)
        throw EInvalidBitmapData(rstrInvalidBitmapData);
    // A header with a side of 0 ("00000000") describes the empty image.
    if (width == 0 || height == 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw EInvalidBitmapData(rstrInvalidBitmapData);
    // Everything starts transparent, so pixels for which the text has no data remain distinct from
    // black and white ones.
    image.fill(0u);

    // Rows are padded to whole bytes: a width of 10 takes 2 bytes, or 4 digits, and the last 6
    // bits are unused.
    const int bytesPerRow = (width + 7) / 8;
    qsizetype position = 8;
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int b = 0; b < bytesPerRow; ++b) {
            // A text that ends early is no error. The position stays where it is, so the remaining
            // bytes are skipped too, as is a single digit left at the end.
            if (position + 2 > Text.size())
                continue;
            const int byte = hexValue(Text, position, 2);
            if (byte < 0)
                throw EInvalidBitmapData(rstrInvalidBitmapData);
            position += 2;
            // The highest bit is the leftmost pixel and a set bit is white: A0 at the start of a
            // row makes pixels 0 and 2 white and the other six black. The check against width
            // drops the padding bits.
            for (int bit = 7; bit >= 0; --bit) {
                const int x = 8 * b + (7 - bit);
                if (x >= width)
                    break;
                line[x] = (byte >> bit) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    return image;
}

namespace {

// Text that is no number counts as 0, so an unreadable size field ends the transfer like a size of
// 0.
int toIntDef(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

TFiscalPrinterGraphicReader::TFiscalPrinterGraphicReader(TCommunication *ACommunication, int AIndex)
    : TFiscalPrinterDataReader(ACommunication), FIndex(AIndex)
{
}

TPackets TFiscalPrinterGraphicReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, GetGraphicReadPacket(FIndex, FReadOffset));
    return packets;
}

void TFiscalPrinterGraphicReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    StrToken(&Response, "^f");
    ExtractString("/");
    FMax = toIntDef(ExtractString("/"));
    FPosition = toIntDef(ExtractString("/")) / 2;
    const int size = toIntDef(ExtractString("/"));
    // If no digits came before the end, nothing is decoded, and Execute reports the empty buffer
    // as a graphic that is not programmed.
    if (size < 1) {
        FEndOfData = true;
        if (!FDataBuffer.isEmpty()) {
            // Decoded into a local first, so FLoadedBitmap keeps its former value if the decoding
            // raises.
            QImage image = DeviceImageTextToBitmap(FDataBuffer);
            FLoadedBitmap = image;
        }
        return;
    }
    FDataBuffer += ExtractString("\r");
    // The next offset must stay a number the read packet can carry: sizes that add up past it are no image.
    if (size > std::numeric_limits<int>::max() - FReadOffset)
        throw EInvalidBitmapData(rstrInvalidBitmapData);
    FReadOffset += size;
    ++FRounds;

    // Every round must bring digits: before the header is complete at most eight rounds, after it no more
    // rounds and no more digits than the header's image takes.
    qint64 limit = 8;
    int width = 0;
    int height = 0;
    if (DeviceImageTextHeader(FDataBuffer, width, height)) {
        if (qint64(width) * height > MAX_DEVICE_IMAGE_PIXELS)
            throw EInvalidBitmapData(rstrInvalidBitmapData);
        limit = DeviceImageTextLength(width, height);
        if (FDataBuffer.size() > limit)
            throw EInvalidBitmapData(rstrInvalidBitmapData);
    } else if (FDataBuffer.size() >= 8) {
        // Eight digits are enough for a header, so a failure here means a wrong digit and waiting
        // for more would not help.
        throw EInvalidBitmapData(rstrInvalidBitmapData);
    }
    // Catches chunks that state a size but bring no digits: the buffer does not grow, yet the
    // round counts. Without a complete header the ninth round raises.
    if (FRounds > limit)
        throw EInvalidBitmapData(rstrInvalidBitmapData);
}

bool TFiscalPrinterGraphicReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 10000);
    requeststeps::SetErrorModeOne(*this);
    // The offset, buffer, end flag and round count belong to one run; leftovers would make a
    // second Execute continue in the middle of the old data.
    FReadOffset = 0;
    FDataBuffer.clear();
    FEndOfData = false;
    FRounds = 0;
    while (!FEndOfData) {
        // GetRequests appends the read packet last, and it must be called anew each round because
        // the offset has changed.
        Send(GetRequests().constLast());
        QByteArray answer;
        Read(answer);
        if (answer == GRAPHIC_NOT_PROGRAMMED_ANSWER) {
            FDataBuffer.clear();
            FEndOfData = true;
        } else {
            ParseResponse(answer);
        }
        // Also called after the final round, before an empty result raises.
        if (OnProgress)
            OnProgress(0, FMax, FPosition);
    }
    if (FDataBuffer.isEmpty())
        throw EGraphicNotProgrammed(rstrGraphicNotProgrammed);
    return true;
}
