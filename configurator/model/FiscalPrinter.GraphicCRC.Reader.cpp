/*
 * Asks the printer for the checksum of one graphic and keeps it as text. Execute sends the query
 * and passes the answer to ParseResponse, which stores the checksum; GraphicIsProgrammed only
 * judges that stored text, so it is meaningful after Execute.
 */
#include "FiscalPrinter.GraphicCRC.Reader.h"

#include "FiscalPrinter.Graphic.h"
#include "FiscalPrinter.RequestSteps.h"

TFiscalPrinterGraphicCRCReader::TFiscalPrinterGraphicCRCReader(TCommunication *ACommunication)
    : TFiscalPrinterDataReader(ACommunication)
{
}

bool TFiscalPrinterGraphicCRCReader::GraphicIsProgrammed() const
{
    // Checked digit by digit: device checksums are longer than the 32 bits a hexadecimal conversion takes.
    if (FGraphicCRC.isEmpty())
        return false;
    // "0000" gives false, "00A0" gives true, and "12G4" gives false at the G.
    bool nonZero = false;
    for (const QChar c : FGraphicCRC) {
        const char16_t u = c.unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        if (!digit)
            return false;
        nonZero = nonZero || u != u'0';
    }
    return nonZero;
}

TPackets TFiscalPrinterGraphicCRCReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, GetGraphicChecksumPacket(FGraphicIndex));
    return packets;
}

void TFiscalPrinterGraphicCRCReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    StrToken(&Response, "^f");
    // The four integers are read only to get past them to the checksum.
    for (int i = 0; i < 4; ++i)
        ExtractInteger(Response, "/");
    FGraphicCRC = QString::fromLatin1(ExtractString("\r"));
}

bool TFiscalPrinterGraphicCRCReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    // Cleared before the early return, so a negative index does not show the checksum of the
    // number asked before.
    FGraphicCRC.clear();
    if (FGraphicIndex < 0)
        return true;
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 1000);
    requeststeps::SetErrorModeOne(*this);
    // Only the last packet is sent, so the checksum query must remain the last one GetRequests
    // adds.
    Send(GetRequests().constLast());
    QByteArray answer;
    Read(answer);
    ParseResponse(answer);
    return true;
}
