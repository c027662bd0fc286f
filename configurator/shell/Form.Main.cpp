/*
 * Builds the program's one window and routes pages, pop-ups, keyboard and device events through
 * it. The constructor creates the widgets in dependency order and ends in FormCreate, which
 * applies theme, window state and folders. A page change goes through MainTabControlChange, which
 * resets the caption and status rows and, with a live link, starts a read. Pop-ups share one fog,
 * and an event filter moves the focus into them and back. The free functions at the end reach the
 * window through the global MainForm and do nothing without it, so the factory and page builder
 * must be installed before construction.
 */
#include "Form.Main.h"

#include "Common.IniFile.h"
#include "Common.h"
#include "FiscalPrinter.DataReader.h"
#include "Form.Main.Application.h"
#include "Form.Main.Busy.h"
#include "Frame.Main.h"
#include "Frame.MoreDeviceInfo.h"
#include "Frame.RS232Params.h"
#include "Frame.Settings.h"
#include "Frame.TCPIPParams.h"
#include "QLM.Controls.Frames.h"
#include "SVGImages.SVGTexts.h"
#include "Splash.h"
#include "Translation.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>
#include <cmath>

// These texts are plain variables, mostly read at the moment of use. The page names and the status
// bar's name are copied while the window is built, and the about labels in AfterTranslation, so a
// later change of those texts shows only when that code runs again.
QString rstrAlreadyRunning = QStringLiteral("Program Halvor2 można uruchomić tylko raz.");
QString rstrCurrentFiscalPrinterState = QStringLiteral("Aktualny status drukarki:");
QString rstrNotConnected = QStringLiteral("ROZŁĄCZONA");
QString rstrReconnectDevice =
    QStringLiteral("Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie.");
QString rstrReallyQuit = QStringLiteral("Czy rzeczywiście chcesz zamknąć program?");
QString rstrParametersNotSavedYet =
    QStringLiteral("Parametry pracy drukarki nie zostały zapisane do pliku i zostaną utracone.");
QString rstrCreatorDataNotSavedYet =
    QStringLiteral("Dane kreatora fiskalizacji nie zostały zapisane do pliku i zostaną utracone.");
// The "%s" in this and the next two texts is the place Formatted puts the value. A text that lost
// it would still be shown, but without its value.
QString rstrVersionLabelText = QStringLiteral("Wersja: %s");
QString rstrReleaseDateLabelText = QStringLiteral("Z dnia: %s");
QString rstrCRC32LabelText = QStringLiteral("Suma kontrolna: %s");
QString rstrActive = QStringLiteral("AKTYWNY");
QString rstrInactive = QStringLiteral("NIEAKTYWNY");
QString rstrUnknownException = QStringLiteral("Wystąpił nieznany błąd programu.");
QString rstrPagesName = QStringLiteral("Strony programu");
QString rstrBottomBarName = QStringLiteral("Pasek stanu");
// The order must follow the MakePage calls in the constructor, because a page takes its name by
// its index in the stack. TabItemAdvancedSettings is created third, so it takes index 2, "Opcje
// zaawansowane". A tenth page needs a tenth entry, or MakePage reads past the end of the array.
QString rstrPageNames[9] = {
    QStringLiteral("Strona główna"),        QStringLiteral("Ustawienia"),
    QStringLiteral("Opcje zaawansowane"),   QStringLiteral("Tryb kreatora fiskalizacji"),
    QStringLiteral("Kategoria urządzenia"), QStringLiteral("Kategoria urządzenia offline"),
    QStringLiteral("Kreator fiskalizacji"), QStringLiteral("Kreator fiskalizacji offline"),
    QStringLiteral("Szczegóły urządzenia"),
};

// Set first thing in the constructor and cleared in the destructor. The free routines at the end
// of the file test it, so a call before or after the window's life has no effect instead of
// crashing.
TMainForm *MainForm = nullptr;

namespace {

// The factory lives in a function-local static, which is created on the first call. It can
// therefore be installed from another file's static initialiser, whatever order those run in.
TCreatorHookFactory &InstalledCreatorHookFactory()
{
    static TCreatorHookFactory factory;
    return factory;
}

} // namespace

// FormCreate asks for the factory once, so it has to be installed before the window is
// constructed. Installing one later leaves an existing window without its creator hook.
void SetCreatorHookFactory(TCreatorHookFactory Factory)
{
    InstalledCreatorHookFactory() = std::move(Factory);
}

// Returns an empty function when nothing was installed; FormCreate tests for that before calling
// it.
const TCreatorHookFactory &CreatorHookFactory()
{
    return InstalledCreatorHookFactory();
}

namespace {

constexpr int DesignWidth = 1024;
constexpr int DesignHeight = 768;
constexpr int CaptionHeight = DEFAULT_QLM_CAPTION_HEIGHT;
constexpr int BottomBarHeight = 70;
// Two rows fit the 70-pixel bar: the upper starts at 8 and ends at 32, the lower starts at 70 - 8
// - 24 = 38, which leaves 6 pixels between them. A change to either height has to keep that gap
// positive.
constexpr int StatusRowHeight = 24;
// The widest the status panel gets; resizeEvent narrows it down to 300 on small windows.
constexpr int StatusPanelWidth = 420;

const QString ProgramDescription = QStringLiteral("Aplikacja serwisowa drukarek fiskalnych");
const QString CopyrightLine = QStringLiteral("© 2026 Halvor. Wszelkie prawa zastrzeżone.");
const QString LicenseText =
    QStringLiteral("Program jest przeznaczony dla serwisantów drukarek i kas fiskalnych.\n"
                   "Wolno go używać do konfiguracji, przeglądów i fiskalizacji urządzeń\n"
                   "w ramach działalności serwisowej. Program dostarczany jest bez\n"
                   "gwarancji; autor nie odpowiada za skutki błędnie wprowadzonych\n"
                   "danych. Dane odczytane z urządzeń pozostają własnością ich\n"
                   "użytkowników i nie są nigdzie przesyłane bez wiedzy serwisanta.");

// Works on a copy because QString::replace changes the string in place. "Wersja: %s" with "1.2"
// gives "Wersja: 1.2"; if the pattern held several "%s", each would take the same value.
QString Formatted(const QString &pattern, const QString &value)
{
    return QString(pattern).replace(QStringLiteral("%s"), value);
}

TQLMLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, int fontSize, bool bold,
                     TQLMColorType colorType)
{
    auto *label = new TQLMLabel(parent);
    label->setObjectName(name);
    label->SetColorType(colorType);
    label->setFont(QLMFont(fontSize, bold));
    label->SetText(text);
    return label;
}

// Fixes the size but not the position: the callers, resizeEvent and PlaceCaptionButtons only move
// the button afterwards. As with MakeLabel, the parent widget owns the result and deletes it.
TQLMButton *MakeButton(QWidget *parent, const QString &name, const QString &text, int width)
{
    auto *button = new TQLMButton(parent);
    button->setObjectName(name);
    button->SetText(text);
    button->resize(width, DEFAULT_QLM_BUTTON_HEIGHT);
    return button;
}

QWidget *MakePage(QStackedWidget *tabs, const QString &name)
{
    auto *page = new TQLMBackground(tabs);
    page->setObjectName(name);
    // A named pane for screen readers.
    page->setAccessibleName(rstrPageNames[tabs->count()]);
    // Adding must follow the naming above. count() is then still the index this page is about to
    // get; with the page added first, each would take the name of its successor and the last one
    // would read entry 9 of a nine-entry array.
    tabs->addWidget(page);
    return page;
}

// Whether Tab may stop at a widget: it takes the focus by Tab, is shown and enabled, and no panel above it
// is fogged as disabled.
bool TakesTabFocus(const QWidget *widget, const QWidget *window)
{
    // Qt::TabFocus is one bit of the policy, so StrongFocus and WheelFocus pass while ClickFocus
    // and NoFocus do not. isVisible() is also false for controls on a page of the stack that is
    // not current, which keeps them out of the cycle.
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled())
        return false;
    // The walk starts at the widget itself and stops below the window. A panel's Enabled() is
    // asked separately because the isEnabled() test above is not relied on to reflect it.
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget())
        if (auto *panel = qobject_cast<const TQLMPanel *>(w); panel && !panel->Enabled())
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Creation

TMainForm::TMainForm(QWidget *parent)
    : QWidget(parent), FDeviceInfo(FConfigString), FParameters(TFiscalPrinterParams::CreateAll())
{
    // The pages built below already reach the window through MainForm.
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("HALVOR 2"));
    // A window (a frame on AT-SPI) named by its caption.
    SetAccessibleRole(this, QAccessible::Window);
    setWindowFlag(Qt::FramelessWindowHint);
    // The window is still hidden, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent uses Layout, the bars and the pop-ups, none of which exist at
    // this point.
    resize(DesignWidth, DesignHeight);
    SetApplicationMainForm(this);

    // The bars, the page stack, the fog and the about box are all children of this one widget.
    // raise() orders only siblings, so the fog can cover the pages and a pop-up can be lifted
    // above the fog only while they share a parent.
    Layout = new QWidget(this);
    Layout->setObjectName(QStringLiteral("Layout"));

    MainTabControl = new QStackedWidget(Layout);
    MainTabControl->setObjectName(QStringLiteral("MainTabControl"));
    MainTabControl->setAccessibleName(rstrPagesName);
    TabItemMain = MakePage(MainTabControl, QStringLiteral("TabItemMain"));
    TabItemSettings = MakePage(MainTabControl, QStringLiteral("TabItemSettings"));
    TabItemAdvancedSettings = MakePage(MainTabControl, QStringLiteral("TabItemAdvancedSettings"));
    TabItemCreatorMode = MakePage(MainTabControl, QStringLiteral("TabItemCreatorMode"));
    TabItemDeviceCategory = MakePage(MainTabControl, QStringLiteral("TabItemDeviceCategory"));
    TabItemOfflineDeviceCategory = MakePage(MainTabControl, QStringLiteral("TabItemOfflineDeviceCategory"));
    TabItemCreator = MakePage(MainTabControl, QStringLiteral("TabItemCreator"));
    TabItemOfflineCreator = MakePage(MainTabControl, QStringLiteral("TabItemOfflineCreator"));
    TabItemMoreInfo = MakePage(MainTabControl, QStringLiteral("TabItemMoreInfo"));

    BuildBottomBar();

    CaptionBar = new TQLMCaptionBar(Layout);
    CaptionBar->setObjectName(QStringLiteral("CaptionBar"));
    CaptionBar->SetApplicationName(QStringLiteral("HALVOR 2"));
    CaptionBar->SetDescription(ProgramDescription);
    QLMButtonAbout = MakeButton(CaptionBar, QStringLiteral("QLMButtonAbout"), QStringLiteral("?"), 30);
    QLMButtonAbout->setAccessibleName(QStringLiteral("O programie"));
    QLMButtonApplicationSettings = MakeButton(CaptionBar, QStringLiteral("QLMButtonApplicationSettings"),
                                              QStringLiteral("    USTAWIENIA"), 140);
    // The two buttons are placed relative to the minimise button, so they have to be placed again
    // each time the caption bar reports a new size.
    CaptionBar->SetOnResized([this](QObject *) { PlaceCaptionButtons(); });
    // Reading order in the caption bar: left to right.
    QWidget::setTabOrder(QLMButtonApplicationSettings, QLMButtonAbout);
    // setTabOrder puts its second widget right after its first, so the pairs must overlap and come
    // in this order: settings, about, minimise, restore, close. Swapping the calls would break up
    // the chain.
    QWidget::setTabOrder(QLMButtonAbout, CaptionBar->SysButtonMinimize());
    QWidget::setTabOrder(CaptionBar->SysButtonMinimize(), CaptionBar->SysButtonRestore());
    QWidget::setTabOrder(CaptionBar->SysButtonRestore(), CaptionBar->SysButtonClose());

    // One fog serves the about box and the dialog panel, which gets it in its constructor. Whoever
    // hides it must check that the other pop-up is not still open, as QLMButtonCloseAboutClick
    // does.
    PopupsBackgroundFog = new TRectangle(Layout);
    PopupsBackgroundFog->setObjectName(QStringLiteral("PopupsBackgroundFog"));
    PopupsBackgroundFog->SetFill({TBrushKind::Solid, QLMNavy});
    PopupsBackgroundFog->SetStroke({TBrushKind::None, QLMNavy});
    PopupsBackgroundFog->SetOpacity(0.75);
    PopupsBackgroundFog->hide();

    // Has to run before the event filters are installed below and before the first
    // MainTabControlChange, since both use the about panel.
    BuildAbout();

    // The settings page (its language and update choices from the settings).
    SettingsFrame = new TSettingsFrame(TabItemSettings);
    (new QVBoxLayout(TabItemSettings))->addWidget(SettingsFrame);
    TabItemSettings->layout()->setContentsMargins(0, 0, 0, 0);
    SettingsFrame->ShowApplicationSettings();

    // The dialog panel exists before any page, so a page can report a failure while the window is built.
    QLMPanelDialog = new TDialogPanel(Layout, PopupsBackgroundFog);
    // The pop-ups keep the focus while shown and give it back when they close.
    for (QWidget *popup : {static_cast<QWidget *>(QLMPanelAbout), static_cast<QWidget *>(QLMPanelLicense),
                           static_cast<QWidget *>(QLMPanelDialog)})
        popup->installEventFilter(this);

    // The main page: the link's settings and the device's data; the window lends the link it configures.
    // The page is laid out for its design size; a smaller window scrolls it instead of cutting it off.
    auto *mainPageScroll = new QScrollArea(TabItemMain);
    mainPageScroll->setObjectName(QStringLiteral("MainPageScroll"));
    mainPageScroll->setFrameShape(QFrame::NoFrame);
    // Tab moves through the page's controls, and the area scrolls to the one that takes the focus.
    mainPageScroll->setFocusPolicy(Qt::NoFocus);
    // Together with the minimum size set below, this lets the page grow with a large window but
    // not shrink under its design size; in a smaller viewport scroll bars appear instead.
    mainPageScroll->setWidgetResizable(true);
    mainPageScroll->viewport()->setAutoFillBackground(false);
    MainFrame = new TMainFrame(mainPageScroll);
    MainFrame->setMinimumSize(MAIN_PAGE_DESIGN_WIDTH, MAIN_PAGE_DESIGN_HEIGHT);
    // QScrollArea::setWidget switches on the widget's autoFillBackground, so it can be switched
    // off only after this call. In the other order the frame would paint over the themed panel.
    mainPageScroll->setWidget(MainFrame);
    // The page shows the themed panel behind it, as it did before it could scroll.
    MainFrame->setAutoFillBackground(false);
    auto *mainPageLayout = new QVBoxLayout(TabItemMain);
    mainPageLayout->setContentsMargins(0, 0, 0, 0);
    mainPageLayout->addWidget(mainPageScroll);
    // From here on GetConfigString answers from the main frame. This call hands the frame's
    // current text to the window's own device record, which was constructed with the window's
    // initial one.
    SetConfigString(MainFrame->GetConfigString());
    // The enabled state of this button is what the whole window takes for "connected". That is why
    // OnApplicationException disables it when the link is lost: the next page change then shows
    // the printer as disconnected and starts no read.
    SetIsConnected([this] { return MainFrame->QLMButtonConnect->isEnabled(); });
    SetOnRefreshData([this] { MainFrame->RefreshData(); });
    SetOnReadStatus([this] { MainFrame->ReadSUBStatus(nullptr, false, true); });
    MainFrame->SetOnUpdateStatus(
        [this](QObject *sender, const TBottomBarData &data) { UpdateStatus(sender, data); });
    // The advanced-options page comes after the main page: it follows the page's "EDYTUJ" and link rows.
    if (AdvancedSettingsPageBuilder())
        AdvancedSettingsPageBuilder()(*this, TabItemAdvancedSettings);
    // The cast relies on MakePage having created a TQLMBackground. The handler is set before
    // FormCreate applies the theme, so it is in place for the first change; it restyles the scroll
    // bars along with the page.
    static_cast<TQLMPanel *>(TabItemMain)->SetOnThemeChange([this, mainPageScroll](QObject *sender) {
        const TQLMColorTheme theme = static_cast<TQLMPanel *>(TabItemMain)->Theme();
        mainPageScroll->setStyleSheet(
            QStringLiteral("QScrollArea { background: transparent; } QAbstractScrollArea::corner { "
                           "background: transparent; }") +
            QLMScrollBarStyleSheet(theme));
        MainFrame->BackgroundThemeChange(sender);
    });

    // The device details page, opened by the main page's "PARAMETRY PRACY".
    MoreDeviceInfoFrame = new TMoreDeviceInfoFrame(TabItemMoreInfo);
    auto *moreInfoLayout = new QVBoxLayout(TabItemMoreInfo);
    moreInfoLayout->setContentsMargins(0, 0, 0, 0);
    moreInfoLayout->addWidget(MoreDeviceInfoFrame);
    MainFrame->SetOnMoreInfo([this] { ShowMoreDeviceInfo(); });

    // A single shot that FormCreate starts when the settings ask for it. A timer fires only from
    // the event loop, so the update check cannot run in the middle of construction.
    CheckUpdatesTimer = new QTimer(this);
    CheckUpdatesTimer->setObjectName(QStringLiteral("CheckUpdatesTimer"));
    CheckUpdatesTimer->setInterval(100);
    CheckUpdatesTimer->setSingleShot(true);
    connect(CheckUpdatesTimer, &QTimer::timeout, this, [this] { OnCheckUpdates(); });

    connect(MainTabControl, &QStackedWidget::currentChanged, this, [this] { MainTabControlChange(); });
    connect(QLMButtonAbout, &QAbstractButton::clicked, this, [this] { QLMButtonAboutClick(); });
    connect(QLMButtonApplicationSettings, &QAbstractButton::clicked, this,
            [this] { QLMButtonApplicationSettingsClick(); });
    connect(QLMButtonAdvancedSettings, &QAbstractButton::clicked, this,
            [this] { QLMButtonAdvancedSettingsClick(); });
    connect(QLMButtonOpenFiscalizationCreator, &QAbstractButton::clicked, this,
            [this] { QLMButtonOpenFiscalizationCreatorClick(); });

    // ReadParameters and GetLineLength take the link through the window.
    SetLinkProvider(this);
    // The progress bar's own event processing is a nested dispatch like the dialog panel's.
    TQLMProgressBar::SetProcessEventsHook(&TBusyGuard::ProcessEvents);

    TBusyGuard::SetOnRefused([this] {
        // Never over a running progress display or an open question: there the refusal is only a beep.
        if (QLMPanelDialog->isVisible())
            QApplication::beep();
        else
            ShowInfo(rstrOperationInProgress, QString(), false);
    });

    // Comes last because it uses nearly everything built above: the about labels, the caption
    // buttons, the main and details frames, the dialog panel and the timer.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The hook was made with a reference to this window, so it goes first, while the members and
    // child widgets it may use are still alive. Qt deletes the child widgets only later, in the
    // QWidget destructor.
    FCreatorHook.reset();
    // The handlers for refused operations and for exceptions capture this and are stored outside
    // the window, so they must be cleared or a later call would reach a destroyed object.
    TBusyGuard::SetOnRefused(nullptr);
    TQLMProgressBar::SetProcessEventsHook(nullptr);
    // Withdraws the provider only if it is still this window; if another one has been set
    // meanwhile, it stays. The main-form pointers below follow the same rule.
    if (GetLinkProvider() == this)
        SetLinkProvider(nullptr);
    SetApplicationExceptionHandler(nullptr);
    if (ApplicationMainForm() == this)
        SetApplicationMainForm(nullptr);
    if (MainForm == this)
        MainForm = nullptr;
}

// Creates the four panels of the bar without placing them; their geometry comes from resizeEvent.
// The click handlers of the two buttons are connected later in the constructor.
void TMainForm::BuildBottomBar()
{
    BottomBar = new TQLMBottomBar(Layout);
    BottomBar->setObjectName(QStringLiteral("BottomBar"));
    BottomBar->setAccessibleName(rstrBottomBarName);
    SetAccessibleRole(BottomBar, QAccessible::StatusBar);

    BottomBarAdvancedSettingsPanel = new TQLMPanel(BottomBar);
    BottomBarAdvancedSettingsPanel->setObjectName(QStringLiteral("BottomBarAdvancedSettingsPanel"));
    BottomBarAdvancedSettingsPanel->SetColorType(QLMBottomBarColors);
    QLMButtonAdvancedSettings =
        MakeButton(BottomBarAdvancedSettingsPanel, QStringLiteral("QLMButtonAdvancedSettings"),
                   QStringLiteral("    OPCJE ZAAWANSOWANE"), 210);

    BottomBarDevicePanel = new TQLMPanel(BottomBar);
    BottomBarDevicePanel->setObjectName(QStringLiteral("BottomBarDevicePanel"));
    BottomBarDevicePanel->SetColorType(QLMBottomBarColors);
    LabelDeviceName = MakeLabel(BottomBarDevicePanel, QStringLiteral("LabelDeviceName"), QString(), 16, true,
                                QLMWhiteOrWhite);
    LabelDeviceName->setAlignment(Qt::AlignCenter);

    BottomBarCreatorPanel = new TQLMPanel(BottomBar);
    BottomBarCreatorPanel->setObjectName(QStringLiteral("BottomBarCreatorPanel"));
    BottomBarCreatorPanel->SetColorType(QLMBottomBarColors);
    QLMButtonOpenFiscalizationCreator =
        MakeButton(BottomBarCreatorPanel, QStringLiteral("QLMButtonOpenFiscalizationCreator"),
                   QStringLiteral("    KREATOR FISKALIZACJI"), 210);

    BottomBarStatusPanelBackground = new TQLMPanel(BottomBar);
    BottomBarStatusPanelBackground->setObjectName(QStringLiteral("BottomBarStatusPanelBackground"));
    BottomBarStatusPanelBackground->SetColorType(QLMBottomBarColors);

    // Builds one status row and stores its parts through the reference parameters, so both rows
    // stay alike. The value label is a child of the rounded frame and is later stretched to fill
    // it, which keeps the text centred however wide the frame gets.
    auto makeRow = [this](const QString &prefix, QWidget *&row, TQLMLabel *&label, TQLMRoundRectPanel *&frame,
                          TQLMLabel *&value, const QString &labelName, const QString &frameName,
                          const QString &valueName) {
        row = new QWidget(BottomBarStatusPanelBackground);
        row->setObjectName(prefix);
        label = MakeLabel(row, labelName, QString(), 12, false, QLMWhiteOrWhite);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        frame = new TQLMRoundRectPanel(row);
        frame->setObjectName(frameName);
        // The frame stays white in both themes, so it is taken out of theme changes and both
        // entries of its colour pairs are the same.
        frame->SetCanChangeTheme(false);
        frame->SetFillColor({QLMWhite, QLMWhite});
        frame->SetStrokeColor({QLMWhite, QLMWhite});
        value = MakeLabel(frame, valueName, QString(), 12, true, QLMRedOrRed);
        value->setAlignment(Qt::AlignCenter);
    };
    makeRow(QStringLiteral("BottomBarTopStatusPanel"), BottomBarTopStatusPanel, LabelTopStatus,
            RoundRectStatus, TopStatus, QStringLiteral("LabelTopStatus"), QStringLiteral("RoundRectStatus"),
            QStringLiteral("TopStatus"));
    makeRow(QStringLiteral("BottomBarBottomStatusPanel"), BottomBarBottomStatusPanel, LabelBottomStatus,
            RoundRectBottomStatus, BottomStatus, QStringLiteral("LabelBottomStatus"),
            QStringLiteral("RoundRectBottomStatus"), QStringLiteral("BottomStatus"));
    // Replaces the red makeRow gave it. Only the upper value carries a ready or not-ready meaning,
    // and UpdateStatus recolours only that one.
    BottomStatus->SetColorType(QLMBlackOrBlack);
    BottomBarBottomStatusPanel->hide();
}

void TMainForm::BuildAbout()
{
    QLMPanelAbout = new TQLMPanel(Layout);
    QLMPanelAbout->setObjectName(QStringLiteral("QLMPanelAbout"));
    QLMPanelAbout->SetColorType(QLMBackgroundColors);
    // An outline keeps the box apart from the fog in the dark theme, where both are navy (as the dialog's).
    QLMPanelAbout->SetStrokeColor({QLMGrayBlue, QLMGray});
    QLMPanelAbout->SetCornerRadius({5, 5});
    QLMPanelAbout->resize(520, 340);
    QLMPanelAbout->setAccessibleName(QStringLiteral("O programie"));
    SetAccessibleRole(QLMPanelAbout, QAccessible::Dialog);

    int y = 24;
    // Places a line at y and moves y on by the font size plus 16, 4 pixels more than the label's
    // height. The caption of size 20 sits at 24 and the next line at 60; after the description of
    // size 15 and the extra 8, VersionLabel lands at 99. A line added in between shifts all those
    // below it, down to the licence link, but not the OK button, which is placed from the bottom.
    auto addLine = [&](const QString &name, const QString &text, int size, bool bold) {
        TQLMLabel *label = MakeLabel(QLMPanelAbout, name, text, size, bold, QLMWhiteOrBlack);
        label->setGeometry(30, y, 460, size + 12);
        y += size + 16;
        return label;
    };
    addLine(QStringLiteral("AboutCaption"), QStringLiteral("O programie"), 20, true);
    addLine(QStringLiteral("AboutDescription"), ProgramDescription, 15, false);
    y += 8;
    VersionLabel = addLine(QStringLiteral("VersionLabel"), QString(), 13, false);
    ReleaseDateLabel = addLine(QStringLiteral("ReleaseDateLabel"), QString(), 13, false);
    CRC32Label = addLine(QStringLiteral("CRC32Label"), QString(), 13, false);
    OS = addLine(QStringLiteral("OS"), QString(), 13, false);
    y += 8;
    addLine(QStringLiteral("AboutCopyright"), CopyrightLine, 12, false);
    ShowLicenseLabel = new TQLMLinkLabel(QLMPanelAbout);
    ShowLicenseLabel->setObjectName(QStringLiteral("ShowLicenseLabel"));
    ShowLicenseLabel->SetColorType(QLMOrangeOrOrange);
    ShowLicenseLabel->setFont(QLMFont(13, true));
    ShowLicenseLabel->SetText(QStringLiteral("Warunki użytkowania"));
    // The link starts QLM_LINK_TEXT_INSET further left than the labels so that its text, which is
    // inset within the control, lines up with theirs at 30.
    ShowLicenseLabel->setGeometry(30 - QLM_LINK_TEXT_INSET, y, 460, 13 + 12);
    ShowLicenseLabel->SetOnClick([this](QObject *) { ShowLicenseLabelClick(); });

    QLMButtonCloseAbout = MakeButton(QLMPanelAbout, QStringLiteral("QLMButtonCloseAbout"),
                                     QStringLiteral("OK"), DEFAULT_QLM_BUTTON_WIDTH);
    QLMButtonCloseAbout->move(QLMPanelAbout->width() - 30 - DEFAULT_QLM_BUTTON_WIDTH,
                              QLMPanelAbout->height() - 24 - DEFAULT_QLM_BUTTON_HEIGHT);
    connect(QLMButtonCloseAbout, &QAbstractButton::clicked, this, [this] { QLMButtonCloseAboutClick(); });

    // The licence sheet is a child of the about box and exactly covers it. It therefore moves and
    // disappears with the box, and resizeEvent needs to centre the box alone. Its geometry is in
    // the box's own coordinates, hence rect().
    QLMPanelLicense = new TQLMPanel(QLMPanelAbout);
    QLMPanelLicense->setObjectName(QStringLiteral("QLMPanelLicense"));
    QLMPanelLicense->SetColorType(QLMBackgroundColors);
    QLMPanelLicense->SetStrokeColor({QLMGrayBlue, QLMGray});
    QLMPanelLicense->SetCornerRadius({5, 5});
    QLMPanelLicense->setGeometry(QLMPanelAbout->rect());
    QLMPanelLicense->setAccessibleName(QStringLiteral("Warunki użytkowania"));
    SetAccessibleRole(QLMPanelLicense, QAccessible::Dialog);
    TQLMLabel *title = MakeLabel(QLMPanelLicense, QStringLiteral("LicenseTitle"), ProgramDescription, 16,
                                 true, QLMWhiteOrBlack);
    title->setGeometry(30, 24, 460, 28);
    TQLMLabel *text =
        MakeLabel(QLMPanelLicense, QStringLiteral("LicenseText"), LicenseText, 12, false, QLMWhiteOrBlack);
    text->setGeometry(30, 64, 460, 200);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HideLicenseLabel = new TQLMLinkLabel(QLMPanelLicense);
    HideLicenseLabel->setObjectName(QStringLiteral("HideLicenseLabel"));
    HideLicenseLabel->SetColorType(QLMOrangeOrOrange);
    HideLicenseLabel->setFont(QLMFont(13, true));
    HideLicenseLabel->SetText(QStringLiteral("Powrót"));
    HideLicenseLabel->setGeometry(30 - QLM_LINK_TEXT_INSET, QLMPanelAbout->height() - 50, 200, 26);
    HideLicenseLabel->SetOnClick([this](QObject *) { HideLicenseLabelClick(); });
    QLMPanelLicense->hide();

    auto recolor = [](QObject *sender) {
        auto *panel = static_cast<TQLMPanel *>(sender);
        if (panel->Theme() == QLMBright)
            RecolorQLMImages(panel, QLM_ICON_WHITE, QLM_ICON_BLUE);
        else
            RecolorQLMImages(panel, QLM_ICON_BLUE, QLM_ICON_WHITE);
    };
    QLMPanelAbout->SetOnThemeChange(recolor);
    QLMPanelLicense->SetOnThemeChange(recolor);
    // A child that was not hidden explicitly would appear together with the window.
    // QLMButtonCloseAboutClick also relies on this flag, since it returns early while the box is
    // hidden.
    QLMPanelAbout->hide();
}

// Finishes the window in a fixed order: exception handler first, then size and position, theme,
// language, window state, first page, creator hook and folders, and the splash goes away last. It
// is meant to run once, from the constructor.
void TMainForm::FormCreate()
{
    // The about box: version, release date, checksum of the program file and the system.
    AfterTranslation();
    OS->SetText(QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')'));
    QLMPanelAbout->hide();

    // Installed early so that failures from here on can be reported by the window. It captures
    // this, and the destructor removes it again.
    SetApplicationExceptionHandler(
        [this](const std::exception_ptr &e) { OnApplicationException(nullptr, e); });

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        AdjustToScreenScale(this, screen->availableGeometry());
        const QRect area = screen->availableGeometry();
        // Centres the window after the scaling above, so rect() already has the final size. On a
        // free area of 1920 by 1040 at the origin the centres are (959, 519) and (511, 383), so
        // the window goes to (448, 136).
        move(area.center() - rect().center());
    }

    // Without settings the bright theme is used; the other uses of ApplicationSettings in this
    // file are guarded against null as well.
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : QLMBright;
    ChangeTheme(this, theme);
    if (ApplicationSettings) {
        ApplyStartupLanguage([this](const QString &message) { ShowError(QString(), message, false); });
        // The state is applied after size and position, so a maximised or minimised window has
        // that geometry to return to. Any other stored value opens it normally.
        switch (ApplicationSettings->WindowState()) {
        case wsMinimized:
            setWindowState(Qt::WindowMinimized);
            break;
        case wsMaximized:
            setWindowState(Qt::WindowMaximized);
            break;
        default:
            setWindowState(Qt::WindowNoState);
            break;
        }
    }
    // Set here too because changeEvent runs only when the state really changes, and a normal start
    // changes nothing.
    CaptionBar->SysButtonRestore()->SetButtonType(
        windowState() & Qt::WindowMaximized ? TQLMSysButtonType::Restore : TQLMSysButtonType::Maximize);

    MainTabControl->setCurrentWidget(TabItemMain);
    // Called by hand because page 0 became current when it was added, before the signal was
    // connected. The line above therefore changes nothing and emits no currentChanged, and without
    // this call the close button would have no action and the status rows no text.
    MainTabControlChange();
    SetSVGImages();

    // Creator: its pages and hand-offs (the factory sets the creators' save folder, which it creates).
    if (CreatorHookFactory())
        FCreatorHook = CreatorHookFactory()(*this);

    // A failure here is shown and the start goes on. The steps depend on each other only through
    // the exception: if the first folder fails, the second and the training files are skipped for
    // this run.
    try {
        GetFiscalizationDataFolder(true);
        GetParametersFolder(true);
        PrepareTrainingModeFiles();
    } catch (const Exception &e) {
        ShowError(QString(), e.Message(), false);
    }

    // The window holds the focus itself at first: the first Tab goes to the page's first control in reading
    // order (without this the window system would hand it to the first control created, in the bottom bar).
    setFocus(Qt::OtherFocusReason);

    if (SplashForm) {
        // The pointer is set to null after the delete so that nothing that tests SplashForm later
        // finds a dangling one.
        SplashForm->close();
        delete SplashForm;
        SplashForm = nullptr;
    }

    if (ApplicationSettings && ApplicationSettings->CheckUpdates())
        CheckUpdatesTimer->start();
}

// Fills the about texts that contain a value. On the first call, from FormCreate, the creator hook
// does not exist yet, hence the test; a later call passes the event on to it before the labels are
// renewed.
void TMainForm::AfterTranslation()
{
    if (FCreatorHook)
        FCreatorHook->AfterTranslation();
    VersionLabel->SetText(Formatted(rstrVersionLabelText, GetAppVersion()));
    ReleaseDateLabel->SetText(Formatted(rstrReleaseDateLabelText, GetAppReleaseDate()));
    // The checksum is written as eight hexadecimal digits with leading zeros, so 0x1A2B becomes
    // "00001A2B". toUpper applies to the number alone and leaves the label's text as it is.
    CRC32Label->SetText(Formatted(
        rstrCRC32LabelText,
        QStringLiteral("%1").arg(FileCRC32(GetProgramFileName()), 8, 16, QLatin1Char('0')).toUpper()));
}

// ---------------------------------------------------------------------------------------------------------
// Geometry

double ScreenScale(const QSize &FormSize, const QSize &WorkArea)
{
    // A form that fits is left alone, so the factor is never above 1 and nothing is enlarged.
    if (FormSize.width() <= WorkArea.width() && FormSize.height() <= WorkArea.height())
        return 1.0;
    // The smaller of the two ratios makes both sides fit and keeps the proportions. A form of 1024
    // by 768 on an area of 1280 by 720 gives min(1.25, 0.9375) = 0.9375.
    return std::min(double(WorkArea.width()) / FormSize.width(),
                    double(WorkArea.height()) / FormSize.height());
}

// Uses only the size of the area; the caller does the positioning. With the factor 0.9375 a form
// of 1024 by 768 becomes 960 by 720. Truncating keeps a fraction of a pixel from pushing it over
// the edge. The factor is returned even when it is 1 and nothing was resized.
double AdjustToScreenScale(QWidget *Form, const QRect &WorkArea)
{
    const double factor = ScreenScale(Form->size(), WorkArea.size());
    if (factor < 1.0)
        Form->resize(int(std::trunc(Form->width() * factor)), int(std::trunc(Form->height() * factor)));
    return factor;
}

// The window's parts are not in Qt layouts, so this method places them all by hand. The order
// matters where one part reads another's geometry: the panels come before the labels that fill
// them and before the status rows.
void TMainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    Layout->setGeometry(rect());
    CaptionBar->setGeometry(0, 0, w, CaptionHeight);
    BottomBar->setGeometry(0, h - BottomBarHeight, w, BottomBarHeight);
    MainTabControl->setGeometry(0, CaptionHeight, w, h - CaptionHeight - BottomBarHeight);
    PopupsBackgroundFog->setGeometry(Layout->rect());

    const int buttonY = (BottomBarHeight - DEFAULT_QLM_BUTTON_HEIGHT) / 2;
    BottomBarAdvancedSettingsPanel->setGeometry(0, 0, 240, BottomBarHeight);
    QLMButtonAdvancedSettings->move(16, buttonY);
    // On a narrow screen the status rows give up room first, so the two buttons never overlap.
    const int statusWidth = qBound(300, w - 480, StatusPanelWidth);
    BottomBarStatusPanelBackground->setGeometry(w - statusWidth, 0, statusWidth, BottomBarHeight);
    // At a width of 1024 the status panel is 420 wide, the creator panel starts at 1024 - 420 -
    // 240 = 364 and the device name gets 124 pixels. At 800 the status panel shrinks to 320, the
    // creator panel starts at 240 and the device name has no room left. The lower bound of 240
    // keeps it off the advanced-options panel.
    const int creatorX = qMax(240, w - statusWidth - 240);
    BottomBarCreatorPanel->setGeometry(creatorX, 0, 240, BottomBarHeight);
    QLMButtonOpenFiscalizationCreator->move(14, buttonY);
    BottomBarDevicePanel->setGeometry(240, 0, qMax(0, creatorX - 240), BottomBarHeight);
    LabelDeviceName->setGeometry(BottomBarDevicePanel->rect());
    // Must follow the status panel's setGeometry, because the rows take their width from it.
    LayoutBottomStatusRows();

    QLMPanelAbout->move((w - QLMPanelAbout->width()) / 2, (h - QLMPanelAbout->height()) / 2);
    if (QLMPanelDialog->isVisible())
        QLMPanelDialog->move((w - QLMPanelDialog->width()) / 2, (h - QLMPanelDialog->height()) / 2);
}

// Works from right to left, starting at the minimise button: 16 pixels of gap, the about button, 8
// pixels, the settings button. With minimise at x = 900 and widths of 30 and 140, they go to 854
// and 706.
void TMainForm::PlaceCaptionButtons()
{
    const int y = (CaptionBar->height() - DEFAULT_QLM_BUTTON_HEIGHT) / 2;
    int x = CaptionBar->SysButtonMinimize()->x() - 16 - QLMButtonAbout->width();
    QLMButtonAbout->move(x, y);
    x -= 8 + QLMButtonApplicationSettings->width();
    QLMButtonApplicationSettings->move(x, y);
}

void TMainForm::LayoutBottomStatusRows()
{
    const int w = BottomBarStatusPanelBackground->width();
    const int h = BottomBarStatusPanelBackground->height();
    // Both rows are measured even when one is hidden, so a row already has its proper size when it
    // is shown.
    for (QWidget *row : {BottomBarTopStatusPanel, BottomBarBottomStatusPanel}) {
        row->resize(w - 16, StatusRowHeight);
        auto *label = row == BottomBarTopStatusPanel ? LabelTopStatus : LabelBottomStatus;
        auto *frame = row == BottomBarTopStatusPanel ? RoundRectStatus : RoundRectBottomStatus;
        auto *value = row == BottomBarTopStatusPanel ? TopStatus : BottomStatus;
        // The frame hugs the text with 32 pixels of spare width, at least 32 in all. A text of
        // 75.3 pixels is rounded up to 76 and gives 108. In a row of 404 the frame then starts at
        // 296 and the caption gets the 288 pixels left of it, after a gap of 8.
        const int frameWidth =
            qMax(32, int(std::ceil(StatusTextWidth(row == BottomBarTopStatusPanel ? 0 : 1,
                                                   QFontMetricsF(value->font()), value->Text()))) +
                         32);
        frame->setGeometry(row->width() - frameWidth, 0, frameWidth, StatusRowHeight);
        value->setGeometry(frame->rect());
        label->setGeometry(0, 0, qMax(0, frame->x() - 8), StatusRowHeight);
    }
    // isHidden() is asked rather than !isVisible(): before the window is first shown nothing is
    // visible, yet the rows have to be placed by whether they were hidden on purpose.
    const bool top = !BottomBarTopStatusPanel->isHidden();
    const bool bottom = !BottomBarBottomStatusPanel->isHidden();
    if (top && bottom) {
        BottomBarTopStatusPanel->move(8, 8);
        BottomBarBottomStatusPanel->move(8, h - 8 - StatusRowHeight);
    } else if (top) {
        // A single row is centred: in a bar 70 high it goes to 23.
        BottomBarTopStatusPanel->move(8, int(std::round((h - StatusRowHeight) / 2.0)));
    } else if (bottom) {
        BottomBarBottomStatusPanel->move(8,
                                         h - StatusRowHeight - int(std::round((h - StatusRowHeight) / 2.0)));
    }
}

// Keeps the last measured text and width per row, with 0 for the upper and 1 for the lower, so
// dragging the window's edge does not measure the same text again at each step. A change of font,
// resolution or text triggers a new measurement.
qreal TMainForm::StatusTextWidth(int Row, const QFontMetricsF &Metrics, const QString &Text)
{
    // Metrics are equal only when they are of the same font at the same resolution.
    TMeasuredText &last = FStatusTextWidths[Row];
    if (!last.Metrics || *last.Metrics != Metrics || last.Text != Text)
        last = {Metrics, Text, Metrics.horizontalAdvance(Text)};
    return last.Width;
}

void TMainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Covers changes that do not come from the caption button, such as a maximise by the window
    // manager, so the button's symbol always follows the real state.
    if (event->type() == QEvent::WindowStateChange)
        CaptionBar->SysButtonRestore()->SetButtonType(
            windowState() & Qt::WindowMaximized ? TQLMSysButtonType::Restore : TQLMSysButtonType::Maximize);
}

// ---------------------------------------------------------------------------------------------------------
// Link and records

void TMainForm::EnterCommunication(TCommunication *&Communication)
{
    ::EnterCommunication(GetConfigString(), Communication);
}

// Convenience form of the overload above, using the same configuration. link starts as null, so
// that is what the caller gets if the call leaves it unset.
TCommunication *TMainForm::EnterCommunication()
{
    TCommunication *link = nullptr;
    EnterCommunication(link);
    return link;
}

void TMainForm::GetCommunication(TCommunication *&Communication)
{
    ::EnterCommunication(QString(), Communication);
}

// The :: picks the free function. Without it the member would call itself without end; the same
// holds for the other link methods here.
void TMainForm::LeaveCommunication()
{
    ::LeaveCommunication();
}

// The main frame is the source once it exists; the window's own copy answers only while the frame
// is not built yet.
QString TMainForm::GetConfigString() const
{
    return MainFrame ? MainFrame->GetConfigString() : FConfigString;
}

// Passes the text to the device record and drops the stored line length, so that is determined
// anew. It does not write to the main frame, so once the frame exists GetConfigString goes on
// returning the frame's text, not this one.
void TMainForm::SetConfigString(const QString &Value)
{
    FConfigString = Value;
    FDeviceInfo.SetConfigString(Value);
    ResetLineLength();
}

// Stores functions rather than texts, so each file name is built from what the creator holds at
// that moment. What the functions capture must stay alive as long as they are set here.
void TMainForm::SetCreatorNameSource(std::function<QString()> TaxPayerName,
                                     std::function<QString()> CategoryText)
{
    FCreatorTaxPayerName = std::move(TaxPayerName);
    FCreatorCategoryText = std::move(CategoryText);
}

void TMainForm::SetOfflineCreatorNameSource(std::function<QString()> TaxPayerName,
                                            std::function<QString()> CategoryText)
{
    FOfflineCreatorTaxPayerName = std::move(TaxPayerName);
    FOfflineCreatorCategoryText = std::move(CategoryText);
}

// Returns an empty text when no lookup was installed. Override cursors form a stack in Qt, so each
// set needs exactly one restore; that is why an exception is caught, the cursor restored and the
// exception thrown on. Otherwise the wait cursor would stay for good.
QString TMainForm::GetCustomerName(const QString &NIP) const
{
    if (!FCustomerNameLookup)
        return QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString name;
    try {
        name = FCustomerNameLookup(NIP);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return name;
}

// The lookup is passed as a function and not as a ready name, so a slow query happens only if the
// builder asks for it.
QString TMainForm::GetParametersFileName() const
{
    return BuildParametersFileName(FDeviceInfo, [this](const QString &NIP) { return GetCustomerName(NIP); });
}

QString TMainForm::GetParametersBackupFileName() const
{
    return BuildParametersBackupFileName(FDeviceInfo);
}

// A source that was not set counts as an empty text. The device and its parameters come from the
// window's own records.
QString TMainForm::GetFiscalizationDataFileName(const QString &NIP) const
{
    return BuildFiscalizationDataFileName(FCreatorTaxPayerName ? FCreatorTaxPayerName() : QString(), NIP,
                                          FDeviceInfo, FParameters,
                                          FCreatorCategoryText ? FCreatorCategoryText() : QString());
}

// Without a device there is no record to read, so the device name and paper width come from the
// caller. The payer and category use their own sources, separate from those of the online creator.
QString TMainForm::GetOfflineFiscalizationDataFileName(const QString &NIP, const QString &DeviceName,
                                                       int PaperWidth) const
{
    return BuildOfflineFiscalizationDataFileName(
        FOfflineCreatorTaxPayerName ? FOfflineCreatorTaxPayerName() : QString(), NIP, DeviceName,
        FOfflineCreatorCategoryText ? FOfflineCreatorCategoryText() : QString(), PaperWidth);
}

// ---------------------------------------------------------------------------------------------------------
// Status rows

void TMainForm::UpdateTopStatus(const QString &Text)
{
    TopStatus->SetText(Text);
    // The colour is decided by comparing texts: exactly rstrPrinterIsReady is green, anything
    // else, even an empty text, is red. Callers must therefore pass that very variable. The layout
    // below has to follow SetText, since the frame's width depends on the new text.
    TopStatus->SetColorType(Text == rstrPrinterIsReady ? QLMGreenOrGreen : QLMRedOrRed);
    LayoutBottomStatusRows();
    RoundRectStatus->update();
}

// Applies the groups of fields marked as changed and leaves the others as shown, so a sender can
// update one part of the bar without knowing the rest.
void TMainForm::UpdateStatus(QObject *, const TBottomBarData &Data)
{
    if (Data.AdvancedSettingsAvailableChanged)
        BottomBarAdvancedSettingsPanel->setVisible(Data.AdvancedSettingsAvailable);
    if (Data.FiscalizationCreatorAvailableChanged)
        BottomBarCreatorPanel->setVisible(Data.FiscalizationCreatorAvailable);
    if (Data.DeviceNameChanged)
        LabelDeviceName->SetText(Data.DeviceName);
    // One flag is enough to write both the caption and the value. A sender that marks only the
    // value must still fill in the caption, or the caption is blanked. The lower row works the
    // same way, and a row whose two texts are empty is hidden.
    if (Data.TopStatusLabelTextChanged || Data.TopStatusTextChanged) {
        LabelTopStatus->SetText(Data.TopStatusLabelText);
        TopStatus->SetText(Data.TopStatusText);
        TopStatus->SetColorType(Data.TopStatusText == rstrPrinterIsReady ? QLMGreenOrGreen : QLMRedOrRed);
        BottomBarTopStatusPanel->setVisible(!Data.TopStatusLabelText.isEmpty() ||
                                            !Data.TopStatusText.isEmpty());
    }
    if (Data.BottomStatusLabelTextChanged || Data.BottomStatusTextChanged) {
        LabelBottomStatus->SetText(Data.BottomStatusLabelText);
        BottomStatus->SetText(Data.BottomStatusText);
        BottomBarBottomStatusPanel->setVisible(!Data.BottomStatusLabelText.isEmpty() ||
                                               !Data.BottomStatusText.isEmpty());
    }
    LayoutBottomStatusRows();
}

// ---------------------------------------------------------------------------------------------------------
// Pages

void TMainForm::MainTabControlChange()
{
    // Runs on each page change, so an about box left open does not stay over the new page.
    QLMButtonCloseAboutClick();
    const bool onMain = MainTabControl->currentWidget() == TabItemMain;
    TQLMSysButton *close = CaptionBar->SysButtonClose();
    if (onMain) {
        close->SetButtonType(TQLMSysButtonType::Close);
        // One caption button has two jobs: on the main page it closes the program, elsewhere it
        // leads home. Symbol and action must be changed together, as both branches do.
        close->SetOnClick([this](QObject *sender) { TryToClose(sender); });
        // Back home the keyboard starts on the page's first control, never on the close button that the
        // home button has just become.
        QWidget *focused = QApplication::focusWidget();
        // Focus that is already on the main page is left where it is. Otherwise the focus chain is
        // walked once around, and the first visible, enabled control that accepts Tab gets it.
        // Controls with a focus proxy are passed over because they would hand the focus to another
        // widget.
        if (!focused || !MainFrame->isAncestorOf(focused))
            for (QWidget *w = MainFrame->nextInFocusChain(); w && w != MainFrame; w = w->nextInFocusChain())
                if (MainFrame->isAncestorOf(w) && w->isVisibleTo(MainFrame) && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
    } else {
        close->SetButtonType(TQLMSysButtonType::ReturnToMainForm);
        close->SetOnClick([this](QObject *sender) { ReturnToMainTab(sender); });
    }
    QLMButtonApplicationSettings->setVisible(onMain);
    QLMButtonAbout->setVisible(onMain);

    // With no callback set, the link counts as down and the method ends before any device access.
    const bool connected = FIsConnected && FIsConnected();
    TBottomBarData data = TBottomBarData::Create(!onMain);
    data.TopStatusLabelTextChanged = true;
    data.TopStatusLabelText = rstrCurrentFiscalPrinterState;
    data.TopStatusTextChanged = true;
    data.TopStatusText = connected ? rstrPrinterIsReady : rstrNotConnected;
    data.BottomStatusLabelTextChanged = true;
    data.BottomStatusTextChanged = true;
    UpdateStatus(this, data);

    if (!connected)
        return;
    // An automatic read: while another operation runs it is skipped without a word.
    TBusyGuard guard(TBusyGuard::Automatic);
    if (!guard)
        return;
    // The main page reloads the device's data, while the other pages only read the status. Since
    // this follows each page change, switching pages causes traffic on the link.
    if (onMain) {
        if (FOnRefreshData)
            FOnRefreshData();
    } else if (FOnReadStatus) {
        FOnReadStatus();
    }
}

// Only switches the page; the signal then runs MainTabControlChange, which does the rest. If the
// main page is already current, nothing happens.
void TMainForm::ReturnToMainTab(QObject *)
{
    MainTabControl->setCurrentWidget(TabItemMain);
}

// The records come from the main frame, not from the window's FDeviceInfo and FParameters. The
// switch runs first and may trigger a status read, so the details page is filled with what the
// frame holds afterwards.
void TMainForm::ShowMoreDeviceInfo()
{
    MainTabControl->setCurrentWidget(TabItemMoreInfo);
    MoreDeviceInfoFrame->SetDeviceInfo(MainFrame->DeviceInfo());
    MoreDeviceInfoFrame->SetParameters(MainFrame->Parameters());
    MoreDeviceInfoFrame->SetEDocuments(MainFrame->EDocuments());
    MoreDeviceInfoFrame->SetNetworkInterfaces(MainFrame->NetworkInterfaces());
}

// Colours the close crosses and the section icons for the stored theme. It needs the main and
// details frames, so it cannot run before they are built.
void TMainForm::SetSVGImages()
{
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : QLMBright;
    for (TQLMImage *cross : {MainFrame->RS232ParamsFrame->QLMImageRS232ParamsClose,
                             MainFrame->TCPIPParamsFrame->QLMImageTCPIPParamsClose})
        cross->SetSVGText(Recolored(DialogIconClose(), theme));
    for (const auto &[image, svg] : MoreDeviceInfoFrame->SectionIcons())
        image->SetSVGText(Recolored(svg, theme));
}

void TMainForm::QLMButtonApplicationSettingsClick()
{
    MainTabControl->setCurrentWidget(TabItemSettings);
}

// The constructor reads this builder once, right after the main page, so
// SetAdvancedSettingsPageBuilder has to be called before a window is created. Without a builder
// the page stays empty.
TMainForm::TPageBuilder &TMainForm::AdvancedSettingsPageBuilder()
{
    static TPageBuilder builder;
    return builder;
}

void TMainForm::SetAdvancedSettingsPageBuilder(TPageBuilder Builder)
{
    AdvancedSettingsPageBuilder() = std::move(Builder);
}

// The handler runs before the switch, so it can prepare the page while it is still out of sight
// and before the page change starts its status read.
void TMainForm::QLMButtonAdvancedSettingsClick()
{
    if (FOnAdvancedSettingsShow)
        FOnAdvancedSettingsShow();
    MainTabControl->setCurrentWidget(TabItemAdvancedSettings);
}

// The mode page opens even without a creator hook; with one, the hook gets its call first.
void TMainForm::QLMButtonOpenFiscalizationCreatorClick()
{
    if (FCreatorHook)
        FCreatorHook->OpenFiscalizationCreator();
    MainTabControl->setCurrentWidget(TabItemCreatorMode);
}

void TMainForm::OnCheckUpdates()
{
    // The timer has already stopped when it fires by itself. For a direct call during the wait,
    // this line cancels the pending shot, so the check does not run twice.
    CheckUpdatesTimer->stop();
    if (FOnCheckUpdates)
        FOnCheckUpdates();
}

// ---------------------------------------------------------------------------------------------------------
// About box

void TMainForm::ShowFog()
{
    // The fog is raised above all its siblings, so a pop-up must be raised after this call or it
    // would lie underneath.
    PopupsBackgroundFog->setGeometry(Layout->rect());
    PopupsBackgroundFog->show();
    PopupsBackgroundFog->raise();
}

void TMainForm::QLMButtonAboutClick()
{
    ShowFog();
    QLMPanelAbout->move((width() - QLMPanelAbout->width()) / 2, (height() - QLMPanelAbout->height()) / 2);
    // The box opens on its first sheet, even if it was last closed with the licence showing.
    QLMPanelLicense->hide();
    QLMPanelAbout->show();
    QLMPanelAbout->raise();
}

void TMainForm::QLMButtonCloseAboutClick()
{
    // The method is also called on page changes and before the closing question, often with no box
    // open. Returning here leaves the fog untouched in those cases.
    if (QLMPanelAbout->isHidden())
        return;
    QLMPanelAbout->hide();
    // The fog is shared: while the dialog panel is open it must stay, or the page behind would be
    // open to the mouse.
    if (!QLMPanelDialog->isVisible())
        PopupsBackgroundFog->hide();
}

void TMainForm::ShowLicenseLabelClick()
{
    // The show event reaches the event filter, which puts the focus on the sheet's return link;
    // hiding the sheet gives it back.
    QLMPanelLicense->show();
    QLMPanelLicense->raise();
}

void TMainForm::HideLicenseLabelClick()
{
    QLMPanelLicense->hide();
}

// ---------------------------------------------------------------------------------------------------------
// Keyboard

bool TMainForm::HandleKey(int Key)
{
    // Esc does one thing per press, and the first branch that applies wins: stop a run, then close
    // whatever pop-up is open, then leave the page. Only with nothing open does it ask to close
    // the program or go home. It counts as handled in every case.
    if (Key == Qt::Key_Escape) {
        if (TBusyGuard::StopRun()) {
            // A run that can be stopped (a logo send) ends between its steps; nothing else happens.
        } else if (QLMPanelAbout->isVisible()) {
            QLMButtonCloseAboutClick();
        } else if (QLMPanelDialog->isVisible()) {
            QLMPanelDialog->QLMButtonCloseDialogClick();
        } else if (MoreDeviceInfoFrame->PrintingDevicePropertiesPopupVisible()) {
            MoreDeviceInfoFrame->ClosePrintingDevicePropertiesPopupClick(this);
        } else if (FCreatorHook && FCreatorHook->EscapePopup()) {
            // A creator pop-up stands over its page while the caption and bottom bars are disabled: Esc
            // closes that pop-up only and never leaves the creator under it.
        } else if (MainTabControl->currentWidget() == TabItemMain) {
            TryToClose(this);
        } else {
            ReturnToMainTab(this);
        }
        return true;
    }
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && QLMPanelDialog->isVisible()) {
        // Mend: Enter means the focused button of the panel ("NIE" stays "NIE", "ANULUJ" cancels); only when
        // none has the focus does it mean the default answer.
        if (auto *focused = qobject_cast<TQLMButton *>(QApplication::focusWidget());
            focused && focused->isVisible() && QLMPanelDialog->isAncestorOf(focused)) {
            focused->click();
            return true;
        }
        // "Yes" is tried before "OK". If neither is visible, for instance during a progress
        // display, the method returns false and Enter is passed on as an ordinary key.
        if (QLMPanelDialog->QLMButtonDialogYes->isVisible()) {
            QLMPanelDialog->QLMButtonDialogYesClick();
            return true;
        }
        if (QLMPanelDialog->QLMButtonDialogOK->isVisible()) {
            QLMPanelDialog->QLMButtonCloseDialogClick();
            return true;
        }
    }
    return false;
}

// Only watches the pop-ups being shown and hidden; the event is always passed on. This way the
// focus is handled however a pop-up opens or closes, and the code that does so need not care.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QLMPanelAbout || watched == QLMPanelLicense || watched == QLMPanelDialog) {
        if (event->type() == QEvent::Show)
            PopupShown(static_cast<QWidget *>(watched));
        else if (event->type() == QEvent::Hide)
            PopupHidden(static_cast<QWidget *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// Lists the pop-ups from front to back: the dialog panel, the licence sheet, the about box, then
// whatever the creator shows. Null means the page itself is in front; TabCycle and the focus
// methods depend on this order.
QWidget *TMainForm::TopPopup() const
{
    if (QLMPanelDialog->isVisible())
        return QLMPanelDialog;
    // The licence sheet lies inside the about box: while the box is being hidden, the sheet still counts as
    // visible for a moment.
    if (QLMPanelLicense->isVisible() && QLMPanelAbout->isVisible())
        return QLMPanelLicense;
    if (QLMPanelAbout->isVisible())
        return QLMPanelAbout;
    if (FCreatorHook)
        return FCreatorHook->ShownPopup();
    return nullptr;
}

// The about box and the licence sheet have a fixed first control. For other pop-ups the first
// entry of TabCycle is taken, which holds that pop-up's controls only if it is the top one. If it
// has none, it takes the focus itself, so keys do not go to a control behind the fog.
void TMainForm::FocusIntoPopup(QWidget *Popup)
{
    if (Popup == QLMPanelAbout)
        QLMButtonCloseAbout->setFocus(Qt::PopupFocusReason);
    else if (Popup == QLMPanelLicense)
        HideLicenseLabel->setFocus(Qt::PopupFocusReason);
    else if (const QList<QWidget *> cycle = TabCycle(); !cycle.isEmpty())
        cycle.first()->setFocus(Qt::PopupFocusReason);
    else
        Popup->setFocus(Qt::PopupFocusReason);
}

void TMainForm::PopupShown(QWidget *Popup)
{
    QWidget *focused = QApplication::focusWidget();
    // The first entry is kept: if a second show event came without a hide, the focus would already
    // be inside the pop-up and the real place to return to would be lost. Null is stored when
    // there was no focus or it was already inside.
    if (!FFocusBeforePopup.contains(Popup))
        FFocusBeforePopup.insert(Popup, focused && !Popup->isAncestorOf(focused) ? focused : nullptr);
    // Nothing behind the fog keeps the focus. The dialog panel places it itself once it is shown.
    if (!focused || !Popup->isAncestorOf(focused))
        FocusIntoPopup(Popup);
}

void TMainForm::PopupHidden(QWidget *Popup)
{
    // take() also removes the entry, so the next opening records afresh. The QPointer turns null
    // if the widget was deleted in the meantime.
    const QPointer<QWidget> before = FFocusBeforePopup.take(Popup);
    QWidget *top = TopPopup();
    // The old control gets the focus back only if it can take it and is not behind another pop-up.
    // If a dialog closes over an open about box, a control on the page is refused and the focus
    // goes to the box's OK button instead.
    if (before && before->isVisible() && before->isEnabled() && (!top || top->isAncestorOf(before)))
        before->setFocus(Qt::OtherFocusReason);
    else if (top)
        FocusIntoPopup(top);
}

QList<QWidget *> TMainForm::TabCycle() const
{
    QList<QWidget *> zones;
    if (QWidget *popup = TopPopup())
        zones << popup;
    else
        zones << CaptionBar << MainTabControl->currentWidget() << BottomBar;
    // Each zone in the window's focus chain order, which the window and the pages set to reading order.
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk starts after the window and ends when it comes back
    // to it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (TakesTabFocus(w, this))
            chain << w;
    QList<QWidget *> cycle;
    // Zones form the outer loop, so the result is grouped by zone and keeps the chain order only
    // within each. If the chain runs bottom button, page field, caption button, the cycle becomes
    // caption button, page field, bottom button.
    for (QWidget *zone : zones)
        for (QWidget *w : chain)
            if (zone && zone->isAncestorOf(w))
                cycle << w;
    return cycle;
}

// Replaces Qt's own Tab handling. It returns true even when there is nothing to focus, because
// false would tell Qt that no control was found here and let the focus move on elsewhere, for
// example out of an open pop-up.
bool TMainForm::focusNextPrevChild(bool next)
{
    const QList<QWidget *> cycle = TabCycle();
    if (cycle.isEmpty())
        return true;
    // The focus may lie on a part of a control (a combo box's edit): count it as that control.
    QWidget *focused = QApplication::focusWidget();
    qsizetype index = -1;
    // The loop runs to the end and keeps the last match, so a control lying inside another
    // focusable one counts as itself when it comes later in the cycle.
    for (qsizetype i = 0; i < cycle.size() && focused; ++i)
        if (cycle[i] == focused || cycle[i]->isAncestorOf(focused))
            index = i;
    const qsizetype count = cycle.size();
    // Going back adds count - 1 instead of subtracting 1, which keeps the sum from turning
    // negative. With five controls, forward from 4 gives 5 % 5 = 0 and back from 0 gives 4 % 5 =
    // 4. With no current control, Tab takes the first and Shift+Tab the last.
    qsizetype target = index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
    // The first Tab, with the focus on no control yet, starts on the page: the caption bar's buttons (the
    // settings, minimise) are not where a technician's work begins.
    if (index < 0 && next && !TopPopup())
        for (qsizetype i = 0; i < count; ++i)
            if (MainTabControl->currentWidget()->isAncestorOf(cycle[i])) {
                target = i;
                break;
            }
    cycle[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Gets the keys that the focused control did not accept, as Qt passes those up to the parents. A
// field that uses Enter or Esc itself is therefore served first.
void TMainForm::keyPressEvent(QKeyEvent *event)
{
    if (HandleKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------------
// Closing and failures

void TMainForm::TryToClose(QObject *)
{
    // Closes the about box first, so the question does not compete with it for the fog and the
    // focus.
    QLMButtonCloseAboutClick();
    QStringList notes;
    if (FParametersNotSavedYet && FParametersNotSavedYet())
        notes << rstrParametersNotSavedYet;
    if (FCreatorDataNotSavedYet && FCreatorDataNotSavedYet())
        notes << rstrCreatorDataNotSavedYet;
    // The question is asked even when nothing is unsaved; the notes then are simply empty. A check
    // that was not set counts as "nothing unsaved".
    ShowQuestion(
        rstrReallyQuit, notes.join(QStringLiteral("\r\n")), [this] { CloseApplication(); },
        [this] { CloseDialog(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Set only by CloseApplication, after the user agreed. Any other close request is ignored
    // below and turned into a question.
    if (FCloseApproved) {
        QWidget::closeEvent(event);
        return;
    }
    // Mend: a close from the window manager asks the closing question and stores the window state through
    // CloseApplication, as the caption's close button does, so unsaved data is never lost silently. While a
    // device operation shows its progress, it asks the operation to stop, as the panel's close button does.
    event->ignore();
    if (QLMPanelDialog->ShowsProgress())
        QLMPanelDialog->QLMButtonCloseDialogClick();
    else
        TryToClose(this);
}

void TMainForm::CloseApplication()
{
    if (ApplicationSettings) {
        const Qt::WindowStates state = windowState();
        // Minimised is tested first because a window minimised from the maximised state carries
        // both flags; it is stored as minimised.
        ApplicationSettings->SetWindowState(state & Qt::WindowMinimized   ? wsMinimized
                                            : state & Qt::WindowMaximized ? wsMaximized
                                                                          : wsNormal);
    }
    // close() calls closeEvent before it returns, so the approval is needed only around this one
    // call. It is withdrawn afterwards so that a later close of the same object asks again.
    FCloseApproved = true;
    close();
    FCloseApproved = false;
}

void TMainForm::OnApplicationException(QObject *, const std::exception_ptr &E)
{
    QString details;
    bool lost = false;
    try {
        // Rethrowing is the way to find the type behind the pointer, which must not be null. The
        // first handler that matches wins, so the lost-link types have to stay ahead of the
        // general ones, or the connection state would not be updated.
        std::rethrow_exception(E);
    } catch (const ELinkLost &e) {
        // What the operation left half done follows the standard text, where the operation tells it.
        details = rstrReconnectDevice;
        // If the message is the standard text followed by more, only the addition is kept and put
        // behind the reconnect text. A message equal to the standard text adds nothing.
        if (e.Message().startsWith(rstrLinkLost) && e.Message().size() > rstrLinkLost.size())
            details += e.Message().mid(rstrLinkLost.size());
        lost = true;
    } catch (const EReadOnLostLink &) {
        details = rstrReconnectDevice;
        lost = true;
    } catch (const EWriteOnLostLink &) {
        details = rstrReconnectDevice;
        lost = true;
    } catch (const Exception &e) {
        details = e.Message();
    } catch (const std::exception &e) {
        details = QString::fromLocal8Bit(e.what());
    } catch (...) {
        details = rstrUnknownException;
    }
    // The connection is gone: the status says so at once, and "ODŚWIEŻ" waits for a new connection (the
    // link settings and "POŁĄCZ" stay reachable).
    if (lost) {
        // This switches the window to "not connected", since the constructor's SetIsConnected
        // callback reads this button. MainFrame is tested because an exception may arrive before
        // the page exists.
        if (MainFrame)
            MainFrame->QLMButtonConnect->setEnabled(false);
        UpdateTopStatus(rstrNotConnected);
    }
    ShowError(QString(), details, false);
}

// ---------------------------------------------------------------------------------------------------------
// Dialog panel

void TMainForm::ShowInfo(const QString &Info, const QString &Details, bool HideButtons)
{
    // This and the methods below hand their arguments to the dialog panel unchanged. They need the
    // panel to exist, which holds once the constructor has created it, before the main page.
    QLMPanelDialog->ShowInfo(Info, Details, HideButtons);
}

void TMainForm::ShowWarning(const QString &Warning, const QString &Details, bool HideButtons)
{
    QLMPanelDialog->ShowWarning(Warning, Details, HideButtons);
}

void TMainForm::ShowError(const QString &Error, const QString &Details, bool HideButtons)
{
    QLMPanelDialog->ShowError(Error, Details, HideButtons);
}

void TMainForm::HideInfo()
{
    QLMPanelDialog->HideInfo();
}

void TMainForm::ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                             TDialogMethod OnNoMethod)
{
    // The handlers arrive by value and are moved on, which saves a copy of whatever they captured.
    QLMPanelDialog->ShowQuestion(Question, Details, std::move(OnYesMethod), std::move(OnNoMethod));
}

void TMainForm::ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                           TOnDialogReadStr OnReadMethod, bool Secret)
{
    QLMPanelDialog->ReadString(Caption, Prompt, Default, std::move(OnReadMethod), Secret);
}

void TMainForm::SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                            int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelectMethod)
{
    QLMPanelDialog->SelectIndex(Caption, Prompt, Items, DefaultIndex, VisibleItemsCount,
                                std::move(OnSelectMethod));
}

void TMainForm::SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                                   const QString &DefaultString, int VisibleItemsCount,
                                   TOnDialogGetStr OnSelectMethod)
{
    QLMPanelDialog->SelectOrReadString(Caption, Prompt, Items, DefaultString, VisibleItemsCount,
                                       std::move(OnSelectMethod));
}

void TMainForm::GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                                  const QList<int> &CheckedIndexes, int VisibleItemsCount,
                                  TDialogGetIndexesMethod OnGetIndexesMethod)
{
    QLMPanelDialog->GetCheckedIndexes(Caption, Prompt, Items, CheckedIndexes, VisibleItemsCount,
                                      std::move(OnGetIndexesMethod));
}

void TMainForm::ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos)
{
    QLMPanelDialog->ShowProgressInfo(Caption, Info, Min, Max, Pos);
}

// Interrupted is passed by reference down to the panel, so a long operation can learn from it
// between its steps that it should stop.
void TMainForm::UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted)
{
    QLMPanelDialog->UpdateProgressInfo(Info, Min, Max, Pos, Interrupted);
}

void TMainForm::HideProgressInfo()
{
    QLMPanelDialog->HideProgressInfo();
}

void TMainForm::InterruptProgress()
{
    QLMPanelDialog->InterruptProgress();
}

// ---------------------------------------------------------------------------------------------------------
// Global routines

void ShowInfo(const QString &Info, const QString &Details, bool HideButtons)
{
    // Lets code that does not know the window show messages. Without a window the message is
    // dropped silently; the caller gets no sign of it.
    if (MainForm)
        MainForm->ShowInfo(Info, Details, HideButtons);
}

void ShowWarning(const QString &Warning, const QString &Details, bool HideButtons)
{
    if (MainForm)
        MainForm->ShowWarning(Warning, Details, HideButtons);
}

void ShowError(const QString &Error, const QString &Details, bool HideButtons)
{
    if (MainForm)
        MainForm->ShowError(Error, Details, HideButtons);
}

void HideInfo()
{
    if (MainForm)
        MainForm->HideInfo();
}

void ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                  TDialogMethod OnNoMethod)
{
    // Without a window neither handler runs, so a caller must not count on getting an answer. The
    // same goes for the input and selection routines below.
    if (MainForm)
        MainForm->ShowQuestion(Question, Details, std::move(OnYesMethod), std::move(OnNoMethod));
}

void ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                TOnDialogReadStr OnReadMethod)
{
    // This form has no Secret parameter, so the member's default applies; to set it, a caller has
    // to use the window's method.
    if (MainForm)
        MainForm->ReadString(Caption, Prompt, Default, std::move(OnReadMethod));
}

void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items, int DefaultIndex,
                 int VisibleItemsCount, TOnDialogGetInt OnSelectMethod)
{
    if (MainForm)
        MainForm->SelectIndex(Caption, Prompt, Items, DefaultIndex, VisibleItemsCount,
                              std::move(OnSelectMethod));
}

void SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                        const QString &DefaultString, int VisibleItemsCount, TOnDialogGetStr OnSelectMethod)
{
    if (MainForm)
        MainForm->SelectOrReadString(Caption, Prompt, Items, DefaultString, VisibleItemsCount,
                                     std::move(OnSelectMethod));
}

void GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                       const QList<int> &CheckedIndexes, int VisibleItemsCount,
                       TDialogGetIndexesMethod OnGetIndexesMethod)
{
    if (MainForm)
        MainForm->GetCheckedIndexes(Caption, Prompt, Items, CheckedIndexes, VisibleItemsCount,
                                    std::move(OnGetIndexesMethod));
}

void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos)
{
    if (MainForm)
        MainForm->ShowProgressInfo(Caption, Info, Min, Max, Pos);
}

void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted)
{
    // Without a window Interrupted is not written, so the caller must give it a value before the
    // first call.
    if (MainForm)
        MainForm->UpdateProgressInfo(Info, Min, Max, Pos, Interrupted);
}

void HideProgressInfo()
{
    if (MainForm)
        MainForm->HideProgressInfo();
}

void InterruptProgress()
{
    if (MainForm)
        MainForm->InterruptProgress();
}

// ---------------------------------------------------------------------------------------------------------
// Demo files of the training mode

static void InitDemoResources()
{
    // Q_INIT_RESOURCE must stand in a function outside any namespace, which is why this is a
    // static function here and not in the anonymous namespace. It makes sure the resource is
    // registered even when it is linked in from a static library.
    Q_INIT_RESOURCE(ShellDemo);
}

void PrepareTrainingModeFiles()
{
    // The comma expression runs the initialisation once per process, on the first call, and gives
    // the static its value.
    static const bool initialised = (InitDemoResources(), true);
    Q_UNUSED(initialised);
    const QString folder = GetTrainingDataFolder(true);
    const QString base = QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_");
    for (const char *width : {"57", "80"}) {
        // File names are put straight behind the folder text, so that text has to end with a
        // separator. For "57" the pair ends in "57_kreator.txt" and "57_kreator.png" and is filled
        // from DEMO_57_DATA and DEMO_57_LOGO.
        const QString name = folder + base + QString::fromLatin1(width) + QStringLiteral("_kreator");
        const QString data = name + QStringLiteral(".txt");
        const QString logo = name + QStringLiteral(".png");
        // Has to be asked before the extraction, which creates the file. Asked afterwards it would
        // be false each time and the picture's path would never be written. A data file that was
        // already there keeps its own entry, even if the user changed it.
        const bool newData = !QFileInfo::exists(data);
        ExtractFileFromResourceIfNeeded(data, QStringLiteral("DEMO_%1_DATA").arg(QLatin1String(width)));
        ExtractFileFromResourceIfNeeded(logo, QStringLiteral("DEMO_%1_LOGO").arg(QLatin1String(width)));
        // The data file names the picture written beside it, in the platform's own form (the resource holds
        // no path: the folder is known only here).
        if (newData)
            TIniFile(data).WriteString(QStringLiteral("GraphicLogoFrame"), QStringLiteral("GraphicLogo"),
                                       QDir::toNativeSeparators(logo));
    }
}
