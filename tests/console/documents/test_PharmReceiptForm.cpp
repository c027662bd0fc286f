// The pharmacy receipt editor window: what it shows (with a picture for a person to look at), "Podlicz" and
// line editing through its controls, the question on closing a changed receipt, the save dialog cancelled or
// answered, loading an ".apt" file, and a receipt typed into the window sent to the emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DocumentEditors.h"
#include "FileChooser.h"
#include "FormPharmReceipt.h"
#include "MessageBoxes.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

class PharmReceiptForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no editor is built on a link
        // that is not connected.
        ASSERT_TRUE(on.Connected);
        RegisterDocumentEditors();
        // The window takes ownership of the area, and the area of the editors put into it, so the
        // tests delete none of them by hand.
        window.setCentralWidget(area);
        window.resize(1000, 600);
    }
    TPharmReceiptForm *NewEditor()
    {
        // Type 2 is the number this editor's DocumentType() returns. A failed cast is reported
        // with EXPECT, because ASSERT cannot be used in a function that returns a value.
        auto *form = dynamic_cast<TPharmReceiptForm *>(CreateDocumentEditor(2, area, link));
        EXPECT_NE(form, nullptr);
        area->addSubWindow(form);
        form->showMaximized();
        return form;
    }
    void Type(TPharmReceiptForm *Form, int Row, const QStringList &Cells)
    {
        // SetCell takes the column before the row. It also marks the editor as modified, which the
        // closing tests rely on.
        for (int col = 0; col < Cells.size(); ++col)
            Form->ReceiptLinesSG->SetCell(col, Row, Cells[col]);
    }
    QString File(const QString &Name) const { return on.Dir.filePath(Name); }
    // The files in the test's folder besides the link's settings.
    QStringList Documents() const
    {
        QStringList names = QDir(on.Dir.path()).entryList(QDir::Files);
        names.removeAll("QX210Dg.Ini");
        return names;
    }

    // Members are built in this order and destroyed in reverse: the scripted answers are in place
    // before anything can ask, and the link goes before the emulator it talks to.
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    TQX210 *link = on.Link.get();
    QMainWindow window;
    QMdiArea *area = new QMdiArea;
};

TEST_F(PharmReceiptForm, ItsControlsTotalsAndLineEditing)
{
    TPharmReceiptForm *form = NewEditor();
    EXPECT_EQ(EditorOf(form), form);
    EXPECT_EQ(form->DocumentType(), 2);
    EXPECT_EQ(form->windowTitle(), "Nowy paragon apteczny");
    EXPECT_EQ(form->ReceiptTypeCO->count(), 2);
    EXPECT_EQ(form->ReceiptTypeCO->itemText(1), "Sprzedaż Off-Line");
    EXPECT_EQ(form->ReceiptLinesSG->ColCount(), 6);
    EXPECT_EQ(form->ReceiptLinesSG->RowCount(), 300);
    EXPECT_EQ(form->ReceiptLinesSG->Cell(4, 0), "Opłata");
    EXPECT_EQ(form->ReceiptLinesSG->Cell(5, 0), "Recepta");
    EXPECT_EQ(form->ParUnitCodeEd->text(), "00A");
    EXPECT_EQ(form->CopiesEd->text(), "1");
    EXPECT_EQ(form->CopiesEd->maxLength(), 2);
    EXPECT_EQ(form->CashED->text(), "0");
    // Filling in the defaults must not count as an edit, or closing an untouched editor would ask
    // about saving.
    EXPECT_FALSE(form->Modified());

    Type(form, 1, {"Maść", "2", "A", "5.00", "3.20", "R1"});
    Type(form, 2, {"Zwrot", "-1", "A", "5.00", "1.10", ""});
    Type(form, 3, {"Syrop", "1", " A", "8.00", "1.00", ""});
    // The click puts the fee total into the cash field: 3.20 - 1.10 + 1.00 = 3.10. The group total
    // is 2 x 5.00 - 5.00, because " A" joins no group though its fee counts. PaidAmount then reads
    // the cash field back.
    form->CalcBt->click();
    EXPECT_EQ(form->CashED->text(), "3.10");
    EXPECT_EQ(FormatMoney(form->GroupTotal(), 2), "5.00");
    EXPECT_EQ(FormatMoney(form->PaidAmount(), 2), "3.10");
    EXPECT_EQ(form->Document().Cell(0, 1), "Ma\x9C\xE6") << "Windows-1250 bytes";
    EXPECT_TRUE(form->Modified());
    window.show();
    EXPECT_TRUE(
        window.grab().save(testsupport::outputDir("console-documents") + "/pharmacy-receipt-editor.png"));

    // The row comes first here, while Cell and SetCell take the column first. Both buttons below
    // work on this current row, which is still row 2 when the line is deleted.
    form->ReceiptLinesSG->setCurrentCell(2, 0);
    form->InsertLineBT->click();
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 2), "");
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 3), "Zwrot");
    EXPECT_EQ(form->FeesTotal(), Money::FromDecimal(*TDecimal::Parse("3.20"))) << "the gap ends the receipt";
    form->DeleteLineBT->click();
    EXPECT_EQ(form->ReceiptLinesSG->Cell(0, 2), "Zwrot");
    boxes.Answer(TMessageButton::No);
    EXPECT_TRUE(form->close());
}

TEST_F(PharmReceiptForm, TheQuestionOnClosingAndTheSaveDialog)
{
    TPharmReceiptForm *untouched = NewEditor();
    EXPECT_TRUE(untouched->close()) << "an untouched editor closes without a question";
    EXPECT_TRUE(boxes.Requests().isEmpty());

    struct Case {
        TMessageButton answer;
        QString file; // the save dialog's answer, for Yes
        bool closed;
    };
    const QString path = File("apteka.apt");
    // The saving case must come last: it leaves apteka.apt in the folder, and the earlier rounds
    // expect no document there. Yes followed by a cancelled save dialog keeps the window open, as
    // Cancel and None do.
    for (const Case &c : {Case{TMessageButton::Cancel, {}, false}, Case{TMessageButton::None, {}, false},
                          Case{TMessageButton::Yes, {}, false}, Case{TMessageButton::No, {}, true},
                          Case{TMessageButton::Yes, path, true}}) {
        TPharmReceiptForm *edited = NewEditor();
        // Turns null by itself once the editor is deleted, so the checks after close() need not
        // use a pointer that may dangle.
        QPointer<TPharmReceiptForm> alive = edited;
        Type(edited, 1, {"Apap", "1", "A", "5", "1", ""});
        boxes.Answer(c.answer);
        if (c.answer == TMessageButton::Yes)
            files.Answer(c.file);
        // Both request lists grow across the rounds, so the checks below count from these sizes.
        const qsizetype asked = boxes.Requests().size(), dialogs = files.Requests().size();
        EXPECT_EQ(edited->close(), c.closed);
        ASSERT_EQ(boxes.Requests().size(), asked + 1);
        EXPECT_EQ(boxes.Requests().back().Caption, "Pytanie");
        EXPECT_EQ(boxes.Requests().back().Text, "Czy zapisac zmiany?");
        EXPECT_EQ(boxes.Requests().back().Buttons,
                  (QList<TMessageButton>{TMessageButton::Yes, TMessageButton::No, TMessageButton::Cancel}));
        if (c.answer == TMessageButton::Yes) {
            ASSERT_EQ(files.Requests().size(), dialogs + 1);
            EXPECT_EQ(files.Requests().back().Kind, TFileDialogKind::Save);
            EXPECT_EQ(files.Requests().back().DefaultExt, "apt");
            EXPECT_EQ(files.Requests().back().Filter,
                      "Pliki paragonów aptecznych (*.apt);;Wszystkie pliki (*.*)");
            EXPECT_EQ(files.Requests().back().FileName, "Nowy paragon apteczny");
        }
        EXPECT_EQ(Documents(), c.file.isEmpty() ? QStringList{} : QStringList{"apteka.apt"})
            << "a cancelled dialog writes nothing, not even under the bare new-document name";
        // A closed editor is deleted through a posted event. No event loop runs here, so the event
        // is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive.isNull(), c.closed);
        if (alive) {
            EXPECT_EQ(alive->DocumentName(), "Nowy paragon apteczny");
            EXPECT_TRUE(alive->Modified()) << "the window keeps its lines";
            boxes.Answer(TMessageButton::No);
            EXPECT_TRUE(alive->close());
        }
    }

    // The saved receipt loads into a new editor under its file name, unchanged; the name then saves in place
    // and "Z&apisz jako..." asks again.
    TPharmReceiptForm *named = NewEditor();
    named->LoadFromFile(path);
    EXPECT_EQ(named->windowTitle(), "apteka.apt");
    EXPECT_EQ(named->ReceiptLinesSG->Cell(0, 1), "Apap");
    EXPECT_FALSE(named->Modified());
    const qsizetype dialogs = files.Requests().size();
    // With false the known name is taken without a dialog. With true the dialog opens, and as no
    // answer is left in the script it counts as cancelled and gives an empty name.
    EXPECT_EQ(named->ChooseFileName(false), path);
    EXPECT_EQ(files.Requests().size(), dialogs);
    EXPECT_EQ(named->ChooseFileName(true), "") << "cancelled";
    EXPECT_EQ(named->DocumentName(), path) << "the name stays";
    // The final line break must not add an empty second footer line.
    named->FooterStringsME->setPlainText("Zdrowia\n");
    named->SaveToFile(named->DocumentName());
    EXPECT_FALSE(named->Modified());
    EXPECT_EQ(LoadPharmReceiptDocument(path).FooterLines, QByteArrayList{"Zdrowia"});
    // Saving cleared the modified state, so this close asks nothing and needs no scripted answer.
    EXPECT_TRUE(named->close());
}

TEST_F(PharmReceiptForm, AReceiptTypedIntoTheWindowGoesToTheDevice)
{
    TPharmReceiptForm *form = NewEditor();
    form->ReceiptTypeCO->setCurrentIndex(1);
    Type(form, 1, {"Apap", "2", "A", "5.00", "3.20", "R1"});
    // Without this click the cash field would still hold its starting 0, and the end command would
    // carry 0.00 as the amount paid.
    form->CalcBt->click();
    form->SendToPrinter();
    form->ReceiptCancel->trigger();
    form->CheckDatabase();
    // Seven frames are three of the receipt, the cancel's "0$e" and three of the database check.
    // Waiting for idle afterwards lets a surplus frame arrive and fail the comparison.
    emu.waitForRequests(7, 5000);
    emu.waitForIdle();
    QByteArrayList frames;
    for (const auto &r : emu.transcript())
        frames << r.request.data;
    EXPECT_EQ(frames, (QByteArrayList{"1;0$s", "1$aApap\r2\rR1\rA/5.00/10.00/3.20/",
                                      "1;0;0$e00A\r3.20/10.00/3.20/", "0$e", "0#b", "1#bApap\rA/", "2#b"}));
}
