#pragma once

// "Wydruk kopii paragonu": the device prints a copy of the last receipt.

#include "FrameDescription.h"

extern const console::FrameSpec TPrintReceiptCopyFrameSpec;
