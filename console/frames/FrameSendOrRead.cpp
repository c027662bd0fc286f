#include "FrameSendOrRead.h"

#include "DQX210.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QPushButton>

TSendOrReadFrame::TSendOrReadFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    ButtonSend = AddSendButton(true, [this] { ButtonSendClick(); });
}

void TSendOrReadFrame::BuildSendPackets(TPackets &Packets)
{
    StartPackets(Packets);
}

void TSendOrReadFrame::ExecuteSend()
{
    Run([this] {
        const bool capture = Capturing();
        const bool success = ShowProgrammedMessage || ShowsSuccessText;
        if (!capture)
            ReadLastError(); // empties the device's last-error register before the run
        TPackets packets;
        BuildSendPackets(packets);
        const int n = int(packets.size());
        SendEach(packets, OnProgress, [&](int I, bool Last) {
            if (!CheckAfterPackets) {
                if (!Last)
                    ClearSentView();
                return;
            }
            // Four packets or more are checked after the first only; a run that reports success checks
            // after the last too and reads the register, which keeps an error of the packets between.
            if (capture || !(n < 4 || I == 0 || (success && Last)))
                return;
            if (CheckLastCommandStatus() != TStatus::Correct)
                return;
            if (success && n >= 4) {
                if (!Last)
                    return;
                const QByteArray code =
                    LastErrorCodeText(ReadLastError(), CommunicationObject->GetProtocolVersion());
                if (code.trimmed() != "0")
                    throw Exception(DeviceReportedErrorMessage(code));
            }
            if (ShowProgrammedMessage)
                console::ShowPlainMessage(console::TranslateText(rstrDataProgrammed));
        });
    });
}

void TSendOrReadFrame::ExecuteRead()
{
    Execute();
}

void TSendOrReadFrame::ButtonReadClick()
{
    ExecuteRead();
}

void TSendOrReadFrame::ButtonSendClick()
{
    ExecuteSend();
}
