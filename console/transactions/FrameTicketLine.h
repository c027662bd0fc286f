#pragma once

// The ticket item line in its three command forms ("@L", "@L3", "@L4"): ticket, discount, charge and
// concession fields, validity dates, passenger and course, and the additional information of an embedded
// rich-text editor.

#include "FrameRTFEditor.h"

extern const console::FrameSpec TTicketLineFrameSpec;

// The line packet with the editor's text (not yet encoded).
QByteArray TicketLinePacket(const console::TFrameState &State, const QByteArray &AdditionalInformations,
                            const console::TBuildContext &Context);
// The validity date form "DD.MM.YYYY" of the selector Name.
QByteArray TicketDate(const console::TFrameState &State, const QString &Name);

class TTicketLineFrame : public TSpecSendFrameWithEditor {
    Q_OBJECT
public:
    explicit TTicketLineFrame(QWidget *Parent = nullptr);
};
