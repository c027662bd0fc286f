#pragma once

// The creator's service step: the service company that fiscalizes the device (tax id, name, address, phone)
// and the serviceman. The data are typed (the company optionally from the company register by its tax id) or
// taken from the service data and servicemen of the program's settings. The step sends nothing; the
// fiscalization and the verification step read its five getters.

#include "Frame.Creator.BasicFrame.h"
#include "QLM.Controls.Frames.h"

#include <QList>
#include <array>

extern QString rstrServiceTitle;

class TService;

class TFiscalizationServiceFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationServiceFrame(QWidget *AOwner = nullptr);

    // With saved data: the stored company, and the serviceman the combo shows, taken from the list the combo
    // was filled with (empty when no entry is chosen). Otherwise the typed values.
    QString GetServiceName() const;
    QString GetServiceNIP() const;
    QString GetServicemanForename() const;
    QString GetServicemanSurname() const;
    QString GetServicemanIdentifier() const;
    bool UsesSavedData() const { return QLMCheckBoxSetSavedData->isChecked(); }

    void EditModeChange(QObject *Sender);
    void TextsChangeTracking(QObject *Sender);
    void QLMButtonImportFromGUSClick();
    void QLMCheckBoxSetSavedDataChange();
    void UpdateControls();
    // What the creator does on entering the step: saved data are used exactly when the settings hold a
    // serviceman and no serviceman was typed.
    void ApplySavedDataRule();

    void ClearData() override;
    void CheckData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;

    // True while the saved-data handler empties the serviceman edits.
    bool QLMCheckBoxSetSavedDataChanging = false;

    QWidget *Content;
    TQLMGroup *QLMServicePanel;
    TQLMCheckBox *EditMode;
    TQLMParameter *ServiceName;
    TQLMParameter *ServicePostOffice;
    TQLMParameter *ServicePostalCode;
    TQLMParameter *ServiceStreet;
    TQLMParameter *ServiceCity;
    TQLMParameter *ServiceBuilding;
    TQLMParameter *ServiceFlat;
    TQLMParameter *ServicePhoneNumber;
    // The eight rows in the order above, their edits and the edits' frames (RectangleServiceName …).
    std::array<TQLMParameter *, 8> ServiceRows{};
    std::array<QLineEdit *, 8> ServiceEdits{};
    std::array<TQLMEditBackground *, 8> ServiceEditRectangles{};
    TQLMGroup *QLMNIPPanel;
    QLineEdit *NIP;
    TQLMButton *QLMButtonImportFromGUS;
    TQLMGroup *QLMServicemanPanel;
    QLineEdit *ServicemanForename;
    QLineEdit *ServicemanSurname;
    QLineEdit *ServicemanIdentifier;
    TQLMCheckBox *QLMCheckBoxSetSavedData;
    TQLMLabel *StoredServiceLabel;
    QLineEdit *StoredServiceNIP;
    QLineEdit *StoredServiceName;
    QLineEdit *StoredServicePhoneNumber;
    TQLMLabel *StoredServicemanLabel;
    TQLMComboBoxBackground *ComboBoxServicemenBackground;
    QComboBox *ComboBoxServicemen;
    TRectangle *QLMServicePanelFog;
    TRectangle *QLMNIPPanelFog;
    TRectangle *QLMServicemanPanelFog;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct TStoredServiceman {
        QString Forename;
        QString Surname;
        QString Identifier;
    };
    // One key of the creator data file: an edit's text, a row's value or a box's state.
    struct TFileItem {
        QLineEdit *Edit;
        TQLMParameter *Row;
        TQLMCheckBox *Box;
    };
    // The keys in the file's order, the combo's keys after them.
    QList<TFileItem> FileItems() const;
    // The stored serviceman the combo shows now, or none.
    const TStoredServiceman *ChosenServiceman() const;
    void PlaceEditsInRows();

    // The servicemen the combo was filled with, in its order.
    QList<TStoredServiceman> FStoredServicemen;
};

// The settings' service data (none without a main window).
TService *SettingsService();
