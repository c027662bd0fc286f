#pragma once

// Opens the cash drawer.

#include "FrameSpec.h"

extern const console::FrameSpec TDrawerFrameSpec;
