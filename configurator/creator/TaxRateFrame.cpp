/*
 * Holds a drop-down list of tax rates whose texts are the data: a rate's value is parsed from its
 * entry when asked for. SetDefaults and Clear rebuild the list, choose an entry, adjust the
 * drop-down and store the choice, in that order, while InsertNewTaxRate extends the list as it
 * stands. The program's own choices go through the silent Choose; the technician's arrive in
 * TaxRateChange, which stores and reports them.
 */
#include "TaxRateFrame.h"

#include "FiscalPrinter.TaxRates.h"
#include "QLM.Consts.h"

#include <QSignalBlocker>

TTaxRateEditor::TTaxRateEditor(QWidget *parent) : QWidget(parent)
{
    resize(250, DEFAULT_QLM_EDIT_HEIGHT);
    TaxRateDescription = new TQLMLabel(this);
    TaxRateDescription->setObjectName(QStringLiteral("TaxRateDescription"));
    TaxRateDescription->SetColorType(QLMWhiteOrBlue);
    TaxRateDescription->setFont(QLMFont(14, true));
    TaxRateDescription->setGeometry(0, 0, 36, DEFAULT_QLM_EDIT_HEIGHT);
    TaxRateBackground = new TQLMComboBoxBackground(this);
    TaxRateBackground->setObjectName(QStringLiteral("TaxRateBackground"));
    TaxRateBackground->setGeometry(40, 0, 180, DEFAULT_QLM_EDIT_HEIGHT);
    TaxRate = new TQLMComboBox(TaxRateBackground);
    TaxRate->setObjectName(QStringLiteral("TaxRate"));
    TaxRateBackground->SetComboBox(TaxRate);
    // Only the technician's choice is a change; the program's own rebuilds stay silent.
    connect(TaxRate, &QComboBox::activated, this, [this] { TaxRateChange(TaxRate); });
    // Comes last, because it fills the list and adjusts the background, so both must exist and be
    // joined by now.
    SetDefaults(QLatin1Char(' '));
}

void TTaxRateEditor::Choose(int Index)
{
    // With signals blocked no listener hears of the new index, hence the explicit repaint below.
    // An Index of -1, which findText gives for a missing text, leaves nothing chosen.
    const QSignalBlocker blocker(TaxRate);
    TaxRate->setCurrentIndex(Index);
    TaxRateBackground->update();
}

int TTaxRateEditor::GetTaxRateValue() const
{
    return TaxRate->currentIndex() < 0 ? TAX_RATE_UNDEFINED : StringToTaxRate(TaxRate->currentText());
}

QString TTaxRateEditor::GetTaxRateText() const
{
    return TaxRateToString(GetTaxRateValue());
}

bool TTaxRateEditor::GetTaxRateIsSet() const
{
    const int index = TaxRate->currentIndex();
    // Relies on "brak" and "inna" being the last two entries: of the 7 standard ones, indexes 0 to
    // 4 count as set, 5 and 6 do not.
    return index >= 0 && index < TaxRate->count() - 2;
}

void TTaxRateEditor::BuildStandardList()
{
    const QSignalBlocker blocker(TaxRate);
    TaxRate->clear();
    for (int value : {DEFAULT_TAX_RATE_A, DEFAULT_TAX_RATE_B, DEFAULT_TAX_RATE_C, DEFAULT_TAX_RATE_D,
                      TAX_RATE_FREE, TAX_RATE_UNUSED, TAX_RATE_OTHER})
        TaxRate->addItem(TaxRateToString(value));
}

void TTaxRateEditor::SetDefaults(QChar TaxRateChar)
{
    BuildStandardList();
    int value = TAX_RATE_UNUSED;
    switch (TaxRateChar.toLatin1()) {
    case 'A':
        value = DEFAULT_TAX_RATE_A;
        break;
    case 'B':
        value = DEFAULT_TAX_RATE_B;
        break;
    case 'C':
        value = DEFAULT_TAX_RATE_C;
        break;
    case 'D':
        value = DEFAULT_TAX_RATE_D;
        break;
    case 'E':
        value = DEFAULT_TAX_RATE_E;
        break;
    default:
        break;
    }
    Choose(TaxRate->findText(TaxRateToString(value)));
    AdjustItems();
    StoreTaxRate();
}

void TTaxRateEditor::Clear(QChar)
{
    BuildStandardList();
    Choose(TaxRate->findText(TaxRateToString(TAX_RATE_UNUSED)));
    AdjustItems();
    StoreTaxRate();
}

void TTaxRateEditor::AdjustItems()
{
    TaxRate->setMaxVisibleItems(std::max(1, TaxRate->count()));
    TaxRateBackground->AdjustComboBoxItems();
}

int TTaxRateEditor::GetIndexOfTaxRate(const QString &Value) const
{
    const int value = StringToTaxRate(Value);
    for (int i = 0; i < TaxRate->count(); ++i)
        if (StringToTaxRate(TaxRate->itemText(i)) == value)
            return i;
    return -1;
}

void TTaxRateEditor::InsertNewTaxRate(const QString &Value)
{
    const QString chosen = TaxRate->currentText();
    const bool otherChosen = TaxRate->currentIndex() >= 0 && chosen == rstrTaxRateOther;
    const int value = StringToTaxRate(Value);
    const int existing = GetIndexOfTaxRate(Value);
    if (existing < 0 && value != TAX_RATE_UNDEFINED) {
        const QString text = TaxRateToString(value);
        int at = TaxRate->count();
        // The first smaller entry marks the place, which keeps the order descending: 7% passes 23%
        // and 8% and lands at index 2, before 5%.
        for (int i = 0; i < TaxRate->count(); ++i) {
            const int entry = StringToTaxRate(TaxRate->itemText(i));
            if (entry != TAX_RATE_UNDEFINED && entry < value) {
                at = i;
                break;
            }
        }
        {
            const QSignalBlocker blocker(TaxRate);
            TaxRate->insertItem(at, text);
        }
        // The insertion may have shifted the old choice, so its index is looked up again by text.
        Choose(otherChosen ? at : TaxRate->findText(chosen));
        AdjustItems();
    } else if (existing >= 0 && otherChosen) {
        Choose(existing);
    }
    StoreTaxRate();
}

void TTaxRateEditor::SelectTaxRate(const QString &Value)
{
    // The remembered text stays as it was; RestoreTaxRate returns to this choice only after a
    // StoreTaxRate.
    Choose(TaxRate->findText(Value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TTaxRateEditor::StoreTaxRate()
{
    if (TaxRate->currentIndex() >= 0 && TaxRate->currentText() != rstrTaxRateOther)
        FTaxRateStr = TaxRate->currentText();
}

void TTaxRateEditor::RestoreTaxRate()
{
    SelectTaxRate(FTaxRateStr);
}

void TTaxRateEditor::TaxRateChange(QObject *Sender)
{
    // Stored first, so that the handler reads the new text from TaxRateStr(). A pick of "inna" is
    // not stored, so the handler can still go back with RestoreTaxRate.
    StoreTaxRate();
    if (FOnTaxRateChange)
        FOnTaxRateChange(Sender);
}
