// The recorded operations of the operations window: control states of the command frames and the
// operations file.
#include "SeqUtils.Sequences.h"

#include "Common.SaveFile.h"
#include "Common.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.FormText.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QtEndian>
#include <algorithm>

QString rstrSequenceGridOperation = QStringLiteral("Operacja");
QString rstrSequenceGridInterval = QStringLiteral("Zwłoka[ms]");
QString rstrSequenceGridSequence = QStringLiteral("Sekwencja sterująca");

namespace {

const QByteArray LineEnd("\r\n");

// The controls whose state a recorded operation keeps; every other widget is a container at most.
bool IsStateControl(const QWidget *W)
{
    // A button's answer is final here: a check box or radio button is recorded, a push button that
    // cannot be checked is not.
    if (qobject_cast<const QAbstractButton *>(W))
        return static_cast<const QAbstractButton *>(W)->isCheckable();
    // QPlainTextEdit and QTextEdit are both listed because neither derives from the other.
    // QDateTimeEdit needs no entry of its own, being a QAbstractSpinBox.
    return qobject_cast<const QLineEdit *>(W) || qobject_cast<const QComboBox *>(W) ||
           qobject_cast<const TRadioGroup *>(W) || qobject_cast<const QPlainTextEdit *>(W) ||
           qobject_cast<const QTextEdit *>(W) || qobject_cast<const QListWidget *>(W) ||
           qobject_cast<const TStringGrid *>(W) || qobject_cast<const TDateTimeSelector *>(W) ||
           qobject_cast<const QAbstractSpinBox *>(W) || qobject_cast<const QAbstractSlider *>(W);
}

// One level only, unlike the recursive default of findChildren, so that the callers decide at each
// widget whether to descend into it.
QList<QWidget *> ChildWidgets(const QWidget *Parent)
{
    return Parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray PropertyLine(const char *Key, const QByteArray &Value)
{
    return QByteArray(Key) + " = " + Value + LineEnd;
}

// Supplies the part of the state that ApplyControl sets itself after, or for a grid instead of,
// the form text.
QByteArray PropertyTextOf(const QWidget *Control)
{
    // The style is "0" for an editable box and "2" for a fixed list. ApplyControl reads back only
    // the index.
    if (auto *combo = qobject_cast<const QComboBox *>(Control))
        return PropertyLine("ItemIndex", QByteArray::number(combo->currentIndex())) +
               PropertyLine("Style", combo->isEditable() ? "0" : "2");
    if (auto *grid = qobject_cast<const TStringGrid *>(Control)) {
        // The two sizes must come before the cells: ApplyGridProperties takes the lines in order
        // and drops a cell that lies outside the size reached so far.
        QByteArray text = PropertyLine("ColCount", QByteArray::number(grid->ColCount())) +
                          PropertyLine("RowCount", QByteArray::number(grid->RowCount()));
        // Cells go column by column, the column first in the key: two columns of two rows give
        // Cells[0, 0], Cells[0, 1], Cells[1, 0], Cells[1, 1].
        for (int c = 0; c < grid->ColCount(); ++c)
            for (int r = 0; r < grid->RowCount(); ++r)
                text += "Cells[" + QByteArray::number(c) + ", " + QByteArray::number(r) +
                        "] = " + TConverter::StrToAnsi(grid->Cell(c, r)) + LineEnd;
        return text;
    }
    return {};
}

// The name is stored as Latin-1, and ApplyToSheet decodes it the same way before searching the
// sheet for it.
TSequenceControl Capture(const QWidget *Control)
{
    return {Control->objectName().toLatin1(), ComponentToText(Control), PropertyTextOf(Control)};
}

// Walks depth first and appends, so the list follows the child order of the sheet. A state control
// ends the descent even when it has no name; its inner widgets are not recorded in its place.
void CaptureChildren(TSequenceControls &List, const QWidget *Container)
{
    for (QWidget *child : ChildWidgets(Container)) {
        if (IsStateControl(child)) {
            // Restoring finds controls by name alone, so a nameless one could not be put back.
            if (!child->objectName().isEmpty())
                List.push_back(Capture(child));
        } else if (!ChildWidgets(child).isEmpty()) {
            CaptureChildren(List, child);
        }
    }
}

// Searched as CaptureChildren records: the parts inside a state control (the edit of a spin box, the
// buttons of a radio group) are no controls of the sheet, whatever their names.
QWidget *FindControl(QWidget *Container, const QString &Name)
{
    for (QWidget *child : ChildWidgets(Container)) {
        // Tested before the descent, so a container matches by its own name too, and the first
        // match in child order wins when a name occurs twice.
        if (child->objectName() == Name)
            return child;
        if (!IsStateControl(child) && !ChildWidgets(child).isEmpty())
            if (QWidget *found = FindControl(child, Name))
                return found;
    }
    return nullptr;
}

// The sheet itself is tested first because CaptureControls records a grid that is the container
// under the grid's own name; a search below it would not find it.
QWidget *FindOnSheet(QWidget *Sheet, const QString &Name)
{
    if (Sheet->objectName() == Name)
        return Sheet;
    return FindControl(Sheet, Name);
}

// The receipt-lines frame's controls under the names of its older layout.
QString RenamedReceiptLinesControl(const QString &Name)
{
    static const QMap<QString, QString> names{
        {QStringLiteral("TrsLnProtocolCO"), QStringLiteral("Protocol")},
        {QStringLiteral("TrsLnCurrLineED"), QStringLiteral("LineNumber")},
        {QStringLiteral("TrsLnLinesSG"), QStringLiteral("Lines")},
        {QStringLiteral("TrsLnClearLinesAfterSendCB"), QStringLiteral("ClearLinesAfterSend")}};
    // An unlisted name gives an empty string, which ApplyToSheet takes as having no second name to
    // try.
    return names.value(Name);
}

// Spaces around the number are accepted, anything else is an error: " 12 " gives 12, while "" and
// "12a" raise EConvertError.
int StrictInt(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError("'" + TConverter::AnsiToStr(Text) + "' is not a valid integer value");
    return value;
}

// The key-value lines of a property text; a line without " = " (the rest of a cell that held CR LF) is
// no property.
QList<QPair<QByteArray, QByteArray>> PropertyLines(const QByteArray &Text)
{
    QList<QPair<QByteArray, QByteArray>> lines;
    // Splitting at LF and dropping a trailing CR accepts lines ended by CR LF as well as by LF
    // alone.
    for (const QByteArray &line : Text.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        const qsizetype at = l.indexOf(" = ");
        // The first " = " divides the line, so a value may contain the mark itself: "Cells[0, 1] =
        // a = b" gives the value "a = b". A line that begins with the mark has no key and is
        // dropped.
        if (at > 0)
            lines.append({l.left(at), l.mid(at + 3)});
    }
    return lines;
}

// The most cells a restored grid may have: far above the largest frame grid (ten columns of 300 lines), far
// below what a damaged count would make the grid allocate.
constexpr qint64 MaxGridCells = 20000;

// A column or row count of a grid whose other dimension is Other; raises EConvertError for a count that is
// negative or makes the grid larger than MaxGridCells.
int GridCount(const QByteArray &Text, int Other)
{
    const int value = StrictInt(Text);
    // The product is formed in 64 bits so that a huge count cannot overflow past the test. With 10
    // columns, 300 rows make 3000 cells and pass, 3000 rows make 30000 and raise. An other
    // dimension of 0 counts as 1, which keeps the limit working for an empty grid.
    if (value < 0 || qint64(value) * std::max(Other, 1) > MaxGridCells)
        throw EConvertError("Grid size out of range: " + TConverter::AnsiToStr(Text.trimmed()));
    return value;
}

// Applies the lines in their stored order, each count checked against the grid's other dimension
// at that moment. Unknown keys are passed over; a number that cannot be read raises EConvertError,
// with the lines before it already applied.
void ApplyGridProperties(TStringGrid *Grid, const QByteArray &Text)
{
    const auto lines = PropertyLines(Text);
    for (const auto &[key, value] : lines) {
        if (key == "ColCount")
            Grid->setColumnCount(GridCount(value, Grid->RowCount()));
        else if (key == "RowCount")
            Grid->SetRowCount(GridCount(value, Grid->ColCount()));
        else if (key.startsWith("Cells[") && key.endsWith(']')) {
            // Takes what stands between the brackets: "Cells[2, 5]" has 11 characters, so 4 are
            // taken from position 6, "2, 5". The split leaves "2" and " 5", whose space StrictInt
            // trims.
            const QByteArrayList at = key.mid(6, key.size() - 7).split(',');
            if (at.size() != 2)
                continue;
            const int c = StrictInt(at[0]);
            const int r = StrictInt(at[1]);
            // A cell outside the present size is skipped without an error, unlike a size out of
            // range.
            if (c >= 0 && c < Grid->ColCount() && r >= 0 && r < Grid->RowCount())
                Grid->SetCell(c, r, TConverter::AnsiToStr(value));
        }
    }
}

// A grid is restored from its property text alone and sends no signal afterwards. Any other
// control takes its form text first; a combo box then gets its index, and combo boxes and radio
// groups get their one signal once their values are in place.
void ApplyControl(const TSequenceControl &Saved, QWidget *Control)
{
    if (auto *grid = qobject_cast<TStringGrid *>(Control)) {
        const QSignalBlocker block(grid);
        ApplyGridProperties(grid, Saved.PropertyText);
        return;
    }
    {
        // The inner block ends this blocker before the signals below are sent; while it lived,
        // they would reach nobody.
        const QSignalBlocker block(Control);
        TextToComponent(Saved.ComponentText, Control);
    }
    if (auto *combo = qobject_cast<QComboBox *>(Control)) {
        // An editable combo box keeps the index of the item it showed while text is typed into it: setting
        // the index would replace the typed text the form text restored.
        const QString typed = combo->currentText();
        QSignalBlocker block(combo);
        // The stored style line is ignored: whether the box is editable stays as the frame built
        // it.
        for (const auto &[key, value] : PropertyLines(Saved.PropertyText))
            if (key == "ItemIndex")
                combo->setCurrentIndex(StrictInt(value));
        // Puts back the restored text if setting the index replaced it, for example by the caption
        // of the chosen item.
        if (combo->isEditable() && combo->currentText() != typed)
            combo->setEditText(typed);
        // The signal must come after unblocking. It is sent even when the index did not change, so
        // the handler runs for each restored combo box.
        block.unblock();
        emit combo->currentIndexChanged(combo->currentIndex());
    } else if (auto *group = qobject_cast<TRadioGroup *>(Control)) {
        emit group->Changed(group->ItemIndex());
    }
}

// The closing line end is part of the stored string: ReadSequence takes a value as what stands
// between the key and that line end.
bool WriteLine(QIODevice &Stream, const char *Key, const QByteArray &Value)
{
    return WriteStreamString(Stream, QByteArray(Key) + " = " + Value + LineEnd);
}

// "Secrets = " and the ranges, or nothing for a step whose ranges are not known.
QByteArray SecretsLine(const TSequence &S)
{
    // Known but empty ranges still write a "Secrets = " line. That keeps a step known to hold no
    // secrets apart from one whose ranges are unknown.
    if (!S.SecretsKnown)
        return {};
    // Ranges at offset 5 with length 4 and offset 12 with length 2 become "Secrets = 5:4;12:2".
    QByteArrayList ranges;
    for (const TSecretField &f : S.Secrets)
        ranges << QByteArray::number(f.Offset) + ':' + QByteArray::number(f.Length);
    return "Secrets = " + ranges.join(';') + LineEnd;
}

// The ranges of a "Secrets = " line after the first line of a sequence string; false when there is none or
// it does not fit the sequence (the step is then masked by its page's rule).
bool ReadSecretsLine(const QByteArray &Text, qsizetype SequenceSize, QList<TSecretField> &Secrets)
{
    // The search starts behind the first line, so sequence text that happens to read like the key
    // is not taken for it.
    const qsizetype firstEnd = Text.indexOf(LineEnd);
    if (firstEnd < 0)
        return false;
    for (const QByteArray &line : Text.mid(firstEnd + LineEnd.size()).split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        // Kept in lower case because the line is lowered for the comparison, which makes the key
        // match in any case.
        static const QByteArray key("secrets = ");
        if (!l.toLower().startsWith(key))
            continue;
        Secrets.clear();
        const QByteArray value = l.mid(key.size()).trimmed();
        // A key without ranges is a valid answer: the ranges are known and there are none.
        if (value.isEmpty())
            return true;
        for (const QByteArray &pair : value.split(';')) {
            const QByteArrayList parts = pair.split(':');
            bool okOffset = false, okLength = false;
            const qsizetype offset = parts.value(0).trimmed().toLongLong(&okOffset);
            const qsizetype length = parts.size() == 2 ? parts[1].trimmed().toLongLong(&okLength) : 0;
            // Each range must end within the bytes. For 14 bytes "5:4;12:2" fits, as 12 + 2 = 14;
            // for 13 bytes the second pair makes the whole line invalid. Pairs already appended
            // stay in the list then, and ReadSequence clears them.
            if (!okOffset || !okLength || offset < 0 || length < 0 || offset + length > SequenceSize)
                return false;
            Secrets.append({offset, length});
        }
        return true;
    }
    return false;
}

// The order of the parts is the file format: four strings, the control count, then three strings
// per control. ReadSequence must take them in the same order, since nothing in a record marks
// where a part belongs.
bool WriteSequence(QIODevice &Stream, const TSequence &S)
{
    if (!WriteLine(Stream, "SequenceName", TConverter::StrToAnsi(S.SequenceName)) ||
        !WriteLine(Stream, "Interval", QByteArray::number(S.Interval)) ||
        !WriteStreamString(Stream,
                           "Sequence = " + EscapeControlChars(S.Sequence) + LineEnd + SecretsLine(S)) ||
        !WriteLine(Stream, "PageNumber", QByteArray::number(S.PageNumber)))
        return false;
    // The count is stored as four little-endian bytes whatever the machine's byte order;
    // ReadSequence converts it back.
    const qint32 count = qToLittleEndian(static_cast<qint32>(S.Controls.size()));
    if (Stream.write(reinterpret_cast<const char *>(&count), 4) != 4)
        return false;
    for (const TSequenceControl &c : S.Controls)
        if (!WriteStreamString(Stream, c.Name) || !WriteStreamString(Stream, c.ComponentText) ||
            !WriteStreamString(Stream, c.PropertyText))
            return false;
    return true;
}

bool ReadSequence(QIODevice &Stream, TSequence &S)
{
    QByteArray name, interval, sequence, page;
    if (!ReadStreamString(Stream, name) || !ReadStreamString(Stream, interval) ||
        !ReadStreamString(Stream, sequence) || !ReadStreamString(Stream, page))
        return false;
    S.SequenceName = TConverter::AnsiToStr(ExtractBetween(name, "SequenceName = ", LineEnd));
    bool ok = false;
    S.Interval = ExtractBetween(interval, "Interval = ", LineEnd).trimmed().toInt(&ok);
    // An unreadable delay falls back to 0 and the record is kept, whereas an unreadable page
    // number below raises EConvertError.
    if (!ok)
        S.Interval = 0;
    S.Sequence = UnescapeControlChars(ExtractBetween(sequence, "Sequence = ", LineEnd));
    S.Secrets.clear();
    // Needs the unescaped sequence from the line above: the ranges count real bytes, and their
    // limit is the size of those, not of the printable form.
    S.SecretsKnown = ReadSecretsLine(sequence, S.Sequence.size(), S.Secrets);
    if (!S.SecretsKnown)
        S.Secrets.clear();
    S.PageNumber = StrictInt(ExtractBetween(page, "PageNumber = ", LineEnd));
    S.Controls.clear();
    qint32 count = 0;
    if (Stream.read(reinterpret_cast<char *>(&count), 4) != 4)
        return false;
    count = qFromLittleEndian(count);
    // Every control takes at least its three lengths: a count beyond what is left is damage.
    if (count < 0 || count > Stream.bytesAvailable() / 12)
        return false;
    // Reserving is bounded by the check above: with 50 bytes left, a count of at most 50 / 12 = 4
    // gets here.
    S.Controls.reserve(static_cast<size_t>(count));
    for (qint32 i = 0; i < count; ++i) {
        TSequenceControl c;
        if (!ReadStreamString(Stream, c.Name) || !ReadStreamString(Stream, c.ComponentText) ||
            !ReadStreamString(Stream, c.PropertyText))
            return false;
        S.Controls.push_back(std::move(c));
    }
    return true;
}

} // namespace

// A missing widget, a missing property and one that is no number all give 0, so 0 cannot be told
// from "no tag".
int WidgetTag(const QWidget *Widget)
{
    return Widget ? Widget->property("Tag").toInt() : 0;
}

// The secret ranges stay unknown here. Until they are filled in and SecretsKnown is set, the step
// is masked by a page rule.
TSequence::TSequence(const QString &Name, int32_t Interval, const QByteArray &Sequence, QWidget *Sheet)
    : SequenceName(Name), Interval(Interval), Sequence(Sequence)
{
    if (Sheet) {
        PageNumber = WidgetTag(Sheet);
        CaptureControls(Controls, Sheet);
    }
}

// Appends to the list without clearing it; CaptureSheet does the clearing for a fresh capture.
void CaptureControls(TSequenceControls &List, QWidget *Container)
{
    if (!Container)
        return;
    if (qobject_cast<TStringGrid *>(Container))
        List.push_back(Capture(Container));
    else
        CaptureChildren(List, Container);
}

// Replaces only the control states: the name, delay, bytes and page number stay. Without a sheet
// the list ends up empty.
void CaptureSheet(TSequence &Sequence, QWidget *Sheet)
{
    Sequence.Controls.clear();
    CaptureControls(Sequence.Controls, Sheet);
}

void ApplyToSheet(const TSequence &Sequence, QWidget *Sheet)
{
    if (!Sheet)
        return;
    // Controls are restored one by one in recorded order, signals included. What a combo box's
    // handler changes in a control further down the list is therefore overwritten by that
    // control's own saved state.
    for (const TSequenceControl &saved : Sequence.Controls) {
        const QString name = QString::fromLatin1(saved.Name);
        QWidget *control = FindOnSheet(Sheet, name);
        // The other name is tried only after the recorded one was not found, so a control that
        // still bears the recorded name is preferred.
        if (!control && WidgetTag(Sheet) == 8) {
            const QString renamed = RenamedReceiptLinesControl(name);
            if (!renamed.isEmpty())
                control = FindOnSheet(Sheet, renamed);
        }
        if (control)
            ApplyControl(saved, control);
    }
}

bool AddSequence(TSequences &List, const QString &Name, int32_t Interval, const QByteArray &Sequence,
                 QWidget *Sheet)
{
    List.emplace_back(Name, Interval, Sequence, Sheet);
    return true;
}

// The pointer goes into the vector and is valid only until steps are added, removed or the list is
// replaced.
TSequence *SequenceAt(TSequences &List, int Index)
{
    if (Index < 0 || static_cast<size_t>(Index) >= List.size())
        return nullptr;
    return &List[static_cast<size_t>(Index)];
}

void CopySequences(TSequences &Target, const TSequences &Source)
{
    if (&Target != &Source)
        Target = Source;
}

bool SaveSequences(const TSequences &List, const QString &FileName)
{
    TSafeFile file(FileName);
    if (!file.Open())
        throw EFCreateError(FormatMessage(rstrFileCreateError, {FileName}));
    // The new file replaces the old one, whose mode would be kept otherwise.
    file.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const TSequence &s : List)
        if (!WriteSequence(file.Device(), s))
            return false;
    return file.Commit();
}

// The list is emptied before the file is opened, so it is empty also after EFOpenError. An empty
// file is a valid list of no operations.
bool LoadSequences(TSequences &List, const QString &FileName)
{
    List.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FormatMessage(rstrFileOpenError, {FileName}));
    while (!file.atEnd()) {
        TSequence s;
        if (!ReadSequence(file, s))
            return false;
        List.push_back(std::move(s));
    }
    return true;
}

QList<TSecretField> StepSecrets(const TSequence &Step, const qx210::TPacketSecretRule &PageRule)
{
    // Known ranges count even when empty, and then nothing is masked; the rule is used only when
    // the ranges are unknown.
    return Step.SecretsKnown ? Step.Secrets : qx210::SecretsByPacketRule(Step.Sequence, PageRule);
}

QString MaskedSequenceText(const TSequence &Step, const qx210::TPacketSecretRule &PageRule)
{
    return TConverter::AnsiToStr(qx210::MaskedPrintable(Step.Sequence, StepSecrets(Step, PageRule)));
}

QList<qx210::TWireText> StepPackets(const TSequence &Step, const qx210::TPacketSecretRule &PageRule)
{
    return qx210::WholePackets({Step.Sequence, StepSecrets(Step, PageRule)});
}

void FillSequenceGrid(const TSequences &List, TStringGrid *Grid)
{
    Grid->setColumnCount(std::max(Grid->ColCount(), 3));
    // One row for the header plus one per step, never fewer than two: 3 steps give 4 rows, an
    // empty list gives the header and one blank row.
    Grid->SetRowCount(std::max(static_cast<int>(List.size()) + 1, 2));
    Grid->SetCell(0, 0, console::TranslateText(rstrSequenceGridOperation));
    Grid->SetCell(1, 0, console::TranslateText(rstrSequenceGridInterval));
    Grid->SetCell(2, 0, console::TranslateText(rstrSequenceGridSequence));
    for (int r = 1; r < Grid->RowCount(); ++r) {
        // Row r shows step r - 1. With an empty list row 1 has no step, and its cells are cleared
        // so that no earlier text remains.
        const bool filled = static_cast<size_t>(r) <= List.size();
        const TSequence *s = filled ? &List[static_cast<size_t>(r - 1)] : nullptr;
        Grid->SetCell(0, r, s ? s->SequenceName : QString());
        Grid->SetCell(1, r, s ? QString::number(s->Interval) : QString());
        // No page rule is passed, so a step without known ranges has the text of every packet
        // masked. TSequencesForm::Refresh writes this column again with its own rule.
        Grid->SetCell(2, r, s ? MaskedSequenceText(*s) : QString());
    }
}
