#pragma once

// The one dialog panel of the main window: messages, questions, simple input and the progress display of long
// device operations. Nothing blocks: a request shows the panel and returns, the answer comes back later
// through the callback the caller handed in.

#include "Common.Exception.h"
#include "Dialog.Warning.h"
#include "FiscalPrinter.Detector.h"
#include "QLM.Controls.CaptionBar.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.ProgressBar.h"
#include "QLM.Controls.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

extern QString rstrInformation;
extern QString rstrWarning;
extern QString rstrError;
extern QString rstrQuestion;
extern QString rstrDialogButtonYesCaption;
extern QString rstrDialogButtonNoCaption;
extern QString rstrDialogButtonOKCaption;
extern QString rstrDialogButtonCancelCaption;
extern QString rstrInterruptedByUser;
// The reveal button of a masked entry: shows the typed text, and hides it again.
extern QString rstrDialogRevealCaption;
extern QString rstrDialogConcealCaption;
// Accessible names of the dialog kinds' icons.
extern QString rstrDialogIconInformation;
extern QString rstrDialogIconWarning;
extern QString rstrDialogIconError;
extern QString rstrDialogIconQuestion;

// EInterruptedByUser, the exception of a progress run that the user stopped, is the detector's.

using TDialogMethod = std::function<void()>;
using TOnDialogReadStr = std::function<void(const QString &Value)>;
using TOnDialogGetInt = std::function<void(int Value)>;
using TOnDialogGetStr = std::function<void(const QString &Value)>;
using TDialogGetIndexesMethod = std::function<void(const QList<int> &Value)>;

// SVG texts of the dialog kinds' icons and of the close cross, as drawn (before recolouring).
QString DialogIconInfo();
QString DialogIconWarning();
QString DialogIconError();
QString DialogIconQuestion();
QString DialogIconClose();

// Also where the device writers show a warning that does not stop them.
class TDialogPanel : public TQLMPanel, public TWarningDialog {
    Q_OBJECT
public:
    // The panel lies over Fog, which dims the window behind it while the panel is open.
    TDialogPanel(QWidget *parent, TRectangle *Fog);

    void ShowInfo(const QString &Info, const QString &Details, bool HideButtons);
    void ShowWarning(const QString &Warning, const QString &Details, bool HideButtons);
    // A writer's warning: the text as the main text, no details, the OK button shown.
    void ShowWarning(const QString &Message) override;
    void ShowError(const QString &Error, const QString &Details, bool HideButtons);
    void HideInfo();
    void ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                      TDialogMethod OnNoMethod);
    // Secret: the entry is masked until its reveal button is pressed.
    void ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                    TOnDialogReadStr OnReadMethod, bool Secret = false);
    void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                     int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelectMethod);
    void SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                            const QString &DefaultString, int VisibleItemsCount,
                            TOnDialogGetStr OnSelectMethod);
    void GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                           const QList<int> &CheckedIndexes, int VisibleItemsCount,
                           TDialogGetIndexesMethod OnGetIndexesMethod);
    void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos);
    // Shows the values, lets the window process its events once and tells whether the user asked to stop.
    void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted);
    void HideProgressInfo();
    // Closes the progress display and raises EInterruptedByUser.
    [[noreturn]] void InterruptProgress();

    bool ProgressInterrupted() const { return FProgressInterrupted; }
    // Open and shows the progress bar.
    bool ShowsProgress() const;
    void CloseDialog();

    // The answers: the close button (also Esc and a message's OK), Yes (also Enter) and No.
    void QLMButtonCloseDialogClick();
    void QLMButtonDialogYesClick();
    void QLMButtonDialogNoClick();

    void SetTheme(TQLMColorTheme theme) override;

    TQLMPanel *QLMPanelCaption;
    TQLMButton *QLMButtonCloseDialog;
    TQLMImage *QLMImageCloseDialog;
    TQLMLabel *QLMLabelDialogCaption;
    TQLMImage *QLMImageDialogType;
    TQLMLabel *QLMLabelDialogText;
    TQLMLabel *QLMLabelDialogDetails;
    TQLMEditBackground *QLMPanelDialogEditBackground;
    QLineEdit *QLMPanelDialogEdit;
    TQLMButton *QLMButtonDialogReveal;
    TQLMProgressBar *QLMDialogProgressBar;
    TQLMListBoxBackground *QLMPanelDialogListBackground;
    TListBox *QLMPanelDialogList;
    TQLMButton *QLMButtonDialogYes;
    TQLMButton *QLMButtonDialogNo;
    TQLMButton *QLMButtonDialogOK;

private:
    enum TKind { KindInfo, KindWarning, KindError, KindQuestion };
    void SetIcon(TKind Kind);
    void SetCaption(const QString &Caption);
    void SetMainText(const QString &Text);
    // The edit and the list carry the prompt as their accessible name.
    void SetPromptName(const QString &Prompt);
    void ClearCallbacks();
    void PrepareDialog(const QString &Caption, const QString &Info, const QString &Details, bool HideButtons);
    void PrepareInput(const QString &Caption, const QString &Text, const QString &Details);
    void FillList(const QStringList &Items, bool CheckBoxes, int VisibleItemsCount);
    void AdjustDialog();
    void OpenDialog();
    void QLMPanelDialogListToEdit();
    void QLMPanelDialogThemeChange();
    void SetEntryMasked(bool Masked);

    TRectangle *FFog;
    TKind FIconKind = KindInfo;
    bool FListToEdit = false;

    TDialogMethod FOnDialogYes;
    TDialogMethod FOnDialogNo;
    TOnDialogReadStr FOnDialogRead;
    TOnDialogGetInt FOnDialogSelect;
    TOnDialogGetStr FOnDialogSelectString;
    TDialogGetIndexesMethod FOnGetIndexesMethod;
    bool FProgressInterrupted = false;
};
