#pragma once

// The console test: a small text terminal on the device's console port (99 "CON") driven by tunnelling.
// Text typed here is written to the console port, data arriving on the console and scanner ports (99 and
// 98 "SBCR") are fetched and shown, and the device's notifications tell when data wait or when the console
// mode opens or closes. In on-line mode a timer polls the notifications while the console's page is shown.

#include "FrameDescription.h"

#include <QByteArray>
#include <QString>

class QEventLoop;
class QTimer;

namespace console {

extern QString rstrOnlineSwitchedOff;

// The packets of the console test.
QByteArray ConsoleTunnelRequest(int Function, int Port, int Count);
// "3;99;2^x" count "/" the bytes as upper-case hexadecimal digits, CR; the bytes are not converted.
QByteArray ConsoleWritePacket(const QByteArray &Bytes);
inline const QByteArray ConsoleOpenPacket = QByteArrayLiteral("3;99;2^x1/01\r");
inline const QByteArray ConsoleClosePacket = QByteArrayLiteral("3;99;2^x1/02\r");
inline const QByteArray ConsoleNotificationsPacket = QByteArrayLiteral("1^e1966080/0/\r");
inline const QByteArray ConsolePollPacket = QByteArrayLiteral("9^e//");
// The bits 17 to 20 of a notification answer's mask ("^e" mask "/"), ascending; a mask that is no number
// sets none.
QList<int> ConsoleNotificationBits(const QByteArray &Answer);
// The text cut into pieces of Width characters, the last one shorter.
QByteArrayList ConsolePieces(const QByteArray &Text, int Width);

extern const FrameSpec TConsoleFrameSpec;

class TConsoleFrame : public TBasicFrame, public TSpecFrameCore {
    Q_OBJECT
public:
    explicit TConsoleFrame(QWidget *Parent = nullptr);

    QPushButton *ButtonRead, *ButtonSend, *ButtonCancel;
    QTimer *ConsoleTimer;

    void OpenConsoleClick();
    void CloseConsoleClick();
    void ButtonReadClick();
    void ButtonSendClick();
    void ButtonCancelClick();
    void ConsoleTextChange();
    void ActiveClick();
    void OnConsoleTimer();

    // The tunnel exchange of functions 1 and 2 on queue 1 of Port; the answer's text.
    QByteArray TunnelCommand(int Function, int Port, int Count);
    void PollNotifications();
    int ConsoleWidth() const;
    void WriteToConsole(const QByteArray &Text);

protected:
    void ButtonClicked(const QString &Name) override;
    void AfterReact(const QString &Changed) override;

private:
    int PortIndex() const;
    void OpenAction();
    void CloseAction();
    // A poll that fails without a port or on any error; the failure ends the on-line mode silently.
    bool GuardedPoll();
    void SetOnlineButtons(bool Enabled);
    void SetActiveBox(bool Checked);
    // The rest of a click on "Działanie online" after its guarded poll.
    void ApplyActive();
    // Whether the operations window shows this frame's page.
    bool PageShown() const;
    bool FCancel = false;
    QEventLoop *FWait = nullptr;
};

} // namespace console
