#pragma once

// What the pharmacy and taxi command frames share: one-character flags of check boxes, boxes that enable
// their edits, counting filled grid rows, date parameters, and the line-grid files behind a file dialog.

#include "FileChooser.h"
#include "FrameDescription.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace console::frames {

// "1" for a checked box and "0" for a cleared one; with CheckedGivesOne false the reverse.
QByteArray Flag(const TFrameState &State, const QString &Box, bool CheckedGivesOne = true);

// Each box (first) enables its edit (second) when checked and disables it when not.
using TBoxEdits = QList<QPair<QString, QString>>;
void EnableByBoxes(TFrameState &State, const TBoxEdits &Pairs);

// The non-fixed rows of the grid whose cell in column Col is not empty, wherever they stand.
int CountFilledRows(const TControlState &Grid, int Col);
// The non-fixed rows with at least one non-empty cell, in order.
QList<int> RowsWithAnyCell(const TControlState &Grid);
// Empties every non-fixed cell.
void ClearGridCells(TControlState &Grid);

// The date selector's value as the parameters the device takes: Format is a QDateTime format
// ("yy;MM;dd;" or "yy;MM;dd;HH;mm"); a selector without a real date is an input error on it.
QByteArray DateParams(const TFrameState &State, const QString &Selector, const QString &Format);

// The text of an integer edit; a text that is no whole number raises EConvertError.
int IntegerOf(const QByteArray &Text);

// The line-grid file of a grid behind the save and open dialogs. A cancelled dialog does nothing and
// gives false; a file that cannot be written or read shows ErrorText and gives false.
struct TLineGridFile {
    QString DefaultExt;
    QString Filter;
    QString SaveTitle;
    QString OpenTitle;
    QString SaveError;
    QString OpenError;
};
bool SaveLineGridFile(const TControlState &Grid, const TLineGridFile &File);
bool LoadLineGridFile(TControlState &Grid, const TLineGridFile &File);

// A send frame whose grid fits its columns to their texts whenever the grid is resized (the frame's resize
// reaching the grid).
class TGridSizedSendFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    TGridSizedSendFrame(const FrameSpec &Spec, const QString &Grid, QWidget *Parent);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    TStringGrid *FGrid = nullptr;
};

} // namespace console::frames
