// The console's main window on a real X display (Xvfb with the openbox window manager, started by
// scripts/test.sh): keys come through the X server from xdotool, the window manager places and focuses the
// window, menus are real pop-up windows, and the screenshots are of the whole screen. The console has one
// look (no themes).
//
//   console_app_gui_RealDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   console_app_gui_RealDisplay --screen=large   (HALVOR_GUI_DISPLAY_LARGE, 1920x1080)
//
// Without a display that answers, the program runs offscreen and skips what needs the real one.
// Screenshots go to $HALVOR_TEST_OUTPUT/gui.
#include "../MainFormFixture.h"

#include "ConsoleStartup.h"
#include "DocumentEditors.h"
#include "RealDisplaySupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

using namespace realdisplay;

// Whether the open pop-up menu is the one of that object name.
bool PopupIs(const char *Name)
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup && popup->objectName() == QLatin1String(Name);
}

class ConsoleRealDisplay : public ConsoleSettingsTest {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_DISPLAY();
        Windows = CreateConsoleWindows({TcpConfig(Emu)});
        ASSERT_TRUE(Emu.waitForConnections(1));
        Form().show();
        ASSERT_TRUE(WaitFor([&] {
            return QApplication::activeWindow() == &Form() && Form().windowHandle()->isExposed();
        })) << "the window manager never activated the main window";
        QTest::qWait(100);
    }
    void TearDown() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        Windows.reset();
    }
    TMainForm &Form() { return *Windows->MainForm; }
    QString Suffix() const { return "-" + ScreenSize(); }

    // Tab through the X server until the focus is on Target; false when a whole round never reached it.
    bool TabTo(QWidget *Target)
    {
        for (int i = 0; i < 60; ++i) {
            if (QApplication::focusWidget() == Target)
                return true;
            Key(QStringLiteral("Tab"));
            QTest::qWait(30);
        }
        return QApplication::focusWidget() == Target;
    }

    // The child window has at least the size its controls need (below it they overlap), and lies inside the
    // child-window area or the area scrolls to it. A click into a text field in sight takes the focus there;
    // Tab walks at least Least controls inside it, each scrolled into sight. The picture is taken and the
    // child closed.
    void CheckChildWindow(QMdiSubWindow *Child, const QString &Name, int Least)
    {
        QMdiArea *area = Form().MdiArea;
        const QSize least = Child->minimumSizeHint();
        EXPECT_TRUE(Child->width() >= least.width() && Child->height() >= least.height())
            << "the child window is " << Child->width() << "x" << Child->height() << ", its controls need "
            << least.width() << "x" << least.height();
        const QRect view = area->viewport()->rect();
        EXPECT_TRUE(view.contains(Child->geometry()) ||
                    (Child->geometry().bottom() <= view.bottom() || area->verticalScrollBar()->isVisible()))
            << "the child window reaches out of its area and the area does not scroll";
        const QRect shown(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        // The mouse: a click into a text field in sight puts the focus there.
        QLineEdit *field = nullptr;
        for (QLineEdit *e : Child->findChildren<QLineEdit *>())
            if (e->isVisible() && e->isEnabled() && !field &&
                shown.contains(QRect(e->mapToGlobal(QPoint(0, 0)), e->size())))
                field = e;
        if (field) {
            const QPoint at = field->mapToGlobal(field->rect().center());
            Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            QTest::qWait(20);
            Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == field; }))
                << "a click into " << NameOf(field).toStdString() << " left the focus on "
                << NameOf(QApplication::focusWidget()).toStdString();
        }
        QSet<QWidget *> seen;
        for (int i = 0; i < 3 * Least && seen.size() < Least; ++i) {
            Key(QStringLiteral("Tab"));
            QTest::qWait(40);
            QWidget *f = QApplication::focusWidget();
            ASSERT_TRUE(f && Child->isAncestorOf(f))
                << "Tab left the child window for " << NameOf(f).toStdString();
            const QRect at(f->mapToGlobal(QPoint(0, 0)), f->size());
            EXPECT_TRUE(shown.intersects(at)) << NameOf(f).toStdString() << " has the focus out of sight";
            seen.insert(f);
        }
        EXPECT_GE(seen.size(), Least) << "Tab reached too few controls";
        Shot(Name + Suffix());
        const int before = area->subWindowList().size();
        Child->close();
        EXPECT_TRUE(WaitFor([&] { return area->subWindowList().size() == before - 1; }));
    }

    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    std::unique_ptr<TConsoleWindows> Windows;
};

} // namespace

TEST_F(ConsoleRealDisplay, TheMainWindowFitsTheScreenWithItsReceiptChild)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(Form().frameGeometry())) << "the window reaches off the screen";
    ASSERT_EQ(Form().MdiArea->subWindowList().size(), 1);
    EXPECT_TRUE(Form().MdiArea->subWindowList()[0]->isVisible());
    EXPECT_TRUE(Form().windowTitle().startsWith(rstrMainFormCaption));
    // Every tool-bar button lies inside the bar or behind its extension button.
    const QToolBar *bar = Form().ToolBar1;
    for (QAction *a : bar->actions()) {
        QWidget *w = bar->widgetForAction(a);
        if (w && w->isVisible()) {
            EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->text().toStdString();
        }
    }
    Shot("console-main" + Suffix());
}

TEST_F(ConsoleRealDisplay, MenusOpenByAltAndTheArrowKeys)
{
    Key(QStringLiteral("alt+p"));
    ASSERT_TRUE(WaitFor([] { return PopupIs("File1"); })) << "Alt+P did not open \"Plik\"";
    QTest::qWait(150); // the pop-up painted
    Shot("console-menu-plik" + Suffix());
    // The first item is "&Nowy...": Right opens its sub-menu of the four document kinds.
    Key(QStringLiteral("Right"));
    ASSERT_TRUE(WaitFor([] { return PopupIs("New1"); })) << "Right did not open \"Nowy...\"";
    QTest::qWait(150); // the pop-up painted
    Shot("console-menu-nowy" + Suffix());
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    Key(QStringLiteral("alt+n"));
    ASSERT_TRUE(WaitFor([] { return PopupIs("Tools1"); })) << "Alt+N did not open \"Narzedzia\"";
    QTest::qWait(150); // the pop-up painted
    Shot("console-menu-narzedzia" + Suffix());
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    // Alt+C, W: the device-variant menu with its one visible radio item.
    Key(QStringLiteral("alt+c"));
    ASSERT_TRUE(WaitFor([] { return PopupIs("Options1"); }));
    Key(QStringLiteral("w"));
    ASSERT_TRUE(WaitFor([] { return PopupIs("DeviceVersion1"); }));
    QTest::qWait(150); // the pop-up painted
    Shot("console-menu-wersja" + Suffix());
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
}

TEST_F(ConsoleRealDisplay, TheToolBarWorksByKeyboard)
{
    // Ctrl+F10 puts the focus on the bar (Tab never leaves the child window); Tab then reaches the daily
    // report button and Space sends the report.
    QToolButton *report = qobject_cast<QToolButton *>(
        Form().ToolBar1->widgetForAction(Form().ActionDailyReportWithConfirmation));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isVisible());
    Emu.clearTranscript();
    Key(QStringLiteral("ctrl+F10"));
    ASSERT_TRUE(WaitFor([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->parentWidget() == Form().ToolBar1;
    })) << "Ctrl+F10 did not reach the tool bar";
    ASSERT_TRUE(TabTo(report)) << "Tab never reached the daily report button; it stopped on "
                               << NameOf(QApplication::focusWidget()).toStdString();
    Shot("console-toolbar-focus" + Suffix());
    Key(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return Frames(Emu).contains("#r"); }, 5000)) << "Space sent no daily report";

    // The serial-port button opens its pop-up below itself; Escape closes it.
    console::SetSerialPortNamesSource([] { return QStringList{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"}; });
    // Past the bar's last button Tab goes into the child window; Ctrl+F10 comes back.
    Key(QStringLiteral("ctrl+F10"));
    ASSERT_TRUE(TabTo(Form().SelectPortTB)) << NameOf(QApplication::focusWidget()).toStdString();
    // The pop-up runs its own loop: a timer inside it looks, takes the picture and presses Escape.
    bool popped = false;
    auto *look = new QTimer(&Form());
    look->setInterval(50);
    QObject::connect(look, &QTimer::timeout, &Form(), [&, look] {
        if (QApplication::activePopupWidget() != Form().COMMenu || !Form().COMMenu->isVisible())
            return;
        look->stop();
        popped = true;
        EXPECT_EQ(Form().COMMenu->actions().size(), 3);
        EXPECT_GE(Form().COMMenu->geometry().top(),
                  Form().SelectPortTB->mapToGlobal(QPoint(0, Form().SelectPortTB->height())).y());
        QTest::qWait(100);
        Shot("console-com-popup" + Suffix());
        Key(QStringLiteral("Escape"));
    });
    look->start();
    Key(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return popped && QApplication::activePopupWidget() == nullptr; }))
        << "no serial-port pop-up, or Escape did not close it";
    delete look;
    // Esc on the bar goes back to the child window.
    Key(QStringLiteral("Escape"));
    EXPECT_TRUE(WaitFor([&] {
        QWidget *f = QApplication::focusWidget();
        return f && Form().MdiArea->isAncestorOf(f);
    })) << "Esc left the focus on "
        << NameOf(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
}

TEST_F(ConsoleRealDisplay, TheDocumentEditorsOpenFromTheMenuAndWorkByMouseAndKeyboard)
{
    RegisterDocumentEditors();
    // The visible items of "Nowy...", in order.
    const struct {
        int Downs;
        const char *Name;
    } editors[] = {
        {0, "console-editor-receipt"}, {1, "console-editor-pharmacy"}, {2, "console-editor-invoice"}};
    for (const auto &e : editors) {
        SCOPED_TRACE(e.Name);
        const int before = Form().MdiArea->subWindowList().size();
        Key(QStringLiteral("alt+p"));
        ASSERT_TRUE(WaitFor([] { return PopupIs("File1"); }));
        Key(QStringLiteral("Right"));
        ASSERT_TRUE(WaitFor([] { return PopupIs("New1"); }));
        for (int i = 0; i < e.Downs; ++i)
            Key(QStringLiteral("Down"));
        Key(QStringLiteral("Return"));
        ASSERT_TRUE(WaitFor([&] {
            return Form().MdiArea->subWindowList().size() == before + 1 && Form().MdiArea->activeSubWindow();
        })) << "no editor opened";
        QTest::qWait(150); // painted
        CheckChildWindow(Form().MdiArea->activeSubWindow(), e.Name, 4);
    }
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
}

TEST_F(ConsoleRealDisplay, TheSequenceListWorksByMouseAndKeyboard)
{
    const int before = Form().MdiArea->subWindowList().size();
    Form().Seqac->trigger();
    ASSERT_TRUE(WaitFor([&] { return Form().MdiArea->subWindowList().size() == before + 1; }));
    QMdiSubWindow *list = Form().MdiArea->subWindowList().last();
    Form().MdiArea->setActiveSubWindow(list);
    QTest::qWait(150); // painted
    CheckChildWindow(list, "console-sequence-list", 3);
}

TEST(ConsoleSplash, TheSplashIsCentredAtItsLogoSize)
{
    REQUIRE_REAL_DISPLAY();
    TSplashForm splash;
    splash.show();
    ASSERT_TRUE(WaitFor([&] { return splash.windowHandle() && splash.windowHandle()->isExposed(); }));
    QTest::qWait(100);
    EXPECT_EQ(splash.size(), QSize(247, 238));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE((splash.frameGeometry().center() - centre).manhattanLength(), 4);
    Shot("console-splash-" + ScreenSize());
}

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
