#pragma once

// Advance payments and their settlement or cancellation ("@z").

#include "FrameSpec.h"

namespace console {

extern const FrameSpec TAdvanceFrameSpec;

} // namespace console
