/*
 * Carries a receipt between the widgets and a TReceiptDocument, so that totals and line edits work
 * on the document and not on the widgets. A button handler takes a snapshot with Document(),
 * changes it and puts it back whole with SetDocument(); both are virtual, so a derived editor's
 * own fields travel along. The derived editor lays out the window through the Add helpers and
 * supplies the payment grid, footer memo and total label itself, all before the first snapshot.
 * Without a link the window still edits and totals, using default settings.
 */
#include "ReceiptEditorWindow.h"

#include "ConsoleControls.h"
#include "DocumentLimits.h"
#include "ReceiptSender.h"
#include "StdUtils.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString Currency = QStringLiteral(" zł");

// Qt gives -1 when nothing is selected, and that becomes 0, the first item. A document with
// EndType 7 therefore selects nothing in SetDocument() and comes back from Document() with EndType
// 0.
int IndexOf(const QComboBox *Combo)
{
    return std::max(0, Combo->currentIndex());
}

} // namespace

TReceiptEditorWindow::TReceiptEditorWindow(QWidget *Parent, const TDocumentFiles &Files, TQX210 *Link)
    : TDocumentEditorWindow(Parent, Files), FLink(Link)
{
}

const QStringList &TReceiptEditorWindow::EndTypes()
{
    // The position in this list is the EndType number kept in the document and its file, so
    // reordering the entries would change what saved receipts mean.
    static const QStringList types{QStringLiteral("Zakończenie normalne"),
                                   QStringLiteral("Zakończenie bez odcięcia"),
                                   QStringLiteral("Wejście w specjalny tryb blokowy")};
    return types;
}

const QStringList &TReceiptEditorWindow::CloseKinds()
{
    // The position is the CloseKind number. A layout that offers fewer kinds must drop them from
    // the end, or the remaining ones shift to other numbers.
    static const QStringList kinds{QStringLiteral("Akceptacja bez form płatności"),
                                   QStringLiteral("Akceptacja z formami płatności (1)"),
                                   QStringLiteral("Akceptacja z formami płatności (2)")};
    return kinds;
}

const QStringList &TReceiptEditorWindow::PolishPayments()
{
    static const QStringList payments{QStringLiteral("Gotówką"),        QStringLiteral("Kartą"),
                                      QStringLiteral("Czekiem"),        QStringLiteral("Bonem"),
                                      QStringLiteral("W innej formie"), QStringLiteral("Kredytem")};
    return payments;
}

TStringGrid *TReceiptEditorWindow::AddLinesGrid(const QString &Name, QBoxLayout *Into, QWidget *Parent)
{
    // The grid numbers rows and columns as Cells does, header row 0 included, so cells are copied
    // both ways without an offset.
    FLinesGrid = new TStringGrid(TReceiptDocument::ColCount, TReceiptDocument::RowCount, 0, 1, Parent);
    FLinesGrid->setObjectName(Name);
    Into->addWidget(FLinesGrid, 3);
    return FLinesGrid;
}

void TReceiptEditorWindow::AddDiscountControls(TFormBuilder &Form)
{
    TotalDiscountED = Form.Edit(QStringLiteral("TotalDiscountED"), QStringLiteral("Rabat (do calości) %"),
                                QStringLiteral("0"));
    CalcBt = Form.Button(QStringLiteral("CalcBt"), QStringLiteral("Podlicz"));
}

void TReceiptEditorWindow::AddEndControls(TFormBuilder &Form, const QString &TransactionIDCaption,
                                          const QStringList &CloseItems)
{
    SendTransactionID = Form.CheckBox(QStringLiteral("SendTransactionID"), TransactionIDCaption);
    TransactionID = Form.Edit(QStringLiteral("TransactionID"), {}, QStringLiteral("882231900000038"));
    ParUnitCodeEd =
        Form.Edit(QStringLiteral("ParUnitCodeEd"), QStringLiteral("Kasjer"), QStringLiteral("00A"));
    CopiesEd = Form.Edit(QStringLiteral("CopiesEd"), QStringLiteral("Ilość kopii"), QStringLiteral("1"));
    // The file loader checks the copy count against this same limit, so typing and loading accept
    // the same values.
    ApplyEditLimit(CopiesEd, ReceiptCopiesLimit);
    ShortEndCB = Form.CheckBox(QStringLiteral("ShortEndCB"), QStringLiteral("Podsumowanie skrócone"), true);
    EndTypeCO = Form.Combo(QStringLiteral("EndTypeCO"), {}, EndTypes());
    ReceiptCloseCO = Form.Combo(QStringLiteral("ReceiptCloseCO"), {}, CloseItems);
}

void TReceiptEditorWindow::AddLineButtonsTo(QBoxLayout *Into, QWidget *Parent)
{
    const TLineButtons lineButtons = AddLineButtons(Into, Parent);
    InsertLineBT = lineButtons.Insert;
    DeleteLineBT = lineButtons.Delete;
    // AddDiscountControls creates CalcBt, so it must have run before this helper.
    connect(CalcBt, &QPushButton::clicked, this, &TReceiptEditorWindow::CalcBtClick);
    connect(InsertLineBT, &QPushButton::clicked, this, &TReceiptEditorWindow::InsertLineBTClick);
    connect(DeleteLineBT, &QPushButton::clicked, this, &TReceiptEditorWindow::DeleteLineBTClick);
}

TReceiptContext TReceiptEditorWindow::Context() const
{
    if (FLink)
        return ReceiptContextOf(*FLink);
    // With no link both formulas and the device version stay 0; only the separator follows the
    // locale, so that typed amounts are still read as numbers.
    TReceiptContext ctx;
    ctx.DecimalSeparator = LocalDecimalSeparator().toLatin1();
    return ctx;
}

TReceiptDocument TReceiptEditorWindow::Document() const
{
    // Fields not copied below, such as ReceiptType, Layout and the payments' Currency, keep the
    // defaults of a fresh document. An override has to fill those its editor shows, or a handler
    // would write the defaults back over them.
    TReceiptDocument doc;
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            doc.Cells[row][col] = Bytes(FLinesGrid->Cell(col, row));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row) {
        doc.Payments[row].Amount = Bytes(FPaymentsGrid->Cell(1, row));
        doc.Payments[row].Name = Bytes(FPaymentsGrid->Cell(2, row));
    }
    for (const QString &line : MemoLines(FooterStringsME))
        doc.FooterLines << Bytes(line);
    doc.TotalDiscount = Bytes(TotalDiscountED->text());
    doc.SendTransactionID = SendTransactionID->isChecked();
    doc.TransactionID = Bytes(TransactionID->text());
    doc.Cashier = Bytes(ParUnitCodeEd->text());
    doc.Copies = Bytes(CopiesEd->text());
    doc.ShortEnd = ShortEndCB->isChecked();
    doc.EndType = IndexOf(EndTypeCO);
    doc.CloseKind = IndexOf(ReceiptCloseCO);
    return doc;
}

void TReceiptEditorWindow::SetDocument(const TReceiptDocument &Doc)
{
    // Empty rows are written too, so no line of the previous document stays in the grid.
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            FLinesGrid->SetCell(col, row, Text(Doc.Cells[row][col]));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row) {
        FPaymentsGrid->SetCell(1, row, Text(Doc.Payments[row].Amount));
        FPaymentsGrid->SetCell(2, row, Text(Doc.Payments[row].Name));
    }
    QStringList footer;
    for (const QByteArray &line : Doc.FooterLines)
        footer << Text(line);
    FooterStringsME->setPlainText(footer.join(QLatin1Char('\n')));
    TotalDiscountED->setText(Text(Doc.TotalDiscount));
    SendTransactionID->setChecked(Doc.SendTransactionID);
    TransactionID->setText(Text(Doc.TransactionID));
    ParUnitCodeEd->setText(Text(Doc.Cashier));
    CopiesEd->setText(Text(Doc.Copies));
    ShortEndCB->setChecked(Doc.ShortEnd);
    // An index the combo does not offer selects nothing.
    EndTypeCO->setCurrentIndex(Doc.EndType);
    ReceiptCloseCO->setCurrentIndex(Doc.CloseKind);
}

void TReceiptEditorWindow::ShowTotal(const QByteArray &Total)
{
    TotalLB->setText(Text(Total) + Currency);
}

void TReceiptEditorWindow::CheckDatabase()
{
    // The check takes what the controls hold now, saved or not; without a link it does nothing.
    if (FLink)
        CheckReceiptDatabase(*FLink, Document());
}

void TReceiptEditorWindow::CalcBtClick()
{
    TReceiptDocument doc = Document();
    // Total() changes doc besides returning the text, so the snapshot must be written back for the
    // new amounts to show.
    const QByteArray total = Total(doc, Context());
    SetDocument(doc);
    ShowTotal(total);
}

void TReceiptEditorWindow::InsertLineBTClick()
{
    TReceiptDocument doc = Document();
    // Row 0 is the header, which never moves, so the insertion starts at row 1 at the earliest.
    // With the cursor on row 4, rows 4 to 298 become 5 to 299 and the old row 299 is lost.
    InsertLine(doc, std::max(1, FLinesGrid->currentRow()));
    SetDocument(doc);
    FLinesGrid->setFocus();
}

void TReceiptEditorWindow::DeleteLineBTClick()
{
    TReceiptDocument doc = Document();
    DeleteLine(doc, std::max(1, FLinesGrid->currentRow()));
    SetDocument(doc);
}
