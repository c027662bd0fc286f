/*
 * Supplies the widgets the console's forms are made of and the builder that puts them into a form
 * layout. TFormBuilder creates each control with the frame as parent and passes it to Add, which
 * sets the object name, the label and the accessible name. The grid, radio group, check list,
 * wrapping check box and up-down pair adapt Qt widgets to index-based access and keyboard use.
 * NameUnnamedControls names input controls that were left without an accessible name, and a
 * separate accessibility interface makes combo boxes report that name.
 */
#include "ConsoleControls.h"

#include "DateTimeSelector.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TStringGrid::TStringGrid(int ColCount, int RowCount, int FixedCols, int FixedRows, QWidget *Parent)
    : QTableWidget(RowCount, ColCount, Parent), FFixedCols(FixedCols), FFixedRows(FixedRows)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Tab goes on to the next control; the arrow keys move between the cells.
    setTabKeyNavigation(false);
    // Typing into an editable cell starts editing it with the key typed, besides F2 and a double click.
    setEditTriggers(editTriggers() | QAbstractItemView::AnyKeyPressed);
}

// Only the steps to the next and previous cell are replaced: they run row by row over the data
// cells, passing over fixed and hidden ones. An invalid index means there is no further cell,
// which closeEditor relies on.
QModelIndex TStringGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    if (Action != MoveNext && Action != MovePrevious)
        return QTableWidget::moveCursor(Action, Modifiers);
    const int step = Action == MoveNext ? 1 : -1;
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : FFixedRows;
    // Without a current cell the start lies one step outside the data columns. With 5 columns, 1
    // of them fixed, going forwards starts at 0 and reaches 1; going backwards starts at 5 and
    // reaches 4, both in the first data row.
    int col = current.isValid() ? current.column() : (step > 0 ? FFixedCols - 1 : columnCount());
    for (;;) {
        col += step;
        if (col >= columnCount()) {
            col = FFixedCols;
            ++row;
        } else if (col < FFixedCols) {
            col = columnCount() - 1;
            --row;
        }
        // Checked after the wrap and before the cell is used, so the loop ends past either edge,
        // even when all remaining rows are hidden.
        if (row < FFixedRows || row >= rowCount() || FFixedCols >= columnCount())
            return {};
        if (!isRowHidden(row) && !isColumnHidden(col))
            return model()->index(row, col);
    }
}

void TStringGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    const bool next = Hint == QAbstractItemDelegate::EditNextItem;
    if ((next || Hint == QAbstractItemDelegate::EditPreviousItem) &&
        !moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier).isValid()) {
        // In the last or first cell the editor closes without a move, and the focus then leaves
        // the grid in the direction of travel, as Tab does outside editing.
        QTableWidget::closeEditor(Editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(next);
        return;
    }
    QTableWidget::closeEditor(Editor, Hint);
}

QString console::AccessibleCaption(const QString &Caption)
{
    QString text = Caption;
    // Removes each "&" not followed by another, so "&Kod" gives "Kod" and "A && B" gives "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // Trimmed before and after: "Kod : " must lose its outer space for the colon to be found, and
    // the space before the colon once that is gone.
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// Name sources are tried in a fixed order: buddy label, form-layout label, tool tip, then the
// nearest titled group box. A control with none of them stays unnamed, and one already named is
// not touched.
void console::NameUnnamedControls(QWidget *Root)
{
    QHash<QWidget *, QString> buddies;
    for (QLabel *label : Root->findChildren<QLabel *>())
        if (label->buddy() && !label->text().isEmpty())
            buddies.insert(label->buddy(), label->text());
    for (QWidget *w : Root->findChildren<QWidget *>()) {
        if (!w->accessibleName().isEmpty() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!qobject_cast<QComboBox *>(w) && !qobject_cast<QLineEdit *>(w) &&
            !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w) &&
            !qobject_cast<QAbstractSpinBox *>(w) && !qobject_cast<TDateTimeSelector *>(w))
            continue;
        // A combo box's own edit is named with the combo box.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        QString name = buddies.value(w);
        if (name.isEmpty() && w->parentWidget())
            for (QFormLayout *form :
                 w->parentWidget()->findChildren<QFormLayout *>(Qt::FindDirectChildrenOnly))
                if (auto *label = qobject_cast<QLabel *>(form->labelForField(w)))
                    name = label->text();
        if (name.isEmpty() && w->parentWidget())
            if (auto *form = qobject_cast<QFormLayout *>(w->parentWidget()->layout()))
                if (auto *label = qobject_cast<QLabel *>(form->labelForField(w)))
                    name = label->text();
        if (name.isEmpty())
            name = w->toolTip();
        // Walks outwards and stops at the first title found; Root itself is not considered.
        for (QWidget *p = w->parentWidget(); name.isEmpty() && p && p != Root; p = p->parentWidget())
            if (auto *group = qobject_cast<QGroupBox *>(p))
                name = group->title();
        if (!name.isEmpty())
            w->setAccessibleName(AccessibleCaption(name));
    }
}

namespace {

// Qt's own interface of a combo box names it by its current item on Linux (where it leaves the name to
// the label relation, which screen readers do not all follow); this one names it by its accessible name,
// the label's caption, and keeps the current item as its value. The list opens by the press action.
class TAccessibleComboBox : public QAccessibleWidget {
public:
    explicit TAccessibleComboBox(QComboBox *Combo) : QAccessibleWidget(Combo, QAccessible::ComboBox) {}
    QString text(QAccessible::Text T) const override
    {
        auto *combo = static_cast<QComboBox *>(widget());
        if (T == QAccessible::Value)
            return combo->isEditable() && combo->lineEdit() ? combo->lineEdit()->text()
                                                            : combo->currentText();
        if (T == QAccessible::Name && !combo->accessibleName().isEmpty())
            return combo->accessibleName();
        return QAccessibleWidget::text(T);
    }
    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }
    void doAction(const QString &Action) override
    {
        auto *combo = static_cast<QComboBox *>(widget());
        if (Action == showMenuAction() || Action == pressAction())
            combo->showPopup();
        else
            QAccessibleWidget::doAction(Action);
    }
};

QAccessibleInterface *ConsoleAccessibleFactory(const QString &ClassName, QObject *Object)
{
    // Qt repeats the query with the names of the base classes, so classes derived from QComboBox
    // arrive here too. Returning nullptr passes the object on to the next factory.
    if (ClassName == QLatin1String("QComboBox") && Object && Object->isWidgetType())
        if (auto *combo = qobject_cast<QComboBox *>(Object))
            return new TAccessibleComboBox(combo);
    return nullptr;
}

} // namespace

void console::InstallAccessibleCombos()
{
    // Qt asks the factory installed last first, and QApplication installs its own when it starts: this one
    // goes in after it, before the forms make their combo boxes (an interface, once made, stays).
    QAccessible::installFactory(ConsoleAccessibleFactory);
}

namespace {

// Takes Ctrl+Tab and Ctrl+Shift+Tab from the tab widget and moves to the nearest page in that
// direction that is both visible and enabled.
class THiddenTabSkipper : public QObject {
public:
    explicit THiddenTabSkipper(QTabWidget *Tabs) : QObject(Tabs), FTabs(Tabs) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != FTabs || Event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (!(key->modifiers() & Qt::ControlModifier) ||
            (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
            return false;
        const int count = FTabs->count();
        const int step = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        int page = FTabs->currentIndex();
        for (int pass = 0; pass < count; ++pass) {
            // Adding count keeps the remainder from going negative: with 4 pages, going back from
            // page 0 gives (0 - 1 + 4) % 4 = 3. After count passes the search is back at the
            // current page, so it ends even when no other page qualifies.
            page = (page + step + count) % count;
            if (FTabs->isTabVisible(page) && FTabs->isTabEnabled(page)) {
                FTabs->setCurrentIndex(page);
                break;
            }
        }
        // Consumed even if the page did not change, or QTabWidget would apply its own switching.
        return true;
    }

private:
    QTabWidget *FTabs;
};

} // namespace

void SkipHiddenTabs(QTabWidget *Tabs)
{
    Tabs->installEventFilter(new THiddenTabSkipper(Tabs));
}

void TStringGrid::SetRowCount(int Rows)
{
    setRowCount(Rows);
}

QString TStringGrid::Cell(int Col, int Row) const
{
    // Cells that were never filled, and positions outside the grid, have no item and read as
    // empty.
    const QTableWidgetItem *i = item(Row, Col);
    return i ? i->text() : QString();
}

void TStringGrid::SetCell(int Col, int Row, const QString &Text)
{
    if (Col < 0 || Row < 0 || Col >= columnCount() || Row >= rowCount())
        return;
    QTableWidgetItem *i = item(Row, Col);
    if (!i) {
        // An absent item already reads as empty, so none is created for an empty text.
        if (Text.isEmpty())
            return;
        i = new QTableWidgetItem;
        // Fixed cells get their look and lose editing once, when the item is made; later calls
        // change only the text.
        if (Col < FFixedCols || Row < FFixedRows) {
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            i->setBackground(palette().color(QPalette::Button));
        }
        setItem(Row, Col, i);
    }
    i->setText(Text);
}

TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent)
    : QGroupBox(Caption, Parent), FGroup(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(Items[i], this);
        // The button id is the item's position, so checkedId is the index directly, with -1 for no
        // choice.
        FGroup->addButton(button, i);
        layout->addWidget(button);
    }
    // A change toggles two buttons, the old one off and the new one on; reacting only to the
    // latter emits Changed once.
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int Id, bool On) {
        if (On)
            emit Changed(Id);
    });
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

int TRadioGroup::Count() const
{
    return int(FGroup->buttons().size());
}

// An index without a button, such as -1, clears the choice. An exclusive group does not let its
// checked button be unchecked, so exclusivity is lifted for that moment; the toggle handler
// ignores buttons going off, so Changed(-1) is emitted here.
void TRadioGroup::SetItemIndex(int Index)
{
    if (QAbstractButton *b = FGroup->button(Index)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton *b = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        b->setChecked(false);
        FGroup->setExclusive(true);
        emit Changed(-1);
    }
}

TCheckListBox::TCheckListBox(const QStringList &Items, QWidget *Parent) : QListWidget(Parent)
{
    for (const QString &text : Items) {
        auto *i = new QListWidgetItem(text, this);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        // Without an explicit state the item would show no check box at all.
        i->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int Index) const
{
    const QListWidgetItem *i = item(Index);
    return i && i->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool On)
{
    if (QListWidgetItem *i = item(Index))
        i->setCheckState(On ? Qt::Checked : Qt::Unchecked);
}

TWrappingCheckBox::TWrappingCheckBox(const QString &Text, QWidget *Parent) : QCheckBox(Text, Parent)
{
    // A plain check box never gets less than its whole text; this one may.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrappingCheckBox::TextLeft() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect TWrappingCheckBox::TextRect(int Width) const
{
    const int left = TextLeft();
    // The room is practically unlimited in height so that only the width shapes the text. With an
    // indicator of 16 and a spacing of 6, a width of 200 leaves 200 - 22 - 2 = 176.
    const QRect room(left, 0, std::max(1, Width - left - 2), 1 << 20);
    return fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

QSize TWrappingCheckBox::sizeHint() const
{
    const QSize plain = QCheckBox::sizeHint();
    // Once laid out, the hint follows the last width, so layouts that look only at size hints also
    // leave room for the wrapped lines.
    return FLaidOutWidth > 0 ? QSize(plain.width(), heightForWidth(FLaidOutWidth)) : plain;
}

void TWrappingCheckBox::resizeEvent(QResizeEvent *Event)
{
    // Measured before the new width is stored. The first resize compares with -1 and so asks for a
    // new layout; later ones ask only if the height differs, so that the layout passes settle.
    const int before = FLaidOutWidth > 0 ? heightForWidth(FLaidOutWidth) : -1;
    FLaidOutWidth = width();
    QCheckBox::resizeEvent(Event);
    // Another count of lines asks the layout for another height.
    if (heightForWidth(FLaidOutWidth) != before)
        updateGeometry();
}

QSize TWrappingCheckBox::minimumSizeHint() const
{
    // As narrow as its longest word lets the text wrap (never wider than the one-line box).
    int word = 0;
    for (const QString &w : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fontMetrics().horizontalAdvance(w));
    const QSize plain = QCheckBox::minimumSizeHint();
    return {std::min(plain.width(), TextLeft() + word + 4), sizeHint().height()};
}

int TWrappingCheckBox::heightForWidth(int Width) const
{
    const int plain = QCheckBox::sizeHint().height();
    if (!Wraps(Width))
        return plain;
    // The extra 4 is 2 above the text, where paintEvent places it, and 2 below.
    return std::max(plain, TextRect(Width).height() + 4);
}

bool TWrappingCheckBox::hitButton(const QPoint &Pos) const
{
    // The base class takes its clickable area from the one-line layout; once wrapped, the whole
    // widget reacts.
    return Wraps(width()) ? rect().contains(Pos) : QCheckBox::hitButton(Pos);
}

void TWrappingCheckBox::paintEvent(QPaintEvent *Event)
{
    if (!Wraps(width())) {
        QCheckBox::paintEvent(Event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect text = TextRect(width()).translated(0, 2);
    // The indicator stands level with the first line, the text beside it wraps.
    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // With a line height of 20 and an indicator of 16 the indicator starts (20 - 16) / 2 = 2 below
    // the top of the text.
    indicator.rect.moveTop(text.top() + (fontMetrics().height() - indicator.rect.height()) / 2);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Qualified because the local rectangle named text hides the member function.
    painter.drawText(text, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextShowMnemonic, QCheckBox::text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = text.adjusted(-1, -1, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

TFormBuilder::TFormBuilder(QWidget *Frame, QBoxLayout *Into) : FFrame(Frame), FLayout(new QFormLayout)
{
    // Each builder calls this, but Qt keeps a factory only once.
    console::InstallAccessibleCombos();
    if (Into)
        Into->addLayout(FLayout);
    else
        Frame->setLayout(FLayout);
}

// Without a caption the control takes the whole row and gets no label or accessible name here.
// With one, a control named "Kod" gets a label named "KodLabel".
void TFormBuilder::Add(QWidget *Control, const QString &Name, const QString &Caption)
{
    Control->setObjectName(Name);
    if (Caption.isEmpty()) {
        FLayout->addRow(Control);
        return;
    }
    auto *label = new QLabel(Caption, FFrame);
    label->setObjectName(Name + QStringLiteral("Label"));
    label->setBuddy(Control);
    // Assistive technology names the control by its label (a combo box would otherwise be named by its
    // value, a password field or a date selector not at all).
    if (Control->accessibleName().isEmpty())
        Control->setAccessibleName(console::AccessibleCaption(Caption));
    FLayout->addRow(label, Control);
}

QLineEdit *TFormBuilder::Edit(const QString &Name, const QString &Caption, const QString &Text)
{
    auto *edit = new QLineEdit(Text, FFrame);
    Add(edit, Name, Caption);
    return edit;
}

QComboBox *TFormBuilder::Combo(const QString &Name, const QString &Caption, const QStringList &Items,
                               int Index)
{
    auto *combo = new QComboBox(FFrame);
    combo->addItems(Items);
    combo->setCurrentIndex(Index);
    Add(combo, Name, Caption);
    return combo;
}

TUpDown::TUpDown(QLineEdit *Associate, QWidget *Parent) : QWidget(Parent), FEdit(Associate)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto button = [this, layout](Qt::ArrowType Arrow, const QString &Name, const QString &Text,
                                       int Delta) {
        auto *b = new QToolButton(this);
        b->setObjectName(Name);
        b->setArrowType(Arrow);
        b->setAutoRepeat(true);
        // Keeps the focus in the edit while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(Text);
        // With the height hint ignored the two buttons share whatever height the widget is given.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        connect(b, &QToolButton::clicked, this, [this, Delta] { Step(Delta); });
        layout->addWidget(b, 1);
        return b;
    };
    button(Qt::UpArrow, QStringLiteral("UpButton"), QStringLiteral("Następny numer"), 1);
    button(Qt::DownArrow, QStringLiteral("DownButton"), QStringLiteral("Poprzedni numer"), -1);
    if (FEdit)
        FEdit->installEventFilter(this);
}

void TUpDown::SetRange(int Min, int Max)
{
    FMin = Min;
    // std::clamp in Step needs a lower bound not above the upper, so SetRange(5, 3) gives 5 to 5.
    FMax = std::max(Min, Max);
}

void TUpDown::Step(int Delta)
{
    if (!FEdit || !FEdit->isEnabled() || FEdit->isReadOnly())
        return;
    bool ok = false;
    const int value = FEdit->text().trimmed().toInt(&ok);
    // In a range of 1 to 99, "7" steps up to 8, "99" stays 99, and a text that is no number
    // becomes 1.
    const int next = ok ? std::clamp(value + Delta, FMin, FMax) : FMin;
    const QString text = QString::number(next);
    if (text != FEdit->text())
        FEdit->setText(text);
}

bool TUpDown::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FEdit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

QCheckBox *TFormBuilder::CheckBox(const QString &Name, const QString &Caption, bool Checked)
{
    auto *box = new TWrappingCheckBox(Caption, FFrame);
    box->setChecked(Checked);
    // The box shows its own text, so Add gets no caption and makes no second label.
    Add(box, Name, {});
    return box;
}

QRadioButton *TFormBuilder::RadioButton(const QString &Name, const QString &Caption, bool Checked)
{
    auto *button = new QRadioButton(Caption, FFrame);
    button->setChecked(Checked);
    Add(button, Name, {});
    return button;
}

TDateTimeSelector *TFormBuilder::DateSelector(const QString &Name, const QString &Caption, int Type)
{
    auto *selector = new TDateTimeSelector(FFrame);
    // Type must be a valid TDataType value, as the cast does not check it.
    selector->SetDataType(static_cast<TDataType>(Type));
    Add(selector, Name, Caption);
    return selector;
}

TRadioGroup *TFormBuilder::RadioGroup(const QString &Name, const QString &Caption, const QStringList &Items,
                                      int Index)
{
    auto *group = new TRadioGroup(Caption, Items, FFrame);
    // Set before the caller has the group, so no outside handler sees this Changed.
    group->SetItemIndex(Index);
    Add(group, Name, {});
    return group;
}

QPlainTextEdit *TFormBuilder::Memo(const QString &Name, const QString &Caption)
{
    auto *memo = new QPlainTextEdit(FFrame);
    // Tab goes on to the next control rather than into the text: the lines go to the device as typed.
    memo->setTabChangesFocus(true);
    Add(memo, Name, Caption);
    return memo;
}

TCheckListBox *TFormBuilder::CheckList(const QString &Name, const QString &Caption, const QStringList &Items)
{
    auto *list = new TCheckListBox(Items, FFrame);
    Add(list, Name, Caption);
    return list;
}

TStringGrid *TFormBuilder::Grid(const QString &Name, int ColCount, int RowCount, int FixedCols, int FixedRows)
{
    auto *grid = new TStringGrid(ColCount, RowCount, FixedCols, FixedRows, FFrame);
    Add(grid, Name, {});
    return grid;
}

QPushButton *TFormBuilder::Button(const QString &Name, const QString &Caption)
{
    auto *button = new QPushButton(Caption, FFrame);
    Add(button, Name, {});
    return button;
}

QLabel *TFormBuilder::Label(const QString &Name, const QString &Caption)
{
    auto *label = new QLabel(Caption, FFrame);
    Add(label, Name, {});
    return label;
}
