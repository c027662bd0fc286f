/*
 * Builds a read-only page that lists two tables of device errors as code and translated
 * description in one grid. The constructor fills the cells once; later work is limited to colours
 * and column widths. The delegate asks the frame's CellBackground while painting, and FrameResize
 * refits the columns. Two paths lead to FrameResize: the frame's own resize event and an event
 * filter on the grid's viewport.
 */
#include "FrameErrorList.h"

#include "ConsoleControls.h"
#include "DQX210.Errors.h"
#include "Translation.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

QString rstrErrorListTitle = QStringLiteral("Wykaz błędów");
QString rstrErrorListCode = QStringLiteral("Kod");
QString rstrErrorListText = QStringLiteral("Opis");
QString rstrPharmacyErrorsCaption = QStringLiteral("Błędy zgłaszane przez drukarki apteczne");

namespace {

// Counts the header row too, so the last usable row is 293.
constexpr int ErrorListRows = 294;
constexpr int CodeColumnWidth = 50;

// One line of text 2 pixels from the left, vertically centred, on the row's background.
class TErrorListDelegate : public QStyledItemDelegate {
public:
    // The frame is also the delegate's parent and deletes it, as a Qt view does not take ownership
    // of its delegate.
    explicit TErrorListDelegate(TErrorListFrame *Frame) : QStyledItemDelegate(Frame), FFrame(Frame) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        const QPalette &palette = Option.palette;
        Painter->fillRect(Option.rect,
                          selected ? palette.highlight().color() : FFrame->CellBackground(Index.row()));
        Painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        Painter->setFont(FFrame->font());
        Painter->drawText(Option.rect.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Index.data().toString());
    }

private:
    TErrorListFrame *FFrame;
};

void FillRow(TStringGrid *Grid, int Row, const TErrorData &Error)
{
    Grid->SetCell(0, Row, QString::number(Error.ErrorCode));
    // The text is translated when the row is filled, so a later change of language does not reach
    // it. Message is dereferenced untested: each table entry has to point to a text.
    Grid->SetCell(1, Row, console::TranslateText(*Error.Message));
}

} // namespace

TErrorListFrame::TErrorListFrame(QWidget *Parent) : TBasicFrame(Parent)
{
    setObjectName(QStringLiteral("ErrorListFrame"));
    Title->setText(console::TranslateText(rstrErrorListTitle));
    Title->setFixedHeight(22);
    ErrorList = new TStringGrid(2, ErrorListRows, 0, 1, this);
    ErrorList->setObjectName(QStringLiteral("ErrorList"));
    ErrorList->verticalHeader()->setDefaultSectionSize(20);
    ErrorList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ErrorList->setShowGrid(true);
    ErrorList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ErrorList->setSelectionMode(QAbstractItemView::SingleSelection);
    ErrorList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ErrorList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ErrorList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ErrorList->setItemDelegate(new TErrorListDelegate(this));
    Content->addWidget(ErrorList, 1);

    ErrorList->SetCell(0, 0, console::TranslateText(rstrErrorListCode));
    ErrorList->SetCell(1, 0, console::TranslateText(rstrErrorListText));
    const std::vector<TErrorData> &general = GeneralErrors();
    int row = 1;
    for (size_t i = 0; i < general.size() && row < ErrorListRows; ++i)
        FillRow(ErrorList, row++, general[i]);
    // Leaves one blank row. With 254 general errors row stands at 255 here, the caption goes to
    // 256 and the second table starts at 257, which leaves room for 37 entries; further ones are
    // dropped without a word.
    ++row;
    ErrorList->SetCell(1, row++, console::TranslateText(rstrPharmacyErrorsCaption));
    for (const TErrorData &error : PharmacyErrors)
        if (row < ErrorListRows)
            FillRow(ErrorList, row++, error);
    // These widths last until the first resize, when FrameResize sets its own.
    AutoSizeGridColumns(ErrorList);
    ErrorList->viewport()->installEventFilter(this);
}

QColor TErrorListFrame::CellBackground(int Row) const
{
    const QPalette &p = ErrorList->palette();
    // The header is an ordinary row to the delegate, so it has to be tested first, or row 0 would
    // get the colour of even rows.
    if (Row < ErrorList->FixedRows())
        return p.color(QPalette::Button);
    return Row % 2 ? p.color(QPalette::AlternateBase) : p.color(QPalette::Base);
}

void TErrorListFrame::FrameResize()
{
    ErrorList->SetColWidth(0, CodeColumnWidth);
    // For a viewport 600 pixels wide the columns get 50 and 549, one pixel less than the whole.
    ErrorList->SetColWidth(1, ErrorList->viewport()->width() - CodeColumnWidth - 1);
}

void TErrorListFrame::resizeEvent(QResizeEvent *Event)
{
    // The viewport may still have its old width at this point; the event filter then corrects the
    // columns.
    TBasicFrame::resizeEvent(Event);
    FrameResize();
}

bool TErrorListFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // The grid's client width is known only once the layout has sized the grid.
    if (Watched == ErrorList->viewport() && Event->type() == QEvent::Resize)
        FrameResize();
    // The resize is only observed and passed on, so the viewport still handles it.
    return TBasicFrame::eventFilter(Watched, Event);
}
