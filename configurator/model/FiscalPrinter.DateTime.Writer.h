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

    // The daily report (GetDailyReportPacket) when PerformDailyReport is set, then "YY;MM;DD;HH;NN;SS$c".
    TPackets GetRequests() override;
    // True when the clock was set; every failure raises. Only an error 8 the device reports for this write's
    // own packets leads to the daily report. The link's time-out is Timeout() (10 s).
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    QDateTime FDateTime;
};
