#pragma once

// The invoice editor: a child window of the console's main window in which the technician composes a whole
// VAT invoice: its item lines, payments, footer lines and end options ("Pozycje faktury"), its start data
// ("Dane faktury", the invoice-start frame's form) and its options (an embedded invoice-options frame). It
// totals the invoice as the receipt editor does, keeps it in ".fv" documents, checks its goods in the
// device's database and sends it: start, options, the e-document identifier, the lines and the end.

#include "FrameDescription.h"
#include "ReceiptEditorWindow.h"

#include <QString>

class QTabWidget;
class TInvoiceOptionsFrame;
class TQX210;
class TStringGrid;

extern QString rstrNewInvoice;
extern QString rstrInvoiceFilter;

// The "Pozycje faktury" page is the receipt editor's document value (Polish layout, on-line sale).
class TInvoiceForm : public TReceiptEditorWindow {
    Q_OBJECT
public:
    // Link is borrowed; the embedded frames never get it.
    TInvoiceForm(QWidget *Parent, TQX210 *Link);

    // The packets of the start and the options as this window would send them now.
    QByteArray BuildInvoiceStart();
    QByteArray BuildInvoiceOptions() const;
    // Edited since creation, the last load or the last save: the items, the start data and the options.
    bool Modified() const override { return Snapshot() != FSaved; }

    int DocumentType() const override { return 3; }
    void LoadFromFile(const QString &FileName) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;

    QTabWidget *MainPageControl;
    TStringGrid *InvoiceItemsGrid;
    TStringGrid *PaymentFormsGrid;
    // "Dane faktury": the invoice-start frame's controls, under their names.
    console::TSpecSendFrame *InvoiceDataFrame;
    TInvoiceOptionsFrame *InvoiceOptionsFrame;

protected:
    QByteArray Total(TReceiptDocument &Doc, const TReceiptContext &Ctx) const override;

private:
    QByteArray Snapshot() const;
    // One copy; false when a packet or a line ended the whole send.
    bool SendCopy(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
    bool SendPacket(const QByteArray &Packet);

    QByteArray FSaved;
};

console::TDocumentEditor *CreateInvoiceForm(QWidget *Parent, TQX210 *Link);
