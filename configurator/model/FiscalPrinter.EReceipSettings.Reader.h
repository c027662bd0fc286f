#pragma once

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.EReceipSettings.h"

extern QString rstrCanNotReadEReceiptSettings;
extern QString rstrManuallyCheckEReceiptsSettings;

// The e-receipt settings could not be read (raised by the caller when Execute gives false).
HALVOR_DECLARE_EXCEPTION(ECanNotReadEReceiptSettings, Exception);

// The answer to "2?EPAR" or "3?EPAR" (framed or not) with the e-receipt key masked, for the link log and the
// failure messages; any other text comes back unchanged. When the fields before the key cannot be followed,
// everything after the server address is masked.
QByteArray MaskEReceiptKey(const QByteArray &Answer);
// Where MaskEReceiptKey masks: the key's place in the answer, or none.
QList<TSecretField> EReceiptKeyFields(const QByteArray &Answer);

// Reads the e-receipt settings: "3?EPAR", and for a device that sends to the ministry's hub also "?EMF".
class TFiscalPrinterEReceiptSettingsReader : public TFiscalPrinterDataReader {
public:
    enum class TRequestType { General, HUB_MF };

    // The record is filled, not owned.
    TFiscalPrinterEReceiptSettingsReader(TCommunication *ACommunication, TEReceiptSettings *ASettings);

    TEReceiptSettings *Settings() const { return FSettings; }

    TPackets GetRequests() override;
    void ParseResponse(const QByteArray &Response) override;
    // False when the general request could not be sent or read; a broken answer raises.
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

protected:
    QByteArray MaskedAnswer(const QByteArray &Response) const override { return MaskEReceiptKey(Response); }

private:
    TEReceiptSettings *FSettings;
    TRequestType FRequestType = TRequestType::General;
};
