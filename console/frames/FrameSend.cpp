/*
 * Sends a frame's command packets in one Run: BuildPackets makes the list, then a callback after
 * each packet either checks the command status or clears the sent view.
 */
#include "FrameSend.h"

#include "DQX210.h"

#include <QPushButton>

TSendFrame::TSendFrame(QWidget *Parent) : TBasicFrame(Parent)
{
    ButtonSend = AddSendButton(false, [this] { ButtonSendClick(); });
}

void TSendFrame::BuildPackets(TPackets &Packets)
{
    StartPackets(Packets);
}

void TSendFrame::Execute()
{
    Run([this] {
        const bool capture = Capturing();
        TPackets packets;
        BuildPackets(packets);
        SendEach(packets, OnProgress, [&](int, bool Last) {
            if (CheckAfterEachPacket) {
                // A frame that reports success checks its last packet too.
                if (!capture && (!Last || ShowsSuccessText))
                    CheckLastCommandStatus();
            } else if (!Last) {
                // Not done after the last packet, which therefore stays in the view.
                ClearSentView();
            }
        });
    });
}

void TSendFrame::ButtonSendClick()
{
    Execute();
}
