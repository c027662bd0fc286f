/*
 * Scales, recolours and dithers images directly on 32-bit scan lines, converting other formats to
 * ARGB32 first. Dither takes its weights from a table of kernels built once from integer
 * numerators and carries the quantisation error forward in a small window of float rows. AdjustBCS
 * folds its three settings into lookup tables before it touches a pixel, while SmoothResize steps
 * through the source in fixed point. The operations keep nothing between calls; on an image
 * without pixels SmoothResize throws, whereas the other two return quietly.
 */
#include "Graphic.Utils.h"

#include <array>
#include <cmath>
#include <vector>

// These texts are writable globals read at the moment of use, so a replaced text shows up in the
// next call or exception, not in strings already handed out.
QString rstr_daFloydAndSteinberg = QStringLiteral("Algorytm Floyd'a Steinberg'a");
QString rstr_daJarvisJudiceNinke = QStringLiteral("Algorytm Jarvis, Judice, Ninke");
QString rstr_daStucki = QStringLiteral("Algorytm Stucki'ego");
QString rstr_daBurkes = QStringLiteral("Algorytm Burkes'a");
QString rstr_daFan = QStringLiteral("Algorytm Fan'a");
QString rstr_daSierra3 = QStringLiteral("Algorytm Sierra 3");
QString rstr_daSierra2 = QStringLiteral("Algorytm Sierra 2");
QString rstr_daSierra2_4A = QStringLiteral("Algorytm Sierra 2-4A (Filter Lite)");
QString rstr_daAtkinson = QStringLiteral("Algorytm Atkinson'a");
QString rstr_da4CellsShiauFan = QStringLiteral("Algorytm Shiau-Fan'a (4-komórkowy)");
QString rstr_da5CellsShiauFan = QStringLiteral("Algorytm Shiau-Fan'a (5-komórkowy)");
QString rstrImageIsEmpty = QStringLiteral("Obraz nie zawiera żadnego piksela.");
QString rstrResizeRangeError = QStringLiteral("Obraz docelowy jest względnie wyższy niż obraz źródłowy.");

// A value outside the enumeration falls through the switch and yields a null string.
QString DitheringAlgorithmToString(TDitheringAlgorithm Algorithm)
{
    switch (Algorithm) {
    case TDitheringAlgorithm::daFloydAndSteinberg:
        return rstr_daFloydAndSteinberg;
    case TDitheringAlgorithm::daJarvisJudiceNinke:
        return rstr_daJarvisJudiceNinke;
    case TDitheringAlgorithm::daStucki:
        return rstr_daStucki;
    case TDitheringAlgorithm::daBurkes:
        return rstr_daBurkes;
    case TDitheringAlgorithm::daFan:
        return rstr_daFan;
    case TDitheringAlgorithm::daSierra3:
        return rstr_daSierra3;
    case TDitheringAlgorithm::daSierra2:
        return rstr_daSierra2;
    case TDitheringAlgorithm::daSierra2_4A:
        return rstr_daSierra2_4A;
    case TDitheringAlgorithm::daAtkinson:
        return rstr_daAtkinson;
    case TDitheringAlgorithm::da4CellsShiauFan:
        return rstr_da4CellsShiauFan;
    case TDitheringAlgorithm::da5CellsShiauFan:
        return rstr_da5CellsShiauFan;
    }
    return QString();
}

namespace {

// Numerators at: current row x+1, x+2 | next row x-3 .. x+2 | row after x-3 .. x+2.
struct KernelRow {
    std::array<int, 14> n;
    int divisor;
};

// Rows are picked by enumerator value, so their order must match TDitheringAlgorithm. The
// numerators of each row add up to its divisor, except for Atkinson, which passes on only 6/8 of
// the error.
constexpr std::array<KernelRow, DitheringAlgorithmCount> KernelNumerators = {{
    {{7, 0, /**/ 0, 0, 3, 5, 1, 0, /**/ 0, 0, 0, 0, 0, 0}, 16}, // Floyd-Steinberg
    {{7, 5, /**/ 0, 3, 5, 7, 5, 3, /**/ 0, 1, 3, 5, 3, 1}, 48}, // Jarvis-Judice-Ninke
    {{8, 4, /**/ 0, 2, 4, 8, 4, 2, /**/ 0, 1, 2, 4, 2, 1}, 42}, // Stucki
    {{8, 4, /**/ 0, 2, 4, 8, 4, 2, /**/ 0, 0, 0, 0, 0, 0}, 32}, // Burkes
    {{7, 0, /**/ 0, 1, 3, 5, 0, 0, /**/ 0, 0, 0, 0, 0, 0}, 16}, // Fan
    {{5, 3, /**/ 0, 2, 4, 5, 4, 2, /**/ 0, 0, 2, 3, 2, 0}, 32}, // Sierra (three rows)
    {{4, 3, /**/ 0, 1, 2, 3, 2, 1, /**/ 0, 0, 0, 0, 0, 0}, 16}, // two-row Sierra
    {{2, 0, /**/ 0, 0, 1, 1, 0, 0, /**/ 0, 0, 0, 0, 0, 0}, 4},  // Sierra Lite
    {{1, 1, /**/ 0, 0, 1, 1, 1, 0, /**/ 0, 0, 0, 1, 0, 0}, 8},  // Atkinson
    {{4, 0, /**/ 0, 1, 1, 2, 0, 0, /**/ 0, 0, 0, 0, 0, 0}, 8},  // Shiau-Fan four cells
    {{8, 0, /**/ 1, 1, 2, 4, 0, 0, /**/ 0, 0, 0, 0, 0, 0}, 16}, // Shiau-Fan five cells
}};

// Divides each numerator once, so the inner dithering loop only multiplies. Next[r][c] comes from
// entry 2 + r * 6 + c: the weight straight below the pixel (r = 0, c = 3) is entry 5, which for
// Floyd-Steinberg gives 5 / 16 = 0.3125.
std::array<TDitheringKernel, DitheringAlgorithmCount> makeKernels()
{
    std::array<TDitheringKernel, DitheringAlgorithmCount> kernels{};
    for (int k = 0; k < DitheringAlgorithmCount; ++k) {
        const KernelRow &row = KernelNumerators[k];
        TDitheringKernel &kernel = kernels[k];
        kernel.Divisor = row.divisor;
        const float d = float(row.divisor);
        for (int i = 0; i < 14; ++i)
            kernel.Numerators[i] = row.n[i];
        kernel.Current[0] = float(row.n[0]) / d;
        kernel.Current[1] = float(row.n[1]) / d;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c)
                kernel.Next[r][c] = float(row.n[2 + r * 6 + c]) / d;
    }
    return kernels;
}

// Filled during static initialisation, so static initialisers in other units must not rely on it.
const std::array<TDitheringKernel, DitheringAlgorithmCount> Kernels = makeKernels();

void requirePixels(const QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw EInvalidImageSize(rstrImageIsEmpty);
}

// An image already in ARGB32 comes back as a shallow copy sharing its pixels. The callers need
// this format because they read scan lines as QRgb.
QImage asArgb32(const QImage &image)
{
    return image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The index is not checked: Algorithm must be one of the declared enumerators.
const TDitheringKernel &DitheringKernel(TDitheringAlgorithm Algorithm)
{
    return Kernels[static_cast<int>(Algorithm)];
}

quint8 AsByte(int Value)
{
    return Value < 0 ? 0 : (Value > 255 ? 255 : quint8(Value));
}

void Dither(TDitheringAlgorithm Algorithm, bool Inversed, const QImage &SrcBitmap, QImage &DstBitmap)
{
    if (SrcBitmap.isNull() || SrcBitmap.width() == 0 || SrcBitmap.height() == 0) {
        DstBitmap = QImage();
        return;
    }
    const QImage src = asArgb32(SrcBitmap);
    const int width = src.width();
    const int height = src.height();
    const TDitheringKernel &kernel = DitheringKernel(Algorithm);

    // Per channel (0 blue, 1 green, 2 red) four rows of width + 5 errors; pixel x sits at x + 3.
    const int stride = width + 5;
    // The margins of three cells on the left and two on the right take the error pushed past the
    // image edges, so the inner loop needs no bounds tests. For the last pixel, x + 5 is width +
    // 4, the final cell of the row.
    std::vector<float> errors[3];
    for (auto &e : errors)
        e.assign(size_t(stride) * 4, 0.0f);

    // The result is built in a separate image and assigned at the end, so SrcBitmap and DstBitmap
    // may be the same object.
    QImage dst(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = in[x];
            const int bytes[3] = {qBlue(pixel), qGreen(pixel), qRed(pixel)};
            float v[3];
            for (int c = 0; c < 3; ++c) {
                // Clamping before the error is taken keeps that error within -255..255; whatever
                // exceeds the byte range is dropped instead of piling up.
                const float value = float(bytes[c]) + errors[c][size_t(x + 3)];
                v[c] = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
            }
            // One decision for all three channels, at half of 3 * 255. Grey 127 sums to 381 and
            // turns black, grey 128 sums to 384 and turns white.
            const bool white = double(v[0]) + double(v[1]) + double(v[2]) > 382.5;
            const float level = white ? 255.0f : 0.0f;
            for (int c = 0; c < 3; ++c) {
                // Each channel keeps its own error although the colour is shared. Grey 128 shown
                // white leaves -127, of which Floyd-Steinberg gives the right-hand neighbour -127
                // * 7 / 16 = -55.5625.
                const float error = v[c] - level;
                float *row0 = errors[c].data();
                row0[x + 4] += error * kernel.Current[0];
                row0[x + 5] += error * kernel.Current[1];
                for (int r = 0; r < 2; ++r) {
                    float *row = row0 + size_t(stride) * size_t(r + 1);
                    for (int k = 0; k < 6; ++k)
                        row[x + k] += error * kernel.Next[r][k];
                }
            }
            const bool shownWhite = Inversed ? !white : white;
            out[x] = shownWhite ? 0xFFFFFFFFu : 0xFF000000u;
        }
        // Move the rows up: 1 -> 0, 2 -> 1, the zero row 3 -> 2, and row 3 zero again.
        for (auto &e : errors) {
            // Copying forwards is correct for this overlap because the target lies before the
            // source. Diffusion reaches only rows 0 to 2, so row 3 supplies the zeros the new row
            // 2 must start with.
            std::copy(e.begin() + stride, e.end(), e.begin());
            std::fill(e.begin() + size_t(stride) * 3, e.end(), 0.0f);
        }
    }
    DstBitmap = dst;
}

void AdjustBCS(QImage &DstBitmap, int Brightness, int Contrast, int Saturation)
{
    if (DstBitmap.isNull() || DstBitmap.width() == 0 || DstBitmap.height() == 0)
        return;
    if (DstBitmap.format() != QImage::Format_ARGB32)
        DstBitmap = DstBitmap.convertToFormat(QImage::Format_ARGB32);

    // At 100 the cosine below would be practically zero and the factor enormous; 99 gives about
    // 63.7.
    if (Contrast == 100)
        Contrast = 99;
    // Positive contrast gives a factor above 1 that spreads values away from the pivot; negative
    // contrast shrinks it, until at -100 practically every value lands on 170.
    const double f = Contrast > 0 ? 1.0 / std::cos(Contrast * M_PI / 200.0) : std::cos(Contrast * 0.015708);

    std::array<quint8, 256> contrast{};
    for (int i = 0; i < 256; ++i) {
        // Clamped in floating point first, so a factor of any size (even infinite) gives a defined byte.
        double value = i == 170 ? 170.0 : (i - 170) * f + 170.0;
        if (std::isnan(value))
            value = 170.0;
        // The limits lie just outside the byte range, so the conversion to int is always defined
        // and AsByte does the final cut.
        value = std::clamp(value, -1.0, 256.0);
        contrast[size_t(i)] = AsByte(int(std::nearbyint(value)));
    }
    std::array<quint8, 256> brightness{};
    // Brightness is applied first and its result looked up in the contrast table, so one lookup
    // later does both. With Brightness 128, entry 100 reads contrast[(12800 + 128) / 256], which
    // is contrast[50]; 256 leaves the index unchanged.
    for (int i = 0; i < 256; ++i)
        brightness[size_t(i)] = contrast[AsByte((Brightness * i + 256 - Brightness) / 256)];
    // The share of a channel that is kept. At 255 the j + 1 makes the shift return exactly j; at 0
    // every entry is 0.
    std::array<int, 256> sat{};
    for (int j = 0; j < 256; ++j)
        sat[size_t(j)] = ((j + 1) * Saturation) >> 8;
    // The share taken from the pixel's mean, indexed by r + g + b (0 to 765). With Saturation 128
    // and a pixel of 200, 100, 30 the mean is 110 and grey is 110 - 55 = 55, so red becomes 55 +
    // 100 = 155, halfway towards the mean.
    std::array<int, 766> grey{};
    for (int s = 0; s < 766; ++s)
        grey[size_t(s)] = s / 3 - sat[size_t(s / 3)];

    for (int y = 0; y < DstBitmap.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(DstBitmap.scanLine(y));
        for (int x = 0; x < DstBitmap.width(); ++x) {
            const QRgb p = line[x];
            const int b = qBlue(p), g = qGreen(p), r = qRed(p);
            const int gs = grey[size_t(r + g + b)];
            line[x] = qRgba(brightness[AsByte(gs + sat[size_t(r)])], brightness[AsByte(gs + sat[size_t(g)])],
                            brightness[AsByte(gs + sat[size_t(b)])], qAlpha(p));
        }
    }
}

void SmoothResize(const QImage &SrcBitmap, QImage &DstBitmap)
{
    // Both checks come before DstBitmap is converted, so an empty image leaves it untouched.
    requirePixels(SrcBitmap);
    requirePixels(DstBitmap);
    const QImage src = asArgb32(SrcBitmap);
    if (DstBitmap.format() != QImage::Format_ARGB32)
        DstBitmap = DstBitmap.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height();
    const int dw = DstBitmap.width(), dh = DstBitmap.height();
    // Source pixels per destination pixel, times 32768, taken from the widths alone. Widths 101
    // and 50 give 65536, or 2.0; 30 destination rows then reach source row 58 and need a source at
    // least 59 high. A relatively shorter destination leaves the bottom source rows unused.
    const qint64 step = (qint64(sw - 1) * 32768) / dw;

    // The row index of the last destination row decides whether the destination is relatively too tall.
    if (((qint64(dh - 1) * step) >> 15) > sh - 1)
        throw EImageRangeError(rstrResizeRangeError);

    for (int y = 0; y < dh; ++y) {
        const qint64 py = qint64(y) * step;
        const int r = int(py >> 15);
        // On the last source row the lower neighbour is that row itself, so a fractional position
        // there does not read past the image.
        const int r2 = r < sh - 1 ? r + 1 : r;
        const int fy = int(py & 32767);
        const QRgb *upper = reinterpret_cast<const QRgb *>(src.constScanLine(r));
        const QRgb *lower = reinterpret_cast<const QRgb *>(src.constScanLine(r2));
        QRgb *out = reinterpret_cast<QRgb *>(DstBitmap.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            const qint64 px = qint64(x) * step;
            const int i = int(px >> 15);
            // The right-hand column of a one-pixel-wide source has weight 0; it is clamped to stay in the
            // row.
            const int i2 = i + 1 < sw ? i + 1 : i;
            const int fx = int(px & 32767);
            // Taking the other weight of each pair by subtraction makes all four add up to exactly
            // 32768 despite the truncation, so a uniform area keeps its colour and no channel
            // exceeds 255. With fx = 16384 and fy = 8192 the upper weights are 12288 each and the
            // lower ones 4096 each.
            const int wur = (fx * (32768 - fy)) >> 15;
            const int wul = (32768 - fy) - wur;
            const int wlr = int((qint64(fx) * fy) >> 15);
            const int wll = fy - wlr;
            const QRgb ul = upper[i], ur = upper[i2], ll = lower[i], lr = lower[i2];
            auto mix = [&](int (*channel)(QRgb)) {
                return (channel(ul) * wul + channel(ur) * wur + channel(ll) * wll + channel(lr) * wlr) >> 15;
            };
            out[x] = qRgba(mix(qRed), mix(qGreen), mix(qBlue), 255);
        }
    }
}
