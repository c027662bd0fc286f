/*
 * Supplies the catalogue of printer commands: a tree of captions for choosing one and, for each
 * command, a way to make the frame that runs it. Two tables carry this, the stored tree and the
 * list of entries, and the number in a tree node's brackets is what ties it to an entry. Building
 * the catalogue copies the tree and wraps each entry in a callback, so no frame exists until its
 * callback is run. The callbacks refer back to the entry table, which is built on first use and
 * kept until the program ends. A new command therefore needs a row in both tables under the same
 * number.
 */
#include "OperationsCatalogue.h"

#include "FrameAdditionalTicketInformations.h"
#include "FrameAdvance.h"
#include "FrameAnimation.h"
#include "FrameArticleReturn.h"
#include "FrameAutoPowerOff.h"
#include "FrameBarCodePrinting.h"
#include "FrameBuyerIdentifier.h"
#include "FrameCashDeskInformations.h"
#include "FrameCashiers.h"
#include "FrameCertificates.h"
#include "FrameCheckEAN.h"
#include "FrameClosingReports.h"
#include "FrameConcessionCalculationMethod.h"
#include "FrameConcessionGroups.h"
#include "FrameConcessionGroupsInfo.h"
#include "FrameConcessionInfo.h"
#include "FrameConcessions.h"
#include "FrameConcessionsInfo.h"
#include "FrameConsoleTest.h"
#include "FrameContrastAndBacklight.h"
#include "FrameContribution.h"
#include "FrameCurrency.h"
#include "FrameDailyReportConcessionsInfo.h"
#include "FrameDailyReportsConcessionsInfo.h"
#include "FrameDataInitialization.h"
#include "FrameDeleteAllDrugEvaluations.h"
#include "FrameDeleteDrugDescription.h"
#include "FrameDeleteDrugEvaluation.h"
#include "FrameDepositReturn.h"
#include "FrameDeposits.h"
#include "FrameDeviceBehaviour.h"
#include "FrameDeviceInformations.h"
#include "FrameDeviceLogs.h"
#include "FrameDisbursement.h"
#include "FrameDiscountInReceiptItem.h"
#include "FrameDiscountInTaxGroup.h"
#include "FrameDiscountInTransaction.h"
#include "FrameDiscountRule.h"
#include "FrameDisplays.h"
#include "FrameDrawer.h"
#include "FrameDrugDescription.h"
#include "FrameDrugEvaluation.h"
#include "FrameDrugListEvaluation.h"
#include "FrameDrugOrder.h"
#include "FrameECopy.h"
#include "FrameEDocument.h"
#include "FrameEFT.h"
#include "FrameEFTAuthorizationStatus.h"
#include "FrameEFTPayment.h"
#include "FrameEFTRefundReceipt.h"
#include "FrameEFTSaleReceipt.h"
#include "FrameEReceipt.h"
#include "FrameEReceiptHub.h"
#include "FrameEReceiptState.h"
#include "FrameESCPOSMonitor.h"
#include "FrameEndFiscalMode.h"
#include "FrameErrorList.h"
#include "FrameEventReports.h"
#include "FrameFirmware.h"
#include "FrameFiscalMemory.h"
#include "FrameFiscalization.h"
#include "FrameGoodsDatabase.h"
#include "FrameGraphic.h"
#include "FrameGraphicHeader.h"
#include "FrameInspectionDate.h"
#include "FrameInvoiceOpen.h"
#include "FrameInvoiceOptions.h"
#include "FrameInvoiceVerification.h"
#include "FrameLastReceipt.h"
#include "FrameMAC.h"
#include "FrameNetwork.h"
#include "FrameNonFiscalPrintoutOperations.h"
#include "FrameNonFiscalPrintouts.h"
#include "FrameNotifications.h"
#include "FramePC2Application.h"
#include "FramePaymentForms.h"
#include "FramePaymentFormsWithAuthorization.h"
#include "FramePeriodicalReports.h"
#include "FramePharmacyCashdeskReport.h"
#include "FramePharmacyReceiptLines.h"
#include "FramePreparePTUChange.h"
#include "FramePrescriptionDrugEvaluation.h"
#include "FramePrescriptionEvaluation.h"
#include "FramePrintReceiptCopy.h"
#include "FramePrinterSettings.h"
#include "FramePrintouAfterReceipt.h"
#include "FramePrintoutHeader.h"
#include "FrameProducerData.h"
#include "FrameProgrammedGraphicIndexes.h"
#include "FrameQuelAPI.h"
#include "FrameReadDateAndTime.h"
#include "FrameReadPeriodicalReport.h"
#include "FrameReceiptAdditionalLines.h"
#include "FrameReceiptCancel.h"
#include "FrameReceiptLines.h"
#include "FrameReceiptOpen.h"
#include "FrameResetDiscountsTable.h"
#include "FrameSalePossibility.h"
#include "FrameSelfTests.h"
#include "FrameSequences.h"
#include "FrameSerialNumber.h"
#include "FrameServerAddress.h"
#include "FrameServiceInspection.h"
#include "FrameSetDateAndTime.h"
#include "FrameSetDiscountFromXQRT.h"
#include "FrameSetPTU.h"
#include "FrameSingleLineReceipt.h"
#include "FrameStatusBytes.h"
#include "FrameStatusReadouts.h"
#include "FrameSubtotalDiscount.h"
#include "FrameTaxiReceiptCancel.h"
#include "FrameTaxiReceiptClose.h"
#include "FrameTaxiReceiptLines.h"
#include "FrameTaxiReceiptOpen.h"
#include "FrameTextHeader.h"
#include "FrameTicketItemClosure.h"
#include "FrameTicketLine.h"
#include "FrameTicketReprts.h"
#include "FrameTimeMeasurement.h"
#include "FrameTransactionEnd1.h"
#include "FrameTransactionEnd2.h"
#include "FrameTransactionEnd3.h"
#include "FrameTransmissionLog.h"
#include "FrameTunneling.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Factory for a frame class that needs nothing but its parent. Each instantiation is an ordinary
// function whose address goes into the entry table, so its signature has to stay the one
// CreateOperationFrame calls with, parent first and entry second. The entry is left unnamed
// because it is not used; a frame class that must know which row it was made for goes through
// MakeFromSpec instead. Naming a class in Make<> requires its full declaration, so a new frame
// also needs its header included above.
template <class TFrame> TBasicFrame *Make(QWidget *Parent, const TOperationEntry &)
{
    // The conversion to TBasicFrame happens here at compile time, so a class not derived from it
    // cannot get into the table. Parent is simply passed on to the frame's constructor.
    return new TFrame(Parent);
}

// A frame class that serves several descriptions: made from the entry's.
template <class TFrame> TBasicFrame *MakeFromSpec(QWidget *Parent, const TOperationEntry &Entry)
{
    // Spec is dereferenced without a test, so a row using this factory must name a description.
    // Rows 33, 167 and 168 do: all three make a TCashierPasswordFrame, and the description alone
    // decides whether it serves login, password change or adding a cashier to the list.
    return new TFrame(*Entry.Spec, Parent);
}

// The stored tree in tree order: depth, "[" tag "]" caption; negative tags are folders. The empty node
// that ends it stands there as in the stored form.
const std::vector<console::TCatalogueNode> StoredTree{
    {0, u"[-1]Programowanie"_s},
    {1, u"[1]Ustawienie zegara"_s},
    {1, u"[2]Zmiana stawek PTU"_s},
    {1, u"[111]Przygotowanie zmiany stawek PTU"_s},
    {1, u"[161]Programowanie nagłówka"_s},
    {1, u"[145]Programowanie nagłówka (urządzenia online)"_s},
    {1, u"[4]NIP/Fiskalizacja"_s},
    {1, u"[5]Numer unikatowy i protokół komunikacyjny"_s},
    {1, u"[37]Koniec trybu fiskalnego"_s},
    {1, u"[19]Dokumenty niefiskalne"_s},
    {1, u"[39]Kurs waluty"_s},
    {1, u"[197]Metoda liczenia rabatu / ulgi"_s},
    {1, u"[67]Data przeglądu okresowego i data blokady"_s},
    {1, u"[68]Wprowadzanie kodu autoryzacyjnego"_s},
    {1, u"[74]Parametry pracy drukarki"_s},
    {1, u"[85]Ustawienia sieci"_s},
    {1, u"[87]Numer seryjny"_s},
    {1, u"[88]Kontrast, podświetlanie"_s},
    {1, u"[93]Zmiana waluty"_s},
    {1, u"[94]Tryb wydruku przeliczenia"_s},
    {1, u"[24]Programowanie grafiki"_s},
    {1, u"[191]Indeksy zaprogramowanych grafik"_s},
    {1, u"[3]Programowanie animacji"_s},
    {1, u"[205]Tryb blokady"_s},
    {1, u"[206]Ustawienia monitora aktywności"_s},
    {1, u"[207]Wymuszenie wysyłania danych do monitora"_s},
    {0, u"[-2]Transakcje"_s},
    {1, u"[-1]Początek transakcji"_s},
    {2, u"[7]Paragon"_s},
    {2, u"[95]Faktura"_s},
    {1, u"[-1]Pozycja paragonu"_s},
    {2, u"[8]Standardowa"_s},
    {2, u"[139]Apteczna"_s},
    {2, u"[130]Biletowa"_s},
    {1, u"[29]Kaucja pobrana / zwrócona"_s},
    {1, u"[46]Obsługa form płatności"_s},
    {1, u"[171]Obsługa form płatności z autoryzacją "_s},
    {1, u"[118]Zaliczka"_s},
    {1, u"[9]Anulowanie transakcji"_s},
    {1, u"[-1]Akceptacja transakcji"_s},
    {2, u"[10]Bez form płatności"_s},
    {2, u"[30]Z formami płatności (1)"_s},
    {2, u"[11]Z formami płatności (2)"_s},
    {1, u"[65]Linie dodatkowe na paragonie"_s},
    {1, u"[69]Rabat / narzut w trakcie transakcji"_s},
    {1, u"[70]Rabat / narzut do towarów w danej stawce PTU"_s},
    {1, u"[71]Rabat / narzut od podsumy"_s},
    {1, u"[96]Opcje faktury"_s},
    {1, u"[114]Identyfikator nabywcy"_s},
    {1, u"[92]Wydruk drukowany po paragonie"_s},
    {1, u"[31]Pokwitowanie sprzedaży"_s},
    {1, u"[32]Transakcja uznania"_s},
    {1, u"[77]Paragon jednopozycyjny"_s},
    {0, u"[-3]Kasa"_s},
    {1, u"[12]Wpłata do kasy"_s},
    {1, u"[13]Wypłata z kasy"_s},
    {1, u"[14]Stan kasy"_s},
    {0, u"[-4]Kasjerzy"_s},
    {1, u"[33]Zalogowanie"_s},
    {1, u"[34]Wylogowanie"_s},
    {1, u"[127]Status"_s},
    {1, u"[167]Zmiana hasła"_s},
    {1, u"[168]Dodanie kasjera do listy"_s},
    {1, u"[169]Usunięcie kasjera z listy"_s},
    {1, u"[170]Wyzerowanie listy kasjerów"_s},
    {1, u"[172]Odczyt kasjerów"_s},
    {0, u"[-17]Baza danych"_s},
    {1, u"[173]Odczyt bazy towarowej"_s},
    {1, u"[174]Skasowanie bazy towarowej"_s},
    {1, u"[20]Kontrola bazy towarowej"_s},
    {1, u"[175]Zmiany konfiguracji kasy"_s},
    {0, u"[-5]Raporty"_s},
    {1, u"[18]Raport dobowy"_s},
    {1, u"[-1]Raport zmiany"_s},
    {2, u"[16]Bez form płatności"_s},
    {2, u"[28]Z formami płatności (1)"_s},
    {2, u"[6]Z formami płatności (2)"_s},
    {1, u"[17]Raporty okresowe"_s},
    {1, u"[72]Wydruki niefiskalne"_s},
    {1, u"[119]Raport zdarzeń"_s},
    {1, u"[120]Potwierdzenie wykonania przeglądu serwisowego"_s},
    {1, u"[121]Raport z przeglądów serwisowych"_s},
    {1, u"[113]Wydruki z kopii elektronicznej"_s},
    {1, u"[35]Zwrot kaucji"_s},
    {1, u"[36]Zwrot towaru"_s},
    {1, u"[38]Raport deskryptorów"_s},
    {1, u"[208]Odczyt wygenerowanego raportu fiskalnego"_s},
    {0, u"[-6]Kontrola"_s},
    {1, u"[44]Status"_s},
    {1, u"[122]Rozszerzony status"_s},
    {1, u"[21]Informacje kasowe"_s},
    {1, u"[23]Zegar"_s},
    {1, u"[41]Typ i wersja"_s},
    {1, u"[25]Możliwość sprzedaży"_s},
    {1, u"[40]Kurs waluty"_s},
    {1, u"[76]Dane ostatniego paragonu"_s},
    {1, u"[190]Dane ostatniego raportu dobowego"_s},
    {1, u"[63]Stan autoryzacji"_s},
    {1, u"[99]Testy"_s},
    {1, u"[60]Pomiary czasu"_s},
    {1, u"[62]Odczyt pamięci fiskalnej"_s},
    {1, u"[97]Weryfikacja faktury"_s},
    {1, u"[112]Informacje o ilości papieru"_s},
    {1, u"[115]Testowy wydruk niefiskalny"_s},
    {1, u"[123]Odczyt JPK"_s},
    {1, u"[124]Odczyt zdarzeń"_s},
    {1, u"[126]Informacje o urządzeniu"_s},
    {1, u"[66]Podłaczone wyświetlacze"_s},
    {1, u"[64]Ilość otwarć szuflady"_s},
    {1, u"[177]Identyfikator urządzenia"_s},
    {1, u"[178]Odczyt danych interfejsów sieciowych"_s},
    {1, u"[204]Odczyt informacji o interfejsie sieciowym"_s},
    {1, u"[203]Odczyt serwerów DNS"_s},
    {0, u"[-7]Błędy"_s},
    {1, u"[22]Obsługa błędów"_s},
    {1, u"[45]Ostatni błąd"_s},
    {1, u"[15]Wykaz błędów"_s},
    {0, u"[-8]Sekwencje"_s},
    {1, u"[47]Sekwencja wysłana"_s},
    {1, u"[57]Sekwencja odebrana"_s},
    {1, u"[61]Wysłanie pliku tekstowego"_s},
    {0, u"[-9]Sterowanie"_s},
    {1, u"[26]Wyświetlacz"_s},
    {1, u"[117]Wyświetlacz graficzny"_s},
    {1, u"[209]Ustawienia wyświetlania kodu QR"_s},
    {1, u"[210]Wyświetlanie kodu QR"_s},
    {1, u"[27]Szuflada"_s},
    {1, u"[42]Wysuw papieru"_s},
    {1, u"[201]Obcinacz i wysuw papieru"_s},
    {1, u"[43]Dźwięk"_s},
    {1, u"[98]Menu"_s},
    {1, u"[48]Restart drukarki"_s},
    {0, u"[-18]e-dokumenty"_s},
    {1, u"[160]Identyfikator transakcji"_s},
    {1, u"[189]Status ostatniego e-paragonu"_s},
    {1, u"[196]Odczyt e-dokumentu"_s},
    {1, u"[194]Odczyt informacji z bazy e-dokumentów"_s},
    {1, u"[195]Usuwanie odrzuconych e-dokumentów z bazy"_s},
    {1, u"[159]Ustawienia e-paragonu"_s},
    {1, u"[192]Ustawienia dla HUB'a e-paragonowego MF"_s},
    {1, u"[193]Parametry generowania wizualizacji e-dokumentu"_s},
    {0, u"[-18]QuelAPI i ECR-EFT"_s},
    {1, u"[202]Programowanie certyfikatu QuelAPI"_s},
    {1, u"[198]Programowanie i odczyt ustawień QuelAPI"_s},
    {1, u"[199]Programowanie i odczyt ustawień ECR-EFT"_s},
    {1, u"[200]Płatność elektroniczna na terminalu EFT"_s},
    {0, u"[-10]Drukarka apteczna"_s},
    {1, u"[49]Wycena leku"_s},
    {1, u"[50]Stornowanie wyceny"_s},
    {1, u"[51]Kasowanie listy wycen"_s},
    {1, u"[52]Raport kasowy"_s},
    {1, u"[53]Zamówienie na lek"_s},
    {1, u"[54]Opis działania leku"_s},
    {1, u"[55]Kasowanie opisu działania"_s},
    {1, u"[58]Wycena listy leków"_s},
    {1, u"[73]Wycena recepty"_s},
    {1, u"[59]Wycena leku robionego"_s},
    {1, u"[56]Dodatkowy port szeregowy"_s},
    {0, u"[-11]Bileterka"_s},
    {1, u"[128]Ulgi"_s},
    {1, u"[129]Grupy ulg"_s},
    {1, u"[130]Pozycja paragonu biletowego"_s},
    {1, u"[131]Dodatkowe informacje do paragonu biletowego"_s},
    {1, u"[132]Zamknięcie pozycji biletowej"_s},
    {1, u"[133]Raporty biletowe"_s},
    {1, u"[134]Odczyt indeksów ulg"_s},
    {1, u"[135]Odczyt danych ulgi"_s},
    {1, u"[136]Odczyt danych grup ulg"_s},
    {1, u"[137]Odczyt wartości ulg dla danego raportu dobowego"_s},
    {1, u"[138]Odczyt wartości ulg z zakresu raportów dobowych"_s},
    {1, u"[116]Odczyt numeru kontrolnego zaprogramowanych ulg "_s},
    {0, u"[-12]Taxi"_s},
    {1, u"[163]Rozpoczęcie paragonu"_s},
    {1, u"[164]Pozycje paragonu"_s},
    {1, u"[165]Zakończenie paragonu"_s},
    {1, u"[166]Anulowanie paragonu"_s},
    {0, u"[-13]Dodatkowe"_s},
    {1, u"[75]Tunelowanie transmisji"_s},
    {1, u"[79]Testy tunelowania"_s},
    {1, u"[176]Transmisja zalogowana przez urządzenie"_s},
    {1, u"[78]Sterowanie liniami modemowymi"_s},
    {1, u"[80]Powiadomienia"_s},
    {1, u"[81]Sterowanie aplikacją PC2 z PC i odbiór statusu"_s},
    {1, u"[82]Sterowanie statusem aplikacji"_s},
    {1, u"[89]Testy konsoli"_s},
    {1, u"[86]Transmisja danych wydruku"_s},
    {1, u"[108]Kopia elektroniczna"_s},
    {1, u"[83]Nagłówek graficzny"_s},
    {1, u"[162]Autowyłączanie"_s},
    {1, u"[91]Testy DLE / ENQ"_s},
    {0, u"[-15]Online"_s},
    {1, u"[145]Programowanie nagłówka wydruku"_s},
    {1, u"[158]Programowanie numeru MAC"_s},
    {1, u"[141]Programowanie certyfikatów"_s},
    {1, u"[157]Programowanie certyfikatu odczytanego z pliku"_s},
    {1, u"[140]Programowanie i odczyt adresów serwerów"_s},
    {1, u"[156]Programowanie i odczyt ustawień USB"_s},
    {1, u"[142]Odczyt kluczy publicznych z TPM"_s},
    {1, u"[143]Odczyt logów modułów"_s},
    {1, u"[144]Odczyt logów aktualizacji"_s},
    {1, u"[152]Odczyt informacji o stanie aktualizacji"_s},
    {1, u"[153]Sterowanie procesem aktualizacji"_s},
    {1, u"[150]Wydruki z pamięci chronionej"_s},
    {1, u"[151]Inicjalizacja danych początkowych"_s},
    {1, u"[154]Pobranie informacji o wysyłkach do repozytorium "_s},
    {1, u"[155]Wydruk danych dokumentu z pamięci chronionej"_s},
    {0, u"[-17]VXK-3"_s},
    {1, u"[179]Wymuszenia"_s},
    {1, u"[180]Daty kluczy współdzielonych"_s},
    {1, u"[181]Wersja i suma kontrolna"_s},
    {1, u"[182]Wersja aktualizatora oprogramowania"_s},
    {1, u"[183]Ststus komunikacji z repozytorium"_s},
    {1, u"[184]e-paragon (wymuszenie zadań i odczyt statusu)"_s},
    {1, u"[185]Typ własności kasy"_s},
    {1, u"[186]Operacje z terminalem płatniczym"_s},
    {1, u"[187]Zapis danych wydruku"_s},
    {1, u"[188]Ciągłość łańcucha raportów dobowych"_s},
    {0, u"[-16]QZTR"_s},
    {1, u"[146]Rabat naliczony do pozycji paragonu"_s},
    {1, u"[147]Reguła rabatowa dla towaru"_s},
    {1, u"[148]Sprawdzenie, czy towar istnieje"_s},
    {1, u"[149]Zerowanie tabeli definicji rabatów"_s},
    {0, u"[-14]Kosowo"_s},
    {1, u"[100]Towary"_s},
    {1, u"[109]Usuwanie towarów"_s},
    {1, u"[102]Wydruki niefiskalne"_s},
    {1, u"[103]Raport bazy towarów"_s},
    {1, u"[104]Raport dobowy niezerujący"_s},
    {1, u"[105]Odczyt parametrów bazy"_s},
    {1, u"[106]Zmiana języka"_s},
    {1, u"[107]Kopia paragonu"_s},
    {1, u"[101]Programowanie grafiki"_s},
    {0, QString()},
};

} // namespace

// Gives the one shared table of commands. It is a local static, so it is built on the first call,
// whichever code makes it, and later calls get the same object. OperationsCatalogue depends on
// this: its callbacks keep references to single rows, which stay valid because the vector is const
// and lives until the program ends. Returning a copy, or building the table anew for each call,
// would leave those references dangling.
const std::vector<TOperationEntry> &OperationEntries()
{
    // A row holds tag, frame class name, caption, factory, flag bit and the address of the frame's
    // description. The last may be left out, as in row 1, and is then null. A row needs a factory
    // or a description to get its own frame: row 1 has just a factory, row 2 just a description,
    // row 161 both. Tags must be unique here, though the tree may use one twice: 130 and 145 each
    // stand under two folders there and have a single row. Rows 84 and 90 have no node in the tree
    // at all.
    static const std::vector<TOperationEntry> entries{
        {1, "TSetDateAndTimeFrame", u"Ustawienie zegara"_s, &Make<TSetDateAndTimeFrame>, 0},
        {2, "TSetPTUFrame", u"Zmiana stawek PTU"_s, nullptr, 0, &TSetPTUFrameSpec},
        {111, "TPreparePTUChangeFrame", u"Przygotowanie zmiany stawek PTU"_s, nullptr, 0,
         &TPreparePTUChangeFrameSpec},
        {161, "TTextHeaderFrame", u"Programowanie nagłówka"_s, &Make<TTextHeaderFrame>, 0,
         &TTextHeaderFrameSpec},
        {145, "TPrintoutHeaderFrame", u"Programowanie nagłówka (urządzenia online)"_s,
         &Make<TPrintoutHeaderFrame>, 0, &TPrintoutHeaderFrameSpec},
        {4, "TFiscalizationFrame", u"NIP/Fiskalizacja"_s, &Make<TFiscalizationFrame>, 0,
         &TFiscalizationFrameSpec},
        {5, "TProducerDataFrame", u"Numer unikatowy i protokół komunikacyjny"_s, nullptr, 1,
         &TProducerDataFrameSpec},
        {37, "TEndFiscalModeFrame", u"Koniec trybu fiskalnego"_s, &Make<TEndFiscalModeFrame>, 0,
         &TEndFiscalModeFrameSpec},
        {19, "TNonFiscalPrintoutsOptionsFrame", u"Dokumenty niefiskalne"_s, nullptr, 1,
         &TNonFiscalPrintoutsOptionsFrameSpec},
        {39, "TExchangeRateFrame", u"Kurs waluty"_s, nullptr, 0, &TExchangeRateFrameSpec},
        {197, "TConcessionCalculationMethodFrame", u"Metoda liczenia rabatu / ulgi"_s, nullptr, 0,
         &TConcessionCalculationMethodFrameSpec},
        {67, "TInspectionDateFrame", u"Data przeglądu okresowego i data blokady"_s,
         &Make<TInspectionDateFrame>, 0, &TInspectionDateFrameSpec},
        {68, "TAuthorizationCodeFrame", u"Wprowadzanie kodu autoryzacyjnego"_s, nullptr, 0,
         &TAuthorizationCodeFrameSpec},
        {74, "TPrinterSettingsFrame", u"Parametry pracy drukarki"_s, &Make<console::TPrinterSettingsFrame>, 0,
         &console::TPrinterSettingsFrameSpec},
        {85, "TNetworkSettingsFrame", u"Ustawienia sieci"_s, &Make<TNetworkSettingsFrame>, 1,
         &TNetworkSettingsFrameSpec},
        {87, "TSerialNumberFrame", u"Numer seryjny"_s, nullptr, 1, &TSerialNumberFrameSpec},
        {88, "TContrastAndBacklightFrame", u"Kontrast, podświetlanie"_s, &Make<TContrastAndBacklightFrame>, 0,
         &TContrastAndBacklightFrameSpec},
        {93, "TCurrencyChangeFrame", u"Zmiana waluty"_s, nullptr, 0, &TCurrencyChangeFrameSpec},
        {94, "TCurrencyExchangeRatePrintModeFrame", u"Tryb wydruku przeliczenia"_s, nullptr, 0,
         &TCurrencyExchangeRatePrintModeFrameSpec},
        {24, "TGraphicFrame", u"Programowanie grafiki"_s, &Make<TGraphicFrame>, 0, &TGraphicFrameSpec},
        {191, "TProgrammedGraphicIndexesFrame", u"Indeksy zaprogramowanych grafik"_s, nullptr, 0,
         &TProgrammedGraphicIndexesFrameSpec},
        {3, "TAnimationFrame", u"Programowanie animacji"_s, &Make<TAnimationFrame>, 0, &TAnimationFrameSpec},
        {205, "TLockModeFrame", u"Tryb blokady"_s, nullptr, 1, &TLockModeFrameSpec},
        {206, "TESCPOSPrinterSettingsFrame", u"Ustawienia monitora aktywności"_s, nullptr, 1,
         &TESCPOSPrinterSettingsFrameSpec},
        {207, "TForceESCPOSPrintoutFrame", u"Wymuszenie wysyłania danych do monitora"_s, nullptr, 1,
         &TForceESCPOSPrintoutFrameSpec},
        {7, "TReceiptOpenFrame", u"Paragon"_s, &Make<TReceiptOpenFrame>, 0, &console::TReceiptOpenFrameSpec},
        {95, "TInvoiceOpenFrame", u"Faktura"_s, &Make<TInvoiceOpenFrame>, 0, &TInvoiceOpenFrameSpec},
        {8, "TReceiptLinesFrame", u"Standardowa"_s, &Make<TReceiptLinesFrame>, 0,
         &console::TReceiptLinesFrameSpec},
        {139, "TPharmacyReceiptLinesFrame", u"Apteczna"_s, &Make<TPharmacyReceiptLinesFrame>, 0,
         &TPharmacyReceiptLinesFrameSpec},
        {130, "TTicketLineFrame", u"Biletowa"_s, &Make<TTicketLineFrame>, 2, &TTicketLineFrameSpec},
        {29, "TDepositsFrame", u"Kaucja pobrana / zwrócona"_s, &Make<TDepositsFrame>, 0, &TDepositsFrameSpec},
        {46, "TPaymentFormsFrame", u"Obsługa form płatności"_s, &Make<console::TPaymentFormsFrame>, 0,
         &console::TPaymentFormsFrameSpec},
        {171, "TPaymentFormsWithAuthorizationFrame", u"Obsługa form płatności z autoryzacją "_s, nullptr, 0,
         &console::TPaymentFormsWithAuthorizationFrameSpec},
        {118, "TAdvanceFrame", u"Zaliczka"_s, nullptr, 0, &console::TAdvanceFrameSpec},
        {9, "TReceiptCancelFrame", u"Anulowanie transakcji"_s, nullptr, 0, &console::TReceiptCancelFrameSpec},
        {10, "TTransactionEnd1Frame", u"Bez form płatności"_s, nullptr, 0,
         &console::TTransactionEnd1FrameSpec},
        {30, "TTransactionEnd2Frame", u"Z formami płatności (1)"_s, nullptr, 0,
         &console::TTransactionEnd2FrameSpec},
        {11, "TTransactionEnd3Frame", u"Z formami płatności (2)"_s, &Make<console::TTransactionEnd3Frame>, 0,
         &console::TTransactionEnd3FrameSpec},
        {65, "TReceiptAdditionalLinesFrame", u"Linie dodatkowe na paragonie"_s, nullptr, 0,
         &console::TReceiptAdditionalLinesFrameSpec},
        {69, "TDiscountInTransactionFrame", u"Rabat / narzut w trakcie transakcji"_s, nullptr, 0,
         &TDiscountInTransactionFrameSpec},
        {70, "TDiscountInTaxGroupFrame", u"Rabat / narzut do towarów w danej stawce PTU"_s, nullptr, 0,
         &TDiscountInTaxGroupFrameSpec},
        {71, "TSubtotalDiscountFrame", u"Rabat / narzut od podsumy"_s, nullptr, 0,
         &TSubtotalDiscountFrameSpec},
        {96, "TInvoiceOptionsFrame", u"Opcje faktury"_s, &Make<TInvoiceOptionsFrame>, 0,
         &TInvoiceOptionsFrameSpec},
        {114, "TBuyerIdentifierFrame", u"Identyfikator nabywcy"_s, nullptr, 0,
         &console::TBuyerIdentifierFrameSpec},
        {92, "TPrintouAfterReceiptFrame", u"Wydruk drukowany po paragonie"_s,
         &Make<TPrintouAfterReceiptFrame>, 0, &TPrintouAfterReceiptFrameSpec},
        {31, "TEFTSaleReceiptFrame", u"Pokwitowanie sprzedaży"_s, nullptr, 1, &TEFTSaleReceiptFrameSpec},
        {32, "TEFTRefundReceiptFrame", u"Transakcja uznania"_s, nullptr, 1, &TEFTRefundReceiptFrameSpec},
        {77, "TSingleLineReceiptFrame", u"Paragon jednopozycyjny"_s, nullptr, 1,
         &console::TSingleLineReceiptFrameSpec},
        {12, "TContributionFrame", u"Wpłata do kasy"_s, nullptr, 0, &TContributionFrameSpec},
        {13, "TDisbursementFrame", u"Wypłata z kasy"_s, nullptr, 0, &TDisbursementFrameSpec},
        {14, "TCashFrame", u"Stan kasy"_s, nullptr, 0, &console::TCashFrameSpec},
        {33, "TCashierLoginFrame", u"Zalogowanie"_s, &MakeFromSpec<TCashierPasswordFrame>, 0,
         &TCashierLoginFrameSpec},
        {34, "TCashierLogoutFrame", u"Wylogowanie"_s, nullptr, 0, &TCashierLogoutFrameSpec},
        {127, "TCashierStatusFrame", u"Status"_s, nullptr, 0, &console::TCashierStatusFrameSpec},
        {167, "TCashierPasswordChangeFrame", u"Zmiana hasła"_s, &MakeFromSpec<TCashierPasswordFrame>, 0,
         &TCashierPasswordChangeFrameSpec},
        {168, "TCashierAddToListFrame", u"Dodanie kasjera do listy"_s, &MakeFromSpec<TCashierPasswordFrame>,
         0, &TCashierAddToListFrameSpec},
        {169, "TCashierRemoveFromListFrame", u"Usunięcie kasjera z listy"_s, nullptr, 0,
         &TCashierRemoveFromListFrameSpec},
        {170, "TCashiersListRemoveFrame", u"Wyzerowanie listy kasjerów"_s, nullptr, 0,
         &TCashiersListRemoveFrameSpec},
        {172, "TCashiersReadFrame", u"Odczyt kasjerów"_s, &Make<TCashiersReadFrame>, 0,
         &TCashiersReadFrameSpec},
        {173, "TDatabaseReadFrame", u"Odczyt bazy towarowej"_s, &Make<TDatabaseReadFrame>, 0,
         &TDatabaseReadFrameSpec},
        {174, "TDatabaseClearFrame", u"Skasowanie bazy towarowej"_s, nullptr, 1, &TDatabaseClearFrameSpec},
        {20, "TDatabaseCheckFrame", u"Kontrola bazy towarowej"_s, nullptr, 0, &TDatabaseCheckFrameSpec},
        {175, "TConfigurationChangesFrame", u"Zmiany konfiguracji kasy"_s,
         &Make<console::TConfigurationChangesFrame>, 0, &console::TConfigurationChangesFrameSpec},
        {18, "TDailyReportFrame", u"Raport dobowy"_s, nullptr, 0, &console::TDailyReportFrameSpec},
        {16, "TShiftReportFrame", u"Bez form płatności"_s, nullptr, 0, &console::TShiftReportFrameSpec},
        {28, "TShiftReport2Frame", u"Z formami płatności (1)"_s, nullptr, 0,
         &console::TShiftReport2FrameSpec},
        {6, "TShiftReport3Frame", u"Z formami płatności (2)"_s, &Make<console::TShiftReport3Frame>, 0,
         &console::TShiftReport3FrameSpec},
        {17, "TPeriodicalReportsFrame", u"Raporty okresowe"_s, &Make<console::TPeriodicalReportsFrame>, 0,
         &console::TPeriodicalReportsFrameSpec},
        {72, "TNonFiscalPrintoutsFrame", u"Wydruki niefiskalne"_s, &Make<TNonFiscalPrintoutsFrame>, 0,
         &TNonFiscalPrintoutsFrameSpec},
        {119, "TEventsReportFrame", u"Raport zdarzeń"_s, &Make<console::TEventsReportFrame>, 0,
         &console::TEventsReportFrameSpec},
        {120, "TServiceInspectionConfirmationFrame", u"Potwierdzenie wykonania przeglądu serwisowego"_s,
         nullptr, 0, &TServiceInspectionConfirmationFrameSpec},
        {121, "TServiceInspectionReportFrame", u"Raport z przeglądów serwisowych"_s,
         &Make<TServiceInspectionReportFrame>, 0, &TServiceInspectionReportFrameSpec},
        {113, "TECopyPrintoutsFrame", u"Wydruki z kopii elektronicznej"_s, nullptr, 1,
         &TECopyPrintoutsFrameSpec},
        {35, "TDepositReturnFrame", u"Zwrot kaucji"_s, nullptr, 0, &TDepositReturnFrameSpec},
        {36, "TArticleReturnFrame", u"Zwrot towaru"_s, nullptr, 1, &TArticleReturnFrameSpec},
        {38, "TDescriptorsReportFrame", u"Raport deskryptorów"_s, nullptr, 1,
         &console::TDescriptorsReportFrameSpec},
        {208, "TReadPeriodicalReportFrame", u"Odczyt wygenerowanego raportu fiskalnego"_s,
         &Make<console::TReadPeriodicalReportFrame>, 0, &console::TReadPeriodicalReportFrameSpec},
        {44, "TDLEAndENQStatusFrame", u"Status"_s, &Make<console::TDLEAndENQStatusFrame>, 0,
         &console::TDLEAndENQStatusFrameSpec},
        {122, "TExtendedStatusFrame", u"Rozszerzony status"_s, &Make<console::TExtendedStatusFrame>, 0,
         &console::TExtendedStatusFrameSpec},
        {21, "TCashDeskInformationsFrame", u"Informacje kasowe"_s, &Make<console::TCashDeskInformationsFrame>,
         0, &console::TCashDeskInformationsFrameSpec},
        {23, "TReadDateAndTimeFrame", u"Zegar"_s, &Make<TReadDateAndTimeFrame>, 0},
        {41, "TReadVersionFrame", u"Typ i wersja"_s, nullptr, 0, &console::TReadVersionFrameSpec},
        {25, "TSalePossibilityFrame", u"Możliwość sprzedaży"_s, nullptr, 0, &TSalePossibilityFrameSpec},
        {40, "TReadExchangeRateFrame", u"Kurs waluty"_s, nullptr, 0, &TReadExchangeRateFrameSpec},
        {76, "TLastReceiptFrame", u"Dane ostatniego paragonu"_s, &Make<TLastReceiptFrame>, 0,
         &TLastReceiptFrameSpec},
        {190, "TReadLastDailyReportFrame", u"Dane ostatniego raportu dobowego"_s, nullptr, 0,
         &console::TReadLastDailyReportFrameSpec},
        {63, "TEFTAuthorizationStatusFrame", u"Stan autoryzacji"_s, nullptr, 0,
         &TEFTAuthorizationStatusFrameSpec},
        {99, "TTestsFrame", u"Testy"_s, &Make<console::TTestsFrame>, 0, &console::TTestsFrameSpec},
        {60, "TTimeMeasurementFrame", u"Pomiary czasu"_s, &Make<console::TTimeMeasurementFrame>, 1},
        {62, "TReadFiscalMemoryFrame", u"Odczyt pamięci fiskalnej"_s, &Make<console::TReadFiscalMemoryFrame>,
         1, &console::TReadFiscalMemoryFrameSpec},
        {97, "TInvoiceVerificationFrame", u"Weryfikacja faktury"_s, nullptr, 1,
         &TInvoiceVerificationFrameSpec},
        {112, "TPrintedPaperQuantityFrame", u"Informacje o ilości papieru"_s, nullptr, 0,
         &console::TPrintedPaperQuantityFrameSpec},
        {115, "TTestAllNonFiscalPrintoutsFrame", u"Testowy wydruk niefiskalny"_s,
         &Make<console::TTestAllNonFiscalPrintoutsFrame>, 0, &console::TTestAllNonFiscalPrintoutsFrameSpec},
        {123, "TReadJPKFrame", u"Odczyt JPK"_s, &Make<console::TReadJPKFrame>, 0,
         &console::TReadJPKFrameSpec},
        {124, "TEventsFrame", u"Odczyt zdarzeń"_s, &Make<console::TEventsFrame>, 0,
         &console::TEventsFrameSpec},
        {126, "TDeviceInformationsFrame", u"Informacje o urządzeniu"_s, nullptr, 0,
         &TDeviceInformationsFrameSpec},
        {66, "TConnectedDisplaysFrame", u"Podłaczone wyświetlacze"_s, nullptr, 0,
         &TConnectedDisplaysFrameSpec},
        {64, "TDrawerOpenCountFrame", u"Ilość otwarć szuflady"_s, nullptr, 0,
         &console::TDrawerOpenCountFrameSpec},
        {177, "TReadDeviceIdFrame", u"Identyfikator urządzenia"_s, nullptr, 1,
         &console::TReadDeviceIdFrameSpec},
        {178, "TReadNetworkInterfacesFrame", u"Odczyt danych interfejsów sieciowych"_s,
         &Make<TReadNetworkInterfacesFrame>, 0, &TReadNetworkInterfacesFrameSpec},
        {204, "TReadNetworkInterfaceStateFrame", u"Odczyt informacji o interfejsie sieciowym"_s, nullptr, 0,
         &TReadNetworkInterfaceStateFrameSpec},
        {203, "TReadDNSsFrame", u"Odczyt serwerów DNS"_s, nullptr, 0, &TReadDNSsFrameSpec},
        {22, "TErrorHandlingFrame", u"Obsługa błędów"_s, &Make<TErrorHandlingFrame>, 0,
         &TErrorHandlingFrameSpec},
        {45, "TReadLastErrorFrame", u"Ostatni błąd"_s, &Make<console::TReadLastErrorFrame>, 0,
         &console::TReadLastErrorFrameSpec},
        {15, "TErrorListFrame", u"Wykaz błędów"_s, &Make<TErrorListFrame>, 0},
        {47, "TSentSequenceFrame", u"Sekwencja wysłana"_s, &Make<console::TSentSequenceFrame>, 0},
        {57, "TReadSequenceFrame", u"Sekwencja odebrana"_s, &Make<console::TReadSequenceFrame>, 0},
        {61, "TSendTextFileFrame", u"Wysłanie pliku tekstowego"_s, &Make<console::TSendTextFileFrame>, 1,
         &console::TSendTextFileFrameSpec},
        {26, "TDisplayFrame", u"Wyświetlacz"_s, &Make<TDisplayFrame>, 0, &TDisplayFrameSpec},
        {117, "TGraphicDisplayFrame", u"Wyświetlacz graficzny"_s, nullptr, 0, &TGraphicDisplayFrameSpec},
        {209, "TQRCodeTextFrame", u"Ustawienia wyświetlania kodu QR"_s, nullptr, 1, &TQRCodeTextFrameSpec},
        {210, "TDisplayQRCodeFrame", u"Wyświetlanie kodu QR"_s, nullptr, 1, &TDisplayQRCodeFrameSpec},
        {27, "TDrawerFrame", u"Szuflada"_s, nullptr, 0, &TDrawerFrameSpec},
        {42, "TPaperFeedFrame", u"Wysuw papieru"_s, nullptr, 0, &TPaperFeedFrameSpec},
        {201, "TCutterModeAndPaperFeedModeFrame", u"Obcinacz i wysuw papieru"_s, nullptr, 0,
         &TCutterModeAndPaperFeedModeFrameSpec},
        {43, "TSoundFrame", u"Dźwięk"_s, nullptr, 0, &TSoundFrameSpec},
        {98, "TMenuFrame", u"Menu"_s, nullptr, 0, &TMenuFrameSpec},
        {48, "TRestartFrame", u"Restart drukarki"_s, nullptr, 0, &TRestartFrameSpec},
        {160, "TTransactionIdFrame", u"Identyfikator transakcji"_s, nullptr, 0, &TTransactionIdFrameSpec},
        {189, "TEReceiptStateFrame", u"Status ostatniego e-paragonu"_s, nullptr, 0, &TEReceiptStateFrameSpec},
        {196, "TEDocumentFrame", u"Odczyt e-dokumentu"_s, &Make<TEDocumentFrame>, 0, &TEDocumentFrameSpec},
        {194, "TEReceiptDatabaseFrame", u"Odczyt informacji z bazy e-dokumentów"_s,
         &Make<TEReceiptDatabaseFrame>, 0, &TEReceiptDatabaseFrameSpec},
        {195, "TRemoveRejectedEReceiptsFrame", u"Usuwanie odrzuconych e-dokumentów z bazy"_s, nullptr, 0,
         &TRemoveRejectedEReceiptsFrameSpec},
        {159, "TEReceiptFrame", u"Ustawienia e-paragonu"_s, nullptr, 0, &TEReceiptFrameSpec},
        {192, "TEReceiptMFHUBFrame", u"Ustawienia dla HUB'a e-paragonowego MF"_s, nullptr, 0,
         &TEReceiptMFHUBFrameSpec},
        {193, "TVisualizationParametersFrame", u"Parametry generowania wizualizacji e-dokumentu"_s, nullptr,
         0, &TVisualizationParametersFrameSpec},
        {202, "TQuelAPICertificateFrame", u"Programowanie certyfikatu QuelAPI"_s,
         &Make<TQuelAPICertificateFrame>, 0, &TQuelAPICertificateFrameSpec},
        {198, "TQuelAPISettingsFrame", u"Programowanie i odczyt ustawień QuelAPI"_s, nullptr, 0,
         &TQuelAPISettingsFrameSpec},
        {199, "TECREFTSettingsFrame", u"Programowanie i odczyt ustawień ECR-EFT"_s, nullptr, 0,
         &TECREFTSettingsFrameSpec},
        {200, "TEFTPaymentFrame", u"Płatność elektroniczna na terminalu EFT"_s, nullptr, 0,
         &TEFTPaymentFrameSpec},
        {49, "TDrugEvaluationFrame", u"Wycena leku"_s, nullptr, 1, &TDrugEvaluationFrameSpec},
        {50, "TDeleteDrugEvaluationFrame", u"Stornowanie wyceny"_s, nullptr, 1,
         &TDeleteDrugEvaluationFrameSpec},
        {51, "TDeleteAllDrugEvaluationsFrame", u"Kasowanie listy wycen"_s, nullptr, 1,
         &TDeleteAllDrugEvaluationsFrameSpec},
        {52, "TPharmacyCashdeskReportFrame", u"Raport kasowy"_s, nullptr, 1,
         &TPharmacyCashdeskReportFrameSpec},
        {53, "TDrugOrderFrame", u"Zamówienie na lek"_s, nullptr, 1, &TDrugOrderFrameSpec},
        {54, "TDrugDescriptionFrame", u"Opis działania leku"_s, nullptr, 1, &TDrugDescriptionFrameSpec},
        {55, "TDeleteDrugDescriptionFrame", u"Kasowanie opisu działania"_s, nullptr, 1,
         &TDeleteDrugDescriptionFrameSpec},
        {58, "TDrugListEvaluationFrame", u"Wycena listy leków"_s, &Make<TDrugListEvaluationFrame>, 1,
         &TDrugListEvaluationFrameSpec},
        {73, "TPrescriptionEvaluationFrame", u"Wycena recepty"_s, nullptr, 1,
         &TPrescriptionEvaluationFrameSpec},
        {59, "TPrescriptionDrugEvaluationFrame", u"Wycena leku robionego"_s,
         &Make<TPrescriptionDrugEvaluationFrame>, 1, &TPrescriptionDrugEvaluationFrameSpec},
        {56, "TAdditionalSerialPortFrame", u"Dodatkowy port szeregowy"_s, nullptr, 1,
         &TAdditionalSerialPortFrameSpec},
        {128, "TConcessionsFrame", u"Ulgi"_s, &Make<TConcessionsFrame>, 2, &TConcessionsFrameSpec},
        {129, "TConcessionGroupsFrame", u"Grupy ulg"_s, &Make<TConcessionGroupsFrame>, 2,
         &TConcessionGroupsFrameSpec},
        {131, "TAdditionalTicketInformationsFrame", u"Dodatkowe informacje do paragonu biletowego"_s,
         &Make<TAdditionalTicketInformationsFrame>, 2, &TAdditionalTicketInformationsFrameSpec},
        {132, "TTicketItemClosureFrame", u"Zamknięcie pozycji biletowej"_s, &Make<TTicketItemClosureFrame>, 2,
         &TTicketItemClosureFrameSpec},
        {133, "TTicketReprtsFrame", u"Raporty biletowe"_s, nullptr, 2, &TTicketReprtsFrameSpec},
        {134, "TConcessionsInfoFrame", u"Odczyt indeksów ulg"_s, nullptr, 2, &TConcessionsInfoFrameSpec},
        {135, "TConcessionInfoFrame", u"Odczyt danych ulgi"_s, nullptr, 2, &TConcessionInfoFrameSpec},
        {136, "TConcessionGroupsInfoFrame", u"Odczyt danych grup ulg"_s, nullptr, 2,
         &TConcessionGroupsInfoFrameSpec},
        {137, "TDailyReportConcessionsInfoFrame", u"Odczyt wartości ulg dla danego raportu dobowego"_s,
         nullptr, 2, &TDailyReportConcessionsInfoFrameSpec},
        {138, "TDailyReportsConcessionsInfoFrame", u"Odczyt wartości ulg z zakresu raportów dobowych"_s,
         &Make<TDailyReportsConcessionsInfoFrame>, 2, &TDailyReportsConcessionsInfoFrameSpec},
        {116, "TConcessionsControlNumberFrame", u"Odczyt numeru kontrolnego zaprogramowanych ulg "_s, nullptr,
         2, &console::TConcessionsControlNumberFrameSpec},
        {163, "TTaxiReceiptOpenFrame", u"Rozpoczęcie paragonu"_s, nullptr, 8, &TTaxiReceiptOpenFrameSpec},
        {164, "TTaxiReceiptLinesFrame", u"Pozycje paragonu"_s, &Make<TTaxiReceiptLinesFrame>, 8,
         &TTaxiReceiptLinesFrameSpec},
        {165, "TTaxiReceiptCloseFrame", u"Zakończenie paragonu"_s, nullptr, 8, &TTaxiReceiptCloseFrameSpec},
        {166, "TTaxiReceiptCancelFrame", u"Anulowanie paragonu"_s, nullptr, 8, &TTaxiReceiptCancelFrameSpec},
        {75, "TTransmissionTunnelingFrame", u"Tunelowanie transmisji"_s,
         &Make<console::TTransmissionTunnelingFrame>, 1, &console::TTransmissionTunnelingFrameSpec},
        {79, "TTransmissionTunnelingTestFrame", u"Testy tunelowania"_s,
         &Make<console::TTransmissionTunnelingTestFrame>, 1},
        {176, "TTransmissionLogFrame", u"Transmisja zalogowana przez urządzenie"_s,
         &Make<console::TTransmissionLogFrame>, 0, &console::TTransmissionLogFrameSpec},
        {78, "TModemLinesControlFrame", u"Sterowanie liniami modemowymi"_s,
         &Make<console::TModemLinesControlFrame>, 1, &console::TModemLinesControlFrameSpec},
        {80, "TNotificationsFrame", u"Powiadomienia"_s, &Make<TNotificationsFrame>, 0,
         &TNotificationsFrameSpec},
        {81, "TPC2ApplicationControlFrame", u"Sterowanie aplikacją PC2 z PC i odbiór statusu"_s, nullptr, 1,
         &console::TPC2ApplicationControlFrameSpec},
        {82, "TApplicationStateControlFrame", u"Sterowanie statusem aplikacji"_s, nullptr, 1,
         &console::TApplicationStateControlFrameSpec},
        {89, "TConsoleFrame", u"Testy konsoli"_s, &Make<console::TConsoleFrame>, 1},
        {86, "TPrintoutTransmissionFrame", u"Transmisja danych wydruku"_s,
         &Make<console::TPrintoutTransmissionFrame>, 1, &console::TPrintoutTransmissionFrameSpec},
        {108, "TECopyFrame", u"Kopia elektroniczna"_s, nullptr, 1, &TECopyFrameSpec},
        {83, "TGraphicHeaderFrame", u"Nagłówek graficzny"_s, &Make<TGraphicHeaderFrame>, 1,
         &TGraphicHeaderFrameSpec},
        {162, "TAutoPowerOffFrame", u"Autowyłączanie"_s, &Make<TAutoPowerOffFrame>, 1,
         &TAutoPowerOffFrameSpec},
        {91, "TDLEAndENQTestFrame", u"Testy DLE / ENQ"_s, &Make<console::TDLEAndENQTestFrame>, 1},
        {158, "TMACFrame", u"Programowanie numeru MAC"_s, nullptr, 1, &TMACFrameSpec},
        {141, "TSetCertificatesFrame", u"Programowanie certyfikatów"_s, nullptr, 0,
         &TSetCertificatesFrameSpec},
        {157, "TCertificatesFrame", u"Programowanie certyfikatu odczytanego z pliku"_s,
         &Make<TCertificatesFrame>, 1, &TCertificatesFrameSpec},
        {140, "TServerAddressFrame", u"Programowanie i odczyt adresów serwerów"_s, &Make<TServerAddressFrame>,
         0, &TServerAddressFrameSpec},
        {156, "TUSBSettingsFrame", u"Programowanie i odczyt ustawień USB"_s, nullptr, 1,
         &TUSBSettingsFrameSpec},
        {142, "TReadPublicKeysFrame", u"Odczyt kluczy publicznych z TPM"_s, &Make<TReadPublicKeysFrame>, 0,
         &TReadPublicKeysFrameSpec},
        {143, "TReadLogsFrame", u"Odczyt logów modułów"_s, &Make<TReadLogsFrame>, 1, &TReadLogsFrameSpec},
        {144, "TReadUpgradeLogsFrame", u"Odczyt logów aktualizacji"_s, &Make<TReadUpgradeLogsFrame>, 1,
         &TReadUpgradeLogsFrameSpec},
        {152, "TReadActualizationStateFrame", u"Odczyt informacji o stanie aktualizacji"_s, nullptr, 0,
         &TReadActualizationStateFrameSpec},
        {153, "TActualizationControlFrame", u"Sterowanie procesem aktualizacji"_s, nullptr, 1,
         &TActualizationControlFrameSpec},
        {150, "TPrintoutsFromProtectedMemoryFrame", u"Wydruki z pamięci chronionej"_s, nullptr, 1,
         &console::TPrintoutsFromProtectedMemoryFrameSpec},
        {151, "TDataInitializationFrame", u"Inicjalizacja danych początkowych"_s, nullptr, 1,
         &TDataInitializationFrameSpec},
        {154, "TRepositoryInformationsFrame", u"Pobranie informacji o wysyłkach do repozytorium "_s, nullptr,
         1, &TRepositoryInformationsFrameSpec},
        {155, "TPrintProtectedMemoryDocumentFrame", u"Wydruk danych dokumentu z pamięci chronionej"_s,
         nullptr, 0, &console::TPrintProtectedMemoryDocumentFrameSpec},
        {179, "TForceTasksFrame", u"Wymuszenia"_s, nullptr, 4, &TForceTasksFrameSpec},
        {180, "TKeyDatesFrame", u"Daty kluczy współdzielonych"_s, nullptr, 4, &TKeyDatesFrameSpec},
        {181, "TVersionAndCRCFrame", u"Wersja i suma kontrolna"_s, nullptr, 4,
         &console::TVersionAndCRCFrameSpec},
        {182, "TActualizerVersionFrame", u"Wersja aktualizatora oprogramowania"_s, nullptr, 4,
         &console::TActualizerVersionFrameSpec},
        {183, "TRepositoryCommunicationStatusFrame", u"Ststus komunikacji z repozytorium"_s, nullptr, 4,
         &TRepositoryCommunicationStatusFrameSpec},
        {184, "TEReceiptStatusFrame", u"e-paragon (wymuszenie zadań i odczyt statusu)"_s, nullptr, 4,
         &TEReceiptStatusFrameSpec},
        {185, "TOwnershipTypeFrame", u"Typ własności kasy"_s, nullptr, 4, &console::TOwnershipTypeFrameSpec},
        {186, "TEFTFrame", u"Operacje z terminalem płatniczym"_s, nullptr, 4, &TEFTFrameSpec},
        {187, "TPrintoutStorageFrame", u"Zapis danych wydruku"_s, nullptr, 4,
         &console::TPrintoutStorageFrameSpec},
        {188, "TVerifyDailyReportsChainFrame", u"Ciągłość łańcucha raportów dobowych"_s, nullptr, 4,
         &console::TVerifyDailyReportsChainFrameSpec},
        {146, "TSetDiscountFromXQRTFrame", u"Rabat naliczony do pozycji paragonu"_s, nullptr, 1,
         &TSetDiscountFromXQRTFrameSpec},
        {147, "TDiscountRuleFrame", u"Reguła rabatowa dla towaru"_s, nullptr, 1, &TDiscountRuleFrameSpec},
        {148, "TCheckEANFrame", u"Sprawdzenie, czy towar istnieje"_s, nullptr, 1, &TCheckEANFrameSpec},
        {149, "TResetDiscountsTableFrame", u"Zerowanie tabeli definicji rabatów"_s, nullptr, 1,
         &TResetDiscountsTableFrameSpec},
        {100, "TPLUDBFrame", u"Towary"_s, &Make<TPLUDBFrame>, 1, &TPLUDBFrameSpec},
        {109, "TPLUDeleteFrame", u"Usuwanie towarów"_s, nullptr, 1, &TPLUDeleteFrameSpec},
        {102, "TNonFiscalPrintoutOperationsFrame", u"Wydruki niefiskalne"_s, nullptr, 1,
         &TNonFiscalPrintoutOperationsFrameSpec},
        {103, "TPLUDBReportFrame", u"Raport bazy towarów"_s, nullptr, 1, &TPLUDBReportFrameSpec},
        {104, "TNonResettingDailyReportFrame", u"Raport dobowy niezerujący"_s, nullptr, 1,
         &console::TNonResettingDailyReportFrameSpec},
        {105, "TPLUDBParametersFrame", u"Odczyt parametrów bazy"_s, nullptr, 1, &TPLUDBParametersFrameSpec},
        {106, "TSetLanguageFrame", u"Zmiana języka"_s, nullptr, 1, &TSetLanguageFrameSpec},
        {107, "TPrintReceiptCopyFrame", u"Kopia paragonu"_s, nullptr, 1, &TPrintReceiptCopyFrameSpec},
        {101, "TPrintoutGraphicOperationsFrame", u"Programowanie grafiki"_s,
         &Make<TPrintoutGraphicOperationsFrame>, 1, &TPrintoutGraphicOperationsFrameSpec},
        {84, "TBarCodePrintingFrame", u"Drukowanie kodu kreskowego"_s, nullptr, 0,
         &TBarCodePrintingFrameSpec},
        {90, "TDiscountInReceiptItemFrame", u"Rabat do pozycji paragonu"_s, nullptr, 0,
         &TDiscountInReceiptItemFrameSpec},
    };
    // The rows' order is also the order of the pages in the catalogue. The captions repeat those
    // of the tree but are not linked to them, so changing a text here leaves the tree's text as it
    // was.
    return entries;
}

// Makes the frame for one row, trying three ways in turn: the row's factory, then a general frame
// built from its description, then a bare frame with just a title. Row 1 takes the first way and
// row 2 the second. Every call makes a new frame; none is kept or reused here. The row's flag bit
// is copied in the last way alone, so in the other two it is up to the factory or the description
// to provide the frame's flags.
TBasicFrame *CreateOperationFrame(const TOperationEntry &Entry, QWidget *Parent)
{
    // Must be tested before the description, because many rows have both. Row 161, for example,
    // names Make<TTextHeaderFrame> and TTextHeaderFrameSpec; with the tests the other way round it
    // would get the general frame and its own class would not be used. The entry is passed along
    // for MakeFromSpec, which reads the description from it.
    if (Entry.Factory)
        return Entry.Factory(Parent, Entry);
    // Commands without a class of their own end up here. The class name in such a row,
    // "TSetPTUFrame" in row 2 for instance, then serves as a name and does not have to exist as a
    // type, since nothing but the text is taken from it.
    if (Entry.Spec)
        return console::CreateSpecFrame(*Entry.Spec, Parent);
    // A command whose frame is not built yet: its caption and the bit that hides it.
    auto *frame = new TBasicFrame(Parent);
    // The full class name is used here, with its "T" and "Frame", while OperationsCatalogue
    // shortens the same text for the page name. Code that searches by name has to know which of
    // the two it is looking at. QLatin1String suffices because the class names are plain ASCII;
    // the captions are not, and are stored as QString.
    frame->setObjectName(QLatin1String(Entry.FrameClass));
    // This is the one place in these functions where the row's caption is shown. The text in the
    // tree comes from StoredTree, so the two have to be changed together to stay alike.
    frame->Title->setText(Entry.Caption);
    // The table uses 0, 1, 2, 4 and 8, each non-zero value a single bit, so that a mask can test
    // them independently. Groups of commands share one: the ticket rows 128 to 138 have 2, rows
    // 179 to 188 have 4 and the taxi rows 163 to 166 have 8. A row with 0 carries no bit that
    // could hide it. A further group needs the next free power of two, since a value such as 3
    // would stand for two groups at once.
    frame->Flags = Entry.FlagsBit;
    return frame;
}

// Puts the tree and the pages together into a new catalogue on each call. The pages come in table
// order, followed by two that have no frame. No widget is made here, so the call costs little more
// than copying texts, and a frame that is never opened is never built. StoredTree is an object at
// namespace scope while the entry table is built on demand, so a call from another file's static
// initialiser could come before the tree is filled; calling from main() onwards avoids that.
console::TOperationsCatalogue OperationsCatalogue()
{
    console::TOperationsCatalogue catalogue;
    // A copy, so a caller that changes its tree leaves the stored one alone. Parentage is given by
    // order and depth: "[7]Paragon" at depth 2 belongs to the closest earlier node at depth 1,
    // "[-1]Początek transakcji", and that one to "[-2]Transakcje" at depth 0. Moving a folder
    // means moving the nodes below it as well. Folder tags do not identify a folder, as -1, -17
    // and -18 each occur more than once; the positive tags are the ones to match with the pages.
    catalogue.Tree = StoredTree;
    // Has to be a reference. The callback below captures it, and with a copy per round it would
    // point to a row that is gone when the loop moves on.
    for (const TOperationEntry &entry : OperationEntries()) {
        // The page name is the class name without its leading "T" and its trailing "Frame":
        // "TSetPTUFrame" becomes "SetPTU" and "TShiftReport2Frame" becomes "ShiftReport2". Just
        // one "T" is removed, so "TTextHeaderFrame" gives "TextHeader". Because the name comes
        // from the row and not from the frame object, rows 33, 167 and 168 get three different
        // names, "CashierLogin", "CashierPasswordChange" and "CashierAddToList", although one
        // class serves them all. Renaming a class in the table therefore renames its page too.
        QString name = QLatin1String(entry.FrameClass);
        if (name.startsWith(u'T'))
            name.remove(0, 1);
        // The 5 removed below is the length of "Frame", so the two have to change together. The
        // test is case-sensitive, and a class name with another ending keeps its whole tail.
        if (name.endsWith(u"Frame"_s))
            name.chop(5);
        // The page gets the row's tag, the short name and a callback that makes the frame when it
        // is run. Capturing the loop's reference binds the callback to the row in the static table
        // and not to the loop variable, so it still works after this function has returned. Each
        // run makes another frame under the parent given at that time. The row is read at that
        // moment as well, so factory and description need not be copied into the page.
        catalogue.Pages.push_back(
            {entry.Tag, name, [&entry](QWidget *Parent) { return CreateOperationFrame(entry, Parent); }});
    }
    // The templates of the editing dialogs and an empty page, neither with a frame.
    catalogue.Pages.push_back({110, u"Programowanie"_s, {}});
    // Tag 125 has neither a name nor a callback, and the page before it, 110, has a name but no
    // callback. Code that opens pages has to test the callback before running it, and must not
    // expect every page to have a name. Neither tag occurs in the tree or in the entry table, so a
    // search that starts from those two does not find these pages, and new commands must not take
    // the numbers.
    catalogue.Pages.push_back({125, QString(), {}});
    // The catalogue can be copied or moved freely and outlive this call: its tree and names are
    // its own, and its callbacks refer to the static entry table and to nothing local to this
    // function.
    return catalogue;
}
