/*
 * Turns a bitmap into hexadecimal text, cuts that text into chunks and sends them to the printer,
 * or sends a delete when there is no bitmap. Execute drives the work: it takes the packets from
 * GetRequests, sends them through SendAndWait and decides from the round's error code whether to
 * finish, repeat or raise. FRemoveCurrentGraphic links the two methods: Execute sets it when the
 * number is already taken, and the next GetRequests then puts a delete ahead of the chunks.
 */
#include "FiscalPrinter.Graphic.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.h"
#include "FiscalPrinter.RequestSteps.h"

#include <cmath>

QString rstrCanNotWriteGraphicToDevice =
    QStringLiteral("Programowanie grafiki w urządzeniu nie powiodło się.");
QString rstrCanNotDeleteGraphicFromDevice =
    QStringLiteral("Usunięcie grafiki z urządzenia nie powiodło się.");

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// "Grafika już zaprogramowana".
constexpr int GRAPHIC_PROGRAMMED_ERROR = 1076;

void appendHex(QByteArray &text, unsigned value, int digits)
{
    // The highest digit comes first: with four digits the shift runs 12, 8, 4, 0, so 384 (0x180)
    // becomes "0180". Bits above the requested digits are dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += HexDigits[(value >> shift) & 0xF];
}

bool isWhite(QRgb pixel)
{
    // The weights add up to 1, so the result stays within 0 to 255. Pure yellow gives 236.6 and
    // counts as white, pure green gives 182.4 and counts as black.
    const double grey = qRed(pixel) * 0.2125 + qGreen(pixel) * 0.7154 + qBlue(pixel) * 0.0721;
    return std::nearbyint(grey) >= 192.0;
}

} // namespace

QByteArray BitmapToDeviceImageText(const QImage &Bitmap)
{
    if (Bitmap.isNull())
        return QByteArray();
    CheckDeviceImageSize(Bitmap.width(), Bitmap.height());
    // The row loop reads each scan line as 32-bit QRgb values, so any other pixel format has to be
    // converted first.
    const QImage image =
        Bitmap.format() == QImage::Format_ARGB32 ? Bitmap : Bitmap.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray text;
    text.reserve(qsizetype(DeviceImageTextLength(width, height)));
    appendHex(text, unsigned(width), 4);
    appendHex(text, unsigned(height), 4);
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        unsigned byte = 0;
        int bits = 0;
        for (int x = 0; x < width; ++x) {
            byte = (byte << 1) | (isWhite(line[x]) ? 1u : 0u);
            if (++bits == 8) {
                appendHex(text, byte, 2);
                byte = 0;
                bits = 0;
            }
        }
        // Example for a row of 10 pixels ending in black, white: two bits (01) are left over, they
        // move up by six and the free places are filled with ones, giving 01111111, written as
        // "7F".
        if (bits > 0) {
            // The rest of the last byte is white.
            byte = (byte << (8 - bits)) | ((1u << (8 - bits)) - 1);
            appendHex(text, byte, 2);
        }
    }
    return text;
}

QList<QByteArray> GetGraphicProgramPackets(int Index, const QByteArray &ImageText)
{
    QList<QByteArray> packets;
    const QByteArray total = QByteArray::number(ImageText.size());
    // A text of 300 digits gives offsets 0, 128 and 256 with sizes 128, 128 and 44, as mid()
    // shortens the last chunk. An empty text gives no packets.
    for (qsizetype offset = 0; offset < ImageText.size(); offset += GRAPHIC_CHUNK_SIZE) {
        const QByteArray chunk = ImageText.mid(offset, GRAPHIC_CHUNK_SIZE);
        packets.append(GetGraphicPacket(goProgram, Index,
                                        "0/" + total + '/' + QByteArray::number(offset) + '/' +
                                            QByteArray::number(chunk.size()) + '/' + chunk));
    }
    return packets;
}

TFiscalPrinterGraphicWriter::TFiscalPrinterGraphicWriter(TCommunication *ACommunication,
                                                         const QImage *ABitmap, int AIndex)
    : TFiscalPrinterDataReader(ACommunication), FBitmap(ABitmap), FIndex(AIndex)
{
    // Refused before anything is sent.
    if (FBitmap && !FBitmap->isNull())
        CheckDeviceImageSize(FBitmap->width(), FBitmap->height());
}

TFiscalPrinterGraphicWriter::TFiscalPrinterGraphicWriter(TCommunication *ACommunication, int AIndex)
    : TFiscalPrinterGraphicWriter(ACommunication, nullptr, AIndex)
{
}

TPackets TFiscalPrinterGraphicWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    if (!FBitmap || FBitmap->isNull()) {
        AddPacket(packets, GetGraphicDeletePacket(FIndex));
        return packets;
    }
    if (FRemoveCurrentGraphic)
        AddPacket(packets, GetGraphicDeletePacket(FIndex));
    // The borrowed bitmap is read again on each call, so it must stay alive and unchanged until
    // Execute has returned.
    FDataBuffer = BitmapToDeviceImageText(*FBitmap);
    packets.append(GetGraphicProgramPackets(FIndex, FDataBuffer));
    return packets;
}

bool TFiscalPrinterGraphicWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    const bool programs = FBitmap && !FBitmap->isNull();
    // Cleared for each run, so an object used twice does not start with a delete left over from
    // its earlier run.
    FRemoveCurrentGraphic = false;
    for (;;) {
        const TPackets packets = GetRequests();
        const int last = int(packets.size()) - 1;
        if (OnProgress && last > 0)
            OnProgress(0, last, 0);
        const TWaitRound round = SendAndWait(packets, TAcceptDeviceError(), [&](int Packet, int) {
            if (OnProgress && last > 0)
                OnProgress(0, last, Packet);
        });
        if (round.Done())
            return true;
        // Programmed already: delete it and program it again, once, and only when the device said so for a
        // chunk of this round (deleting on a code left from before would leave the device without its graphic
        // when the resend fails).
        if (programs && round.ErrorCode == GRAPHIC_PROGRAMMED_ERROR && !FRemoveCurrentGraphic) {
            // The flag also limits the loop to two rounds: once it is set, the condition above
            // fails and a further error goes to the raise below.
            FRemoveCurrentGraphic = true;
            continue;
        }
        RaiseDeviceErrorException(round.ErrorCode);
    }
}
