#pragma once

// The base of every creator step: one look (icon, category line, title, mode line and the buttons "WSTECZ",
// "WYŚLIJ DO DRUKARKI", "DALEJ"), one life cycle (prepared when the data were checked, completed when they
// were sent or accepted), one way to move (sliding the tab control that holds the steps) and one way to store
// a step (an INI section per step, one key per control, the key being the control's object name). The step
// never knows its host: the host listens to the step's events.

#include "Common.IniFile.h"
#include "FiscalPrinter.Fiscalization.Data.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

extern QString rstrCreatorModeUnknown;
extern QString rstrCreatorModeEdit;
extern QString rstrCreatorModeTraining;
extern QString rstrCreatorModeOffline;
extern QString rstrCreatorModeFiscalization;
extern QString rstrDeviceCategoryUnknown;
extern QString rstrDeviceCategoryGeneral;
extern QString rstrDeviceCategoryVending;
extern QString rstrDeviceCategoryTaxi;
extern QString rstrDeviceCategoryPharmacy;
extern QString rstrDeviceCategoryTicket;
extern QString rstrDeviceCategoryTaxFree;
extern QString rstrDeviceCategoryOther;
extern QString rstrDeviceCategoryGastro;
extern QString rstrStepCategoryLabel;
extern QString rstrStepBack;
extern QString rstrStepSend;
extern QString rstrStepNext;

// Display texts; empty for a value outside the enumeration. The message variables are read at every call, so
// a language change shows at once.
QString CreatorModeToStr(TCreatorMode Value);
QString CreatorModeToStr(int Value);
QString DeviceCategoryToStr(TDeviceCategory Value);
QString DeviceCategoryToStr(int Value);

// Colours of the creator's images that the theme swaps: white in the dark theme, dark blue in the bright one.
constexpr quint32 CREATOR_DARK_IMAGE_COLOR = 0xFFFFFF;
constexpr quint32 CREATOR_BRIGHT_IMAGE_COLOR = 0x104781;
// Recolours the images of a tree for a theme (white to dark blue in the bright theme, back in the dark).
void RecolorCreatorImages(QObject *Root, TQLMColorTheme Theme);

class TFiscalizationStepBasicFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFiscalizationStepBasicFrame(QWidget *parent = nullptr);
    ~TFiscalizationStepBasicFrame() override;

    // ---- Virtual operations, in the order of their slots ----
    virtual void SetCreatorMode(TCreatorMode Value);
    virtual void SetDeviceCategory(TDeviceCategory Value);
    virtual void SetDeviceCategoryQLMImage(TQLMImage *Value);
    virtual void PrevStep();
    virtual void NextStep();
    virtual bool GetIsPrepared() const;
    virtual void SetIsPrepared(bool Value);
    virtual bool GetIsCompleted() const;
    virtual void SetIsCompleted(bool Value);
    virtual void Unprepare();
    virtual void Uncomplete();
    virtual void ClearData();
    virtual void CheckData();
    virtual void SendData();
    virtual void SaveData(TIniFile &IniFile, const QString &Section);
    virtual void LoadData(TIniFile &IniFile, const QString &Section);
    virtual void AfterTranslation();

    // ---- Other operations ----
    // The index of the step's tab item in its tab control, -1 off a tab item.
    int GetStepIndex();
    TCreatorMode GetCreatorMode() const { return FCreatorMode; }
    TDeviceCategory GetDeviceCategory() const { return FDeviceCategory; }
    TQLMImage *DeviceCategoryQLMImage() const { return FDeviceCategoryQLMImage; }
    bool CanBeUnprepared() const { return FCanBeUnprepared; }
    void SetCanBeUnprepared(bool Value) { FCanBeUnprepared = Value; }
    bool IsModified() const { return FModified; }
    // Descendants call it when the technician edits a control.
    void SetModified() { FModified = true; }

    // A new handler of these two is called once at once, so a new listener starts from the current state.
    void SetOnIsPreparedChange(TNotifyEvent Handler);
    void SetOnIsCompletedChange(TNotifyEvent Handler);
    TNotifyEvent FOnCreatorModeChange;
    TNotifyEvent FOnStepChange;
    TNotifyEvent FOnPrevStep;
    TNotifyEvent FOnNextStep;

    void QLMButtonBackClick();
    void QLMButtonNextClick();
    void QLMButtonSendClick();
    void StepBackgroundThemeChange();

    // The tab control and the tab item that hold the step, found by a walk up the parents and kept.
    QStackedWidget *TabControl();
    QWidget *TabItem();

    // ---- Controls (their object names are also the file's keys) ----
    TQLMBackground *StepBackground;
    TQLMImage *StepIconImage;
    TQLMLabel *CategoryLabelBackground;
    TQLMLabel *CategoryLabel;
    TQLMLabel *Category;
    TQLMLabel *StepTitle;
    TQLMLabel *Mode;
    TQLMButton *QLMButtonBack;
    TQLMButton *QLMButtonSend;
    TQLMButton *QLMButtonNext;

protected:
    void FireStepChange();
    // The buttons keep to the bottom edge as the step grows or shrinks.
    void resizeEvent(QResizeEvent *Event) override;

    TNotifyEvent FOnIsPreparedChange;
    TNotifyEvent FOnIsCompletedChange;
    QPointer<QStackedWidget> FTabControl;
    QPointer<QWidget> FTabItem;
    TCreatorMode FCreatorMode = TCreatorMode::UnknownMode;
    TDeviceCategory FDeviceCategory = TDeviceCategory::UnknownCategory;
    QPointer<TQLMImage> FDeviceCategoryQLMImage;
    bool FCanBeUnprepared = false;
    bool FPrepared = false;
    bool FCompleted = false;
    bool FModified = false;
};

// Moves a tab control one tab on (Delta 1) or back (-1) at once; the new page slides in for a moment.
void SlideTab(QStackedWidget *TabControl, int Delta);

// ---- INI routines: each stores one control under keys made of its object name ----
void SaveEdit(TIniFile &IniFile, const QString &Section, const QLineEdit *Edit);
void LoadEdit(TIniFile &IniFile, const QString &Section, QLineEdit *Edit);
void SaveMemo(TIniFile &IniFile, const QString &Section, const QPlainTextEdit *Memo);
void LoadMemo(TIniFile &IniFile, const QString &Section, QPlainTextEdit *Memo);
void SaveComboBox(TIniFile &IniFile, const QString &Section, const QComboBox *ComboBox);
void LoadComboBox(TIniFile &IniFile, const QString &Section, QComboBox *ComboBox);
void SaveLabel(TIniFile &IniFile, const QString &Section, const TQLMLabel *Label);
void LoadLabel(TIniFile &IniFile, const QString &Section, TQLMLabel *Label);
void SaveParameter(TIniFile &IniFile, const QString &Section, const TQLMParameter *Parameter);
void LoadParameter(TIniFile &IniFile, const QString &Section, TQLMParameter *Parameter);
void SaveRadioButton(TIniFile &IniFile, const QString &Section, const TQLMRadioButton *RadioButton);
void LoadRadioButton(TIniFile &IniFile, const QString &Section, TQLMRadioButton *RadioButton);
void SaveCheckBox(TIniFile &IniFile, const QString &Section, const TQLMCheckBox *CheckBox);
void LoadCheckBox(TIniFile &IniFile, const QString &Section, TQLMCheckBox *CheckBox);
