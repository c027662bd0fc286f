#pragma once

// Writing device parameters: the visible parameters of a list go to the device in one packet.

#include "Common.Exception.h"
#include "Communication.Logger.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.Parameters.h"

#include <QString>

class TCommunication;

HALVOR_DECLARE_EXCEPTION(ENothingToSend, Exception);
extern QString rstrNothingToSend;

// A value whose bytes would not reach the device as they are: a control byte below 0x20 on the wire, or a
// character that does not fit one byte. %s is the parameter's number and label.
HALVOR_DECLARE_EXCEPTION(EParameterValueNotSendable, Exception);
extern QString rstrParameterValueNotSendable;

class TFiscalPrinterParamsWriter : public TFiscalPrinterDataReader {
public:
    // The list is sent, not owned.
    TFiscalPrinterParamsWriter(TCommunication *ACommunication, TFiscalPrinterParams *AParameters);

    TFiscalPrinterParams *Parameters() const { return FParameters; }

    // One packet with the visible parameters; raises ENothingToSend when none is visible.
    TPackets GetRequests() override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

private:
    // The packet text; with Secrets given, also where the secret values stand in the framed packet.
    QByteArray BuildPacket(QList<TSecretField> *Secrets) const;
    // Raises EParameterValueNotSendable for the first visible parameter whose bytes cannot go out.
    void CheckValues() const;

    TFiscalPrinterParams *FParameters;
};

// Parameters whose values are passwords or PINs: the link log shows them masked.
bool IsSecretParameter(int Index);

// The device's form of a WLAN name: its UTF-8 bytes, each byte of 128 or more written as "\x" and two
// upper-case hexadecimal digits together with the byte after it.
QString EscapeWLANName(const QString &Value);
