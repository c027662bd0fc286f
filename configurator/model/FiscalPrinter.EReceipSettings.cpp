/*
 * Supplies the default values of the e-receipt settings and turns the stored values into texts for
 * the user. Reset assigns every field, and the constructor relies on it. ToString collects the
 * texts of the single conversion methods and puts them into one template. The texts are globals
 * looked up at each call, so a replaced text takes effect with the next conversion.
 */
#include "FiscalPrinter.EReceipSettings.h"

#include "Common.Conversions.h"
#include "FiscalPrinter.ErrorList.h"

QString rstrEReceiptProtocolHUB_MF = QStringLiteral("HUB e-paragonowy MF");
QString rstrEReceiptProtocolQuelmar = QStringLiteral("QUELMAR");
QString rstrEReceiptDataFormatJWSAndPNG = QStringLiteral("Dane i obraz dokumentu");
QString rstrEReceiptDataFormatJWS = QStringLiteral("Tylko dane dokumentu");
QString rstrEReceiptModePrintIfNotDelivered =
    QStringLiteral("Drukuj paragon i nie ponawiaj prób wysłania e-paragonu");
QString rstrEReceiptModeRepeatUntilDelivered = QStringLiteral("Ponawiaj próby wysłania e-paragonu do skutku");
QString rstrEReceiptModePrintAndRepeatUntilDelivered =
    QStringLiteral("Drukuj paragon i ponawiaj próby wysłania e-paragonu do skutku");
QString rstrEReceiptModeDeliverAndPrint = QStringLiteral("Drukuj paragon również po jego wysłaniu na serwer");
QString rstrEReceiptInternetCheckingYes = QStringLiteral("TAK");
QString rstrEReceiptInternetCheckingNo = QStringLiteral("NIE");
QString rstrEDocumentReceipt = QStringLiteral("Paragon");
QString rstrEDocumentCancelledReceipt = QStringLiteral("Paragon anulowany");
QString rstrEDocumentInvoice = QStringLiteral("Faktura");
QString rstrEDocumentCancelledInvoice = QStringLiteral("Faktura anulowana");
QString rstrEDocumentNonFiscalPrintout = QStringLiteral("Wydruk niefisklalny");
QString rstrEDocumentDepositsPrintout = QStringLiteral("Rozliczenie opakowań");
// The eight placeholders correspond one to one to the list in ToString, so a change of order here
// needs the same change there. The three spaces before a value match the separator in
// EDocumentsToStr, which keeps several documents aligned.
QString rstrEReceiptSettings =
    QStringLiteral("Adres serwera e-paragonów:\r\n   %s\r\n\r\nStandard komunikacji:\r\n   %s\r\n\r\n"
                   "Emitowane dokumenty:\r\n   %s\r\n\r\nPrzesyłane dane:\r\n   %s\r\n\r\n"
                   "Czas oczekiwania na potwierdzenie z serwera:\r\n   %d [ms]\r\n\r\n"
                   "Czas wyświetlania informacji dla nabywcy:\r\n   %d [ms]\r\n\r\n"
                   "Sprawdzanie połączenia przed wysyłką dokumentu:\r\n   %s\r\n\r\n"
                   "Tryb działania przy braku komunikacji:\r\n   %s");

void TEReceiptSettings::Reset()
{
    FAfterReset = true;
    FServerAddress.clear();
    // Only the "?EMF" answer brings a size, so -1 remains for a device that is not asked for it.
    FMaxDataSize = -1;
    FEncryption = TEReceiptEncryption::NotEncrypted;
    FDataFormat = TEReceiptDataFormat::JWSAndPNG;
    FProtocol = TEReceiptProtocol::HUB_MF;
    FKey.clear();
    FMode = TEReceiptMode::PrintIfNotDelivered;
    FConfirmationTimeout = 2000;
    FTimeOfDisplayingMessage = 2000;
    FInternetChecking = true;
    FRemoteSettings = {TEReceiptRemoteSettings::CanCreateEDocuments,
                       TEReceiptRemoteSettings::CanSendEDocuments};
    FEDocuments = {TEDocument::Receipt};
}

QString TEReceiptSettings::ProtocolToStr() const
{
    // A number outside the enum, which the reader's cast can produce, also gets the second text.
    return FProtocol == TEReceiptProtocol::HUB_MF ? rstrEReceiptProtocolHUB_MF : rstrEReceiptProtocolQuelmar;
}

QString TEReceiptSettings::DataFormatToStr() const
{
    return FDataFormat == TEReceiptDataFormat::JWSAndPNG ? rstrEReceiptDataFormatJWSAndPNG
                                                         : rstrEReceiptDataFormatJWS;
}

QString TEReceiptSettings::ModeToStr() const
{
    switch (FMode) {
    case TEReceiptMode::PrintIfNotDelivered:
        return rstrEReceiptModePrintIfNotDelivered;
    case TEReceiptMode::RepeatUntilDelivered:
        return rstrEReceiptModeRepeatUntilDelivered;
    case TEReceiptMode::PrintAndRepeatUntilDelivered:
        return rstrEReceiptModePrintAndRepeatUntilDelivered;
    // Covers DeliverAndPrint and also mode numbers the enum does not know, so a text is returned
    // for every value.
    default:
        return rstrEReceiptModeDeliverAndPrint;
    }
}

QString TEReceiptSettings::InternetCheckingToStr() const
{
    return FInternetChecking ? rstrEReceiptInternetCheckingYes : rstrEReceiptInternetCheckingNo;
}

QString TEReceiptSettings::EDocumentsToStr() const
{
    // Indexed by the ordinal of TEDocument, so the order must stay that of the enum. Pointers are
    // kept instead of copies of the strings.
    const QString *texts[] = {&rstrEDocumentReceipt,           &rstrEDocumentCancelledReceipt,
                              &rstrEDocumentInvoice,           &rstrEDocumentCancelledInvoice,
                              &rstrEDocumentNonFiscalPrintout, &rstrEDocumentDepositsPrintout};
    QString result;
    // The set iterates in ascending order, so the list follows the enum whatever the order of
    // insertion: Invoice (2) put in before Receipt (0) still comes after it.
    for (TEDocument document : FEDocuments) {
        const int i = static_cast<int>(document);
        // The bound 6 is the length of the array above and has to grow with it; other ordinals are
        // left out of the text. An empty set gives an empty string.
        if (i >= 0 && i < 6)
            result = TConverter::StrConcated(result, *texts[i], QStringLiteral("\r\n   "));
    }
    return result;
}

QString TEReceiptSettings::ToString() const
{
    // Encryption, key, maximum data size and remote settings do not appear in this text. Numbers
    // are passed as strings because the list holds strings only.
    return FormatMessage(rstrEReceiptSettings,
                         {FServerAddress, ProtocolToStr(), EDocumentsToStr(), DataFormatToStr(),
                          QString::number(FConfirmationTimeout), QString::number(FTimeOfDisplayingMessage),
                          InternetCheckingToStr(), ModeToStr()});
}
