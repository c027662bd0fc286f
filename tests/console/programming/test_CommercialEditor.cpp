// The advertisement clip editor: the item's picture drawn as it is sent, the size limit and the full stores,
// a drag snapped to display pixels, the process file of a new item, a project saved and loaded with a text
// and a gap between its pictures, and on the device emulator (TCP and pty) the exact clip packets, a picture
// without a process, and a refused picture piece that stops the send.
#include "../link/ConsoleLinkOnEmulator.h"
#include "CommercialClipXml.h"
#include "CommercialEditorForm.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// A white picture with the top-left pixel black and the one beside it dark grey.
QString CommercialPictureFile(const QTemporaryDir &Dir, const QString &Name, int Width, int Height)
{
    QImage picture(Width, Height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    if (Width > 1)
        picture.setPixel(1, 0, qRgb(64, 64, 64));
    const QString path = Dir.filePath(Name);
    picture.save(path, "BMP");
    return path;
}

void CommercialMouse(QWidget *Control, QEvent::Type Type, const QPoint &Global)
{
    QMouseEvent event(Type, Control->mapFromGlobal(Global), Global, Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Control, &event);
}

TEST(CommercialEditorPictures, ItemDrawnAsSentAndMarkerGrey)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(64, 64, 64));
    const QImage item = ClipItemPicture(source);
    ASSERT_EQ(item.size(), QSize(8, 4));
    EXPECT_EQ(item.pixel(3, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(item.pixel(4, 0) & 0xFFFFFF, 0xFFFFFFu) << "dark grey is no black: white, as it is sent";
    const QImage marker = ClipMarkerPicture(item);
    EXPECT_EQ(marker.pixel(0, 0) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(marker.pixel(7, 0) & 0xFFFFFF, 0xFFFFFFu);
    struct Case {
        int Mouse, Offset, Left;
    };
    for (const Case &k : {Case{37, 0, 36}, Case{40, 3, 36}, Case{3, 0, 0}, Case{131, 2, 128}})
        EXPECT_EQ(ClipSnap(k.Mouse, k.Offset), k.Left) << k.Mouse;
}

TEST(CommercialEditorItems, SizeLimitFullStoresAndTheDrag)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    TCommercialEditorForm editor;
    editor.show();
    EXPECT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "max.bmp", 132, 64)));
    for (const QSize size : {QSize(133, 10), QSize(10, 65)}) {
        EXPECT_FALSE(editor.AddPicture(CommercialPictureFile(dir, "big.bmp", size.width(), size.height())));
        ASSERT_FALSE(boxes.Requests().isEmpty());
        EXPECT_EQ(boxes.Requests().back().Text, "Maksymalne wymiary to 132x64");
    }
    EXPECT_FALSE(editor.AddPicture(dir.filePath("missing.bmp")));
    EXPECT_EQ(editor.ItemsListView->count(), 1);
    for (int i = 1; i < 10; ++i)
        EXPECT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "small.bmp", 8, 9))) << i;
    EXPECT_FALSE(editor.AddPicture(CommercialPictureFile(dir, "small.bmp", 8, 9))) << "the eleventh";
    EXPECT_EQ(editor.ItemsListView->count(), 10);
    EXPECT_EQ(boxes.Requests().size(), 2);

    // The last added item is selected; a drag moves it by whole display pixels.
    TSpriteObjectProcess *p = editor.Selected();
    ASSERT_NE(p, nullptr);
    QWidget *item = p->Item;
    const QPoint grab = item->mapToGlobal(QPoint(0, 0));
    CommercialMouse(item, QEvent::MouseButtonPress, grab);
    const QPoint panel = editor.MainPanel->mapToGlobal(QPoint(0, 0));
    CommercialMouse(item, QEvent::MouseMove, panel + QPoint(37, 22));
    CommercialMouse(item, QEvent::MouseButtonRelease, panel + QPoint(37, 22));
    EXPECT_EQ(item->pos(), QPoint(36, 20));
    EXPECT_TRUE(editor.MoveFromEd->text().startsWith("(9,")) << editor.MoveFromEd->text().toStdString();
    EXPECT_EQ(p->Processes[0].StartPosX, 36);
    CommercialMouse(item, QEvent::MouseMove, panel + QPoint(90, 90));
    EXPECT_EQ(item->pos(), QPoint(36, 20)) << "released: the mouse no longer drags it";

    // The edits store into the chosen process only.
    editor.ProcessNoCB->setCurrentIndex(1);
    editor.StartEd->setText("7");
    editor.LayerEd->setText("x");
    EXPECT_EQ(p->Processes[1].ShowTime, 7);
    EXPECT_EQ(p->Processes[1].ZOrder, 0) << "no number is 0";
    EXPECT_EQ(p->Processes[0].ShowTime, 0);

    editor.ClearProject();
    EXPECT_EQ(editor.ItemsListView->count(), 0);
    EXPECT_EQ(editor.Selected(), nullptr);
    EXPECT_TRUE(editor.AddText("Promocja"));
    EXPECT_FALSE(editor.AddText("   "));
    EXPECT_EQ(editor.Selected(), nullptr) << "a text item is not selected";
}

TEST(CommercialEditorProject, SavedAndLoadedWithATextAndAGap)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("projekt");
    TCommercialEditorForm editor;
    ASSERT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "a.bmp", 8, 9)));
    ASSERT_TRUE(editor.AddText("Tekst"));
    ASSERT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "b.bmp", 20, 10)));
    editor.StartEd->setText("5");
    editor.SaveProject(folder);
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({"Picture1.BMP", "Picture3.BMP", "Process1.xml", "Process3.xml"}))
        << "the text's slot 2 is not saved";

    TXML xml("Data");
    ASSERT_TRUE(xml.LoadFromFile(QDir(folder).filePath("Process1.xml")));
    ASSERT_EQ(xml.Attributes().size(), 45);
    EXPECT_EQ(xml.Attributes()[0], qMakePair(QString("ProcessCount"), QString("1")));
    EXPECT_EQ(xml.Attributes()[1].first, "ShowTime1");
    EXPECT_EQ(xml.Attributes()[44].first, "Attrib4");
    for (const auto &[name, value] : xml.Attributes()) {
        const bool position =
            name == "StartPosX1" || name == "StartPosY1" || name == "EndPosX1" || name == "EndPosY1";
        if (name != "ProcessCount")
            EXPECT_EQ(value, position ? (name.startsWith("Start") ? "1" : "3") : "0") << name.toStdString();
    }

    TCommercialEditorForm loaded;
    loaded.LoadProject(folder);
    ASSERT_EQ(loaded.ItemsListView->count(), 2) << "both pictures, past the gap";
    ASSERT_NE(loaded.Process(1), nullptr);
    EXPECT_EQ(loaded.Process(1)->Processes[0].ShowTime, 5);
    EXPECT_EQ(qobject_cast<QLabel *>(loaded.Process(1)->Item)->pixmap().size(), QSize(80, 40));
    EXPECT_FALSE(xml.LoadFromFile(dir.filePath("none.xml")));
    EXPECT_EQ(xml.Attributes().size(), 45) << "a failed load keeps the values";
}

TEST(CommercialEditorProject, ASaveOverAProjectLeavesNoStalePictures)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("projekt");
    {
        TCommercialEditorForm editor;
        ASSERT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "a.bmp", 8, 9)));
        ASSERT_TRUE(editor.AddText("Tekst"));
        ASSERT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "b.bmp", 20, 10)));
        editor.StartEd->setText("5");
        editor.SaveProject(folder);
    }
    // Loaded, the two pictures take the first free slots; saved again in the same folder, the files of
    // slot 3 are no longer the project's.
    TCommercialEditorForm loaded;
    loaded.LoadProject(folder);
    ASSERT_EQ(loaded.ItemsListView->count(), 2);
    loaded.SaveProject(folder);
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({"Picture1.BMP", "Picture2.BMP", "Process1.xml", "Process2.xml"}));

    TCommercialEditorForm again;
    again.LoadProject(folder);
    ASSERT_EQ(again.ItemsListView->count(), 2) << "no picture twice";
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(again.Process(k), nullptr) << k;
        ASSERT_NE(loaded.Process(k), nullptr) << k;
        EXPECT_EQ(qobject_cast<QLabel *>(again.Process(k)->Item)->pixmap().size(),
                  qobject_cast<QLabel *>(loaded.Process(k)->Item)->pixmap().size())
            << k;
        EXPECT_EQ(again.Process(k)->Processes[0].ShowTime, loaded.Process(k)->Processes[0].ShowTime) << k;
    }
    EXPECT_EQ(again.Process(1)->Processes[0].ShowTime, 5);

    // A project of one picture saved over it keeps one picture.
    TCommercialEditorForm one;
    ASSERT_TRUE(one.AddPicture(CommercialPictureFile(dir, "c.bmp", 4, 4)));
    one.SaveProject(folder);
    files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({"Picture1.BMP", "Process1.xml"}));
}

class CommercialEditorOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(CommercialEditorOnEmulator, ExactPacketsAndARefusedPiece)
{
    QTemporaryDir dir;
    TCommercialEditorForm editor;
    editor.SetLink(On.Link.get());
    ASSERT_TRUE(editor.AddPicture(CommercialPictureFile(dir, "p.bmp", 8, 9)));
    editor.ToolButton3Click();
    const QByteArray data = "0809" + QByteArray("0100") + QByteArray("0000").repeated(7);
    EXPECT_EQ(progtest::KeptValue(Emu, "clip.picture 0", data), data)
        << "black only where the colour is 0; the dark grey pixel beside it is 0";
    EXPECT_FALSE(Emu.state().values.contains("clip.processes")) << "ShowTime 0: the picture only";

    Emu.withState([](EmulatorState &S) { S.values.remove("clip.picture 0"); });
    editor.StartEd->setText("5");
    editor.StopEd->setText("9");
    editor.PauseEd->setText("2");
    editor.RepeatEd->setText("3");
    editor.StepEd->setText("4");
    editor.AtribEd->setText("6");
    editor.ClipNoEd->setValue(2);
    editor.ToolButton3Click();
    EXPECT_EQ(progtest::KeptValue(Emu, "clip.processes", "@AP"), "0@AP0/2/5/9/2/3/0/0/0/0/4/0/6/\n");
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    editor.ToolButton4Click();
    EXPECT_EQ(progtest::KeptValue(Emu, "graphics.clipsShown", "1"), "1")
        << "\"Pokaż grafikę\" plays the clips";
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    // The device refuses the first piece: the send stops with the link's error, no process follows.
    Emu.withState([](EmulatorState &S) {
        S.values["clip.picture 0"] = "X";
        S.values.remove("clip.processes");
    });
    try {
        editor.ToolButton3Click();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Błąd podczas programowania grafiki");
    }
    Emu.waitForIdle();
    EXPECT_FALSE(Emu.state().values.contains("clip.processes"));

    // Neither waits for an answer: the device may take them later.
    auto sent = [this](const QByteArray &Key) {
        QElapsedTimer waited;
        waited.start();
        bool seen = false;
        while (!seen && waited.elapsed() < 10000) {
            QCoreApplication::processEvents();
            Emu.waitForIdle();
            seen = Emu.requestKeys().contains(Key);
        }
        QByteArray all;
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            all += e.request.raw.toHex() + ":" + e.note + " ";
        EXPECT_TRUE(seen) << all.toStdString();
        Emu.clearTranscript();
        return seen;
    };
    progtest::RequestsWithoutStatus(Emu);
    editor.ToolButton5Click();
    EXPECT_TRUE(sent("1@AC"));
    editor.ToolButton4Click();
    EXPECT_TRUE(sent("2^f"));
    for (const TMessageRequest &box : Boxes.Requests())
        ADD_FAILURE() << box.Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Channels, CommercialEditorOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
