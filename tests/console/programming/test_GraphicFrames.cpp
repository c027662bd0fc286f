// The two graphics frames without a device: a picture file fitted to the device and dithered, the
// adjustments a new file resets, the cut after a smaller device is chosen, the negative of the first set's
// frame on every click, and the picture saved under a bare name.
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "ConsoleFolders.h"
#include "FileChooser.h"
#include "FrameDeviceDetector.h"
#include "FrameGraphic.h"
#include "GraphicText.h"
#include "ImageProcessing.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace console;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the graphics frames through their edits, sliders and check boxes and compares the picture
// held in the frame's state. The helpers here draw a test file, choose a device model and fetch
// the shown picture. A model is chosen before a file is named, because the picture is fitted to
// the device while it loads; choosing another model afterwards cuts what is shown. Dots are
// compared through their graphic text, which is one string for a whole picture. The later tests
// cover the save dialog, the link from the settings and the stepping of the graphic number.
QString GraphicFramesPicture(const QTemporaryDir &Dir, const QString &Name, int Width, int Height)
{
    QImage picture(Width, Height, QImage::Format_RGB32);
    // Red grows to the right and green downwards, while blue wraps at 256 and so forms diagonal
    // bands. The mixed tones give the dithering something to work on.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, qRgb((x * 255) / Width, (y * 255) / Height, ((x + y) * 97) % 256));
    const QString file = Dir.filePath(Name);
    picture.save(file);
    return file;
}

// Chooses the first model that matches both values and calls the change handler right after
// setting the index. FAIL leaves this helper but not the calling test, which goes on with the
// model chosen before.
void GraphicFramesDevice(TDeviceDetectorFrame &Detector, int Count, int Width)
{
    for (int i = 0; i < Detector.Devices.size(); ++i)
        if (Detector.Devices[i].GraphicCount == Count && Detector.Devices[i].GraphicWidth == Width) {
            Detector.DeviceType->setCurrentIndex(i);
            Detector.DeviceTypeChange();
            return;
        }
    FAIL() << "no model with " << Count << " graphics " << Width << " wide";
}

QImage GraphicFramesShown(const TSpecFrameCore &Frame)
{
    return Frame.State()[u"Image"_s].Picture;
}

} // namespace

TEST(GraphicFramesPreview, ANewFileIsFittedDitheredAndStartsFromUnchangedAdjustments)
{
    QTemporaryDir dir;
    TGraphicFrame frame;
    GraphicFramesDevice(*frame.DeviceDetector(), 1024, 576);
    auto *file = qobject_cast<QLineEdit *>(frame.Control(u"GraphicFile"_s));
    file->setText(GraphicFramesPicture(dir, u"a.png"_s, 600, 300));
    QImage shown = GraphicFramesShown(frame);
    EXPECT_EQ(shown.size(), QSize(512, 256)); // 600 x 300 scaled by 256 / 300
    EXPECT_EQ(shown.depth(), 1);
    // The source keeps the fitted size as well. It is the undithered picture from which a changed
    // setting dithers again.
    EXPECT_EQ(frame.SourcePicture().size(), QSize(512, 256));

    auto *contrast = qobject_cast<QSlider *>(frame.Control(u"Contrast"_s));
    auto *brightness = qobject_cast<QSlider *>(frame.Control(u"Brightness"_s));
    auto *inverse = qobject_cast<QCheckBox *>(frame.Control(u"Inverse"_s));
    // A new file starts at brightness 255, as checked further down, so 40 has to change the dots.
    brightness->setValue(40);
    const QByteArray dark = GraphicText(GraphicFramesShown(frame));
    EXPECT_NE(dark, GraphicText(shown));
    contrast->setValue(60);
    inverse->setChecked(true);
    const QImage negative = GraphicFramesShown(frame);
    ASSERT_FALSE(negative.isNull());

    // Naming a second file has to undo all three adjustments, or the new picture would start out
    // dark and inverted.
    file->setText(GraphicFramesPicture(dir, u"b.bmp"_s, 100, 50));
    EXPECT_EQ(contrast->value(), 0);
    EXPECT_EQ(brightness->value(), 255);
    EXPECT_FALSE(inverse->isChecked());
    EXPECT_EQ(GraphicFramesShown(frame).size(), QSize(100, 50)); // a picture that fits is not enlarged

    // A missing file changes nothing.
    file->setText(dir.filePath(u"missing.png"_s));
    EXPECT_EQ(GraphicFramesShown(frame).size(), QSize(100, 50));
}

TEST(GraphicFramesPreview, ASmallerDeviceCutsTheShownPictureOnly)
{
    QTemporaryDir dir;
    TGraphicFrame second;
    TPrintoutGraphicOperationsFrame first;
    // Both frames go through the same steps by way of their base class; they differ just in what
    // happens to the number in Index, checked after the loop.
    for (TGraphicOperationsFrameBase *frame : {static_cast<TGraphicOperationsFrameBase *>(&second),
                                               static_cast<TGraphicOperationsFrameBase *>(&first)}) {
        GraphicFramesDevice(*frame->DeviceDetector(), 1024, 576);
        qobject_cast<QLineEdit *>(frame->Control(u"Index"_s))->setText(u"300"_s);
        // 1152 x 400 on a device 576 dots wide is halved to 576 x 200.
        qobject_cast<QLineEdit *>(frame->Control(u"GraphicFile"_s))
            ->setText(GraphicFramesPicture(dir, u"wide.png"_s, 1152, 400));
        const QImage before = GraphicFramesShown(*frame);
        ASSERT_EQ(before.size(), QSize(576, 200));
        GraphicFramesDevice(*frame->DeviceDetector(), 256, 384);
        const QImage cut = GraphicFramesShown(*frame);
        ASSERT_EQ(cut.size(), QSize(384, 200));
        // The shown picture must equal the left 384 columns of the earlier one dot for dot.
        // Scaling it down or dithering it afresh would not promise that.
        EXPECT_EQ(GraphicText(cut), GraphicText(before.copy(0, 0, 384, 200)));
        // The source stays 576 dots wide: the cut touches the shown picture alone.
        EXPECT_EQ(frame->SourcePicture().width(), 576);
        // The cut picture fits, so it may be programmed.
        EXPECT_NO_THROW(CheckGraphicPicture(cut, frame->Limits()));
    }
    // The first set's frame clears a number the new device does not have.
    EXPECT_EQ(qobject_cast<QLineEdit *>(first.Control(u"Index"_s))->text(), QString());
    EXPECT_EQ(qobject_cast<QLineEdit *>(second.Control(u"Index"_s))->text(), u"300"_s);
}

TEST(GraphicFramesPreview, TheFirstSetInvertsOnEveryClickAfterTheChecks)
{
    QTemporaryDir dir;
    TScriptedMessageBoxes boxes;
    TPrintoutGraphicOperationsFrame frame;
    GraphicFramesDevice(*frame.DeviceDetector(), 1024, 576);
    auto *inverse = qobject_cast<QCheckBox *>(frame.Control(u"Inverse"_s));
    // Nothing to invert: the check stops each click, ticking or unticking.
    EXPECT_THROW(inverse->setChecked(true), EBitmapCanNotBeEmpty);
    // The box was already ticked when the first exception left setChecked. Had it stayed unticked,
    // this call would change nothing, send no signal and throw nothing.
    EXPECT_THROW(inverse->setChecked(false), EBitmapCanNotBeEmpty);

    qobject_cast<QLineEdit *>(frame.Control(u"GraphicFile"_s))
        ->setText(GraphicFramesPicture(dir, u"p.png"_s, 90, 30));
    // The text of the untouched picture is kept, since two inversions must lead back to exactly
    // these dots.
    const QByteArray plain = GraphicText(GraphicFramesShown(frame));
    inverse->setChecked(true);
    EXPECT_EQ(GraphicText(GraphicFramesShown(frame)), GraphicText(InvertedGraphic(DecodeGraphicText(plain))));
    inverse->setChecked(false); // unticking inverts again
    EXPECT_EQ(GraphicText(GraphicFramesShown(frame)), plain);
    // Another algorithm dithers again and keeps the negative when it is ticked.
    inverse->setChecked(true);
    qobject_cast<QComboBox *>(frame.Control(u"DitheringAlgorithm"_s))->setCurrentIndex(0);
    QImage source = frame.SourcePicture(), plainAgain;
    // The expected negative is worked out apart from the frame: algorithm 0 runs on the same
    // source and the result is inverted once. A frame that inverted the already negative picture,
    // or forgot the tick, would differ.
    DitherBitmap(0, source, plainAgain);
    EXPECT_EQ(GraphicText(GraphicFramesShown(frame)), GraphicText(InvertedGraphic(plainAgain)));
}

TEST(GraphicFramesPreview, TheSecondSetSavesThePictureUnderABareNameAsBitmap)
{
    QTemporaryDir dir;
    TScriptedFileChooser chooser;
    TGraphicFrame frame;
    frame.SaveToFileClick(); // no picture: no dialog
    EXPECT_TRUE(chooser.Requests().isEmpty());

    qobject_cast<QLineEdit *>(frame.Control(u"GraphicFile"_s))
        ->setText(GraphicFramesPicture(dir, u"p.png"_s, 64, 20));
    // The answers are used in order, one for each click: a bare name, a name with its own
    // extension, and an empty string for a cancelled dialog.
    chooser.Answer(dir.filePath(u"saved"_s));
    chooser.Answer(dir.filePath(u"saved2.png"_s));
    chooser.Answer(QString());
    frame.SaveToFileClick();
    frame.SaveToFileClick();
    frame.SaveToFileClick(); // cancelled
    ASSERT_EQ(chooser.Requests().size(), 3);
    EXPECT_EQ(chooser.Requests()[0].DefaultExt, u"bmp"_s);
    // The bare name "saved" was completed to saved.bmp. The file is checked by content too, as a
    // BMP file begins with the letters BM.
    QFile bmp(dir.filePath(u"saved.bmp"_s));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), "BM");
    QImage back;
    // The name that came with .png is kept as given, and the file loads back at its full size.
    ASSERT_TRUE(LoadBitmapFromFile(back, dir.filePath(u"saved2.png"_s)));
    EXPECT_EQ(back.size(), QSize(64, 20));
}

namespace {

// Takes the addresses the desktop would open, instead of a browser or a file manager.
class GraphicsLinkOpened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls this by its name, so it has to remain a slot that takes one QUrl.
    void Open(const QUrl &Url) { Urls.append(Url); }
};

} // namespace

// The link's address is a setting: only a web address is opened, a local file or program never.
TEST(GraphicFramesLink, OnlyAWebAddressFromTheSettingsIsOpened)
{
    QTemporaryDir dir;
    // The settings are written below a temporary folder. The function captures dir by reference,
    // so the source must be reset before dir goes out of scope, as the last line of the test does.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    GraphicsLinkOpened opened;
    // The file scheme is caught too: a local address opened by mistake then lands in Urls and
    // fails the test instead of reaching the desktop.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "Open");
    struct Case {
        const char *Setting;
        const char *Opened;
    };
    for (const Case &c : {Case{"", ""}, Case{"www.example.com/lumograf", "http://www.example.com/lumograf"},
                          Case{"https://example.com/x", "https://example.com/x"}, Case{"/usr/bin/xterm", ""},
                          Case{"file:///usr/bin/xterm", ""}}) {
        SCOPED_TRACE(c.Setting);
        {
            // The inner block ends the life of the ini object before the link is opened, so the
            // setting is not read while its writer still exists.
            TIniFile ini(GetSettingsFileName());
            ini.WriteString(u"Graphics"_s, u"GraphicsAppUrl"_s, QString::fromLatin1(c.Setting));
        }
        opened.Urls.clear();
        OpenGraphicsAppLink();
        if (*c.Opened)
            EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl(QString::fromLatin1(c.Opened))});
        else
            EXPECT_TRUE(opened.Urls.isEmpty());
    }
    // The handlers refer to the local object opened and have to be removed before it is destroyed.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    SetCommonDocumentsFolderSource(nullptr);
}

#include "test_GraphicFrames.moc"

// The graphic number's up-down buttons and the Up and Down keys in its edit step the number within 0 and
// the chosen device's last graphic, which follows every device change.
TEST(GraphicFramesIndex, UpDownStepsWithinTheDevicesGraphics)
{
    TGraphicFrame frame;
    auto *index = qobject_cast<QLineEdit *>(frame.Control(u"Index"_s));
    auto *updown = frame.findChild<TUpDown *>(u"IndexUpDown"_s);
    ASSERT_TRUE(index && updown);
    auto *up = updown->findChild<QToolButton *>(u"UpButton"_s);
    auto *down = updown->findChild<QToolButton *>(u"DownButton"_s);
    ASSERT_TRUE(up && down);
    // Without a focus policy of their own the buttons leave the keyboard focus in the edit while
    // they are clicked.
    EXPECT_EQ(up->focusPolicy(), Qt::NoFocus);

    GraphicFramesDevice(*frame.DeviceDetector(), 1024, 576);
    EXPECT_EQ(updown->Max(), frame.Limits().MaxIndex);
    index->setText(u"0"_s);
    down->click();
    EXPECT_EQ(index->text(), u"0"_s);
    up->click();
    EXPECT_EQ(frame.State().Text(u"Index"_s), "1") << "the state follows the buttons";
    // Starting one below the last graphic, the first Up reaches it and the second has to stay
    // there.
    index->setText(QString::number(frame.Limits().MaxIndex - 1));
    QTest::keyClick(index, Qt::Key_Up);
    QTest::keyClick(index, Qt::Key_Up);
    EXPECT_EQ(index->text(), QString::number(frame.Limits().MaxIndex));
    QTest::keyClick(index, Qt::Key_Down);
    EXPECT_EQ(index->text(), QString::number(frame.Limits().MaxIndex - 1));

    // The old device's last number is remembered because it lies outside the range of the device
    // chosen next.
    const int bigger = frame.Limits().MaxIndex;
    GraphicFramesDevice(*frame.DeviceDetector(), 256, 384);
    ASSERT_LT(frame.Limits().MaxIndex, bigger);
    EXPECT_EQ(updown->Max(), frame.Limits().MaxIndex);
    index->setText(QString::number(bigger));
    up->click();
    EXPECT_EQ(index->text(), QString::number(frame.Limits().MaxIndex))
        << "a number past the range steps into it";
    // Text that is no number does not count as 0 and step on to 1: the first click puts 0 into the
    // edit.
    index->setText(u"x"_s);
    up->click();
    EXPECT_EQ(index->text(), u"0"_s);
}
