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

// Shows the splash window and returns once it is painted on the screen (or after at most TimeoutMs when the
// window system never shows it): processing pending events once is not enough on a real
// display, where the window is mapped and exposed only some round trips later, so it stayed black while the
// main window was built.
void ShowSplashPainted(TSplashForm *Splash, int TimeoutMs = 2000);

// SVG texts of the two splash pictures.
QString SplashPicture(TQLMColorTheme Theme);
