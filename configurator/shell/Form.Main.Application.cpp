/*
 * Each event goes through notify, which first deepens the busy guard's dispatch level and then
 * delivers inside a catch-all, so an escaping exception reaches the one process-wide handler and
 * the event counts as not handled.
 */
#include "Form.Main.Application.h"

#include "Form.Main.Busy.h"

#include <QDebug>

namespace {
TApplicationExceptionHandler GHandler;
}

void SetApplicationExceptionHandler(TApplicationExceptionHandler Handler)
{
    GHandler = std::move(Handler);
}

bool DeliverGuarded(const std::function<bool()> &Deliver)
{
    try {
        return Deliver();
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        if (!GHandler) {
            qWarning("Halvor2: an exception left an event handler and no handler is installed");
            return false;
        }
        try {
            GHandler(e);
        } catch (...) {
            // The handler itself failed (no window to show it in); the program stays up.
            qWarning("Halvor2: the exception handler failed");
        }
        return false;
    }
}

THalvorApplication::THalvorApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool THalvorApplication::notify(QObject *receiver, QEvent *event)
{
    // Opened before the guarded delivery, so the exception handler also still runs at the deeper
    // level.
    TBusyGuard::TDispatchScope scope;
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
