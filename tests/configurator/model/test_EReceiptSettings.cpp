/*
 * Checks the texts with which TEReceiptSettings describes itself, along with its defaults and its
 * reset. ToString builds one report of titled sections separated by blank lines, with CRLF line
 * ends and values indented by three spaces; ModeToStr and EDocumentsToStr give the same wording
 * for single values. The record is set only through its setters, so no device is involved.
 */
#include "FiscalPrinter.EReceipSettings.h"

#include <gtest/gtest.h>

// The size limit and the remote settings do not appear in the ToString text, so they are checked
// on their own. The empty default address still gets its line, holding just the three-space
// indent.
TEST(EReceiptSettingsRecord, NeverReadRecordDescribesTheDefaults)
{
    TEReceiptSettings s;
    EXPECT_TRUE(s.AfterReset());
    EXPECT_EQ(s.MaxDataSize(), -1);
    EXPECT_EQ(s.RemoteSettings(), (TRemoteSettings{TEReceiptRemoteSettings::CanCreateEDocuments,
                                                   TEReceiptRemoteSettings::CanSendEDocuments}));
    EXPECT_EQ(s.ToString(),
              QString::fromUtf8("Adres serwera e-paragonów:\r\n   \r\n\r\n"
                                "Standard komunikacji:\r\n   HUB e-paragonowy MF\r\n\r\n"
                                "Emitowane dokumenty:\r\n   Paragon\r\n\r\n"
                                "Przesyłane dane:\r\n   Dane i obraz dokumentu\r\n\r\n"
                                "Czas oczekiwania na potwierdzenie z serwera:\r\n   2000 [ms]\r\n\r\n"
                                "Czas wyświetlania informacji dla nabywcy:\r\n   2000 [ms]\r\n\r\n"
                                "Sprawdzanie połączenia przed wysyłką dokumentu:\r\n   TAK\r\n\r\n"
                                "Tryb działania przy braku komunikacji:\r\n"
                                "   Drukuj paragon i nie ponawiaj prób wysłania e-paragonu"));
}

TEST(EReceiptSettingsRecord, FilledRecordAndResetBack)
{
    TEReceiptSettings s;
    s.SetAfterReset(false);
    // The percent signs must come out unchanged, which would fail if the address were ever treated
    // as a format string.
    s.SetServerAddress(QStringLiteral("https://e.example/%s/100%"));
    s.SetProtocol(TEReceiptProtocol::Quelmar);
    s.SetDataFormat(TEReceiptDataFormat::JWS);
    // The documents are given with the invoice first but are listed with the receipt first: the
    // order comes from the record, not from the caller.
    s.SetEDocuments({TEDocument::Invoice, TEDocument::Receipt});
    s.SetConfirmationTimeout(1500);
    // Zero is an ordinary value and is printed as 0 [ms], not replaced by the default of 2000.
    s.SetTimeOfDisplayingMessage(0);
    s.SetInternetChecking(false);
    s.SetMode(TEReceiptMode::PrintAndRepeatUntilDelivered);
    EXPECT_EQ(s.ToString(),
              QString::fromUtf8("Adres serwera e-paragonów:\r\n   https://e.example/%s/100%\r\n\r\n"
                                "Standard komunikacji:\r\n   QUELMAR\r\n\r\n"
                                "Emitowane dokumenty:\r\n   Paragon\r\n   Faktura\r\n\r\n"
                                "Przesyłane dane:\r\n   Tylko dane dokumentu\r\n\r\n"
                                "Czas oczekiwania na potwierdzenie z serwera:\r\n   1500 [ms]\r\n\r\n"
                                "Czas wyświetlania informacji dla nabywcy:\r\n   0 [ms]\r\n\r\n"
                                "Sprawdzanie połączenia przed wysyłką dokumentu:\r\n   NIE\r\n\r\n"
                                "Tryb działania przy braku komunikacji:\r\n"
                                "   Drukuj paragon i ponawiaj próby wysłania e-paragonu do skutku"));
    s.Reset();
    // Comparing with a new record covers whatever ToString prints, but AfterReset is not part of
    // that text and needs its own check.
    EXPECT_EQ(s.ToString(), TEReceiptSettings().ToString());
    EXPECT_TRUE(s.AfterReset());
}

TEST(EReceiptSettingsTexts, ModesAndDocuments)
{
    // Modes are plain numbers here so that 7, which has no text of its own, can be tried too. It
    // gives the same text as 3, so ModeToStr must return that text for a number it does not list
    // instead of an empty string.
    struct ModeCase {
        int mode;
        const char *text;
    } modes[] = {
        {0, "Drukuj paragon i nie ponawiaj prób wysłania e-paragonu"},
        {1, "Ponawiaj próby wysłania e-paragonu do skutku"},
        {2, "Drukuj paragon i ponawiaj próby wysłania e-paragonu do skutku"},
        {3, "Drukuj paragon również po jego wysłaniu na serwer"},
        {7, "Drukuj paragon również po jego wysłaniu na serwer"},
    };
    for (const ModeCase &c : modes) {
        TEReceiptSettings s;
        s.SetMode(static_cast<TEReceiptMode>(c.mode));
        EXPECT_EQ(s.ModeToStr(), QString::fromUtf8(c.text)) << c.mode;
    }

    // The separator between names includes the three-space indent, so the later lines align below
    // the first one once ToString has indented it. The first name carries no indent, the last one
    // no line end, and an empty set gives an empty string.
    struct DocumentsCase {
        TEDocuments documents;
        const char *text;
    } documents[] = {
        {{}, ""},
        {{TEDocument::Invoice, TEDocument::Receipt}, "Paragon\r\n   Faktura"},
        {{TEDocument::DepositsPrintout, TEDocument::NonFiscalPrintout, TEDocument::CancelledInvoice,
          TEDocument::CancelledReceipt},
         "Paragon anulowany\r\n   Faktura anulowana\r\n   Wydruk niefisklalny\r\n   Rozliczenie opakowań"},
    };
    // A new record for each row keeps the documents of one case from reaching the next.
    for (const DocumentsCase &c : documents) {
        TEReceiptSettings s;
        s.SetEDocuments(c.documents);
        EXPECT_EQ(s.EDocumentsToStr(), QString::fromUtf8(c.text)) << c.text;
    }
}
