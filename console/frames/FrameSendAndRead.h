#pragma once

// Frames whose "Odbierz" sends request packets and reads and decodes one answer per packet.

#include "FrameRead.h"

class TSendAndReadFrame : public TReadFrame {
    Q_OBJECT
public:
    explicit TSendAndReadFrame(QWidget *Parent = nullptr);

    void Execute() override;
    // Requires the link and empties the list; overriders append one request per packet.
    virtual void BuildRequestPackets(TPackets &Packets);

    void ButtonReadClick() override;
};
