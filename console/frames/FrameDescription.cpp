/*
 * Builds console frames from declarative specs: a FrameSpec lists form lines and callbacks, and
 * the code makes Qt widgets, a TFrameState snapshot of them and the packets to send. When a
 * control changes, Connect leads to React, which takes State(), lets the spec's callback alter the
 * snapshot and writes it back with SetState; the FWriting counter, raised during that write, stops
 * the widgets' own signals from starting another round. Sending runs a build callback over the
 * same kind of snapshot through RunBuild, and an answer passes CheckSpecAnswer before RunParse
 * decodes it into the controls. InitialState makes a snapshot without any widgets, so its defaults
 * have to agree with what CreateForm puts into the real controls. The rest supports these: memo
 * helpers that append rather than rewrite, date checks that raise input errors, and grids saved to
 * INI files.
 */
#include "FrameDescription.h"

#include "Common.Conversions.h"
#include "Common.Exception.h"
#include "Common.IniFile.h"
#include "CommonDialogs.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>

namespace console {

// ---- texts ----

QByteArray ToBytes(const QString &Text)
{
    // Edit texts, memo lines and grid cells stand in the state as ANSI bytes, while captions and
    // item lists stay QString; this pair converts whenever the former cross between state and
    // widget.
    return TConverter::StrToAnsi(Text);
}

QString FromBytes(const QByteArray &Bytes)
{
    return TConverter::AnsiToStr(Bytes);
}

// ---- the state ----

QByteArray TControlState::Cell(int Col, int Row) const
{
    // Takes the column first although Cells is indexed by row first. The column is checked against
    // its own row, so rows of different length are fine, and a cell outside the grid reads as
    // empty.
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= Cells[Row].size())
        return {};
    return Cells[Row][Col];
}

void TControlState::SetCell(int Col, int Row, const QByteArray &Value)
{
    // A write outside the grid is dropped without an error and does not enlarge it, so rows have
    // to be added to Cells before they are filled.
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= Cells[Row].size())
        return;
    Cells[Row][Col] = Value;
}

// An unknown name raises instead of adding a blank entry, so a misspelled control name in a
// callback shows itself at once rather than being ignored by SetState.
TControlState &TFrameState::operator[](const QString &Name)
{
    auto it = Controls.find(Name);
    if (it == Controls.end())
        throw Exception(QStringLiteral("The frame has no control \"%1\".").arg(Name));
    return *it;
}

// The same rule for a read-only state: a reference can be returned only to an entry that exists,
// so a missing one has to raise.
const TControlState &TFrameState::operator[](const QString &Name) const
{
    auto it = Controls.find(Name);
    if (it == Controls.end())
        throw Exception(QStringLiteral("The frame has no control \"%1\".").arg(Name));
    return *it;
}

void TFrameState::Enable(const QStringList &Names, bool On)
{
    // Goes through the one-name overload in list order; an empty list changes nothing.
    for (const QString &name : Names)
        Enable(name, On);
}

// Replaces a choice's items while keeping Items, Index and Text in agreement, which callbacks
// would otherwise have to do by hand. The name must exist, or operator[] raises.
void TFrameState::Refill(const QString &Name, const QStringList &Items)
{
    TControlState &c = (*this)[Name];
    c.Items = Items;
    // The position is kept, not the chosen text: index 1 stays 1 even if another item now stands
    // there. Index 4 with three new items becomes 0, as does -1, and an empty list gives -1.
    if (c.Index < 0 || c.Index >= Items.size())
        c.Index = Items.isEmpty() ? -1 : 0;
    // Set after Index has its final value, because Text is the chosen item's text, and empty when
    // nothing is chosen.
    c.Text = c.Index >= 0 ? ToBytes(Items[c.Index]) : QByteArray();
}

// ---- packets ----

QByteArray TBuildContext::D(const QByteArray &Text)
{
    return ToPacketDecimal(Text);
}

// Joins parameters with ';' and puts none before the first. Param("1"), Param("2"), Command("ab")
// on a new list append 1;2ab.
TPacketWriter &TPacketWriter::Param(const QByteArray &Value)
{
    if (FParams)
        FPacket += ';';
    FPacket += Value;
    FParams = true;
    return *this;
}

// Clearing FParams ends the parameter list, so that a Param after the identifier starts a new one
// without a leading ';'.
TPacketWriter &TPacketWriter::Command(const QByteArray &Identifier)
{
    FPacket += Identifier;
    FParams = false;
    return *this;
}

// The value goes through the context's E before the closing CR is added, so the terminator itself
// is not part of what is encoded.
TPacketWriter &TPacketWriter::Text(const QByteArray &Value)
{
    FPacket += C.E(Value) + '\r';
    return *this;
}

// For bytes that have to reach the packet as they are: the same CR ends them, but the context's E
// is skipped.
TPacketWriter &TPacketWriter::RawText(const QByteArray &Value)
{
    FPacket += Value + '\r';
    return *this;
}

// The value passes TBuildContext::D and is closed by '/'. That slash is a terminator, not a
// separator, so the last number in a row has one too.
TPacketWriter &TPacketWriter::Num(const QByteArray &Value)
{
    FPacket += TBuildContext::D(Value) + '/';
    return *this;
}

// Closed like Num, but without the conversion by D, for values already in the form the packet
// needs.
TPacketWriter &TPacketWriter::RawNum(const QByteArray &Value)
{
    FPacket += Value + '/';
    return *this;
}

// Adds no terminator and leaves FParams alone: a Param that follows still gets its ';' if one came
// before.
TPacketWriter &TPacketWriter::Raw(const QByteArray &Bytes)
{
    FPacket += Bytes;
    return *this;
}

// ---- form lines ----

namespace {

// Common start of the line makers below. Fields not passed here keep the defaults of TFormLine, so
// a maker sets just what its kind uses.
TFormLine MakeLine(TLineKind Kind, const QString &Name = {}, const QString &Caption = {},
                   const QStringList &Items = {})
{
    TFormLine l;
    l.Kind = Kind;
    l.Name = Name;
    l.Caption = Caption;
    l.Items = Items;
    return l;
}

} // namespace

TFormLine Edit(const QString &Name, const QString &Caption, const QString &Default, int Length)
{
    TFormLine l = MakeLine(TLineKind::Edit, Name, Caption);
    l.Default = Default;
    // CreateForm limits the edit only when this is above 0; otherwise the widget keeps its own
    // limit.
    l.Length = Length;
    return l;
}

TFormLine ReadOnlyEdit(const QString &Name, const QString &Caption)
{
    TFormLine l = Edit(Name, Caption);
    l.ReadOnly = true;
    return l;
}

TFormLine Combo(const QString &Name, const QString &Caption, const QStringList &Items, int Index)
{
    TFormLine l = MakeLine(TLineKind::Combo, Name, Caption, Items);
    // The index travels as text in Default; LineDefault and CreateForm turn it back into a number,
    // and both read an empty Default as -1, nothing chosen.
    l.Default = QString::number(Index);
    return l;
}

TFormLine CheckBox(const QString &Name, const QString &Caption, bool Checked)
{
    TFormLine l = MakeLine(TLineKind::CheckBox, Name, Caption);
    // A check box counts as checked when Default is not empty, so unchecked has to be an empty
    // string; a "0" would check it.
    l.Default = Checked ? QStringLiteral("1") : QString();
    return l;
}

// The kind stays CheckBox: it is the non-empty Group that makes CreateForm build a radio button
// and put it into the exclusive group of that name.
TFormLine RadioButton(const QString &Name, const QString &Caption, const QString &Group, bool Checked)
{
    TFormLine l = CheckBox(Name, Caption, Checked);
    l.Group = Group;
    return l;
}

TFormLine DateLine(const QString &Name, const QString &Caption, int Type)
{
    TFormLine l = MakeLine(TLineKind::Date, Name, Caption);
    // For a date line Length carries the selector's type, which CreateForm casts to TDataType, and
    // not a number of characters.
    l.Length = Type;
    return l;
}

TFormLine Radio(const QString &Name, const QString &Caption, const QStringList &Items, int Index)
{
    TFormLine l = MakeLine(TLineKind::Radio, Name, Caption, Items);
    l.Default = QString::number(Index);
    return l;
}

TFormLine Memo(const QString &Name, const QString &Caption, const QStringList &Lines)
{
    TFormLine l = MakeLine(TLineKind::Memo, Name, Caption);
    // Joined with line breaks because Default is one string; MemoLines takes it apart again for
    // the state.
    l.Default = Lines.join(QLatin1Char('\n'));
    return l;
}

TFormLine CheckList(const QString &Name, const QString &Caption, const QStringList &Items)
{
    return MakeLine(TLineKind::CheckList, Name, Caption, Items);
}

TFormLine Grid(const QString &Name, int Cols, int Rows, int FixedCols, int FixedRows,
               const QStringList &Headers)
{
    // The headers go into Items and from there into row 0, but just when FixedRows is above 0; a
    // grid without a fixed row ignores them.
    TFormLine l = MakeLine(TLineKind::Grid, Name, {}, Headers);
    l.Cols = Cols;
    l.Rows = Rows;
    l.FixedCols = FixedCols;
    l.FixedRows = FixedRows;
    return l;
}

TFormLine Button(const QString &Name, const QString &Caption, const QString &Hint)
{
    TFormLine l = MakeLine(TLineKind::Button, Name, Caption);
    l.Hint = Hint;
    return l;
}

TFormLine Label(const QString &Name, const QString &Caption)
{
    return MakeLine(TLineKind::Label, Name, Caption);
}

TFormLine Page(const QString &PageName, const QString &Caption, const QString &Pages)
{
    // Name holds the tab widget's name and PageName the page's own. Neighbouring Page lines with
    // the same Pages name therefore land in one tab widget, called "Pages" when none is given.
    TFormLine l = MakeLine(TLineKind::Page, Pages.isEmpty() ? QStringLiteral("Pages") : Pages, Caption);
    l.PageName = PageName;
    return l;
}

TFormLine EndPages()
{
    // Needs no name: it makes CreateForm drop the current page, so the lines after it go into
    // their column again.
    return MakeLine(TLineKind::EndPages);
}

TFormLine TrackBar(const QString &Name, const QString &Caption, int Min, int Max, int Position, int Frequency)
{
    TFormLine l = MakeLine(TLineKind::TrackBar, Name, Caption);
    l.Min = Min;
    l.Max = Max;
    // Kept as text like an index. LineDefault clamps it into Min..Max, and the slider does the
    // same when its value is set.
    l.Default = QString::number(Position);
    l.Frequency = Frequency;
    return l;
}

TFormLine Picture(const QString &Name, const QString &Caption, int Width, int Height)
{
    TFormLine l = MakeLine(TLineKind::Picture, Name, Caption);
    // A picture has no columns or rows, so these two fields carry the width and height of its box
    // in pixels.
    l.Cols = Width;
    l.Rows = Height;
    return l;
}

TFormLine ProgressBar(const QString &Name, const QString &Caption, int Min, int Max)
{
    TFormLine l = MakeLine(TLineKind::ProgressBar, Name, Caption);
    l.Min = Min;
    l.Max = Max;
    // The bar starts empty, at Min; later positions come through the state.
    l.Default = QString::number(Min);
    return l;
}

TFormLine FileNameEdit(const QString &Name, const QString &Caption, const QString &DialogTitle,
                       const QString &Filter, const QString &DefaultExt, const QString &Default)
{
    TFormLine l = MakeLine(TLineKind::FileNameEdit, Name, Caption);
    l.DialogTitle = DialogTitle;
    l.Filter = Filter;
    l.DefaultExt = DefaultExt;
    l.Default = Default;
    return l;
}

TFormLine Link(const QString &Name, const QString &Caption, const QString &Hint)
{
    TFormLine l = MakeLine(TLineKind::Link, Name, Caption);
    l.Hint = Hint;
    return l;
}

TFormLine EmbeddedFrame(const QString &Name, const QString &Caption,
                        std::function<QWidget *(QWidget *Parent)> Factory)
{
    TFormLine l = MakeLine(TLineKind::EmbeddedFrame, Name, Caption);
    // CreateForm calls the factory with the frame as parent whenever a frame is made from the
    // spec, so it has to return a new widget on each call. An empty factory gives a plain widget.
    l.Factory = std::move(Factory);
    return l;
}

// This modifier and the ones after it take the line by value and return the changed copy, so they
// can be nested, as in Beside(InColumn(Edit(...), 1)).
TFormLine Unwrapped(TFormLine Line)
{
    Line.NoWrap = true;
    return Line;
}

TFormLine Masked(TFormLine Line)
{
    // CreateForm looks at this for lines of kind Edit; on other kinds it has no effect.
    Line.Masked = true;
    return Line;
}

TFormLine InColumn(TFormLine Line, int Column)
{
    // Counted from 0. CreateForm clamps it to the columns the spec has, and inside a tab page it
    // is not used.
    Line.Column = Column;
    return Line;
}

TFormLine Beside(TFormLine Line)
{
    // A request, not a certainty: PlaceBeside joins the two controls only if both take a whole row
    // without a label.
    Line.Beside = true;
    return Line;
}

// ---- initial state ----

namespace {

// Empty text means no lines at all, while a lone line break means one empty line. "a\nb\n" gives a
// and b; "a\n\n" gives a and an empty line, which is why MemoText writes an extra break there.
QList<QByteArray> MemoLines(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    QStringList lines = Text.split(QLatin1Char('\n'));
    // A memo's last line break ends its last line; it starts no empty one.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    QList<QByteArray> out;
    for (const QString &line : lines)
        out.append(ToBytes(line));
    return out;
}

// What is typed or pasted into the memo beyond Most characters (a line break counts two, as it goes into a
// packet: CR LF) is cut off.
void LimitMemoLength(QPlainTextEdit *Memo, int Most)
{
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [Memo, Most] {
        const QString text = Memo->toPlainText();
        // The text holds a break as one character, so the breaks are counted once more: "ab\ncd"
        // has 5 characters and counts as 6.
        if (text.size() + text.count(QLatin1Char('\n')) <= Most)
            return;
        QString kept;
        int length = 0;
        for (const QChar c : text) {
            // A break is kept whole or not at all. With Most at 3, "ab\nc" counts 1, 2 and then 4
            // at the break, so "ab" is kept.
            length += c == QLatin1Char('\n') ? 2 : 1;
            if (length > Most)
                break;
            kept += c;
        }
        // This fires textChanged again and re-enters the handler; the kept text is within the
        // limit, so the inner call returns at the length test and the recursion ends.
        Memo->setPlainText(kept);
        // Replacing the text puts the cursor at the start, and typing would go on there without
        // this.
        Memo->moveCursor(QTextCursor::End);
    });
}

// The inverse of MemoLines: reading the result back gives the same lines. Both have to change
// together, because ShowMemoLines compares and appends on that assumption.
QString MemoText(const QList<QByteArray> &Lines)
{
    // Made in one piece: a read-out shows thousands of lines at a time.
    qsizetype size = 1;
    for (const QByteArray &line : Lines)
        size += line.size() + 1;
    QString text;
    // An estimate: the bytes of the lines, a break for each, and one more for an extra break at
    // the end. reserve is just a hint, so a text whose length differs after conversion still fits.
    text.reserve(size);
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += FromBytes(Lines[i]);
    }
    // A last empty line needs its own line break, or MemoLines would read one line less.
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        text += QLatin1Char('\n');
    return text;
}

// What a control holds right after creation, worked out from its line alone. CreateForm reads the
// same fields for the real widget, so a new kind or default has to be handled in both places.
TControlState LineDefault(const TFormLine &L)
{
    TControlState c;
    c.Caption = L.Caption;
    switch (L.Kind) {
    case TLineKind::Edit:
    case TLineKind::FileNameEdit:
        c.Text = ToBytes(L.Default);
        break;
    case TLineKind::TrackBar:
    case TLineKind::ProgressBar:
        c.Min = L.Min;
        c.Max = L.Max;
        // std::clamp needs a lower bound not above the upper one, hence the inner max. Default 15
        // in 0..10 gives 10; with Min 5 and Max 0 both bounds are 5 and so is the result.
        c.Position = std::clamp(L.Default.toInt(), L.Min, std::max(L.Min, L.Max));
        break;
    case TLineKind::Picture:
    case TLineKind::Link:
    case TLineKind::EmbeddedFrame:
        break;
    case TLineKind::Combo:
    case TLineKind::Radio:
        c.Items = L.Items;
        // An empty Default is no choice. An index past the list is also turned into -1 below: "7"
        // with three items gives -1 and an empty Text, so Items is not read out of range.
        c.Index = L.Default.isEmpty() ? -1 : L.Default.toInt();
        if (c.Index >= L.Items.size())
            c.Index = -1;
        c.Text = c.Index >= 0 ? ToBytes(L.Items[c.Index]) : QByteArray();
        break;
    case TLineKind::CheckBox:
        c.Checked = !L.Default.isEmpty();
        break;
    case TLineKind::Date:
        // The date is held as a number in text form; without one the control starts at the
        // selector's empty value.
        c.Date = L.Default.isEmpty() ? EmptyDateTime : L.Default.toDouble();
        break;
    case TLineKind::Memo:
        c.Lines = MemoLines(L.Default);
        break;
    case TLineKind::CheckList:
        c.Items = L.Items;
        // One flag for each item, so Checks can be indexed like Items.
        c.Checks = QList<bool>(L.Items.size(), false);
        break;
    case TLineKind::Grid:
        // Each row gets its full number of empty cells, since Cell and SetCell work only on cells
        // that exist.
        c.Cells.assign(L.Rows, QByteArrayList(L.Cols));
        // Surplus headers are ignored and missing ones leave their cells empty, because the loop
        // ends at the shorter of the two.
        if (L.FixedRows > 0)
            for (int col = 0; col < L.Cols && col < L.Items.size(); ++col)
                c.Cells[0][col] = ToBytes(L.Items[col]);
        break;
    case TLineKind::Page:
        c.Index = 0;
        break;
    case TLineKind::Button:
    case TLineKind::Label:
    case TLineKind::EndPages:
        break;
    }
    return c;
}

} // namespace

// Object names of the buttons the base frame classes bring along. InitialState and CreateForm both
// take them from here, so callbacks meet the same names with and without widgets.
QStringList RunButtonNames(TFrameBase Base)
{
    switch (Base) {
    case TFrameBase::Send:
        return {QStringLiteral("ButtonSend")};
    case TFrameBase::SendAndRead:
        return {QStringLiteral("ButtonRead")};
    case TFrameBase::SendOrRead:
        return {QStringLiteral("ButtonSend"), QStringLiteral("ButtonRead")};
    }
    return {};
}

// Makes the state in the order callbacks rely on: controls, run buttons, the spec's own values,
// and React last, because it may read or enable any of the earlier ones.
TFrameState InitialState(const FrameSpec &Spec)
{
    TFrameState s;
    for (const TFormLine &line : Spec.Form) {
        if (line.Kind == TLineKind::EndPages)
            continue;
        if (line.Kind == TLineKind::Page) {
            // The tab widget is entered once, with its first page; each page then gets an entry of
            // its own under PageName.
            if (!s.Controls.contains(line.Name))
                s.Controls.insert(line.Name, LineDefault(line));
            TControlState page;
            page.Caption = line.Caption;
            s.Controls.insert(line.PageName, page);
            continue;
        }
        s.Controls.insert(line.Name, LineDefault(line));
    }
    // The base's run buttons, so React can enable them.
    for (const QString &button : RunButtonNames(Spec.Base))
        if (!s.Controls.contains(button)) {
            TControlState c;
            const bool read = button == QLatin1String("ButtonRead");
            const QString own = read ? Spec.ReadCaption : Spec.SendCaption;
            // The spec's own caption wins; the standard one, by button, stands in when it is
            // empty. A form line that already uses the button's name keeps its entry.
            c.Caption = !own.isEmpty() ? own : read ? QStringLiteral("Odbierz") : QStringLiteral("Wyślij");
            s.Controls.insert(button, c);
        }
    s.Ints = Spec.Ints;
    s.Texts = Spec.Texts;
    s.Lists = Spec.Lists;
    // The empty name tells the callback that this is the first run and no control has changed;
    // CreateForm starts the real frame the same way.
    if (Spec.React)
        Spec.React(s, QString());
    return s;
}

// Builds packets without a frame. State is a copy, so whatever the callback changes in it ends
// here, whereas RunBuild shows such changes in the controls.
TPackets BuildPackets(const FrameSpec &Spec, TFrameState State, const TBuildContext &Context)
{
    return Spec.Build ? Spec.Build(State, Context) : TPackets();
}

// ---- the generic frames ----

namespace {

// Fixed rows and columns of a grid as a string grid has them: painted in the button colour and not editable
// (code still writes them).
class TFixedCellsDelegate : public QStyledItemDelegate {
public:
    TFixedCellsDelegate(int FixedCols, int FixedRows, QObject *Parent)
        : QStyledItemDelegate(Parent), FCols(FixedCols), FRows(FixedRows)
    {
    }
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override
    {
        // Without an editor the view cannot start editing the cell; writes through the grid's own
        // functions do not pass here and still work.
        return Fixed(Index) ? nullptr : QStyledItemDelegate::createEditor(Parent, Option, Index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        // The base call comes first because it fills the whole option from the index and would
        // overwrite a brush set before it.
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Fixed(Index))
            Option->backgroundBrush = Option->palette.button();
    }

private:
    // Either area is enough: with one fixed row and one fixed column, row 0 column 3 and row 3
    // column 0 are fixed, row 1 column 1 is not.
    bool Fixed(const QModelIndex &Index) const { return Index.row() < FRows || Index.column() < FCols; }
    int FCols, FRows;
};

// Puts Control (just added as a row of Form) to the right of Row, the widget of the row before: a whole row
// without a label, which becomes a strip of controls side by side (or already is one). Returns the widget
// that now stands in the row; a labelled row takes nothing beside it.
QWidget *PlaceBeside(QFormLayout *Form, QWidget *Row, QWidget *Control)
{
    int left = -1, own = -1;
    QFormLayout::ItemRole role, ownRole;
    Form->getWidgetPosition(Row, &left, &role);
    Form->getWidgetPosition(Control, &own, &ownRole);
    // A position of -1 means the widget is not in this form, for example when the previous line
    // stood in a column and this one opens a page. Control then keeps its own row and becomes the
    // one the next line may join.
    if (left < 0 || role != QFormLayout::SpanningRole || own < 0 || ownRole != QFormLayout::SpanningRole)
        return Control;
    // Moving a widget to another parent hides it; it keeps the visibility it had.
    auto move = [](QWidget *Widget, QWidget *Strip) {
        // isHidden tells whether the widget was hidden on purpose; isVisible would be false for
        // everything while the frame itself is not shown yet.
        const bool hidden = Widget->isHidden();
        Strip->layout()->addWidget(Widget);
        Widget->setVisible(!hidden);
    };
    // takeRow removes the row without deleting its widgets. The layout items left over belong to
    // the caller and are deleted; the widgets live on for the strip.
    auto take = [Form](int Row) {
        const QFormLayout::TakeRowResult taken = Form->takeRow(Row);
        delete taken.labelItem;
        delete taken.fieldItem;
    };
    // Control's row is the later one, so taking it first leaves the index in left valid for the
    // steps below.
    take(own);
    QWidget *strip = Row;
    // A row that is already a strip is recognised by its object name and reused, so a third or
    // fourth control joins the same one instead of nesting strips.
    if (Row->objectName() != QLatin1String("BesideRow")) {
        take(left);
        strip = new QWidget(Row->parentWidget());
        strip->setObjectName(QStringLiteral("BesideRow"));
        auto *layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        move(Row, strip);
        // Inserted at the index the old row had, which keeps the order of the rows around it.
        Form->insertRow(left, strip);
    }
    move(Control, strip);
    return strip;
}

// A grid's one fixed row stays in view as the column header while the rows scroll: the header shows the
// row's texts (kept in step when they change) and the row itself, still the grid's row 0, is hidden.
void FreezeHeaderRow(TStringGrid *Grid)
{
    // Rereads the whole of row 0 each time rather than tracking single cells, so the same function
    // serves for the first fill, changed texts and inserted columns or rows.
    auto sync = [Grid] {
        QStringList labels;
        for (int c = 0; c < Grid->columnCount(); ++c)
            labels << Grid->Cell(c, 0);
        Grid->setHorizontalHeaderLabels(labels);
        Grid->setRowHidden(0, true);
    };
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->horizontalHeader()->show();
    sync();
    QAbstractItemModel *model = Grid->model();
    // Setting header labels reports a header change and not dataChanged, so sync does not call
    // itself. Changes that start below row 0 cannot touch the labels and are skipped.
    QObject::connect(model, &QAbstractItemModel::dataChanged, Grid, [sync](const QModelIndex &TopLeft) {
        if (TopLeft.row() == 0)
            sync();
    });
    QObject::connect(model, &QAbstractItemModel::columnsInserted, Grid, sync);
    // A grid whose rows are made anew gets a visible row 0 again; sync hides it and reads its
    // texts.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, Grid, sync);
}

// A choice's box is as wide as its longest item where the page has room, and on a narrow page no narrower
// than its chosen item takes (which it always shows whole), rather than making the page scroll sideways
// for an item that is not chosen. (In equal columns a box has a least width of its own.)
void LetComboNarrowToItsText(QComboBox *Combo)
{
    const auto fit = [Combo] {
        // EqualColumns sets this policy later and gives the box a least width of its own, but the
        // signal below stays connected; without this test the next choice would bring the old
        // width back.
        if (Combo->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon)
            return;
        QStyleOptionComboBox option;
        option.initFrom(Combo);
        option.editable = Combo->isEditable();
        option.frame = Combo->hasFrame();
        option.currentText = Combo->currentText();
        const QSize text(Combo->fontMetrics().horizontalAdvance(Combo->currentText()) + 4,
                         Combo->fontMetrics().height());
        // Takes the smaller of two widths: the chosen text with the box's frame and arrow, and the
        // box's usual least width. If these are 90 and 240, the box may shrink to 90.
        Combo->setMinimumWidth(
            std::min(Combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, Combo).width(),
                     Combo->QComboBox::minimumSizeHint().width()));
    };
    QObject::connect(Combo, &QComboBox::currentIndexChanged, Combo, fit);
    // The signal reports later choices, so the item chosen at creation has to be measured here.
    fit();
}

// Columns of equal width where the page has room for them: the width is shared alike (a column's own wish
// for width is not heeded, or the layout would favour the wider ones), each column at least as wide as it
// needs.
void EqualColumns(const QList<QWidget *> &Columns)
{
    // A choice's box need not be as wide as its longest item here (its list still is): one long item would
    // otherwise set the width of every column.
    for (QWidget *column : Columns)
        for (auto *combo : column->findChildren<QComboBox *>()) {
            // The length in characters counts only together with the policy set in the next step;
            // the two replace the longest item as the measure of the box.
            combo->setMinimumContentsLength(6);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // Takes back the width LetComboNarrowToItsText has set, which would otherwise still
            // hold the column open.
            combo->setMinimumWidth(0);
        }
    // Each column keeps the least width it needs, so that a narrow page gives the others less before it
    // scrolls; with room they share the width alike.
    for (QWidget *column : Columns) {
        column->setSizePolicy(QSizePolicy::Ignored, column->sizePolicy().verticalPolicy());
        // Measured after the loop above has narrowed the boxes; before it, a long item would still
        // be part of the column's least width.
        column->setMinimumWidth(column->minimumSizeHint().width());
    }
}

// A masked edit's text shows as dots; the toggle "<Name>Reveal" beside it shows it in the clear while it is
// down. The edit keeps its row and its label.
void AddRevealToggle(QFormLayout *Form, QLineEdit *Edit, const QString &Name)
{
    Edit->setEchoMode(QLineEdit::Password);
    int row = -1;
    QFormLayout::ItemRole role;
    // The row and role are read while the edit still stands in the form; afterwards its place
    // could not be found. -1 means it has none, and the holder is then added as a new row.
    Form->getWidgetPosition(Edit, &row, &role);
    auto *holder = new QWidget(Edit->parentWidget());
    holder->setObjectName(Name + QStringLiteral("Holder"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *reveal = new QToolButton(holder);
    reveal->setObjectName(Name + QStringLiteral("Reveal"));
    reveal->setText(QStringLiteral("Pokaż"));
    reveal->setCheckable(true);
    reveal->setFocusPolicy(Qt::StrongFocus);
    reveal->setAccessibleName(QStringLiteral("Pokaż"));
    reveal->setAccessibleDescription(QStringLiteral("Ukryte"));
    // The edit is the context of the connection, which therefore ends with it. The accessible
    // texts change along with the caption, so a screen reader also learns whether the text is
    // shown.
    QObject::connect(reveal, &QToolButton::toggled, Edit, [Edit, reveal](bool On) {
        Edit->setEchoMode(On ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setText(On ? QStringLiteral("Ukryj") : QStringLiteral("Pokaż"));
        reveal->setAccessibleName(reveal->text());
        reveal->setAccessibleDescription(On ? QStringLiteral("Widoczne") : QStringLiteral("Ukryte"));
    });
    // The cell has to be free before the holder can take it, as QFormLayout refuses a second
    // widget there. The row and its label stay, and the label's buddy is still the edit, which
    // BuddyLabel relies on.
    if (row >= 0)
        Form->removeWidget(Edit);
    layout->addWidget(Edit, 1);
    layout->addWidget(reveal);
    if (row >= 0)
        Form->setWidget(row, role, holder);
    else
        Form->addRow(holder);
}

// Adds Control as a row of Form under Name, with a label "<Name>Label" for a caption, as the form builder
// lays its lines out.
void AddFormRow(QFormLayout *Form, QWidget *Control, const QString &Name, const QString &Caption)
{
    // The object name ties the row together: the label, and in SetState the lookup of
    // "<Name>Label", are derived from it.
    Control->setObjectName(Name);
    if (Caption.isEmpty()) {
        Form->addRow(Control);
        return;
    }
    auto *label = new QLabel(Caption, Form->parentWidget());
    label->setObjectName(Name + QStringLiteral("Label"));
    // The buddy gives keyboard access and also marks the label as this control's caption:
    // BuddyLabel accepts a label only by that link.
    label->setBuddy(Control);
    // Assistive technology names the control by its label (a combo box would otherwise be named by its
    // value, a password field or a date selector not at all).
    if (Control->accessibleName().isEmpty())
        Control->setAccessibleName(console::AccessibleCaption(Caption));
    Form->addRow(label, Control);
}

// A file-name edit's button "<Name>Button" beside it: asks for a file to open and puts its name in the edit
// (a cancelled dialog changes nothing). The edit keeps its row and its label.
void AddFileButton(QFormLayout *Form, QLineEdit *Edit, const TFormLine &Line)
{
    // The same exchange as in AddRevealToggle: remember the place, take the edit out, and put a
    // holder with edit and button there.
    int row = -1;
    QFormLayout::ItemRole role;
    Form->getWidgetPosition(Edit, &row, &role);
    auto *holder = new QWidget(Edit->parentWidget());
    holder->setObjectName(Line.Name + QStringLiteral("Holder"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QToolButton(holder);
    button->setObjectName(Line.Name + QStringLiteral("Button"));
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(Line.DialogTitle.isEmpty() ? QStringLiteral("Wybierz plik") : Line.DialogTitle);
    const TFileDialogRequest request{
        TFileDialogKind::Open, Line.DialogTitle, Line.Filter, Line.DefaultExt, {}};
    QObject::connect(button, &QToolButton::clicked, Edit, [Edit, request] {
        // A copy for each click: the captured request stays unchanged, and the dialog starts from
        // the name that is in the edit at that moment.
        TFileDialogRequest r = request;
        r.FileName = Edit->text();
        const QString file = ChooseFile(r);
        if (!file.isEmpty())
            Edit->setText(file);
    });
    if (row >= 0)
        Form->removeWidget(Edit);
    layout->addWidget(Edit, 1);
    layout->addWidget(button);
    if (row >= 0)
        Form->setWidget(row, role, holder);
    else
        Form->addRow(holder);
}

QString LinkText(const QString &Caption)
{
    // The label shows rich text, so the caption is escaped and a "<" in it stays a character. The
    // target "#" leads nowhere; it makes the text a link whose activation Connect can pick up.
    return QStringLiteral("<a href=\"#\">%1</a>").arg(Caption.toHtmlEscaped());
}

} // namespace

// Stores its arguments and builds nothing. The frame classes call CreateForm at the end of their
// constructors, when the base part with its title, content layout and run buttons exists.
TSpecFrameCore::TSpecFrameCore(TBasicFrame *Frame, const FrameSpec &Spec) : FFrame(Frame), FSpec(Spec) {}

namespace {

// The exclusive group of a frame's radio buttons of that name, made on first use: a click on the checked
// button keeps it checked, and checking another one unchecks it.
QButtonGroup *ExclusiveGroup(QWidget *Frame, const QString &Name)
{
    const QString objectName = QStringLiteral("RadioGroup_") + Name;
    // Direct children only: a frame embedded in this one may have a group of the same name, and
    // its buttons must not exclude these.
    if (auto *group = Frame->findChild<QButtonGroup *>(objectName, Qt::FindDirectChildrenOnly))
        return group;
    auto *group = new QButtonGroup(Frame);
    group->setObjectName(objectName);
    group->setExclusive(true);
    return group;
}

// The form's area in its scroll area. With wrapped captions the area's height depends on its width, and the
// scroll area then asks for that height; a layout's own answer is the height its controls would like (a memo
// at its preferred size), so a page with room for every control at its least height would still scroll. The
// area asks for the form's least height, plus what its captions grow by when they wrap at this width more
// than at the form's preferred width. With room to spare the area still fills the view.
class TFormArea : public QWidget {
public:
    using QWidget::QWidget;
    int heightForWidth(int Width) const override
    {
        const QLayout *form = layout();
        if (!form)
            return QWidget::heightForWidth(Width);
        // Example: the form prefers a width of 600 and is 300 high there, 340 high at 400, and 200
        // at its least. At 400 the answer is 200 + 40 = 240, at 600 or more it is 200.
        const int preferredWidth = form->totalSizeHint().width();
        const int wrapped = Width >= preferredWidth ? 0
                                                    : form->totalHeightForWidth(Width) -
                                                          form->totalHeightForWidth(preferredWidth);
        // The max keeps a form that happens to need less height at the smaller width from going
        // below its least height.
        return form->totalMinimumSize().height() + std::max(0, wrapped);
    }
};

} // namespace

// Lays out the spec's lines one after another, registers each control in FControls and FOrder and
// connects it, then adds the run buttons, spreads the free height and runs the first React. Meant
// to run once, on a frame whose base part is complete.
void TSpecFrameCore::CreateForm()
{
    // The frame's object name is its class name without the first letter: "TAbc" becomes "Abc". An
    // embedded frame is renamed by its outer frame afterwards.
    FFrame->setObjectName(QLatin1String(FSpec.FrameClass).mid(1));
    FFrame->Title->setText(FSpec.Title);
    FFrame->Flags = FSpec.Flags;
    FFrame->ProtocolFlags = FSpec.ProtocolFlags;
    FFrame->ShowsSuccessText = FSpec.ShowsSuccessText;

    // The form stands in a scroll area between the title and the run buttons: on a page lower or narrower
    // than the form it scrolls, rather than pushing the window's minimum size over the screen. The frame's
    // Content becomes the form's own layout, so whatever a frame adds to it later scrolls with the form.
    auto *scroll = new QScrollArea(FFrame);
    scroll->setObjectName(QStringLiteral("FormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Without this the area would keep its own size; with it the form fills the view and follows
    // its width.
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *formArea = new TFormArea(scroll);
    formArea->setObjectName(QStringLiteral("FormArea"));
    auto *formLayout = new QVBoxLayout(formArea);
    formLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(formArea);
    FFrame->Content->addWidget(scroll, 1);
    FFrame->Content = formLayout;

    // The columns, each a form; pages go into the column they start in.
    const int columns = std::max(1, FSpec.Columns);
    // One layout for each column; columnWidgets stays empty for a single column, which makes the
    // EqualColumns call at the end do nothing.
    QList<QBoxLayout *> columnLayouts;
    QList<QWidget *> columnWidgets;
    if (columns == 1) {
        columnLayouts.append(FFrame->Content);
    } else {
        auto *row = new QHBoxLayout;
        FFrame->Content->addLayout(row, 1);
        for (int i = 0; i < columns; ++i) {
            auto *holder = new QWidget(formArea);
            holder->setObjectName(QStringLiteral("Column%1").arg(i + 1));
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            row->addWidget(holder, 1);
            columnLayouts.append(column);
            columnWidgets.append(holder);
        }
    }
    // The boxes in which a line takes the free height (a grid, a memo, a list, pages); the others get a
    // stretch below their lines.
    QSet<QBoxLayout *> filled;
    // Plain pointers for lookup by column number; owned holds the same builders and deletes them
    // when CreateForm returns. The widgets they made stay with their parents.
    QList<TFormBuilder *> builders;
    std::vector<std::unique_ptr<TFormBuilder>> owned;
    // A row whose label and control do not fit side by side on a narrow page puts the control under its
    // label rather than making the page scroll sideways.
    const auto wrapLongRows = [](TFormBuilder &Builder) {
        Builder.Layout()->setRowWrapPolicy(QFormLayout::WrapLongRows);
    };
    for (QBoxLayout *column : columnLayouts) {
        owned.push_back(std::make_unique<TFormBuilder>(FFrame, column));
        wrapLongRows(*owned.back());
        builders.append(owned.back().get());
    }
    std::unique_ptr<TFormBuilder> pageBuilder;
    QTabWidget *tabs = nullptr;
    // The widget in the last row laid out, for a line marked Beside. It is not cleared when a page
    // begins or ends, because PlaceBeside refuses a widget that is not in the same form.
    QWidget *previous = nullptr;
    // Set when the line named by the spec's Stretch was found; that line then takes the free
    // height and no stretch is added below.
    bool stretched = false;

    for (const TFormLine &line : FSpec.Form) {
        // A column number outside the spec's range goes to the nearest one: 5 with two columns
        // becomes 1, a negative number 0.
        const int col = std::clamp(line.Column, 0, columns - 1);
        if (line.Kind == TLineKind::EndPages) {
            // Dropping the builder sends the following lines to their column again; with tabs
            // cleared, a later Page line starts a new tab widget.
            pageBuilder.reset();
            tabs = nullptr;
            continue;
        }
        if (line.Kind == TLineKind::Page) {
            // A run of Page lines with one name shares the tab widget; another name starts a new
            // one, even without EndPages between them.
            if (!tabs || tabs->objectName() != line.Name) {
                tabs = new QTabWidget(FFrame);
                tabs->setObjectName(line.Name);
                columnLayouts[col]->addWidget(tabs, 1);
                // The tabs take the free height of the column, so it needs no stretch at the
                // bottom.
                filled.insert(columnLayouts[col]);
                FControls.insert(line.Name, tabs);
                FOrder.append(line.Name);
            }
            auto *page = new QWidget(tabs);
            page->setObjectName(line.PageName);
            auto *layout = new QVBoxLayout(page);
            tabs->addTab(page, line.Caption);
            // Replaces the builder of the page before, so the lines from here on go to this page
            // until the next Page or EndPages.
            pageBuilder = std::make_unique<TFormBuilder>(page, layout);
            wrapLongRows(*pageBuilder);
            FControls.insert(line.PageName, page);
            FOrder.append(line.PageName);
            continue;
        }
        // An open page comes before the line's column: inside pages Column has a say only in where
        // the tab widget itself was put.
        TFormBuilder &form = pageBuilder ? *pageBuilder : *builders[col];
        QWidget *control = nullptr;
        switch (line.Kind) {
        case TLineKind::Edit: {
            QLineEdit *edit = form.Edit(line.Name, line.Caption, line.Default);
            if (line.Length > 0)
                edit->setMaxLength(line.Length);
            edit->setReadOnly(line.ReadOnly);
            if (line.Masked)
                AddRevealToggle(form.Layout(), edit, line.Name);
            control = edit;
            break;
        }
        case TLineKind::Combo: {
            QComboBox *combo = form.Combo(line.Name, line.Caption, line.Items,
                                          line.Default.isEmpty() ? -1 : line.Default.toInt());
            LetComboNarrowToItsText(combo);
            control = combo;
            break;
        }
        case TLineKind::CheckBox:
            if (line.Group.isEmpty()) {
                control = form.CheckBox(line.Name, line.Caption, !line.Default.isEmpty());
            } else {
                QAbstractButton *button = form.RadioButton(line.Name, line.Caption, !line.Default.isEmpty());
                // The group belongs to the frame, not to the buttons' parent, so buttons of one
                // Group exclude one another even when they stand in different columns or on
                // different pages.
                ExclusiveGroup(FFrame, line.Group)->addButton(button);
                control = button;
            }
            break;
        case TLineKind::Date: {
            TDateTimeSelector *selector = form.DateSelector(line.Name, line.Caption, line.Length);
            // A selector without a label stands alone on its row, which the form sizes by the selector's
            // hint: a selector has none, so it gets its design size.
            if (line.Caption.isEmpty())
                selector->setMinimumSize(TDateTimeSelector::DefaultWidth(static_cast<TDataType>(line.Length)),
                                         selector->height());
            // A line's default value, as InitialState has it; without one the selector keeps its own.
            if (!line.Default.isEmpty())
                selector->SetDateTime(line.Default.toDouble());
            control = selector;
            break;
        }
        case TLineKind::Radio:
            control = form.RadioGroup(line.Name, line.Caption, line.Items,
                                      line.Default.isEmpty() ? -1 : line.Default.toInt());
            break;
        case TLineKind::Memo: {
            QPlainTextEdit *memo = form.Memo(line.Name, line.Caption);
            memo->setPlainText(line.Default);
            memo->setReadOnly(line.ReadOnly);
            if (line.NoWrap)
                memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            // Connected after the default text is set, so that a default longer than the limit is
            // not cut here.
            if (line.Length > 0)
                LimitMemoLength(memo, line.Length);
            control = memo;
            break;
        }
        case TLineKind::CheckList:
            control = form.CheckList(line.Name, line.Caption, line.Items);
            break;
        case TLineKind::Grid: {
            TStringGrid *grid = form.Grid(line.Name, line.Cols, line.Rows, line.FixedCols, line.FixedRows);
            // setItemDelegate does not take ownership, so the grid is given as parent and deletes
            // the delegate with itself.
            if (line.FixedCols > 0 || line.FixedRows > 0)
                grid->setItemDelegate(new TFixedCellsDelegate(line.FixedCols, line.FixedRows, grid));
            if (line.FixedRows > 0)
                for (int c = 0; c < line.Cols && c < line.Items.size(); ++c)
                    grid->SetCell(c, 0, line.Items[c]);
            // Just a single fixed row can serve as the column header; with two or more they stay
            // ordinary painted rows that scroll along.
            if (line.FixedRows == 1)
                FreezeHeaderRow(grid);
            control = grid;
            break;
        }
        case TLineKind::Button: {
            QPushButton *button = form.Button(line.Name, line.Caption);
            button->setToolTip(line.Hint);
            control = button;
            break;
        }
        case TLineKind::Label:
            control = form.Label(line.Name, line.Caption);
            break;
        case TLineKind::TrackBar: {
            auto *slider = new QSlider(Qt::Horizontal, FFrame);
            // The range comes before the value: a slider clamps a value to the range it has at
            // that moment, so 150 meant for 0..200 would end at 99 in the initial range.
            slider->setRange(line.Min, line.Max);
            slider->setValue(line.Default.toInt());
            if (line.Frequency > 0) {
                slider->setTickInterval(line.Frequency);
                slider->setTickPosition(QSlider::TicksBelow);
            }
            AddFormRow(form.Layout(), slider, line.Name, line.Caption);
            control = slider;
            break;
        }
        case TLineKind::ProgressBar: {
            auto *bar = new QProgressBar(FFrame);
            // Range first here too: a progress bar ignores a value outside its present range
            // instead of clamping it.
            bar->setRange(line.Min, line.Max);
            bar->setValue(line.Default.toInt());
            AddFormRow(form.Layout(), bar, line.Name, line.Caption);
            control = bar;
            break;
        }
        case TLineKind::Picture: {
            auto *picture = new QLabel(FFrame);
            picture->setAlignment(Qt::AlignCenter);
            picture->setFixedSize(line.Cols, line.Rows);
            AddFormRow(form.Layout(), picture, line.Name, line.Caption);
            // Pictures, links and plain labels are one widget class, so the kind is noted. State
            // and SetState ask FKinds before they go by class, and a kind missing there is handled
            // as a plain control.
            FKinds.insert(line.Name, line.Kind);
            control = picture;
            break;
        }
        case TLineKind::FileNameEdit: {
            QLineEdit *edit = form.Edit(line.Name, line.Caption, line.Default);
            AddFileButton(form.Layout(), edit, line);
            control = edit;
            break;
        }
        case TLineKind::Link: {
            auto *link = new QLabel(LinkText(line.Caption), FFrame);
            // The label's text is markup, so the caption is kept beside it; State returns this
            // property and SetState compares with it.
            link->setProperty("LinkCaption", line.Caption);
            link->setTextFormat(Qt::RichText);
            link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            link->setFocusPolicy(Qt::StrongFocus);
            link->setToolTip(line.Hint);
            link->setAccessibleName(line.Caption);
            // No caption is passed, since the link's own text already is the caption and a label
            // would repeat it.
            AddFormRow(form.Layout(), link, line.Name, QString());
            // Has to be noted before Connect runs below, which connects a label only when it is
            // known to be a link.
            FKinds.insert(line.Name, line.Kind);
            control = link;
            break;
        }
        case TLineKind::EmbeddedFrame: {
            if (!line.Caption.isEmpty()) {
                auto *label = new QLabel(line.Caption, FFrame);
                // This label has no buddy, so its text does not enter the state, but SetState
                // still finds it by name and hides or disables it together with the frame.
                label->setObjectName(line.Name + QStringLiteral("Label"));
                form.Layout()->addRow(label);
            }
            QWidget *frame = line.Factory ? line.Factory(FFrame) : new QWidget(FFrame);
            form.Layout()->addRow(frame);
            // Set after the factory has run, because a spec frame gives itself an object name in
            // its own CreateForm.
            frame->setObjectName(line.Name);
            FKinds.insert(line.Name, line.Kind);
            control = frame;
            break;
        }
        case TLineKind::Page:
        case TLineKind::EndPages:
            break;
        }
        if (!control)
            continue;
        if (!line.Hint.isEmpty())
            control->setToolTip(line.Hint);
        // Lists and memos take the free height, and show a few rows however low the page is (the form
        // scrolls instead).
        if (auto *list = qobject_cast<QAbstractScrollArea *>(control)) {
            // A grid shows as many rows as it has, up to four: 2 rows give 2, 20 give 4, and none
            // still gives 1. Memos and lists get four lines.
            const int rows = line.Kind == TLineKind::Grid ? std::clamp(line.Rows, 1, 4) : 4;
            const int row = line.Kind == TLineKind::Grid
                                ? qobject_cast<TStringGrid *>(control)->verticalHeader()->defaultSectionSize()
                                : control->fontMetrics().lineSpacing();
            // Rows, frame and a little extra: a memo with 16 pixel lines and a frame of 1 gets 4 *
            // 16 + 2 + 8 = 74. A grid adds the scroll bar's thickness instead, so a horizontal bar
            // does not cover a row.
            list->setMinimumHeight(
                rows * row + 2 * list->frameWidth() +
                (line.Kind == TLineKind::Grid ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 8));
            list->setSizePolicy(list->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            // A list on a page does not fill the column; the tab widget around it has already
            // marked it.
            if (!pageBuilder)
                filled.insert(columnLayouts[col]);
        }
        // previous becomes the strip or the control itself, so several Beside lines in a row end
        // up on one strip.
        previous = line.Beside && previous ? PlaceBeside(form.Layout(), previous, control) : control;
        if (line.Name == FSpec.Stretch) {
            control->setSizePolicy(control->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            stretched = true;
        }
        FControls.insert(line.Name, control);
        FOrder.append(line.Name);
        // Connected after the defaults are in place, so that filling a control does not count as a
        // change by the user.
        Connect(control, line.Name);
    }
    // The base's run buttons join the state under their object names (their clicks are the base's).
    for (const QString &name : RunButtonNames(FSpec.Base))
        if (!FControls.contains(name))
            if (auto *button = FFrame->findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly)) {
                // Registered for State and SetState, but not connected here, so a click on a run
                // button does not reach ButtonClicked.
                FControls.insert(name, button);
                FOrder.append(name);
            }
    // Columns without a line that takes the free height get a stretch, which keeps their rows at
    // the top instead of spread out.
    if (columns > 1)
        for (QBoxLayout *column : columnLayouts)
            if (!filled.contains(column))
                column->addStretch(1);
    // The same for a single column, unless the line named by Stretch already takes the height.
    if (!stretched && columns == 1 && !filled.contains(FFrame->Content))
        FFrame->Content->addStretch(1);

    // These values have no widget. They have to be in place before the first React, which receives
    // them through State.
    FOwn.Ints = FSpec.Ints;
    FOwn.Texts = FSpec.Texts;
    FOwn.Lists = FSpec.Lists;
    React(QString());
    // Comes after the first React, which may change captions and items: the least widths are
    // measured from what is then shown.
    EqualColumns(columnWidgets);
}

// Picks the one change signal that fits the control's class. Plain labels, pictures, progress bars
// and tab widgets match nothing and start no reaction; their changes come from the program.
void TSpecFrameCore::Connect(QWidget *Control, const QString &Name)
{
    // While SetState writes, FWriting is above 0 and the signal is ignored. Without that test a
    // value set by a callback would call the callback again, possibly without end.
    auto react = [this, Name] {
        if (!FWriting)
            React(Name);
    };
    if (auto *edit = qobject_cast<QLineEdit *>(Control))
        QObject::connect(edit, &QLineEdit::textChanged, FFrame, react);
    else if (auto *combo = qobject_cast<QComboBox *>(Control))
        QObject::connect(combo, &QComboBox::currentIndexChanged, FFrame, react);
    else if (auto *box = qobject_cast<QCheckBox *>(Control))
        QObject::connect(box, &QCheckBox::toggled, FFrame, react);
    else if (auto *radio = qobject_cast<QRadioButton *>(Control))
        QObject::connect(radio, &QRadioButton::toggled, FFrame, react);
    else if (auto *selector = qobject_cast<TDateTimeSelector *>(Control))
        selector->OnChange = react;
    else if (auto *group = qobject_cast<TRadioGroup *>(Control))
        QObject::connect(group, &TRadioGroup::Changed, FFrame, react);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(Control))
        QObject::connect(memo, &QPlainTextEdit::textChanged, FFrame, react);
    else if (auto *list = qobject_cast<TCheckListBox *>(Control))
        QObject::connect(list, &QListWidget::itemChanged, FFrame, react);
    else if (auto *grid = qobject_cast<TStringGrid *>(Control))
        QObject::connect(grid, &QTableWidget::cellChanged, FFrame, react);
    else if (auto *button = qobject_cast<QPushButton *>(Control))
        QObject::connect(button, &QPushButton::clicked, FFrame, [this, Name] {
            // A click goes to ButtonClicked under the button's name and does not run React by
            // itself.
            if (!FWriting)
                ButtonClicked(Name);
        });
    else if (auto *slider = qobject_cast<QSlider *>(Control))
        QObject::connect(slider, &QSlider::valueChanged, FFrame, react);
    else if (auto *label = qobject_cast<QLabel *>(Control); label && FKinds.value(Name) == TLineKind::Link)
        QObject::connect(label, &QLabel::linkActivated, FFrame, [this, Name] {
            // An activated link is handled like a button click, under the name of its line.
            if (!FWriting)
                ButtonClicked(Name);
        });
}

// Returns them in form order. An embedded widget that is not a TBasicFrame has no link to receive
// and is left out; the Edit given as default merely stands for "not embedded".
QList<TBasicFrame *> TSpecFrameCore::EmbeddedFrames() const
{
    QList<TBasicFrame *> frames;
    for (const QString &name : FOrder)
        if (FKinds.value(name, TLineKind::Edit) == TLineKind::EmbeddedFrame)
            if (auto *frame = qobject_cast<TBasicFrame *>(FControls.value(name)))
                frames.append(frame);
    return frames;
}

void TSpecFrameCore::PassLinkOn(TQX210 *Link)
{
    // Each embedded frame passes the link on in the same way if it is a spec frame itself, so
    // deeper nesting is reached too.
    for (TBasicFrame *frame : EmbeddedFrames())
        frame->SetCommunicationObject(Link);
}

// The name alone would not do, because a form line may itself be called "<Name>Label"; the buddy
// link shows that the label belongs to this control.
QLabel *TSpecFrameCore::BuddyLabel(const QString &Name, const QWidget *Control) const
{
    auto *label = FFrame->findChild<QLabel *>(Name + QStringLiteral("Label"));
    return label && label->buddy() == Control ? label : nullptr;
}

QWidget *TSpecFrameCore::Control(const QString &Name) const
{
    // A null pointer for an unknown name, so callers have to test the result.
    return FControls.value(Name);
}

QTabWidget *TSpecFrameCore::Pages(const QString &Name) const
{
    return qobject_cast<QTabWidget *>(FControls.value(Name));
}

namespace {

// What ShowMemoLines last put on a memo: its lines (sharing their bytes with the caller's), kept as a
// property of the memo and dropped by any change the helpers did not make (typing, setPlainText).
const char *const ShownLinesProperty = "ShownMemoLines";
// Marks a memo whose changes are already watched, so that repeated calls do not connect the
// watcher again.
const char *const WatchedProperty = "ShownMemoWatched";
// Running total of characters put into memos by the helpers, line breaks included; it grows with
// each write and is not reset here.
qint64 MemoCharacters = 0;
// True while a helper itself changes a memo. The watcher then keeps the remembered lines instead
// of taking the change for a foreign one.
bool WritingMemo = false;

void RememberShown(QPlainTextEdit *Memo, const QList<QByteArray> &Lines)
{
    // The list is implicitly shared, so remembering it does not copy the bytes of the lines.
    Memo->setProperty(ShownLinesProperty, QVariant::fromValue(Lines));
    if (Memo->property(WatchedProperty).toBool())
        return;
    Memo->setProperty(WatchedProperty, true);
    // A foreign change clears the property, and the next ShowMemoLines then goes by the memo's
    // actual text instead of trusting an outdated list.
    QObject::connect(Memo->document(), &QTextDocument::contentsChanged, Memo, [Memo] {
        if (!WritingMemo)
            Memo->setProperty(ShownLinesProperty, QVariant());
    });
}

// Lines from From on put after what the memo shows, the lines before From (the last of them not empty).
void AppendAfter(QPlainTextEdit *Memo, const QList<QByteArray> &Lines, qsizetype From)
{
    // Nothing new to show, as when the same lines are shown again: the document stays untouched
    // and fires no signal.
    if (From >= Lines.size())
        return;
    // The memo's last line has no break of its own, so the new text brings one along: after a and
    // b the line c is inserted as "\nc". With From at 0 the memo is empty and needs none.
    QString text = MemoText(Lines.mid(From));
    if (From > 0)
        text.prepend(QLatin1Char('\n'));
    QTextDocument *doc = Memo->document();
    // No undo steps for what a program shows (setPlainText keeps none either).
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    WritingMemo = true;
    end.insertText(text);
    WritingMemo = false;
    // Restored to what it was, so a memo in which undo works keeps it for later typing.
    doc->setUndoRedoEnabled(undo);
    MemoCharacters += text.size();
}

} // namespace

// Does the least it can: appends when the shown lines are the start of the new ones, leaves a memo
// alone whose text already reads as these lines, and otherwise sets the whole text. Appending
// matters for long read-outs, where rewriting everything for one new line would be slow and move
// the view.
void ShowMemoLines(QPlainTextEdit *Memo, const QList<QByteArray> &Lines)
{
    const QVariant shownValue = Memo->property(ShownLinesProperty);
    if (shownValue.isValid()) {
        const QList<QByteArray> shown = shownValue.value<QList<QByteArray>>();
        // A shown last line that is empty ends in a line break of its own: such a memo is set whole.
        bool prefix = shown.size() <= Lines.size() && (shown.isEmpty() || !shown.back().isEmpty());
        // Lines shared with the remembered list have the same data pointer, so the usual case is
        // settled without comparing bytes; the comparison by content follows only when the
        // pointers differ.
        for (qsizetype i = 0; prefix && i < shown.size(); ++i)
            prefix = shown[i].constData() == Lines[i].constData() || shown[i] == Lines[i];
        if (prefix) {
            // Remembered first: a handler of the change that shows the memo again finds it shown.
            RememberShown(Memo, Lines);
            AppendAfter(Memo, Lines, shown.size());
            return;
        }
    }
    if (!shownValue.isValid()) {
        // Written by someone else: compared once; a memo that already shows the lines stays as it is, and
        // is appended to later only when its text is exactly what the helper would have put.
        const QString now = Memo->toPlainText();
        if (MemoLines(now) == Lines) {
            // The text "a\n" reads as the one line a, but the helper would have written "a".
            // Appending "\nb" to it would leave an empty line between, so such a memo is not
            // remembered and is set whole next time.
            if (now == MemoText(Lines))
                RememberShown(Memo, Lines);
            return;
        }
    }
    const QString text = MemoText(Lines);
    // Raised just around the write, so the watcher ignores this one change and still sees any
    // later one.
    WritingMemo = true;
    Memo->setPlainText(text);
    WritingMemo = false;
    MemoCharacters += text.size();
    RememberShown(Memo, Lines);
}

// Adds lines to what the memo shows without its caller having to keep the earlier ones. The
// remembered list is extended and only the new part inserted.
void AppendMemoLines(QPlainTextEdit *Memo, const QList<QByteArray> &Lines)
{
    QVariant shownValue = Memo->property(ShownLinesProperty);
    if (!shownValue.isValid()) {
        // Not shown by the helpers (or changed since): read once, then appended to.
        ShowMemoLines(Memo, MemoLines(Memo->toPlainText()) + Lines);
        return;
    }
    QList<QByteArray> all = shownValue.value<QList<QByteArray>>();
    // The property lets go of the list, so that it grows in place.
    shownValue = QVariant();
    Memo->setProperty(ShownLinesProperty, QVariant());
    // After a and an empty line the memo holds "a\n\n"; adding "\nb" would make two empty lines of
    // one. The text is set whole instead, and as the property is cleared, ShowMemoLines compares
    // with the memo's text.
    if (!all.isEmpty() && all.back().isEmpty()) {
        ShowMemoLines(Memo, all + Lines);
        return;
    }
    // Taken before the new lines are added, as it marks where the part still to be inserted
    // begins.
    const qsizetype from = all.size();
    all.append(Lines);
    // Remembered before the insertion, as in ShowMemoLines, so a handler of the change finds the
    // new lines already recorded.
    RememberShown(Memo, all);
    AppendAfter(Memo, all, from);
}

qint64 MemoCharactersShown()
{
    return MemoCharacters;
}

// Reads the registered widgets into a new snapshot; nothing is cached, so typed text is included
// at once. The order of the tests matters: noted kinds come first, then widget classes, and pages
// last, which are known by their parents.
TFrameState TSpecFrameCore::State() const
{
    TFrameState s;
    for (const QString &name : FOrder) {
        QWidget *w = FControls.value(name);
        TControlState c;
        // Enabled relative to the frame: disabling the frame itself or something around it does
        // not make the controls in it read as disabled.
        c.Enabled = w->isEnabledTo(FFrame);
        // Controls on a page behind another one are not visible on screen but were not hidden on
        // purpose, so they read as visible here.
        c.Visible = !w->isHidden();
        const TLineKind kind = FKinds.value(name, TLineKind::Edit);
        if (kind == TLineKind::Picture) {
            c.Picture = w->property("Picture").value<QImage>();
        } else if (kind == TLineKind::Link) {
            c.Caption = w->property("LinkCaption").toString();
        } else if (kind == TLineKind::EmbeddedFrame) {
            // Only its Enabled and Visible: the frame keeps its own controls.
        } else if (auto *slider = qobject_cast<QSlider *>(w)) {
            c.Position = slider->value();
            c.Min = slider->minimum();
            c.Max = slider->maximum();
        } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
            c.Position = bar->value();
            c.Min = bar->minimum();
            c.Max = bar->maximum();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            c.Text = ToBytes(edit->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                c.Items.append(combo->itemText(i));
            c.Index = combo->currentIndex();
            c.Text = ToBytes(combo->currentText());
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            c.Checked = box->isChecked();
            c.Caption = box->text();
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            c.Checked = radio->isChecked();
            c.Caption = radio->text();
        } else if (auto *selector = qobject_cast<TDateTimeSelector *>(w)) {
            c.Date = selector->DateTime();
        } else if (auto *group = qobject_cast<TRadioGroup *>(w)) {
            c.Index = group->ItemIndex();
            c.Caption = group->title();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            c.Lines = MemoLines(memo->toPlainText());
        } else if (auto *list = qobject_cast<TCheckListBox *>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                c.Items.append(list->item(i)->text());
                c.Checks.append(list->Checked(i));
            }
        } else if (auto *grid = qobject_cast<TStringGrid *>(w)) {
            // Starts with empty cells, because a table creates no item for a cell that was not
            // written; those stay empty.
            c.Cells.assign(grid->RowCount(), QByteArrayList(grid->ColCount()));
            for (int row = 0; row < grid->RowCount(); ++row)
                for (int col = 0; col < grid->ColCount(); ++col)
                    if (const QTableWidgetItem *item = grid->item(row, col))
                        c.Cells[row][col] = ToBytes(item->text());
            // A grid's Items describe its columns instead of entries: "-1" is hidden, "*" takes
            // the remaining width, and a number is the width in pixels. SetState reads the same
            // notation back.
            for (int col = 0; col < grid->ColCount(); ++col)
                c.Items.append(grid->isColumnHidden(col) ? QStringLiteral("-1")
                               : grid->horizontalHeader()->sectionResizeMode(col) == QHeaderView::Stretch
                                   ? QStringLiteral("*")
                                   : QString::number(grid->columnWidth(col)));
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            c.Caption = button->text();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            c.Caption = label->text();
            // The text is offered in both fields, but SetState writes a label from Caption alone.
            c.Text = ToBytes(label->text());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            c.Index = tabs->currentIndex();
        } else if (auto *tabParent = qobject_cast<QTabWidget *>(
                       w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            // A page's parent is the tab widget's inner stack, and the stack's parent is the tab
            // widget, hence the two steps up.
            const int index = tabParent->indexOf(w);
            c.Caption = tabParent->tabText(index);
            // Replaces the values read above: the tab widget hides the pages that are not in
            // front, so the page's own flags say nothing about its tab.
            c.Enabled = tabParent->isTabEnabled(index);
            c.Visible = tabParent->isTabVisible(index);
        }
        // A labelled control's Caption is the text of its buddy label.
        if (const QLabel *label = BuddyLabel(name, w))
            c.Caption = label->text();
        s.Controls.insert(name, c);
    }
    s.Ints = FOwn.Ints;
    s.Texts = FOwn.Texts;
    s.Lists = FOwn.Lists;
    return s;
}

// Writes a snapshot back, touching a widget mostly where its value differs, which keeps cursor,
// selection and scroll position through the round that follows each keystroke. It does not run
// React for what it writes.
void TSpecFrameCore::SetState(const TFrameState &State)
{
    // A counter and not a flag, so that a SetState inside another one does not switch the signals
    // on again before the outer one has finished.
    ++FWriting;
    for (const QString &name : FOrder) {
        // A state that lacks a name leaves that control as it is.
        auto it = State.Controls.find(name);
        if (it == State.Controls.end())
            continue;
        const TControlState &c = *it;
        QWidget *w = FControls.value(name);
        const TLineKind kind = FKinds.value(name, TLineKind::Edit);
        if (kind == TLineKind::Picture) {
            if (w->property("Picture").value<QImage>() != c.Picture) {
                w->setProperty("Picture", c.Picture);
                // A picture larger than its box is shown scaled down into it, proportions kept; the state
                // keeps it whole.
                QPixmap shown = QPixmap::fromImage(c.Picture);
                if (!shown.isNull() && (shown.width() > w->width() || shown.height() > w->height()))
                    shown = shown.scaled(w->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                static_cast<QLabel *>(w)->setPixmap(shown);
            }
        } else if (kind == TLineKind::Link) {
            if (!c.Caption.isEmpty() && w->property("LinkCaption").toString() != c.Caption) {
                w->setProperty("LinkCaption", c.Caption);
                static_cast<QLabel *>(w)->setText(LinkText(c.Caption));
                w->setAccessibleName(c.Caption);
            }
        } else if (kind == TLineKind::EmbeddedFrame) {
        } else if (auto *slider = qobject_cast<QSlider *>(w)) {
            // The range goes before the position, since the slider would clamp the new position to
            // the old range.
            if (slider->minimum() != c.Min || slider->maximum() != c.Max)
                slider->setRange(c.Min, c.Max);
            if (slider->value() != c.Position)
                slider->setValue(c.Position);
        } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
            if (bar->minimum() != c.Min || bar->maximum() != c.Max)
                bar->setRange(c.Min, c.Max);
            if (bar->value() != c.Position)
                bar->setValue(c.Position);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            const QString text = FromBytes(c.Text);
            // setText puts the cursor at the end and clears the undo history. This runs after each
            // typed character, so an unchanged text must not be set again.
            if (edit->text() != text)
                edit->setText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items.append(combo->itemText(i));
            // Refilled only when the items differ. clear and addItems change the current index, so
            // the wanted one is set afterwards.
            if (items != c.Items) {
                combo->clear();
                combo->addItems(c.Items);
            }
            if (combo->currentIndex() != c.Index)
                combo->setCurrentIndex(c.Index);
        } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
            box->setChecked(c.Checked);
            if (!c.Caption.isEmpty())
                box->setText(c.Caption);
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            // In an exclusive group only checking a button takes effect: the one checked before goes
            // with it.
            if (c.Checked)
                radio->setChecked(true);
            if (!c.Caption.isEmpty())
                radio->setText(c.Caption);
        } else if (auto *selector = qobject_cast<TDateTimeSelector *>(w)) {
            if (selector->DateTime() != c.Date)
                selector->SetDateTime(c.Date);
        } else if (auto *group = qobject_cast<TRadioGroup *>(w)) {
            if (group->ItemIndex() != c.Index)
                group->SetItemIndex(c.Index);
            if (!c.Caption.isEmpty())
                group->setTitle(c.Caption);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            ShowMemoLines(memo, c.Lines);
        } else if (auto *list = qobject_cast<TCheckListBox *>(w)) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items.append(list->item(i)->text());
            // New entries start unchecked and need the checkable flag; the loop below then sets
            // the marks from Checks, and items beyond its end keep theirs.
            if (items != c.Items) {
                list->clear();
                for (const QString &item : c.Items) {
                    auto *i = new QListWidgetItem(item, list);
                    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
                    i->setCheckState(Qt::Unchecked);
                }
            }
            for (int i = 0; i < list->count() && i < c.Checks.size(); ++i)
                if (list->Checked(i) != c.Checks[i])
                    list->SetChecked(i, c.Checks[i]);
        } else if (auto *grid = qobject_cast<TStringGrid *>(w)) {
            // The number of rows follows the state, the number of columns stays as the grid was
            // made; surplus cells in a row are ignored.
            if (grid->RowCount() != c.RowCount())
                grid->SetRowCount(c.RowCount());
            for (int row = 0; row < c.RowCount(); ++row)
                for (int col = 0; col < grid->ColCount() && col < c.Cells[row].size(); ++col) {
                    const QTableWidgetItem *item = grid->item(row, col);
                    const QString text = FromBytes(c.Cells[row][col]);
                    // A cell without an item counts as empty, so no item is created just to hold
                    // an empty text.
                    if ((item ? item->text() : QString()) != text)
                        grid->SetCell(col, row, text);
                }
            for (int col = 0; col < grid->ColCount() && col < c.Items.size(); ++col) {
                // "*": the column takes the width the visible others leave, also after a resize.
                QHeaderView *header = grid->horizontalHeader();
                const bool fill = c.Items[col] == QLatin1String("*");
                if (fill != (header->sectionResizeMode(col) == QHeaderView::Stretch))
                    header->setSectionResizeMode(col, fill ? QHeaderView::Stretch : QHeaderView::Interactive);
                // "-1" hides the column and "80" makes it 80 pixels wide. 0, which "*" also gives
                // here, shows the column and leaves its width alone.
                const int width = fill ? 0 : c.Items[col].toInt();
                grid->setColumnHidden(col, width < 0);
                if (width > 0 && grid->columnWidth(col) != width)
                    grid->setColumnWidth(col, width);
            }
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            if (!c.Caption.isEmpty())
                button->setText(c.Caption);
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text() != c.Caption)
                label->setText(c.Caption);
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Index -1 means no page is asked for, and the one in front stays.
            if (c.Index >= 0 && tabs->currentIndex() != c.Index)
                tabs->setCurrentIndex(c.Index);
            continue;
        } else if (auto *tabParent = qobject_cast<QTabWidget *>(
                       w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            const int index = tabParent->indexOf(w);
            tabParent->setTabEnabled(index, c.Enabled);
            tabParent->setTabVisible(index, c.Visible);
            // Skips the general part below: showing or hiding the page widget directly would
            // interfere with the tab widget, which does that itself for the page in front.
            continue;
        }
        // The second test is true when the two disagree, since isHidden is the opposite of
        // Visible.
        if (w->isEnabledTo(FFrame) != c.Enabled || w->isHidden() == c.Visible)
            SetControlState(w, c.Enabled, c.Visible, false);
        // Looked up by name alone and without the buddy test, so the heading of an embedded frame
        // follows its frame as well.
        if (auto *label = FFrame->findChild<QLabel *>(name + QStringLiteral("Label"))) {
            label->setEnabled(c.Enabled);
            label->setVisible(c.Visible);
        }
        // The toggle of a masked edit and the button of a file-name edit are not in FControls;
        // they follow their edit's state here.
        for (const QString &beside : {QStringLiteral("Reveal"), QStringLiteral("Button")})
            if (auto *button = FFrame->findChild<QToolButton *>(name + beside)) {
                button->setEnabled(c.Enabled);
                button->setVisible(c.Visible);
            }
        // Unlike the captions of boxes and buttons above, an empty Caption is written too and
        // blanks the label. A callback that builds a control state anew has to carry the caption
        // over.
        if (QLabel *label = BuddyLabel(name, w); label && label->text() != c.Caption)
            label->setText(c.Caption);
    }
    // Last come the values without a widget, so that the next State returns what the callback has
    // left in them.
    FOwn.Ints = State.Ints;
    FOwn.Texts = State.Texts;
    FOwn.Lists = State.Lists;
    --FWriting;
}

// One full round: read the widgets, let the callback change the copy, write it back. Changed is
// the name of the control that caused it, or empty on the first run from CreateForm.
void TSpecFrameCore::React(const QString &Changed)
{
    if (!FSpec.React)
        return;
    TFrameState s = State();
    FSpec.React(s, Changed);
    SetState(s);
    // Focus moves only in answer to a real change, not while the form is being made, and only to a
    // control that can take it. SetState has run by then, so one the callback has just enabled
    // qualifies.
    if (!s.FocusTo.isEmpty() && !Changed.isEmpty())
        if (QWidget *control = FControls.value(s.FocusTo);
            control && control->isEnabledTo(FFrame) && !control->isHidden())
            control->setFocus(Qt::OtherFocusReason);
    AfterReact(Changed);
}

namespace {

TBuildClock &BuildClock()
{
    // Made on first use, so the clock can be set from other start-up code regardless of the order
    // in which static objects are created.
    static TBuildClock clock;
    return clock;
}

} // namespace

void SetBuildClock(TBuildClock Clock)
{
    BuildClock() = std::move(Clock);
}

QDateTime BuildClockNow()
{
    // An empty clock means the system's time; setting one with SetBuildClock gives packet builders
    // a fixed time.
    return BuildClock() ? BuildClock()() : QDateTime::currentDateTime();
}

TBuildContext TSpecFrameCore::Context() const
{
    TBuildContext c;
    c.Now = BuildClockNow();
    // Taken from Now rather than from a second reading, so the two cannot fall on different days
    // around midnight.
    c.Today = c.Now.date();
    if (const TQX210 *link = FFrame->CommunicationObject) {
        // Holds the plain link pointer, so the context must not outlive the link; RunBuild uses it
        // just for the one call. Without a link these fields keep their defaults.
        c.EncodeText = [link](const QByteArray &Text) { return link->EncodeText(Text); };
        c.CashDeskName = link->CashDeskName;
        c.CashierName = link->CashierName;
        c.IgnoredParameter = link->IgnoredParameter;
        c.PrinterVersion = link->PrinterVersion;
        c.ProtocolVersion = link->GetProtocolVersion();
    }
    return c;
}

// Runs a build callback on a snapshot and shows what it changed. Without a callback there are no
// packets and the widgets are not touched.
TPackets TSpecFrameCore::RunBuild(const TBuild &Build)
{
    if (!Build)
        return {};
    TFrameState s = State();
    TPackets packets;
    try {
        packets = Build(s, Context());
    } catch (const EFrameInputError &e) {
        // The faulty control is brought into view and the error passed on, so the caller does not
        // go on to send. The snapshot is dropped, and the controls keep what the user entered.
        ShowInputError(e);
        throw;
    }
    // Reached only when the build succeeded.
    SetState(s);
    return packets;
}

// Walks up from the control to Top and brings each tab page on the way to the front, so nested
// tabs work as well. A null control is ignored.
void ShowAndFocus(QWidget *Control, const QWidget *Top)
{
    if (!Control)
        return;
    // A control on a page shows that page too.
    for (QWidget *w = Control->parentWidget(); w && w != Top; w = w->parentWidget())
        if (auto *tabs =
                qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    // Comes after the pages have been switched, because a control on a page still hidden cannot
    // take the focus yet.
    Control->setFocus(Qt::OtherFocusReason);
}

void TSpecFrameCore::ShowInputError(const EFrameInputError &Error)
{
    // An error may name a page without a control, so the page is handled on its own. A name that
    // is not registered gives null, and nothing is switched.
    if (QWidget *page = FControls.value(Error.Page()))
        if (auto *tabs = qobject_cast<QTabWidget *>(
                page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(page);
    ShowAndFocus(FControls.value(Error.Control()), FFrame);
}

void ShowInputErrorOf(QWidget *Frame, const EFrameInputError &Error)
{
    // A spec frame resolves names through its registered controls; any other frame is searched by
    // object name. An error that names no control leaves the focus where it is.
    if (TSpecFrameCore *core = SpecCoreOf(Frame))
        core->ShowInputError(Error);
    else if (!Error.Control().isEmpty())
        ShowAndFocus(Frame->findChild<QWidget *>(Error.Control()), Frame);
}

// ---- dates in packets ----

namespace {

// Turns a selector's number into a moment or raises. Name goes into the error so that the control
// can be found and focused; an empty Message gives the translated standard text.
QDateTime MomentOrInputError(double Value, const QString &Name, const QString &Message)
{
    QDate date;
    QTime time;
    // -1 is the selector's empty value: what GetDateTime gives for empty boxes and for parts that make no
    // date or time. Decoded it would be 29 December 1899.
    if (Value == EmptyDateTime || !DecodeDateTime(Value, date, time) || !date.isValid() || !time.isValid())
        throw EFrameInputError(
            Message.isEmpty() ? TranslateText(QStringLiteral("Nieprawidłowa data.")) : Message, Name);
    // Bound to no time zone, so that no daylight-saving change moves the time set.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime SelectedMoment(const TFrameState &State, const QString &Name, const QString &Message)
{
    // Works on the snapshot and moves no focus itself: inside a build callback, RunBuild shows the
    // control named in the error.
    return MomentOrInputError(State[Name].Date, Name, Message);
}

QByteArray SelectedMomentText(const TFrameState &State, const QString &Name, const QString &Format,
                              const QString &Message)
{
    // The format decides the exact packet text. toLatin1 suits digits and plain separators; a
    // character outside Latin-1 would not survive it.
    return SelectedMoment(State, Name, Message).toString(Format).toLatin1();
}

// For code that holds the selector itself and no snapshot. It focuses the selector on its own and
// then passes the error on, so the caller still has to stop.
QDateTime SelectedMoment(TDateTimeSelector *Selector, const QString &Message)
{
    try {
        return MomentOrInputError(Selector->DateTime(), Selector->objectName(), Message);
    } catch (const EFrameInputError &) {
        ShowAndFocus(Selector);
        throw;
    }
}

// Lets the spec's decoder fill a snapshot from an answer that has already been checked, then shows
// it. Without a decoder the controls stay as they are.
void TSpecFrameCore::RunParse(const QByteArray &Answer)
{
    if (!FSpec.Parse)
        return;
    TFrameState s = State();
    // What a decoder showed before it raised stays shown, as the lines decoded before a bad field.
    try {
        FSpec.Parse(s, Answer);
    } catch (...) {
        SetState(s);
        // Passed on unchanged, so the caller still learns that the answer could not be decoded.
        throw;
    }
    SetState(s);
}

namespace {

void ApplyReadOptions(TReadFrame *Frame, const FrameSpec &Spec)
{
    Frame->SetMaxAnswerLength(Spec.MaxAnswerLength);
    Frame->SetAnswerTerminator(Spec.AnswerTerminator);
    // An empty caption keeps the one the base class gave the button.
    if (!Spec.ReadCaption.isEmpty())
        Frame->ButtonRead->setText(Spec.ReadCaption);
}

void AppendAll(TPackets &Packets, const TPackets &Built)
{
    for (const QByteArray &packet : Built)
        AddPacket(Packets, packet);
}

} // namespace

void CheckSpecAnswer(TReadFrame &Frame, const FrameSpec &Spec, const QByteArray &Answer)
{
    switch (Spec.AnswerCheck) {
    case TAnswerCheck::FrameAndChecksum:
        // The qualified name calls the base check directly. A virtual call would land in the spec
        // frame's override, which calls this function, and so recurse without end.
        Frame.TReadFrame::ProcessAnswer(Answer);
        break;
    case TAnswerCheck::FrameOnly:
        // Tests the framing alone, for answers without a checksum to compare; the message shows
        // the answer as the frame presents it.
        if (!IsFramed(Answer))
            throw EInvalidPacketFrame(
                FormatMessage(console::TranslateText(rstrInvalidPacketFrame), {Frame.ShownAnswer(Answer)}));
        break;
    // The answer goes to the decoder as received, so the decoder has to cope with any content.
    case TAnswerCheck::None:
        break;
    }
}

TSpecSendFrame::TSpecSendFrame(const FrameSpec &Spec, QWidget *Parent)
    : TSendFrame(Parent), TSpecFrameCore(this, Spec)
{
    CheckAfterEachPacket = Spec.CheckAfterPackets;
    // Set before CreateForm, whose first React reads the button's text into the state and writes
    // it back.
    if (!Spec.SendCaption.isEmpty())
        ButtonSend->setText(Spec.SendCaption);
    CreateForm();
}

void TSpecSendFrame::BuildPackets(TPackets &Packets)
{
    // The base's packets come first and the spec's follow. If the spec's callback finds bad input,
    // RunBuild raises before anything of its own is added.
    TSendFrame::BuildPackets(Packets);
    AppendAll(Packets, RunBuild(Spec().Build));
}

void TSpecSendFrame::SetCommunicationObject(TQX210 *Link)
{
    // The base takes the link first, then the embedded frames get the same one, so they never work
    // with a different link than the frame around them.
    TSendFrame::SetCommunicationObject(Link);
    PassLinkOn(Link);
}

QList<TSecretField> TSpecSendFrame::SecretRanges(const QByteArray &Packet) const
{
    // Without a callback no part of the packet is reported as secret.
    return Spec().Secrets ? Spec().Secrets(Packet) : QList<TSecretField>();
}

TSpecSendAndReadFrame::TSpecSendAndReadFrame(const FrameSpec &Spec, QWidget *Parent)
    : TSendAndReadFrame(Parent), TSpecFrameCore(this, Spec)
{
    // The read options and the caption are set before the form is built, since CreateForm
    // registers the read button with the text it has by then.
    ApplyReadOptions(this, Spec);
    CreateForm();
}

void TSpecSendAndReadFrame::BuildRequestPackets(TPackets &Packets)
{
    TSendAndReadFrame::BuildRequestPackets(Packets);
    // A reading frame has a request and no data to send, so it uses BuildRequest and not Build.
    AppendAll(Packets, RunBuild(Spec().BuildRequest));
}

void TSpecSendAndReadFrame::ProcessAnswer(const QByteArray &Answer)
{
    // The check comes first and raises on a bad answer, so the decoder does not see it and the
    // controls keep their contents.
    CheckSpecAnswer(*this, Spec(), Answer);
    RunParse(Answer);
}

void TSpecSendAndReadFrame::SetCommunicationObject(TQX210 *Link)
{
    TSendAndReadFrame::SetCommunicationObject(Link);
    PassLinkOn(Link);
}

QList<TSecretField> TSpecSendAndReadFrame::SecretRanges(const QByteArray &Packet) const
{
    return Spec().Secrets ? Spec().Secrets(Packet) : QList<TSecretField>();
}

// Combines both directions: options for sending and for reading are applied, then the form is
// built. The two packet builders below each use their own callback of the spec.
TSpecSendOrReadFrame::TSpecSendOrReadFrame(const FrameSpec &Spec, QWidget *Parent)
    : TSendOrReadFrame(Parent), TSpecFrameCore(this, Spec)
{
    CheckAfterPackets = Spec.CheckAfterPackets;
    ShowProgrammedMessage = Spec.ShowProgrammedMessage;
    if (!Spec.SendCaption.isEmpty())
        ButtonSend->setText(Spec.SendCaption);
    ApplyReadOptions(this, Spec);
    CreateForm();
}

void TSpecSendOrReadFrame::BuildSendPackets(TPackets &Packets)
{
    TSendOrReadFrame::BuildSendPackets(Packets);
    // Sending uses Build; a spec for this base needs BuildRequest as well if reading is to ask for
    // anything beyond the base's packets.
    AppendAll(Packets, RunBuild(Spec().Build));
}

void TSpecSendOrReadFrame::BuildRequestPackets(TPackets &Packets)
{
    TSendOrReadFrame::BuildRequestPackets(Packets);
    AppendAll(Packets, RunBuild(Spec().BuildRequest));
}

void TSpecSendOrReadFrame::ProcessAnswer(const QByteArray &Answer)
{
    // The same order as in the frame that sends and reads: check, then decode.
    CheckSpecAnswer(*this, Spec(), Answer);
    RunParse(Answer);
}

void TSpecSendOrReadFrame::SetCommunicationObject(TQX210 *Link)
{
    TSendOrReadFrame::SetCommunicationObject(Link);
    PassLinkOn(Link);
}

QList<TSecretField> TSpecSendOrReadFrame::SecretRanges(const QByteArray &Packet) const
{
    return Spec().Secrets ? Spec().Secrets(Packet) : QList<TSecretField>();
}

// Chooses the frame class by the spec's base. A parent given here deletes the frame with itself;
// without one the caller has to. The null at the end is for a value outside the enumeration.
TBasicFrame *CreateSpecFrame(const FrameSpec &Spec, QWidget *Parent)
{
    switch (Spec.Base) {
    case TFrameBase::Send:
        return new TSpecSendFrame(Spec, Parent);
    case TFrameBase::SendAndRead:
        return new TSpecSendAndReadFrame(Spec, Parent);
    case TFrameBase::SendOrRead:
        return new TSpecSendOrReadFrame(Spec, Parent);
    }
    return nullptr;
}

TSpecFrameCore *SpecCoreOf(QWidget *Frame)
{
    // The core is a second base beside the widget class, so only dynamic_cast can cross from one
    // to the other. It gives null for a frame not made from a spec, and for a null pointer.
    return dynamic_cast<TSpecFrameCore *>(Frame);
}

// ---- line grids ----

namespace {

const QString LinesSection = QStringLiteral("Lines");

QString CellKey(int Row, int Col)
{
    return QString::number(Row) + QString::number(Col);
}

} // namespace

void WriteLineGrid(TIniFile &Ini, const TControlState &Grid, int FixedRows)
{
    // One save for the whole grid; a failed save raises from EndUpdate.
    Ini.BeginUpdate();
    // The old lines go first; otherwise a shorter grid saved over a longer one would leave the
    // surplus lines in the file, and they would come back on loading.
    Ini.EraseSection(LinesSection);
    // The first row with an empty first cell ends the list. With rows 1 and 2 filled, row 3 empty
    // in front and row 4 filled, rows 1 and 2 are saved.
    for (int row = FixedRows; row < Grid.RowCount() && !Grid.Cell(0, row).isEmpty(); ++row)
        for (int col = 0; col < Grid.ColCount(); ++col)
            Ini.WriteString(LinesSection, CellKey(row, col), FromBytes(Grid.Cell(col, row)));
    Ini.EndUpdate();
}

void ReadLineGrid(TIniFile &Ini, TControlState &Grid, int FixedRows)
{
    // Goes over all rows below the fixed ones, not just those in the file: a missing key reads as
    // empty and so clears what the row held. The grid is not enlarged, so lines beyond its last
    // row are not taken.
    for (int row = FixedRows; row < Grid.RowCount(); ++row)
        for (int col = 0; col < Grid.ColCount(); ++col)
            Grid.SetCell(col, row, ToBytes(Ini.ReadString(LinesSection, CellKey(row, col), QString())));
}

void SaveLineGridFile(TSpecFrameCore &Frame, const QString &Grid, const TLineGridFile &File)
{
    const QString file = ChooseFile({TFileDialogKind::Save, File.Title, File.Filter, File.DefaultExt, {}});
    // A cancelled dialog gives an empty name and is not a failure, so no message is shown.
    if (file.isEmpty())
        return;
    try {
        TIniFile ini(file);
        // Saves what the controls show now, including edits made since the last reaction.
        WriteLineGrid(ini, Frame.State()[Grid]);
    } catch (const Exception &) {
        TDialog::ShowError(File.FailureText);
    }
}

bool LoadLineGridFile(TSpecFrameCore &Frame, const QString &Grid, const TLineGridFile &File)
{
    const QString file = ChooseFile({TFileDialogKind::Open, File.Title, File.Filter, File.DefaultExt, {}});
    // Cancelling returns false like a failure does, but without a message; true means that the
    // grid now holds the file's lines.
    if (file.isEmpty())
        return false;
    // The INI class reads a file it cannot open as an empty one: that is a failure here, not an empty grid.
    if (QFile probe(file); !probe.open(QIODevice::ReadOnly)) {
        TDialog::ShowError(File.FailureText);
        return false;
    }
    try {
        TFrameState s = Frame.State();
        TIniFile ini(file);
        ReadLineGrid(ini, s[Grid]);
        // The whole state is written back with just the grid changed. SetState keeps the signals
        // quiet, so the spec's React does not run; a caller who needs it has to use the returned
        // true.
        Frame.SetState(s);
        return true;
    } catch (const Exception &) {
        TDialog::ShowError(File.FailureText);
        return false;
    }
}

// Works out column widths for the texts in the grid. Of the widths passed in only the sign counts:
// a negative one marks a hidden column and is returned as it is, any other is replaced by the
// measured width.
QList<int> FitGridColumns(const TControlState &Grid, const QList<int> &Widths, const QFontMetrics &Metrics,
                          int ClientWidth)
{
    QList<int> out = Widths;
    int sum = 0;
    for (int col = 0; col < out.size(); ++col) {
        if (out[col] >= 0) {
            int widest = 0;
            // The fixed rows are measured too, so a header wider than its data is not cut. The
            // space on either side serves as margin.
            for (int row = 0; row < Grid.RowCount(); ++row)
                widest = std::max(widest,
                                  Metrics.horizontalAdvance(
                                      QLatin1Char(' ') + FromBytes(Grid.Cell(col, row)) + QLatin1Char(' ')));
            out[col] = widest;
        }
        // A hidden column adds its -1, which offsets the pixel out.size() counts for it below.
        // With two visible columns of 50 and 30, one hidden and 200 to fill, sum is 79, 200 - 3 -
        // 79 = 118 is left, and the first column becomes 168.
        sum += out[col];
    }
    // The first column takes what is left, and never less than its text needs (a negative width would hide
    // it).
    if (!out.isEmpty() && out[0] >= 0)
        out[0] += std::max(0, ClientWidth - static_cast<int>(out.size()) - sum);
    return out;
}

} // namespace console
