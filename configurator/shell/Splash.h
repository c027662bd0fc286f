#pragma once

// The splash window shown from the program's start until the main window is built.

#include "QLM.Controls.h"

#include <QWidget>

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget *parent = nullptr);

    TQLMImage *ImageDark;
    TQLMImage *ImageBright;
    TQLMLabel *QLMLabelDescription;

private:
    void FormCreate();
};

// The splash window while it is shown; null before and after.
extern TSplashForm *SplashForm;

// SVG texts of the two splash pictures.
QString SplashPicture(TQLMColorTheme Theme);
