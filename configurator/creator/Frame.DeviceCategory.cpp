/*
 * Lays out six category panels from a table and runs the category page of the online creators. A
 * click travels from the panel's button through the OnClick handler to CategoryClick, which finds
 * the panel by its button, marks it and passes category, picture, mode and data file name to the
 * page's event. The creator mode decides the title and the button captions, so SetCreatorMode
 * refreshes the texts.
 */
#include "Frame.DeviceCategory.h"

#include "Creator.Controls.h"

QString rstrCategoryGeneralDescription = QStringLiteral("Drukarka ogólnego zastosowania");
QString rstrCategoryVendingDescription = QStringLiteral("Drukarka wewnętrzna w automatach samoobsługowych");
QString rstrCategoryTaxiDescription = QStringLiteral("Drukarka sprzętowa w usługach TAXI");
QString rstrCategoryPharmacyDescription = QStringLiteral("Drukarka apteczna");
QString rstrCategoryTicketDescription = QStringLiteral("Drukarka biletowa");
QString rstrCategoryTaxFreeDescription = QStringLiteral("Drukarka wolnocłowa");
QString rstrCategoryStart = QStringLiteral("ROZPOCZNIJ");
QString rstrCategoryFiscalize = QStringLiteral("FISKALIZUJ");

namespace {

// Description points to the string variable instead of copying it, so AfterTranslation reads
// whatever text the variable holds by then.
struct TCategoryRow {
    TDeviceCategory Category;
    // Completes the object names and the picture path: "Taxi" gives QLMPanelTaxi, QLMButtonTaxi
    // and :/creator/CategoryTaxi.svg.
    const char *Name;
    const QString *Description;
};

// The order sets the place in the grid, and AfterTranslation matches panels to these rows by
// index.
const TCategoryRow CategoryRows[] = {
    {TDeviceCategory::General, "General", &rstrCategoryGeneralDescription},
    {TDeviceCategory::Vending, "Vending", &rstrCategoryVendingDescription},
    {TDeviceCategory::Taxi, "Taxi", &rstrCategoryTaxiDescription},
    {TDeviceCategory::Pharmacy, "Pharmacy", &rstrCategoryPharmacyDescription},
    {TDeviceCategory::Ticket, "Ticket", &rstrCategoryTicketDescription},
    {TDeviceCategory::TaxFree, "TaxFree", &rstrCategoryTaxFreeDescription},
};

constexpr int PanelWidth = 245;
constexpr int PanelHeight = 110;

} // namespace

// Appends one panel per table row, in table order. Call it once per object: a second call would
// double the list, and AfterTranslation would then index past the end of the table.
void TCategoryPanels::Build(QWidget *Parent, int Top, const QString &ButtonText, const TNotifyEvent &OnClick)
{
    for (int i = 0; i < int(std::size(CategoryRows)); ++i) {
        const TCategoryRow &row = CategoryRows[i];
        const QString name = QString::fromLatin1(row.Name);
        auto *panel = new TQLMRoundRectPanel(Parent);
        panel->setObjectName(QStringLiteral("QLMPanel") + name);
        panel->setGeometry(20 + (i % 3) * (PanelWidth + 15), Top + (i / 3) * (PanelHeight + 15), PanelWidth,
                           PanelHeight);
        TQLMImage *image =
            CreatorImage(panel, QStringLiteral("QLMImage") + name,
                         QStringLiteral(":/creator/Category%1.svg").arg(name), QRect(12, 12, 56, 56));
        TQLMLabel *description = CreatorLabel(panel, QStringLiteral("QLMLabel") + name, *row.Description, 10);
        description->setWordWrap(true);
        description->setGeometry(80, 12, PanelWidth - 92, 50);
        TQLMButton *button =
            CreatorButton(panel, QStringLiteral("QLMButton") + name, ButtonText, PanelWidth - 24);
        button->move(12, PanelHeight - 12 - button->height());
        // Six buttons say the same: each is heard with its category.
        button->setAccessibleName(ButtonText + QStringLiteral(": ") + description->Text());
        // OnClick is copied into the lambda, so the caller's function object need not outlive
        // Build. Parent as context ends the connection when Parent is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, Parent, [OnClick, button] { OnClick(button); });
        FPanels.append({row.Category, panel, image, description, button});
    }
}

// The result points into FPanels, so it must not be kept across a change of the list. It is null
// before Build and for a category without a panel.
const TCategoryPanels::TPanel *TCategoryPanels::Find(TDeviceCategory Category) const
{
    for (const TPanel &p : FPanels)
        if (p.Category == Category)
            return &p;
    return nullptr;
}

const TCategoryPanels::TPanel *TCategoryPanels::FindByButton(QObject *Button) const
{
    for (const TPanel &p : FPanels)
        if (p.Button == Button)
            return &p;
    return nullptr;
}

void TCategoryPanels::Mark(TDeviceCategory Category)
{
    for (const TPanel &p : FPanels)
        p.Panel->SetIsMarked(p.Category == Category);
}

// The accessible name is stored apart from the caption, so both have to be set when the caption
// changes.
void TCategoryPanels::SetButtonsText(const QString &Text)
{
    for (const TPanel &p : FPanels) {
        p.Button->SetText(Text);
        p.Button->setAccessibleName(Text + QStringLiteral(": ") + p.Description->Text());
    }
}

// Switches only the button, not the whole panel; a category without a panel is ignored.
void TCategoryPanels::SetEnabled(TDeviceCategory Category, bool Enabled)
{
    if (const TPanel *p = Find(Category))
        p->Button->setEnabled(Enabled);
}

void TCategoryPanels::AfterTranslation()
{
    for (int i = 0; i < FPanels.size(); ++i)
        FPanels[i].Description->SetText(*CategoryRows[i].Description);
}

TDeviceCategoryFrame::TDeviceCategoryFrame(QWidget *parent) : QWidget(parent)
{
    Background = CreatorPageBackground(this, QStringLiteral("DeviceCategoryFrame"));
    NewFiscalizationLabel = CreatorLabel(Background, QStringLiteral("NewFiscalizationLabel"),
                                         rstrCreatorModeFiscalization, 18, true);
    NewFiscalizationLabel->setGeometry(20, 16, 600, 32);
    Categories.Build(Background, 70, rstrCategoryFiscalize, [this](QObject *b) { CategoryClick(b); });
    QLMButtonBack = CreatorBackButton(Background, this, FOnButtonBackClick, {20, 330});
}

// The mode is stored first because AfterTranslation picks the texts by it.
void TDeviceCategoryFrame::SetCreatorMode(TCreatorMode Value)
{
    FCreatorMode = Value;
    AfterTranslation();
}

// Only Training has texts of its own; any other mode, the initial UnknownMode included, shows
// those of fiscalization.
void TDeviceCategoryFrame::AfterTranslation()
{
    const bool training = FCreatorMode == TCreatorMode::Training;
    NewFiscalizationLabel->SetText(training ? rstrCreatorModeTraining : rstrCreatorModeFiscalization);
    Categories.SetButtonsText(training ? rstrCategoryStart : rstrCategoryFiscalize);
    Categories.AfterTranslation();
}

// Without a handler the click does not even mark a panel. A sender that is not a panel button
// unmarks all of them and is reported as UnknownCategory with a null image.
void TDeviceCategoryFrame::CategoryClick(QObject *Sender)
{
    if (!FOnDeviceCategorySelected)
        return;
    const TCategoryPanels::TPanel *panel = Categories.FindByButton(Sender);
    const TDeviceCategory category = panel ? panel->Category : TDeviceCategory::UnknownCategory;
    Categories.Mark(category);
    FOnDeviceCategorySelected(this, FCreatorMode, category, panel ? panel->Image : nullptr,
                              FOnCreatorProgress, FCreatorDataFileName);
}
