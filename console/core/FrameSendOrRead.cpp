/*
 * Adds a send run beside the inherited read run, each started by its own button. The send run
 * empties the last-error register, sends the packets and checks some or all of them, depending on
 * how many there are and whether success is to be reported.
 */
#include "FrameSendOrRead.h"

#include "ConsoleBusy.h"
#include "DQX210.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QPushButton>

TSendOrReadFrame::TSendOrReadFrame(QWidget *Parent) : TSendAndReadFrame(Parent)
{
    ButtonSend = AddRunButton(QStringLiteral("Wyślij"), true, [this] { ButtonSendClick(); });
    ButtonSend->setObjectName(QStringLiteral("ButtonSend"));
}

void TSendOrReadFrame::BuildSendPackets(TPackets &Packets)
{
    RequireLink();
    Packets.clear();
}

void TSendOrReadFrame::ExecuteSend()
{
    console::TBusyGuard guard;
    if (!guard)
        return;
    RunExchange([this] {
        TQX210 &link = *CommunicationObject;
        const bool capture = Capturing();
        const bool success = ShowProgrammedMessage || ShowsSuccessText;
        if (!capture)
            ReadLastError(); // empties the device's last-error register before the run
        TPackets packets;
        BuildSendPackets(packets);
        const int n = int(packets.size());
        for (int i = 0; i < n; ++i) {
            if (OnProgress)
                OnProgress(0, n - 1, i);
            link.Send(packets[i], ProtocolFlags, 0, SecretRanges(packets[i]));
            // Without checks the sent view is cleared between packets but not after the last,
            // which stays visible.
            if (!CheckAfterPackets) {
                if (i < n - 1)
                    ClearSentView();
                continue;
            }
            if (capture)
                continue;
            // Three packets are checked after each one; of five, the first is checked, and the
            // fifth only when success is reported.
            const bool last = i == n - 1;
            // Four packets or more are checked after the first only; a run that reports success checks
            // after the last too and reads the register, which keeps an error of the packets between.
            if (!(n < 4 || i == 0 || (success && last)))
                continue;
            // An incorrect status skips the success message but does not leave the loop, so the
            // remaining packets still go out.
            if (CheckLastCommandStatus() != TStatus::Correct)
                continue;
            // The register was emptied before the run, so a code other than 0 comes from this run
            // and is raised instead of the success message.
            if (success && n >= 4) {
                if (!last)
                    continue;
                const QByteArray code = LastErrorCodeText(ReadLastError(), link.GetProtocolVersion());
                if (code.trimmed() != "0")
                    throw Exception(DeviceReportedErrorMessage(code));
            }
            if (ShowProgrammedMessage)
                console::ShowPlainMessage(console::TranslateText(rstrDataProgrammed));
        }
        if (OnProgress)
            OnProgress(0, n - 1, 0);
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
