#pragma once

// Discount or surcharge on one receipt item ("$L" with the percentage, the amount and the name).

#include "FrameDescription.h"

extern const console::FrameSpec TDiscountInReceiptItemFrameSpec;
