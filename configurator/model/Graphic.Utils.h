#pragma once

#include "Common.Exception.h"

#include <QImage>
#include <QString>

// Image operations that turn a picture into a receipt logo: bilinear scaling, brightness/contrast/saturation
// correction and error-diffusion dithering to pure black and white. Images are 32-bit ARGB (bytes blue,
// green, red, alpha in memory order).

enum class TDitheringAlgorithm {
    daFloydAndSteinberg,
    daJarvisJudiceNinke,
    daStucki,
    daBurkes,
    daFan,
    daSierra3,
    daSierra2,
    daSierra2_4A,
    daAtkinson,
    da4CellsShiauFan,
    da5CellsShiauFan,
};
constexpr int DitheringAlgorithmCount = 11;

extern QString rstr_daFloydAndSteinberg;
extern QString rstr_daJarvisJudiceNinke;
extern QString rstr_daStucki;
extern QString rstr_daBurkes;
extern QString rstr_daFan;
extern QString rstr_daSierra3;
extern QString rstr_daSierra2;
extern QString rstr_daSierra2_4A;
extern QString rstr_daAtkinson;
extern QString rstr_da4CellsShiauFan;
extern QString rstr_da5CellsShiauFan;
extern QString rstrImageIsEmpty;
extern QString rstrResizeRangeError;

// Display text of an algorithm (the current language's message).
QString DitheringAlgorithmToString(TDitheringAlgorithm Algorithm);

// An image without pixels where one is needed.
HALVOR_DECLARE_EXCEPTION(EInvalidImageSize, Exception);
// A destination relatively taller than its source: a row index would pass the last source row.
HALVOR_DECLARE_EXCEPTION(EImageRangeError, Exception);

// One kernel of error diffusion: weights on the current row at x+1, x+2 and on the next two rows at
// x-3 .. x+2, as fractions of the divisor.
struct TDitheringKernel {
    float Current[2];
    float Next[2][6];
    int Divisor;
    int Numerators[14]; // the published numerators in the order Current, Next[0], Next[1]
};

// The constant kernel of an algorithm.
const TDitheringKernel &DitheringKernel(TDitheringAlgorithm Algorithm);

// The value clamped to 0..255.
quint8 AsByte(int Value);

// Dst gets Src's size and Src dithered to opaque black and white; with Inversed the output colours are
// swapped after the error has been taken. Src is not changed.
void Dither(TDitheringAlgorithm Algorithm, bool Inversed, const QImage &SrcBitmap, QImage &DstBitmap);

// Brightness (gain in 256ths), contrast (pivot 170) and saturation (255 = unchanged), in place; alpha stays.
void AdjustBCS(QImage &DstBitmap, int Brightness, int Contrast, int Saturation);

// Fills DstBitmap, whose size the caller set, with SrcBitmap scaled bilinearly (15-bit fixed point, one step
// for rows and columns); alpha becomes 255.
void SmoothResize(const QImage &SrcBitmap, QImage &DstBitmap);
