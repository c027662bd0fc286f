// Caption bar and system buttons: layout, the button actions on their form, dragging and double clicks.
#include "QLM.Controls.CaptionBar.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the drags the bar asks the window system for instead of starting them.
class TCountingCaptionBar : public TQLMCaptionBar {
public:
    using TQLMCaptionBar::TQLMCaptionBar;
    int Drags = 0;

protected:
    bool StartWindowDrag() override
    {
        ++Drags;
        return true;
    }
};

// A shown top-level form with the counting bar on it, registered as the application's main form
// for as long as the struct lives.
struct Window {
    QWidget form;
    // The form must be declared before the bar: members are initialised in that order, and the bar
    // takes the form as its parent. Qt deletes the bar together with the form.
    TCountingCaptionBar *bar = new TCountingCaptionBar(&form);

    Window()
    {
        form.resize(1024, 768);
        form.show();
        SetApplicationMainForm(&form);
    }
    // The destructor body runs before the members are destroyed, so the registration is cleared
    // while the form still exists and the next test does not inherit a pointer to a dead widget.
    ~Window() { SetApplicationMainForm(nullptr); }
};

} // namespace

TEST(QLMCaptionBar, ButtonsSitAtTheRightEnd)
{
    Window w;
    int resized = 0;
    // Set after the constructor has sized and shown the form, so the count covers just the resize
    // to 800 x 600.
    w.bar->SetOnResized([&](QObject *) { ++resized; });
    w.form.resize(800, 600);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(w.bar->geometry(), QRect(0, 0, 800, 46));
    // Counted from the right: margin 8, then buttons of 30 with gaps of 4. At width 800 the close
    // button starts at 762, restore at 728 and minimise at 694. The height 46 is 8 + 30 + 8.
    EXPECT_EQ(w.bar->SysButtonClose()->geometry(), QRect(800 - 8 - 30, 8, 30, 30));
    EXPECT_EQ(w.bar->SysButtonRestore()->x(), 800 - 8 - 30 - 4 - 30);
    EXPECT_EQ(w.bar->SysButtonMinimize()->x(), 800 - 8 - 30 - 2 * (4 + 30));
    EXPECT_EQ(w.bar->Logo()->geometry(), QRect(0, 0, 127, 46));

    EXPECT_EQ(w.bar->SysButtonMinimize()->ButtonType(), TQLMSysButtonType::Minimize);
    EXPECT_EQ(w.bar->SysButtonRestore()->ButtonType(), TQLMSysButtonType::Maximize);
    EXPECT_EQ(w.bar->SysButtonClose()->ButtonType(), TQLMSysButtonType::ReturnToMainForm);
    EXPECT_EQ(w.bar->ApplicationName(), "HALVOR 2");
    EXPECT_EQ(w.bar->accessibleName(), "HALVOR 2");
    EXPECT_FALSE(w.bar->SysButtonClose()->accessibleName().isEmpty());
}

TEST(QLMCaptionBar, StaysBlueInBothThemes)
{
    Window w;
    ChangeTheme(&w.form, QLMDark);
    w.bar->SetTheme(QLMDark);
    EXPECT_EQ(w.bar->Fill().Color, 0xFF0F4681u);
    EXPECT_EQ(w.bar->Logo()->Fill().Color, 0xFFF39200u);
    EXPECT_EQ(w.bar->SysButtonClose()->PaintedFill().Color, 0xFF4B74A1u);
}

TEST(QLMSysButton, CloseButtonLeavesTheDecisionToItsHandler)
{
    // Needs a new Window per pass, because the pass without a handler closes the form.
    for (bool withHandler : {false, true}) {
        SCOPED_TRACE(withHandler ? "with handler" : "without handler");
        Window w;
        TQLMSysButton *close = w.bar->SysButtonClose();
        // The bar creates this button as ReturnToMainForm, so the Close action has to be chosen
        // explicitly.
        close->SetButtonType(TQLMSysButtonType::Close);
        int calls = 0;
        if (withHandler)
            close->SetOnClick([&](QObject *sender) {
                EXPECT_EQ(sender, close);
                ++calls;
            });
        close->click();
        // Without a handler the click closes the form. With one, the handler is called and the
        // form stays open.
        EXPECT_EQ(w.form.isVisible(), withHandler);
        EXPECT_EQ(calls, withHandler ? 1 : 0);
    }
}

TEST(QLMSysButton, MaximiseRestoreAndMinimiseSwitchTheRestoreButton)
{
    Window w;
    TQLMSysButton *restore = w.bar->SysButtonRestore();
    int calls = 0;
    restore->SetOnClick([&](QObject *) { ++calls; });
    restore->click();
    EXPECT_TRUE(w.form.windowState() & Qt::WindowMaximized);
    // The type names what the next click will do, so it flips to Restore once the form is
    // maximised.
    EXPECT_EQ(restore->ButtonType(), TQLMSysButtonType::Restore);
    restore->click();
    EXPECT_FALSE(w.form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(restore->ButtonType(), TQLMSysButtonType::Maximize);
    EXPECT_EQ(calls, 2) << "the own handler runs after every action";

    // Forces the button away from Maximize first; it already had that type after the second click,
    // and the check after minimising would then prove nothing.
    restore->SetButtonType(TQLMSysButtonType::Restore);
    w.bar->SysButtonMinimize()->click();
    EXPECT_TRUE(w.form.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(restore->ButtonType(), TQLMSysButtonType::Maximize);
}

TEST(QLMSysButton, ReturnToMainFormClosesTheOtherWindows)
{
    Window w;
    QWidget other;
    other.show();
    w.bar->SysButtonClose()->click();
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(w.form.isVisible());
}

TEST(QLMCaptionBar, DragsOnlyANormalWindowAndDoubleClickRestores)
{
    Window w;
    // A free spot on the bar: the logo ends at x 127, and at width 1024 the minimise button starts
    // at 1024 - 8 - 30 - 68 = 918.
    const QPoint onBar(400, 20);
    QTest::mousePress(w.bar, Qt::LeftButton, {}, onBar);
    QTest::mouseRelease(w.bar, Qt::LeftButton, {}, onBar);
    EXPECT_EQ(w.bar->Drags, 1);

    w.bar->SysButtonRestore()->click();
    // An assertion, because the remaining steps mean nothing unless the form really is maximised.
    ASSERT_TRUE(w.form.windowState() & Qt::WindowMaximized);
    QTest::mousePress(w.bar, Qt::LeftButton, {}, onBar);
    QTest::mouseRelease(w.bar, Qt::LeftButton, {}, onBar);
    EXPECT_EQ(w.bar->Drags, 1) << "a maximised window does not move";

    QTest::mouseDClick(w.bar, Qt::LeftButton, {}, onBar);
    EXPECT_FALSE(w.form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w.bar->SysButtonRestore()->ButtonType(), TQLMSysButtonType::Maximize);
}
