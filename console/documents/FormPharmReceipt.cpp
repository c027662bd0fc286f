/*
 * Keeps the pharmacy receipt window and its document in step. Document() reads the controls into a
 * TPharmReceiptDocument of Windows-1250 bytes and SetDocument() writes one back; totals, saving,
 * sending and line edits each start from a fresh Document(), so no second copy can fall behind
 * what is typed. FSaved holds the state at creation, last load or last save, and Modified()
 * compares against it. The device actions do nothing when the window was made without a link.
 */
#include "FormPharmReceipt.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "DocumentCodePage.h"
#include "DocumentLimits.h"
#include "EditorSupport.h"
#include "PharmReceiptSender.h"
#include "ReceiptSender.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Not const, and read anew by each constructor call, so a changed text shows in the editors
// created after the change.
QString rstrNewPharmReceipt = QStringLiteral("Nowy paragon apteczny");
QString rstrPharmReceiptFilter = QStringLiteral("Pliki paragonów aptecznych (*.apt);;Wszystkie pliki (*.*)");

namespace {

// The position is the document's ReceiptType: 0 on-line, 1 off-line. Reordering the texts would
// change what that number means.
const QStringList ReceiptTypes{QStringLiteral("Sprzedaż On-Line"), QStringLiteral("Sprzedaż Off-Line")};
// One heading per grid column, in the column order of the document's Cells[row][col].
const QStringList LineHeaders{QStringLiteral("Nazwa Towaru"), QStringLiteral("Ilość"),
                              QStringLiteral("PTU"),          QStringLiteral("Cena"),
                              QStringLiteral("Opłata"),       QStringLiteral("Recepta")};

// The pharmacy variant is Polish only: its texts are Windows-1250.
QString Text(const QByteArray &Bytes)
{
    return BytesToEditorText(Bytes, TDocumentCodePage::Windows1250);
}

QByteArray Bytes(const QString &Text)
{
    return EditorTextToBytes(Text, TDocumentCodePage::Windows1250);
}

} // namespace

TPharmReceiptForm::TPharmReceiptForm(QWidget *Parent, TQX210 *Link)
    : TDocumentEditorWindow(Parent, {rstrNewPharmReceipt, rstrPharmReceiptFilter, QStringLiteral("apt")}),
      FLink(Link)
{
    setObjectName(QStringLiteral("PharmReceiptForm"));
    // Closing the window destroys it together with its controls, so a pointer to the editor must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget(this);
    auto *main = new QVBoxLayout(content);

    auto *top = new QWidget(content);
    TFormBuilder topForm(top);
    ReceiptTypeCO = topForm.Combo(QStringLiteral("ReceiptTypeCO"), {}, ReceiptTypes);
    main->addWidget(top);

    auto *middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    // Row 0 carries the headings, so the receipt's lines are rows 1 to RowCount - 1 here, in
    // Document() and in SetDocument().
    ReceiptLinesSG =
        new TStringGrid(TPharmReceiptDocument::ColCount, TPharmReceiptDocument::RowCount, 0, 1, content);
    ReceiptLinesSG->setObjectName(QStringLiteral("ReceiptLinesSG"));
    // With this policy Qt builds the context menu from the grid's own actions, which is why
    // ReceiptCancel is added to the grid below.
    ReceiptLinesSG->setContextMenuPolicy(Qt::ActionsContextMenu);
    ReceiptCancel = new QAction(QStringLiteral("Anuluj paragon"), ReceiptLinesSG);
    ReceiptCancel->setObjectName(QStringLiteral("ReceiptCancel"));
    ReceiptLinesSG->addAction(ReceiptCancel);
    middle->addWidget(ReceiptLinesSG, 3);

    auto *side = new QWidget(content);
    TFormBuilder form(side);
    ParUnitCodeEd =
        form.Edit(QStringLiteral("ParUnitCodeEd"), QStringLiteral("Kasjer"), QStringLiteral("00A"));
    CopiesEd = form.Edit(QStringLiteral("CopiesEd"), QStringLiteral("Ilość kopii"), QStringLiteral("1"));
    ApplyEditLimit(CopiesEd, PharmCopiesLimit);
    CashED = form.Edit(QStringLiteral("CashED"), QStringLiteral("Wpłata [zł]"), QStringLiteral("0"));
    CalcBt = form.Button(QStringLiteral("CalcBt"), QStringLiteral("Podlicz"));
    FooterStringsME = form.Memo(QStringLiteral("FooterStringsME"), QStringLiteral("Linie dodatkowe :"));
    middle->addWidget(side, 1);

    const TLineButtons lineButtons = AddLineButtons(main, content);
    InsertLineBT = lineButtons.Insert;
    DeleteLineBT = lineButtons.Delete;
    setWidget(content);

    connect(CalcBt, &QPushButton::clicked, this, &TPharmReceiptForm::CalcBtClick);
    connect(InsertLineBT, &QPushButton::clicked, this, &TPharmReceiptForm::InsertLineBTClick);
    connect(DeleteLineBT, &QPushButton::clicked, this, &TPharmReceiptForm::DeleteLineBTClick);
    connect(ReceiptCancel, &QAction::triggered, this, &TPharmReceiptForm::ReceiptCancelClick);

    TranslateControls(this);
    SetDocumentName(rstrNewPharmReceipt);
    // The headings are written after TranslateControls has run, so each goes through TranslateText
    // by itself.
    for (int col = 0; col < LineHeaders.size(); ++col)
        ReceiptLinesSG->SetCell(col, 0, console::TranslateText(LineHeaders[col]));
    SizeGridColumns(ReceiptLinesSG, TPharmReceiptDocument::ColName);
    // Taken last, with cashier 00A, one copy and cash 0 already in the controls, so an untouched
    // new editor does not count as modified.
    FSaved = Document();
}

char TPharmReceiptForm::Separator() const
{
    return LocalDecimalSeparator().toLatin1();
}

TPharmReceiptDocument TPharmReceiptForm::Document() const
{
    TPharmReceiptDocument doc;
    // A combo with nothing chosen reports -1, which becomes 0, the on-line sale.
    doc.ReceiptType = std::max(0, ReceiptTypeCO->currentIndex());
    for (int row = 1; row < TPharmReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TPharmReceiptDocument::ColCount; ++col)
            doc.Cells[row][col] = Bytes(ReceiptLinesSG->Cell(col, row));
    for (const QString &line : MemoLines(FooterStringsME))
        doc.FooterLines << Bytes(line);
    doc.Cash = Bytes(CashED->text());
    doc.Cashier = Bytes(ParUnitCodeEd->text());
    doc.Copies = Bytes(CopiesEd->text());
    return doc;
}

void TPharmReceiptForm::SetDocument(const TPharmReceiptDocument &Doc)
{
    // Only 1 selects the off-line sale. Another value, say 3, shows as on-line, and the next
    // Document() reads it back as 0.
    ReceiptTypeCO->setCurrentIndex(Doc.ReceiptType == 1 ? 1 : 0);
    for (int row = 1; row < TPharmReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TPharmReceiptDocument::ColCount; ++col)
            ReceiptLinesSG->SetCell(col, row, Text(Doc.Cells[row][col]));
    QStringList footer;
    for (const QByteArray &line : Doc.FooterLines)
        footer << Text(line);
    FooterStringsME->setPlainText(footer.join(QLatin1Char('\n')));
    CashED->setText(Text(Doc.Cash));
    ParUnitCodeEd->setText(Text(Doc.Cashier));
    CopiesEd->setText(Text(Doc.Copies));
}

Money TPharmReceiptForm::FeesTotal() const
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments and hides the document function.
    return ::FeesTotal(Document(), Separator());
}

Money TPharmReceiptForm::GroupTotal() const
{
    return ::GroupTotal(Document(), Separator());
}

Money TPharmReceiptForm::PaidAmount() const
{
    return ::PaidAmount(Document(), Separator());
}

void TPharmReceiptForm::LoadFromFile(const QString &FileName)
{
    // The file is read completely before the controls are touched, so an exception from the load
    // leaves the window, its name and FSaved as they were.
    SetDocument(LoadPharmReceiptDocument(FileName));
    SetDocumentName(FileName);
    // Read back from the controls rather than taken from the file, so a value the controls changed
    // on the way in does not count as an edit.
    FSaved = Document();
}

void TPharmReceiptForm::SaveToFile(const QString &FileName)
{
    const TPharmReceiptDocument doc = Document();
    SavePharmReceiptDocument(FileName, doc);
    // Reached only when the write returned; after an exception the editor still counts as
    // modified. The same snapshot is written and remembered.
    FSaved = doc;
}

void TPharmReceiptForm::SendToPrinter()
{
    if (FLink)
        SendPharmReceipt(*FLink, Document());
}

void TPharmReceiptForm::CheckDatabase()
{
    if (FLink)
        CheckPharmReceiptDatabase(*FLink, Document());
}

void TPharmReceiptForm::CalcBtClick()
{
    // Only the returned text goes back to the controls, replacing the cash amount typed before.
    CashED->setText(Text(PharmCalculate(Document(), Separator())));
}

void TPharmReceiptForm::InsertLineBTClick()
{
    TPharmReceiptDocument doc = Document();
    // currentRow() is -1 while no cell is current. Rows -1 and 0 both become 1, the first line,
    // and row 4 stays 4.
    InsertPharmLine(doc, std::max(1, ReceiptLinesSG->currentRow()));
    SetDocument(doc);
    // The click moved the focus to the button; giving it back lets the technician go on typing in
    // the grid.
    ReceiptLinesSG->setFocus();
}

void TPharmReceiptForm::DeleteLineBTClick()
{
    TPharmReceiptDocument doc = Document();
    DeletePharmLine(doc, std::max(1, ReceiptLinesSG->currentRow()));
    SetDocument(doc);
}

void TPharmReceiptForm::ReceiptCancelClick()
{
    // Works on the device through the link alone; the document in the editor stays as it is.
    if (FLink)
        CancelReceipt(*FLink);
}

console::TDocumentEditor *CreatePharmReceiptForm(QWidget *Parent, TQX210 *Link)
{
    return new TPharmReceiptForm(Parent, Link);
}
