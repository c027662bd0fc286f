#pragma once

// The online fiscalization creator: ten steps on the connected device, or a training run on demo data.

#include "Frame.Creator.Host.h"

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

class TCreatorFrame : public TCreatorHostFrame {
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

    TNotifyEvent &FOnGoToDeviceCategory = FOnGoBack;

    static constexpr int DateAndTimeStepIndex = 0;
    static constexpr int HeaderDataStepIndex = 2;
    static constexpr int TaxOfficeStepIndex = 6;
    static constexpr int ServiceStepIndex = 7;
    static constexpr int SummaryStepIndex = 9;

protected:
    void BeforeReset() override;
    void StepEntered(int Index) override;
};
