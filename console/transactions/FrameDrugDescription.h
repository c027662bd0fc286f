#pragma once

// The description of a drug's action ("*t"), ended by the byte FF.

#include "FrameDescription.h"

extern const console::FrameSpec TDrugDescriptionFrameSpec;
