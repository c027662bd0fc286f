#pragma once

// The step frames the creators build by the frame's object name; a step that has no class of its own yet
// is the base frame under the step's name.

#include "Frame.Creator.Host.h"

TFiscalizationStepBasicFrame *MakeCreatorStep(int Index, const TCreatorStepRow &Row, QWidget *Parent);

// What a host's step change does for the steps that react to being entered: the service step applies its
// saved-data rule, the verification and summary steps take over the other steps' data.
void StepEnteredInHost(TFiscalizationStepBasicFrame *Step);

// Gives the verification step its references to the logo, header-text, tax-rates, tax-office and service
// steps, and the summary step its references to the header-text, header-contents and service steps and the
// host's header model for the taxpayer name. The steps follow each other from the tax-rates step at
// TaxRatesIndex in the order of the creator's table.
void BindReviewSteps(TCreatorHostFrame &Host, int TaxRatesIndex);
