#pragma once

// The document-type dialog: which kind of document the main window creates or opens a file as. Made once and
// shown again; each showing starts with no type chosen.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace console {

class TDocTypesDlg : public QDialog {
    Q_OBJECT
public:
    // The chosen type: 0 none, 1 receipt, 2 pharmacy receipt, 3 invoice.
    enum TDocType { None = 0, Receipt = 1, PharmacyReceipt = 2, Invoice = 3 };

    explicit TDocTypesDlg(QWidget *Parent = nullptr);

    int Result() const { return FResult; }
    // Shows the dialog modally and returns the chosen type (0 when cancelled).
    int Execute();

    QListWidget *TypesLB;
    QPushButton *Cancel;
    QPushButton *OK;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void OKClick();
    void CancelClick();

    int FResult = 0;
};

} // namespace console
