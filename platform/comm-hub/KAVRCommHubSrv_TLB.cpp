/*
 * Finds a hub by ProgID in two process-wide tables, one of factories and one of running objects,
 * both keyed by the lower-cased name. Registration fills them and the lookups read them; neither
 * table is locked, so callers must not change and read them from different threads at once.
 */
#include "KAVRCommHubSrv_TLB.h"

#include <QHash>

namespace {

QHash<QString, TCommHubFactory> &Factories()
{
    // Built on first use, so registering from another file's static initialiser works.
    static QHash<QString, TCommHubFactory> factories;
    return factories;
}

QHash<QString, std::shared_ptr<IKAVRCommHub>> &Running()
{
    static QHash<QString, std::shared_ptr<IKAVRCommHub>> running;
    return running;
}

QString Key(const QString &ProgID)
{
    return ProgID.toLower(); // ProgIDs are matched without regard to case
}

} // namespace

std::shared_ptr<IKAVRCommHub> GetActiveCommHub(const QString &ProgID)
{
    const std::shared_ptr<IKAVRCommHub> hub = Running().value(Key(ProgID));
    if (!hub)
        throw EOleSysError(QStringLiteral("Operation unavailable: no running object of ") + ProgID);
    return hub;
}

std::shared_ptr<IKAVRCommHub> CreateCommHub(const QString &ProgID)
{
    const TCommHubFactory factory = Factories().value(Key(ProgID));
    if (factory)
        return factory();
    // Reached only without a factory, so a registered server takes precedence over the null hub.
    if (Key(ProgID) == Key(QLatin1String(KAVRCommHubProgID)))
        return std::make_shared<TNullCommHub>();
    throw EOleSysError(QStringLiteral("Invalid class string: ") + ProgID);
}

std::shared_ptr<IKAVRCommHub> ObtainCommHub(const QString &ProgID)
{
    // Only the lookup is guarded; an error from CreateCommHub reaches the caller. The new hub is
    // not entered as running, so the next call creates another.
    try {
        return GetActiveCommHub(ProgID);
    } catch (const EOleSysError &) {
        return CreateCommHub(ProgID);
    }
}

void RegisterCommHub(const QString &ProgID, TCommHubFactory Factory)
{
    if (Factory)
        Factories().insert(Key(ProgID), std::move(Factory));
    else
        Factories().remove(Key(ProgID));
}

void SetRunningCommHub(const QString &ProgID, std::shared_ptr<IKAVRCommHub> Hub)
{
    // The table shares ownership, keeping the hub alive until it is replaced or removed.
    if (Hub)
        Running().insert(Key(ProgID), std::move(Hub));
    else
        Running().remove(Key(ProgID));
}

std::shared_ptr<IKAVRCommLink> TNullCommHub::Connect(int ChannelNumber, const QString &ChannelName, bool,
                                                     const QString &)
{
    throw EOleError(QStringLiteral("No port hub is installed: channel %1 \"%2\" is not available")
                        .arg(ChannelNumber)
                        .arg(ChannelName));
}

void TNullCommHub::Disconnect(const std::shared_ptr<IKAVRCommLink> &) {}

std::shared_ptr<IKAVRCommChannel> TNullCommHub::ChannelAt(int Index)
{
    // Every index is out of range here, as ChannelCount is 0.
    throw EOleError(QStringLiteral("No port hub is installed: there is no channel at index %1").arg(Index));
}
