#pragma once

// Frames with two buttons: "Wyślij" sends command packets without reading answers, "Odbierz" sends
// requests and reads their answers.

#include "FrameSendAndRead.h"

#include <functional>

class TSendOrReadFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TSendOrReadFrame(QWidget *Parent = nullptr);

    QPushButton *ButtonSend;
    bool CheckAfterPackets = false;
    bool ShowProgrammedMessage = false;
    std::function<void(int Min, int Max, int Position)> OnProgress;

    virtual void BuildSendPackets(TPackets &Packets);
    virtual void ExecuteSend();
    virtual void ExecuteRead();

    void ButtonReadClick() override;
    void ButtonSendClick();
};
