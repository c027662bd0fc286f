/*
 * Runs the image functions on small ARGB32 images whose results can be worked out by hand, plus a
 * few larger ones where only a mean or an identity is compared. Dithering writes to a separate
 * destination and must leave its source alone, whereas the colour adjustment changes the image in
 * place, so those tests keep a copy first. Resizing takes its target size from the destination,
 * which has to be allocated before the call. Loops over the dithering algorithms rely on their
 * enum values running from 0 to DitheringAlgorithmCount - 1.
 */
#include "Graphic.Utils.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QImage filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// The fixed seed gives the same pixels on each run. Alpha bytes are random too, so comparing whole
// images also shows whether alpha was touched.
QImage randomImage(int w, int h, quint32 seed)
{
    QRandomGenerator gen(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen.generate());
    return img;
}

constexpr QRgb Black = 0xFF000000u;
constexpr QRgb White = 0xFFFFFFFFu;

} // namespace

// One image row with the row expected after dithering; both vectors must have the same length, as
// they share an index.
struct DitherCase {
    const char *name;
    std::vector<QRgb> row;
    bool inversed;
    std::vector<QRgb> expected;
};

// With a single row, error can only travel to the right. The threshold acts on the sum of the
// channels: 128 + 128 + 127 = 383 is white, while 382 is black. Alpha plays no part, and the
// result is opaque.
TEST(GraphicUtilsDither, ThresholdAndErrorDiffusionOnOneRow)
{
    const DitherCase cases[] = {
        // The second pixel receives 7/16 of the error 100 (143.75 per channel) and turns white.
        {"grey pair", {qRgb(100, 100, 100), qRgb(100, 100, 100)}, false, {Black, White}},
        {"grey pair inversed", {qRgb(100, 100, 100), qRgb(100, 100, 100)}, true, {White, Black}},
        {"sum 383 is white", {qRgb(128, 128, 127)}, false, {White}},
        {"sum 382 is black", {qRgb(128, 127, 127)}, false, {Black}},
        {"transparent white stays white", {qRgba(255, 255, 255, 0)}, false, {White}},
    };
    for (const auto &c : cases) {
        QImage src(int(c.row.size()), 1, QImage::Format_ARGB32);
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, 0, c.row[size_t(x)]);
        const QImage before = src.copy();
        QImage dst;
        Dither(TDitheringAlgorithm::daFloydAndSteinberg, c.inversed, src, dst);
        // An ASSERT, since a null destination would skip the loop below and let the case pass
        // without comparing a pixel.
        ASSERT_EQ(dst.size(), src.size()) << c.name;
        for (int x = 0; x < dst.width(); ++x)
            EXPECT_EQ(dst.pixel(x, 0), c.expected[size_t(x)]) << c.name << " pixel " << x;
        EXPECT_EQ(src, before) << c.name << ": the source must not change";
    }
}

TEST(GraphicUtilsDither, KernelsMatchTheirDivisors)
{
    for (int a = 0; a < DitheringAlgorithmCount; ++a) {
        const auto algorithm = static_cast<TDitheringAlgorithm>(a);
        const TDitheringKernel &k = DitheringKernel(algorithm);
        int sum = 0;
        for (int n : k.Numerators)
            sum += n;
        // Current holds the weights for the pixels to the right in the same row, Next those for
        // the rows below; together they tell what share of the error is passed on.
        float weights = k.Current[0] + k.Current[1];
        for (const auto &row : k.Next)
            for (float w : row)
                weights += w;
        if (algorithm == TDitheringAlgorithm::daAtkinson) {
            EXPECT_EQ(sum, 6) << "Atkinson spreads six eighths";
            EXPECT_FLOAT_EQ(weights, 0.75f) << "Atkinson drops a quarter of the error";
        } else {
            EXPECT_EQ(sum, k.Divisor) << DitheringAlgorithmToString(algorithm).toStdString();
            EXPECT_FLOAT_EQ(weights, 1.0f) << DitheringAlgorithmToString(algorithm).toStdString();
        }
        // Only the five-cell Shiau-Fan kernel reaches back to x-3.
        const bool usesXMinus3 = k.Next[0][0] != 0.0f || k.Next[1][0] != 0.0f;
        EXPECT_EQ(usesXMinus3, algorithm == TDitheringAlgorithm::da5CellsShiauFan);
    }
}

TEST(GraphicUtilsDither, MidGreyKeepsItsMeanForEveryKernel)
{
    // Error diffusion keeps the average brightness: half the pixels of a mid-grey field turn white.
    const QImage src = filled(64, 64, qRgb(128, 128, 128));
    for (int a = 0; a < DitheringAlgorithmCount; ++a) {
        const auto algorithm = static_cast<TDitheringAlgorithm>(a);
        QImage dst;
        Dither(algorithm, false, src, dst);
        int white = 0;
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x) {
                const QRgb p = dst.pixel(x, y);
                ASSERT_TRUE(p == Black || p == White);
                white += p == White;
            }
        // For grey 128 the expected share is 128 / 255 = 0.502, about 2056 of the 4096 pixels; the
        // tolerance of 0.03 allows some 123 pixels either way.
        const double share = white / double(64 * 64);
        // Its kernel drops a quarter of the error, so the mean isn't kept and a lower bound has to
        // do.
        if (algorithm == TDitheringAlgorithm::daAtkinson)
            EXPECT_GT(share, 0.3) << "Atkinson loses contrast but not the picture";
        else
            EXPECT_NEAR(share, 128.0 / 255.0, 0.03) << DitheringAlgorithmToString(algorithm).toStdString();
    }
}

TEST(GraphicUtilsDither, EmptySourceGivesEmptyResult)
{
    // Starts filled, to show that an empty source replaces an old result instead of leaving it
    // standing.
    QImage dst = filled(3, 3, Black);
    Dither(TDitheringAlgorithm::daStucki, false, QImage(), dst);
    EXPECT_TRUE(dst.isNull());
}

TEST(GraphicUtilsAdjust, NeutralSettingsAreTheIdentity)
{
    QImage img = randomImage(40, 30, 7);
    const QImage before = img.copy();
    // The arguments are brightness, contrast and saturation, with 256, 0 and 255 as their neutral
    // values.
    AdjustBCS(img, 256, 0, 255);
    EXPECT_EQ(img, before);
}

TEST(GraphicUtilsAdjust, ContrastHundredActsAsNinetyNine)
{
    QImage a = randomImage(20, 20, 11);
    QImage b = a.copy();
    AdjustBCS(a, 256, 100, 255);
    AdjustBCS(b, 256, 99, 255);
    EXPECT_EQ(a, b);
}

TEST(GraphicUtilsAdjust, ContrastPivotBrightnessAndAlpha)
{
    // Strong contrast spreads values away from 170; alpha bytes stay as they are.
    QImage img(3, 1, QImage::Format_ARGB32);
    // Ten steps either side of the pivot are enough at contrast 99: 160 falls to 0, 180 rises to
    // 255 and 170 stays.
    img.setPixel(0, 0, qRgba(170, 170, 170, 10));
    img.setPixel(1, 0, qRgba(160, 160, 160, 20));
    img.setPixel(2, 0, qRgba(180, 180, 180, 30));
    AdjustBCS(img, 256, 99, 255);
    EXPECT_EQ(img.pixel(0, 0), qRgba(170, 170, 170, 10));
    EXPECT_EQ(img.pixel(1, 0), qRgba(0, 0, 0, 20));
    EXPECT_EQ(img.pixel(2, 0), qRgba(255, 255, 255, 30));

    // Brightness 128: BC[i] = (128 i + 128) div 256.
    QImage dark = filled(1, 1, qRgb(200, 100, 1));
    AdjustBCS(dark, 128, 0, 255);
    // (128 x 200 + 128) div 256 = 100 and (128 x 100 + 128) div 256 = 50. For 1 the added 128
    // rounds up: 256 div 256 = 1.
    EXPECT_EQ(dark.pixel(0, 0), qRgb(100, 50, 1));
}

TEST(GraphicUtilsAdjust, ZeroSaturationGivesGrey)
{
    QImage img = filled(1, 1, qRgb(200, 100, 30));
    AdjustBCS(img, 256, 0, 0);
    const QRgb p = img.pixel(0, 0);
    // The plain mean of the channels: (200 + 100 + 30) / 3 = 110.
    EXPECT_EQ(qRed(p), 110);
    EXPECT_EQ(qGreen(p), 110);
    EXPECT_EQ(qBlue(p), 110);
}

TEST(GraphicUtilsAdjust, AnyContrastValueIsDefined)
{
    // cos() of these contrasts is 0 or negative: the factor is infinite or flips the scale.
    for (int contrast : {200, 300, 500, -1000, 100000}) {
        // The contrast doubles as the seed; the cast wraps -1000 round to a large unsigned number.
        QImage img = randomImage(16, 16, quint32(contrast));
        AdjustBCS(img, 256, contrast, 255);
        EXPECT_FALSE(img.isNull()) << contrast;
    }
    // At the pivot the distance to be scaled is 0, and 0 times an infinite factor would be NaN, so
    // this value needs its own expectation.
    QImage pivot = filled(1, 1, qRgb(170, 170, 170));
    AdjustBCS(pivot, 256, 300, 255);
    EXPECT_EQ(pivot.pixel(0, 0), qRgb(170, 170, 170));
}

TEST(GraphicUtilsAsByte, Clamps)
{
    EXPECT_EQ(AsByte(-5), 0);
    EXPECT_EQ(AsByte(300), 255);
    EXPECT_EQ(AsByte(77), 77);
}

TEST(GraphicUtilsResize, SameSizeSamplesHalfway)
{
    // Step (1 x 32768) div 2 = 16384: the second column and row sample halfway between the source's.
    QImage src(2, 2, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgba(0, 0, 0, 7));
    src.setPixel(1, 0, qRgb(200, 100, 50));
    src.setPixel(0, 1, qRgb(100, 100, 100));
    src.setPixel(1, 1, qRgb(100, 100, 100));
    QImage dst(2, 2, QImage::Format_ARGB32);
    SmoothResize(src, dst);
    EXPECT_EQ(dst.pixel(0, 0), qRgba(0, 0, 0, 255)) << "alpha becomes 255";
    // Halfway between (0, 0, 0) and (200, 100, 50).
    EXPECT_EQ(dst.pixel(1, 0), qRgb(100, 50, 25));
    EXPECT_EQ(dst.pixel(0, 1), qRgb(50, 50, 50));
    // The mean of all four source pixels: red 400 / 4 = 100, green 300 / 4 = 75, blue 250 / 4 =
    // 62.5, cut to 62.
    EXPECT_EQ(dst.pixel(1, 1), qRgb(100, 75, 62));
}

TEST(GraphicUtilsResize, OnePixelWideSourceStaysInsideTheRow)
{
    // The horizontal step is (0 x 32768) div 1 = 0, and there is no right neighbour to blend with;
    // reading x+1 would leave the row.
    QImage src(1, 3, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgb(10, 20, 30));
    src.setPixel(0, 1, qRgb(40, 50, 60));
    src.setPixel(0, 2, qRgb(70, 80, 90));
    QImage dst(1, 2, QImage::Format_ARGB32);
    SmoothResize(src, dst);
    EXPECT_EQ(dst.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(dst.pixel(0, 1), qRgb(10, 20, 30)) << "a step of 0 samples the first row";
}

TEST(GraphicUtilsResize, Failures)
{
    // Higher than the 4 x 2 source, which is refused as a range error; the empty images below
    // count as an invalid size instead.
    QImage dst(4, 8, QImage::Format_ARGB32);
    EXPECT_THROW(SmoothResize(filled(4, 2, White), dst), EImageRangeError);
    QImage empty;
    EXPECT_THROW(SmoothResize(filled(4, 2, White), empty), EInvalidImageSize);
    EXPECT_THROW(SmoothResize(QImage(), dst), EInvalidImageSize);
    // Qt makes a null image of a zero width, even though the height is 4.
    QImage zeroWide(0, 4, QImage::Format_ARGB32);
    EXPECT_THROW(SmoothResize(filled(4, 4, White), zeroWide), EInvalidImageSize);
}

TEST(GraphicUtilsResize, DownscaleOfUniformImageIsUniform)
{
    // Neither ratio is whole: the horizontal step is (399 x 32768) div 96 = 136192, or 4.15625
    // pixels. Blending weights that didn't add up to one would shift the uniform colour.
    QImage dst(96, 30, QImage::Format_ARGB32);
    SmoothResize(filled(400, 125, qRgb(33, 66, 99)), dst);
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x)
            ASSERT_EQ(dst.pixel(x, y), qRgb(33, 66, 99)) << x << "," << y;
}
