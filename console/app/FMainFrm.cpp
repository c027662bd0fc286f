/*
 * Implements the console's main window: it builds the actions, menus, tool bar and status bar,
 * keeps the document editors as children of an MDI area and turns the user's commands into calls
 * on the device link. Commands such as sending, reports and port changes run through DeviceAction,
 * which lets one operation run at a time and shows its failure. The link and the dialogs arrive
 * through setters after construction and are not owned here, so handlers allow for their absence.
 * The link's state comes back through ShowPortButtons, which keeps the last one so that it can be
 * shown again.
 */
#include "FMainFrm.h"

#include "About.h"
#include "CommConfigEditor.h"
#include "Common.IniFile.h"
#include "ConsoleAutoUpdate.h"
#include "ConsoleBusy.h"
#include "ConsoleFolders.h"
#include "DocumentEditor.h"
#include "FDTypDlg.h"
#include "FKAVRComHubPropDlg.h"
#include "FailureShown.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"
#include "OptionsDlgs.h"
#include "SequenceListForm.h"
#include "Translation.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

QString rstrMainFormCaption = QStringLiteral("Diagnostyka drukarek fiskalnych QUELMAR. Wersja ");
QString rstrSettingsHintPrefix =
    QStringLiteral("Ustawienia programu:   \r\n · Komunikacja   \r\n · Obsługa błędów   \r\n · Paragon   \r\n"
                   " · Dane opcjonalne   \r\n · Protokoły   ");
// The order of the entries matters: DocumentTypeForFile takes filter number 1 for the receipt
// filter and opens whatever was chosen under it as a receipt.
QString rstrOpenDialogFilter = QStringLiteral("Pliki paragonów(*.par)|*.par|Wszystkie pliki(*.*)|*.*");

namespace {

const QString Configuration = QStringLiteral("Configuration");
const QString CurrDirKey = QStringLiteral("CurrDir");

// The display entries of a filter text in the form "Name|pattern|Name|pattern".
QStringList NameFilters(const QString &Filter)
{
    // The names stand at the even positions. The open dialog's filter text splits into four parts,
    // of which parts 0 and 2 are kept; the patterns can be dropped because Qt reads them from the
    // parentheses in the names. A name without a pattern after it is left out.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names;
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace

void ShowException(const std::exception &E)
{
    // A failure that showed its message when it was raised is not shown twice.
    if (ShownWhenRaised(E))
        return;
    console::TMessageRequest request;
    request.Kind = console::TMessageKind::Error;
    // Exception carries its text as a QString; any other exception only has what(), which is read
    // as UTF-8.
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        request.Text = e->Message();
    else
        request.Text = QString::fromUtf8(E.what());
    console::MessageBoxes().Show(request);
}

// Cuts the date out by position: characters 2-3 are the year, 5-6 the month and 8-9 the day, so
// "2031-04-27 10:15" gives "31", "04" and "27". Nothing checks the separators, and a shorter text
// gives shortened or empty parts.
TDailyReportDate DailyReportDate(const QString &ClockText)
{
    const QByteArray text = ClockText.toLatin1();
    return {text.mid(2, 2), text.mid(5, 2), text.mid(8, 2)};
}

// FilterIndex counts from 1. Filter 1 makes every file a receipt, whatever its extension; under
// another filter the extension decides, without regard to case: "a.FV" gives 3 under filter 2 but
// 1 under filter 1. The result 0 means that the name does not tell, and ActionFileOpenExecute then
// asks the user.
int DocumentTypeForFile(int FilterIndex, const QString &FileName)
{
    if (FilterIndex == 1)
        return 1;
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    if (suffix == QLatin1String("par"))
        return 1;
    if (suffix == QLatin1String("apt"))
        return 2;
    if (suffix == QLatin1String("fv"))
        return 3;
    return 0;
}

QString rstrDocumentSent = QStringLiteral("Dokument został wysłany do drukarki.");
QString rstrDocumentNotSent = QStringLiteral("Wysyłanie dokumentu do drukarki zostało przerwane.");
QString rstrOtherDocumentTypeOpened = QStringLiteral("Plik \"%1\" ma rozszerzenie pliku %2, a został otwarty "
                                                     "jako paragon (wybrany filtr plików paragonów).\r\n"
                                                     "Zapisanie go zapisze paragon w miejsce tego pliku.");

QString DocumentTypeMismatchWarning(int FilterIndex, const QString &FileName)
{
    // Only the receipt filter can override an extension, so under any other filter there is
    // nothing to warn about.
    if (FilterIndex != 1)
        return {};
    // Passing 2 gets past the receipt shortcut of DocumentTypeForFile, so the extension alone
    // answers. "a.apt" gives 2 and "a.fv" gives 3, which both warn; "a.par" gives 1 and "a.txt"
    // gives 0, which do not.
    const int named = DocumentTypeForFile(2, FileName);
    if (named != 2 && named != 3)
        return {};
    // The text is translated while it still holds its place markers. Both are then filled by a
    // single arg call, so a "%2" inside a file name is not taken for a marker.
    return console::TranslateText(rstrOtherDocumentTypeOpened)
        .arg(QFileInfo(FileName).fileName(),
             named == 2 ? QStringLiteral("paragonu aptecznego") : QStringLiteral("faktury"));
}

namespace {

// Scrolls the child-window area so that Focus, a control in one of its children, is in sight. It needs
// the area only: the focus also changes while the main window is being destroyed.
void ScrollToFocus(QMdiArea *Area, QWidget *Focus)
{
    QWidget *view = Area->viewport();
    // Now is null when the focus leaves the program, and controls of the menus, the tool bar or a
    // dialog lie outside the area; neither may scroll it.
    if (!Focus || !view->isAncestorOf(Focus))
        return;
    // A press on a child's frame (its title bar and buttons) activates the child, which gives the focus back
    // to its last control: scrolling to that control would move the frame from under the pointer, and the
    // release would miss the button pressed.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        if (qobject_cast<QMdiSubWindow *>(QApplication::widgetAt(QCursor::pos())))
            return;
    // In viewport coordinates the visible range runs from 0 to the viewport's size, so a negative
    // start means hidden on the left or above.
    const QRect at(Focus->mapTo(view, QPoint(0, 0)), Focus->size());
    // Scrolls the least that shows the control's far edge, but never past its near edge.
    const auto follow = [](QScrollBar *Bar, int Start, int End, int Size) {
        // With a viewport 500 high, a control from 480 to 520 scrolls by min(20, 480) = 20. One
        // from 100 to 700 does not fit and scrolls by min(200, 100) = 100, which puts its top at
        // the edge. One from -50 to 600 gives min(100, -50) = -50 and scrolls back to its start.
        if (End > Size)
            Bar->setValue(Bar->value() + std::min(End - Size, Start));
        else if (Start < 0)
            Bar->setValue(Bar->value() + Start);
    };
    follow(Area->horizontalScrollBar(), at.left(), at.left() + at.width(), view->width());
    follow(Area->verticalScrollBar(), at.top(), at.top() + at.height(), view->height());
}

} // namespace

// ---- creation ----

TMainForm::TMainForm(QWidget *Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("MainForm"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(MdiArea);
    // Resizes of the area and double clicks on its free surface go to the viewport, not to this
    // window, so eventFilter has to watch it.
    MdiArea->viewport()->installEventFilter(this);
    // A child window that reaches out of the area is scrolled to, and the control the keyboard moves to is
    // scrolled into sight: at 800x600 the editors are taller than the area.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The application object outlives the window. With the area as the receiver, the connection
    // ends when the area is destroyed.
    connect(qApp, &QApplication::focusChanged, MdiArea,
            [Area = MdiArea](QWidget *, QWidget *Now) { ScrollToFocus(Area, Now); });

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    console::CloseCompleterWithDialog(*OpenDialog);

    BeepTimer = new QTimer(this);
    BeepTimer->setObjectName(QStringLiteral("BeepTimer"));
    BeepTimer->setInterval(2000);
    connect(BeepTimer, &QTimer::timeout, this, &TMainForm::BeepTimerTimer);

    // The order is fixed: the menus and the tool bar take up the actions, the tool bar sets the
    // buttons that FormCreate hides, and FormCreate translates the controls, which must all exist
    // by then.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildBottomPanel();
    FormCreate();

    // Wide enough for the whole tool bar where the screen allows, never wider than the screen with the
    // window frame; centred.
    resize(1000, 680);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The margins of 20 and 60 leave room for the window frame. An available area of 800 by
        // 600 gives 780 by 540; on a large screen the size stays 1000 by 680.
        resize(qMin(width(), area.width() - 20), qMin(height(), area.height() - 60));
        move(area.center() - rect().center());
    }
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    // 1. The quiet update check: it reports only a newer version.
    console::CheckForUpdate(false);
    // 2.
    console::TranslateControls(this);
    // 3.
    BeepGesture = TBeepGesture();
    // The line breaks are changed only after the translation, so that the text is looked up in the
    // form it has above.
    ActionSettings->setToolTip(
        console::TranslateText(rstrSettingsHintPrefix).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    setWindowTitle(console::TranslateText(rstrMainFormCaption) +
                   console::GetFileVersionText(QCoreApplication::applicationFilePath()));
    // 4.
    ActionFileNewReceiptGenerator->setVisible(false);
    ActionFileNewReceiptGenerator->setEnabled(false);
    OpenDialog->setNameFilters(NameFilters(rstrOpenDialogFilter));
    // The sequence list and the second device variant stay built and connected but are not offered
    // to the user. SelectPrinterVersionAction can still check the hidden SelectMKI.
    SeqBT->setVisible(false);
    Seqac->setVisible(false);
    SelectMKI->setVisible(false);
    // 5.
    FSettings = std::make_unique<TIniFile>(GetSettingsFileName());
    // The folder was written by closeEvent of an earlier run; where none is stored, the dialog
    // starts in the program's folder. The settings have to be open by the end of the constructor,
    // because the start-up passes them to the link straight afterwards.
    OpenDialog->setDirectory(FSettings->ReadString(Configuration, CurrDirKey, ProgramFolder()));
    // 6.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TMainForm::ApplicationStateChanged);
}

// Undoes the ties to objects that may outlive this window. The application object would go on
// signalling state changes, and the port would keep a pointer to a status bar that is destroyed
// with the window. In the normal shutdown the link has already been cleared by then.
void TMainForm::FormDestroy()
{
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, &TMainForm::ApplicationStateChanged);
    if (FLink)
        FLink->COMPort.SetStatusBar(nullptr);
}

// The window only borrows the link. Editors get the pointer when NewDocument makes them and are
// not told of a later change here, so the link is set before the first document. Null has to be
// passed before the link is destroyed.
void TMainForm::SetLink(TQX210 *Link)
{
    FLink = Link;
    if (FLink)
        FLink->COMPort.SetStatusBar(StatusBar);
}

void TMainForm::SetDocTypesDialog(console::TDocTypesDlg *Dialog)
{
    FDocTypes = Dialog;
}

void TMainForm::SetOperationsWindow(console::TOperationsDlg *Dialog)
{
    FOperations = Dialog;
}

void TMainForm::SetOptionsDialog(console::TOptionsDlg *Dialog)
{
    FOptions = Dialog;
}

// The editor stays the caller's property; its action can be used only while there is one.
void TMainForm::SetCommercialEditor(QWidget *Editor)
{
    FCommercialEditor = Editor;
    AdvEditor->setEnabled(Editor != nullptr);
}

// Makes an action that belongs to the window and runs Handler when triggered. Exceptions stop
// here, because they must not unwind through Qt's signal code; handlers can therefore throw, and
// the user sees the message. An action without a hint keeps Qt's default tool tip, made from its
// caption.
QAction *TMainForm::MakeAction(const char *Name, const QString &Caption, const QString &Hint,
                               std::function<void()> Handler, const QKeySequence &Shortcut)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QLatin1String(Name));
    if (!Hint.isEmpty()) {
        action->setToolTip(Hint);
        action->setStatusTip(Hint);
    }
    if (!Shortcut.isEmpty())
        action->setShortcut(Shortcut);
    connect(action, &QAction::triggered, this, [Handler] {
        try {
            Handler();
        } catch (const std::exception &e) {
            ShowException(e);
        }
    });
    return action;
}

void TMainForm::BuildActions()
{
    const auto noHint = QString();
    ActionFileNew = MakeAction(
        "ActionFileNew", QStringLiteral("&Nowy"), QStringLiteral("Nowy dokument"),
        [this] { ActionFileNewExecute(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    // Builds a handler for a fixed type. Type is captured by value because the handler runs long
    // after BuildActions has returned. No type is asked for, unlike in ActionFileNewExecute.
    const auto newOf = [this](int Type) {
        return [this, Type] {
            DocumentType = Type;
            NewDocument(Type);
        };
    };
    ActionFileNewReceipt = MakeAction("ActionFileNewReceipt", QStringLiteral("&Paragon"),
                                      QStringLiteral("Nowy paragon"), newOf(1));
    ActionFileNewPharmReceipt = MakeAction("ActionFileNewPharmReceipt", QStringLiteral("Paragon &apteczny"),
                                           QStringLiteral("Nowy paragon apteczny"), newOf(2));
    ActionFileNewInvoice = MakeAction("ActionFileNewInvoice", QStringLiteral("&Faktura"),
                                      QStringLiteral("Nowa faktura"), newOf(3));
    ActionFileNewReceiptGenerator = MakeAction("ActionFileNewReceiptGenerator", QStringLiteral("&Generator"),
                                               QStringLiteral("Generator paragonów"), newOf(4));
    ActionFileOpen = MakeAction(
        "ActionFileOpen", QStringLiteral("&Otwórz"), QStringLiteral("Otwórz dokument"),
        [this] { ActionFileOpenExecute(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionFileSave = MakeAction(
        "ActionFileSave", QStringLiteral("&Zapisz"), QStringLiteral("Zapisz dokument"),
        [this] { ActionFileSaveExecute(false); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    ActionFileSaveAs =
        MakeAction("ActionFileSaveAs", QStringLiteral("Z&apisz jako..."),
                   QStringLiteral("Zapisz dokument pod nową nazwą"), [this] { ActionFileSaveExecute(true); });
    ActionFileSend = MakeAction(
        "ActionFileSend", QStringLiteral("&Wyślij do drukarki"),
        QStringLiteral("Wyślij dokument do drukarki"), [this] { ActionFileSendExecute(); },
        QKeySequence(Qt::Key_F6));
    ActionDatabaseTest = MakeAction("ActionDatabaseTest", QStringLiteral("&Kontrola bazy danych"), noHint,
                                    [this] { ActionDatabaseTestExecute(); });
    ActionCancel = MakeAction("ActionCancel", QStringLiteral("Anuluj transakcje"),
                              QStringLiteral("Anuluj transakcje"), [this] { ActionCancelExecute(); });
    // The action is checkable, so a click flips its mark before the handler runs. Showing
    // FPortButtons again afterwards puts back the state last reported by the link, also when the
    // opening failed or was refused. If the link reported a new state meanwhile, that one is
    // shown. ActionCOMClose works the same way.
    ActionCOMOpen =
        MakeAction("ActionCOMOpen", QStringLiteral("Otwórz port"), QStringLiteral("Otwórz port"), [this] {
            DeviceAction([this] { FLink->ReopenPort(); });
            ShowPortButtons(FPortButtons);
        });
    ActionCOMSelect = MakeAction("ActionCOMSelect", QStringLiteral("Wybierz port..."),
                                 QStringLiteral("Wybierz port..."), [this] { ActionCOMSelectExecute(); });
    ActionCOMClose =
        MakeAction("ActionCOMClose", QStringLiteral("Zamknij port"), QStringLiteral("Zamknij port"), [this] {
            DeviceAction([this] { FLink->ClosePort(0); });
            ShowPortButtons(FPortButtons);
        });
    // The message appears for 10 seconds, and only when the reset reports success; a refused or
    // failed one leaves the status line as it was.
    ActionCOMReset =
        MakeAction("ActionCOMReset", QStringLiteral("Wyzeruj komunikacje"),
                   QStringLiteral("Wyzeruj komunikacje"), [this] {
                       DeviceAction([this] {
                           if (FLink->ResetCommunication())
                               StatusBar->showMessage(console::TranslateText(rstrCommunicationReset), 10000);
                       });
                   });
    for (QAction *a : {ActionCOMOpen, ActionCOMClose})
        a->setCheckable(true);
    ActionSettings = MakeAction("ActionSettings", QStringLiteral("Ustawienia..."),
                                QStringLiteral("Ustawienia..."), [this] {
                                    if (FOptions)
                                        FOptions->ExecuteCommunication();
                                });
    ActionPrinetrOperations =
        MakeAction("ActionPrinetrOperations", QStringLiteral("Sterowanie drukarka..."),
                   QStringLiteral("Sterowanie drukarka..."), [this] { ShowOperationsWindow(); });
    ActionDailyReportWithoutConfirmation =
        MakeAction("ActionDailyReportWithoutConfirmation",
                   QStringLiteral("Raport dobowy bez potwierdzania z klawiatury drukarki"),
                   QStringLiteral("Raport dobowy bez potwierdzania z klawiatury drukarki"),
                   [this] { ActionDailyReportWithoutConfirmationExecute(); });
    ActionDailyReportWithConfirmation =
        MakeAction("ActionDailyReportWithConfirmation",
                   QStringLiteral("Raport dobowy z potwierdzeniem z klawiatury drukarki"),
                   QStringLiteral("Raport dobowy z potwierdzeniem z klawiatury drukarki"),
                   [this] { ActionDailyReportWithConfirmationExecute(); });
    ActionResetCash =
        MakeAction("ActionResetCash", QStringLiteral("Wyzerowanie stanu gotówki w kasie"),
                   QStringLiteral("Wyzerowanie stanu gotówki w kasie"), [this] { ActionResetCashExecute(); });
    ActionOpenDrawer = MakeAction("ActionOpenDrawer", QStringLiteral("Otwarcie szuflady"),
                                  QStringLiteral("Otwarcie szuflady"), [this] { ActionOpenDrawerExecute(); });
    SetQuelmarZgodnyProtocolInPrinter = MakeAction(
        "SetQuelmarZgodnyProtocolInPrinter", QStringLiteral("QUELMAR ZGODNY"),
        QStringLiteral("Ustaw w drukarce protokół QUELMAR ZGODNY"), [this] { SetProtocolInPrinter(0); });
    SetQuelmarProtocolInPrinter =
        MakeAction("SetQuelmarProtocolInPrinter", QStringLiteral("QUELMAR"),
                   QStringLiteral("Ustaw w drukarce protokół QUELMAR"), [this] { SetProtocolInPrinter(1); });
    SetXMLProtocolInPrinter =
        MakeAction("SetXMLProtocolInPrinter", QStringLiteral("XML"),
                   QStringLiteral("Ustaw w drukarce protokół XML"), [this] { SetProtocolInPrinter(2); });
    ActionCheckUpdates = MakeAction("ActionCheckUpdates", QStringLiteral("Sprawdź dostepność aktualizacji"),
                                    noHint, [] { console::CheckForUpdate(true); });
    SelectPLK = MakeAction("SelectPLK", QStringLiteral("&Polska"), noHint, [this] {
        if (FLink)
            FLink->SetPrinterVersion(0);
        SelectPrinterVersionAction(0);
    });
    SelectMKI = MakeAction("SelectMKI", QStringLiteral("&Macedonska"), noHint, [this] {
        if (FLink)
            FLink->SetPrinterVersion(1);
        SelectPrinterVersionAction(1);
    });
    // An action group is exclusive by default, so checking one variant clears the other.
    FVersionGroup = new QActionGroup(this);
    for (QAction *a : {SelectPLK, SelectMKI}) {
        a->setCheckable(true);
        FVersionGroup->addAction(a);
    }
    // A starting mark until CreateConsoleWindows selects the stored variant. Setting it from code
    // does not emit triggered, so the link is not touched.
    SelectPLK->setChecked(true);
    // The sequence list window; its button stays hidden, as at creation.
    Seqac = MakeAction("Seqac", QStringLiteral("Sekwencje"), QStringLiteral("Sekwencje"),
                       [this] { CreateSequenceListForm(MdiArea, FLink); });
    // The advertisement editor, shown without modality; enabled once the start-up hands it over.
    AdvEditor =
        MakeAction("AdvEditor", QStringLiteral("Edytor reklam"), QStringLiteral("Edytor reklam"), [this] {
            if (FCommercialEditor) {
                FCommercialEditor->show();
                FCommercialEditor->raise();
                FCommercialEditor->activateWindow();
            }
        });
    AdvEditor->setEnabled(false);
    // Help: no help file or viewer on this platform.
    ActionHelpContents = MakeAction("ActionHelpContents", QStringLiteral("&Zawartosc"), noHint, [] {});
    ActionHelpOn = MakeAction("ActionHelpOn", QStringLiteral("&Na temat..."),
                              QStringLiteral("Pomoc kontekstowa"), [] {});
    ActionHelpContents->setEnabled(false);
    ActionHelpOn->setEnabled(false);
    ActionHelpAbout = MakeAction("ActionHelpAbout", QStringLiteral("&O programie..."), noHint,
                                 [] { console::ShowAbout(); });
    ActionFileExit = MakeAction("ActionFileExit", QStringLiteral("&Koniec"), noHint, [this] { close(); });
    ActionWindowTileHorizontal =
        MakeAction("ActionWindowTileHorizontal", QStringLiteral("Sasiadujaco w p&oziomie"), noHint,
                   [this] { TileWindows(true); });
    ActionWindowTileVertical = MakeAction("ActionWindowTileVertical", QStringLiteral("Sasiadujaco w p&ionie"),
                                          noHint, [this] { TileWindows(false); });
    ActionWindowCascade = MakeAction("ActionWindowCascade", QStringLiteral("&Kaskada"), noHint,
                                     [this] { MdiArea->cascadeSubWindows(); });
    ActionWindowArrange = MakeAction("ActionWindowArrange", QStringLiteral("&Uporzadkuj ikony"), noHint,
                                     [this] { ArrangeIcons(); });
    // The multiple-document keys: Ctrl+F4 closes the active child through its own close question, Ctrl+Tab
    // and Ctrl+Shift+Tab go to the next and the previous child.
    ActionWindowClose = MakeAction(
        "ActionWindowClose", QStringLiteral("&Zamknij"), noHint,
        [this] {
            if (QMdiSubWindow *child = MdiArea->activeSubWindow())
                child->close();
        },
        QKeySequence(Qt::CTRL | Qt::Key_F4));
    // The next and previous actions have no caption because they stand in no menu and are reached
    // by their keys alone.
    ActionWindowNext =
        MakeAction("ActionWindowNext", QString(), noHint, [this] { MdiArea->activateNextSubWindow(); });
    ActionWindowNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    ActionWindowPrevious = MakeAction("ActionWindowPrevious", QString(), noHint,
                                      [this] { MdiArea->activatePreviousSubWindow(); });
    // Qt usually reports Tab pressed with Shift as Key_Backtab, but some platforms deliver
    // Key_Tab, so both forms are registered.
    ActionWindowPrevious->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    // A shortcut works only while its action belongs to a widget. Adding the three to the window
    // keeps their keys working although two of them are in no menu and the window menu is cleared
    // at each opening.
    addActions({ActionWindowClose, ActionWindowNext, ActionWindowPrevious});
}

void TMainForm::BuildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&Plik"));
    file->setObjectName(QStringLiteral("File1"));
    QMenu *fileNew = file->addMenu(QStringLiteral("&Nowy..."));
    fileNew->setObjectName(QStringLiteral("New1"));
    fileNew->addActions({ActionFileNewReceipt, ActionFileNewPharmReceipt, ActionFileNewInvoice,
                         ActionFileNewReceiptGenerator});
    // The menu has an item of its own with another caption. It only triggers ActionFileOpen, so
    // the work and the handling of exceptions stay in one place.
    auto *open = new QAction(QStringLiteral("&Open"), this);
    open->setObjectName(QStringLiteral("Open1"));
    connect(open, &QAction::triggered, ActionFileOpen, &QAction::trigger);
    file->addAction(open);
    file->addSeparator();
    file->addAction(ActionFileExit);

    QMenu *tools = bar->addMenu(QStringLiteral("&Narzedzia"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addAction(ActionSettings);
    tools->addAction(ActionPrinetrOperations);
    QMenu *protocol = tools->addMenu(QStringLiteral("Ustaw protokół w drukarce"));
    protocol->setObjectName(QStringLiteral("SetProtocol1"));
    protocol->addActions(
        {SetQuelmarZgodnyProtocolInPrinter, SetQuelmarProtocolInPrinter, SetXMLProtocolInPrinter});
    tools->addAction(ActionCheckUpdates);

    QMenu *options = bar->addMenu(QStringLiteral("Op&cje"));
    options->setObjectName(QStringLiteral("Options1"));
    QMenu *version = options->addMenu(QStringLiteral("&Wersja urzadzenia"));
    version->setObjectName(QStringLiteral("DeviceVersion1"));
    version->addActions({SelectPLK, SelectMKI});

    Window1 = bar->addMenu(QStringLiteral("&Okno"));
    Window1->setObjectName(QStringLiteral("Window1"));
    // The window menu lists the child windows after the arranging actions.
    connect(Window1, &QMenu::aboutToShow, this, [this] {
        // clear() deletes the items the menu made itself, which are the child window entries. The
        // arranging actions belong to the main window, survive it and are put back each time.
        Window1->clear();
        Window1->addActions({ActionWindowTileHorizontal, ActionWindowTileVertical, ActionWindowCascade,
                             ActionWindowArrange, ActionWindowClose});
        const QList<QMdiSubWindow *> windows = MdiArea->subWindowList();
        if (!windows.isEmpty())
            Window1->addSeparator();
        int n = 0;
        for (QMdiSubWindow *w : windows) {
            // The digit after "&" is the item's access key: the first child gets "&1" before its
            // title. From the tenth on, the key is the first digit again, so "&10" shares the key
            // 1 with the first child.
            QAction *item = Window1->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
            item->setCheckable(true);
            item->setChecked(w == MdiArea->activeSubWindow());
            // A child is deleted when it closes, which can happen before the item is chosen; the
            // QPointer is null by then and the choice does nothing.
            connect(item, &QAction::triggered, MdiArea, [this, w = QPointer<QMdiSubWindow>(w)] {
                if (w)
                    MdiArea->setActiveSubWindow(w);
            });
        }
    });
    // Filled here as well, since the refill above runs only when the menu is about to open.
    Window1->addActions({ActionWindowTileHorizontal, ActionWindowTileVertical, ActionWindowCascade,
                         ActionWindowArrange, ActionWindowClose});

    QMenu *help = bar->addMenu(QStringLiteral("Po&moc"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addActions({ActionHelpContents, ActionHelpOn, ActionHelpAbout});

    // This menu hangs on no menu bar. RebuildCOMMenu fills it and ActionCOMSelectExecute opens it
    // under the port button.
    COMMenu = new QMenu(this);
    COMMenu->setObjectName(QStringLiteral("COMMenu"));
}

// Gives null for an action that is not on the bar, or whose widget there is not a tool button.
QToolButton *TMainForm::ToolButtonOf(QAction *Action) const
{
    return qobject_cast<QToolButton *>(ToolBar1->widgetForAction(Action));
}

void TMainForm::BuildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(20, 20));
    // The bar's own mouse presses are needed for the beep gesture, see ToolBarMouseDown.
    ToolBar1->installEventFilter(this);
    QStyle *s = style();
    const struct {
        QAction *Action;
        QStyle::StandardPixmap Icon;
    } icons[] = {
        {ActionFileNew, QStyle::SP_FileIcon},
        {ActionFileOpen, QStyle::SP_DialogOpenButton},
        {ActionFileSave, QStyle::SP_DialogSaveButton},
        {ActionFileSend, QStyle::SP_ArrowRight},
        {ActionCancel, QStyle::SP_DialogCancelButton},
        {ActionSettings, QStyle::SP_FileDialogDetailedView},
        {ActionCOMOpen, QStyle::SP_DialogYesButton},
        {ActionCOMSelect, QStyle::SP_ComputerIcon},
        {ActionCOMClose, QStyle::SP_DialogNoButton},
        {ActionCOMReset, QStyle::SP_BrowserReload},
        {ActionPrinetrOperations, QStyle::SP_DesktopIcon},
        {ActionDailyReportWithoutConfirmation, QStyle::SP_FileDialogContentsView},
        {ActionDailyReportWithConfirmation, QStyle::SP_FileDialogInfoView},
        {ActionResetCash, QStyle::SP_TrashIcon},
        {ActionOpenDrawer, QStyle::SP_DriveHDIcon},
        {ActionHelpOn, QStyle::SP_TitleBarContextHelpButton},
        {Seqac, QStyle::SP_FileDialogListView},
        {AdvEditor, QStyle::SP_MediaPlay},
    };
    for (const auto &i : icons)
        i.Action->setIcon(s->standardIcon(i.Icon));
    // Each inner list is a block between separators. For Ctrl+N, Ctrl+O, Ctrl+S and F6 the bar is
    // also what makes the keys work: their actions are in no menu, and a shortcut needs a widget
    // that holds its action.
    const QList<QList<QAction *>> groups = {
        {ActionFileNew, ActionFileOpen, ActionFileSave},
        {ActionFileSend, ActionCancel},
        {ActionSettings},
        {ActionCOMOpen, ActionCOMSelect, ActionCOMClose, ActionCOMReset},
        {ActionPrinetrOperations},
        {ActionDailyReportWithoutConfirmation, ActionDailyReportWithConfirmation, ActionResetCash,
         ActionOpenDrawer},
        {SetQuelmarZgodnyProtocolInPrinter, SetQuelmarProtocolInPrinter, SetXMLProtocolInPrinter},
        {ActionHelpOn},
        {Seqac, AdvEditor},
    };
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            ToolBar1->addSeparator();
        ToolBar1->addActions(groups[g]);
    }
    // The button is used without a check for null, so this serves only actions that the groups
    // above have put on the bar.
    const auto named = [this](QAction *Action, const char *Name) {
        QToolButton *b = ToolButtonOf(Action);
        b->setObjectName(QLatin1String(Name));
        return b;
    };
    SettingsTB = named(ActionSettings, "SettingsTB");
    OpenPortTB = named(ActionCOMOpen, "OpenPortTB");
    SelectPortTB = named(ActionCOMSelect, "SelectPortTB");
    ClosePortTB = named(ActionCOMClose, "ClosePortTB");
    ResetPortTB = named(ActionCOMReset, "ResetPortTB");
    HelpOnTB = named(ActionHelpOn, "HelpOnTB");
    SeqBT = named(Seqac, "SeqBT");
    // The keyboard's way to the tool bar: Tab never leaves a child window, so Ctrl+F10 puts the focus on the
    // bar's first button; Tab walks the bar from there and Esc goes back to the active child.
    for (QAction *a : ToolBar1->actions())
        if (QWidget *w = ToolBar1->widgetForAction(a)) {
            // QToolBar gives its buttons no keyboard focus, so without this neither Tab nor the
            // shortcut below could reach them.
            w->setFocusPolicy(Qt::TabFocus);
            // Key presses go to the button that has the focus and not to the bar, so Esc has to be
            // caught at each button.
            w->installEventFilter(this);
        }
    auto *toBar = new QAction(this);
    toBar->setObjectName(QStringLiteral("FocusToolBar"));
    toBar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F10));
    toBar->setShortcutContext(Qt::WindowShortcut);
    connect(toBar, &QAction::triggered, this, [this] {
        for (QAction *a : ToolBar1->actions()) {
            QWidget *w = ToolBar1->widgetForAction(a);
            // Hidden and disabled buttons are passed over, as is anything that takes no focus;
            // with none left, the focus stays where it was.
            if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        }
    });
    addAction(toBar);
}

void TMainForm::BuildBottomPanel()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setMaximumWidth(160);
    ProgressBar->setTextVisible(false);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setMinimumWidth(120);
    // Permanent widgets stand at the right end and stay visible while showMessage puts a passing
    // text on the left.
    StatusBar->addPermanentWidget(StatusPanel);
    StatusBar->addPermanentWidget(ProgressBar);
}

// ---- the link's host ----

void TMainForm::ShowPortButtons(const TPortButtons &Buttons)
{
    // Kept so that the open and close actions can restore their marks after a click. Setting the
    // marks below emits no triggered signal, so showing a state never opens or closes the port.
    FPortButtons = Buttons;
    ActionCOMOpen->setChecked(Buttons.OpenDown);
    ActionCOMOpen->setToolTip(Buttons.OpenHint);
    ActionCOMOpen->setStatusTip(Buttons.OpenHint);
    ActionCOMClose->setChecked(Buttons.CloseDown);
    ActionCOMClose->setToolTip(Buttons.CloseHint);
    ActionCOMClose->setStatusTip(Buttons.CloseHint);
    ActionCOMReset->setEnabled(Buttons.ResetEnabled);
    // An empty name stands for no selected port and clears every mark.
    if (Buttons.CheckedComItem.isEmpty())
        UncheckCOMMenuItems();
    else
        CheckCOMMenuItem(Buttons.CheckedComItem);
}

// Changes the mark only: setChecked does not emit triggered, so the link's variant has to be set
// separately. Every value other than 1 selects SelectPLK.
void TMainForm::SelectPrinterVersionAction(int Version)
{
    (Version == 1 ? SelectMKI : SelectPLK)->setChecked(true);
}

void TMainForm::ResetStatusDisplays()
{
    ProgressBar->setValue(0);
    StatusPanel->clear();
    StatusBar->clearMessage();
}

bool TMainForm::ShowHubProperties(QString &Standard, QString &Test)
{
    // Without a link the dialog is given protocol version 0.
    return console::ShowHubPropertiesDialog(Standard, Test, FLink ? FLink->GetProtocolVersion() : 0, this);
}

void TMainForm::ShowOperationsWindow()
{
    if (FOperations)
        FOperations->exec();
}

// Compares the whole port name with the item's text. Before the menu has first been opened it has
// no items, and a name that is not listed changes nothing. The items share an exclusive group, so
// the earlier mark goes by itself.
void TMainForm::CheckCOMMenuItem(const QString &PortName)
{
    for (QAction *item : COMMenu->actions())
        if (item->text() == PortName) {
            item->setChecked(true);
            return;
        }
}

void TMainForm::UncheckCOMMenuItems()
{
    for (QAction *item : COMMenu->actions())
        item->setChecked(false);
}

void TMainForm::RebuildCOMMenu()
{
    COMMenu->clear();
    // The group is a child of the menu but not one of its actions, so clear() leaves it behind.
    // Without this loop every opening would add one more.
    for (QActionGroup *group : COMMenu->findChildren<QActionGroup *>())
        delete group;
    auto *group = new QActionGroup(COMMenu);
    const QString current = FLink ? FLink->PrinterPortName : QString();
    for (const QString &name : console::GetSerialPortNames()) {
        // Platform names as they are ("/dev/ttyUSB0" here, "COM3" on Windows): the link opens the name.
        QAction *item = COMMenu->addAction(name);
        item->setCheckable(true);
        // With no link the current name is empty and no listed port is marked.
        item->setChecked(name == current);
        group->addAction(item);
        // The name is captured by value, since the item is deleted at the next rebuild.
        // DeviceAction also covers the case without a link, so FLink is not checked here.
        connect(item, &QAction::triggered, this,
                [this, name] { DeviceAction([this, name] { FLink->SelectPort(name, 0); }); });
    }
}

// ---- documents ----

int TMainForm::ChooseDocumentType(int Requested)
{
    // Types 1 to 3 pass unchanged; any other number, such as the 0 of the callers here, opens the
    // dialog.
    if (Requested >= 1 && Requested <= 3)
        return Requested;
    // Where no dialog was handed over, one is made on first need, owned by this window, and kept
    // for later calls.
    if (!FDocTypes)
        FDocTypes = new console::TDocTypesDlg(this);
    return FDocTypes->Execute();
}

// Makes an editor for the type and shows it as a child of the area. Returns null when the type
// gives no editor, for instance after a type dialog that ended without a usable choice, so callers
// check the result.
console::TDocumentEditor *TMainForm::NewDocument(int Type)
{
    console::TDocumentEditor *editor = console::CreateDocumentEditor(Type, MdiArea, FLink);
    if (!editor)
        return nullptr;
    QMdiSubWindow *window = editor->Window();
    // Closing a child also frees it, so pointers kept for later, as in FUnplaced and the window
    // menu, are QPointers. closeEvent relies on this too.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The editor's window may already have been added to the area by its creation; it must not be
    // added twice.
    if (!MdiArea->subWindowList().contains(window))
        MdiArea->addSubWindow(window);
    window->show();
    // Before the main window is shown the area has no size of its own yet (the editor made at start): the
    // child keeps its own size until the area has one, rather than shrink to its least width.
    if (MdiArea->isVisible())
        PlaceInsideArea(window);
    else
        FUnplaced.append(window);
    MdiArea->setActiveSubWindow(window);
    return editor;
}

// A new child lies wholly inside the area: moved back from the area's right and bottom edges, and no larger
// than the area where its controls allow. One taller than the area even so starts at the area's top, its
// title bar and buttons in sight.
void TMainForm::PlaceInsideArea(QMdiSubWindow *Window)
{
    const QSize view = MdiArea->viewport()->size();
    // The least size is the larger of what the contents ask for and what was set explicitly, taken
    // for width and height separately.
    const QSize least = Window->minimumSizeHint().expandedTo(Window->minimumSize());
    // Takes a window 900 wide in an area 700 wide: with a least width of 500 it becomes min(900,
    // max(700, 500)) = 700, with a least width of 800 it becomes 800 and reaches out of the area.
    // A window that fits keeps its size.
    const QSize size(std::min(Window->width(), std::max(view.width(), least.width())),
                     std::min(Window->height(), std::max(view.height(), least.height())));
    if (size != Window->size())
        Window->resize(size);
    // In an area 700 wide, a child 400 wide at x = 450 moves to min(450, 300) = 300. One 800 wide
    // gives min(450, -100), which the outer max raises to 0, so its left edge stays in sight.
    const QPoint at(std::max(0, std::min(Window->x(), view.width() - size.width())),
                    std::max(0, std::min(Window->y(), view.height() - size.height())));
    if (at != Window->pos())
        Window->move(at);
}

console::TDocumentEditor *TMainForm::ActiveEditor() const
{
    QMdiSubWindow *window = MdiArea->activeSubWindow();
    if (!window) {
        // The area forgets its active child while the main window is inactive; the last one shown counts.
        const QList<QMdiSubWindow *> list = MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        // In activation order the most recently active child comes last.
        window = list.isEmpty() ? nullptr : list.last();
    }
    return console::EditorOf(window);
}

void TMainForm::ActionFileNewExecute()
{
    // 0 lies outside the valid types, so this path always asks the user.
    DocumentType = ChooseDocumentType(0);
    NewDocument(DocumentType);
}

void TMainForm::ActionFileOpenExecute()
{
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    // Handles the waiting paint events, so that the closed dialog is off the screen before the
    // loading starts.
    QCoreApplication::processEvents();
    const QString file = OpenDialog->selectedFiles().value(0);
    if (file.isEmpty())
        return;
    // Remembered before loading, so closeEvent stores this folder even if the file turns out to be
    // unreadable.
    FLastOpenedFile = file;
    // Turned into a number counted from 1, as DocumentTypeForFile expects. A filter that is not in
    // the list gives -1 + 1 = 0, and the extension decides.
    const int filter = int(OpenDialog->nameFilters().indexOf(OpenDialog->selectedNameFilter())) + 1;
    const int byFile = DocumentTypeForFile(filter, file);
    DocumentType = byFile != 0 ? byFile : ChooseDocumentType(0);
    if (console::TDocumentEditor *editor = NewDocument(DocumentType)) {
        // The editor's window already exists at this point. If loading throws, the child stays
        // open, the warning below is skipped and the handler made by MakeAction shows the error.
        editor->LoadFromFile(file);
        if (const QString warning = DocumentTypeMismatchWarning(filter, file); !warning.isEmpty()) {
            console::TMessageRequest request;
            request.Kind = console::TMessageKind::Warning;
            request.Text = warning;
            console::MessageBoxes().Show(request);
        }
    }
}

void TMainForm::ActionFileSaveExecute(bool AskAlways)
{
    console::TDocumentEditor *editor = ActiveEditor();
    if (!editor)
        return;
    // An empty name means that no file was chosen, and nothing is written.
    const QString name = editor->ChooseFileName(AskAlways);
    if (!name.isEmpty())
        editor->SaveToFile(name);
}

void TMainForm::ActionFileSendExecute()
{
    console::TDocumentEditor *editor = ActiveEditor();
    if (!editor)
        return;
    // The status line says how the send ended: "sent", never "printed" (with no error mode the device
    // reports no refusal), or that it stopped, the error having been shown.
    bool started = false, sent = false;
    // The flags tell three endings apart. If DeviceAction refuses, started stays false and the
    // status line is left alone. If the sending throws, only sent stays false and the line says it
    // was broken off. Capturing by reference works because DeviceAction runs the function before
    // it returns.
    DeviceAction([editor, &started, &sent] {
        started = true;
        editor->SendToPrinter();
        sent = true;
    });
    if (started)
        StatusBar->showMessage(console::TranslateText(sent ? rstrDocumentSent : rstrDocumentNotSent), 15000);
}

void TMainForm::ActionDatabaseTestExecute()
{
    if (console::TDocumentEditor *editor = ActiveEditor())
        DeviceAction([editor] { editor->CheckDatabase(); });
}

// ---- device actions ----

void TMainForm::DeviceAction(const std::function<void()> &Action)
{
    // The guard is false while another operation runs, and the action is then dropped, not queued.
    // It is held until this method returns, so further device actions are also refused while the
    // error box below is open. Actions passed in may use FLink unchecked, since they are not
    // called without a link.
    console::TBusyGuard guard;
    if (!guard || !FLink)
        return;
    try {
        Action();
    } catch (const std::exception &e) {
        // A std::exception ends here, so callers can rely on their own lines after DeviceAction
        // being reached.
        ShowException(e);
    }
}

void TMainForm::ActionCancelExecute()
{
    DeviceAction([this] { FLink->SendTransactionCancel(-1, QByteArray()); });
}

void TMainForm::ActionCOMSelectExecute()
{
    // exec() below returns only when the menu is closed, so the button is held down by hand for
    // that time and then released.
    SelectPortTB->setDown(true);
    // The list is made anew at each opening, so ports that were added or removed since the last
    // time are taken into account.
    RebuildCOMMenu();
    const QPoint at = SelectPortTB->mapToGlobal(QPoint(0, SelectPortTB->height() + 4));
    COMMenu->exec(at);
    SelectPortTB->setDown(false);
}

void TMainForm::ActionDailyReportWithoutConfirmationExecute()
{
    // Reads the clock through the link and sends its date with the report; the date is what sets
    // this report apart from the one with confirmation. If the reading throws, no report is sent.
    DeviceAction([this] {
        QString clock;
        qint64 elapsed = 0;
        FLink->ReadDateTime(clock, elapsed);
        const TDailyReportDate date = DailyReportDate(clock);
        FLink->SendDailyReport(date.Year, date.Month, date.Day);
    });
}

void TMainForm::ActionDailyReportWithConfirmationExecute()
{
    // Sends the same report with the three date parts empty.
    DeviceAction([this] { FLink->SendDailyReport({}, {}, {}); });
}

void TMainForm::ActionResetCashExecute()
{
    // Pays out exactly the amount just read, which brings the cash to zero. Both steps share one
    // DeviceAction, so no other guarded operation can come between them, and a failed reading
    // sends no payout.
    DeviceAction([this] {
        QString cash;
        FLink->ReadCashInHand(cash);
        FLink->SendCashOut(cash.toLatin1(), {}, {});
    });
}

void TMainForm::ActionOpenDrawerExecute()
{
    DeviceAction([this] { FLink->OpenDrawer(); });
}

void TMainForm::SetProtocolInPrinter(int Value)
{
    DeviceAction([this, Value] {
        const QByteArray value = QByteArray::number(Value);
        // Values 0 and 1 go out in two forms, first as an XML packet and then as the short text
        // below; value 2 goes only as the short text. If the first Send throws, the second is not
        // reached.
        if (Value == 0 || Value == 1)
            FLink->Send("<pakiet><konfiguracja akcja=\"ustaw\"><ustaw identyfikator=\"5\">" + value +
                            "</ustaw></konfiguracja></pakiet>",
                        0, 0);
        // For value 2 the text is "1^c5", a carriage return, "2" and another carriage return.
        FLink->Send("1^c5\r" + value + "\r", 3, 0);
    });
}

void TMainForm::FormDblClick()
{
    QString config;
    console::EditConfigString(config, true);
}

// ---- the beep gesture ----

void TMainForm::ToolBarMouseDown(const QPoint &Position, Qt::KeyboardModifiers Modifiers)
{
    // The gesture counts only presses with both Shift and Ctrl held; a press with just one of them
    // is ignored.
    if (!(Modifiers & Qt::ShiftModifier) || !(Modifiers & Qt::ControlModifier))
        return;
    // The press also has to lie to the right of the context-help button. The position is in bar
    // coordinates, the same as the button's geometry.
    if (Position.x() <= HelpOnTB->geometry().right())
        return;
    // Press() decides when the gesture is complete. The first beep then follows after the timer's
    // 2000 ms.
    if (BeepGesture.Press())
        BeepTimer->start();
}

void TMainForm::BeepTimerTimer()
{
    // The timer would fire again every two seconds; stopping it makes this a single run of three
    // beeps.
    BeepTimer->stop();
    BeepTick(3);
}

// Gives one beep and plans the next: calls with 3, 2 and 1 follow each other at intervals of
// BeepIntervalMs, and the last one ends the gesture. A beep that fails or is left out still
// counts, so the series always comes to its end.
void TMainForm::BeepTick(int Left)
{
    {
        // A beep that finds another operation running is left out silently.
        console::TBusyGuard guard(console::TBusyGuard::Automatic);
        if (guard && FLink) {
            try {
                FLink->Beep();
            } catch (const std::exception &e) {
                ShowException(e);
            }
        }
    }
    // The guard has been released by the closing brace above, so other operations can run between
    // two beeps. With this window as the context object, a planned beep is dropped if the window
    // is destroyed first.
    if (Left > 1)
        QTimer::singleShot(BeepIntervalMs, this, [this, Left] { BeepTick(Left - 1); });
    else
        BeepGesture.Finished();
}

// ---- windows ----

void TMainForm::TileWindows(bool Horizontal)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : MdiArea->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    if (windows.isEmpty())
        return;
    // The viewport is measured instead of the whole area, so space taken by scroll bars is not
    // handed out.
    const QRect area = MdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows[i];
        // A maximized child has to return to its normal state before it can take the geometry set
        // below.
        if (w->isMaximized())
            w->showNormal();
        // Horizontally: one above the other, each the whole width.
        const QRect r = Horizontal ? QRect(0, area.height() * i / n, area.width(), area.height() / n)
                                   : QRect(area.width() * i / n, 0, area.width() / n, area.height());
        // Three windows in an area 500 high start at 0, 166 and 333, each 166 high. Multiplying
        // before dividing keeps the rounding from adding up from one window to the next.
        w->setGeometry(r);
    }
}

// Lines the minimized children up in one row along the bottom edge, from left to right in the
// order of the area's list. Each keeps its size, and the row does not wrap when it gets wider than
// the area.
void TMainForm::ArrangeIcons()
{
    const QRect area = MdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *w : MdiArea->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        w->move(x, area.height() - size.height());
        x += size.width();
    }
}

// Only an override cursor of the context-help shape is taken away; another one, such as a wait
// cursor, belongs to whoever set it and stays.
void TMainForm::ApplicationStateChanged(Qt::ApplicationState State)
{
    // Context-help mode ends when the program loses the focus: the normal cursor comes back.
    if (State != Qt::ApplicationActive && QApplication::overrideCursor() &&
        QApplication::overrideCursor()->shape() == Qt::WhatsThisCursor)
        QApplication::restoreOverrideCursor();
}

// Serves three kinds of watched object: the area's viewport, the tool bar and the widgets on the
// bar. Returning true keeps the event from its target; whatever is not fully handled here goes on
// to the base class.
bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == MdiArea->viewport() && Event->type() == QEvent::Resize && MdiArea->isVisible() &&
        !FUnplaced.isEmpty()) {
        // The list is emptied before the children are placed. Moving or resizing one can make
        // scroll bars come or go, which resizes the viewport and enters this filter again; the
        // second pass then finds nothing to do. Children closed in the meantime are null and are
        // skipped.
        const QList<QPointer<QMdiSubWindow>> unplaced = std::exchange(FUnplaced, {});
        for (const QPointer<QMdiSubWindow> &window : unplaced)
            if (window)
                PlaceInsideArea(window);
    }
    if (Watched == MdiArea->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        FormDblClick();
        return true;
    }
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape &&
        Watched->isWidgetType() && static_cast<QWidget *>(Watched)->parentWidget() == ToolBar1) {
        // With no child open the area itself takes the focus, so Esc leaves the tool bar in either
        // case.
        if (QMdiSubWindow *child = MdiArea->activeSubWindow())
            child->setFocus(Qt::OtherFocusReason);
        else
            MdiArea->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Presses on the bar's free area, and those a disabled button passes on, arrive here in bar coordinates.
    if (Watched == ToolBar1 && Event->type() == QEvent::MouseButtonPress) {
        // The press is only looked at and then passed on, so the bar still handles it as usual.
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        ToolBarMouseDown(mouse->position().toPoint(), mouse->modifiers());
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // The folder of the last file opened becomes the open dialog's next start; a run that opened none keeps
    // the stored folder.
    if (!FLastOpenedFile.isEmpty() && FSettings)
        FSettings->WriteString(Configuration, CurrDirKey, QFileInfo(FLastOpenedFile).absolutePath());
    // Each child gets its own close event and may refuse it, for instance after a question to the
    // user.
    MdiArea->closeAllSubWindows();
    // Children that agreed have left the list, because they are deleted on closing. One that is
    // still there has refused, so the main window stays open too. The folder written above remains
    // stored either way.
    if (!MdiArea->subWindowList().isEmpty()) {
        Event->ignore();
        return;
    }
    QMainWindow::closeEvent(Event);
}
