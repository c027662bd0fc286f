/*
 * Builds the start window and brings it onto the screen before the long construction of the main
 * window begins. The constructor creates a dark and a bright picture from SplashPicture, and
 * FormCreate then shows the one that fits the theme in the settings. ShowSplashPainted shows the
 * finished window, waits until the window system exposes it and paints it at once, because the
 * event loop gets no turn while the main window is being built.
 */
#include "Splash.h"

#include "Frame.Settings.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// Neither the constructor nor ShowSplashPainted sets this pointer, so creating a TSplashForm does
// not by itself make it reachable here.
TSplashForm *SplashForm = nullptr;

namespace {
// Close to the proportions of the picture, 526 by 366: both ratios are about 1.44, a scale of
// roughly 0.8. Change the two sizes together or the picture no longer matches the window.
constexpr int Width = 420;
constexpr int Height = 292;
} // namespace

QString SplashPicture(TQLMColorTheme Theme)
{
    const bool dark = Theme == QLMDark;
    const QString background = dark ? QStringLiteral("#051C34") : QStringLiteral("#FFFFFF");
    const QString text = dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0F4681");
    // Later shapes cover earlier ones, so the title bar and its orange block lie over the
    // background. The background starts at 1 and is 524 wide because its 2 pixel stroke is centred
    // on the edge and so reaches exactly from 0 to 526. %1 is the background fill and %2 the text
    // fill.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"526\" height=\"366\" viewBox=\"0 0 526 "
               "366\">"
               "<rect x=\"1\" y=\"1\" width=\"524\" height=\"364\" rx=\"8\" style=\"fill:%1;stroke:#0F4681;"
               "stroke-width:2\"/>"
               "<rect x=\"0\" y=\"0\" width=\"526\" height=\"64\" rx=\"8\" style=\"fill:#0F4681\"/>"
               "<rect x=\"0\" y=\"0\" width=\"150\" height=\"64\" style=\"fill:#F39200\"/>"
               "<text x=\"263\" y=\"200\" text-anchor=\"middle\" font-family=\"Liberation Sans, Arial\" "
               "font-weight=\"bold\" font-size=\"64\" style=\"fill:%2\">HALVOR 2</text>"
               "<rect x=\"163\" y=\"230\" width=\"200\" height=\"4\" style=\"fill:#F39200\"/>"
               "</svg>")
        .arg(background, text);
}

TSplashForm::TSplashForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Halvor 2"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen);
    // Lets the desktop show through outside the picture's rounded corners; it has to be set before
    // the window is first shown.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(Width, Height);

    ImageDark = new TQLMImage(this);
    ImageDark->setObjectName(QStringLiteral("ImageDark"));
    ImageDark->SetSVGText(SplashPicture(QLMDark));
    ImageDark->setGeometry(rect());
    ImageBright = new TQLMImage(this);
    ImageBright->setObjectName(QStringLiteral("ImageBright"));
    ImageBright->SetSVGText(SplashPicture(QLMBright));
    ImageBright->setGeometry(rect());

    // Created after both pictures so that it is stacked above them; siblings created later lie on
    // top.
    QLMLabelDescription = new TQLMLabel(this);
    QLMLabelDescription->setObjectName(QStringLiteral("QLMLabelDescription"));
    QLMLabelDescription->SetColorType(QLMWhiteOrBlue);
    QLMLabelDescription->setFont(QLMFont(14, true));
    QLMLabelDescription->setAlignment(Qt::AlignCenter);
    QLMLabelDescription->SetText(QStringLiteral("Aplikacja serwisowa drukarek fiskalnych"));
    // Spans 222 to 252 of the 292 pixels in height, below the picture's orange stripe, which ends
    // near 187 at this scale.
    QLMLabelDescription->setGeometry(0, Height - 70, Width, 30);

    // The available area leaves out task bars and docks. With 1920 by 1080 available from the
    // origin, the centre (959, 539) minus the window's own (209, 145) puts the top left corner at
    // (750, 394). Without a screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes last because it uses both pictures and the label.
    FormCreate();
}

void TSplashForm::FormCreate()
{
    // The splash may be built before the settings exist; the bright theme is used then.
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : QLMBright;
    ImageBright->setVisible(theme == QLMBright);
    ImageDark->setVisible(theme == QLMDark);
    QLMLabelDescription->SetTheme(theme);
}

void ShowSplashPainted(TSplashForm *Splash, int TimeoutMs)
{
    Splash->show();
    QElapsedTimer clock;
    clock.start();
    // Taken after show(), since a widget has no window handle until its native window is created.
    QWindow *window = Splash->windowHandle();
    // The ticks only wake the wait, so it ends in time even when the window system sends nothing.
    QTimer tick;
    tick.start(20);
    // WaitForMoreEvents sleeps until something arrives, and the 20 ms tick makes the loop look at
    // the clock again: with a limit of 2000 ms the wait ends at about 2020 ms at the latest,
    // unless a handler takes longer. Other pending events are handled here too, so their handlers
    // can run before this function returns. A null window skips the wait.
    while (window && !window->isExposed() && clock.elapsed() < TimeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Painted now, not at the next turn of the event loop, which comes only after the main window is built.
    Splash->repaint();
    // Pushes the finished painting out to the window system before the caller goes on with work
    // that keeps the event loop waiting.
    QGuiApplication::sync();
}
