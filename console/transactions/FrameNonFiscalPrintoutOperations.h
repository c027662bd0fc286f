#pragma once

// "Wydruk niefiskalny": start, line, end and cancellation of a non-fiscal printout.

#include "FrameDescription.h"

extern const console::FrameSpec TNonFiscalPrintoutOperationsFrameSpec;
