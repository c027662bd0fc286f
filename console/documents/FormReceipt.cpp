/*
 * Adds to the shared receipt editor what differs between its two layouts, 0 Polish and 1
 * Macedonian. The constructor builds the controls empty, then ApplyLayout() fills the combos,
 * headings and payment names and hides what the layout does not use. Document() and SetDocument()
 * let the base window handle the shared controls first and then add this class's fields. A type or
 * close kind the layout cannot show is kept aside, so it survives loading and saving.
 */
#include "FormReceipt.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "EditorSupport.h"
#include "ReceiptFile.h"
#include "ReceiptSender.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QString rstrNewReceipt = QStringLiteral("Nowy paragon");
QString rstrReceiptFilter = QStringLiteral("Pliki paragonów (*.par);;Wszystkie pliki (*.*)");

namespace {

// The position is the document's ReceiptType. Both sales stand before the returns because the
// Polish layout offers just the first two, and 0 and 1 must mean the same in either layout.
const QStringList ReceiptTypes{QStringLiteral("Sprzedaż On-Line"), QStringLiteral("Sprzedaż Off-Line"),
                               QStringLiteral("Zwrot On-Line"), QStringLiteral("Zwrot Off-Line")};
const QStringList LineHeaders{QStringLiteral("Nazwa Towaru"), QStringLiteral("Ilość"), QStringLiteral("PTU"),
                              QStringLiteral("Cena"), QStringLiteral("Rabat")};
const QStringList PaymentHeaders{QStringLiteral("Płatność:"), QStringLiteral("Kwota zł"),
                                 QStringLiteral("Nazwa"), QStringLiteral("Waluta")};
// Names for payment rows 1 to 5; this layout hides row 6.
const QStringList MacedonianPayments{QStringLiteral("Gotówką"), QStringLiteral("Kartą"),
                                     QStringLiteral("Czekiem"), QStringLiteral("Bonem"),
                                     QStringLiteral("Gotówką w innej walucie")};

void SetItems(QComboBox *Combo, const QStringList &Items)
{
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(0);
}

// Tall enough for every row it shows.
void FitRows(TStringGrid *Grid)
{
    // The frame counts twice, for its top and bottom edge. Hidden rows are left out, so rows must
    // be hidden before this is called.
    int height = 2 * Grid->frameWidth();
    for (int row = 0; row < Grid->RowCount(); ++row)
        if (!Grid->isRowHidden(row))
            height += Grid->rowHeight(row);
    Grid->setFixedHeight(height);
}

// The chosen index, or the unoffered one while nothing is chosen.
int IndexOf(const QComboBox *Combo, int Unoffered)
{
    // A choice made in the combo wins over the kept value: index 1 with 3 kept gives 1. Nothing
    // chosen with 3 kept gives 3, and nothing chosen with -1 kept gives 0.
    return Combo->currentIndex() < 0 && Unoffered >= 0 ? Unoffered : std::max(0, Combo->currentIndex());
}

// Selects Index where the combo offers it; otherwise selects nothing and returns Index to keep.
int Select(QComboBox *Combo, int Index)
{
    // Type 3 in a combo of two items clears the selection and returns 3 to keep; type 1 is
    // selected and returns -1, which drops a value kept from an earlier document. IndexOf() is the
    // reverse step.
    const bool offered = Index >= 0 && Index < Combo->count();
    Combo->setCurrentIndex(offered ? Index : -1);
    return offered ? -1 : Index;
}

} // namespace

TReceiptForm::TReceiptForm(QWidget *Parent, TQX210 *Link)
    : TReceiptEditorWindow(Parent, {rstrNewReceipt, rstrReceiptFilter, QStringLiteral("par")}, Link)
{
    setObjectName(QStringLiteral("ReceiptForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget(this);
    auto *main = new QVBoxLayout(content);

    auto *top = new QWidget(content);
    TFormBuilder topForm(top);
    // Left without items here, because the choices depend on the layout; ApplyLayout() fills it.
    ReceiptTypeCO = topForm.Combo(QStringLiteral("ReceiptTypeCO"), {}, {});
    main->addWidget(top);

    auto *middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    ReceiptLinesSG = AddLinesGrid(QStringLiteral("ReceiptLinesSG"), middle, content);
    // Qt delivers mouse presses on the cells to the grid's viewport, so a filter on the grid
    // itself would not see them.
    ReceiptLinesSG->viewport()->installEventFilter(this);
    ReceiptLinesSG->setContextMenuPolicy(Qt::ActionsContextMenu);
    BillCancel = new QAction(QStringLiteral("Anuluj paragon"), ReceiptLinesSG);
    BillCancel->setObjectName(QStringLiteral("BillCancel"));
    ReceiptLinesSG->addAction(BillCancel);

    auto *side = new QWidget(content);
    TFormBuilder form(side);
    AddDiscountControls(form);
    TotalLB = form.Label(QStringLiteral("TotalLB"), QStringLiteral("0.00 zł"));
    PaymentFormSG = form.Grid(QStringLiteral("PaymentFormSG"), 4, TReceiptDocument::PaymentRowCount, 1, 1);
    // Gives the inherited window the grid made here; of the payments, this class itself reads and
    // writes only the currencies.
    FPaymentsGrid = PaymentFormSG;
    FooterStringsME = form.Memo(QStringLiteral("FooterStringsME"), QStringLiteral("Linie dodatkowe :"));
    PrintCustomerIdentifier =
        form.CheckBox(QStringLiteral("PrintCustomerIdentifier"), QStringLiteral("NIP nabywcy"));
    CustomerIdentifier = form.Edit(QStringLiteral("CustomerIdentifier"), {}, QStringLiteral("123-456-78-90"));
    AddEndControls(form, QStringLiteral("KID (e-paragon)"), {});
    middle->addWidget(side, 2);

    AddLineButtonsTo(main, content);
    setWidget(content);
    connect(BillCancel, &QAction::triggered, this, &TReceiptForm::BillCancelClick);

    SetDocumentName(rstrNewReceipt);
    // Without a link the version counts as 0, which gives the Polish layout.
    ApplyLayout(FLink ? FLink->PrinterVersion : 0);
    TranslateControls(this);
    // Must follow ApplyLayout(), which resets the combos, so that a new editor starts out
    // unmodified.
    FSaved = Document();
}

void TReceiptForm::ApplyLayout(int Version)
{
    // Only version 1 gives the Macedonian layout; any other number gives the Polish one.
    FLayout = Version == 1 ? 1 : 0;
    FCodePage = CodePageOfLayout(FLayout);
    const bool macedonian = FLayout == 1;
    SetItems(ReceiptTypeCO, macedonian ? ReceiptTypes : ReceiptTypes.mid(0, 2));
    // Here the Macedonian layout has the shorter list. Both layouts take their items from the
    // start of the same list, so a close kind keeps its index.
    SetItems(ReceiptCloseCO, macedonian ? CloseKinds().mid(0, 2) : CloseKinds());
    for (int col = 0; col < LineHeaders.size(); ++col)
        ReceiptLinesSG->SetCell(col, 0, LineHeaders[col]);
    for (int col = 0; col < PaymentHeaders.size(); ++col)
        PaymentFormSG->SetCell(col, 0, PaymentHeaders[col]);
    const QStringList &rows = macedonian ? MacedonianPayments : PolishPayments();
    // Row 1 takes name 0. For row 6 the five Macedonian names have no entry 5, and value() then
    // yields an empty text where at() would be out of range.
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        PaymentFormSG->SetCell(0, row, rows.value(row - 1));
    // The grid keeps every row and column of both layouts, so a document of the other version keeps its
    // values; the layout shows its own.
    PaymentFormSG->setColumnHidden(3, !macedonian);
    PaymentFormSG->setRowHidden(6, macedonian);
    SizeGridColumns(ReceiptLinesSG, TReceiptDocument::ColName);
    SizeGridColumns(PaymentFormSG, 2);
    // Comes after the row is hidden, since the height counts visible rows only.
    FitRows(PaymentFormSG);
}

TReceiptDocument TReceiptForm::Document() const
{
    TReceiptDocument doc = TReceiptEditorWindow::Document();
    doc.Layout = FLayout;
    // While the combo shows nothing, the kept type goes into the document instead of 0, so saving
    // does not turn a return into a sale.
    doc.ReceiptType = IndexOf(ReceiptTypeCO, FUnofferedType);
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        doc.Payments[row].Currency = Bytes(PaymentFormSG->Cell(3, row));
    doc.PrintCustomerIdentifier = PrintCustomerIdentifier->isChecked();
    doc.CustomerIdentifier = Bytes(CustomerIdentifier->text());
    doc.CloseKind = IndexOf(ReceiptCloseCO, FUnofferedClose);
    return doc;
}

void TReceiptForm::SetDocument(const TReceiptDocument &Doc)
{
    // Doc.Layout is not applied: the window keeps the layout it was created with, and Document()
    // writes that one.
    TReceiptEditorWindow::SetDocument(Doc);
    FUnofferedType = Select(ReceiptTypeCO, Doc.ReceiptType);
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        PaymentFormSG->SetCell(3, row, Text(Doc.Payments[row].Currency));
    PrintCustomerIdentifier->setChecked(Doc.PrintCustomerIdentifier);
    CustomerIdentifier->setText(Text(Doc.CustomerIdentifier));
    FUnofferedClose = Select(ReceiptCloseCO, Doc.CloseKind);
}

void TReceiptForm::LoadFromFile(const QString &FileName)
{
    // A local copy of the controls' state for the load to fill; an exception there leaves the
    // controls untouched.
    TReceiptDocument doc = Document();
    const TLoadedReceipt loaded = LoadReceiptDocument(FileName, doc, Context());
    // The link takes over the file's version, but this window's layout does not follow, as only
    // the constructor calls ApplyLayout().
    if (FLink)
        FLink->SetPrinterVersion(loaded.PrinterVersion);
    SetDocument(doc);
    ShowTotal(loaded.TotalText);
    SetDocumentName(FileName);
    // Read back from the controls, so the window's own layout replacing that of the file does not
    // count as an edit.
    FSaved = Document();
}

void TReceiptForm::SaveToFile(const QString &FileName)
{
    const TReceiptDocument doc = Document();
    SaveReceiptDocument(FileName, doc, Context());
    // Set only after the save returned, so a save that throws leaves the editor modified.
    FSaved = doc;
}

void TReceiptForm::SendToPrinter()
{
    if (FLink)
        SendReceipt(*FLink, Document());
}

QByteArray TReceiptForm::Total(TReceiptDocument &Doc, const TReceiptContext &Ctx) const
{
    // The calculation may change Doc, which belongs to the caller; the controls are not touched
    // here. The invoice editor overrides the same function with its own rules.
    return Calculate(Doc, Ctx);
}

void TReceiptForm::BillCancelClick()
{
    if (FLink)
        CancelReceipt(*FLink);
}

bool TReceiptForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ReceiptLinesSG->viewport() && Event->type() == QEvent::MouseButtonPress) {
        // Masking with the three keys ignores other modifiers, such as the keypad's, but requires
        // all three to be held.
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
        const auto *press = static_cast<QMouseEvent *>(Event);
        if ((press->modifiers() & all) == all && ReceiptLinesSG->Cell(0, 1).trimmed().isEmpty()) {
            TReceiptDocument doc = Document();
            FillCharacterSetLines(doc);
            SetDocument(doc);
            // Consumes the press, so the grid does not also move its current cell.
            return true;
        }
    }
    // QMdiSubWindow has an event filter of its own, so whatever is not handled above must still
    // reach it.
    return QMdiSubWindow::eventFilter(Watched, Event);
}

console::TDocumentEditor *CreateReceiptForm(QWidget *Parent, TQX210 *Link)
{
    return new TReceiptForm(Parent, Link);
}
