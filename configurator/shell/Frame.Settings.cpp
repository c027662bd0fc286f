/*
 * Keeps the program's preferences and the service company's data in INI files and shows both on a
 * settings page. TApplicationSettings holds theme, language, window state and the update choice,
 * and is reached through a global pointer that may be null. TService reads and writes the company
 * data directly in the page's widgets, so these must be bound before loading and still exist when
 * saving. TServicemen owns the list of servicemen and redraws the grid, which calls back into the
 * page to fill the entry fields. The page's handlers change the data first, then refresh the
 * widgets, then save.
 */
#include "Frame.Settings.h"

#include "AutoUpdate.h"
#include "Common.h"
#include "Data.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.h"
#include "Frame.Parameters.h"
#include "QLM.Controls.Frames.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

QString rstrReallyDeleteServiceman = QStringLiteral("Czy usunąć dane serwisanta?");
// The three %s are filled by position in TServiceman::AsString: forename, surname, identifier. A
// reworded text must keep that order.
QString rstrServicemanAsString = QStringLiteral("Imię: %s\r\nNazwisko: %s\r\nIdentyfikator: %s");

// May be null: the functions and handlers below test it before use and then either work without
// stored settings or do nothing.
TApplicationSettings *ApplicationSettings = nullptr;

namespace {
const QString SettingsSection = QStringLiteral("Settings");
const QString ServiceSection = QStringLiteral("Service");
const QString ServicemenSection = QStringLiteral("Servicemen");

// An enumeration read from the file: a value outside First..Last gives Default.
int InRange(int Value, int First, int Last, int Default)
{
    // Callers cast the result to an enumeration, so a number outside the range must be replaced
    // before the cast. With a range of 0 to 1 and a default of 1, a stored 7 gives 1 and a stored
    // 0 stays 0.
    return Value >= First && Value <= Last ? Value : Default;
}

QString ServicemanSection(int Index)
{
    return QStringLiteral("Serviceman_") + QString::number(Index);
}

// The number of servicemen the file holds: its count, but no further than its last serviceman section below
// that count. A missing section in between still gives an empty entry; a false count (two billion) does not
// fill the list with empty ones.
int StoredServicemenCount(const TIniFile &IniFile)
{
    // With Count 5 and sections 0 and 3 present, the highest index found is 3 and the result is 4,
    // with entries 1 and 2 empty. With Count 2 and sections 0 to 2, section 2 is ignored and the
    // result is 2. A missing, zero or negative count gives 0, because no index can be below it.
    const int count = IniFile.ReadInteger(ServicemenSection, QStringLiteral("Count"), 0);
    const QString prefix = QStringLiteral("Serviceman_");
    int last = -1;
    for (const QString &section : IniFile.ReadSections()) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // Only a suffix that is entirely a number counts. A section such as "Serviceman_x", or the
        // bare prefix, fails the conversion and is passed over.
        const int index = QStringView(section).mid(prefix.size()).toInt(&ok);
        if (ok && index >= 0 && index < count)
            last = std::max(last, index);
    }
    // The sections may come in any order, hence the search for the highest index. With none found,
    // last is still -1 and the result is 0.
    return last + 1;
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

// Each field's present value is the default for a missing key, so an absent key changes nothing. A
// key that is present but out of range falls back to a fixed value instead: bright theme, Polish,
// normal window.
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
    // BeginUpdate and EndUpdate must pair up on each path out of here, so the handler below closes
    // the update before it passes the exception on.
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
    // The stored theme wins over the argument, which counts only when there is no settings object.
    // A caller that wants a new theme must put it into ApplicationSettings first, as ThemeClick
    // does.
    const TQLMColorTheme theme = ApplicationSettings ? ApplicationSettings->Theme() : Theme;
    for (QWidget *window : QApplication::topLevelWidgets())
        ChangeTheme(window, theme);
}

// Stores the new language, then switches the program to it. If the switch throws, the stored value
// is set back to the language still in use and the exception goes on to the caller, so file and
// program agree again.
void SetApplicationLanguage(TLanguage Language)
{
    // Nothing is switched or written when the program already uses this language, which makes
    // repeated calls cheap.
    if (Language == GetLanguage())
        return;
    if (!ApplicationSettings) {
        // Without a settings object the language is switched for this run only, since there is
        // nowhere to keep it.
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
    // Report may be empty; the failure then passes without a message.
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

// The current values serve as defaults. For a freshly made serviceman these are empty, so a
// missing section or key gives an empty entry or field.
void TServiceman::LoadFromIniFile(const TIniFile &IniFile, int Index)
{
    const QString section = ServicemanSection(Index);
    FForename = IniFile.ReadString(section, QStringLiteral("Forename"), FForename);
    FSurname = IniFile.ReadString(section, QStringLiteral("Surname"), FSurname);
    FIdentifier = IniFile.ReadString(section, QStringLiteral("Identifier"), FIdentifier);
}

void TServicemen::Add(const QString &AForename, const QString &ASurname, const QString &AIdentifier)
{
    // Builds the object and hands it to the overload that takes a unique_ptr, so the list is its
    // owner.
    Add(std::make_unique<TServiceman>(AForename, ASurname, AIdentifier));
}

// An index outside the list is ignored. Erasing moves the later entries down by one, so their grid
// rows and section numbers change too, and the caller has to redraw and save.
void TServicemen::Delete(int Index)
{
    if (Index >= 0 && Index < Count())
        FItems.erase(FItems.begin() + Index);
}

// Only an exact match of all three fields counts, including letter case. The same name with
// another identifier is a different serviceman.
bool TServicemen::Exists(const QString &AForename, const QString &ASurname, const QString &AIdentifier) const
{
    for (const auto &serviceman : FItems)
        if (serviceman->Has(AForename, ASurname, AIdentifier))
            return true;
    return false;
}

// The position in the list becomes the section number. Count has to be written along with the
// entries, because loading ignores sections whose index is not below it; that is what hides
// sections left from a longer list.
void TServicemen::SaveToIniFile(TIniFile &IniFile) const
{
    IniFile.WriteInteger(ServicemenSection, QStringLiteral("Count"), Count());
    for (int i = 0; i < Count(); ++i)
        FItems.at(i)->SaveToIniFile(IniFile, i);
}

void TServicemen::LoadFromIniFile(const TIniFile &IniFile)
{
    // The stored list replaces the one in memory. It is not merged with it, unlike the company
    // fields, which keep their value when a key is missing.
    Clear();
    const int count = StoredServicemenCount(IniFile);
    for (int i = 0; i < count; ++i) {
        auto serviceman = std::make_unique<TServiceman>();
        serviceman->LoadFromIniFile(IniFile, i);
        Add(std::move(serviceman));
    }
    UpdateGrid();
}

// Brings the grid in line with the list, stretches the last column and reports the current cell.
// Without a grid it does nothing, so the list can be loaded before or without a page.
void TServicemen::UpdateGrid()
{
    QTableWidget *grid = FGrid;
    if (!grid)
        return;
    // Removes surplus rows after a deletion and adds empty ones after an addition. New rows have
    // no items yet, which is why the helper below creates them on demand and reuses those already
    // there.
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
        // The visible number starts at 1 while the list index starts at 0: the entry at index 0 is
        // shown as "1.".
        cell(i, 0, QString::number(i + 1) + QLatin1Char('.'));
        cell(i, 1, serviceman.Forename());
        cell(i, 2, serviceman.Surname());
        cell(i, 3, serviceman.Identifier());
        cell(i, 4, QStringLiteral("0"));
    }

    const int columns = grid->columnCount();
    if (columns > 0) {
        // Counting starts at the number of columns, which sets aside one pixel for each column on
        // top of its width.
        int used = columns;
        if (grid->verticalScrollBar() && grid->verticalScrollBar()->isVisible())
            used += grid->verticalScrollBar()->width();
        for (int c = 0; c < columns; ++c)
            used += grid->columnWidth(c);
        const int last = columns - 1;
        // The last column's own width is part of the sum, so it is added back to find the room
        // left for it. With widths 53, 255, 295, 111 and 67, the sum is 781 and used is 786; a
        // grid 1000 wide without a scroll bar gives 1000 + 67 - 786 = 281. A grid too narrow for
        // the other columns gives 0, not a negative width.
        grid->setColumnWidth(last, std::max(0, grid->width() + grid->columnWidth(last) - used));
    }

    // Reported even if the current cell did not move, because its row may now show another
    // serviceman. Both numbers are -1 when no cell is current, so the receiver must check the
    // range.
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
    // The callback and the grid belong to the page, so the list lets go of both before it is
    // destroyed itself.
    FServicemen.SetGrid(nullptr);
    FServicemen.SetOnSelectCell(nullptr);
}

QString TService::Value(const QPointer<TQLMParameter> &Parameter)
{
    // A QPointer turns null when its widget is deleted, so a parameter that is unbound or already
    // gone reads as empty text. Saving after the page's widgets are deleted would therefore write
    // empty values.
    return Parameter ? Parameter->GetValueText() : QString();
}

void TService::SetValue(const QPointer<TQLMParameter> &Parameter, const QString &Value)
{
    // With no widget bound the value is dropped, not kept for later. Binding has to come before
    // loading.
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
    // Validates at once, so that the mark on the frame fits a number set by code as well as a
    // typed one. An edit whose parent is of another type gives null here and is left unvalidated.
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
    // One update spans the company fields and the servicemen. It is closed on the exception path
    // too, before the exception goes on.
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

// Works through the bound widgets: each current text is the default, so a missing key leaves it as
// it is. The servicemen come last, and loading them also redraws the grid if one is set.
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
    // Remembered so that Save can write back to the same place. SaveToFile does not change it, so
    // a copy written elsewhere does not redirect later saves.
    FFileName = FileName;
    const TIniFile file(FileName);
    LoadFromIniFile(file);
}

void TService::Save() const
{
    // Before the first LoadFromFile there is no name, and Save does nothing.
    if (!FFileName.isEmpty())
        SaveToFile(FFileName);
}

// ---------------------------------------------------------------------------------------------------------
// Settings page

namespace {

// The delete icon of the servicemen grid, white: the page recolours it by its theme.
const QString DeleteIconSVG = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"#FFFFFF\" "
    "d=\"M6 19a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z\"/></svg>");

const QString TestDealerIdKey = QStringLiteral("TestDealerId");
const QString TestDealerKeyKey = QStringLiteral("TestDealerKey");

TQLMGroup *MakeGroup(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *group = new TQLMGroup(Parent);
    group->setObjectName(Name);
    group->SetCaptionText(Caption);
    return group;
}

QVBoxLayout *GroupLayout(TQLMGroup *Group)
{
    auto *layout = new QVBoxLayout(Group);
    layout->setContentsMargins(12, 36, 12, 12);
    return layout;
}

TQLMRadioButton *MakeRadio(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *radio = new TQLMRadioButton(Parent);
    radio->setObjectName(Name);
    radio->SetText(Text);
    return radio;
}

// The busy cursor while an online lookup runs.
struct TBusyCursor {
    // Qt keeps override cursors on a stack, so each one set must be restored exactly once. Doing
    // it in the destructor covers a lookup that ends in an exception.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The company's name and address into the eight rows.
void ShowCompany(TService &Service, const TCompany &Company)
{
    Service.SetName(Company.FName);
    Service.SetStreet(Company.FStreet);
    Service.SetBuilding(Company.FBuilding);
    Service.SetFlat(Company.FFlat);
    Service.SetPostalCode(Company.FPostalCode);
    Service.SetCity(Company.FCity);
    Service.SetPostOffice(Company.FPostOffice);
    Service.SetPhoneNumber(Company.FPhoneNumber);
}

bool AllThreeModifiers(QEvent *Event)
{
    // The type is tested before the cast below, because only a mouse event may be read as
    // QMouseEvent. Acting on the release alone also gives one action per click.
    if (Event->type() != QEvent::MouseButtonRelease)
        return false;
    const Qt::KeyboardModifiers mods = static_cast<QMouseEvent *>(Event)->modifiers();
    return (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
}

} // namespace

TSettingsFrame::TSettingsFrame(QWidget *AOwner) : QWidget(AOwner), FService(std::make_unique<TService>())
{
    using namespace qlmpage;
    setObjectName(QStringLiteral("SettingsFrame"));
    QHBoxLayout *page = nullptr;
    FBackground = MakePageBackground(this, QStringLiteral("SettingsBackground"), page);

    auto *menu = new QVBoxLayout;
    ServiceCompany = MakeButton(FBackground, QStringLiteral("ServiceCompany"),
                                QStringLiteral("DANE PUNKTU SERWISOWEGO"), 260);
    ApplicationLanguage =
        MakeButton(FBackground, QStringLiteral("ApplicationLanguage"), QStringLiteral("JĘZYK PROGRAMU"), 260);
    ColorTheme =
        MakeButton(FBackground, QStringLiteral("ColorTheme"), QStringLiteral("MOTYW GRAFICZNY"), 260);
    Updates = MakeButton(FBackground, QStringLiteral("Updates"), QStringLiteral("AKTUALIZACJE"), 260);
    // The position in this array is the section number. It must match the order in which the tabs
    // are added to TabControl, because SelectSection uses one index for both.
    SectionButtons = {ServiceCompany, ApplicationLanguage, ColorTheme, Updates};
    for (int i = 0; i < 4; ++i) {
        // These buttons show the selected section by their theme, so a theme change of the page
        // must not reach them. SelectSection lifts the lock for a moment when it recolours them.
        SectionButtons[i]->SetCanChangeTheme(false);
        // The index is captured by value; a reference to the loop variable would be dangling by
        // the time of a click.
        connect(SectionButtons[i], &QAbstractButton::clicked, this, [this, i] { SelectSection(i); });
        menu->addWidget(SectionButtons[i]);
    }
    menu->addStretch();
    page->addLayout(menu);

    TabControl = new QStackedWidget(FBackground);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    page->addWidget(TabControl, 1);
    ServiceCompanyTab = new QWidget(TabControl);
    ApplicationLanguageTab = new QWidget(TabControl);
    ColorThemeTab = new QWidget(TabControl);
    UpdatesTab = new QWidget(TabControl);
    int tab = 0;
    // The name list runs parallel to the widget list, so a new tab needs an entry in both at the
    // same place.
    for (QWidget *w : {ServiceCompanyTab, ApplicationLanguageTab, ColorThemeTab, UpdatesTab}) {
        static const char *names[] = {"ServiceCompanyTab", "ApplicationLanguageTab", "ColorThemeTab",
                                      "UpdatesTab"};
        w->setObjectName(QLatin1String(names[tab++]));
        TabControl->addWidget(w);
    }

    // Service company: the servicemen on top, then the company data, the serviceman entry and the lookups.
    auto *service = new QGridLayout(ServiceCompanyTab);
    service->setContentsMargins(0, 0, 0, 0);
    QLMGroupServicemen = MakeGroup(ServiceCompanyTab, QStringLiteral("QLMGroupServicemen"),
                                   QStringLiteral("LISTA SERWISANTÓW:"));
    ServicemenGrid = new QTableWidget(0, 5, QLMGroupServicemen);
    ServicemenGrid->setObjectName(QStringLiteral("ServicemenGrid"));
    ServicemenGrid->setHorizontalHeaderLabels({QStringLiteral("Lp."), QStringLiteral("Imię"),
                                               QStringLiteral("Nazwisko"), QStringLiteral("Identyfikator"),
                                               QString()});
    SetUpQLMGrid(ServicemenGrid);
    // Starting widths only: UpdateGrid later sets the last column to the space that is left over.
    for (auto [column, width] : {std::pair{0, 53}, {1, 255}, {2, 295}, {3, 111}, {4, 67}})
        ServicemenGrid->setColumnWidth(column, width);
    GridImages = new TSVGIconImageList(this);
    GridImages->Add(QStringLiteral("delete"), DeleteIconSVG);
    ServicemenGrid->setItemDelegate(new TQLMGridPainter(ServicemenGrid, FBackground, GridImages));
    GroupLayout(QLMGroupServicemen)->addWidget(ServicemenGrid);
    service->addWidget(QLMGroupServicemen, 0, 0, 1, 2);

    QLMGroupService = MakeGroup(ServiceCompanyTab, QStringLiteral("QLMGroupService"),
                                QStringLiteral("DANE PUNKTU SERWISOWEGO:"));
    auto *rows = GroupLayout(QLMGroupService);
    ServiceEditMode = new TQLMCheckBox(QLMGroupService);
    ServiceEditMode->setObjectName(QStringLiteral("ServiceEditMode"));
    ServiceEditMode->SetText(QStringLiteral("TRYB EDYCJI:"));
    ServiceEditMode->SetTextOnTheLeft(true);
    rows->addWidget(ServiceEditMode, 0, Qt::AlignRight);
    const char *labels[] = {
        "Nazwa:", "Poczta:", "Kod pocztowy:", "Ulica:", "Miejscowość:", "Nr:", "Nr lokalu:", "Telefon:"};
    const char *edits[] = {"EditServiceName",   "EditServicePostOffice", "EditServicePostalCode",
                           "EditServiceStreet", "EditServiceCity",       "EditServiceBuilding",
                           "EditServiceFlat",   "EditServicePhoneNumber"};
    // Builds one row per company field: a parameter that shows the label and value, and an edit
    // laid over the value for edit mode. The order of the labels is the contract for the
    // ServiceRows indexes bound to FService further down.
    for (int i = 0; i < 8; ++i) {
        auto *row = new TQLMParameter(QLMGroupService);
        // Dropping the first four letters, "Edit", turns "EditServiceName" into
        // "QLMParameterServiceName".
        row->setObjectName(QStringLiteral("QLMParameter") + QLatin1String(edits[i]).mid(4));
        // The labels hold Polish letters and need UTF-8 decoding; the object names are plain ASCII
        // and do without it.
        row->SetLabelText(QString::fromUtf8(labels[i]));
        row->SetLabelWidth(112);
        row->setFixedHeight(32);
        ServiceRows[i] = row;
        auto *frame = new TQLMEditBackground(row);
        frame->setObjectName(QStringLiteral("Background") + QLatin1String(edits[i]));
        ServiceEdits[i] = new QLineEdit(frame);
        ServiceEdits[i]->setObjectName(QLatin1String(edits[i]));
        frame->SetEdit(ServiceEdits[i]);
        // The label takes 112 pixels, so starting at 116 leaves a gap of 4. The height equals the
        // fixed row height, so the edit fills the row from top to bottom.
        frame->setGeometry(116, 0, 300, 32);
        ServiceEditBackgrounds[i] = frame;
        rows->addWidget(row);
    }
    service->addWidget(QLMGroupService, 1, 0, 2, 1);

    QLMGroupServiceman = MakeGroup(ServiceCompanyTab, QStringLiteral("QLMGroupServiceman"),
                                   QStringLiteral("DODAJ NOWEGO LUB ZMIEŃ WYBRANEGO SERWISANTA:"));
    auto *serviceman = new QHBoxLayout(QLMGroupServiceman);
    serviceman->setContentsMargins(12, 36, 12, 12);
    // Each entry carries the address of the member that receives the new edit, so one loop can
    // fill three different fields.
    for (auto [name, prompt, edit] : {std::tuple{"ServicemanForename", "Imię", &ServicemanForename},
                                      {"ServicemanSurname", "Nazwisko", &ServicemanSurname},
                                      {"ServicemanIdentifier", "Identyfikator", &ServicemanIdentifier}}) {
        TQLMEditBackground *frame =
            MakeEdit(QLMGroupServiceman, QLatin1String(name), QString::fromUtf8(prompt), *edit);
        frame->SetTextPromptAboveEdit(true);
        // Each change in any of the three edits decides anew whether the entry may be added or
        // used as a replacement.
        frame->SetEditChangeTracking([this](QObject *) { UpdateServicemenButtons(); });
        serviceman->addWidget(frame, 1);
    }
    AddServiceman =
        MakeButton(QLMGroupServiceman, QStringLiteral("AddServiceman"), QStringLiteral("DODAJ"), 110);
    ReplaceServiceman =
        MakeButton(QLMGroupServiceman, QStringLiteral("ReplaceServiceman"), QStringLiteral("ZMIEŃ"), 110);
    serviceman->addWidget(AddServiceman);
    serviceman->addWidget(ReplaceServiceman);
    service->addWidget(QLMGroupServiceman, 1, 1);

    QLMGroupIdentification = MakeGroup(ServiceCompanyTab, QStringLiteral("QLMGroupIdentification"),
                                       QStringLiteral("IDENTYFIKACJA SERWISU:"));
    auto *identification = new QGridLayout(QLMGroupIdentification);
    identification->setContentsMargins(12, 36, 12, 12);
    NIPBackground = MakeEdit(QLMGroupIdentification, QStringLiteral("ServiceCompanyNIP"),
                             QStringLiteral("NIP punktu serwisowego"), ServiceCompanyNIP);
    NIPBackground->setObjectName(QStringLiteral("NIPBackground"));
    // Zero to ten digits count as acceptable, so a shorter number can be typed and still ends in
    // editingFinished, which QLineEdit withholds while its validator is not satisfied. The full
    // length is required separately, through the minimum length set on the frame below.
    ServiceCompanyNIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), ServiceCompanyNIP));
    ServiceCompanyNIP->setMaxLength(10);
    NIPBackground->SetMarkIfEditIsNotValid(true);
    NIPBackground->SetEditTextMinLength(10);
    ImportFromGUS = MakeButton(QLMGroupIdentification, QStringLiteral("ImportFromGUS"),
                               QStringLiteral("IMPORTUJ DANE Z GUS"), 260);
    TQLMEditBackground *idFrame =
        MakeEdit(QLMGroupIdentification, QStringLiteral("ServiceCompanyExtranetId"),
                 QStringLiteral("Identyfikator w Ekstranecie"), ServiceCompanyExtranetId);
    TQLMEditBackground *keyFrame =
        MakeEdit(QLMGroupIdentification, QStringLiteral("ServiceCompanyExtranetKey"),
                 QStringLiteral("Klucz dostępowy do Ekstranetu"), ServiceCompanyExtranetKey);
    // The access key is a secret: masked, with a reveal button.
    ServiceCompanyExtranetKey->setEchoMode(QLineEdit::Password);
    RevealExtranetKey =
        MakeButton(QLMGroupIdentification, QStringLiteral("RevealExtranetKey"), rstrDialogRevealCaption, 90);
    connect(RevealExtranetKey, &QAbstractButton::clicked, this, [this] {
        // The state is read once, before it changes, so that echo mode and caption switch
        // together. The caption names what the next click will do.
        const bool masked = ServiceCompanyExtranetKey->echoMode() == QLineEdit::Password;
        ServiceCompanyExtranetKey->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        RevealExtranetKey->SetText(masked ? rstrDialogConcealCaption : rstrDialogRevealCaption);
    });
    ImportFromExtranet = MakeButton(QLMGroupIdentification, QStringLiteral("ImportFromExtranet"),
                                    QStringLiteral("IMPORTUJ DANE Z EXTRANETU"), 260);
    identification->addWidget(NIPBackground, 0, 0, 1, 2);
    identification->addWidget(ImportFromGUS, 0, 2);
    identification->addWidget(idFrame, 1, 0, 1, 2);
    identification->addWidget(keyFrame, 2, 0);
    identification->addWidget(RevealExtranetKey, 2, 1);
    identification->addWidget(ImportFromExtranet, 2, 2);
    service->addWidget(QLMGroupIdentification, 2, 1);
    // Stretch factors of 2, 1 and 1 give the grid about half of the spare height. The company data
    // spans the two lower rows on the left, beside the serviceman entry and the lookups on the
    // right.
    service->setRowStretch(0, 2);
    service->setRowStretch(1, 1);
    service->setRowStretch(2, 1);
    service->setColumnStretch(0, 1);
    service->setColumnStretch(1, 1);
    // Lets eventFilter see the mouse events of these edits before the edits handle them.
    for (QLineEdit *edit : {ServiceCompanyNIP, ServiceCompanyExtranetId, ServiceCompanyExtranetKey})
        edit->installEventFilter(this);

    // Language.
    auto *languageLayout = new QVBoxLayout(ApplicationLanguageTab);
    TQLMGroup *language = MakeGroup(ApplicationLanguageTab, QStringLiteral("QLMGroupLanguage"),
                                    QStringLiteral("JĘZYK PROGRAMU / LANGUAGE"));
    auto *languageRows = GroupLayout(language);
    languageRows->addWidget(
        MakeLabel(language, QStringLiteral("LabelSelectPL"), QStringLiteral("WYBIERZ JĘZYK PROGRAMU"), 14));
    languageRows->addWidget(
        MakeLabel(language, QStringLiteral("LabelSelectEN"), QStringLiteral("SELECT PROGRAM LANGUAGE"), 14));
    PLKSelected = MakeRadio(language, QStringLiteral("PLKSelected"), QString());
    ENUSelected = MakeRadio(language, QStringLiteral("ENUSelected"), QString());
    PLKSelected->setAccessibleName(QStringLiteral("Polski"));
    ENUSelected->setAccessibleName(QStringLiteral("English"));
    // A button group is exclusive by default: checking one radio button unchecks the other. The
    // handlers rely on this and ask only one of the two buttons for the choice.
    auto *languageGroup = new QButtonGroup(this);
    languageGroup->addButton(PLKSelected);
    languageGroup->addButton(ENUSelected);
    PLKSelected->setChecked(true);
    languageRows->addWidget(PLKSelected);
    languageRows->addWidget(ENUSelected);
    QLMLabelChangeLanguageInfo = MakeLabel(language, QStringLiteral("QLMLabelChangeLanguageInfo"),
                                           QStringLiteral("ZMIENIANIE JĘZYKA PROGRAMU..."), 14);
    QLMLabelChangeLanguageInfo->hide();
    languageRows->addWidget(QLMLabelChangeLanguageInfo);
    languageRows->addStretch();
    languageLayout->addWidget(language);
    // One connection is enough: in an exclusive pair this button toggles on a switch in either
    // direction. It is made after Polish was checked above, so building the page does not start a
    // language change.
    connect(ENUSelected, &QAbstractButton::toggled, this, [this] { LanguageChange(); });

    // Theme.
    auto *themeLayout = new QVBoxLayout(ColorThemeTab);
    TQLMGroup *theme =
        MakeGroup(ColorThemeTab, QStringLiteral("QLMGroupTheme"), QStringLiteral("MOTYW GRAFICZNY"));
    auto *themeRows = GroupLayout(theme);
    BrightTheme = MakeRadio(theme, QStringLiteral("BrightTheme"), QStringLiteral("Jasny"));
    DarkTheme = MakeRadio(theme, QStringLiteral("DarkTheme"), QStringLiteral("Ciemny"));
    auto *themeGroup = new QButtonGroup(this);
    themeGroup->addButton(BrightTheme);
    themeGroup->addButton(DarkTheme);
    BrightTheme->setChecked(true);
    themeRows->addWidget(BrightTheme);
    themeRows->addWidget(DarkTheme);
    themeRows->addStretch();
    themeLayout->addWidget(theme);
    connect(BrightTheme, &QAbstractButton::toggled, this, [this] { ThemeClick(); });
    connect(DarkTheme, &QAbstractButton::clicked, this, [this] { ThemeClick(); });

    // Updates.
    auto *updatesLayout = new QVBoxLayout(UpdatesTab);
    TQLMGroup *updates =
        MakeGroup(UpdatesTab, QStringLiteral("QLMGroupUpdates"), QStringLiteral("AKTUALIZACJE"));
    auto *updateRows = GroupLayout(updates);
    QLMCheckBoxCheckUpdates = new TQLMCheckBox(updates);
    QLMCheckBoxCheckUpdates->setObjectName(QStringLiteral("QLMCheckBoxCheckUpdates"));
    QLMCheckBoxCheckUpdates->SetText(
        QStringLiteral("Sprawdzaj dostępność aktualizacji podczas startu programu"));
    // Set before the signal is connected below, so the starting state is not saved as if the user
    // had chosen it.
    QLMCheckBoxCheckUpdates->setChecked(true);
    CheckUpdatesNow = MakeButton(updates, QStringLiteral("CheckUpdatesNow"),
                                 QStringLiteral("SPRAWDŹ DOSTĘPNOŚĆ AKTUALIZACJI"), 340);
    updateRows->addWidget(QLMCheckBoxCheckUpdates);
    updateRows->addWidget(CheckUpdatesNow);
    updateRows->addStretch();
    updatesLayout->addWidget(updates);
    connect(QLMCheckBoxCheckUpdates, &QAbstractButton::toggled, this, [this] { CheckUpdatesChange(); });
    connect(CheckUpdatesNow, &QAbstractButton::clicked, this, [this] { CheckUpdatesNowClick(); });

    connect(AddServiceman, &QAbstractButton::clicked, this, [this] { AddServicemanClick(); });
    connect(ReplaceServiceman, &QAbstractButton::clicked, this, [this] { ReplaceServicemanClick(); });
    connect(ImportFromGUS, &QAbstractButton::clicked, this, [this] { ImportFromGUSClick(); });
    connect(ImportFromExtranet, &QAbstractButton::clicked, this, [this] { ImportFromExtranetClick(); });
    connect(ServiceEditMode, &QAbstractButton::toggled, this, [this] { ServiceEditModeChange(); });
    connect(ServiceCompanyNIP, &QLineEdit::editingFinished, this, [this] { SaveService(); });
    connect(ServicemenGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == COL_GLYPH)
            DeleteServicemanClick(row);
    });
    // Qt gives the row first and the page's handler takes the column first, so the two are swapped
    // here. The list's callback, set below, already uses the handler's order.
    connect(ServicemenGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { ServicemenGridSelectCell(column, row); });
    // Installed only now because the handler uses the grid, its images and the theme buttons,
    // which must all exist by then.
    FBackground->SetOnThemeChange([this](QObject *) { BackgroundThemeChange(); });

    ProcessingThemeChange = false;
    // The widgets are bound before LoadFromFile, since TService has nowhere else to put what it
    // reads. Each row index must agree with the order of the labels above: 0 is the name, 3 the
    // street, 7 the phone number.
    FService->SetTaxPayerIdEdit(ServiceCompanyNIP);
    FService->SetNameParameter(ServiceRows[0]);
    FService->SetPostOfficeParameter(ServiceRows[1]);
    FService->SetPostalCodeParameter(ServiceRows[2]);
    FService->SetStreetParameter(ServiceRows[3]);
    FService->SetCityParameter(ServiceRows[4]);
    FService->SetBuildingParameter(ServiceRows[5]);
    FService->SetFlatParameter(ServiceRows[6]);
    FService->SetPhoneNumberParameter(ServiceRows[7]);
    FService->Servicemen().SetGrid(ServicemenGrid);
    FService->Servicemen().SetOnSelectCell(
        [this](int column, int row) { ServicemenGridSelectCell(column, row); });
    // The entry fields are still empty at this point, so this disables both buttons until there is
    // something to add.
    UpdateServicemenButtons();
    FService->LoadFromFile(GetAppIniFileName());
    SelectSection(0);
    ServiceEditModeChange();
    FService->Servicemen().UpdateGrid();
    // The first pass over images, grid and theme buttons, so they fit the starting theme without
    // waiting for a change.
    BackgroundThemeChange();
}

TSettingsFrame::~TSettingsFrame()
{
    try {
        // This body runs before the QWidget base deletes the child widgets, so the rows and the
        // tax number edit still hold their values. An exception must not leave the destructor.
        FService->SaveToFile(GetAppIniFileName());
    } catch (const Exception &) {
        // Every change was saved when it was made; the last write at the end may fail with a full disk.
    }
}

void TSettingsFrame::SaveService()
{
    FService->Save();
}

void TSettingsFrame::ShowApplicationSettings()
{
    if (!ApplicationSettings)
        return;
    {
        // The choices mirror the settings in effect: nothing to switch or to save.
        QSignalBlocker blockEnglish(ENUSelected);
        // Both buttons are blocked because checking one unchecks the other, and either could emit
        // toggled. The toggle of the English button would start a language change.
        QSignalBlocker blockPolish(PLKSelected);
        (ApplicationSettings->Language() == English ? ENUSelected : PLKSelected)->setChecked(true);
    }
    // Stays in force until the end of the function, so setting the box does not run
    // CheckUpdatesChange and save again.
    QSignalBlocker blockUpdates(QLMCheckBoxCheckUpdates);
    QLMCheckBoxCheckUpdates->setChecked(ApplicationSettings->CheckUpdates());
}

void TSettingsFrame::SelectSection(int Index)
{
    TabControl->setCurrentIndex(Index);
    // Dark marks the chosen section and bright the others. With index 1, the language button turns
    // dark and the other three bright. Each button is unlocked only for its own SetTheme, then
    // locked again against theme changes of the page.
    for (int i = 0; i < 4; ++i) {
        SectionButtons[i]->SetCanChangeTheme(true);
        SectionButtons[i]->SetTheme(i == Index ? QLMDark : QLMBright);
        SectionButtons[i]->SetCanChangeTheme(false);
    }
}

void TSettingsFrame::UpdateServicemenButtons()
{
    const QString forename = ServicemanForename->text();
    const QString surname = ServicemanSurname->text();
    const QString identifier = ServicemanIdentifier->text();
    // Both actions need three filled fields and a combination not yet in the list. This is where
    // duplicates typed by hand are stopped, because the click handlers do not check again.
    const bool enabled = !forename.isEmpty() && !surname.isEmpty() && !identifier.isEmpty() &&
                         !FService->Servicemen().Exists(forename, surname, identifier);
    AddServiceman->setEnabled(enabled);
    ReplaceServiceman->setEnabled(enabled);
}

void TSettingsFrame::ServicemenGridSelectCell(int, int Row)
{
    // The row may be -1 when no cell is current, or lie past the list while grid and list differ
    // in length. The entry fields then keep their text.
    if (Row < 0 || Row >= FService->Servicemen().Count())
        return;
    const TServiceman &serviceman = FService->Servicemen()[Row];
    ServicemanForename->setText(serviceman.Forename());
    ServicemanSurname->setText(serviceman.Surname());
    ServicemanIdentifier->setText(serviceman.Identifier());
    // The fields now equal an existing entry, so both buttons become disabled until the user
    // changes something.
    UpdateServicemenButtons();
}

void TSettingsFrame::AddServicemanClick()
{
    TServicemen &servicemen = FService->Servicemen();
    // The fields are read before UpdateGrid runs, because that reports the current cell and
    // thereby refills them from the row selected so far.
    servicemen.Add(ServicemanForename->text(), ServicemanSurname->text(), ServicemanIdentifier->text());
    servicemen.UpdateGrid();
    UpdateServicemenButtons();
    // Moving to the new last row makes the grid report the cell change, and the entry fields
    // follow to the serviceman just added.
    ServicemenGrid->setCurrentCell(servicemen.Count() - 1, 1);
    ServicemenGrid->scrollToBottom();
    SaveService();
}

void TSettingsFrame::ReplaceServicemanClick()
{
    TServicemen &servicemen = FService->Servicemen();
    const int row = ServicemenGrid->currentRow();
    // The fields must be copied into the entry before UpdateGrid, which fills them again from the
    // list. With no valid row selected no entry changes, and the list is only redrawn and saved as
    // it was.
    if (row >= 0 && row < servicemen.Count()) {
        servicemen[row].SetForename(ServicemanForename->text());
        servicemen[row].SetSurname(ServicemanSurname->text());
        servicemen[row].SetIdentifier(ServicemanIdentifier->text());
    }
    servicemen.UpdateGrid();
    UpdateServicemenButtons();
    SaveService();
}

void TSettingsFrame::DeleteServicemanClick(int Row)
{
    // Checked before the question is asked, since its text is built from this very entry.
    if (Row < 0 || Row >= FService->Servicemen().Count())
        return;
    ShowQuestion(
        rstrReallyDeleteServiceman, FService->Servicemen()[Row].AsString(),
        [this] {
            const int row = ServicemenGrid->currentRow();
            // The list is checked afresh when the answer comes, because it can be shorter by then
            // than when the question was asked.
            if (row < 0 || row >= FService->Servicemen().Count())
                return;
            FService->Servicemen().Delete(row);
            FService->Servicemen().UpdateGrid();
            UpdateServicemenButtons();
            SaveService();
        },
        nullptr);
}

// Moves the company data between the rows and the edits: entering edit mode copies values into the
// edits, leaving it copies them back. On leaving, the rows must be filled before SaveService,
// because TService saves what the rows hold and not what the edits hold.
void TSettingsFrame::ServiceEditModeChange()
{
    const bool editing = ServiceEditMode->isChecked();
    for (int i = 0; i < 8; ++i) {
        if (editing)
            ServiceEdits[i]->setText(ServiceRows[i]->GetValueText());
        else
            ServiceRows[i]->SetValueText(ServiceEdits[i]->text());
        ServiceEditBackgrounds[i]->setVisible(editing);
    }
    if (editing)
        ServiceEdits[0]->setFocus();
    else
        SaveService();
}

void TSettingsFrame::ImportFromGUSClick()
{
    TBusyCursor cursor;
    TCompany company;
    // If the lookup throws, the company rows are not touched and nothing is saved, while the
    // cursor object still restores the pointer on the way out.
    company.ImportDataFromGUS(ServiceCompanyNIP->text(), true);
    ShowCompany(*FService, company);
    SaveService();
}

void TSettingsFrame::ImportFromExtranetClick()
{
    TBusyCursor cursor;
    TCompany company;
    // As with the other lookup, nothing on the page changes until the data has arrived in the
    // local object.
    company.ImportFullDataFromExtranet(ServiceCompanyExtranetId->text(), ServiceCompanyExtranetKey->text(),
                                       true);
    FService->SetTaxPayerId(company.FNIP);
    ShowCompany(*FService, company);
    // Imported servicemen are appended to those already in the list, whereas the company rows are
    // overwritten. The grid is redrawn once, after the last one.
    for (const TCompanyServiceman &s : company.FServicemen)
        FService->Servicemen().Add(s.Forename, s.Surname, s.Identifier);
    FService->Servicemen().UpdateGrid();
    UpdateServicemenButtons();
    SaveService();
}

// A click on one of the watched edits with Shift, Ctrl and Alt held fills in test data and starts
// the matching lookup. Returning true keeps the click from the edit; other events go on to the
// base class.
bool TSettingsFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (AllThreeModifiers(Event)) {
        if (Watched == ServiceCompanyNIP) {
            ServiceCompanyNIP->setText(TestTaxPayerId());
            // The text was set by code, so the frame is validated here before the lookup reads the
            // number.
            NIPBackground->ValidateEdit();
            ImportFromGUSClick();
            return true;
        }
        if (Watched == ServiceCompanyExtranetId || Watched == ServiceCompanyExtranetKey) {
            TIniFile ini(GetAppIniFileName());
            const QString id = ini.ReadString(QStringLiteral("Settings"), TestDealerIdKey, QString());
            const QString key = ini.ReadString(QStringLiteral("Settings"), TestDealerKeyKey, QString());
            // Both values must be stored. If either is missing, the click is passed on to the edit
            // as an ordinary one and the fields keep their text.
            if (id.isEmpty() || key.isEmpty())
                return false;
            ServiceCompanyExtranetId->setText(id);
            ServiceCompanyExtranetKey->setText(key);
            ImportFromExtranetClick();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSettingsFrame::LanguageChange()
{
    QLMLabelChangeLanguageInfo->show();
    // Draws the label at once. The switch below runs in this same call, before control returns to
    // the event loop, so a normal update would come too late to be seen.
    QLMLabelChangeLanguageInfo->repaint();
    // Hides the label when the function ends, also when SetApplicationLanguage throws after a
    // failed switch.
    struct THideLabel {
        QWidget *Label;
        ~THideLabel() { Label->hide(); }
    } hide{QLMLabelChangeLanguageInfo};
    SetApplicationLanguage(ENUSelected->isChecked() ? English : Polish);
}

void TSettingsFrame::ThemeClick()
{
    // BackgroundThemeChange checks a theme button itself, which leads back here. The flag ends
    // that round trip, so a theme that came from outside is not saved and applied a second time.
    if (ProcessingThemeChange || !ApplicationSettings)
        return;
    // The choice goes into the settings first, because SetApplicationTheme prefers the stored
    // theme to its argument.
    ApplicationSettings->SetTheme(BrightTheme->isChecked() ? QLMBright : QLMDark);
    ApplicationSettings->Save();
    SetApplicationTheme(ApplicationSettings->Theme());
}

void TSettingsFrame::CheckUpdatesChange()
{
    if (!ApplicationSettings)
        return;
    ApplicationSettings->SetCheckUpdates(QLMCheckBoxCheckUpdates->isChecked());
    ApplicationSettings->Save();
}

void TSettingsFrame::CheckUpdatesNowClick()
{
    CheckUpdates(true);
}

void TSettingsFrame::BackgroundThemeChange()
{
    const TQLMColorTheme theme = FBackground->Theme();
    // The two colours swap roles with the theme. The delete icon is drawn in white, so the bright
    // theme turns it to 0x104781, and a change to dark turns it back to white.
    const quint32 from = theme == QLMBright ? 0xFFFFFF : 0x104781;
    const quint32 to = theme == QLMBright ? 0x104781 : 0xFFFFFF;
    RecolorQLMImages(this, from, to);
    RecolorSVGImageList(GridImages, from, to);
    StyleQLMGrid(ServicemenGrid, FBackground, QLMGroupServicemen);
    // Checking the button emits signals that call ThemeClick. The flag has to be set before and
    // cleared right after, or the user's next real choice would be ignored.
    ProcessingThemeChange = true;
    (theme == QLMDark ? DarkTheme : BrightTheme)->setChecked(true);
    ProcessingThemeChange = false;
}
