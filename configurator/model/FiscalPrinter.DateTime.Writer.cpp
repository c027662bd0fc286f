#include "FiscalPrinter.DateTime.Writer.h"

#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestScope.h"

namespace {

constexpr int DailyReportRequiredError = 8; // "Sprzedaż musi być zerowa"

} // namespace

TFiscalPrinterDateTimeWriter::TFiscalPrinterDateTimeWriter(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

TPackets TFiscalPrinterDateTimeWriter::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    if (PerformDailyReport)
        AddPacket(packets,
                  "1;" + QDate::currentDate().toString(QStringLiteral("yy;MM;dd")).toLatin1() + "#r");
    AddPacket(packets, FDateTime.toString(QStringLiteral("yy;MM;dd;HH;mm;ss")).toLatin1() + "$c");
    return packets;
}

bool TFiscalPrinterDateTimeWriter::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 10000);
    SetErrorModeOne(*this);
    PerformDailyReport = false;
    for (;;) {
        bool failed = false;
        for (const QByteArray &packet : GetRequests()) {
            bool done = false;
            try {
                bool aborted = false;
                done = Send(packet) && CheckContinuously(aborted, TOnDataTransferProgress());
            } catch (const EFiscalPrinterError &) {
                done = false;
            }
            if (!done) {
                failed = true;
                break;
            }
        }
        if (!failed)
            return true;
        if (FErrorCode == DailyReportRequiredError && !PerformDailyReport) {
            PerformDailyReport = true;
            continue;
        }
        RaiseDeviceErrorException(FErrorCode);
    }
}
