#pragma once

// Frames that read answers: the "Odbierz" button, the answer's length and terminator, the read of one
// answer by protocol variant and the frame and check-digit test of an answer.

#include "FrameBasic.h"

class QPushButton;

class TReadFrame : public TBasicFrame {
    Q_OBJECT
public:
    explicit TReadFrame(QWidget *Parent = nullptr);

    QPushButton *ButtonRead;
    int MaxAnswerLength = 0x40000;
    QByteArray AnswerTerminator = QByteArray("\x1b\\");

    void SetMaxAnswerLength(int Length) { MaxAnswerLength = Length; }
    void SetAnswerTerminator(const QByteArray &Terminator) { AnswerTerminator = Terminator; }

    virtual void ReadAnswer(QByteArray &Answer);
    // Raises EInvalidPacketFrame or EInvalidPacketCRC; overriders decode the fields.
    virtual void ProcessAnswer(const QByteArray &Answer);

    // The handler of "Odbierz".
    virtual void ButtonReadClick();

    // An answer as a failure message shows it: printable, with the secrets the link's rules find masked.
    QString ShownAnswer(const QByteArray &Answer) const;
};
