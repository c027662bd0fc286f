#pragma once

// The description of a drug's action ("*t"), ended by the byte FF.

#include "FrameSpec.h"

extern const console::FrameSpec TDrugDescriptionFrameSpec;
