#pragma once

// Cancelling the transaction ("$e"): an optional end type and system number, and the link's optional cash
// desk and cashier names.

#include "FrameDescription.h"

namespace console {
extern const FrameSpec TReceiptCancelFrameSpec;
} // namespace console
