#pragma once

// The evaluation of a whole prescription ("*m"): every field as typed, nothing recoded.

#include "FrameDescription.h"

extern const console::FrameSpec TPrescriptionEvaluationFrameSpec;
