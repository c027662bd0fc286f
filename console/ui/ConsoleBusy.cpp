#include "ConsoleBusy.h"

#include "MessageBoxes.h"

namespace console {

QString rstrOperationInProgress = QStringLiteral("Trwa inna operacja z urządzeniem.");

namespace {

struct TBusyState {
    int DispatchDepth = 0;
    int OwnerDepth = -1; // dispatch depth of the operation that holds the guard
    int Holders = 0;     // the operation and the nested guards it took
    std::function<void()> OnRefused;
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
    static TBusyState state{0, -1, 0, ShowRefusal};
    return state;
}

} // namespace

TBusyGuard::TBusyGuard(TTrigger Trigger)
{
    TBusyState &s = State();
    if (s.Holders == 0)
        s.OwnerDepth = s.DispatchDepth;
    FAcquired = s.OwnerDepth == s.DispatchDepth;
    if (FAcquired)
        ++s.Holders;
    else if (Trigger == UserAction && s.OnRefused)
        s.OnRefused();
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

} // namespace console
