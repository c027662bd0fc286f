#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.TaxRates.h"

#include <QDate>

class TWarningDialog;

// Programs the seven rates of the borrowed rates object ("7;1$p" A/.../G/ and today's date). When the device
// demands a daily report first (error 8) the writer sends it and the rates again, once; a second 8 is raised.
// Error 1020 (the same rates are programmed already) counts as success, with its text shown as a warning.
class TFiscalPrinterTaxRatesWriter : public TFiscalPrinterDataReader {
public:
    // The warning dialog may be none; the warning is then not shown.
    TFiscalPrinterTaxRatesWriter(TCommunication *ACommunication, const TTaxRates *ATaxRates,
                                 TWarningDialog *AWarningDialog = nullptr);

    const TTaxRates *TaxRates() const { return FTaxRates; }
    bool PerformDailyReport() const { return FPerformDailyReport; }
    void SetPerformDailyReport(bool Value) { FPerformDailyReport = Value; }
    // With PerformDailyReport the daily report (GetDailyReportPacket) first, then the rates with the same
    // date (DailyReportDate).
    TPackets GetRequests() override;
    // The progress callback is not used.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    const TTaxRates *FTaxRates;
    TWarningDialog *FWarningDialog;
    bool FPerformDailyReport = false;
};
