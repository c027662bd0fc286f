/*
 * Asks the device for its next inspection date and service phone in one exchange. Execute sends
 * the single request and hands the answer to ParseResponse, which fills both fields.
 */
#include "FiscalPrinter.ServiceInspectionDate.Reader.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.RequestSteps.h"

TFiscalPrinterServiceInspectionDateReader::TFiscalPrinterServiceInspectionDateReader(
    TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

TPackets TFiscalPrinterServiceInspectionDateReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "11^t");
    return packets;
}

void TFiscalPrinterServiceInspectionDateReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    // Starts the tokenizer behind the "1^t" echo; the extractions below each continue where the
    // last one stopped, so they must keep the order of the fields.
    StrToken(&Response, "1^t");
    const int year = ExtractInteger(Response, "/");
    const int month = ExtractInteger(Response, "/");
    const int day = ExtractInteger(Response, "/");
    // 25/03/14 gives 14 March 2025, while 00/00/00 gives month 0 and day 0, which QDate treats as
    // invalid.
    const QDate date(year + 2000, month, day);
    FServiceInspectionDate = TConverter::DateTimeOf(date);
    FServicePhoneNumber = PrnStrToStr(ExtractString("\r"));
}

bool TFiscalPrinterServiceInspectionDateReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 1000);
    // Cleared before anything is sent, so a failed exchange cannot leave an earlier date behind.
    FServiceInspectionDate = QDateTime();
    requeststeps::SetErrorModeOne(*this);
    QByteArray answer;
    Send(GetRequests().value(0));
    Read(answer);
    ParseResponse(answer);
    return true;
}
