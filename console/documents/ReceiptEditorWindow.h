#pragma once

// The window of the two editors of a receipt document (ReceiptDocument.h): the receipt editor and the invoice
// editor, whose "Pozycje faktury" page is a receipt's lines. It holds what both lay out, the lines grid, the
// payment grid and the side controls (discount, total, footer lines, e-document identifier, cashier, copies,
// end options, the line buttons), moves them to and from the document, and totals, inserts and deletes lines.

#include "DocumentCodePage.h"
#include "EditorSupport.h"
#include "ReceiptDocument.h"

#include <QString>
#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFormBuilder;
class TQX210;
class TStringGrid;

class TReceiptEditorWindow : public TDocumentEditorWindow {
    Q_OBJECT
public:
    void CheckDatabase() override;

    // The document the controls hold, and the controls set from one: the lines, the amount and name of each
    // payment and the side controls; an editor adds what only it shows.
    virtual TReceiptDocument Document() const;
    virtual void SetDocument(const TReceiptDocument &Doc);

    void CalcBtClick();
    void InsertLineBTClick();
    void DeleteLineBTClick();

    QLineEdit *TotalDiscountED;
    QPushButton *CalcBt;
    QLabel *TotalLB;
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

protected:
    // Link is borrowed.
    TReceiptEditorWindow(QWidget *Parent, const TDocumentFiles &Files, TQX210 *Link);

    // The end kinds of both editors, and the close kinds ("Akceptacja ..."), of which a layout may offer
    // fewer.
    static const QStringList &EndTypes();
    static const QStringList &CloseKinds();
    // The payment rows of the Polish layout, "Gotówką" to "Kredytem".
    static const QStringList &PolishPayments();

    // The lines grid (the document's columns and a header row) under Name, added to Into with stretch 3.
    TStringGrid *AddLinesGrid(const QString &Name, QBoxLayout *Into, QWidget *Parent);
    // "Rabat (do calości) %" and "Podlicz".
    void AddDiscountControls(TFormBuilder &Form);
    // The e-document identifier (its check box captioned TransactionIDCaption), cashier, copies, short
    // summary, end type and close kind (offering CloseItems).
    void AddEndControls(TFormBuilder &Form, const QString &TransactionIDCaption,
                        const QStringList &CloseItems);
    // The line buttons added to Into, and the buttons of the editing connected.
    void AddLineButtonsTo(QBoxLayout *Into, QWidget *Parent);

    TReceiptContext Context() const;
    // Total (the document's bytes) and the currency in the total's label.
    void ShowTotal(const QByteArray &Total);
    // The document's total, set into it, as the editor's kind of document counts it.
    virtual QByteArray Total(TReceiptDocument &Doc, const TReceiptContext &Ctx) const = 0;

    QString Text(const QByteArray &Bytes) const { return BytesToEditorText(Bytes, FCodePage); }
    QByteArray Bytes(const QString &Text) const { return EditorTextToBytes(Text, FCodePage); }

    TQX210 *FLink;
    TStringGrid *FLinesGrid = nullptr;
    TStringGrid *FPaymentsGrid = nullptr;
    TDocumentCodePage FCodePage = TDocumentCodePage::Windows1250;
};
