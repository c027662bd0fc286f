#pragma once

// The initial data set of a new device: unique number, serial number and MAC number in one "#XD" packet,
// as typed. A hidden command.

#include "FrameDescription.h"

extern const console::FrameSpec TDataInitializationFrameSpec;
