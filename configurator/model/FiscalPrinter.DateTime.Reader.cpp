/*
 * Asks the device for its clock with one request and turns the answer into FDateTime. Execute
 * drives the exchange: it clears the old value, sends the packet from GetRequests, reads the
 * answer and hands it to ParseResponse, which checks date and time before storing them.
 */
#include "FiscalPrinter.DateTime.Reader.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.RequestSteps.h"

QString rstrInvalidDeviceDateTime = QStringLiteral("Urządzenie podało nieprawidłową datę lub czas (%s).");

TFiscalPrinterDateTimeReader::TFiscalPrinterDateTimeReader(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

TPackets TFiscalPrinterDateTimeReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "#c");
    return packets;
}

void TFiscalPrinterDateTimeReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    // One form of the answer closes the seconds with ";" as well; the value is the same.
    QByteArray answer = Response;
    static const QByteArray SemicolonEnd(";\x1b\\");
    if (answer.endsWith(SemicolonEnd))
        answer.remove(answer.size() - SemicolonEnd.size(), 1);

    StrToken(&answer, "#C");
    const int year = ExtractInteger(Response, ";");
    const int month = ExtractInteger(Response, ";");
    const int day = ExtractInteger(Response, ";");
    const int hour = ExtractInteger(Response, ";");
    const int minute = ExtractInteger(Response, ";");
    const int second = ExtractInteger(Response, "\x1b");
    const QDate date(year + 2000, month, day);
    // The year arrives without its century, so 24 becomes 2024. Both constructors accept
    // impossible values such as month 13 or hour 24, and only isValid reveals them.
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        throw EConvertError(
            FormatMessage(rstrInvalidDeviceDateTime, {TConverter::StrToPrintable(Response, false)}));
    FDateTime = TConverter::DateTimeOf(date, time);
}

bool TFiscalPrinterDateTimeReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 1000);
    // Cleared before the exchange, so a failed run leaves a null value and not the previous
    // reading.
    FDateTime = QDateTime();
    requeststeps::SetErrorModeOne(*this);
    QByteArray answer;
    // Read is skipped when Send fails. Either failure returns false, whereas an impossible date
    // leaves through EConvertError.
    const bool ok = Send(GetRequests().value(0)) && Read(answer);
    if (ok) {
        FCheckCRC = false;
        ParseResponse(answer);
    }
    return ok;
}
