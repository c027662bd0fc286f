#pragma once

// Deleting the stored evaluation of one drug ("*c").

#include "FrameDescription.h"

extern const console::FrameSpec TDeleteDrugEvaluationFrameSpec;
