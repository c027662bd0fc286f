#pragma once

// One payment form with its currency and card-terminal fields ("$b"); the fields a kind does not use are
// emptied and disabled, and get their values back when a kind that uses them is chosen again.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TPaymentFormsWithAuthorizationFrameSpec;

} // namespace console
