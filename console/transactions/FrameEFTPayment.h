#pragma once

// The electronic payment on the EFT terminal: ordering a payment or the check of the last one ("^q"),
// aborting the payment being processed ("2^q"), and asking for the state of the current ("1?q") or the last
// ("2?q") transaction.

#include "FrameDescription.h"

extern const console::FrameSpec TEFTPaymentFrameSpec;
