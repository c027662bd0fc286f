#pragma once

// The electronic copy: the transfer of its data for a date or number range ("@EP", the answer shown whole in
// printable form) and the printout of documents from the copy or the cache ("@ER").

#include "FrameDescription.h"

extern const console::FrameSpec TECopyFrameSpec;
extern const console::FrameSpec TECopyPrintoutsFrameSpec;
