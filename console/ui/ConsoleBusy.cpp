/*
 * Decides whether a device operation may start while another is running. One process-wide state
 * remembers how deeply event deliveries are nested and at which depth the current run took the
 * guard; a new guard passes only at that same depth. TDispatchScope changes the depth, TStepAside
 * hides the holder for a while, and TRunWindow uses the run counter to tell whose Esc it is.
 */
#include "ConsoleBusy.h"

#include "MessageBoxes.h"

#include <QPointer>

#include <vector>

namespace console {

QString rstrOperationInProgress = QStringLiteral("Trwa inna operacja z urządzeniem.");

namespace {

struct TBusyState {
    int DispatchDepth = 0;
    int OwnerDepth = -1; // dispatch depth of the operation that holds the guard
    int Holders = 0;     // the operation and the nested guards it took
    std::function<void()> OnRefused;
    quint64 Runs = 0;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> OnRunStart;
};

void ShowRefusal()
{
    TMessageRequest request;
    request.Kind = TMessageKind::Information;
    request.Text = rstrOperationInProgress;
    MessageBoxes().Show(request);
}

TBusyState &State()
{
    static TBusyState state{0, -1, 0, ShowRefusal, 0, {}};
    return state;
}

} // namespace

TBusyGuard::TBusyGuard(TTrigger Trigger)
{
    TBusyState &s = State();
    const bool starts = s.Holders == 0;
    if (starts)
        s.OwnerDepth = s.DispatchDepth;
    // A run taken at depth 0 admits further guards at depth 0; inside one dispatch scope the depth
    // is 1, so a new guard is refused.
    FAcquired = s.OwnerDepth == s.DispatchDepth;
    if (!FAcquired) {
        if (Trigger == UserAction && s.OnRefused)
            s.OnRefused();
        return;
    }
    ++s.Holders;
    if (starts) {
        ++s.Runs;
        // Entries whose owner is gone are dropped before the calls, as their handlers may refer to
        // it.
        std::erase_if(s.OnRunStart, [](const auto &Entry) { return Entry.first.isNull(); });
        for (const auto &entry : s.OnRunStart)
            entry.second();
    }
}

TBusyGuard::~TBusyGuard()
{
    TBusyState &s = State();
    if (FAcquired && --s.Holders == 0)
        s.OwnerDepth = -1;
}

bool TBusyGuard::Busy()
{
    return State().Holders > 0;
}

quint64 TBusyGuard::RunNumber()
{
    return State().Runs;
}

void TBusyGuard::AddRunStartHandler(QObject *Owner, std::function<void()> Handler)
{
    State().OnRunStart.emplace_back(Owner, std::move(Handler));
}

TBusyGuard::TDispatchScope::TDispatchScope()
{
    ++State().DispatchDepth;
}

TBusyGuard::TDispatchScope::~TDispatchScope()
{
    --State().DispatchDepth;
}

TBusyGuard::TStepAside::TStepAside() : FSavedDepth(State().OwnerDepth), FSavedCount(State().Holders)
{
    State().OwnerDepth = -1;
    State().Holders = 0;
}

TBusyGuard::TStepAside::~TStepAside()
{
    State().OwnerDepth = FSavedDepth;
    State().Holders = FSavedCount;
}

void TBusyGuard::SetOnRefused(std::function<void()> Handler)
{
    State().OnRefused = std::move(Handler);
}

void TBusyGuard::RestoreDefaultOnRefused()
{
    State().OnRefused = ShowRefusal;
}

void TRunWindow::Shown()
{
    // 0 means shown while idle; a running operation's number is at least 1, so the two never
    // match.
    FShownInRun = TBusyGuard::Busy() ? TBusyGuard::RunNumber() : 0;
}

bool TRunWindow::RefusesReject() const
{
    return TBusyGuard::Busy() && TBusyGuard::RunNumber() != FShownInRun;
}

} // namespace console
