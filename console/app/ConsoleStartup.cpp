/*
 * Starts the console and takes it down again. RunConsole shows a drawn splash, has a creator build
 * the main window, the device link and the dialogs, frees the splash and runs the event loop.
 * CreateConsoleWindows connects the objects through setters that pass raw pointers, so
 * TConsoleWindows keeps ownership and its destructor fixes the order in which they go. Exceptions
 * become message boxes in two places: in notify for event handlers, and around the creator for a
 * failed start.
 */
#include "ConsoleStartup.h"

#include "CommercialEditorForm.h"
#include "DocumentEditor.h"
#include "FDTypDlg.h"
#include "FMainFrm.h"
#include "FrameDeviceBehaviour.h"
#include "MessageDlg.h"
#include "OperationsCatalogue.h"
#include "OperationsDlg.h"
#include "OptionsDlgs.h"
#include "PlayListForm.h"
#include "Translation.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>

TConsoleApplication::TConsoleApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TConsoleApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception &e) {
        ShowException(e);
    } catch (...) {
        // Something thrown that is no std::exception has no text to read, so a general message is
        // wrapped in an Exception for ShowException.
        ShowException(Exception(QStringLiteral("Nieznany błąd.")));
    }
    // After a failure the event counts as not handled, and the event loop goes on with the next
    // one.
    return false;
}

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("HalvorPL"));
    setFixedSize(247, 238);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(226, 226, 226));
    setPalette(p);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    console::TranslateControls(this);
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    // The logo: the maker's name over the program's, drawn rather than loaded.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height.
    // The 247 by 238 splash therefore draws a 246 by 237 rectangle, which keeps the right and
    // bottom edges in sight.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont maker = font();
    maker.setPointSize(20);
    maker.setBold(true);
    painter.setFont(maker);
    painter.setPen(QColor(200, 30, 40));
    painter.drawText(QRect(0, 50, width(), 50), Qt::AlignCenter, QStringLiteral("QUELMAR"));
    QFont program = font();
    program.setPointSize(14);
    painter.setFont(program);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRect(0, 110, width(), 40), Qt::AlignCenter, QStringLiteral("HalvorPL"));
    QFont note = font();
    note.setPointSize(8);
    painter.setFont(note);
    painter.drawText(QRect(0, 160, width(), 40), Qt::AlignCenter,
                     QStringLiteral("Diagnostyka drukarek fiskalnych"));
}

TConsoleWindows::TConsoleWindows() = default;

// A creation that throws halfway also ends here, with the later members still null; hence the
// checks on MainForm. The dialogs go before the main window and the link they were given.
TConsoleWindows::~TConsoleWindows()
{
    OptionsDlg.reset();
    OperationsDlg.reset();
    DocTypesDlg.reset();
    MsgDlg.reset();
    PlayListForm.reset();
    CommercialEditorForm.reset();
    // The child windows (the editors) use the link: they go with the main window's area first.
    if (MainForm)
        for (QMdiSubWindow *w : MainForm->findChildren<QMdiSubWindow *>())
            delete w;
    // Clears the main window's pointer before the link is freed. Otherwise TMainForm::FormDestroy
    // would reach through it to the port of a link that no longer exists.
    if (MainForm)
        MainForm->SetLink(nullptr);
    Link.reset();
    MainForm.reset();
}

std::unique_ptr<TConsoleWindows> CreateConsoleWindows(const QStringList &Arguments)
{
    auto w = std::make_unique<TConsoleWindows>();
    w->MainForm = std::make_unique<TMainForm>();
    TMainForm &main = *w->MainForm;
    w->Link = std::make_unique<TQX210>(main.Settings(), Arguments, &main);
    // Read before any editor exists, so that the value set again at the end is the one the link
    // started with.
    w->StoredPrinterVersion = w->Link->PrinterVersion;
    main.SetLink(w->Link.get());
    // NewDocument hands the editor the link the main window holds at that moment, so SetLink has
    // to come first.
    w->ReceiptForm = main.NewDocument(1);
    w->MsgDlg = std::make_unique<console::TMsgDlg>(&main);
    // The advertisement editor and its play list live for the whole run.
    w->CommercialEditorForm = std::make_unique<TCommercialEditorForm>();
    w->PlayListForm = std::make_unique<TPlayListForm>(w->CommercialEditorForm.get());
    w->CommercialEditorForm->SetLink(w->Link.get());
    w->PlayListForm->SetLink(w->Link.get());
    w->CommercialEditorForm->SetPlayList(w->PlayListForm.get());
    main.SetCommercialEditor(w->CommercialEditorForm.get());
    w->DocTypesDlg = std::make_unique<console::TDocTypesDlg>(&main);
    main.SetDocTypesDialog(w->DocTypesDlg.get());
    w->OperationsDlg = std::make_unique<console::TOperationsDlg>(OperationsCatalogue(), w->Link.get(), &main);
    main.SetOperationsWindow(w->OperationsDlg.get());
    w->OptionsDlg = std::make_unique<console::TOptionsDlg>(*w->Link, &main);
    w->OptionsDlg->ConnectOperationsWindow();
    // The error-handling page shows the mode chosen in the options dialog.
    QObject::connect(
        w->OptionsDlg.get(), &console::TOptionsDlg::ErrorHandlingModeChanged, w->OperationsDlg.get(),
        [ops = w->OperationsDlg.get()](int Mode) {
            // Without a page tagged 22, or with another kind of frame on it, the change of mode is
            // ignored here.
            if (QWidget *page = ops->FindPageByTag(22))
                if (auto *frame = qobject_cast<TErrorHandlingFrame *>(console::TOperationsDlg::FrameOf(page)))
                    frame->ShowOptionsMode(Mode);
        });
    main.SetOptionsDialog(w->OptionsDlg.get());
    // The device variant last: a window made above (an editor that loaded a document) may have changed it.
    w->Link->SetPrinterVersion(w->StoredPrinterVersion);
    main.SelectPrinterVersionAction(w->StoredPrinterVersion);
    return w;
}

int RunConsole(const QStringList &Arguments)
{
    return RunConsole(Arguments, CreateConsoleWindows);
}

int RunConsole(const QStringList &Arguments, const TWindowsCreator &Create)
{
    std::unique_ptr<TConsoleWindows> windows;
    {
        auto splash = std::make_unique<TSplashForm>();
        splash->show();
        // The event loop is not running yet, so the splash is painted at once instead of waiting
        // for a paint event.
        splash->repaint();
        QCoreApplication::processEvents();
        try {
            windows = Create(Arguments);
        } catch (const std::exception &e) {
            // The splash is taken down first, so that it does not stay on the screen for as long
            // as the error box is open.
            splash.reset();
            ShowException(e);
            return 1;
        }
    }
    windows->MainForm->show();
    // The windows are destroyed when this function returns, so the caller's application object has
    // to outlive the call.
    return QApplication::exec();
}
