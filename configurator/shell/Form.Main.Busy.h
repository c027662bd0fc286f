#pragma once

// The busy guard of device operations. A device operation (a refresh, a detection, a transfer) runs on the
// main thread and lets the window process its events while it reports progress, so the user can interrupt
// it. Inside that event processing no other handler may start a second operation: the guard refuses it.
// Code that the running operation calls directly (its own steps, nested link takes, nested operations)
// passes, because it runs at the same event-dispatch depth as the operation itself.

#include <QString>
#include <functional>

extern QString rstrOperationInProgress;

class TBusyGuard {
public:
    // How a refused start is told: a click is told to the user, an automatic trigger (a timer, a page
    // change) is refused silently.
    enum TTrigger { UserAction, Automatic };

    explicit TBusyGuard(TTrigger Trigger = UserAction);
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard &) = delete;
    TBusyGuard &operator=(const TBusyGuard &) = delete;

    // True when the operation may run; a refused operation must return at once.
    bool Acquired() const { return FAcquired; }
    explicit operator bool() const { return FAcquired; }

    // An operation runs now.
    static bool Busy();

    // Processes the pending events once, as a nested dispatch: what runs in there counts as started by
    // another handler. Progress displays call this instead of processing events themselves.
    static void ProcessEvents();

    // Marks one event delivery; the application object puts one around every event it delivers.
    class TDispatchScope {
    public:
        TDispatchScope();
        ~TDispatchScope();
        TDispatchScope(const TDispatchScope &) = delete;
        TDispatchScope &operator=(const TDispatchScope &) = delete;
    };

    // A run that can be stopped between its steps says how while it runs; Esc in the main window (a key
    // that comes in while the run processes its events) then stops it. Scopes nest; the innermost is asked.
    class TStopScope {
    public:
        explicit TStopScope(std::function<void()> Stop);
        ~TStopScope();
        TStopScope(const TStopScope &) = delete;
        TStopScope &operator=(const TStopScope &) = delete;
    };
    // Asks the innermost stoppable run to stop; false when none runs.
    static bool StopRun();

    // Tells the user that a clicked operation was refused; the main window installs it. Without one the
    // refusal is silent.
    static void SetOnRefused(std::function<void()> Handler);

private:
    bool FAcquired = false;
};
