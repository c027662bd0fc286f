// What a person sees of the keyboard and the mouse on the self-painted controls (focus ring, hover and
// pressed looks, in both themes, without a change of size), the caption on narrow screens and the edge of
// the dark about box.
#include "test_MainFormFixture.h"

#include "QLM.Controls.Frames.h"
#include "TestSupport.h"

#include <QEnterEvent>
#include <QLineEdit>

namespace {

// The widget is rendered into an image and one pixel read back, so x and y count from the widget's
// own top left corner, not from the window's. Child widgets are part of the picture.
TAlphaColor At(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixel(x, y);
}

// The control under the mouse, as the window system says it.
void Hover(QWidget *w, bool on)
{
    // The attribute changes before the event goes out, so a handler that asks underMouse() already
    // gets the new state.
    w->setAttribute(Qt::WA_UnderMouse, on);
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
    }
}

// The window has to be active before a test moves the focus, since Qt gives keyboard focus only
// within the active window. The wait uses EXPECT because the fatal ASSERT macros cannot be used in
// a constructor. Controls created with the form as parent are deleted with it.
struct Ground {
    Ground(TQLMColorTheme theme)
    {
        form.resize(400, 300);
        ChangeTheme(&form, theme);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    TQLMBackground form;
};

} // namespace

// One button is taken through focus by Tab, focus by mouse, hover, press and release, and after
// each step single pixels are compared with the theme's colours. Each state is undone before the
// end, so the last checks can demand the plain fill and the first size again.
TEST(Looks, AButtonShowsFocusHoverAndPressInsideItself)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(theme == QLMBright ? "bright" : "dark");
        Ground g(theme);
        auto *button = new TQLMButton(&g.form);
        button->SetText("    ZAPISZ");
        button->setGeometry(20, 20, 130, 30);
        // The theme is applied a second time because the button did not exist yet when Ground
        // themed the form.
        ChangeTheme(&g.form, theme);
        button->show();
        const TAlphaColor fill = QLMButtonColor[theme];
        const QSize size = button->size();
        // (4, 15) lies on the ring, (10, 4) on the plain fill between ring and edge.
        EXPECT_EQ(At(button, 4, 15), fill);

        button->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(button->FocusVisible());
        EXPECT_EQ(At(button, 4, 15), QLMFocusOnFillColor[theme]);
        EXPECT_EQ(At(button, 10, 1), fill) << "the ring stays inside: the edge keeps its fill";
        EXPECT_GE(QLMContrastRatio(QLMFocusOnFillColor[theme], fill), 3.0);
        // A click gives the focus without the ring.
        g.form.setFocus();
        // The focus went to the form first because Qt sends no new focus event to a widget that
        // already has the focus; the button would then keep the ring from the Tab step.
        button->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(button->FocusVisible());
        EXPECT_EQ(At(button, 4, 15), fill);

        Hover(button, true);
        // The expected colour is computed from the same constants for either theme, and two levels
        // per channel are allowed for rounding in the painting.
        const TAlphaColor hover = QLMBlend(fill, QLMHoverTintColor[theme], QLM_HOVER_TINT_OPACITY);
        EXPECT_NEAR(qRed(At(button, 10, 5)), qRed(hover), 2);
        EXPECT_NEAR(qGreen(At(button, 10, 5)), qGreen(hover), 2);
        button->setDown(true);
        // The mouse is still over the button here, yet the expected colour is blended from the
        // plain fill: the pressed tint replaces the hover tint instead of adding to it.
        const TAlphaColor pressed = QLMBlend(fill, QLMHoverTintColor[theme], QLM_PRESSED_TINT_OPACITY);
        EXPECT_NEAR(qRed(At(button, 10, 5)), qRed(pressed), 2);
        EXPECT_NEAR(qGreen(At(button, 10, 5)), qGreen(pressed), 2);
        button->setDown(false);
        Hover(button, false);
        EXPECT_EQ(At(button, 10, 5), fill);
        EXPECT_EQ(button->size(), size);
        // The name a screen reader speaks has no blanks at its ends.
        EXPECT_EQ(button->accessibleName(), "ZAPISZ");
    }
}

// All the controls share one form, and the focus moves from one to the next. For the edit and the
// list it is the surrounding frame's stroke that is checked, although focus and hover go to the
// inner control.
TEST(Looks, CheckBoxRadioButtonFramesListRowsAndLinksShowTheFocus)
{
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        SCOPED_TRACE(theme == QLMBright ? "bright" : "dark");
        Ground g(theme);
        auto *check = new TQLMCheckBox(&g.form);
        check->move(10, 10);
        auto *radio = new TQLMRadioButton(&g.form);
        radio->move(10, 40);
        auto *editFrame = new TQLMEditBackground(&g.form);
        editFrame->setGeometry(10, 80, 200, 30);
        auto *edit = new QLineEdit(editFrame);
        editFrame->SetEdit(edit);
        auto *listFrame = new TQLMListBoxBackground(&g.form);
        listFrame->setGeometry(10, 120, 200, 80);
        auto *list = new TListBox(listFrame);
        list->SetItemHeight(31);
        list->addItems({"Paragon", "Faktura"});
        listFrame->SetListBox(list);
        auto *link = new TQLMLinkLabel(&g.form);
        link->SetColorType(QLMOrangeOrOrange);
        link->SetText("Warunki użytkowania");
        link->setGeometry(10, 220, 200, 24);
        ChangeTheme(&g.form, theme);
        // Children added to a window that is already visible stay hidden until shown. The search
        // is recursive, so it also reaches the edit and the list inside their frames.
        for (QWidget *w : g.form.findChildren<QWidget *>())
            w->show();

        for (auto *box : {static_cast<QAbstractButton *>(check), static_cast<QAbstractButton *>(radio)}) {
            // Background() is called on the concrete type, so the loop, which holds both boxes as
            // QAbstractButton, has to choose the right pointer again.
            TShape *background = box == check ? static_cast<TShape *>(check->Background())
                                              : static_cast<TShape *>(radio->Background());
            const QSize size = background->size();
            EXPECT_EQ(background->Stroke().Color, QLMCheckBoxStrokeColor[theme]);
            Hover(box, true);
            EXPECT_EQ(background->Stroke().Color, QLMHoverStrokeColor[theme]);
            box->setDown(true);
            // setDown() changes the state without emitting a signal, so pressed() is emitted by
            // hand, and released() likewise below.
            emit box->pressed();
            EXPECT_EQ(background->Fill().Color, QLMPressedBoxFillColor[theme]);
            box->setDown(false);
            emit box->released();
            Hover(box, false);
            // Hover has ended by now, so the stroke colour can come from the focus alone.
            box->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(background->Stroke().Color, QLMFocusColor[theme]);
            EXPECT_EQ(background->StrokeThickness(), QLM_FOCUS_RING_WIDTH);
            // The thicker focus stroke must not make the box grow.
            EXPECT_EQ(background->size(), size);
            EXPECT_GE(QLMContrastRatio(QLMFocusColor[theme], QLMBackgroundColor[theme]), 3.0);
        }

        // Unlike the button, an entry field shows its focus after a mouse click too.
        edit->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(editFrame->Stroke().Color, QLMFocusColor[theme]);
        EXPECT_EQ(editFrame->StrokeThickness(), QLM_FOCUS_RING_WIDTH);
        Hover(list, true);
        // The focus is still in the edit, so the list's frame shows the hover colour and not the
        // focus colour.
        EXPECT_EQ(listFrame->Stroke().Color, QLMHoverStrokeColor[theme]);
        Hover(list, false);

        // The current row of a focused list carries the ring; the rows stay off the frame's outline.
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(0);
        EXPECT_EQ(listFrame->Stroke().Color, QLMFocusColor[theme]);
        const QRect row = list->visualItemRect(list->item(0));
        // visualItemRect() answers in viewport coordinates, so the pixel is read from the viewport
        // and not from the list itself.
        EXPECT_EQ(At(list->viewport(), row.left() + 1, row.center().y()), QLMFocusColor[theme]);
        EXPECT_GE(list->x(), QLM_FOCUS_RING_WIDTH);

        link->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(link->FocusVisible());
        const QRect text = link->TextRect();
        // The ring surrounds the text, not the whole 200 pixel wide label, so the sample is taken
        // 4 pixels left of the text.
        EXPECT_EQ(At(link, text.left() - 4, text.center().y()), QLMFocusColor[theme]);
        int clicks = 0;
        link->SetOnClick([&](QObject *) { ++clicks; });
        for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(link, key);
        QTest::mouseClick(link, Qt::LeftButton, {}, text.center());
        // Three keys and one click on the middle of the text make four calls.
        EXPECT_EQ(clicks, 4);
        Hover(link, true);
        EXPECT_TRUE(link->font().underline());
        Hover(link, false);
        EXPECT_FALSE(link->font().underline());
    }
}

TEST(Looks, TheCaptionsDescriptionGivesWayOnNarrowScreens)
{
    // The rule alone: room = bar - buttons - fixed parts.
    const struct {
        // Width is the expected result. A bar of 800 leaves 800 - 300 - 251 = 249, less than the
        // 266 wanted, so 249 is given. 1024 leaves 473 and is capped at 266. 640 leaves 89 and
        // gives 0, while 671 leaves exactly 120, which is still used.
        int Bar, Reserved, Fixed, Description, Width;
    } rules[] = {
        {800, 300, 251, 266, 249}, // shortened
        {1024, 300, 251, 266, 266}, {1366, 300, 251, 266, 266},
        {1920, 300, 251, 266, 266}, {640, 300, 251, 266, 0}, // too little room: it goes, with its separator
        {671, 300, 251, 266, 120},                           // the shortest shortened form
    };
    for (const auto &r : rules)
        EXPECT_EQ(CaptionDescriptionWidth(r.Bar, r.Reserved, r.Fixed, r.Description), r.Width) << r.Bar;

    // The window at the common screen widths: nothing overlaps, and the description shows whole
    // wherever it fits.
    QTemporaryDir dir;
    SetProgramFileName(dir.filePath("Halvor2"));
    TApplicationSettings settings(dir.filePath("Halvor2.ini"));
    ApplicationSettings = &settings;
    {
        // The window lives in its own block so that it is destroyed before the settings pointer is
        // cleared and before the settings and the folder go.
        TMainForm form;
        form.show();
        for (int width : {800, 1024, 1366, 1920}) {
            SCOPED_TRACE(width);
            form.resize(width, 600);
            QApplication::processEvents();
            TQLMCaptionBar *bar = form.CaptionBar;
            QLabel *name = bar->ApplicationNameLabel();
            TQLMCaptionDescription *description = bar->DescriptionLabel();
            EXPECT_LE(name->geometry().right() + QLM_CAPTION_BUTTON_GAP,
                      form.QLMButtonApplicationSettings->x());
            EXPECT_EQ(bar->RightControlsLeft(), form.QLMButtonApplicationSettings->x());
            EXPECT_LE(description->geometry().right(), name->x());
            EXPECT_TRUE(description->isVisible());
            // This checks both directions: at 800 the shown text must differ from the full
            // description, and from 1024 on it must equal it.
            EXPECT_EQ(description->ShownText() == bar->Description(), width >= 1024)
                << description->ShownText().toStdString();
            // A screen reader gets the full description even where the shown text is shortened.
            EXPECT_EQ(description->accessibleName(), bar->Description());
            // On another page the caption buttons go, and the description gets its room back.
            form.QLMButtonAdvancedSettingsClick();
            EXPECT_EQ(description->ShownText(), bar->Description());
            // The next width has to start from the main page again, where the caption buttons take
            // up room.
            form.ReturnToMainTab();
        }
    }
    // The pointer refers to a local object, so it is cleared before that object is destroyed, and
    // no later test finds it dangling.
    ApplicationSettings = nullptr;
    SetProgramFileName(QString());
}

using DarkAbout = MainFormTest;

TEST_F(DarkAbout, TheAboutBoxAndTheLicenceHaveAVisibleEdgeOverTheFog)
{
    TMainForm &form = MakeForm(QLMDark);
    form.QLMButtonAboutClick();
    QApplication::processEvents();
    for (TQLMPanel *panel : {form.QLMPanelAbout, form.QLMPanelLicense}) {
        // The licence is opened only on the second pass, from the about box that the first pass
        // has already checked.
        if (panel == form.QLMPanelLicense)
            form.ShowLicenseLabelClick();
        QApplication::processEvents();
        const QImage shot = form.grab().toImage();
        // The picture is of the whole window, so the middle of the panel's top edge is mapped to
        // window coordinates.
        const QPoint edge = panel->mapTo(&form, QPoint(panel->width() / 2, 0));
        // The fog over the page's own background: its margin left of the groups.
        const TAlphaColor fog = shot.pixel(form.TabItemMain->mapTo(&form, QPoint(4, 0)).x(), edge.y() - 3);
        const TAlphaColor inside = shot.pixel(edge.x(), edge.y() + 3);
        EXPECT_EQ(inside, QLMNavy);
        EXPECT_EQ(QColor(fog), QColor(QLMNavy)) << "navy fog over the navy page";
        // Fog and panel have the same navy colour, so this outline alone sets the box apart from
        // what lies behind it.
        EXPECT_EQ(panel->Stroke().Color, QLMGrayBlue);
        EXPECT_EQ(shot.pixel(edge), QLMGrayBlue);
        EXPECT_GE(QLMContrastRatio(QLMGrayBlue, QLMNavy), 3.0);
    }
}
