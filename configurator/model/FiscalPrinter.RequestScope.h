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

// One status round of a wait for the device: ENQ, or DLE when ENQ goes unanswered (a lost or wrong DLE answer
// counts as none). Returns whether the device answered either. An ENQ answer sets Fiscal and LastCommandOK; a
// failed last command whose error cannot be read raises ELastCommandError.
inline bool ReadWaitStatus(TFiscalPrinterDataReader &Request, bool &Fiscal, bool &LastCommandOK)
{
    bool lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
    if (Request.ReadENQStatus(Fiscal, lastCommandOK, receiptOpen, lastReceiptOK)) {
        LastCommandOK = lastCommandOK;
        if (!lastCommandOK && !Request.ReadLastNativeError(false))
            throw ELastCommandError(rstrLastCommandError);
        return true;
    }
    try {
        bool online = false, paperOut = false, error = false;
        Request.ReadDLEStatus(online, paperOut, error);
        return true;
    } catch (const ECanNotReadFromDevice &) {
    } catch (const ENoDLEAnswer &) {
    }
    return false;
}

} // namespace
