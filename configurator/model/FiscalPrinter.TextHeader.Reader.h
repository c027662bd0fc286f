#pragma once

#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.TextHeader.h"

#include <QByteArray>

class TCommunication;

// The callers (main page, creator's header steps) report with it a header read that did not succeed.
HALVOR_DECLARE_EXCEPTION(ECanNotReadHeaderLinesFromDevice, Exception);
// An answer or a header command file announces more lines than the model has.
HALVOR_DECLARE_EXCEPTION(ETooManyHeaderLines, Exception);

extern QString rstrCanNotReadHeaderLinesFromDevice;
extern QString rstrTooManyHeaderLines;

// Reads the receipt header from the device ("^h") into a header model, or parses a given header packet (the
// header command file, the creator's undo history) without a link.
class TFiscalPrinterHeaderReader : public TFiscalPrinterDataReader {
public:
    TFiscalPrinterHeaderReader(TCommunication *ACommunication, THeaderLines *AHeaderLines);
    // Parses AResponse, one whole frame, into AHeaderLines at once: no link, wrong check digits ignored,
    // texts in the Mazovia code page. A broken frame raises EInvalidPacketFrame.
    TFiscalPrinterHeaderReader(TCommunication *ACommunication, THeaderLines *AHeaderLines,
                               const QByteArray &AResponse);

    TPackets GetRequests() override;
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

    bool HeaderIsProgrammed() const { return FHeaderIsProgrammed; }
    const THeaderFields &HeaderFields() const { return FHeaderFields; }

private:
    bool FHeaderIsProgrammed = false;
    THeaderLines *FHeaderLines;
    THeaderFields FHeaderFields;
    bool FIgnoreInvalidPacketCRC = false;
};
