#pragma once

// The graphic numbers the device holds programmed ("?f"), one a line.

#include "FrameDescription.h"

extern const console::FrameSpec TProgrammedGraphicIndexesFrameSpec;
