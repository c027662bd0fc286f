/*
 * Sets the device's clock: Execute runs the base's Execute, applies the time-out for its own
 * scope, sets the error mode and hands over to WriteWithDailyReport with PerformDailyReport, the
 * flag GetRequests consults to put the report ahead of the clock.
 */
#include "FiscalPrinter.DateTime.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

TFiscalPrinterDateTimeWriter::TFiscalPrinterDateTimeWriter(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

TPackets TFiscalPrinterDateTimeWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    if (PerformDailyReport)
        AddPacket(packets, GetDailyReportPacket());
    AddPacket(packets, FDateTime.toString(QStringLiteral("yy;MM;dd;HH;mm;ss")).toLatin1() + "$c");
    return packets;
}

bool TFiscalPrinterDateTimeWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    return WriteWithDailyReport(PerformDailyReport);
}
