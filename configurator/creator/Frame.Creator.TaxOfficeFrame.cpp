/*
 * Lets the technician pick the tax office for the fiscalization. Each change in the code or name
 * edit refills two parallel lists from the office table and rebuilds the grid from them, and the
 * match count decides which of the two choosing buttons is enabled. Both buttons write the same
 * bracketed text into SelectedTaxOffice, and CheckData judges the step by that label alone. The
 * grid is painted by its own delegate, which reads the theme at paint time, so selection and theme
 * changes have to request a repaint.
 */
#include "Frame.Creator.TaxOfficeFrame.h"

#include "Creator.Controls.h"
#include "FiscalPrinter.ErrorList.h"
#include "QLM.Consts.h"
#include "Translation.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>

// UpdateCaptions fills the two placeholders: first the offices now listed, then the total.
QString rstrTaxOfficesList = QStringLiteral("Lista urzędów skarbowych ( %d z %d ):");
QString rstrTaxOfficeCodeColumn = QStringLiteral("Kod");
QString rstrTaxOfficeNameColumn = QStringLiteral("Nazwa Urzędu Skarbowego");

namespace {

// The header is fixed to this height, and UpdateGrid subtracts the same value to decide whether
// the rows need a scroll bar, so both must use this constant.
constexpr int HeaderHeight = 30;
constexpr int CodeColumnWidth = 80;
// Painted before each cell's text; the style sheet pads the column titles by the width of the same
// blanks in the header's font.
const QString CellIndent = QStringLiteral("    ");

QColor Argb(quint32 Value)
{
    return QColor::fromRgba(Value);
}

// Draws the cells: the row's fill (selected, odd, even), enlarged by 4, and the text after four blanks.
class TTaxOfficeCellPainter : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent and deletes it. The theme source is only borrowed and
    // must outlive the painting.
    TTaxOfficeCellPainter(QTableWidget *Grid, const TQLMPanel *ThemeSource)
        : QStyledItemDelegate(Grid), FGrid(Grid), FThemeSource(ThemeSource)
    {
    }
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        // The theme is read afresh for each cell, so a repaint is enough to recolour the rows
        // after a theme change.
        const TTaxOfficeGridColors &colors = TaxOfficeGridColors(FThemeSource->Theme());
        const bool selected = FGrid->selectionModel()->isRowSelected(Index.row(), Index.parent());
        const quint32 fill =
            selected ? colors.SelectedFill : (Index.row() % 2 ? colors.OddFill : colors.EvenFill);
        Painter->save();
        // The enlarged fill reaches into the neighbouring cells and is cut at the viewport's edge.
        // The text is drawn afterwards, so a cell's own fill does not cover it.
        Painter->fillRect(Option.rect.adjusted(-4, -4, 4, 4).intersected(FGrid->viewport()->rect()),
                          Argb(fill));
        Painter->setPen(Argb(colors.CellText));
        Painter->setFont(FGrid->font());
        Painter->drawText(Option.rect, Qt::AlignVCenter | Qt::AlignLeft,
                          CellIndent + Index.data(Qt::DisplayRole).toString());
        Painter->restore();
    }

private:
    QTableWidget *FGrid;
    const TQLMPanel *FThemeSource;
};

// Builds a framed edit and hands out two pointers: the frame as the result and the inner line edit
// through Edit. The frame is owned by Parent and the line edit by the frame, so the caller deletes
// neither.
TQLMEditBackground *MakeFilterEdit(QWidget *Parent, const QString &Name, const QString &Prompt,
                                   const QRect &Geometry, QLineEdit *&Edit)
{
    auto *frame = new TQLMEditBackground(Parent);
    frame->setObjectName(Name + QStringLiteral("Background"));
    Edit = new QLineEdit(frame);
    Edit->setObjectName(Name);
    Edit->setAccessibleName(Prompt);
    frame->SetEdit(Edit);
    frame->SetTextPrompt(Prompt);
    frame->setGeometry(Geometry);
    return frame;
}

} // namespace

// The returned reference stays valid for the whole run, because both palettes are static. A theme
// other than QLMBright gets the dark one.
const TTaxOfficeGridColors &TaxOfficeGridColors(TQLMColorTheme Theme)
{
    static const TTaxOfficeGridColors bright{0xFF0F4681, 0xFFE8E8E8, 0xFFF39200,
                                             0xFFFFFFFF, 0xFFE8E8E8, 0xFF0F4681};
    static const TTaxOfficeGridColors dark{0xFF051C34, 0xFFCFCFCF, 0xFFF39200,
                                           0xFF7996B4, 0xFF0F4681, 0xFFFFFFFF};
    return Theme == TQLMColorTheme::QLMBright ? bright : dark;
}

// Creates the controls first and runs the update methods last, since those touch the grid, both
// edits and both buttons without null checks.
TFiscalizationTaxOfficeFrame::TFiscalizationTaxOfficeFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    StepTitle->SetText(QStringLiteral("Wprowadź lub wyszukaj z listy dane właściwego Urzędu Skarbowego"));
    QLMButtonSend->hide();

    QLMPanelTaxOffices = new TQLMGroup(StepBackground);
    QLMPanelTaxOffices->setObjectName(QStringLiteral("QLMPanelTaxOffices"));
    QLMPanelTaxOffices->setGeometry(20, 95, 325, 280);
    TaxOfficesGrid = new QTableWidget(0, 2, QLMPanelTaxOffices);
    TaxOfficesGrid->setObjectName(QStringLiteral("TaxOfficesGrid"));
    TaxOfficesGrid->setGeometry(10, 34, 305, 236);
    TaxOfficesGrid->setAccessibleName(QStringLiteral("Lista urzędów skarbowych"));
    TaxOfficesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TaxOfficesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most can be selected, which is why TransferSelectedClick looks only at the first
    // selected row.
    TaxOfficesGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list for the next control; the arrow keys move through its rows.
    TaxOfficesGrid->setTabKeyNavigation(false);
    TaxOfficesGrid->setShowGrid(false);
    TaxOfficesGrid->setFrameShape(QFrame::NoFrame);
    TaxOfficesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TaxOfficesGrid->verticalHeader()->hide();
    TaxOfficesGrid->verticalHeader()->setDefaultSectionSize(24);
    TaxOfficesGrid->horizontalHeader()->setFixedHeight(HeaderHeight);
    TaxOfficesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TaxOfficesGrid->horizontalHeader()->setHighlightSections(false);
    TaxOfficesGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TaxOfficesGrid->setFont(QLMFont(10));
    TaxOfficesGrid->setItemDelegate(new TTaxOfficeCellPainter(TaxOfficesGrid, StepBackground));
    connect(TaxOfficesGrid, &QTableWidget::cellDoubleClicked, this, [this] { TransferSelectedClick(); });
    // Return on the list chooses the current office, as a double-click does.
    TaxOfficesGrid->installEventFilter(this);
    // A row's fill spills over its neighbours, so a selection change repaints the whole viewport
    // and not just the rows that changed.
    connect(TaxOfficesGrid, &QTableWidget::itemSelectionChanged, TaxOfficesGrid->viewport(),
            qOverload<>(&QWidget::update));

    TransferSelected = CreatorButton(StepBackground, QStringLiteral("TransferSelected"),
                                     QStringLiteral("WYBIERZ ZAZNACZONY"), 220);
    TransferSelected->move(72, 383);
    connect(TransferSelected, &QAbstractButton::clicked, this, [this] { TransferSelectedClick(); });

    SelectedTaxOfficeCaption = CreatorLabel(StepBackground, QStringLiteral("SelectedTaxOfficeCaption"),
                                            QStringLiteral("Wybrany:"), 11);
    SelectedTaxOfficeCaption->setGeometry(360, 95, 230, 22);
    SelectedTaxOffice = CreatorLabel(StepBackground, QStringLiteral("SelectedTaxOffice"), {}, 11, true);
    SelectedTaxOffice->setGeometry(360, 117, 230, 66);
    SelectedTaxOffice->setWordWrap(true);
    SelectedTaxOffice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetHoldsUserData(SelectedTaxOffice);

    QLMPanel2 = new TQLMGroup(StepBackground);
    QLMPanel2->setObjectName(QStringLiteral("QLMPanel2"));
    QLMPanel2->SetCaptionText(QStringLiteral("Dodaj nowy lub zmień już dodany:"));
    QLMPanel2->setGeometry(355, 190, 240, 160);
    TaxOfficeCodeBackground =
        MakeFilterEdit(QLMPanel2, QStringLiteral("TaxOfficeCode"), QStringLiteral("Kod (4 cyfry)"),
                       QRect(10, 36, 220, DEFAULT_QLM_EDIT_HEIGHT), TaxOfficeCode);
    // Limits typing to digits. The expression also matches the empty text, so the code can be
    // deleted again to widen the filter.
    TaxOfficeCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), TaxOfficeCode));
    TaxOfficeNameBackground =
        MakeFilterEdit(QLMPanel2, QStringLiteral("TaxOfficeName"), QStringLiteral("Nazwa Urzędu Skarbowego"),
                       QRect(10, 74, 220, DEFAULT_QLM_EDIT_HEIGHT), TaxOfficeName);
    SetAsSelected = CreatorButton(QLMPanel2, QStringLiteral("SetAsSelected"), QStringLiteral("WYBIERZ"), 220);
    SetAsSelected->move(10, 116);
    connect(SetAsSelected, &QAbstractButton::clicked, this, [this] { SetAsSelectedClick(); });
    // Both edits share one handler, which reads the two texts together, so it does not matter
    // which of them changed.
    for (TQLMEditBackground *frame : {TaxOfficeCodeBackground, TaxOfficeNameBackground})
        frame->SetEditChangeTracking([this](QObject *) { TaxOfficeFilterChangeTracking(); });

    StepBackground->SetOnThemeChange([this](QObject *) { ThemeChange(); });
    UpdateCaptions();
    // This first run, with both edits still empty, also sets the total shown in the caption.
    TaxOfficeFilterChangeTracking();
    ThemeChange();
    UpdateControls();
}

// With 3 matches out of 400 offices the caption reads "( 3 z 400 )". It depends on the list sizes,
// so it is composed again after each refill as well as after a translation.
void TFiscalizationTaxOfficeFrame::UpdateCaptions()
{
    TaxOfficesGrid->setHorizontalHeaderLabels({rstrTaxOfficeCodeColumn, rstrTaxOfficeNameColumn});
    QLMPanelTaxOffices->SetCaptionText(FormatMessage(
        rstrTaxOfficesList, {QString::number(TaxOfficeCodes.size()), QString::number(TotalTaxOfficesCount)}));
}

// Copies both edits into the filter, refills the lists and the grid, then sets the buttons. The
// lists must be refilled before UpdateGrid, which reads nothing else for its rows.
void TFiscalizationTaxOfficeFrame::TaxOfficeFilterChangeTracking()
{
    TaxOfficeFilter.KodUrzedu = TaxOfficeCode->text();
    TaxOfficeFilter.NazwaUrzedu = TaxOfficeName->text();
    GetTaxOffices(TaxOfficeCodes, TaxOfficeNames, TaxOfficeFilter);
    // -1 means not yet counted. Only the first result sets the total, so later, narrower filters
    // leave it alone.
    if (TotalTaxOfficesCount < 0)
        TotalTaxOfficesCount = int(TaxOfficeCodes.size());
    UpdateGrid();
    // The two buttons exclude each other. While at least one office matches, only the list can be
    // used; with no match, the typed office can be taken once code and name both hold more than
    // blanks.
    const bool none = TaxOfficeCodes.isEmpty();
    SetAsSelected->setEnabled(none && !TaxOfficeCode->text().trimmed().isEmpty() &&
                              !TaxOfficeName->text().trimmed().isEmpty());
    TransferSelected->setEnabled(!none);
}

// Rebuilds all rows, relying on both lists having the same length and order. Whatever was selected
// before, the first row is selected afterwards.
void TFiscalizationTaxOfficeFrame::UpdateGrid()
{
    // Filling and selecting would otherwise send the grid's change signals for a half-built table.
    // The repaint tied to itemSelectionChanged is blocked too, so the method ends with its own
    // update of the viewport.
    const QSignalBlocker blocker(TaxOfficesGrid);
    TaxOfficesGrid->clearContents();
    TaxOfficesGrid->setRowCount(int(TaxOfficeCodes.size()));
    for (int row = 0; row < TaxOfficeCodes.size(); ++row) {
        TaxOfficesGrid->setItem(row, 0, new QTableWidgetItem(TaxOfficeCodes[row]));
        TaxOfficesGrid->setItem(row, 1, new QTableWidgetItem(TaxOfficeNames[row]));
    }
    // The first match is the one marked, so a single match is taken with one click.
    if (!TaxOfficeCodes.isEmpty())
        TaxOfficesGrid->selectRow(0);
    // The name column takes what the code column, a shown scroll bar and one pixel per column leave.
    const QScrollBar *scroll = TaxOfficesGrid->verticalScrollBar();
    // The need for a scroll bar is computed from the row count instead of asking the bar. At the
    // initial height of 236, 206 pixels remain under the header: 8 rows of 24 take 192 and fit, 9
    // take 216 and scroll.
    const int rowsHeight =
        TaxOfficesGrid->rowCount() * TaxOfficesGrid->verticalHeader()->defaultSectionSize();
    const bool scrolls = rowsHeight > TaxOfficesGrid->height() - HeaderHeight;
    TaxOfficesGrid->setColumnWidth(0, CodeColumnWidth);
    // At the initial width of 305 and without a scroll bar the name column gets 305 - 80 - 2 = 223
    // pixels.
    TaxOfficesGrid->setColumnWidth(1, TaxOfficesGrid->width() - CodeColumnWidth -
                                          (scrolls ? scroll->sizeHint().width() : 0) - 2);
    UpdateCaptions();
    TaxOfficesGrid->viewport()->update();
}

// Code 1234 with name X becomes "[1234] X". The row number indexes the lists directly, which works
// because the grid shows them unsorted in list order; without a valid row the label keeps its
// text.
void TFiscalizationTaxOfficeFrame::TransferSelectedClick()
{
    const QModelIndexList rows = TaxOfficesGrid->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : rows.first().row();
    if (row >= 0 && row < TaxOfficeCodes.size())
        SelectedTaxOffice->SetText(QStringLiteral("[") + TaxOfficeCodes[row] + QStringLiteral("] ") +
                                   TaxOfficeNames[row]);
    CheckData();
    SetModified();
}

// Takes the edits without checking them again, because the button is enabled only while both are
// filled in and the table has no match.
void TFiscalizationTaxOfficeFrame::SetAsSelectedClick()
{
    SelectedTaxOffice->SetText(QStringLiteral("[") + TaxOfficeCode->text() + QStringLiteral("] ") +
                               TaxOfficeName->text());
    CheckData();
    SetModified();
}

// Nothing is sent in this step, so being prepared and being completed are the same condition.
// FCanBeUnprepared lets the step pass without an office.
void TFiscalizationTaxOfficeFrame::CheckData()
{
    const bool prepared = FCanBeUnprepared || !SelectedTaxOffice->Text().isEmpty();
    SetIsPrepared(prepared);
    SetIsCompleted(prepared);
    UpdateControls();
}

// Reads the flags that CheckData has just set, so it must run after them.
void TFiscalizationTaxOfficeFrame::UpdateControls()
{
    QLMButtonBack->setEnabled(true);
    QLMButtonSend->setEnabled(true);
    QLMButtonNext->setEnabled(FPrepared && FCompleted);
}

void TFiscalizationTaxOfficeFrame::ClearData()
{
    SelectedTaxOffice->SetText(QString());
    TaxOfficeCode->clear();
    TaxOfficeName->clear();
    TFiscalizationStepBasicFrame::ClearData();
}

// The filter texts are saved beside the choice, so a reload brings back the same narrowed list.
// The list itself is derived and not stored.
void TFiscalizationTaxOfficeFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    SaveLabel(IniFile, Section, SelectedTaxOffice);
    SaveEdit(IniFile, Section, TaxOfficeCode);
    SaveEdit(IniFile, Section, TaxOfficeName);
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
}

void TFiscalizationTaxOfficeFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    LoadLabel(IniFile, Section, SelectedTaxOffice);
    LoadEdit(IniFile, Section, TaxOfficeCode);
    LoadEdit(IniFile, Section, TaxOfficeName);
    // Refills the grid from the loaded texts explicitly, so the list and the buttons match them.
    TaxOfficeFilterChangeTracking();
    // Loaded values are not the technician's edits, so the step starts unmodified.
    FModified = false;
    CheckData();
}

void TFiscalizationTaxOfficeFrame::AfterTranslation()
{
    UpdateCaptions();
}

void TFiscalizationTaxOfficeFrame::ThemeChange()
{
    StepBackgroundThemeChange();
    const TTaxOfficeGridColors &colors = TaxOfficeGridColors(StepBackground->Theme());
    // The arguments fill the place markers by number, not by position: the three colours take %1
    // to %3, the indent %4 and the focus colour %5, though %5 stands earlier in the text. A new
    // marker must keep this order.
    TaxOfficesGrid->setStyleSheet(
        QStringLiteral(
            "QTableWidget{background:%1;border:none;}"
            // The list shows that it holds the focus (its rows then answer the arrow keys).
            "QTableWidget:focus{border:2px solid %5;}"
            "QHeaderView::section{background:%2;color:%3;border:none;font-family:'Liberation Sans';"
            "font-size:12pt;padding-left:%4px;}")
            .arg(Argb(colors.EvenFill).name(), Argb(colors.HeaderFill).name(), Argb(colors.HeaderText).name())
            .arg(QFontMetrics(QLMFont(12)).horizontalAdvance(CellIndent))
            .arg(Argb(QLMFocusColor[StepBackground->Theme()]).name()) +
        QLMScrollBarStyleSheet(StepBackground->Theme()));
    // The style sheet does not colour the rows; the delegate does, and it picks up the new theme
    // only when it paints again.
    TaxOfficesGrid->viewport()->update();
}

// The column widths depend on the grid's size, so they are computed again once the base class has
// handled the resize.
void TFiscalizationTaxOfficeFrame::resizeEvent(QResizeEvent *Event)
{
    TFiscalizationStepBasicFrame::resizeEvent(Event);
    UpdateGrid();
}

// Handles Return and the keypad's Enter while the grid has a current row, and consumes the key by
// returning true. Everything else goes on to the base class, whose own filtering must keep
// working.
bool TFiscalizationTaxOfficeFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == TaxOfficesGrid && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TaxOfficesGrid->currentRow() >= 0) {
            TransferSelectedClick();
            return true;
        }
    }
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}
