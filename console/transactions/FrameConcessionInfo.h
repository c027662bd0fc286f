#pragma once

// Reading one concession ("112;" index "#s"): its index, group, value (in złoty or percent), the two values
// and the name, as lines.

#include "FrameDescription.h"

extern const console::FrameSpec TConcessionInfoFrameSpec;
