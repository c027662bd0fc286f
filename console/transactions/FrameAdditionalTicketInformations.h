#pragma once

// The additional information printed with a ticket receipt ("@I"): the lines of an embedded rich-text
// editor.

#include "FrameRTFEditor.h"

extern const console::FrameSpec TAdditionalTicketInformationsFrameSpec;

class TAdditionalTicketInformationsFrame : public TSpecSendFrameWithEditor {
    Q_OBJECT
public:
    explicit TAdditionalTicketInformationsFrame(QWidget *Parent = nullptr);
};
