#pragma once

// Empties the device's table of discount rules ("@dc").

#include "FrameDescription.h"

extern const console::FrameSpec TResetDiscountsTableFrameSpec;
