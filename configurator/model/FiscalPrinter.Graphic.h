#pragma once

#include <QByteArray>
#include <QString>

extern QString rstrImageTooLargeForDevice;

// The largest width and height the device image text can state (four hexadecimal digits each).
constexpr int MAX_DEVICE_IMAGE_SIDE = 0xFFFF;

// The graphic command shared by the graphic writer and the two graphic readers. Graphics 0 to 255 use "^f"
// with the number among the leading parameters; from 256 on the command is "^F" and the number follows the
// CR. The operations: 0 program a chunk, 1 delete, 10 checksum query, 11 read a chunk.
enum TGraphicOperation { goProgram = 0, goDelete = 1, goChecksum = 10, goRead = 11 };

// One graphic packet (without frame and check characters): Fields are the "/"-ended fields after the command
// (for a program packet the chunk text follows the last "/").
QByteArray GetGraphicPacket(TGraphicOperation Operation, int Index, const QByteArray &Fields);

// The delete, checksum and read packets.
QByteArray GetGraphicDeletePacket(int Index);
QByteArray GetGraphicChecksumPacket(int Index);
QByteArray GetGraphicReadPacket(int Index, int Offset);

// Length in hexadecimal digits of the device image text of a Width x Height image: the eight header digits
// and, per row, two digits for each of ceil(Width / 8) bytes.
qint64 DeviceImageTextLength(int Width, int Height);

// Raises EInvalidImageSize when the width or the height does not fit the four digits of the image text (a
// cut header would disagree with the rows that follow it).
void CheckDeviceImageSize(int Width, int Height);
