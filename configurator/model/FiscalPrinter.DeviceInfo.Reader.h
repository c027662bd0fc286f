#pragma once

#include "Device.Info.h"
#include "FiscalPrinter.DataReader.h"

#include <QByteArray>
#include <QDateTime>

// The information queries the reader knows, with the request text of each (see RequestTypes for the ones it
// makes, in the order it makes them).
enum class TRequestType : quint8 {
    InformacjeKasowe,                                // "23#s"
    InformacjeOgolne,                                // "0$i"
    InformacjeSzczegoloweDlaPamieciFiskalnej,        // "1$i"
    SzczegolyDotyczaceStanuZasilania,                // "2$i"
    StanWydruku,                                     // "3$i"
    StanSzuflady,                                    // "4$i"
    InformacjeOStaniePamieciPodrecznej,              // "5$i"
    InformacjeOStanieBazyTowarow,                    // "6$i"
    InformacjeSzczegoloweDlaPamieciFiskalnejWersja3, // "7$i"
    InformacjeDodatkoweDlaPamieciFiskalnejWersja4,   // "8$i"
    InformacjeSzczegoloweDlaPamieciFiskalnejWersja2, // "10$i"
    StanAkumulatoraIZasilania,                       // "20$i"
    PortKomunikacyjny,                               // "50$i"
    InformacjeOPamieciChronionej,                    // "210#s"
    WersjaSchemy,                                    // "0@PMI1/0/0/128/"
    OpcjeProducenta,                                 // "51$i"
    ParametryFiskalizacji,                           // "11$i"
    KomunikacjaZCRK,                                 // "?PROC"
    DataICzas,                                       // "#c"
    PrzegladOkresowy,                                // "11^t"
    BlokadaSerwisowa,                                // "12^t"
    UstawieniaEDokumentow,                           // "2?EPAR"
    UstawieniaEDokumentowEx,                         // "3?EPAR"
    UstawieniaQUELApi,                               // "0?NA"
};

// The queries of a full read, in order.
inline constexpr TRequestType RequestTypes[] = {
    TRequestType::InformacjeKasowe,
    TRequestType::InformacjeOgolne,
    TRequestType::StanWydruku,
    TRequestType::InformacjeOStanieBazyTowarow,
    TRequestType::InformacjeSzczegoloweDlaPamieciFiskalnejWersja2,
    TRequestType::InformacjeDodatkoweDlaPamieciFiskalnejWersja4,
    TRequestType::PortKomunikacyjny,
    TRequestType::InformacjeOPamieciChronionej,
    TRequestType::DataICzas,
    TRequestType::OpcjeProducenta,
    TRequestType::ParametryFiskalizacji,
    TRequestType::KomunikacjaZCRK,
    TRequestType::StanAkumulatoraIZasilania,
    TRequestType::PrzegladOkresowy,
    TRequestType::BlokadaSerwisowa,
    TRequestType::UstawieniaEDokumentow,
    TRequestType::UstawieniaQUELApi,
};

// The request text of a query.
QByteArray RequestTypeToRequest(TRequestType Value);

// The password field of the service-lock answer "2^t" (to "12^t", framed or not: the date's three fields,
// then the password up to CR), or none for any other text; when the date cannot be followed, everything
// after "2^t".
QList<TSecretField> ServiceLockPasswordFields(const QByteArray &Answer);
// An information answer with its secrets masked: the e-receipt key and the service-lock password.
QByteArray MaskInfoAnswerSecrets(const QByteArray &Answer);

// Resets the record, sets the device's error mode and fills the record from the information queries.
class TFiscalPrinterInfoReader : public TFiscalPrinterDataReader {
public:
    // Neither the link nor the record is owned.
    TFiscalPrinterInfoReader(TCommunication *ACommunication, TDeviceInfo *ADeviceInfo);

    TRequestType RequestType() const { return FRequestType; }
    void SetRequestType(TRequestType Value) { FRequestType = Value; }

    TPackets GetRequests() override;
    void ParseResponse(const QByteArray &Response) override;
    bool Execute(const TOnDataTransferProgress &OnProgress = TOnDataTransferProgress()) override;

protected:
    // The e-document settings answers hold the e-receipt key, the service-lock answer its password: failure
    // messages show them masked.
    QByteArray MaskedAnswer(const QByteArray &Response) const override;

private:
    // Field readers over the answer being parsed.
    QString Text(char Separator);
    qint32 Int(char Separator);
    qint64 Int64(char Separator);
    QDateTime DateTime(char Separator);

    void ParseCashInformation();
    void ParseGeneralInformation();
    void ParsePrintoutState();
    void ParseGoodsDatabase();
    void ParseFiscalMemoryVersion4();
    void ParseFiscalMemoryVersion2();
    void ParseFiscalizationParameters();
    void ParsePowerState();
    void ParsePort();
    void ParseManufacturerOptions();
    void ParseProtectedMemory();
    void ParseClock();
    void ParseRepositoryCommunication();
    void ParseInspectionDate(bool ServiceLock);
    void ParseEDocumentSettings(bool Extended);
    void ParseCloudApiSettings();

    TDeviceInfo *DeviceInfo;
    TRequestType FRequestType;
    QByteArray FResponse;         // the answer being parsed, without its frame
    QList<TSecretField> FSecrets; // where FResponse holds a key or a password
};
