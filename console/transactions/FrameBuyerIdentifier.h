#pragma once

// The buyer's identifier on an open receipt ("100;n$z" NIP, REGON, PESEL; "101$z" a purchase identifier).

#include "FrameDescription.h"

namespace console {
extern const FrameSpec TBuyerIdentifierFrameSpec;
} // namespace console
