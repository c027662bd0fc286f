#pragma once

// Advance payments and their settlement or cancellation ("@z").

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TAdvanceFrameSpec;

} // namespace console
