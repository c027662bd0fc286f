#pragma once

// The ticket reports ("#o"): surcharge reports over a period, a month or a day, and the concession reports,
// from a date to a date for a cashier and a cash desk.

#include "FrameDescription.h"

extern const console::FrameSpec TTicketReprtsFrameSpec;

// The report code of a report-type index: 20 to 24, any other index 20.
QByteArray TicketReportCode(int Index);
