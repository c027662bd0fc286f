#pragma once

// The e-receipt settings of an online device: four write variants ("@EPAR", "1@EPAR", "2@EPAR", "3@EPAR")
// and three reads ("?EPAR", "1?EPAR", "3?EPAR") chosen with one combo; the key is a secret in the packets
// and (through the link's rule EReceiptKeyRule) in the answers.

#include "FrameDescription.h"

namespace console {

// The kinds of documents sent as e-documents, item i standing for bit i of the mask the device takes.
const QStringList &EReceiptDocumentTypes();
// The checked items of a check list as the decimal bit mask (bit i for item i).
QByteArray DocumentTypesMask(const TControlState &List);
// A field of an e-receipt answer converted strictly to an integer: EConvertError "'x' is not a valid integer
// value" for one that is no number.
int EReceiptInteger(const QByteArray &Field);

} // namespace console

extern const console::FrameSpec TEReceiptFrameSpec;
