#pragma once

// The program's table of device commands: the stored command tree of the operations window and, per page,
// its tag, caption, frame class and the Flags bit of its frame. The only place that lists the frames.

#include "FrameDescription.h"
#include "OperationsDlg.h"

#include <vector>

struct TOperationEntry {
    int Tag;
    const char *FrameClass;
    QString Caption;
    TBasicFrame *(*Factory)(QWidget *Parent, const TOperationEntry &Entry);
    // The Flags bit that hides the command (1, 2, 4 or 8), 0 for none.
    int FlagsBit;
    // The description the frame is made from, if any; without a Factory the generic frame of that
    // description is made.
    const console::FrameSpec *Spec = nullptr;
};

// One entry per command page, in tree order of first appearance, then the pages no node names.
const std::vector<TOperationEntry> &OperationEntries();
// The entry's frame, or a plain frame with its caption and bit for a frame not built yet.
TBasicFrame *CreateOperationFrame(const TOperationEntry &Entry, QWidget *Parent);
console::TOperationsCatalogue OperationsCatalogue();
