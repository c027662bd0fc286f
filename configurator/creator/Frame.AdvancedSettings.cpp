/*
 * Shows the advanced-options page: a stack with the start area, the edit steps and the printer
 * parameters, where the area's buttons open the other two or launch the console. The edit steps
 * reuse the creators' host and frames but replace its chain of buttons, so that the steps can be
 * opened in any order. Work that may talk to the device runs under a busy guard and is given up
 * when that guard is not obtained. The window gets the page through an installed builder, and the
 * step factory must be set before that builder runs.
 */
#include "Frame.AdvancedSettings.h"

#include "Console.Launch.h"
#include "Creator.Controls.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "Form.Main.Application.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "Frame.Creator.h"
#include "Frame.Main.h"
#include "Frame.OfflineDeviceCategory.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

QString rstrAdvancedEditTitle = QStringLiteral("Edycja zaprogramowanych danych");
QString rstrAdvancedEditDescription =
    QStringLiteral("Modyfikacja nagłówka wydruku, zmiana stawek PTU, zmiana nagłowka graficznego.");
QString rstrAdvancedSettingsTitle = QStringLiteral("Opcje zaawansowane");
QString rstrAdvancedSettingsDescription =
    QStringLiteral("Rozszerzone funkcje serwisowe i programistyczne. Dokumenty fiskalne i niefiskalne. "
                   "Opcje\u00A0apteczne\u00A0i\u00A0biletowe.");
QString rstrAdvancedParametersTitle = QStringLiteral("Zarządzanie parametrami pracy drukarki");
QString rstrAdvancedParametersDescription = QStringLiteral(
    "Odczyt, modyfikacja i zapis parametrów pracy drukarki oraz ich import i eksport do pliku");
QString rstrAdvancedEnter = QStringLiteral("WEJDŹ");
QString rstrAdvancedPCLabel = QStringLiteral("Połączenie z drukarką:");
QString rstrAdvancedPCStatusLabel = QStringLiteral("Stan połączenia:");

namespace {

// Kept inside a function so that it exists at the first use, whichever source file asks first. The
// reference lets SetStepFactory replace the stored value.
TCreatorStepFactory &Factory()
{
    static TCreatorStepFactory factory;
    return factory;
}

constexpr int RowHeight = 112;
constexpr int SettingsRowHeight = 150;
constexpr int ButtonWidth = 160;

} // namespace

// ---- The edit tab's steps ----

QList<TCreatorStepRow> TAdvancedEditSteps::StepRows()
{
    // The first six rows of the online creator: the same frames under the same names and sections.
    return TCreatorFrame::StepRows().mid(0, 6);
}

// Has to be called before the first TAdvancedEditSteps is made, because its constructor builds the
// steps. Steps that already exist are not changed.
void TAdvancedEditSteps::SetStepFactory(TCreatorStepFactory StepFactory)
{
    Factory() = std::move(StepFactory);
}

TAdvancedEditSteps::TAdvancedEditSteps(QWidget *parent) : TCreatorHostFrame(StepRows(), Factory(), parent)
{
    setObjectName(QStringLiteral("EditSteps"));
    TabControl->setObjectName(QStringLiteral("EditTabControl"));
    // The override below reaches into FSteps, which the base constructor has filled by now.
    SetCreatorMode(TCreatorMode::Edit);
    SetDeviceCategory(TDeviceCategory::General);
    // The header data, text and contents steps share one header model, as in the creators: the header is
    // read into it, edited in its lines and written from it.
    BindHeaderLines(HeaderDataStepIndex);

    // This page's own rules replace the creators' chain of buttons.
    for (int i = 0; i < FSteps.size(); ++i) {
        TFiscalizationStepBasicFrame *step = FSteps[i];
        step->SetOnIsPreparedChange([this](QObject *sender) { EditStepStateChange(sender); });
        step->SetOnIsCompletedChange([this](QObject *sender) { EditStepStateChange(sender); });
        // Changes made by code set FSettingStepIndex first, so this handler only answers changes
        // that come from elsewhere.
        step->FOnStepChange = [this](QObject *) {
            if (!FSettingStepIndex)
                EditStepChange();
        };
        step->FOnPrevStep = [this](QObject *sender) { EditPrevStep(sender); };
        step->FOnNextStep = [this](QObject *sender) { EditNextStep(sender); };
        // Buttons and steps share one index, so button i opens step i.
        TQLMButton *button = FButtons[i];
        // Drops what the host connected to the click on this object. Without it one click would
        // run the host's rule and the rule of this page.
        disconnect(button, &QAbstractButton::clicked, this, nullptr);
        connect(button, &QAbstractButton::clicked, this, [this, i] { StepButtonClick(i); });
    }

    // All six steps are open from the start.
    for (int i = 0; i < FButtons.size(); ++i)
        ActivateEditButton(i, false);
    // The flag keeps the index change from running the step rules, and the direct call below runs
    // them exactly once, also when that step was already current.
    FSettingStepIndex = true;
    TabControl->setCurrentIndex(DateAndTimeStepIndex);
    FSettingStepIndex = false;
    EditStepChange();
}

void TAdvancedEditSteps::SetCreatorMode(TCreatorMode Value)
{
    TCreatorHostFrame::SetCreatorMode(Value);
    // Hidden after the base call, so that it stays hidden whatever the base does to the buttons
    // for the new mode.
    FSteps[HeaderDataStepIndex]->QLMButtonSend->hide();
}

void TAdvancedEditSteps::SetStepIndex(int Value)
{
    // The step change of the tab control is held back: the rules below run once, after the time was taken.
    FSettingStepIndex = true;
    TabControl->setCurrentIndex(Value);
    FSettingStepIndex = false;
    // The index is read back from the tab control, so a value it did not accept does not start the
    // clock action.
    if (TabControl->currentIndex() == DateAndTimeStepIndex)
        RunDateAndTimeAction("QLMButtonGetSystemTime");
    EditStepChange();
}

// The check is made on the step about to be shown, not on the one being left, and before the tab
// changes. An index without a step does nothing.
void TAdvancedEditSteps::StepButtonClick(int Index)
{
    if (TFiscalizationStepBasicFrame *step = FindFrame(Index)) {
        step->CheckData();
        SetStepIndex(Index);
    }
}

// Keeps the button enabled in either case, since a step here never waits for an earlier one. The
// tick shows completion lastingly, while the colour holds only until the next step change
// recolours all buttons.
void TAdvancedEditSteps::ActivateEditButton(int Index, bool Completed)
{
    TQLMButton *button = FindButton(Index);
    if (!button)
        return;
    button->setEnabled(true);
    button->SetIsFilled(true);
    SetButtonTheme(button, Completed ? TQLMColorTheme::QLMBright : TQLMColorTheme::QLMDark);
    ButtonTick(Index)->setVisible(Completed);
}

void TAdvancedEditSteps::EditStepStateChange(QObject *Sender)
{
    auto *step = qobject_cast<TFiscalizationStepBasicFrame *>(Sender);
    // EditStepChange hands over whatever FindFrame returned, so null is possible here and is
    // ignored.
    if (!step)
        return;
    ActivateEditButton(step->GetStepIndex(), step->GetIsCompleted());
    // Completion alone opens the next button; whether the step is prepared is not asked.
    step->QLMButtonNext->setEnabled(step->GetIsCompleted());
}

// Runs whenever the shown step changes or the page is entered again. For the clock step it presses
// the two buttons in this order, device time first and system time last, so the system time is the
// later result.
void TAdvancedEditSteps::EditStepChange()
{
    const int index = TabControl->currentIndex();
    if (index == DateAndTimeStepIndex) {
        RunDateAndTimeAction("QLMButtonReadDateTimeFromDevice");
        RunDateAndTimeAction("QLMButtonGetSystemTime");
    }
    // The tab control names the step that found it last; the current step is the one shown.
    EditStepStateChange(FindFrame(index));
    // Has to follow the state change above, which colours the current button by completion. A
    // completed current step is made bright there and dark here, so dark always ends up marking
    // the step on show.
    for (int i = 0; i < FButtons.size(); ++i)
        SetButtonTheme(FButtons[i], i == index ? TQLMColorTheme::QLMDark : TQLMColorTheme::QLMBright);
}

// Opening the page again need not change the step index, so the rules are run directly and the
// clock step takes fresh times.
void TAdvancedEditSteps::Entered()
{
    EditStepChange();
}

void TAdvancedEditSteps::EditPrevStep(QObject *Sender)
{
    // Only the clock step leads out of the steps backwards; on the others this handler does
    // nothing.
    if (TabControl->currentIndex() != DateAndTimeStepIndex)
        return;
    // Leaving comes first and the back handler second, so the handler has the last word on which
    // page is shown.
    if (FOnLeave)
        FOnLeave(this);
    // The handler may remove itself: it runs from a copy.
    if (const TNotifyEvent back = FOnDateAndTimeBack)
        back(Sender);
}

// Past the last step there is no frame and the page is left: the six steps have the indexes 0 to
// 5, so at step 5 the search for 6 finds none.
void TAdvancedEditSteps::EditNextStep(QObject *)
{
    if (TFiscalizationStepBasicFrame *next = FindFrame(TabControl->currentIndex() + 1))
        next->CheckData();
    else if (FOnLeave)
        FOnLeave(this);
}

void TAdvancedEditSteps::RunDateAndTimeAction(const char *ButtonName)
{
    TFiscalizationStepBasicFrame *step = FindFrame(DateAndTimeStepIndex);
    if (auto *button = step ? step->findChild<QAbstractButton *>(QLatin1String(ButtonName)) : nullptr)
        button->click();
}

// ---- The page ----

TAdvancedSettingsFrame::TAdvancedSettingsFrame(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("AdvancedSettingsFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Background = new TQLMBackground(this);
    Background->setObjectName(QStringLiteral("Background"));
    // A theme change of the background reaches the page through this callback, which recolours the
    // images.
    Background->SetOnThemeChange([this](QObject *) { BackgroundThemeChange(); });
    layout->addWidget(Background);
    auto *backgroundLayout = new QVBoxLayout(Background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    MainTabControl = new QStackedWidget(Background);
    MainTabControl->setObjectName(QStringLiteral("MainTabControl"));
    backgroundLayout->addWidget(MainTabControl);

    AreaTab = new QWidget(MainTabControl);
    AreaTab->setObjectName(QStringLiteral("AreaTab"));
    auto *rows = new QVBoxLayout(AreaTab);
    rows->setContentsMargins(30, 30, 30, 30);
    rows->setSpacing(18);

    QLMButtonEdit = AddRow(AreaTab, QStringLiteral("Edit"), QStringLiteral(":/creator/AdvancedEdit.svg"),
                           rstrAdvancedEditTitle, rstrAdvancedEditDescription, nullptr);

    // The console's link: the main page's link text and whether it is set up.
    auto *pcRows = new QWidget;
    auto *pcLayout = new QVBoxLayout(pcRows);
    pcLayout->setContentsMargins(0, 4, 0, 0);
    pcLayout->setSpacing(4);
    QLMParameterPC = new TQLMParameter(pcRows);
    QLMParameterPC->setObjectName(QStringLiteral("QLMParameterPC"));
    QLMParameterPCStatus = new TQLMParameter(pcRows);
    QLMParameterPCStatus->setObjectName(QStringLiteral("QLMParameterPCStatus"));
    for (TQLMParameter *row : {QLMParameterPC, QLMParameterPCStatus}) {
        row->SetLabelWidth(180);
        row->setFixedHeight(24);
        pcLayout->addWidget(row);
    }
    QLMParameterPC->SetLabelText(rstrAdvancedPCLabel);
    QLMParameterPCStatus->SetLabelText(rstrAdvancedPCStatusLabel);
    // The state stays inactive until the main page reports through SetPCRows.
    QLMParameterPCStatus->SetValueText(rstrInactive);
    QLMButtonSettings =
        AddRow(AreaTab, QStringLiteral("Settings"), QStringLiteral(":/creator/AdvancedConsole.svg"),
               rstrAdvancedSettingsTitle, rstrAdvancedSettingsDescription, pcRows);

    QLMButtonParameters =
        AddRow(AreaTab, QStringLiteral("Parameters"), QStringLiteral(":/creator/AdvancedParameters.svg"),
               rstrAdvancedParametersTitle, rstrAdvancedParametersDescription, nullptr);
    // AddRow returns only the button, so the panels are fetched by the object names it gave them:
    // the row "Edit" becomes QLMPanelEdit. The names here and there have to be changed together.
    QLMPanelEdit = AreaTab->findChild<TQLMRoundRectPanel *>(QStringLiteral("QLMPanelEdit"));
    QLMPanelSettings = AreaTab->findChild<TQLMRoundRectPanel *>(QStringLiteral("QLMPanelSettings"));
    QLMPanelParameters = AreaTab->findChild<TQLMRoundRectPanel *>(QStringLiteral("QLMPanelParameters"));
    for (QWidget *row : {QLMPanelEdit, QLMPanelSettings, QLMPanelParameters})
        rows->addWidget(row);
    // Takes up the spare height, so the rows stay together at the top.
    rows->addStretch(1);
    MainTabControl->addWidget(AreaTab);

    EditTab = new QWidget(MainTabControl);
    EditTab->setObjectName(QStringLiteral("EditTab"));
    auto *edit = new QVBoxLayout(EditTab);
    edit->setContentsMargins(0, 0, 0, 0);
    EditSteps = new TAdvancedEditSteps(EditTab);
    edit->addWidget(EditSteps);
    // The same tab control the steps use, not a second one; changing its index directly runs the
    // step rules through FOnStepChange.
    EditTabControl = EditSteps->TabControl;
    EditSteps->FOnLeave = [this](QObject *) { ShowAreaTab(); };
    MainTabControl->addWidget(EditTab);

    ParametersTab = new QWidget(MainTabControl);
    ParametersTab->setObjectName(QStringLiteral("ParametersTab"));
    auto *parameters = new QVBoxLayout(ParametersTab);
    parameters->setContentsMargins(0, 0, 0, 0);
    ParametersFrame = new TParametersFrame(ParametersTab);
    parameters->addWidget(ParametersFrame);
    MainTabControl->addWidget(ParametersTab);
    MainTabControl->setCurrentWidget(AreaTab);

    connect(QLMButtonEdit, &QAbstractButton::clicked, this, [this] { OpenEditTab(); });
    connect(QLMButtonSettings, &QAbstractButton::clicked, this, [this] { QLMButtonSettingsClick(); });
    connect(QLMButtonParameters, &QAbstractButton::clicked, this, [this] { OpenParameters(); });
}

// Builds one row with picture, texts and button, and derives all object names from Name. The panel
// is not put into the page's layout here; the constructor does that once all rows exist.
TQLMButton *TAdvancedSettingsFrame::AddRow(QWidget *Parent, const QString &Name, const QString &Image,
                                           const QString &Title, const QString &Description, QWidget *Extra)
{
    auto *panel = new TQLMRoundRectPanel(Parent);
    panel->setObjectName(QStringLiteral("QLMPanel") + Name);
    // A row with an extra widget gets a height of 150 instead of 112, to leave room for it below
    // the description.
    panel->setFixedHeight(Extra ? SettingsRowHeight : RowHeight);
    auto *line = new QHBoxLayout(panel);
    line->setContentsMargins(18, 14, 18, 14);
    line->setSpacing(18);

    TQLMImage *image = CreatorImage(panel, QStringLiteral("QLMImage") + Name, Image, QRect(0, 0, 64, 64));
    image->setFixedSize(64, 64);
    line->addWidget(image, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    TQLMLabel *title =
        CreatorLabel(panel, QStringLiteral("QLMLabel") + Name + QStringLiteral("Title"), Title, 14, true);
    TQLMLabel *description = CreatorLabel(
        panel, QStringLiteral("QLMLabel") + Name + QStringLiteral("Description"), Description, 10);
    description->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(description);
    if (Extra) {
        // The extra widget arrives without a parent; from here on the panel owns it.
        Extra->setParent(panel);
        texts->addWidget(Extra);
    }
    texts->addStretch(1);
    line->addLayout(texts, 1);

    TQLMButton *button =
        CreatorButton(panel, QStringLiteral("QLMButton") + Name, rstrAdvancedEnter, ButtonWidth);
    button->setFixedSize(ButtonWidth, DEFAULT_QLM_BUTTON_HEIGHT);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void TAdvancedSettingsFrame::ShowAreaTab()
{
    MainTabControl->setCurrentWidget(AreaTab);
}

void TAdvancedSettingsFrame::OpenEditTab()
{
    MainTabControl->setCurrentWidget(EditTab);
    // Back on the clock step returns to the start area, and the handler then removes itself, so it
    // serves one visit only. EditProgrammedData sets a different target in the same place.
    EditSteps->SetOnDateAndTimeBack([this](QObject *) {
        ShowAreaTab();
        EditSteps->SetOnDateAndTimeBack(nullptr);
    });
    // The tab is already shown by now. When the busy guard is not obtained, the steps appear
    // without the fresh times that Entered would bring.
    DeliverGuarded([this] {
        const TBusyGuard busy;
        if (!busy)
            return false;
        EditSteps->Entered();
        return true;
    });
}

void TAdvancedSettingsFrame::OpenParameters()
{
    MainTabControl->setCurrentWidget(ParametersTab);
    // Without a main window the device is null. The parameters frame is still given that null, so
    // it does not keep a device from before.
    TDeviceInfo *device = MainForm ? MainForm->GetDeviceInfo() : nullptr;
    ParametersFrame->SetDeviceInfo(device);
    ParametersFrame->SetOnBackClick([this](QObject *) { ShowAreaTab(); });
    // The default text as a name means that no device has been read yet, so nothing is refreshed.
    // The tab opens all the same.
    if (device && device->NazwaUrzadzenia() != DEVICE_INFO_DEFAULT_STRING)
        ParametersFrame->RefreshIfNeeded();
}

// Returns to the start area first, so the page does not stay on another tab while the console is
// used. Without a main window the console gets an empty configuration.
void TAdvancedSettingsFrame::QLMButtonSettingsClick()
{
    ShowAreaTab();
    DeliverGuarded([] {
        StartConsole(MainForm ? MainForm->GetConfigString() : QString());
        return true;
    });
}

// The way in from the main page, past the start area. The picture, the NIP and the line length are
// set before the tabs switch, and when the busy guard is not obtained none of this happens and the
// current page stays.
void TAdvancedSettingsFrame::EditProgrammedData()
{
    if (!MainForm)
        return;
    DeliverGuarded([this] {
        // The line length may be read from the device.
        const TBusyGuard busy;
        if (!busy)
            return false;
        SetDeviceCategoryQLMImage(GeneralCategoryImage(*MainForm));
        const TDeviceInfo &device = *MainForm->GetDeviceInfo();
        // Looked up by name, so a header-data step without such an edit is passed over.
        if (auto *nip = EditSteps->FindFrame(TAdvancedEditSteps::HeaderDataStepIndex)
                            ->findChild<QLineEdit *>(QStringLiteral("NIP"))) {
            // A NIP that was not read leaves the edit empty rather than showing the placeholder.
            nip->setText(device.NumerNIP() == DEVICE_INFO_DEFAULT_STRING ? QString() : device.NumerNIP());
            // The NIP can be edited only while the device is non-fiscal; in every other mode it is
            // shown but locked.
            nip->setReadOnly(device.TrybDzialania() != TTrybDzialania::TrybNiefiskalny);
        }
        EditSteps->SetHeaderLineLength(GetLineLength(device.NazwaUrzadzenia()));
        MainTabControl->setCurrentWidget(EditTab);
        MainForm->MainTabControl->setCurrentWidget(MainForm->TabItemAdvancedSettings);
        // Back leads to the main page here, because the user came from there. The handler replaces
        // the one OpenEditTab may have left.
        EditSteps->SetOnDateAndTimeBack([this](QObject *) {
            if (MainForm)
                MainForm->MainTabControl->setCurrentWidget(MainForm->TabItemMain);
            EditSteps->SetOnDateAndTimeBack(nullptr);
        });
        // Comes last, so the step rules run with the new header data and line length in place.
        EditSteps->Entered();
        return true;
    });
}

void TAdvancedSettingsFrame::SetDeviceCategoryQLMImage(TQLMImage *Value)
{
    // Kept here and passed on, so the page and its steps refer to the same picture.
    FDeviceCategoryQLMImage = Value;
    EditSteps->SetDeviceCategoryQLMImage(Value);
}

void TAdvancedSettingsFrame::SetTheme(TQLMColorTheme Value)
{
    FTheme = Value;
    ChangeTheme(Background, Value);
}

void TAdvancedSettingsFrame::BackgroundThemeChange()
{
    // The background passes its theme on to everything under it; the images swap their two colours.
    FTheme = Background->Theme();
    RecolorCreatorImages(this, FTheme);
}

// A missing link text keeps the one on show, while an empty text clears it. The state is written
// on every call.
void TAdvancedSettingsFrame::SetPCRows(const std::optional<QString> &LinkText, bool Active)
{
    if (LinkText)
        QLMParameterPC->SetValueText(*LinkText);
    QLMParameterPCStatus->SetValueText(Active ? rstrActive : rstrInactive);
}

// Borrows the picture from the offline category page, which goes on owning it. The result is null
// as long as that page does not stand on its tab or has no General panel.
TQLMImage *GeneralCategoryImage(const TMainForm &Form)
{
    auto *page = Form.TabItemOfflineDeviceCategory->findChild<TOfflineDeviceCategoryFrame *>();
    const TCategoryPanels::TPanel *general = page ? page->Categories.Find(TDeviceCategory::General) : nullptr;
    return general ? general->Image : nullptr;
}

void InstallAdvancedSettingsPage()
{
    // Only registers the builder; the page itself comes into being when the window calls it.
    TMainForm::SetAdvancedSettingsPageBuilder([](TMainForm &Form, QWidget *Page) {
        auto *frame = new TAdvancedSettingsFrame(Page);
        auto *layout = new QVBoxLayout(Page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        // The window and the main page keep the callbacks below and may outlive the frame. The
        // guarded pointer turns null when the frame is deleted, so each callback tests it first; a
        // deleted page then reports no unsaved parameters.
        QPointer<TAdvancedSettingsFrame> guarded(frame);
        Form.SetParametersNotSavedYet(
            [guarded] { return guarded && guarded->ParametersFrame->NotSavedYet(); });
        Form.SetOnAdvancedSettingsShow([guarded, &Form] {
            if (!guarded)
                return;
            // Fetched at each show and not once at building, since the offline category page may
            // be placed on its tab later than this page.
            guarded->SetDeviceCategoryQLMImage(GeneralCategoryImage(Form));
            guarded->ShowAreaTab();
        });
        // Without a main page these links are left out, and the edit button keeps its initial
        // state.
        if (TMainFrame *main = Form.MainFrame) {
            main->SetOnEditProgrammedData([guarded] {
                if (guarded)
                    guarded->EditProgrammedData();
            });
            main->SetOnEditEnabledChange([guarded](bool enabled) {
                if (guarded)
                    guarded->QLMButtonEdit->setEnabled(enabled);
            });
            main->SetOnPCRowsChange([guarded](const std::optional<QString> &text, bool active) {
                if (guarded)
                    guarded->SetPCRows(text, active);
            });
            // The callback above reports changes only, so the state at the time of building has to
            // be copied once.
            frame->QLMButtonEdit->setEnabled(main->QLMButtonEditProgrammedData->isEnabled());
        }
    });
}
