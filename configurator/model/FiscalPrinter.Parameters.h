#pragma once

// The configurator's knowledge of the device parameters: the constant table `Options`, one parameter with
// its value (`TFiscalPrinterParam`) and the parameters of one device (`TFiscalPrinterParams`), with their
// display forms, filters and the parameter file.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TIniFile;

// How a parameter is edited and how its value reads.
enum class TEditorClass : std::uint8_t {
    Edit = 0,             // free text
    ComboBox = 1,         // zero-based number of the chosen choice line, as decimal text
    CheckedComboBox = 2,  // bit mask as decimal text: bit i set means line i is checked
    WLANSSIDComboBox = 3, // free text, a WLAN network name
};

// One row of the parameter table. The label and the help text (or choice list) are references to the
// message variables, so every use reads the text of the current language.
struct TOption {
    int OptionIndex = -1;
    TEditorClass EditorClass = TEditorClass::Edit;
    QString *OptionLabel = nullptr;
    QString *OptionInfo = nullptr;
    QString DefaultValue;

    // The current texts of the two variables; empty for a parameter without a row.
    QString Label() const { return OptionLabel ? *OptionLabel : QString(); }
    QString Info() const { return OptionInfo ? *OptionInfo : QString(); }
};

// Message variables of the table: rstrParameterNameNNNN and rstrParameterInfoNNNN for every row.
#define PARAMETER_ROW(number, kind, label, info, defaultValue)                                               \
    extern QString rstrParameterName##number;                                                                \
    extern QString rstrParameterInfo##number;
#include "FiscalPrinter.Parameters.Options.inc"

// The table, in increasing order of OptionIndex.
const std::vector<TOption> &Options();

// One message variable of the table with its name and its Polish original, for the translator.
struct TParameterMessage {
    QString Name;      // "rstrParameterName0064"
    QString *Variable; // the variable the translator rewrites
    QString Polish;    // the text the program was written with
    // False for the names and help texts of parameters 360 to 363, which stay Polish in either language.
    bool Translatable = true;
};

// All message variables of the table: the label and the help text of each row, in table order.
const std::vector<TParameterMessage> &ParameterMessages();

// The Polish original of one of the table's message variables (the empty text for any other string).
QString PolishOriginalOf(const QString *variable);

// Maps a Polish text of the table (a whole label or a whole choice list) to its form in the other
// language, or to an empty text when there is none. Set by the translator from its dictionary; parameter
// files saved under either language load their choice values through it.
using TParameterTextTranslation = std::function<QString(const QString &polish)>;
void SetParameterTextTranslation(TParameterTextTranslation translation);

// A parameter of one device: a copy of its table row, the value as the device transfers it, and two flags.
class TFiscalPrinterParam {
public:
    TFiscalPrinterParam(int AIndex, const QString &AValue, bool AExists, bool AVisible);

    const TOption &Option() const { return FOption; }
    int Index() const { return FOption.OptionIndex; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value) { FValue = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    bool Exists() const { return FExists; }
    void SetExists(bool value) { FExists = value; }

    // Empty value, existing and visible.
    void Reset();

    bool IndexMatches(const QString &Index) const;
    // Name is expected upper-cased already (as FilterByName passes it).
    bool NameMatches(const QString &Name) const;

    // The display form of one choice line ("0 – 57 mm" shows as "57 mm", "1 – Tak" as "TAK").
    static QString ItemIndexTextOnly(const QString &ItemIndexText);

    QString GetSelectedText() const;
    void SetSelectedText(const QString &Value);
    QString GetCheckedTexts() const;
    void SetCheckedTexts(const QString &Value);
    QStringList GetItems() const;
    QList<int> GetCheckedIndexes() const;
    void SetCheckedIndexes(const QList<int> &Value);

    // The value as the user reads it.
    QString ToString() const;

    void SaveToIniFile(TIniFile &IniFile) const;
    void LoadFromIniFile(const TIniFile &IniFile);
    // The value text a parameter file holds: the value, or for choice parameters the chosen texts.
    QString FileText() const;

private:
    // The choice lines of the current language and of the other language (empty when unknown).
    QStringList Lines() const;
    QStringList OtherLanguageLines() const;
    // SetSelectedText / SetCheckedTexts that also accept the other language's lines; used on load.
    void SetSelectedTextAnyLanguage(const QString &Value);
    void SetCheckedTextsAnyLanguage(const QString &Value);

    TOption FOption;
    QString FValue;
    bool FVisible = true;
    bool FExists = true;
};

// The parameters of one device with the device's name and firmware version; owns its parameters.
class TFiscalPrinterParams {
public:
    TFiscalPrinterParams() = default;
    TFiscalPrinterParams(TFiscalPrinterParams &&) = default;
    TFiscalPrinterParams &operator=(TFiscalPrinterParams &&) = default;

    // One parameter per table row, in table order, empty, existing and visible.
    static TFiscalPrinterParams CreateAll();
    // One parameter per number, in the given order, empty, existing and visible.
    static TFiscalPrinterParams CreateSelected(const QList<int> &Indexes);

    int Count() const { return static_cast<int>(FItems.size()); }
    TFiscalPrinterParam *Items(int i) const { return FItems.at(i).get(); }
    TFiscalPrinterParam *operator[](int i) const { return Items(i); }
    void Add(std::unique_ptr<TFiscalPrinterParam> param) { FItems.push_back(std::move(param)); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    const QString &DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &value) { FDeviceName = value; }
    const QString &DeviceVersion() const { return FDeviceVersion; }
    void SetDeviceVersion(const QString &value) { FDeviceVersion = value; }

    // The first parameter with that number, or nullptr.
    TFiscalPrinterParam *GetByIndex(int Index) const;
    int GetVisibleCount() const;
    int GetExistingCount() const;

    // Name and version empty; every parameter reset.
    void Reset();

    void FilterAll();
    void FilterIndexes(const QList<int> &Indexes);
    void FilterByIndex(const QString &AIndexStr);
    void FilterByName(const QString &ANameStr);

    void SaveToIniFile(TIniFile &IniFile) const;
    void LoadFromIniFile(const TIniFile &IniFile);
    // True when the file was made for this device and version (blanks at the ends and letter case aside);
    // returns the file's name and version.
    bool DeviceAndVersionOK(const TIniFile &IniFile, QString &DeviceName, QString &DeviceVersion) const;

private:
    std::vector<std::unique_ptr<TFiscalPrinterParam>> FItems;
    QString FDeviceName;
    QString FDeviceVersion;
};
