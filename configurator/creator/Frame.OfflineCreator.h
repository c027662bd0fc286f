#pragma once

// The offline creator: the online creator's steps without the date and time, filled without a device and
// saved into a creator data file that an online creator loads later. Its file also carries the model chosen
// on the offline category page.

#include "Frame.Creator.Host.h"

extern QString rstrStepSaveData;

class TOfflineDeviceCategoryFrame;

class TOfflineCreatorFrame : public TCreatorHostFrame {
    Q_OBJECT
public:
    explicit TOfflineCreatorFrame(QWidget *parent = nullptr);

    static QList<TCreatorStepRow> StepRows();
    static void SetStepFactory(TCreatorStepFactory Factory);

    // The page whose model the file carries in its section DeviceCategory.
    void SetOfflineDeviceCategoryFrame(TOfflineDeviceCategoryFrame *Frame);
    // The name the save dialog proposes (the main window's offline file name).
    void SetProposedFileName(std::function<QString()> Builder) { FProposedFileName = std::move(Builder); }
    QString ProposedFileName() const { return FProposedFileName ? FProposedFileName() : QString(); }

    // The last step's "ZAPISZ DANE": the save dialog; after a save the last step is completed.
    void SaveDataClick();

    TNotifyEvent &FOnGoToOfflineDeviceCategory = FOnGoBack;

    static constexpr int TaxRatesStepIndex = 0;
    static constexpr int HeaderDataStepIndex = 1;
    static constexpr int TaxOfficeStepIndex = 5;
    static constexpr int ServiceStepIndex = 6;
    static constexpr int VerificationStepIndex = 7;
    static constexpr int SummaryStepIndex = 8;

protected:
    void StepEntered(int Index) override;
    void SaveOwnSections(TIniFile &IniFile) override;
    void LoadOwnSections(TIniFile &IniFile) override;

private:
    QPointer<TOfflineDeviceCategoryFrame> FOfflineDeviceCategoryFrame;
    std::function<QString()> FProposedFileName;
};
