#pragma once

// The advanced-options page of the main window. Its start panel (AreaTab) offers three rows: editing data
// already programmed into the connected device with six creator steps in Edit mode (EditTab), starting the
// service console HalvorPL with the current link configuration, and the parameters page (ParametersTab).

#include "Frame.Creator.Host.h"
#include "Frame.Parameters.h"
#include "QLM.Controls.h"

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

extern QString rstrAdvancedEditTitle;
extern QString rstrAdvancedEditDescription;
extern QString rstrAdvancedSettingsTitle;
extern QString rstrAdvancedSettingsDescription;
extern QString rstrAdvancedParametersTitle;
extern QString rstrAdvancedParametersDescription;
extern QString rstrAdvancedEnter;
extern QString rstrAdvancedPCLabel;
extern QString rstrAdvancedPCStatusLabel;

class TMainForm;
class TMainFrame;

// The edit tab's six steps (date and time, tax rates, NIP, header text, header contents, logo) in Edit mode
// for the General category. Every step button is open from the start; a click checks its step first.
// "WSTECZ" on the first step and "DALEJ" on the last leave the steps (FOnLeave).
class TAdvancedEditSteps : public TCreatorHostFrame {
    Q_OBJECT
public:
    explicit TAdvancedEditSteps(QWidget *parent = nullptr);

    static QList<TCreatorStepRow> StepRows();
    // The steps not built yet are stand-ins under the step's name; tests put recording steps in place.
    static void SetStepFactory(TCreatorStepFactory Factory);

    // Passes the mode to the six steps; the NIP step sends nothing itself.
    void SetCreatorMode(TCreatorMode Value) override;
    // Makes the step active; on the date-and-time step the computer's time is taken first. Then the
    // step-change rules run once.
    void SetStepIndex(int Value) override;
    // The logo step follows the paper width when it takes one (a step that is a TCreatorPaperWidth).
    // A click on a step button: its step's check, then the step.
    void StepButtonClick(int Index);

    // Called after "WSTECZ" on the date-and-time step took the page back to its start panel: the edit row
    // and "EDYTUJ" of the main page each install their own way back; none by default.
    void SetOnDateAndTimeBack(TNotifyEvent Handler) { FOnDateAndTimeBack = std::move(Handler); }
    const TNotifyEvent &OnDateAndTimeBack() const { return FOnDateAndTimeBack; }

    // The page's start panel is shown.
    TNotifyEvent FOnLeave;

    // The page is entered: the step shown starts with fresh values (the date-and-time step reads the
    // device's clock, then the computer's).
    void Entered();

    static constexpr int DateAndTimeStepIndex = 0;
    static constexpr int HeaderDataStepIndex = 2;
    static constexpr int GraphicLogoStepIndex = 5;

private:
    void ActivateEditButton(int Index, bool Completed);
    void EditStepStateChange(QObject *Sender);
    void EditStepChange();
    void EditPrevStep(QObject *Sender);
    void EditNextStep(QObject *Sender);
    // Clicks the named action button of the date-and-time step when it has one.
    void RunDateAndTimeAction(const char *ButtonName);

    TNotifyEvent FOnDateAndTimeBack;
    bool FSettingStepIndex = false;
};

class TAdvancedSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAdvancedSettingsFrame(QWidget *AOwner = nullptr);

    void ShowAreaTab();
    // "WEJDŹ" of the edit row: the edit tab, and back from the date-and-time step to the start panel.
    void OpenEditTab();
    // Opens the parameters page for the main window's device record: the parameters tab active, the record
    // bound, back to the area tab, and a read when the device is known and its parameters are not read yet.
    void OpenParameters();
    // "WEJDŹ" of the options row: the console with the main window's link configuration. A failure goes to
    // the main window's exception handler; the page stays on its start panel.
    void QLMButtonSettingsClick();
    // The main page's "EDYTUJ": the edit tab for the connected device (its NIP, read-only unless the device
    // is not fiscal, and its line length), back from the date-and-time step to the main page.
    void EditProgrammedData();

    void SetDeviceCategoryQLMImage(TQLMImage *Value);
    TQLMImage *DeviceCategoryQLMImage() const { return FDeviceCategoryQLMImage; }
    void SetTheme(TQLMColorTheme Value);
    TQLMColorTheme GetTheme() const { return FTheme; }
    // The console link rows: the link text (kept when none is given) and whether the link is set up.
    void SetPCRows(const std::optional<QString> &LinkText, bool Active);

    TQLMBackground *Background;
    QStackedWidget *MainTabControl;
    QWidget *AreaTab;
    QWidget *EditTab;
    QWidget *ParametersTab;
    TQLMRoundRectPanel *QLMPanelEdit;
    TQLMRoundRectPanel *QLMPanelSettings;
    TQLMRoundRectPanel *QLMPanelParameters;
    TQLMButton *QLMButtonEdit;
    TQLMButton *QLMButtonSettings;
    TQLMButton *QLMButtonParameters;
    TQLMParameter *QLMParameterPC;
    TQLMParameter *QLMParameterPCStatus;
    TAdvancedEditSteps *EditSteps;
    QStackedWidget *EditTabControl;
    TParametersFrame *ParametersFrame;

private:
    // One row of the start panel: an image, a title, a description, what else the row shows and "WEJDŹ".
    TQLMButton *AddRow(QWidget *Parent, const QString &Name, const QString &Image, const QString &Title,
                       const QString &Description, QWidget *Extra);
    void BackgroundThemeChange();

    QPointer<TQLMImage> FDeviceCategoryQLMImage;
    TQLMColorTheme FTheme = TQLMColorTheme::QLMDark;
};

// The General image of the main window's offline category page, the category image of this page (none
// before the creator pages exist).
TQLMImage *GeneralCategoryImage(const TMainForm &Form);

// Builds the page into the main window's advanced-options tab and hooks it to the window (its closing
// question and its advanced-options button) and to the main page ("EDYTUJ", its enabled state and the
// console link rows). The program installs it before the window is made, and so do the tests.
void InstallAdvancedSettingsPage();
