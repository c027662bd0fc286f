#pragma once

// Reading the indexes of the programmed concessions ("110#s"): the count, then one line per index.

#include "FrameSpec.h"

extern const console::FrameSpec TConcessionsInfoFrameSpec;
