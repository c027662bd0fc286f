#pragma once

// The authorization state on the EFT terminal ("&a" → "#A"): state code, error code, the state's text and
// the rest of the answer.

#include "FrameDescription.h"

extern const console::FrameSpec TEFTAuthorizationStatusFrameSpec;

// The text of a state code; empty for a code that is no number or not in the table.
QString EFTAuthorizationStateText(const QByteArray &Code);
