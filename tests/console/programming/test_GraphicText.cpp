// The graphic text and the packets of both graphic command sets, the read of a graphic chunk by chunk, the
// graphic header's blocks and the list of programmed numbers, as plain functions.
#include "GraphicText.h"
#include "ProgrammingTestSupport.h"
#include "SeqUtils.h"

#include <gtest/gtest.h>

using namespace console;
using namespace Qt::Literals::StringLiterals;

namespace {

// A 1-bit picture of that size, all black.
QImage GraphicTextBlack(int Width, int Height)
{
    QImage picture = WhiteGraphic(Width, Height);
    // Pixel value 0 is black and 1 is white, the same values the pattern helper below writes for
    // '#' and for other characters.
    picture.fill(0);
    return picture;
}

// A black-and-white picture with the pixels of the pattern ('#' black), rows of equal length.
QImage GraphicTextPattern(std::initializer_list<const char *> Rows)
{
    // The first row sets the width for all rows, so the list needs at least one row and no later
    // row may be shorter than the first.
    const int width = int(strlen(*Rows.begin()));
    QImage picture = WhiteGraphic(width, int(Rows.size()));
    int y = 0;
    for (const char *row : Rows) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, row[x] == '#' ? 0 : 1);
        ++y;
    }
    return picture;
}

// A picture whose graphic text has exactly Length characters: 8 + 2 x height x bytes a row.
QImage GraphicTextOfLength(int Length)
{
    // The 8 is the header, four hex digits each for width and height, and a byte takes two digits.
    // Length 256 gives (256 - 8) / 4 = 62 rows and 300 gives 73. Length - 8 must divide by 4, or
    // the text comes out shorter than asked.
    const int rowBytes = 2, height = (Length - 8) / (2 * rowBytes);
    return GraphicTextBlack(8 * rowBytes, height);
}

// In order: the largest graphic number, the largest width and the largest height. The messages
// expected in ChecksStopTheRunWithTheirMessages quote the same three values.
const TGraphicLimits GraphicTextLimits{1023, 576, 256};

} // namespace

TEST(GraphicTextCodec, EncodesRowsWithTheirPaddingBitsWhite)
{
    // 10 pixels are 000A and one row is 0001. The ten black bits fill 00 and the top two bits of
    // the second byte, and its six padding bits stay 1, which gives 3F.
    EXPECT_EQ(GraphicText(GraphicTextBlack(10, 1)), "000A0001003F");
    // The first row's bits are 01010101 and 00, then six padding ones: 55 3F. The white row is
    // FFFF, and a single black pixel at the left makes 7FFF.
    EXPECT_EQ(GraphicText(GraphicTextPattern({"#.#.#.#.##", "..........", "#........."})),
              "000A0003553FFFFF7FFF");
    EXPECT_TRUE(GraphicText(QImage()).isEmpty());
}

TEST(GraphicTextCodec, ADeviceWidePictureGoesInChunksOf128)
{
    // 576 pixels are 72 bytes a row, so 255 rows make 18360 bytes, or 36720 digits, and the header
    // brings the text to 36728.
    const QByteArray text = GraphicText(GraphicTextBlack(576, 255));
    EXPECT_EQ(text.size(), 36728);
    const TPackets packets = GraphicProgramPackets(TGraphicCommandSet::First, "5", 0, text);
    ASSERT_EQ(packets.size(), 287u);
    // 286 full chunks cover 286 x 128 = 36608 characters, which is the offset of the last packet,
    // and 120 are left for it.
    EXPECT_TRUE(packets.back().startsWith("0;0;5^f0/36728/36608/120/"))
        << packets.back().left(40).constData();
    QByteArray joined;
    for (const QByteArray &chunk : GraphicChunks(text))
        joined += chunk;
    EXPECT_EQ(joined, text);
    // A length that is an exact multiple of 128 must not leave an empty chunk at the end.
    const QList<QByteArray> two = GraphicChunks(GraphicText(GraphicTextOfLength(256)));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].size(), 128);
    EXPECT_EQ(two[1].size(), 128);
}

TEST(GraphicTextCodec, DecodesWhatItEncodesAndFillsWhiteWhereTheTextEnds)
{
    // Eleven pixels leave five padding bits in each row's second byte, so the round trip covers
    // rows that don't end on a byte. Comparing the texts checks size, pixels and padding at once.
    const QImage pattern = GraphicTextPattern({"#..#.##...#", ".##.#..###.", "###########"});
    EXPECT_EQ(GraphicText(DecodeGraphicText(GraphicText(pattern))), GraphicText(pattern));

    // 0010 by 0002 is 16 x 2 pixels, four bytes, but the text holds just one of them. The other
    // three come out as FF.
    const QImage shortData = DecodeGraphicText("0010000200");
    ASSERT_EQ(shortData.size(), QSize(16, 2));
    EXPECT_EQ(GraphicText(shortData), "0010000200FFFFFF");
    EXPECT_TRUE(DecodeGraphicText("00000000" + QByteArray(40, '0')).isNull());

    // Seven characters are one short of the header, and an empty text fails the same way. The next
    // check has a whole header but a character that is no hex digit in the data, which is a
    // different exception.
    EXPECT_THROW(DecodeGraphicText("000A000"), EInvalidBitmapHeader);
    EXPECT_THROW(DecodeGraphicText(""), EInvalidBitmapHeader);
    EXPECT_THROW(DecodeGraphicText("00080001G0"), EInvalidBitmapData);
    EXPECT_THROW(DecodeGraphicText("0008000X00"), Exception); // the header's conversion error
    // A side beyond the largest graphic of any model is a broken header, allocating nothing.
    EXPECT_EQ(LargestDeviceGraphic(), QSize(576, 256));
    // FFFF would be 65535 pixels a side. The next two are one past a limit on a single side: 0241
    // is 577 wide and 0101 is 257 high.
    EXPECT_THROW(DecodeGraphicText("FFFFFFFF"), EInvalidBitmapHeader);
    EXPECT_THROW(DecodeGraphicText("02410001FF"), EInvalidBitmapHeader);
    EXPECT_THROW(DecodeGraphicText("00010101FF"), EInvalidBitmapHeader);
    // 0240 by 0100 is 576 x 256, exactly the limit, and is accepted even with no pixel data behind
    // the header.
    EXPECT_EQ(DecodeGraphicText("02400100").size(), QSize(576, 256));
}

TEST(GraphicTextCodec, TheNegativeInvertsEveryPixelAndClearsThePadding)
{
    const QImage inverted = InvertedGraphic(GraphicTextPattern({"#.........", "##########"}));
    // Ten pixels use the top two bits of the second byte, so the mask 3F picks out its six padding
    // bits. A plain inversion of whole bytes would not control what these hold.
    EXPECT_EQ(inverted.constScanLine(0)[1] & 0x3F, 0);
    // The picture's padding is 0 here, yet the text writes it as ones, so both texts can be equal.
    EXPECT_EQ(GraphicText(inverted), GraphicText(GraphicTextPattern({".#########", ".........."})));
}

TEST(GraphicTextPackets, EachOperationOfBothSets)
{
    const QImage small = GraphicTextBlack(8, 1); // "0008000100"
    // The date shows up only in the report packet, with a two-digit year: 1;25;05;07#r.
    const QDate may7(2025, 5, 7);
    // Built is computed while the table is being filled, so an exception from a builder ends the
    // test before the loop can name the case.
    struct Case {
        const char *Name;
        TPackets Built;
        TPackets Expected;
    };
    // After the mark come position, total length, offset, chunk size and data. The first set's
    // operations 0 to 3 become commands 0, 1, 2 and 4. In the second set 0 is report, delete and
    // program, 1 is delete and program, 2 is program and 5 is delete. There a number up to 255
    // stands before a small ^f, while 256 moves behind the data and the mark becomes ^F. The first
    // set asks for 128 characters in a read, the second for 0.
    const Case cases[] = {
        {"first: program 5",
         PrintoutGraphicSendPackets(0, "5", 0, small, GraphicTextLimits),
         {"0;0;5^f0/10/0/10/0008000100\r"}},
        {"first: program 5 at the right",
         PrintoutGraphicSendPackets(0, "5", 2, small, GraphicTextLimits),
         {"0;0;5^f2/10/0/10/0008000100\r"}},
        {"first: delete 5",
         PrintoutGraphicSendPackets(1, "5", 0, small, GraphicTextLimits),
         {"1;0;5^f0/0/0/0/\r"}},
        {"first: show 5",
         PrintoutGraphicSendPackets(2, "5", 0, small, GraphicTextLimits),
         {"2;0;5^f0/0/0/0/\r"}},
        {"first: hide 5 sends 4",
         PrintoutGraphicSendPackets(3, "5", 0, small, GraphicTextLimits),
         {"4;0;5^f0/0/0/0/\r"}},
        {"first: checksum of 5",
         {GraphicChecksumRequest(TGraphicCommandSet::First, "5")},
         {"10;0;5^f0/0/0/0/\r"}},
        {"first: read 5 from 0 and from 256",
         {GraphicReadRequest(TGraphicCommandSet::First, "5", 0),
          GraphicReadRequest(TGraphicCommandSet::First, "5", 256)},
         {"11;0;5^f0/0/0/128/\r", "11;0;5^f0/0/256/128/\r"}},
        {"first: 256 stays among the parameters",
         PrintoutGraphicSendPackets(1, "256", 0, small, GraphicTextLimits),
         {"1;0;256^f0/0/0/0/\r"}},
        {"second: delete 255 and 256",
         {GraphicSendPackets(5, "255", {}, GraphicTextLimits, may7)[0],
          GraphicSendPackets(5, "256", {}, GraphicTextLimits, may7)[0]},
         {"1;0;255^f0/0/0/0/\r", "1^F0/0/0/0/\r256/"}},
        {"second: program 255",
         GraphicSendPackets(2, "255", small, GraphicTextLimits, may7),
         {"0;0;255^f0/10/0/10/0008000100\r"}},
        {"second: program 256",
         GraphicSendPackets(2, "256", small, GraphicTextLimits, may7),
         {"0^F0/10/0/10/0008000100\r256/"}},
        {"second: delete and program 256",
         GraphicSendPackets(1, "256", small, GraphicTextLimits, may7),
         {"1^F0/0/0/0/\r256/", "0^F0/10/0/10/0008000100\r256/"}},
        {"second: report, delete, program 7",
         GraphicSendPackets(0, "7", small, GraphicTextLimits, may7),
         {"1;25;05;07#r", "1;0;7^f0/0/0/0/\r", "0;0;7^f0/10/0/10/0008000100\r"}},
        {"second: read and checksum of 255 and 256",
         {GraphicReadRequest(TGraphicCommandSet::Second, "255", 128),
          GraphicReadRequest(TGraphicCommandSet::Second, "256", 128),
          GraphicChecksumRequest(TGraphicCommandSet::Second, "255"),
          GraphicChecksumRequest(TGraphicCommandSet::Second, "256")},
         {"11;0;255^f0/0/128/0/\r", "11^F0/0/128/0/\r256/", "10;0;255^f0/0/0/0/\r", "10^F0/0/0/0/\r256/"}},
    };
    // Whole packet lists are compared, so a missing, extra or misplaced packet fails as well as a
    // wrong byte.
    for (const Case &c : cases)
        EXPECT_EQ(c.Built, c.Expected) << c.Name;
}

TEST(GraphicTextPackets, ReportDeleteAndProgramOf300Characters)
{
    // 300 characters split into 128, 128 and 44, and with the report and the delete in front that
    // makes five packets.
    const TPackets packets =
        GraphicSendPackets(0, "12", GraphicTextOfLength(300), GraphicTextLimits, QDate(2026, 12, 17));
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0], "1;26;12;17#r");
    EXPECT_EQ(packets[1], "1;0;12^f0/0/0/0/\r");
    const char *heads[] = {"0;0;12^f0/300/0/128/", "0;0;12^f0/300/128/128/", "0;0;12^f0/300/256/44/"};
    const int lengths[] = {128, 128, 44};
    for (int i = 0; i < 3; ++i) {
        // The first two packets are the report and the delete, so chunk i is packet 2 + i.
        const QByteArray &p = packets[2 + i];
        EXPECT_TRUE(p.startsWith(heads[i])) << p.constData();
        // The 1 is the carriage return that closes the data.
        EXPECT_EQ(p.size(), qsizetype(strlen(heads[i])) + lengths[i] + 1);
    }
}

TEST(GraphicTextPackets, ChecksStopTheRunWithTheirMessages)
{
    const QImage fits = GraphicTextBlack(8, 1);
    // This picture is within both size limits, so just the colour check can stop it.
    QImage grey(8, 1, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    struct Case {
        QByteArray Index;
        QImage Picture;
        QString Message;
    };
    // Each case breaks one rule and keeps the rest valid: the bad numbers come with a fitting
    // picture, and the bad pictures with number 3. The values 1024, 577 and 257 are one past their
    // limits.
    const Case cases[] = {
        {"x", fits, u"Numer grafiki musi być liczbą całkowitą."_s},
        {"", fits, u"Numer grafiki musi być liczbą całkowitą."_s},
        {"-1", fits, u"Numer grafiki nie może być ujemny."_s},
        {"1024", fits, u"Numer grafiki nie może być większy niż 1023."_s},
        {"3", QImage(), u"Przed operacjami z grafiką należy wcześniej wczytać ją z pliku."_s},
        {"3", GraphicTextBlack(577, 1), u"Szerokość grafiki nie może być większa niż 576."_s},
        {"3", GraphicTextBlack(8, 257), u"Wysokość grafiki nie może być większa niż 256."_s},
        {"3", grey, u"Grafika musi być czarno-biała. Kolory i odcienie szarości nie są dozwolone."_s},
    };
    for (const Case &c : cases)
        for (int set = 0; set < 2; ++set) {
            // Operation 0 programs the graphic in both sets, so it needs a valid number and a
            // valid picture in each of them.
            try {
                if (set == 0)
                    PrintoutGraphicSendPackets(0, c.Index, 0, c.Picture, GraphicTextLimits);
                else
                    GraphicSendPackets(0, c.Index, c.Picture, GraphicTextLimits, QDate(2025, 5, 7));
                // Reached when the builder returned normally, which would mean that the bad input
                // had become packets.
                ADD_FAILURE() << "no check stopped " << c.Index.constData() << " in set " << set;
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), c.Message) << c.Index.constData();
            }
        }
    // 1023 is the largest number still allowed. Operation 2 sends no report, so the null date does
    // no harm.
    EXPECT_EQ(GraphicSendPackets(2, "1023", fits, GraphicTextLimits, QDate()).size(), 1u);
    // A delete carries no picture, so a null one must not stop it, unlike in the programming case
    // above.
    EXPECT_EQ(PrintoutGraphicSendPackets(1, "1023", 0, QImage(), GraphicTextLimits).size(), 1u);
}

TEST(GraphicTextRead, TheReadEndsAtAnEmptyChunkOrBeyondTwiceTheTotal)
{
    // A whole graphic: the chunks, then an empty one.
    TGraphicRead whole;
    // The chunks bring 8 and 4 characters of a total of 12. Reaching the total doesn't end the
    // read; the empty answer at offset 12 does.
    for (const QByteArray &answer :
         {QByteArray("11;0;5^f0/12/0/8/000A0001\r"), QByteArray("11;0;5^f0/12/8/4/003F\r"),
          QByteArray("11;0;5^f0/12/12/0/\r")}) {
        EXPECT_FALSE(whole.Done);
        TakeGraphicAnswer(whole, SplitGraphicAnswer(progtest::Framed(answer)));
    }
    EXPECT_TRUE(whole.Done);
    EXPECT_EQ(whole.Received, "000A0001003F");

    // An unprogrammed graphic is answered alike at every offset: two answers, then a zero-sized picture.
    TGraphicRead unprogrammed;
    // The answer claims a total of 12 but carries 24 zeros, and the offset stays 0 whatever was
    // asked, so no empty chunk would ever end this read.
    const QByteArray blank = progtest::Framed("10;0;0^f0/12/0/24/" + QByteArray(24, '0') + '\r');
    TakeGraphicAnswer(unprogrammed, SplitGraphicAnswer(blank));
    // 24 received characters are exactly twice the total, not beyond it. The second answer makes
    // 48, which passes the limit and ends the read.
    EXPECT_FALSE(unprogrammed.Done);
    TakeGraphicAnswer(unprogrammed, SplitGraphicAnswer(blank));
    EXPECT_TRUE(unprogrammed.Done);
    EXPECT_TRUE(DecodeGraphicText(unprogrammed.Received).isNull());

    // A total in bytes: the whole text is still read.
    TGraphicRead bytes;
    // Twelve characters against a total of 6 are again exactly twice the total, so the read has to
    // stay open.
    TakeGraphicAnswer(bytes, SplitGraphicAnswer("^f0/6/0/12/000A0001003F\r"));
    EXPECT_FALSE(bytes.Done);

    // "^F" when there is no "^f"; neither: nothing, the read ends on an empty text.
    EXPECT_EQ(SplitGraphicAnswer("11^F0/12/4/2/AB\r256/").Offset, 4);
    TGraphicRead none;
    // With no mark in the answer the chunk is empty, and an empty chunk ends the read at once.
    TakeGraphicAnswer(none, SplitGraphicAnswer(progtest::Framed("#X")));
    EXPECT_TRUE(none.Done);
    // An empty text lacks the header, so decoding throws here, whereas the zeros of an
    // unprogrammed graphic give a null picture.
    EXPECT_THROW(DecodeGraphicText(none.Received), EInvalidBitmapHeader);
}

TEST(GraphicTextHeader, BlocksKeepTheBufferBetweenThem)
{
    QByteArray file;
    // Steps of 7 modulo 256 repeat only after 256 bytes, so data shifted by less than that can't
    // match by accident.
    for (int i = 0; i < 300; ++i)
        file += char(i * 7 + 1);
    const TPackets packets = GraphicHeaderPackets(file, 2);
    ASSERT_EQ(packets.size(), 3u);
    // The second number is the total and the third the position after the block, so it runs 128,
    // 256, 300 and not from 0 as a graphic's offset does.
    const char *heads[] = {"0^f2/300/128/128/", "0^f2/300/256/128/", "0^f2/300/300/44/"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(packets[i].startsWith(heads[i])) << packets[i].left(30).constData();
        ASSERT_TRUE(packets[i].endsWith('\r'));
        // Each packet carries the whole 128-byte buffer as 256 hex digits, even the last one,
        // whose block has just 44 bytes.
        EXPECT_EQ(packets[i].size(), qsizetype(strlen(heads[i])) + 256 + 1);
    }
    const QByteArray third = HexDigitsToStr(packets[2].mid(strlen(heads[2]), 256));
    EXPECT_EQ(third.left(44), file.mid(256));
    // The second block filled the buffer with bytes 128 to 255. The third overwrites the first 44,
    // so the rest is still the file from 128 + 44 = 172 on, 84 bytes.
    EXPECT_EQ(third.mid(44), file.mid(172, 84));

    // A file shorter than one block shows what the buffer holds at the start: 100 bytes of the
    // file and then 28 zeros.
    const TPackets small = GraphicHeaderPackets(file.left(100), 0);
    ASSERT_EQ(small.size(), 1u);
    const QByteArray buffer = HexDigitsToStr(small[0].mid(strlen("0^f0/100/100/100/"), 256));
    EXPECT_EQ(buffer, file.left(100) + QByteArray(28, '\0'));
    // An empty file gives no packet at all, not one with an empty block.
    EXPECT_TRUE(GraphicHeaderPackets({}, 0).empty());
}

TEST(GraphicTextHeader, ProgrammedNumbersOneALine)
{
    const QStringList expected{"0", "3", "7"};
    // The last number counts with or without its closing slash, and the slash adds no empty entry.
    // A bare mark gives an empty list.
    EXPECT_EQ(ProgrammedGraphicIndexes(progtest::Framed("?F0/3/7/")), expected);
    EXPECT_EQ(ProgrammedGraphicIndexes(progtest::Framed("?F0/3/7")), expected);
    EXPECT_TRUE(ProgrammedGraphicIndexes(progtest::Framed("?F")).isEmpty());
}
