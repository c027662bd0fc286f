// The operations window's command frames on a real X display (Xvfb with the openbox window manager, started
// by scripts/test.sh): the tree is walked by arrow keys, each frame's controls by Tab up to its run button,
// and nothing a person must read or use may be cut off, lie outside the window or be squeezed to a sliver.
//
//   console_catalogue_gui_FramesOnDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   console_catalogue_gui_FramesOnDisplay --screen=large   (HALVOR_GUI_DISPLAY_LARGE, 1920x1080)
//
// Without a display that answers, the program runs offscreen and skips what needs the real one, saying so.
// Screenshots go to $HALVOR_TEST_OUTPUT/gui.
#include "ConsoleControls.h"
#include "FormQRCode.h"
#include "FrameAnimation.h"
#include "FrameBasic.h"
#include "FrameCertificates.h"
#include "FrameClosingReports.h"
#include "FrameDeviceInformations.h"
#include "FrameEDocument.h"
#include "FrameEReceiptState.h"
#include "FrameEndFiscalMode.h"
#include "FrameFirmware.h"
#include "FrameNetwork.h"
#include "FrameNotifications.h"
#include "FramePrinterSettings.h"
#include "FrameRTFEditor.h"
#include "FrameReadPeriodicalReport.h"
#include "FrameRecordLoop.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "PaymentGridDelegate.h"
#include "RealDisplaySupport.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

namespace {

using namespace realdisplay;
using console::TOperationsDlg;

// Why a control a person must read or use is not wholly shown: cut by a parent (up to the content of a
// scroll area, which scrolls to it), or its text wider than its box. Empty when it fits.
QString CutOff(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
            area && area->viewport() == p)
            break;
        const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(inParent))
            return QStringLiteral("cut by %1 (%2,%3 %4x%5 in %6x%7)")
                .arg(NameOf(p))
                .arg(inParent.x())
                .arg(inParent.y())
                .arg(inParent.width())
                .arg(inParent.height())
                .arg(p->width())
                .arg(p->height());
        if (p == w->window())
            break;
    }
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && !label->text().isEmpty())
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            if (label->fontMetrics().horizontalAdvance(line.trimmed()) > label->contentsRect().width())
                return QStringLiteral("text wider than its label");
    if (auto *box = qobject_cast<QCheckBox *>(w); box && box->width() < box->minimumSizeHint().width())
        return QStringLiteral("narrower than its text");
    if (auto *button = qobject_cast<QPushButton *>(w);
        button && button->fontMetrics().horizontalAdvance(button->text()) > button->width())
        return QStringLiteral("text wider than its button");
    // A list a person edits in place shows a few rows at least (under its header), and a memo a few lines.
    if (auto *grid = qobject_cast<QTableWidget *>(w); grid && grid->rowCount() > 0) {
        const int rows =
            grid->viewport()->height() / std::max(1, grid->verticalHeader()->defaultSectionSize());
        if (rows < std::min(3, grid->rowCount() - 1))
            return QStringLiteral("shows %1 rows only").arg(rows);
    }
    // A grid's fixed row heads its columns and stays in view while the rows scroll.
    if (auto *grid = qobject_cast<TStringGrid *>(w); grid && grid->FixedRows() == 1) {
        if (!grid->horizontalHeader()->isVisible() || !grid->isRowHidden(0))
            return QStringLiteral("its header row scrolls with the rows");
        for (int c = 0; c < grid->ColCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() != grid->Cell(c, 0))
                return QStringLiteral("header %1 differs from its fixed cell").arg(c);
    }
    // (A read-only memo, such as the rich-text editor's ruler, is a guide of its own height.)
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w);
        memo && !memo->isReadOnly() && memo->viewport()->height() < 4 * memo->fontMetrics().lineSpacing())
        return QStringLiteral("shows less than four lines");
    return {};
}

// The controls of Root a person reads or uses that the window shows now.
QList<QWidget *> ShownControls(QWidget *Root)
{
    QList<QWidget *> out;
    for (QWidget *w : Root->findChildren<QWidget *>())
        if (w->isVisible() && (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                               (w->focusPolicy() & Qt::TabFocus)))
            out << w;
    return out;
}

void ExpectNothingCutOff(QWidget *Root, const QString &Where)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect window = Root->window()->frameGeometry();
    EXPECT_TRUE(screen.contains(window))
        << Where.toStdString() << ": the window (" << window.width() << "x" << window.height()
        << ") is larger than the screen " << ScreenSize().toStdString();
    for (QWidget *w : ShownControls(Root)) {
        const QString why = CutOff(w);
        EXPECT_TRUE(why.isEmpty()) << Where.toStdString() << ": " << NameOf(w).toStdString() << " "
                                   << why.toStdString();
    }
}

// A key through the X server, then the events it brought.
void Press(const QString &Key)
{
    realdisplay::Key(Key);
    QTest::qWait(60);
}

QWidget *Focused()
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w;
}

// A focused control is seen: inside every parent, a scroll area having scrolled to it.
bool Seen(QWidget *w)
{
    const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).intersects(global))
            return false;
    return true;
}

class FramesOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), nullptr);
        // The window as a technician opens it: as large as the screen lets it be, up to its design size.
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
        Dlg->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Dlg.get(); }));
        Dlg->Tree->collapseAll();
        Dlg->Tree->setFocus();
        Dlg->Tree->setCurrentItem(Dlg->Tree->topLevelItem(0));
        QTest::qWait(200);
    }
    QString Name(const QString &What) const { return QStringLiteral("console-%1-%2").arg(What, GScreen); }

    // Choosing a node hands the focus to its page; Shift+Tab leads back to the tree.
    void FocusTree()
    {
        for (int i = 0; i < 8 && Focused() != Dlg->Tree; ++i) {
            Press(QStringLiteral("shift+Tab"));
            WaitFor([&] { return Focused() == Dlg->Tree; }, 300);
        }
        ASSERT_EQ(Focused(), Dlg->Tree) << "Shift+Tab does not lead back to the tree";
    }
    void TreeKey(const QString &Key)
    {
        FocusTree();
        Press(Key);
    }

    // The top-level node of the tree with this text, reached by the arrow keys from the first one.
    QTreeWidgetItem *GoToFolder(const QString &Text)
    {
        QTreeWidgetItem *folder = nullptr;
        for (int i = 0; i < Dlg->Tree->topLevelItemCount(); ++i)
            if (Dlg->Tree->topLevelItem(i)->text(0) == Text)
                folder = Dlg->Tree->topLevelItem(i);
        if (!folder)
            return nullptr;
        TreeKey(QStringLiteral("Home"));
        for (int i = 0; i < 60 && Dlg->Tree->currentItem() != folder; ++i)
            TreeKey(QStringLiteral("Down"));
        return Dlg->Tree->currentItem() == folder ? folder : nullptr;
    }
    // Down (opening folders by Right) until the node of Tag is current.
    bool GoToTag(const QString &Folder, int Tag)
    {
        QTreeWidgetItem *folder = GoToFolder(Folder);
        if (!folder)
            return false;
        TreeKey(QStringLiteral("asterisk"));
        for (int i = 0; i < 80; ++i) {
            QTreeWidgetItem *item = Dlg->Tree->currentItem();
            if (item && item->data(0, Qt::UserRole).toInt() == Tag)
                return WaitFor([&] { return Dlg->ActivePage() == Dlg->FindPageByTag(Tag); });
            TreeKey(QStringLiteral("Down"));
        }
        return false;
    }
    // Tab from the tree through the frame's controls until the run button has the focus; each control that
    // gets it on the way must be seen.
    void TabToRunButton(TBasicFrame *Frame, const QString &Where)
    {
        QPushButton *run = Frame->findChild<QPushButton *>(QStringLiteral("ButtonSend"));
        if (!run || !run->isVisible() || !run->isEnabled())
            run = Frame->findChild<QPushButton *>(QStringLiteral("ButtonRead"));
        ASSERT_NE(run, nullptr) << Where.toStdString();
        EXPECT_TRUE(TabTo(Frame, run, Where))
            << Where.toStdString() << ": Tab never reaches the run button, it stops at "
            << NameOf(Focused()).toStdString();
    }
    // Tab on from the focus until Target has it; each control of the frame that gets it on the way must be
    // seen.
    bool TabTo(TBasicFrame *Frame, QWidget *Target, const QString &Where)
    {
        for (int i = 0; i < 80 && Focused() != Target; ++i) {
            Press(QStringLiteral("Tab"));
            if (QWidget *w = Focused(); w && Frame->isAncestorOf(w)) {
                EXPECT_TRUE(Seen(w)) << Where.toStdString() << ": " << NameOf(w).toStdString()
                                     << " has the focus out of sight";
            }
        }
        return Focused() == Target;
    }

    // Each edit a person types into shows its text whole while the text is short (a form wider than its
    // page squeezes its edits to their least width: a file name or a password then shows a few characters).
    static void ExpectEditsNotSqueezed(TBasicFrame *Frame, const QString &What)
    {
        for (auto *edit : Frame->findChildren<QLineEdit *>()) {
            const QString shown = edit->displayText();
            if (!edit->isVisible() || edit->isReadOnly() || shown.size() > 24 ||
                qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(shown) + 10, edit->width())
                << What.toStdString() << ": " << NameOf(edit).toStdString() << " shows \""
                << shown.toStdString() << "\" in " << edit->width() << " pixels";
        }
    }
    // A page by the arrow keys in the tree under Folder, or (Folder null, a page the tree leaves out) shown
    // as its device's window shows it; nothing cut off; each masked edit's reveal toggle reached by Tab from
    // the tree, seen, and switching the edit between dots and clear text by Space; then Tab to the run
    // button.
    void WalkPage(const char *Folder, int Tag, const QString &What, const QStringList &Reveals = {})
    {
        Dlg->Tree->collapseAll();
        QWidget *page = Dlg->FindPageByTag(Tag);
        ASSERT_NE(page, nullptr) << What.toStdString();
        if (Folder) {
            ASSERT_TRUE(GoToTag(QString::fromUtf8(Folder), Tag)) << What.toStdString();
        } else {
            Dlg->PageControl->setCurrentWidget(page);
            Dlg->Tree->setFocus();
        }
        QTest::qWait(100);
        ExpectNothingCutOff(page, What);
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        ExpectEditsNotSqueezed(frame, What);
        for (const QString &name : Reveals) {
            auto *reveal = frame->findChild<QToolButton *>(name);
            auto *edit = frame->findChild<QLineEdit *>(name.chopped(6));
            ASSERT_TRUE(reveal && edit) << What.toStdString() << ": " << name.toStdString();
            EXPECT_NE(edit->echoMode(), QLineEdit::Normal)
                << What.toStdString() << ": " << name.toStdString();
            FocusTree();
            ASSERT_TRUE(TabTo(frame, reveal, What))
                << What.toStdString() << ": Tab never reaches " << name.toStdString();
            Press(QStringLiteral("space"));
            EXPECT_EQ(edit->echoMode(), QLineEdit::Normal)
                << What.toStdString() << ": " << name.toStdString();
            Press(QStringLiteral("space"));
            EXPECT_NE(edit->echoMode(), QLineEdit::Normal)
                << What.toStdString() << ": " << name.toStdString();
        }
        FocusTree();
        TabToRunButton(frame, What);
    }

    std::unique_ptr<TOperationsDlg> Dlg;
};

// Every command page under the folders of the transactions, reports, checks and the device control, reached
// by the arrow keys: nothing cut off on any of them.
TEST_F(FramesOnDisplay, EveryPageOfTheFoldersFitsTheWindow)
{
    REQUIRE_REAL_DISPLAY();
    for (const char *text : {"Transakcje", "Kasa", "Raporty", "Kontrola", "Sterowanie"}) {
        const QString folderText = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        QTreeWidgetItem *folder = GoToFolder(folderText);
        ASSERT_NE(folder, nullptr);
        TreeKey(QStringLiteral("asterisk"));
        TreeKey(QStringLiteral("Down"));
        for (int n = 0; n < 80; ++n) {
            QTreeWidgetItem *item = Dlg->Tree->currentItem();
            QTreeWidgetItem *top = item;
            while (top && top->parent())
                top = top->parent();
            if (top != folder)
                break;
            const int tag = item->data(0, Qt::UserRole).toInt();
            if (tag > 0) {
                QWidget *page = Dlg->FindPageByTag(tag);
                ASSERT_TRUE(WaitFor([&] { return Dlg->ActivePage() == page; })) << tag;
                QTest::qWait(50);
                ExpectNothingCutOff(page, QStringLiteral("page %1 (%2)").arg(tag).arg(item->text(0)));
                Shot(Name(QStringLiteral("page-%1").arg(tag)));
            }
            TreeKey(QStringLiteral("Down"));
        }
        TreeKey(QStringLiteral("Home"));
        Dlg->Tree->collapseAll();
    }
}

// The frames with lists and memos, reached by keyboard; Tab leads through each to its run button.
TEST_F(FramesOnDisplay, FramesWithListsByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    struct Case {
        const char *Folder;
        int Tag;
        const char *What;
    };
    for (const Case &c : {Case{"Transakcje", 8, "receipt-lines"}, Case{"Transakcje", 46, "payment-forms"},
                          Case{"Transakcje", 30, "end-2"}, Case{"Transakcje", 11, "end-3"},
                          Case{"Kontrola", 76, "last-receipt"}}) {
        SCOPED_TRACE(c.What);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(c.Folder), c.Tag));
        QWidget *page = Dlg->FindPageByTag(c.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(c.What));
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(c.What));
        Shot(Name(QString::fromUtf8(c.What)));
    }
}

// The report, cash, status and error pages, reached by keyboard; Tab leads through each to its run button,
// and the grids show their header and three rows. The free-list shift report is shown with its kind list
// open.
// The raw sequences and the device's transmission log, by the arrow keys; Tab reaches the speed buttons of
// the log and the run button of each, every focused control in view.
TEST_F(FramesOnDisplay, SequenceAndTransmissionLogPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    struct Case {
        const char *Folder;
        int Tag;
        const char *What;
    };
    for (const Case &c : {Case{"Sekwencje", 47, "sent-sequence"}, Case{"Sekwencje", 57, "read-sequence"},
                          Case{"Dodatkowe", 176, "transmission-log"}}) {
        SCOPED_TRACE(c.What);
        Dlg->Tree->collapseAll();
        // The sent sequence has more controls than Shift+Tab walks back over to the tree.
        Dlg->Tree->setFocus();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(c.Folder), c.Tag));
        QWidget *page = Dlg->FindPageByTag(c.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(c.What));
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        if (c.Tag == 176) {
            // The speed buttons stand before the run button; the ones a replay needs wait for a log.
            auto *load = frame->findChild<QPushButton *>(QStringLiteral("LoadLog"));
            ASSERT_NE(load, nullptr);
            for (int i = 0; i < 40 && Focused() != load; ++i)
                Press(QStringLiteral("Tab"));
            EXPECT_EQ(Focused(), load) << NameOf(Focused()).toStdString();
            EXPECT_TRUE(Seen(load));
        }
        TabToRunButton(frame, QString::fromUtf8(c.What));
        Shot(Name(QString::fromUtf8(c.What)));
    }
}

TEST_F(FramesOnDisplay, ReportAndStatusPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    struct Case {
        const char *Folder;
        int Tag;
        const char *What;
    };
    for (const Case &c : {Case{"Raporty", 18, "daily-report"}, Case{"Raporty", 16, "shift-report"},
                          Case{"Raporty", 28, "shift-report-2"}, Case{"Raporty", 6, "shift-report-3"},
                          Case{"Raporty", 17, "periodical-reports"}, Case{"Kasa", 14, "cash"},
                          Case{"Kontrola", 122, "extended-status"}, Case{"Kontrola", 21, "cash-informations"},
                          Case{"Kontrola", 41, "version"}, Case{"Kontrola", 112, "paper-quantity"},
                          Case{"Kontrola", 64, "drawer-count"}, Case{"Kontrola", 44, "dle-enq-status"},
                          Case{"Kontrola", 99, "self-tests"}, Case{"Kasjerzy", 127, "cashier-status"},
                          Case{"Błędy", 45, "last-error"}, Case{"Raporty", 119, "events-report"},
                          Case{"Kontrola", 115, "test-non-fiscal-printouts"},
                          Case{"Online", 155, "protected-memory-document"}}) {
        SCOPED_TRACE(c.What);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(c.Folder), c.Tag));
        QWidget *page = Dlg->FindPageByTag(c.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(c.What));
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        for (TStringGrid *grid : frame->findChildren<TStringGrid *>()) {
            if (!grid->isVisible())
                continue;
            EXPECT_TRUE(grid->horizontalHeader()->isVisible()) << NameOf(grid).toStdString();
            EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 3)
                << NameOf(grid).toStdString();
        }
        TabToRunButton(frame, QString::fromUtf8(c.What));
        Shot(Name(QString::fromUtf8(c.What)));
        if (c.Tag == 6) {
            auto *shift = dynamic_cast<console::TShiftReport3Frame *>(frame);
            ASSERT_NE(shift, nullptr);
            ASSERT_TRUE(shift->Delegate()->OpenKindList(1, 0));
            auto *kinds = frame->findChild<QComboBox *>(QStringLiteral("PaymentType"));
            ASSERT_NE(kinds, nullptr);
            kinds->showPopup();
            QTest::qWait(400);
            Shot(Name(QStringLiteral("shift-report-3-kinds")));
            // The list closed, the tree takes the focus back from the grid's editor.
            kinds->hidePopup();
            Dlg->Tree->setFocus();
            QTest::qWait(100);
        }
        if (c.Tag == 119) {
            // The other list: the software registers' event kinds, fifteen of them, each in reach.
            auto *kind = frame->findChild<QComboBox *>(QStringLiteral("ReportType"));
            ASSERT_NE(kind, nullptr);
            kind->setCurrentIndex(2);
            QTest::qWait(100);
            ExpectNothingCutOff(page, QStringLiteral("events-report-events"));
            auto *events = frame->findChild<QListWidget *>(QStringLiteral("Options"));
            ASSERT_NE(events, nullptr);
            EXPECT_EQ(events->count(), 15);
            FocusTree();
            TabToRunButton(frame, QStringLiteral("events-report-events"));
            Shot(Name(QStringLiteral("events-report-events")));
            Dlg->Tree->setFocus();
        }
    }
}

// The ticket and taxi frames, the PC2 application's, the modem lines', the tunnelling frames and the console
// test stay out of the tree (their devices' pages); shown, they fit the same way.
TEST_F(FramesOnDisplay, PagesOutsideTheTreeFitToo)
{
    REQUIRE_REAL_DISPLAY();
    for (const auto &[tag, what] :
         {std::pair{128, "concessions"}, std::pair{164, "taxi-lines"}, std::pair{150, "reprint"},
          std::pair{78, "modem-lines"}, std::pair{81, "pc2-application"}, std::pair{82, "application-state"},
          std::pair{75, "tunnelling"}, std::pair{79, "tunnelling-test"}, std::pair{89, "console"}}) {
        SCOPED_TRACE(what);
        QWidget *page = Dlg->FindPageByTag(tag);
        ASSERT_NE(page, nullptr);
        Dlg->PageControl->setCurrentWidget(page);
        Dlg->Tree->setFocus();
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(what));
        // The form fits the page's width: nothing waits beyond a sideways scroll.
        for (auto *area : page->findChildren<QScrollArea *>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << what << ": " << NameOf(area).toStdString();
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(what));
        Shot(Name(QString::fromUtf8(what)));
    }
}

// The programming and service frames, reached by keyboard: the fiscalization frame's every page Tab by Tab to
// its run button, the reveal toggle of the lock password, the printout grid with its header and rows, and the
// QR code dialog opened and closed by keys.
TEST_F(FramesOnDisplay, ProgrammingAndServiceFramesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    struct Case {
        const char *Folder;
        int Tag;
        const char *What;
    };
    for (const Case &c :
         {Case{"Programowanie", 67, "inspection-date"}, Case{"Programowanie", 68, "authorization"},
          Case{"Raporty", 72, "non-fiscal-printouts"}, Case{"Raporty", 120, "inspection-confirmation"},
          Case{"Raporty", 121, "inspection-report"}}) {
        SCOPED_TRACE(c.What);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(c.Folder), c.Tag));
        QWidget *page = Dlg->FindPageByTag(c.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(c.What));
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        if (c.Tag == 72) {
            auto *grid = frame->findChild<TStringGrid *>(QStringLiteral("Lines"));
            ASSERT_NE(grid, nullptr);
            EXPECT_TRUE(grid->isVisible() && grid->horizontalHeader()->isVisible());
            EXPECT_GE(grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(), 3);
        }
        if (c.Tag == 67) {
            // The third mode by the arrow keys, then Tab to the reveal toggle.
            auto *reveal = frame->findChild<QToolButton *>(QStringLiteral("LockPasswordReveal"));
            ASSERT_NE(reveal, nullptr);
            for (int i = 0; i < 10 && !qobject_cast<QRadioButton *>(Focused()); ++i)
                Press(QStringLiteral("Tab"));
            ASSERT_TRUE(qobject_cast<QRadioButton *>(Focused())) << NameOf(Focused()).toStdString();
            Press(QStringLiteral("Down"));
            Press(QStringLiteral("Down"));
            for (int i = 0; i < 30 && Focused() != reveal; ++i)
                Press(QStringLiteral("Tab"));
            EXPECT_EQ(Focused(), reveal) << "Tab never reaches the reveal toggle";
            EXPECT_TRUE(Seen(reveal));
            Press(QStringLiteral("space"));
            EXPECT_EQ(frame->findChild<QLineEdit *>(QStringLiteral("LockPassword"))->echoMode(),
                      QLineEdit::Normal);
            Press(QStringLiteral("space"));
        }
        TabToRunButton(frame, QString::fromUtf8(c.What));
        Shot(Name(QString::fromUtf8(c.What)));
    }

    // The fiscalization frame: each page chosen on its tab bar by the arrow keys, then Tab to the run button.
    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 4));
    QWidget *page = Dlg->FindPageByTag(4);
    TBasicFrame *frame = TOperationsDlg::FrameOf(page);
    auto *pages = frame->findChild<QTabWidget *>(QStringLiteral("Pages"));
    ASSERT_NE(pages, nullptr);
    for (int index = 0; index < pages->count(); ++index) {
        SCOPED_TRACE(index);
        FocusTree();
        // The page tabs are the tab widget's focus proxy.
        for (int i = 0; i < 40 && Focused() != pages; ++i)
            Press(QStringLiteral("Tab"));
        ASSERT_EQ(Focused(), pages) << "Tab never reaches the page tabs, it stops at "
                                    << NameOf(Focused()).toStdString();
        for (int i = 0; i < 5 && pages->currentIndex() != index; ++i)
            Press(pages->currentIndex() < index ? QStringLiteral("Right") : QStringLiteral("Left"));
        ASSERT_EQ(pages->currentIndex(), index);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QStringLiteral("fiscalization page %1").arg(index));
        Shot(Name(QStringLiteral("fiscalization-%1").arg(index)));
        if (index == 2) {
            // The QR code dialog: opened by Space on its button, closed by Escape.
            auto *button = frame->findChild<QPushButton *>(QStringLiteral("ButtonQRCode"));
            for (int i = 0; i < 40 && Focused() != button; ++i)
                Press(QStringLiteral("Tab"));
            ASSERT_EQ(Focused(), button);
            bool shown = false;
            TQRCodeForm::OnShow = [&shown](TQRCodeForm &Form) {
                QTimer::singleShot(400, &Form, [&shown, &Form] {
                    shown = Form.isVisible() && QApplication::activeWindow() == &Form;
                    Shot(QStringLiteral("console-qr-code-") + GScreen);
                    ExpectNothingCutOff(&Form, QStringLiteral("QR code dialog"));
                    realdisplay::Key(QStringLiteral("Escape"));
                });
            };
            Press(QStringLiteral("space"));
            ASSERT_TRUE(WaitFor([&] { return shown && !QApplication::activeModalWidget(); }));
            TQRCodeForm::OnShow = nullptr;
        }
        TabToRunButton(frame, QStringLiteral("fiscalization page %1").arg(index));
    }
}

// The programming pages a technician reaches (the parameter editor, the tax-rate change and its schedule,
// the end of fiscal mode) by arrow keys, Tab to each run button; in the parameter grid the header and
// three rows show, the value editor opens by keyboard, and the search and F3 find the next row.
TEST_F(FramesOnDisplay, ProgrammingPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    // The parameter page asks to read the parameters first: answered here, the read has no link.
    console::TScriptedMessageBoxes boxes;
    for (const auto &[tag, what] : {std::pair{74, "printer-settings"}, std::pair{2, "set-ptu"},
                                    std::pair{111, "prepare-ptu"}, std::pair{37, "end-fiscal-mode"}}) {
        SCOPED_TRACE(what);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), tag));
        QWidget *page = Dlg->FindPageByTag(tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(what));
        // The form fits the page's width: nothing waits beyond a sideways scroll.
        for (auto *area : page->findChildren<QAbstractScrollArea *>())
            if (!qobject_cast<QPlainTextEdit *>(area) && !qobject_cast<QTableWidget *>(area))
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                    << what << ": " << NameOf(area).toStdString();
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(what));
        Shot(Name(QString::fromUtf8(what)));
    }
    auto *frame =
        dynamic_cast<console::TPrinterSettingsFrame *>(TOperationsDlg::FrameOf(Dlg->FindPageByTag(74)));
    ASSERT_NE(frame, nullptr);
    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 74));
    frame->Grid->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == frame->Grid; }));
    Press(QStringLiteral("ctrl+Home"));
    Press(QStringLiteral("Right"));
    Press(QStringLiteral("Right"));
    ASSERT_TRUE(WaitFor([&] { return frame->ValueEditor() != nullptr; })) << "the value editor opens by keys";
    EXPECT_TRUE(Seen(frame->ValueEditor()));
    Shot(Name(QStringLiteral("printer-settings-editor")));
    // The search: its button by keyboard, the text typed into the prompt, then F3 for the next row.
    frame->Find->setFocus();
    QTimer::singleShot(500, [] {
        Xdotool({QStringLiteral("type"), QStringLiteral("kontrast")});
        realdisplay::Key(QStringLiteral("Return"));
    });
    Press(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] {
        return console::RowParameter(frame->State()["Grid"], frame->Grid->currentRow()) == 2;
    })) << "the search finds 2: Kontrast wydruku";
    EXPECT_TRUE(WaitFor([&] { return frame->ValueEditor() != nullptr; })) << "the found row's editor opens";
    Press(QStringLiteral("F3"));
    EXPECT_TRUE(WaitFor([&] {
        return console::RowParameter(frame->State()["Grid"], frame->Grid->currentRow()) == 30;
    })) << "F3 finds 30";
    EXPECT_TRUE(WaitFor([&] { return frame->ValueEditor() != nullptr; })) << "the editor opens again";
    Shot(Name(QStringLiteral("printer-settings-search")));
}

// The graphics pages by the arrow keys, Tab to each run button; the graphics frame and the first set's frame
// (outside the tree) each show a photo dithered to black and white, fitted to the device.
TEST_F(FramesOnDisplay, GraphicsPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    console::TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    QImage photo(900, 400, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(255 * x / photo.width(), 200 - 150 * y / photo.height(), 90));
    {
        QPainter p(&photo);
        p.setBrush(QColor(40, 30, 70));
        p.drawEllipse(QRect(300, 80, 300, 240));
        p.setBrush(QColor(240, 230, 200));
        p.drawRect(QRect(60, 260, 160, 100));
    }
    const QString photoFile = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(photoFile));

    for (const auto &[tag, what] : {std::pair{24, "graphic"}, std::pair{191, "programmed-graphics"}}) {
        SCOPED_TRACE(what);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), tag));
        QWidget *page = Dlg->FindPageByTag(tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(what));
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(what));
        Shot(Name(QString::fromUtf8(what)));
    }
    for (const auto &[tag, what] :
         {std::pair{24, "graphic-photo"}, std::pair{101, "printout-graphic-photo"}}) {
        SCOPED_TRACE(what);
        QWidget *page = Dlg->FindPageByTag(tag);
        ASSERT_NE(page, nullptr);
        Dlg->PageControl->setCurrentWidget(page);
        auto *core = console::SpecCoreOf(TOperationsDlg::FrameOf(page));
        ASSERT_NE(core, nullptr);
        auto *file = qobject_cast<QLineEdit *>(core->Control(QStringLiteral("GraphicFile")));
        ASSERT_NE(file, nullptr);
        file->setText(photoFile);
        const QImage shown = core->State()[QStringLiteral("Image")].Picture;
        EXPECT_EQ(shown.depth(), 1);
        EXPECT_EQ(shown.width(), 576);
        Dlg->Tree->setFocus();
        QTest::qWait(150);
        ExpectNothingCutOff(page, QString::fromUtf8(what));
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(what));
        Shot(Name(QString::fromUtf8(what)));
    }
}

// The text header, contrast and display pages by the arrow keys, Tab to each run button; the header's
// editor shows its ruler and its text whole at 33 and 64 characters, with a bold centred line; the contrast
// slider moves by the arrow keys and its edit follows.
TEST_F(FramesOnDisplay, DisplayHeaderAndContrastPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    console::TScriptedMessageBoxes boxes;
    const struct {
        const char *Folder;
        int Tag;
        const char *What;
    } pages[] = {{"Programowanie", 161, "text-header"},
                 {"Programowanie", 88, "contrast"},
                 {"Sterowanie", 26, "display"},
                 {"Sterowanie", 117, "graphic-display"},
                 {"Kontrola", 66, "connected-displays"}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.What);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(p.Folder), p.Tag));
        QWidget *page = Dlg->FindPageByTag(p.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(p.What));
        TabToRunButton(TOperationsDlg::FrameOf(page), QString::fromUtf8(p.What));
        Shot(Name(QString::fromUtf8(p.What)));
    }

    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 161));
    auto *editor = Dlg->FindPageByTag(161)->findChild<TRTFEditorFrame *>();
    ASSERT_NE(editor, nullptr);
    editor->SetRTFText("\x1b+\x1b|Sklep \xa3\xb9ka\nul. Polna 2, 00-950 Warszawa, tel. 22 123 45 67 wew. 89");
    for (const auto &[entry, what] : {std::pair{8, "editor-64"}, std::pair{2, "editor-33"}}) {
        editor->PrinterType->setCurrentIndex(entry);
        QTest::qWait(100); // the refresher
        const QFontMetricsF ruler(editor->Ruler->font());
        EXPECT_LE(ruler.horizontalAdvance(editor->Ruler->toPlainText()), editor->Ruler->viewport()->width())
            << what << ": the ruler is shown whole";
        EXPECT_LE(editor->RTF->lineWrapColumnOrWidth(), editor->RTF->viewport()->width())
            << what << ": the text's lines are shown whole";
        EXPECT_TRUE(Seen(editor->RTF));
        Shot(Name(QString::fromUtf8(what)));
    }

    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 88));
    QWidget *contrast = Dlg->FindPageByTag(88);
    auto *slider = contrast->findChild<QSlider *>(QStringLiteral("LCD1BacklightTrackBar"));
    auto *edit = contrast->findChild<QLineEdit *>(QStringLiteral("LCD1Backlight"));
    ASSERT_TRUE(slider && edit);
    slider->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Focused() == slider; }));
    const int before = slider->value();
    // Walking the tree passes the parameter page, whose question the boxes answered.
    const qsizetype shown = boxes.Requests().size();
    Press(QStringLiteral("Left"));
    ASSERT_TRUE(WaitFor([&] { return slider->value() == before - 1; })) << "the arrow key moves the slider";
    EXPECT_EQ(edit->text(), QString::number(before - 1));
    EXPECT_EQ(boxes.Requests().size(), shown) << "nothing sent (no link to fail) with automatic sending off";
    Shot(Name(QStringLiteral("contrast-moved")));
}

// Pictures for a person to look at: the parameter grid with each kind of editor open (a list, the checked
// list, the Wi-Fi names, an edit with its hint), a password row masked in the cell and in its editor, the
// Kosowska form of the tax-rate change and the question before the end of fiscal mode.
TEST_F(FramesOnDisplay, ProgrammingPictures)
{
    REQUIRE_REAL_DISPLAY();
    console::TScriptedMessageBoxes boxes;
    console::TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList{"Biuro", "Magazyn"}; };
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 74));
    auto *frame =
        dynamic_cast<console::TPrinterSettingsFrame *>(TOperationsDlg::FrameOf(Dlg->FindPageByTag(74)));
    ASSERT_NE(frame, nullptr);
    const auto row = [&](int Index) { return console::ParameterRow(frame->State()["Grid"], Index); };
    for (const auto &[index, what] : {std::pair{13, "list"}, std::pair{141, "checked-list"},
                                      std::pair{151, "wifi-names"}, std::pair{0, "edit-hint"}}) {
        frame->Grid->setCurrentCell(row(index), 0);
        frame->Grid->scrollToItem(frame->Grid->item(row(index), 0));
        frame->Grid->setCurrentCell(row(index), 2);
        ASSERT_TRUE(WaitFor([&] { return frame->ValueEditor() != nullptr; })) << what;
        QWidget *editor = frame->ValueEditor();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->showPopup();
        else
            QToolTip::showText(editor->mapToGlobal(QPoint(4, editor->height())), editor->toolTip(), editor);
        QTest::qWait(400);
        Shot(Name(QStringLiteral("printer-settings-%1").arg(QString::fromUtf8(what))));
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->hidePopup();
        QToolTip::hideText();
    }
    frame->Grid->SetCell(2, row(152), QStringLiteral("Tajne-Haslo-42"));
    frame->Grid->setCurrentCell(row(152), 0);
    frame->Grid->scrollToItem(frame->Grid->item(row(152), 0));
    QTest::qWait(200);
    Shot(Name(QStringLiteral("printer-settings-masked")));
    frame->Grid->setCurrentCell(row(152), 2);
    QTest::qWait(200);
    Shot(Name(QStringLiteral("printer-settings-masked-editor")));
    console::TPrinterSettingsFrame::WiFiNetworks = [] { return QByteArrayList(); };

    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 2));
    auto *version = Dlg->FindPageByTag(2)->findChild<QComboBox *>(QStringLiteral("ProtocolVersion"));
    ASSERT_NE(version, nullptr);
    version->setCurrentIndex(4);
    QTest::qWait(200);
    Shot(Name(QStringLiteral("set-ptu-kosowska")));

    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 37));
    console::TMessageRequest question;
    question.Kind = console::TMessageKind::Warning;
    question.Caption = rstrEndFiscalModeCaption;
    question.Text = rstrEndFiscalModeQuestion;
    question.Buttons = {console::TMessageButton::Yes, console::TMessageButton::No};
    std::unique_ptr<QMessageBox> box = console::TQtMessageBoxes::CreateBox(question, Dlg.get());
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    QTest::qWait(300);
    Shot(Name(QStringLiteral("end-fiscal-mode-question")));
    box->close();
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}

namespace {

QByteArray EPagesFramed(const QByteArray &Data)
{
    return "\x1bP" + Data + ChecksumHex(Data) + "\x1b\\";
}

} // namespace

// The e-document pages and the device information, reached by the arrow keys and Tab to their run buttons:
// the e-receipt key revealed from the keyboard, and the pictures of the capability lines, variant 3, the
// database list, a long JPK text scrolled to its end and a visualization.
TEST_F(FramesOnDisplay, EDocumentPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Kontrola"), 126));
    {
        QWidget *page = Dlg->FindPageByTag(126);
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        console::TSpecFrameCore *core = console::SpecCoreOf(frame);
        frame->findChild<QComboBox *>(QStringLiteral("InformationType"))->setCurrentIndex(16);
        console::TFrameState s = core->State();
        TDeviceInformationsFrameSpec.Parse(s, EPagesFramed("52$IFFFF\r0\r0\r0\r0\r0\r0\r0\r"));
        core->SetState(s);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QStringLiteral("device information"));
        TabToRunButton(frame, QStringLiteral("device information"));
        Shot(Name(QStringLiteral("device-information-16")));
    }
    for (int tag : {160, 189, 196, 194, 195, 159, 192, 193}) {
        const QString what = QStringLiteral("page %1").arg(tag);
        SCOPED_TRACE(what.toStdString());
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QStringLiteral("e-dokumenty"), tag));
        QWidget *page = Dlg->FindPageByTag(tag);
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        console::TSpecFrameCore *core = console::SpecCoreOf(frame);
        QTest::qWait(100);
        if (tag == 159) {
            frame->findChild<QComboBox *>(QStringLiteral("SettingsType"))->setCurrentIndex(3);
            auto *key = frame->findChild<QLineEdit *>(QStringLiteral("Key"));
            key->setText(QStringLiteral("Tajny-Klucz-1"));
            auto *reveal = frame->findChild<QToolButton *>(QStringLiteral("KeyReveal"));
            ASSERT_NE(reveal, nullptr);
            EXPECT_NE(key->echoMode(), QLineEdit::Normal);
            for (int i = 0; i < 40 && Focused() != reveal; ++i)
                Press(QStringLiteral("Tab"));
            ASSERT_EQ(Focused(), reveal) << "Tab never reaches the key's reveal toggle";
            EXPECT_TRUE(Seen(reveal));
            Press(QStringLiteral("space"));
            EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
            Shot(Name(QStringLiteral("ereceipt-variant3")));
            Press(QStringLiteral("space"));
        }
        if (tag == 194) {
            console::TFrameState s = core->State();
            s["Mode"].Index = 1;
            for (const QByteArray &answer :
                 {QByteArray("0?EDB0/1/4321/"), QByteArray("0?EDB1/3/4322/"), QByteArray("1?EDB")})
                TEReceiptDatabaseFrameSpec.Parse(s, EPagesFramed(answer));
            core->SetState(s);
        }
        ExpectNothingCutOff(page, what);
        if (tag == 196) {
            auto *document = dynamic_cast<TEDocumentFrame *>(frame);
            ASSERT_NE(document, nullptr);
            QByteArray json = "{\"pozycje\":[";
            for (int i = 0; i < 60; ++i)
                json += (i ? "," : "") + QByteArray("{\"nazwa\":\"Towar ") + QByteArray::number(i) +
                        "\",\"cena\":12.50,\"ilosc\":1}";
            document->JPK->SetJson(console::IndentedJson(json + "],\"suma\":750.00}"));
            QTabWidget *pages = core->Pages(QStringLiteral("PageControl"));
            EXPECT_EQ(pages->currentIndex(), 1);
            for (int i = 0; i < 40 && Focused() != document->JPK; ++i)
                Press(QStringLiteral("Tab"));
            ASSERT_EQ(Focused(), document->JPK) << "Tab never reaches the JPK text";
            EXPECT_TRUE(Seen(document->JPK));
            Press(QStringLiteral("ctrl+End"));
            EXPECT_GT(document->JPK->verticalScrollBar()->value(), 0) << "the JPK text does not scroll";
            Shot(Name(QStringLiteral("edocument-jpk")));
            QImage picture(360, 520, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.drawText(QRect(10, 10, 340, 500), Qt::AlignHCenter | Qt::AlignTop,
                             QStringLiteral("PARAGON FISKALNY\nTowar 1   12,50\nSUMA PLN  750,00"));
            painter.end();
            document->Image->setPixmap(QPixmap::fromImage(picture));
            pages->setCurrentIndex(2);
            QTest::qWait(100);
            Shot(Name(QStringLiteral("edocument-visualization")));
            pages->setCurrentIndex(1);
            FocusTree();
        }
        TabToRunButton(frame, what);
        Shot(Name(QStringLiteral("page-%1").arg(tag)));
    }
}

// The reader of generated reports, reached by the arrow keys under "Raporty": Tab leads to "Odbierz" with
// every focused control in view; a long printout picture scrolls in its box, and the JSON format, chosen
// from its list by the keyboard, lays its view over the picture.
TEST_F(FramesOnDisplay, GeneratedReportReaderByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    WalkPage("Raporty", 208, QStringLiteral("generated-report"));
    QWidget *page = Dlg->FindPageByTag(208);
    auto *reader = dynamic_cast<console::TReadPeriodicalReportFrame *>(TOperationsDlg::FrameOf(page));
    ASSERT_NE(reader, nullptr);
    // The long report and format names do not widen the form past a small screen's page.
    QScrollArea *form = reader->findChild<QScrollArea *>(QStringLiteral("FormScroll"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->horizontalScrollBar()->maximum(), 0) << "the form is wider than its page";
    QImage picture(420, 1400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
        for (int i = 0; i < 60; ++i)
            painter.drawText(10, 24 + 22 * i,
                             QStringLiteral("Raport dobowy nr %1      1 234,50 PLN").arg(i + 1));
    }
    reader->Image->setPixmap(QPixmap::fromImage(picture));
    reader->Image->adjustSize();
    QTest::qWait(100);
    EXPECT_GE(reader->ScrollBox->viewport()->height(), 4 * reader->fontMetrics().lineSpacing())
        << "the picture box is squeezed";
    EXPECT_GT(reader->ScrollBox->verticalScrollBar()->maximum(), 0) << "the long picture does not scroll";
    ExpectNothingCutOff(page, QStringLiteral("generated-report picture"));
    Shot(Name(QStringLiteral("generated-report-picture")));

    auto *format = reader->findChild<QComboBox *>(QStringLiteral("DataFormat"));
    ASSERT_NE(format, nullptr);
    FocusTree();
    ASSERT_TRUE(TabTo(reader, format, QStringLiteral("generated-report")));
    Press(QStringLiteral("End"));
    ASSERT_EQ(format->currentIndex(), 2);
    EXPECT_TRUE(reader->JSON->isVisible());
    EXPECT_FALSE(reader->ScrollBox->isVisible());
    QByteArray json = "{\"raporty\":[";
    for (int i = 0; i < 40; ++i)
        json += (i ? "," : "") + QByteArray("{\"numer\":") + QByteArray::number(i + 1) + ",\"suma\":1234.50}";
    reader->JSON->SetJson(console::IndentedJson(json + "]}"));
    QTest::qWait(100);
    ExpectNothingCutOff(page, QStringLiteral("generated-report json"));
    Shot(Name(QStringLiteral("generated-report-json")));
    FocusTree();
    TabToRunButton(reader, QStringLiteral("generated-report json"));
}

// The animations page, reached by the arrow keys: Tab leads to its run button; with a list read, the row
// buttons stand over the selected row inside the grid, and the picture of the page with its list is taken.
TEST_F(FramesOnDisplay, AnimationPageByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    // Walking the tree passes the parameter page, whose question the boxes answer.
    console::TScriptedMessageBoxes boxes;
    Dlg->Tree->collapseAll();
    ASSERT_TRUE(GoToTag(QStringLiteral("Programowanie"), 3));
    QWidget *page = Dlg->FindPageByTag(3);
    auto *frame = dynamic_cast<TAnimationFrame *>(TOperationsDlg::FrameOf(page));
    ASSERT_NE(frame, nullptr);
    // The list's read button is enabled without a file.
    auto *action = frame->findChild<QComboBox *>(QStringLiteral("ActionType"));
    action->setCurrentIndex(5);
    QTest::qWait(100);
    ExpectNothingCutOff(page, QStringLiteral("animations"));
    TabToRunButton(frame, QStringLiteral("animations"));

    frame->ProcessAnswer(QByteArray("\x1bP30;0@AReklama.anm;Zima.anm;Promocja_lato.anm\r00\x1b\\"));
    auto *grid = frame->findChild<TStringGrid *>(QStringLiteral("Grid"));
    ASSERT_EQ(grid->RowCount(), 4);
    grid->setCurrentCell(2, 0);
    QTest::qWait(100);
    for (QPushButton *b : {frame->ReadAnimationCRC, frame->ActivateAnimation, frame->DeleteAnimation}) {
        EXPECT_TRUE(b->isVisible()) << NameOf(b).toStdString();
        const QRect in(b->mapTo(grid->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(grid->viewport()->rect().contains(in)) << NameOf(b).toStdString() << " outside the grid";
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << NameOf(b).toStdString();
    }
    ExpectNothingCutOff(page, QStringLiteral("animations with a list"));
    Shot(Name(QStringLiteral("animations-list")));
}

// The memory read-outs reachable from the tree, by keyboard: nothing cut off, Tab leads through each to
// "Odbierz" with every focused control in view, and the read-out's memo is in view under its counter.
TEST_F(FramesOnDisplay, MemoryReadOutPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    struct Case {
        const char *Folder;
        int Tag;
        const char *What;
        const char *Memo;
    };
    for (const Case &c :
         {Case{"Kontrola", 190, "last-daily-report", "Info"}, Case{"Kontrola", 123, "jpk-read-out", "Data"},
          Case{"Kontrola", 124, "events", "Events"},
          Case{"Baza danych", 175, "configuration-changes", "Data"}}) {
        SCOPED_TRACE(c.What);
        Dlg->Tree->collapseAll();
        ASSERT_TRUE(GoToTag(QString::fromUtf8(c.Folder), c.Tag));
        QWidget *page = Dlg->FindPageByTag(c.Tag);
        QTest::qWait(100);
        ExpectNothingCutOff(page, QString::fromUtf8(c.What));
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        QWidget *memo = frame->findChild<QWidget *>(QString::fromLatin1(c.Memo));
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isVisible() && Seen(memo)) << c.Memo << " out of sight";
        EXPECT_GE(memo->height(), 4 * memo->fontMetrics().lineSpacing()) << c.Memo << " squeezed";
        TabToRunButton(frame, QString::fromUtf8(c.What));
        EXPECT_EQ(qobject_cast<QPushButton *>(Focused())->text(), QStringLiteral("Odbierz"));
        Shot(Name(QString::fromUtf8(c.What)));
    }
}

namespace {

// Closes by Escape each modal box that opens while it lives, as a technician leaves it: walking a folder by
// the arrow keys passes the parameter page, whose question (read the parameters first) and the failed read
// that follows it without a link are modal. A box Escape does not close is noted and answered by Return, so
// that the walk goes on.
class TFramesBoxCloser {
public:
    TFramesBoxCloser()
    {
        FTimer.setInterval(150);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Step(); });
        FTimer.start();
    }
    QStringList Closed;
    QStringList NotClosedByEscape;

private:
    void Step()
    {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || QApplication::activeWindow() != box)
            return;
        if (box != FLast) {
            FLast = box;
            FTries = 0;
            auto *message = qobject_cast<QMessageBox *>(box);
            Closed << (message ? message->text() : QString::fromLatin1(box->metaObject()->className()));
        }
        if (++FTries > 4) {
            NotClosedByEscape << Closed.last();
            realdisplay::Key(QStringLiteral("Return"));
            return;
        }
        realdisplay::Key(QStringLiteral("Escape"));
    }
    QTimer FTimer;
    QPointer<QWidget> FLast;
    int FTries = 0;
};

// A page of a walk: its folder in the tree (null for a page the tree leaves out), tag, picture name and the
// reveal toggles of its masked edits.
struct TFramesKeyboardPage {
    const char *Folder;
    int Tag;
    const char *What;
    QStringList Reveals;
};

} // namespace

// The cashier, goods database, currency, error-handling and device-control pages and the notifications by
// the arrow keys, Tab to each run button, the cashier passwords' reveal toggles by Tab; the goods grid and
// the clearing of the goods database (both outside the tree) shown directly. The goods grid shows its header
// and three rows; the error handling and the notifications with a decoded answer are saved as pictures.
TEST_F(FramesOnDisplay, CashierGoodsAndDeviceBehaviourPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    TFramesBoxCloser boxes;
    const TFramesKeyboardPage pages[] = {
        {"Kasjerzy", 33, "cashier-login", {"PasswordReveal"}},
        {"Kasjerzy", 34, "cashier-logout", {}},
        {"Kasjerzy", 167, "cashier-password-change", {"OldPasswordReveal", "NewPasswordReveal"}},
        {"Kasjerzy", 168, "cashier-add", {"PasswordReveal"}},
        {"Kasjerzy", 169, "cashier-remove", {}},
        {"Kasjerzy", 170, "cashiers-clear", {}},
        {"Kasjerzy", 172, "cashiers-read", {}},
        {"Baza danych", 173, "database-read", {}},
        {"Baza danych", 20, "database-check", {}},
        {"Programowanie", 39, "exchange-rate", {}},
        {"Programowanie", 93, "currency-change", {}},
        {"Programowanie", 94, "exchange-rate-print-mode", {}},
        {"Kontrola", 40, "exchange-rate-read", {}},
        {"Błędy", 22, "error-handling", {}},
        {"Sterowanie", 42, "paper-feed", {}},
        {"Sterowanie", 201, "cutter-and-paper-feed", {}},
        {"Sterowanie", 43, "sound", {}},
        {"Sterowanie", 98, "menu", {}},
        {"Sterowanie", 48, "restart", {}},
        {"Dodatkowe", 80, "notifications", {}},
        {nullptr, 174, "database-clear", {}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.What);
        WalkPage(p.Folder, p.Tag, QString::fromUtf8(p.What), p.Reveals);
        if (p.Tag == 42 || p.Tag == 201 || p.Tag == 80) {
            // Pages with a long label or check box beside or above short controls: at 800x600 too they fit
            // the page area (the long row wraps), so nothing scrolls sideways.
            auto *scroll = Dlg->FindPageByTag(p.Tag)->findChild<QScrollArea *>(QStringLiteral("FormScroll"));
            ASSERT_NE(scroll, nullptr);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
                << p.What << ": the form needs " << scroll->widget()->minimumSizeHint().width() << " of "
                << scroll->viewport()->width() << " pixels";
            for (auto *box : scroll->findChildren<QCheckBox *>())
                EXPECT_GE(box->height(), box->heightForWidth(box->width()))
                    << p.What << ": " << NameOf(box).toStdString() << " shows its text whole";
        }
        if (p.Tag == 80) {
            // A decoded answer in the log: the time line and the texts of bits 0 and 5.
            console::TSpecFrameCore *core =
                console::SpecCoreOf(TOperationsDlg::FrameOf(Dlg->FindPageByTag(80)));
            console::TFrameState s = core->State();
            TNotificationsFrameSpec.Parse(s, EPagesFramed("^e33/3/"));
            core->SetState(s);
            QTest::qWait(100);
            ExpectNothingCutOff(Dlg->FindPageByTag(80), QStringLiteral("notifications read"));
        }
        Shot(Name(QString::fromUtf8(p.What)));
        if (p.Tag == 22) {
            // The modes as the list shows them.
            auto *modes = Dlg->FindPageByTag(22)->findChild<QComboBox *>();
            ASSERT_NE(modes, nullptr);
            modes->showPopup();
            QTest::qWait(400);
            Shot(Name(QStringLiteral("error-handling-modes")));
            modes->hidePopup();
            QTest::qWait(100);
        }
    }

    // The goods grid: its header and three rows in view, Tab from the tree through it to the run button.
    WalkPage(nullptr, 100, QStringLiteral("goods"));
    auto *grid = Dlg->FindPageByTag(100)->findChild<TStringGrid *>(QStringLiteral("PLUGrid"));
    ASSERT_NE(grid, nullptr);
    const QStringList goods[] = {{"1", "Chleb", "pszenny", "", "A", "4.50"},
                                 {"2", "Mleko 3,2%", "", "", "B", "3.99"},
                                 {"3", "Masło extra", "82%", "", "A", "8.20"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < goods[row].size(); ++col)
            grid->SetCell(col, row + 1, goods[row][col]);
    QTest::qWait(100);
    EXPECT_TRUE(grid->horizontalHeader()->isVisible()) << "the goods grid shows its header";
    int rowsInView = 0;
    for (int row = 1; row <= 3; ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        rowsInView += grid->viewport()->rect().contains(cell);
    }
    EXPECT_EQ(rowsInView, 3) << "the goods grid shows three rows";
    const int lastColumn = grid->ColCount() - 1;
    EXPECT_LE(grid->columnViewportPosition(lastColumn) + grid->columnWidth(lastColumn),
              grid->viewport()->width())
        << "the price column is in view";
    ExpectNothingCutOff(Dlg->FindPageByTag(100), QStringLiteral("goods with rows"));
    Shot(Name(QStringLiteral("goods-grid")));

    EXPECT_TRUE(boxes.NotClosedByEscape.isEmpty()) << boxes.NotClosedByEscape.join(u" | ").toStdString();
    EXPECT_FALSE(QApplication::activeModalWidget()) << "a box stays open";
}

// The server, certificate, key, update, API and ECR-EFT pages and the network read-outs by the arrow keys,
// Tab to each run button, the certificate password's reveal by Tab; the pages outside the tree (the
// certificate from a file, USB, the module and update logs, the network settings) shown directly. The
// certificate's private key (type 3) is masked in the data view and revealed by its button from the
// keyboard. Pictures: the server addresses, the certificate of type 3, a log read-out, the interfaces and
// the API certificate.
TEST_F(FramesOnDisplay, OnlineAndNetworkPagesByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    TFramesBoxCloser boxes;
    const TFramesKeyboardPage pages[] = {
        {"Online", 140, "server-addresses", {}},
        {"Online", 141, "certificates-pasted", {}},
        {"Online", 142, "public-keys", {}},
        {"Online", 152, "update-state", {}},
        {"QuelAPI i ECR-EFT", 202, "quelapi-certificate", {"PasswordReveal"}},
        {"QuelAPI i ECR-EFT", 198, "quelapi-settings", {}},
        {"QuelAPI i ECR-EFT", 199, "ecr-eft-settings", {}},
        {"Kontrola", 178, "network-interfaces", {}},
        {"Kontrola", 204, "network-interface-state", {}},
        {"Kontrola", 203, "dns-servers", {}},
        {nullptr, 156, "usb-settings", {}},
        {nullptr, 143, "module-logs", {}},
        {nullptr, 144, "upgrade-logs", {}},
        {nullptr, 85, "network-settings", {}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.What);
        WalkPage(p.Folder, p.Tag, QString::fromUtf8(p.What), p.Reveals);
        QWidget *page = Dlg->FindPageByTag(p.Tag);
        console::TSpecFrameCore *core = console::SpecCoreOf(TOperationsDlg::FrameOf(page));
        console::TFrameState s = core->State();
        if (p.Tag == 140) {
            s["Kind"].Index = 1;
            s["Address"].Text = "https://api.example.invalid:8443/fiscal";
        }
        if (p.Tag == 202) {
            s["PFXFileName"].Text = "/home/serwis/certyfikaty/serwer-api.pfx";
            s["Password"].Text = "Tajne-Haslo-42";
            s["IVVector"].Text = "wektor-iv-16-zn";
        }
        if (p.Tag == 178) {
            for (const QByteArray &answer :
                 {QByteArray("1$ifeth0\r00:1A:2B:3C:4D:5E\r192.168.1.20\r255.255.255.0\r"
                             "192.168.1.1\r0/1/"),
                  QByteArray("1$ifwlan0\r00:1A:2B:3C:4D:5F\r\r\r\r1/0/"), QByteArray("0$if")})
                TReadNetworkInterfacesFrameSpec.Parse(s, EPagesFramed(answer));
        }
        if (p.Tag == 143) {
            s.Ints[console::ReadStateField] = console::rsContinue;
            for (const QByteArray &answer :
                 {QByteArray("@LOG2025-03-05 14:07:09 TPM: klucz wygenerowany\r1/"),
                  QByteArray("@LOG2025-03-05 14:07:12 TPM: certyfikat zapisany\r1/"),
                  QByteArray("@LOG2025-03-05 14:09:40 SIEC: brak odpowiedzi serwera, ponowienie za 60 s\r1/"),
                  QByteArray("@LOG\r2/")})
                TReadLogsFrameSpec.Parse(s, EPagesFramed(answer));
        }
        core->SetState(s);
        QTest::qWait(100);
        if (p.Tag == 140 || p.Tag == 202 || p.Tag == 178 || p.Tag == 143) {
            ExpectNothingCutOff(page, QString::fromUtf8(p.What) + QStringLiteral(" filled"));
            ExpectEditsNotSqueezed(TOperationsDlg::FrameOf(page),
                                   QString::fromUtf8(p.What) + QStringLiteral(" filled"));
            Shot(Name(QString::fromUtf8(p.What) + QStringLiteral("-filled")));
        } else {
            Shot(Name(QString::fromUtf8(p.What)));
        }
    }

    // The certificate from a file: a private key loaded, type 3 chosen by the arrow keys, the data masked,
    // its reveal button reached by Tab and pressed by Space.
    QTemporaryDir dir;
    const QString keyFile = dir.filePath(QStringLiteral("client3_key.pem"));
    {
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\n-----END PRIVATE KEY-----\n");
    }
    WalkPage(nullptr, 157, QStringLiteral("certificate-from-file"));
    auto *certificates = dynamic_cast<TCertificatesFrame *>(TOperationsDlg::FrameOf(Dlg->FindPageByTag(157)));
    ASSERT_NE(certificates, nullptr);
    certificates->LoadCertificateFile(keyFile);
    auto *type = certificates->findChild<QComboBox *>(QStringLiteral("CertificateType"));
    auto *data = certificates->findChild<QPlainTextEdit *>(QStringLiteral("Data"));
    auto *reveal = certificates->findChild<QPushButton *>(QStringLiteral("DataReveal"));
    ASSERT_TRUE(type && data && reveal);
    FocusTree();
    ASSERT_TRUE(TabTo(certificates, type, QStringLiteral("certificate type")));
    for (int i = 0; i < 5 && type->currentIndex() != 2; ++i)
        Press(type->currentIndex() < 2 ? QStringLiteral("Down") : QStringLiteral("Up"));
    ASSERT_EQ(type->currentIndex(), 2) << "type 3 by the arrow keys";
    EXPECT_EQ(data->toPlainText(), QStringLiteral("********"));
    ASSERT_TRUE(TabTo(certificates, reveal, QStringLiteral("certificate reveal")))
        << "Tab never reaches the data's reveal button, it stops at " << NameOf(Focused()).toStdString();
    ExpectNothingCutOff(Dlg->FindPageByTag(157), QStringLiteral("certificate type 3"));
    Shot(Name(QStringLiteral("certificate-type-3")));
    Press(QStringLiteral("space"));
    EXPECT_TRUE(data->toPlainText().startsWith(QStringLiteral("2D2D2D2D2D424547494E"))) << "revealed";
    Press(QStringLiteral("space"));
    EXPECT_EQ(data->toPlainText(), QStringLiteral("********"));
    FocusTree();
    TabToRunButton(certificates, QStringLiteral("certificate type 3"));

    EXPECT_TRUE(boxes.NotClosedByEscape.isEmpty()) << boxes.NotClosedByEscape.join(u" | ").toStdString();
    EXPECT_FALSE(QApplication::activeModalWidget()) << "a box stays open";
}
