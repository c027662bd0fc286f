#pragma once

// Opens the cash drawer.

#include "FrameDescription.h"

extern const console::FrameSpec TDrawerFrameSpec;
