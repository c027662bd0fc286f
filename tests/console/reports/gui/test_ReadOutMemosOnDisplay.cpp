// The memos of the read-outs that show the device's records as lines (events, configuration changes, the
// last daily report, the cash-register information) on a real X display of 800x600 (Xvfb with openbox,
// started by scripts/test.sh), in the operations window: a line longer than the memo stays one line and
// the memo scrolls it sideways by its scroll bar. Screenshots go to $HALVOR_TEST_OUTPUT/gui.
//
//   console_reports_gui_ReadOutMemosOnDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
#include "FrameDescription.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "RealDisplaySupport.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <memory>

namespace {

using namespace realdisplay;
using console::TOperationsDlg;

TEST(ReadOutMemosOnDisplay, LongLinesScrollSideways)
{
    REQUIRE_REAL_DISPLAY();
    REQUIRE_SCREEN("small");
    auto dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), nullptr);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == dlg.get(); }));

    const QByteArray longLine = "Opis: " + QByteArray(240, 'x') + " KONIEC";
    const struct {
        int Tag;
        const char *Memo;
        const char *What;
    } pages[] = {
        {124, "Events", "events"},
        {175, "Data", "configuration-changes"},
        {190, "Info", "last-daily-report"},
        {21, "Informations", "cash-information"},
    };
    for (const auto &p : pages) {
        QWidget *page = dlg->FindPageByTag(p.Tag);
        ASSERT_NE(page, nullptr) << p.What;
        dlg->PageControl->setCurrentWidget(page);
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        console::TSpecFrameCore *core = console::SpecCoreOf(frame);
        ASSERT_NE(core, nullptr) << p.What;
        console::TFrameState s = core->State();
        s[QString::fromLatin1(p.Memo)].Lines = {longLine, "short"};
        core->SetState(s);
        auto *memo = frame->findChild<QPlainTextEdit *>(QString::fromLatin1(p.Memo));
        ASSERT_NE(memo, nullptr) << p.What;
        ASSERT_TRUE(WaitFor([&] { return memo->isVisible() && SeenOnScreen(memo); })) << p.What;
        QTest::qWait(100);

        EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap) << p.What;
        EXPECT_LT(memo->viewport()->width(),
                  memo->fontMetrics().horizontalAdvance(QString::fromLatin1(longLine)))
            << p.What << ": the line is longer than the memo";
        const QTextBlock first = memo->document()->firstBlock();
        ASSERT_TRUE(first.isValid() && first.layout()) << p.What;
        EXPECT_EQ(first.layout()->lineCount(), 1) << p.What << ": the long line wraps";
        EXPECT_EQ(memo->document()->blockCount(), 2) << p.What;
        EXPECT_GT(memo->horizontalScrollBar()->maximum(), 0) << p.What << ": no sideways scrolling";

        // The scroll bar's right arrow, clicked as a person clicks it, scrolls the line sideways.
        QScrollBar *bar = memo->horizontalScrollBar();
        EXPECT_TRUE(bar->isVisible() && SeenOnScreen(bar)) << p.What;
        EXPECT_EQ(bar->value(), 0) << p.What;
        const QPoint arrow = bar->mapToGlobal(QPoint(bar->width() - bar->height() / 2, bar->height() / 2));
        Xdotool({QStringLiteral("mousemove"), QString::number(arrow.x()), QString::number(arrow.y())});
        for (int i = 0; i < 3; ++i)
            Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(WaitFor([&] { return bar->value() > 0; }))
            << p.What << ": the line does not scroll sideways";
        Shot(QStringLiteral("console-readout-memo-%1-%2").arg(QString::fromLatin1(p.What), GScreen));
    }
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
