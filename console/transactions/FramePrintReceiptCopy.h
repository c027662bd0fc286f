#pragma once

// "Wydruk kopii paragonu": the device prints a copy of the last receipt.

#include "FrameSpec.h"

extern const console::FrameSpec TPrintReceiptCopyFrameSpec;
