#pragma once

#include "Communication.h"
#include "FiscalPrinter.DataReader.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <algorithm>

// The steps the requests of this folder share after their TRequestScope (FiscalPrinter.DataReader.h): the
// error-mode start and the status round of the waits that poll the device themselves.
namespace requeststeps {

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
// failed last command whose error cannot be read raises ELastCommandError. A lost link cannot come back
// within the wait, so it raises ECanNotReadFromDevice with LostMessage at once.
inline bool ReadWaitStatus(TFiscalPrinterDataReader &Request, bool &Fiscal, bool &LastCommandOK,
                           const QString &LostMessage)
{
    if (Request.LinkLost())
        throw ECanNotReadFromDevice(LostMessage);
    try {
        bool lastCommandOK = false, receiptOpen = false, lastReceiptOK = false;
        if (Request.ReadENQStatus(Fiscal, lastCommandOK, receiptOpen, lastReceiptOK)) {
            LastCommandOK = lastCommandOK;
            if (!lastCommandOK && !Request.ReadLastNativeError(false))
                throw ELastCommandError(rstrLastCommandError);
            return true;
        }
        if (!Request.LinkLost()) {
            try {
                bool online = false, paperOut = false, error = false;
                Request.ReadDLEStatus(online, paperOut, error);
                return true;
            } catch (const ENoDLEAnswer &) {
            } catch (const ECanNotReadFromDevice &) {
            }
        }
    } catch (const ELinkLost &) {
        throw ECanNotReadFromDevice(LostMessage);
    } catch (const ECanNotReadFromDevice &) {
        // The last error's answer that did not come.
        if (Request.LinkLost())
            throw ECanNotReadFromDevice(LostMessage);
        throw;
    }
    if (Request.LinkLost())
        throw ECanNotReadFromDevice(LostMessage);
    return false;
}

// Sleeps out what is left of a status round begun when Round started, so that a round lasts at least
// Length ms (at least 1 ms): a device that answers at once is not polled, and logged, without a pause.
inline void FinishStatusRound(const QElapsedTimer &Round, int Length)
{
    const qint64 left = std::max<qint64>(1, Length - Round.elapsed());
    QThread::msleep(static_cast<unsigned long>(left));
}

} // namespace requeststeps
