#pragma once

// The mode page: the three creators (training, offline, fiscalization) with their progress, the saving and
// clearing of their data and the choice of a creator data file to load into the next creator opened.

#include "Frame.Creator.Host.h"
#include "QLM.Controls.ProgressBar.h"

extern QString rstrTrainingModeDescription;
extern QString rstrOfflineModeDescription;
extern QString rstrFiscalizationModeDescription;
extern QString rstrSaveCreatorData;
extern QString rstrClearCreatorData;
extern QString rstrCreatorProgress;
extern QString rstrCreatorProgressPercent;
extern QString rstrLoadCreatorDataHint;
extern QString rstrLoadCreatorData;
extern QString rstrCreatorDataFileSelected;
extern QString rstrIntegerOverflow;

using TCreatorModeSelectedEvent = std::function<void(
    QObject *Sender, TCreatorMode Mode, const TCreatorProgressEvent &OnProgress, const QString &FileName)>;

class TCreatorFrame;
class TOfflineCreatorFrame;
class TOfflineDeviceCategoryFrame;

// The percentage of Pos in Min … Max, halves to even; 0 when Max <= Min. Raises on a 32-bit overflow.
int CreatorProgressPercent(int Min, int Max, int Pos);

class TCreatorModeFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCreatorModeFrame(QWidget *parent = nullptr);

    void CreatorModeSelected(QObject *Sender);
    void ShowCreatorProgress(QObject *Sender, TCreatorMode Mode, int Min, int Max, int Pos);
    void UpdateControls();
    void QLMButtonLoadCreatorFromFileClick();
    void SaveCreatorClick(QObject *Sender);
    void ClearCreatorClick(QObject *Sender);
    void ForgetSelectedFile();
    void AfterTranslation();
    QString SelectedDataFileName() const { return FSelectedDataFileName; }

    // What the buttons act on; the main window's wiring sets them.
    TCreatorFrame *CreatorFrame = nullptr;
    TOfflineCreatorFrame *OfflineCreatorFrame = nullptr;
    TOfflineDeviceCategoryFrame *OfflineDeviceCategoryFrame = nullptr;
    std::function<QString()> OnlineFileName;
    std::function<QString()> OfflineFileName;
    std::function<QString()> DataFolder;

    TCreatorModeSelectedEvent FOnCreatorModeSelected;

    TQLMBackground *Background;
    TQLMLabel *TitleLabel;
    TQLMButton *QLMButtonTrainingMode;
    TQLMButton *QLMButtonOfflineMode;
    TQLMButton *QLMButtonFiscalization;
    TQLMLabel *TrainingModeDescription;
    TQLMLabel *OfflineModeDescription;
    TQLMLabel *FiscalizationDescription;
    TQLMImage *TrainingModeImage;
    TQLMImage *OfflineModeImage;
    TQLMImage *FiscalizationImage;
    TQLMProgressBar *QLMProgressBarTrainingMode;
    TQLMProgressBar *QLMProgressBarOfflineMode;
    TQLMProgressBar *QLMProgressBarFiscalization;
    TQLMButton *QLMButtonSaveTrainingCreator;
    TQLMButton *QLMButtonClearTrainingCreator;
    TQLMButton *QLMButtonSaveOfflineCreator;
    TQLMButton *QLMButtonClearOfflineCreator;
    TQLMButton *QLMButtonSaveFiscalizationCreator;
    TQLMButton *QLMButtonClearFiscalizationCreator;
    TQLMLabel *LoadHintLabel;
    TQLMButton *QLMButtonLoadCreatorFromFile;
    TQLMLabel *QLMLabelDataFileSelected;

private:
    struct TRow {
        TCreatorMode Mode;
        TQLMButton *ModeButton;
        TQLMProgressBar *Bar;
        TQLMButton *Save;
        TQLMButton *Clear;
    };
    QList<TRow> Rows() const;
    QString FSelectedDataFileName;
};
