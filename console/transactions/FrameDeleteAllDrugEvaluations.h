#pragma once

// Deleting the whole stored list of drug evaluations ("*a").

#include "FrameDescription.h"

extern const console::FrameSpec TDeleteAllDrugEvaluationsFrameSpec;
