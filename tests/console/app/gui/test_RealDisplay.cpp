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

#include "CommercialEditorForm.h"
#include "ConsoleControls.h"
#include "ConsoleStartup.h"
#include "DocumentEditors.h"
#include "FileChooser.h"
#include "OperationsDlg.h"
#include "PlayListForm.h"
#include "RealDisplaySupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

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

// The receipt editor made at start, before the main window had its size, opens at its own size once the
// window is shown: its lines grid shows every column heading whole.
TEST_F(ConsoleRealDisplay, TheReceiptMadeAtStartOpensAtItsOwnSize)
{
    RegisterDocumentEditors();
    Windows.reset();
    Windows = CreateConsoleWindows({TcpConfig(Emu)});
    Form().show();
    ASSERT_TRUE(WaitFor(
        [&] { return QApplication::activeWindow() == &Form() && Form().windowHandle()->isExposed(); }));
    QTest::qWait(150);
    ASSERT_EQ(Form().MdiArea->subWindowList().size(), 1);
    QMdiSubWindow *child = Form().MdiArea->subWindowList()[0];
    auto *grid = child->findChild<TStringGrid *>(QStringLiteral("ReceiptLinesSG"));
    ASSERT_NE(grid, nullptr) << "the receipt editor";
    const QWidget *view = Form().MdiArea->viewport();
    EXPECT_GE(child->width(), std::min(child->sizeHint().width(), view->width()))
        << "the child is " << child->width() << " wide, it would be " << child->sizeHint().width();
    for (int c = 0; c < grid->ColCount(); ++c) {
        const QString heading = grid->FixedRows() == 1
                                    ? grid->Cell(c, 0)
                                    : grid->model()->headerData(c, Qt::Horizontal).toString();
        const QRect at(grid->horizontalHeader()->sectionViewportPosition(c), 0,
                       grid->horizontalHeader()->sectionSize(c), 1);
        EXPECT_TRUE(grid->viewport()->rect().contains(at.topRight()) &&
                    at.width() > grid->fontMetrics().horizontalAdvance(heading))
            << "column \"" << heading.toStdString() << "\" shows cut";
    }
    Shot("console-receipt-at-start" + Suffix());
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

namespace {

// Presses and releases the left button at a point of the screen, as a person does.
void ClickAt(const QPoint &At)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y())});
    QTest::qWait(50);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QTest::qWait(20);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The centre of a child window's close button on its title bar, in screen coordinates.
QPoint CloseButtonOf(QMdiSubWindow *Child)
{
    QStyleOptionTitleBar option;
    option.initFrom(Child);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = Child->windowFlags();
    option.titleBarState = Child->windowState();
    option.state |= QStyle::State_Active;
    option.text = Child->windowTitle();
    const int height = Child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, Child);
    option.rect = QRect(0, 0, Child->width(), height);
    const QRect button =
        Child->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, Child);
    return Child->mapToGlobal(button.center());
}

// The index of the first frame from From on that contains Text, -1 when none does.
qsizetype FrameWith(const QList<QByteArray> &Frames, const QByteArray &Text, qsizetype From = 0)
{
    for (qsizetype i = From; i < Frames.size(); ++i)
        if (Frames[i].contains(Text))
            return i;
    return -1;
}

} // namespace

// Each editor: two lines filled (the first line's name typed into its cell), saved, closed by Ctrl+F4,
// reopened by Ctrl+O in the real open dialog, and sent by one click on the tool bar's send button.
TEST_F(ConsoleRealDisplay, AReopenedDocumentSendsAtTheFirstClickAfterTheOpenDialog)
{
    RegisterDocumentEditors();
    console::TScriptedFileChooser saves;
    const struct {
        int Type;
        const char *Grid;
        const char *File;
        QStringList First, Second;
    } editors[] = {
        {1, "ReceiptLinesSG", "paragon.par", {"Chleb", "2", "A", "1.50"}, {"Mleko", "1", "A", "2.00"}},
        {2,
         "ReceiptLinesSG",
         "apteka.apt",
         {"Apap", "2", "A", "5.00", "3.20", "R1"},
         {"Syrop", "1", "A", "8.00", "1.00", ""}},
        {3,
         "InvoiceItemsGrid",
         "faktura.fv",
         {"Chleb", "2", "A", "1.50", ""},
         {"Mleko", "1", "A", "2.00", ""}},
    };
    QMdiArea *area = Form().MdiArea;
    for (const auto &e : editors) {
        SCOPED_TRACE(e.File);
        const qsizetype boxes = Boxes.Requests().size();
        const auto newBox = [&] {
            return Boxes.Requests().size() > boxes ? Boxes.Requests().constLast().Text.toStdString()
                                                   : std::string();
        };
        console::TDocumentEditor *editor = Form().NewDocument(e.Type);
        ASSERT_NE(editor, nullptr);
        QMdiSubWindow *child = editor->Window();
        ASSERT_TRUE(WaitFor([&] { return area->activeSubWindow() == child && child->isVisible(); }));
        const QRect view(QPoint(0, 0), area->viewport()->size());
        // Wholly inside the area; one taller than the area starts at its top.
        const QRect at = child->geometry();
        EXPECT_TRUE(at.left() >= 0 && at.right() <= view.right() &&
                    (view.contains(at) || (at.top() == 0 && at.height() > view.height())))
            << "the new editor reaches out of the area: " << child->x() << "," << child->y() << " "
            << child->width() << "x" << child->height() << " in " << view.width() << "x" << view.height();
        auto *grid = child->findChild<TStringGrid *>(QLatin1String(e.Grid));
        ASSERT_NE(grid, nullptr);
        // Typing into the name cell starts editing it; Return ends the editing.
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentCell(1, 0);
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == grid; }));
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), e.First[0]});
        Key(QStringLiteral("Return"));
        EXPECT_TRUE(WaitFor([&] { return grid->Cell(0, 1) == e.First[0]; }, 3000))
            << "typing into the cell did not edit it: " << grid->Cell(0, 1).toStdString();
        for (int col = 0; col < e.First.size(); ++col) {
            grid->SetCell(col, 1, e.First[col]);
            grid->SetCell(col, 2, e.Second[col]);
        }
        const QString file = Dir.filePath(QLatin1String(e.File));
        saves.Answer(file);
        Key(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(file); })) << "Ctrl+S saved nothing";
        Key(QStringLiteral("ctrl+F4"));
        ASSERT_TRUE(WaitFor([&] { return !area->subWindowList().contains(child); }))
            << "Ctrl+F4 did not close the editor";
        EXPECT_EQ(newBox(), "");

        // The real open dialog: the file's name typed (the completer pops up under it), Return. The dialog
        // runs its own loop: a timer inside it types and presses Return.
        bool answered = false;
        QFileDialog *open = Form().OpenDialog;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, &Form(), [&] {
            if (!open->isVisible() || QApplication::activeWindow() != open)
                return;
            look.stop();
            QTest::qWait(200);
            open->selectNameFilter(open->nameFilters().constLast());
            Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                     file.left(file.size() - 2)});
            QTest::qWait(300);
            Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), file.right(2)});
            QTest::qWait(300);
            Shot(QStringLiteral("console-open-dialog-%1").arg(e.Type) + Suffix());
            for (int i = 0; i < 3 && open->isVisible(); ++i) {
                Key(QStringLiteral("Return")); // the first one may only take the completer's choice
                WaitFor([&] { return !open->isVisible(); }, 1500);
            }
            answered = true;
        });
        look.start();
        Key(QStringLiteral("ctrl+o"));
        ASSERT_TRUE(WaitFor([&] { return answered; }, 20000)) << "no open dialog";
        ASSERT_FALSE(open->isVisible()) << "the open dialog did not take the typed name";
        ASSERT_TRUE(WaitFor([&] {
            console::TDocumentEditor *active = console::EditorOf(area->activeSubWindow());
            return active && active->DocumentType() == e.Type;
        })) << "the file did not open in its editor";
        for (QCompleter *c : Form().OpenDialog->findChildren<QCompleter *>())
            EXPECT_FALSE(c->popup() && c->popup()->isVisible()) << "the completer stays on screen";
        QTest::qWait(200);

        Emu.clearTranscript();
        QWidget *send = Form().ToolBar1->widgetForAction(Form().ActionFileSend);
        ASSERT_TRUE(send && send->isVisible());
        ClickAt(send->mapToGlobal(send->rect().center()));
        ASSERT_TRUE(WaitFor([&] { return FrameWith(Frames(Emu), e.Second[0].toUtf8()) >= 0; }, 8000))
            << "one click on \"Wyślij do drukarki\" sent nothing";
        Emu.waitForIdle();
        const QList<QByteArray> frames = Frames(Emu);
        const qsizetype first = FrameWith(frames, e.First[0].toUtf8());
        const qsizetype second = FrameWith(frames, e.Second[0].toUtf8(), first + 1);
        EXPECT_TRUE(first >= 0 && second > first) << "the lines reached the device out of order";
        EXPECT_GE(FrameWith(frames, "$e", second + 1), 0) << "no end of the transaction after the lines";
        EXPECT_EQ(newBox(), "");
        Boxes.Answer(console::TMessageButton::No);
        area->activeSubWindow()->close();
        QTest::qWait(100);
    }
}

// An editor taller than the area, the area scrolled to its foot and back: its title bar's close button
// closes it at the first click.
TEST_F(ConsoleRealDisplay, AScrolledEditorClosesByItsTitleBarButtonAtTheFirstClick)
{
    RegisterDocumentEditors();
    QMdiArea *area = Form().MdiArea;
    for (const int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        console::TDocumentEditor *editor = Form().NewDocument(type);
        ASSERT_NE(editor, nullptr);
        QMdiSubWindow *child = editor->Window();
        ASSERT_TRUE(WaitFor([&] { return area->activeSubWindow() == child && child->isVisible(); }));
        child->move(0, 0);
        child->resize(child->width(), std::max(child->height(), area->viewport()->height() + 200));
        // The last control of the window takes the focus: the area scrolls to it.
        QWidget *last = nullptr;
        for (QWidget *w : child->widget()->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                (!last || w->mapTo(child, QPoint(0, 0)).y() > last->mapTo(child, QPoint(0, 0)).y()))
                last = w;
        ASSERT_NE(last, nullptr);
        last->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return area->verticalScrollBar()->value() > 0; }))
            << "the area did not scroll to the focused control";
        // Back to the top by the scroll bar: the focus stays at the foot, out of sight.
        area->verticalScrollBar()->setValue(0);
        QTest::qWait(150);
        Shot(QStringLiteral("console-scrolled-editor-%1").arg(type) + Suffix());
        ClickAt(CloseButtonOf(child));
        EXPECT_TRUE(WaitFor([&] { return !area->subWindowList().contains(child); }, 3000))
            << "the first click on the close button missed; the area scrolled to "
            << area->verticalScrollBar()->value();
        if (area->subWindowList().contains(child))
            child->close();
    }
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
}

// The operations window by keyboard alone from its first focus: the tree, Right and Left on a group, a
// search by Return, a search without a hit, and a frame's run button.
TEST_F(ConsoleRealDisplay, TheOperationsWindowWorksByKeyboardAlone)
{
    console::TOperationsDlg *dialog = Windows->OperationsDlg.get();
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dialog; }));
    QTest::qWait(150);
    EXPECT_EQ(QApplication::focusWidget(), dialog->Tree)
        << "the first focus is on " << NameOf(QApplication::focusWidget()).toStdString();
    QTreeWidgetItem *group = dialog->Tree->currentItem();
    ASSERT_TRUE(group && group->childCount() > 0);
    ASSERT_FALSE(group->isExpanded());
    Key(QStringLiteral("Right"));
    EXPECT_TRUE(WaitFor([&] { return group->isExpanded(); })) << "Right did not open the group";
    Key(QStringLiteral("Down"));
    EXPECT_TRUE(WaitFor([&] { return dialog->Tree->currentItem() == group->child(0); }));
    EXPECT_EQ(QApplication::focusWidget(), dialog->Tree)
        << "a command chosen by the arrows took the focus away";
    Key(QStringLiteral("Left"));
    Key(QStringLiteral("Left"));
    EXPECT_TRUE(WaitFor([&] { return !group->isExpanded(); })) << "Left did not close the group";
    // The tool bar's pictures and hints.
    QRect bar;
    for (QToolButton *b :
         {dialog->ConfigureCOMSbt, dialog->RecordBT, dialog->PlayBT, dialog->RepeatBT, dialog->StopBT,
          dialog->ShowOperationsBT, dialog->LoadOperationsBT, dialog->SaveOperationsBT}) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_EQ(b->accessibleName(), b->toolTip());
        bar |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    }
    const QImage screen = Shot("console-operations-toolbar" + Suffix());
    // The tool bar alone, three times its size, for a person to judge the pictures.
    const QImage icons = screen.copy(bar.adjusted(-6, -6, 6, 6));
    EXPECT_TRUE(icons.scaled(icons.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(testsupport::outputDir(QStringLiteral("gui")) +
                          QStringLiteral("/console-operations-toolbar-icons") + Suffix() +
                          QStringLiteral(".png")));
    // A hint shows under the pointer.
    const QPoint over = dialog->RecordBT->mapToGlobal(dialog->RecordBT->rect().center());
    Xdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y())});
    EXPECT_TRUE(WaitFor([&] { return QToolTip::isVisible(); }, 5000)) << "the tool bar shows no hint";
    EXPECT_EQ(QToolTip::text(), dialog->RecordBT->toolTip());
    QTest::qWait(100);
    Shot("console-operations-toolbar-hint" + Suffix());
    Xdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y() + 200)});
    QTest::qWait(100);

    ASSERT_TRUE(TabTo(dialog->Search));
    Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("zzqx")});
    Key(QStringLiteral("Return"));
    EXPECT_TRUE(WaitFor([&] { return dialog->SearchMissLabel->isVisible(); }))
        << "a search without a hit said nothing";
    EXPECT_TRUE(dialog->SearchMissLabel->text().contains(QStringLiteral("zzqx")));
    Shot("console-operations-search-miss" + Suffix());
    Key(QStringLiteral("ctrl+a"));
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             QStringLiteral("Szuflada")});
    Key(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] {
        return dialog->Tree->currentItem() &&
               dialog->Tree->currentItem()->text(0) == QStringLiteral("Szuflada");
    })) << "Return in the search field found no \"Szuflada\"";
    EXPECT_FALSE(dialog->SearchMissLabel->isVisible());
    QWidget *page = dialog->PageControl->currentWidget();
    QAbstractButton *run = nullptr;
    for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
        if (!run && b->property("Tag").toInt() == 1 && b->isVisible())
            run = b;
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(TabTo(run)) << "Tab never reached the frame's run button";
    Emu.clearTranscript();
    Key(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return !Frames(Emu).isEmpty(); }, 5000)) << "the run button sent nothing";
    dialog->hide();
}

// The advertisement editor from the main window's tool bar by keyboard, with two pictures and a text on its
// display; Tab reaches its tool bar's play-list button, Space opens the play list (modal), whose add button
// opens the entry dialog; OK there adds the row, Escape closes the list.
TEST_F(ConsoleRealDisplay, TheAdvertisementEditorAndItsPlayListByKeyboard)
{
    TCommercialEditorForm *editor = Windows->CommercialEditorForm.get();
    TPlayListForm *list = Windows->PlayListForm.get();
    QToolButton *open = qobject_cast<QToolButton *>(Form().ToolBar1->widgetForAction(Form().AdvEditor));
    ASSERT_NE(open, nullptr);
    if (open->isVisible()) {
        Key(QStringLiteral("ctrl+F10"));
        ASSERT_TRUE(TabTo(open)) << NameOf(QApplication::focusWidget()).toStdString();
        Key(QStringLiteral("space"));
    } else {
        // On a small screen the button stands behind the bar's extension button: its action is used.
        Form().AdvEditor->trigger();
    }
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == editor; }))
        << "the editor did not come up";
    EXPECT_FALSE(editor->isModal());
    QTest::qWait(150);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(editor->frameGeometry())) << "the editor reaches off the screen";
    for (QToolButton *b :
         {editor->LoadBT, editor->SaveBT, editor->ToolButton1, editor->ToolButton2, editor->ToolButton3,
          editor->ToolButton4, editor->ToolButton5, editor->PlayListBT}) {
        EXPECT_TRUE(b->isVisible()) << NameOf(b).toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), b->parentWidget()->size()).contains(b->geometry()))
            << NameOf(b).toStdString();
        EXPECT_FALSE(NameOf(b).isEmpty());
    }

    QTemporaryDir dir;
    for (const auto &[name, size] :
         {std::pair{"logo.bmp", QSize(60, 30)}, std::pair{"strzalka.bmp", QSize(24, 24)}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
        painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Q"));
        painter.end();
        picture.save(dir.filePath(QString::fromLatin1(name)), "BMP");
        ASSERT_TRUE(editor->AddPicture(dir.filePath(QString::fromLatin1(name))));
    }
    editor->Selected()->Item->move(200, 100);
    editor->Selected()->Marker->move(320, 140);
    editor->ItemsListView->setCurrentRow(1);
    ASSERT_TRUE(editor->AddText(QStringLiteral("Promocja")));
    QTest::qWait(150);
    EXPECT_TRUE(editor->ScreenShape->isVisible());
    EXPECT_TRUE(QRect(QPoint(0, 0), editor->MainPanel->size()).contains(editor->ScreenShape->geometry()))
        << "the display picture is cut";
    Shot("console-adv-editor" + Suffix());

    // The play list runs its own loop: a timer looks inside it, adds an entry through its dialog and closes
    // it.
    int step = 0;
    bool dialogSeen = false;
    auto *look = new QTimer(&Form());
    look->setInterval(100);
    QObject::connect(look, &QTimer::timeout, &Form(), [&] {
        QWidget *active = QApplication::activeWindow();
        if (step == 0 && active == list) {
            step = 1;
            EXPECT_TRUE(list->isModal());
            EXPECT_TRUE(screen.contains(list->frameGeometry())) << "the play list reaches off the screen";
            list->AddButton->setFocus();
            Key(QStringLiteral("space"));
        } else if (step == 1 && active && active->objectName() == QLatin1String("PlayListItemForm")) {
            step = 2;
            dialogSeen = true;
            auto *dialog = static_cast<TPlayListItemForm *>(active);
            EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
            dialog->ClipNoEd->setFocus();
            Xdotool({QStringLiteral("type"), QStringLiteral("2")});
            dialog->DayChbs[0]->setChecked(true);
            dialog->DayChbs[6]->setChecked(true);
            QTest::qWait(150);
            Shot("console-playlist-entry" + Suffix());
            Key(QStringLiteral("Return"));
        } else if (step == 2 && active == list) {
            step = 3;
            EXPECT_EQ(list->RowCount(), 1) << "OK added no row";
            QTest::qWait(150);
            Shot("console-playlist" + Suffix());
            Key(QStringLiteral("Escape"));
        }
    });
    look->start();
    ASSERT_TRUE(TabTo(editor->PlayListBT)) << NameOf(QApplication::focusWidget()).toStdString();
    Key(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return step == 3 && !list->isVisible(); }, 15000))
        << "stopped at step " << step;
    delete look;
    EXPECT_TRUE(dialogSeen);
    ASSERT_EQ(list->RowCount(), 1);
    EXPECT_EQ(list->EntryAt(0).ClipNo, 2);
    EXPECT_EQ(console::PlayListDayMask(list->EntryAt(0).Days), 65);
    editor->hide();
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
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
