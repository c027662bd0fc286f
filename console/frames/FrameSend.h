#pragma once

// Frames with one "Wyślij" button that sends command packets without reading answers.

#include "FrameBasic.h"

#include <functional>

class QPushButton;

class TSendFrame : public TBasicFrame {
    Q_OBJECT
public:
    explicit TSendFrame(QWidget *Parent = nullptr);

    QPushButton *ButtonSend;
    bool CheckAfterEachPacket = false;
    std::function<void(int Min, int Max, int Position)> OnProgress;

    // Requires the link and empties the list; overriders append their command packets.
    virtual void BuildPackets(TPackets &Packets);
    void Execute() override;

    void ButtonSendClick();
};
