#pragma once

// The order printout for a compounded drug ("*k").

#include "FrameSpec.h"

extern const console::FrameSpec TDrugOrderFrameSpec;
