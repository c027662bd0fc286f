/*
 * Fills the caller's list with the device's network interfaces, one request and answer at a time.
 * Execute clears the list and resets RequestType and EndOfData; GetRequests then picks the command
 * by RequestType, and ParseResponse either appends an interface or sets EndOfData, which ends the
 * loop.
 */
#include "FiscalPrinter.NetworkInterfaces.Reader.h"

#include "FiscalPrinter.RequestSteps.h"

TFiscalPrinterNetworkInterfacesReader::TFiscalPrinterNetworkInterfacesReader(
    TCommunication *ACommunication, TNetworkInterfaces *ANetworkInterfaces)
    : TFiscalPrinterDataReader(ACommunication), FNetworkInterfaces(ANetworkInterfaces)
{
}

TPackets TFiscalPrinterNetworkInterfacesReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, RequestType == TRequestType::Start ? "0?if" : "1?if");
    return packets;
}

void TFiscalPrinterNetworkInterfacesReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    // Skips the frame start, so that the next extraction yields the presence flag. Each extraction
    // goes on where the last one stopped, so their order must match the field order of the answer.
    StrToken(&Response, "\x1bP");
    if (ExtractString("$if") != "1") {
        EndOfData = true;
        return;
    }
    // The count before the append serves as the index, so interfaces are numbered from 0.
    TNetworkInterface *item = FNetworkInterfaces->Add(FNetworkInterfaces->Count());
    item->SetName(PrnStrToStr(ExtractString("\r")));
    item->SetMAC(PrnStrToStr(ExtractString("\r")));
    item->SetIPAddress(PrnStrToStr(ExtractString("\r")));
    item->SetMask(PrnStrToStr(ExtractString("\r")));
    item->SetGate(PrnStrToStr(ExtractString("\r")));
    item->SetWireless(ExtractString("/") == "1");
    item->SetActive(ExtractString("/") == "1");
}

bool TFiscalPrinterNetworkInterfacesReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 1000);
    requeststeps::SetErrorModeOne(*this);
    FNetworkInterfaces->Clear();
    RequestType = TRequestType::Start;
    EndOfData = false;
    try {
        for (int exchanges = 0; !EndOfData; ++exchanges) {
            // Tested before sending, so the end marker has to arrive by the 64th exchange at the
            // latest.
            if (exchanges == MAX_NETWORK_INTERFACES)
                return false;
            QByteArray answer;
            if (!Send(GetRequests().value(0)) || !Read(answer))
                return false;
            ParseResponse(answer);
            RequestType = TRequestType::Continue;
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
