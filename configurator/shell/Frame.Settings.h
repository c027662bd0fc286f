#pragma once

// The program's own settings in the application INI file: the application settings (section "Settings":
// colour theme, language, main window state, the update check at start-up) and the service data (the
// technician's service company and its servicemen, sections "Service", "Servicemen" and "Serviceman_N").
// The service data has no fields of its own: TService reads and writes the controls of the settings page it
// is bound to, and the INI file keeps the data between runs.

#include "Common.IniFile.h"
#include "QLM.Consts.h"
#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"
#include "Translation.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

extern QString rstrServicemanAsString;
extern QString rstrReallyDeleteServiceman;

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

class TApplicationSettings : public TIniFile {
public:
    // Opens the INI file, sets the defaults (bright theme, Polish, normal window, update check on) and loads.
    explicit TApplicationSettings(const QString &FileName);
    // Saves, then closes the file.
    ~TApplicationSettings() override;

    // Reads the four keys, each with the current value as default. A theme, language or window state
    // outside its range reads as its default (bright, Polish, normal), so no table is indexed out of range.
    void Load();
    // Writes Theme, Language, WindowState and CheckUpdates in this order.
    void Save();

    TQLMColorTheme Theme() const { return FTheme; }
    void SetTheme(TQLMColorTheme Value) { FTheme = Value; }
    TLanguage Language() const { return FLanguage; }
    void SetLanguage(TLanguage Value) { FLanguage = Value; }
    bool CheckUpdates() const { return FCheckUpdates; }
    void SetCheckUpdates(bool Value) { FCheckUpdates = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }

private:
    TQLMColorTheme FTheme = QLMBright;
    TLanguage FLanguage = Polish;
    bool FCheckUpdates = true;
    TWindowState FWindowState = wsNormal;
};

// The process-wide settings; the program block creates them before any window and frees them at the end.
extern TApplicationSettings *ApplicationSettings;

// Applies the theme held in the settings to every top-level window, in the order the application lists them.
void SetApplicationTheme(TQLMColorTheme Theme);
// When the language differs from the current one: stores and saves it, then switches the program. When the
// switch fails (a malformed dictionary), the language in effect is stored back and the failure raised.
void SetApplicationLanguage(TLanguage Language);
// At start-up, once the dialog panel exists: applies the saved language and hands a failure of the
// dictionary (of the start-up load or of the switch) to Report, once.
void ApplyStartupLanguage(const std::function<void(const QString &Message)> &Report);

// ---------------------------------------------------------------------------------------------------------
// Service data

// One serviceman of the service company.
class TServiceman {
public:
    TServiceman() = default;
    TServiceman(const QString &AForename, const QString &ASurname, const QString &AIdentifier);

    QString Forename() const { return FForename; }
    void SetForename(const QString &Value) { FForename = Value; }
    QString Surname() const { return FSurname; }
    void SetSurname(const QString &Value) { FSurname = Value; }
    QString Identifier() const { return FIdentifier; }
    void SetIdentifier(const QString &Value) { FIdentifier = Value; }
    // rstrServicemanAsString with forename, surname and identifier: the details of the delete question.
    QString AsString() const;

    void Reset();
    // True when all three texts equal the serviceman's exactly (letter case counts).
    bool Has(const QString &AForename, const QString &ASurname, const QString &AIdentifier) const;

    // Section "Serviceman_" + Index: Forename, Surname, Identifier; read with the current texts as defaults.
    void SaveToIniFile(TIniFile &IniFile, int Index) const;
    void LoadFromIniFile(const TIniFile &IniFile, int Index);

private:
    QString FForename;
    QString FSurname;
    QString FIdentifier;
};

// The servicemen of the service company, in list order, and the grid that shows them (not owned, may be
// unset): five columns, position, forename, surname, identifier and the delete icon.
class TServicemen {
public:
    using TSelectCell = std::function<void(int Column, int Row)>;

    int Count() const { return int(FItems.size()); }
    TServiceman &operator[](int Index) { return *FItems.at(Index); }
    const TServiceman &operator[](int Index) const { return *FItems.at(Index); }
    void Add(std::unique_ptr<TServiceman> Serviceman) { FItems.push_back(std::move(Serviceman)); }
    void Add(const QString &AForename, const QString &ASurname, const QString &AIdentifier);
    void Delete(int Index);
    void Clear() { FItems.clear(); }

    // True when some serviceman has exactly the three texts.
    bool Exists(const QString &AForename, const QString &ASurname, const QString &AIdentifier) const;

    // Section "Servicemen", key "Count", then each serviceman with its position as index.
    void SaveToIniFile(TIniFile &IniFile) const;
    // Clears the list, loads Count servicemen (none for 0 or below), then refreshes the grid.
    void LoadFromIniFile(const TIniFile &IniFile);

    QTableWidget *Grid() const { return FGrid; }
    void SetGrid(QTableWidget *Value) { FGrid = Value; }
    // The grid's cell-selection handler, called after every refill with the grid's current cell.
    void SetOnSelectCell(TSelectCell Handler) { FOnSelectCell = std::move(Handler); }
    // Shows the list in the grid, fits its last column and calls the selection handler; nothing without a
    // grid.
    void UpdateGrid();

private:
    std::vector<std::unique_ptr<TServiceman>> FItems;
    QPointer<QTableWidget> FGrid;
    TSelectCell FOnSelectCell;
};

// The service company's data, read from and written to the bound controls of the settings page: the tax-id
// edit and eight parameter rows (their values). An unbound control reads as the empty text and ignores
// writes. The rows are marked as holding user data, so a change of language leaves their values alone.
class TService {
public:
    TService();
    ~TService();

    QLineEdit *TaxPayerIdEdit() const { return FTaxPayerIdEdit; }
    void SetTaxPayerIdEdit(QLineEdit *Value) { FTaxPayerIdEdit = Value; }
    TQLMParameter *NameParameter() const { return FNameParameter; }
    void SetNameParameter(TQLMParameter *Value) { Bind(FNameParameter, Value); }
    TQLMParameter *PostOfficeParameter() const { return FPostOfficeParameter; }
    void SetPostOfficeParameter(TQLMParameter *Value) { Bind(FPostOfficeParameter, Value); }
    TQLMParameter *PostalCodeParameter() const { return FPostalCodeParameter; }
    void SetPostalCodeParameter(TQLMParameter *Value) { Bind(FPostalCodeParameter, Value); }
    TQLMParameter *StreetParameter() const { return FStreetParameter; }
    void SetStreetParameter(TQLMParameter *Value) { Bind(FStreetParameter, Value); }
    TQLMParameter *CityParameter() const { return FCityParameter; }
    void SetCityParameter(TQLMParameter *Value) { Bind(FCityParameter, Value); }
    TQLMParameter *BuildingParameter() const { return FBuildingParameter; }
    void SetBuildingParameter(TQLMParameter *Value) { Bind(FBuildingParameter, Value); }
    TQLMParameter *FlatParameter() const { return FFlatParameter; }
    void SetFlatParameter(TQLMParameter *Value) { Bind(FFlatParameter, Value); }
    TQLMParameter *PhoneNumberParameter() const { return FPhoneNumberParameter; }
    void SetPhoneNumberParameter(TQLMParameter *Value) { Bind(FPhoneNumberParameter, Value); }

    QString GetTaxPayerId() const;
    // Writes the edit's text, then validates its tax-id frame (when the edit sits in one).
    void SetTaxPayerId(const QString &Value);
    QString GetName() const { return Value(FNameParameter); }
    void SetName(const QString &Value) { SetValue(FNameParameter, Value); }
    QString GetPostOffice() const { return Value(FPostOfficeParameter); }
    void SetPostOffice(const QString &Value) { SetValue(FPostOfficeParameter, Value); }
    QString GetPostalCode() const { return Value(FPostalCodeParameter); }
    void SetPostalCode(const QString &Value) { SetValue(FPostalCodeParameter, Value); }
    QString GetStreet() const { return Value(FStreetParameter); }
    void SetStreet(const QString &Value) { SetValue(FStreetParameter, Value); }
    QString GetCity() const { return Value(FCityParameter); }
    void SetCity(const QString &Value) { SetValue(FCityParameter, Value); }
    QString GetBuilding() const { return Value(FBuildingParameter); }
    void SetBuilding(const QString &Value) { SetValue(FBuildingParameter, Value); }
    QString GetFlat() const { return Value(FFlatParameter); }
    void SetFlat(const QString &Value) { SetValue(FFlatParameter, Value); }
    QString GetPhoneNumber() const { return Value(FPhoneNumberParameter); }
    void SetPhoneNumber(const QString &Value) { SetValue(FPhoneNumberParameter, Value); }

    TServicemen &Servicemen() { return FServicemen; }
    const TServicemen &Servicemen() const { return FServicemen; }

    // Empties the nine texts and the servicemen list (the grid is not refreshed).
    void Reset();
    // Section "Service" in the order TaxPayerId, Name, PostOffice, PostalCode, Street, City, Building, Flat,
    // PhoneNumber, then the servicemen.
    void SaveToIniFile(TIniFile &IniFile) const;
    // The same keys, each read with the control's current text as default and written through its setter.
    void LoadFromIniFile(const TIniFile &IniFile);
    void SaveToFile(const QString &FileName) const;
    // Also remembers the file, which Save writes.
    void LoadFromFile(const QString &FileName);
    // Writes the service data to the file it was loaded from (nothing before a load): the settings page
    // saves on every change, so a crash loses nothing.
    void Save() const;
    QString FileName() const { return FFileName; }

private:
    static QString Value(const QPointer<TQLMParameter> &Parameter);
    static void SetValue(const QPointer<TQLMParameter> &Parameter, const QString &Value);
    static void Bind(QPointer<TQLMParameter> &Field, TQLMParameter *Value);

    QPointer<QLineEdit> FTaxPayerIdEdit;
    QPointer<TQLMParameter> FNameParameter;
    QPointer<TQLMParameter> FPostOfficeParameter;
    QPointer<TQLMParameter> FPostalCodeParameter;
    QPointer<TQLMParameter> FStreetParameter;
    QPointer<TQLMParameter> FCityParameter;
    QPointer<TQLMParameter> FBuildingParameter;
    QPointer<TQLMParameter> FFlatParameter;
    QPointer<TQLMParameter> FPhoneNumberParameter;
    TServicemen FServicemen;
    QString FFileName;
};

// ---------------------------------------------------------------------------------------------------------
// Settings page

// The main window's page for the program's own settings: the service company and its servicemen, the
// language, the theme and the update check. It owns the one TService of the program, bound to its controls;
// the service data is loaded from the application INI file at creation and written back on every change and
// at destruction.
class TSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsFrame(QWidget *AOwner = nullptr);
    ~TSettingsFrame() override;

    TService &Service() { return *FService; }

    // The hidden shortcuts' test values: the GUS tax id, and the extranet's test dealer (two settings of the
    // "Settings" section, empty by default: while either is empty the shortcut does nothing).
    static QString TestTaxPayerId() { return QStringLiteral("1234563218"); }

    void SelectSection(int Index);
    void UpdateServicemenButtons();
    void AddServicemanClick();
    void ReplaceServicemanClick();
    void DeleteServicemanClick(int Row);
    void ServiceEditModeChange();
    void ImportFromGUSClick();
    void ImportFromExtranetClick();
    void LanguageChange();
    void ThemeClick();
    void CheckUpdatesChange();
    void CheckUpdatesNowClick();
    // The language and update-check choices from the settings, as the window's creation sets them.
    void ShowApplicationSettings();

    bool ProcessingThemeChange = false;

    std::array<TQLMButton *, 4> SectionButtons{};
    TQLMButton *ServiceCompany;
    TQLMButton *ApplicationLanguage;
    TQLMButton *ColorTheme;
    TQLMButton *Updates;
    QStackedWidget *TabControl;
    QWidget *ServiceCompanyTab;
    QWidget *ApplicationLanguageTab;
    QWidget *ColorThemeTab;
    QWidget *UpdatesTab;
    TQLMGroup *QLMGroupServicemen;
    QTableWidget *ServicemenGrid;
    TQLMGroup *QLMGroupService;
    std::array<TQLMParameter *, 8> ServiceRows{};
    std::array<QLineEdit *, 8> ServiceEdits{};
    std::array<TQLMEditBackground *, 8> ServiceEditBackgrounds{};
    TQLMCheckBox *ServiceEditMode;
    TQLMGroup *QLMGroupServiceman;
    QLineEdit *ServicemanForename;
    QLineEdit *ServicemanSurname;
    QLineEdit *ServicemanIdentifier;
    TQLMButton *AddServiceman;
    TQLMButton *ReplaceServiceman;
    TQLMGroup *QLMGroupIdentification;
    TQLMEditBackground *NIPBackground;
    QLineEdit *ServiceCompanyNIP;
    TQLMButton *ImportFromGUS;
    QLineEdit *ServiceCompanyExtranetId;
    QLineEdit *ServiceCompanyExtranetKey;
    TQLMButton *RevealExtranetKey;
    TQLMButton *ImportFromExtranet;
    TQLMRadioButton *ENUSelected;
    TQLMRadioButton *PLKSelected;
    TQLMLabel *QLMLabelChangeLanguageInfo;
    TQLMRadioButton *BrightTheme;
    TQLMRadioButton *DarkTheme;
    TQLMCheckBox *QLMCheckBoxCheckUpdates;
    TQLMButton *CheckUpdatesNow;
    TSVGIconImageList *GridImages;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BackgroundThemeChange();
    void ServicemenGridSelectCell(int Column, int Row);
    void SaveService();

    std::unique_ptr<TService> FService;
    TQLMBackground *FBackground;
};
