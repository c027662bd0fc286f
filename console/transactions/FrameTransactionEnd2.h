#pragma once

// Acceptance of a transaction with the fixed payment forms ("$x"): cash, card, cheque and voucher, deposits,
// change and footer lines.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TTransactionEnd2FrameSpec;

} // namespace console
