// The form lines beyond the plain controls: a track bar and a progress bar with their ranges in the state, a
// picture, a file-name edit asking through the file chooser, a link running React, and an embedded frame that
// gets the link of the frame it stands in.
#include "FileChooser.h"
#include "FrameDescription.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// An embedded frame that only keeps the link it is given.
class TLineKindsInnerFrame : public TBasicFrame {
public:
    using TBasicFrame::TBasicFrame;
};

// One description shared by all the tests below. It is const, so a test that needs another base
// copies it first. The controls are tied together in React, which lets a test change one control
// and look at the others.
const FrameSpec TLineKindsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TLineKindsTestFrame";
    s.Title = QStringLiteral("Próba linii");
    // The numbers are the minimum, maximum, starting position and tick interval: 0 to 7, starting
    // at 7, with a tick every 5.
    s.Form = {TrackBar("Level", "Poziom", 0, 7, 7, 5),
              ProgressBar("Progress", "Postęp", 0, 100),
              Picture("Image", "Grafika", 126, 32),
              FileNameEdit("ImageFile", "Plik grafiki", "Grafika czarno-biała",
                           "Bitmapy czarno-białe (*.bmp)|*.bmp", "bmp"),
              Link("More", "Więcej", "Strona"),
              EmbeddedFrame("Inner", "Wykrywanie",
                            [](QWidget *Parent) { return new TLineKindsInnerFrame(Parent); }),
              Label("Changed", "")};
    s.React = [](TFrameState &S, const QString &Changed) {
        // The label records the name of the control that caused the last run, so the tests can
        // tell whether React ran and for what.
        S["Changed"].Caption = Changed;
        // The progress follows the level; a chosen file narrows the level's range.
        S["Progress"].Position = S["Level"].Position * 10;
        // Nothing in React widens the range again, so after a file is chosen the maximum stays 3
        // until a test writes another state.
        if (Changed == "ImageFile")
            S["Level"].Max = 3;
        // The file name can be edited only above level 0; moving the slider to 0 is how a test
        // gets the edit disabled.
        S.Enable("ImageFile", S["Level"].Position > 0);
        if (Changed == "More")
            S.Ints["Followed"]++;
    };
    // The packet depends on the level alone: level 7 gives "^z7/" and level 2 gives "^z2/".
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command("^z").RawNum(QByteArray::number(S["Level"].Position)).Packet()};
    };
    return s;
}();

TEST(FormLineKinds, InitialStateHoldsRangesAndPositions)
{
    // The state is made from the description alone, with no widgets, yet React has already run on
    // it: position 7 gives progress 7 * 10 = 70.
    const TFrameState s = InitialState(TLineKindsFrameSpec);
    EXPECT_EQ(s["Level"].Min, 0);
    EXPECT_EQ(s["Level"].Max, 7);
    EXPECT_EQ(s["Level"].Position, 7);
    EXPECT_EQ(s["Progress"].Position, 70) << "React ran as the constructor runs it";
    EXPECT_TRUE(s["Image"].Picture.isNull());
    EXPECT_TRUE(s["ImageFile"].Text.isEmpty());
    // An embedded frame has an entry in the state like the other lines, which later allows it to
    // be disabled through the state.
    EXPECT_TRUE(s.Has("Inner"));
    EXPECT_EQ(BuildPackets(TLineKindsFrameSpec, s, {}), TPackets{"^z7/"});
    // A default position outside the range is brought into it.
    EXPECT_EQ(InitialState([] {
                  // This description has no React and no Build, so InitialState must cope with
                  // both being unset. Position 250 in the range 0 to 100 becomes 100.
                  FrameSpec t;
                  t.Form = {TrackBar("T", "", 0, 100, 250)};
                  return t;
              }())["T"]
                  .Position,
              100);
}

TEST(FormLineKinds, TrackBarAndProgressBarFollowTheState)
{
    // The frame has no parent, so the unique_ptr owns it; the controls found in it belong to the
    // frame and must not be deleted here. Each control is found by the name of its line, and its
    // caption by that name with "Label" added.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TLineKindsFrameSpec, nullptr));
    auto *level = frame->findChild<QSlider *>("Level");
    auto *progress = frame->findChild<QProgressBar *>("Progress");
    ASSERT_TRUE(level && progress);
    EXPECT_EQ(frame->findChild<QLabel *>("LevelLabel")->text(), "Poziom");
    EXPECT_EQ(level->maximum(), 7);
    EXPECT_EQ(level->value(), 7);
    EXPECT_EQ(level->tickInterval(), 5);
    EXPECT_EQ(progress->value(), 70);
    // Setting another value makes QSlider emit its change signal, just as dragging does. React
    // then turns position 2 into progress 20.
    level->setValue(2);
    EXPECT_EQ(frame->findChild<QLabel *>("Changed")->text(), "Level") << "a moved slider runs React";
    EXPECT_EQ(progress->value(), 20);
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    EXPECT_EQ(core->RunBuild(TLineKindsFrameSpec.Build), TPackets{"^z2/"});

    // This is a copy: changes to it reach the widgets only through SetState.
    TFrameState s = core->State();
    s["Level"].Min = 0;
    s["Level"].Max = 127;
    // QSlider cuts a value to its current range, so 127 written while the maximum was still 7
    // would end up as 7.
    s["Level"].Position = 127;
    core->SetState(s);
    EXPECT_EQ(level->maximum(), 127) << "the range is set before the position";
    EXPECT_EQ(level->value(), 127);
    EXPECT_EQ(frame->findChild<QLabel *>("Changed")->text(), "Level") << "writing the state notifies nothing";
}

TEST(FormLineKinds, PictureKeepsItsImage)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TLineKindsFrameSpec, nullptr));
    auto *image = frame->findChild<QLabel *>("Image");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(126, 32));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    TFrameState s = core->State();
    QImage picture(126, 32, QImage::Format_Mono);
    // QImage does not clear the memory it allocates, so the picture is filled before one pixel is
    // set.
    picture.fill(0);
    // In a mono image the last argument is an index into the two colours, 0 or 1, not a colour
    // value.
    picture.setPixel(0, 9, 1);
    s["Image"].Picture = picture;
    core->SetState(s);
    // The state must give back the image pixel for pixel. The label shows a pixmap made from it,
    // of which only the size is compared.
    EXPECT_EQ(core->State()["Image"].Picture, picture);
    EXPECT_EQ(image->pixmap().size(), QSize(126, 32));
    // A null image stands for no picture, the same as in the initial state.
    s["Image"].Picture = QImage();
    core->SetState(s);
    EXPECT_TRUE(core->State()["Image"].Picture.isNull()) << "a picture can be taken away again";
}

TEST(FormLineKinds, FileNameEditAsksThroughTheChooser)
{
    // The scripted chooser answers in place of a real dialog and keeps each request, so that the
    // test can click the button without waiting for a user.
    TScriptedFileChooser chooser;
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TLineKindsFrameSpec, nullptr));
    auto *edit = frame->findChild<QLineEdit *>("ImageFile");
    auto *button = frame->findChild<QToolButton *>("ImageFileButton");
    ASSERT_TRUE(edit && button);
    // The buddy is what gets the keyboard focus through the label's shortcut, so it has to be the
    // edit and not the button beside it.
    EXPECT_EQ(frame->findChild<QLabel *>("ImageFileLabel")->buddy(), edit);

    // One answer is given for two clicks; the second click finds none left and counts as
    // cancelled.
    chooser.Answer("/tmp/logo.bmp");
    button->click();
    ASSERT_EQ(chooser.Requests().size(), 1);
    // The title, filter and extension come straight from the FileNameEdit line of the description.
    const TFileDialogRequest &request = chooser.Requests()[0];
    EXPECT_EQ(request.Kind, TFileDialogKind::Open);
    EXPECT_EQ(request.Title, "Grafika czarno-biała");
    EXPECT_EQ(request.Filter, "Bitmapy czarno-białe (*.bmp)|*.bmp");
    EXPECT_EQ(request.DefaultExt, "bmp");
    EXPECT_EQ(edit->text(), "/tmp/logo.bmp");
    EXPECT_EQ(frame->findChild<QLabel *>("Changed")->text(), "ImageFile");
    // The chosen name was not only written into the edit but also ran React as "ImageFile", which
    // cut the maximum from 7 to 3.
    EXPECT_EQ(frame->findChild<QSlider *>("Level")->maximum(), 3);

    button->click(); // cancelled: the name stays
    ASSERT_EQ(chooser.Requests().size(), 2);
    EXPECT_EQ(chooser.Requests()[1].FileName, "/tmp/logo.bmp") << "the dialog proposes the current name";
    EXPECT_EQ(edit->text(), "/tmp/logo.bmp");

    // The smaller maximum has already pulled the slider down to 3, so 0 is still a real change;
    // QSlider emits nothing when the value stays the same.
    frame->findChild<QSlider *>("Level")->setValue(0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(button->isEnabled()) << "the button follows its edit";
}

TEST(FormLineKinds, LinkRunsReactWithItsName)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TLineKindsFrameSpec, nullptr));
    auto *link = frame->findChild<QLabel *>("More");
    ASSERT_TRUE(link);
    // The label's text holds link markup around the caption, hence contains and not an exact
    // comparison; the state keeps the bare caption.
    EXPECT_TRUE(link->text().contains("Więcej"));
    EXPECT_EQ(link->toolTip(), "Strona");
    EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus) << "reached by the keyboard";
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    EXPECT_EQ(core->State()["More"].Caption, "Więcej");
    // QLabel emits this signal when the user follows the link; emitting it here does the same
    // without placing a mouse click.
    emit link->linkActivated("#");
    // The count of one also shows that the run of React at construction did not pass for a
    // followed link.
    EXPECT_EQ(core->State().Ints.value("Followed"), 1);
    TFrameState s = core->State();
    // The link's label shows rich text, so an unescaped "<strona>" would be taken for a tag and
    // vanish. The escaping is done for display only, and the state returns the caption as written.
    s["More"].Caption = "Inna <strona>";
    core->SetState(s);
    EXPECT_EQ(core->State()["More"].Caption, "Inna <strona>");
    EXPECT_TRUE(link->text().contains("Inna &lt;strona&gt;")) << "the caption is shown as text";
}

TEST(FormLineKinds, EmbeddedFrameGetsTheLink)
{
    // Handing the link on must work for each of these three base kinds, so the whole check is
    // repeated for them.
    for (const TFrameBase base : {TFrameBase::Send, TFrameBase::SendAndRead, TFrameBase::SendOrRead}) {
        // A copy, because the shared description is const and the other tests rely on its base.
        FrameSpec spec = TLineKindsFrameSpec;
        spec.Base = base;
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(spec, nullptr));
        auto *inner = frame->findChild<TLineKindsInnerFrame *>("Inner");
        ASSERT_TRUE(inner);
        EXPECT_EQ(frame->findChild<QLabel *>("InnerLabel")->text(), "Wykrywanie");
        TSpecFrameCore *core = SpecCoreOf(frame.get());
        ASSERT_EQ(core->EmbeddedFrames().size(), 1);
        EXPECT_EQ(core->EmbeddedFrames()[0], inner);
        auto *link = reinterpret_cast<TQX210 *>(&spec); // a pointer only handed on, never used
        frame->SetCommunicationObject(link);
        EXPECT_EQ(inner->CommunicationObject, link) << static_cast<int>(base);
        // Taking the link away must reach the inner frame as well, or it would keep a pointer to a
        // link the outer frame no longer has.
        frame->SetCommunicationObject(nullptr);
        EXPECT_EQ(inner->CommunicationObject, nullptr);

        TFrameState s = core->State();
        // Disabling the line through the state covers both widgets made for it, the embedded frame
        // and its caption.
        s["Inner"].Enabled = false;
        core->SetState(s);
        EXPECT_FALSE(inner->isEnabled());
        EXPECT_FALSE(frame->findChild<QLabel *>("InnerLabel")->isEnabled()) << "its label follows it";
    }
}

} // namespace
