#pragma once

// The closure of a ticket item ("0@L") with the lines of an embedded rich-text editor.

#include "FrameRTFEditor.h"

extern const console::FrameSpec TTicketItemClosureFrameSpec;

class TTicketItemClosureFrame : public TSpecSendFrameWithEditor {
    Q_OBJECT
public:
    explicit TTicketItemClosureFrame(QWidget *Parent = nullptr);
};
