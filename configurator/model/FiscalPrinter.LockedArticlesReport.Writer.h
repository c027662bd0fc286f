#pragma once

#include "FiscalPrinter.DataReader.h"

// Makes the printer print its report of locked articles ("4#b", then "2#b").
class TFiscalPrinterLockedArticlesReportWriter : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterLockedArticlesReportWriter(TCommunication *ACommunication);

    TPackets GetRequests() override;
    // True when both commands were accepted; every failure raises and stops before the next command.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;
};
