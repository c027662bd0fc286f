#pragma once

// Reading device parameters: the request that fills a parameter list with the values of the device's
// parameters in a number range and with its name and firmware version, and two routines on top of it.

#include "Common.Exception.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.Parameters.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCommunication;

HALVOR_DECLARE_EXCEPTION(EParametersObjectNotAssigned, Exception);
extern QString rstrParametersObjectNotAssigned;
// Raised by the pages when the reader's Execute returns false.
HALVOR_DECLARE_EXCEPTION(EParametersReaderExecuteFailed, Exception);
extern QString rstrParametersReaderExecuteFailed;

// The line length of the connected printer is not known yet.
constexpr int LINE_LENGTH_UNKNOWN = -1;

class TFiscalPrinterParamsReader : public TFiscalPrinterDataReader {
public:
    // The list is filled, not owned.
    TFiscalPrinterParamsReader(TCommunication *ACommunication, TFiscalPrinterParams *AParameters);

    TFiscalPrinterParams *Parameters() const { return FParameters; }

    TPackets GetRequests() override;
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

protected:
    QByteArray MaskedAnswer(const QByteArray &Response) const override;

private:
    TFiscalPrinterParams *FParameters;
};

// The answer to the parameter query as the link log and the messages show it: the values of the password and
// PIN parameters masked. An answer whose entries cannot be followed (a count that does not match them, a
// number that is not one, more than the check characters after the last entry) has all of its values masked,
// since any of them may be a password. Works on a framed answer and on a piece of one.
QByteArray MaskSecretParameterValues(const QByteArray &Answer);

// WLAN names travel with every byte of a multi-byte character written as "\x" and two hexadecimal digits.
// The device's form back to the name; a text without "\x" stays as it is. Raises EConvertError for an
// escape whose two characters are not hexadecimal.
QString UnescapeWLANName(const QString &Value);

// Whether a parameter's value travels in the escaped form: its current label names an SSID.
bool ValueIsWLANName(const TFiscalPrinterParam &Param);

// How ReadParameters reaches the device link: the main window lends its link with its configuration.
class TLinkProvider {
public:
    virtual ~TLinkProvider() = default;
    // Takes the link for one operation (configured and opened); a failure to open raises and leaves
    // nothing to give back.
    virtual TCommunication *EnterCommunication() = 0;
    // Gives the link back.
    virtual void LeaveCommunication() = 0;
    // The link configuration string the link is taken with.
    virtual QString GetConfigString() const = 0;
};

// A provider that takes the process-wide link with a fixed configuration string.
class TConfigStringLinkProvider : public TLinkProvider {
public:
    explicit TConfigStringLinkProvider(const QString &ConfigString) : FConfigString(ConfigString) {}
    void SetConfigString(const QString &ConfigString) { FConfigString = ConfigString; }

    TCommunication *EnterCommunication() override;
    void LeaveCommunication() override;
    QString GetConfigString() const override { return FConfigString; }

private:
    QString FConfigString;
};

// The provider ReadParameters and GetLineLength use (none until the main window sets itself); not owned.
void SetLinkProvider(TLinkProvider *Provider);
TLinkProvider *GetLinkProvider();

// Reads the given parameters on the provider's link. On success Values holds one text per number, in the
// order of Indexes (empty for a parameter the device did not report) and the result is true; otherwise
// Values is left as it was. The link is given back in every case; exchange failures pass to the caller.
bool ReadParameters(const QList<int> &Indexes, QStringList &Values);

// Characters per printed line of the connected printer (44 or 64 once known, else 42), worked out from
// parameters 64 (paper width) and 65 (font). A known length is kept until ResetLineLength. Device plays no
// part. Raises EConvertError when 64 or 65 holds no integer.
int GetLineLength(const QString &Device = QString());

// Forgets the known line length: called on every new connection or detection, since another printer may
// hold other paper, and by the parameter writer when it sends parameter 64 or 65.
void ResetLineLength();
