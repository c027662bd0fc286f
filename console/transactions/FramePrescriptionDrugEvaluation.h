#pragma once

// The evaluation of a compounded drug from its ingredients ("@l", "*y", "*n" by protocol version).

#include "FrameSpec.h"

extern const console::FrameSpec TPrescriptionDrugEvaluationFrameSpec;
