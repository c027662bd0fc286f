#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QDateTime>

// Sets the device's clock with "$c". A device that first wants the day closed (error 8) gets the daily report
// with the computer's date and then the clock again, once; a second error 8 is raised.
class TFiscalPrinterDateTimeWriter : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterDateTimeWriter(TCommunication *ACommunication);

    const QDateTime &DateTime() const { return FDateTime; }
    void SetDateTime(const QDateTime &Value) { FDateTime = Value; }

    // Send the daily report before the clock; false at the start of every Execute.
    bool PerformDailyReport = false;

    // "1;YY;MM;DD#r" with the computer's date when PerformDailyReport is set, then "YY;MM;DD;HH;NN;SS$c".
    TPackets GetRequests() override;
    // True when the clock was set; every failure raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    QDateTime FDateTime;
};
