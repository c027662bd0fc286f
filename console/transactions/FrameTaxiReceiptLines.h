#pragma once

// The taxi-meter receipt's service lines ("xl"): a grid of 300 rows whose cells open as lines are added,
// a drop-down of line kinds over column 0, and "tpr" line-grid files.
//
// The frame's own fields: "Open", one entry per grid row of three "0"/"1" characters (the cell may be
// selected and edited), and "Kinds", the line kind of each row in decimal (0 empty, 1 "CENA UMOWNA", -1 a
// text loaded from a file that is neither).

#include "FrameDescription.h"

class QComboBox;

extern const console::FrameSpec TTaxiReceiptLinesFrameSpec;

namespace console {

inline constexpr int TaxiLineRows = 301; // the header and 300 lines

bool TaxiCellOpen(const TFrameState &State, int Col, int Row);
int TaxiLineKind(const TFrameState &State, int Row);
// An item of the kind drop-down chosen for a row: the kind and its text stored; "CENA UMOWNA" opens the
// row and column 0 of the next; the empty item removes the row, the later rows (cells, open flags and
// kinds) moving up and the last row emptied and closed.
void ChooseTaxiLineKind(TFrameState &State, int Row, int Kind);
// Every cell emptied and closed, column 0 of row 1 open; the kinds stay.
void ClearTaxiLines(TFrameState &State);
// After the cells were read from a file: each row's kind from its column-0 text, rows 1 to E (the last
// row whose column 0 is filled) open, and column 0 of row E + 1 where the grid has that row.
void LoadedTaxiLines(TFrameState &State);

} // namespace console

class TTaxiReceiptLinesFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TTaxiReceiptLinesFrame(QWidget *Parent = nullptr);
    void BuildPackets(TPackets &Packets) override;
    QComboBox *LineType() const { return FLineType; }
    // Shows the open cells in the grid's colour and the closed ones in its fixed colour; only open cells
    // can be selected, and column 0 is edited through the kind drop-down.
    void ShowOpenCells();

protected:
    void ButtonClicked(const QString &Name) override;

private:
    void LinesPressed(int Row, int Col);
    void LineTypeChosen(int Index);
    QComboBox *FLineType = nullptr; // a child of the grid's viewport
    int FLineTypeRow = -1;
};
