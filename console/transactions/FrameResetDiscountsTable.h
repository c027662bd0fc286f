#pragma once

// Empties the device's table of discount rules ("@dc").

#include "FrameSpec.h"

extern const console::FrameSpec TResetDiscountsTableFrameSpec;
