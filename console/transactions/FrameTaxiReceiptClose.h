#pragma once

// The taxi-meter receipt end ("xe") with the discount and the trip data; amounts and times go as typed.

#include "FrameDescription.h"

extern const console::FrameSpec TTaxiReceiptCloseFrameSpec;
