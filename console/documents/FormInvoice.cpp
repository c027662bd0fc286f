#include "FormInvoice.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "EditorSupport.h"
#include "FileChooser.h"
#include "FormReceipt.h"
#include "FrameBasic.Settings.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"
#include "FrameSend.h"
#include "InvoiceDocument.h"
#include "MessageBoxes.h"
#include "ReceiptSender.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace console;

QString rstrNewInvoice = QStringLiteral("Nowa faktura");
QString rstrInvoiceFilter = QStringLiteral("Pliki faktur (*.fv);;Wszystkie pliki (*.*)");

namespace {

const QString ItemsSection = QStringLiteral("InvoiceItems");
const QString DataSection = QStringLiteral("InvoiceData");
const QStringList EndTypes{QStringLiteral("Zakończenie normalne"), QStringLiteral("Zakończenie bez odcięcia"),
                           QStringLiteral("Wejście w specjalny tryb blokowy")};
const QStringList CloseKinds{QStringLiteral("Akceptacja bez form płatności"),
                             QStringLiteral("Akceptacja z formami płatności (1)"),
                             QStringLiteral("Akceptacja z formami płatności (2)")};
const QStringList ItemHeaders{QStringLiteral("Nazwa towaru"), QStringLiteral("Ilość"), QStringLiteral("PTU"),
                              QStringLiteral("Cena"), QStringLiteral("Rabat")};
const QStringList PaymentHeaders{QStringLiteral("Płatność:"), QStringLiteral("Kwota zł"),
                                 QStringLiteral("Nazwa")};
const QStringList PaymentRows{QStringLiteral("Gotówką"),        QStringLiteral("Kartą"),
                              QStringLiteral("Czekiem"),        QStringLiteral("Bonem"),
                              QStringLiteral("W innej formie"), QStringLiteral("Kredytem")};
const QString Currency = QStringLiteral(" zł");

// The values of a frame state that the technician edits, as one text to compare.
void AppendState(QByteArray &Out, const TFrameState &State)
{
    for (auto it = State.Controls.cbegin(); it != State.Controls.cend(); ++it) {
        const TControlState &c = it.value();
        Out += ToBytes(it.key()) + '=' + c.Text + '|' + QByteArrayList(c.Lines).join('\n') + '|' +
               QByteArray::number(c.Index) + QByteArray::number(c.Checked) + '|' +
               QByteArray::number(c.Date, 'g', 17) + '|';
        for (bool check : c.Checks)
            Out += check ? '1' : '0';
        for (const QByteArrayList &row : c.Cells)
            Out += row.join('\t') + '\n';
        Out += '\0';
    }
}

} // namespace

TInvoiceForm::TInvoiceForm(QWidget *Parent, TQX210 *Link) : QMdiSubWindow(Parent), FLink(Link)
{
    setObjectName(QStringLiteral("InvoiceForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));

    // "Pozycje faktury"
    auto *items = new QWidget(MainPageControl);
    auto *main = new QVBoxLayout(items);
    auto *middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    InvoiceItemsGrid = new TStringGrid(TReceiptDocument::ColCount, TReceiptDocument::RowCount, 0, 1, items);
    InvoiceItemsGrid->setObjectName(QStringLiteral("InvoiceItemsGrid"));
    middle->addWidget(InvoiceItemsGrid, 3);
    auto *side = new QWidget(items);
    TFormBuilder form(side);
    TotalDiscountED = form.Edit(QStringLiteral("TotalDiscountED"), QStringLiteral("Rabat (do calości) %"),
                                QStringLiteral("0"));
    CalcBt = form.Button(QStringLiteral("CalcBt"), QStringLiteral("Podlicz"));
    // "Razem: " stands before the total, both on the button's row.
    auto *totalRow = new QWidget(side);
    auto *totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(new QLabel(QStringLiteral("Razem: "), totalRow));
    TotalLB = new QLabel(QStringLiteral("0,00 zl"), totalRow);
    TotalLB->setObjectName(QStringLiteral("TotalLB"));
    totalLayout->addWidget(TotalLB, 1);
    form.Layout()->addRow(totalRow);
    PaymentFormsGrid =
        form.Grid(QStringLiteral("PaymentFormsGrid"), 3, TReceiptDocument::PaymentRowCount, 1, 1);
    FooterStringsME = form.Memo(QStringLiteral("FooterStringsME"), QStringLiteral("Linie dodatkowe :"));
    SendTransactionID =
        form.CheckBox(QStringLiteral("SendTransactionID"), QStringLiteral("KID (e-dokument)"));
    TransactionID = form.Edit(QStringLiteral("TransactionID"), {}, QStringLiteral("882231900000038"));
    ParUnitCodeEd =
        form.Edit(QStringLiteral("ParUnitCodeEd"), QStringLiteral("Kasjer"), QStringLiteral("00A"));
    CopiesEd = form.Edit(QStringLiteral("CopiesEd"), QStringLiteral("Ilość kopii"), QStringLiteral("1"));
    CopiesEd->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), CopiesEd));
    ShortEndCB = form.CheckBox(QStringLiteral("ShortEndCB"), QStringLiteral("Podsumowanie skrócone"), true);
    EndTypeCO = form.Combo(QStringLiteral("EndTypeCO"), {}, EndTypes);
    ReceiptCloseCO = form.Combo(QStringLiteral("ReceiptCloseCO"), {}, CloseKinds);
    middle->addWidget(side, 2);
    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    InsertLineBT = new QPushButton(QStringLiteral("Wstaw linię"), items);
    InsertLineBT->setObjectName(QStringLiteral("InsertLineBT"));
    DeleteLineBT = new QPushButton(QStringLiteral("Usun linię"), items);
    DeleteLineBT->setObjectName(QStringLiteral("DeleteLineBT"));
    bottom->addWidget(InsertLineBT);
    bottom->addWidget(DeleteLineBT);
    bottom->addStretch(1);
    MainPageControl->addTab(items, QStringLiteral("Pozycje faktury"));

    // "Dane faktury": the invoice-start frame's form without its title, send and file buttons.
    InvoiceDataFrame = new TSpecSendFrame(InvoiceDataSpec(), MainPageControl);
    InvoiceDataFrame->setObjectName(QStringLiteral("InvoiceDataFrame"));
    InvoiceDataFrame->Title->hide();
    InvoiceDataFrame->ButtonSend->hide();
    MainPageControl->addTab(InvoiceDataFrame, QStringLiteral("Dane faktury"));

    // "Opcje faktury": reset, with its title and protocol choice hidden; its own buttons have no link.
    InvoiceOptionsFrame = new TInvoiceOptionsFrame(MainPageControl);
    InvoiceOptionsFrame->setObjectName(QStringLiteral("InvoiceOptionsFrame"));
    InvoiceOptionsFrame->Title->hide();
    MainPageControl->addTab(InvoiceOptionsFrame, QStringLiteral("Opcje faktury"));
    setWidget(MainPageControl);

    for (int col = 0; col < ItemHeaders.size(); ++col)
        InvoiceItemsGrid->SetCell(col, 0, ItemHeaders[col]);
    for (int col = 0; col < PaymentHeaders.size(); ++col)
        PaymentFormsGrid->SetCell(col, 0, PaymentHeaders[col]);
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        PaymentFormsGrid->SetCell(0, row, PaymentRows[row - 1]);
    SizeGridColumns(InvoiceItemsGrid, TReceiptDocument::ColName);
    SizeGridColumns(PaymentFormsGrid, 2);

    connect(CalcBt, &QPushButton::clicked, this, &TInvoiceForm::CalcBtClick);
    connect(InsertLineBT, &QPushButton::clicked, this, &TInvoiceForm::InsertLineBTClick);
    connect(DeleteLineBT, &QPushButton::clicked, this, &TInvoiceForm::DeleteLineBTClick);

    SetDocumentName(rstrNewInvoice);
    TranslateControls(this);
    MainPageControl->setCurrentIndex(0);
    InvoiceOptionsFrame->ResetControls();
    TFrameState options = InvoiceOptionsFrame->State();
    options["Protocol"].Visible = false;
    InvoiceOptionsFrame->SetState(options);
    InvoiceOptionsFrame->Pages()->setCurrentIndex(0);
    FSaved = Snapshot();
}

TReceiptContext TInvoiceForm::Context() const
{
    if (FLink)
        return ReceiptContextOf(*FLink);
    TReceiptContext ctx;
    ctx.DecimalSeparator = LocalDecimalSeparator().toLatin1();
    return ctx;
}

TReceiptDocument TInvoiceForm::Document() const
{
    TReceiptDocument doc;
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            doc.Cells[row][col] = ToBytes(InvoiceItemsGrid->Cell(col, row));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        doc.Payments[row] = {
            ToBytes(PaymentFormsGrid->Cell(1, row)), ToBytes(PaymentFormsGrid->Cell(2, row)), {}};
    const QString footer = FooterStringsME->toPlainText();
    if (!footer.isEmpty()) {
        QStringList lines = footer.split(QLatin1Char('\n'));
        if (lines.back().isEmpty())
            lines.removeLast();
        for (const QString &line : lines)
            doc.FooterLines << ToBytes(line);
    }
    doc.TotalDiscount = ToBytes(TotalDiscountED->text());
    doc.SendTransactionID = SendTransactionID->isChecked();
    doc.TransactionID = ToBytes(TransactionID->text());
    doc.Cashier = ToBytes(ParUnitCodeEd->text());
    doc.Copies = ToBytes(CopiesEd->text());
    doc.ShortEnd = ShortEndCB->isChecked();
    doc.EndType = std::max(0, EndTypeCO->currentIndex());
    doc.CloseKind = std::max(0, ReceiptCloseCO->currentIndex());
    return doc;
}

void TInvoiceForm::SetDocument(const TReceiptDocument &Doc)
{
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            InvoiceItemsGrid->SetCell(col, row, FromBytes(Doc.Cells[row][col]));
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row) {
        PaymentFormsGrid->SetCell(1, row, FromBytes(Doc.Payments[row].Amount));
        PaymentFormsGrid->SetCell(2, row, FromBytes(Doc.Payments[row].Name));
    }
    QStringList footer;
    for (const QByteArray &line : Doc.FooterLines)
        footer << FromBytes(line);
    FooterStringsME->setPlainText(footer.join(QLatin1Char('\n')));
    TotalDiscountED->setText(FromBytes(Doc.TotalDiscount));
    SendTransactionID->setChecked(Doc.SendTransactionID);
    TransactionID->setText(FromBytes(Doc.TransactionID));
    ParUnitCodeEd->setText(FromBytes(Doc.Cashier));
    CopiesEd->setText(FromBytes(Doc.Copies));
    ShortEndCB->setChecked(Doc.ShortEnd);
    EndTypeCO->setCurrentIndex(Doc.EndType);
    ReceiptCloseCO->setCurrentIndex(Doc.CloseKind);
}

QByteArray TInvoiceForm::Snapshot() const
{
    QByteArray out;
    const TReceiptDocument doc = Document();
    for (const TReceiptDocument::TRow &row : doc.Cells)
        for (const QByteArray &cell : row)
            out += cell + '\t';
    for (const TReceiptPayment &payment : doc.Payments)
        out += payment.Amount + '\t' + payment.Name + '\t';
    out += doc.FooterLines.join('\n') + '\0' + doc.TotalDiscount + '\0' + doc.TransactionID + '\0' +
           doc.Cashier + '\0' + doc.Copies + '\0' + QByteArray::number(doc.SendTransactionID) +
           QByteArray::number(doc.ShortEnd) + QByteArray::number(doc.EndType) +
           QByteArray::number(doc.CloseKind);
    AppendState(out, InvoiceDataFrame->State());
    AppendState(out, InvoiceOptionsFrame->State());
    out += InvoiceOptionsFrame->AdditionalInfoFrame->GetRTFText();
    return out;
}

QByteArray TInvoiceForm::BuildInvoiceStart()
{
    TFrameState data = InvoiceDataFrame->State();
    const QByteArray packet = InvoiceStartPacket(data, InvoiceBuildContext(FLink));
    InvoiceDataFrame->SetState(data);
    return packet;
}

QByteArray TInvoiceForm::BuildInvoiceOptions() const
{
    return InvoiceOptionsPacketOf(InvoiceDataFrame->State(), InvoiceOptionsFrame->State(),
                                  InvoiceOptionsFrame->AdditionalInfoFrame->GetRTFText(),
                                  InvoiceBuildContext(FLink));
}

void TInvoiceForm::SetDocumentName(const QString &Name)
{
    FDocumentName = Name;
    setWindowTitle(QFileInfo(Name).fileName());
}

void TInvoiceForm::LoadFromFile(const QString &FileName)
{
    TIniFile ini(FileName);
    ReadGridFromIni(ini, ItemsSection, InvoiceItemsGrid);
    ReadTextFromIni(ini, ItemsSection, TotalDiscountED);
    ReadGridFromIni(ini, ItemsSection, PaymentFormsGrid);
    ReadMemoFromIni(ini, ItemsSection, FooterStringsME);
    ReadCheckBoxFromIni(ini, ItemsSection, SendTransactionID);
    for (QLineEdit *edit : {TransactionID, ParUnitCodeEd, CopiesEd})
        ReadTextFromIni(ini, ItemsSection, edit);
    ReadCheckBoxFromIni(ini, ItemsSection, ShortEndCB);
    ReadComboFromIni(ini, ItemsSection, EndTypeCO);
    ReadComboFromIni(ini, ItemsSection, ReceiptCloseCO);
    ReadControlsFromIni(ini, DataSection, *InvoiceDataFrame, InvoiceOpenFileKeys());
    InvoiceOptionsFrame->LoadFromIni(ini);
    // The name stays: the next save asks for a file.
    FSaved = Snapshot();
}

QString TInvoiceForm::ChooseFileName(bool AskAlways)
{
    const QString chosen = ChooseDocumentFileName(FDocumentName, rstrNewInvoice, rstrInvoiceFilter,
                                                  QStringLiteral("fv"), AskAlways);
    if (chosen.isEmpty())
        return {};
    SetDocumentName(chosen);
    return chosen;
}

void TInvoiceForm::SaveToFile(const QString &FileName)
{
    TIniFile ini(FileName);
    ini.EraseSection(ItemsSection);
    WriteGridToIni(ini, ItemsSection, InvoiceItemsGrid);
    WriteTextToIni(ini, ItemsSection, TotalDiscountED);
    WriteGridToIni(ini, ItemsSection, PaymentFormsGrid);
    WriteMemoToIni(ini, ItemsSection, FooterStringsME);
    WriteCheckBoxToIni(ini, ItemsSection, SendTransactionID);
    for (const QLineEdit *edit : {TransactionID, ParUnitCodeEd, CopiesEd})
        WriteTextToIni(ini, ItemsSection, edit);
    WriteCheckBoxToIni(ini, ItemsSection, ShortEndCB);
    WriteComboToIni(ini, ItemsSection, EndTypeCO);
    WriteComboToIni(ini, ItemsSection, ReceiptCloseCO);
    ini.EraseSection(DataSection);
    WriteControlsToIni(ini, DataSection, *InvoiceDataFrame, InvoiceOpenFileKeys());
    InvoiceOptionsFrame->SaveToIni(ini);
    FSaved = Snapshot();
}

bool TInvoiceForm::SendPacket(const QByteArray &Packet)
{
    if (!FLink->Send(Packet, 3, 0))
        return false;
    FLink->CheckPrinterStatus();
    return true;
}

bool TInvoiceForm::SendCopy(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    if (!SendPacket(BuildInvoiceStart()) || !SendPacket(BuildInvoiceOptions()))
        return false;
    if (Doc.SendTransactionID && !SendPacket("@e" + Doc.TransactionID + '\r'))
        return false;
    const bool ended = !SendDocumentLines(Doc, [&](int Row) {
        if (IsDepositLine(Doc, Row))
            return; // no command and no status check
        FLink->SendReceiptLine(ReceiptLineOf(Doc, Ctx, Row));
        FLink->CheckPrinterStatus();
    });
    if (ended)
        return false;
    SendEndChoice(*FLink, *ChooseInvoiceEnd(Doc, Ctx));
    FLink->CheckPrinterStatus();
    return true;
}

void TInvoiceForm::SendToPrinter()
{
    if (!FLink)
        return;
    TBusyGuard guard;
    if (!guard)
        return;
    const TReceiptDocument doc = Document();
    const TReceiptContext ctx = Context();
    QElapsedTimer clock;
    clock.start();
    const TPacketDecimalScope packetDecimal;
    FLink->ClearInput();
    FLink->SendTransactionCancel(-1, {});
    const int copies = DocumentCopyCount(doc.Copies);
    for (int copy = 0; copy < copies; ++copy)
        if (!SendCopy(doc, ctx))
            return;
    if (FLink->MeasureReceiptTime)
        ShowPlainMessage(rstrReceiptPrintTime.arg(QString::fromLatin1(FormatMoney(
            TDecimal::FromInt(clock.elapsed()) / TDecimal::FromInt(1000), 2, ctx.DecimalSeparator))));
}

void TInvoiceForm::CheckDatabase()
{
    if (FLink)
        CheckReceiptDatabase(*FLink, Document());
}

void TInvoiceForm::CalcBtClick()
{
    TReceiptDocument doc = Document();
    const QByteArray total = CalculateInvoice(doc, Context());
    SetDocument(doc);
    TotalLB->setText(FromBytes(total) + Currency);
}

void TInvoiceForm::InsertLineBTClick()
{
    TReceiptDocument doc = Document();
    InsertLine(doc, std::max(1, InvoiceItemsGrid->currentRow()));
    SetDocument(doc);
    InvoiceItemsGrid->setFocus();
}

void TInvoiceForm::DeleteLineBTClick()
{
    TReceiptDocument doc = Document();
    DeleteLine(doc, std::max(1, InvoiceItemsGrid->currentRow()));
    SetDocument(doc);
}

void TInvoiceForm::closeEvent(QCloseEvent *Event)
{
    if (!ConfirmEditorClose(*this, Modified())) {
        Event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(Event);
}

console::TDocumentEditor *CreateInvoiceForm(QWidget *Parent, TQX210 *Link)
{
    return new TInvoiceForm(Parent, Link);
}
