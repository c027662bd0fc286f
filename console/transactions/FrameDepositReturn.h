#pragma once

// Deposit return ("#w"; the amount is a text line).

#include "FrameSpec.h"

extern const console::FrameSpec TDepositReturnFrameSpec;
