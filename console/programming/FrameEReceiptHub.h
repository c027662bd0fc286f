#pragma once

// The rest of the e-receipt settings: the ministry hub's address, size limit and document types ("@EMF",
// "?EMF"), the parameters of the e-document's PNG visualization ("@EPNG", "?EPNG") and the transaction
// identifier (KID) added to the current receipt ("@e", "3;P;M@e", "2@e").

#include "FrameDescription.h"

// The hub address the hub frame starts with. No address of the ministry's hub is known to the console: the
// edit starts empty rather than with an invented address that would send e-receipts astray.
inline const QString kMinistryHubAddress;
// The hub frame's input error for an empty server address.
extern QString rstrEnterHubAddress;

extern const console::FrameSpec TEReceiptMFHUBFrameSpec;
extern const console::FrameSpec TVisualizationParametersFrameSpec;
extern const console::FrameSpec TTransactionIdFrameSpec;
