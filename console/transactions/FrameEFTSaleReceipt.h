#pragma once

// The device's card-payment printout for a sale ("#g"): cash desk, cashier, receipt, customer, terminal and
// card data, authorization code and amount, with the copy mode.

#include "FrameDescription.h"

extern const console::FrameSpec TEFTSaleReceiptFrameSpec;

// The frame description of a card-payment printout: the sale's "#g" or the refund's "#h", with their form
// defaults.
console::FrameSpec EFTReceiptFrameSpec(const char *FrameClass, const QString &Title,
                                       const QByteArray &Command, const QString &Customer,
                                       const QString &Amount);
