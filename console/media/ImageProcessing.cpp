#include "ImageProcessing.h"

#include "Common.SaveFile.h"
#include "FiscalPrinter.ErrorList.h"

#include <QFileInfo>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

QString rstrUnknownDitheringAlgorithm = QStringLiteral("Nieznany algorytm ditheringu (%d).");
QString rstrResampleZeroWidth =
    QStringLiteral("Nie można przeskalować obrazu do szerokości ani wysokości 0.");

namespace {

// One error-diffusion kernel: weights for the current row and the two below it, columns x - 3 to x + 2,
// each divided by Divisor.
struct TDitherKernel {
    const char *Name;
    double Divisor;
    std::array<std::array<int, 6>, 3> Weights;
};

// clang-format off
const std::array<TDitherKernel, DitheringAlgorithmCount> Kernels = {{
    {"Algorytm Floyd'a Steinberg'a", 16,
     {{{0, 0, 0, 0, 7, 0}, {0, 0, 3, 5, 1, 0}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Jarvis, Judice, Ninke", 48,
     {{{0, 0, 0, 0, 7, 5}, {0, 3, 5, 7, 5, 3}, {0, 1, 3, 5, 3, 1}}}},
    {"Algorytm Stucki'ego", 42,
     {{{0, 0, 0, 0, 8, 4}, {0, 2, 4, 8, 4, 2}, {0, 1, 2, 4, 2, 1}}}},
    {"Algorytm Burkes'a", 32,
     {{{0, 0, 0, 0, 8, 4}, {0, 2, 4, 8, 4, 2}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Fan'a", 16,
     {{{0, 0, 0, 0, 7, 0}, {0, 1, 3, 5, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Sierra 3", 32,
     {{{0, 0, 0, 0, 5, 3}, {0, 2, 4, 5, 4, 2}, {0, 0, 2, 3, 2, 0}}}},
    {"Algorytm Sierra 2", 16,
     {{{0, 0, 0, 0, 4, 3}, {0, 1, 2, 3, 2, 1}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Sierra 2-4A (Filter Lite)", 4,
     {{{0, 0, 0, 0, 2, 0}, {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Atkinson'a", 8,
     {{{0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 0, 0}}}},
    {"Algorytm Shiau-Fan'a (4-komórkowy)", 8,
     {{{0, 0, 0, 0, 4, 0}, {0, 1, 1, 2, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    {"Algorytm Shiau-Fan'a (5-komórkowy)", 16,
     {{{0, 0, 0, 0, 8, 0}, {1, 1, 2, 4, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
}};
// clang-format on

// Pixel x sits at element x + LeftPad of an error row; two more elements pad the right.
constexpr int LeftPad = 3;
constexpr int RightPad = 2;

int ClampByte(int Value)
{
    return std::clamp(Value, 0, 255);
}

int WriteToDevice(GifFileType *Gif, const GifByteType *Data, int Length)
{
    auto *device = static_cast<QIODevice *>(Gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(Data), Length));
}

// One-frame GIF of the bitmap: the colour table of a 1-bit or palette image as it stands; a true-colour
// picture is first reduced to a palette of 256 colours (exactly, when it has no more).
bool SaveGif(const QImage &Bitmap, const QString &FileName)
{
    if (Bitmap.isNull()) {
        return false;
    }
    const QImage indexed =
        Bitmap.format() == QImage::Format_Indexed8 ? Bitmap : Bitmap.convertToFormat(QImage::Format_Indexed8);
    const QList<QRgb> table = indexed.colorTable();
    if (indexed.isNull() || table.isEmpty() || table.size() > 256) {
        return false;
    }
    // The colour map's size is a power of two, at least 2; the unused entries stay black.
    int bits = 1;
    while ((1 << bits) < table.size()) {
        ++bits;
    }
    ColorMapObject *map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) {
        return false;
    }
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    TSafeFile file(FileName);
    bool ok = file.Open();
    int error = 0;
    GifFileType *gif = ok ? EGifOpen(&file.Device(), &WriteToDevice, &error) : nullptr;
    ok = gif != nullptr;
    if (ok) {
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
        std::vector<GifPixelType> line(size_t(indexed.width()));
        for (int y = 0; ok && y < indexed.height(); ++y) {
            const uchar *row = indexed.constScanLine(y);
            std::copy(row, row + indexed.width(), line.begin());
            ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
        }
        // Closing writes the trailer and frees the handle whatever happened before.
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    GifFreeMapObject(map);
    return ok && file.Commit();
}

} // namespace

QString UpperFileExtension(const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

void ListDitheringAlgorithms(QStringList &List)
{
    List.clear();
    for (const TDitherKernel &kernel : Kernels) {
        List.append(QString::fromUtf8(kernel.Name));
    }
}

void DitherBitmap(int Algorithm, QImage &Source, QImage &Target)
{
    if (Algorithm < 0 || Algorithm >= DitheringAlgorithmCount) {
        throw EImageProcessing(FormatMessage(rstrUnknownDitheringAlgorithm, {QString::number(Algorithm)}));
    }
    const TDitherKernel &kernel = Kernels[size_t(Algorithm)];
    double weights[3][6];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            weights[r][c] = kernel.Weights[size_t(r)][size_t(c)] / kernel.Divisor;
        }
    }

    if (Source.format() != QImage::Format_RGB32) {
        Source = Source.convertToFormat(QImage::Format_RGB32);
    }
    const int width = Source.width();
    const int height = Source.height();
    Target = QImage(width, height, QImage::Format_Mono);
    Target.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    if (width == 0 || height == 0) {
        return;
    }

    // Per channel (red, green, blue) four error rows: the current row, the two below it, and one that is
    // never written so that moving the rows up brings in zeros.
    const size_t rowLength = size_t(width + LeftPad + RightPad);
    std::array<std::array<std::vector<double>, 4>, 3> errors;
    for (auto &channel : errors) {
        for (auto &row : channel) {
            row.assign(rowLength, 0.0);
        }
    }

    for (int y = 0; y < height; ++y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(Source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(x + LeftPad);
            const int channelValue[3] = {qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x])};
            double v[3];
            double toBlack = 0;
            double toWhite = 0;
            for (int c = 0; c < 3; ++c) {
                v[c] = std::clamp(channelValue[c] + errors[size_t(c)][0][at], 0.0, 255.0);
                toBlack += v[c] * v[c];
                toWhite += (255.0 - v[c]) * (255.0 - v[c]);
            }
            // A tie goes to black.
            const bool white = toWhite < toBlack;
            Target.setPixel(x, y, white ? 1 : 0);
            const double output = white ? 255.0 : 0.0;
            for (int c = 0; c < 3; ++c) {
                const double error = v[c] - output;
                for (int r = 0; r < 3; ++r) {
                    std::vector<double> &row = errors[size_t(c)][size_t(r)];
                    for (int k = 0; k < 6; ++k) {
                        if (weights[r][k] != 0.0) {
                            row[at - LeftPad + size_t(k)] += error * weights[r][k];
                        }
                    }
                }
            }
        }
        for (auto &channel : errors) {
            std::rotate(channel.begin(), channel.begin() + 1, channel.end());
            std::fill(channel[3].begin(), channel[3].end(), 0.0);
        }
    }
}

void AdjustColors(QImage &Bitmap, int Brightness, int Contrast, int Saturation)
{
    if (Bitmap.format() != QImage::Format_RGB888) {
        Bitmap = Bitmap.convertToFormat(QImage::Format_RGB888);
    }
    if (Contrast == 100) {
        Contrast = 99;
    }
    // The literal 0.015708 (not pi/200) is the factor the graphics frames were tuned with.
    const double k = Contrast >= 1 ? 1.0 / std::cos(Contrast * M_PI / 200.0) : std::cos(Contrast * 0.015708);

    std::array<int, 256> contrastTable;
    for (int i = 0; i < 256; ++i) {
        // Clamped before the conversion so that a factor near infinity cannot overflow the integer.
        const double value = std::clamp((i - 170) * k + 170.0, -1.0, 256.0);
        contrastTable[size_t(i)] = ClampByte(int(std::nearbyint(value)));
    }
    std::array<int, 256> table;
    for (int j = 0; j < 256; ++j) {
        table[size_t(j)] = contrastTable[size_t(ClampByte((Brightness * j + 256 - Brightness) / 256))];
    }
    std::array<int, 256> saturated;
    for (int j = 0; j < 256; ++j) {
        saturated[size_t(j)] = ((j + 1) * Saturation) >> 8;
    }
    std::array<int, 768> grey;
    for (int s = 0; s < 768; ++s) {
        grey[size_t(s)] = s / 3 - saturated[size_t(s / 3)];
    }

    for (int y = 0; y < Bitmap.height(); ++y) {
        uchar *p = Bitmap.scanLine(y);
        for (int x = 0; x < Bitmap.width(); ++x, p += 3) {
            const int g = grey[size_t(p[0] + p[1] + p[2])];
            for (int c = 0; c < 3; ++c) {
                p[c] = uchar(table[size_t(ClampByte(g + saturated[p[c]]))]);
            }
        }
    }
}

void ResampleBitmap(const QImage &Source, QImage &Target)
{
    if (Target.width() == 0) {
        throw EImageProcessing(rstrResampleZeroWidth);
    }
    if (Target.format() != QImage::Format_RGB888) {
        Target = QImage(Target.size(), QImage::Format_RGB888);
    }
    const QImage source =
        Source.format() == QImage::Format_RGB888 ? Source : Source.convertToFormat(QImage::Format_RGB888);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    if (sourceWidth == 0 || sourceHeight == 0) {
        Target.fill(Qt::black);
        return;
    }
    const qint64 step = (qint64(sourceWidth - 1) << 15) / Target.width();

    for (int y = 0; y < Target.height(); ++y) {
        const qint64 sy = y * step;
        // Rows beyond the source (a target taller than the width's step allows) repeat its last row.
        const int top = int(std::min<qint64>(sy >> 15, sourceHeight - 1));
        const int bottom = std::min(top + 1, sourceHeight - 1);
        const int fy = int(sy & 0x7FFF);
        const uchar *upper = source.constScanLine(top);
        const uchar *lower = source.constScanLine(bottom);
        uchar *out = Target.scanLine(y);
        for (int x = 0; x < Target.width(); ++x) {
            const qint64 sx = x * step;
            const int left = int(std::min<qint64>(sx >> 15, sourceWidth - 1));
            const int right = std::min(left + 1, sourceWidth - 1);
            const int fx = int(sx & 0x7FFF);
            const int rightTop = (fx * (32768 - fy)) >> 15;
            const int leftTop = (32768 - fy) - rightTop;
            const int rightBottom = (fx * fy) >> 15;
            const int leftBottom = fy - rightBottom;
            for (int c = 0; c < 3; ++c) {
                const int sum = upper[left * 3 + c] * leftTop + upper[right * 3 + c] * rightTop +
                                lower[left * 3 + c] * leftBottom + lower[right * 3 + c] * rightBottom;
                out[x * 3 + c] = uchar(sum >> 15);
            }
        }
    }
}

QSize FitSize(int Width, int Height, int MaxWidth, int MaxHeight)
{
    if (Width <= MaxWidth && Height <= MaxHeight) {
        return QSize(Width, Height);
    }
    const double factor = std::min(double(MaxHeight) / Height, double(MaxWidth) / Width);
    // A thin picture keeps at least one pixel each way: a side of 0 would make no picture at all.
    return QSize(std::max(1, int(std::trunc(Width * factor))), std::max(1, int(std::trunc(Height * factor))));
}

bool LoadBitmapFromFile(QImage &Bitmap, const QString &FileName)
{
    try {
        const QString extension = UpperFileExtension(FileName);
        const char *format = nullptr;
        if (extension == QLatin1String(".BMP")) {
            format = "BMP";
        } else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
            format = "JPEG";
        } else if (extension == QLatin1String(".GIF")) {
            format = "GIF";
        } else if (extension == QLatin1String(".PNG")) {
            format = "PNG";
        } else {
            return false;
        }
        QImage picture;
        if (!picture.load(FileName, format)) {
            return false;
        }
        Bitmap = picture.convertToFormat(QImage::Format_RGB888);
        return !Bitmap.isNull();
    } catch (...) {
        return false;
    }
}

bool SaveBitmapToFile(const QImage &Bitmap, const QString &FileName)
{
    try {
        const QString extension = UpperFileExtension(FileName);
        const char *format = nullptr;
        if (extension == QLatin1String(".BMP")) {
            format = "BMP";
        } else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
            format = "JPEG";
        } else if (extension == QLatin1String(".PNG")) {
            format = "PNG";
        } else if (extension == QLatin1String(".GIF")) {
            return SaveGif(Bitmap, FileName);
        } else {
            return false;
        }
        TSafeFile file(FileName);
        return file.Open() && Bitmap.save(&file.Device(), format) && file.Commit();
    } catch (...) {
        return false;
    }
}
