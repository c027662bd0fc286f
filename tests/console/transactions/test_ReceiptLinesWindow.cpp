// The receipt-lines frame in the operations window: the receipt start resets its line number through the
// window's wiring, and a recorded step of it, edited in the window's editor, gets its grid and variant back.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../ui/ModalAnswers.h"
#include "ConsoleControls.h"
#include "DeviceEmulator.h"
#include "FrameReceiptLines.h"
#include "FrameReceiptOpen.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using console::TOperationsDlg;

namespace {

// Opens the whole operations window on an emulator over TCP and checks how its parts act on each
// other. TWindow builds the chain from emulator to link to window and finds the two frames by
// their page tags. The first test runs the receipt start and watches the line number of the other
// frame. The second selects a tree node through NodeByTag, which gives nullptr for an unknown tag,
// records a send, changes the frame, and edits the recorded step to get the old contents back.
QTreeWidgetItem *NodeByTag(QTreeWidget *Tree, int Tag)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Tag)
            return *it;
    return nullptr;
}

struct TWindow {
    TWindow() : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}), On(Emu, true)
    {
        // The window uses the link and the link uses the emulator. Members are destroyed in
        // reverse order of declaration, so the window goes first.
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), On.Link.get());
        Dlg->show();
        // qobject_cast gives nullptr when the page holds another kind of frame, which is why the
        // tests assert these pointers before use.
        Lines = qobject_cast<TReceiptLinesFrame *>(TOperationsDlg::FrameOf(Dlg->FindPageByTag(8)));
        Open = qobject_cast<TReceiptOpenFrame *>(TOperationsDlg::FrameOf(Dlg->FindPageByTag(7)));
    }
    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    std::unique_ptr<TOperationsDlg> Dlg;
    TReceiptLinesFrame *Lines = nullptr;
    TReceiptOpenFrame *Open = nullptr;
};

TEST(ReceiptLinesWindow, AReceiptStartResetsTheLineNumber)
{
    TWindow w;
    ASSERT_TRUE(w.On.Connected);
    ASSERT_TRUE(w.Lines && w.Open);
    auto *number = w.Lines->findChild<QLineEdit *>("LineNumber");
    // A number other than 1 is needed first, or the reset would not show.
    w.Lines->SetLineNumber(6);
    EXPECT_EQ(number->text(), "6");
    w.Open->Execute();
    EXPECT_EQ(number->text(), "1");
    ASSERT_TRUE(w.Emu.waitForRequests(1));
    EXPECT_EQ(w.Emu.requestKeys(), QList<QByteArray>({"0;0$h"}));
    EXPECT_TRUE(w.Boxes.Requests().isEmpty());
}

TEST(ReceiptLinesWindow, EditedStepRestoresGridAndVariant)
{
    TWindow w;
    ASSERT_TRUE(w.On.Connected);
    ASSERT_TRUE(w.Lines);
    auto *protocol = w.Lines->findChild<QComboBox *>("Protocol");
    auto *grid = w.Lines->findChild<TStringGrid *>("Lines");
    // The node is selected before recording starts, and the recorded step is expected to carry its
    // tag as the page number.
    w.Dlg->Tree->setCurrentItem(NodeByTag(w.Dlg->Tree, 8));
    w.Dlg->RecordBTClick();
    protocol->setCurrentIndex(2);
    const QStringList row{"Chleb", "1", "A", "3.20", "3.20", "10%", "", "Promocja", "Razowy"};
    for (int c = 0; c < row.size(); ++c)
        grid->SetCell(c, 1, row[c]);
    w.Lines->ButtonSendClick();
    w.Dlg->StopBTClick();
    ASSERT_TRUE(w.Emu.waitForRequests(1));
    ASSERT_EQ(w.Dlg->Sequences.size(), 1u);
    TSequence step = w.Dlg->Sequences.front();
    EXPECT_EQ(step.PageNumber, 8);
    EXPECT_TRUE(step.Sequence.contains("1;2;16;1$lChleb\r1\rA/3.20/3.20/10/Promocja\rRazowy\r"));

    // Another variant and an empty grid, then the step is edited.
    protocol->setCurrentIndex(0);
    w.Lines->findChild<QPushButton *>("Clear")->click();
    ASSERT_TRUE(grid->Cell(0, 1).isEmpty());
    w.Emu.clearTranscript();
    // The answer is set up beforehand, because the call below opens the dialog and waits for it to
    // close.
    OnModal("EditSequenceDialog", {[](QWidget *d) { Click(d, "OKBT"); }});
    w.Dlg->EditRecordedOperation(step);
    EXPECT_EQ(protocol->currentIndex(), 2);
    for (int c = 0; c < row.size(); ++c)
        EXPECT_EQ(grid->Cell(c, 1), row[c]) << c;
    EXPECT_EQ(grid->Cell(8, 0), "Opis tow.");
    EXPECT_FALSE(grid->isColumnHidden(8));
    EXPECT_TRUE(grid->isColumnHidden(9)) << "the variant's columns";
    // The comparison starts behind the line number, so it does not depend on which number the
    // edited step gets.
    EXPECT_TRUE(step.Sequence.contains(";2;16;1$lChleb\r1\rA/3.20/3.20/10/Promocja\rRazowy\r"))
        << step.Sequence.toStdString();
    EXPECT_FALSE(w.Emu.waitForRequests(1, 300)) << "editing sends nothing";
    EXPECT_TRUE(w.Boxes.Requests().isEmpty());
}

} // namespace
