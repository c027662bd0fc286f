#pragma once

// The creator's pages on the main window's tabs and the hand-offs between them: the creator button opens
// the mode page, a chosen mode the category page (online) or the offline category page, a chosen category
// the online or the offline creator; "WSTECZ" leads back step by step.

#include "Form.Main.Creator.h"
#include "Frame.Creator.h"
#include "Frame.CreatorMode.h"
#include "Frame.DeviceCategory.h"
#include "Frame.OfflineCreator.h"
#include "Frame.OfflineDeviceCategory.h"

class TCreatorPages : public TCreatorHook {
public:
    explicit TCreatorPages(TMainForm &Form);
    ~TCreatorPages() override;

    void OpenFiscalizationCreator() override;
    void AfterTranslation() override;
    QWidget *ShownPopup() const override;
    bool EscapePopup() override;

    void CreatorModeSelected(QObject *Sender, TCreatorMode Mode, const TCreatorProgressEvent &OnProgress,
                             const QString &FileName);
    void DeviceCategorySelected(QObject *Sender, TCreatorMode Mode, TDeviceCategory Category,
                                TQLMImage *Image, const TCreatorProgressEvent &OnProgress,
                                const QString &FileName);
    void OfflineDeviceCategorySelected(QObject *Sender, TCreatorMode Mode, TDeviceCategory Category,
                                       TQLMImage *Image, int PaperWidth,
                                       const TCreatorProgressEvent &OnProgress, const QString &FileName);
    void BackToCreatorMode();
    void BackToDeviceCategory();
    void BackToOfflineDeviceCategory();

    TCreatorModeFrame *CreatorModeFrame;
    TDeviceCategoryFrame *DeviceCategoryFrame;
    TOfflineDeviceCategoryFrame *OfflineDeviceCategoryFrame;
    TCreatorFrame *CreatorFrame;
    TOfflineCreatorFrame *OfflineCreatorFrame;

private:
    // The creator on the main window's current page, or none.
    TCreatorHostFrame *CurrentCreator() const;

    TMainForm &FForm;
};

// The factory main.cpp and the tests install with SetCreatorHookFactory.
std::unique_ptr<TCreatorHook> MakeCreatorPages(TMainForm &Form);

// The stored category of a creator data file (its DeviceInfo section), UnknownCategory when it has none or
// when no such file exists.
TDeviceCategory StoredDeviceCategory(const QString &FileName);
