#pragma once

// Payment forms inside an open transaction ("$b"): a grid of up to 32 payment rows, each of a kind chosen
// from a drop-down over its first cell, with the sum of the rows and the conversion of currency rows.

#include "FrameDescription.h"

#include <QStringList>

namespace console {

class TPaymentGridDelegate;

extern const FrameSpec TPaymentFormsFrameSpec;

namespace paymentforms {

enum TColumn {
    ColKind,
    ColAmount,
    ColName,
    ColCurrency,
    ColCurrencyAmount,
    ColRate,
    ColChange,
    ColPrecision
};
inline constexpr int ColumnCount = 8;
inline constexpr int DataRows = 32;
enum TProtocol { Quelmar, QuelmarCompatible, Macedonian };

// The drop-down's kinds: an empty first item (no payment form), then the payment forms of the protocol.
QStringList Kinds(int Protocol);
// Whether a data cell of a row of that kind can be edited (and is painted as editable).
bool CellEditable(int Kind, int Protocol, int Col);
// The kind of a data row (1 to 32): the item chosen for it, or the item its column-0 text names.
int RowKind(const TFrameState &State, int Row);
// A kind chosen for a data row: stored, and its text written into column 0.
void ChooseKind(TFrameState &State, int Row, int Kind);
// A click on a check cell: toggled when the cell is editable.
void ClickCell(TFrameState &State, int Col, int Row);
// "Zsumuj" and "Przelicz".
void Sum(TFrameState &State);
void Recalculate(TFrameState &State);

} // namespace paymentforms

class TPaymentFormsFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TPaymentFormsFrame(QWidget *Parent = nullptr);
    TStringGrid *Grid() const;
    TPaymentGridDelegate *Delegate() const { return FDelegate; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void SizeColumns();
    TPaymentGridDelegate *FDelegate;
};

} // namespace console
