#pragma once

// The pharmacy printer's drug evaluation ("*w"): the printed price calculation of one drug.

#include "FrameDescription.h"

extern const console::FrameSpec TDrugEvaluationFrameSpec;
