#pragma once

// The creator's last step: the taxpayer once more and the fiscalization parameters no other step asks for
// (first or repeated fiscalization with the registration number, receipt numbering, use and ownership of
// the device). Its start button starts the fiscalization or the training activation (online) or saves the
// creator data file (offline); a second button opens the service-inspection popup.

#include "FiscalPrinter.Fiscalization.Data.h"
#include "Frame.Creator.BasicFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "QLM.Controls.Frames.h"

#include <QList>
#include <QScrollArea>
#include <functional>

extern QString rstrSummaryTitle;
extern QString rstrStartTraining;
extern QString rstrStartSaveData;
extern QString rstrStartFiscalization;

class TFiscalizationSummaryFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationSummaryFrame(QWidget *AOwner = nullptr);

    // On entering the step: the taxpayer's NIP (the header-text step's "NIP" edit) and name (the header
    // model's Name words), each only when its source is set; then "Fiskalizacja" and an empty number.
    void TransferData();

    void SetCreatorMode(TCreatorMode Value) override;
    void ClearData() override;
    void CheckData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    void AfterTranslation() override;

    void QLMButtonSetInspectionDateClick();
    void QLMButtonStartFiscalizationClick();
    void FiscalizationTypeChange();

    // The choices for the run; NoChoice when no button of the group is checked.
    bool GetFirstFiscalization() const { return !QLMRadioButtonNextFiscalization->isChecked(); }
    QString GetFileNumber() const { return QLMEditFileNumber->text(); }
    TFiscalizationNumberingType GetNumberingType() const;
    TFiscalizationUseType GetUseType() const;
    TFiscalizationOwnershipType GetOwnershipType() const;
    // Done once the device became fiscal (in a training run: its training mode was activated); a start
    // the technician cancelled or a run that failed leaves the step undone.
    bool FiscalizationStarted() const { return FFiscalizationStarted; }
    void SetFiscalizationDone(bool Done);
    void Uncomplete() override;

    void SetSteps(QWidget *HeaderTextFrame, QWidget *HeaderContentsFrame,
                  TFiscalizationServiceFrame *ServiceFrame);
    // The steps the creator gives the summary (none at creation).
    QPointer<QWidget> FHeaderTextFrame;
    QPointer<QWidget> FHeaderContentsFrame;
    QPointer<TFiscalizationServiceFrame> FServiceFrame;
    // The header model's taxpayer name as one string, where the creator has a header model.
    std::function<QString()> FMerchantNameSource;

    TNotifyEvent FOnSetInspectionDateClick;
    TNotifyEvent FOnStartFiscalization;
    TNotifyEvent FOnSaveDataClick;

    TQLMPanel *QLMPanel1;
    // Holds the panel: a window lower than the panel's rows (800x600) scrolls them.
    QScrollArea *PanelScroll;
    TQLMLabel *QLMLabel4;
    TQLMLabel *MerchantName;
    TQLMLabel *QLMLabel16;
    TQLMLabel *MerchantNIP;
    TQLMLabel *QLMLabel2;
    TQLMRadioButton *QLMRadioButtonFirstFiscalization;
    TQLMRadioButton *QLMRadioButtonNextFiscalization;
    TQLMEditBackground *QLMEditFileNumberBackground;
    QLineEdit *QLMEditFileNumber;
    TQLMLabel *QLMLabel12;
    TQLMRadioButton *QLMRadioButtonContinuousNumbering;
    TQLMRadioButton *QLMRadioButtonDailyNumbering;
    TQLMLabel *QLMLabel15;
    TQLMLabel *QLMLabel1;
    TQLMRadioButton *QLMRadioButtonInstalledDevice;
    TQLMRadioButton *QLMRadioButtonReservedDevice;
    TQLMRadioButton *QLMRadioButtonMobileDevice;
    TQLMRadioButton *QLMRadioButtonOtherDevice;
    TQLMLabel *QLMLabel3;
    TQLMRadioButton *QLMRadioButtonOwn;
    TQLMRadioButton *QLMRadioButtonLeaseholded;
    TQLMRadioButton *QLMRadioButtonLeased;
    TQLMRadioButton *QLMRadioButtonRented;
    TQLMRadioButton *QLMRadioButtonOther;
    TQLMButton *QLMButtonSetInspectionDate;
    TQLMImage *QLMImageSetInspectionDate;
    TQLMLabel *QLMLabelSetInspectionDate;
    TQLMButton *QLMButtonStartFiscalization;
    TQLMImage *QLMImage1;
    TQLMLabel *QLMLabelStartFiscalization;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    // One choice of a group: checking a button unchecks the others of its group.
    void MakeGroup(const QList<TQLMRadioButton *> &Group);
    // The group's buttons, in the order of the file's keys.
    QList<TQLMRadioButton *> RadioButtons() const;
    void CheckDefaults();
    void ShowStartButton();

    QList<QList<TQLMRadioButton *>> FGroups;
    bool FFiscalizationStarted = false;
};
