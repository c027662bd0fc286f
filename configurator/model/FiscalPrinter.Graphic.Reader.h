#pragma once

#include "Common.Exception.h"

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
// text is too short for stay transparent. Fewer than eight digits raise EInvalidBitmapHeader; digits that are
// not hexadecimal, or a size no image can be made of (none at all, or more than MAX_DEVICE_IMAGE_PIXELS),
// raise EInvalidBitmapData.
QImage DeviceImageTextToBitmap(const QByteArray &Text);
