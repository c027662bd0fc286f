#include "Creator.Steps.h"

#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"

#include <QHash>

namespace {

using TStepMaker = TFiscalizationStepBasicFrame *(*)(QWidget *Parent);

template <class Step> TFiscalizationStepBasicFrame *Make(QWidget *Parent)
{
    return new Step(Parent);
}

// One row per step class, keyed by the frame name of the creators' step tables.
const QHash<QString, TStepMaker> &StepMakers()
{
    static const QHash<QString, TStepMaker> makers = {
        {QStringLiteral("FiscalizationGraphicLogoFrame"), &Make<TFiscalizationGraphicLogoFrame>},
        {QStringLiteral("FiscalizationServiceFrame"), &Make<TFiscalizationServiceFrame>},
        {QStringLiteral("FiscalizationSummaryFrame"), &Make<TFiscalizationSummaryFrame>},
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

void StepEnteredInHost(TFiscalizationStepBasicFrame *Step)
{
    if (auto *service = qobject_cast<TFiscalizationServiceFrame *>(Step))
        service->ApplySavedDataRule();
    else if (auto *summary = qobject_cast<TFiscalizationSummaryFrame *>(Step))
        summary->TransferData();
}
