#pragma once

// The online fiscalization creator: ten steps on the connected device, or a training run on demo data.

#include "Frame.Creator.Fiscalization.h"
#include "Frame.Creator.Host.h"

#include <QDate>
#include <optional>

class TFiscalizationSummaryFrame;

extern QString rstrStepDateAndTime;
extern QString rstrStepTaxRates;
extern QString rstrStepHeaderData;
extern QString rstrStepHeaderText;
extern QString rstrStepHeaderContents;
extern QString rstrStepGraphicLogo;
extern QString rstrStepTaxOffice;
extern QString rstrStepService;
extern QString rstrStepVerification;
extern QString rstrStepFiscalization;
extern QString rstrStepTraining;

class TCreatorFrame : public TCreatorHostFrame, public TFiscalizationRunControls {
    Q_OBJECT
public:
    explicit TCreatorFrame(QWidget *parent = nullptr);

    // The step frames of the table; the steps not built yet are stand-ins under the step's name.
    static QList<TCreatorStepRow> StepRows();
    static void SetStepFactory(TCreatorStepFactory Factory);

    // Captions the last step for the mode, then passes the mode to the ten steps; the header-data,
    // tax-office, service, verification and summary steps send nothing themselves.
    void SetCreatorMode(TCreatorMode Value) override;
    void AfterTranslation() override;
    // Shows a step; the date-and-time step opens with fresh times: the computer's, then the device's.
    void SetStepIndex(int Value) override;

    TNotifyEvent &FOnGoToDeviceCategory = FOnGoBack;

    // Opening the creator for a device (from the category page): the data stay, but nothing counts as sent
    // to the device any more; the step buttons and the progress are reset and the creator shows step 0.
    void ForgetDeviceState();
    // Opening the creator from the category page: for the device, mode and category it was left with, the
    // steps' ticks, buttons and progress stay as the data do; for any other the device state is forgotten.
    void EnterFromCategory();

    static constexpr int DateAndTimeStepIndex = 0;
    static constexpr int TaxRatesStepIndex = 1;
    static constexpr int HeaderDataStepIndex = 2;
    static constexpr int HeaderContentsStepIndex = 4;
    static constexpr int GraphicLogoStepIndex = 5;
    static constexpr int TaxOfficeStepIndex = 6;
    static constexpr int ServiceStepIndex = 7;
    static constexpr int VerificationStepIndex = 8;
    static constexpr int SummaryStepIndex = 9;

    // ---- The run (Frame.Creator.Fiscalization.cpp) ----
    void StartFiscalization(QObject *Sender);
    void FiscalizeClick();
    void PerformFiscalization();
    void FinalizeFiscalization();
    void WaitForFiscalPrintout();
    void RestoreGraphicLogo();
    void CancelFiscalizationClick();
    void RetryFiscalizationClick();
    void ReturnToCreatorClick();
    void SaveCreatorDataClick();
    void CancelWaitingForFiscalizationFinalizationClick();
    void FiscalizeSimiliarDeviceClick();
    void CloseFiscalizationPopup3Click();
    // What the fiscalization command carries, from the steps as they are now (the verification step takes
    // over the other steps' data first).
    TFiscalizationData GetFiscalizationData();
    void TransferDataProgress2(int Min, int Max, int Pos);
    void TransferDataProgress3(int Min, int Max, int Pos);
    void ServiceInspectionProgrammingProgress(int Min, int Max, int Pos);
    // The service inspection popup.
    void SetInspectionDate(QObject *Sender);
    void ServiceInspectionChoiceClick(int Months);
    void ServiceInspectionDateChange();
    void ServiceInspectionCalendarClick();
    void StartOrCancelServiceInspectionProgrammingClick();
    void ProgramServiceInspectionDate();
    void ClearServiceInspectionStatus();
    void ShowServiceInspectionStatus(bool Confirmed, const QDate &Date, const QString &Phone);

protected:
    // A reset forgets what was sent: the clock, the rates, the header and the logo are uncompleted, and the
    // fiscalization run starts afresh.
    void BeforeReset() override;
    // Shown again with another device connected (another unique number): the device state is forgotten.
    void showEvent(QShowEvent *Event) override;
    // Entering the date-and-time step reads the device's clock, then the computer's.
    void StepEntered(int Index) override;

private:
    void BuildFiscalizationPopups();
    TFiscalizationSummaryFrame *SummaryStep() const;
    TQLMPanel *InProgressPopup() const;
    TQLMProgressBar *InProgressBar() const;
    void SetInProgressButtons(bool Running);
    void FiscalizationFailed(bool Cancelled, const QString &BeforeSending);
    // The device's fiscal flag (one ENQ).
    bool DeviceIsFiscal();
    void SetReadyToWork();
    // Runs both reads of the date-and-time step in the order asked. A failure of one (a device that does
    // not answer) goes to the main window's exception handler and does not stop the other one, nor the
    // step change or reset that asked for them.
    void ReadStepZeroTimes(bool SystemFirst);
    // The connected device's unique number as the main window knows it; empty without a main window.
    static QString ConnectedDeviceNumber();

    // The device the steps were last shown (and sent) for.
    std::optional<QString> FStepsDevice;
    // The mode and category the steps were last opened with.
    std::optional<std::pair<TCreatorMode, TDeviceCategory>> FStepsRun;
};
