#pragma once

// Deleting the whole stored list of drug evaluations ("*a").

#include "FrameSpec.h"

extern const console::FrameSpec TDeleteAllDrugEvaluationsFrameSpec;
