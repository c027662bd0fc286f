/*
 * Asks the printer for its e-receipt settings and stores the parsed fields in a TEReceiptSettings
 * record that it does not own. Execute resets the record, sends the general request and sends a
 * second one only when the parsed protocol is HUB_MF. ParseResponse takes the fields one after
 * another in wire order, so its extracting calls cannot be reordered. The key position found by
 * EReceiptKeyFields serves both the masked log and the number conversions of the general answer.
 */
#include "FiscalPrinter.EReceipSettings.Reader.h"

#include "Communication.h"
#include "FiscalPrinter.RequestSteps.h"

#include <limits>

QString rstrCanNotReadEReceiptSettings =
    QStringLiteral("Nie powiodło sie odczytanie ustawień e-paragonów z drukarki");
QString rstrManuallyCheckEReceiptsSettings =
    QStringLiteral("Nie powiodło sie odczytanie ustawień e-paragonów z drukarki.\r\n"
                   "Raport ustawień e-paragonów można wydrukować z menu raportów urządzenia.");

namespace {

// Bits 0 to 5 of the document flags, each the document of that ordinal.
void AddDocuments(TEDocuments &Documents, int Flags)
{
    // Adds to what the set already holds and clears nothing. Flags of 5 (bits 0 and 2) insert
    // Receipt and Invoice; bits above 5 are ignored.
    for (int i = 0; i <= static_cast<int>(TEDocument::DepositsPrintout); ++i)
        if (Flags & (1 << i))
            Documents.insert(static_cast<TEDocument>(i));
}

} // namespace

QList<TSecretField> EReceiptKeyFields(const QByteArray &Answer)
{
    const qsizetype marker = Answer.indexOf("?EPAR");
    if (marker < 0)
        return {};
    // The server address up to CR; encryption, data format and protocol, each ended by "/"; the key up to CR.
    const qsizetype addressEnd = Answer.indexOf('\r', marker);
    // An answer that breaks off inside the address has not reached the key field, so nothing is
    // marked.
    if (addressEnd < 0)
        return {};
    qsizetype keyStart = addressEnd + 1;
    const qsizetype lineEnd = Answer.indexOf('\r', keyStart);
    // Each pass moves keyStart behind one more "/"; a slash that is missing or lies beyond the CR
    // sets it to -1, which also ends the loop. In "?EPARhost\r0/1/1/KEY\r" addressEnd is 9,
    // keyStart goes 10, 12, 14, 16, and lineEnd is 19, so the key has length 3.
    for (int field = 0; field < 3 && keyStart > addressEnd; ++field) {
        const qsizetype slash = Answer.indexOf('/', keyStart);
        keyStart = slash >= 0 && (lineEnd < 0 || slash < lineEnd) ? slash + 1 : -1;
    }
    if (keyStart < 0) // fields that cannot be followed: nothing after the address is shown
        return {TSecretField{addressEnd + 1, Answer.size() - addressEnd - 1}};
    // A key whose closing CR has not arrived is marked up to the end of the answer.
    const qsizetype keyEnd = lineEnd >= 0 ? lineEnd : Answer.size();
    return {TSecretField{keyStart, keyEnd - keyStart}};
}

QByteArray MaskEReceiptKey(const QByteArray &Answer)
{
    return MaskSecretFields(Answer, EReceiptKeyFields(Answer));
}

TFiscalPrinterEReceiptSettingsReader::TFiscalPrinterEReceiptSettingsReader(TCommunication *ACommunication,
                                                                           TEReceiptSettings *ASettings)
    : TFiscalPrinterDataReader(ACommunication), FSettings(ASettings)
{
}

// The request depends on FRequestType, so Execute sets that field before each call.
TPackets TFiscalPrinterEReceiptSettingsReader::GetRequests()
{
    TPackets packets = TFiscalPrinterDataReader::GetRequests();
    AddPacket(packets, FRequestType == TRequestType::General ? "3?EPAR" : "?EMF");
    return packets;
}

void TFiscalPrinterEReceiptSettingsReader::ParseResponse(const QByteArray &Response)
{
    TFiscalPrinterDataReader::ParseResponse(Response);
    // The branch is chosen by the marker in the answer, not by FRequestType. An answer with
    // neither marker changes no setting and leaves AfterReset as it was.
    if (Response.contains("?EPAR")) {
        // A field that is no number is shown with the key masked.
        const QList<TSecretField> key = EReceiptKeyFields(Response);
        StrToken(&Response, "?EPAR");
        FSettings->SetServerAddress(PrnStrToStr(ExtractString("\r")));
        FSettings->SetEncryption(static_cast<TEReceiptEncryption>(ExtractInteger(Response, key, "/")));
        // 1 and 2 on the wire; the smallest number stays out of range instead of overflowing.
        const int format = ExtractInteger(Response, key, "/");
        // So 1 becomes JWS (0) and 2 becomes JWSAndPNG (1). The cast checks no range: 0 is stored
        // as -1, which DataFormatToStr shows like JWS.
        FSettings->SetDataFormat(
            static_cast<TEReceiptDataFormat>(format > std::numeric_limits<int>::min() ? format - 1 : format));
        FSettings->SetProtocol(static_cast<TEReceiptProtocol>(ExtractInteger(Response, key, "/")));
        FSettings->SetKey(PrnStrToStr(ExtractString("\r")));
        FSettings->SetMode(static_cast<TEReceiptMode>(ExtractInteger(Response, key, "/")));
        FSettings->SetConfirmationTimeout(ExtractInteger(Response, key, "/"));
        FSettings->SetTimeOfDisplayingMessage(ExtractInteger(Response, key, "/"));
        FSettings->SetInternetChecking(ExtractInteger(Response, key, "/") == 1);
        // One field follows for each setting, in the order of the list below. A field is consumed
        // even when it is not 1, which keeps the document flags after them in step: "0/0/0/1/1/"
        // gives CanCreateEDocuments and CanSendEDocuments.
        TRemoteSettings remote;
        for (TEReceiptRemoteSettings setting :
             {TEReceiptRemoteSettings::CanChangeAddressFromPrinter,
              TEReceiptRemoteSettings::CanChangeAddressFromComputer,
              TEReceiptRemoteSettings::AutomaticallySetKID, TEReceiptRemoteSettings::CanCreateEDocuments,
              TEReceiptRemoteSettings::CanSendEDocuments})
            if (ExtractInteger(Response, key, "/") == 1)
                remote.insert(setting);
        FSettings->SetRemoteSettings(remote);
        // A new set, so the Receipt that Reset puts in by default stays only if the device reports
        // it.
        TEDocuments documents;
        AddDocuments(documents, ExtractInteger(Response, key, "/"));
        FSettings->SetEDocuments(documents);
        FSettings->SetAfterReset(false);
    } else if (Response.contains("?EMF")) {
        StrToken(&Response, "?EMF");
        FSettings->SetServerAddress(PrnStrToStr(ExtractString("\r")));
        FSettings->SetMaxDataSize(ExtractInteger(Response, "/"));
        // Starts from the documents already stored, so this answer adds to the general one: flags
        // 1 there and 4 here give Receipt and Invoice.
        TEDocuments documents = FSettings->EDocuments();
        AddDocuments(documents, ExtractInteger(Response, "/"));
        FSettings->SetEDocuments(documents);
        FSettings->SetAfterReset(false);
    }
}

bool TFiscalPrinterEReceiptSettingsReader::Execute(const TOnDataTransferProgress &OnProgress)
{
    TFiscalPrinterDataReader::Execute(OnProgress);
    TRequestScope scope(FCommunication, 1000);
    // After a failed general request the record therefore holds the defaults with AfterReset true,
    // not values of an earlier read.
    FSettings->Reset();
    requeststeps::SetErrorModeOne(*this);

    FRequestType = TRequestType::General;
    QByteArray answer;
    {
        // The answer holds the e-receipt key: the log shows it masked.
        TReceivedMaskGuard masking(FCommunication, MaskEReceiptKey);
        if (!Send(GetRequests().value(0)) || !Read(answer))
            return false;
    }
    ParseResponse(answer);
    // This test has to follow the parsing, because Reset itself sets HUB_MF.
    if (FSettings->Protocol() != TEReceiptProtocol::HUB_MF)
        return true;

    FRequestType = TRequestType::HUB_MF;
    answer.clear();
    const bool ok = Send(GetRequests().value(0)) && Read(answer);
    if (ok)
        ParseResponse(answer);
    // When the second exchange fails, the result is false although the general settings are
    // already stored.
    return ok;
}
