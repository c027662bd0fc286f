#pragma once

// The busy guard of the console's device operations. A whole operation (a frame's run, a playback, a
// detection) holds it; the link's waits let events through in a nested dispatch, and whatever starts in there
// (a timer that sends, a second click) is refused: a click is told in a box of its own, an automatic trigger
// is refused silently. Code the running operation calls directly (embedded frames, the link's own calls)
// runs at the operation's dispatch depth and passes.

#include <QString>
#include <functional>

namespace console {

extern QString rstrOperationInProgress;

class TBusyGuard {
public:
    enum TTrigger { UserAction, Automatic };

    explicit TBusyGuard(TTrigger Trigger = UserAction);
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

    bool Acquired() const { return FAcquired; }
    explicit operator bool() const { return FAcquired; }

    static bool Busy();

    // One nested event delivery: the link's local event loops run inside one.
    class TDispatchScope {
    public:
        TDispatchScope();
        ~TDispatchScope();
        TDispatchScope(const TDispatchScope &) = delete;
        TDispatchScope &operator=(const TDispatchScope &) = delete;
    };

    // Between two exchanges of a running operation the guard steps aside for a window the operation opens
    // itself (the error dialog's "Sterowanie"): operations started there run as if nothing were held; the
    // held operation is back when the scope ends.
    class TStepAside {
    public:
        TStepAside();
        ~TStepAside();
        TStepAside(const TStepAside &) = delete;
        TStepAside &operator=(const TStepAside &) = delete;

    private:
        int FSavedDepth, FSavedCount;
    };

    // How a refused click is told; by default a box with rstrOperationInProgress. nullptr: silently.
    static void SetOnRefused(std::function<void()> Handler);
    static void RestoreDefaultOnRefused();

private:
    bool FAcquired = false;
};

} // namespace console
