#pragma once

// Programming the serial number ("^p" number CR). A hidden command.

#include "FrameDescription.h"

extern const console::FrameSpec TSerialNumberFrameSpec;
