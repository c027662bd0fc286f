#pragma once

// The receipt editor: a child window of the console's main window in which the technician types the lines,
// deposits, payments, total discount, footer lines and end options of one receipt, totals it, saves it to a
// ".par" document, loads it back, checks its goods in the device's database and sends it. The controls only
// hold the document (ReceiptDocument.h); every total and packet comes from it.

#include "DocumentCodePage.h"
#include "DocumentEditor.h"
#include "EditorSupport.h"
#include "ReceiptDocument.h"

#include <QMdiSubWindow>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQX210;
class TStringGrid;

extern QString rstrNewReceipt;
extern QString rstrReceiptFilter;

class TReceiptForm : public TDocumentEditorWindow {
    Q_OBJECT
public:
    // Laid out for the link's device version at creation; Link is borrowed.
    TReceiptForm(QWidget *Parent, TQX210 *Link);

    int DocumentType() const override { return 1; }
    void LoadFromFile(const QString &FileName) override;
    QString ChooseFileName(bool AskAlways) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;
    void CheckDatabase() override;

    // The document the controls hold, and the controls set from one.
    TReceiptDocument Document() const;
    void SetDocument(const TReceiptDocument &Doc);
    bool Modified() const override { return !(Document() == FSaved); }
    int Layout() const { return FLayout; }

    void CalcBtClick();
    void InsertLineBTClick();
    void DeleteLineBTClick();
    void BillCancelClick();

    QComboBox *ReceiptTypeCO;
    TStringGrid *ReceiptLinesSG;
    QLineEdit *TotalDiscountED;
    QPushButton *CalcBt;
    QLabel *TotalLB;
    TStringGrid *PaymentFormSG;
    QPlainTextEdit *FooterStringsME;
    QCheckBox *PrintCustomerIdentifier;
    QLineEdit *CustomerIdentifier;
    QCheckBox *SendTransactionID;
    QLineEdit *TransactionID;
    QLineEdit *ParUnitCodeEd;
    QLineEdit *CopiesEd;
    QCheckBox *ShortEndCB;
    QComboBox *EndTypeCO;
    QComboBox *ReceiptCloseCO;
    QPushButton *InsertLineBT;
    QPushButton *DeleteLineBT;
    QAction *BillCancel;

protected:
    // Shift, Alt and Ctrl held on a press over an empty grid fill it with the character-set test lines.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ApplyLayout(int Version);
    TReceiptContext Context() const;
    QString Text(const QByteArray &Bytes) const { return BytesToEditorText(Bytes, FCodePage); }
    QByteArray Bytes(const QString &Text) const { return EditorTextToBytes(Text, FCodePage); }

    TQX210 *FLink;
    // A receipt type or close kind of the document that this layout does not offer (a Macedonian return in
    // a Polish-laid-out editor): kept until the technician picks one, so the document keeps it; -1 none.
    int FUnofferedType = -1, FUnofferedClose = -1;
    int FLayout = 0;
    TDocumentCodePage FCodePage = TDocumentCodePage::Windows1250;
    TReceiptDocument FSaved;
};

console::TDocumentEditor *CreateReceiptForm(QWidget *Parent, TQX210 *Link);
