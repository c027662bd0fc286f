#pragma once

// What the online creator, the offline creator and the advanced-options page share: a column of step
// buttons, the steps on a tab control whose tabs are hidden, the activation chain of the buttons (a button
// opens only while the one above it is open), the progress of the furthest step reached, the creator data
// file and the popups over a fog.

#include "Creator.PaperWidth.h"
#include "FiscalPrinter.TextHeader.h"
#include "Frame.Creator.BasicFrame.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <functional>

// Progress of a creator: the furthest step reached (Pos) of Min … Max.
using TCreatorProgressEvent =
    std::function<void(QObject *Sender, TCreatorMode Mode, int Min, int Max, int Pos)>;

// One row of a creator's step table.
struct TCreatorStepRow {
    QString TabName;
    QString FrameName;
    QString ButtonName;
    const QString *Caption;
    // The creator data file's section of the step.
    QString Section;
};

// Makes the step frame of a row; the steps that are not built yet are the base frame under the step's name.
using TCreatorStepFactory =
    std::function<TFiscalizationStepBasicFrame *(int Index, const TCreatorStepRow &Row, QWidget *Parent)>;
TFiscalizationStepBasicFrame *MakeStandInStep(int Index, const TCreatorStepRow &Row, QWidget *Parent);

// Holds the files a save writes beside the creator data file (the logo picture): each is written under a
// temporary name at once and takes its real name only when the save commits; a dropped save deletes it.
class TCreatorSaveBatch {
public:
    explicit TCreatorSaveBatch(const TIniFile &IniFile);
    ~TCreatorSaveBatch();
    TCreatorSaveBatch(const TCreatorSaveBatch &) = delete;
    TCreatorSaveBatch &operator=(const TCreatorSaveBatch &) = delete;

    // The batch of a save into this INI file, or none outside a save.
    static TCreatorSaveBatch *Of(const TIniFile &IniFile);
    // Writes Data beside FileName under a temporary name; raises EIniFileException when it cannot.
    void AddFile(const QString &FileName, const QByteArray &Data);
    void Commit();
    void Rollback();

private:
    const TIniFile &FIniFile;
    QList<std::pair<QString, QString>> FFiles; // temporary name, real name
};

class TCreatorHostFrame : public QWidget, public TCreatorPaperWidth {
    Q_OBJECT
public:
    TCreatorHostFrame(QList<TCreatorStepRow> Rows, const TCreatorStepFactory &Factory, QWidget *parent);
    ~TCreatorHostFrame() override;

    virtual void SetCreatorMode(TCreatorMode Value);
    TCreatorMode GetCreatorMode() const { return FCreatorMode; }
    void SetDeviceCategory(TDeviceCategory Value);
    TDeviceCategory GetDeviceCategory() const { return FDeviceCategory; }
    void SetDeviceCategoryQLMImage(TQLMImage *Value);
    TQLMImage *GetDeviceCategoryQLMImage() const { return FDeviceCategoryQLMImage; }
    void SetCreatorDataFileName(const QString &Value);
    QString GetCreatorDataFileName() const { return FCreatorDataFileName; }
    virtual void SetStepIndex(int Value);
    int GetStepIndex() const { return TabControl->currentIndex(); }
    void ClearCreatorData();
    bool GetNotSavedYet() const;
    void SetTheme(TQLMColorTheme Value);
    TQLMColorTheme GetTheme() const { return FTheme; }

    // The whole file: DeviceInfo, the host's own sections, then the steps in table order. One batch of the
    // INI class and one replace of the file: a failing step leaves the old file (and its picture) as it was.
    void SaveCreatorDataToFile(const QString &FileName);
    // The steps' sections only (the run popups' save).
    void SaveStepsToFile(const QString &FileName);
    void LoadCreatorDataFromFile(const QString &FileName);

    void ResetCreatorControls();
    void ActivateButton(int Index, bool Prepared, bool Completed);
    void DeactivateButton(int Index);
    TQLMButton *FindButton(int Index) const;
    TQLMButton *FindPriorButton(int Index) const;
    TFiscalizationStepBasicFrame *FindFrame(int Index) const;
    TQLMImage *ButtonTick(int Index) const;
    int StepCount() const { return int(FSteps.size()); }
    const QList<TCreatorStepRow> &Rows() const { return FRows; }

    // Popups: the main window's caption and bottom bars are disabled while one is shown over the fog.
    void SetPopupBars(QWidget *CaptionBar, QWidget *BottomBar);
    void ShowPopup(TQLMPanel *Popup);
    void HidePopup(TQLMPanel *Popup);
    // A click on the image hides the nearest panel among its parents (the popup).
    void InstallPopupCloseImage(TQLMImage *Image);
    // The popup shown last and still shown, or none.
    TQLMPanel *ShownPopup() const;
    // Esc on the shown popup: does what a click on its close image does while the image is shown; nothing
    // while it is hidden (a run goes on). True when a popup was shown.
    bool EscapePopup();
    // The control a step's keyboard work starts on: its first input (edit, list, box, grid), else its
    // "DALEJ", else its first other control that is not "WSTECZ"; none when it has nothing to focus.
    static QWidget *FirstFocusOfStep(TFiscalizationStepBasicFrame *Step);

    // The width passes on to the steps that follow it (the logo step), whose width is then the host's.
    void SetPaperWidth(int PaperWidth) override;
    int GetPaperWidth() const override;
    // The header model's line length: 64 characters for 80-mm paper, 42 for 57-mm paper.
    void SetHeaderLineLength(int Value);
    int GetHeaderLineLength() const { return FHeaderLineLength; }
    // The header model the header data, text and contents steps share; none when the host has no such steps.
    THeaderLines *HeaderLines() const { return FHeaderLines.get(); }
    // The folder the save dialog opens in.
    void SetDefaultSaveFolder(const QString &Folder);
    QString GetDefaultSaveFolder() const;

    virtual void AfterTranslation();

    TCreatorProgressEvent FOnProgress;
    // Fired when the technician goes back from the first step.
    TNotifyEvent FOnGoBack;
    int FLastActiveTabIndex = 0;

    TQLMBackground *Background;
    TQLMPanel *StepButtonsPanel;
    QStackedWidget *TabControl;
    TRectangle *PopupFog;
    TQLMPanel *SaveDataPopup_Hidden;
    TQLMLabel *SaveDataFolderLabel;

protected:
    // What a host does before its buttons are reset (the online creator uncompletes its first two steps).
    virtual void BeforeReset() {}
    // The step-change side effects of a step, before the buttons are refreshed.
    virtual void StepEntered(int) {}
    virtual void SaveOwnSections(TIniFile &) {}
    virtual void LoadOwnSections(TIniFile &) {}
    void ReportProgress();
    // Binds one header model to the header data, text and contents steps at FirstIndex and the two after it,
    // when they are such steps.
    void BindHeaderLines(int FirstIndex);
    void StepStateChange(QObject *Sender);
    void StepChange(QObject *Sender);
    void PrevStepHandler(QObject *Sender);
    void NextStepHandler(QObject *Sender);
    void SetButtonTheme(TQLMButton *Button, TQLMColorTheme Theme);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The steps fill what the button column leaves.
    void resizeEvent(QResizeEvent *Event) override;
    // The page entered by keyboard starts on the current step's first input.
    void showEvent(QShowEvent *Event) override;
    // Gives the current step's first focus to the keyboard, unless a popup is shown or (without
    // EvenFromTheColumn) the focus is on a step button: the technician chooses steps in the column.
    void FocusCurrentStep(bool EvenFromTheColumn = false);

    QList<TCreatorStepRow> FRows;
    QList<TFiscalizationStepBasicFrame *> FSteps;
    QList<TQLMButton *> FButtons;
    TCreatorMode FCreatorMode = TCreatorMode::UnknownMode;
    TDeviceCategory FDeviceCategory = TDeviceCategory::UnknownCategory;
    QPointer<TQLMImage> FDeviceCategoryQLMImage;
    QString FCreatorDataFileName;
    TQLMColorTheme FTheme = TQLMColorTheme::QLMDark;
    int FPaperWidth = 57;
    int FHeaderLineLength = 64;
    QPointer<QWidget> FCaptionBar;
    QPointer<QWidget> FBottomBar;
    std::unique_ptr<THeaderLines> FHeaderLines;
    // The popups shown, the last on top, each with the control that had the focus before it.
    QList<std::pair<QPointer<TQLMPanel>, QPointer<QWidget>>> FShownPopups;
    // Set by a step's own "DALEJ" or "WSTECZ" until the step change it starts.
    bool FStepLeftByItsButton = false;

private:
    void SaveToFile(const QString &FileName, bool Whole);
};
