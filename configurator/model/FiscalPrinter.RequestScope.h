#pragma once

#include "Communication.h"
#include "FiscalPrinter.DataReader.h"

// Pieces every request of this folder runs around its exchange. Internal linkage, so no other folder's helper
// of the same name can clash with them.
namespace {

// The hourglass cursor (optional) and the request's link time-out for one Execute; both are put back however
// the request ends.
class TRequestScope {
public:
    TRequestScope(TCommunication *Link, int Timeout, bool Cursor = true) : FLink(Link), FCursor(Cursor)
    {
        if (FCursor)
            ReplaceCursor(Qt::WaitCursor);
        try {
            FLink->Clear();
            FLink->ReplaceTimeout(Timeout);
        } catch (...) {
            if (FCursor)
                RestoreCursor();
            throw;
        }
    }
    ~TRequestScope()
    {
        FLink->RestoreTimeout();
        if (FCursor)
            RestoreCursor();
    }
    TRequestScope(const TRequestScope &) = delete;
    TRequestScope &operator=(const TRequestScope &) = delete;

private:
    TCommunication *FLink;
    bool FCursor;
};

// Drops a pending device error, then sets error-handling mode 1; raises ESetErrorModeFailed when the device
// does not take it (a device error it reports instead passes on as that error).
inline void SetErrorModeOne(TFiscalPrinterDataReader &Request)
{
    Request.ClearLastNativeError();
    if (!Request.Send(GetCommandSetErrorMode(1)) || !Request.Check(false))
        throw ESetErrorModeFailed(rstrSetErrorModeFailed);
}

} // namespace
