#pragma once

// The offline category page: the technician picks the device model, the paper width and the font himself,
// then a category. The page's status line shows the chosen printout parameters.

#include "Frame.DeviceCategory.h"

#include <QLabel>

extern QString rstrOfflineCategoryHead;
extern QString rstrOfflineCategoryTitle;
extern QString rstrChooseDevice;
extern QString rstrPaperWidthAndFont;
extern QString rstrRegularFont;
extern QString rstrBiggerFont;
extern QString rstrPrintoutParameters;
extern QString rstrPaperWidthStatus;
extern QString rstrRegularFontStatus;
extern QString rstrBiggerFontStatus;

using TOfflineDeviceCategorySelectedEvent =
    std::function<void(QObject *Sender, TCreatorMode Mode, TDeviceCategory Category, TQLMImage *Image,
                       int PaperWidth, const TCreatorProgressEvent &OnProgress, const QString &FileName)>;

// The photo resources of the offered models, by their position in the list.
extern const char *const OfflineDevicePhotos[5];

class TOfflineDeviceCategoryFrame : public QWidget {
    Q_OBJECT
public:
    explicit TOfflineDeviceCategoryFrame(QWidget *parent = nullptr);

    void Reset();
    QString GetDeviceName() const;
    void ComboBoxDeviceChange();
    void PaperWidthChange();
    void UpdateStatus();
    void CategoryClick(QObject *Sender);
    void SaveData(TIniFile &IniFile, const QString &Section);
    void LoadData(TIniFile &IniFile, const QString &Section);
    void SetCreatorDataFileName(const QString &Value);
    void AfterTranslation();

    TCreatorMode FCreatorMode = TCreatorMode::Offline;
    TCreatorProgressEvent FOnCreatorProgress;
    QString FCreatorDataFileName;
    TOfflineDeviceCategorySelectedEvent FOnDeviceCategorySelected;
    TUpdateStatusEvent FOnUpdateStatus;
    TNotifyEvent FOnButtonBackClick;

    TQLMBackground *Background;
    TQLMImage *StepIconImage;
    TQLMLabel *Mode;
    TQLMLabel *Category;
    TQLMLabel *StepTitle;
    TQLMGroup *DeviceGroup;
    QLabel *ImageDevice;
    TQLMComboBoxBackground *ComboBoxDeviceBackground;
    QComboBox *ComboBoxDevice;
    TQLMGroup *PaperGroup;
    TQLMRadioButton *QLMRadioButton57mm;
    TQLMRadioButton *QLMRadioButton80mm;
    TQLMRadioButton *QLMRadioButtonRegularFont;
    TQLMRadioButton *QLMRadioButtonBiggerFont;
    TCategoryPanels Categories;
    TQLMButton *QLMButtonBack;
};
