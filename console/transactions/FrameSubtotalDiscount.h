#pragma once

// Discount or surcharge on the receipt's subtotal ("$Y"); kind 0 ("Brak") goes out as 0.

#include "FrameDescription.h"

extern const console::FrameSpec TSubtotalDiscountFrameSpec;
