/*
 * Stores the state of form controls in sections of an ini file and reads it back, and saves or
 * loads whole grids as ini files the user picks. Keys are built from the control's objectName, so
 * a reader finds a value only under the name and section it was written with. A missing key makes
 * the readers of single values and check lists fall back on the control's current state, while
 * memos, rich edits and grids are emptied. Writers of several keys group them with TOneSave.
 * RunGridFileButton leads to SaveGridToFile or LoadGridFromFile, which ask for the file name
 * themselves.
 */
#include "FrameBasic.Settings.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "EditAdmits.h"
#include "FileChooser.h"
#include "FrameBasic.h"
#include "FrameRecordLoop.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

// One save of the file for the writes of one call.
class TOneSave {
public:
    explicit TOneSave(TIniFile &Ini) : FIni(Ini) { FIni.BeginUpdate(); }
    // Leaving the scope without Done, as when a write throws, ends the update with CancelUpdate
    // instead of EndUpdate.
    ~TOneSave()
    {
        if (!FDone)
            FIni.CancelUpdate();
    }
    void Done()
    {
        // Set before EndUpdate, so that an exception from EndUpdate is not followed by
        // CancelUpdate in the destructor.
        FDone = true;
        FIni.EndUpdate();
    }

private:
    TIniFile &FIni;
    bool FDone = false;
};

} // namespace

// ---- dates ----

namespace {

QString ShortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // A format like dd.MM.yy becomes dd.MM.yyyy so that the century is kept. One that already has
    // yyyy must be left alone, because the replacement would double it to eight letters.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

} // namespace

QString DateTimeToIniText(double Value)
{
    QDate date;
    QTime time;
    // A value that cannot be decoded gives an empty text, which IniTextToDateTime refuses, so the
    // reader then leaves its selector as it is.
    if (!DecodeDateTime(Value, date, time))
        return {};
    QString text = QLocale().toString(date, ShortDateFormat());
    // Midnight is written as the date alone, and a date alone is read back as midnight.
    if (time != QTime(0, 0))
        text += ' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

bool IniTextToDateTime(const QString &Text, double &Value)
{
    const QString text = Text.trimmed();
    // Three date formats times three time endings are tried, the locale's own format first because
    // DateTimeToIniText writes that one. A pattern has to match the whole text, so 2024-03-05
    // 14:30 fails on the bare date and on HH:mm:ss and passes with HH:mm. Value is set only on
    // success.
    for (const QString &dateFormat :
         {ShortDateFormat(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy")}) {
        for (const QString &timeFormat : {QString(), QStringLiteral(" HH:mm:ss"), QStringLiteral(" HH:mm")}) {
            const QDateTime moment = QLocale().toDateTime(text, dateFormat + timeFormat);
            if (moment.isValid()) {
                Value = EncodeDateTime(moment.date(), moment.time());
                return true;
            }
        }
    }
    return false;
}

// ---- control persistence ----

namespace {

QString TextOf(const QWidget *Control)
{
    if (auto *e = qobject_cast<const QLineEdit *>(Control))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(Control))
        return c->currentText();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(Control))
        return m->toPlainText();
    if (auto *r = qobject_cast<const QTextEdit *>(Control))
        return r->toPlainText();
    if (auto *l = qobject_cast<const QLabel *>(Control))
        return l->text();
    return {};
}

// A combo box that is not editable changes its selection only when one of its items has this text.
void SetTextOf(QWidget *Control, const QString &Text)
{
    if (auto *e = qobject_cast<QLineEdit *>(Control))
        e->setText(Text);
    else if (auto *c = qobject_cast<QComboBox *>(Control))
        c->setCurrentText(Text);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(Control))
        m->setPlainText(Text);
    else if (auto *r = qobject_cast<QTextEdit *>(Control))
        r->setPlainText(Text);
    else if (auto *l = qobject_cast<QLabel *>(Control))
        l->setText(Text);
}

QStringList LinesOf(const QString &Text)
{
    // Splitting an empty string would give one empty line; an empty control has to be stored with
    // a count of 0.
    return Text.isEmpty() ? QStringList() : Text.split('\n');
}

// The text "a\nb" of a control Memo becomes Memo_Lines=2, Memo_Line_0=a and Memo_Line_1=b. Line
// keys left from a longer earlier text are not erased here; the smaller count makes ReadLines pass
// over them.
void WriteLines(TIniFile &Ini, const QString &Section, const QString &Name, const QStringList &Lines)
{
    TOneSave save(Ini);
    Ini.WriteInteger(Section, Name + QStringLiteral("_Lines"), int(Lines.size()));
    for (int i = 0; i < Lines.size(); ++i)
        Ini.WriteString(Section, Name + QStringLiteral("_Line_") + QString::number(i), Lines[i]);
    save.Done();
}

QString ReadLines(const TIniFile &Ini, const QString &Section, const QString &Name)
{
    const QString countKey = Name + QStringLiteral("_Lines");
    const int promised = Ini.ReadInteger(Section, countKey, 0);
    bool more = false;
    // The count in the file is only a claim: the loop below runs over what the section holds, so a
    // damaged huge number cannot make it run on.
    const int count = PresentIndexedCount(Ini, Section, {Name + QStringLiteral("_Line_")}, promised,
                                          console::kMaxMemoryRecords, &more);
    if (more) {
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Warning;
        request.Text = CountPromisedMoreText(Ini.FileName(), countKey, promised, count);
        console::MessageBoxes().Show(request);
    }
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << Ini.ReadString(Section, Name + QStringLiteral("_Line_") + QString::number(i), QString());
    return lines.join('\n');
}

QString CellKey(const QString &Name, int Col, int Row)
{
    return Name + QStringLiteral("_Cell_") + QString::number(Col) + '_' + QString::number(Row);
}

} // namespace

// Returns the highest index found under one of the prefixes plus one, counting only indexes below
// Count and capped at Limit. With Count 1000 and the keys Memo_Line_0, Memo_Line_1 and Memo_Line_4
// the result is 5: gaps count as positions, and ReadLines turns them into empty lines. A zero or
// negative Count gives 0 and no warning.
int PresentIndexedCount(const TIniFile &Ini, const QString &Section, const QStringList &Prefixes,
                        qint64 Count, int Limit, bool *Promised)
{
    qint64 present = 0;
    if (Count > 0) {
        for (const QString &key : Ini.ReadSection(Section)) {
            for (const QString &prefix : Prefixes) {
                // The character after the prefix must be a digit, since toLongLong would also take
                // a sign; the size test comes first so that the index stays inside the key.
                if (key.size() <= prefix.size() || !key.startsWith(prefix, Qt::CaseInsensitive) ||
                    !key[prefix.size()].isDigit())
                    continue;
                bool number = false;
                const qint64 index = QStringView(key).mid(prefix.size()).toLongLong(&number);
                if (number && index < Count && index >= present)
                    present = index + 1;
            }
        }
    }
    const int read = int(std::min<qint64>(present, Limit));
    // This is also true when Limit, rather than absent keys, cut the number down.
    if (Promised)
        *Promised = Count > read;
    return read;
}

QString CountPromisedMoreText(const QString &FileName, const QString &Key, qint64 Count, int Read)
{
    return QStringLiteral("Plik %1: %2=%3 zapowiada więcej pozycji, niż zawiera; odczytano %4.")
        .arg(QDir::toNativeSeparators(FileName), Key)
        .arg(Count)
        .arg(Read);
}

void WriteTextToIni(TIniFile &Ini, const QString &Section, const QWidget *Control)
{
    Ini.WriteString(Section, Control->objectName(), TextOf(Control));
}

void ReadTextFromIni(const TIniFile &Ini, const QString &Section, QWidget *Control)
{
    // The current text is the default, so a missing key does not blank the control.
    const QString text = Ini.ReadString(Section, Control->objectName(), TextOf(Control));
    if (auto *edit = qobject_cast<QLineEdit *>(Control))
        SetAdmittedText(edit, text);
    else
        SetTextOf(Control, text);
}

void WriteMemoToIni(TIniFile &Ini, const QString &Section, const QPlainTextEdit *Memo)
{
    WriteLines(Ini, Section, Memo->objectName(), LinesOf(Memo->toPlainText()));
}

// Unlike ReadTextFromIni, a section without the line count empties the memo, because the count
// then defaults to 0.
void ReadMemoFromIni(const TIniFile &Ini, const QString &Section, QPlainTextEdit *Memo)
{
    Memo->setPlainText(ReadLines(Ini, Section, Memo->objectName()));
}

// Only the plain text is stored; fonts, colours and other formatting do not survive a save and a
// read.
void WriteRichEditToIni(TIniFile &Ini, const QString &Section, const QTextEdit *Edit)
{
    WriteLines(Ini, Section, Edit->objectName(), LinesOf(Edit->toPlainText()));
}

void ReadRichEditFromIni(const TIniFile &Ini, const QString &Section, QTextEdit *Edit)
{
    Edit->setPlainText(ReadLines(Ini, Section, Edit->objectName()));
}

// States are keyed by position and not by item text, so inserting or reordering items shifts the
// saved marks to other items.
void WriteCheckListToIni(TIniFile &Ini, const QString &Section, const TCheckListBox *List)
{
    TOneSave save(Ini);
    for (int i = 0; i < List->count(); ++i)
        Ini.WriteBool(Section, List->objectName() + QStringLiteral("_Checked_") + QString::number(i),
                      List->Checked(i));
    save.Done();
}

void ReadCheckListFromIni(const TIniFile &Ini, const QString &Section, TCheckListBox *List)
{
    for (int i = 0; i < List->count(); ++i)
        List->SetChecked(
            i, Ini.ReadBool(Section, List->objectName() + QStringLiteral("_Checked_") + QString::number(i),
                            List->Checked(i)));
}

void WriteCheckBoxToIni(TIniFile &Ini, const QString &Section, const QCheckBox *Box)
{
    Ini.WriteBool(Section, Box->objectName(), Box->isChecked());
}

void ReadCheckBoxFromIni(const TIniFile &Ini, const QString &Section, QCheckBox *Box)
{
    Box->setChecked(Ini.ReadBool(Section, Box->objectName(), Box->isChecked()));
}

void WriteComboToIni(TIniFile &Ini, const QString &Section, const QComboBox *Combo)
{
    Ini.WriteInteger(Section, Combo->objectName(), Combo->currentIndex());
}

void ReadComboFromIni(const TIniFile &Ini, const QString &Section, QComboBox *Combo)
{
    const int index = Ini.ReadInteger(Section, Combo->objectName(), Combo->currentIndex());
    const QSignalBlocker quiet(Combo); // selected without a change event
    // A saved index of 7 in a combo box with 5 items selects nothing instead of some other item.
    Combo->setCurrentIndex(index < Combo->count() ? index : -1);
}

void WriteDateTimeToIni(TIniFile &Ini, const QString &Section, const TDateTimeSelector *Selector)
{
    Ini.WriteString(Section, Selector->objectName(), DateTimeToIniText(Selector->DateTime()));
}

void ReadDateTimeFromIni(const TIniFile &Ini, const QString &Section, TDateTimeSelector *Selector)
{
    double value = 0;
    // The selector keeps its date when the key is absent or its text matches none of the known
    // formats.
    if (Ini.ValueExists(Section, Selector->objectName()) &&
        IniTextToDateTime(Ini.ReadString(Section, Selector->objectName(), QString()), value))
        Selector->SetDateTime(value);
}

void WriteGridToIni(TIniFile &Ini, const QString &Section, const TStringGrid *Grid)
{
    const int last = TBasicFrame::LastFilledRow(Grid);
    bool filled = false;
    // The row from LastFilledRow is checked for content, because a grid with nothing in it must
    // not overwrite the saved rows. The bound test comes before the cell is read.
    for (int c = Grid->FixedCols(); c < Grid->ColCount() && !filled; ++c)
        filled = last < Grid->RowCount() && !Grid->Cell(c, last).isEmpty();
    if (!filled)
        return; // an older section keeps its rows
    const QString name = Grid->objectName();
    TOneSave save(Ini);
    // This is the index of the last row, not a number of rows: with one fixed row and three filled
    // ones it is 3, and ReadGridFromIni compares row indexes with it.
    Ini.WriteInteger(Section, name + QStringLiteral("_Rows"), last);
    for (int r = Grid->FixedRows(); r <= last; ++r)
        for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c)
            Ini.WriteString(Section, CellKey(name, c, r), Grid->Cell(c, r));
    save.Done();
}

void ReadGridFromIni(const TIniFile &Ini, const QString &Section, TStringGrid *Grid)
{
    const QString name = Grid->objectName();
    const int rows = Ini.ReadInteger(Section, name + QStringLiteral("_Rows"), 0);
    // The grid keeps its size: saved rows past its end are ignored, and cells below the last saved
    // row are emptied so that no old content stays under the loaded one.
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
        for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c)
            Grid->SetCell(c, r,
                          r <= rows ? Ini.ReadString(Section, CellKey(name, c, r), QString()) : QString());
}

// ---- grid files ----

namespace {

QString AskGridFile(console::TFileDialogKind Kind, const TBasicFrame::TGridFile &File)
{
    return console::ChooseFile({Kind, File.Title, File.Filter, File.DefaultExt, File.FileName});
}

QString ColumnSection(int K)
{
    return QStringLiteral("Column_%1").arg(K);
}

} // namespace

bool TBasicFrame::SaveGridToFile(TStringGrid *Grid, const TGridFile &File)
{
    const QString name = AskGridFile(console::TFileDialogKind::Save, File);
    if (name.isEmpty())
        return false;
    TIniFile ini(name);
    const int last = LastFilledRow(Grid);
    // Declared after ini, so it is destroyed first and its reference is still valid if it has to
    // cancel.
    TOneSave save(ini);
    for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c) {
        const QString section = ColumnSection(c - Grid->FixedCols());
        // Without this, saving a shorter grid over an existing file would leave the old lower rows
        // in the section, and they would come back on load.
        ini.EraseSection(section);
        // An empty grid still writes Row_0 for each column, provided LastFilledRow gives no row
        // past the first one.
        for (int r = Grid->FixedRows(); r <= qMax(last, Grid->FixedRows()); ++r)
            ini.WriteString(section, QStringLiteral("Row_%1").arg(r - Grid->FixedRows()), Grid->Cell(c, r));
    }
    save.Done();
    return true;
}

bool TBasicFrame::LoadGridFromFile(TStringGrid *Grid, const TGridFile &File)
{
    const QString name = AskGridFile(console::TFileDialogKind::Open, File);
    if (name.isEmpty())
        return false;
    const TIniFile ini(name);
    qsizetype dropped = 0;
    {
        // Filled without a change signal per cell (each ran the form's React, which reads every cell
        // back): the form hears of the load once, at the end.
        const QSignalBlocker quiet(Grid);
        ClearGrid(Grid);
        for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c) {
            // Rows are filled by the order of entries in the section; the number in a Row_ key is
            // not looked at.
            const QStringList values = ini.ReadSectionValues(ColumnSection(c - Grid->FixedCols()));
            qsizetype kept = values.size();
            if (Grid->FixedRows() + kept > Grid->RowCount()) {
                if (File.FixedRows) {
                    // With one fixed row and 11 rows in all, a column of 14 entries keeps 10 and
                    // drops 4. The largest loss of any column is reported, not the sum, since the
                    // warning speaks of rows.
                    kept = Grid->RowCount() - Grid->FixedRows();
                    dropped = std::max(dropped, values.size() - kept);
                } else {
                    // The grid only grows here, so a shorter column that follows does not cut off
                    // rows already filled.
                    Grid->SetRowCount(int(Grid->FixedRows() + kept));
                }
            }
            for (qsizetype j = 0; j < kept; ++j) {
                const QString &entry = values[j];
                // Only the first equals sign separates key from value, so a cell may contain more
                // of them. An entry without one is taken whole, as indexOf then gives -1.
                Grid->SetCell(c, Grid->FixedRows() + int(j), entry.mid(entry.indexOf('=') + 1));
            }
        }
    }
    // The blocker is gone by now, so this signal gets through. A grid without a single data cell
    // has no valid position to report.
    if (Grid->RowCount() > Grid->FixedRows() && Grid->ColCount() > Grid->FixedCols())
        emit Grid->cellChanged(Grid->FixedRows(), Grid->FixedCols());
    if (dropped > 0) {
        console::TMessageRequest request;
        request.Kind = console::TMessageKind::Warning;
        request.Text = QStringLiteral("Plik %1 ma więcej wierszy, niż mieści tabela (%2): pominięto %3.")
                           .arg(QDir::toNativeSeparators(name))
                           .arg(Grid->RowCount() - Grid->FixedRows())
                           .arg(dropped);
        console::MessageBoxes().Show(request);
    }
    return true;
}

// The result tells whether Name was one of the two file buttons, not whether a file was saved or
// loaded: it is also true when the user cancels the file dialog. File is called with true for
// saving and false for loading.
bool TBasicFrame::RunGridFileButton(TStringGrid *Grid, const QString &Name,
                                    const std::function<TGridFile(bool)> &File)
{
    if (!Grid || (Name != QLatin1String("Load") && Name != QLatin1String("Save")))
        return false;
    const bool save = Name == QLatin1String("Save");
    const TGridFile file = File(save);
    try {
        if (save)
            SaveGridToFile(Grid, file);
        else if (LoadGridFromFile(Grid, file))
            AutoSizeGridColumns(Grid);
    } catch (const Exception &) {
        // The caller's own text replaces the original message, which is not passed on.
        throw Exception(file.ErrorText);
    }
    return true;
}

void TBasicFrame::FitGridColumnsOnResize(TStringGrid *Grid, const QObject *Watched, const QEvent *Event)
{
    // The viewport is compared because a grid's cells are drawn there, so its width is the one the
    // columns have to fit.
    if (Grid && Event->type() == QEvent::Resize && Watched == Grid->viewport())
        AutoSizeGridColumns(Grid);
}
