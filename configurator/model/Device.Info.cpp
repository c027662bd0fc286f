/*
 * Holds what is known about one fiscal device and turns it into display text, a binary stream, an
 * INI section and a text dump. ForEachField is the hub: it hands the fields, with their names and
 * optional text functions and setters, to a visitor, and the stream, INI and dump classes are such
 * visitors, so saving and loading walk the same list. Reset fills in the unknown values. Two
 * setters also rename record kinds in FMInfo, and IsFiscalPrinter may settle the device kind as a
 * side effect. The folder methods build storage paths from the configuration string and the unique
 * number.
 */
#include "Device.Info.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Communication.Config.Utils.h"

#include <QDir>
#include <QIODevice>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <type_traits>

QString rstrProtokolNieznany = QStringLiteral("Nieznana odmiana urządzenia");
QString rstrProtokolQLM = QStringLiteral("Protokół QUELMAR");
QString rstrProtokolQLMZGODNY = QStringLiteral("Protokół QUELMAR ZGODNY");
QString rstrProtokolECR = QStringLiteral("Protokół DRAVEL");
QString rstrProtokolTAXI = QStringLiteral("Protokół TAXI");
QString rstrProtokolXML = QStringLiteral("Protokół XML");
QString rstrProtokolQUELAPI = QStringLiteral("Protokół QuelApi");

QString rstrTypDrukarka = QStringLiteral("Drukarka fiskalna");
QString rstrTypKasaSprzetowa = QStringLiteral("Kasa fiskalna");
QString rstrTypKasaWirtualna = QStringLiteral("Wirtualna kasa fiskalna");
QString rstrTypKasaZFakturami = QStringLiteral("Kasa fiskalna z obsługą faktur");
QString rstrTypKasaTaxi = QStringLiteral("Kasa do taksówek");

QString rstrTrybNiefiskalny = QStringLiteral("Niefiskalny");
QString rstrTrybFiskalny = QStringLiteral("Fiskalny");
QString rstrTrybFiskalnyZamkniety = QStringLiteral("Fiskalny zamknięty");

QString rstrOpcjeNieznane = QStringLiteral("Nieznana odmiana urządzenia");
QString rstrOpcjeStandard = QStringLiteral("Standardowa odmiana urządzenia");
QString rstrOpcjeApteczne = QStringLiteral("Apteczna odmiana urządzenia");
QString rstrOpcjeBiletowe = QStringLiteral("Biletowa odmiana urządzenia");

// Same wording as the options above, but in variables of their own: OpcjeProducentaToStr picks one
// option, while FunkcjeUrzadzeniaToStr can join several functions in one text.
QString rstrFunkcjeStandard = QStringLiteral("Standardowa odmiana urządzenia");
QString rstrFunkcjeApteczne = QStringLiteral("Apteczna odmiana urządzenia");
QString rstrFunkcjeBiletowe = QStringLiteral("Biletowa odmiana urządzenia");

QString rstrCzcionkaNieznana = QStringLiteral("Nieznana czcionka");
QString rstrCzcionkaNormalna = QStringLiteral("Czcionka normalna");
QString rstrCzcionkaPowiekszona = QStringLiteral("Czcionka powiększona");

QString rstrBrakInformacji = QStringLiteral("Brak informacji o obcinaczu");
QString rstrWylaczony = QStringLiteral("Obcinacz wyłączony");
QString rstrWlaczony = QStringLiteral("Obcinacz włączony");
QString rstrBrakObcinacza = QStringLiteral("Brak obcinacza");

QString rstrNieznanaIloscPapieru = QStringLiteral("Brak informacji o ilości papieru");
QString rstrPonizejPoziomuKrytycznego = QStringLiteral("Poniżej poziomu krytycznego");
QString rstrPowyzejPoziomuKrytycznego = QStringLiteral("Powyżej poziomu krytycznego");
QString rstrFunkcjonalnoscNieObslugiwana = QStringLiteral("Brak funkcji odsyłającej ilość papieru");

QString rstrMechanizmDwucalowy = QStringLiteral("Dwucalowy");
QString rstrMechanizmTrzycalowy = QStringLiteral("Trzycalowy");

QString rstrOgolne = QStringLiteral("Ogólne");
QString rstrTaksowkowe = QStringLiteral("Taksówkowe");
QString rstrApteczne = QStringLiteral("Apteczne");
QString rstrBiletowe = QStringLiteral("Biletowe");
QString rstrGastronomiczne = QStringLiteral("Gastronomiczne");
QString rstrDoAutomatow = QStringLiteral("Do automatów");
QString rstrWolnoclowe = QStringLiteral("Wolnocłowe");
QString rstrNieznane = QStringLiteral("Nieznane");

QString rstrGlobalny = QStringLiteral("Globalna");
QString rstrDobowy = QStringLiteral("Dobowa");

QString rstrWlasna = QStringLiteral("Wlasna");
QString rstrDzierzawiona = QStringLiteral("Dzierżawiona");
QString rstrLeasing = QStringLiteral("Leasing");
QString rstrWynajem = QStringLiteral("Wynajem");
QString rstrInny = QStringLiteral("Inny");

QString rstrPracaNaAkumulatorze = QStringLiteral("Praca na akumulatorze");
QString rstrPracaNaZasilaczu = QStringLiteral("Praca na zasilaczu");

QString rstrRozladowany = QStringLiteral("Całkiem rozładowany");
QString rstrNiskiPoziomNaladowania = QStringLiteral("Niski poziom naładowania");
QString rstrNaladowany = QStringLiteral("Naładowany i działa poprawnie");
QString rstrLadowanie = QStringLiteral("Ładowanie");
QString rstrNapieciePozaZakresem = QStringLiteral("Napięcie poza zakresem");
QString rstrUszkodzony = QStringLiteral("Uszkodzony");

QString rstrRozladowana = QStringLiteral("Rozładowana / uszkodzona");
QString rstrDoNaladowania = QStringLiteral("Kwalifikuje się do naładowania");
QString rstrStanBateriiDobry = QStringLiteral("Stan baterii dobry");

QString rstrNieznanyStanQuelApi = QStringLiteral("Nieznany");
QString rstrQuelApiNieaktywny = QStringLiteral("Nieaktywny");
QString rstrQuelApiAktywny = QStringLiteral("Aktywny");

QString rstrNieznanyProtokolQuelApi = QStringLiteral("Nieznany");
QString rstrProtokolQuelApiHTTP = QStringLiteral("HTTP");
QString rstrProtokolQuelApiHTTPS = QStringLiteral("HTTPS");

QString rstrNieznanyStanMonitoraQuelApi = QStringLiteral("Nieznany");
QString rstrMonitorQuelApiWylaczony = QStringLiteral("Wyłączony");
QString rstrMonitorQuelApiWlaczony = QStringLiteral("Włączony");

// Two vocabularies for the special tax-rate codes: the short words "brak" and "zw" serve
// GetStawkaPTUToString, the three longer ones serve StawkaToStr and through it the text dump.
QString rstrStawkaBrak = QStringLiteral("brak");
QString rstrStawkaZw = QStringLiteral("zw");
QString rstrStawkaNiezdefiniowana = QStringLiteral("Niezdefiniowana");
QString rstrStawkaNieuzywana = QStringLiteral("Nieużywana");
QString rstrStawkaZwolniona = QStringLiteral("Zwolniona");

QString rstrStawkaOutOfRange = QStringLiteral("Oznaczeniem stawki PTU musi być litera od A do G.");
QString rstrDeviceInfoObjectNotAssigned =
    QStringLiteral("Obiekt przechowujący informacje o urządzeniu nie został przypisany.");
QString rstrDeviceInfoStreamWriteError =
    QStringLiteral("Podczas zapisu informacji o urządzeniu wystąpił błąd.");
QString rstrDeviceInfoStreamReadError =
    QStringLiteral("Podczas odczytu informacji o urządzeniu wystąpił błąd.");

namespace {

// Fixed-point text of v / 100 with two decimals in the user's locale, without thousands grouping.
QString HundredthsToText(qint32 Value)
{
    // The flag is added to the options the locale already has, so the user's other number settings
    // stay. 123456 becomes 1234.56 with the locale's own decimal sign. A 32-bit integer is exact
    // in a double, so two decimals lose nothing.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(double(Value) / 100.0, 'f', 2);
}

} // namespace

QString TypUrzadzeniaToStr(TTypUrzadzenia Value)
{
    switch (Value) {
    case TTypUrzadzenia::TypDrukarka:
        return rstrTypDrukarka;
    case TTypUrzadzenia::TypKasaSprzetowa:
        return rstrTypKasaSprzetowa;
    case TTypUrzadzenia::TypKasaWirtualna:
        return rstrTypKasaWirtualna;
    case TTypUrzadzenia::TypKasaZFakturami:
        return rstrTypKasaZFakturami;
    case TTypUrzadzenia::TypKasaTaxi:
        return rstrTypKasaTaxi;
    default:
        return QString();
    }
}

QString TrybDzialaniaToStr(TTrybDzialania Value)
{
    switch (Value) {
    case TTrybDzialania::TrybNiefiskalny:
        return rstrTrybNiefiskalny;
    case TTrybDzialania::TrybFiskalny:
        return rstrTrybFiskalny;
    case TTrybDzialania::TrybFiskalnyZamkniety:
        return rstrTrybFiskalnyZamkniety;
    default:
        return QString();
    }
}

QString OpcjeProducentaToStr(TOpcjeProducenta Value)
{
    switch (Value) {
    case TOpcjeProducenta::OpcjeStandard:
        return rstrOpcjeStandard;
    case TOpcjeProducenta::OpcjeApteczne:
        return rstrOpcjeApteczne;
    case TOpcjeProducenta::OpcjeBiletowe:
        return rstrOpcjeBiletowe;
    default:
        return rstrOpcjeNieznane;
    }
}

// The argument is a set, so the texts of the functions it contains are strung together. Three
// spaces follow each text, the last one included, and an empty set gives an empty string.
QString FunkcjeUrzadzeniaToStr(TDostepneFunkcjeUrzadzenia Value)
{
    static const QString gap = QStringLiteral("   ");
    QString result;
    if (Value.Contains(TFunkcjeUrzadzenia::FunkcjeStandard))
        result += rstrFunkcjeStandard + gap;
    if (Value.Contains(TFunkcjeUrzadzenia::FunkcjeApteczne))
        result += rstrFunkcjeApteczne + gap;
    if (Value.Contains(TFunkcjeUrzadzenia::FunkcjeBiletowe))
        result += rstrFunkcjeBiletowe + gap;
    return result;
}

QString RodzajCzcionkiToStr(TRodzajCzcionki Value)
{
    switch (Value) {
    case TRodzajCzcionki::CzcionkaNormalna:
        return rstrCzcionkaNormalna;
    case TRodzajCzcionki::CzcionkaPowiekszona:
        return rstrCzcionkaPowiekszona;
    default:
        return rstrCzcionkaNieznana;
    }
}

QString TrybPracyObcinaczaToStr(TTrybPracyObcinacza Value)
{
    switch (Value) {
    case TTrybPracyObcinacza::Wylaczony:
        return rstrWylaczony;
    case TTrybPracyObcinacza::Wlaczony:
        return rstrWlaczony;
    case TTrybPracyObcinacza::BrakObcinacza:
        return rstrBrakObcinacza;
    default:
        return rstrBrakInformacji;
    }
}

QString IloscPapieruToStr(TIloscPapieru Value)
{
    switch (Value) {
    case TIloscPapieru::PonizejPoziomuKrytycznego:
        return rstrPonizejPoziomuKrytycznego;
    case TIloscPapieru::PowyzejPoziomuKrytycznego:
        return rstrPowyzejPoziomuKrytycznego;
    case TIloscPapieru::FunkcjonalnoscNieObsługiwana:
        return rstrFunkcjonalnoscNieObslugiwana;
    default:
        return rstrNieznanaIloscPapieru;
    }
}

QString MechanizmDrukujacyToStr(TMechanizmDrukujacy Value)
{
    switch (Value) {
    case TMechanizmDrukujacy::MechanizmDwucalowy:
        return rstrMechanizmDwucalowy;
    case TMechanizmDrukujacy::MechanizmTrzycalowy:
        return rstrMechanizmTrzycalowy;
    default:
        return QString();
    }
}

QString PrzeznaczenieToStr(TPrzeznaczenie Value)
{
    switch (Value) {
    case TPrzeznaczenie::Ogolne:
        return rstrOgolne;
    case TPrzeznaczenie::Taksowkowe:
        return rstrTaksowkowe;
    case TPrzeznaczenie::Apteczne:
        return rstrApteczne;
    case TPrzeznaczenie::Biletowe:
        return rstrBiletowe;
    case TPrzeznaczenie::Gastronomiczne:
        return rstrGastronomiczne;
    case TPrzeznaczenie::DoAutomatow:
        return rstrDoAutomatow;
    case TPrzeznaczenie::Wolnoclowe:
        return rstrWolnoclowe;
    default:
        return rstrNieznane;
    }
}

QString TypWlasnosciToStr(TTypWlasnosci Value)
{
    switch (Value) {
    case TTypWlasnosci::Wlasna:
        return rstrWlasna;
    case TTypWlasnosci::Dzierzawiona:
        return rstrDzierzawiona;
    case TTypWlasnosci::Leasing:
        return rstrLeasing;
    case TTypWlasnosci::Wynajem:
        return rstrWynajem;
    case TTypWlasnosci::Inny:
        return rstrInny;
    default:
        return QString();
    }
}

// Negative codes stand for special rates and are tested before the value is taken as hundredths of
// a percent. 2300 gives 23.00% with the locale's decimal sign; both decimals stay, unlike in
// GetStawkaPTUToString, which gives 23%.
QString StawkaToStr(qint32 Value)
{
    switch (Value) {
    case -4:
        return rstrStawkaNiezdefiniowana;
    case -2:
        return rstrStawkaNieuzywana;
    case -1:
        return rstrStawkaZwolniona;
    default:
        return HundredthsToText(Value) + QLatin1Char('%');
    }
}

// The configuration string is set by the initializer and survives the call, because Reset does not
// touch it.
TDeviceInfo::TDeviceInfo(const QString &ConfigString) : FConfigString(ConfigString)
{
    Reset();
}

// Returns the record to "nothing read yet": -1 for numbers, a null QDateTime for dates, the
// unknown member for most enumerations. A new field needs a line here, otherwise a reused record
// keeps the value of the previous device. FConfigString stays, as it describes where the device is
// reached and stored, not what it reported.
void TDeviceInfo::Reset()
{
    // Goes through the setter so that record kind 3 gets its default name back. With an unknown
    // protocol the setter does not ask IsFiscalPrinter, so the old device kind, cleared just
    // below, has no influence.
    SetRodzajProtokolu(TRodzajProtokolu::ProtokolNieznany);
    FTypUrzadzenia = TTypUrzadzenia::TypNieznany;
    FNazwaUrzadzenia = DEVICE_INFO_DEFAULT_STRING;
    FWersjaProgramu = DEVICE_INFO_DEFAULT_STRING;
    FWersjaModuluDrukujacego = DEVICE_INFO_DEFAULT_STRING;
    FIloscZnakowWLiniiMax = -1;
    FIloscZnakowWLinii = -1;
    FSzerokoscPapieru = -1;
    FRodzajCzcionki = TRodzajCzcionki::CzcionkaNieznana;
    FObcinacz = TTrybPracyObcinacza::BrakInformacji;
    FIloscPapieru = TIloscPapieru::NieznanaIloscPapieru;
    FNazwaSystemu = DEVICE_INFO_DEFAULT_STRING;
    FWersjaSystemu = DEVICE_INFO_DEFAULT_STRING;
    FRozmiarPamieciFiskalnej = -1;
    FRozmiarRekordu = -1;
    // Also through the setter: an unknown mode gives record kind 17 its fiscal name, since just
    // TrybNiefiskalny selects the training name.
    SetTrybDzialania(TTrybDzialania::TrybNieznany);
    FNumerUnikatowy = DEVICE_INFO_DEFAULT_STRING;
    FNumerNIP = DEVICE_INFO_DEFAULT_STRING;
    FMaksymalnaLiczbaRekordow = -1;
    FLiczbaRekordow = -1;
    FMaksymalnaLiczbaRaportowDobowych = -1;
    FLiczbaRaportowDobowych = -1;
    FMaksymalnaLiczbaZerowanRAM = -1;
    FLiczbaZerowanRAM = -1;
    FMaksymalnaLiczbaZmianStawekPTU = -1;
    FLiczbaZmianStawekPTU = -1;
    FMaksymalnaLiczbaZmianWaluty = -1;
    FLiczbaZmianWaluty = -1;
    FDataFiskalizacji = QDateTime();
    FDataZamknieciaTrybuFiskalnego = QDateTime();
    FNazwaBiezacejWaluty = DEVICE_INFO_DEFAULT_STRING;
    FDataOstatniegoRaportuDobowego = QDateTime();
    FDataOstatniegoZapisuDoPamieciFiskalnej = QDateTime();
    FLiczbaZapisow = -1;
    FMaksymalnaLiczbaZapisow = -1;
    FLiczbaZmianStawekUlg = -1;
    FLiczbaZmianGrupUlg = -1;
    FLiczbaPrzegladowSerwisowych = -1;
    FMaksymalnaLiczbaPrzegladowSerwisowych = -1;
    FRozmiarZapisanychDanych = -1;
    FMaksymalnyRozmiarDoZapisu = -1;
    FOpcjeProducenta = TOpcjeProducenta::OpcjeNieznane;
    FFunkcjeUrzadzenia = TDostepneFunkcjeUrzadzenia();
    FIloscTowarowWBazie = -1;
    FPortKomunikacyjny = DEVICE_INFO_DEFAULT_STRING;
    FNumerPamieciChronionej = -1;
    FEtykietaPamieciChronionej = DEVICE_INFO_DEFAULT_STRING;
    FOstatniJPKID = -1;
    FPierwszyRaportDobowyWPamieciChronionej = -1;
    FWolneMiejsceWPamieciChronionej = -1;
    FPojemnoscPamieciChronionej = -1;
    FNumerSeryjny = DEVICE_INFO_DEFAULT_STRING;
    FMechanizmDrukujacy = TMechanizmDrukujacy::MechanizmNieznany;
    FAdresMAC = DEVICE_INFO_DEFAULT_STRING;
    FAdresSerweraCPD = DEVICE_INFO_DEFAULT_STRING;
    FNumerEwidencyjny = DEVICE_INFO_DEFAULT_STRING;
    FIdentyfikatorPamieciChronionej = DEVICE_INFO_DEFAULT_STRING;
    FPrzeznaczenie = TPrzeznaczenie::Nieznane;
    FTypNumeracji = TTypNumeracji::NieznanyTypNumeracji;
    FTypWlasnosci = TTypWlasnosci::NieznanyTypWlasnosci;
    FDataOstatniejWysylkiDoCRK = QDateTime();
    FDataPoprawnejWysylkiDoCRK = QDateTime();
    FOstatniWyslanyJPKID = -1;
    // Rates cannot use -1 for unknown, because -1 already means an exempt rate and -2 an unused
    // one; -4 is the undefined code. The totalizers below have no such codes and start at -1.
    FStawkaPTU.fill(-4);
    FOstatniBlad = -1;
    FTransakcjaOtwarta = -1;
    FOstatniaTransakcjaOK = -1;
    FIloscZerowan = -1;
    FDataOstatniegoZapisuDoPF = QDateTime();
    FIloscParagonow = -1;
    FTotalizer.fill(-1);
    FGotowkaWKasie = -1;
    FDataICzas = QDateTime();
    FDataPrzegladu = QDateTime();
    FDataBlokady = QDateTime();
    FAdresSerweraEDokumentow = DEVICE_INFO_DEFAULT_STRING;
    FSzyfrowanieEDokumentow = -1;
    FFormatEDokumentow = -1;
    FProtokolEDokumentow = -1;
    FKluczEDokumentow = DEVICE_INFO_DEFAULT_STRING;
    FTrybDzialaniaEDokumentow = -1;
    FTimeoutEDokumentow = -1;
    FTimeoutKomunikatuEDokumentow = -1;
    FSprawdzaniePolaczeniaZSerweremEDokumentow = -1;
    FZmianaAdresuSerweraEDokumentowZMenu = -1;
    FZmianaAdresuSerweraEDokumentowPoProtokole = -1;
    FAutomatyczneNadawanieIdTransakcji = -1;
    FZezwalajNaTworzenieEDokumentow = -1;
    FZezwalajNaWysylanieEDokumentow = -1;
    FWysylaneTypyEDokumentow = -1;
    FTrybZasilania = TTrybZasilania::NieznanyTrybZasilania;
    FNapiecieZasilacza = -1;
    FNapiecieAkumulatora = -1;
    FNapiecieBaterii = -1;
    FStanAkumulatora = TStanAkumulatora::NieznanyStanAkumulatora;
    FStanBaterii = TStanBaterii::NieznanyStanBaterii;
    FPoziomNaladowaniaAkumulatora = -1;
    // A device that has not reported its cloud-API state counts as not supporting it.
    FStanUslugiQuelApi = TStanUslugiQuelApi::QuelApiNieobslugiwany;
    FProtokolQuelApi = TProtokolQuelApi::NieznanyProtokolQuelApi;
    FMonitorQuelApi = TMonitorQuelApi::NieznanyStanMonitoraQuelApi;
    FIloscSerwerowQuelApi = -1;
    FCzasWaznosciTokenaQuelApi = -1;
    FLimitPobranTokenaQuelApi = -1;
    FCzasDlaLimituPobranTokenaQuelApi = -1;
}

void TDeviceInfo::Assign(const TDeviceInfo &Source)
{
    // Copying a record onto itself would change no data, so it returns before the setters run and
    // touch the record names.
    if (&Source == this)
        return;
    // The folder methods root their paths in the configuration string. Keeping the old one means
    // that the copy takes over the device's data but still stores its files under this record's
    // own root.
    const QString configString = FConfigString;
    *this = Source;
    FConfigString = configString;
    // The setters rename the fiscal-memory record kinds to fit the copied device; the device kind they may
    // settle on the way stays as the source has it, so the copy is exact.
    SetRodzajProtokolu(Source.FRodzajProtokolu);
    // Needed when the source has protocol QLM and an unknown device kind: the setter above then
    // settles the kind from the name, and this line turns it back to unknown. It has to come after
    // that call.
    FTypUrzadzenia = Source.FTypUrzadzenia;
    SetTrybDzialania(Source.FTrybDzialania);
}

// Besides storing the protocol, picks the name of fiscal-memory record kind 3: a reset of the
// verification database on a QLM fiscal printer, a reset of the PLU database otherwise.
// ProtokolQLMZGODNY counts as otherwise here.
void TDeviceInfo::SetRodzajProtokolu(TRodzajProtokolu Value)
{
    FRodzajProtokolu = Value;
    if (TFMRecordInfo *kind = FMInfo->GetByID(3)) {
        // The order of the two tests matters. IsFiscalPrinter can write FTypUrzadzenia when the
        // kind is unknown, and it is asked just for ProtokolQLM, so setting another protocol never
        // settles the kind. For QLM, the device name should be in place before this call.
        const bool verification = Value == TRodzajProtokolu::ProtokolQLM && IsFiscalPrinter();
        kind->SetName(verification ? rstrRecordType_3_VerificationDBReset : rstrRecordType_3_PLUDBReset);
    }
}

QString TDeviceInfo::GetRodzajProtokoluToString() const
{
    switch (FRodzajProtokolu) {
    case TRodzajProtokolu::ProtokolQLM:
        return rstrProtokolQLM;
    case TRodzajProtokolu::ProtokolQLMZGODNY:
        return rstrProtokolQLMZGODNY;
    case TRodzajProtokolu::ProtokolECR:
        return rstrProtokolECR;
    case TRodzajProtokolu::ProtokolTAXI:
        return rstrProtokolTAXI;
    case TRodzajProtokolu::ProtokolXML:
        return rstrProtokolXML;
    case TRodzajProtokolu::ProtokolQUELAPI:
        return rstrProtokolQUELAPI;
    default:
        return rstrProtokolNieznany;
    }
}

// Record kind 17 marks the start of a mode, and its name follows the mode set here: the training
// name for TrybNiefiskalny, the fiscal name for the fiscal, closed and unknown modes. If the table
// has no kind 17, the mode is still stored.
void TDeviceInfo::SetTrybDzialania(TTrybDzialania Value)
{
    FTrybDzialania = Value;
    if (TFMRecordInfo *kind = FMInfo->GetByID(17))
        kind->SetName(Value == TTrybDzialania::TrybNiefiskalny ? rstrRecordType_17_TrainingFiscalModeBeg
                                                               : rstrRecordType_17_FiscalModeBeg);
}

// Common gate for the rates and the totalizers: 'A' gives 0, 'D' gives 3, 'G' gives 6. A
// lower-case letter or 'H' throws before an array is touched, so the callers can index without a
// check of their own.
int TDeviceInfo::StawkaIndex(QChar Stawka)
{
    if (Stawka < QLatin1Char('A') || Stawka > QLatin1Char('G'))
        throw EStawkaOutOfRange(rstrStawkaOutOfRange);
    return Stawka.unicode() - 'A';
}

qint32 TDeviceInfo::GetStawkaPTU(QChar Stawka) const
{
    return FStawkaPTU[std::size_t(StawkaIndex(Stawka))];
}

void TDeviceInfo::SetStawkaPTU(QChar Stawka, qint32 Value)
{
    FStawkaPTU[std::size_t(StawkaIndex(Stawka))] = Value;
}

// Short form of a rate for display. 2300 gives 23%, 2350 gives 23.5% with the locale's decimal
// sign, 0 gives 0%, and the negative codes give a word or an empty text without a percent sign.
QString TDeviceInfo::GetStawkaPTUToString(QChar Stawka) const
{
    const qint32 value = GetStawkaPTU(Stawka);
    // The codes leave the function here; had they gone on, -1 would be printed as a negative
    // hundredth of a percent.
    switch (value) {
    case -4:
    case -3:
        return QString();
    case -2:
        return rstrStawkaBrak;
    case -1:
        return rstrStawkaZw;
    default:
        break;
    }
    QString text = HundredthsToText(value);
    // Stripping zeros cannot eat into the whole part, because the text has two decimals and the
    // loop stops at the decimal sign at the latest: 20.00 becomes "20." and not "2".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // HundredthsToText formats with the same default locale, so its sign is the one looked for
    // here. The length is taken from the string and not assumed to be one character.
    const QString decimalPoint = QLocale().decimalPoint();
    if (text.endsWith(decimalPoint))
        text.chop(decimalPoint.size());
    return text + QLatin1Char('%');
}

qint64 TDeviceInfo::GetTotalizer(QChar Stawka) const
{
    return FTotalizer[std::size_t(StawkaIndex(Stawka))];
}

// Throws for a letter outside A to G and then stores nothing. The value is taken as it is, -1
// included, which Reset uses for a totalizer not yet read.
void TDeviceInfo::SetTotalizer(QChar Stawka, qint64 Value)
{
    FTotalizer[std::size_t(StawkaIndex(Stawka))] = Value;
}

QString TDeviceInfo::GetTypNumeracjiToString() const
{
    switch (FTypNumeracji) {
    case TTypNumeracji::Globalny:
        return rstrGlobalny;
    case TTypNumeracji::Dobowy:
        return rstrDobowy;
    default:
        return QString();
    }
}

QString TDeviceInfo::GetTrybZasilaniaToString() const
{
    switch (FTrybZasilania) {
    case TTrybZasilania::PracaNaAkumulatorze:
        return rstrPracaNaAkumulatorze;
    case TTrybZasilania::PracaNaZasilaczu:
        return rstrPracaNaZasilaczu;
    default:
        return QString();
    }
}

QString TDeviceInfo::GetStanAkumulatoraToString() const
{
    switch (FStanAkumulatora) {
    case TStanAkumulatora::Rozladowany:
        return rstrRozladowany;
    case TStanAkumulatora::NiskiPoziomNaladowania:
        return rstrNiskiPoziomNaladowania;
    case TStanAkumulatora::Naladowany:
        return rstrNaladowany;
    case TStanAkumulatora::Ladowanie:
        return rstrLadowanie;
    case TStanAkumulatora::NapieciePozaZakresem:
        return rstrNapieciePozaZakresem;
    case TStanAkumulatora::Uszkodzony:
        return rstrUszkodzony;
    default:
        return QString();
    }
}

QString TDeviceInfo::GetStanBateriiToString() const
{
    switch (FStanBaterii) {
    case TStanBaterii::Rozladowana:
        return rstrRozladowana;
    case TStanBaterii::DoNaladowania:
        return rstrDoNaladowania;
    case TStanBaterii::StanBateriiDobry:
        return rstrStanBateriiDobry;
    default:
        return QString();
    }
}

// Two different kinds of "no state": QuelApiNieobslugiwany, the value after Reset, shows as an
// empty text, while a value that matches none of the three cases shows as "Nieznany".
QString TDeviceInfo::GetStanUslugiQuelApiToString() const
{
    switch (FStanUslugiQuelApi) {
    case TStanUslugiQuelApi::QuelApiNieobslugiwany:
        return QString();
    case TStanUslugiQuelApi::QuelApiNieaktywny:
        return rstrQuelApiNieaktywny;
    case TStanUslugiQuelApi::QuelApiAktywny:
        return rstrQuelApiAktywny;
    default:
        return rstrNieznanyStanQuelApi;
    }
}

QString TDeviceInfo::GetProtokolQuelApiToString() const
{
    switch (FProtokolQuelApi) {
    case TProtokolQuelApi::ProtokolQuelApiHTTP:
        return rstrProtokolQuelApiHTTP;
    case TProtokolQuelApi::ProtokolQuelApiHTTPS:
        return rstrProtokolQuelApiHTTPS;
    default:
        return rstrNieznanyProtokolQuelApi;
    }
}

QString TDeviceInfo::GetMonitorQuelApiToString() const
{
    switch (FMonitorQuelApi) {
    case TMonitorQuelApi::MonitorQuelApiWylaczony:
        return rstrMonitorQuelApiWylaczony;
    case TMonitorQuelApi::MonitorQuelApiWlaczony:
        return rstrMonitorQuelApiWlaczony;
    default:
        return rstrNieznanyStanMonitoraQuelApi;
    }
}

// Answers from the device kind when it is known and otherwise decides it from the name and
// remembers the decision, which is why the method is not const. After that the name is not
// consulted again until the kind is set back to unknown, so the name must be filled in before the
// first call.
bool TDeviceInfo::IsFiscalPrinter()
{
    // A virtual cash register belongs with the printers here, while the hardware, invoice and taxi
    // registers do not.
    switch (FTypUrzadzenia) {
    case TTypUrzadzenia::TypDrukarka:
    case TTypUrzadzenia::TypKasaWirtualna:
        return true;
    case TTypUrzadzenia::TypKasaSprzetowa:
    case TTypUrzadzenia::TypKasaZFakturami:
    case TTypUrzadzenia::TypKasaTaxi:
        return false;
    default:
        break;
    }
    // Unknown kind: the first call settles it from the device name.
    const QString name = QLocale().toUpper(FNazwaUrzadzenia);
    // The name was upper-cased and contains() is case sensitive, so an entry in FiscalPrinterNames
    // matches only if it is written in capitals. A match anywhere in the name is enough.
    for (const QString &word : FiscalPrinterNames) {
        if (name.contains(word)) {
            FTypUrzadzenia = TTypUrzadzenia::TypDrukarka;
            return true;
        }
    }
    // No word matched: the device is taken for a hardware cash register. This is stored too, so
    // the next call ends in the switch.
    FTypUrzadzenia = TTypUrzadzenia::TypKasaSprzetowa;
    return false;
}

// The size is looked at first, then the device family. Because it may call IsFiscalPrinter, asking
// for the memory type can settle an unknown device kind.
TFiscalMemoryType TDeviceInfo::GetFiscalMemoryType()
{
    // The limit is 130023424. A size of exactly that or more gives FiscalMemoryFP128 whatever the
    // device kind. An unread size of -1 falls below it and is judged by the kind alone.
    if (FRozmiarPamieciFiskalnej >= 124 * 1048576)
        return TFiscalMemoryType::FiscalMemoryFP128;
    return IsFiscalPrinter() ? TFiscalMemoryType::FiscalMemoryFP64 : TFiscalMemoryType::FiscalMemoryECR64;
}

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MSecsPerDay = 86400000.0;

// Date-time as a day count since 1899-12-30 with the time of day as fraction (0 for the null date-time).
// Before day zero the fraction still counts forward from midnight, so it is subtracted.
double DateTimeToDays(const QDateTime &Value)
{
    // Zero is therefore reserved for "no date". Midnight of 1899-12-30 has the same count and
    // comes back from DaysToDateTime as null.
    if (!Value.isValid())
        return 0;
    // Worked values: 1900-01-01 06:00 is day 2 plus a quarter, 2.25; 1899-12-29 06:00 is day -1
    // minus a quarter, -1.25. Date and time are taken as they read in the value's own time zone,
    // and the zone itself is not kept.
    const double days = double(DayZero.daysTo(Value.date()));
    const double fraction = Value.time().msecsSinceStartOfDay() / MSecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Reverse of DateTimeToDays, for numbers that come from a stream and may be anything. What cannot
// be a date comes back as a null date-time, not as an error.
QDateTime DaysToDateTime(double Value)
{
    // NaN, infinity and huge counts have to go before the casts below, since converting a double
    // that does not fit into an integer is undefined. The bound of ten million days is some 27000
    // years, well past the year check further down.
    if (Value == 0 || !std::isfinite(Value) || std::fabs(Value) > 1e7)
        return QDateTime();
    // Truncation is toward zero, so -1.25 splits into day -1 and a quarter of a day, which counts
    // forward from midnight as 06:00. Rounding down would give day -2 and the wrong time.
    double whole = std::trunc(Value);
    qint64 msecs = std::llround(std::fabs(Value - whole) * MSecsPerDay);
    // Rounding to milliseconds can reach a full day, which is not a valid QTime. 2.999999999 has a
    // fraction of 86399999.9 ms, rounded to 86400000; it becomes 0 ms on day 3, 1900-01-02. For
    // negative counts the carry goes the other way, away from zero.
    if (msecs >= qint64(MSecsPerDay)) {
        msecs -= qint64(MSecsPerDay);
        whole += Value < 0 ? -1 : 1;
    }
    const QDate date = DayZero.addDays(qint64(whole));
    // The text forms (the INI section, the dump) write four-digit years: a date they cannot write back is
    // no device date, and reads as unknown.
    if (date.year() < 1 || date.year() > 9999)
        return QDateTime();
    return TConverter::DateTimeOf(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

// Counterpart of StawkaIndex: 0 gives 'A' and 6 gives 'G'. It does no range check, as its index
// comes from the loops of ForEachField.
QChar Letter(int Index)
{
    return QChar(u'A' + Index);
}

// A field's label in the text dump and its key in the INI section, mostly the same text. A per-letter field
// (tax rates, totalizers) adds its letter to both.
struct TFieldName {
    // Not explicit on purpose: a Visit call can pass a bare literal, or a braced pair, where the
    // visitor expects a TFieldName.
    TFieldName(const char *Name) : Label(Name), Key(Name) {}
    // The pointers are stored without copying the text, so the arguments must outlive the object;
    // string literals do. With index 2, "Stawka PTU " and "StawkaPTU" become the label "Stawka PTU
    // C" and the key "StawkaPTUC".
    TFieldName(const char *Label, const char *Key, int Index = -1) : Label(Label), Key(Key), Index(Index) {}

    QString LabelText() const { return WithLetter(Label); }
    QString KeyText() const { return WithLetter(Key); }

    const char *Label;
    const char *Key;
    int Index = -1;

private:
    QString WithLetter(const char *Text) const
    {
        QString result = QLatin1String(Text);
        if (Index >= 0)
            result += Letter(Index);
        return result;
    }
};

// The default of a field with no text of its own for the dump (Show) or no setter to load it through (Set).
using TNone = std::nullptr_t;

} // namespace

// The one list of stored fields. Self is const for saving and dumping and mutable for loading. The
// binary stream holds no names or tags, so the order and the type of the fields are its format: an
// insertion, a swap or a changed width makes earlier streams read wrongly from that point on. The
// INI section finds values by key, so there the order is free but a renamed key loses old values.
// The optional arguments are the text function and the setter.
template <typename Self, typename Visitor> void TDeviceInfo::ForEachField(Self &I, Visitor &&Visit)
{
    // Text function and setter are both given. The setter is used by the INI reader; the stream
    // reader writes the field directly.
    Visit("RodzajProtokolu", I.FRodzajProtokolu, &TDeviceInfo::GetRodzajProtokoluToString,
          &TDeviceInfo::SetRodzajProtokolu);
    Visit("TypUrzadzenia", I.FTypUrzadzenia, TypUrzadzeniaToStr);
    Visit("NazwaUrzadzenia", I.FNazwaUrzadzenia);
    Visit("WersjaProgramu", I.FWersjaProgramu);
    Visit("WersjaModuluDrukujacego", I.FWersjaModuluDrukujacego);
    // The first text is the label in the dump, the second the key in the INI section. Changing the
    // label affects readers of the dump, changing the key breaks existing files.
    Visit({"IloscZnakowWLiniiMax", "SzerokoscWydrukuWZnakach"}, I.FIloscZnakowWLiniiMax);
    Visit("IloscZnakowWLinii", I.FIloscZnakowWLinii);
    Visit("SzerokoscPapieru", I.FSzerokoscPapieru);
    Visit("RodzajCzcionki", I.FRodzajCzcionki, RodzajCzcionkiToStr);
    Visit("Obcinacz", I.FObcinacz, TrybPracyObcinaczaToStr);
    Visit("IloscPapieru", I.FIloscPapieru, IloscPapieruToStr);
    Visit("NazwaSystemu", I.FNazwaSystemu);
    Visit("WersjaSystemu", I.FWersjaSystemu);
    Visit("RozmiarPamieciFiskalnej", I.FRozmiarPamieciFiskalnej);
    Visit("RozmiarRekordu", I.FRozmiarRekordu);
    Visit("TrybDzialania", I.FTrybDzialania, TrybDzialaniaToStr, &TDeviceInfo::SetTrybDzialania);
    Visit("NumerUnikatowy", I.FNumerUnikatowy);
    Visit("NumerNIP", I.FNumerNIP);
    Visit("MaksymalnaLiczbaRekordow", I.FMaksymalnaLiczbaRekordow);
    Visit("LiczbaRekordow", I.FLiczbaRekordow);
    Visit("MaksymalnaLiczbaRaportowDobowych", I.FMaksymalnaLiczbaRaportowDobowych);
    Visit("LiczbaRaportowDobowych", I.FLiczbaRaportowDobowych);
    Visit("MaksymalnaLiczbaZerowanRAM", I.FMaksymalnaLiczbaZerowanRAM);
    Visit("LiczbaZerowanRAM", I.FLiczbaZerowanRAM);
    Visit("MaksymalnaLiczbaZmianStawekPTU", I.FMaksymalnaLiczbaZmianStawekPTU);
    Visit("LiczbaZmianStawekPTU", I.FLiczbaZmianStawekPTU);
    Visit("MaksymalnaLiczbaZmianWaluty", I.FMaksymalnaLiczbaZmianWaluty);
    Visit("LiczbaZmianWaluty", I.FLiczbaZmianWaluty);
    Visit("DataFiskalizacji", I.FDataFiskalizacji);
    Visit("DataZamknieciaTrybuFiskalnego", I.FDataZamknieciaTrybuFiskalnego);
    Visit("NazwaBiezacejWaluty", I.FNazwaBiezacejWaluty);
    Visit("DataOstatniegoRaportuDobowego", I.FDataOstatniegoRaportuDobowego);
    Visit("DataOstatniegoZapisuDoPamieciFiskalnej", I.FDataOstatniegoZapisuDoPamieciFiskalnej);
    Visit("LiczbaZapisow", I.FLiczbaZapisow);
    Visit("MaksymalnaLiczbaZapisow", I.FMaksymalnaLiczbaZapisow);
    Visit("LiczbaZmianStawekUlg", I.FLiczbaZmianStawekUlg);
    Visit("LiczbaZmianGrupUlg", I.FLiczbaZmianGrupUlg);
    Visit("LiczbaPrzegladowSerwisowych", I.FLiczbaPrzegladowSerwisowych);
    Visit("MaksymalnaLiczbaPrzegladowSerwisowych", I.FMaksymalnaLiczbaPrzegladowSerwisowych);
    Visit("RozmiarZapisanychDanych", I.FRozmiarZapisanychDanych);
    Visit("MaksymalnyRozmiarDoZapisu", I.FMaksymalnyRozmiarDoZapisu);
    Visit("OpcjeProducenta", I.FOpcjeProducenta, OpcjeProducentaToStr);
    // Not in the INI section.
    Visit("FunkcjeUrzadzenia", I.FFunkcjeUrzadzenia, FunkcjeUrzadzeniaToStr);
    Visit("IloscTowarowWBazie", I.FIloscTowarowWBazie);
    Visit("PortKomunikacyjny", I.FPortKomunikacyjny);
    Visit("NumerPamieciChronionej", I.FNumerPamieciChronionej);
    Visit("EtykietaPamieciChronionej", I.FEtykietaPamieciChronionej);
    Visit("OstatniJPKID", I.FOstatniJPKID);
    // These INI keys name the fields oddly, but files depend on them.
    Visit({"PierwszyRaportDobowyWPamieciChronionej", "NumerPierwszegoRaportuDobowegoWPamieciChronionej"},
          I.FPierwszyRaportDobowyWPamieciChronionej);
    Visit({"WolneMiejsceWPamieciChronionej", "IloscZajetegoMiejsca"}, I.FWolneMiejsceWPamieciChronionej);
    Visit({"PojemnoscPamieciChronionej", "IloscWolnegoMiejsca"}, I.FPojemnoscPamieciChronionej);
    Visit("NumerSeryjny", I.FNumerSeryjny);
    Visit("MechanizmDrukujacy", I.FMechanizmDrukujacy, MechanizmDrukujacyToStr);
    Visit("AdresMAC", I.FAdresMAC);
    Visit("AdresSerweraCPD", I.FAdresSerweraCPD);
    Visit("NumerEwidencyjny", I.FNumerEwidencyjny);
    Visit("IdentyfikatorPamieciChronionej", I.FIdentyfikatorPamieciChronionej);
    Visit("Przeznaczenie", I.FPrzeznaczenie, PrzeznaczenieToStr);
    Visit("TypNumeracji", I.FTypNumeracji, &TDeviceInfo::GetTypNumeracjiToString);
    Visit("TypWlasnosci", I.FTypWlasnosci, TypWlasnosciToStr);
    Visit("DataOstatniejWysylkiDoCRK", I.FDataOstatniejWysylkiDoCRK);
    Visit("DataPoprawnejWysylkiDoCRK", I.FDataPoprawnejWysylkiDoCRK);
    Visit("OstatniWyslanyJPKID", I.FOstatniWyslanyJPKID);
    // The loop index is the same one StawkaIndex yields, so rate A comes first. The bound of seven
    // matches the letters A to G, and the seven rates sit one after another in the stream.
    for (int i = 0; i < 7; ++i)
        Visit({"Stawka PTU ", "StawkaPTU", i}, I.FStawkaPTU[std::size_t(i)], StawkaToStr);
    Visit("OstatniBlad", I.FOstatniBlad);
    Visit("TransakcjaOtwarta", I.FTransakcjaOtwarta);
    Visit("OstatniaTransakcjaOK", I.FOstatniaTransakcjaOK);
    Visit("IloscZerowan", I.FIloscZerowan);
    Visit("DataOstatniegoZapisuDoPF", I.FDataOstatniegoZapisuDoPF);
    Visit("IloscParagonow", I.FIloscParagonow);
    // No text function is given, so the dump shows the raw number.
    for (int i = 0; i < 7; ++i)
        Visit({"Totalizer ", "Totalizer", i}, I.FTotalizer[std::size_t(i)]);
    Visit("GotowkaWKasie", I.FGotowkaWKasie);
    Visit("DataICzas", I.FDataICzas);
    Visit("DataPrzegladu", I.FDataPrzegladu);
    Visit("DataBlokady", I.FDataBlokady);
    Visit("AdresSerweraEDokumentow", I.FAdresSerweraEDokumentow);
    Visit("SzyfrowanieEDokumentow", I.FSzyfrowanieEDokumentow);
    Visit("FormatEDokumentow", I.FFormatEDokumentow);
    Visit("ProtokolEDokumentow", I.FProtokolEDokumentow);
    Visit("KluczEDokumentow", I.FKluczEDokumentow);
    Visit("TrybDzialaniaEDokumentow", I.FTrybDzialaniaEDokumentow);
    Visit("TimeoutEDokumentow", I.FTimeoutEDokumentow);
    Visit("TimeoutKomunikatuEDokumentow", I.FTimeoutKomunikatuEDokumentow);
    Visit("SprawdzaniePolaczeniaZSerweremEDokumentow", I.FSprawdzaniePolaczeniaZSerweremEDokumentow);
    Visit("ZmianaAdresuSerweraEDokumentowZMenu", I.FZmianaAdresuSerweraEDokumentowZMenu);
    Visit("ZmianaAdresuSerweraEDokumentowPoProtokole", I.FZmianaAdresuSerweraEDokumentowPoProtokole);
    Visit("AutomatyczneNadawanieIdTransakcji", I.FAutomatyczneNadawanieIdTransakcji);
    Visit("ZezwalajNaTworzenieEDokumentow", I.FZezwalajNaTworzenieEDokumentow);
    Visit("ZezwalajNaWysylanieEDokumentow", I.FZezwalajNaWysylanieEDokumentow);
    Visit("WysylaneTypyEDokumentow", I.FWysylaneTypyEDokumentow);
    Visit("TrybZasilania", I.FTrybZasilania, &TDeviceInfo::GetTrybZasilaniaToString);
    Visit("NapiecieZasilacza", I.FNapiecieZasilacza);
    Visit("NapiecieAkumulatora", I.FNapiecieAkumulatora);
    Visit("NapiecieBaterii", I.FNapiecieBaterii);
    Visit("StanAkumulatora", I.FStanAkumulatora, &TDeviceInfo::GetStanAkumulatoraToString);
    Visit("StanBaterii", I.FStanBaterii, &TDeviceInfo::GetStanBateriiToString);
    Visit("PoziomNaladowaniaAkumulatora", I.FPoziomNaladowaniaAkumulatora);
    Visit("StanUslugiQuelApi", I.FStanUslugiQuelApi, &TDeviceInfo::GetStanUslugiQuelApiToString);
    Visit("ProtokolQuelApi", I.FProtokolQuelApi, &TDeviceInfo::GetProtokolQuelApiToString);
    Visit("MonitorQuelApi", I.FMonitorQuelApi, &TDeviceInfo::GetMonitorQuelApiToString);
    Visit("IloscSerwerowQuelApi", I.FIloscSerwerowQuelApi);
    Visit("CzasWaznosciTokenaQuelApi", I.FCzasWaznosciTokenaQuelApi);
    Visit("LimitPobranTokenaQuelApi", I.FLimitPobranTokenaQuelApi);
    Visit("CzasDlaLimituPobranTokenaQuelApi", I.FCzasDlaLimituPobranTokenaQuelApi);
}

namespace {

// Little-endian writer that refuses a short write.
class TStreamWriter {
public:
    explicit TStreamWriter(QIODevice &Stream) : FStream(Stream) {}

    // A partial write counts as a failure. What was written before stays in the stream, so after
    // the exception its end holds an incomplete record.
    void Bytes(const void *Data, qint64 Size)
    {
        if (FStream.write(static_cast<const char *>(Data), Size) != Size)
            throw EDeviceInfoStreamWriteError(rstrDeviceInfoStreamWriteError);
    }
    template <typename T> void Number(T Value)
    {
        // Keeps doubles and enumerations out of the raw path: they must come through Double and
        // Ordinal, which fix their form and width first. Integers go out in the width of their own
        // type, so a field's declared type decides its size in the stream.
        static_assert(std::is_integral_v<T>);
        const T le = qToLittleEndian(Value);
        Bytes(&le, sizeof le);
    }
    // An enumeration takes one byte whatever its underlying type. Enumerators must therefore stay
    // within 0 to 255 and keep their numbers, as the number is what is stored.
    template <typename E> void Ordinal(E Value) { Number(quint8(Value)); }
    void Double(double Value)
    {
        // The bit pattern is moved into an integer of the same size so that the byte order can be
        // fixed in Number. memcpy is the defined way to do it; a pointer cast would break the
        // aliasing rules.
        quint64 bits;
        std::memcpy(&bits, &Value, sizeof bits);
        Number(bits);
    }
    void DateTime(const QDateTime &Value) { Double(DateTimeToDays(Value)); }
    void String(const QString &Value)
    {
        // The prefix counts UTF-16 units, not bytes: "Ala" is written as 3 followed by six bytes.
        // An empty text is the count 0 alone.
        Number(qint32(Value.size()));
        if (Value.isEmpty())
            return;
        QByteArray utf16(Value.size() * 2, Qt::Uninitialized);
        // Units are converted one at a time so that the stream is little-endian on a big-endian
        // machine too.
        for (qsizetype i = 0; i < Value.size(); ++i)
            qToLittleEndian(Value.at(i).unicode(), utf16.data() + 2 * i);
        Bytes(utf16.constData(), utf16.size());
    }

    // One field of the walk.
    template <typename T, typename Show = TNone, typename Set = TNone>
    void operator()(const TFieldName &, const T &Field, Show = nullptr, Set = nullptr)
    {
        // The branch is chosen at compile time from the field's type. The name, text function and
        // setter are ignored. The branches must mirror those of TStreamReader in order of bytes
        // and width, or the two sides drift apart.
        if constexpr (std::is_same_v<T, QString>)
            String(Field);
        else if constexpr (std::is_same_v<T, QDateTime>)
            DateTime(Field);
        else if constexpr (std::is_same_v<T, TDostepneFunkcjeUrzadzenia>)
            Number(Field.Bits());
        else if constexpr (std::is_enum_v<T>)
            Ordinal(Field);
        else
            Number(Field);
    }

private:
    QIODevice &FStream;
};

// Little-endian reader that refuses a short read.
class TStreamReader {
public:
    explicit TStreamReader(QIODevice &Stream) : FStream(Stream) {}

    // A sequential stream may hand its bytes over in chunks: they are collected until the field is whole. A
    // stream that has no more to give is short.
    void Bytes(void *Data, qint64 Size)
    {
        qint64 got = 0;
        while (got < Size) {
            const qint64 n = FStream.read(static_cast<char *>(Data) + got, Size - got);
            // Zero and a negative result are treated alike, which also keeps the loop from
            // spinning on a stream that has ended.
            if (n <= 0)
                throw EDeviceInfoStreamReadError(rstrDeviceInfoStreamReadError);
            got += n;
        }
    }
    template <typename T> void Number(T &Value)
    {
        static_assert(std::is_integral_v<T>);
        T le;
        Bytes(&le, sizeof le);
        Value = qFromLittleEndian(le);
    }
    template <typename E> void Ordinal(E &Value)
    {
        // The cast takes a byte that has no enumerator as it is. The text functions cope with such
        // a value in their default branches, which give an unknown or an empty text.
        quint8 b;
        Number(b);
        Value = E(b);
    }
    void Double(double &Value)
    {
        quint64 bits;
        Number(bits);
        std::memcpy(&Value, &bits, sizeof bits);
    }
    void DateTime(QDateTime &Value)
    {
        double days;
        Double(days);
        Value = DaysToDateTime(days);
    }
    // A count of 0 or less carries no characters and leaves the text as it was.
    void String(QString &Value)
    {
        qint32 count;
        Number(count);
        if (count <= 0)
            return;
        // Widened before doubling, since the product can pass the 32-bit range: a count of
        // 1500000000 means 3000000000 bytes.
        const qint64 size = qint64(count) * 2;
        // A count that runs past the end of the stream is refused before anything is allocated for it.
        if (!FStream.isSequential() && size > FStream.size() - FStream.pos())
            throw EDeviceInfoStreamReadError(rstrDeviceInfoStreamReadError);
        QByteArray utf16;
        // A sequential stream cannot tell its length in advance, so the buffer grows by at most 64
        // KiB at a time and just as fast as data arrives. A false count then ends in a short read
        // and not in one huge allocation.
        constexpr qint64 chunk = 64 * 1024;
        while (utf16.size() < size) {
            const qint64 part = std::min(chunk, size - utf16.size());
            const qsizetype at = utf16.size();
            utf16.resize(at + part);
            Bytes(utf16.data() + at, part);
        }
        // The characters are gathered in a separate string and handed over last. If the data ends
        // early, the field keeps its former text.
        QString text(count, Qt::Uninitialized);
        for (qint32 i = 0; i < count; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(utf16.constData() + 2 * i));
        Value = text;
    }

    // One field of the walk, read straight into the field: the protocol and the mode included (no renaming
    // of record kinds).
    template <typename T, typename Show = TNone, typename Set = TNone>
    void operator()(const TFieldName &, T &Field, Show = nullptr, Set = nullptr)
    {
        if constexpr (std::is_same_v<T, QString>) {
            String(Field);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            DateTime(Field);
        } else if constexpr (std::is_same_v<T, TDostepneFunkcjeUrzadzenia>) {
            // One byte holds the whole set, so the writer's Bits() and this variable have to agree
            // in width.
            quint8 functions;
            Number(functions);
            Field = TDostepneFunkcjeUrzadzenia::FromBits(functions);
        } else if constexpr (std::is_enum_v<T>) {
            Ordinal(Field);
        } else {
            Number(Field);
        }
    }

private:
    QIODevice &FStream;
};

} // namespace

// Writing starts at the stream's current position and adds no header, version or length, so a
// caller can place the record among other data.
void TDeviceInfo::SaveToStream(QIODevice &Stream) const
{
    ForEachField(*this, TStreamWriter(Stream));
}

// Fields are overwritten as they are read. An exception halfway leaves the first ones new and the
// rest old, so a caller that needs all or nothing should load into a second record and copy it
// with Assign. Since the setters are bypassed, Assign also brings the record names in line with
// the protocol and mode loaded.
void TDeviceInfo::LoadFromStream(QIODevice &Stream)
{
    ForEachField(*this, TStreamReader(Stream));
}

namespace {

// Parent + Name + "/", created with its missing parents when asked.
QString SubFolder(const QString &Parent, const QString &Name, bool CreateIt)
{
    // No separator is put between the two, so Parent must already end in one; results of this
    // function do, which lets the folder methods be nested.
    const QString folder = Parent + Name + QLatin1Char('/');
    // mkpath builds the missing levels above as well and accepts a folder that exists. The
    // returned path does not tell whether it succeeded.
    if (CreateIt)
        QDir().mkpath(folder);
    return folder;
}

} // namespace

// The cleaned number is used for the folder and for the files in it, so the two names agree.
// FNumerUnikatowy itself keeps the characters as the device sent them. Two numbers that differ
// just in replaced characters would share a folder.
QString TDeviceInfo::SafeUniqueNumber() const
{
    return TConverter::ReplaceInvalidPathChars(FNumerUnikatowy, QStringLiteral("_"));
}

// Root of this device's tree. If the configuration string yields "D/" and the number is ABC, the
// result is "D/ABC/". Changing either moves the tree for later calls but moves no files.
QString TDeviceInfo::GetDeviceStorageFolder(bool CreateIt) const
{
    return SubFolder(ExtractedStorageFolderName(FConfigString), SafeUniqueNumber(), CreateIt);
}

// The parent is asked for with false, because creating the deepest folder makes its parents too.
// The binary dump and the device certificates lie below this folder, the certificate subfolder one
// level deeper.
QString TDeviceInfo::GetFiscalMemoryStorageFolder(bool CreateIt) const
{
    return SubFolder(GetDeviceStorageFolder(false), GetFiscalMemoryStorageName(), CreateIt);
}

QString TDeviceInfo::GetFiscalMemoryBinaryDumpFolder(bool CreateIt) const
{
    return SubFolder(GetFiscalMemoryStorageFolder(false), GetFiscalMemoryBinaryDumpStorageName(), CreateIt);
}

QString TDeviceInfo::GetDeviceCertificatesFolder(bool CreateIt) const
{
    return SubFolder(GetFiscalMemoryStorageFolder(false), GetDeviceCertificatesStorageName(), CreateIt);
}

QString TDeviceInfo::GetDeviceCertificatesSubFolder(bool CreateIt) const
{
    return SubFolder(GetDeviceCertificatesFolder(CreateIt), GetDeviceCertificatesSubStorageName(), CreateIt);
}

// Second branch below the device folder, beside the fiscal memory; it holds the protected-memory
// certificates and the printout graphics.
QString TDeviceInfo::GetProtectedMemoryStorageFolder(bool CreateIt) const
{
    return SubFolder(GetDeviceStorageFolder(false), GetProtectedMemoryStorageName(), CreateIt);
}

// Here the flag is also passed to the parent, so the levels are created one by one; the folders
// that result are the same as with false.
QString TDeviceInfo::GetProtectedMemoryCertificatesFolder(bool CreateIt) const
{
    return SubFolder(GetProtectedMemoryStorageFolder(CreateIt), GetProtectedMemoryCertificatesStorageName(),
                     CreateIt);
}

QString TDeviceInfo::GetPrintoutGraphicsFolder(bool CreateIt) const
{
    return SubFolder(GetProtectedMemoryStorageFolder(false), GetPrintoutGraphicsStorageName(), CreateIt);
}

// Asking for the name creates the device folder, so the caller can open the file for writing at
// once. The file is not created. For number ABC the path ends in "ABC/ABC.FM".
QString TDeviceInfo::GetFMStorageFileName() const
{
    return GetDeviceStorageFolder(true) + SafeUniqueNumber() + QStringLiteral(".FM");
}

// Same folder and base name as the .FM file; the extension alone keeps the two apart.
QString TDeviceInfo::GetPMStorageFileName() const
{
    return GetDeviceStorageFolder(true) + SafeUniqueNumber() + QStringLiteral(".PM");
}

namespace {

// Part of the file format: the writer and the reader share this constant, and another text would
// make existing files look empty to the reader.
const QString DeviceInfoSection = QStringLiteral("DeviceInfo");

// Used by both the dump and the INI writer, so a date reads the same in the two.
QString DateText(const QDateTime &Value)
{
    return TConverter::DateTimeToStr(Value, false, true);
}

// Begins a batch of INI writes and ends it however the writing ends, so the file is saved once.
class TIniBatch {
public:
    explicit TIniBatch(TIniFile &Ini) : FIni(Ini) { FIni.BeginUpdate(); }
    // A destructor is noexcept unless told otherwise, and an exception from EndUpdate would end
    // the program. It is allowed out so that a failed save reaches the caller of SaveToFile.
    ~TIniBatch() noexcept(false)
    {
        // An equal count means the scope is left normally, and an error may go on. A higher count
        // means an exception is already unwinding the scope: a second one would terminate the
        // program, so it is swallowed and the first goes on.
        if (std::uncaught_exceptions() == FExceptions)
            FIni.EndUpdate();
        else
            try {
                FIni.EndUpdate();
            } catch (...) {
            }
    }

private:
    TIniFile &FIni;
    // The count at construction is kept instead of testing for zero at the end, so the test also
    // holds when the save itself runs inside a destructor during another exception.
    int FExceptions = std::uncaught_exceptions();
};

// "Label: value" lines of the text dump.
class TTextDump {
public:
    // The reserved number is a capacity hint only; more fields make the list grow as usual.
    explicit TTextDump(const TDeviceInfo &Info) : FInfo(Info) { FLines.reserve(116); }

    template <typename T, typename Show = TNone, typename Set = TNone>
    void operator()(const TFieldName &Name, const T &Field, Show Shown = nullptr, Set = nullptr)
    {
        FLines.append(Name.LabelText() + QStringLiteral(": ") + Text(Field, Shown));
    }
    // The line break stands between lines, with none after the last.
    QString Result() const { return FLines.join(QStringLiteral("\r\n")); }

private:
    template <typename T, typename Show> QString Text(const T &Field, Show Shown) const
    {
        // The text function's type decides: a member function is called on FInfo and ignores
        // Field, a free function gets Field, and without one the text comes from the field's own
        // type. FInfo must therefore be the very record being walked, as it is in GetAsString.
        if constexpr (std::is_member_function_pointer_v<Show>)
            return (FInfo.*Shown)();
        else if constexpr (!std::is_null_pointer_v<Show>)
            return Shown(Field);
        else if constexpr (std::is_same_v<T, QString>)
            return Field;
        else if constexpr (std::is_same_v<T, QDateTime>)
            return DateText(Field);
        else
            return QString::number(Field);
    }

    const TDeviceInfo &FInfo;
    QStringList FLines;
};

// Writes the fields into the INI section.
class TIniWriter {
public:
    explicit TIniWriter(TIniFile &Ini) : FIni(Ini) {}

    template <typename T, typename Show = TNone, typename Set = TNone>
    void operator()(const TFieldName &Name, const T &Field, Show = nullptr, Set = nullptr)
    {
        // An enumeration is written as the same byte value that the stream uses, so its numbers
        // are part of this format too.
        const QString &S = DeviceInfoSection;
        // The function set is left out when writing and when reading. Loading a file therefore
        // leaves that field as the record had it, while the binary stream carries it.
        if constexpr (std::is_same_v<T, TDostepneFunkcjeUrzadzenia>)
            return;
        else if constexpr (std::is_same_v<T, QString>)
            FIni.WriteString(S, Name.KeyText(), Field);
        else if constexpr (std::is_same_v<T, QDateTime>)
            FIni.WriteString(S, Name.KeyText(), DateText(Field));
        else if constexpr (std::is_enum_v<T>)
            FIni.WriteInteger(S, Name.KeyText(), int(quint8(Field)));
        // 64-bit values: a value in the 32-bit range gives the same text as before; a larger one its full
        // decimal text, which the reader reads back as 64 bits.
        else if constexpr (std::is_same_v<T, qint64>)
            FIni.WriteInt64(S, Name.KeyText(), Field);
        else
            FIni.WriteInteger(S, Name.KeyText(), Field);
    }

private:
    TIniFile &FIni;
};

// Reads the fields from the INI section. Every key is read with the field's current value as default, so a
// missing key changes nothing.
class TIniReader {
public:
    // The record is needed next to the field reference because a setter has to be called on the
    // object.
    TIniReader(const TIniFile &Ini, TDeviceInfo &Info) : FIni(Ini), FInfo(Info) {}

    template <typename T, typename Show = TNone, typename Set = TNone>
    void operator()(const TFieldName &Name, T &Field, Show = nullptr, Set Setter = nullptr)
    {
        const QString &S = DeviceInfoSection;
        if constexpr (std::is_same_v<T, TDostepneFunkcjeUrzadzenia>) {
            return;
        } else if constexpr (std::is_same_v<T, QString>) {
            Field = FIni.ReadString(S, Name.KeyText(), Field);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            // A missing date key gives back the current value to the whole second.
            const QString def = TConverter::DateTimeToStr(Field, false, false);
            // A text that is not a date gives an invalid value, which is stored as a null
            // date-time and replaces the old one; just a missing key keeps it.
            const QDateTime value = TConverter::StrToDateTime(FIni.ReadString(S, Name.KeyText(), def));
            // Midnight of 1899-12-30 has the day count 0 and is turned into null, the same rule by
            // which DaysToDateTime reads a stream.
            Field = value.isValid() && DateTimeToDays(value) == 0 ? QDateTime() : value;
        } else if constexpr (std::is_enum_v<T>) {
            // Cut to the low byte on the way in, so 257 reads as 1. The default passes through the
            // same cast, and for a missing key the current value comes back.
            const T value = T(quint8(FIni.ReadInteger(S, Name.KeyText(), int(quint8(Field)))));
            // Fields without a setter are assigned. The protocol and the mode have one, so loading
            // a file also renames record kinds 3 and 17, which loading a stream does not. With a
            // missing key the setter still runs, with the current value.
            if constexpr (std::is_null_pointer_v<Set>)
                Field = value;
            else
                (FInfo.*Setter)(value);
        } else if constexpr (std::is_same_v<T, qint64>) {
            Field = FIni.ReadInt64(S, Name.KeyText(), Field);
        } else {
            Field = FIni.ReadInteger(S, Name.KeyText(), Field);
        }
    }

private:
    const TIniFile &FIni;
    TDeviceInfo &FInfo;
};

} // namespace

QString TDeviceInfo::GetAsString() const
{
    // A named object and not a temporary, because the collected lines are needed after the walk.
    TTextDump dump(*this);
    ForEachField(*this, dump);
    return dump.Result();
}

namespace {

// DEVICE_INFO_FILE in Directory (the folder as given when empty).
QString DeviceInfoFileIn(const QString &Directory)
{
    QString folder = Directory;
    // Either slash at the end is accepted, so no second one is added: "dane" and "dane/" lead to
    // the same file. An empty directory leaves the bare file name, which is relative to the
    // current directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + DEVICE_INFO_FILE;
}

} // namespace

void TDeviceInfo::SaveTo(const QString &Directory) const
{
    SaveToFile(DeviceInfoFileIn(Directory));
}

void TDeviceInfo::LoadFrom(const QString &Directory)
{
    LoadFromFile(DeviceInfoFileIn(Directory));
}

void TDeviceInfo::SaveToFile(const QString &FileName) const
{
    TIniFile ini(FileName);
    // Must be declared after ini: locals are destroyed in reverse order, so EndUpdate runs while
    // the INI object still exists. The batch also has to begin before the walk starts writing.
    TIniBatch batch(ini);
    ForEachField(*this, TIniWriter(ini));
}

// Fields whose keys are missing keep what this record holds. To get the file's contents alone,
// call Reset first; otherwise values of an earlier device can remain among the loaded ones.
void TDeviceInfo::LoadFromFile(const QString &FileName)
{
    const TIniFile ini(FileName);
    ForEachField(*this, TIniReader(ini, *this));
}
