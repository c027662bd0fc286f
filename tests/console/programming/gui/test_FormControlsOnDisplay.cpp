// Controls of the console's programming and report forms on a real X display (Xvfb with openbox, started by
// scripts/test.sh), 800x600 and 1920x1080, in the operations window, driven by the keyboard through the X
// server: the parameter editor's checked-list entries (and its search panels under the pointer), the
// graphic number's Up and Down keys, the electronic copy's range radio buttons, the transaction-id lists
// taking the focus, the e-receipt remote settings' caption, the device information memo that keeps its
// lines whole and the protocol-3 cheque grid. Screenshots go to $HALVOR_TEST_OUTPUT/gui.
//
//   console_programming_gui_FormControlsOnDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
//   console_programming_gui_FormControlsOnDisplay --screen=large   (HALVOR_GUI_DISPLAY_LARGE, 1920x1080)
#include "ConsoleControls.h"
#include "FrameDescription.h"
#include "FrameGraphic.h"
#include "FramePrinterSettings.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "RealDisplaySupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using namespace realdisplay;
using console::TOperationsDlg;

// Gives each test its own operations window, shown and active on the X display. A test calls Show
// for a page, takes its controls with Child, puts the focus on one with FocusOn and then sends
// real keys. Results arrive through the event loop, so most checks poll with WaitFor instead of
// reading once.
class FormControlsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body, so Dlg stays null and no test code touches it.
        if (!GRealDisplay)
            GTEST_SKIP()
                << "no real X display (scripts/test.sh starts Xvfb and openbox); this check needs one";
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), nullptr);
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
        Dlg->activateWindow();
        // Keys sent through the X server go to the active window, not to a widget the test names;
        // without this wait the first ones could be lost. A failed assertion here keeps the test
        // body from running.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Dlg.get(); }));
    }

    // Shows the page of the catalogue's tag; its frame.
    TBasicFrame *Show(int Tag)
    {
        QWidget *page = Dlg->FindPageByTag(Tag);
        EXPECT_NE(page, nullptr) << Tag;
        // The EXPECT above only records the failure, since the fatal ASSERT forms cannot be used
        // in a function that returns a value. Callers get null, which Child passes on, and their
        // own ASSERT then stops the test.
        if (!page)
            return nullptr;
        Dlg->PageControl->setCurrentWidget(page);
        TBasicFrame *frame = TOperationsDlg::FrameOf(page);
        EXPECT_TRUE(WaitFor([&] { return frame && frame->isVisible(); })) << Tag;
        QTest::qWait(100);
        return frame;
    }
    template <class T> T *Child(TBasicFrame *Frame, const char *Name)
    {
        // Searches all descendants by object name and type. A control of another type gives null
        // just as a missing one does, so callers assert the pointers before use.
        return Frame ? Frame->findChild<T *>(QString::fromLatin1(Name)) : nullptr;
    }
    // Gives W the keyboard focus the way a click would leave it, then waits for it.
    static void FocusOn(QWidget *W)
    {
        W->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(WaitFor([&] { return FocusedControl() == W; })) << NameOf(W).toStdString();
    }
    void TakeShot(const char *What)
    {
        // The screen's name is part of the file name, so the runs on the two screens do not
        // overwrite each other's pictures.
        Shot(QStringLiteral("console-form-%1-%2").arg(QLatin1String(What), GScreen));
    }

    // Owns the pages, so frame and control pointers taken in a test are valid only until the
    // fixture is destroyed.
    std::unique_ptr<TOperationsDlg> Dlg;
};

TEST_F(FormControlsOnDisplay, CheckedListEntriesByKeyboardAndSearchPanelsUnderThePointer)
{
    // The cast is unchecked: tag 74 must stay the page that holds a TPrinterSettingsFrame.
    auto *frame = static_cast<console::TPrinterSettingsFrame *>(Show(74));
    ASSERT_NE(frame, nullptr);
    const int row = console::ParameterRow(frame->State()["Grid"], 141);
    // Going through column 0 makes the step to column 2 a real change of the current cell, even if
    // that cell was current before; Qt signals nothing when the cell stays the same.
    frame->Grid->setCurrentCell(row, 0);
    frame->Grid->setCurrentCell(row, 2);
    auto *list = qobject_cast<QComboBox *>(frame->ValueEditor());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }));
    FocusOn(list);

    // The pop-up menu by the menu key, then each entry by its accelerator. The open menu runs its own loop
    // until an entry is chosen, so the entry's key is sent from a timer that runs inside that loop, once
    // the menu is photographed.
    const auto chooseFromMenu = [&](const char *Accelerator, const char *Shot) {
        bool shown = false;
        // The timer is set before the menu key is sent, because the menu's loop may hold up the
        // code below it. The result is whether a menu was open when the timer fired; the
        // accelerator is sent either way.
        QTimer::singleShot(500, Dlg.get(), [&shown, Accelerator, Shot, this] {
            shown = qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr;
            if (Shot)
                TakeShot(Shot);
            // Started detached so that the handler returns at once and the menu's loop is free to
            // receive the key.
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QString::fromLatin1(Accelerator)});
        });
        Key(QStringLiteral("Menu"));
        // Keeps the local flag alive while the timer's lambda, which holds it by reference, has
        // yet to run.
        WaitFor([&] { return shown; });
        return shown;
    };
    EXPECT_TRUE(chooseFromMenu("d", "checked-list-menu")) << "the menu key opens the list's menu";
    // The cell holds the checked entries as a number, 0 meaning none. Cell takes the column first,
    // unlike setCurrentCell, which takes the row first.
    EXPECT_TRUE(WaitFor([&] { return frame->Grid->Cell(2, row) == QLatin1String("0"); }));
    EXPECT_TRUE(chooseFromMenu("s", nullptr));
    // One bit for each entry, all set: a list of 4 entries gives (1 << 4) - 1 = 15. The shift is
    // done in an int, so this works for up to 30 entries.
    const QString all = QString::number((1 << list->count()) - 1);
    EXPECT_TRUE(WaitFor([&] { return frame->Grid->Cell(2, row) == all; }))
        << frame->Grid->Cell(2, row).toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // The search panels: blue under the pointer, back when it leaves.
    QToolButton *find = frame->Find;
    ASSERT_TRUE(find->isVisible() && SeenOnScreen(find));
    // Read before the pointer is moved, as the colour to which the button must return.
    const QColor normal = find->palette().color(QPalette::ButtonText);
    const QPoint over = find->mapToGlobal(find->rect().center());
    Xdotool({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y())});
    EXPECT_TRUE(WaitFor([&] { return find->palette().color(QPalette::ButtonText) == QColor(Qt::blue); }));
    TakeShot("search-panel-hover");
    const QPoint away = frame->Grid->viewport()->mapToGlobal(frame->Grid->viewport()->rect().center());
    Xdotool({QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    EXPECT_TRUE(WaitFor([&] { return find->palette().color(QPalette::ButtonText) == normal; }));
}

TEST_F(FormControlsOnDisplay, GraphicNumberStepsByItsKeysAndButtons)
{
    TBasicFrame *frame = Show(24);
    auto *index = Child<QLineEdit>(frame, "Index");
    auto *updown = Child<TUpDown>(frame, "IndexUpDown");
    ASSERT_TRUE(index && updown);
    EXPECT_TRUE(updown->isVisible() && SeenOnScreen(updown)) << "the up-down stands beside the number";
    // From 5, two Up keys give 7 and one Down gives 6.
    index->setText(QStringLiteral("5"));
    FocusOn(index);
    PressAndWait(QStringLiteral("Up"));
    PressAndWait(QStringLiteral("Up"));
    EXPECT_TRUE(WaitFor([&] { return index->text() == QLatin1String("7"); })) << index->text().toStdString();
    PressAndWait(QStringLiteral("Down"));
    EXPECT_TRUE(WaitFor([&] { return index->text() == QLatin1String("6"); }));
    index->setText(QString::number(updown->Max()));
    PressAndWait(QStringLiteral("Up"));
    // Compared without WaitFor: the text already equals the maximum, so polling would succeed at
    // once and prove nothing about the key.
    EXPECT_EQ(index->text(), QString::number(updown->Max())) << "the device's last graphic is the end";
    TakeShot("graphic-number");
}

TEST_F(FormControlsOnDisplay, ElectronicCopyRangeIsOnePairOfRadioButtons)
{
    TBasicFrame *frame = Show(108);
    auto *dates = Child<QRadioButton>(frame, "UseDates");
    auto *numbers = Child<QRadioButton>(frame, "UseNumbers");
    QWidget *number1 = Child<QWidget>(frame, "Number1");
    ASSERT_TRUE(dates && numbers && number1);
    ASSERT_TRUE(dates->isChecked());
    QWidget *date1 = Child<QWidget>(frame, "Date1");
    ASSERT_NE(date1, nullptr);
    // The height is checked too, so that a date squeezed to a thin strip does not pass as shown.
    EXPECT_TRUE(date1->height() > 10 && SeenOnScreen(date1)) << "the unlabelled first date is shown";
    FocusOn(dates);
    PressAndWait(QStringLiteral("space"));
    EXPECT_TRUE(dates->isChecked()) << "Space on the chosen one keeps the range";
    // An arrow key moves both the focus and the choice within a group of radio buttons, so this
    // works only if the two belong to one group.
    PressAndWait(QStringLiteral("Down"));
    EXPECT_TRUE(WaitFor([&] { return numbers->isChecked() && !dates->isChecked(); }));
    EXPECT_TRUE(number1->isEnabled());
    PressAndWait(QStringLiteral("space"));
    EXPECT_TRUE(numbers->isChecked());
    TakeShot("ecopy-range");
    PressAndWait(QStringLiteral("Up"));
    EXPECT_TRUE(WaitFor([&] { return dates->isChecked() && !numbers->isChecked(); }));
    EXPECT_FALSE(number1->isEnabled());
}

TEST_F(FormControlsOnDisplay, TransactionIdListsTakeTheFocusFromTheirBoxes)
{
    TBasicFrame *frame = Show(160);
    auto *protocolBox = Child<QWidget>(frame, "ProtocolCheckBox");
    auto *modeBox = Child<QWidget>(frame, "ModeCheckBox");
    auto *protocol = Child<QComboBox>(frame, "Protocol");
    auto *mode = Child<QComboBox>(frame, "Mode");
    auto *task = Child<QComboBox>(frame, "Task");
    ASSERT_TRUE(protocolBox && modeBox && protocol && mode && task);
    FocusOn(protocolBox);
    PressAndWait(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return FocusedControl() == protocol; }))
        << NameOf(FocusedControl()).toStdString();
    FocusOn(modeBox);
    PressAndWait(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([&] { return FocusedControl() == mode; })) << NameOf(FocusedControl()).toStdString();
    TakeShot("transaction-id-focus");
    FocusOn(task);
    PressAndWait(QStringLiteral("Down"));
    // Relies on both boxes having been switched by the steps above; the focus must leave the task
    // list for the mode list, not the protocol list.
    EXPECT_TRUE(WaitFor([&] { return FocusedControl() == mode; })) << "after a change of the task";
}

TEST_F(FormControlsOnDisplay, EReceiptRemoteSettingsCaptionFollowsVariantThree)
{
    TBasicFrame *frame = Show(159);
    auto *type = Child<QComboBox>(frame, "SettingsType");
    auto *caption = Child<QLabel>(frame, "RemoteSettingsCaption");
    QWidget *remote = Child<QWidget>(frame, "RemoteSettings");
    ASSERT_TRUE(type && caption && remote);
    FocusOn(type);
    // Starts from the first entry whatever was selected, so that three Down keys lead to index 3.
    while (type->currentIndex() > 0)
        PressAndWait(QStringLiteral("Up"));
    EXPECT_FALSE(caption->isEnabled());
    for (int i = 0; i < 3; ++i)
        PressAndWait(QStringLiteral("Down"));
    EXPECT_TRUE(WaitFor([&] { return type->currentIndex() == 3; }));
    EXPECT_TRUE(caption->isEnabled());
    EXPECT_FALSE(remote->isEnabled()) << "the list only shows what was read";
    TakeShot("ereceipt-variant-3");
}

TEST_F(FormControlsOnDisplay, DeviceInformationKeepsLinesWholeAndChequeAmountsFillTheirGrid)
{
    TBasicFrame *info = Show(126);
    auto *memo = Child<QPlainTextEdit>(info, "Informations");
    ASSERT_NE(memo, nullptr);
    // 257 characters, 240 of them in one run without a space.
    memo->setPlainText(QStringLiteral("Numer unikatowy: ") + QString(240, QLatin1Char('x')));
    ASSERT_TRUE(WaitFor([&] { return memo->isVisible() && SeenOnScreen(memo); }));
    QTest::qWait(100);
    const QTextBlock first = memo->document()->firstBlock();
    ASSERT_TRUE(first.isValid() && first.layout());
    EXPECT_EQ(first.layout()->lineCount(), 1) << "the long line wraps";
    // A scroll range above zero shows that the text is wider than the memo, so the single line
    // counted above is not merely a text that fits.
    EXPECT_GT(memo->horizontalScrollBar()->maximum(), 0);
    TakeShot("device-information-memo");

    TBasicFrame *shift = Show(28);
    auto *protocol = Child<QComboBox>(shift, "Protocol");
    auto *cheques = Child<TStringGrid>(shift, "Cheques");
    ASSERT_TRUE(protocol && cheques);
    FocusOn(protocol);
    PressAndWait(QStringLiteral("Up"));
    EXPECT_TRUE(WaitFor([&] { return protocol->currentIndex() == 0; }));
    EXPECT_TRUE(cheques->isColumnHidden(0));
    // With column 0 hidden, column 1 has to take the whole width; one pixel of difference is
    // allowed.
    EXPECT_TRUE(WaitFor([&] { return cheques->columnWidth(1) >= cheques->viewport()->width() - 1; }))
        << cheques->columnWidth(1) << " of " << cheques->viewport()->width();
    TakeShot("shift-report-cheques");
    PressAndWait(QStringLiteral("Down"));
    // Leaving index 0 must bring the hidden column back.
    EXPECT_TRUE(WaitFor([&] { return !cheques->isColumnHidden(0); }));
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
