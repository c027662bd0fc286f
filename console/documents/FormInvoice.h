#pragma once

// The invoice editor: a child window of the console's main window in which the technician composes a whole
// VAT invoice: its item lines, payments, footer lines and end options ("Pozycje faktury"), its start data
// ("Dane faktury", the invoice-start frame's form) and its options (an embedded invoice-options frame). It
// totals the invoice as the receipt editor does, keeps it in ".fv" documents, checks its goods in the
// device's database and sends it: start, options, the e-document identifier, the lines and the end.

#include "DocumentEditor.h"
#include "FrameDescription.h"
#include "ReceiptDocument.h"

#include <QMdiSubWindow>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TInvoiceOptionsFrame;
class TQX210;
class TStringGrid;

extern QString rstrNewInvoice;
extern QString rstrInvoiceFilter;

class TInvoiceForm : public QMdiSubWindow, public console::TDocumentEditor {
    Q_OBJECT
public:
    // Link is borrowed; the embedded frames never get it.
    TInvoiceForm(QWidget *Parent, TQX210 *Link);

    int DocumentType() const override { return 3; }
    QMdiSubWindow *Window() override { return this; }
    void LoadFromFile(const QString &FileName) override;
    QString ChooseFileName(bool AskAlways) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;
    void CheckDatabase() override;

    // The "Pozycje faktury" page as the receipt editor's document value (Polish layout, on-line sale).
    TReceiptDocument Document() const;
    void SetDocument(const TReceiptDocument &Doc);
    // The packets of the start and the options as this window would send them now.
    QByteArray BuildInvoiceStart();
    QByteArray BuildInvoiceOptions() const;
    const QString &DocumentName() const { return FDocumentName; }
    // Edited since creation, the last load or the last save.
    bool Modified() const { return Snapshot() != FSaved; }

    void CalcBtClick();
    void InsertLineBTClick();
    void DeleteLineBTClick();

    QTabWidget *MainPageControl;
    TStringGrid *InvoiceItemsGrid;
    QLineEdit *TotalDiscountED;
    QPushButton *CalcBt;
    QLabel *TotalLB;
    TStringGrid *PaymentFormsGrid;
    QPlainTextEdit *FooterStringsME;
    QCheckBox *SendTransactionID;
    QLineEdit *TransactionID;
    QLineEdit *ParUnitCodeEd;
    QLineEdit *CopiesEd;
    QCheckBox *ShortEndCB;
    QComboBox *EndTypeCO;
    QComboBox *ReceiptCloseCO;
    QPushButton *InsertLineBT;
    QPushButton *DeleteLineBT;
    // "Dane faktury": the invoice-start frame's controls, under their names.
    console::TSpecSendFrame *InvoiceDataFrame;
    TInvoiceOptionsFrame *InvoiceOptionsFrame;

protected:
    // A changed invoice asks whether to save it first; a cancelled question or save dialog keeps the window.
    void closeEvent(QCloseEvent *Event) override;

private:
    void SetDocumentName(const QString &Name);
    TReceiptContext Context() const;
    QByteArray Snapshot() const;
    // One copy; false when a packet or a line ended the whole send.
    bool SendCopy(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
    bool SendPacket(const QByteArray &Packet);

    TQX210 *FLink;
    QString FDocumentName;
    QByteArray FSaved;
};

console::TDocumentEditor *CreateInvoiceForm(QWidget *Parent, TQX210 *Link);
