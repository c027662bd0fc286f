#pragma once

// Discount or surcharge during a transaction ("$n"): the kind, its name and its value.

#include "FrameDescription.h"

extern const console::FrameSpec TDiscountInTransactionFrameSpec;
