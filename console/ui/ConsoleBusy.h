#pragma once

// The busy guard of the console's device operations. A whole operation (a frame's run, a playback, a
// detection) holds it; the link's waits let events through in a nested dispatch, and whatever starts in there
// (a timer that sends, a second click) is refused: a click is told in a box of its own, an automatic trigger
// is refused silently. Code the running operation calls directly (embedded frames, the link's own calls)
// runs at the operation's dispatch depth and passes.

#include <QString>
#include <functional>

class QObject;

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
    // Counts the runs: one more each time an operation takes the free guard.
    static quint64 RunNumber();
    // Called each time an operation takes the free guard (a run starts), before it goes on; the link clears
    // its Esc flag there. The handler is dropped when Owner is destroyed.
    static void AddRunStartHandler(QObject *Owner, std::function<void()> Handler);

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

// A modal window that runs operations (the operations window, the options): while a run that started after
// the window was shown holds the guard, Esc does not close the window (Qt's dialogs reject on Esc): Esc is
// the run's abort, which the link takes. A window shown by a run itself (a question during it) still closes
// on Esc. The window calls Shown from its showEvent and asks RefusesReject in its reject.
class TRunWindow {
public:
    void Shown();
    bool RefusesReject() const;

private:
    quint64 FShownInRun = 0;
};

} // namespace console
