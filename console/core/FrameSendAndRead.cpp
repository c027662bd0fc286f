/*
 * Sends each request packet, then reads and processes its answer before the next one goes out, all
 * in one exchange. While capturing, packets are sent but no answer is awaited.
 */
#include "FrameSendAndRead.h"

#include "ConsoleBusy.h"
#include "DQX210.h"

TSendAndReadFrame::TSendAndReadFrame(QWidget *Parent) : TReadFrame(Parent) {}

void TSendAndReadFrame::BuildRequestPackets(TPackets &Packets)
{
    RequireLink();
    Packets.clear();
}

void TSendAndReadFrame::Execute()
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    RunExchange([this] {
        TQX210 &link = *CommunicationObject;
        const bool capture = Capturing();
        // Bytes left over from earlier traffic could otherwise be taken for the first packet's
        // answer.
        if (!link.StatusCheck && !capture)
            link.ClearInput();
        TPackets packets;
        BuildRequestPackets(packets);
        for (const QByteArray &packet : packets) {
            SendPacket(packet);
            if (capture)
                continue;
            QByteArray answer;
            ReadAnswer(answer);
            ProcessAnswer(answer);
        }
    });
}

void TSendAndReadFrame::ButtonReadClick()
{
    Execute();
}
