#pragma once

// The online device's firmware update, logs and server tasks: "#FWUPD" starts the device's own check for an
// update (download and installation then wait for the user at the device), "?FWUPD" reads the update state,
// "#LOG" and "@LOG" read the update log and the modules' logs line by line, and "$DRep" and "$DLOG" force the
// device's server tasks and log uploads.

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

extern const console::FrameSpec TActualizationControlFrameSpec;
extern const console::FrameSpec TReadActualizationStateFrameSpec;
extern const console::FrameSpec TReadUpgradeLogsFrameSpec;
extern const console::FrameSpec TReadLogsFrameSpec;
extern const console::FrameSpec TForceTasksFrameSpec;

// The update log: line by line until the device's end mark or kMaxDeviceRecords lines (answers that bring no
// line count against kMaxNotReadyMs instead), a log cut short marked under its lines; an answer that fills
// the frame's answer limit without its frame's end raises EInvalidPacketFrame.
class TReadUpgradeLogsFrame : public console::TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TReadUpgradeLogsFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxDeviceRecords);
    void ReadAnswer(QByteArray &Answer) override;
};

// The modules' logs between two moments, the second today's end at creation; limits and marker as above.
class TReadLogsFrame : public console::TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TReadLogsFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxDeviceRecords);
};
