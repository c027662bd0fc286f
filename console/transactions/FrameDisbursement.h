#pragma once

// Cash paid out of the drawer ("#d"): the twin of the cash-in frame.

#include "FrameDescription.h"

extern const console::FrameSpec TDisbursementFrameSpec;
