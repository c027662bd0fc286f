#pragma once

// Goods return ("#z" and the amount).

#include "FrameDescription.h"

extern const console::FrameSpec TArticleReturnFrameSpec;
