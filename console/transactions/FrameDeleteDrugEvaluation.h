#pragma once

// Deleting the stored evaluation of one drug ("*c").

#include "FrameSpec.h"

extern const console::FrameSpec TDeleteDrugEvaluationFrameSpec;
