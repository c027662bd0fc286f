#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QDateTime>

// Reads the next inspection date and the service phone with "11^t".
class TFiscalPrinterServiceInspectionDateReader : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterServiceInspectionDateReader(TCommunication *ACommunication);

    // Null when the device holds no valid date (00/00/00 of a device without a programmed inspection).
    const QDateTime &ServiceInspectionDate() const { return FServiceInspectionDate; }
    const QString &ServicePhoneNumber() const { return FServicePhoneNumber; }

    TPackets GetRequests() override;
    // Behind "1^t": yy "/" mm "/" dd "/" phone CR.
    void ParseResponse(const QByteArray &Response) override;
    // True once the answer was read and parsed; every failure raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    QDateTime FServiceInspectionDate;
    QString FServicePhoneNumber;
};
