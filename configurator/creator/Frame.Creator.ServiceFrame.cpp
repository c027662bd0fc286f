/*
 * Builds the step in which the company and serviceman data are either typed, imported through
 * TCompany or taken from the program settings. Edit handlers, the import and both check boxes end
 * in CheckData(), which derives the prepared and completed state from the controls themselves. The
 * eight company rows hold the values, and the edits lying over them are a second copy that
 * EditModeChange() synchronises. The saved-data box swaps the source: its handler locks the typed
 * groups and fills a combo box and FStoredServicemen in parallel. Saving and loading walk one
 * shared item list, whose order matters because loading a box runs its handler.
 */
#include "Frame.Creator.ServiceFrame.h"

#include "Creator.Controls.h"
#include "Data.Utils.h"
#include "Form.Main.h"
#include "Frame.Parameters.h"
#include "Frame.Settings.h"
#include "Translation.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

QString rstrServiceTitle = QStringLiteral("Wprowadź dane punktu serwisowego i serwisanta");

namespace {

// Used twice: as the width of each row's label and, in PlaceEditsInRows(), as the start of the
// edit laid over the value. Both must agree or the edit covers the label.
constexpr int RowLabelWidth = 112;
constexpr int RowHeight = 30;

TQLMGroup *StepGroup(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *group = new TQLMGroup(Parent);
    group->setObjectName(Name);
    group->SetCaptionText(Caption);
    return group;
}

QVBoxLayout *StepGroupLayout(TQLMGroup *Group)
{
    auto *layout = new QVBoxLayout(Group);
    layout->setContentsMargins(10, 34, 10, 10);
    layout->setSpacing(6);
    return layout;
}

// The fog over a group while the saved data are used: hidden otherwise.
TRectangle *GroupFog(TQLMGroup *Group, const QString &Name)
{
    auto *fog = new TRectangle(Group);
    fog->setObjectName(Name);
    fog->SetFill(TBrush{TBrushKind::Solid, 0x96000000});
    fog->SetAlign(TAlignLayout::Client);
    fog->hide();
    return fog;
}

// True for a mouse button release during which Shift, Ctrl and Alt are all held. Each modifier is
// tested by its own bit, so a further modifier does not spoil the match. The type is checked first
// because the cast is valid for mouse events only.
bool AllThreeModifiersReleased(QEvent *Event)
{
    if (Event->type() != QEvent::MouseButtonRelease)
        return false;
    const Qt::KeyboardModifiers mods = static_cast<QMouseEvent *>(Event)->modifiers();
    return (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
}

} // namespace

// Gives a pointer to the service object owned by the settings frame, or null while the main form
// or that frame does not exist. Callers must test it and must not delete it.
TService *SettingsService()
{
    return MainForm && MainForm->SettingsFrame ? &MainForm->SettingsFrame->Service() : nullptr;
}

TFiscalizationServiceFrame::TFiscalizationServiceFrame(QWidget *AOwner) : TFiscalizationStepBasicFrame(AOwner)
{
    using namespace qlmpage;
    StepTitle->SetText(rstrServiceTitle);
    // The step sends nothing itself.
    QLMButtonSend->hide();

    // Content has no layout around it; resizeEvent() places it. Its grid has three columns: the
    // company over all three rows, the NIP group above the serviceman group, and the stored data
    // over all three rows.
    Content = new QWidget(StepBackground);
    Content->setObjectName(QStringLiteral("Content"));
    auto *grid = new QGridLayout(Content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);

    // The typed company: eight rows whose values the edits change in edit mode.
    QLMServicePanel =
        StepGroup(Content, QStringLiteral("QLMServicePanel"), QStringLiteral("DANE PUNKTU SERWISOWEGO:"));
    QVBoxLayout *rows = StepGroupLayout(QLMServicePanel);
    EditMode = new TQLMCheckBox(QLMServicePanel);
    EditMode->setObjectName(QStringLiteral("EditMode"));
    EditMode->SetText(QStringLiteral("TRYB EDYCJI:"));
    EditMode->SetTextOnTheLeft(true);
    // The width is measured from the current text once, here. A fixed width also lets the right
    // alignment below put the box at the edge instead of stretching it.
    EditMode->setFixedWidth(EditMode->height() + 12 +
                            EditMode->Label()->fontMetrics().horizontalAdvance(EditMode->Text()));
    connect(EditMode, &QAbstractButton::toggled, this, [this] { EditModeChange(EditMode); });
    rows->addWidget(EditMode, 0, Qt::AlignRight);
    const char *names[] = {"ServiceName", "ServicePostOffice", "ServicePostalCode", "ServiceStreet",
                           "ServiceCity", "ServiceBuilding",   "ServiceFlat",       "ServicePhoneNumber"};
    const char *labels[] = {
        "Nazwa:", "Poczta:", "Kod pocztowy:", "Ulica:", "Miejscowość:", "Nr:", "Nr lokalu:", "Telefon:"};
    // The index ties everything together: names, labels, ServiceRows, ServiceEdits and
    // ServiceEditRectangles here, the named pointers below, and the values array of the GUS
    // import. Index 2, for instance, is the postal code in all of them, so a reordering must be
    // made in every place.
    for (int i = 0; i < 8; ++i) {
        const QString name = QLatin1String(names[i]);
        auto *row = new TQLMParameter(QLMServicePanel);
        row->setObjectName(name);
        row->SetLabelText(QString::fromUtf8(labels[i]));
        row->SetLabelWidth(RowLabelWidth);
        row->setFixedHeight(RowHeight);
        // The value is the company's data, not a program text.
        SetHoldsUserData(row);
        auto *frame = new TQLMEditBackground(row);
        frame->setObjectName(QStringLiteral("Rectangle") + name);
        ServiceEdits[i] = new QLineEdit(frame);
        ServiceEdits[i]->setObjectName(QStringLiteral("Edit") + name);
        ServiceEdits[i]->setAccessibleName(row->GetLabelText().trimmed().remove(QLatin1Char(':')));
        frame->SetEdit(ServiceEdits[i]);
        // In the edit mode the typed text goes into its row at once, so the step's check sees it.
        frame->SetEditChangeTracking([this, i](QObject *sender) {
            if (EditMode->isChecked())
                ServiceRows[i]->SetValueText(ServiceEdits[i]->text());
            TextsChangeTracking(sender);
        });
        // The edit frame covers the row's value, so it stays hidden until UpdateControls() finds
        // the edit mode on.
        frame->hide();
        // The frame is in no layout, so the filter watches the row's resizing and moves the edits
        // along.
        row->installEventFilter(this);
        ServiceRows[i] = row;
        ServiceEditRectangles[i] = frame;
        rows->addWidget(row);
    }
    rows->addStretch();
    // These are second names for the same eight rows, used where one field is meant, as in
    // CheckData(); the loops use the array.
    ServiceName = ServiceRows[0];
    ServicePostOffice = ServiceRows[1];
    ServicePostalCode = ServiceRows[2];
    ServiceStreet = ServiceRows[3];
    ServiceCity = ServiceRows[4];
    ServiceBuilding = ServiceRows[5];
    ServiceFlat = ServiceRows[6];
    ServicePhoneNumber = ServiceRows[7];
    QLMServicePanelFog = GroupFog(QLMServicePanel, QStringLiteral("QLMServicePanelFog"));
    grid->addWidget(QLMServicePanel, 0, 0, 3, 1);

    QLMNIPPanel = StepGroup(Content, QStringLiteral("QLMNIPPanel"), QStringLiteral("NIP SERWISU:"));
    QVBoxLayout *nip = StepGroupLayout(QLMNIPPanel);
    TQLMEditBackground *nipFrame =
        MakeEdit(QLMNIPPanel, QStringLiteral("NIP"), QStringLiteral("NIP serwisu"), NIP);
    // Accepts digits of any number, none included, so neither the length nor a check digit is
    // tested here. That the field is filled is checked in CheckData().
    NIP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), NIP));
    nipFrame->SetEditChangeTracking([this](QObject *sender) { TextsChangeTracking(sender); });
    NIP->installEventFilter(this);
    nip->addWidget(nipFrame);
    QLMButtonImportFromGUS = MakeButton(QLMNIPPanel, QStringLiteral("QLMButtonImportFromGUS"),
                                        QStringLiteral("IMPORTUJ AKTUALNE DANE Z GUS"), 200);
    connect(QLMButtonImportFromGUS, &QAbstractButton::clicked, this,
            [this] { QLMButtonImportFromGUSClick(); });
    nip->addWidget(QLMButtonImportFromGUS);
    QLMNIPPanelFog = GroupFog(QLMNIPPanel, QStringLiteral("QLMNIPPanelFog"));
    grid->addWidget(QLMNIPPanel, 0, 1);

    QLMServicemanPanel =
        StepGroup(Content, QStringLiteral("QLMServicemanPanel"), QStringLiteral("DANE SERWISANTA:"));
    QVBoxLayout *serviceman = StepGroupLayout(QLMServicemanPanel);
    // Each tuple carries the address of the member pointer, so MakeEdit() can store the new edit
    // in the member and the loop can serve three different fields.
    for (auto [name, prompt, edit] :
         {std::tuple{"ServicemanForename", "Imię", &ServicemanForename},
          {"ServicemanSurname", "Nazwisko", &ServicemanSurname},
          {"ServicemanIdentifier", "Numer identyfikatora", &ServicemanIdentifier}}) {
        TQLMEditBackground *frame =
            MakeEdit(QLMServicemanPanel, QLatin1String(name), QString::fromUtf8(prompt), *edit);
        frame->SetEditChangeTracking([this](QObject *sender) { TextsChangeTracking(sender); });
        serviceman->addWidget(frame);
    }
    serviceman->addStretch();
    QLMServicemanPanelFog = GroupFog(QLMServicemanPanel, QStringLiteral("QLMServicemanPanelFog"));
    grid->addWidget(QLMServicemanPanel, 1, 1, 2, 1);

    // The service data and servicemen of the settings.
    auto *stored = new QWidget(Content);
    stored->setObjectName(QStringLiteral("StoredPanel"));
    auto *storedLayout = new QVBoxLayout(stored);
    storedLayout->setContentsMargins(0, 0, 0, 0);
    storedLayout->setSpacing(6);
    QLMCheckBoxSetSavedData = new TQLMCheckBox(stored);
    QLMCheckBoxSetSavedData->setObjectName(QStringLiteral("QLMCheckBoxSetSavedData"));
    QLMCheckBoxSetSavedData->SetText(QStringLiteral(
        "Wstaw zapisane w ustawieniach programu dane punktu serwisowego i wybierz serwisanta"));
    QLMCheckBoxSetSavedData->Label()->setWordWrap(true);
    // Room for five lines: the column is that narrow in an 800x600 window.
    QLMCheckBoxSetSavedData->setMinimumHeight(5 * QLMCheckBoxSetSavedData->Label()->fontMetrics().height() +
                                              4);
    // Connected to toggled, so setChecked() from code runs the handler too, but only when the
    // state really changes. ApplySavedDataRule(), ClearData() and LoadData() depend on this.
    connect(QLMCheckBoxSetSavedData, &QAbstractButton::toggled, this,
            [this] { QLMCheckBoxSetSavedDataChange(); });
    storedLayout->addWidget(QLMCheckBoxSetSavedData);
    StoredServiceLabel = CreatorLabel(stored, QStringLiteral("StoredServiceLabel"),
                                      QStringLiteral("PUNKT SERWISOWY:"), 10, true);
    storedLayout->addWidget(StoredServiceLabel);
    for (auto [name, prompt, edit] :
         {std::tuple{"StoredServiceNIP", "NIP serwisu", &StoredServiceNIP},
          {"StoredServiceName", "Nazwa serwisu", &StoredServiceName},
          {"StoredServicePhoneNumber", "Telefon serwisu", &StoredServicePhoneNumber}}) {
        TQLMEditBackground *frame = MakeEdit(stored, QLatin1String(name), QString::fromUtf8(prompt), *edit);
        // The stored service is heard apart from the one typed on the left.
        (*edit)->setAccessibleName(QStringLiteral("Zapisany punkt serwisowy: ") + QString::fromUtf8(prompt));
        (*edit)->setReadOnly(true);
        storedLayout->addWidget(frame);
    }
    StoredServicemanLabel = CreatorLabel(stored, QStringLiteral("StoredServicemanLabel"),
                                         QStringLiteral("DANE SERWISANTA:"), 10, true);
    storedLayout->addWidget(StoredServicemanLabel);
    ComboBoxServicemenBackground = new TQLMComboBoxBackground(stored);
    ComboBoxServicemenBackground->setObjectName(QStringLiteral("ComboBoxServicemenBackground"));
    ComboBoxServicemenBackground->setMinimumHeight(36);
    ComboBoxServicemen = new TQLMComboBox(ComboBoxServicemenBackground);
    ComboBoxServicemen->setObjectName(QStringLiteral("ComboBoxServicemen"));
    ComboBoxServicemen->setAccessibleName(QStringLiteral("Dane serwisanta"));
    ComboBoxServicemenBackground->SetComboBox(ComboBoxServicemen);
    // A choice of the technician's, not a program text.
    SetHoldsUserData(ComboBoxServicemen);
    // Qt emits this signal for changes made by code as well, hence the signal blockers wherever
    // the list is rebuilt, cleared or loaded.
    connect(ComboBoxServicemen, &QComboBox::currentIndexChanged, this, [this] {
        FModified = true;
        CheckData();
    });
    storedLayout->addWidget(ComboBoxServicemenBackground);
    storedLayout->addStretch();
    grid->addWidget(stored, 0, 2, 3, 1);
    // The columns share the width by their stretch, whatever their texts would like.
    for (QWidget *column : {static_cast<QWidget *>(QLMServicePanel), static_cast<QWidget *>(QLMNIPPanel),
                            static_cast<QWidget *>(QLMServicemanPanel), stored})
        column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the size hints ignored, the stretch 4:3:3 divides what the two gaps of 10 leave. A grid
    // 820 wide gives 320, 240 and 240, unless the minimum width of the first column asks for more.
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    // The first column is never narrower than its group's caption (an 800x600 window cut it off).
    QLabel *caption = QLMServicePanel->CaptionLabel();
    grid->setColumnMinimumWidth(0, 2 * QLM_GROUP_CAPTION_X + caption->sizeHint().width());

    // Sets the state of the still empty step, so it starts with a value that matches its controls.
    CheckData();
}

void TFiscalizationServiceFrame::resizeEvent(QResizeEvent *Event)
{
    TFiscalizationStepBasicFrame::resizeEvent(Event);
    // The groups fill what lies between the title and the buttons.
    Content->setGeometry(20, 92, width() - 40, std::max(0, QLMButtonBack->y() - 92 - 10));
}

bool TFiscalizationServiceFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    // The resizing is only observed: the event still goes on to the base class. One resized row
    // makes all eight edits be placed again.
    if (Event->type() == QEvent::Resize &&
        std::find(ServiceRows.begin(), ServiceRows.end(), Watched) != ServiceRows.end())
        PlaceEditsInRows();
    // The hidden shortcut: Shift, Ctrl and Alt held while a mouse button is released over the NIP edit.
    if (Watched == NIP && AllThreeModifiersReleased(Event)) {
        // The import reads the number from the NIP edit, so the text must be set before it is
        // called. Returning true then keeps the release from the edit itself.
        NIP->setText(TSettingsFrame::TestTaxPayerId());
        QLMButtonImportFromGUSClick();
        return true;
    }
    return TFiscalizationStepBasicFrame::eventFilter(Watched, Event);
}

// Puts each edit over the value part of its row. The left edge is 112 + 4 = 116, so a row 400 wide
// gets an edit of 284. A row 140 wide would leave 24, and the minimum of 40 applies.
void TFiscalizationServiceFrame::PlaceEditsInRows()
{
    for (int i = 0; i < 8; ++i) {
        TQLMParameter *row = ServiceRows[i];
        const int left = RowLabelWidth + 4;
        ServiceEditRectangles[i]->setGeometry(left, 0, std::max(40, row->width() - left), row->height());
    }
}

// Combo box item i stands for FStoredServicemen[i]. Returns null when nothing is chosen, and also
// when the combo box holds more items than the list, as it can after its items are loaded from a
// file. The pointer goes stale once the list is cleared or refilled, so it must not be kept.
const TFiscalizationServiceFrame::TStoredServiceman *TFiscalizationServiceFrame::ChosenServiceman() const
{
    const int index = ComboBoxServicemen->currentIndex();
    return index >= 0 && index < FStoredServicemen.size() ? &FStoredServicemen[index] : nullptr;
}

// The typed name is read from the row, not from its edit. While editing, the change handler copies
// each reported change into the row, so both agree.
QString TFiscalizationServiceFrame::GetServiceName() const
{
    return UsesSavedData() ? StoredServiceName->text() : ServiceName->GetValueText();
}

QString TFiscalizationServiceFrame::GetServiceNIP() const
{
    return UsesSavedData() ? StoredServiceNIP->text() : NIP->text();
}

// The three serviceman getters share one pattern: the typed edit, or the chosen stored serviceman,
// or an empty string when the saved data are used and nobody is chosen.
QString TFiscalizationServiceFrame::GetServicemanForename() const
{
    if (!UsesSavedData())
        return ServicemanForename->text();
    const TStoredServiceman *chosen = ChosenServiceman();
    return chosen ? chosen->Forename : QString();
}

QString TFiscalizationServiceFrame::GetServicemanSurname() const
{
    if (!UsesSavedData())
        return ServicemanSurname->text();
    const TStoredServiceman *chosen = ChosenServiceman();
    return chosen ? chosen->Surname : QString();
}

QString TFiscalizationServiceFrame::GetServicemanIdentifier() const
{
    if (!UsesSavedData())
        return ServicemanIdentifier->text();
    const TStoredServiceman *chosen = ChosenServiceman();
    return chosen ? chosen->Identifier : QString();
}

// Moves the texts in the direction of the new state: switching on fills the edits from the rows,
// switching off writes the edits back to the rows. The import also calls it with the mode on, to
// refresh the edits.
void TFiscalizationServiceFrame::EditModeChange(QObject *)
{
    if (EditMode->isChecked()) {
        for (int i = 0; i < 8; ++i)
            ServiceEdits[i]->setText(ServiceRows[i]->GetValueText());
        ServiceEdits[0]->setFocus();
    } else {
        for (int i = 0; i < 8; ++i)
            ServiceRows[i]->SetValueText(ServiceEdits[i]->text());
    }
    CheckData();
}

// Handles a change in the NIP, the company edits and the serviceman edits. Typing a serviceman
// contradicts choosing a stored one, so it unchecks the saved-data box; changes to the company or
// the NIP leave the box alone.
void TFiscalizationServiceFrame::TextsChangeTracking(QObject *Sender)
{
    const bool serviceman =
        Sender == ServicemanForename || Sender == ServicemanSurname || Sender == ServicemanIdentifier;
    // The flag is set while the box's own handler clears the three edits. Without it, that
    // clearing could uncheck the box just as it is being checked.
    if (serviceman && !QLMCheckBoxSetSavedDataChanging)
        QLMCheckBoxSetSavedData->setChecked(false);
    FModified = true;
    CheckData();
}

void TFiscalizationServiceFrame::QLMButtonImportFromGUSClick()
{
    // Guards run in reverse order: first the cursor is restored, then CheckData() runs. Both also
    // happen if the import throws and the exception is caught further up; the rows then keep their
    // former values.
    const auto check = qScopeGuard([this] { CheckData(); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TCompany company;
    company.ImportDataFromGUS(NIP->text(), true);
    // Must stay in the order of ServiceRows, since the loop below matches them by index alone.
    const QString values[] = {company.FName, company.FPostOffice, company.FPostalCode, company.FStreet,
                              company.FCity, company.FBuilding,   company.FFlat,       company.FPhoneNumber};
    for (int i = 0; i < 8; ++i)
        ServiceRows[i]->SetValueText(values[i]);
    // In the edit mode the edits still hold the old texts, and leaving the mode would write those
    // over the imported rows. This copies the new values into the edits first.
    if (EditMode->isChecked())
        EditModeChange(EditMode);
    FModified = true;
}

// Switches between typed and stored data. Checking locks the three typed groups, empties the
// serviceman edits and reads the settings anew; unchecking unlocks the groups and empties the
// stored fields. The typed company and NIP are kept in both directions.
void TFiscalizationServiceFrame::QLMCheckBoxSetSavedDataChange()
{
    const bool saved = QLMCheckBoxSetSavedData->isChecked();
    for (auto [group, fog] : {std::pair{QLMServicePanel, QLMServicePanelFog},
                              {QLMNIPPanel, QLMNIPPanelFog},
                              {QLMServicemanPanel, QLMServicemanPanelFog}}) {
        // The fog is a child of its group: the group's controls are disabled, the fog stays visible.
        for (QWidget *child : group->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child != fog)
                child->setEnabled(!saved);
        fog->setVisible(saved);
        // Raised above its siblings, so the fog covers the group's controls and not the other way
        // round.
        fog->raise();
    }
    // The list and the combo box are emptied together in both directions, which keeps their
    // indexes matching.
    FStoredServicemen.clear();
    // Held to the end of the method. Clearing, adding items and setting the index would otherwise
    // each run the combo box handler, marking the step modified and checking half-filled data; the
    // single CheckData() at the end replaces those runs.
    const QSignalBlocker blockCombo(ComboBoxServicemen);
    ComboBoxServicemen->clear();
    if (saved) {
        QLMCheckBoxSetSavedDataChanging = true;
        // Lives only within this branch, so the flag is down again before the final CheckData(),
        // and on an early exit too.
        const auto done = qScopeGuard([this] { QLMCheckBoxSetSavedDataChanging = false; });
        ServicemanForename->clear();
        ServicemanSurname->clear();
        ServicemanIdentifier->clear();
        // Without a settings service no serviceman is added. The combo box then stays empty with
        // index -1, and the saved-data condition in CheckData() cannot be met.
        if (const TService *service = SettingsService()) {
            StoredServiceNIP->setText(service->GetTaxPayerId());
            StoredServiceName->setText(service->GetName());
            StoredServicePhoneNumber->setText(service->GetPhoneNumber());
            const TServicemen &servicemen = service->Servicemen();
            for (int i = 0; i < servicemen.Count(); ++i) {
                const TServiceman &s = servicemen[i];
                // The item and its list entry are added as a pair in the same pass, which is what
                // ChosenServiceman() relies on.
                FStoredServicemen.append({s.Forename(), s.Surname(), s.Identifier()});
                ComboBoxServicemen->addItem(s.Forename() + QStringLiteral("   ") + s.Surname() +
                                            QStringLiteral("   ") + s.Identifier());
            }
        }
        ComboBoxServicemenBackground->AdjustComboBoxItems();
        ComboBoxServicemen->setCurrentIndex(ComboBoxServicemen->count() > 0 ? 0 : -1);
    } else {
        StoredServiceNIP->clear();
        StoredServiceName->clear();
        StoredServicePhoneNumber->clear();
    }
    CheckData();
}

// Chooses the source from what is at hand: stored data when the settings have at least one
// serviceman and none of the three edits holds text. With two stored servicemen and empty edits
// the box is checked; one typed forename is enough to uncheck it. Repeating the call changes
// nothing, because checking the box leaves those edits empty.
void TFiscalizationServiceFrame::ApplySavedDataRule()
{
    const TService *service = SettingsService();
    const bool noneTyped = ServicemanForename->text().isEmpty() && ServicemanSurname->text().isEmpty() &&
                           ServicemanIdentifier->text().isEmpty();
    QLMCheckBoxSetSavedData->setChecked(service && service->Servicemen().Count() > 0 && noneTyped);
}

// Derives the state anew from the controls on each call, so it may be called at any time. Only
// emptiness is tested. Stored data need the NIP, the name and a chosen serviceman; typed data need
// the NIP, the name, the city, the postal code and all three serviceman fields. Post office,
// street, building, flat and phone may stay empty.
void TFiscalizationServiceFrame::CheckData()
{
    bool prepared;
    if (UsesSavedData())
        prepared = !StoredServiceNIP->text().isEmpty() && !StoredServiceName->text().isEmpty() &&
                   ComboBoxServicemen->count() > 0 && ComboBoxServicemen->currentIndex() >= 0;
    else
        prepared = !NIP->text().isEmpty() && !ServiceName->GetValueText().isEmpty() &&
                   !ServiceCity->GetValueText().isEmpty() && !ServicePostalCode->GetValueText().isEmpty() &&
                   !ServicemanForename->text().isEmpty() && !ServicemanSurname->text().isEmpty() &&
                   !ServicemanIdentifier->text().isEmpty();
    SetIsPrepared(prepared);
    // The step sends nothing, so being filled in is all there is to it: prepared and completed are
    // the same value.
    SetIsCompleted(prepared);
    UpdateControls();
}

void TFiscalizationServiceFrame::UpdateControls()
{
    for (TQLMEditBackground *frame : ServiceEditRectangles)
        frame->setVisible(EditMode->isChecked());
}

void TFiscalizationServiceFrame::ClearData()
{
    NIP->clear();
    ServicemanForename->clear();
    ServicemanSurname->clear();
    ServicemanIdentifier->clear();
    StoredServiceName->clear();
    // The edits must be empty before EditMode is unchecked below: its handler writes the edits to
    // the rows and would bring old texts back.
    for (int i = 0; i < 8; ++i) {
        ServiceRows[i]->SetValueText(QString());
        ServiceEdits[i]->clear();
    }
    StoredServiceNIP->clear();
    EditMode->setChecked(false);
    QLMCheckBoxSetSavedData->setChecked(false);
    {
        // The box handler empties the combo box only when the box was checked before, so it is
        // emptied here in any case, without running its own handler.
        const QSignalBlocker blockCombo(ComboBoxServicemen);
        ComboBoxServicemen->setCurrentIndex(-1);
        ComboBoxServicemen->clear();
    }
    FStoredServicemen.clear();
    TFiscalizationStepBasicFrame::ClearData();
}

// Lists the controls in the order used for both saving and loading; each item has exactly one of
// its three pointers set. The order counts when loading. The serviceman edits come before the
// saved-data box, whose handler empties them on checking. The flat and the phone come after
// EditMode, so their loaded values replace what its handler copied.
QList<TFiscalizationServiceFrame::TFileItem> TFiscalizationServiceFrame::FileItems() const
{
    const auto edit = [](QLineEdit *Edit) { return TFileItem{Edit, nullptr, nullptr}; };
    const auto row = [](TQLMParameter *Row) { return TFileItem{nullptr, Row, nullptr}; };
    const auto box = [](TQLMCheckBox *Box) { return TFileItem{nullptr, nullptr, Box}; };
    QList<TFileItem> items = {edit(NIP), edit(ServicemanForename), edit(ServicemanSurname),
                              edit(ServicemanIdentifier), edit(StoredServiceName)};
    // The rows with their edits up to the building, the two boxes, then the flat and the phone.
    for (int i = 0; i < 6; ++i)
        items << row(ServiceRows[i]) << edit(ServiceEdits[i]);
    items << box(QLMCheckBoxSetSavedData) << box(EditMode);
    for (int i = 6; i < 8; ++i)
        items << row(ServiceRows[i]) << edit(ServiceEdits[i]);
    items << edit(StoredServiceNIP);
    return items;
}

void TFiscalizationServiceFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    // The box is the last case, reached when neither an edit nor a row is set. A new kind of item
    // needs its own branch here and in LoadData().
    for (const TFileItem &item : FileItems()) {
        if (item.Edit)
            SaveEdit(IniFile, Section, item.Edit);
        else if (item.Row)
            SaveParameter(IniFile, Section, item.Row);
        else
            SaveCheckBox(IniFile, Section, item.Box);
    }
    SaveComboBox(IniFile, Section, ComboBoxServicemen);
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
}

void TFiscalizationServiceFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    // Loading the boxes runs their handlers.
    for (const TFileItem &item : FileItems()) {
        if (item.Edit)
            LoadEdit(IniFile, Section, item.Edit);
        else if (item.Row)
            LoadParameter(IniFile, Section, item.Row);
        else
            LoadCheckBox(IniFile, Section, item.Box);
    }
    {
        // Restoring the choice would run the combo box handler in the middle of loading; the check
        // is left to the end.
        const QSignalBlocker blockCombo(ComboBoxServicemen);
        LoadComboBox(IniFile, Section, ComboBoxServicemen);
    }
    // As after typing each serviceman: the saved-data box ends unchecked, the serviceman must be chosen anew.
    for (QLineEdit *edit : {ServicemanForename, ServicemanSurname, ServicemanIdentifier})
        TextsChangeTracking(edit);
    // Must follow the calls above, since TextsChangeTracking() sets the flag each time; freshly
    // loaded data do not count as modified.
    FModified = false;
    // Take a file saved with the saved-data box checked, loaded while the box is unchecked.
    // Checking it empties the serviceman edits, and the calls above uncheck it, which empties the
    // combo box and the stored fields. The step therefore ends up not prepared until a serviceman
    // is given.
    CheckData();
}
