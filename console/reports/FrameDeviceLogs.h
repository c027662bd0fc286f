#pragma once

// The device's logs read one entry per answer with the memory read-outs' loop (events, JPK portions,
// configuration changes), and the totals of the last daily report in one answer.

#include "FrameFiscalMemory.h"

#include <QByteArray>

namespace console {

extern const FrameSpec TEventsFrameSpec;
extern const FrameSpec TReadJPKFrameSpec;
extern const FrameSpec TConfigurationChangesFrameSpec;
extern const FrameSpec TReadLastDailyReportFrameSpec;

namespace devicelogs {

// The name of an event kind, empty for a kind without one (0 is the end entry).
QString EventKindName(int Kind);
// "YYYY-MM-DD HH:NN:SS" as the change log's start command takes it: six parts joined by ";", the year cut to
// its last two characters, every part as typed, missing parts empty.
QByteArray ChangeLogDate(const QByteArray &Text);
// The display text of a tax-rate field of the last daily report: "nieużywana", "ZW" or the value and "%".
QByteArray RateText(const QByteArray &Value);

} // namespace devicelogs

class TEventsFrame : public TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TEventsFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxMemoryRecords);
};

class TReadJPKFrame : public TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TReadJPKFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxMemoryRecords);
};

class TConfigurationChangesFrame : public TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TConfigurationChangesFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxMemoryRecords);
};

} // namespace console
