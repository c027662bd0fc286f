// The receipt editor window: its two layouts (with pictures for a person to look at), totalling and line
// editing through its controls, the save dialog, the question on closing a changed receipt, loading a
// Macedonian document, and a receipt typed into the window sent to the emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DocumentEditors.h"
#include "FileChooser.h"
#include "FormReceipt.h"
#include "MessageBoxes.h"
#include "ReceiptFile.h"
#include "ReceiptFixtures.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace console;

// Each test gets its own emulator, a connected link and a main window. Editors are made through
// the same factory the program uses, dialogs are answered from the scripted boxes and chooser, and
// the results are read from the controls, the saved files or the emulator's transcript.
class ReceiptForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a link that did not connect.
        ASSERT_TRUE(on.Connected);
        RegisterDocumentEditors();
        window.setCentralWidget(area);
        window.resize(1100, 700);
    }
    // A new editor in the main window's area, laid out for Version.
    TReceiptForm *NewEditor(int Version)
    {
        // The version has to be set before the editor is created: the layout is taken from it
        // then, and a later change of version leaves an open editor's layout alone.
        link->SetPrinterVersion(Version);
        TDocumentEditor *editor = CreateDocumentEditor(1, area, link);
        auto *form = dynamic_cast<TReceiptForm *>(editor);
        EXPECT_NE(form, nullptr);
        area->addSubWindow(form);
        form->showMaximized();
        return form;
    }
    // Cells go in from column 0, and columns past the end of the list are not touched. Row 0 is
    // the heading, so receipt lines start at row 1. SetCell and Cell take the column first, while
    // Qt's own setCurrentCell takes the row first.
    void Type(TReceiptForm *Form, int Row, const QStringList &Cells)
    {
        for (int col = 0; col < Cells.size(); ++col)
            Form->ReceiptLinesSG->SetCell(col, Row, Cells[col]);
    }
    QString File(const QString &Name) const { return on.Dir.filePath(Name); }

    // Answers are queued before the action that opens the dialog, and each request is recorded for
    // the whole test, so the counts keep growing from one step to the next.
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    TQX210 *link = on.Link.get();
    // Declared after the link so that it is destroyed first: the window owns the area and the
    // editors in it, and they go while the link they were given still exists.
    QMainWindow window;
    QMdiArea *area = new QMdiArea;
};

TEST_F(ReceiptForm, BothLayoutsWithTheirChoicesRowsAndCodePages)
{
    struct Case {
        int version;
        int types, closeKinds;
        QString fifthPayment;
        const char *picture;
    };
    // The Macedonian layout offers more receipt types (4 against 2) but fewer ways of closing (2
    // against 3).
    for (const Case &c : {Case{0, 2, 3, "W innej formie", "receipt-editor-polish"},
                          Case{1, 4, 2, "Gotówką w innej walucie", "receipt-editor-macedonian"}}) {
        TReceiptForm *form = NewEditor(c.version);
        EXPECT_EQ(EditorOf(form), form);
        EXPECT_EQ(form->DocumentType(), 1);
        EXPECT_EQ(form->windowTitle(), "Nowy paragon");
        EXPECT_EQ(form->TotalLB->text(), "0.00 zł") << "the total in the form \"Podlicz\" shows";
        EXPECT_EQ(form->ReceiptTypeCO->count(), c.types);
        EXPECT_EQ(form->ReceiptCloseCO->count(), c.closeKinds);
        EXPECT_EQ(form->ReceiptTypeCO->currentIndex(), 0);
        EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 0), "Nazwa Towaru");
        EXPECT_EQ(form->PaymentFormSG->Cell(0, 5), c.fifthPayment);
        EXPECT_EQ(form->PaymentFormSG->isColumnHidden(3), c.version == 0) << "currency column";
        EXPECT_EQ(form->PaymentFormSG->isRowHidden(6), c.version == 1) << "credit row";
        EXPECT_FALSE(form->Modified());

        // Cyrillic typed into the Macedonian layout becomes the Windows-1251 bytes the totals read.
        Type(form, 1, {QStringLiteral("Леб"), "2", QStringLiteral("А"), "1.50"});
        // The Polish letter is in Windows-1250 but not in Windows-1251, so this row tests the
        // opposite loss to the Cyrillic row above: whichever layout is open, one of the two rows
        // gets a question mark.
        Type(form, 2, {"Masło", "1", "B", "2.00"});
        const TReceiptDocument doc = form->Document();
        if (c.version == 1) {
            EXPECT_EQ(doc.Cell(0, 1), "\xCB\xE5\xE1");
            EXPECT_EQ(doc.Cell(2, 1), "\xC0");
            EXPECT_EQ(doc.Cell(0, 2), "Mas?o") << "the Polish letter is not in that code page";
        } else {
            EXPECT_EQ(doc.Cell(0, 2), "Mas\xB3o");
            EXPECT_EQ(doc.Cell(2, 1), "?");
        }
        // The rows are worth 2 x 1.50 = 3.00 and 2.00. In the Polish layout the Cyrillic tax
        // letter has turned into "?", so the first row drops out and 2.00 remains.
        form->CalcBt->click();
        EXPECT_EQ(form->TotalLB->text(), c.version == 1 ? "5.00 zł" : "2.00 zł")
            << "the Cyrillic A counts under A only in its own layout";
        EXPECT_TRUE(form->Modified());
        window.show();
        // Only the saving of the picture is checked; how it looks is left to the person who opens
        // it.
        EXPECT_TRUE(
            window.grab().save(testsupport::outputDir("console-documents") + "/" + c.picture + ".png"));
        // The typed rows make the editor modified, so close() asks. The answer must be waiting by
        // then, and No lets the window go without a save dialog.
        boxes.Answer(TMessageButton::No);
        EXPECT_TRUE(form->close());
    }
}

TEST_F(ReceiptForm, PodliczInsertDeleteAndTheCharacterSetLines)
{
    TReceiptForm *form = NewEditor(0);
    Type(form, 1, {"Chleb", "2", "A", "1.50"});
    Type(form, 2, {"#+5", "1", "A", "0.50"});
    form->PaymentFormSG->SetCell(1, 2, "7");
    form->PaymentFormSG->SetCell(2, 2, "Visa");
    // 2 x 1.50 + 0.50 = 3.50. Totalling puts the whole sum in the cash row and empties the amounts
    // and names of the other payments, so the 7 by card is lost.
    form->CalcBt->click();
    EXPECT_EQ(form->TotalLB->text(), "3.50 zł");
    EXPECT_EQ(form->PaymentFormSG->Cell(1, 1), "3.50");
    EXPECT_EQ(form->PaymentFormSG->Cell(1, 2), "");
    EXPECT_EQ(form->PaymentFormSG->Cell(2, 2), "");

    // Row 2, column 0. Inserting pushes the current row down and leaves the blank one current, so
    // the delete that follows removes just that blank row.
    form->ReceiptLinesSG->setCurrentCell(2, 0);
    form->InsertLineBT->click();
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 2), "");
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 3), "#+5");
    form->DeleteLineBT->click();
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 2), "#+5");

    // Item views receive mouse events on their viewport, so the click has to be sent there and not
    // to the grid itself.
    QWidget *cells = form->ReceiptLinesSG->viewport();
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    QTest::mouseClick(cells, Qt::LeftButton, all, QPoint(20, 40));
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 1), "Chleb") << "only over an empty first line";
    TReceiptDocument empty;
    // Empties the first line, the condition for the filling; the next click, without Alt, shows
    // that this alone is not enough.
    form->SetDocument(empty);
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(20, 40));
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 1), "") << "all three keys are needed";
    QTest::mouseClick(cells, Qt::LeftButton, all, QPoint(20, 40));
    // Twenty characters to a line, beginning with the space: codes 0x20 to 0x33.
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 1), " !\"#$%&'()*+,-./0123");
    EXPECT_EQ(form->ReceiptLinesSG->Cell(3, 12), "1");
}

// Typing the payments by keyboard: Tab from a cell's editor keeps what was typed and goes on to the next cell
// that takes an amount or a name, never to the fixed column of payment names (where typing would go
// nowhere); from the last cell it leaves the grid, Shift+Tab goes back.
TEST_F(ReceiptForm, TabThroughThePaymentsKeepsEachAmountAndPassesOverTheFixedColumn)
{
    // Keyboard focus is only reported in the active window, so without this wait focusWidget()
    // could be null and each editorAt check would fail for the wrong reason.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TReceiptForm *form = NewEditor(0);
    TStringGrid *grid = form->PaymentFormSG;
    // Gives the open editor of a cell, or null unless that cell is current and the focus is inside
    // the grid's viewport. It takes the row first, the reverse of Cell(), so editorAt(1, 2) and
    // Cell(2, 1) mean the same place.
    const auto editorAt = [&](int Row, int Col) -> QWidget * {
        QWidget *f = QApplication::focusWidget();
        const bool there = grid->currentRow() == Row && grid->currentColumn() == Col && f &&
                           grid->viewport()->isAncestorOf(f);
        return there ? f : nullptr;
    };
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    grid->edit(grid->model()->index(1, 1));
    QWidget *editor = editorAt(1, 1);
    ASSERT_NE(editor, nullptr) << "the cash amount is being edited";
    QTest::keyClicks(editor, "12.50");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->Cell(1, 1), "12.50");
    // Fetched again after each Tab, because the editor of the cell just left is closed and its
    // pointer must not be used any more.
    editor = editorAt(1, 2);
    ASSERT_NE(editor, nullptr) << "Tab goes on to the cash row's name";
    QTest::keyClick(editor, Qt::Key_Tab);
    // From row 1, column 2 the next stop is row 2, column 1. Two columns are passed over: the
    // currency, hidden in the Polish layout, and the fixed names in column 0.
    editor = editorAt(2, 1);
    ASSERT_NE(editor, nullptr) << "then to the card amount, over the fixed \"Kartą\" (now at "
                               << grid->currentRow() << "," << grid->currentColumn() << ")";
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Backtab);
    EXPECT_EQ(grid->Cell(1, 2), "7") << "Shift+Tab keeps the card amount";
    EXPECT_NE(editorAt(1, 2), nullptr) << "and goes back to the cash row's name";

    // The last row is the credit row, which the Macedonian layout hides; this part therefore needs
    // the editor made for version 0.
    const int last = TReceiptDocument::PaymentRowCount - 1;
    ASSERT_FALSE(grid->isRowHidden(last));
    grid->setCurrentCell(last, 2);
    grid->edit(grid->model()->index(last, 2));
    editor = editorAt(last, 2);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Bank");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->Cell(2, last), "Bank");
    QWidget *after = QApplication::focusWidget();
    EXPECT_TRUE(after && after != grid && !grid->isAncestorOf(after))
        << "Tab from the last cell goes on to the next control";
}

TEST_F(ReceiptForm, TheSaveDialogAndTheQuestionOnClosing)
{
    TReceiptForm *form = NewEditor(0);
    // No answer has been queued for the chooser, which counts as cancelling. The document keeps
    // its name, as the check on DocumentName() below shows.
    EXPECT_EQ(form->ChooseFileName(false), "") << "cancelled: nothing to save under";
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(files.Requests()[0].DefaultExt, "par");
    EXPECT_EQ(files.Requests()[0].Filter, "Pliki paragonów (*.par);;Wszystkie pliki (*.*)");
    EXPECT_EQ(files.Requests()[0].FileName, "Nowy paragon");
    EXPECT_EQ(form->DocumentName(), "Nowy paragon");

    // An untouched editor closes without a question.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.Requests().isEmpty());

    struct Case {
        QList<TMessageButton> answers;
        QString file; // the save dialog's answer
        bool closed, saved;
        bool failed = false;
    };
    const QString path = File("zamkniety.par");
    // Cancel, a dismissed box, and Yes followed by a cancelled save dialog all keep the window
    // open. No closes it and writes nothing. The case that really saves must stay last: they share
    // one path, and the earlier ones check that no file exists there.
    for (const Case &c :
         {Case{{TMessageButton::Cancel}, {}, false, false}, Case{{TMessageButton::None}, {}, false, false},
          Case{{TMessageButton::Yes}, {}, false, false}, Case{{TMessageButton::No}, {}, true, false},
          Case{{TMessageButton::Yes}, path, true, true}}) {
        TReceiptForm *edited = NewEditor(0);
        // Turns null by itself when the editor is deleted, which tells a closed and destroyed
        // window from one that stayed.
        QPointer<TReceiptForm> alive = edited;
        Type(edited, 1, {"Chleb", "2", "A", "1.50"});
        for (TMessageButton b : c.answers)
            boxes.Answer(b);
        // Queued only where the save dialog will open; an answer left unused could be taken by a
        // later dialog.
        if (c.answers.front() == TMessageButton::Yes)
            files.Answer(c.file);
        // Earlier rounds have left their requests in the list, so this count is also the index of
        // the question about to be asked.
        const qsizetype asked = boxes.Requests().size();
        EXPECT_EQ(edited->close(), c.closed);
        ASSERT_EQ(boxes.Requests().size(), asked + (c.failed ? 2 : 1));
        const TMessageRequest &q = boxes.Requests()[asked];
        EXPECT_EQ(q.Caption, "Pytanie");
        EXPECT_EQ(q.Text, "Czy zapisac zmiany?");
        EXPECT_EQ(q.Buttons,
                  (QList<TMessageButton>{TMessageButton::Yes, TMessageButton::No, TMessageButton::Cancel}));
        EXPECT_EQ(QFileInfo::exists(path), c.saved);
        if (c.failed) {
            EXPECT_EQ(boxes.Requests().back().Kind, TMessageKind::Error) << "a failed save keeps the window";
        }
        // A closed editor is deleted later, through the event queue. No event loop runs here, so
        // the deletion has to be delivered by hand before looking at the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closed);
        if (alive) {
            // Going back to a blank document clears the modified state, so the close below asks
            // nothing and needs no queued answer.
            alive->SetDocument(TReceiptDocument{});
            EXPECT_FALSE(alive->Modified()) << "back to what it was created with";
            EXPECT_TRUE(alive->close());
        }
    }
    TReceiptDocument saved;
    LoadReceiptDocument(path, saved, {});
    EXPECT_EQ(saved.Cell(0, 1), "Chleb");

    // A named document saves under its name; "Z&apisz jako..." asks again.
    TReceiptForm *named = NewEditor(0);
    named->LoadFromFile(path);
    EXPECT_EQ(named->windowTitle(), "zamkniety.par");
    EXPECT_FALSE(named->Modified());
    // Returns the known path without opening the dialog; passing true forces the dialog, and the
    // chosen name then also appears in the title.
    EXPECT_EQ(named->ChooseFileName(false), path);
    files.Answer(File("inny.par"));
    EXPECT_EQ(named->ChooseFileName(true), File("inny.par"));
    EXPECT_EQ(named->windowTitle(), "inny.par");
    named->FooterStringsME->setPlainText("Dziękujemy\n");
    // Choosing a name does not write anything. This call does, under the new name, and it is also
    // what clears the modified state.
    named->SaveToFile(named->DocumentName());
    EXPECT_FALSE(named->Modified());
    TReceiptDocument other;
    LoadReceiptDocument(File("inny.par"), other, {});
    EXPECT_EQ(other.FooterLines, QByteArrayList{"Dzi\xEAkujemy"})
        << "one line, the trailing line end no line";
}

TEST_F(ReceiptForm, AMacedonianDocumentSwitchesTheVersionAndKeepsItsCurrencies)
{
    TReceiptDocument mk = ReceiptOf({{"\xCB\xE5\xE1", "1", "\xC0", "10.2", ""}});
    mk.Layout = 1;
    // Type 3 is not among the two types of the Polish layout, so the combo box has no entry to
    // show for it.
    mk.ReceiptType = 3;
    mk.Payments[2] = {"3", "Visa", "EUR"};
    TReceiptContext ctx;
    ctx.PrinterVersion = 1;
    SaveReceiptDocument(File("mk.par"), mk, ctx);

    TReceiptForm *form = NewEditor(0);
    // Loading changes the version of the link itself from 0 to 1, and the total is then worked out
    // the Macedonian way, where 10.2 becomes 10.00.
    form->LoadFromFile(File("mk.par"));
    EXPECT_EQ(link->PrinterVersion, 1);
    EXPECT_EQ(form->Layout(), 0) << "an open editor keeps its layout";
    EXPECT_EQ(form->PaymentFormSG->Cell(3, 2), "EUR");
    // The currency is held in the grid although its column is hidden.
    EXPECT_TRUE(form->PaymentFormSG->isColumnHidden(3));
    EXPECT_EQ(form->TotalLB->text(), "10.00 zł");
    // Unlike Cyrillic typed by hand, which becomes question marks here, these bytes each stand for
    // some letter in Windows-1250 too. They look wrong on the screen but turn back into the same
    // bytes.
    EXPECT_EQ(form->Document().Cell(0, 1), "\xCB\xE5\xE1") << "the bytes survive the Polish layout";
    // The off-line return this layout does not offer stays the document's until another type is chosen.
    EXPECT_EQ(form->ReceiptTypeCO->currentIndex(), -1);
    EXPECT_EQ(form->Document().ReceiptType, 3);
    // A choice made in the box takes over from the loaded type, and index 1 becomes the document's
    // type.
    form->ReceiptTypeCO->setCurrentIndex(1);
    EXPECT_EQ(form->Document().ReceiptType, 1);
}

TEST_F(ReceiptForm, AReceiptTypedIntoTheWindowGoesToTheDevice)
{
    TReceiptForm *form = NewEditor(0);
    Type(form, 1, {"Chleb", "2", "A", "1.50"});
    // Puts the total of 3.00 in the cash row before the receipt is sent.
    form->CalcBt->click();
    form->SendToPrinter();
    form->BillCancel->trigger();
    form->CheckDatabase();
    // Eight is the number of frames in the list below; if the sequence changes, change both.
    // Waiting for idle afterwards gives surplus frames time to show up in the transcript and fail
    // the comparison.
    emu.waitForRequests(8, 5000);
    emu.waitForIdle();
    QByteArrayList frames;
    for (const auto &r : emu.transcript())
        frames << r.request.data;
    // The sold line carries quantity, tax letter, price and the worked-out value 2 x 1.50 = 3.00.
    // The database check sends the same name again with the tax letter only, framed by its own
    // opening and closing frames.
    EXPECT_EQ(frames,
              (QByteArrayList{"0$e", "0$h", "1$lChleb\r2\rA/1.50/3.00/", "1;0;0;0;0;1$e00A\r3.00/3.00/0.00/",
                              "0$e", "0#b", "1#bChleb\rA/", "2#b"}));
}
