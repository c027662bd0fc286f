#pragma once

// The console's own controls that the frames' forms use besides the standard widgets: the string grid with
// fixed rows and columns counted in its cell indices, the radio group with an item index, the check list,
// and the form builder that lays controls out one per line under the object names the settings file, the
// document files and the recorded operations use as keys.

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDateTimeSelector;

// Cells are addressed (column, row) with the fixed rows and columns counted, as the frames count them.
class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int ColCount, int RowCount, int FixedCols, int FixedRows, QWidget *Parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    void SetRowCount(int Rows);
    QString Cell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QString &Text);
    void SetColWidth(int Col, int Width) { setColumnWidth(Col, Width); }

protected:
    // Tab and Shift+Tab in a cell's editor go on to the next or previous cell a person types in, row by row,
    // passing over the fixed and hidden cells; past the last (or before the first) the focus goes on to the
    // next (previous) control, the text typed kept.
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    int FFixedCols, FFixedRows;
};

namespace console {
// A label's caption as a control's accessible name: without its "&" marks, spaces and closing colon.
QString AccessibleCaption(const QString &Caption);
// Names each control below Root that takes the focus and has no accessible name yet as a person reads it: by
// the label of its form row, the label whose buddy it is, its tool tip, or the title of its group box. A
// combo box is otherwise named by its value, an edit or a memo not at all.
void NameUnnamedControls(QWidget *Root);
// Combo boxes named by their accessible name (the label's caption) with the current item as their value, for
// the combo boxes made from now on; needs the application object.
void InstallAccessibleCombos();
} // namespace console

// Ctrl+Tab and Ctrl+Shift+Tab in Tabs pass over its hidden tabs as over its disabled ones (Qt's own walk
// skips disabled tabs only, and stops on a hidden one).
void SkipHiddenTabs(QTabWidget *Tabs);

// A group of radio buttons with the item index of the checked one (-1: none). Setting it by code notifies,
// as a click does.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *Parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int Index);
    int Count() const;

signals:
    void Changed(int Index);

private:
    QButtonGroup *FGroup;
};

// Up-down buttons bound to an edit: each press, and the Up and Down keys in the edit, steps the edit's number
// by one within Min..Max (a text that is no number steps from Min). The buttons take no focus: the keys in
// the edit are the keyboard's way.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QLineEdit *Associate, QWidget *Parent = nullptr);
    void SetRange(int Min, int Max);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void Step(int Delta);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *FEdit;
    int FMin = 0, FMax = 100;
};

// A list of items with a tick each.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TCheckListBox(const QStringList &Items = {}, QWidget *Parent = nullptr);
    bool Checked(int Index) const;
    void SetChecked(int Index, bool On);
};

// A check box whose text wraps onto more lines when it is given less width than its text takes on one line
// (a long caption on a narrow page); with the width it wants it is a plain check box.
class TWrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TWrappingCheckBox(const QString &Text, QWidget *Parent = nullptr);
    // The one-line width; the height its lines take at the width it has (a layout keeps it at that height).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool hitButton(const QPoint &Pos) const override;

private:
    bool Wraps(int Width) const { return Width < QCheckBox::sizeHint().width(); }
    int TextLeft() const;
    QRect TextRect(int Width) const;
    // The width a layout gave it (0 before the first one).
    int FLaidOutWidth = 0;
};

// Lays a frame's controls out one per line, each under its object name and with its caption as label.
class TFormBuilder {
public:
    // The lines go into Into (a frame's content area) or become the frame's layout.
    explicit TFormBuilder(QWidget *Frame, QBoxLayout *Into = nullptr);
    QFormLayout *Layout() const { return FLayout; }

    QLineEdit *Edit(const QString &Name, const QString &Caption, const QString &Text = {});
    QComboBox *Combo(const QString &Name, const QString &Caption, const QStringList &Items, int Index = 0);
    QCheckBox *CheckBox(const QString &Name, const QString &Caption, bool Checked = false);
    QRadioButton *RadioButton(const QString &Name, const QString &Caption, bool Checked = false);
    TDateTimeSelector *DateSelector(const QString &Name, const QString &Caption, int Type);
    TRadioGroup *RadioGroup(const QString &Name, const QString &Caption, const QStringList &Items,
                            int Index = 0);
    QPlainTextEdit *Memo(const QString &Name, const QString &Caption);
    TCheckListBox *CheckList(const QString &Name, const QString &Caption, const QStringList &Items);
    TStringGrid *Grid(const QString &Name, int ColCount, int RowCount, int FixedCols, int FixedRows);
    QPushButton *Button(const QString &Name, const QString &Caption);
    QLabel *Label(const QString &Name, const QString &Caption);

private:
    void Add(QWidget *Control, const QString &Name, const QString &Caption);
    QWidget *FFrame;
    QFormLayout *FLayout;
};
