#pragma once

// The step frames the creators build by the frame's object name; a step that has no class of its own yet
// is the base frame under the step's name.

#include "Frame.Creator.Host.h"

TFiscalizationStepBasicFrame *MakeCreatorStep(int Index, const TCreatorStepRow &Row, QWidget *Parent);

// What a host's step change does for the steps that react to being entered: the service step applies its
// saved-data rule, the summary step takes over the other steps' data.
void StepEnteredInHost(TFiscalizationStepBasicFrame *Step);
