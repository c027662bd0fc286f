#pragma once

// "Zapytanie o możliwość sprzedaży towaru": whether the device lets an article with this tax rate be sold.

#include "FrameDescription.h"

extern const console::FrameSpec TSalePossibilityFrameSpec;

extern QString rstrGoodsNotBlocked;
extern QString rstrGoodsBlocked;
extern QString rstrNoAnswer;
