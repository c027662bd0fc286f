// The device image text both ways and the graphic packets, without a device.
#include "FiscalPrinter.Graphic.Reader.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.Graphic.h"
#include "Graphic.Utils.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QImage imageOf(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

} // namespace

TEST(LogoImageText, PixelsToBits)
{
    QImage alternating = imageOf(8, 1, 0xFFFFFFFF);
    for (int x = 0; x < 8; x += 2)
        alternating.setPixel(x, 0, 0xFF000000);
    QImage tenByTwo = imageOf(10, 2, 0xFF000000);
    for (int x = 0; x < 10; ++x)
        tenByTwo.setPixel(x, 1, 0xFFFFFFFF);
    tenByTwo.setPixel(9, 0, 0xFFFFFFFF);

    struct Case {
        const char *name;
        QImage image;
        QByteArray text;
    } cases[] = {
        // The six bits after the last pixel of a 10-pixel row are white.
        {"black row of 10", imageOf(10, 1, 0xFF000000), "000A0001003F"},
        {"10 x 2", tenByTwo, "000A0002007FFFFF"},
        {"grey 191 is black", imageOf(1, 1, qRgb(191, 191, 191)), "000100017F"},
        {"grey 192 is white", imageOf(1, 1, qRgb(192, 192, 192)), "00010001FF"},
        {"pure red (grey 54) is black", imageOf(1, 1, qRgb(255, 0, 0)), "000100017F"},
        {"green weighs most", imageOf(1, 1, qRgb(0, 255, 255)), "00010001FF"},
        {"transparent white is white", imageOf(1, 1, qRgba(255, 255, 255, 0)), "00010001FF"},
        {"leftmost pixel is bit 7", alternating, "0008000155"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BitmapToDeviceImageText(c.image), c.text) << c.name;
    EXPECT_EQ(BitmapToDeviceImageText(QImage()), QByteArray());
}

TEST(LogoImageText, LogoIsCutIntoChunksOf128Digits)
{
    const QByteArray text = BitmapToDeviceImageText(imageOf(384, 120, 0xFF000000));
    ASSERT_EQ(text.size(), 8 + 11520);
    EXPECT_TRUE(text.startsWith("01800078"));
    EXPECT_EQ(DeviceImageTextLength(384, 120), text.size());

    const QList<QByteArray> packets = GetGraphicProgramPackets(0, text);
    ASSERT_EQ(packets.size(), 91);
    EXPECT_EQ(packets[0], "0;0;0^f0/11528/0/128/01800078" + QByteArray(120, '0') + '\r');
    EXPECT_EQ(packets[1], "0;0;0^f0/11528/128/128/" + QByteArray(128, '0') + '\r');
    EXPECT_EQ(packets[90], "0;0;0^f0/11528/11520/8/00000000\r");
    QByteArray joined;
    for (const QByteArray &p : packets)
        joined += p.mid(p.lastIndexOf('/') + 1).chopped(1);
    EXPECT_EQ(joined, text);

    // From 256 on the number follows the CR.
    EXPECT_EQ(GetGraphicProgramPackets(300, "000A0001003F"),
              QList<QByteArray>{"0^F0/12/0/12/000A0001003F\r300/"});
}

TEST(LogoImageText, PacketLayouts)
{
    struct Case {
        QByteArray packet;
        QByteArray expected;
    } cases[] = {
        {GetGraphicDeletePacket(0), "1;0;0^f0/0/0/0/\r"},
        {GetGraphicDeletePacket(255), "1;0;255^f0/0/0/0/\r"},
        {GetGraphicDeletePacket(256), "1^F0/0/0/0/\r256/"},
        {GetGraphicChecksumPacket(1), "10;0;1^f0/0/0/0/\r"},
        {GetGraphicChecksumPacket(300), "10^F0/0/0/0/\r300/"},
        {GetGraphicReadPacket(0, 256), "11;0;0^f0/0/256/0/\r"},
        {GetGraphicReadPacket(300, 0), "11^F0/0/0/0/\r300/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.packet, c.expected);
}

TEST(LogoImageText, BitmapComesBackFromItsText)
{
    // A width that is not a multiple of 8, with random black and white pixels.
    QImage image(13, 5, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.bounded(2) ? 0xFFFFFFFF : 0xFF000000);
    const QByteArray text = BitmapToDeviceImageText(image);
    EXPECT_EQ(text.size(), DeviceImageTextLength(13, 5));
    EXPECT_EQ(DeviceImageTextToBitmap(text), image);
    // Lower-case digits read as well.
    EXPECT_EQ(DeviceImageTextToBitmap(text.toLower()), image);
}

// Four hexadecimal digits hold at most 65535: a wider or taller image would get a cut header that disagrees
// with its rows.
TEST(LogoImageText, SidesAboveFourDigitsAreRefused)
{
    EXPECT_TRUE(BitmapToDeviceImageText(imageOf(0xFFFF, 1, 0xFF000000)).startsWith("FFFF0001"));
    for (const QSize size : {QSize(0x10000, 1), QSize(1, 0x10000)}) {
        try {
            BitmapToDeviceImageText(imageOf(size.width(), size.height(), 0xFF000000));
            ADD_FAILURE() << "no exception for " << size.width() << " x " << size.height();
        } catch (const EInvalidImageSize &e) {
            EXPECT_TRUE(
                e.Message().contains(QString::number(size.width()) + " x " + QString::number(size.height())))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("65535"));
        }
    }
}

TEST(LogoImageText, BrokenTexts)
{
    EXPECT_THROW(DeviceImageTextToBitmap("0008000"), EInvalidBitmapHeader);
    EXPECT_THROW(DeviceImageTextToBitmap(""), EInvalidBitmapHeader);
    EXPECT_THROW(DeviceImageTextToBitmap("000G000155"), EInvalidBitmapData);
    EXPECT_THROW(DeviceImageTextToBitmap("000800015X"), EInvalidBitmapData);
    // The header of the empty image gives the empty image, also with rows of no pixels.
    EXPECT_TRUE(DeviceImageTextToBitmap("00000000").isNull());
    EXPECT_TRUE(DeviceImageTextToBitmap("00100000").isNull());
    // A header no image can be made of.
    EXPECT_THROW(DeviceImageTextToBitmap("FFFFFFFF"), EInvalidBitmapData);
    EXPECT_THROW(DeviceImageTextToBitmap("10001001"), EInvalidBitmapData);
    EXPECT_EQ(DeviceImageTextToBitmap("10001000").size(), QSize(4096, 4096));

    // A text that ends early leaves the rest of the image as a new image has it (transparent).
    const QImage shortImage = DeviceImageTextToBitmap("0008000255F");
    ASSERT_EQ(shortImage.size(), QSize(8, 2));
    EXPECT_EQ(shortImage.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(shortImage.pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(shortImage.pixel(0, 1), 0u);
}
