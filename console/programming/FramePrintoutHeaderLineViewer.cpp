/*
 * Shows one line of a printout header as a picture and lets its fields be edited in rows below it.
 * A line's attributes and text are turned into a geometry, and the picture is assembled from glyph
 * cells cut out of cached sheets that are painted on first use. The viewer holds a pointer to the
 * line and keeps its list of field editors in step with the line's fields, so an editor's position
 * is its field's index. Edits travel from an editor through its callbacks to the viewer, which
 * writes them into the line.
 */
#include "FramePrintoutHeaderLineViewer.h"

#include "FrameDescription.h"
#include "StdUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

namespace {

constexpr int GlyphCellHeight = 28;

// Lays the 256 byte codes out as 16 by 16 cells with one-pixel grid lines around them. Sixteen
// cells need 17 lines, so a cell width of 9 gives a sheet of 161 by 465 pixels.
QImage PaintGlyphSheet(int CellWidth, bool Bold)
{
    // The sheets are drawn from a monospaced system font at the cell's size: white glyphs on black, the
    // grid lines black too, then made monochrome with ink as colour 1.
    const int width = 16 * CellWidth + 17, height = 16 * GlyphCellHeight + 17;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QFont font(u"DejaVu Sans Mono"_s);
    font.setStyleHint(QFont::Monospace);
    font.setBold(Bold);
    font.setPixelSize(CellWidth >= 13 ? 22 : 15);
    font.setStretch(Bold ? QFont::Unstretched : QFont::Unstretched);
    QPainter p(&sheet);
    p.setFont(font);
    p.setPen(Qt::black);
    // Bold sheets have twice the normal cell width: their glyphs are drawn wide.
    const qreal stretch = Bold ? 2.0 : 1.0;
    // Codes below 0x20 and 0x7f get no glyph; their cells stay blank, so such bytes in a text show
    // as empty space.
    for (int code = 0x20; code < 0x100; ++code) {
        if (code == 0x7f)
            continue;
        const QString glyph = FromBytes(QByteArray(1, static_cast<char>(code)));
        const QPoint at = HeaderGlyphCell(CellWidth, static_cast<unsigned char>(code));
        p.save();
        p.translate(at.x(), at.y());
        p.scale(stretch, 1.0);
        // The rectangle is divided by the stretch because the painter multiplies it again: an
        // 18-pixel bold cell is laid out 9 wide and then drawn 18 wide. Without the division the
        // glyph would be centred outside its own cell.
        p.drawText(QRectF(0, 0, CellWidth / stretch, GlyphCellHeight), Qt::AlignCenter, glyph);
        p.restore();
    }
    p.end();
    // The threshold turns the grey edges of smoothed glyphs into plain black or white instead of a
    // dot pattern.
    return sheet.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

} // namespace

// Gives the top left pixel of a code's cell, just inside the grid lines. For 0x41 in a 9-pixel
// sheet the column is 1 and the row 4, which gives x = 10 * 1 + 1 = 11 and y = 29 * 4 + 1 = 117.
// Painting and cutting both use this function, so they cannot drift apart.
QPoint HeaderGlyphCell(int CellWidth, unsigned char Code)
{
    return {(CellWidth + 1) * (Code % 16) + 1, (GlyphCellHeight + 1) * (Code / 16) + 1};
}

// Paints a sheet on its first request and keeps it for the life of the program. The first two
// characters of the name must be the cell width, as in "09x28"; widths 18 and 26 are the bold
// ones.
const QImage &HeaderGlyphSheet(const QString &Name)
{
    static QMap<QString, QImage> sheets;
    auto it = sheets.find(Name);
    if (it == sheets.end()) {
        const int cell = Name.left(2).toInt();
        it = sheets.insert(Name, PaintGlyphSheet(cell, cell == 18 || cell == 26));
    }
    return *it;
}

// Works out the sheet, glyph size, image size and padded text of a line. With 64 characters per
// line in the small font the image is 576 pixels wide; normal glyphs then give 64 positions,
// double width or bold gives 32, and both together 16.
THeaderLineGeometry LineGeometry(const TPrintoutHeaderLine &Line)
{
    THeaderLineGeometry g;
    const bool large = Line.LargeFont(), bold = Line.Attributes() & haBold;
    g.CellWidth = large ? (bold ? 26 : 13) : (bold ? 18 : 9);
    // The zero in front of a single-digit width matters, since the sheet cache reads exactly two
    // characters back as the cell width.
    g.Sheet = QString::number(g.CellWidth).rightJustified(2, '0') + u"x28"_s;
    const int a = Line.Attributes();
    // Quadruple size wins when both the quadruple and the double bit are set; the same holds for
    // the height.
    g.GlyphWidth = g.CellWidth * ((a & haQuadrupleWidth) ? 4 : (a & haDoubleWidth) ? 2 : 1);
    g.GlyphHeight = GlyphCellHeight * ((a & haQuadrupleHeight) ? 4 : (a & haDoubleHeight) ? 2 : 1);
    // The width is counted in normal cells even for bold lines, so attributes change how many
    // glyphs fit and not how wide the picture is.
    g.ImageWidth = Line.CharsPerLine() * (large ? 13 : 9);
    g.ImageHeight = g.GlyphHeight;
    g.Positions = g.GlyphWidth > 0 ? g.ImageWidth / g.GlyphWidth : 0;
    // The line and PadStr number their alignments differently: 1 and 2 are swapped, and every
    // other value becomes 0.
    const int mode = Line.Alignment() == 1 ? 2 : Line.Alignment() == 2 ? 1 : 0;
    g.Text = PadStr(Line.GetText(), g.Positions, mode, ' ', true);
    return g;
}

QImage DrawHeaderLine(const THeaderLineGeometry &G, bool Inverse)
{
    // At least one pixel each way, because a painter cannot work on an empty image.
    QImage image(std::max(1, G.ImageWidth), std::max(1, G.ImageHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage &sheet = HeaderGlyphSheet(G.Sheet);
    QPainter p(&image);
    const int top = G.ImageHeight - G.GlyphHeight;
    for (int i = 0; i < G.Text.size(); ++i) {
        // The cast keeps bytes from 0x80 up positive; as a signed char they would point outside
        // the sheet.
        const QPoint cell = HeaderGlyphCell(G.CellWidth, static_cast<unsigned char>(G.Text[i]));
        QImage glyph = sheet.copy(cell.x(), cell.y(), G.CellWidth, GlyphCellHeight);
        // The whole cell is inverted, background included, so spaces in an inverse line come out
        // as solid black.
        if (Inverse)
            glyph.invertPixels();
        // Double and quadruple sizes come from stretching the cell here: a 9 by 28 cell fills 18
        // by 56 pixels when both directions are doubled.
        p.drawImage(QRect(i * G.GlyphWidth, top, G.GlyphWidth, G.GlyphHeight), glyph);
    }
    return image;
}

} // namespace console

namespace {

// The line's picture at its printed size where the row has room for it; in a narrower row it is drawn
// smaller as a whole (never cut), so that every line of the header can be read in a small window.
class TLinePreview : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull() || picture.width() <= width()) {
            QLabel::paintEvent(Event);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture of 576 by 28 in a label 192 wide is drawn 192 by 9 and starts 9 pixels down,
        // which centres it in the height.
        const QSize drawn = picture.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint(0, (height() - drawn.height()) / 2), drawn), picture);
    }
};

// The preview is as wide as the picture where there is room, and no narrower than a third of it.
void SetPreviewWidth(QLabel *Preview, int Width)
{
    // A picture of 576 pixels may shrink to 192. The inner maximum keeps the lower bound at 1 for
    // widths under 3.
    Preview->setMinimumWidth(std::min(Width, std::max(1, Width / 3)));
    Preview->setMaximumWidth(Width);
}

} // namespace

// ---- the field editor ----

TPrintoutHeaderLineFieldEditorFrame::TPrintoutHeaderLineFieldEditorFrame(QWidget *Parent) : QWidget(Parent)
{
    setFixedHeight(28);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    LinePanel = new QWidget(this);
    LinePanel->setObjectName(u"LinePanel"_s);
    outer->addWidget(LinePanel);
    auto *row = new QHBoxLayout(LinePanel);
    row->setContentsMargins(0, 0, 0, 0);
    auto label = [this](const QString &Name, const QString &Text) {
        auto *l = new QLabel(Text, LinePanel);
        l->setObjectName(Name);
        return l;
    };
    LineLabel = label(u"LineLabel"_s, u"linia"_s);
    LineIndexLabel = label(u"LineIndexLabel"_s, {});
    FieldLabel = label(u"FieldLabel"_s, u"pole"_s);
    FieldIndexLabel = label(u"FieldIndexLabel"_s, {});
    RemoveField = new QToolButton(LinePanel);
    RemoveField->setObjectName(u"RemoveField"_s);
    RemoveField->setText(u"−"_s);
    RemoveField->setToolTip(u"Usuń pole"_s);
    RemoveField->setAccessibleName(RemoveField->toolTip());
    FieldKind = new QComboBox(LinePanel);
    FieldKind->setObjectName(u"FieldKind"_s);
    FieldKind->setAccessibleName(u"Rodzaj pola"_s);
    // Kinds start at 1 and list positions at 0, so the list index is the kind minus one throughout
    // this class.
    for (int kind = 1; kind < HeaderFieldKinds; ++kind)
        FieldKind->addItem(HeaderFieldKindCaption(kind));
    FieldKind->setCurrentIndex(-1);
    FieldText = new QLineEdit(LinePanel);
    FieldText->setObjectName(u"FieldText"_s);
    FieldText->setAccessibleName(u"Tekst pola"_s);
    for (QWidget *w : std::initializer_list<QWidget *>{LineLabel, LineIndexLabel, FieldLabel, FieldIndexLabel,
                                                       RemoveField, FieldKind})
        row->addWidget(w);
    // The text takes the room up to its full width, and less in a narrow row.
    FieldText->setMinimumWidth(80);
    row->addWidget(FieldText, 1);
    row->addStretch();
    // Connected only after the list is filled: adding the first item already changes the current
    // index, and the handler needs FieldText to exist.
    connect(FieldKind, &QComboBox::currentIndexChanged, this, [this] { FieldKindChange(); });
    connect(FieldText, &QLineEdit::textChanged, this, [this] { FieldTextChange(); });
    connect(RemoveField, &QToolButton::clicked, this, [this] { RemoveFieldClick(); });
    hide();
    // Run once by hand to set the length limit for "no kind", as the changes above happened before
    // the signals were connected.
    FieldKindChange();
}

// With nothing selected the index is -1, so the result is 0.
int TPrintoutHeaderLineFieldEditorFrame::GetKind() const
{
    return FieldKind->currentIndex() + 1;
}

// Reports the new kind first and then fits the text to that kind's length limit. Text that has to
// be cut passes through textChanged, so the owner receives the shortened text after the kind.
void TPrintoutHeaderLineFieldEditorFrame::FieldKindChange()
{
    if (OnKindChange)
        OnKindChange(FieldKind);
    const int max = HeaderFieldMaxLength[std::clamp(GetKind(), 0, HeaderFieldKinds - 1)];
    // QLineEdit's own limit is 32767 characters: "no limit" is that.
    FieldText->setMaxLength(std::min(max, 32767));
    if (FieldText->text().size() > max)
        FieldText->setText(FieldText->text().left(max));
    FieldText->setEnabled(true);
    // A hidden editor, such as one still being constructed, must not ask for the focus.
    if (isVisible())
        FieldText->setFocus(Qt::OtherFocusReason);
}

// Passes the text control as the sender, whereas removal passes the editor itself; the viewer's
// lookup accepts either.
void TPrintoutHeaderLineFieldEditorFrame::FieldTextChange()
{
    if (OnTextChange)
        OnTextChange(FieldText);
}

void TPrintoutHeaderLineFieldEditorFrame::RemoveFieldClick()
{
    if (OnRemove)
        OnRemove(this);
}

void TPrintoutHeaderLineFieldEditorFrame::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // Kind list and text share 572 pixels: a list 150 wide leaves the text up to 422. The maximum
    // never drops below the minimum width.
    FieldText->setMaximumWidth(std::max(FieldText->minimumWidth(), 572 - FieldKind->width()));
}

// ---- the viewer ----

TPrintoutHeaderLineViewerFrame::TPrintoutHeaderLineViewerFrame(QWidget *Parent) : QWidget(Parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    LinePanel = new QWidget(this);
    LinePanel->setObjectName(u"LinePanel"_s);
    LinePanel->setFixedHeight(28);
    column->addWidget(LinePanel);
    auto *row = new QHBoxLayout(LinePanel);
    row->setContentsMargins(0, 0, 0, 0);
    LineLabel = new QLabel(u"linia"_s, LinePanel);
    LineLabel->setObjectName(u"LineLabel"_s);
    LineIndexLabel = new QLabel(LinePanel);
    LineIndexLabel->setObjectName(u"LineIndexLabel"_s);
    LineIndexLabel->setMinimumWidth(36);
    EditLine = new QToolButton(LinePanel);
    EditLine->setObjectName(u"EditLine"_s);
    EditLine->setCheckable(true);
    EditLine->setText(u"✎"_s);
    EditLine->setToolTip(u"Edytuj linię"_s);
    EditLine->setAccessibleName(EditLine->toolTip());
    InsertField = new QToolButton(LinePanel);
    InsertField->setObjectName(u"InsertField"_s);
    InsertField->setText(u"+"_s);
    InsertField->setToolTip(u"Dodaj pole"_s);
    InsertField->setAccessibleName(InsertField->toolTip());
    InsertField->setEnabled(false);
    LineImage = new TLinePreview(LinePanel);
    LineImage->setObjectName(u"LineImage"_s);
    SetPreviewWidth(LineImage, 576);
    LineImage->setFixedHeight(28);
    // A QLabel has no clicked signal, so clicks on the picture are caught through the event
    // filter.
    LineImage->installEventFilter(this);
    for (QWidget *w :
         std::initializer_list<QWidget *>{LineLabel, LineIndexLabel, EditLine, InsertField, LineImage})
        row->addWidget(w);
    row->addStretch();
    StartUpdateTimer = new QTimer(this);
    StartUpdateTimer->setObjectName(u"StartUpdateTimer"_s);
    // Puts a rebuild off until the current event has been handled; single shot, so one start leads
    // to one rebuild.
    StartUpdateTimer->setInterval(10);
    StartUpdateTimer->setSingleShot(true);
    connect(StartUpdateTimer, &QTimer::timeout, this, [this] { StartUpdateTimerTimer(); });
    connect(EditLine, &QToolButton::clicked, this, [this] { EditLineClick(); });
    connect(InsertField, &QToolButton::clicked, this, [this] { InsertFieldClick(); });
}

// The line is not deleted here, only its pointer back to this viewer is cleared, and only if it
// has not been given another viewer meanwhile.
TPrintoutHeaderLineViewerFrame::~TPrintoutHeaderLineViewerFrame()
{
    if (Line && Line->Viewer() == this)
        Line->SetViewer(nullptr);
}

bool TPrintoutHeaderLineViewerFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == LineImage && Event->type() == QEvent::MouseButtonRelease) {
        LineImageClick();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// Draws the line afresh from its current state; without a line the old picture stays. Sizes are
// set only when they differ, which avoids needless layout passes while typing.
void TPrintoutHeaderLineViewerFrame::Redraw()
{
    if (!Line)
        return;
    const THeaderLineGeometry g = LineGeometry(*Line);
    if (LineImage->maximumWidth() != g.ImageWidth)
        SetPreviewWidth(LineImage, g.ImageWidth);
    if (LineImage->height() != g.ImageHeight) {
        LineImage->setFixedHeight(g.ImageHeight);
        // The row grows with tall lines, to 56 pixels for double and 112 for quadruple height, but
        // keeps 28 as its least height for the buttons.
        LinePanel->setFixedHeight(std::max(28, g.ImageHeight));
    }
    FPicture = DrawHeaderLine(g, Line->Attributes() & haInverse);
    LineImage->setPixmap(QPixmap::fromImage(FPicture));
    // The picture is named as the line's preview; its text is the value a screen reader reads.
    LineImage->setAccessibleName(u"Podgląd linii "_s + LineIndexLabel->text());
    LineImage->setAccessibleDescription(FromBytes(Line->GetText()));
}

void TPrintoutHeaderLineViewerFrame::UpdateButtons()
{
    const bool edit = Line && Line->EditMode();
    // setChecked does not emit clicked, so showing the mode here does not toggle it again.
    EditLine->setChecked(edit);
    // The line is read only when edit is true, which already implies that there is one. A full
    // line turns the insert button off.
    InsertField->setEnabled(edit && Line->FieldCount() < HeaderMaxFieldsPerLine);
    Redraw();
}

// Makes editor i show field i for every field, reusing editors that exist, and refreshes the
// numbers in their labels. Surplus editors are deleted at once, so it must not run inside a signal
// sent by one of them; removal goes through the timer for that reason.
void TPrintoutHeaderLineViewerFrame::RebuildEditors()
{
    const int fields = Line ? Line->FieldCount() : 0;
    while (static_cast<int>(FieldEditors.size()) > fields) {
        TPrintoutHeaderLineFieldEditorFrame *last = FieldEditors.back();
        layout()->removeWidget(last);
        FieldEditors.pop_back();
        delete last;
    }
    for (int i = 0; i < fields; ++i) {
        if (i >= static_cast<int>(FieldEditors.size())) {
            auto *editor = new TPrintoutHeaderLineFieldEditorFrame(this);
            FieldEditors.push_back(editor);
            layout()->addWidget(editor);
        }
        TPrintoutHeaderLineFieldEditorFrame *editor = FieldEditors[i];
        editor->setObjectName(u"FieldEditor"_s + QString::number(i));
        editor->LineIndexLabel->setText(LineIndexLabel->text());
        editor->FieldIndexLabel->setText(u"nr "_s + QString::number(i + 1));
        // The events are set after the values, so that filling the editor does not write back into the line.
        editor->SetOnRemove({});
        editor->SetOnTextChange({});
        editor->SetOnKindChange({});
        const TPrintoutHeaderLineField *field = Line->Fields(i);
        // A kind outside the list shows as no selection; kind 3 selects index 2. The kind is set
        // before the text because it decides how long the text may be.
        editor->FieldKind->setCurrentIndex(
            field->Kind() >= 1 && field->Kind() < HeaderFieldKinds ? field->Kind() - 1 : -1);
        editor->FieldText->setText(FromBytes(field->Text()));
        editor->SetOnRemove([this](QObject *Sender) { RemoveField(Sender); });
        editor->SetOnTextChange([this](QObject *Sender) { FieldTextChanged(Sender); });
        editor->SetOnKindChange([this](QObject *Sender) { FieldKindChanged(Sender); });
        editor->show();
    }
    UpdateButtons();
}

// Removes the editors but leaves the line's fields alone. They are deleted immediately, so an
// editor's own signal handler must not call this.
void TPrintoutHeaderLineViewerFrame::ClearEditors()
{
    for (TPrintoutHeaderLineFieldEditorFrame *editor : FieldEditors) {
        layout()->removeWidget(editor);
        delete editor;
    }
    FieldEditors.clear();
    UpdateButtons();
}

// Finds the editor that owns a kind list or a text box, chosen by Kind, or that is the given
// object itself; null when none matches.
TPrintoutHeaderLineFieldEditorFrame *TPrintoutHeaderLineViewerFrame::EditorOf(QObject *Control,
                                                                              bool Kind) const
{
    for (TPrintoutHeaderLineFieldEditorFrame *editor : FieldEditors)
        if ((Kind ? static_cast<QObject *>(editor->FieldKind) : editor->FieldText) == Control ||
            editor == Control)
            return editor;
    return nullptr;
}

void TPrintoutHeaderLineViewerFrame::FieldTextChanged(QObject *Control)
{
    if (Control && Line) {
        TPrintoutHeaderLineFieldEditorFrame *editor = EditorOf(Control, false);
        // The position in the list serves as the field index. If no editor was found it equals the
        // list size, and the editor test below stops the write.
        const auto at = std::find(FieldEditors.begin(), FieldEditors.end(), editor) - FieldEditors.begin();
        if (editor && at < Line->FieldCount())
            Line->Fields(static_cast<int>(at))->SetText(ToBytes(editor->FieldText->text()));
    }
    Redraw();
}

void TPrintoutHeaderLineViewerFrame::FieldKindChanged(QObject *Sender)
{
    if (!Line)
        return;
    TPrintoutHeaderLineFieldEditorFrame *editor = EditorOf(Sender, true);
    const auto at = std::find(FieldEditors.begin(), FieldEditors.end(), editor) - FieldEditors.begin();
    // The count is compared as well, since the line may hold fewer fields than there are editors
    // until the next rebuild.
    if (editor && at < Line->FieldCount())
        Line->Fields(static_cast<int>(at))->SetKind(editor->GetKind());
}

// Drops the field from the line and its editor from the list in the same call. With three fields,
// removing number 1 moves field 2 and its editor both to index 1, so typing before the rebuild
// still reaches the right field.
void TPrintoutHeaderLineViewerFrame::RemoveField(QObject *Sender)
{
    if (!Line)
        return;
    const auto at = std::find(FieldEditors.begin(), FieldEditors.end(), Sender) - FieldEditors.begin();
    if (at >= Line->FieldCount())
        return;
    Line->RemoveField(Line->Fields(static_cast<int>(at)));
    // The editor that asked stays until its click has returned: the rebuild runs on the timer's tick. Its
    // place in the list goes at once, so the editors behind it keep matching their fields.
    TPrintoutHeaderLineFieldEditorFrame *editor = FieldEditors[at];
    FieldEditors.erase(FieldEditors.begin() + at);
    editor->hide();
    layout()->removeWidget(editor);
    // This runs inside the editor's own click, so deleting it directly would destroy the button
    // while it is still emitting.
    editor->deleteLater();
    // Starting a running timer restarts it, so quick successive removals end in one rebuild, which
    // also renumbers the remaining editors.
    StartUpdateTimer->start();
}

void TPrintoutHeaderLineViewerFrame::StartUpdateTimerTimer()
{
    StartUpdateTimer->stop();
    RebuildEditors();
}

// The listener is called before the mode flips, so it still sees the line in its previous mode.
// Without a line only the listener is called.
void TPrintoutHeaderLineViewerFrame::EditLineClick()
{
    if (OnEditLine)
        OnEditLine(this);
    if (Line)
        Line->SetEditMode(!Line->EditMode());
}

void TPrintoutHeaderLineViewerFrame::LineImageClick()
{
    EditLineClick();
}

void TPrintoutHeaderLineViewerFrame::InsertFieldClick()
{
    if (!Line)
        return;
    Line->AddField(8, {});
    // Rebuilding directly is possible here because the sender is the viewer's insert button, which
    // a rebuild does not delete.
    RebuildEditors();
}
