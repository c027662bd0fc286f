#pragma once

// The category page of the online creators: six category panels, each with its picture (handed on as the
// category image), a description and a button. The main window opens the panels the device allows.

#include "Frame.Creator.Host.h"

extern QString rstrCategoryGeneralDescription;
extern QString rstrCategoryVendingDescription;
extern QString rstrCategoryTaxiDescription;
extern QString rstrCategoryPharmacyDescription;
extern QString rstrCategoryTicketDescription;
extern QString rstrCategoryTaxFreeDescription;
extern QString rstrCategoryStart;
extern QString rstrCategoryFiscalize;

using TDeviceCategorySelectedEvent =
    std::function<void(QObject *Sender, TCreatorMode Mode, TDeviceCategory Category, TQLMImage *Image,
                       const TCreatorProgressEvent &OnProgress, const QString &FileName)>;

// The six panels of a category page, as both category pages build them.
class TCategoryPanels {
public:
    struct TPanel {
        TDeviceCategory Category;
        TQLMPanel *Panel;
        TQLMImage *Image;
        TQLMLabel *Description;
        TQLMButton *Button;
    };
    // The buttons call OnClick with themselves.
    void Build(QWidget *Parent, int Top, const QString &ButtonText, const TNotifyEvent &OnClick);
    const QList<TPanel> &Panels() const { return FPanels; }
    const TPanel *Find(TDeviceCategory Category) const;
    const TPanel *FindByButton(QObject *Button) const;
    // Marks the panel of the category and unmarks the others (none for an unknown category).
    void Mark(TDeviceCategory Category);
    void SetButtonsText(const QString &Text);
    void SetEnabled(TDeviceCategory Category, bool Enabled);
    void AfterTranslation();

private:
    QList<TPanel> FPanels;
};

class TDeviceCategoryFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDeviceCategoryFrame(QWidget *parent = nullptr);

    void SetCreatorMode(TCreatorMode Value);
    TCreatorMode GetCreatorMode() const { return FCreatorMode; }
    void CategoryClick(QObject *Sender);
    void AfterTranslation();

    QString FCreatorDataFileName;
    TCreatorProgressEvent FOnCreatorProgress;
    TDeviceCategorySelectedEvent FOnDeviceCategorySelected;
    TNotifyEvent FOnButtonBackClick;

    TQLMBackground *Background;
    TQLMLabel *NewFiscalizationLabel;
    TCategoryPanels Categories;
    TQLMButton *QLMButtonBack;

private:
    TCreatorMode FCreatorMode = TCreatorMode::UnknownMode;
};
