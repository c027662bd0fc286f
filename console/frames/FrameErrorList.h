#pragma once

// The page listing the console's device error table (DQX210.Errors.h).

#include "FrameBasic.h"

#include <QString>

// The page listing both tables, code and description: the general table in rows 1 to 254, a caption in
// row 256 and the pharmacy table below it. It sends nothing.
class TErrorListFrame : public TBasicFrame {
    Q_OBJECT
public:
    explicit TErrorListFrame(QWidget *Parent = nullptr);

    TStringGrid *ErrorList;

    // The header in the grid's fixed (button) colour, odd rows in the alternate base colour, even ones in
    // the base colour.
    QColor CellBackground(int Row) const;
    // The code column 50 pixels wide, the text column the rest of the client width.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

extern QString rstrErrorListTitle;
extern QString rstrErrorListCode;
extern QString rstrErrorListText;
extern QString rstrPharmacyErrorsCaption;
