#pragma once

#include "Common.Exception.h"
#include "Device.Info.h"

class TCommunication;

extern QString rstrDeviceinfoReaderExecuteFailed;
extern QString rstrCashRegisterNotImplementedYet;
extern QString rstrTaxiCashRegisterNotImplementedYet;

// Raised by the caller when Execute answers false (a device that does not answer as a printer).
HALVOR_DECLARE_EXCEPTION(EDeviceinfoReaderExecuteFailed, Exception);

// Finds out which protocol family answers on the link and reads the device information that fits it.
class TDeviceInfoReader {
public:
    // Neither the link nor the record is owned.
    TDeviceInfoReader(TCommunication *ACommunication, TDeviceInfo *ADeviceInfo);

    // The device-kind probe: ENQ answered by ACK is a cash register, by any other byte a printer; a device
    // silent to ENQ that answers the XML probe is an XML device; else unknown.
    TRodzajProtokolu GetDeviceType();
    // Probes, reads and stores the probe's result in the record. False when nothing was read (an XML or
    // silent device); raises ENotImplementedYet for cash registers.
    bool Execute();

    bool ReadFiscalPrinterInfo();
    bool ReadCashRegisterInfo();
    bool ReadTaxiCashRegisterInfo();

private:
    TCommunication *Communication;
    TDeviceInfo *DeviceInfo;
};
