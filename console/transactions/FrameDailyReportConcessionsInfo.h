#pragma once

// Reading the concession values of one daily report ("113#s" number "/"): the report, its moment, the count
// of active concessions and three lines per concession.

#include "FrameDescription.h"

extern const console::FrameSpec TDailyReportConcessionsInfoFrameSpec;

// The lines of one report block after "113#X" (from "Nr raportu dobowego" on); Number gets the report
// number, Limited is set when the concession count was capped.
QList<QByteArray> DailyReportConcessionLines(const QByteArray &Answer, QByteArray &Number, bool &Limited);
