#pragma once

// Cash paid out of the drawer ("#d"): the twin of the cash-in frame.

#include "FrameSpec.h"

extern const console::FrameSpec TDisbursementFrameSpec;
