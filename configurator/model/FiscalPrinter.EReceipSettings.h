/*
 * Keeps the e-receipt settings of a device as plain values together with the enums that give them
 * meaning. The reader resets a record, fills it through the setters and finally clears the
 * AfterReset flag; the conversion methods then produce texts from it. The setters store what they
 * get without checking it, and the reader casts device numbers to enums, so a stored enum may lie
 * outside its named values.
 */
#pragma once

#include <QString>
#include <set>

// The ordinal is the number in the device's answer: 0 is not encrypted, 1 is encrypted.
enum class TEReceiptEncryption { NotEncrypted, Encrypted };
// The device counts these from 1, so the reader subtracts 1 before the cast: 2 on the wire is
// JWSAndPNG.
enum class TEReceiptDataFormat { JWS, JWSAndPNG };
// The maker's own e-receipt server, or the ministry's e-receipt hub.
enum class TEReceiptProtocol { Quelmar, HUB_MF };
// Cast directly from the device's number, 0 to 3, so a new value in the middle would change the
// meaning of those after it.
enum class TEReceiptMode {
    PrintIfNotDelivered,
    RepeatUntilDelivered,
    PrintAndRepeatUntilDelivered,
    DeliverAndPrint
};
// The order on the wire is set by the list in the reader's ParseResponse, not by these ordinals.
enum class TEReceiptRemoteSettings {
    CanChangeAddressFromPrinter,
    CanChangeAddressFromComputer,
    AutomaticallySetKID,
    CanCreateEDocuments,
    CanSendEDocuments
};
using TRemoteSettings = std::set<TEReceiptRemoteSettings>;
// The ordinal is both the bit number in the device's document flags and the index into the texts
// of EDocumentsToStr. DepositsPrintout is the reader's loop limit, so a document added after it
// needs that limit, the text array and its bound changed too.
enum class TEDocument {
    Receipt,
    CancelledReceipt,
    Invoice,
    CancelledInvoice,
    NonFiscalPrintout,
    DepositsPrintout
};
using TEDocuments = std::set<TEDocument>;

// Not const, so code that includes this header can replace the texts.
extern QString rstrEReceiptProtocolHUB_MF;
extern QString rstrEReceiptProtocolQuelmar;
extern QString rstrEReceiptDataFormatJWSAndPNG;
extern QString rstrEReceiptDataFormatJWS;
extern QString rstrEReceiptModePrintIfNotDelivered;
extern QString rstrEReceiptModeRepeatUntilDelivered;
extern QString rstrEReceiptModePrintAndRepeatUntilDelivered;
extern QString rstrEReceiptModeDeliverAndPrint;
extern QString rstrEReceiptInternetCheckingYes;
extern QString rstrEReceiptInternetCheckingNo;
extern QString rstrEDocumentReceipt;
extern QString rstrEDocumentCancelledReceipt;
extern QString rstrEDocumentInvoice;
extern QString rstrEDocumentCancelledInvoice;
extern QString rstrEDocumentNonFiscalPrintout;
extern QString rstrEDocumentDepositsPrintout;
extern QString rstrEReceiptSettings;

// How the device sends e-receipts and other e-documents.
class TEReceiptSettings {
public:
    // The fields have no initializers of their own; without this call the numbers, enums and flags
    // would be indeterminate.
    TEReceiptSettings() { Reset(); }

    void Reset();
    // The settings as a text for the user.
    QString ToString() const;

    QString ProtocolToStr() const;
    QString DataFormatToStr() const;
    QString ModeToStr() const;
    QString InternetCheckingToStr() const;
    QString EDocumentsToStr() const;

    // Nothing has been read from the device since the last Reset.
    bool AfterReset() const { return FAfterReset; }
    const QString &ServerAddress() const { return FServerAddress; }
    // -1 until a size has been set after the last Reset.
    int MaxDataSize() const { return FMaxDataSize; }
    TEReceiptEncryption Encryption() const { return FEncryption; }
    TEReceiptDataFormat DataFormat() const { return FDataFormat; }
    TEReceiptProtocol Protocol() const { return FProtocol; }
    const QString &Key() const { return FKey; }
    TEReceiptMode Mode() const { return FMode; }
    // In milliseconds, as ToString labels it; the same holds for TimeOfDisplayingMessage.
    int ConfirmationTimeout() const { return FConfirmationTimeout; }
    int TimeOfDisplayingMessage() const { return FTimeOfDisplayingMessage; }
    bool InternetChecking() const { return FInternetChecking; }
    const TRemoteSettings &RemoteSettings() const { return FRemoteSettings; }
    const TEDocuments &EDocuments() const { return FEDocuments; }

    // No other setter touches this flag, so whoever fills the record must clear it explicitly. The
    // reader does so after the last field, which leaves it true when a conversion raises midway
    // through the general answer.
    void SetAfterReset(bool Value) { FAfterReset = Value; }
    void SetServerAddress(const QString &Value) { FServerAddress = Value; }
    void SetMaxDataSize(int Value) { FMaxDataSize = Value; }
    void SetEncryption(TEReceiptEncryption Value) { FEncryption = Value; }
    void SetDataFormat(TEReceiptDataFormat Value) { FDataFormat = Value; }
    void SetProtocol(TEReceiptProtocol Value) { FProtocol = Value; }
    void SetKey(const QString &Value) { FKey = Value; }
    void SetMode(TEReceiptMode Value) { FMode = Value; }
    void SetConfirmationTimeout(int Value) { FConfirmationTimeout = Value; }
    void SetTimeOfDisplayingMessage(int Value) { FTimeOfDisplayingMessage = Value; }
    void SetInternetChecking(bool Value) { FInternetChecking = Value; }
    void SetRemoteSettings(const TRemoteSettings &Value) { FRemoteSettings = Value; }
    void SetEDocuments(const TEDocuments &Value) { FEDocuments = Value; }

private:
    bool FAfterReset;
    QString FServerAddress;
    int FMaxDataSize;
    TEReceiptEncryption FEncryption;
    TEReceiptDataFormat FDataFormat;
    TEReceiptProtocol FProtocol;
    QString FKey;
    TEReceiptMode FMode;
    int FConfirmationTimeout;
    int FTimeOfDisplayingMessage;
    bool FInternetChecking;
    TRemoteSettings FRemoteSettings;
    TEDocuments FEDocuments;
};
