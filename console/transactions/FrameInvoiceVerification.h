#pragma once

// The data for the device's invoice check ("$j"): the start, one packet per named item and the closing
// packet with date, codes and amounts. The device's status is checked after every packet but the last.

#include "FrameDescription.h"

extern const console::FrameSpec TInvoiceVerificationFrameSpec;

// The check packets; the invoice editor builds with them too.
TPackets InvoiceVerificationPackets(const console::TFrameState &State, const console::TBuildContext &Context);
