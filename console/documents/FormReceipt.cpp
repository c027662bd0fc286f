#include "FormReceipt.h"

#include "ConsoleControls.h"
#include "DQX210.h"
#include "EditorSupport.h"
#include "ReceiptFile.h"
#include "ReceiptSender.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

QString rstrNewReceipt = QStringLiteral("Nowy paragon");
QString rstrReceiptFilter = QStringLiteral("Pliki paragonów (*.par);;Wszystkie pliki (*.*)");

namespace {

const QStringList ReceiptTypes{QStringLiteral("Sprzedaż On-Line"), QStringLiteral("Sprzedaż Off-Line"),
                               QStringLiteral("Zwrot On-Line"), QStringLiteral("Zwrot Off-Line")};
const QStringList EndTypes{QStringLiteral("Zakończenie normalne"), QStringLiteral("Zakończenie bez odcięcia"),
                           QStringLiteral("Wejście w specjalny tryb blokowy")};
const QStringList CloseKinds{QStringLiteral("Akceptacja bez form płatności"),
                             QStringLiteral("Akceptacja z formami płatności (1)"),
                             QStringLiteral("Akceptacja z formami płatności (2)")};
const QStringList LineHeaders{QStringLiteral("Nazwa Towaru"), QStringLiteral("Ilość"), QStringLiteral("PTU"),
                              QStringLiteral("Cena"), QStringLiteral("Rabat")};
const QStringList PaymentHeaders{QStringLiteral("Płatność:"), QStringLiteral("Kwota zł"),
                                 QStringLiteral("Nazwa"), QStringLiteral("Waluta")};
const QStringList PolishPayments{QStringLiteral("Gotówką"),        QStringLiteral("Kartą"),
                                 QStringLiteral("Czekiem"),        QStringLiteral("Bonem"),
                                 QStringLiteral("W innej formie"), QStringLiteral("Kredytem")};
const QStringList MacedonianPayments{QStringLiteral("Gotówką"), QStringLiteral("Kartą"),
                                     QStringLiteral("Czekiem"), QStringLiteral("Bonem"),
                                     QStringLiteral("Gotówką w innej walucie")};
const QString Currency = QStringLiteral(" zł");

void SetItems(QComboBox *Combo, const QStringList &Items)
{
    Combo->clear();
    Combo->addItems(Items);
    Combo->setCurrentIndex(0);
}

// Tall enough for every row it shows.
void FitRows(TStringGrid *Grid)
{
    int height = 2 * Grid->frameWidth();
    for (int row = 0; row < Grid->RowCount(); ++row)
        if (!Grid->isRowHidden(row))
            height += Grid->rowHeight(row);
    Grid->setFixedHeight(height);
}

int IndexOf(const QComboBox *Combo)
{
    return std::max(0, Combo->currentIndex());
}

// The chosen index, or the unoffered one while nothing is chosen.
int IndexOf(const QComboBox *Combo, int Unoffered)
{
    return Combo->currentIndex() < 0 && Unoffered >= 0 ? Unoffered : IndexOf(Combo);
}

// Selects Index where the combo offers it; otherwise selects nothing and returns Index to keep.
int Select(QComboBox *Combo, int Index)
{
    const bool offered = Index >= 0 && Index < Combo->count();
    Combo->setCurrentIndex(offered ? Index : -1);
    return offered ? -1 : Index;
}

} // namespace

TReceiptForm::TReceiptForm(QWidget *Parent, TQX210 *Link) : TDocumentEditorWindow(Parent), FLink(Link)
{
    setObjectName(QStringLiteral("ReceiptForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget(this);
    auto *main = new QVBoxLayout(content);

    auto *top = new QWidget(content);
    TFormBuilder topForm(top);
    ReceiptTypeCO = topForm.Combo(QStringLiteral("ReceiptTypeCO"), {}, {});
    main->addWidget(top);

    auto *middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    ReceiptLinesSG = new TStringGrid(TReceiptDocument::ColCount, TReceiptDocument::RowCount, 0, 1, content);
    ReceiptLinesSG->setObjectName(QStringLiteral("ReceiptLinesSG"));
    ReceiptLinesSG->viewport()->installEventFilter(this);
    ReceiptLinesSG->setContextMenuPolicy(Qt::ActionsContextMenu);
    BillCancel = new QAction(QStringLiteral("Anuluj paragon"), ReceiptLinesSG);
    BillCancel->setObjectName(QStringLiteral("BillCancel"));
    ReceiptLinesSG->addAction(BillCancel);
    middle->addWidget(ReceiptLinesSG, 3);

    auto *side = new QWidget(content);
    TFormBuilder form(side);
    TotalDiscountED = form.Edit(QStringLiteral("TotalDiscountED"), QStringLiteral("Rabat (do calości) %"),
                                QStringLiteral("0"));
    CalcBt = form.Button(QStringLiteral("CalcBt"), QStringLiteral("Podlicz"));
    TotalLB = form.Label(QStringLiteral("TotalLB"), QStringLiteral("0,00 zl"));
    PaymentFormSG = form.Grid(QStringLiteral("PaymentFormSG"), 4, TReceiptDocument::PaymentRowCount, 1, 1);
    FooterStringsME = form.Memo(QStringLiteral("FooterStringsME"), QStringLiteral("Linie dodatkowe :"));
    PrintCustomerIdentifier =
        form.CheckBox(QStringLiteral("PrintCustomerIdentifier"), QStringLiteral("NIP nabywcy"));
    CustomerIdentifier = form.Edit(QStringLiteral("CustomerIdentifier"), {}, QStringLiteral("123-456-78-90"));
    SendTransactionID = form.CheckBox(QStringLiteral("SendTransactionID"), QStringLiteral("KID (e-paragon)"));
    TransactionID = form.Edit(QStringLiteral("TransactionID"), {}, QStringLiteral("882231900000038"));
    ParUnitCodeEd =
        form.Edit(QStringLiteral("ParUnitCodeEd"), QStringLiteral("Kasjer"), QStringLiteral("00A"));
    CopiesEd = form.Edit(QStringLiteral("CopiesEd"), QStringLiteral("Ilość kopii"), QStringLiteral("1"));
    CopiesEd->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), CopiesEd));
    ShortEndCB = form.CheckBox(QStringLiteral("ShortEndCB"), QStringLiteral("Podsumowanie skrócone"), true);
    EndTypeCO = form.Combo(QStringLiteral("EndTypeCO"), {}, EndTypes);
    ReceiptCloseCO = form.Combo(QStringLiteral("ReceiptCloseCO"), {}, {});
    middle->addWidget(side, 2);

    const TLineButtons lineButtons = AddLineButtons(main, content);
    InsertLineBT = lineButtons.Insert;
    DeleteLineBT = lineButtons.Delete;
    setWidget(content);

    connect(CalcBt, &QPushButton::clicked, this, &TReceiptForm::CalcBtClick);
    connect(InsertLineBT, &QPushButton::clicked, this, &TReceiptForm::InsertLineBTClick);
    connect(DeleteLineBT, &QPushButton::clicked, this, &TReceiptForm::DeleteLineBTClick);
    connect(BillCancel, &QAction::triggered, this, &TReceiptForm::BillCancelClick);

    SetDocumentName(rstrNewReceipt);
    ApplyLayout(FLink ? FLink->PrinterVersion : 0);
    TranslateControls(this);
    FSaved = Document();
}

void TReceiptForm::ApplyLayout(int Version)
{
    FLayout = Version == 1 ? 1 : 0;
    FCodePage = CodePageOfLayout(FLayout);
    const bool macedonian = FLayout == 1;
    SetItems(ReceiptTypeCO, macedonian ? ReceiptTypes : ReceiptTypes.mid(0, 2));
    SetItems(ReceiptCloseCO, macedonian ? CloseKinds.mid(0, 2) : CloseKinds);
    for (int col = 0; col < LineHeaders.size(); ++col)
        ReceiptLinesSG->SetCell(col, 0, LineHeaders[col]);
    for (int col = 0; col < PaymentHeaders.size(); ++col)
        PaymentFormSG->SetCell(col, 0, PaymentHeaders[col]);
    const QStringList &rows = macedonian ? MacedonianPayments : PolishPayments;
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        PaymentFormSG->SetCell(0, row, rows.value(row - 1));
    // The grid keeps every row and column of both layouts, so a document of the other version keeps its
    // values; the layout shows its own.
    PaymentFormSG->setColumnHidden(3, !macedonian);
    PaymentFormSG->setRowHidden(6, macedonian);
    SizeGridColumns(ReceiptLinesSG, TReceiptDocument::ColName);
    SizeGridColumns(PaymentFormSG, 2);
    FitRows(PaymentFormSG);
}

TReceiptContext TReceiptForm::Context() const
{
    if (FLink)
        return ReceiptContextOf(*FLink);
    TReceiptContext ctx;
    ctx.DecimalSeparator = LocalDecimalSeparator().toLatin1();
    return ctx;
}

TReceiptDocument TReceiptForm::Document() const
{
    TReceiptDocument doc;
    doc.Layout = FLayout;
    doc.ReceiptType = IndexOf(ReceiptTypeCO, FUnofferedType);
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            doc.Cells[row][col] = Bytes(ReceiptLinesSG->Cell(col, row));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        doc.Payments[row] = {Bytes(PaymentFormSG->Cell(1, row)), Bytes(PaymentFormSG->Cell(2, row)),
                             Bytes(PaymentFormSG->Cell(3, row))};
    for (const QString &line : MemoLines(FooterStringsME))
        doc.FooterLines << Bytes(line);
    doc.TotalDiscount = Bytes(TotalDiscountED->text());
    doc.PrintCustomerIdentifier = PrintCustomerIdentifier->isChecked();
    doc.CustomerIdentifier = Bytes(CustomerIdentifier->text());
    doc.SendTransactionID = SendTransactionID->isChecked();
    doc.TransactionID = Bytes(TransactionID->text());
    doc.Cashier = Bytes(ParUnitCodeEd->text());
    doc.Copies = Bytes(CopiesEd->text());
    doc.ShortEnd = ShortEndCB->isChecked();
    doc.EndType = IndexOf(EndTypeCO);
    doc.CloseKind = IndexOf(ReceiptCloseCO, FUnofferedClose);
    return doc;
}

void TReceiptForm::SetDocument(const TReceiptDocument &Doc)
{
    FUnofferedType = Select(ReceiptTypeCO, Doc.ReceiptType);
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            ReceiptLinesSG->SetCell(col, row, Text(Doc.Cells[row][col]));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row) {
        PaymentFormSG->SetCell(1, row, Text(Doc.Payments[row].Amount));
        PaymentFormSG->SetCell(2, row, Text(Doc.Payments[row].Name));
        PaymentFormSG->SetCell(3, row, Text(Doc.Payments[row].Currency));
    }
    QStringList footer;
    for (const QByteArray &line : Doc.FooterLines)
        footer << Text(line);
    FooterStringsME->setPlainText(footer.join(QLatin1Char('\n')));
    TotalDiscountED->setText(Text(Doc.TotalDiscount));
    PrintCustomerIdentifier->setChecked(Doc.PrintCustomerIdentifier);
    CustomerIdentifier->setText(Text(Doc.CustomerIdentifier));
    SendTransactionID->setChecked(Doc.SendTransactionID);
    TransactionID->setText(Text(Doc.TransactionID));
    ParUnitCodeEd->setText(Text(Doc.Cashier));
    CopiesEd->setText(Text(Doc.Copies));
    ShortEndCB->setChecked(Doc.ShortEnd);
    Select(EndTypeCO, Doc.EndType);
    FUnofferedClose = Select(ReceiptCloseCO, Doc.CloseKind);
}

void TReceiptForm::LoadFromFile(const QString &FileName)
{
    TReceiptDocument doc = Document();
    const TLoadedReceipt loaded = LoadReceiptDocument(FileName, doc, Context());
    if (FLink)
        FLink->SetPrinterVersion(loaded.PrinterVersion);
    SetDocument(doc);
    TotalLB->setText(Text(loaded.TotalText) + Currency);
    SetDocumentName(FileName);
    FSaved = Document();
}

QString TReceiptForm::ChooseFileName(bool AskAlways)
{
    return ChooseNamedFile(rstrNewReceipt, rstrReceiptFilter, QStringLiteral("par"), AskAlways);
}

void TReceiptForm::SaveToFile(const QString &FileName)
{
    const TReceiptDocument doc = Document();
    SaveReceiptDocument(FileName, doc, Context());
    FSaved = doc;
}

void TReceiptForm::SendToPrinter()
{
    if (FLink)
        SendReceipt(*FLink, Document());
}

void TReceiptForm::CheckDatabase()
{
    if (FLink)
        CheckReceiptDatabase(*FLink, Document());
}

void TReceiptForm::CalcBtClick()
{
    TReceiptDocument doc = Document();
    const QByteArray total = Calculate(doc, Context());
    SetDocument(doc);
    TotalLB->setText(Text(total) + Currency);
}

void TReceiptForm::InsertLineBTClick()
{
    TReceiptDocument doc = Document();
    const int row = std::max(1, ReceiptLinesSG->currentRow());
    InsertLine(doc, row);
    SetDocument(doc);
    ReceiptLinesSG->setFocus();
}

void TReceiptForm::DeleteLineBTClick()
{
    TReceiptDocument doc = Document();
    DeleteLine(doc, std::max(1, ReceiptLinesSG->currentRow()));
    SetDocument(doc);
}

void TReceiptForm::BillCancelClick()
{
    if (FLink)
        CancelReceipt(*FLink);
}

bool TReceiptForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ReceiptLinesSG->viewport() && Event->type() == QEvent::MouseButtonPress) {
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
        const auto *press = static_cast<QMouseEvent *>(Event);
        if ((press->modifiers() & all) == all && ReceiptLinesSG->Cell(0, 1).trimmed().isEmpty()) {
            TReceiptDocument doc = Document();
            FillCharacterSetLines(doc);
            SetDocument(doc);
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(Watched, Event);
}

console::TDocumentEditor *CreateReceiptForm(QWidget *Parent, TQX210 *Link)
{
    return new TReceiptForm(Parent, Link);
}
