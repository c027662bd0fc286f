#pragma once

// The evaluation of a list of drugs ("@r" in the first protocol version, "*x" in the compatible one).

#include "FrameSpec.h"

extern const console::FrameSpec TDrugListEvaluationFrameSpec;
