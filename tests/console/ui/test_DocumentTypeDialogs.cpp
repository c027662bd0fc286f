// The document-type dialog's result for each way of closing it, and the message dialog that only a ticked
// confirmation box lets go.
#include "FDTypDlg.h"
#include "MessageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Runs Act once the modal dialog is up, then Execute's result.
int ExecuteWith(TDocTypesDlg &Dlg, std::function<void()> Act)
{
    // Queued before Execute blocks, so Act runs inside the dialog's own event loop. Act may close
    // the dialog, which is why visibility is tested before rejecting it.
    QTimer::singleShot(0, &Dlg, [&Dlg, Act] {
        Act();
        if (Dlg.isVisible())
            Dlg.reject(); // a step that left it open must not hang the test
    });
    return Dlg.Execute();
}

void ClickRow(QListWidget *List, int Row)
{
    // Sets the current row from code and sends no mouse event, so it cannot set off the dialog's
    // click or double-click handling.
    List->setCurrentRow(Row);
}

} // namespace

TEST(DocTypesDlg, EachWayOfClosingGivesItsType)
{
    // One dialog serves all cases in turn, so a type left over from an earlier showing would be
    // caught by the cases that expect 0. The results are the row plus one, as row 2 gives 3 and
    // row 0 gives 1, with 0 for no type.
    TDocTypesDlg dlg;
    const struct {
        const char *Name;
        std::function<void()> Act;
        int Expected;
    } cases[] = {
        {"OK with nothing chosen", [&] { QTest::mouseClick(dlg.OK, Qt::LeftButton); }, 0},
        {"Faktura and OK",
         [&] {
             ClickRow(dlg.TypesLB, 2);
             QTest::mouseClick(dlg.OK, Qt::LeftButton);
         },
         3},
        {"double click on Paragon",
         [&] {
             // Read inside Act, when the dialog is shown and laid out. The rectangle is in
             // viewport coordinates, so the mouse events go to the viewport and not to the list.
             const QRect r = dlg.TypesLB->visualItemRect(dlg.TypesLB->item(0));
             QTest::mouseClick(dlg.TypesLB->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(dlg.TypesLB->viewport(), Qt::LeftButton, {}, r.center());
         },
         1},
        {"Enter on a chosen item takes Cancel",
         [&] {
             // Row 1 would give type 2 if Enter accepted the choice, so 0 shows that it did not.
             ClickRow(dlg.TypesLB, 1);
             QTest::keyClick(dlg.TypesLB, Qt::Key_Return);
         },
         0},
        {"Anuluj after choosing",
         [&] {
             ClickRow(dlg.TypesLB, 1);
             QTest::mouseClick(dlg.Cancel, Qt::LeftButton);
         },
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ExecuteWith(dlg, c.Act), c.Expected);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST(DocTypesDlg, ANewShowingStartsWithNoType)
{
    TDocTypesDlg dlg;
    EXPECT_EQ(ExecuteWith(dlg,
                          [&] {
                              ClickRow(dlg.TypesLB, 2);
                              QTest::mouseClick(dlg.OK, Qt::LeftButton);
                          }),
              3);
    // Closed by the window manager: nothing chosen this time, whatever the list still marks.
    EXPECT_EQ(ExecuteWith(dlg, [&] { dlg.close(); }), 0);
    // The stored result is cleared as well, not just the value Execute returned: the 3 of the
    // first showing must be gone.
    EXPECT_EQ(dlg.Result(), 0);
    dlg.show();
    dlg.grab().save(QStringLiteral("/tmp/w30/doctypes.png"));
    dlg.hide();
}

TEST(MsgDlg, OnlyATickedBoxLetsTheDialogClose)
{
    TMsgDlg dlg;
    bool waited = false;
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(dlg.OKBT->isEnabled());
        // With the box unticked the button is disabled, and a click, Escape and a close request
        // must all leave the dialog up.
        QTest::mouseClick(dlg.OKBT, Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        dlg.close();
        EXPECT_TRUE(dlg.isVisible());
        dlg.grab().save(QStringLiteral("/tmp/w30/msgdlg.png"));
        dlg.ConfirmChb->click();
        EXPECT_TRUE(dlg.OKBT->isEnabled());
        // Unticking has to disable the button again, so the box is clicked three times in all and
        // ends ticked for the closing click.
        dlg.ConfirmChb->click();
        EXPECT_FALSE(dlg.OKBT->isEnabled());
        dlg.ConfirmChb->click();
        QTest::mouseClick(dlg.OKBT, Qt::LeftButton);
        // Set as the last step, so it proves that the whole sequence ran while ShowAndWait was
        // blocking.
        waited = true;
    });
    dlg.ShowAndWait(QStringLiteral("Wyjmij paragon z drukarki"));
    EXPECT_TRUE(waited);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Wyjmij paragon z drukarki"));

    // The next showing is unticked again.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_FALSE(dlg.ConfirmChb->isChecked());
        EXPECT_FALSE(dlg.OKBT->isEnabled());
        dlg.ConfirmChb->click();
        // Space presses the button from the keyboard, a second way out that also works only after
        // the tick.
        QTest::keyClick(dlg.OKBT, Qt::Key_Space);
    });
    dlg.ShowAndWait(QStringLiteral("Drugi krok"));
    EXPECT_FALSE(dlg.isVisible());
}
