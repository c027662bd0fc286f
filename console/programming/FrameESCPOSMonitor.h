#pragma once

// The device's activity monitor for ESC/POS printout data: its transmission settings ("@sep", read with
// "?sep") and whether the data of the next document go to it ("!f", read with "0!f"). Both hidden commands.

#include "FrameDescription.h"

#include <QList>

extern const console::FrameSpec TESCPOSPrinterSettingsFrameSpec;
extern const console::FrameSpec TForceESCPOSPrintoutFrameSpec;

namespace console {

// The document value of the ticked kinds (receipts 2, invoices 4, non-fiscal printouts 8, reports 16); all
// four ticked is 1, which means all documents.
int DocumentsMask(const QList<bool> &Checked);
// The kinds a read document value ticks: all for 1, else item i for bit i + 1.
QList<bool> DocumentsOfMask(int Mask);

} // namespace console
