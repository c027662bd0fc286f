// The operations window on a real X display against the device emulator: what a technician's clicks and keys
// put on the wire, read from the emulator's transcript. Choosing a page (a click, the search, the arrows)
// sends nothing, whatever key follows; only the page's own button sends. Date selectors are reached by Tab,
// typed and opened by a key. Leaving the extended status page stops its polling. A lost link is shown
// closed and, once opened again, the next command arrives. The controls' names as a screen reader reads
// them (AT-SPI) are names, never object names, values or glyphs.
//
//   console_catalogue_gui_OperationsOnDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   console_catalogue_gui_OperationsOnDisplay --screen=large   (HALVOR_GUI_DISPLAY_LARGE)
//
// Screenshots go to $HALVOR_TEST_OUTPUT/gui, named console-ops-<what>-<screen>.
#include "../../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FormDateTime.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "RealDisplaySupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

namespace {

using namespace realdisplay;
using console::TOperationsDlg;

QTreeWidgetItem *NodeByTag(QTreeWidget *Tree, int Tag)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Tag)
            return *it;
    return nullptr;
}

class OperationsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_DISPLAY();
        ASSERT_TRUE(On.Connected);
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), On.Link.get());
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
        Dlg->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Dlg.get(); }));
        Dlg->Tree->collapseAll();
        QTest::qWait(200);
        Emu.waitForIdle();
        Emu.clearTranscript();
    }
    QString Name(const QString &What) const { return QStringLiteral("console-ops-%1-%2").arg(What, GScreen); }
    // What reached the emulator so far.
    QList<QByteArray> Sent()
    {
        QTest::qWait(150);
        Emu.waitForIdle();
        return Emu.requestKeys();
    }
    // A click through the X server on the tree node of that page (its folder opened first).
    void ClickNode(int Tag)
    {
        QTreeWidgetItem *node = NodeByTag(Dlg->Tree, Tag);
        ASSERT_NE(node, nullptr) << Tag;
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
        Dlg->Tree->scrollToItem(node);
        QTest::qWait(100);
        const QRect r = Dlg->Tree->visualItemRect(node);
        const QPoint at = Dlg->Tree->viewport()->mapToGlobal(r.center());
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        Xdotool({"mousedown", "1"});
        QTest::qWait(20);
        Xdotool({"mouseup", "1"});
        ASSERT_TRUE(WaitFor([&] { return Dlg->Tree->currentItem() == node; })) << "the click chose no node";
        QTest::qWait(60);
    }
    void Type(const QString &Text)
    {
        Xdotool({"type", "--delay", "20", Text});
        QTest::qWait(60);
    }
    // Tab from where the focus is until W has it; false after a round.
    bool TabTo(QWidget *W)
    {
        for (int i = 0; i < 40 && FocusedControl() != W; ++i)
            PressAndWait(QStringLiteral("Tab"));
        return FocusedControl() == W;
    }
    QPushButton *Button(int Tag, const char *Name) const
    {
        return TOperationsDlg::FrameOf(Dlg->FindPageByTag(Tag))
            ->findChild<QPushButton *>(QLatin1String(Name));
    }

    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
    std::unique_ptr<TOperationsDlg> Dlg;
};

// (First: the accessibility bus of the session is fresh.) What a screen reader reads of the window: every
// control that takes the focus has a name, and none is named by its object name, its value or a glyph.
TEST_F(OperationsOnDisplay, AccessibleNamesAreNames)
{
    if (!realdisplay::AccessibilityBusUp())
        GTEST_SKIP() << "no session bus (the program starts itself under dbus-run-session when it can)";
    // Pages with combo boxes, password fields, date selectors and the header's toggles and previews.
    const QList<int> pages{17, 122, 23, 145, 35};
    QStringList problems;
    for (const int tag : pages) {
        ClickNode(tag);
        bool ok = false;
        QString error;
        const QList<realdisplay::TAccessibleControl> read = realdisplay::AccessibleControls(ok, error);
        ASSERT_TRUE(ok) << error.toStdString();
        int controls = 0;
        for (const realdisplay::TAccessibleControl &control : read) {
            const QString &role = control.Role, &name = control.Name;
            ++controls;
            QWidget *same = nullptr;
            for (QWidget *w : Dlg->findChildren<QWidget *>())
                if (w->isVisible() && !w->objectName().isEmpty() && w->objectName() == name)
                    same = w;
            const bool glyph = !name.isEmpty() && name.size() <= 2 && !name.front().isLetterOrNumber();
            if (name.isEmpty() || same || glyph)
                problems << QStringLiteral("page %1: %2 \"%3\"").arg(tag).arg(role, name);
            if (role == QLatin1String("combo box"))
                for (QComboBox *c : Dlg->findChildren<QComboBox *>())
                    if (c->isVisible() && !c->currentText().isEmpty() && c->currentText() == name &&
                        c->accessibleName() != name)
                        problems << QStringLiteral("page %1: combo box named by its value \"%2\"")
                                        .arg(tag)
                                        .arg(name);
        }
        EXPECT_GT(controls, 3) << "the reader saw the page's controls " << tag;
        Shot(Name(QStringLiteral("atspi-%1").arg(tag)));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// A click, the search and the arrows choose pages; Return, Enter and Space after the choice send nothing.
// The page control has the focus (the tree when the arrows chose); Tab leads to "Wyślij", which sends by
// Space and by Return.
TEST_F(OperationsOnDisplay, ChoosingAPageNeverSends)
{
    for (const int tag : {18, 17, 72, 35}) {
        ClickNode(tag);
        EXPECT_EQ(FocusedControl(), Dlg->PageControl)
            << "a click hands the focus to the page control " << tag;
        for (const char *key : {"space", "Return", "KP_Enter"})
            PressAndWait(QLatin1String(key));
        EXPECT_EQ(Sent(), QList<QByteArray>{}) << "a key after a click on page " << tag;
    }
    Shot(Name(QStringLiteral("after-click-keys")));

    for (const char *wanted : {"Raport dobowy", "Wydruki nief", "Zwrot kaucji", "Raporty okresowe"}) {
        Dlg->Search->setFocus();
        Dlg->Search->clear();
        Type(QString::fromUtf8(wanted));
        PressAndWait(QStringLiteral("Return"));
        ASSERT_TRUE(Dlg->Tree->currentItem()) << wanted;
        EXPECT_TRUE(Dlg->Tree->currentItem()->text(0).startsWith(QString::fromUtf8(wanted))) << wanted;
        EXPECT_EQ(FocusedControl(), Dlg->PageControl) << wanted;
        PressAndWait(QStringLiteral("Return"));
        PressAndWait(QStringLiteral("space"));
        EXPECT_EQ(Sent(), QList<QByteArray>{}) << "the search's Return and the keys after it: " << wanted;
    }
    Shot(Name(QStringLiteral("after-search-keys")));

    // Arrows in the tree leave the focus there; Return on a node sends nothing either.
    ClickNode(18);
    PressAndWait(QStringLiteral("shift+Tab"));
    ASSERT_TRUE(WaitFor([&] { return FocusedControl() == Dlg->Tree; }, 2000)) << "Shift+Tab back to the tree";
    for (const char *key : {"Down", "Down", "Up", "Return", "space"})
        PressAndWait(QLatin1String(key));
    EXPECT_EQ(FocusedControl(), Dlg->Tree);
    EXPECT_EQ(Sent(), QList<QByteArray>{});

    // Only the page's own button sends: by Space and by Return while it has the focus.
    ClickNode(18);
    QPushButton *send = Button(18, "ButtonSend");
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isDefault());
    ASSERT_TRUE(TabTo(send)) << "Tab reaches Wyślij";
    Shot(Name(QStringLiteral("send-focused")));
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return Sent().contains("#r"); })) << "Space on Wyślij sends the report";
    Emu.clearTranscript();
    PressAndWait(QStringLiteral("Return"));
    ASSERT_TRUE(WaitFor([&] { return Sent().contains("#r"); })) << "Return on Wyślij sends it too";
}

// The report dates: Tab reaches "Od" and "Do", digits and arrows set them, F4 and Alt+Down open the picker;
// what was typed is what goes out.
TEST_F(OperationsOnDisplay, DateSelectorsByKeyboard)
{
    ClickNode(17);
    QWidget *page = Dlg->FindPageByTag(17);
    auto *from = page->findChild<TDateTimeSelector *>(QStringLiteral("FromDate"));
    auto *to = page->findChild<TDateTimeSelector *>(QStringLiteral("ToDate"));
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(TabTo(from)) << "Tab reaches Od";
    Type(QStringLiteral("20240105"));
    PressAndWait(QStringLiteral("Tab"));
    ASSERT_EQ(FocusedControl(), to) << "Tab goes on to Do";
    Type(QStringLiteral("20240220"));
    PressAndWait(QStringLiteral("Up"));
    EXPECT_EQ(from->DateTime(), EncodeDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(to->DateTime(), EncodeDateTime(QDate(2024, 2, 21), QTime(0, 0)));
    Shot(Name(QStringLiteral("dates-typed")));

    for (const char *key : {"F4", "alt+Down"}) {
        // The picker runs modally inside the key's handling: it is answered from a timer.
        bool opened = false;
        QTimer::singleShot(300, [&] {
            auto *picker = qobject_cast<TDateTimeForm *>(QApplication::activeModalWidget());
            if (!picker)
                return;
            opened = true;
            Shot(Name(QStringLiteral("date-picker")));
            picker->PartButton(dpYear, 2024)->click();
            picker->PartButton(dpMonth, 2)->click();
            picker->PartButton(dpDay, 22)->click();
        });
        PressAndWait(QLatin1String(key));
        ASSERT_TRUE(WaitFor([&] { return opened && !QApplication::activeModalWidget(); }))
            << key << " opens the picker";
        EXPECT_EQ(to->DateTime(), EncodeDateTime(QDate(2024, 2, 22), QTime(0, 0))) << key;
    }
    ASSERT_TRUE(TabTo(Button(17, "ButtonSend")));
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return !Sent().isEmpty(); }));
    const QList<EmulatorTranscriptEntry> transcript = Emu.transcript();
    ASSERT_FALSE(transcript.isEmpty());
    const QByteArray packet = transcript.last().request.data;
    EXPECT_TRUE(packet.contains("24;01;05") && packet.contains("24;02;22")) << packet.toStdString();
}

// "Ponawiaj" polls while its page shows; a click on another page ends the polling, and the next page's
// command runs at once, refused by no busy guard.
TEST_F(OperationsOnDisplay, LeavingTheStatusPageStopsItsPolling)
{
    ClickNode(122);
    QWidget *page = Dlg->FindPageByTag(122);
    auto *loop = page->findChild<QCheckBox *>(QStringLiteral("InLoop"));
    ASSERT_NE(loop, nullptr);
    loop->setChecked(true);
    QPushButton *read = page->findChild<QPushButton *>(QStringLiteral("ButtonRead"));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(TabTo(read));
    // The polling runs inside the key's handling, its pauses letting the window's events through: the click
    // on another page comes from a timer once it has polled a few times, as a person's would.
    bool left = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Emu.requestKeys().size() < 3)
            return;
        watch.stop();
        Shot(Name(QStringLiteral("status-polling")));
        ClickNode(23);
        left = true;
    });
    watch.start();
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return left; }, 20000)) << "it never polled";
    ASSERT_TRUE(WaitFor([] { return !console::TBusyGuard::Busy(); }, 3000)) << "the polling ended";
    const qsizetype polls = Sent().size();
    QTest::qWait(600);
    EXPECT_EQ(Sent().size(), polls) << "nothing more after the page was left";
    Emu.clearTranscript();
    ASSERT_TRUE(TabTo(Button(23, "ButtonRead")));
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return Sent().contains("#c"); })) << "the clock page's command went";
    for (const console::TMessageRequest &r : Boxes.Requests())
        EXPECT_NE(r.Text, console::rstrOperationInProgress);
    Shot(Name(QStringLiteral("status-left")));
}

// The device drops the link mid-answer: the command says the link is lost and to open the port again;
// opened again, the next command arrives.
TEST_F(OperationsOnDisplay, ALostLinkIsOpenedAgainAndTheNextCommandArrives)
{
    ClickNode(23);
    QPushButton *read = Button(23, "ButtonRead");
    Emu.addFault(EmulatorFault::dropMidAnswer("#c", 3, 1));
    ASSERT_TRUE(TabTo(read));
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Requests().isEmpty(); })) << "the loss is told";
    EXPECT_TRUE(Boxes.Requests().last().Text.contains(QString::fromUtf8("Otwórz port ponownie")))
        << Boxes.Requests().last().Text.toStdString();
    Shot(Name(QStringLiteral("link-lost")));
    On.Link->ReopenPort(); // "Otwórz port" of the main window
    ASSERT_TRUE(Emu.waitForConnections(2));
    Emu.clearTranscript();
    const qsizetype told = Boxes.Requests().size();
    read->setFocus();
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return Sent().contains("#c"); })) << "the command after the reconnect arrived";
    EXPECT_EQ(Boxes.Requests().size(), told) << "and it succeeded";
    Shot(Name(QStringLiteral("link-again")));
}

// Whether W lies wholly inside the view of the nearest scroll area that holds it.
bool WhollyInView(QWidget *W)
{
    for (QWidget *p = W->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            return p->rect().contains(QRect(W->mapTo(p, QPoint(0, 0)), W->size()));
    return true;
}

// The scroll areas of a page that show a bar of that orientation now.
QStringList ScrollingAreas(QWidget *Page, Qt::Orientation Bar)
{
    QStringList out;
    for (auto *area : Page->findChildren<QScrollArea *>())
        if (area->isVisible() &&
            (Bar == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar())->isVisible())
            out << area->objectName();
    return out;
}

// What a page shows without scrolling sideways, at either size: the graphics page's "Wykryj" and its file
// button, and every line preview of the structured header whole. And no page scrolls where its controls fit
// at their least size: none at all on the large screen, and the extended status page at either size.
TEST_F(OperationsOnDisplay, PagesShowTheirControlsWithoutNeedlessScrolling)
{
    QStringList problems;
    ClickNode(24);
    QWidget *graphic = TOperationsDlg::FrameOf(Dlg->FindPageByTag(24));
    auto *detect = graphic->findChild<QWidget *>(QStringLiteral("DeviceDetector"))
                       ->findChild<QPushButton *>(QStringLiteral("ButtonRead"));
    auto *file = graphic->findChild<QAbstractButton *>(QStringLiteral("GraphicFileButton"));
    ASSERT_TRUE(detect && file);
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(detect), file}) {
        if (!WhollyInView(button))
            problems << QStringLiteral("graphics: %1 out of view").arg(button->objectName());
        if (button->fontMetrics().horizontalAdvance(button->text()) > button->width())
            problems << QStringLiteral("graphics: \"%1\" cut").arg(button->text());
    }
    if (!ScrollingAreas(graphic, Qt::Horizontal).isEmpty())
        problems << QStringLiteral("graphics: scrolls sideways");
    Shot(Name(QStringLiteral("graphics-fit")));

    ClickNode(145);
    QWidget *header = TOperationsDlg::FrameOf(Dlg->FindPageByTag(145));
    int previews = 0;
    for (auto *preview : header->findChildren<QLabel *>(QStringLiteral("LineImage")))
        if (preview->isVisible()) {
            ++previews;
            const QWidget *lines =
                header->findChild<QScrollArea *>(QStringLiteral("LinesScrollArea"))->viewport();
            const QRect in(preview->mapTo(lines, QPoint(0, 0)), preview->size());
            if (in.right() >= lines->width())
                problems << QStringLiteral("header: a line preview ends at %1 in %2 pixels")
                                .arg(in.right())
                                .arg(lines->width());
        }
    EXPECT_EQ(previews, 8) << "the eight lines of the header";
    if (!ScrollingAreas(header, Qt::Horizontal).isEmpty())
        problems << QStringLiteral("header: scrolls sideways");
    Shot(Name(QStringLiteral("header-fit")));

    // Page by page through the tree (chosen, not clicked: the choosing is another test's).
    const bool large = GScreen == QLatin1String("large");
    QList<int> tags;
    for (QTreeWidgetItemIterator it(Dlg->Tree); *it; ++it)
        if (const int tag = (*it)->data(0, Qt::UserRole).toInt();
            (*it)->childCount() == 0 && tag > 0 && !tags.contains(tag) && (large || tag == 122 || tag == 44))
            tags << tag;
    for (const int tag : tags) {
        Dlg->Tree->setCurrentItem(NodeByTag(Dlg->Tree, tag));
        QTest::qWait(60);
        QWidget *page = TOperationsDlg::FrameOf(Dlg->FindPageByTag(tag));
        if (!page)
            continue;
        for (auto *area : page->findChildren<QScrollArea *>())
            if (area->isVisible() && area->verticalScrollBar()->isVisible() &&
                area->widget()->minimumSizeHint().height() <= area->viewport()->height())
                problems << QStringLiteral("page %1: %2 scrolls though its least height (%3) fits in %4")
                                .arg(tag)
                                .arg(area->objectName())
                                .arg(area->widget()->minimumSizeHint().height())
                                .arg(area->viewport()->height());
        if (large && !ScrollingAreas(page, Qt::Horizontal).isEmpty())
            problems << QStringLiteral("page %1 scrolls sideways").arg(tag);
    }
    Dlg->Tree->setCurrentItem(NodeByTag(Dlg->Tree, 44));
    QTest::qWait(100);
    Shot(Name(QStringLiteral("status-fit")));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::MainOnAccessibilityBus(argc, argv);
}
