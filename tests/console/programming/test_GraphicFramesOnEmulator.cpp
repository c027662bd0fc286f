// Both printout-graphics frames, the graphic header and the list of programmed numbers on the device
// emulator over TCP and a pseudo-terminal: graphics programmed from a picture file read back equal, an
// unprogrammed graphic and a device that announces byte totals or never ends its read, a refused daily
// report that must keep the old graphic.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameDeviceDetector.h"
#include "FrameGraphic.h"
#include "FrameGraphicHeader.h"
#include "FrameProgrammedGraphicIndexes.h"
#include "GraphicText.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace console;
using namespace Qt::Literals::StringLiterals;

namespace {

// A photo-like picture: a colour gradient with a dark disc, saved where the frames can load it.
QString GraphicFramesPhoto(const QTemporaryDir &Dir, int Width, int Height)
{
    QImage photo(Width, Height, QImage::Format_RGB32);
    // Multiplying before dividing keeps the gradient in whole numbers: at x = 450 of 900, 255 *
    // 450 / 900 gives 127, while x / Width alone would be 0 throughout.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            photo.setPixel(x, y, qRgb(255 * x / Width, 255 * y / Height, 128));
    QPainter p(&photo);
    p.setBrush(QColor(30, 30, 60));
    p.drawEllipse(QRect(Width / 4, Height / 4, Width / 2, Height / 2));
    p.end();
    const QString name = Dir.filePath(u"photo.png"_s);
    photo.save(name);
    return name;
}

// Chooses the first model of the detector's list with that many graphics.
void GraphicFramesChooseDevice(TDeviceDetectorFrame &Detector, int GraphicCount)
{
    // The width is not compared here, yet the tests below count on the first model with 1024
    // graphics being 576 dots wide.
    for (int i = 0; i < Detector.Devices.size(); ++i)
        if (Detector.Devices[i].GraphicCount == GraphicCount) {
            Detector.DeviceType->setCurrentIndex(i);
            Detector.DeviceTypeChange();
            return;
        }
    FAIL() << "no model with " << GraphicCount << " graphics";
}

// The graphic the emulator holds under that number once it is the expected one (a send reads no answer, so
// the device may still be taking the packets); what it holds after 10 s otherwise.
QByteArray GraphicFramesWaitFor(DeviceEmulator &Emu,
                                const std::function<QByteArray(const EmulatorState &)> &Value,
                                const QByteArray &Expected)
{
    QElapsedTimer waited;
    waited.start();
    QByteArray kept;
    // The emulator can be idle simply because the packets have not arrived yet, so waiting for
    // idle once is not enough and the value is polled. The body runs at least once, and the last
    // value seen is returned on a timeout, which lets the caller's comparison show what was there.
    do {
        Emu.waitForIdle();
        kept = Value(Emu.state());
        if (kept == Expected)
            break;
        QThread::msleep(2);
    } while (waited.elapsed() < 10000);
    return kept;
}

// Waits for one numbered graphic. A number that holds nothing reads as an empty array, so a wrong
// result can also be empty.
QByteArray GraphicFramesKept(DeviceEmulator &Emu, int Index, const QByteArray &Expected)
{
    return GraphicFramesWaitFor(
        Emu, [Index](const EmulatorState &S) { return S.graphics.value(Index); }, Expected);
}

// Waits in the same way for the graphic header. An empty Expected makes it wait until the header
// has been deleted.
QByteArray GraphicFramesHeader(DeviceEmulator &Emu, const QByteArray &Expected)
{
    return GraphicFramesWaitFor(
        Emu, [](const EmulatorState &S) { return S.values.value("graphics.header"); }, Expected);
}

// Counts the requests that start with Prefix since the transcript was last cleared. It waits for
// idle first so that packets still on their way are included; callers clear the transcript when
// earlier traffic would be counted too.
int GraphicFramesRequests(DeviceEmulator &Emu, const QByteArray &Prefix)
{
    Emu.waitForIdle();
    int n = 0;
    for (const QByteArray &key : Emu.requestKeys())
        n += key.startsWith(Prefix) ? 1 : 0;
    return n;
}

// Runs the graphics frames on a link chosen by the parameter, true for TCP and false for the
// pseudo-terminal. The helpers work through the frame's controls, so the frame's own change
// handlers run, including the one that loads a picture. Emu has to stay declared before On, which
// is built from it and must be destroyed first.
class GraphicFramesOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }

    // Creates a frame with the link attached and the model already chosen, because a picture named
    // afterwards is fitted to that model. The test owns the frame as a local, so it is gone before
    // the fixture's link and emulator.
    template <class Frame> std::unique_ptr<Frame> Make()
    {
        auto frame = std::make_unique<Frame>();
        frame->SetCommunicationObject(On.Link.get());
        GraphicFramesChooseDevice(*frame->DeviceDetector(), 1024);
        return frame;
    }
    // Name has to belong to a line edit, as the result of the cast is used at once. Setting
    // GraphicFile this way loads the picture.
    static void Set(TSpecFrameCore &Frame, const QString &Name, const QString &Text)
    {
        qobject_cast<QLineEdit *>(Frame.Control(Name))->setText(Text);
    }
    static void Pick(TSpecFrameCore &Frame, const QString &Name, int Index)
    {
        qobject_cast<QComboBox *>(Frame.Control(Name))->setCurrentIndex(Index);
    }
    // The picture in its text form, the same form in which the emulator keeps a graphic, so the
    // two can be compared directly.
    QByteArray Shown(TSpecFrameCore &Frame) const { return GraphicText(Frame.State()[u"Image"_s].Picture); }

    TScriptedMessageBoxes Boxes;
    QTemporaryDir Dir;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

} // namespace

TEST_P(GraphicFramesOnEmulator, GraphicsProgrammedFromAPhotoReadBackEqual)
{
    auto frame = Make<TGraphicFrame>();
    // 900 x 300 shrinks by 576 / 900 = 0.64 to 576 x 192.
    Set(*frame, u"GraphicFile"_s, GraphicFramesPhoto(Dir, 900, 300));
    const QImage shown = frame->State()[u"Image"_s].Picture;
    ASSERT_EQ(shown.size(), QSize(576, 192)); // fitted to the device, proportions kept
    ASSERT_EQ(shown.depth(), 1);

    QMap<QByteArray, QByteArray> checksums;
    for (const QByteArray &index : {QByteArray("5"), QByteArray("300")}) {
        // Operation 1 programs the picture, 4 fetches its checksum into Info, and 3, used further
        // down, reads the graphic back.
        Pick(*frame, u"Operation"_s, 1);
        Set(*frame, u"Index"_s, QString::fromLatin1(index));
        frame->ExecuteSend();
        // The send does not wait for the device, so the graphic must have arrived before its
        // checksum is asked for. The assertion stops the test here if it never does.
        ASSERT_EQ(GraphicFramesKept(Emu, index.toInt(), GraphicText(shown)), GraphicText(shown))
            << index.constData();

        Pick(*frame, u"Operation"_s, 4);
        frame->ExecuteRead();
        const QList<QByteArray> info = frame->State()[u"Info"_s].Lines;
        ASSERT_EQ(info.size(), 1);
        EXPECT_EQ(info[0].size(), 24);
        EXPECT_NE(info[0], QByteArray(24, '0'));
        checksums[index] = info[0];
    }
    // The same picture sits under both numbers, so equal checksums show that the number itself
    // does not enter into them.
    EXPECT_EQ(checksums["5"], checksums["300"]);

    // Read back into a frame that holds nothing: the preview shows the graphic programmed.
    auto reader = Make<TGraphicFrame>();
    for (const char *index : {"5", "300"}) {
        Pick(*reader, u"Operation"_s, 3);
        Set(*reader, u"Index"_s, QString::fromLatin1(index));
        reader->ExecuteRead();
        EXPECT_EQ(Shown(*reader), GraphicText(shown)) << index;
    }
    Emu.waitForIdle();
    EXPECT_GT(GraphicFramesRequests(Emu, "11^F"), 1); // 300 went with the second set's identifier
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

// The picture a frame programs is the one its file field names: a 1200 x 2 separator on a 576-dot device fits
// to 576 x 1 (its height once truncated to 0 left the previous picture in place), and a file that loads no
// picture empties the picture, so the run stops with "load it first" and the device keeps its graphic.
TEST_P(GraphicFramesOnEmulator, TheProgrammedPictureIsTheOneTheFileNames)
{
    auto frame = Make<TGraphicFrame>();
    Set(*frame, u"GraphicFile"_s, GraphicFramesPhoto(Dir, 300, 100));
    const QByteArray photo = Shown(*frame);
    QImage line(1200, 2, QImage::Format_RGB32);
    line.fill(Qt::black);
    const QString lineFile = Dir.filePath(u"line.png"_s);
    ASSERT_TRUE(line.save(lineFile));
    Set(*frame, u"GraphicFile"_s, lineFile);
    const QImage shown = frame->State()[u"Image"_s].Picture;
    // 2 rows times 576 / 1200 make 0.96 of a row, which has to end up as one row and not as none.
    ASSERT_EQ(shown.size(), QSize(576, 1));
    Pick(*frame, u"Operation"_s, 1);
    Set(*frame, u"Index"_s, u"5"_s);
    frame->ExecuteSend();
    EXPECT_EQ(GraphicFramesKept(Emu, 5, GraphicText(shown)), GraphicText(shown));
    EXPECT_NE(GraphicText(shown), photo);

    const QString broken = Dir.filePath(u"broken.png"_s);
    {
        // The inner block closes the file, and so writes out its text, before the frame tries to
        // load it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture");
    }
    // A path that does not exist leaves the preview as it was, as the preview tests check. This
    // file exists but holds no picture, and that empties the preview.
    Set(*frame, u"GraphicFile"_s, broken);
    EXPECT_TRUE(frame->State()[u"Image"_s].Picture.isNull()) << "the earlier picture is not kept";
    // Number 6 has not been programmed before, so an empty graphic at the end proves that nothing
    // was sent for it.
    Set(*frame, u"Index"_s, u"6"_s);
    Emu.clearTranscript();
    try {
        frame->ExecuteSend();
        ADD_FAILURE() << "programmed";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  u"Przed operacjami z grafiką należy wcześniej wczytać ją z pliku."_s);
    }
    Emu.waitForIdle();
    // The transcript was cleared just before the send, so a request containing ^F could come only
    // from the refused run. Other requests are allowed.
    for (const QByteArray &key : Emu.requestKeys())
        EXPECT_FALSE(key.contains("^F")) << key.constData();
    EXPECT_TRUE(Emu.state().graphics.value(6).isEmpty());
}

TEST_P(GraphicFramesOnEmulator, TheFirstSetProgramsShowsAndReadsBack)
{
    auto frame = Make<TPrintoutGraphicOperationsFrame>();
    Set(*frame, u"GraphicFile"_s, GraphicFramesPhoto(Dir, 200, 100));
    // Ticking the box inverts the loaded picture at once, so it has to follow the file and come
    // before the shown dots are taken as the expected graphic.
    qobject_cast<QCheckBox *>(frame->Control(u"Inverse"_s))->setChecked(true);
    Pick(*frame, u"Alignment"_s, 2);
    Set(*frame, u"Index"_s, u"7"_s);
    const QByteArray programmed = Shown(*frame);
    frame->ExecuteSend();
    EXPECT_EQ(GraphicFramesKept(Emu, 7, programmed), programmed);

    // ActionType 2 sets the emulator's mark for graphic 7 to 1 and ActionType 3 sets it back to 0.
    // Checking both values shows that the second send really changed something.
    Pick(*frame, u"ActionType"_s, 2);
    frame->ExecuteSend();
    EXPECT_EQ(progtest::KeptValue(Emu, "graphics.shown.7", "1"), "1");
    Pick(*frame, u"ActionType"_s, 3);
    frame->ExecuteSend();
    EXPECT_EQ(progtest::KeptValue(Emu, "graphics.shown.7", "0"), "0");

    // The first set puts the checksum into a field of its own, here again 24 characters long.
    Pick(*frame, u"ActionType"_s, 4);
    frame->ExecuteRead();
    EXPECT_EQ(frame->State().Text(u"Checksum"_s).size(), 24);

    Pick(*frame, u"ActionType"_s, 5);
    Emu.withState([](EmulatorState &S) { S.values["graphics.readChunk"] = "100"; });
    TFrameState cleared = frame->State();
    // The picture is taken out of the state before the read; otherwise the comparison would pass
    // on the one loaded from the file.
    cleared[u"Image"_s].Picture = QImage();
    frame->SetState(cleared);
    frame->ExecuteRead();
    EXPECT_EQ(Shown(*frame), programmed);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_P(GraphicFramesOnEmulator, AnUnprogrammedGraphicEndsAfterTwoAnswers)
{
    auto frame = Make<TGraphicFrame>();
    Pick(*frame, u"Operation"_s, 3);
    Set(*frame, u"Index"_s, u"9"_s);
    Emu.clearTranscript();
    frame->ExecuteRead();
    // The read asks twice for the unprogrammed number and then gives up with a single message,
    // leaving the preview empty.
    EXPECT_EQ(GraphicFramesRequests(Emu, "11;0;9^f"), 2);
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, u"Grafika o indeksie 9 nie jest zaprogramowana w urządzeniu."_s);
    EXPECT_TRUE(frame->State()[u"Image"_s].Picture.isNull());
}

TEST_P(GraphicFramesOnEmulator, ByteTotalsReadWholeAndAnEndlessReaderStopsAtTheLimit)
{
    // The text opens with width and height as four hexadecimal digits each: 0040 is 64 and 0030 is
    // 48. A row of 64 dots takes 8 bytes or 16 digits, so 48 rows make 768 digits, and 776 with
    // the opening eight.
    const QByteArray text = "00400030" + QByteArray(2 * 8 * 48, 'A'); // 64 x 48, 776 characters
    Emu.withState([&](EmulatorState &S) {
        S.graphics.insert(12, text);
        S.values["graphics.readTotal"] = "bytes";
    });
    auto frame = Make<TGraphicFrame>();
    Pick(*frame, u"Operation"_s, 3);
    Set(*frame, u"Index"_s, u"12"_s);
    frame->ExecuteRead();
    EXPECT_EQ(Shown(*frame), text);

    Emu.withState([](EmulatorState &S) { S.values["graphics.readTotal"] = "endless"; });
    // The read now goes on until the record limit stops it, so the transcript is switched off and
    // does not collect all those requests.
    Emu.setTranscriptEnabled(false);
    try {
        frame->ExecuteRead();
        ADD_FAILURE() << "the read did not stop";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrReadLimitReached, {QString::number(kMaxDeviceRecords)}));
    }
}

TEST_P(GraphicFramesOnEmulator, ARefusedReportKeepsTheOldGraphicAndChecksSendNothing)
{
    // A small graphic already stored under number 5, 8 dots wide and 1 high with one byte of dots,
    // is what the refused run must leave alone.
    Emu.withState([](EmulatorState &S) { S.graphics.insert(5, "0008000100"); });
    auto frame = Make<TGraphicFrame>();
    Set(*frame, u"GraphicFile"_s, GraphicFramesPhoto(Dir, 40, 20));
    Pick(*frame, u"Operation"_s, 0);
    Set(*frame, u"Index"_s, u"5"_s);
    // The fault makes the device refuse #r. The send has to stop there, before 1;0;5^f goes out,
    // or the old graphic would be touched although the report failed.
    Emu.addFault(EmulatorFault::deviceError("#r", 3, 1));
    Emu.clearTranscript();
    EXPECT_THROW(frame->ExecuteSend(), Exception);
    Emu.waitForIdle();
    EXPECT_EQ(Emu.state().graphics.value(5), "0008000100");
    EXPECT_EQ(GraphicFramesRequests(Emu, "1;0;5^f"), 0);

    Emu.clearTranscript();
    // A number that cannot be read is rejected by the frame itself, so nothing but status requests
    // may reach the device.
    Set(*frame, u"Index"_s, u"x"_s);
    EXPECT_THROW(frame->ExecuteSend(), EInvalidGraphicIndex);
    EXPECT_EQ(progtest::RequestsWithoutStatus(Emu), QList<QByteArray>{});
}

TEST_P(GraphicFramesOnEmulator, TheHeaderFileIsStoredAndDeletedAndTheNumbersListed)
{
    QByteArray bytes;
    // The bytes run from 0 to 250 and start again, ending at 48. They include zeros, control
    // characters and values above 127, and they form no picture, so the match below shows that the
    // file's bytes are stored unchanged.
    for (int i = 0; i < 300; ++i)
        bytes += char(i % 251);
    QFile file(Dir.filePath(u"header.bmp"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TGraphicHeaderFrame header;
    header.SetCommunicationObject(On.Link.get());
    Pick(header, u"Alignment"_s, 1);
    Set(header, u"BitmapFile"_s, file.fileName());
    header.Execute();
    EXPECT_EQ(GraphicFramesHeader(Emu, bytes), bytes);
    EXPECT_EQ(Emu.state().values.value("graphics.headerAlignment"), "1");

    // Operation 1 deletes the header. Waiting for an empty value works here because the check
    // above has already seen it filled.
    Pick(header, u"Operation"_s, 1);
    header.Execute();
    EXPECT_EQ(GraphicFramesHeader(Emu, {}), QByteArray());
    EXPECT_EQ(GraphicFramesRequests(Emu, "1^f"), 1);

    Pick(header, u"Operation"_s, 0);
    Set(header, u"BitmapFile"_s, Dir.filePath(u"missing.bmp"_s));
    Emu.clearTranscript();
    header.Execute();
    // Exactly one message in the whole test: storing and deleting raised none, and the missing
    // file is reported before a 0^f request is sent.
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, "Nie odnaleziono pliku " + Dir.filePath(u"missing.bmp"_s));
    EXPECT_EQ(GraphicFramesRequests(Emu, "0^f"), 0);

    // The graphics are put straight into the emulator's state, with gaps between the numbers, so
    // the list must show the programmed numbers and not a running count.
    Emu.withState([](EmulatorState &S) {
        for (int n : {0, 3, 7})
            S.graphics.insert(n, "0008000100");
    });
    std::unique_ptr<TBasicFrame> indexes(CreateSpecFrame(TProgrammedGraphicIndexesFrameSpec, nullptr));
    indexes->SetCommunicationObject(On.Link.get());
    indexes->Execute();
    EXPECT_EQ(SpecCoreOf(indexes.get())->State()[u"List"_s].Lines, (QList<QByteArray>{"0", "3", "7"}));
}

INSTANTIATE_TEST_SUITE_P(Channels, GraphicFramesOnEmulator, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });
