#pragma once

// The device's card-payment printout for a refund ("#h"): the sale printout's fields with "#h".

#include "FrameDescription.h"

extern const console::FrameSpec TEFTRefundReceiptFrameSpec;
