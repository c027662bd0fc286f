/*
 * Reads the seven tax rates from the device into a rates object that the caller owns and must keep
 * alive. Execute checks that object, resets it, sends the request and passes the answer to
 * ParseResponse, which relies on that check.
 */
#include "FiscalPrinter.TaxRates.Reader.h"

#include "FiscalPrinter.RequestSteps.h"

QString rstrCanNotReadTaxRatesFromDevice =
    QStringLiteral("Odczyt stawek podatkowych z urządzenia nie powiódł się.");
QString rstrTaxRatesObjectNotAssigned =
    QStringLiteral("Obiekt przechowujący stawki podatkowe nie został przypisany.");

TFiscalPrinterTaxRatesReader::TFiscalPrinterTaxRatesReader(TCommunication *ACommunication,
                                                           TTaxRates *ATaxRates)
    : TFiscalPrinterDataReader(ACommunication), FTaxRates(ATaxRates)
{
}

TPackets TFiscalPrinterTaxRatesReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, "23#s");
    return packets;
}

void TFiscalPrinterTaxRatesReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    StrToken(&Response, "#X");
    // These nine integers are read only to move the tokenizer up to the first rate; their values
    // are dropped.
    for (int i = 0; i < 8; ++i)
        ExtractInteger(Response, ";");
    ExtractInteger(Response, "/");
    for (int i = 0; i < TTaxRates::Count; ++i)
        (*FTaxRates)[QChar('A' + i)] = ExtractTaxRate(Response, "/");
}

bool TFiscalPrinterTaxRatesReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    if (!FTaxRates)
        throw ETaxRatesObjectNotAssigned(rstrTaxRatesObjectNotAssigned);
    TRequestScope scope(FCommunication, 1000);
    FTaxRates->Reset();
    requeststeps::SetErrorModeOne(*this);
    // GetRequests appends "23#s" last, so this picks it even if the base class put packets before
    // it.
    Send(GetRequests().constLast());
    QByteArray answer;
    Read(answer);
    ParseResponse(answer);
    return true;
}
