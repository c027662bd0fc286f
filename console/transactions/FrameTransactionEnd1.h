#pragma once

// Acceptance of a transaction without payment forms ("$e") in five command versions; what each version
// enables, offers and sends is one row of a table.

#include "FrameDescription.h"

#include <QStringList>
#include <vector>

namespace console {

extern const FrameSpec TTransactionEnd1FrameSpec;

namespace transactionend1 {

enum TVariant { Basic, Extended, Pharmacy, Macedonian, Invoice };

// One command version: its controls' states and its packet.
struct TVariantRow {
    QString Name;
    bool DiscountType;   // the discount type can be chosen
    int SetDiscountType; // the type the version sets, -1 keeps the chosen one
    bool Cash2, Charge, EndType;
    bool BuyerAndSeller; // "Zapłacono", "Kupujący", "Sprzedający"
    QStringList Options;
    int MaxFooterLines;
    TBuild Build;
};

const std::vector<TVariantRow> &Variants();

} // namespace transactionend1

} // namespace console
