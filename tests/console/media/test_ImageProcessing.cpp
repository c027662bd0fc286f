// The console's picture steps: fitting, colour adjustment, resampling, dithering, and loading and saving by
// the file name's extension.
#include "ImageProcessing.h"
#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the picture functions on small images built in memory, so that the expected pixels can be
// worked out by hand. AdjustColors changes its image in place, ResampleBitmap fills a target whose
// size the caller has set, and DitherBitmap converts its source to RGB32 and makes the target a
// two-colour Mono image. Resampling and dithering report bad arguments by throwing
// EImageProcessing, while loading and saving return false. Dithered results are mostly judged by
// their share of black pixels rather than pixel by pixel. File tests work in a temporary folder,
// and the last test leaves a sheet in the output folder to look at.
QImage Grey(int Width, int Height, int Value, QImage::Format Format = QImage::Format_RGB888)
{
    QImage image(Width, Height, Format);
    image.fill(QColor(Value, Value, Value));
    return image;
}

// Takes index 0 as black, which holds for the colour table that DitherBitmap sets. The picture
// must be indexed and not empty, or the division is 0 / 0.
double BlackShare(const QImage &Mono)
{
    int black = 0;
    for (int y = 0; y < Mono.height(); ++y) {
        for (int x = 0; x < Mono.width(); ++x) {
            black += Mono.pixelIndex(x, y) == 0 ? 1 : 0;
        }
    }
    return double(black) / (Mono.width() * Mono.height());
}

// A picture whose pixels differ everywhere, in every channel.
QImage Colourful()
{
    // 37 pixels take 111 bytes, and QImage pads the scan line to 112, so code that treats the
    // pixels as one unbroken run goes wrong from the second row on.
    QImage image(37, 23, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
        }
    }
    return image;
}

} // namespace

TEST(ImageProcessing, FitSize)
{
    struct Case {
        int W, H, MaxW, MaxH;
        QSize Expected;
    };
    // A picture that fits is not enlarged (300x200 stays), and otherwise the tighter limit sets
    // the scale: 100 × 1000 / 3000 = 33.3 gives 33. No side drops below 1: for 2x5000 the width
    // would be 0.4, yet 1 is expected.
    const Case cases[] = {
        {1000, 500, 500, 1000, QSize(500, 250)},  {300, 200, 576, 1000, QSize(300, 200)},
        {576, 1000, 576, 1000, QSize(576, 1000)}, {600, 300, 576, 1000, QSize(576, 288)},
        {100, 3000, 576, 1000, QSize(33, 1000)},  {1200, 2, 576, 1000, QSize(576, 1)},
        {2, 5000, 576, 1000, QSize(1, 1000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        EXPECT_EQ(FitSize(c.W, c.H, c.MaxW, c.MaxH), c.Expected);
    }
}

TEST(ImageProcessing, AdjustColorsNeutralValuesKeepEveryPixel)
{
    // Every channel value in every channel, on a width whose scan lines are padded.
    QImage image(256, 3, QImage::Format_RGB888);
    for (int x = 0; x < 256; ++x) {
        image.setPixel(x, 0, qRgb(x, 255 - x, (x * 7) % 256));
        image.setPixel(x, 1, qRgb((x * 13) % 256, x, 255 - x));
        image.setPixel(x, 2, qRgb(x, x, x));
    }
    const QImage before = image.copy();
    // 256 is the factor one for brightness and saturation, and 0 is the neutral contrast. The
    // result must be exact, with no rounding loss in any pixel.
    AdjustColors(image, 256, 0, 256);
    EXPECT_EQ(image, before);

    QImage odd = Colourful();
    const QImage oddBefore = odd.copy();
    AdjustColors(odd, 256, 0, 256);
    EXPECT_EQ(odd, oddBefore);
}

TEST(ImageProcessing, AdjustColorsValues)
{
    struct Case {
        const char *Name;
        int Brightness, Contrast, Saturation;
        QRgb In, Out;
    };
    // Grey is the plain mean: (10 + 20 + 40) / 3 gives 23. Contrast moves values away from or
    // towards 170: at 50 the distance grows about 1.41 times, so 100, which is 70 below, lands 99
    // below at 71, and 200 lands 42 above at 212. Saturation 128 halves the distance to the mean:
    // for 10, 20, 90 the mean is 40, which gives 25, 30, 65.
    const Case cases[] = {
        {"grey", 256, 0, 0, qRgb(10, 20, 40), qRgb(23, 23, 23)},
        {"brightness 512", 512, 0, 256, qRgb(100, 100, 100), qRgb(199, 199, 199)},
        {"brightness 512, clamped", 512, 0, 256, qRgb(200, 200, 200), qRgb(255, 255, 255)},
        {"brightness 128", 128, 0, 256, qRgb(100, 100, 100), qRgb(50, 50, 50)},
        {"brightness 0", 0, 0, 256, qRgb(100, 100, 100), qRgb(1, 1, 1)},
        {"contrast 50 below the pivot", 256, 50, 256, qRgb(100, 100, 100), qRgb(71, 71, 71)},
        {"contrast 50 at the pivot", 256, 50, 256, qRgb(170, 170, 170), qRgb(170, 170, 170)},
        {"contrast 50 above the pivot", 256, 50, 256, qRgb(200, 200, 200), qRgb(212, 212, 212)},
        {"contrast 100 as 99, below", 256, 100, 256, qRgb(169, 169, 169), qRgb(106, 106, 106)},
        {"contrast 100 as 99, above", 256, 100, 256, qRgb(171, 171, 171), qRgb(234, 234, 234)},
        {"contrast -100 flattens", 256, -100, 256, qRgb(0, 128, 255), qRgb(170, 170, 170)},
        {"contrast -50", 256, -50, 256, qRgb(70, 70, 70), qRgb(99, 99, 99)},
        {"saturation 128 halves the distance to grey", 256, 0, 128, qRgb(10, 20, 90), qRgb(25, 30, 65)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Three pixels take 9 bytes of a 12-byte scan line, so the second row shows whether the
        // padding is skipped.
        QImage image(3, 2, QImage::Format_RGB888);
        image.fill(c.In);
        AdjustColors(image, c.Brightness, c.Contrast, c.Saturation);
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(QColor(image.pixel(x, y)), QColor(c.Out)) << x << "," << y;
            }
        }
    }
}

TEST(ImageProcessing, ResampleInterpolatesInFixedPoint)
{
    QImage source(2, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y) {
        source.setPixel(0, y, qRgb(0, 0, 0));
        source.setPixel(1, y, qRgb(255, 255, 255));
    }
    QImage target(4, 4, QImage::Format_RGB888);
    ResampleBitmap(source, target);
    for (int y = 0; y < 4; ++y) {
        // The step is (2 - 1) / 4 = 0.25 source pixels, so the columns fall at 0, 0.25, 0.5 and
        // 0.75. The values 63.75, 127.5 and 191.25 are cut, not rounded, and the last column does
        // not reach 255.
        const int expected[] = {0, 63, 127, 191};
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(qRed(target.pixel(x, y)), expected[x]) << x << "," << y;
        }
    }

    // Vertically alike: halfway between a black and a coloured row.
    QImage column(2, 2, QImage::Format_RGB888);
    column.setPixel(0, 0, qRgb(0, 0, 0));
    column.setPixel(1, 0, qRgb(0, 0, 0));
    column.setPixel(0, 1, qRgb(200, 100, 40));
    column.setPixel(1, 1, qRgb(200, 100, 40));
    QImage half(4, 4, QImage::Format_RGB888);
    ResampleBitmap(column, half);
    // Target row 2 lies at 2 × 0.25 = 0.5, so each channel is half of the coloured row's.
    EXPECT_EQ(QColor(half.pixel(0, 2)), QColor(qRgb(100, 50, 20)));
}

TEST(ImageProcessing, ResampleStaysInsideTheSource)
{
    // A one-pixel-wide source has no right neighbour; a target taller than the width's step allows runs
    // below the last row. Both repeat the last column and row.
    QImage dot(1, 1, QImage::Format_RGB888);
    dot.fill(qRgb(9, 99, 199));
    QImage fromDot(3, 5, QImage::Format_RGB888);
    ResampleBitmap(dot, fromDot);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(QColor(fromDot.pixel(x, y)), QColor(qRgb(9, 99, 199)));
        }
    }

    // The width gives a step of (4 - 1) / 4 = 0.75, and it serves for the rows too. Target row 2
    // then falls at 1.5, already below the last source row 1, so from there on only the repeated
    // 250 may appear.
    QImage flat(4, 2, QImage::Format_RGB888);
    flat.fill(qRgb(10, 10, 10));
    for (int x = 0; x < 4; ++x) {
        flat.setPixel(x, 1, qRgb(250, 250, 250));
    }
    QImage tall(4, 12, QImage::Format_RGB888);
    ResampleBitmap(flat, tall);
    for (int y = 2; y < 12; ++y) {
        EXPECT_EQ(QColor(tall.pixel(3, y)), QColor(qRgb(250, 250, 250))) << y;
    }
}

TEST(ImageProcessing, ResampleToAnEmptyTargetRaises)
{
    // A QImage without rows has no width either, so both kinds of empty target are refused.
    for (const QSize size : {QSize(0, 5), QSize(5, 0)}) {
        QImage target(size, QImage::Format_RGB888);
        EXPECT_THROW(ResampleBitmap(Grey(4, 4, 10), target), EImageProcessing) << size.width();
    }
}

TEST(ImageProcessing, ListNamesTheElevenAlgorithmsInIndexOrder)
{
    // The leftover entry shows that the list is replaced: appending would give 12 names and shift
    // every index.
    QStringList list{"left over"};
    ListDitheringAlgorithms(list);
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list.first(), "Algorytm Floyd'a Steinberg'a");
    // The position matters, because a name's index is the algorithm number that DitherBitmap
    // takes.
    EXPECT_EQ(list[7], "Algorytm Sierra 2-4A (Filter Lite)");
    EXPECT_EQ(list.last(), "Algorytm Shiau-Fan'a (5-komórkowy)");
}

TEST(ImageProcessing, FloydSteinbergAlternatesOnMidGrey)
{
    QImage source = Grey(4, 1, 128);
    QImage target;
    DitherBitmap(0, source, target);
    // The caller's source itself is converted, so whoever still needs the original must pass a
    // copy.
    EXPECT_EQ(source.format(), QImage::Format_RGB32);
    ASSERT_EQ(target.format(), QImage::Format_Mono);
    EXPECT_EQ(target.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    ASSERT_EQ(target.size(), QSize(4, 1));
    // 128 is nearer to 255, so the first pixel is white with an error of -127. Floyd-Steinberg
    // hands 7/16 of it to the right: 128 - 56 = 72 is black, its error lifts the third pixel to
    // about 160, which is white, and the fourth falls to about 86, black again. The rest of the
    // error is lost below the single row.
    const int expected[] = {1, 0, 1, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(target.pixelIndex(x, 0), expected[x]) << x;
    }
}

TEST(ImageProcessing, EveryKernelKeepsWhiteAndBlackAndHalvesMidGrey)
{
    for (int algorithm = 0; algorithm < DitheringAlgorithmCount; ++algorithm) {
        SCOPED_TRACE(algorithm);
        QImage target;
        // 17 pixels do not fill whole bytes of a Mono scan line, so the last byte of each row is
        // only partly used.
        QImage white = Grey(17, 9, 255);
        DitherBitmap(algorithm, white, target);
        // Exact equality is right here: pure white and pure black leave no error to spread, so not
        // one pixel may flip.
        EXPECT_EQ(BlackShare(target), 0.0);
        QImage black = Grey(17, 9, 0, QImage::Format_RGB32);
        DitherBitmap(algorithm, black, target);
        EXPECT_EQ(BlackShare(target), 1.0);
        QImage grey = Grey(64, 64, 128);
        DitherBitmap(algorithm, grey, target);
        EXPECT_GE(BlackShare(target), 0.45);
        EXPECT_LE(BlackShare(target), 0.55);
        // A kernel that passes on its whole error keeps the tone: a quarter grey is three quarters black.
        if (algorithm != 8) {
            QImage dark = Grey(64, 64, 64);
            DitherBitmap(algorithm, dark, target);
            // 64 / 255 is about 0.25 white, so about 0.75 black is expected. Algorithm 8 is exempt
            // from this check only; it still has to halve the mid grey above.
            EXPECT_NEAR(BlackShare(target), 1.0 - 64.0 / 255, 0.02);
        }
    }
}

TEST(ImageProcessing, DitherDecidesByAllThreeChannels)
{
    // Pure red is nearer to black than to white (255² against 2 × 255²); yellow is nearer to white.
    QImage target;
    QImage red(6, 6, QImage::Format_RGB888);
    red.fill(qRgb(255, 0, 0));
    DitherBitmap(0, red, target);
    // The first pixel has received no error from neighbours yet, so it shows the bare colour
    // decision.
    EXPECT_EQ(target.pixelIndex(0, 0), 0);
    QImage yellow(6, 6, QImage::Format_RGB888);
    yellow.fill(qRgb(255, 255, 0));
    DitherBitmap(0, yellow, target);
    EXPECT_EQ(target.pixelIndex(0, 0), 1);
}

TEST(ImageProcessing, DitherWithAnUnknownAlgorithmRaises)
{
    // The two values just outside the valid indexes 0 to 10.
    for (int algorithm : {-1, 11}) {
        QImage source = Grey(4, 4, 128);
        QImage target;
        EXPECT_THROW(DitherBitmap(algorithm, source, target), EImageProcessing) << algorithm;
    }
}

TEST(ImageProcessing, LoadAndSaveByTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = Colourful();
    const QString png = dir.filePath("logo.Png");
    // Written by Qt directly, so the loading below does not depend on SaveBitmapToFile. The
    // mixed-case extension must still be recognised.
    ASSERT_TRUE(picture.save(png, "PNG"));

    QImage loaded;
    ASSERT_TRUE(LoadBitmapFromFile(loaded, png));
    EXPECT_EQ(loaded.format(), QImage::Format_RGB888);
    EXPECT_EQ(loaded, picture);

    // The same PNG bytes under names the unit does not take.
    for (const char *name : {"logo.tif", "logo", "logo.png.bak"}) {
        const QString other = dir.filePath(name);
        // Only the name differs from the readable file, so a refusal can come from the extension
        // alone.
        QFile::copy(png, other);
        QImage untouched = Grey(2, 2, 7);
        EXPECT_FALSE(LoadBitmapFromFile(untouched, other)) << name;
        // A refused load must leave the caller's image as it was.
        EXPECT_EQ(untouched, Grey(2, 2, 7)) << name;
        EXPECT_FALSE(SaveBitmapToFile(picture, other + ".tif")) << name;
    }
    // A file whose content is not what its extension says, and one that does not exist.
    testsupport::writeFile(dir.filePath("broken.png"), "not a picture");
    EXPECT_FALSE(LoadBitmapFromFile(loaded, dir.filePath("broken.png")));
    EXPECT_FALSE(LoadBitmapFromFile(loaded, dir.filePath("missing.bmp")));

    // Lossless formats come back pixel for pixel; JPEG, also as ".JPEG", comes back close.
    for (const char *name : {"copy.bmp", "copy.PNG", "copy.gif"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(name);
        ASSERT_TRUE(SaveBitmapToFile(picture, file));
        QImage back;
        ASSERT_TRUE(LoadBitmapFromFile(back, file));
        if (QByteArray(name).endsWith("gif")) {
            // GIF87a and GIF89a files both start with these four characters.
            EXPECT_TRUE(testsupport::readFile(file).startsWith("GIF8"));
            // More than 256 colours: reduced to a palette, so only the size is kept exactly.
            EXPECT_EQ(back.size(), picture.size());
        } else {
            EXPECT_EQ(back, picture);
        }
    }
    for (const char *name : {"photo.jpg", "photo.JPEG"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(name);
        // A flat grey survives JPEG's lossy coding almost unchanged, which is why a tolerance of 3
        // is enough below.
        const QImage smooth = Grey(40, 30, 90);
        ASSERT_TRUE(SaveBitmapToFile(smooth, file));
        EXPECT_TRUE(testsupport::readFile(file).startsWith("\xFF\xD8\xFF"));
        QImage back;
        ASSERT_TRUE(LoadBitmapFromFile(back, file));
        EXPECT_EQ(back.size(), smooth.size());
        EXPECT_NEAR(qRed(back.pixel(20, 15)), 90, 3);
    }
    // A missing folder gives false, not an exception, and none is created for the file.
    EXPECT_FALSE(SaveBitmapToFile(picture, dir.filePath("no-folder/x.gif")));
    EXPECT_FALSE(SaveBitmapToFile(picture, dir.filePath("no-folder/x.png")));
    EXPECT_FALSE(SaveBitmapToFile(QImage(), dir.filePath("empty.gif")));
}

TEST(ImageProcessing, GifKeepsTheColoursOfMonoAndFewColourPictures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QImage mono(21, 5, QImage::Format_Mono);
    // On a Mono image setPixel takes an index into this table, not a colour, so the table has to
    // be set for 0 and 1 to mean black and white.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 21; ++x) {
            mono.setPixel(x, y, (x + y) % 3 == 0 ? 0 : 1);
        }
    }
    QImage few(9, 7, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 10),
                            qRgb(1, 2, 3)};
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Moving by 3 modulo 5 along a row goes through all five colours, so neighbours always
            // differ.
            few.setPixel(x, y, colours[(x * 3 + y) % 5]);
        }
    }
    for (const QImage &picture : {mono, few}) {
        const QString file = dir.filePath(picture.format() == QImage::Format_Mono ? "mono.gif" : "few.GIF");
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(SaveBitmapToFile(picture, file));
        QImage back;
        ASSERT_TRUE(LoadBitmapFromFile(back, file));
        // Loading yields RGB888, so the original is converted first; images of different formats
        // would not compare equal.
        EXPECT_EQ(back, picture.convertToFormat(QImage::Format_RGB888));
    }
}

TEST(ImageProcessing, GradientDitheredByEachAlgorithmForAPerson)
{
    // A picture for the reviewer: a grey gradient and under it its dithering by every algorithm.
    const int width = 384;
    const int band = 40;
    QImage gradient(width, band, QImage::Format_RGB888);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < band; ++y) {
            // Dividing by width - 1 lets the last column reach 255 exactly: 383 × 255 / 383.
            const int v = x * 255 / (width - 1);
            gradient.setPixel(x, y, qRgb(v, v, v));
        }
    }
    QStringList names;
    ListDitheringAlgorithms(names);
    QImage sheet(width + 300, band * (DitheringAlgorithmCount + 1), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, gradient);
    painter.drawText(width + 8, band / 2, "Gradient");
    for (int algorithm = 0; algorithm < DitheringAlgorithmCount; ++algorithm) {
        // DitherBitmap changes its source, so each algorithm gets its own copy of the gradient.
        QImage source = gradient.copy();
        QImage target;
        DitherBitmap(algorithm, source, target);
        // Dark on the left, light on the right, whatever the kernel.
        EXPECT_GT(BlackShare(target.copy(0, 0, 64, band)), 0.8) << algorithm;
        // The outer 64 columns run from 0 to 41 on the left and from 213 to 255 on the right,
        // about 92 and 8 percent black on average. The limits leave room for the differences
        // between kernels.
        EXPECT_LT(BlackShare(target.copy(width - 64, 0, 64, band)), 0.2) << algorithm;
        painter.drawImage(0, band * (algorithm + 1), target);
        painter.drawText(width + 8, band * (algorithm + 1) + band / 2, names[algorithm]);
    }
    // The painter has to let go of the sheet before it is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(testsupport::outputDir("console-media") + "/dithering-gradient.png"));
}
