// Programming, reading back, checking and deleting graphics against the device emulator.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.Reader.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "FiscalPrinter.GraphicCRC.Reader.h"
#include "Graphic.Utils.h"

namespace {

// A dithered 384 x 120 logo: a diagonal gradient with a dark disc.
QImage ditheredLogo()
{
    // The test reads the logo back and compares it pixel by pixel, which works only for pure black
    // and white because the device text keeps one bit per pixel. That is why the coloured picture
    // goes through dithering first.
    QImage picture(384, 120, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Both terms run from 0 to 255, so their mean stays a valid colour value: the top
            // right corner gives (255 + 0) / 2 = 127 and the bottom right one 255.
            const int v = (x * 255 / 383 + y * 255 / 119) / 2;
            const bool disc = (x - 190) * (x - 190) + (y - 60) * (y - 60) < 40 * 40;
            picture.setPixel(x, y, disc ? qRgb(v / 4, v / 3, v / 2) : qRgb(v, 255 - v, v));
        }
    QImage logo;
    Dither(TDitheringAlgorithm::daFloydAndSteinberg, false, picture, logo);
    return logo;
}

// Black pixels sit in the first column of row 0 and the last column of row 1, so a mirrored,
// swapped or shifted row changes the text. The width of 10 also leaves six padding bits in each
// row.
QImage smallImage()
{
    QImage image(10, 2, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFF);
    image.setPixel(0, 0, 0xFF000000);
    image.setPixel(9, 1, 0xFF000000);
    return image;
}

class LogoTransfer : public EmulatorLinkTest {
protected:
    bool program(const QImage &image, int index)
    {
        // The writer gets the address of the image, which has to stay alive until Execute returns;
        // here both end within the call.
        TFiscalPrinterGraphicWriter writer(&link, &image, index);
        return writer.Execute();
    }
    QImage readBack(int index)
    {
        TFiscalPrinterGraphicReader reader(&link, index);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(reader.Execute());
        return reader.LoadedBitmap();
    }
};

} // namespace

TEST_F(LogoTransfer, DitheredLogoGoesOutIn91PacketsAndReadsBackEqual)
{
    const QImage logo = ditheredLogo();
    QList<int> positions;
    int maximum = -1;
    TFiscalPrinterGraphicWriter writer(&link, &logo, 0);
    // The callback collects the progress: the minimum stays 0, the maximum is the index of the
    // last packet, and the positions end on that maximum.
    ASSERT_TRUE(writer.Execute([&](int min, int max, int pos) {
        EXPECT_EQ(min, 0);
        maximum = max;
        positions.append(pos);
    }));
    const QList<QByteArray> keys = frameKeys();
    // 384 x 120 pixels make 11520 digits, plus 8 for the header. Cut by 128 that is 90 full
    // packets and one of 8 digits, so 91.
    EXPECT_EQ(countOf(keys, "0;0;0^f"), 91);
    EXPECT_EQ(keys.size(), 92) << "the error mode and the program packets, nothing else";
    EXPECT_EQ(keys.first(), "1#e");
    EXPECT_EQ(maximum, 90);
    ASSERT_EQ(positions.size(), 92);
    EXPECT_EQ(positions.last(), 90);
    EXPECT_EQ(emu.state().graphics.value(0), BitmapToDeviceImageText(logo));

    // Without this the frames of the programming above would still be in the transcript when the
    // read requests are counted.
    emu.clearTranscript();
    QList<int> readPositions;
    TFiscalPrinterGraphicReader reader(&link, 0);
    ASSERT_TRUE(reader.Execute([&](int, int max, int pos) {
        EXPECT_EQ(max, 11528);
        readPositions.append(pos);
    }));
    EXPECT_EQ(reader.LoadedBitmap(), logo);
    // 11528 digits in answers of 256, then the answer of size 0 that ends the transfer.
    EXPECT_EQ(countOf(frameKeys(), "11;0;0^f"), 46 + 1);
    EXPECT_EQ(readPositions.last(), 11528 / 2);
}

TEST_F(LogoTransfer, ChecksumTellsWhetherProgrammed)
{
    TFiscalPrinterGraphicCRCReader crc(&link);
    ASSERT_TRUE(crc.Execute());
    // For a number that holds no graphic the checksum is 24 zeros, not an empty text; the reader
    // takes that as not programmed.
    EXPECT_EQ(crc.GraphicCRC(), QString(24, QLatin1Char('0')));
    EXPECT_FALSE(crc.GraphicIsProgrammed());

    const QImage image = smallImage();
    ASSERT_TRUE(program(image, 0));
    ASSERT_TRUE(crc.Execute());
    EXPECT_EQ(crc.GraphicCRC().size(), 24);
    EXPECT_TRUE(crc.GraphicIsProgrammed()) << crc.GraphicCRC().toStdString();

    // The same object asks for another number.
    crc.SetGraphicIndex(1);
    ASSERT_TRUE(crc.Execute());
    EXPECT_FALSE(crc.GraphicIsProgrammed());

    // A writer made without an image only deletes: the last frame is the delete packet for number
    // 0.
    TFiscalPrinterGraphicWriter remover(&link, 0);
    ASSERT_TRUE(remover.Execute());
    EXPECT_EQ(frameKeys().last(), "1;0;0^f");
    crc.SetGraphicIndex(0);
    ASSERT_TRUE(crc.Execute());
    EXPECT_FALSE(crc.GraphicIsProgrammed());

    // A negative number (footer switched off) asks nothing.
    emu.clearTranscript();
    crc.SetGraphicIndex(-1);
    EXPECT_TRUE(crc.Execute());
    // The answer of the previous query must not survive: the text is empty, not the 24 zeros read
    // just before.
    EXPECT_TRUE(crc.GraphicCRC().isEmpty());
    EXPECT_TRUE(emu.transcript().isEmpty());
}

TEST_F(LogoTransfer, Graphic300UsesTheUpperCaseCommand)
{
    const QImage image = smallImage();
    ASSERT_TRUE(program(image, 300));
    const QList<QByteArray> data = frameData();
    // The header 000A0002 is 10 x 2. Row 0 is 0 followed by nine ones and six white padding bits,
    // 7FFF; row 1 is nine ones, a 0 and the padding, FFBF. Together 16 digits, sent as total 16,
    // offset 0, size 16.
    EXPECT_EQ(data.last(), "0^F0/16/0/16/000A00027FFFFFBF\r300/");
    EXPECT_TRUE(emu.state().graphics.contains(300));
    EXPECT_EQ(readBack(300), image);

    TFiscalPrinterGraphicCRCReader crc(&link);
    crc.SetGraphicIndex(300);
    ASSERT_TRUE(crc.Execute());
    EXPECT_TRUE(crc.GraphicIsProgrammed());
    EXPECT_EQ(frameData().last(), "10^F0/0/0/0/\r300/");
}

TEST_F(LogoTransfer, AlreadyProgrammedIsDeletedAndResentOnce)
{
    const QImage first = smallImage();
    ASSERT_TRUE(program(first, 0));
    // The packets of the first image would otherwise be counted with those of the second.
    emu.clearTranscript();

    // The device refuses a programmed number with 1076.
    const QImage second = ditheredLogo();
    TFiscalPrinterGraphicWriter writer(&link, &second, 0);
    ASSERT_TRUE(writer.Execute());
    EXPECT_TRUE(writer.RemoveCurrentGraphic());
    const QList<QByteArray> keys = frameKeys();
    EXPECT_EQ(countOf(keys, "1;0;0^f"), 1);
    // One packet is refused before the delete, then all 91 go out again. The next check counts
    // from the delete onwards, so a resend that merely continued with the second packet would be
    // noticed.
    EXPECT_EQ(countOf(keys, "0;0;0^f"), 1 + 91);
    EXPECT_EQ(keys.mid(keys.indexOf("1;0;0^f")).count("0;0;0^f"), 91) << "a full resend after the delete";
    EXPECT_EQ(emu.state().graphics.value(0), BitmapToDeviceImageText(second));
}

TEST_F(LogoTransfer, SecondAlreadyProgrammedIsRaised)
{
    // The fault is set for two uses: the first send and the resend after the delete. The writer
    // may delete only once, so the second refusal has to reach the caller instead of starting
    // another round.
    emu.addFault(EmulatorFault::deviceError("0;0;0^f", 1076, 2));
    const QImage image = smallImage();
    TFiscalPrinterGraphicWriter writer(&link, &image, 0);
    try {
        writer.Execute();
        FAIL() << "no error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Grafika już zaprogramowana (1076)")));
    }
    EXPECT_EQ(countOf(frameKeys(), "1;0;0^f"), 1);
}

TEST_F(LogoTransfer, OtherDeviceErrorsAreRaised)
{
    // On the last packet of many: the status after the last packet is checked too.
    emu.addCommand(EmulatorCommand::onFrame("0;0;0", "^f", [](EmulatorExchange &x) {
        // Offset 11520 is 90 * 128, the start of the 91st and last packet, which carries the
        // remaining 8 digits.
        if (x.request.rest.startsWith("0/11528/11520/"))
            x.fail(1036);
    }));
    const QImage logo = ditheredLogo();
    TFiscalPrinterGraphicWriter writer(&link, &logo, 0);
    EXPECT_THROW(writer.Execute(), EFiscalPrinterError);
    // Only error 1076 leads to a delete; any other one leaves the graphic on the device alone.
    EXPECT_EQ(countOf(frameKeys(), "1;0;0^f"), 0);
}

TEST_F(LogoTransfer, NotProgrammedGraphicIsReported)
{
    for (int index : {0, 5}) {
        TFiscalPrinterGraphicReader reader(&link, index);
        EXPECT_THROW(reader.Execute(), EGraphicNotProgrammed) << index;
    }
}

TEST_F(LogoTransfer, TooLargeAnImageIsRefusedBeforeAnythingIsSent)
{
    // 0x10000 is 65536, one more than the four hexadecimal digits of a side can hold.
    QImage wide(0x10000, 1, QImage::Format_ARGB32);
    wide.fill(0xFF000000);
    emu.clearTranscript();
    EXPECT_THROW(TFiscalPrinterGraphicWriter(&link, &wide, 0).Execute(), EInvalidImageSize);
    // Even the error mode command stays unsent, so the size has to be checked before the first
    // exchange.
    EXPECT_TRUE(emu.transcript().isEmpty());
}

TEST_F(LogoTransfer, AnEmptyGraphicReadsAsTheEmptyImage)
{
    emu.addCommand(EmulatorCommand::onFrame("11;0;0", "^f", [](EmulatorExchange &x) {
        // A read request has the same field order as a program packet, so the third field is the
        // offset. The first request gets the 8 digits of a 0 x 0 header, the next one at offset 8
        // gets size 0, which ends the transfer.
        const int offset = x.request.rest.split('/').value(2).toInt();
        x.sendFrame(offset ? QByteArray("11;0;0^f0/8/8/0/\r") : QByteArray("11;0;0^f0/8/0/8/00000000\r"));
    }));
    TFiscalPrinterGraphicReader reader(&link, 0);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(reader.DataBuffer(), "00000000");
    EXPECT_TRUE(reader.LoadedBitmap().isNull());
}

TEST_F(LogoTransfer, BrokenReadAnswers)
{
    struct Case {
        const char *name;
        std::function<QByteArray(int offset)> answer; // the answer's text after "11;0;0^f"
        bool header;                                  // EInvalidBitmapHeader rather than EInvalidBitmapData
    } cases[] = {
        // A device that keeps sending digits past the header's 8 x 1 image (10 digits).
        {"grows past its header",
         [](int offset) {
             // The first answer brings the 8 header digits and the second 4 more, which makes 12
             // where an 8 x 1 image has 8 + 2 = 10.
             return offset ? "0/10/" + QByteArray::number(offset) + "/4/FFFF\r"
                           : QByteArray("0/10/0/8/00080001\r");
         },
         false},
        // Chunks that announce a size but bring no digits.
        {"no digits", [](int offset) { return "0/10/" + QByteArray::number(offset) + "/1/\r"; }, false},
        // After the header, rounds that bring nothing.
        {"stalls after the header",
         [](int offset) { return QByteArray(offset ? "0/10/8/1/\r" : "0/10/0/8/00080001\r"); }, false},
        {"header not hexadecimal", [](int) { return QByteArray("0/10/0/8/0008000X\r"); }, false},
        // Sizes that would carry the next offset past the largest number.
        {"sizes past the offset range", [](int) { return QByteArray("0/10/0/2147483647/0001\r"); }, false},
        {"header too short",
         [](int offset) { return offset ? QByteArray("0/7/7/0/\r") : QByteArray("0/7/0/7/0008000\r"); },
         true},
    };
    for (const Case &c : cases) {
        // The handler keeps a reference to the case, which is valid because the array outlives the
        // loop.
        emu.addCommand(EmulatorCommand::onFrame("11;0;0", "^f", [&c](EmulatorExchange &x) {
            x.sendFrame("11;0;0^f" + c.answer(x.request.rest.split('/').value(2).toInt()));
        }));
        TFiscalPrinterGraphicReader reader(&link, 0);
        // EXPECT_THROW needs the exception type at compile time, so the case can only choose
        // between two calls.
        if (c.header)
            EXPECT_THROW(reader.Execute(), EInvalidBitmapHeader) << c.name;
        else
            EXPECT_THROW(reader.Execute(), EInvalidBitmapData) << c.name;
        // The bound shows that the reader gives up by itself: a device that never sends the
        // closing size 0 must not keep it asking forever. Clearing the transcript afterwards makes
        // the count start anew for each case.
        EXPECT_LE(countOf(frameKeys(), "11;0;0^f"), 11) << c.name;
        emu.clearTranscript();
    }
}
