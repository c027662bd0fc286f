#pragma once

// The cash report in the pharmacy format ("*r"), with the amounts of five or seven tax rates.

#include "FrameDescription.h"

extern const console::FrameSpec TPharmacyCashdeskReportFrameSpec;
