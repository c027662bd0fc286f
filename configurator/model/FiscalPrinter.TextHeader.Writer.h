#pragma once

#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.TextHeader.h"

#include <QByteArray>

class TCommunication;

// The header text step reports with it a test printout that did not succeed.
HALVOR_DECLARE_EXCEPTION(ECanNotWriteHeaderToDevice, Exception);

extern QString rstrCanNotWriteHeaderToDevice;

// Programs the receipt header ("#a" for up to eight lines, "!a" for nine and ten) and prints it on a
// non-fiscal test printout.
class TFiscalPrinterHeaderWriter : public TFiscalPrinterDataReader {
public:
    // ACommunication may be none when only GetRequest is wanted.
    TFiscalPrinterHeaderWriter(TCommunication *ACommunication, THeaderLines *AHeaderLines);

    // The daily report first when PerformDailyReport is set, then the header packet.
    TPackets GetRequests() override;
    // The first request as a whole frame: ESC "P", the packet, its check digits, ESC "\".
    QByteArray GetRequest();
    // Programs the header. Device error 8 (the day's sales must be closed first) makes it send the daily
    // report and the header once more; any other refusal, and error 8 a second time, raises the device error.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

    TPackets GetTestPrintoutRequests();
    // Prints the test printout; the closing packet goes out in every case, also after a failure.
    bool ExecuteTestPrintout(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress());

    bool PerformDailyReport = false;

private:
    QByteArray HeaderPacket();

    THeaderLines *FHeaderLines;
};
