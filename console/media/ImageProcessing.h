#pragma once

// Picture steps of the console's logo and graphics frames: loading and saving picture files, scaling into the
// printable size, brightness, contrast and saturation, and error-diffusion dithering to the black-and-white
// bitmaps the device prints.
//
// Pixel formats: a 24-bit bitmap is QImage::Format_RGB888, a 32-bit one Format_RGB32 (the fourth byte is
// ignored), the dithered result Format_Mono with the colour table black (index 0), white (index 1).

#include "Common.Exception.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// A call the computations cannot carry out (no such dithering algorithm, a target without width).
HALVOR_DECLARE_EXCEPTION(EImageProcessing, Exception);

extern QString rstrUnknownDitheringAlgorithm;
extern QString rstrResampleZeroWidth;

// The number of dithering algorithms; their indexes run from 0 to this less one.
constexpr int DitheringAlgorithmCount = 11;

// Clears List and adds the names of the dithering algorithms in index order.
void ListDitheringAlgorithms(QStringList &List);

// Dithers Source to black and white into Target with the algorithm of that index. Source is switched to
// 32-bit pixels in place; Target takes its size and ends 1-bit. Raises EImageProcessing for an index outside
// the list.
void DitherBitmap(int Algorithm, QImage &Source, QImage &Target);

// Changes a 24-bit bitmap in place (another format is first switched to 24 bits). Brightness is a gain in
// 1/256 (256 unchanged), Contrast runs from -100 to 100 (0 unchanged), Saturation is a factor in 1/256 (256
// unchanged, 0 grey).
void AdjustColors(QImage &Bitmap, int Brightness, int Contrast, int Saturation);

// Fills Target, already sized, from Source by bilinear interpolation in 1/32768 fixed point. One scale
// factor, taken from the widths, serves both directions, so Target should have Source's aspect ratio (FitSize
// gives it); rows and columns beyond the source repeat its last row and column. Target ends 24-bit. Raises
// EImageProcessing for a target of width 0 (the step divides by it); a QImage of height 0 has width 0 too,
// so an empty target of either kind raises.
void ResampleBitmap(const QImage &Source, QImage &Target);

// The size of a picture brought into the maximum: both sides scaled by the smaller of the two ratios and
// truncated (to at least 1) when the picture is wider or taller than the maximum, otherwise the size itself.
QSize FitSize(int Width, int Height, int MaxWidth, int MaxHeight);

// The extension of the file name's last part from its last "." on, upper-cased (".PNG" for "logo.Png"); empty
// without one.
QString UpperFileExtension(const QString &FileName);

// By the upper-cased extension ".BMP", ".JPG", ".JPEG", ".GIF" or ".PNG"; any other extension gives false.
// A loaded picture (the first frame of a GIF) ends 24-bit. Never raise: every failure gives false.
bool LoadBitmapFromFile(QImage &Bitmap, const QString &FileName);
bool SaveBitmapToFile(const QImage &Bitmap, const QString &FileName);
