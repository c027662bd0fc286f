#pragma once

// Deleting the description of a drug's action ("*z").

#include "FrameDescription.h"

extern const console::FrameSpec TDeleteDrugDescriptionFrameSpec;
