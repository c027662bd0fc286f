/*
 * Passes the refund's title, command and sample values to the builder shared with sales.
 */
#include "FrameEFTRefundReceipt.h"

#include "FrameEFTSaleReceipt.h"

const console::FrameSpec TEFTRefundReceiptFrameSpec =
    EFTReceiptFrameSpec("TEFTRefundReceiptFrame", QStringLiteral("Transakcja uznania (zwrot towaru)"), "#h",
                        QStringLiteral("345"), QStringLiteral("43.20"));
