// The creator's graphic logo step: fitting to the paper width, the image modifiers, the creator data file
// with the picture beside it, refused image files, and sending and reading the logo against the device
// emulator over 127.0.0.1.
#include "../shell/test_MainFormFixture.h"

#include "Creator.FileDialog.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.Writer.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.Host.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A picture with some structure, so dithering has something to do.
QImage Picture(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(Width / 8, Height / 8, Width * 3 / 4, Height * 3 / 4));
    painter.fillRect(QRect(0, 0, Width / 4, Height / 2), QColor(128, 128, 128));
    return image;
}

QString SavePicture(const QString &Path, const QImage &Image)
{
    EXPECT_TRUE(Image.save(Path, "PNG"));
    return Path;
}

// A valid PNG header announcing Width x Height grey pixels of Depth bits, with Rows rows of data.
QByteArray PngAnnouncing(quint32 Width, quint32 Height, int Depth = 8, quint32 Rows = 4)
{
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        const quint32 length = quint32(data.size());
        for (int shift : {24, 16, 8, 0})
            out.append(char((length >> shift) & 0xFF));
        const QByteArray body = type + data;
        out.append(body);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        for (int shift : {24, 16, 8, 0})
            out.append(char((crc >> shift) & 0xFF));
        return out;
    };
    QByteArray header;
    for (quint32 value : {Width, Height})
        for (int shift : {24, 16, 8, 0})
            header.append(char((value >> shift) & 0xFF));
    header.append(char(Depth)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    QByteArray raw(qsizetype((qint64(Width) * Depth + 7) / 8 + 1) * Rows, '\0');
    QByteArray packed(compressBound(uLong(raw.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    packed.resize(int(packedSize));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", {});
}

// The step on its own, offline: no paper-width read from a device.
class LogoStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Step.SetCreatorMode(TCreatorMode::Offline);
    }
    QString Path(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }
    QSize Fitted() const { return Step.ResizedBitmap() ? Step.ResizedBitmap()->size() : QSize(); }

    QTemporaryDir Dir;
    TFiscalizationGraphicLogoFrame Step;
};

TEST_F(LogoStep, FitsTheImageToThePaperWidthWithoutEnlargingIt)
{
    const struct {
        int Paper;
        QSize Image;
        QSize Expected;
    } cases[] = {
        {80, {1000, 500}, {510, 255}}, {57, {1000, 500}, {384, 192}}, {80, {300, 100}, {300, 100}},
        {57, {300, 100}, {300, 100}},  {0, {1000, 500}, {384, 192}},  {80, {577, 10}, {576, 10}},
    };
    for (const auto &c : cases) {
        Step.SetPaperWidth(c.Paper);
        Step.SetBitmap(Picture(c.Image.width(), c.Image.height()));
        EXPECT_EQ(Fitted(), c.Expected) << c.Paper << " " << c.Image.width() << "x" << c.Image.height();
        // The preview is the device bitmap at the fitted size, black and white only.
        ASSERT_NE(Step.GetDeviceBitmap(), nullptr);
        EXPECT_EQ(Step.GetDeviceBitmap()->size(), c.Expected);
        EXPECT_EQ(Step.LoadedBitmap()->size(), c.Image);
    }
    EXPECT_EQ(Step.QLMLabelAcceptableGraphicSize->Text(),
              QStringLiteral("Konfiguracja podłączonej drukarki pozwala na obsługę grafiki o maksymalnej "
                             "rozdzielczości 576 x 255 pikseli"));
}

TEST_F(LogoStep, AWiderPaperRefitsALogoCutTo384FromTheLoadedImageAndKeepsANarrowOne)
{
    Step.SetPaperWidth(57);
    Step.SetBitmap(Picture(1000, 500));
    ASSERT_EQ(Fitted(), QSize(384, 192));
    Step.SetPaperWidth(80);
    EXPECT_EQ(Fitted(), QSize(510, 255));
    Step.SetPaperWidth(57);
    EXPECT_EQ(Fitted(), QSize(384, 192));

    Step.SetBitmap(Picture(300, 100));
    Step.SetBrightness(300);
    Step.SetPaperWidth(80);
    EXPECT_EQ(Fitted(), QSize(300, 100));
    // Not fitted again, so the modifiers stay.
    EXPECT_EQ(Step.Brightness(), 300);
}

TEST_F(LogoStep, ModifiersStopAtTheirLimitsChangeOnlyThePreviewAndResetWithANewImage)
{
    Step.SetBitmap(Picture(200, 100));
    const QImage neutral = *Step.GetDeviceBitmap();
    for (int i = 0; i < 30; ++i)
        Step.IncBrightness->click();
    EXPECT_EQ(Step.Brightness(), 506);
    for (int i = 0; i < 12; ++i)
        Step.DecContrast->click();
    EXPECT_EQ(Step.Contrast(), -100);
    Step.RectangleInverse->click();
    EXPECT_TRUE(Step.Inversed());
    EXPECT_NE(*Step.GetDeviceBitmap(), neutral);
    // The loaded and fitted images stay as they were: going back gives the neutral preview again.
    Step.SetBrightness(256);
    Step.SetContrast(0);
    Step.RectangleInverse->click();
    EXPECT_EQ(*Step.GetDeviceBitmap(), neutral);

    Step.SetBrightness(400);
    Step.RectangleInverse->click();
    Step.SetBitmap(Picture(50, 50));
    EXPECT_EQ(Step.Brightness(), 256);
    EXPECT_EQ(Step.Contrast(), 0);
    EXPECT_FALSE(Step.Inversed());
}

TEST_F(LogoStep, WithoutALogoSendAndExportAreOffAndTheStepNeverBlocks)
{
    EXPECT_TRUE(Step.GetIsPrepared());
    EXPECT_TRUE(Step.GetIsCompleted());
    EXPECT_FALSE(Step.QLMButtonSend->isEnabled());
    EXPECT_FALSE(Step.QLMButtonExportToFile->isEnabled());
    EXPECT_TRUE(Step.QLMButtonNext->isEnabled());
    EXPECT_TRUE(Step.ImageDropTargetLabel->isVisibleTo(&Step));
    // Nothing to send: no exchange is tried (there is no device here).
    EXPECT_NO_THROW(Step.SendData());

    Step.SetBitmap(Picture(100, 40));
    EXPECT_TRUE(Step.QLMButtonSend->isEnabled());
    EXPECT_TRUE(Step.QLMButtonExportToFile->isEnabled());
    EXPECT_FALSE(Step.ImageDropTargetLabel->isVisibleTo(&Step));
    EXPECT_TRUE(Step.IsModified());
    Step.QLMButtonClear->click();
    EXPECT_EQ(Step.GetDeviceBitmap(), nullptr);
    EXPECT_FALSE(Step.QLMButtonSend->isEnabled());
    EXPECT_FALSE(Step.IsModified());
}

TEST_F(LogoStep, SavesThePictureBesideTheDataFileAndLoadsItWithItsModifiers)
{
    Step.SetBitmap(Picture(1000, 500));
    Step.SetBrightness(316);
    Step.SetContrast(20);
    Step.RectangleInverse->click();
    const QImage sent = *Step.GetDeviceBitmap();
    const QString data = Path("firma_57_kreator.txt");
    {
        TIniFile ini(data);
        Step.SaveData(ini, QStringLiteral("GraphicLogoFrame"));
    }
    EXPECT_FALSE(Step.IsModified());
    const QString picture = Path("firma_57_kreator.png");
    EXPECT_EQ(QImage(picture).size(), QSize(1000, 500));
    TIniFile ini(data);
    EXPECT_EQ(ini.ReadString("GraphicLogoFrame", "GraphicLogo", {}), picture);
    EXPECT_EQ(ini.ReadInteger("GraphicLogoFrame", "Brightness", 0), 316);
    EXPECT_EQ(ini.ReadInteger("GraphicLogoFrame", "Contrast", 0), 20);
    EXPECT_EQ(ini.ReadString("GraphicLogoFrame", "Inverse", {}), QStringLiteral("1"));

    TFiscalizationGraphicLogoFrame loaded;
    loaded.SetCreatorMode(TCreatorMode::Offline);
    loaded.LoadData(ini, QStringLiteral("GraphicLogoFrame"));
    EXPECT_EQ(loaded.Brightness(), 316);
    EXPECT_EQ(loaded.Contrast(), 20);
    EXPECT_TRUE(loaded.Inversed());
    ASSERT_NE(loaded.GetDeviceBitmap(), nullptr);
    EXPECT_EQ(*loaded.GetDeviceBitmap(), sent);
    EXPECT_FALSE(loaded.IsModified());

    // Without a logo the key names no file, and a load clears what was shown.
    Step.QLMButtonClear->click();
    TIniFile empty(Path("leer_kreator.txt"));
    Step.SaveData(empty, QStringLiteral("GraphicLogoFrame"));
    EXPECT_EQ(empty.ReadString("GraphicLogoFrame", "GraphicLogo", QStringLiteral("?")), QString());
    EXPECT_FALSE(QFile::exists(Path("leer_kreator.png")));
    loaded.LoadData(empty, QStringLiteral("GraphicLogoFrame"));
    EXPECT_EQ(loaded.GetDeviceBitmap(), nullptr);
}

TEST_F(LogoStep, TrainingTakesThePictureBesideTheDataFileWhenTheStoredOneIsMissing)
{
    const QString data = Path("demo_57_kreator.txt");
    SavePicture(Path("demo_57_kreator.png"), Picture(384, 120));
    {
        TIniFile ini(data);
        ini.WriteString("GraphicLogoFrame", "GraphicLogo", "C:\\Users\\nobody\\logo.png");
    }
    TIniFile ini(data);
    for (const TCreatorMode mode : {TCreatorMode::Offline, TCreatorMode::Training}) {
        TFiscalizationGraphicLogoFrame step;
        step.SetCreatorMode(mode);
        // Training without a device: the paper-width read fails and the load goes on at the narrow width.
        ASSERT_NO_THROW(step.LoadData(ini, QStringLiteral("GraphicLogoFrame")));
        if (mode == TCreatorMode::Training) {
            ASSERT_NE(step.GetDeviceBitmap(), nullptr);
            EXPECT_EQ(step.GetDeviceBitmap()->size(), QSize(384, 120));
        } else {
            EXPECT_EQ(step.GetDeviceBitmap(), nullptr);
        }
    }
}

TEST_F(LogoStep, AFileThatCannotBeDecodedIsRefusedAndThePreviousLogoStays)
{
    Step.SetBitmap(Picture(120, 60));
    const QImage before = *Step.GetDeviceBitmap();
    // A tiny file announcing 30000 x 30000 pixels: more than the decoder may allocate.
    testsupport::writeFile(Path("huge.png"), PngAnnouncing(30000, 30000));
    // A whole 1-bit picture the decoder takes in under 5 MB, but 144 MB as the 32-bit image the step holds:
    // refused by the size it announces, before it is decoded.
    testsupport::writeFile(Path("mono.png"), PngAnnouncing(6000, 6000, 1, 6000));
    testsupport::writeFile(Path("broken.png"), QByteArray("not a picture"));
    for (const char *name : {"huge.png", "mono.png", "broken.png", "missing.png"}) {
        EXPECT_THROW(Step.LoadImage(Path(name)), ECanNotLoadGraphicFile) << name;
        ASSERT_NE(Step.GetDeviceBitmap(), nullptr);
        EXPECT_EQ(*Step.GetDeviceBitmap(), before) << name;
    }
    // A picture a little larger than a logo still loads.
    EXPECT_NO_THROW(Step.LoadImage(SavePicture(Path("photo.png"), Picture(2000, 1500))));
    EXPECT_EQ(Fitted(), QSize(340, 255));
}

TEST_F(LogoStep, ImportAndExportGoThroughTheDialogsAndExportTheLoadedImage)
{
    const QString source = SavePicture(Path("logo.bmp"), Picture(1000, 500));
    QString chosen = source;
    TCreatorFileDialog asked;
    SetCreatorFileChooser([&](const TCreatorFileDialog &d) {
        asked = d;
        return chosen;
    });
    Step.QLMButtonImportFromFile->click();
    EXPECT_EQ(asked.Title, QStringLiteral("Import grafiki z pliku"));
    EXPECT_EQ(Fitted(), QSize(384, 192));
    chosen = Path("out.jpg");
    Step.QLMButtonExportToFile->click();
    SetCreatorFileChooser(nullptr);
    EXPECT_TRUE(asked.Save);
    // The image as loaded, not the dithered one.
    QImageReader reader(chosen);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(1000, 500));
}

TEST_F(LogoStep, ADropLoadsTheFirstPictureAndIgnoresOtherFiles)
{
    const QString text = Path("notes.txt");
    testsupport::writeFile(text, "ORBA");
    const QString picture = SavePicture(Path("drop.png"), Picture(100, 50));
    Step.show();
    auto drop = [&](const QStringList &Files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &file : Files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        // As a drag does it: the enter makes the area the drop's target, then the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Step.ImageDropTarget, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Step.ImageDropTarget, &event);
    };
    drop({text});
    EXPECT_EQ(Step.GetDeviceBitmap(), nullptr);
    drop({text, picture});
    EXPECT_EQ(Fitted(), QSize(100, 50));
}

// ---- Against the emulator ----

class LogoOnDevice : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        MakeForm();
        UseDeviceOverTCP(Emulator.tcpPort());
        Emulator.withState([](EmulatorState &s) { s.parameters[64] = "1"; });
        Step = std::make_unique<TFiscalizationGraphicLogoFrame>();
        Step->SetCreatorMode(TCreatorMode::Fiscalization);
    }
    void TearDown() override
    {
        Step.reset();
        MainFormTest::TearDown();
    }

    DeviceEmulator Emulator{linktest::tcpOnly()};
    std::unique_ptr<TFiscalizationGraphicLogoFrame> Step;
};

TEST_F(LogoOnDevice, ASentLogoReadsBackEqualAndTheDeviceSetsThePaperWidth)
{
    // The device's parameter 64 says 80 mm: the image is fitted to 576 pixels at most.
    Step->SetBitmap(Picture(1000, 500));
    EXPECT_EQ(Step->GetPaperWidth(), 80);
    EXPECT_EQ(Step->ResizedBitmap()->size(), QSize(510, 255));
    Step->SetBrightness(336);
    const QByteArray sent = BitmapToDeviceImageText(*Step->GetDeviceBitmap());
    Step->QLMButtonSend->click();
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_EQ(Emulator.state().graphics.value(0), sent);
    EXPECT_TRUE(Step->QLMProgressBar->isHidden());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());

    Step->QLMButtonClear->click();
    Step->QLMButtonReadFromDevice->click();
    ASSERT_NE(Step->GetDeviceBitmap(), nullptr);
    EXPECT_EQ(Step->LoadedBitmap()->size(), QSize(510, 255));
    EXPECT_EQ(BitmapToDeviceImageText(*Step->GetDeviceBitmap()), sent);
    EXPECT_TRUE(Step->QLMLabelProgress->Text().isEmpty());

    // Deleting leaves the shown logo; the device has none afterwards.
    Step->QLMButtonDeleteFromPrinter->click();
    EXPECT_FALSE(Emulator.state().graphics.contains(0));
    EXPECT_NE(Step->GetDeviceBitmap(), nullptr);
}

TEST_F(LogoOnDevice, ARefusedSendRaisesHidesTheProgressAndGivesTheLinkBack)
{
    Step->SetBitmap(Picture(200, 80));
    Emulator.addFault(EmulatorFault::deviceError("^f", 2));
    try {
        Step->SendData();
        ADD_FAILURE() << "the refusal was not raised";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Błąd transmisji"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Step->QLMProgressBar->isHidden());
    EXPECT_TRUE(Step->QLMLabelProgress->Text().isEmpty());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());
    // The link and the busy guard were given back: the next send goes through.
    Emulator.clearFaults();
    EXPECT_NO_THROW(Step->SendData());
    EXPECT_EQ(Emulator.state().graphics.value(0), BitmapToDeviceImageText(*Step->GetDeviceBitmap()));
}

// The send says how it ended: programmed (every chunk, the last one too, confirmed by the device's status),
// or stopped between two chunks by its cancel button or by Esc with the break message and the chunk it
// reached; a stopped send sends no chunk after the stop.
TEST_F(LogoOnDevice, TheSendEndsSayingWhetherTheLogoWasProgrammedAndStopsBetweenChunks)
{
    Step->SetBitmap(Picture(400, 200));
    Step->show();
    ASSERT_TRUE(Step->QLMButtonSend->isEnabled());
    const auto chunksSent = [this] {
        Emulator.waitForIdle();
        return int(Emulator.requestKeys().count("0;0;0^f"));
    };

    Emulator.clearTranscript();
    EXPECT_NO_THROW(Step->SendData());
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogText->Text(), rstrLogoProgrammed);
    const int all = chunksSent();
    ASSERT_GT(all, 6);
    // Each chunk, the last one too, was followed by the status query.
    const QList<QByteArray> keys = Emulator.requestKeys();
    EXPECT_EQ(keys.last(), QByteArray("ENQ")) << "no status check after the last chunk";
    Form->CloseDialog();

    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "the cancel button");
        // A device without the logo: no delete before the chunks.
        Emulator.withState([](EmulatorState &s) { s.graphics.clear(); });
        Emulator.clearTranscript();
        QTimer stop;
        stop.setInterval(0);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (Step->QLMProgressBar->isVisible() && Step->QLMProgressBar->Pos() >= 3) {
                stop.stop();
                EXPECT_TRUE(Step->QLMButtonCancelTransfer->isVisible());
                if (byEsc)
                    EXPECT_TRUE(Form->HandleKey(Qt::Key_Escape));
                else
                    Step->QLMButtonCancelTransfer->click();
            }
        });
        stop.start();
        try {
            Step->SendData();
            ADD_FAILURE() << "the send was not stopped";
        } catch (const EInterruptedByUser &e) {
            EXPECT_TRUE(e.Message().startsWith(rstrInterruptedByUser)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("drukarka potwierdziła 3 z %1 części").arg(all)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(chunksSent(), 3) << "chunks went on after the stop";
        EXPECT_TRUE(Step->QLMButtonCancelTransfer->isHidden());
        EXPECT_TRUE(Step->QLMProgressBar->isHidden());
        EXPECT_TRUE(Step->QLMButtonNext->isEnabled());
    }
    // A stop asked for in an earlier send does not stop the next one.
    Emulator.withState([](EmulatorState &s) { s.graphics.clear(); });
    Emulator.clearTranscript();
    EXPECT_NO_THROW(Step->SendData());
    EXPECT_EQ(chunksSent(), all);
}

TEST_F(LogoOnDevice, TheHostPassesItsPaperWidthToTheStep)
{
    TCreatorHostFrame host({{"GraphicHeaderTab", "FiscalizationGraphicLogoFrame", "GraphicHeaderStep",
                             &rstrGraphicLogoTitle, "GraphicLogoFrame"}},
                           {}, nullptr);
    auto *step = qobject_cast<TFiscalizationGraphicLogoFrame *>(host.FindFrame(0));
    ASSERT_NE(step, nullptr);
    host.SetPaperWidth(80);
    EXPECT_EQ(step->GetPaperWidth(), 80);
    EXPECT_EQ(step->MaxBitmapWidth(), 576);
    // The device answers "0": a loaded logo takes the device's width, and so does the host.
    Emulator.withState([](EmulatorState &s) { s.parameters[64] = "0"; });
    step->SetCreatorMode(TCreatorMode::Fiscalization);
    step->SetBitmap(Picture(1000, 500));
    EXPECT_EQ(host.GetPaperWidth(), 57);
    EXPECT_EQ(step->ResizedBitmap()->size(), QSize(384, 192));
}

} // namespace
