#pragma once

// The receipt editor: a child window of the console's main window in which the technician types the lines,
// deposits, payments, total discount, footer lines and end options of one receipt, totals it, saves it to a
// ".par" document, loads it back, checks its goods in the device's database and sends it. The controls only
// hold the document (ReceiptDocument.h); every total and packet comes from it.

#include "ReceiptEditorWindow.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TQX210;
class TStringGrid;

extern QString rstrNewReceipt;
extern QString rstrReceiptFilter;

class TReceiptForm : public TReceiptEditorWindow {
    Q_OBJECT
public:
    // Laid out for the link's device version at creation; Link is borrowed.
    TReceiptForm(QWidget *Parent, TQX210 *Link);

    int DocumentType() const override { return 1; }
    void LoadFromFile(const QString &FileName) override;
    void SaveToFile(const QString &FileName) override;
    void SendToPrinter() override;

    // Besides the shared controls: the layout, the receipt type, the payments' currencies, the customer's
    // identifier and a type or close kind the layout does not offer.
    TReceiptDocument Document() const override;
    void SetDocument(const TReceiptDocument &Doc) override;
    bool Modified() const override { return !(Document() == FSaved); }
    int Layout() const { return FLayout; }

    void BillCancelClick();

    QComboBox *ReceiptTypeCO;
    TStringGrid *ReceiptLinesSG;
    TStringGrid *PaymentFormSG;
    QCheckBox *PrintCustomerIdentifier;
    QLineEdit *CustomerIdentifier;
    QAction *BillCancel;

protected:
    // Shift, Alt and Ctrl held on a press over an empty grid fill it with the character-set test lines.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    QByteArray Total(TReceiptDocument &Doc, const TReceiptContext &Ctx) const override;

private:
    void ApplyLayout(int Version);

    // A receipt type or close kind of the document that this layout does not offer (a Macedonian return in
    // a Polish-laid-out editor): kept until the technician picks one, so the document keeps it; -1 none.
    int FUnofferedType = -1, FUnofferedClose = -1;
    int FLayout = 0;
    TReceiptDocument FSaved;
};

console::TDocumentEditor *CreateReceiptForm(QWidget *Parent, TQX210 *Link);
