#pragma once

// Reading the programmed concession groups ("111#s"): the count, then one line per group.

#include "FrameDescription.h"

extern const console::FrameSpec TConcessionGroupsInfoFrameSpec;
