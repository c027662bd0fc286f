#pragma once

// Reading the indexes of the programmed concessions ("110#s"): the count, then one line per index.

#include "FrameDescription.h"

extern const console::FrameSpec TConcessionsInfoFrameSpec;
