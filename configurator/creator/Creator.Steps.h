#pragma once

// The step frames the creators build by the frame's object name; a step that has no class of its own yet
// is the base frame under the step's name.

#include "Frame.Creator.Host.h"

TFiscalizationStepBasicFrame *MakeCreatorStep(int Index, const TCreatorStepRow &Row, QWidget *Parent);
