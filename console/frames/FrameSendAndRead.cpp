/*
 * Sends request packets one at a time and hands each answer to ProcessAnswer before the next
 * request goes out; while capturing, it sends them all and reads nothing.
 */
#include "FrameSendAndRead.h"

#include "DQX210.h"

TSendAndReadFrame::TSendAndReadFrame(QWidget *Parent) : TReadFrame(Parent) {}

void TSendAndReadFrame::BuildRequestPackets(TPackets &Packets)
{
    StartPackets(Packets);
}

void TSendAndReadFrame::Execute()
{
    Run([this] {
        const bool capture = Capturing();
        // Bytes left in the input would otherwise be read as the first answer.
        if (!CommunicationObject->StatusCheck && !capture)
            CommunicationObject->ClearInput();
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
