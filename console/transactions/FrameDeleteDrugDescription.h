#pragma once

// Deleting the description of a drug's action ("*z").

#include "FrameSpec.h"

extern const console::FrameSpec TDeleteDrugDescriptionFrameSpec;
