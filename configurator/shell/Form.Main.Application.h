#pragma once

// The application object of Halvor2. No exception may pass through the framework's event loop: every event
// is delivered inside a guard that hands an escaping exception to the installed handler (the main window's
// OnApplicationException) instead.

#include <QApplication>
#include <exception>
#include <functional>

// Receives every exception that leaves an event handler.
using TApplicationExceptionHandler = std::function<void(const std::exception_ptr &E)>;

void SetApplicationExceptionHandler(TApplicationExceptionHandler Handler);

// Runs Deliver; an exception it raises goes to the installed handler and the result is false. The
// application object delivers every event through this; code that sends events itself may use it too.
bool DeliverGuarded(const std::function<bool()> &Deliver);

class THalvorApplication : public QApplication {
    Q_OBJECT
public:
    THalvorApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
