#pragma once

// A discount rule (promotion) of one article: sent with "?r", read back with "?dg". The answers of the rule
// and of the goods check are taken on their frame alone: their check digits are not verified.

#include "FrameDescription.h"

// The fields of a framed answer after the command identifier (the whole body when it holds none), split at
// "/"; what follows the last "/" (the check digits) is dropped.
QByteArrayList AnswerFieldsAfter(const QByteArray &Answer, const QByteArray &Identifier);
// A date and time field of 14 digits (year, month, day, hour, minute, second); 0 for any other length or an
// invalid moment.
double DiscountRuleMoment(const QByteArray &Field);

extern QString rstrNoPromotion;
extern QString rstrPromotionFound;

extern const console::FrameSpec TDiscountRuleFrameSpec;
