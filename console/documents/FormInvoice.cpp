/*
 * Edits an invoice on three pages (items, invoice data, options), keeps it in an INI file and
 * sends it to the device. The first page is read through Document(), the other two through their
 * frames' states, and both saving and sending draw on these. SendToPrinter cancels any open
 * transaction once, then SendCopy sends each copy as start, options, optional transaction number,
 * lines and end. Snapshot condenses the edited values into one text, stored in FSaved after
 * creation, loading and saving as the mark of the unchanged document.
 */
#include "FormInvoice.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "EditorSupport.h"
#include "FileChooser.h"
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
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace console;

QString rstrNewInvoice = QStringLiteral("Nowa faktura");
QString rstrInvoiceFilter = QStringLiteral("Pliki faktur (*.fv);;Wszystkie pliki (*.*)");

namespace {

// These names are part of the file format. After a rename, existing files would lack the expected
// keys and the controls would keep the values they had before loading.
const QString ItemsSection = QStringLiteral("InvoiceItems");
const QString DataSection = QStringLiteral("InvoiceData");
const QStringList ItemHeaders{QStringLiteral("Nazwa towaru"), QStringLiteral("Ilość"), QStringLiteral("PTU"),
                              QStringLiteral("Cena"), QStringLiteral("Rabat")};
const QStringList PaymentHeaders{QStringLiteral("Płatność:"), QStringLiteral("Kwota zł"),
                                 QStringLiteral("Nazwa")};

// The values of a frame state that the technician edits, as one text to compare.
void AppendState(QByteArray &Out, const TFrameState &State)
{
    for (auto it = State.Controls.cbegin(); it != State.Controls.cend(); ++it) {
        const TControlState &c = it.value();
        // Seventeen significant digits identify a double exactly, so even the smallest change of
        // date or time alters the text.
        Out += ToBytes(it.key()) + '=' + c.Text + '|' + QByteArrayList(c.Lines).join('\n') + '|' +
               QByteArray::number(c.Index) + QByteArray::number(c.Checked) + '|' +
               QByteArray::number(c.Date, 'g', 17) + '|';
        for (bool check : c.Checks)
            Out += check ? '1' : '0';
        for (const QByteArrayList &row : c.Cells)
            Out += row.join('\t') + '\n';
        // A zero byte closes each control's part, keeping it apart from the next control's key.
        Out += '\0';
    }
}

} // namespace

// The order matters here: cells are filled before their columns are measured, and the options are
// reset before the first snapshot is taken.
TInvoiceForm::TInvoiceForm(QWidget *Parent, TQX210 *Link)
    : TReceiptEditorWindow(Parent, {rstrNewInvoice, rstrInvoiceFilter, QStringLiteral("fv")}, Link)
{
    setObjectName(QStringLiteral("InvoiceForm"));
    // The window deletes itself once a close is accepted, so pointers to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));

    // "Pozycje faktury"
    auto *items = new QWidget(MainPageControl);
    auto *main = new QVBoxLayout(items);
    auto *middle = new QHBoxLayout;
    main->addLayout(middle, 1);
    InvoiceItemsGrid = AddLinesGrid(QStringLiteral("InvoiceItemsGrid"), middle, items);
    auto *side = new QWidget(items);
    TFormBuilder form(side);
    AddDiscountControls(form);
    // "Razem: " stands before the total, both on the button's row.
    auto *totalRow = new QWidget(side);
    auto *totalLayout = new QHBoxLayout(totalRow);
    totalLayout->setContentsMargins(0, 0, 0, 0);
    totalLayout->addWidget(new QLabel(QStringLiteral("Razem: "), totalRow));
    TotalLB = new QLabel(QStringLiteral("0.00 zł"), totalRow);
    TotalLB->setObjectName(QStringLiteral("TotalLB"));
    totalLayout->addWidget(TotalLB, 1);
    form.Layout()->addRow(totalRow);
    PaymentFormsGrid =
        form.Grid(QStringLiteral("PaymentFormsGrid"), 3, TReceiptDocument::PaymentRowCount, 1, 1);
    FPaymentsGrid = PaymentFormsGrid;
    FooterStringsME = form.Memo(QStringLiteral("FooterStringsME"), QStringLiteral("Linie dodatkowe :"));
    AddEndControls(form, QStringLiteral("KID (e-dokument)"), CloseKinds());
    middle->addWidget(side, 2);
    AddLineButtonsTo(main, items);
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
    // Row 0 holds the headers, so row 1 takes the first payment name. The list must have at least
    // PaymentRowCount - 1 names.
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        PaymentFormsGrid->SetCell(0, row, PolishPayments()[row - 1]);
    SizeGridColumns(InvoiceItemsGrid, TReceiptDocument::ColName);
    SizeGridColumns(PaymentFormsGrid, 2);

    SetDocumentName(rstrNewInvoice);
    TranslateControls(this);
    MainPageControl->setCurrentIndex(0);
    InvoiceOptionsFrame->ResetControls();
    // Visibility is part of the frame's state, so the protocol choice is hidden by fetching the
    // state, changing it and setting it back.
    TFrameState options = InvoiceOptionsFrame->State();
    options["Protocol"].Visible = false;
    InvoiceOptionsFrame->SetState(options);
    InvoiceOptionsFrame->Pages()->setCurrentIndex(0);
    // Taken last, because a snapshot from before the reset could differ from the untouched window
    // and make a new invoice look edited.
    FSaved = Snapshot();
}

// A newly added field must also be appended here, or editing it alone would leave the snapshot
// equal to FSaved and the change would go unnoticed.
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
    // The additional info text is fetched from its own frame and added beside the options state,
    // just as BuildInvoiceOptions passes the two separately.
    out += InvoiceOptionsFrame->AdditionalInfoFrame->GetRTFText();
    return out;
}

// The packet is built from a copy of the frame's state, which is then set back, so whatever the
// building changes in it appears in the controls. For that reason this method is not const, and
// SendCopy calls it before BuildInvoiceOptions, which reads the same frame.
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

// Both grids and the single controls share one section, where keys made of object names tell them
// apart. Renaming a control therefore breaks the reading of older files. Values whose keys are
// absent stay as they are in the window.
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
    // Loading and saving use the same key list, so a change to it affects both directions.
    ReadControlsFromIni(ini, DataSection, *InvoiceDataFrame, InvoiceOpenFileKeys());
    InvoiceOptionsFrame->LoadFromIni(ini);
    // The name stays: the next save asks for a file.
    FSaved = Snapshot();
}

void TInvoiceForm::SaveToFile(const QString &FileName)
{
    // The whole file is built in memory and written once: a failed save leaves the old invoice whole.
    SaveInvoiceDocument(FileName, [this](TIniFile &ini) {
        // The writers erase nothing themselves. Without this, entries left from an earlier, longer
        // invoice could survive in the file and come back on the next load.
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
    });
    // Not reached when the save throws, so FSaved keeps its old value and the invoice still counts
    // as changed.
    FSaved = Snapshot();
}

// When Send fails, the status is not asked for and false goes back through SendCopy, which ends
// the whole run.
bool TInvoiceForm::SendPacket(const QByteArray &Packet)
{
    if (!FLink->Send(Packet, 3, 0))
        return false;
    FLink->CheckPrinterStatus();
    return true;
}

// Sends one complete copy. False means it broke off part way, and SendToPrinter then starts no
// further copy.
bool TInvoiceForm::SendCopy(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    // The left side runs first, so the options are neither built nor sent until the start packet
    // has gone out.
    if (!SendPacket(BuildInvoiceStart()) || !SendPacket(BuildInvoiceOptions()))
        return false;
    // A transaction number of 123 goes out as "@e123" and a carriage return, between the options
    // and the first line.
    if (Doc.SendTransactionID && !SendPacket("@e" + Doc.TransactionID + '\r'))
        return false;
    const bool ended = !SendDocumentLines(Doc, [&](int Row) {
        if (IsDepositLine(Doc, Row))
            return; // no command and no status check
        FLink->SendReceiptLine(ReceiptLineOf(Doc, Ctx, Row));
        FLink->CheckPrinterStatus();
    });
    // A copy whose lines were not all handled must not be closed with an end choice.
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
    // Read once before anything is sent, so all copies carry the same lines and amounts. The start
    // and options packets are built from their frames anew for each copy.
    const TReceiptDocument doc = Document();
    const TReceiptContext ctx = Context();
    QElapsedTimer clock;
    clock.start();
    // Has to be a named object: a temporary would end with this statement, while this one lasts
    // until the method returns.
    const TPacketDecimalScope packetDecimal;
    // Done once, ahead of the first copy: old input is dropped and an unfinished transaction
    // cancelled before the invoice start is sent.
    FLink->ClearInput();
    FLink->SendTransactionCancel(-1, {});
    const int copies = DocumentCopyCount(doc.Copies);
    for (int copy = 0; copy < copies; ++copy)
        if (!SendCopy(doc, ctx))
            return;
    // The clock covers the cancel and all copies. Milliseconds are divided by 1000, so 2500
    // becomes 2.5 seconds, shown with two decimals. A run that broke off has already returned and
    // shows no time.
    if (FLink->MeasureReceiptTime)
        ShowPlainMessage(rstrReceiptPrintTime.arg(QString::fromLatin1(FormatMoney(
            TDecimal::FromInt(clock.elapsed()) / TDecimal::FromInt(1000), 2, ctx.DecimalSeparator))));
}

// Doc is passed on as a modifiable reference, so callers must expect the calculation to write into
// it.
QByteArray TInvoiceForm::Total(TReceiptDocument &Doc, const TReceiptContext &Ctx) const
{
    return CalculateInvoice(Doc, Ctx);
}

// The factory registered for document kind 3. The returned editor is valid only until its window
// closes, since the window then deletes itself.
console::TDocumentEditor *CreateInvoiceForm(QWidget *Parent, TQX210 *Link)
{
    return new TInvoiceForm(Parent, Link);
}
