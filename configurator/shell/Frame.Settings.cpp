#include "Frame.Settings.h"

#include "FiscalPrinter.ErrorList.h"
#include "QLM.Controls.Frames.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWidget>

QString rstrServicemanAsString = QStringLiteral("Imię: %s\r\nNazwisko: %s\r\nIdentyfikator: %s");

TApplicationSettings *ApplicationSettings = nullptr;

namespace {
const QString SettingsSection = QStringLiteral("Settings");
const QString ServiceSection = QStringLiteral("Service");
const QString ServicemenSection = QStringLiteral("Servicemen");

// An enumeration read from the file: a value outside First..Last gives Default.
int InRange(int Value, int First, int Last, int Default)
{
    return Value >= First && Value <= Last ? Value : Default;
}

QString ServicemanSection(int Index)
{
    return QStringLiteral("Serviceman_") + QString::number(Index);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Application settings

TApplicationSettings::TApplicationSettings(const QString &FileName) : TIniFile(FileName)
{
    Load();
}

TApplicationSettings::~TApplicationSettings()
{
    try {
        Save();
    } catch (const Exception &) {
        // A settings file that cannot be written at the end of the run loses the window state only.
    }
}

void TApplicationSettings::Load()
{
    FTheme = static_cast<TQLMColorTheme>(
        InRange(ReadInteger(SettingsSection, QStringLiteral("Theme"), static_cast<int>(FTheme)),
                static_cast<int>(QLMDark), static_cast<int>(QLMBright), static_cast<int>(QLMBright)));
    FLanguage = static_cast<TLanguage>(InRange(
        ReadInteger(SettingsSection, QStringLiteral("Language"), FLanguage), Polish, English, Polish));
    FWindowState = static_cast<TWindowState>(
        InRange(ReadInteger(SettingsSection, QStringLiteral("WindowState"), FWindowState), wsNormal,
                wsMaximized, wsNormal));
    FCheckUpdates = ReadBool(SettingsSection, QStringLiteral("CheckUpdates"), FCheckUpdates);
}

void TApplicationSettings::Save()
{
    BeginUpdate();
    try {
        WriteInteger(SettingsSection, QStringLiteral("Theme"), static_cast<int>(FTheme));
        WriteInteger(SettingsSection, QStringLiteral("Language"), FLanguage);
        WriteInteger(SettingsSection, QStringLiteral("WindowState"), FWindowState);
        WriteBool(SettingsSection, QStringLiteral("CheckUpdates"), FCheckUpdates);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void SetApplicationTheme(TQLMColorTheme Theme)
{
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : Theme;
    for (QWidget *window : QApplication::topLevelWidgets())
        ChangeTheme(window, theme);
}

void SetApplicationLanguage(TLanguage Language)
{
    if (Language == GetLanguage())
        return;
    if (!ApplicationSettings) {
        SetLanguage(Language);
        return;
    }
    ApplicationSettings->SetLanguage(Language);
    ApplicationSettings->Save();
    try {
        SetLanguage(ApplicationSettings->Language());
    } catch (...) {
        // The program stays in the language it had; the settings say so too.
        ApplicationSettings->SetLanguage(GetLanguage());
        ApplicationSettings->Save();
        throw;
    }
}

void ApplyStartupLanguage(const std::function<void(const QString &Message)> &Report)
{
    // A switch to English reads the same file again, so when both fail the user hears of it once.
    QString failure = TakeStartupDictionaryError();
    if (ApplicationSettings) {
        try {
            SetApplicationLanguage(ApplicationSettings->Language());
        } catch (const Exception &e) {
            failure = e.Message();
        }
    }
    if (!failure.isEmpty() && Report)
        Report(failure);
}

// ---------------------------------------------------------------------------------------------------------
// Servicemen

TServiceman::TServiceman(const QString &AForename, const QString &ASurname, const QString &AIdentifier)
    : FForename(AForename), FSurname(ASurname), FIdentifier(AIdentifier)
{
}

QString TServiceman::AsString() const
{
    return FormatMessage(rstrServicemanAsString, {FForename, FSurname, FIdentifier});
}

void TServiceman::Reset()
{
    FForename.clear();
    FSurname.clear();
    FIdentifier.clear();
}

bool TServiceman::Has(const QString &AForename, const QString &ASurname, const QString &AIdentifier) const
{
    return FForename == AForename && FSurname == ASurname && FIdentifier == AIdentifier;
}

void TServiceman::SaveToIniFile(TIniFile &IniFile, int Index) const
{
    const QString section = ServicemanSection(Index);
    IniFile.WriteString(section, QStringLiteral("Forename"), FForename);
    IniFile.WriteString(section, QStringLiteral("Surname"), FSurname);
    IniFile.WriteString(section, QStringLiteral("Identifier"), FIdentifier);
}

void TServiceman::LoadFromIniFile(const TIniFile &IniFile, int Index)
{
    const QString section = ServicemanSection(Index);
    FForename = IniFile.ReadString(section, QStringLiteral("Forename"), FForename);
    FSurname = IniFile.ReadString(section, QStringLiteral("Surname"), FSurname);
    FIdentifier = IniFile.ReadString(section, QStringLiteral("Identifier"), FIdentifier);
}

void TServicemen::Add(const QString &AForename, const QString &ASurname, const QString &AIdentifier)
{
    Add(std::make_unique<TServiceman>(AForename, ASurname, AIdentifier));
}

void TServicemen::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FItems.erase(FItems.begin() + Index);
}

bool TServicemen::Exists(const QString &AForename, const QString &ASurname, const QString &AIdentifier) const
{
    for (const auto &serviceman : FItems)
        if (serviceman->Has(AForename, ASurname, AIdentifier))
            return true;
    return false;
}

void TServicemen::SaveToIniFile(TIniFile &IniFile) const
{
    IniFile.WriteInteger(ServicemenSection, QStringLiteral("Count"), Count());
    for (int i = 0; i < Count(); ++i)
        FItems.at(i)->SaveToIniFile(IniFile, i);
}

void TServicemen::LoadFromIniFile(const TIniFile &IniFile)
{
    Clear();
    const int count = IniFile.ReadInteger(ServicemenSection, QStringLiteral("Count"), 0);
    for (int i = 0; i < count; ++i) {
        auto serviceman = std::make_unique<TServiceman>();
        serviceman->LoadFromIniFile(IniFile, i);
        Add(std::move(serviceman));
    }
    UpdateGrid();
}

void TServicemen::UpdateGrid()
{
    QTableWidget *grid = FGrid;
    if (!grid)
        return;
    grid->setRowCount(Count());
    const auto cell = [grid](int row, int column, const QString &text) {
        QTableWidgetItem *item = grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        item->setText(text);
    };
    for (int i = 0; i < Count(); ++i) {
        const TServiceman &serviceman = *FItems.at(i);
        cell(i, 0, QString::number(i + 1) + QLatin1Char('.'));
        cell(i, 1, serviceman.Forename());
        cell(i, 2, serviceman.Surname());
        cell(i, 3, serviceman.Identifier());
        cell(i, 4, QStringLiteral("0"));
    }

    const int columns = grid->columnCount();
    if (columns > 0) {
        int used = columns;
        if (grid->verticalScrollBar() && grid->verticalScrollBar()->isVisible())
            used += grid->verticalScrollBar()->width();
        for (int c = 0; c < columns; ++c)
            used += grid->columnWidth(c);
        const int last = columns - 1;
        grid->setColumnWidth(last, std::max(0, grid->width() + grid->columnWidth(last) - used));
    }

    if (FOnSelectCell)
        FOnSelectCell(grid->currentColumn(), grid->currentRow());
}

// ---------------------------------------------------------------------------------------------------------
// Service data

TService::TService()
{
    Reset();
}

TService::~TService()
{
    FServicemen.SetGrid(nullptr);
    FServicemen.SetOnSelectCell(nullptr);
}

QString TService::Value(const QPointer<TQLMParameter> &Parameter)
{
    return Parameter ? Parameter->GetValueText() : QString();
}

void TService::SetValue(const QPointer<TQLMParameter> &Parameter, const QString &Value)
{
    if (Parameter)
        Parameter->SetValueText(Value);
}

void TService::Bind(QPointer<TQLMParameter> &Field, TQLMParameter *Value)
{
    Field = Value;
    SetHoldsUserData(Value);
}

QString TService::GetTaxPayerId() const
{
    return FTaxPayerIdEdit ? FTaxPayerIdEdit->text() : QString();
}

void TService::SetTaxPayerId(const QString &Value)
{
    if (!FTaxPayerIdEdit)
        return;
    FTaxPayerIdEdit->setText(Value);
    if (auto *frame = qobject_cast<TQLMEditBackground *>(FTaxPayerIdEdit->parentWidget()))
        frame->ValidateEdit();
}

void TService::Reset()
{
    SetTaxPayerId(QString());
    SetName(QString());
    SetPostOffice(QString());
    SetPostalCode(QString());
    SetStreet(QString());
    SetCity(QString());
    SetBuilding(QString());
    SetFlat(QString());
    SetPhoneNumber(QString());
    FServicemen.Clear();
}

void TService::SaveToIniFile(TIniFile &IniFile) const
{
    IniFile.BeginUpdate();
    try {
        IniFile.WriteString(ServiceSection, QStringLiteral("TaxPayerId"), GetTaxPayerId());
        IniFile.WriteString(ServiceSection, QStringLiteral("Name"), GetName());
        IniFile.WriteString(ServiceSection, QStringLiteral("PostOffice"), GetPostOffice());
        IniFile.WriteString(ServiceSection, QStringLiteral("PostalCode"), GetPostalCode());
        IniFile.WriteString(ServiceSection, QStringLiteral("Street"), GetStreet());
        IniFile.WriteString(ServiceSection, QStringLiteral("City"), GetCity());
        IniFile.WriteString(ServiceSection, QStringLiteral("Building"), GetBuilding());
        IniFile.WriteString(ServiceSection, QStringLiteral("Flat"), GetFlat());
        IniFile.WriteString(ServiceSection, QStringLiteral("PhoneNumber"), GetPhoneNumber());
        FServicemen.SaveToIniFile(IniFile);
    } catch (...) {
        IniFile.EndUpdate();
        throw;
    }
    IniFile.EndUpdate();
}

void TService::LoadFromIniFile(const TIniFile &IniFile)
{
    SetTaxPayerId(IniFile.ReadString(ServiceSection, QStringLiteral("TaxPayerId"), GetTaxPayerId()));
    SetName(IniFile.ReadString(ServiceSection, QStringLiteral("Name"), GetName()));
    SetPostOffice(IniFile.ReadString(ServiceSection, QStringLiteral("PostOffice"), GetPostOffice()));
    SetPostalCode(IniFile.ReadString(ServiceSection, QStringLiteral("PostalCode"), GetPostalCode()));
    SetStreet(IniFile.ReadString(ServiceSection, QStringLiteral("Street"), GetStreet()));
    SetCity(IniFile.ReadString(ServiceSection, QStringLiteral("City"), GetCity()));
    SetBuilding(IniFile.ReadString(ServiceSection, QStringLiteral("Building"), GetBuilding()));
    SetFlat(IniFile.ReadString(ServiceSection, QStringLiteral("Flat"), GetFlat()));
    SetPhoneNumber(IniFile.ReadString(ServiceSection, QStringLiteral("PhoneNumber"), GetPhoneNumber()));
    FServicemen.LoadFromIniFile(IniFile);
}

void TService::SaveToFile(const QString &FileName) const
{
    TIniFile file(FileName);
    SaveToIniFile(file);
}

void TService::LoadFromFile(const QString &FileName)
{
    FFileName = FileName;
    const TIniFile file(FileName);
    LoadFromIniFile(file);
}

void TService::Save() const
{
    if (!FFileName.isEmpty())
        SaveToFile(FFileName);
}
