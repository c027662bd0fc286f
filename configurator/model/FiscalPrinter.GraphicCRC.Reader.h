#pragma once

#include "FiscalPrinter.DataReader.h"

#include <QString>

// Asks for the checksum of graphic number GraphicIndex, which tells whether it is programmed. A negative
// number (the footer graphic switched off) asks nothing. One object may be run for several numbers.
class TFiscalPrinterGraphicCRCReader : public TFiscalPrinterDataReader {
public:
    explicit TFiscalPrinterGraphicCRCReader(TCommunication *ACommunication);

    int GraphicIndex() const { return FGraphicIndex; }
    void SetGraphicIndex(int Value) { FGraphicIndex = Value; }
    const QString &GraphicCRC() const { return FGraphicCRC; }
    // The checksum is a hexadecimal number other than zero (of any length); an empty or malformed one counts
    // as not programmed.
    bool GraphicIsProgrammed() const;

    TPackets GetRequests() override;
    // "^f", four integers each ended by "/", then the checksum up to CR.
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    int FGraphicIndex = 0;
    QString FGraphicCRC;
};
