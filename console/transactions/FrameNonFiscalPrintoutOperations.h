#pragma once

// "Wydruk niefiskalny": start, line, end and cancellation of a non-fiscal printout.

#include "FrameSpec.h"

extern const console::FrameSpec TNonFiscalPrintoutOperationsFrameSpec;
