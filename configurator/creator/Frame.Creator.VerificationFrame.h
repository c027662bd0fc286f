#pragma once

// Step 8 of the creator: a read-only review of what the fiscalization will use, copied from the other steps
// on every visit: the device logo, the header lines as they will print, the taxpayer NIP, the seven tax
// rates, the tax office and the service. The logo, header and tax-rate sections expand on a click, one at a
// time. The run takes the tax office from this step's copy. The step sends nothing and keeps no keys.

#include "Frame.Creator.BasicFrame.h"

#include <QPointer>

class QGraphicsDropShadowEffect;
class TFiscalizationGraphicLogoFrame;
class TFiscalizationHeaderTextFrame;
class TFiscalizationTaxRatesFrame;
class TFiscalizationTaxOfficeFrame;
class TFiscalizationServiceFrame;
class TGraphicLogoPreview;

extern QString rstrPTU;
extern QString rstrVerificationTitle;
extern QString rstrVerificationGraphicLogo;
extern QString rstrVerificationTextHeader;
extern QString rstrVerificationNIP;
extern QString rstrVerificationTaxRates;
extern QString rstrVerificationTaxOffice;
extern QString rstrVerificationService;
extern QString rstrVerificationServiceman;

class TFiscalizationVerificationFrame : public TFiscalizationStepBasicFrame {
    Q_OBJECT
public:
    explicit TFiscalizationVerificationFrame(QWidget *parent = nullptr);

    // Fills every section from the referenced steps (a missing reference leaves its section as it is), then
    // checks the data.
    void TransferData();
    void GraphicLogoBackgroundClick();
    void TextHeaderBackgroundClick();
    void TaxRatesBackgroundClick();
    // Expands a collapsed panel over its neighbours (shadow on, raised, tall enough for its content) or
    // collapses an expanded one back to the geometry it had.
    void Expand(TQLMGroup *Panel, QGraphicsDropShadowEffect *Shadow, QRect &Saved, QWidget *Content,
                TQLMImage *Icon);
    bool IsExpanded(const QGraphicsDropShadowEffect *Shadow) const;

    void CheckData() override;
    void ClearData() override;
    void AfterTranslation() override;

    QPointer<TFiscalizationGraphicLogoFrame> FGraphicLogoFrame;
    QPointer<TFiscalizationHeaderTextFrame> FHeaderTextFrame;
    QPointer<TFiscalizationTaxRatesFrame> FTaxRatesFrame;
    QPointer<TFiscalizationTaxOfficeFrame> FTaxOfficeFrame;
    QPointer<TFiscalizationServiceFrame> FServiceFrame;

    TQLMGroup *GraphicLogoBackground;
    TGraphicLogoPreview *Image;
    QGraphicsDropShadowEffect *GraphicLogoBackgroundShadow;
    TQLMImage *QLMImageGraphicLogoExpand;

    TQLMGroup *TextHeaderBackground;
    QWidget *TextHeaderLinesBackground;
    TRectangle *LineBackground[10];
    QLineEdit *Line[10];
    QGraphicsDropShadowEffect *TextHeaderBackgroundShadow;
    TQLMImage *QLMImageHeaderExpand;

    TQLMLabel *NIPCaption;
    QLineEdit *NIP;

    TQLMGroup *TaxRatesBackground;
    QPlainTextEdit *TaxRates;
    QGraphicsDropShadowEffect *TaxRatesBackgroundShadow;
    TQLMImage *QLMImageTaxRatesExpand;

    TQLMLabel *SelectedTaxOfficeCaption;
    TQLMLabel *SelectedTaxOffice;
    TQLMLabel *ServiceCaption;
    TQLMLabel *Service;
    TQLMLabel *ServicemanCaption;
    TQLMLabel *Serviceman;

    // The geometry of each panel before it was expanded.
    QRect GraphicLogoBackgroundSaved;
    QRect TextHeaderBackgroundSaved;
    QRect TaxRatesBackgroundSaved;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SetTaxRateLine(int Index, const QString &Text);
    void SetExpandIcon(TQLMImage *Icon, bool Expanded);

    // The memo's lines, one per tax-rate letter.
    QStringList FTaxRateLines;
};
