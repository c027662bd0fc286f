#pragma once

// A discount the server computed, put onto one receipt item ("@sd"; every field as typed).

#include "FrameDescription.h"

extern const console::FrameSpec TSetDiscountFromXQRTFrameSpec;
