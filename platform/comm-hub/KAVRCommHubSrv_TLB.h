#pragma once

// The port hub: a server outside the program that shares the device's ports among programs. It offers
// numbered, named channels; a program connected to a channel writes text to it and reads bytes from it.

#include "Common.Exception.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

// A call of the hub's server failed.
HALVOR_DECLARE_EXCEPTION(EOleError, Exception);
// The server's object is not there (not running, not installed).
HALVOR_DECLARE_EXCEPTION(EOleSysError, EOleError);

inline constexpr char KAVRCommHubProgID[] = "KAVRCommHubSrv.KAVRCommHub";
inline const QUuid IID_IKAVRCommHub{QStringLiteral("{3B88BC4E-324D-4E14-BCE2-5445583E4E98}")};
inline const QUuid IID_IKAVRCommLink{QStringLiteral("{A6FB3545-C0AE-4B79-A4BB-BA028392EBCF}")};

class IKAVRCommChannel;

// One connection to a channel.
class IKAVRCommLink {
public:
    virtual ~IKAVRCommLink() = default;
    // Hands all bytes to the channel, unchanged, in one call.
    virtual void WriteString(const QByteArray &Text) = 0;
    // Never blocks: false when no byte is waiting.
    virtual bool ReadByte(quint8 &B) = 0;
    // Drops what the channel received and was not read yet.
    virtual void Reset() = 0;
    // Called (on the thread that made the link) whenever bytes arrive, so a reader waits instead of polling.
    virtual void SetDataArrived(std::function<void()> Handler) = 0;
    // The client name the link was made with, and the channel it is on.
    virtual QString LinkName() = 0;
    virtual std::shared_ptr<IKAVRCommChannel> Channel() = 0;
    // The string form: 16-bit text whose characters U+0000 to U+00FF stand for one byte each. ReadStr waits
    // up to Timeout ms for something to arrive (-1: not at all) and returns all that is waiting; Success
    // is false when nothing came.
    virtual void WriteStr(const QString &Text) = 0;
    virtual QString ReadStr(int Timeout, bool &Success) = 0;
};

// A numbered, named channel of the hub, with the links connected to it as master and as slave.
class IKAVRCommChannel {
public:
    virtual ~IKAVRCommChannel() = default;
    virtual int ChannelID() = 0;
    virtual QString ChannelName() = 0;
    // The link connected as master (or as slave); null when there is none.
    virtual std::shared_ptr<IKAVRCommLink> MasterLink() = 0;
    virtual std::shared_ptr<IKAVRCommLink> SlaveLink() = 0;
};

class IKAVRCommHub {
public:
    virtual ~IKAVRCommHub() = default;
    // Returns at once with a usable link, or raises.
    virtual std::shared_ptr<IKAVRCommLink> Connect(int ChannelNumber, const QString &ChannelName, bool Master,
                                                   const QString &ClientName) = 0;
    virtual void Disconnect(const std::shared_ptr<IKAVRCommLink> &Link) = 0;
    virtual int ChannelCount() = 0;
    // The channel at Index, from 0; raises EOleError outside 0 to ChannelCount() - 1.
    virtual std::shared_ptr<IKAVRCommChannel> ChannelAt(int Index) = 0;
};

using TCommHubFactory = std::function<std::shared_ptr<IKAVRCommHub>()>;

// The running server object of ProgID; raises EOleSysError when none runs.
std::shared_ptr<IKAVRCommHub> GetActiveCommHub(const QString &ProgID);
// A new server object of ProgID: the installed server's, or the null hub while none is installed. Raises
// EOleSysError for a ProgID nobody serves.
std::shared_ptr<IKAVRCommHub> CreateCommHub(const QString &ProgID);
// The running object, else a new one: the order in which the console reaches the hub.
std::shared_ptr<IKAVRCommHub> ObtainCommHub(const QString &ProgID = QLatin1String(KAVRCommHubProgID));

// Installs the server of ProgID (an empty factory removes it), and the object that counts as running.
void RegisterCommHub(const QString &ProgID, TCommHubFactory Factory);
void SetRunningCommHub(const QString &ProgID, std::shared_ptr<IKAVRCommHub> Hub);

// The hub of a machine without the server: Connect raises EOleError.
class TNullCommHub : public IKAVRCommHub {
public:
    std::shared_ptr<IKAVRCommLink> Connect(int ChannelNumber, const QString &ChannelName, bool Master,
                                           const QString &ClientName) override;
    void Disconnect(const std::shared_ptr<IKAVRCommLink> &Link) override;
    int ChannelCount() override { return 0; }
    std::shared_ptr<IKAVRCommChannel> ChannelAt(int Index) override;
};
