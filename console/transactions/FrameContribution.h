#pragma once

// Cash paid into the drawer ("#i"). Its twin, the cash paid out ("#d"), is made by the same function with
// the other wording.

#include "FrameDescription.h"

// The FrameSpec of the cash-in (In) or cash-out frame.
console::FrameSpec MakeCashMovementSpec(bool In);

extern const console::FrameSpec TContributionFrameSpec;
