#pragma once

// Programming ("2@R") and reading ("111#s") the concession groups: a grid of index and name.

#include "FrameDescription.h"

extern const console::FrameSpec TConcessionGroupsFrameSpec;

extern QString rstrConcessionGroupsSaveFailed;
extern QString rstrConcessionGroupsLoadFailed;

class TConcessionGroupsFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TConcessionGroupsFrame(QWidget *Parent = nullptr);

protected:
    void ButtonClicked(const QString &Name) override;
};

// The grid-file buttons of the concession frames: Load and Save through the grid file of the console, a
// failure shown with the file's error text; false for any other button.
bool ConcessionGridFileClick(const QString &Name, TStringGrid *Grid, TBasicFrame::TGridFile File,
                             const QString &SaveTitle, const QString &LoadTitle, const QString &SaveError,
                             const QString &LoadError);
