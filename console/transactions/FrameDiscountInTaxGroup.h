#pragma once

// Discount or surcharge on the goods of one tax rate ("$L"), and the lists the discount frames share: the
// tax-rate letters and the kinds of the printed description.

#include "FrameDescription.h"

#include <QStringList>

// "Brak", the fifteen fixed words (each in quotation marks), then the user's own description; the index goes
// into the packet as it is.
const QStringList &DiscountDescriptionKinds();
// The kind whose text the user types into "Description".
inline constexpr int UserDescriptionKind = 16;
// "A" to "G", sent as their index.
const QStringList &DiscountTaxRateLetters();

// The tax rate, the discount kind (the device's 1 to 4, without "none") and the description kind: the first
// lines of the tax-group and the receipt-item frames.
std::vector<console::TFormLine> RateKindAndDescriptionLines();

// React of the frames with a description: "Description" is enabled for the user's own kind only.
void EnableUserDescription(console::TFrameState &State);
// The encoded description and CR for the user's own kind, nothing for the others.
void WriteUserDescription(console::TPacketWriter &Writer, const console::TFrameState &State);

extern const console::FrameSpec TDiscountInTaxGroupFrameSpec;
