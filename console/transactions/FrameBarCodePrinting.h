#pragma once

// "Drukowanie kodu kresowego": a bar code printed upright or across.

#include "FrameDescription.h"

extern const console::FrameSpec TBarCodePrintingFrameSpec;
