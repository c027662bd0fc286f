/*
 * Helpers for command frames that work on the frame state rather than on widgets, plus file
 * dialogs and a frame base class that do touch the screen. Grid helpers start at row 1 because row
 * 0 holds the headings. The file functions report failures to the user themselves, so callers need
 * only the returned bool.
 */
#include "FramePharmacy.Shared.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "CommonDialogs.h"
#include "Communication.Config.Utils.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace console::frames {

QByteArray Flag(const TFrameState &State, const QString &Box, bool CheckedGivesOne)
{
    return State.Checked(Box) == CheckedGivesOne ? QByteArray("1") : QByteArray("0");
}

void EnableByBoxes(TFrameState &State, const TBoxEdits &Pairs)
{
    for (const auto &[box, edit] : Pairs)
        State.Enable(edit, State.Checked(box));
}

int CountFilledRows(const TControlState &Grid, int Col)
{
    int count = 0;
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (!Grid.Cell(Col, row).isEmpty())
            ++count;
    return count;
}

QList<int> RowsWithAnyCell(const TControlState &Grid)
{
    QList<int> rows;
    for (int row = 1; row < Grid.RowCount(); ++row)
        for (const QByteArray &cell : Grid.Cells[row])
            if (!cell.isEmpty()) {
                rows.append(row);
                // Stops at the first filled cell, so a row is listed once however many cells it
                // has filled.
                break;
            }
    return rows;
}

// Empties the texts but keeps the rows, so the grid's size is unchanged.
void ClearGridCells(TControlState &Grid)
{
    for (int row = 1; row < Grid.RowCount(); ++row)
        for (QByteArray &cell : Grid.Cells[row])
            cell.clear();
}

QByteArray DateParams(const TFrameState &State, const QString &Selector, const QString &Format)
{
    return SelectedMomentText(State, Selector, Format);
}

int IntegerOf(const QByteArray &Text)
{
    bool ok = false;
    const int value = QString::fromLatin1(Text).toInt(&ok, 10);
    // Also raised for empty text and for values outside the int range, such as 2147483648.
    if (!ok)
        throw EConvertError(QString(rstrInvalidInteger).replace(QLatin1String("%s"), FromBytes(Text)));
    return value;
}

bool SaveLineGridFile(const TControlState &Grid, const TLineGridFile &File)
{
    const QString name =
        ChooseFile({TFileDialogKind::Save, File.SaveTitle, File.Filter, File.DefaultExt, {}});
    if (name.isEmpty())
        return false;
    // The whole write sits in one try block, so an exception from opening, writing or EndUpdate
    // ends in the same message.
    try {
        TIniFile ini(name);
        ini.BeginUpdate();
        WriteLineGrid(ini, Grid);
        ini.EndUpdate();
    } catch (const std::exception &) {
        TDialog::ShowError(File.SaveError);
        return false;
    }
    return true;
}

bool LoadLineGridFile(TControlState &Grid, const TLineGridFile &File)
{
    const QString name =
        ChooseFile({TFileDialogKind::Open, File.OpenTitle, File.Filter, File.DefaultExt, {}});
    if (name.isEmpty())
        return false;
    // A test of access only: a file that cannot be opened is reported before TIniFile gets its
    // name. The probe is closed again because the reading below goes by name.
    QFile probe(name);
    if (!probe.open(QIODevice::ReadOnly)) {
        TDialog::ShowError(File.OpenError);
        return false;
    }
    probe.close();
    try {
        TIniFile ini(name);
        ReadLineGrid(ini, Grid);
    } catch (const std::exception &) {
        TDialog::ShowError(File.OpenError);
        return false;
    }
    return true;
}

TGridSizedSendFrame::TGridSizedSendFrame(const FrameSpec &Spec, const QString &Grid, QWidget *Parent)
    : TSpecSendFrame(Spec, Parent), FGrid(qobject_cast<TStringGrid *>(Control(Grid)))
{
    // The cast gives null when the named control is no TStringGrid; the frame then works without
    // column fitting.
    if (FGrid) {
        FGrid->viewport()->installEventFilter(this);
        AutoSizeGridColumns(FGrid);
    }
}

bool TGridSizedSendFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (FGrid && Watched == FGrid->viewport() && Event->type() == QEvent::Resize)
        AutoSizeGridColumns(FGrid);
    // The resize is passed on to the base class, not consumed, so the viewport still handles it.
    return TSpecSendFrame::eventFilter(Watched, Event);
}

} // namespace console::frames
