#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

extern QString rstrCanNotWriteGraphicToDevice;
extern QString rstrCanNotDeleteGraphicFromDevice;

HALVOR_DECLARE_EXCEPTION(ECanNotWriteGraphicToDevice, Exception);
HALVOR_DECLARE_EXCEPTION(ECanNotDeleteGraphicFromDevice, Exception);

// Longest chunk of the image text in one program packet, in hexadecimal digits.
constexpr int GRAPHIC_CHUNK_SIZE = 128;

// The device image text of a bitmap: width and height as four upper-case hexadecimal digits each, then every
// row as ceil(width / 8) bytes of two digits, the leftmost pixel in the most significant bit. A pixel whose
// grey value (R 0.2125, G 0.7154, B 0.0721, rounded halves to even, alpha ignored) is 192 or more is white
// (bit set); the bits after a row's last pixel are set. A side above MAX_DEVICE_IMAGE_SIDE raises
// EInvalidImageSize.
QByteArray BitmapToDeviceImageText(const QImage &Bitmap);

// The program packets of an image text: chunks of at most GRAPHIC_CHUNK_SIZE digits from its start, each with
// the total length and its own offset and size.
QList<QByteArray> GetGraphicProgramPackets(int Index, const QByteArray &ImageText);

// Programs a bitmap as graphic number Index, or deletes the graphic when there is no bitmap. The bitmap is
// borrowed; one with a side above MAX_DEVICE_IMAGE_SIDE is refused with EInvalidImageSize at construction.
// The device's 1076 ("Grafika już zaprogramowana"), reported for a chunk of this write, leads to one delete
// and a full resend; any other device error, a second 1076 and a wait that runs out are raised.
class TFiscalPrinterGraphicWriter : public TFiscalPrinterDataReader {
public:
    TFiscalPrinterGraphicWriter(TCommunication *ACommunication, const QImage *ABitmap, int AIndex);
    TFiscalPrinterGraphicWriter(TCommunication *ACommunication, int AIndex);

    const QImage *Bitmap() const { return FBitmap; }
    int Index() const { return FIndex; }
    bool RemoveCurrentGraphic() const { return FRemoveCurrentGraphic; }
    const QByteArray &DataBuffer() const { return FDataBuffer; }

    // The delete packet for no bitmap (or an empty one); else the delete packet when RemoveCurrentGraphic is
    // set, then the program packets of the image text, which is built anew.
    TPackets GetRequests() override;
    // Progress (0, packets - 1, packet number) before each packet when there is more than one.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    const QImage *FBitmap;
    int FIndex;
    QByteArray FDataBuffer;
    bool FRemoveCurrentGraphic = false;
};
