#pragma once

// Deposit return ("#w"; the amount is a text line).

#include "FrameDescription.h"

extern const console::FrameSpec TDepositReturnFrameSpec;
