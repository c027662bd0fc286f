#pragma once

// Step 6 of the creator: the tax office of the fiscalization. The technician filters the built-in table by
// code and name and picks an office from the grid, or enters a code and a name the table does not hold. The
// choice is one text, "[" code "] " name; the step sends nothing itself.

#include "Frame.Creator.BasicFrame.h"
#include "TaxOffices.h"

#include <QStringList>
#include <QTableWidget>

extern QString rstrTaxOfficesList;
extern QString rstrTaxOfficeCodeColumn;
extern QString rstrTaxOfficeNameColumn;

// The grid's colours (ARGB) in the bright and the dark theme.
struct TTaxOfficeGridColors {
    quint32 HeaderFill, HeaderText, SelectedFill, OddFill, EvenFill, CellText;
};
const TTaxOfficeGridColors &TaxOfficeGridColors(TQLMColorTheme Theme);

class TFiscalizationTaxOfficeFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationTaxOfficeFrame(QWidget *parent = nullptr);

    void TaxOfficeFilterChangeTracking();
    void UpdateGrid();
    void TransferSelectedClick();
    void SetAsSelectedClick();
    void UpdateControls();
    // The base recolouring, then the grid in the colours of the theme.
    void ThemeChange();

    void CheckData() override;
    void ClearData() override;
    void SaveData(TIniFile &IniFile, const QString &Section) override;
    void LoadData(TIniFile &IniFile, const QString &Section) override;
    void AfterTranslation() override;

    QStringList TaxOfficeCodes;
    QStringList TaxOfficeNames;
    TTaxOffice TaxOfficeFilter = EmptyTaxOfficeFilter;
    int TotalTaxOfficesCount = -1;

    TQLMGroup *QLMPanelTaxOffices;
    QTableWidget *TaxOfficesGrid;
    TQLMButton *TransferSelected;
    TQLMLabel *SelectedTaxOfficeCaption;
    TQLMLabel *SelectedTaxOffice;
    TQLMGroup *QLMPanel2;
    TQLMEditBackground *TaxOfficeCodeBackground;
    QLineEdit *TaxOfficeCode;
    TQLMEditBackground *TaxOfficeNameBackground;
    QLineEdit *TaxOfficeName;
    TQLMButton *SetAsSelected;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateCaptions();
};
