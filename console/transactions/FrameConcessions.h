#pragma once

// Programming and reading the ticket printer's concessions: a grid of index, group, value, amount mark and
// name, sent as "1@R" packets of at most 20 entries and read back in two phases ("110#s" for the indexes,
// then "112;" index "#s" per index). The amount mark is a check cell holding byte A8 (no) or FE (yes), the
// bytes the grid files store; it is painted as a check box.

#include "FrameDescription.h"

#include <QStyledItemDelegate>

extern const console::FrameSpec TConcessionsFrameSpec;

extern QString rstrConcessionsSaveFailed;
extern QString rstrConcessionsLoadFailed;

// The check cell's bytes.
inline const QByteArray ConcessionNo("\xa8");
inline const QByteArray ConcessionYes("\xfe");

// Empties every data row of a grid state (the header row stays).
void ClearGridRows(console::TControlState &Grid);
// The "1@R" packets of the grid.
TPackets ConcessionPackets(const console::TFrameState &State, const console::TBuildContext &Context);
// A count read from an answer: 0 when not a number, at most kMaxDeviceRecords (Limited set when it was more);
// Announced gets the count as the device sent it (0 when not a number).
int DeviceRecordCount(const QByteArray &Token, bool &Limited, qlonglong *Announced = nullptr);
// The line that tells the reader stopped at kMaxDeviceRecords.
QByteArray ReadLimitLine();
// The indexes of a "110#X" answer (count capped); a bad index raises EConvertError.
QList<int> ParseConcessionIndexes(const QByteArray &Answer, bool &Limited);
// One "112#X" answer into the grid row Row (index, group, value without "$", check cell, name).
void ParseConcessionEntry(const QByteArray &Answer, console::TControlState &Grid, int Row);

// Paints the check cells of a concession grid as check boxes (rows with an index only).
class TConcessionCheckDelegate : public QStyledItemDelegate {
public:
    TConcessionCheckDelegate(int Column, QObject *Parent) : QStyledItemDelegate(Parent), FColumn(Column) {}
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override;

private:
    int FColumn;
};

class TConcessionsFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TConcessionsFrame(QWidget *Parent = nullptr);

    // The two-phase read; the answers are not checked for frame and check digits.
    void ExecuteRead() override;
    void Execute() override { ExecuteRead(); }

protected:
    void ButtonClicked(const QString &Name) override;
};
