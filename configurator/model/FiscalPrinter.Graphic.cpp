#include "FiscalPrinter.Graphic.h"

QByteArray GetGraphicPacket(TGraphicOperation Operation, int Index, const QByteArray &Fields)
{
    const QByteArray operation = QByteArray::number(int(Operation));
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
    return 8 + qint64(Height) * ((qint64(Width) + 7) / 8) * 2;
}
