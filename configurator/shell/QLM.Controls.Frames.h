#pragma once

// Themed frames around the framework's edit, memo, combo box and list box: the frame paints the box, shows
// a prompt, marks itself when the content is not valid and, for the list controls, paints every item.

#include "QLM.Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointF>
#include <QStyledItemDelegate>
#include <array>

// The check mark: six points as fractions of its box.
inline constexpr std::array<QPointF, 6> CHECK_MARK = {
    QPointF(0.0, 0.48122868), QPointF(0.14595497, 0.2821388),  QPointF(0.39282736, 0.6086462),
    QPointF(0.852377, 0.0),   QPointF(0.99916595, 0.20022753), QPointF(0.39282736, 0.9988623),
};

// Item data role that marks an item prepared for a frame's own painting.
constexpr int QLMItemAdjustedRole = Qt::UserRole + 0x514C;

// The style of the scroll bars inside the frames (lists, memos, drop-downs): a slim grey-blue handle on the
// box's own fill (the track is transparent), no arrow buttons.
QString QLMScrollBarStyleSheet(TQLMColorTheme theme);

// Common part of the edit and memo frames: the prompt, the marking by minimum length and the linked control.
class TQLMTextBackground : public TQLMPanel {
    Q_OBJECT
public:
    ~TQLMTextBackground() override;

    QString TextPrompt() const;
    void SetTextPrompt(const QString &text);
    TQLMLabel *PromptLabel() const { return FPrompt; }

    // Re-evaluates the prompt and the marking now and calls the change handler with no sender.
    void ValidateEdit();

    void SetTheme(TQLMColorTheme theme) override;

protected:
    TQLMTextBackground(QWidget *parent, bool memo);

    bool PromptAbove() const { return FPromptAbove; }
    void SetPromptAbove(bool value);
    bool MarkIfNotValid() const { return FMarkIfNotValid; }
    void SetMarkIfNotValid(bool value);
    int MinLength() const { return FMinLength; }
    void SetMinLength(int value);
    const TNotifyEvent &ChangeTracking() const { return FChangeTracking; }
    void SetChangeTracking(TNotifyEvent handler) { FChangeTracking = std::move(handler); }

    virtual QWidget *Linked() const = 0;
    virtual QString LinkedText() const = 0;
    // Colours the linked control's text for the current theme.
    virtual void PaintLinked() = 0;
    // Takes a control into the frame: placed in it, its changes evaluated, the theme applied.
    void AfterLink();
    // The change evaluation; the change handler is raised only when asked.
    void Evaluate(QObject *sender, bool raise);
    // Places the prompt inside or above the box (not from the base constructor: it asks for the link).
    void LayoutPrompt();

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A disabled box looks disabled: its prompt and its text are dimmed.
    void changeEvent(QEvent *event) override;

private:
    void ApplyPromptTheme();

    QPointer<TQLMLabel> FPrompt;
    bool FPromptAbove = false;
    bool FMarkIfNotValid = false;
    int FMinLength = 0;
    TNotifyEvent FChangeTracking;
    bool FMemo;
};

class TQLMEditBackground : public TQLMTextBackground {
    Q_OBJECT
public:
    explicit TQLMEditBackground(QWidget *parent = nullptr);

    bool TextPromptAboveEdit() const { return PromptAbove(); }
    void SetTextPromptAboveEdit(bool value) { SetPromptAbove(value); }
    bool MarkIfEditIsNotValid() const { return MarkIfNotValid(); }
    void SetMarkIfEditIsNotValid(bool value) { SetMarkIfNotValid(value); }
    int EditTextMinLength() const { return MinLength(); }
    void SetEditTextMinLength(int value) { SetMinLength(value); }
    QLineEdit *Edit() const { return FEdit; }
    void SetEdit(QLineEdit *edit);
    const TNotifyEvent &EditChangeTracking() const { return ChangeTracking(); }
    void SetEditChangeTracking(TNotifyEvent handler) { SetChangeTracking(std::move(handler)); }

protected:
    QWidget *Linked() const override { return FEdit; }
    QString LinkedText() const override;
    void PaintLinked() override;

private:
    QPointer<QLineEdit> FEdit;
    QMetaObject::Connection FConnection;
};

class TQLMMemoBackground : public TQLMTextBackground {
    Q_OBJECT
public:
    explicit TQLMMemoBackground(QWidget *parent = nullptr);

    bool TextPromptAboveMemo() const { return PromptAbove(); }
    void SetTextPromptAboveMemo(bool value) { SetPromptAbove(value); }
    bool MarkIfMemoIsNotValid() const { return MarkIfNotValid(); }
    void SetMarkIfMemoIsNotValid(bool value) { SetMarkIfNotValid(value); }
    int MemoTextMinLength() const { return MinLength(); }
    void SetMemoTextMinLength(int value) { SetMinLength(value); }
    QPlainTextEdit *Memo() const { return FMemo; }
    void SetMemo(QPlainTextEdit *memo);
    const TNotifyEvent &MemoChangeTracking() const { return ChangeTracking(); }
    void SetMemoChangeTracking(TNotifyEvent handler) { SetChangeTracking(std::move(handler)); }

protected:
    QWidget *Linked() const override { return FMemo; }
    QString LinkedText() const override;
    void PaintLinked() override;

private:
    QPointer<QPlainTextEdit> FMemo;
    QMargins FMemoMargins;
    QMetaObject::Connection FConnection;
};

class TQLMComboBoxBackground;

// The program's combo box: a QComboBox that assistive technology hears by its own name, its choice as its
// value (Qt's interface for a plain QComboBox names it by its current text on this platform).
class TQLMComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
};
class TQLMListBoxBackground;

// Paints the items of a combo box's drop-down list in the colours of its frame.
class TQLMComboBoxItemPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQLMComboBoxItemPainter(TQLMComboBoxBackground *frame);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // Rows of the drop-down are at least as high as the combo box's own box.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TQLMComboBoxBackground *FFrame;
};

class TQLMComboBoxBackground : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMComboBoxBackground(QWidget *parent = nullptr);

    bool MarkIfNoneSelected() const { return FMarkIfNoneSelected; }
    void SetMarkIfNoneSelected(bool value);
    bool ShowCheckMarks() const { return FShowCheckMarks; }
    void SetShowCheckMarks(bool value);
    QComboBox *ComboBox() const { return FComboBox; }
    void SetComboBox(QComboBox *comboBox);
    const TNotifyEvent &ComboBoxChange() const { return FComboBoxChange; }
    void SetComboBoxChange(TNotifyEvent handler) { FComboBoxChange = std::move(handler); }
    TQLMComboBoxItemPainter *ItemPainter() const { return FPainter; }

    // Prepares the items the combo box holds now for the frame's own painting.
    void AdjustComboBoxItems();

    void SetTheme(TQLMColorTheme theme) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Evaluate(QObject *sender, bool raise);
    void PaintLinked();

    bool FMarkIfNoneSelected = false;
    bool FShowCheckMarks = false;
    QPointer<QComboBox> FComboBox;
    TNotifyEvent FComboBoxChange;
    TQLMComboBoxItemPainter *FPainter;
    QMetaObject::Connection FConnection;
};

// The framework's list box: a list widget that can show a check box in front of every item.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    bool ShowCheckboxes() const { return FShowCheckboxes; }
    void SetShowCheckboxes(bool value);
    // Height of every row; 0 leaves it to the font.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // Space ticks and unticks the current item of a list with check boxes.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool FShowCheckboxes = false;
    int FItemHeight = 0;
};

class TQLMListBoxItemPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQLMListBoxItemPainter(TQLMListBoxBackground *frame);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Painted items have their own check box, which the list box toggles; the style's indicator is not used.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    TQLMListBoxBackground *FFrame;
};

class TQLMListBoxBackground : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMListBoxBackground(QWidget *parent = nullptr);

    bool MarkIfNoneSelected() const { return FMarkIfNoneSelected; }
    void SetMarkIfNoneSelected(bool value);
    TListBox *ListBox() const { return FListBox; }
    void SetListBox(TListBox *listBox);
    const TNotifyEvent &ListBoxChange() const { return FListBoxChange; }
    void SetListBoxChange(TNotifyEvent handler) { FListBoxChange = std::move(handler); }

    // Prepares the items the list holds now for the frame's own painting.
    void AdjustListBoxItems();

    void SetTheme(TQLMColorTheme theme) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Evaluate(QObject *sender, bool raise);

    bool FMarkIfNoneSelected = false;
    QPointer<TListBox> FListBox;
    TNotifyEvent FListBoxChange;
    TQLMListBoxItemPainter *FPainter;
    QMetaObject::Connection FConnection;
};
