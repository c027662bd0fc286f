#pragma once

// Operations with the payment terminal ("1?EFTa" pairing, "2?EFTa" unpairing, "3?EFTa" starting the
// terminal application) and their result.

#include "FrameDescription.h"

extern const console::FrameSpec TEFTFrameSpec;
