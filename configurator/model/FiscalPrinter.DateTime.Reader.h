#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QDateTime>

// A clock answer naming no possible date or time (month 13, hour 25) raises EConvertError with this text.
extern QString rstrInvalidDeviceDateTime;

// Reads the device's clock with "#c".
class TFiscalPrinterDateTimeReader : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterDateTimeReader(TCommunication *ACommunication);

    // Null until read.
    const QDateTime &DateTime() const { return FDateTime; }

    TPackets GetRequests() override;
    // "1#C" YY;MM;DD;HH;NN;SS, the seconds ended by the frame's ESC or by ";" before it (both forms occur).
    void ParseResponse(const QByteArray &Response) override;
    // True when the answer was read; a broken answer raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    QDateTime FDateTime;
};
