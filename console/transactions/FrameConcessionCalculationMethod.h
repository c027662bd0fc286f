#pragma once

// Programming ("0$r", "1$r") or reading ("2$r" → "$R") the method by which the device calculates a discount
// or concession: direct (amount × rate) or indirect (amount × (100% + rate) − amount).

#include "FrameDescription.h"

extern const console::FrameSpec TConcessionCalculationMethodFrameSpec;
