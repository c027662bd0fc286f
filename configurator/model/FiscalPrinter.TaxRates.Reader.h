#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.TaxRates.h"

extern QString rstrCanNotReadTaxRatesFromDevice;
extern QString rstrTaxRatesObjectNotAssigned;

// Raised by callers when Execute returns false.
HALVOR_DECLARE_EXCEPTION(ECanNotReadTaxRatesFromDevice, Exception);
// A reader or writer without its rates object.
HALVOR_DECLARE_EXCEPTION(ETaxRatesObjectNotAssigned, Exception);

// Reads the seven rates from the device's status answer of kind 23 ("23#s") into the borrowed rates object.
class TFiscalPrinterTaxRatesReader : public TFiscalPrinterDataReader {
public:
    TFiscalPrinterTaxRatesReader(TCommunication *ACommunication, TTaxRates *ATaxRates);

    TTaxRates *TaxRates() const { return FTaxRates; }

    TPackets GetRequests() override;
    // After "#X": nine integers (eight ended by ";", one by "/"), then the rates of A to G, each ended by
    // "/". Rates read before a bad field stay set, the others stay undefined.
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    TTaxRates *FTaxRates;
};
