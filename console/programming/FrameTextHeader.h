#pragma once

// The printout header as formatted text lines: "$f" sends the editor's lines (ended by the byte 0xFF) in a
// language and as fiscal or not, "^u" reads them back into the editor.

#include "FrameRTFEditor.h"

extern const console::FrameSpec TTextHeaderFrameSpec;

class TTextHeaderFrame : public TSpecSendOrReadFrameWithEditor {
    Q_OBJECT
public:
    explicit TTextHeaderFrame(QWidget *Parent = nullptr);
};
