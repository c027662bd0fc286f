#include "Creator.Steps.h"

#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderContentsFrame.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "Frame.Creator.VerificationFrame.h"

#include <QHash>

namespace {

using TStepMaker = TFiscalizationStepBasicFrame *(*)(QWidget *Parent);

// Constructors have no address, so this wrapper gives each step class a plain function of the same
// type that the table can hold. The parent owns the new step.
template <class Step> TFiscalizationStepBasicFrame *Make(QWidget *Parent)
{
    return new Step(Parent);
}

// One row per step class, keyed by the frame name of the creators' step tables.
const QHash<QString, TStepMaker> &StepMakers()
{
    // Built once, at the first call, and shared by all hosts afterwards.
    static const QHash<QString, TStepMaker> makers = {
        {QStringLiteral("FiscalizationGraphicLogoFrame"), &Make<TFiscalizationGraphicLogoFrame>},
        {QStringLiteral("FiscalizationServiceFrame"), &Make<TFiscalizationServiceFrame>},
        {QStringLiteral("FiscalizationSummaryFrame"), &Make<TFiscalizationSummaryFrame>},
        {QStringLiteral("FiscalizationHeaderDataFrame"), &Make<TFiscalizationHeaderDataFrame>},
        {QStringLiteral("FiscalizationHeaderTextFrame"), &Make<TFiscalizationHeaderTextFrame>},
        {QStringLiteral("FiscalizationHeaderContentsFrame"), &Make<TFiscalizationHeaderContentsFrame>},
        {QStringLiteral("FiscalizationDateAndTimeFrame"), &Make<TFiscalizationDateAndTimeFrame>},
        {QStringLiteral("FiscalizationTaxRatesFrame"), &Make<TFiscalizationTaxRatesFrame>},
        {QStringLiteral("FiscalizationTaxOfficeFrame"), &Make<TFiscalizationTaxOfficeFrame>},
        {QStringLiteral("FiscalizationVerificationFrame"), &Make<TFiscalizationVerificationFrame>},
    };
    return makers;
}

} // namespace

TFiscalizationStepBasicFrame *MakeCreatorStep(int Index, const TCreatorStepRow &Row, QWidget *Parent)
{
    if (const TStepMaker make = StepMakers().value(Row.FrameName))
        return make(Parent);
    return MakeStandInStep(Index, Row, Parent);
}

// A null step or a step of another class passes through without effect.
void StepEnteredInHost(TFiscalizationStepBasicFrame *Step)
{
    if (auto *service = qobject_cast<TFiscalizationServiceFrame *>(Step))
        service->ApplySavedDataRule();
    else if (auto *verification = qobject_cast<TFiscalizationVerificationFrame *>(Step))
        verification->TransferData();
    else if (auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(Step))
        summary->TransferData();
}

// The positions are offsets from the tax-rates step. With TaxRatesIndex 1 the header text is step
// 3, the header contents 4, the logo 5, the tax office 6, the service 7, the verification 8 and
// the summary 9. Moving a row in the creator's table means changing these offsets too.
void BindReviewSteps(TCreatorHostFrame &Host, int TaxRatesIndex)
{
    const int headerText = TaxRatesIndex + 2;
    const int headerContents = TaxRatesIndex + 3;
    auto *service = qobject_cast<TFiscalizationServiceFrame *>(Host.FindFrame(TaxRatesIndex + 6));
    if (auto *verification =
            qobject_cast<TFiscalizationVerificationFrame *>(Host.FindFrame(TaxRatesIndex + 7))) {
        verification->FGraphicLogoFrame =
            qobject_cast<TFiscalizationGraphicLogoFrame *>(Host.FindFrame(TaxRatesIndex + 4));
        verification->FHeaderTextFrame =
            qobject_cast<TFiscalizationHeaderTextFrame *>(Host.FindFrame(headerText));
        verification->FTaxRatesFrame =
            qobject_cast<TFiscalizationTaxRatesFrame *>(Host.FindFrame(TaxRatesIndex));
        verification->FTaxOfficeFrame =
            qobject_cast<TFiscalizationTaxOfficeFrame *>(Host.FindFrame(TaxRatesIndex + 5));
        verification->FServiceFrame = service;
    }
    if (auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(Host.FindFrame(TaxRatesIndex + 8))) {
        summary->SetSteps(Host.FindFrame(headerText), Host.FindFrame(headerContents), service);
        // The name is read when the summary asks for it, so later edits of the header are seen.
        // The host is captured by reference and must outlive the callback.
        summary->FMerchantNameSource = [&Host] {
            const THeaderLines *lines = Host.HeaderLines();
            return lines ? lines->GetAsString(TInformationType::Name) : QString();
        };
    }
}
