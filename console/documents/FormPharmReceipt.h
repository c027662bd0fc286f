#pragma once

// The pharmacy receipt editor: a child window of the console's main window in which the technician types
// the drug lines (with prescription and the patient's fee), footer lines, the amount paid, the cashier and
// the copy count, totals the fees, saves the receipt to an ".apt" document, loads it back, checks its drugs
// in the device's database and sends it as one batch. The controls only hold the document
// (PharmReceiptDocument.h); every total and packet comes from it.

#include "DocumentEditor.h"
#include "EditorSupport.h"
#include "PharmReceiptDocument.h"

#include <QMdiSubWindow>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQX210;
class TStringGrid;

extern QString rstrNewPharmReceipt;
extern QString rstrPharmReceiptFilter;

class TPharmReceiptForm : public TDocumentEditorWindow {
    Q_OBJECT
public:
    // Link is borrowed.
    TPharmReceiptForm(QWidget *Parent, TQX210 *Link);

    int DocumentType() const override { return 2; }
    void LoadFromFile(const QString &FileName) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;
    void CheckDatabase() override;

    // The document the controls hold, and the controls set from one.
    TPharmReceiptDocument Document() const;
    void SetDocument(const TPharmReceiptDocument &Doc);
    bool Modified() const override { return !(Document() == FSaved); }

    // The totals of the document the controls hold, with the locale's separator.
    Money FeesTotal() const;
    Money GroupTotal() const;
    Money PaidAmount() const;

    void CalcBtClick();
    void InsertLineBTClick();
    void DeleteLineBTClick();
    void ReceiptCancelClick();

    QComboBox *ReceiptTypeCO;
    TStringGrid *ReceiptLinesSG;
    QLineEdit *ParUnitCodeEd;
    QLineEdit *CopiesEd;
    QLineEdit *CashED;
    QPushButton *CalcBt;
    QPlainTextEdit *FooterStringsME;
    QPushButton *InsertLineBT;
    QPushButton *DeleteLineBT;
    QAction *ReceiptCancel;

private:
    char Separator() const;

    TQX210 *FLink;
    TPharmReceiptDocument FSaved;
};

console::TDocumentEditor *CreatePharmReceiptForm(QWidget *Parent, TQX210 *Link);
