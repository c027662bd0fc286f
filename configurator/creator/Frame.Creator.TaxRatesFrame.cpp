/*
 * Edits seven tax rates, one editor per letter, and programs them into the device. The editors
 * hold the current choice and TaxRatesSent the set last written successfully; CheckData compares
 * the two to decide whether the step is completed. Reading from the device, loading a file and
 * setting the defaults change only the editors, so differing rates must still be sent. Choosing
 * "inna" starts a detour: TaxRateChange remembers the asking editor, a dialog asks for a number,
 * and AddNewTaxRate puts the answer into the lists.
 */
#include "Frame.Creator.TaxRatesFrame.h"

#include "Communication.h"
#include "Creator.Controls.h"
#include "Creator.SendingStep.h"
#include "FiscalPrinter.TaxRates.Reader.h"
#include "FiscalPrinter.TaxRates.Writer.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"

#include <QLocale>
#include <cmath>

QString rstrNewTaxRateCaption = QStringLiteral("Definiowanie nowej stawki podatku");
QString rstrNewTaxRatePrompt = QStringLiteral("Podaj wartość procentową nowej stawki podatku");
QString rstrInvalidTaxRate = QStringLiteral("Stawka podatku musi być liczbą z zakresu od 0,00 % do 99,99 %.");

namespace {

constexpr int RowHeight = 36;
constexpr int ReadButtonWidth = 200;
constexpr int DefaultsButtonWidth = 330;
constexpr int ButtonsGap = 20;

// Maps index 0 to 6 onto A to G; EditorOf does the reverse.
QChar LetterOf(int Index)
{
    return QChar(u'A' + Index);
}

} // namespace

TFiscalizationTaxRatesFrame::TFiscalizationTaxRatesFrame(QWidget *parent)
    : TFiscalizationStepBasicFrame(parent)
{
    StepTitle->SetText(QStringLiteral("PROGRAMOWANIE STAWEK PTU"));
    // Holds the addresses of the members so that the loop can assign them. The order ties each
    // index to its letter and must match Editors().
    TTaxRateEditor **editors[] = {&TaxRateEditorA, &TaxRateEditorB, &TaxRateEditorC, &TaxRateEditorD,
                                  &TaxRateEditorE, &TaxRateEditorF, &TaxRateEditorG};
    for (int i = 0; i < TTaxRates::Count; ++i) {
        auto *editor = new TTaxRateEditor(StepBackground);
        editor->setObjectName(QStringLiteral("TaxRateEditor") + LetterOf(i));
        editor->TaxRateDescription->SetText(QString(LetterOf(i)));
        // Heard by its letter, not by the rate it shows.
        editor->TaxRate->setAccessibleName(QStringLiteral("Stawka %1").arg(LetterOf(i)));
        editor->TaxRate->setAccessibleName(QStringLiteral("PTU ") + LetterOf(i));
        // Four editors fill the first column and three the second. F has index 5, so it lands at x
        // = 100 + 260 = 360 and y = 100 + 36 = 136.
        editor->move(100 + (i / 4) * 260, 100 + (i % 4) * RowHeight);
        editor->FOnTaxRateChange = [this](QObject *sender) { TaxRateChange(sender); };
        *editors[i] = editor;
    }

    ButtonsPanel = new QWidget(StepBackground);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    ButtonsPanel->setGeometry(25, 260, ReadButtonWidth + ButtonsGap + DefaultsButtonWidth, 40);
    QLMButtonReadFromDevice = CreatorButton(ButtonsPanel, QStringLiteral("QLMButtonReadFromDevice"),
                                            QStringLiteral("ODCZYTAJ Z DRUKARKI"), ReadButtonWidth);
    QLMButtonReadFromDevice->move(0, 5);
    QLMButtonSetDefaults =
        CreatorButton(ButtonsPanel, QStringLiteral("QLMButtonSetDefaults"),
                      QStringLiteral("WCZYTAJ DOMYŚLNĄ MATRYCĘ STAWEK PTU"), DefaultsButtonWidth);
    QLMButtonSetDefaults->move(ReadButtonWidth + ButtonsGap, 5);
    connect(QLMButtonReadFromDevice, &QAbstractButton::clicked, this,
            [this] { QLMButtonReadFromDeviceClick(); });
    connect(QLMButtonSetDefaults, &QAbstractButton::clicked, this, [this] { QLMButtonSetDefaultsClick(); });

    ResetTaxRatesSent();
    FOnCreatorModeChange = [this](QObject *sender) { CreatorModeChange(sender); };
}

// Position equals letter index, which the loops throughout this class rely on. Usable only after
// the constructor has created the editors.
std::array<TTaxRateEditor *, TTaxRates::Count> TFiscalizationTaxRatesFrame::Editors() const
{
    return {TaxRateEditorA, TaxRateEditorB, TaxRateEditorC, TaxRateEditorD,
            TaxRateEditorE, TaxRateEditorF, TaxRateEditorG};
}

// Returns null for a character outside A to G: 'C' gives index 2, while 'a' gives 32 and is
// refused. Case matters.
TTaxRateEditor *TFiscalizationTaxRatesFrame::EditorOf(QChar Letter) const
{
    const int index = Letter.unicode() - u'A';
    return index >= 0 && index < TTaxRates::Count ? Editors()[index] : nullptr;
}

// Forgets what was programmed, so CheckData no longer finds the editors' rates among those sent.
void TFiscalizationTaxRatesFrame::ResetTaxRatesSent()
{
    for (int i = 0; i < TTaxRates::Count; ++i)
        TaxRatesSent[LetterOf(i)] = TAX_RATE_UNUSED;
}

// Modes without a readable device hide the read button and centre the other one: (550 - 330) / 2 =
// 110 at the initial widths.
void TFiscalizationTaxRatesFrame::CreatorModeChange(QObject *)
{
    const bool readable = FCreatorMode == TCreatorMode::Edit || FCreatorMode == TCreatorMode::Training ||
                          FCreatorMode == TCreatorMode::Fiscalization;
    QLMButtonReadFromDevice->setVisible(readable);
    QLMButtonSetDefaults->move(readable ? ReadButtonWidth + ButtonsGap
                                        : (ButtonsPanel->width() - QLMButtonSetDefaults->width()) / 2,
                               QLMButtonSetDefaults->y());
    // Offline, a prepared step is completed without sending, so switching to that mode can
    // complete it at once.
    if (FCreatorMode == TCreatorMode::Offline)
        CheckData();
}

void TFiscalizationTaxRatesFrame::ShowRates(const TTaxRates &Rates)
{
    for (TTaxRateEditor *editor : Editors())
        editor->SetDefaults(QLatin1Char(' '));
    // All rates go into all lists before the first selection, so that each editor finds its rate
    // in its list even when it is not a standard one.
    for (int i = 0; i < TTaxRates::Count; ++i)
        for (TTaxRateEditor *editor : Editors())
            editor->InsertNewTaxRate(Rates.GetToText(LetterOf(i)));
    for (int i = 0; i < TTaxRates::Count; ++i)
        Editors()[i]->SelectTaxRate(Rates.GetToText(LetterOf(i)));
}

// The editors change only after a successful read; a failed one throws before ShowRates and leaves
// them as they were.
void TFiscalizationTaxRatesFrame::QLMButtonReadFromDeviceClick()
{
    TBusyGuard guard;
    if (!guard)
        return;
    TTaxRates rates;
    {
        // The inner block ends the hold on the communication as soon as the rates are read, before
        // the editors are refilled.
        const TCommunicationGuard taken(CreatorLinkConfigString());
        TFiscalPrinterTaxRatesReader reader(taken.Communication(), &rates);
        if (!reader.Execute())
            throw ECanNotReadTaxRatesFromDevice(rstrCanNotReadTaxRatesFromDevice);
    }
    ShowRates(rates);
    SetModified();
    CheckData();
}

void TFiscalizationTaxRatesFrame::QLMButtonSetDefaultsClick()
{
    for (int i = 0; i < TTaxRates::Count; ++i)
        Editors()[i]->SetDefaults(LetterOf(i));
    SetModified();
    CheckData();
}

// An index below 0 means the list has no choice; such an event only leads to the check at the end.
void TFiscalizationTaxRatesFrame::TaxRateChange(QObject *Sender)
{
    auto *list = qobject_cast<QComboBox *>(Sender);
    if (list)
        FComboBox = list;
    if (list && list->currentIndex() >= 0) {
        if (list->currentText() != rstrTaxRateOther) {
            SetModified();
        } else {
            // "inna" is a question, never a rate to send: the editor shows its last real choice again at
            // once, and only a valid answer replaces it. A cancelled dialog leaves it so.
            FOtherEditor = nullptr;
            // The sender is the combo box, so its editor has to be searched for. It must be
            // remembered before the dialog opens, because the answer arrives in a callback that
            // carries only the text.
            for (TTaxRateEditor *editor : Editors())
                if (editor->TaxRate == list)
                    FOtherEditor = editor;
            if (FOtherEditor)
                FOtherEditor->RestoreTaxRate();
            ReadString(rstrNewTaxRateCaption, rstrNewTaxRatePrompt, QString(),
                       [this](const QString &value) { AddNewTaxRate(value); });
        }
    }
    CheckData();
}

// Scales to ten-thousandths and rounds before comparing, so binary fractions do not disturb the
// limit. With a decimal comma, "99,99" gives 999900 and passes, "99,995" gives 999950 and fails.
// Text that is no number, or not a finite one, becomes -1 and fails too.
bool TFiscalizationTaxRatesFrame::TaxRateIsValid(const QString &Value)
{
    bool ok = false;
    const double number = QLocale().toDouble(Value.trimmed(), &ok);
    // A currency amount: four decimals at most count.
    const double tenThousandths = ok && std::isfinite(number) ? std::nearbyint(number * 10000.0) : -1.0;
    if (ok && tenThousandths >= 0.0 && tenThousandths <= 999900.0)
        return true;
    ShowWarning(rstrInvalidTaxRate);
    return false;
}

void TFiscalizationTaxRatesFrame::AddNewTaxRate(const QString &Value)
{
    // The field is emptied at once so that this answer cannot be applied to a later question. It
    // may be null if the editor is gone; the rate then still joins the lists.
    TTaxRateEditor *asking = FOtherEditor;
    FOtherEditor = nullptr;
    if (TaxRateIsValid(Value)) {
        // The asking editor was put back on its last real rate when the dialog opened. It must
        // stand on "inna" again before the insertion, since that marks where the new rate is
        // chosen.
        if (asking)
            asking->SelectTaxRate(rstrTaxRateOther);
        for (TTaxRateEditor *editor : Editors())
            editor->InsertNewTaxRate(Value);
        SetModified();
    } else {
        for (TTaxRateEditor *editor : Editors())
            editor->RestoreTaxRate();
    }
    CheckData();
}

// Prepared means at least one rate is set. Outside the offline mode, completed also needs all
// seven to equal the rates sent: changing a sent 23 to 22 reopens the step, and going back to 23
// completes it again without sending.
void TFiscalizationTaxRatesFrame::CheckData()
{
    const auto editors = Editors();
    const bool prepared =
        std::any_of(editors.begin(), editors.end(), [](TTaxRateEditor *e) { return e->GetTaxRateIsSet(); });
    bool completed = false;
    if (prepared) {
        completed = FCreatorMode == TCreatorMode::Offline;
        if (!completed) {
            completed = true;
            for (int i = 0; i < TTaxRates::Count; ++i)
                completed = completed && TaxRatesSent[LetterOf(i)] == editors[i]->GetTaxRateValue();
        }
    }
    SetIsPrepared(prepared);
    SetIsCompleted(completed);
    UpdateControls();
}

void TFiscalizationTaxRatesFrame::UpdateControls()
{
    UpdateSendingStepControls(*this);
}

void TFiscalizationTaxRatesFrame::SendData()
{
    // The offline creator has no device: its step is completed once it is prepared.
    if (FCreatorMode == TCreatorMode::Offline) {
        CheckData();
        return;
    }
    // Without the guard another operation is under way, and the request is dropped, not queued.
    TBusyGuard guard;
    if (!guard)
        return;
    // Declared after the busy guard, so its destructor runs first, on each way out from here,
    // including an exception.
    const TSendingStepControlsUpdate updateAfter(*this);
    // Seven unused rates are no rates to program (the send button is shut then).
    if (!GetIsPrepared())
        return;
    TTaxRates rates;
    for (int i = 0; i < TTaxRates::Count; ++i)
        rates[LetterOf(i)] = Editors()[i]->GetTaxRateValue();
    const TCommunicationGuard taken(CreatorLinkConfigString());
    // The writer gets a null dialog panel when there is no main form.
    TFiscalPrinterTaxRatesWriter writer(taken.Communication(), &rates,
                                        MainForm ? MainForm->QLMPanelDialog : nullptr);
    // Only a successful write replaces TaxRatesSent. After a failed one CheckData keeps comparing
    // with the previous set.
    if (writer.Execute()) {
        TaxRatesSent = rates;
        SetIsCompleted(true);
    }
}

// The sent rates must be forgotten before CheckData, or unchanged editors would match them and
// complete the step again. Offline, a prepared step stays completed, as that mode does not
// compare.
void TFiscalizationTaxRatesFrame::Uncomplete()
{
    TFiscalizationStepBasicFrame::Uncomplete();
    ResetTaxRatesSent();
    CheckData();
}

void TFiscalizationTaxRatesFrame::Unprepare()
{
    TFiscalizationStepBasicFrame::Unprepare();
    Uncomplete();
}

void TFiscalizationTaxRatesFrame::ClearData()
{
    for (int i = 0; i < TTaxRates::Count; ++i)
        Editors()[i]->Clear(LetterOf(i));
    TFiscalizationStepBasicFrame::ClearData();
    CheckData();
}

// Stores what the editors show, whether or not it was ever sent.
void TFiscalizationTaxRatesFrame::SaveData(TIniFile &IniFile, const QString &Section)
{
    TTaxRates rates;
    for (int i = 0; i < TTaxRates::Count; ++i)
        rates[LetterOf(i)] = Editors()[i]->GetTaxRateValue();
    rates.SaveToIniFile(IniFile, Section);
    TFiscalizationStepBasicFrame::SaveData(IniFile, Section);
}

void TFiscalizationTaxRatesFrame::LoadData(TIniFile &IniFile, const QString &Section)
{
    TFiscalizationStepBasicFrame::LoadData(IniFile, Section);
    TTaxRates rates;
    rates.LoadFromIniFile(IniFile, Section);
    ShowRates(rates);
    // A file does not prove what the device holds, so outside the offline mode loaded rates count
    // as unsent.
    ResetTaxRatesSent();
    CheckData();
}

// Only remembered texts need refreshing; TaxRatesSent is compared by value and is independent of
// the language.
void TFiscalizationTaxRatesFrame::AfterTranslation()
{
    for (TTaxRateEditor *editor : Editors())
        editor->StoreTaxRate();
}
