#pragma once

#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.NetworkInterfaces.h"

// The most interfaces read in one run: a device that has sent this many without the end marker is not asked
// again, and the read counts as failed.
constexpr int MAX_NETWORK_INTERFACES = 64;

// Reads the device's network interfaces, one per exchange: "0?if" first, "1?if" for each next one, until the
// device answers that there is none.
class TFiscalPrinterNetworkInterfacesReader : public TFiscalPrinterDataReader {
public:
    enum class TRequestType { Unknown, Start, Continue };

    // The list is filled, not owned.
    TFiscalPrinterNetworkInterfacesReader(TCommunication *ACommunication,
                                          TNetworkInterfaces *ANetworkInterfaces);

    TNetworkInterfaces *NetworkInterfaces() const { return FNetworkInterfaces; }

    TRequestType RequestType = TRequestType::Unknown;
    bool EndOfData = false;

    TPackets GetRequests() override;
    // Presence flag before "$if"; with "1" the name, MAC, IP address, mask and gateway up to CR each, then
    // the wireless and active flags up to "/" each.
    void ParseResponse(const QByteArray &Response) override;
    // True when the end marker came; any failure of the loop gives false with the interfaces read so far
    // kept. Only a refused error mode raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    TNetworkInterfaces *FNetworkInterfaces;
};
