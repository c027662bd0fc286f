#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.ServiceInspection.h"

extern QString rstrCanNotRegisterServiceInspection;
extern QString rstrServiceInspectionDataSent;

// Registering the inspection did not succeed (raised by the caller when Execute does not give true).
HALVOR_DECLARE_EXCEPTION(ECanNotRegisterServiceInspection, Exception);

// Registers a service inspection: "2$o" with the serviceman's identifier alone, or "20$o" with identifier,
// forename, surname, phone and the next inspection date. Every device error is raised, error 8 included: a
// registration never sends a daily report.
class TFiscalPrinterServiceInspectionWriter : public TFiscalPrinterDataReader {
public:
    // The record is sent, not owned.
    TFiscalPrinterServiceInspectionWriter(TCommunication *ACommunication,
                                          TServiceInspection *AServiceInspection, bool AServicemanIDOnly);

    TServiceInspection *ServiceInspection = nullptr;
    bool ServicemanIDOnly = false;

    TPackets GetRequests() override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;
};
