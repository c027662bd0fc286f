#pragma once

#include "Communication.h"
#include "FiscalPrinter.DataReader.h"

// The start every request of this folder runs after its TRequestScope (FiscalPrinter.DataReader.h).
// Internal linkage, so no other folder's helper of the same name can clash with it.
namespace {

// Drops a pending device error, then sets error-handling mode 1; raises ESetErrorModeFailed when the device
// does not take it (a device error it reports instead passes on as that error).
inline void SetErrorModeOne(TFiscalPrinterDataReader &Request)
{
    Request.ClearLastNativeError();
    if (!Request.Send(GetCommandSetErrorMode(1)) || !Request.Check(false))
        throw ESetErrorModeFailed(rstrSetErrorModeFailed);
}

} // namespace
