#include "QLM.Controls.Frames.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QScrollBar>

namespace {

QString CssColor(TAlphaColor c)
{
    return ToQColor(c).name(QColor::HexRgb);
}

// Gives a label a theme although it refuses theme walks: the frames decide their prompt's theme themselves.
void ForceLabelTheme(TQLMLabel *label, TQLMColorTheme theme)
{
    label->SetCanChangeTheme(true);
    label->SetTheme(theme);
    label->SetCanChangeTheme(false);
}

constexpr int PROMPT_ABOVE_TOP_MARGIN = -16;
constexpr int MEMO_PROMPT_TOP_MARGIN = 6;

} // namespace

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
    FPrompt->SetCanChangeTheme(false);
    FPrompt->setAttribute(Qt::WA_TransparentForMouseEvents);
}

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

void TQLMTextBackground::SetTextPrompt(const QString &text)
{
    FPrompt->SetText(text);
    if (Linked())
        Linked()->setAccessibleName(text);
    LayoutPrompt();
}

void TQLMTextBackground::SetPromptAbove(bool value)
{
    if (FPromptAbove == value)
        return;
    FPromptAbove = value;
    LayoutPrompt();
    Evaluate(nullptr, true);
}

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

void TQLMTextBackground::Evaluate(QObject *sender, bool raise)
{
    if (!Linked())
        return;
    const QString text = LinkedText();
    if (!FPromptAbove)
        FPrompt->setVisible(text.isEmpty());
    SetIsMarked(FMarkIfNotValid && text.length() < FMinLength);
    if (raise && FChangeTracking)
        FChangeTracking(sender);
}

void TQLMTextBackground::LayoutPrompt()
{
    if (!FPrompt)
        return;
    if (FPromptAbove) {
        // Above the box the prompt stands outside the frame, so it lives beside it in the frame's parent.
        QWidget *host = parentWidget() ? parentWidget() : this;
        if (FPrompt->parentWidget() != host)
            FPrompt->setParent(host);
        FPrompt->setFont(QLMFont(QLM_EDIT_LABEL_FONT_SIZE));
        FPrompt->SetOpacity(1);
        FPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int h = FPrompt->sizeHint().height();
        const QPoint origin = host == this ? QPoint(0, 0) : pos();
        FPrompt->setGeometry(origin.x() + QLM_EDIT_LABEL_LEFT_MARGIN, origin.y() + PROMPT_ABOVE_TOP_MARGIN,
                             width() - QLM_EDIT_LABEL_LEFT_MARGIN, h);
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
        FPrompt->setVisible(!Linked() || LinkedText().isEmpty());
        FPrompt->raise();
    }
    ApplyPromptTheme();
}

void TQLMTextBackground::ApplyPromptTheme()
{
    ForceLabelTheme(FPrompt, FPromptAbove ? Theme() : QLMBright);
}

void TQLMTextBackground::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    if (FPrompt)
        ApplyPromptTheme();
    if (Linked())
        PaintLinked();
}

void TQLMTextBackground::AfterLink()
{
    QWidget *control = Linked();
    if (control->parentWidget() != this) {
        control->setParent(this);
        control->show();
    }
    control->setGeometry(rect());
    if (!TextPrompt().isEmpty())
        control->setAccessibleName(TextPrompt());
    FPrompt->raise();
    Evaluate(control, false);
    SetTheme(Theme());
    PaintLinked();
}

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
    LayoutPrompt();
}

QString TQLMEditBackground::LinkedText() const
{
    return FEdit ? FEdit->text() : QString();
}

void TQLMEditBackground::SetEdit(QLineEdit *edit)
{
    if (FConnection)
        disconnect(FConnection);
    FEdit = edit;
    if (!edit)
        return;
    edit->setFrame(false);
    edit->setFont(QLMMonoFont(QLM_EDIT_FONT_SIZE, true));
    const QMargins margins = edit->textMargins();
    if (margins.left() == 0)
        edit->setTextMargins(QLM_EDIT_TEXT_PROMPT_LEFT_MARGIN, margins.top(), margins.right(),
                             margins.bottom());
    edit->setPlaceholderText(QString());
    FConnection = connect(edit, &QLineEdit::textChanged, this, [this] { Evaluate(FEdit, true); });
    AfterLink();
}

void TQLMEditBackground::PaintLinked()
{
    FEdit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}")
                             .arg(CssColor(QLMEditTextColor[Theme()])));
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
    if (FMemoMargins.left() == 0)
        FMemoMargins = QMargins(8, 2, 2, 2);
    memo->setPlaceholderText(QString());
    FConnection = connect(memo, &QPlainTextEdit::textChanged, this, [this] { Evaluate(FMemo, true); });
    AfterLink();
}

void TQLMMemoBackground::PaintLinked()
{
    FMemo->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit{background:transparent;border:none;color:%1;padding:%2px %3px %4px %5px;}")
            .arg(CssColor(QLMEditTextColor[Theme()]))
            .arg(FMemoMargins.top())
            .arg(FMemoMargins.right())
            .arg(FMemoMargins.bottom())
            .arg(FMemoMargins.left()));
}

// ---------------------------------------------------------------------------------------------------------
// Combo box

TQLMComboBoxItemPainter::TQLMComboBoxItemPainter(TQLMComboBoxBackground *frame)
    : QStyledItemDelegate(frame), FFrame(frame)
{
}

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
    painter->setOpacity((option.state & QStyle::State_Selected) ? 0.5 : 1);
    painter->fillPath(background, ToQColor(FFrame->Fill().Color));

    painter->setOpacity(1);
    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.isValid() ? font.value<QFont>() : QLMFont(QLM_COMBO_BOX_FONT_SIZE, true));
    painter->setPen(textColor);
    painter->drawText(r.adjusted(QLM_COMBO_BOX_LEFT_MARGIN, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());

    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (FFrame->ShowCheckMarks() && checked) {
        // Only in the dropped-down list, not where the item shows inside the frame's own box.
        QRect itemOnScreen = option.rect;
        if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            itemOnScreen.moveTopLeft(view->viewport()->mapToGlobal(option.rect.topLeft()));
        const QRect frameOnScreen(FFrame->mapToGlobal(QPoint(0, 0)), FFrame->size());
        if (!itemOnScreen.intersects(frameOnScreen)) {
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
    Evaluate(comboBox, false);
    SetTheme(Theme());
    PaintLinked();
}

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
    FComboBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FComboBox->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TQLMComboBoxBackground::Evaluate(QObject *sender, bool raise)
{
    if (!FComboBox)
        return;
    SetIsMarked(FMarkIfNoneSelected && FComboBox->currentIndex() < 0);
    if (raise && FComboBoxChange)
        FComboBoxChange(sender);
}

void TQLMComboBoxBackground::PaintLinked()
{
    const QString text = CssColor(QLMEditTextColor[Theme()]);
    FComboBox->setStyleSheet(
        QStringLiteral("QComboBox{background:transparent;border:none;color:%1;padding-left:%2px;}")
            .arg(text)
            .arg(QLM_COMBO_BOX_LEFT_MARGIN));
    FComboBox->view()->setStyleSheet(
        QStringLiteral("QAbstractItemView{background:%1;border:none;}").arg(CssColor(Fill().Color)));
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
    viewport()->update();
}

void TListBox::SetItemHeight(int value)
{
    FItemHeight = value;
    doItemsLayout();
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidgetItem *item = itemAt(event->position().toPoint());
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

    if (option.state & QStyle::State_Selected) {
        const QRectF band = r.adjusted(checkBoxes ? 26 : 0, 1, 0, -1);
        painter->setOpacity(theme == QLMBright ? 0.33 : 0.75);
        painter->fillRect(band, ToQColor(QLMGrayBlue));
        painter->setOpacity(1);
    }

    double textLeft = 4;
    if (checkBoxes) {
        const double h = r.height();
        const QRectF square(r.left() + (h - 20) / 2 - 5, r.top() + (h - 20) / 2, 20, 20);
        painter->setPen(QPen(ToQColor(QLMCheckBoxStrokeColor[theme]), 1));
        painter->setBrush(ToQColor(QLMCheckBoxFillColor[theme]));
        painter->drawRect(square.adjusted(0.5, 0.5, -0.5, -0.5));
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            const QRectF point(r.left() + (h - 7) / 2 - 5, r.top() + (h - 7) / 2, 7, 7);
            painter->setPen(QPen(ToQColor(QLMCheckBoxPointFillColor[theme]), 1));
            painter->setBrush(ToQColor(QLMCheckBoxPointFillColor[theme]));
            painter->drawRect(point.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        textLeft = 30;
    }

    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.isValid() ? font.value<QFont>() : QLMFont(QLM_LIST_BOX_FONT_SIZE, true));
    painter->setPen(ToQColor(QLMEditTextColor[theme]));
    painter->drawText(r.adjusted(textLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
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
    listBox->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:none;}"));
    listBox->setItemDelegate(FPainter);
    AdjustListBoxItems();
    listBox->setGeometry(rect().adjusted(0, QLM_LIST_BOX_MARGIN, 0, -QLM_LIST_BOX_MARGIN));
    FConnection =
        connect(listBox, &QListWidget::currentRowChanged, this, [this] { Evaluate(FListBox, true); });
    Evaluate(listBox, false);
    SetTheme(Theme());
}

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
    SetIsMarked(FMarkIfNoneSelected && FListBox->currentRow() < 0);
    if (raise && FListBoxChange)
        FListBoxChange(sender);
}

void TQLMListBoxBackground::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    if (FListBox)
        FListBox->viewport()->update();
}

void TQLMListBoxBackground::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    if (FListBox)
        FListBox->setGeometry(rect().adjusted(0, QLM_LIST_BOX_MARGIN, 0, -QLM_LIST_BOX_MARGIN));
}
