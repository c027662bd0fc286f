/*
 * Builds the text of the graphic commands and does the size arithmetic for the image text they
 * carry. The delete, checksum and read packets all go through GetGraphicPacket, which picks the
 * command form from the index.
 */
#include "FiscalPrinter.Graphic.h"

#include "Graphic.Utils.h"

QString rstrImageTooLargeForDevice = QStringLiteral(
    "Obraz ma %d x %d pikseli, a urządzenie przyjmuje najwyżej %d pikseli szerokości i wysokości.");

QByteArray GetGraphicPacket(TGraphicOperation Operation, int Index, const QByteArray &Fields)
{
    const QByteArray operation = QByteArray::number(int(Operation));
    // Deleting graphic 5 gives "1;0;5^f0/0/0/0/" and CR; deleting graphic 300 gives "1^F0/0/0/0/",
    // CR and "300/".
    if (Index >= 0 && Index <= 255)
        return operation + ";0;" + QByteArray::number(Index) + "^f" + Fields + '\r';
    return operation + "^F" + Fields + '\r' + QByteArray::number(Index) + '/';
}

QByteArray GetGraphicDeletePacket(int Index)
{
    return GetGraphicPacket(goDelete, Index, "0/0/0/0/");
}

QByteArray GetGraphicChecksumPacket(int Index)
{
    return GetGraphicPacket(goChecksum, Index, "0/0/0/0/");
}

QByteArray GetGraphicReadPacket(int Index, int Offset)
{
    return GetGraphicPacket(goRead, Index, "0/0/" + QByteArray::number(Offset) + "/0/");
}

qint64 DeviceImageTextLength(int Width, int Height)
{
    // A 10 x 3 image needs 2 bytes per row: 8 + 3 * 2 * 2 = 20 digits.
    return 8 + qint64(Height) * ((qint64(Width) + 7) / 8) * 2;
}

void CheckDeviceImageSize(int Width, int Height)
{
    if (Width <= MAX_DEVICE_IMAGE_SIDE && Height <= MAX_DEVICE_IMAGE_SIDE)
        return;
    QString message = rstrImageTooLargeForDevice;
    // Each pass fills the first "%d" still left, so the values must be listed in the order of the
    // placeholders.
    for (int value : {Width, Height, MAX_DEVICE_IMAGE_SIDE})
        message.replace(message.indexOf(QStringLiteral("%d")), 2, QString::number(value));
    throw EInvalidImageSize(message);
}
