#pragma once

// Programming the MAC number ("$u" MAC "/"); with "Zwiększ po zaprogramowaniu" the edit steps on to the
// next number once the packet is built. A hidden command.

#include "FrameDescription.h"

extern const console::FrameSpec TMACFrameSpec;
