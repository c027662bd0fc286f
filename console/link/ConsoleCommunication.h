#pragma once

// The console's second link object: the link library's TCommunication with the console's way of reading a
// link configuration string (a serial port unless the port name is the TCP or the hub caption) and a third
// kind of link, a channel of the port hub.

#include "Communication.h"
#include "KAVRCommHubSrv_TLB.h"

#include <QString>
#include <memory>

namespace console {

extern QString rstrConnectionTCPIP;
extern QString rstrConnectionRS232;
extern QString rstrConnectionKAVRCommHub;
extern QString rstrKAVRCommHubIsConnected;
extern QString rstrKAVRCommHubIsDisconnected;

// The string a new console link starts with.
extern const QString ConsoleInitialConfigString;

enum TConsoleConnectionType { cctTCPIP = 0, cctRS232 = 1, cctKAVRCommHub = 2 };

// By PortName compared exactly with the translated captions "TCP/IP" and "KAVRCommHub"; anything else,
// a missing or empty name too, is a serial port.
TConsoleConnectionType GetConnectionType(const QString &ConfigString);

// The hub keys with their defaults.
int ExtractedHubChannelID(const QString &ConfigString);
QString ExtractedHubChannelName(const QString &ConfigString);
QString ExtractedHubLinkName(const QString &ConfigString);
bool ExtractedConnectToHubAsMaster(const QString &ConfigString);
int ExtractedKAVRCommHubTimeout(const QString &ConfigString);

// Where the hub comes from; by default the running server's object, else a new one.
void SetConsoleCommHubSource(std::function<std::shared_ptr<IKAVRCommHub>()> Source);

TLinkPolicy ConsoleLinkPolicy();
// A closed link with the console's policy and initial string; Receiver gets CommunicationDataEventType.
std::unique_ptr<TCommunication> CreateConsoleCommunication(QObject *Receiver = nullptr);

// The I/O thread of a hub link. The link is asked for (Connect) before the thread starts, so a hub that
// refuses raises in the caller; the thread reads on each data notification of the link, never by polling.
// Its destruction gives the channel's link back to the hub with Disconnect.
class TKAVRCommHubCommunicationThread : public TCommunicationThread {
public:
    TKAVRCommHubCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer,
                                    std::shared_ptr<IKAVRCommHub> AHub, std::shared_ptr<IKAVRCommLink> ALink,
                                    int AChannelID, bool AMaster);
    ~TKAVRCommHubCommunicationThread() override;

protected:
    bool OpenInThread(QString &Error) override;
    void CloseInThread() override;
    void Write(const QByteArray &Buffer) override;
    bool Read(QByteArray &Buffer) override;

private:
    std::shared_ptr<IKAVRCommHub> FHub;
    std::shared_ptr<IKAVRCommLink> FLink;
    int FChannelID;
    bool FMaster;
};

} // namespace console
