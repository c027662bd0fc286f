#pragma once

// One row of the tax rates step: the rate's letter and a drop-down list of rate texts. The list keeps the
// numeric rates in descending order above "zw", "brak" and "inna", and remembers the last real choice (not
// "inna") so that it can be restored.

#include "QLM.Controls.Frames.h"
#include "QLM.Controls.h"

#include <QComboBox>
#include <QWidget>

class TTaxRateEditor : public QWidget {
    Q_OBJECT
public:
    explicit TTaxRateEditor(QWidget *parent = nullptr);

    // -4 when nothing is chosen, else the value of the chosen text.
    int GetTaxRateValue() const;
    QString GetTaxRateText() const;
    // Something other than "brak" and "inna" is chosen ("zw" counts as set).
    bool GetTaxRateIsSet() const;
    // The standard list, chosen by letter: A 23%, B 8%, C 5%, D 0%, E zw, any other "brak".
    void SetDefaults(QChar TaxRateChar);
    // The standard list with "brak" chosen, whatever the letter.
    void Clear(QChar TaxRateChar);
    void AdjustItems();
    // The first entry of the same value as Value, -1 when none.
    int GetIndexOfTaxRate(const QString &Value) const;
    // Adds the rate of Value in its place (unless it is there or undefined); the choice moves to it only
    // when "inna" was chosen.
    void InsertNewTaxRate(const QString &Value);
    // Chooses the entry of exactly this text; nothing is chosen when there is none.
    void SelectTaxRate(const QString &Value);
    void StoreTaxRate();
    void RestoreTaxRate();
    // The technician's choice: stored, then told.
    void TaxRateChange(QObject *Sender);

    QString TaxRateStr() const { return FTaxRateStr; }

    // After every choice of the technician, with the list as sender.
    TNotifyEvent FOnTaxRateChange;

    TQLMLabel *TaxRateDescription;
    TQLMComboBoxBackground *TaxRateBackground;
    QComboBox *TaxRate;

private:
    // Changes made by the program are not the technician's: they fire nothing.
    void Choose(int Index);
    void BuildStandardList();

    QString FTaxRateStr;
};
