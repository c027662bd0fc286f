/*
 * Lets the user pick a printer model, paper width, font and category for the offline creator. The
 * model drives the rest: ComboBoxDeviceChange sets the photo, the open categories and the allowed
 * width, PaperWidthChange then opens or closes the fonts, and UpdateStatus sends the result to the
 * status handler. A category click passes the category and width on. Only the model's list index
 * is written to the data file, and loading it runs the same chain again.
 */
#include "Frame.OfflineDeviceCategory.h"

#include "Creator.Controls.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QPixmap>

QString rstrOfflineCategoryHead =
    QStringLiteral("WYBIERZ MODEL DRUKARKI FISKALNEJ, OKREŚL JEJ PARAMETRY WYDRUKU");
QString rstrOfflineCategoryTitle = QStringLiteral("ORAZ PRZEZNACZENIE");
QString rstrChooseDevice = QStringLiteral("WYBIERZ URZĄDZENIE:");
QString rstrPaperWidthAndFont = QStringLiteral("SZEROKOŚĆ WYDRUKU I ROZMIAR CZCIONKI:");
QString rstrRegularFont = QStringLiteral("czcionka normalna");
QString rstrBiggerFont = QStringLiteral("czcionka powiększona");
QString rstrPrintoutParameters = QStringLiteral("Parametry wydruku:");
QString rstrPaperWidthStatus = QStringLiteral("Szerokość %d mm");
QString rstrRegularFontStatus = QStringLiteral("Czcionka normalna");
QString rstrBiggerFontStatus = QStringLiteral("Czcionka powiększona");

// Indexed by the combo box position once Reset has removed the CURLEW entry, so the order must
// match the remaining five models: index 3 is VIREO, index 4 SKUA.
const char *const OfflineDevicePhotos[5] = {":/creator/EIDER_II_PNG", ":/creator/EIDER_PNG",
                                            ":/creator/DUNLIN_PNG", ":/creator/VIREO_PNG",
                                            ":/creator/SKUA_PNG"};

namespace {

const QString Curlew = QStringLiteral("CURLEW");

TQLMRadioButton *MakeRadio(QWidget *Parent, const QString &Name, const QString &Text, const QPoint &Pos)
{
    auto *radio = new TQLMRadioButton(Parent);
    radio->setObjectName(Name);
    radio->SetText(Text);
    radio->move(Pos);
    return radio;
}

TQLMGroup *MakeGroup(QWidget *Parent, const QString &Name, const QString &Caption, const QRect &Geometry)
{
    auto *group = new TQLMGroup(Parent);
    group->setObjectName(Name);
    group->SetCaptionText(Caption);
    group->setGeometry(Geometry);
    return group;
}

} // namespace

// Signals are connected only after the default radios are checked, so building the page triggers
// no handlers. Reset comes last because it walks the category buttons and the radios, which must
// exist by then.
TOfflineDeviceCategoryFrame::TOfflineDeviceCategoryFrame(QWidget *parent) : QWidget(parent)
{
    InitCreatorResources();
    Background = CreatorPageBackground(this, QStringLiteral("OfflineDeviceCategoryFrame"));
    StepIconImage = CreatorImage(Background, QStringLiteral("StepIconImage"),
                                 QStringLiteral(":/creator/OfflineMode.svg"), QRect(20, 12, 56, 56));
    Mode = CreatorLabel(Background, QStringLiteral("Mode"), rstrCreatorModeOffline, 10);
    Mode->setGeometry(90, 10, 700, 18);
    Category = CreatorLabel(Background, QStringLiteral("Category"), rstrOfflineCategoryHead, 13, true);
    Category->setGeometry(90, 28, 700, 22);
    StepTitle = CreatorLabel(Background, QStringLiteral("StepTitle"), rstrOfflineCategoryTitle, 13, true);
    StepTitle->setGeometry(90, 50, 700, 22);

    DeviceGroup =
        MakeGroup(Background, QStringLiteral("DeviceGroup"), rstrChooseDevice, QRect(20, 80, 370, 110));
    ImageDevice = new QLabel(DeviceGroup);
    ImageDevice->setObjectName(QStringLiteral("ImageDevice"));
    ImageDevice->setGeometry(10, 24, 110, 80);
    ImageDevice->setScaledContents(true);
    ComboBoxDeviceBackground = new TQLMComboBoxBackground(DeviceGroup);
    ComboBoxDeviceBackground->setObjectName(QStringLiteral("ComboBoxDeviceBackground"));
    ComboBoxDeviceBackground->setGeometry(130, 48, 225, DEFAULT_QLM_EDIT_HEIGHT);
    ComboBoxDevice = new TQLMComboBox(ComboBoxDeviceBackground);
    ComboBoxDevice->setObjectName(QStringLiteral("ComboBoxDevice"));
    ComboBoxDevice->setAccessibleName(rstrChooseDevice);
    ComboBoxDevice->addItems({QStringLiteral("EIDER II Online"), QStringLiteral("EIDER Online"),
                              QStringLiteral("DUNLIN"), Curlew, QStringLiteral("VIREO Online"),
                              QStringLiteral("SKUA Online")});
    ComboBoxDeviceBackground->SetComboBox(ComboBoxDevice);

    PaperGroup =
        MakeGroup(Background, QStringLiteral("PaperGroup"), rstrPaperWidthAndFont, QRect(405, 80, 380, 110));
    QLMRadioButton57mm =
        MakeRadio(PaperGroup, QStringLiteral("QLMRadioButton57mm"), QStringLiteral("57 mm"), {16, 34});
    QLMRadioButton80mm =
        MakeRadio(PaperGroup, QStringLiteral("QLMRadioButton80mm"), QStringLiteral("80 mm"), {16, 68});
    QLMRadioButtonRegularFont =
        MakeRadio(PaperGroup, QStringLiteral("QLMRadioButtonRegularFont"), rstrRegularFont, {150, 34});
    QLMRadioButtonBiggerFont =
        MakeRadio(PaperGroup, QStringLiteral("QLMRadioButtonBiggerFont"), rstrBiggerFont, {150, 68});
    // Radio buttons with the same parent exclude one another by default, which would make the four
    // a single choice. The two groups let width and font be chosen independently.
    auto *widths = new QButtonGroup(this);
    widths->addButton(QLMRadioButton57mm);
    widths->addButton(QLMRadioButton80mm);
    auto *fonts = new QButtonGroup(this);
    fonts->addButton(QLMRadioButtonRegularFont);
    fonts->addButton(QLMRadioButtonBiggerFont);
    QLMRadioButton57mm->setChecked(true);
    QLMRadioButtonRegularFont->setChecked(true);

    Categories.Build(Background, 200, rstrCategoryStart, [this](QObject *b) { CategoryClick(b); });
    QLMButtonBack = CreatorBackButton(Background, this, FOnButtonBackClick, {20, 440});

    // A switch toggles two radios, one off and one on; reacting only to the checked one gives a
    // single call per switch.
    for (TQLMRadioButton *radio :
         {QLMRadioButton57mm, QLMRadioButton80mm, QLMRadioButtonRegularFont, QLMRadioButtonBiggerFont})
        connect(radio, &QAbstractButton::toggled, this, [this](bool checked) {
            if (checked)
                PaperWidthChange();
        });
    connect(ComboBoxDevice, &QComboBox::currentIndexChanged, this, [this] { ComboBoxDeviceChange(); });
    Reset();
}

// Returns the page to the state without a model. The CURLEW entry is found only on the first call;
// later calls skip the removal.
void TOfflineDeviceCategoryFrame::Reset()
{
    if (const int curlew = ComboBoxDevice->findText(Curlew); curlew >= 0)
        ComboBoxDevice->removeItem(curlew);
    // With signals blocked, the explicit call below runs the handler exactly once, even when the
    // index was already -1 and no signal would have come.
    const QSignalBlocker block(ComboBoxDevice);
    ComboBoxDevice->setCurrentIndex(-1);
    ComboBoxDeviceChange();
}

QString TOfflineDeviceCategoryFrame::GetDeviceName() const
{
    return ComboBoxDevice->currentIndex() < 0 ? QString() : ComboBoxDevice->currentText();
}

// Brings photo, categories and paper width in line with the selected model. Without a model the
// photo is hidden, the width falls back to 57 mm and no category can be chosen.
void TOfflineDeviceCategoryFrame::ComboBoxDeviceChange()
{
    const int index = ComboBoxDevice->currentIndex();
    if (index < 0) {
        ImageDevice->hide();
        QLMRadioButton57mm->setChecked(true);
        QLMRadioButton80mm->setEnabled(false);
        // Called directly because checking a radio that is already checked emits no signal.
        PaperWidthChange();
        for (const TCategoryPanels::TPanel &p : Categories.Panels())
            p.Button->setEnabled(false);
        return;
    }
    if (index < int(std::size(OfflineDevicePhotos))) {
        ImageDevice->setPixmap(QPixmap(QString::fromLatin1(OfflineDevicePhotos[index])));
        ImageDevice->show();
    }
    const bool curlew = GetDeviceName().toUpper().contains(Curlew);
    for (const TCategoryPanels::TPanel &p : Categories.Panels()) {
        // Vending opens only for a name containing CURLEW, other models open General, Pharmacy and
        // Ticket. Taxi and TaxFree stay closed for every model.
        const bool open =
            curlew ? p.Category == TDeviceCategory::Vending
                   : (p.Category == TDeviceCategory::General || p.Category == TDeviceCategory::Pharmacy ||
                      p.Category == TDeviceCategory::Ticket);
        p.Button->setEnabled(open);
    }
    // The first three models, up to DUNLIN at index 2, offer both widths; the later ones have 57
    // mm only.
    if (index <= 2) {
        QLMRadioButton80mm->setEnabled(true);
    } else {
        // The narrow width is checked before the wide one is disabled, so no disabled radio stays
        // selected.
        QLMRadioButton57mm->setChecked(true);
        QLMRadioButton80mm->setEnabled(false);
    }
    PaperWidthChange();
    UpdateStatus();
}

// The font can be chosen only at 80 mm. Its radios keep their state while disabled, so going back
// to 80 mm brings the earlier font back.
void TOfflineDeviceCategoryFrame::PaperWidthChange()
{
    const bool wide = QLMRadioButton80mm->isChecked();
    QLMRadioButtonRegularFont->setEnabled(wide);
    QLMRadioButtonBiggerFont->setEnabled(wide);
    UpdateStatus();
}

// Each value goes out together with its Changed flag. 80 mm with the bigger font gives "Szerokość
// 80 mm  |  Czcionka powiększona"; at 57 mm the font is left out. The constructor gets here
// through Reset before a handler can be assigned, hence the early return.
void TOfflineDeviceCategoryFrame::UpdateStatus()
{
    if (!FOnUpdateStatus)
        return;
    TBottomBarData data = TBottomBarData::Create(true);
    data.DeviceNameChanged = true;
    data.DeviceName = GetDeviceName();
    data.TopStatusLabelTextChanged = true;
    data.TopStatusLabelText = rstrPrintoutParameters;
    data.TopStatusTextChanged = true;
    if (QLMRadioButton80mm->isChecked())
        data.TopStatusText =
            QString(rstrPaperWidthStatus).replace(QStringLiteral("%d"), QStringLiteral("80")) +
            QStringLiteral("  |  ") +
            (QLMRadioButtonBiggerFont->isChecked() ? rstrBiggerFontStatus : rstrRegularFontStatus);
    else
        data.TopStatusText =
            QString(rstrPaperWidthStatus).replace(QStringLiteral("%d"), QStringLiteral("57"));
    FOnUpdateStatus(this, data);
}

// Passes the paper width as 80 or 57; the font is not among the arguments. An unmatched sender
// unmarks all panels and is reported as UnknownCategory with a null image.
void TOfflineDeviceCategoryFrame::CategoryClick(QObject *Sender)
{
    if (!FOnDeviceCategorySelected)
        return;
    const TCategoryPanels::TPanel *panel = Categories.FindByButton(Sender);
    const TDeviceCategory category = panel ? panel->Category : TDeviceCategory::UnknownCategory;
    Categories.Mark(category);
    FOnDeviceCategorySelected(this, FCreatorMode, category, panel ? panel->Image : nullptr,
                              QLMRadioButton80mm->isChecked() ? 80 : 57, FOnCreatorProgress,
                              FCreatorDataFileName);
}

// Stores the position in the list, -1 for no model, and not the name. Reordering the models would
// therefore make existing files select a different one. Width and font are not stored.
void TOfflineDeviceCategoryFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    IniFile.WriteInteger(Section, QStringLiteral("ComboBoxDeviceItemIndex"), ComboBoxDevice->currentIndex());
}

// A missing key or an index outside the list counts as no model: with five entries 0 to 4 are
// accepted, 5 becomes -1. The handler is called directly because the combo box's signals are
// blocked.
void TOfflineDeviceCategoryFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    const int index = IniFile.ReadInteger(Section, QStringLiteral("ComboBoxDeviceItemIndex"), -1);
    const QSignalBlocker block(ComboBoxDevice);
    ComboBoxDevice->setCurrentIndex(index >= 0 && index < ComboBoxDevice->count() ? index : -1);
    ComboBoxDeviceChange();
}

// The name is stored even if the file does not exist; the model selection then stays as it was.
void TOfflineDeviceCategoryFrame::SetCreatorDataFileName(const QString &Value)
{
    FCreatorDataFileName = Value;
    if (!Value.isEmpty() && QFileInfo::exists(Value)) {
        TIniFile ini(Value);
        LoadData(ini, QStringLiteral("DeviceCategory"));
    }
}

// The status text is assembled from translated strings, so it has to be sent again.
void TOfflineDeviceCategoryFrame::AfterTranslation()
{
    Categories.AfterTranslation();
    UpdateStatus();
}
