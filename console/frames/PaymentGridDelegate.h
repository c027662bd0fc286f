#pragma once

// The cell delegate of the payment grids (the payment-forms frame and the third transaction end): a drop-down
// of the payment kinds as the editor of a column-0 data cell, cells a row's kind does not use painted in the
// fixed colour and left uneditable, and check cells (the bytes 0xA8 unchecked, 0xFE checked, which the
// device's program draws as Wingdings glyphs) painted as the style's check boxes, by the check-box painter
// that the concession grids use as well.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

class TStringGrid;

namespace console {
struct TFrameState;
class TSpecFrameCore;
} // namespace console

namespace console {

inline constexpr char UncheckedCell = '\xA8';
inline constexpr char CheckedCell = '\xFE';

class TPaymentGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct THooks {
        // The kinds the drop-down offers (its first item is "no payment form").
        std::function<QStringList()> Items;
        // The kind index stored for a data row.
        std::function<int(int Row)> Kind;
        // A kind was chosen for a data row.
        std::function<void(int Row, int Kind)> Chosen;
        // Whether a data cell can be edited; all cells when not set.
        std::function<bool(int Col, int Row)> Editable;
        // The columns of check cells.
        QList<int> CheckColumns;
    };
    TPaymentGridDelegate(TStringGrid *Grid, THooks Hooks);

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                              const QModelIndex &Index) const override;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;

    bool IsDataCell(const QModelIndex &Index) const;
    bool IsEditable(int Col, int Row) const;
    bool IsCheckColumn(int Col) const { return FHooks.CheckColumns.contains(Col); }
    // Opens the kind drop-down on a column-0 data cell (a mouse press there); true when it did.
    bool OpenKindList(int Row, int Col);

private:
    TStringGrid *FGrid;
    THooks FHooks;
};

// The device's payment forms in order: "Gotówka", "Karta", ... "Voucher"; items 7 and 8 are "Waluta" and
// "Przelew", or "Bon" and "Waluta" in the compatible protocol.
QStringList PaymentFormNames(bool Compatible);

// The kind of a payment row: none without a text in column 0; else the item chosen for the row while the
// column shows its text (a list may hold one text twice), else the first item of that text (a grid filled
// from a recorded or saved form), none for a text the list does not hold.
int PaymentRowKind(const QStringList &Items, int Chosen, const QString &Text);

// A frame's payment grid: its object name, its data rows (from row 1) and the drop-down's items for each
// item index of the frame's "Protocol" list. The item chosen for each row is kept in the own list "Kinds".
struct TPaymentGridRows {
    QString Grid;
    int Rows = 0;
    std::function<QStringList(int Protocol)> Items;
};
// The item chosen for a data row (0: none).
int ChosenPaymentKind(const TFrameState &State, int Row);
// A kind chosen for a data row: kept, and its text in the protocol written into column 0.
void ChoosePaymentKind(TFrameState &State, const TPaymentGridRows &Grid, int Row, int Kind);
// After the protocol changed: column 0 of each row shows its chosen item under the new protocol, so the
// text, the editable cells and the packet agree.
void ShowChosenPaymentKinds(TFrameState &State, const TPaymentGridRows &Grid);
// Puts the delegate on the frame's grid: the drop-down opens on a press on a column-0 data cell and its
// choice goes into the frame's state.
TPaymentGridDelegate *AttachPaymentDelegate(TSpecFrameCore &Frame, const TPaymentGridRows &Grid,
                                            TPaymentGridDelegate::THooks Hooks = {});

// The grid's last row made the current one without scrolling, so its header row stays in view (the payment
// frames do it on their first resize).
void MakeLastRowCurrent(TStringGrid *Grid);

// The cell text of a check cell, toggled.
QByteArray ToggledCheckCell(const QByteArray &Cell);

// A check cell's box, checked or not, as the style draws a check box's indicator, centred in the cell.
// The cell's background is the delegate's own.
void PaintCheckBox(QPainter *Painter, const QStyleOptionViewItem &Option, bool Checked);

} // namespace console
