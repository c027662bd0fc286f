#pragma once

// The cancellation of the taxi-meter receipt ("0xe").

#include "FrameDescription.h"

extern const console::FrameSpec TTaxiReceiptCancelFrameSpec;
