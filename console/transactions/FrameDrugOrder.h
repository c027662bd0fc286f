#pragma once

// The order printout for a compounded drug ("*k").

#include "FrameDescription.h"

extern const console::FrameSpec TDrugOrderFrameSpec;
