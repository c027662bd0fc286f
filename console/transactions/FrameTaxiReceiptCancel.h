#pragma once

// The cancellation of the taxi-meter receipt ("0xe").

#include "FrameSpec.h"

extern const console::FrameSpec TTaxiReceiptCancelFrameSpec;
