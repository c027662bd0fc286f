#pragma once

// Goods return ("#z" and the amount).

#include "FrameSpec.h"

extern const console::FrameSpec TArticleReturnFrameSpec;
