/*
 * Puts a themed, rounded box around an ordinary Qt edit, memo, combo box or list and makes the box
 * show the control's state. Linking a control restyles it, moves it into the frame, hooks its
 * change signal and evaluates it once without telling the form. Later changes run through
 * Evaluate, which sets the mark for short or unselected input and then calls the form's handler.
 * Theme changes go to the panel first and then into the control's style sheet. Combo and list rows
 * are drawn by delegates, but only rows flagged with QLMItemAdjustedRole, so the Adjust calls have
 * to be repeated after items are added.
 */
#include "QLM.Controls.Frames.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScrollBar>

namespace {

// HexRgb writes "#rrggbb" and drops the alpha, so a translucent colour becomes opaque in a style
// sheet. Where alpha matters, the caller has to write rgba() itself.
QString CssColor(TAlphaColor c)
{
    return ToQColor(c).name(QColor::HexRgb);
}

// Gives a label a theme although it refuses theme walks: the frames decide their prompt's theme themselves.
void ForceLabelTheme(TQLMLabel *label, TQLMColorTheme theme)
{
    // The refusal is lifted for this one call and set again afterwards, so a label passed here
    // ends up refusing theme walks whatever it did before.
    label->SetCanChangeTheme(true);
    label->SetTheme(theme);
    label->SetCanChangeTheme(false);
}

// Negative because the prompt starts above the frame: a frame at y = 40 has its prompt's top at y
// = 24.
constexpr int PROMPT_ABOVE_TOP_MARGIN = -16;
// Keeps the prompt level with a memo's first line instead of centred. The prompt's height shrinks
// by the same amount, so in a memo 90 high it is 84 high.
constexpr int MEMO_PROMPT_TOP_MARGIN = 6;
// Lists keep their rows off the frame's outline (and its wider focus outline).
constexpr int LIST_SIDE_INSET = 2;

// Shows the focus and the mouse of a linked control on its frame.
class TInputLookWatcher : public QObject {
public:
    // The frame is the parent and so owns the watcher. Apply runs at once because the control may
    // already have the focus or the mouse when it is linked, and no event would report that.
    TInputLookWatcher(TQLMPanel *frame, QWidget *control) : QObject(frame), FFrame(frame), FControl(control)
    {
        control->installEventFilter(this);
        Apply();
    }
    // The control may die before the frame does; the QPointer is null then and there is no filter
    // left to remove.
    ~TInputLookWatcher() override
    {
        if (FControl)
            FControl->removeEventFilter(this);
    }

    // Only observes: the base class's result is passed on, so the control still handles the events
    // itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            Apply();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Apply()
    {
        if (!FControl)
            return;
        // A hidden control does not light up the frame even while it holds the focus, and a
        // disabled one shows no hover. This is why Hide and EnabledChange are among the watched
        // events.
        FFrame->SetInputLook(FControl->hasFocus() && FControl->isVisible(),
                             FControl->isEnabled() && FControl->underMouse());
    }

    TQLMPanel *FFrame;
    QPointer<QWidget> FControl;
};

// Replaces the frame's watcher of an earlier control.
void WatchInputLook(TQLMPanel *frame, QWidget *control)
{
    for (QObject *child : frame->children())
        if (auto *watcher = dynamic_cast<TInputLookWatcher *>(child))
            delete watcher;
    new TInputLookWatcher(frame, control);
}

} // namespace

// Meant to be appended to a widget's own rules, since setStyleSheet replaces the whole sheet. The
// bar is 10px across and the handle has 2px margins, which leaves a 6px handle whose 3px radius
// rounds its ends fully. The zero-sized add-line and sub-line remove the arrow buttons.
QString QLMScrollBarStyleSheet(TQLMColorTheme theme)
{
    const QString handle = CssColor(QLMGrayBlue);
    const QString hover = CssColor(theme == QLMDark ? QLMLightGray : QLMButtonGrayBlue);
    return QStringLiteral("QScrollBar:vertical{background:transparent;width:10px;margin:0;border:none;}"
                          "QScrollBar:horizontal{background:transparent;height:10px;margin:0;border:none;}"
                          "QScrollBar::handle:vertical{background:%1;min-height:24px;border-radius:3px;"
                          "margin:2px;}"
                          "QScrollBar::handle:horizontal{background:%1;min-width:24px;border-radius:3px;"
                          "margin:2px;}"
                          "QScrollBar::handle:hover,QScrollBar::handle:pressed{background:%2;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;"
                          "background:none;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
        .arg(handle, hover);
}

// ---------------------------------------------------------------------------------------------------------
// TQLMTextBackground

TQLMTextBackground::TQLMTextBackground(QWidget *parent, bool memo)
    : TQLMPanel(parent), FPrompt(new TQLMLabel(this)), FMemo(memo)
{
    resize(DEFAULT_QLM_EDIT_WIDTH, memo ? 90 : DEFAULT_QLM_EDIT_HEIGHT);
    TQLMPanel::SetCornerRadius({4, 4});
    TQLMPanel::SetColorType(QLMEditColors);
    TQLMPanel::SetMarkedColorType(QLMEditColors);
    FPrompt->setFont(QLMFont(QLM_EDIT_TEXT_PROMPT_FONT_SIZE));
    FPrompt->setWordWrap(false);
    FPrompt->SetOpacity(QLM_EDIT_TEXT_PROMPT_OPACITY);
    FPrompt->SetAutoSize(true);
    FPrompt->SetColorType(QLMEditTextPromptColorType);
    // From here on the label changes its theme only through ForceLabelTheme.
    FPrompt->SetCanChangeTheme(false);
    // The prompt is raised above the control, so without this a click on the prompt's text would
    // not reach the edit below it.
    FPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A prompt still inside the frame is left to Qt, which deletes it with the frame's other children.
TQLMTextBackground::~TQLMTextBackground()
{
    // A prompt standing above the box lives in the frame's parent.
    if (FPrompt && FPrompt->parent() != this)
        delete FPrompt;
}

QString TQLMTextBackground::TextPrompt() const
{
    return FPrompt->Text();
}

// The prompt also serves as the control's accessible name. AfterLink does the same for a control
// linked later, so prompt and control can be set in either order.
void TQLMTextBackground::SetTextPrompt(const QString &text)
{
    FPrompt->SetText(text);
    if (Linked())
        Linked()->setAccessibleName(text);
    LayoutPrompt();
}

// The prompt has to be laid out anew since the two positions differ in parent, font and opacity.
// The handler is then called with a null sender, which tells a changed setting from typed input.
void TQLMTextBackground::SetPromptAbove(bool value)
{
    if (FPromptAbove == value)
        return;
    FPromptAbove = value;
    LayoutPrompt();
    Evaluate(nullptr, true);
}

// There is no test for an unchanged value: the handler runs on each call, with a null sender.
void TQLMTextBackground::SetMarkIfNotValid(bool value)
{
    FMarkIfNotValid = value;
    Evaluate(nullptr, true);
}

void TQLMTextBackground::SetMinLength(int value)
{
    FMinLength = value;
    Evaluate(nullptr, true);
}

void TQLMTextBackground::ValidateEdit()
{
    Evaluate(nullptr, true);
}

// Brings the prompt and the mark in line with the linked text. The sender is the control for typed
// input and null for calls from code; raise is false while linking, so that linking does not count
// as a change.
void TQLMTextBackground::Evaluate(QObject *sender, bool raise)
{
    if (!Linked())
        return;
    const QString text = LinkedText();
    // A prompt inside the box gives way to the first character typed. One above the box covers
    // nothing and stays.
    if (!FPromptAbove)
        FPrompt->setVisible(text.isEmpty());
    // With a minimum of 8, seven characters are marked and eight are not. A minimum of 0 marks
    // nothing, as no length is below it.
    const bool marked = FMarkIfNotValid && text.length() < FMinLength;
    // The prompt's colour depends on the mark only inside the box, so a prompt above needs no new
    // colour here.
    if (marked != IsMarked()) {
        SetIsMarked(marked);
        if (!FPromptAbove)
            ApplyPromptTheme();
    }
    // Comes last, so the handler already finds the new mark in place. It is called for each change
    // of the text, not only when the mark flips.
    if (raise && FChangeTracking)
        FChangeTracking(sender);
}

// Moves the prompt between its two homes and recomputes its font, place and visibility from
// scratch, so it can be called again at any time. It must run whenever the frame's size changes,
// and for a prompt above also when its position, parent or visibility does.
void TQLMTextBackground::LayoutPrompt()
{
    if (!FPrompt)
        return;
    if (FPromptAbove) {
        // Above the box the prompt stands outside the frame, so it lives beside it in the frame's parent.
        QWidget *host = parentWidget() ? parentWidget() : this;
        // Changing the parent hides a widget in Qt; the setVisible call further down brings the
        // prompt back.
        if (FPrompt->parentWidget() != host)
            FPrompt->setParent(host);
        FPrompt->setFont(QLMFont(QLM_EDIT_LABEL_FONT_SIZE));
        FPrompt->SetOpacity(1);
        FPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int h = FPrompt->sizeHint().height();
        // The geometry is in the host's coordinates, so in the parent the frame's own position is
        // added. A frame at (20, 40) and 300 wide puts the prompt at y = 24, its left margin to
        // the right of x = 20 and narrower than 300 by that margin.
        const QPoint origin = host == this ? QPoint(0, 0) : pos();
        FPrompt->setGeometry(origin.x() + QLM_EDIT_LABEL_LEFT_MARGIN, origin.y() + PROMPT_ABOVE_TOP_MARGIN,
                             width() - QLM_EDIT_LABEL_LEFT_MARGIN, h);
        // Asks isHidden and not isVisible: a frame in a form that is not shown yet is not hidden
        // itself, and its prompt must appear together with the form.
        FPrompt->setVisible(host == this || !isHidden());
        FPrompt->raise();
    } else {
        if (FPrompt->parentWidget() != this)
            FPrompt->setParent(this);
        FPrompt->setFont(QLMFont(QLM_EDIT_TEXT_PROMPT_FONT_SIZE));
        FPrompt->SetOpacity(QLM_EDIT_TEXT_PROMPT_OPACITY);
        const int top = FMemo ? MEMO_PROMPT_TOP_MARGIN : 0;
        FPrompt->setAlignment(Qt::AlignLeft | (FMemo ? Qt::AlignTop : Qt::AlignVCenter));
        FPrompt->setGeometry(QLM_EDIT_TEXT_PROMPT_LEFT_MARGIN, top,
                             width() - QLM_EDIT_TEXT_PROMPT_LEFT_MARGIN, height() - top);
        // With no control linked there is no text to cover, so the prompt shows.
        FPrompt->setVisible(!Linked() || LinkedText().isEmpty());
        FPrompt->raise();
    }
    // Must stay last: it replaces the opacity set above with one that also takes the theme and the
    // disabled state into account.
    ApplyPromptTheme();
}

// Picks the prompt's colour and opacity from its position, the frame's theme, the mark and the
// enabled state. It has to run again whenever one of these changes.
void TQLMTextBackground::ApplyPromptTheme()
{
    // A disabled box dims its prompt.
    const double dim = isEnabled() ? 1.0 : 0.45;
    if (FPromptAbove) {
        ForceLabelTheme(FPrompt, Theme());
        FPrompt->SetOpacity(dim);
        return;
    }
    if (Theme() == QLMBright) {
        // Inside a bright box: the bright theme's colour at half opacity.
        ForceLabelTheme(FPrompt, QLMBright);
        // The two factors multiply, so the prompt of a disabled box is fainter than either factor
        // alone would make it.
        FPrompt->SetOpacity(QLM_EDIT_TEXT_PROMPT_OPACITY * dim);
        return;
    }
    // Inside a dark box the bright colour at half opacity is unreadable (about 1.3:1); the dark
    // theme has a prompt colour of its own, readable on the plain and on the marked box.
    ForceLabelTheme(FPrompt, QLMDark);
    const TAlphaColor color = IsMarked() ? QLMDarkMarkedPromptColor : QLMDarkPromptColor;
    // Both entries get the same colour, so it does not matter which of them the label picks.
    FPrompt->SetTextColor({color, color});
    FPrompt->SetOpacity(dim);
}

// The panel comes first because ApplyPromptTheme and PaintLinked read the new theme back through
// Theme().
void TQLMTextBackground::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    if (FPrompt)
        ApplyPromptTheme();
    if (Linked())
        PaintLinked();
}

// The part of linking that edits and memos share. The derived class must have stored the control
// already, since Linked, LinkedText and PaintLinked work on the stored one.
void TQLMTextBackground::AfterLink()
{
    QWidget *control = Linked();
    // setParent hides the control, hence the show. A control that already sits in the frame keeps
    // its visibility.
    if (control->parentWidget() != this) {
        control->setParent(this);
        control->show();
    }
    control->setGeometry(rect());
    // An empty prompt leaves alone an accessible name the form gave the control.
    if (!TextPrompt().isEmpty())
        control->setAccessibleName(TextPrompt());
    // A control just moved into the frame lies on top of its siblings and would cover the prompt.
    FPrompt->raise();
    WatchInputLook(this, control);
    Evaluate(control, false);
    // Setting the present theme again gives the newly linked control its colours.
    SetTheme(Theme());
    PaintLinked();
}

// A prompt above the box is a sibling of the frame, so it does not follow when the frame is moved,
// given another parent, shown or hidden. These events make it follow; a prompt inside needs none
// of this. The base class handles the event first, so the layout works with the settled state.
bool TQLMTextBackground::event(QEvent *event)
{
    const bool result = TQLMPanel::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::ParentChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (FPromptAbove)
            LayoutPrompt();
        break;
    default:
        break;
    }
    return result;
}

void TQLMTextBackground::changeEvent(QEvent *event)
{
    TQLMPanel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (FPrompt)
            ApplyPromptTheme();
        if (Linked())
            PaintLinked();
        update();
    }
}

// The control fills the whole frame; its text is kept off the outline by its own margins.
void TQLMTextBackground::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    if (Linked())
        Linked()->setGeometry(rect());
    LayoutPrompt();
}

// ---------------------------------------------------------------------------------------------------------
// TQLMEditBackground, TQLMMemoBackground

TQLMEditBackground::TQLMEditBackground(QWidget *parent) : TQLMTextBackground(parent, false)
{
    // Not done in the base constructor: the layout asks for the linked control and its text, and
    // virtual calls made while the base is being built do not reach this class.
    LayoutPrompt();
}

QString TQLMEditBackground::LinkedText() const
{
    return FEdit ? FEdit->text() : QString();
}

void TQLMEditBackground::SetEdit(QLineEdit *edit)
{
    // An edit linked earlier must no longer report its typing to this frame.
    if (FConnection)
        disconnect(FConnection);
    FEdit = edit;
    if (!edit)
        return;
    edit->setFrame(false);
    edit->setFont(QLMMonoFont(QLM_EDIT_FONT_SIZE, true));
    const QMargins margins = edit->textMargins();
    // A left margin the form has set is kept. Otherwise the text gets the prompt's own left
    // margin, so typed text starts where the prompt stood.
    if (margins.left() == 0)
        edit->setTextMargins(QLM_EDIT_TEXT_PROMPT_LEFT_MARGIN, margins.top(), margins.right(),
                             margins.bottom());
    // Qt's placeholder would be drawn in the same place as the frame's prompt.
    edit->setPlaceholderText(QString());
    FConnection = connect(edit, &QLineEdit::textChanged, this, [this] { Evaluate(FEdit, true); });
    AfterLink();
}

void TQLMEditBackground::PaintLinked()
{
    QColor dimmed = ToQColor(QLMEditTextColor[Theme()]);
    // 0.45 is the factor that dims the prompt of a disabled box too; as a byte it comes to 115 of
    // 255. The colour is written out as rgba() because CssColor would lose the alpha.
    dimmed.setAlphaF(0.45f);
    FEdit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}"
                                        "QLineEdit:disabled{color:rgba(%2,%3,%4,%5);}")
                             .arg(CssColor(QLMEditTextColor[Theme()]))
                             .arg(dimmed.red())
                             .arg(dimmed.green())
                             .arg(dimmed.blue())
                             .arg(dimmed.alpha()));
}

TQLMMemoBackground::TQLMMemoBackground(QWidget *parent) : TQLMTextBackground(parent, true)
{
    LayoutPrompt();
}

QString TQLMMemoBackground::LinkedText() const
{
    return FMemo ? FMemo->toPlainText() : QString();
}

void TQLMMemoBackground::SetMemo(QPlainTextEdit *memo)
{
    if (FConnection)
        disconnect(FConnection);
    FMemo = memo;
    if (!memo)
        return;
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(QLMMonoFont(QLM_EDIT_FONT_SIZE, true));
    // The margins go into the memo's style sheet, which would otherwise reset them.
    FMemoMargins = memo->contentsMargins();
    // Left, top, right, bottom: 8 at the left and 2 elsewhere, used only if the memo brings no
    // left margin of its own.
    if (FMemoMargins.left() == 0)
        FMemoMargins = QMargins(8, 2, 2, 2);
    memo->setPlaceholderText(QString());
    // Tab leaves the memo: tab characters are not text there.
    memo->setTabChangesFocus(true);
    FConnection = connect(memo, &QPlainTextEdit::textChanged, this, [this] { Evaluate(FMemo, true); });
    AfterLink();
}

void TQLMMemoBackground::PaintLinked()
{
    // Style sheets order padding as top, right, bottom, left, unlike QMargins, so the default
    // margins come out as "2px 2px 2px 8px". The scroll bar rules are part of the same sheet since
    // each call replaces the earlier one.
    FMemo->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit{background:transparent;border:none;color:%1;padding:%2px %3px %4px %5px;}")
            .arg(CssColor(QLMEditTextColor[Theme()]))
            .arg(FMemoMargins.top())
            .arg(FMemoMargins.right())
            .arg(FMemoMargins.bottom())
            .arg(FMemoMargins.left()) +
        QLMScrollBarStyleSheet(Theme()));
}

// ---------------------------------------------------------------------------------------------------------
// Combo box

TQLMComboBoxItemPainter::TQLMComboBoxItemPainter(TQLMComboBoxBackground *frame)
    : QStyledItemDelegate(frame), FFrame(frame)
{
}

// Draws a row in layers: the box's fill, the band for the selected or hovered row, the text and
// the check mark. The opacity set for a band has to return to 1 before the text is drawn.
void TQLMComboBoxItemPainter::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // Items added after the last adjustment keep the framework's own look.
    if (!index.data(QLMItemAdjustedRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TQLMColorTheme theme = FFrame->Theme();
    const QRectF r = option.rect;
    const QColor textColor = ToQColor(QLMEditTextColor[theme]);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath background;
    background.addRoundedRect(r.adjusted(-1, -1, 1, 1), FFrame->XRadius(), FFrame->YRadius());
    painter->fillPath(background, ToQColor(FFrame->Fill().Color));
    // The selected item is not filled with the box's own fill at half opacity, which on the box's
    // fill shows nothing; the current row of the drop-down gets the list box's grey-blue band instead.
    const bool inDropDown = qobject_cast<const QAbstractItemView *>(option.widget) != nullptr;
    if (inDropDown && (option.state & QStyle::State_Selected)) {
        painter->setOpacity(theme == QLMBright ? 0.33 : 0.75);
        painter->fillRect(r.adjusted(0, 1, 0, -1), ToQColor(QLMGrayBlue));
    } else if (inDropDown && (option.state & QStyle::State_MouseOver)) {
        painter->setOpacity(theme == QLMBright ? QLM_LIST_HOVER_OPACITY_BRIGHT : QLM_LIST_HOVER_OPACITY_DARK);
        painter->fillRect(r.adjusted(0, 1, 0, -1), ToQColor(QLMGrayBlue));
    }

    painter->setOpacity(1);
    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.isValid() ? font.value<QFont>() : QLMFont(QLM_COMBO_BOX_FONT_SIZE, true));
    painter->setPen(textColor);
    // The same left margin as the padding in PaintLinked, so rows line up with the text in the
    // closed box.
    painter->drawText(r.adjusted(QLM_COMBO_BOX_LEFT_MARGIN, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());

    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (FFrame->ShowCheckMarks() && checked) {
        // Only in the dropped-down list, not where the item shows inside the frame's own box.
        QRect itemOnScreen = option.rect;
        if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            itemOnScreen.moveTopLeft(view->viewport()->mapToGlobal(option.rect.topLeft()));
        // Row and frame belong to different windows while the list is dropped down, so they can be
        // compared only in screen coordinates. A row that overlaps the frame counts as the one
        // shown in the box.
        const QRect frameOnScreen(FFrame->mapToGlobal(QPoint(0, 0)), FFrame->size());
        if (!itemOnScreen.intersects(frameOnScreen)) {
            // For a row of 200 by 30 at the origin the box starts at x = 166 and is 34 by 30.
            // Taking 8 off each side leaves 18 by 14 at (174, 8), and the mark's points are scaled
            // to that.
            QRectF box(r.right() - r.height() - 4, r.top(), r.height() + 4, r.height());
            box.adjust(8, 8, -8, -8);
            QPolygonF mark;
            for (const QPointF &p : CHECK_MARK)
                mark << QPointF(box.left() + 2 + p.x() * box.width(), box.top() + 1 + p.y() * box.height());
            painter->setPen(Qt::NoPen);
            painter->setBrush(textColor);
            painter->drawPolygon(mark);
        }
    }
    painter->restore();
}

QSize TQLMComboBoxItemPainter::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least as tall as the frame: a hint of 22 in a frame of height 32 gives 32, while
    // a hint of 40 stays.
    size.setHeight(qMax(size.height(), FFrame->height()));
    return size;
}

TQLMComboBoxBackground::TQLMComboBoxBackground(QWidget *parent)
    : TQLMPanel(parent), FPainter(new TQLMComboBoxItemPainter(this))
{
    resize(DEFAULT_QLM_EDIT_WIDTH, DEFAULT_QLM_EDIT_HEIGHT);
    TQLMPanel::SetCornerRadius({4, 4});
    TQLMPanel::SetColorType(QLMEditColors);
    TQLMPanel::SetMarkedColorType(QLMEditColors);
}

void TQLMComboBoxBackground::SetMarkIfNoneSelected(bool value)
{
    FMarkIfNoneSelected = value;
    Evaluate(nullptr, true);
}

void TQLMComboBoxBackground::SetShowCheckMarks(bool value)
{
    FShowCheckMarks = value;
    // The marks show only in the dropped-down list, so only its viewport needs painting.
    if (FComboBox)
        FComboBox->view()->viewport()->update();
}

void TQLMComboBoxBackground::SetComboBox(QComboBox *comboBox)
{
    if (FConnection)
        disconnect(FConnection);
    FComboBox = comboBox;
    if (!comboBox)
        return;
    if (comboBox->parentWidget() != this) {
        comboBox->setParent(this);
        comboBox->show();
    }
    comboBox->setFont(QLMFont(QLM_COMBO_BOX_FONT_SIZE, true));
    comboBox->setItemDelegate(FPainter);
    AdjustComboBoxItems();
    comboBox->setGeometry(rect());
    FConnection =
        connect(comboBox, &QComboBox::currentIndexChanged, this, [this] { Evaluate(FComboBox, true); });
    // The view reports the row under the mouse without a pressed button only with tracking and
    // hover on; the painter's hover band depends on it.
    comboBox->view()->setMouseTracking(true);
    comboBox->view()->viewport()->setAttribute(Qt::WA_Hover);
    WatchInputLook(this, comboBox);
    Evaluate(comboBox, false);
    SetTheme(Theme());
    PaintLinked();
}

// Has to be called again after items are added: a row without the flag is painted by the framework
// and not by this frame's painter.
void TQLMComboBoxBackground::AdjustComboBoxItems()
{
    if (!FComboBox)
        return;
    for (int i = 0; i < FComboBox->count(); ++i) {
        FComboBox->setItemData(i, true, QLMItemAdjustedRole);
        FComboBox->setItemData(i, QLMFont(QLM_COMBO_BOX_FONT_SIZE, true), Qt::FontRole);
        // The item's own text is not to be seen: the painter draws it.
        FComboBox->setItemData(i, QColor(0, 0, 0, 0), Qt::ForegroundRole);
    }
    // With scroll bars: on a real display a long drop-down needs one; it is themed.
    FComboBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FComboBox->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TQLMComboBoxBackground::Evaluate(QObject *sender, bool raise)
{
    if (!FComboBox)
        return;
    // A combo box reports index -1 when nothing is selected.
    SetIsMarked(FMarkIfNoneSelected && FComboBox->currentIndex() < 0);
    if (raise && FComboBoxChange)
        FComboBoxChange(sender);
}

void TQLMComboBoxBackground::PaintLinked()
{
    const QString text = CssColor(QLMEditTextColor[Theme()]);
    // "combobox-popup: 0" drops the list down below the box (above it when the screen has no room below)
    // instead of laying it over the box.
    FComboBox->setStyleSheet(
        QStringLiteral("QComboBox{background:transparent;border:none;color:%1;padding-left:%2px;"
                       "combobox-popup:0;}")
            .arg(text)
            .arg(QLM_COMBO_BOX_LEFT_MARGIN));
    // The drop-down's view gets a sheet of its own, with its background and border taken from the
    // frame's present colours so that the list looks like part of the box.
    FComboBox->view()->setStyleSheet(
        QStringLiteral("QAbstractItemView{background:%1;border:1px solid %2;outline:0;}")
            .arg(CssColor(FillColor()[Theme()]), CssColor(StrokeColor()[Theme()])) +
        QLMScrollBarStyleSheet(Theme()));
}

void TQLMComboBoxBackground::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    if (FComboBox)
        PaintLinked();
}

void TQLMComboBoxBackground::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    if (FComboBox)
        FComboBox->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------------------
// List box

void TListBox::SetShowCheckboxes(bool value)
{
    FShowCheckboxes = value;
    // The painter reads the flag at each painting, so a repaint is enough.
    viewport()->update();
}

void TListBox::SetItemHeight(int value)
{
    FItemHeight = value;
    // Makes the view ask the delegate for its size hints again. A height of 0 or less leaves the
    // rows at the framework's height.
    doItemsLayout();
}

// Space or Select without modifiers flips the current row's tick and is used up here. With no
// current row, or with check boxes off, the key goes to the list as usual.
void TListBox::keyPressEvent(QKeyEvent *event)
{
    if (FShowCheckboxes && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
        event->modifiers() == Qt::NoModifier) {
        if (QListWidgetItem *item = currentItem()) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidgetItem *item = itemAt(event->position().toPoint());
    // The tick zone is the first 26 pixels of a row, the strip the painter leaves free of the
    // selection band: a click at 25 flips the tick, one at 26 does not. The base class still gets
    // the click afterwards, so the row can become current as well.
    if (FShowCheckboxes && item && event->position().x() - visualItemRect(item).left() < 26)
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    QListWidget::mousePressEvent(event);
}

TQLMListBoxItemPainter::TQLMListBoxItemPainter(TQLMListBoxBackground *frame)
    : QStyledItemDelegate(frame), FFrame(frame)
{
}

QSize TQLMListBoxItemPainter::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (TListBox *list = FFrame->ListBox(); list && list->ItemHeight() > 0)
        size.setHeight(list->ItemHeight());
    return size;
}

// Ticks of adjusted rows are flipped by TListBox's own mouse and key handlers. If the framework's
// delegate handled the same input too, one click could flip a tick twice and leave it as it was.
bool TQLMListBoxItemPainter::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.data(QLMItemAdjustedRole).toBool())
        return false;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void TQLMListBoxItemPainter::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (!index.data(QLMItemAdjustedRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const TQLMColorTheme theme = FFrame->Theme();
    const bool checkBoxes = FFrame->ListBox() && FFrame->ListBox()->ShowCheckboxes();
    const QRectF r = option.rect;
    painter->save();

    painter->fillRect(r, ToQColor(FFrame->Fill().Color));

    // With check boxes the band starts at 26 so that the box stays clear of it. One pixel is left
    // free at the top and at the bottom, which keeps the bands of neighbouring rows apart.
    const QRectF band = r.adjusted(checkBoxes ? 26 : 0, 1, 0, -1);
    if (option.state & QStyle::State_Selected) {
        painter->setOpacity(theme == QLMBright ? 0.33 : 0.75);
        painter->fillRect(band, ToQColor(QLMGrayBlue));
        painter->setOpacity(1);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->setOpacity(theme == QLMBright ? QLM_LIST_HOVER_OPACITY_BRIGHT : QLM_LIST_HOVER_OPACITY_DARK);
        painter->fillRect(band, ToQColor(QLMGrayBlue));
        painter->setOpacity(1);
    }

    double textLeft = 4;
    if (checkBoxes) {
        const double h = r.height();
        // In a row 30 high the square starts at x = 0, y = 5 and is 20 wide. The point of a ticked
        // row starts at 6.5 and 11.5 with a size of 7, which centres it in the square.
        const QRectF square(r.left() + (h - 20) / 2 - 5, r.top() + (h - 20) / 2, 20, 20);
        painter->setPen(QPen(ToQColor(QLMCheckBoxStrokeColor[theme]), 1));
        painter->setBrush(ToQColor(QLMCheckBoxFillColor[theme]));
        // Moving in by half a pixel keeps the outline, one pixel wide, inside the square.
        painter->drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            const QRectF point(r.left() + (h - 7) / 2 - 5, r.top() + (h - 7) / 2, 7, 7);
            painter->setPen(QPen(ToQColor(QLMCheckBoxPointFillColor[theme]), 1));
            painter->setBrush(ToQColor(QLMCheckBoxPointFillColor[theme]));
            painter->drawRect(point.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        // 4 pixels after the band's start, the same gap as in rows without check boxes.
        textLeft = 30;
    }

    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.isValid() ? font.value<QFont>() : QLMFont(QLM_LIST_BOX_FONT_SIZE, true));
    painter->setPen(ToQColor(QLMEditTextColor[theme]));
    painter->drawText(r.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());

    // The current row of a focused list (the one Space ticks and the arrows move) carries the focus ring.
    const bool current = option.state & QStyle::State_HasFocus;
    if (current && option.widget && option.widget->hasFocus()) {
        const double w = QLM_FOCUS_RING_WIDTH;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ToQColor(QLMFocusColor[theme]), w));
        painter->setBrush(Qt::NoBrush);
        // Moving in by half the pen's width keeps the whole ring inside the row, where its
        // neighbours do not paint over it.
        painter->drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), 3, 3);
    }
    painter->restore();
}

TQLMListBoxBackground::TQLMListBoxBackground(QWidget *parent)
    : TQLMPanel(parent), FPainter(new TQLMListBoxItemPainter(this))
{
    resize(DEFAULT_QLM_LIST_BOX_WIDTH, DEFAULT_QLM_LIST_BOX_HEIGHT);
    TQLMPanel::SetCornerRadius({4, 4});
    TQLMPanel::SetColorType(QLMEditColors);
    TQLMPanel::SetMarkedColorType(QLMEditColors);
}

void TQLMListBoxBackground::SetMarkIfNoneSelected(bool value)
{
    FMarkIfNoneSelected = value;
    Evaluate(nullptr, true);
}

void TQLMListBoxBackground::SetListBox(TListBox *listBox)
{
    if (FConnection)
        disconnect(FConnection);
    FListBox = listBox;
    if (!listBox)
        return;
    if (listBox->parentWidget() != this) {
        listBox->setParent(this);
        listBox->show();
    }
    listBox->setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate; the painter belongs to the frame, its
    // parent.
    listBox->setItemDelegate(FPainter);
    listBox->setMouseTracking(true);
    listBox->viewport()->setAttribute(Qt::WA_Hover);
    AdjustListBoxItems();
    // A frame 200 wide gives a list 196 wide. resizeEvent computes the same rectangle, so the two
    // have to be changed together.
    listBox->setGeometry(
        rect().adjusted(LIST_SIDE_INSET, QLM_LIST_BOX_MARGIN, -LIST_SIDE_INSET, -QLM_LIST_BOX_MARGIN));
    WatchInputLook(this, listBox);
    FConnection =
        connect(listBox, &QListWidget::currentRowChanged, this, [this] { Evaluate(FListBox, true); });
    Evaluate(listBox, false);
    // Needed even though the theme stays the same: SetTheme is where the list gets its style
    // sheet.
    SetTheme(Theme());
}

// The flag turns on both the frame's own painting and its handling of ticks, so rows added later
// need another call. The item's own text colour is made transparent because the painter draws the
// text itself.
void TQLMListBoxBackground::AdjustListBoxItems()
{
    if (!FListBox)
        return;
    for (int i = 0; i < FListBox->count(); ++i) {
        QListWidgetItem *item = FListBox->item(i);
        item->setData(QLMItemAdjustedRole, true);
        item->setFont(QLMFont(QLM_LIST_BOX_FONT_SIZE, true));
        item->setForeground(QColor(0, 0, 0, 0));
    }
}

void TQLMListBoxBackground::Evaluate(QObject *sender, bool raise)
{
    if (!FListBox)
        return;
    // The current row is -1 when the list has none.
    SetIsMarked(FMarkIfNoneSelected && FListBox->currentRow() < 0);
    if (raise && FListBoxChange)
        FListBoxChange(sender);
}

void TQLMListBoxBackground::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    if (FListBox) {
        FListBox->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none;outline:0;}") +
                                QLMScrollBarStyleSheet(theme));
        // The rows take their colours from the frame and its theme and not from the style sheet,
        // so they are repainted explicitly.
        FListBox->viewport()->update();
    }
}

void TQLMListBoxBackground::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    if (FListBox)
        FListBox->setGeometry(
            rect().adjusted(LIST_SIDE_INSET, QLM_LIST_BOX_MARGIN, -LIST_SIDE_INSET, -QLM_LIST_BOX_MARGIN));
}
