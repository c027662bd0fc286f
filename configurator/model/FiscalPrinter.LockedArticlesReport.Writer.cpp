#include "FiscalPrinter.LockedArticlesReport.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestScope.h"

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
    TRequestScope scope(FCommunication, 10000);
    SetErrorModeOne(*this);
    for (const QByteArray &packet : GetRequests()) {
        bool aborted = false;
        if (!Send(packet) || !CheckContinuously(aborted, TOnDataTransferProgress()))
            RaiseDeviceErrorException(FErrorCode);
    }
    return true;
}
