/*
 * Lets a payment kind be picked for each grid row and keeps the choice as an index in the frame's
 * state. A press on a column-0 data cell opens a combo box filled through the hooks; picking an
 * item commits it, and the Chosen hook set by AttachPaymentDelegate writes index and text into the
 * state. The list Kinds runs in step with the data rows, entry 0 for row 1. Other editable columns
 * use the standard editor, while check cells get none and are painted as boxes.
 */
#include "PaymentGridDelegate.h"

#include "ConsoleControls.h"
#include "FrameDescription.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStyle>

namespace console {

TPaymentGridDelegate::TPaymentGridDelegate(TStringGrid *Grid, THooks Hooks)
    : QStyledItemDelegate(Grid), FGrid(Grid), FHooks(std::move(Hooks))
{
}

bool TPaymentGridDelegate::IsDataCell(const QModelIndex &Index) const
{
    return Index.isValid() && Index.row() >= FGrid->FixedRows() && Index.column() >= FGrid->FixedCols();
}

bool TPaymentGridDelegate::IsEditable(int Col, int Row) const
{
    return !FHooks.Editable || FHooks.Editable(Col, Row);
}

QWidget *TPaymentGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                            const QModelIndex &Index) const
{
    // A null editor makes the view refuse the edit, which keeps fixed, check and unused cells from
    // being typed into.
    if (!IsDataCell(Index) || IsCheckColumn(Index.column()) || !IsEditable(Index.column(), Index.row()))
        return nullptr;
    if (Index.column() != 0)
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    auto *combo = new QComboBox(Parent);
    // OpenKindList finds the open editor by this name.
    combo->setObjectName(QStringLiteral("PaymentType"));
    combo->setMaxVisibleItems(16);
    combo->addItems(FHooks.Items ? FHooks.Items() : QStringList());
    // A choice is taken at once, as a click in the list ends the edit.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // The commit comes first, because it makes the view call setModelData while the combo box
        // still exists; closing then disposes of it. The casts are needed since this method is
        // const and the signals are not.
        emit const_cast<TPaymentGridDelegate *>(this)->commitData(combo);
        emit const_cast<TPaymentGridDelegate *>(this)->closeEditor(combo);
    });
    return combo;
}

void TPaymentGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
        const int kind = FHooks.Kind ? FHooks.Kind(Index.row()) : 0;
        // A stored kind outside the offered items selects item 0: with 11 items, kind 11 does so.
        combo->setCurrentIndex(kind >= 0 && kind < combo->count() ? kind : 0);
        return;
    }
    QStyledItemDelegate::setEditorData(Editor, Index);
}

void TPaymentGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model,
                                        const QModelIndex &Index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(Editor)) {
        // The index goes to the hook and not to the model, because two items may have the same
        // text.
        if (FHooks.Chosen)
            FHooks.Chosen(Index.row(), combo->currentIndex());
        // The new kind can change which other cells of the row are editable, so the whole grid is
        // repainted.
        FGrid->viewport()->update();
        return;
    }
    QStyledItemDelegate::setModelData(Editor, Model, Index);
}

void TPaymentGridDelegate::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option,
                                                const QModelIndex &Index) const
{
    if (qobject_cast<QComboBox *>(Editor)) {
        // Over the cell, 2 pixels wider and higher.
        Editor->setGeometry(Option.rect.adjusted(0, 0, 2, 2));
        return;
    }
    QStyledItemDelegate::updateEditorGeometry(Editor, Option, Index);
}

void PaintCheckBox(QPainter *Painter, const QStyleOptionViewItem &Option, bool Checked)
{
    QStyle *style = Option.widget ? Option.widget->style() : QApplication::style();
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (Checked ? QStyle::State_On : QStyle::State_Off);
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, Option.widget);
    // Shifts the indicator so that its centre meets the cell's. With the cell's centre at (50, 10)
    // and a 13 by 13 indicator at (0, 0), whose centre is (6, 6), the box starts at (44, 4).
    box.rect = QRect(Option.rect.center() - indicator.center() + indicator.topLeft(), indicator.size());
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, Option.widget);
}

void TPaymentGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    if (!IsDataCell(Index)) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    const bool editable = IsEditable(Index.column(), Index.row());
    // Filled first, so that the cell's text is drawn over it.
    if (!editable)
        Painter->fillRect(Option.rect, Option.palette.color(QPalette::Button));
    if (!IsCheckColumn(Index.column())) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    // A check cell: the box centred, none on a cell the row does not use.
    if (!editable)
        return;
    // Any text other than the single CheckedCell byte draws an unchecked box.
    PaintCheckBox(Painter, Option, ToBytes(Index.data().toString()) == QByteArray(1, CheckedCell));
}

bool TPaymentGridDelegate::OpenKindList(int Row, int Col)
{
    if (Col != 0 || Row < FGrid->FixedRows())
        return false;
    FGrid->setCurrentCell(Row, Col);
    // A cell that was never filled has no item, and editItem needs one.
    if (!FGrid->item(Row, Col))
        FGrid->setItem(Row, Col, new QTableWidgetItem);
    FGrid->editItem(FGrid->item(Row, Col));
    // editItem creates the editor before it returns, so the combo box can be looked up at once.
    if (auto *combo = FGrid->findChild<QComboBox *>(QStringLiteral("PaymentType"))) {
        combo->setFocus();
        return true;
    }
    return false;
}

QStringList PaymentFormNames(bool Compatible)
{
    // In the compatible protocol "Bon" stands at both 3 and 7, so its text alone does not tell
    // which form was meant.
    return {QStringLiteral("Gotówka"),
            QStringLiteral("Karta"),
            QStringLiteral("Czek"),
            QStringLiteral("Bon"),
            QStringLiteral("Inna"),
            QStringLiteral("Kredyt"),
            QStringLiteral("Konto klienta"),
            Compatible ? QStringLiteral("Bon") : QStringLiteral("Waluta"),
            Compatible ? QStringLiteral("Waluta") : QStringLiteral("Przelew"),
            QStringLiteral("Mobilna"),
            QStringLiteral("Voucher")};
}

int PaymentRowKind(const QStringList &Items, int Chosen, const QString &Text)
{
    if (Text.isEmpty())
        return 0;
    // With the items "", "Bon", "Karta", "Bon" and the text "Bon", a chosen 3 is kept, while a
    // chosen 2 no longer matches and the search below gives 1. An index past the end yields an
    // empty text and cannot match.
    if (Chosen > 0 && Items.value(Chosen) == Text)
        return Chosen;
    // indexOf gives -1 for an unknown text, which becomes 0.
    return std::max(0, static_cast<int>(Items.indexOf(Text)));
}

int ChosenPaymentKind(const TFrameState &State, int Row)
{
    // A missing list, a row outside it and an entry that is no number all give 0.
    return State.Lists.value(QStringLiteral("Kinds")).value(Row - 1).toInt();
}

void ChoosePaymentKind(TFrameState &State, const TPaymentGridRows &Grid, int Row, int Kind)
{
    if (Row < 1 || Row > Grid.Rows)
        return;
    QList<QByteArray> &kinds = State.Lists[QStringLiteral("Kinds")];
    // Filled up to one entry per data row, so that Row - 1 is a valid index below.
    while (kinds.size() < Grid.Rows)
        kinds.append("0");
    // A combo box without a selection gives -1: it is kept as 0, and value(-1) below yields an
    // empty text.
    kinds[Row - 1] = QByteArray::number(std::max(0, Kind));
    // A frame without a protocol list has one list of kinds.
    const int protocol = State.Has(QStringLiteral("Protocol")) ? State.Index(QStringLiteral("Protocol")) : 0;
    State[Grid.Grid].SetCell(0, Row, ToBytes(Grid.Items(protocol).value(Kind)));
}

void ShowChosenPaymentKinds(TFrameState &State, const TPaymentGridRows &Grid)
{
    // State must already hold the new protocol, which ChoosePaymentKind reads from it. Rows of
    // kind 0 are skipped, so a text there without a recorded choice stays as it is.
    for (int row = 1; row <= Grid.Rows; ++row)
        if (const int kind = ChosenPaymentKind(State, row); kind > 0)
            ChoosePaymentKind(State, Grid, row, kind);
}

TPaymentGridDelegate *AttachPaymentDelegate(TSpecFrameCore &Frame, const TPaymentGridRows &Grid,
                                            TPaymentGridDelegate::THooks Hooks)
{
    auto *protocol = qobject_cast<QComboBox *>(Frame.Control(QStringLiteral("Protocol")));
    auto *grid = qobject_cast<TStringGrid *>(Frame.Control(Grid.Grid));
    // Items, Kind and Chosen of the caller's hooks are replaced here; Editable and CheckColumns
    // are kept. The protocol is read at each call, so the list follows a later change.
    Hooks.Items = [protocol, Grid] { return Grid.Items(protocol ? protocol->currentIndex() : 0); };
    // The frame is held by reference and must outlive the delegate's use of the hooks.
    Hooks.Kind = [&Frame](int Row) { return ChosenPaymentKind(Frame.State(), Row); };
    Hooks.Chosen = [&Frame, Grid](int Row, int Kind) {
        // The change is made on a copy, and SetState hands it back to the frame.
        TFrameState s = Frame.State();
        ChoosePaymentKind(s, Grid, Row, Kind);
        Frame.SetState(s);
    };
    auto *delegate = new TPaymentGridDelegate(grid, Hooks);
    grid->setItemDelegate(delegate);
    QObject::connect(grid, &QTableWidget::cellPressed, delegate,
                     [delegate](int Row, int Col) { delegate->OpenKindList(Row, Col); });
    // The Editable hook may depend on the protocol, so the cells are painted again when it
    // changes.
    if (protocol)
        QObject::connect(protocol, &QComboBox::currentIndexChanged, grid->viewport(),
                         [grid] { grid->viewport()->update(); });
    return delegate;
}

void MakeLastRowCurrent(TStringGrid *Grid)
{
    // With auto-scroll on, making a cell current would scroll it into view.
    Grid->setAutoScroll(false);
    Grid->setCurrentCell(Grid->RowCount() - 1, 0);
    Grid->setAutoScroll(true);
}

QByteArray ToggledCheckCell(const QByteArray &Cell)
{
    // Anything but the checked byte counts as unchecked, so an empty cell becomes checked.
    return QByteArray(1, Cell == QByteArray(1, CheckedCell) ? UncheckedCell : CheckedCell);
}

} // namespace console
