#pragma once

// Step 1 of the creator (the first of the offline creator), also embedded by the advanced-options page: the
// seven tax rates A to G, read from the device or set to the default matrix, new rates defined through
// "inna", and programmed into the device.

#include "FiscalPrinter.TaxRates.h"
#include "Frame.Creator.BasicFrame.h"
#include "TaxRateFrame.h"

#include <QPointer>
#include <array>

extern QString rstrNewTaxRateCaption;
extern QString rstrNewTaxRatePrompt;
extern QString rstrInvalidTaxRate;

class TFiscalizationTaxRatesFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationTaxRatesFrame(QWidget *parent = nullptr);

    // The editors of the letters A to G, in that order.
    std::array<TTaxRateEditor *, TTaxRates::Count> Editors() const;
    TTaxRateEditor *EditorOf(QChar Letter) const;

    void CreatorModeChange(QObject *Sender);
    void QLMButtonReadFromDeviceClick();
    void QLMButtonSetDefaultsClick();
    // Every editor's change event: a real choice marks the step modified, "inna" asks for a new rate.
    void TaxRateChange(QObject *Sender);
    // A rate from 0,00 to 99,99 in the user's decimal format; otherwise warns and returns false.
    bool TaxRateIsValid(const QString &Value);
    // A valid rate joins every list (chosen where "inna" was); an invalid one restores every real choice.
    void AddNewTaxRate(const QString &Value);
    void UpdateControls();

    void ClearData() override;
    void CheckData() override;
    void SendData() override;
    void Unprepare() override;
    void Uncomplete() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    // The lists' texts are translated: each editor's remembered choice takes the new text.
    void AfterTranslation() override;

    // The rates last programmed; all "brak" when nothing was sent.
    TTaxRates TaxRatesSent;
    // The list that changed last.
    QPointer<QComboBox> FComboBox;

    TTaxRateEditor *TaxRateEditorA;
    TTaxRateEditor *TaxRateEditorB;
    TTaxRateEditor *TaxRateEditorC;
    TTaxRateEditor *TaxRateEditorD;
    TTaxRateEditor *TaxRateEditorE;
    TTaxRateEditor *TaxRateEditorF;
    TTaxRateEditor *TaxRateEditorG;
    QWidget *ButtonsPanel;
    TQLMButton *QLMButtonReadFromDevice;
    TQLMButton *QLMButtonSetDefaults;

private:
    void ResetTaxRatesSent();
    // Every editor on the standard list, every rate of Rates in every list, each editor on its own letter.
    void ShowRates(const TTaxRates &Rates);

    // The editor that showed "inna" while the new rate is asked for.
    QPointer<TTaxRateEditor> FOtherEditor;
};
