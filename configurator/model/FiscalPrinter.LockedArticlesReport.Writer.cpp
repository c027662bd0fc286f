#include "FiscalPrinter.LockedArticlesReport.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

TFiscalPrinterLockedArticlesReportWriter::TFiscalPrinterLockedArticlesReportWriter(
    TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

TPackets TFiscalPrinterLockedArticlesReportWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "4#b");
    AddPacket(packets, "2#b");
    return packets;
}

bool TFiscalPrinterLockedArticlesReportWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, Timeout());
    requeststeps::SetErrorModeOne(*this);
    // Stops before the next command; a wait that runs out raises the unknown error, never a code left from
    // before.
    const TWaitRound round = SendAndWait(GetRequests());
    if (!round.Done())
        RaiseDeviceErrorException(round.ErrorCode);
    return true;
}
