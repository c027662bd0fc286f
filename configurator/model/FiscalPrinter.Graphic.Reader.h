#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"

#include <QByteArray>
#include <QImage>
#include <QString>

extern QString rstrCanNotReadGraphicFromDevice;
extern QString rstrGraphicNotProgrammed;
extern QString rstrInvalidBitmapHeader;
extern QString rstrInvalidBitmapData;

HALVOR_DECLARE_EXCEPTION(ECanNotReadGraphicFromDevice, Exception);
HALVOR_DECLARE_EXCEPTION(EGraphicNotProgrammed, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidBitmapHeader, Exception);
HALVOR_DECLARE_EXCEPTION(EInvalidBitmapData, Exception);

// The device's answer to reading a graphic that is not programmed, framed, exactly as it comes.
extern const QByteArray GRAPHIC_NOT_PROGRAMMED_ANSWER;

// The largest image a device image text may describe (4096 x 4096 pixels).
constexpr qint64 MAX_DEVICE_IMAGE_PIXELS = qint64(1) << 24;

// Width and height from the first eight digits of a device image text; false when there are fewer digits or
// they are not hexadecimal.
bool DeviceImageTextHeader(const QByteArray &Text, int &Width, int &Height);

// Rebuilds the bitmap of a device image text: a set bit is opaque white, a clear bit opaque black; bytes the
// text is too short for stay transparent. A width or height of 0 gives the empty (null) image. Fewer than
// eight digits raise EInvalidBitmapHeader; digits that are not hexadecimal, or a size no image can be made of
// (more than MAX_DEVICE_IMAGE_PIXELS, or one the memory cannot hold), raise EInvalidBitmapData.
QImage DeviceImageTextToBitmap(const QByteArray &Text);

// Reads programmed graphic number Index back chunk by chunk and rebuilds it as a bitmap. The reader asks for
// the next chunk until an answer announces a size below 1. Once the header is in, an answer that makes the
// text longer than the header's image, or more rounds than that length, raises EInvalidBitmapData, so a
// confused device cannot keep the reader asking for ever.
class TFiscalPrinterGraphicReader : public TFiscalPrinterDataReader {
public:
    TFiscalPrinterGraphicReader(TCommunication *ACommunication, int AIndex);

    const QImage &LoadedBitmap() const { return FLoadedBitmap; }
    int Index() const { return FIndex; }
    int ReadOffset() const { return FReadOffset; }
    const QByteArray &DataBuffer() const { return FDataBuffer; }
    bool EndOfData() const { return FEndOfData; }

    // The read packet for the current offset.
    TPackets GetRequests() override;
    // One chunk answer: "^f", a field that is ignored, the maximum, twice the position and the chunk size
    // (non-numbers count as 0), then the chunk up to CR.
    void ParseResponse(const QByteArray &Response) override;
    // Raises EGraphicNotProgrammed when the device holds no such graphic; progress (0, max, position) after
    // each answer.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    QImage FLoadedBitmap;
    int FIndex;
    int FReadOffset = 0;
    QByteArray FDataBuffer;
    bool FEndOfData = false;
    int FMax = 0;
    int FPosition = 0;
    qint64 FRounds = 0;
};
