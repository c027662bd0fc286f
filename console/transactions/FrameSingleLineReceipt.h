#pragma once

// A whole one-item receipt in one command (">f"), answered with the receipt number (">F" number "/").

#include "FrameDescription.h"

namespace console {
extern const FrameSpec TSingleLineReceiptFrameSpec;
} // namespace console
