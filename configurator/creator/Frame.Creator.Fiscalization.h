#pragma once

// The end of the online creator: the confirmation popups, the fiscalization (or training activation) run on
// the device with its progress, cancel and retry, the wait for the fiscal printout, the logo restore, the
// next device of the same taxpayer, and the popup that programs the next service inspection date.
// TCreatorFrame holds these controls; its run members live in Frame.Creator.Fiscalization.cpp.

#include "Common.Exception.h"
#include "QLM.Controls.ProgressBar.h"
#include "QLM.Controls.h"

#include <QCalendarWidget>
#include <QLineEdit>

extern QString rstrFiscalizationPopupTitle;
extern QString rstrTrainingPopupTitle;
extern QString rstrPopupMerchantName;
extern QString rstrPopupMerchantNIP;
extern QString rstrPopupNumberingType;
extern QString rstrPopupOwnership;
extern QString rstrPopupUseType;
extern QString rstrPopupImportant;
extern QString rstrPopupPrepareServiceMode;
extern QString rstrPopupCheckInternet;
extern QString rstrPopupCheckInternetMenu;
extern QString rstrPopupFiscalize;
extern QString rstrPopupActivateTraining;
extern QString rstrFiscalizationInProgress;
extern QString rstrTrainingInProgress;
extern QString rstrPopupWatchDisplay;
extern QString rstrPopupConfirmOnKeypad;
extern QString rstrPopupServiceModeRequired;
extern QString rstrPopupFiscalPrintout;
extern QString rstrPopupTrainingPrintout;
extern QString rstrPopupSaveDataCopy;
extern QString rstrPopupReturnToCreator;
extern QString rstrPopupRetryFiscalization;
extern QString rstrPopupRetryTraining;
extern QString rstrPopupCancel;
extern QString rstrPrinterFiscalized;
extern QString rstrPrinterReadyToWork;
extern QString rstrDeviceBeingPrepared;
extern QString rstrFiscalizeSimilarDevice;
extern QString rstrSavePrinterDataCopy;
extern QString rstrTrainingCancelledTitle;
extern QString rstrTrainingCancelledDetails;
extern QString rstrTrainingErrorTitle;
extern QString rstrTrainingErrorDetails;
extern QString rstrFiscalizationCancelledTitle;
extern QString rstrFiscalizationCancelledDetails;
extern QString rstrFiscalizationErrorTitle;
extern QString rstrFiscalizationErrorDetails;
extern QString rstrTrainingModeReady;
extern QString rstrFiscalPrintoutNotConfirmed;
extern QString rstrNextDeviceReloadFailed;
extern QString rstrDeviceFiscalBeforeRun;
extern QString rstrInspectionTitle;
extern QString rstrInspection24Months;
extern QString rstrInspection12Months;
extern QString rstrInspectionCustomDate;
extern QString rstrInspectionDatePrompt;
extern QString rstrInspectionCalendar;
extern QString rstrInspectionPhonePrompt;
extern QString rstrInspectionSaveOrChange;
extern QString rstrInspectionNotificationsSaved;
extern QString rstrInspectionDateCaption;
extern QString rstrInspectionPhoneCaption;
extern QString rstrInspectionNotifyFrom;
extern QString rstrInspectionReminder;
extern QString rstrInspectionConfirmOnPrinter;
extern QString rstrInspectionFinishing;
extern QString rstrInspectionInvalidDate;
extern QString rstrInspectionDateBeforeToday;
extern QString rstrInspectionDateTooLate;
extern QString rstrInspectionNoPhone;

// No good status read for the printout wait's silence limit: the printout cannot be confirmed.
HALVOR_DECLARE_EXCEPTION(EFiscalPrintoutNotConfirmed, Exception);
// The temporary file of the next device could not be loaded again; its message names the file.
HALVOR_DECLARE_EXCEPTION(ENextDeviceReloadFailed, Exception);

class QEventLoop;
class TFiscalPrinterFiscalizationWriter;
class TFiscalPrinterServiceInspectionDateWriter;

// The popups of the run and their controls, named as the creator's form names them.
struct TFiscalizationRunControls {
    // Confirmation, fiscalization mode.
    TQLMPanel *FiscalizationPopup1 = nullptr;
    TQLMLabel *QLMLabelMerchantName = nullptr;
    TQLMLabel *QLMLabelMerchantNIP = nullptr;
    TQLMLabel *QLMLabelCategory = nullptr;
    TQLMLabel *QLMLabelNumbringType = nullptr;
    TQLMLabel *QLMLabelOwnership = nullptr;
    TQLMLabel *QLMLabelUseType = nullptr;
    TQLMButton *Fiscalize = nullptr;
    // Where the keyboard starts: Return on it closes the confirmation, never fiscalizes.
    TQLMButton *CancelFiscalizationPopup1 = nullptr;
    TQLMImage *CloseFiscalizationPopup1 = nullptr;
    // Confirmation, training mode.
    TQLMPanel *TrainingPopup1 = nullptr;
    TQLMLabel *QLMLabelTrainingMerchantName = nullptr;
    TQLMLabel *QLMLabelTrainingMerchantNIP = nullptr;
    TQLMLabel *QLMLabelTrainingCategory = nullptr;
    TQLMLabel *QLMLabelTrainingNumbringType = nullptr;
    TQLMLabel *QLMLabelTrainingOwnership = nullptr;
    TQLMLabel *QLMLabelTrainingUseType = nullptr;
    TQLMButton *ActivateTrainigMode = nullptr;
    TQLMButton *CancelTrainingPopup1 = nullptr;
    TQLMImage *CloseTrainingPopup1 = nullptr;
    // Run in progress, fiscalization mode.
    TQLMPanel *FiscalizationPopup2 = nullptr;
    TQLMProgressBar *QLMProgressBar2 = nullptr;
    TQLMButton *SaveCreatorData = nullptr;
    TQLMButton *ReturnToCreator = nullptr;
    TQLMButton *RetryFiscalization = nullptr;
    TQLMButton *QLMButtonCancelFiscalization = nullptr;
    TQLMImage *CloseFiscalizationPopup2 = nullptr;
    // Run in progress, training mode.
    TQLMPanel *TrainingPopup2 = nullptr;
    TQLMProgressBar *QLMTrainingProgressBar2 = nullptr;
    TQLMButton *SaveTrainingCreatorData = nullptr;
    TQLMButton *ReturnToTrainingCreatora = nullptr;
    TQLMButton *RetryTrainingModeActivation = nullptr;
    TQLMButton *QLMButtonCancelTrainingModeActivation = nullptr;
    TQLMImage *CloseTrainingPopup2 = nullptr;
    // After a successful fiscalization.
    TQLMPanel *FiscalizationPopup3 = nullptr;
    TQLMLabel *QLMLabel25 = nullptr;
    TQLMLabel *QLMLabel53 = nullptr;
    TQLMProgressBar *QLMProgressBar3 = nullptr;
    TQLMButton *QLMButtonFiscalizeSimiliarDevice = nullptr;
    TQLMButton *QLMButton8 = nullptr;
    TQLMButton *QLMButtonCancelWaitingForFiscalizationFinalization = nullptr;
    TQLMImage *CloseFiscalizationPopup3 = nullptr;
    // The next service inspection.
    TQLMPanel *ServiceInspectionPopup = nullptr;
    TQLMRadioButton *QLMRadioButtonInspectionIn24Months = nullptr;
    TQLMRadioButton *QLMRadioButtonInspectionIn12Months = nullptr;
    TQLMRadioButton *QLMRadioButtonInspectionOnDate = nullptr;
    QLineEdit *QLMEditServiceInspectionDate = nullptr;
    TQLMButton *QLMButtonServiceInspectionCalendar = nullptr;
    QCalendarWidget *ServiceInspectionCalendar = nullptr;
    QLineEdit *QLMEditServiceInspectionPhoneNumber = nullptr;
    TQLMButton *QLMButtonStartOrCancelServiceInspectionProgramming = nullptr;
    TQLMProgressBar *QLMProgressBarServiceInspection = nullptr;
    TQLMLabel *QLMLabelConfirmServiceInspectionDateLabel = nullptr;
    TQLMLabel *QLMLabelNotificationsSavedCaption = nullptr;
    TQLMLabel *QLMLabelNotificationsSaved = nullptr;
    TQLMLabel *QLMLabelInspectionDateCaption = nullptr;
    TQLMLabel *QLMLabelInspectionDate = nullptr;
    TQLMLabel *QLMLabelInspectionPhoneCaption = nullptr;
    TQLMLabel *QLMLabelInspectionPhone = nullptr;
    TQLMLabel *QLMLabelNotifyFromCaption = nullptr;
    TQLMLabel *QLMLabelNotifyFrom = nullptr;
    TQLMImage *CloseServiceInspectionPopup = nullptr;

    // State of the run: the writer while it runs (the cancel button talks to it), the printout wait's cancel
    // flag and the inspection writer while it runs.
    TFiscalPrinterFiscalizationWriter *FFiscalizationWriter = nullptr;
    bool FCancelWaitingForNewPrintout = false;
    // The pause of the printout wait between two reads, which its cancel button ends at once.
    QEventLoop *FPrintoutPause = nullptr;
    TFiscalPrinterServiceInspectionDateWriter *FServiceInspectionDateWriter = nullptr;
    // The run of one device lasts until it succeeds or the creator is reset (a new file, a clear, the next
    // device, a reopening for another device). FFiscalizationSent: a fiscalization command may have reached
    // the device in this run; FFiscalBeforeRun: the device's fiscal flag as read before the run's first one.
    bool FFiscalizationSent = false;
    bool FFiscalBeforeRun = false;
    // How long the fiscalization command's wait goes on while the device answers no status query (ms).
    int FFiscalizationSilenceLimit = 60000;
    // How long the printout wait goes on without a good status read (ms), and its pause between reads.
    int FPrintoutSilenceLimit = 60000;
    int FPrintoutReadInterval = 500;
};
