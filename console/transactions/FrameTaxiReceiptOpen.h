#pragma once

// The taxi-meter receipt start ("xh"): on-line or off-line, extra lines, the customer identifier and the car.

#include "FrameDescription.h"

extern const console::FrameSpec TTaxiReceiptOpenFrameSpec;
