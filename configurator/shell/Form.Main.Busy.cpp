/*
 * Decides who may run by comparing two numbers, the present event-dispatch depth and the depth at
 * which the owner started; the globals have no lock, so one thread must do all of it.
 */
#include "Form.Main.Busy.h"

#include <QCoreApplication>
#include <QList>

QString rstrOperationInProgress =
    QStringLiteral("Trwa inna operacja na urządzeniu. Zaczekaj na jej zakończenie.");

namespace {
int GDispatchDepth = 0;
int GOwnerDepth = -1;
int GOwnerCount = 0;
std::function<void()> GOnRefused;
QList<std::function<void()>> GStops;
} // namespace

TBusyGuard::TBusyGuard(TTrigger Trigger)
{
    if (GOwnerCount == 0) {
        GOwnerDepth = GDispatchDepth;
        GOwnerCount = 1;
        FAcquired = true;
    } else if (GDispatchDepth == GOwnerDepth) {
        // An owner at depth 1 nests freely at depth 1; a click out of ProcessEvents arrives at
        // depth 3 or more and is refused.
        ++GOwnerCount;
        FAcquired = true;
    } else if (Trigger == UserAction && GOnRefused) {
        GOnRefused();
    }
}

TBusyGuard::~TBusyGuard()
{
    // A refused guard was not counted, so it must not subtract.
    if (FAcquired && --GOwnerCount == 0)
        GOwnerDepth = -1;
}

bool TBusyGuard::Busy()
{
    return GOwnerCount > 0;
}

void TBusyGuard::ProcessEvents()
{
    TDispatchScope scope;
    QCoreApplication::processEvents();
}

TBusyGuard::TDispatchScope::TDispatchScope()
{
    ++GDispatchDepth;
}

TBusyGuard::TDispatchScope::~TDispatchScope()
{
    --GDispatchDepth;
}

void TBusyGuard::SetOnRefused(std::function<void()> Handler)
{
    GOnRefused = std::move(Handler);
}

TBusyGuard::TStopScope::TStopScope(std::function<void()> Stop)
{
    GStops.append(std::move(Stop));
}

TBusyGuard::TStopScope::~TStopScope()
{
    // Drops the newest entry, so scopes must end in reverse order.
    GStops.removeLast();
}

bool TBusyGuard::StopRun()
{
    if (GStops.isEmpty())
        return false;
    // A copy: the stop may end the scope that holds it.
    const std::function<void()> stop = GStops.last();
    if (stop)
        stop();
    return true;
}
