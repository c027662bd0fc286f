// The structured printout header page on a real X display (Xvfb with openbox, started by scripts/test.sh),
// by keyboard: the page from the operations window's tree, Tab to a line's edit button, Space opens the line,
// a field is added, its kind chosen and its text typed; "10 linii" shows lines 9 and 10, the tenth reached by
// scrolling; every focused control is in view and the run buttons are visible. Screenshots of the example,
// a line in edit mode, the 10-line mode, the wizard and the information window go to $HALVOR_TEST_OUTPUT/gui.
//
//   console_programming_gui_PrintoutHeaderOnDisplay --screen=small   (HALVOR_GUI_DISPLAY_SMALL, 800x600)
#include "FramePrintoutHeader.h"
#include "FramePrintoutHeaderLineViewer.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "PrintoutHeaderWizard.h"
#include "RealDisplaySupport.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {

using namespace realdisplay;
using console::TOperationsDlg;

class PrintoutHeaderOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), nullptr);
        Dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
        Dlg->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Dlg.get(); }));
        Dlg->Tree->collapseAll();
        Dlg->Tree->setFocus();
        Dlg->Tree->setCurrentItem(Dlg->Tree->topLevelItem(0));
        QTest::qWait(200);
    }
    QString Name(const QString &What) const
    {
        return QStringLiteral("console-header-%1-%2").arg(What, GScreen);
    }
    // Tab until Target has the focus; every control of the frame that gets it on the way is in view.
    void TabTo(QWidget *Frame, QWidget *Target)
    {
        for (int i = 0; i < 120 && FocusedControl() != Target; ++i) {
            PressAndWait(QStringLiteral("Tab"));
            if (QWidget *w = FocusedControl(); w && Frame->isAncestorOf(w))
                EXPECT_TRUE(SeenOnScreen(w)) << NameOf(w).toStdString() << " has the focus out of sight";
        }
        ASSERT_EQ(FocusedControl(), Target) << "Tab never reaches " << NameOf(Target).toStdString();
    }
    // A modal window opened by Open, shot and closed with Escape.
    void ShootModal(const QString &What, const std::function<void()> &Open)
    {
        bool shot = false;
        QTimer::singleShot(0, [&] {
            WaitFor([] { return QApplication::activeModalWidget() != nullptr; });
            QTest::qWait(200);
            Shot(Name(What));
            shot = QApplication::activeModalWidget() != nullptr;
            PressAndWait(QStringLiteral("Escape"));
        });
        Open();
        EXPECT_TRUE(shot) << What.toStdString();
    }
    std::unique_ptr<TOperationsDlg> Dlg;
};

TEST_F(PrintoutHeaderOnDisplay, ByKeyboard)
{
    REQUIRE_REAL_DISPLAY();
    console::TScriptedMessageBoxes boxes;
    // The page from the tree, by the arrow keys.
    QTreeWidgetItem *folder = nullptr;
    for (int i = 0; i < Dlg->Tree->topLevelItemCount(); ++i)
        if (Dlg->Tree->topLevelItem(i)->text(0) == QStringLiteral("Programowanie"))
            folder = Dlg->Tree->topLevelItem(i);
    ASSERT_NE(folder, nullptr);
    for (int i = 0; i < 60 && Dlg->Tree->currentItem() != folder; ++i)
        PressAndWait(QStringLiteral("Down"));
    PressAndWait(QStringLiteral("asterisk"));
    for (int i = 0; i < 80 && Dlg->Tree->currentItem()->data(0, Qt::UserRole).toInt() != 145; ++i)
        PressAndWait(QStringLiteral("Down"));
    QWidget *page = Dlg->FindPageByTag(145);
    ASSERT_TRUE(WaitFor([&] { return Dlg->ActivePage() == page; }));
    auto *frame = qobject_cast<TPrintoutHeaderFrame *>(TOperationsDlg::FrameOf(page));
    ASSERT_NE(frame, nullptr);
    Dlg->Tree->setFocus();
    QTest::qWait(100);

    TPrintoutHeaderLineViewerFrame *first = frame->Viewers[0];
    TabTo(frame, first->EditLine);
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return frame->Header.Lines(0).EditMode(); }));
    TabTo(frame, first->InsertField);
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return first->FieldEditors.size() == 1; }));
    TPrintoutHeaderLineFieldEditorFrame *editor = first->FieldEditors[0];
    TabTo(frame, editor->FieldKind);
    PressAndWait(QStringLiteral("Home")); // "Nazwa podatnika"
    EXPECT_EQ(frame->Header.Lines(0).Fields(0)->Kind(), 1);
    TabTo(frame, editor->FieldText);
    Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Firma")});
    ASSERT_TRUE(WaitFor([&] { return frame->Header.Lines(0).GetText() == "Firma"; }))
        << frame->Header.Lines(0).GetText().constData();
    Shot(Name(QStringLiteral("edit-mode")));

    // The tool bar: bold for the open line.
    frame->Bold->setFocus();
    ASSERT_TRUE(WaitFor([&] { return FocusedControl() == frame->Bold; }));
    EXPECT_TRUE(SeenOnScreen(frame->Bold));
    PressAndWait(QStringLiteral("space"));
    ASSERT_TRUE(WaitFor([&] { return frame->Header.Lines(0).Attributes() == console::haBold; }));

    // "10 linii": the tenth line is reached by Tab and scrolled into view.
    TabTo(frame, frame->PossibleLinesCount);
    PressAndWait(QStringLiteral("End"));
    ASSERT_TRUE(WaitFor([&] { return frame->TenLines(); }));
    ASSERT_TRUE(WaitFor([&] { return frame->Viewers[9]->isVisible(); }));
    TabTo(frame, frame->Viewers[9]->EditLine);
    EXPECT_TRUE(SeenOnScreen(frame->Viewers[9]->EditLine));
    Shot(Name(QStringLiteral("ten-lines")));
    for (const char *name : {"ButtonSend", "ButtonRead"}) {
        auto *button = frame->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible() && SeenOnScreen(button)) << name;
    }
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();

    // The example with its information window, then the wizard.
    ShootModal(QStringLiteral("info"), [&] { frame->Example->click(); });
    EXPECT_EQ(frame->Header.Lines(4).FieldCount(), 2);
    QTest::qWait(100);
    Shot(Name(QStringLiteral("example")));
    ShootModal(QStringLiteral("wizard"), [&] { frame->Wizard->click(); });
    EXPECT_EQ(frame->Header.Lines(4).FieldCount(), 2) << "a cancelled wizard changes nothing";
}

} // namespace

int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
