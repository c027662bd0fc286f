#pragma once

// Scheduling an automatic change of the seven tax rates at a given moment ("$P"), switching a scheduled
// change off ("0$P") and reading the schedule back ("$R").

#include "FrameDescription.h"

extern const console::FrameSpec TPreparePTUChangeFrameSpec;
