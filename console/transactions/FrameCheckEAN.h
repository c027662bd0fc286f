#pragma once

// Whether an article is in the device's goods base ("?a"), with its gross price in grosze.

#include "FrameDescription.h"

extern QString rstrNoGoodsInBase;
extern QString rstrGoodsFound;

extern const console::FrameSpec TCheckEANFrameSpec;
