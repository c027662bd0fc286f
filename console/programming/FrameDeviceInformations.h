#pragma once

// Reading one of seventeen kinds of device information ("0$i" ... "52$i", "210#s") and showing its fields as
// labelled lines: plain fields as label and text, coded fields as the line their value selects, bit words as
// one line per bit.

#include "FrameDescription.h"

extern const console::FrameSpec TDeviceInformationsFrameSpec;
