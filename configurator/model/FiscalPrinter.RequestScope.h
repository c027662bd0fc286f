#pragma once

#include "Communication.h"
#include "FiscalPrinter.DataReader.h"

// What every reader and writer of device data does around its exchange: the hourglass cursor, the link's
// buffers cleared and its time-out replaced, both given back when the scope ends (also by an exception).
class TRequestScope {
public:
    TRequestScope(TCommunication *Communication, int Timeout) : FCommunication(Communication)
    {
        ReplaceCursor(Qt::WaitCursor);
        try {
            FCommunication->Clear();
        } catch (...) {
            RestoreCursor();
            throw;
        }
        FCommunication->ReplaceTimeout(Timeout);
    }
    ~TRequestScope()
    {
        FCommunication->RestoreTimeout();
        RestoreCursor();
    }
    TRequestScope(const TRequestScope &) = delete;
    TRequestScope &operator=(const TRequestScope &) = delete;

private:
    TCommunication *FCommunication;
};

// Drops a pending device error and sets the device's error-handling mode to 1; raises ESetErrorModeFailed
// when the device does not take it.
inline void SetErrorModeOne(TFiscalPrinterDataReader &Request)
{
    Request.ClearLastNativeError();
    if (!Request.Send(GetCommandSetErrorMode(1)) || !Request.Check(false))
        throw ESetErrorModeFailed(rstrSetErrorModeFailed);
}
