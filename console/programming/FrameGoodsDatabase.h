#pragma once

// The goods database: program, read (from/to, then item by item), delete and print the device's goods,
// read the database's parameters; the virtual cash register's database read record by record, cleared and
// checked against a list of goods.

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

extern const console::FrameSpec TPLUDBFrameSpec;
extern const console::FrameSpec TPLUDBParametersFrameSpec;
extern const console::FrameSpec TPLUDeleteFrameSpec;
extern const console::FrameSpec TPLUDBReportFrameSpec;
extern const console::FrameSpec TDatabaseReadFrameSpec;
extern const console::FrameSpec TDatabaseClearFrameSpec;
extern const console::FrameSpec TDatabaseCheckFrameSpec;

extern QString rstrGoodsFileFilter;
extern QString rstrLoadGoodsTitle;
extern QString rstrSaveGoodsTitle;
extern QString rstrLoadGoodsFailed;
extern QString rstrSaveGoodsFailed;
extern QString rstrPLUCapacity;
extern QString rstrPLUCount;
extern QString rstrPLUPrecision;
extern QString rstrDatabaseLine;

namespace console {

// The goods grid: a title row and this many item rows; items the device sends past them are not shown.
inline constexpr int PLUGridItemRows = 511;

} // namespace console

// The goods grid's file buttons and column sizing, and the read loop on "Odbierz".
class TPLUDBFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TPLUDBFrame(QWidget *Parent = nullptr);
    void Execute() override;

protected:
    void ButtonClicked(const QString &Name) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

class TDatabaseReadFrame : public console::TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TDatabaseReadFrame(QWidget *Parent = nullptr);
};
