/*
 * Sends a frame's packets to the device one after another inside a single exchange, and after each
 * one either checks the status or only clears the sent view. BuildPackets supplies the packets;
 * the version here demands a link and leaves the list empty, so a run then sends nothing.
 */
#include "FrameSend.h"

#include "ConsoleBusy.h"
#include "DQX210.h"

#include <QPushButton>

TSendFrame::TSendFrame(QWidget *Parent) : TBasicFrame(Parent)
{
    ButtonSend = AddRunButton(QStringLiteral("Wyślij"), false, [this] { ButtonSendClick(); });
    ButtonSend->setObjectName(QStringLiteral("ButtonSend"));
}

void TSendFrame::BuildPackets(TPackets &Packets)
{
    RequireLink();
    Packets.clear();
}

void TSendFrame::Execute()
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    RunExchange([this] {
        TQX210 &link = *CommunicationObject;
        const bool capture = Capturing();
        TPackets packets;
        BuildPackets(packets);
        const int n = int(packets.size());
        for (int i = 0; i < n; ++i) {
            // With three packets the position runs 0, 1, 2 against a maximum of 2, then returns to
            // 0 after the loop.
            if (OnProgress)
                OnProgress(0, n - 1, i);
            link.Send(packets[i], ProtocolFlags, 0, SecretRanges(packets[i]));
            const bool last = i == n - 1;
            if (CheckAfterEachPacket) {
                // A frame that reports success checks its last packet too.
                if (!capture && (!last || ShowsSuccessText))
                    CheckLastCommandStatus();
            } else if (!last) {
                ClearSentView();
            }
        }
        if (OnProgress)
            OnProgress(0, n - 1, 0);
    });
}

void TSendFrame::ButtonSendClick()
{
    Execute();
}
