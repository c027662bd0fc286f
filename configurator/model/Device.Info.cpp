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

TDeviceInfo::TDeviceInfo(const QString &ConfigString) : FConfigString(ConfigString)
{
    Reset();
}

void TDeviceInfo::Reset()
{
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
    if (&Source == this)
        return;
    const QString configString = FConfigString;
    *this = Source;
    FConfigString = configString;
    // The setters rename the fiscal-memory record kinds to fit the copied device; the device kind they may
    // settle on the way stays as the source has it, so the copy is exact.
    SetRodzajProtokolu(Source.FRodzajProtokolu);
    FTypUrzadzenia = Source.FTypUrzadzenia;
    SetTrybDzialania(Source.FTrybDzialania);
}

void TDeviceInfo::SetRodzajProtokolu(TRodzajProtokolu Value)
{
    FRodzajProtokolu = Value;
    if (TFMRecordInfo *kind = FMInfo->GetByID(3)) {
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

void TDeviceInfo::SetTrybDzialania(TTrybDzialania Value)
{
    FTrybDzialania = Value;
    if (TFMRecordInfo *kind = FMInfo->GetByID(17))
        kind->SetName(Value == TTrybDzialania::TrybNiefiskalny ? rstrRecordType_17_TrainingFiscalModeBeg
                                                               : rstrRecordType_17_FiscalModeBeg);
}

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

QString TDeviceInfo::GetStawkaPTUToString(QChar Stawka) const
{
    const qint32 value = GetStawkaPTU(Stawka);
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
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const QString decimalPoint = QLocale().decimalPoint();
    if (text.endsWith(decimalPoint))
        text.chop(decimalPoint.size());
    return text + QLatin1Char('%');
}

qint64 TDeviceInfo::GetTotalizer(QChar Stawka) const
{
    return FTotalizer[std::size_t(StawkaIndex(Stawka))];
}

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

bool TDeviceInfo::IsFiscalPrinter()
{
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
    for (const QString &word : FiscalPrinterNames) {
        if (name.contains(word)) {
            FTypUrzadzenia = TTypUrzadzenia::TypDrukarka;
            return true;
        }
    }
    FTypUrzadzenia = TTypUrzadzenia::TypKasaSprzetowa;
    return false;
}

TFiscalMemoryType TDeviceInfo::GetFiscalMemoryType()
{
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
    if (!Value.isValid())
        return 0;
    const double days = double(DayZero.daysTo(Value.date()));
    const double fraction = Value.time().msecsSinceStartOfDay() / MSecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DaysToDateTime(double Value)
{
    if (Value == 0 || !std::isfinite(Value) || std::fabs(Value) > 1e7)
        return QDateTime();
    double whole = std::trunc(Value);
    qint64 msecs = std::llround(std::fabs(Value - whole) * MSecsPerDay);
    if (msecs >= qint64(MSecsPerDay)) {
        msecs -= qint64(MSecsPerDay);
        whole += Value < 0 ? -1 : 1;
    }
    const QDateTime result(DayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
    return result.isValid() ? result : QDateTime();
}

// Little-endian writer that refuses a short write.
class TStreamWriter {
public:
    explicit TStreamWriter(QIODevice &Stream) : FStream(Stream) {}

    void Bytes(const void *Data, qint64 Size)
    {
        if (FStream.write(static_cast<const char *>(Data), Size) != Size)
            throw EDeviceInfoStreamWriteError(rstrDeviceInfoStreamWriteError);
    }
    template <typename T> void Number(T Value)
    {
        static_assert(std::is_integral_v<T>);
        const T le = qToLittleEndian(Value);
        Bytes(&le, sizeof le);
    }
    template <typename E> void Ordinal(E Value) { Number(quint8(Value)); }
    void Double(double Value)
    {
        quint64 bits;
        std::memcpy(&bits, &Value, sizeof bits);
        Number(bits);
    }
    void DateTime(const QDateTime &Value) { Double(DateTimeToDays(Value)); }
    void String(const QString &Value)
    {
        Number(qint32(Value.size()));
        if (Value.isEmpty())
            return;
        QByteArray utf16(Value.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < Value.size(); ++i)
            qToLittleEndian(Value.at(i).unicode(), utf16.data() + 2 * i);
        Bytes(utf16.constData(), utf16.size());
    }

private:
    QIODevice &FStream;
};

// Little-endian reader that refuses a short read.
class TStreamReader {
public:
    explicit TStreamReader(QIODevice &Stream) : FStream(Stream) {}

    void Bytes(void *Data, qint64 Size)
    {
        if (FStream.read(static_cast<char *>(Data), Size) != Size)
            throw EDeviceInfoStreamReadError(rstrDeviceInfoStreamReadError);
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
        const qint64 size = qint64(count) * 2;
        // A count that runs past the end of the stream is refused before anything is allocated for it.
        if (!FStream.isSequential() && size > FStream.size() - FStream.pos())
            throw EDeviceInfoStreamReadError(rstrDeviceInfoStreamReadError);
        QByteArray utf16;
        constexpr qint64 chunk = 64 * 1024;
        while (utf16.size() < size) {
            const qint64 part = std::min(chunk, size - utf16.size());
            const qsizetype at = utf16.size();
            utf16.resize(at + part);
            Bytes(utf16.data() + at, part);
        }
        QString text(count, Qt::Uninitialized);
        for (qint32 i = 0; i < count; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(utf16.constData() + 2 * i));
        Value = text;
    }

private:
    QIODevice &FStream;
};

} // namespace

void TDeviceInfo::SaveToStream(QIODevice &Stream) const
{
    TStreamWriter w(Stream);
    w.Ordinal(FRodzajProtokolu);
    w.Ordinal(FTypUrzadzenia);
    w.String(FNazwaUrzadzenia);
    w.String(FWersjaProgramu);
    w.String(FWersjaModuluDrukujacego);
    w.Number(FIloscZnakowWLiniiMax);
    w.Number(FIloscZnakowWLinii);
    w.Number(FSzerokoscPapieru);
    w.Ordinal(FRodzajCzcionki);
    w.Ordinal(FObcinacz);
    w.Ordinal(FIloscPapieru);
    w.String(FNazwaSystemu);
    w.String(FWersjaSystemu);
    w.Number(FRozmiarPamieciFiskalnej);
    w.Number(FRozmiarRekordu);
    w.Ordinal(FTrybDzialania);
    w.String(FNumerUnikatowy);
    w.String(FNumerNIP);
    w.Number(FMaksymalnaLiczbaRekordow);
    w.Number(FLiczbaRekordow);
    w.Number(FMaksymalnaLiczbaRaportowDobowych);
    w.Number(FLiczbaRaportowDobowych);
    w.Number(FMaksymalnaLiczbaZerowanRAM);
    w.Number(FLiczbaZerowanRAM);
    w.Number(FMaksymalnaLiczbaZmianStawekPTU);
    w.Number(FLiczbaZmianStawekPTU);
    w.Number(FMaksymalnaLiczbaZmianWaluty);
    w.Number(FLiczbaZmianWaluty);
    w.DateTime(FDataFiskalizacji);
    w.DateTime(FDataZamknieciaTrybuFiskalnego);
    w.String(FNazwaBiezacejWaluty);
    w.DateTime(FDataOstatniegoRaportuDobowego);
    w.DateTime(FDataOstatniegoZapisuDoPamieciFiskalnej);
    w.Number(FLiczbaZapisow);
    w.Number(FMaksymalnaLiczbaZapisow);
    w.Number(FLiczbaZmianStawekUlg);
    w.Number(FLiczbaZmianGrupUlg);
    w.Number(FLiczbaPrzegladowSerwisowych);
    w.Number(FMaksymalnaLiczbaPrzegladowSerwisowych);
    w.Number(FRozmiarZapisanychDanych);
    w.Number(FMaksymalnyRozmiarDoZapisu);
    w.Ordinal(FOpcjeProducenta);
    w.Number(FFunkcjeUrzadzenia.Bits());
    w.Number(FIloscTowarowWBazie);
    w.String(FPortKomunikacyjny);
    w.Number(FNumerPamieciChronionej);
    w.String(FEtykietaPamieciChronionej);
    w.Number(FOstatniJPKID);
    w.Number(FPierwszyRaportDobowyWPamieciChronionej);
    w.Number(FWolneMiejsceWPamieciChronionej);
    w.Number(FPojemnoscPamieciChronionej);
    w.String(FNumerSeryjny);
    w.Ordinal(FMechanizmDrukujacy);
    w.String(FAdresMAC);
    w.String(FAdresSerweraCPD);
    w.String(FNumerEwidencyjny);
    w.String(FIdentyfikatorPamieciChronionej);
    w.Ordinal(FPrzeznaczenie);
    w.Ordinal(FTypNumeracji);
    w.Ordinal(FTypWlasnosci);
    w.DateTime(FDataOstatniejWysylkiDoCRK);
    w.DateTime(FDataPoprawnejWysylkiDoCRK);
    w.Number(FOstatniWyslanyJPKID);
    for (qint32 rate : FStawkaPTU)
        w.Number(rate);
    w.Number(FOstatniBlad);
    w.Number(FTransakcjaOtwarta);
    w.Number(FOstatniaTransakcjaOK);
    w.Number(FIloscZerowan);
    w.DateTime(FDataOstatniegoZapisuDoPF);
    w.Number(FIloscParagonow);
    for (qint64 total : FTotalizer)
        w.Number(total);
    w.Number(FGotowkaWKasie);
    w.DateTime(FDataICzas);
    w.DateTime(FDataPrzegladu);
    w.DateTime(FDataBlokady);
    w.String(FAdresSerweraEDokumentow);
    w.Number(FSzyfrowanieEDokumentow);
    w.Number(FFormatEDokumentow);
    w.Number(FProtokolEDokumentow);
    w.String(FKluczEDokumentow);
    w.Number(FTrybDzialaniaEDokumentow);
    w.Number(FTimeoutEDokumentow);
    w.Number(FTimeoutKomunikatuEDokumentow);
    w.Number(FSprawdzaniePolaczeniaZSerweremEDokumentow);
    w.Number(FZmianaAdresuSerweraEDokumentowZMenu);
    w.Number(FZmianaAdresuSerweraEDokumentowPoProtokole);
    w.Number(FAutomatyczneNadawanieIdTransakcji);
    w.Number(FZezwalajNaTworzenieEDokumentow);
    w.Number(FZezwalajNaWysylanieEDokumentow);
    w.Number(FWysylaneTypyEDokumentow);
    w.Ordinal(FTrybZasilania);
    w.Number(FNapiecieZasilacza);
    w.Number(FNapiecieAkumulatora);
    w.Number(FNapiecieBaterii);
    w.Ordinal(FStanAkumulatora);
    w.Ordinal(FStanBaterii);
    w.Number(FPoziomNaladowaniaAkumulatora);
    w.Ordinal(FStanUslugiQuelApi);
    w.Ordinal(FProtokolQuelApi);
    w.Ordinal(FMonitorQuelApi);
    w.Number(FIloscSerwerowQuelApi);
    w.Number(FCzasWaznosciTokenaQuelApi);
    w.Number(FLimitPobranTokenaQuelApi);
    w.Number(FCzasDlaLimituPobranTokenaQuelApi);
}

void TDeviceInfo::LoadFromStream(QIODevice &Stream)
{
    // Straight into the fields, the protocol and the mode included (no renaming of record kinds).
    TStreamReader r(Stream);
    r.Ordinal(FRodzajProtokolu);
    r.Ordinal(FTypUrzadzenia);
    r.String(FNazwaUrzadzenia);
    r.String(FWersjaProgramu);
    r.String(FWersjaModuluDrukujacego);
    r.Number(FIloscZnakowWLiniiMax);
    r.Number(FIloscZnakowWLinii);
    r.Number(FSzerokoscPapieru);
    r.Ordinal(FRodzajCzcionki);
    r.Ordinal(FObcinacz);
    r.Ordinal(FIloscPapieru);
    r.String(FNazwaSystemu);
    r.String(FWersjaSystemu);
    r.Number(FRozmiarPamieciFiskalnej);
    r.Number(FRozmiarRekordu);
    r.Ordinal(FTrybDzialania);
    r.String(FNumerUnikatowy);
    r.String(FNumerNIP);
    r.Number(FMaksymalnaLiczbaRekordow);
    r.Number(FLiczbaRekordow);
    r.Number(FMaksymalnaLiczbaRaportowDobowych);
    r.Number(FLiczbaRaportowDobowych);
    r.Number(FMaksymalnaLiczbaZerowanRAM);
    r.Number(FLiczbaZerowanRAM);
    r.Number(FMaksymalnaLiczbaZmianStawekPTU);
    r.Number(FLiczbaZmianStawekPTU);
    r.Number(FMaksymalnaLiczbaZmianWaluty);
    r.Number(FLiczbaZmianWaluty);
    r.DateTime(FDataFiskalizacji);
    r.DateTime(FDataZamknieciaTrybuFiskalnego);
    r.String(FNazwaBiezacejWaluty);
    r.DateTime(FDataOstatniegoRaportuDobowego);
    r.DateTime(FDataOstatniegoZapisuDoPamieciFiskalnej);
    r.Number(FLiczbaZapisow);
    r.Number(FMaksymalnaLiczbaZapisow);
    r.Number(FLiczbaZmianStawekUlg);
    r.Number(FLiczbaZmianGrupUlg);
    r.Number(FLiczbaPrzegladowSerwisowych);
    r.Number(FMaksymalnaLiczbaPrzegladowSerwisowych);
    r.Number(FRozmiarZapisanychDanych);
    r.Number(FMaksymalnyRozmiarDoZapisu);
    r.Ordinal(FOpcjeProducenta);
    quint8 functions;
    r.Number(functions);
    FFunkcjeUrzadzenia = TDostepneFunkcjeUrzadzenia::FromBits(functions);
    r.Number(FIloscTowarowWBazie);
    r.String(FPortKomunikacyjny);
    r.Number(FNumerPamieciChronionej);
    r.String(FEtykietaPamieciChronionej);
    r.Number(FOstatniJPKID);
    r.Number(FPierwszyRaportDobowyWPamieciChronionej);
    r.Number(FWolneMiejsceWPamieciChronionej);
    r.Number(FPojemnoscPamieciChronionej);
    r.String(FNumerSeryjny);
    r.Ordinal(FMechanizmDrukujacy);
    r.String(FAdresMAC);
    r.String(FAdresSerweraCPD);
    r.String(FNumerEwidencyjny);
    r.String(FIdentyfikatorPamieciChronionej);
    r.Ordinal(FPrzeznaczenie);
    r.Ordinal(FTypNumeracji);
    r.Ordinal(FTypWlasnosci);
    r.DateTime(FDataOstatniejWysylkiDoCRK);
    r.DateTime(FDataPoprawnejWysylkiDoCRK);
    r.Number(FOstatniWyslanyJPKID);
    for (qint32 &rate : FStawkaPTU)
        r.Number(rate);
    r.Number(FOstatniBlad);
    r.Number(FTransakcjaOtwarta);
    r.Number(FOstatniaTransakcjaOK);
    r.Number(FIloscZerowan);
    r.DateTime(FDataOstatniegoZapisuDoPF);
    r.Number(FIloscParagonow);
    for (qint64 &total : FTotalizer)
        r.Number(total);
    r.Number(FGotowkaWKasie);
    r.DateTime(FDataICzas);
    r.DateTime(FDataPrzegladu);
    r.DateTime(FDataBlokady);
    r.String(FAdresSerweraEDokumentow);
    r.Number(FSzyfrowanieEDokumentow);
    r.Number(FFormatEDokumentow);
    r.Number(FProtokolEDokumentow);
    r.String(FKluczEDokumentow);
    r.Number(FTrybDzialaniaEDokumentow);
    r.Number(FTimeoutEDokumentow);
    r.Number(FTimeoutKomunikatuEDokumentow);
    r.Number(FSprawdzaniePolaczeniaZSerweremEDokumentow);
    r.Number(FZmianaAdresuSerweraEDokumentowZMenu);
    r.Number(FZmianaAdresuSerweraEDokumentowPoProtokole);
    r.Number(FAutomatyczneNadawanieIdTransakcji);
    r.Number(FZezwalajNaTworzenieEDokumentow);
    r.Number(FZezwalajNaWysylanieEDokumentow);
    r.Number(FWysylaneTypyEDokumentow);
    r.Ordinal(FTrybZasilania);
    r.Number(FNapiecieZasilacza);
    r.Number(FNapiecieAkumulatora);
    r.Number(FNapiecieBaterii);
    r.Ordinal(FStanAkumulatora);
    r.Ordinal(FStanBaterii);
    r.Number(FPoziomNaladowaniaAkumulatora);
    r.Ordinal(FStanUslugiQuelApi);
    r.Ordinal(FProtokolQuelApi);
    r.Ordinal(FMonitorQuelApi);
    r.Number(FIloscSerwerowQuelApi);
    r.Number(FCzasWaznosciTokenaQuelApi);
    r.Number(FLimitPobranTokenaQuelApi);
    r.Number(FCzasDlaLimituPobranTokenaQuelApi);
}

namespace {

// Parent + Name + "/", created with its missing parents when asked.
QString SubFolder(const QString &Parent, const QString &Name, bool CreateIt)
{
    const QString folder = Parent + Name + QLatin1Char('/');
    if (CreateIt)
        QDir().mkpath(folder);
    return folder;
}

} // namespace

QString TDeviceInfo::SafeUniqueNumber() const
{
    return TConverter::ReplaceInvalidPathChars(FNumerUnikatowy, QStringLiteral("_"));
}

QString TDeviceInfo::GetDeviceStorageFolder(bool CreateIt) const
{
    return SubFolder(ExtractedStorageFolderName(FConfigString), SafeUniqueNumber(), CreateIt);
}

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

QString TDeviceInfo::GetProtectedMemoryStorageFolder(bool CreateIt) const
{
    return SubFolder(GetDeviceStorageFolder(false), GetProtectedMemoryStorageName(), CreateIt);
}

QString TDeviceInfo::GetProtectedMemoryCertificatesFolder(bool CreateIt) const
{
    return SubFolder(GetProtectedMemoryStorageFolder(CreateIt), GetProtectedMemoryCertificatesStorageName(),
                     CreateIt);
}

QString TDeviceInfo::GetPrintoutGraphicsFolder(bool CreateIt) const
{
    return SubFolder(GetProtectedMemoryStorageFolder(false), GetPrintoutGraphicsStorageName(), CreateIt);
}

QString TDeviceInfo::GetFMStorageFileName() const
{
    return GetDeviceStorageFolder(true) + SafeUniqueNumber() + QStringLiteral(".FM");
}

QString TDeviceInfo::GetPMStorageFileName() const
{
    return GetDeviceStorageFolder(true) + SafeUniqueNumber() + QStringLiteral(".PM");
}

namespace {

const QString DeviceInfoSection = QStringLiteral("DeviceInfo");

QString DateText(const QDateTime &Value)
{
    return TConverter::DateTimeToStr(Value, false, true);
}

QChar Letter(int Index)
{
    return QChar(u'A' + Index);
}

// Begins a batch of INI writes and ends it however the writing ends, so the file is saved once.
class TIniBatch {
public:
    explicit TIniBatch(TIniFile &Ini) : FIni(Ini) { FIni.BeginUpdate(); }
    ~TIniBatch() noexcept(false)
    {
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
    int FExceptions = std::uncaught_exceptions();
};

} // namespace

QString TDeviceInfo::GetAsString() const
{
    QStringList lines;
    lines.reserve(116);
    auto add = [&lines](const QString &Label, const QString &Value) {
        lines.append(Label + QStringLiteral(": ") + Value);
    };
    auto num = [](qint64 Value) { return QString::number(Value); };

    add(QStringLiteral("RodzajProtokolu"), GetRodzajProtokoluToString());
    add(QStringLiteral("TypUrzadzenia"), TypUrzadzeniaToStr(FTypUrzadzenia));
    add(QStringLiteral("NazwaUrzadzenia"), FNazwaUrzadzenia);
    add(QStringLiteral("WersjaProgramu"), FWersjaProgramu);
    add(QStringLiteral("WersjaModuluDrukujacego"), FWersjaModuluDrukujacego);
    add(QStringLiteral("IloscZnakowWLiniiMax"), num(FIloscZnakowWLiniiMax));
    add(QStringLiteral("IloscZnakowWLinii"), num(FIloscZnakowWLinii));
    add(QStringLiteral("SzerokoscPapieru"), num(FSzerokoscPapieru));
    add(QStringLiteral("RodzajCzcionki"), RodzajCzcionkiToStr(FRodzajCzcionki));
    add(QStringLiteral("Obcinacz"), TrybPracyObcinaczaToStr(FObcinacz));
    add(QStringLiteral("IloscPapieru"), IloscPapieruToStr(FIloscPapieru));
    add(QStringLiteral("NazwaSystemu"), FNazwaSystemu);
    add(QStringLiteral("WersjaSystemu"), FWersjaSystemu);
    add(QStringLiteral("RozmiarPamieciFiskalnej"), num(FRozmiarPamieciFiskalnej));
    add(QStringLiteral("RozmiarRekordu"), num(FRozmiarRekordu));
    add(QStringLiteral("TrybDzialania"), TrybDzialaniaToStr(FTrybDzialania));
    add(QStringLiteral("NumerUnikatowy"), FNumerUnikatowy);
    add(QStringLiteral("NumerNIP"), FNumerNIP);
    add(QStringLiteral("MaksymalnaLiczbaRekordow"), num(FMaksymalnaLiczbaRekordow));
    add(QStringLiteral("LiczbaRekordow"), num(FLiczbaRekordow));
    add(QStringLiteral("MaksymalnaLiczbaRaportowDobowych"), num(FMaksymalnaLiczbaRaportowDobowych));
    add(QStringLiteral("LiczbaRaportowDobowych"), num(FLiczbaRaportowDobowych));
    add(QStringLiteral("MaksymalnaLiczbaZerowanRAM"), num(FMaksymalnaLiczbaZerowanRAM));
    add(QStringLiteral("LiczbaZerowanRAM"), num(FLiczbaZerowanRAM));
    add(QStringLiteral("MaksymalnaLiczbaZmianStawekPTU"), num(FMaksymalnaLiczbaZmianStawekPTU));
    add(QStringLiteral("LiczbaZmianStawekPTU"), num(FLiczbaZmianStawekPTU));
    add(QStringLiteral("MaksymalnaLiczbaZmianWaluty"), num(FMaksymalnaLiczbaZmianWaluty));
    add(QStringLiteral("LiczbaZmianWaluty"), num(FLiczbaZmianWaluty));
    add(QStringLiteral("DataFiskalizacji"), DateText(FDataFiskalizacji));
    add(QStringLiteral("DataZamknieciaTrybuFiskalnego"), DateText(FDataZamknieciaTrybuFiskalnego));
    add(QStringLiteral("NazwaBiezacejWaluty"), FNazwaBiezacejWaluty);
    add(QStringLiteral("DataOstatniegoRaportuDobowego"), DateText(FDataOstatniegoRaportuDobowego));
    add(QStringLiteral("DataOstatniegoZapisuDoPamieciFiskalnej"),
        DateText(FDataOstatniegoZapisuDoPamieciFiskalnej));
    add(QStringLiteral("LiczbaZapisow"), num(FLiczbaZapisow));
    add(QStringLiteral("MaksymalnaLiczbaZapisow"), num(FMaksymalnaLiczbaZapisow));
    add(QStringLiteral("LiczbaZmianStawekUlg"), num(FLiczbaZmianStawekUlg));
    add(QStringLiteral("LiczbaZmianGrupUlg"), num(FLiczbaZmianGrupUlg));
    add(QStringLiteral("LiczbaPrzegladowSerwisowych"), num(FLiczbaPrzegladowSerwisowych));
    add(QStringLiteral("MaksymalnaLiczbaPrzegladowSerwisowych"), num(FMaksymalnaLiczbaPrzegladowSerwisowych));
    add(QStringLiteral("RozmiarZapisanychDanych"), num(FRozmiarZapisanychDanych));
    add(QStringLiteral("MaksymalnyRozmiarDoZapisu"), num(FMaksymalnyRozmiarDoZapisu));
    add(QStringLiteral("OpcjeProducenta"), OpcjeProducentaToStr(FOpcjeProducenta));
    add(QStringLiteral("FunkcjeUrzadzenia"), FunkcjeUrzadzeniaToStr(FFunkcjeUrzadzenia));
    add(QStringLiteral("IloscTowarowWBazie"), num(FIloscTowarowWBazie));
    add(QStringLiteral("PortKomunikacyjny"), FPortKomunikacyjny);
    add(QStringLiteral("NumerPamieciChronionej"), num(FNumerPamieciChronionej));
    add(QStringLiteral("EtykietaPamieciChronionej"), FEtykietaPamieciChronionej);
    add(QStringLiteral("OstatniJPKID"), num(FOstatniJPKID));
    add(QStringLiteral("PierwszyRaportDobowyWPamieciChronionej"),
        num(FPierwszyRaportDobowyWPamieciChronionej));
    add(QStringLiteral("WolneMiejsceWPamieciChronionej"), num(FWolneMiejsceWPamieciChronionej));
    add(QStringLiteral("PojemnoscPamieciChronionej"), num(FPojemnoscPamieciChronionej));
    add(QStringLiteral("NumerSeryjny"), FNumerSeryjny);
    add(QStringLiteral("MechanizmDrukujacy"), MechanizmDrukujacyToStr(FMechanizmDrukujacy));
    add(QStringLiteral("AdresMAC"), FAdresMAC);
    add(QStringLiteral("AdresSerweraCPD"), FAdresSerweraCPD);
    add(QStringLiteral("NumerEwidencyjny"), FNumerEwidencyjny);
    add(QStringLiteral("IdentyfikatorPamieciChronionej"), FIdentyfikatorPamieciChronionej);
    add(QStringLiteral("Przeznaczenie"), PrzeznaczenieToStr(FPrzeznaczenie));
    add(QStringLiteral("TypNumeracji"), GetTypNumeracjiToString());
    add(QStringLiteral("TypWlasnosci"), TypWlasnosciToStr(FTypWlasnosci));
    add(QStringLiteral("DataOstatniejWysylkiDoCRK"), DateText(FDataOstatniejWysylkiDoCRK));
    add(QStringLiteral("DataPoprawnejWysylkiDoCRK"), DateText(FDataPoprawnejWysylkiDoCRK));
    add(QStringLiteral("OstatniWyslanyJPKID"), num(FOstatniWyslanyJPKID));
    for (int i = 0; i < 7; ++i)
        add(QStringLiteral("Stawka PTU ") + Letter(i), StawkaToStr(FStawkaPTU[std::size_t(i)]));
    add(QStringLiteral("OstatniBlad"), num(FOstatniBlad));
    add(QStringLiteral("TransakcjaOtwarta"), num(FTransakcjaOtwarta));
    add(QStringLiteral("OstatniaTransakcjaOK"), num(FOstatniaTransakcjaOK));
    add(QStringLiteral("IloscZerowan"), num(FIloscZerowan));
    add(QStringLiteral("DataOstatniegoZapisuDoPF"), DateText(FDataOstatniegoZapisuDoPF));
    add(QStringLiteral("IloscParagonow"), num(FIloscParagonow));
    for (int i = 0; i < 7; ++i)
        add(QStringLiteral("Totalizer ") + Letter(i), num(FTotalizer[std::size_t(i)]));
    add(QStringLiteral("GotowkaWKasie"), num(FGotowkaWKasie));
    add(QStringLiteral("DataICzas"), DateText(FDataICzas));
    add(QStringLiteral("DataPrzegladu"), DateText(FDataPrzegladu));
    add(QStringLiteral("DataBlokady"), DateText(FDataBlokady));
    add(QStringLiteral("AdresSerweraEDokumentow"), FAdresSerweraEDokumentow);
    add(QStringLiteral("SzyfrowanieEDokumentow"), num(FSzyfrowanieEDokumentow));
    add(QStringLiteral("FormatEDokumentow"), num(FFormatEDokumentow));
    add(QStringLiteral("ProtokolEDokumentow"), num(FProtokolEDokumentow));
    add(QStringLiteral("KluczEDokumentow"), FKluczEDokumentow);
    add(QStringLiteral("TrybDzialaniaEDokumentow"), num(FTrybDzialaniaEDokumentow));
    add(QStringLiteral("TimeoutEDokumentow"), num(FTimeoutEDokumentow));
    add(QStringLiteral("TimeoutKomunikatuEDokumentow"), num(FTimeoutKomunikatuEDokumentow));
    add(QStringLiteral("SprawdzaniePolaczeniaZSerweremEDokumentow"),
        num(FSprawdzaniePolaczeniaZSerweremEDokumentow));
    add(QStringLiteral("ZmianaAdresuSerweraEDokumentowZMenu"), num(FZmianaAdresuSerweraEDokumentowZMenu));
    add(QStringLiteral("ZmianaAdresuSerweraEDokumentowPoProtokole"),
        num(FZmianaAdresuSerweraEDokumentowPoProtokole));
    add(QStringLiteral("AutomatyczneNadawanieIdTransakcji"), num(FAutomatyczneNadawanieIdTransakcji));
    add(QStringLiteral("ZezwalajNaTworzenieEDokumentow"), num(FZezwalajNaTworzenieEDokumentow));
    add(QStringLiteral("ZezwalajNaWysylanieEDokumentow"), num(FZezwalajNaWysylanieEDokumentow));
    add(QStringLiteral("WysylaneTypyEDokumentow"), num(FWysylaneTypyEDokumentow));
    add(QStringLiteral("TrybZasilania"), GetTrybZasilaniaToString());
    add(QStringLiteral("NapiecieZasilacza"), num(FNapiecieZasilacza));
    add(QStringLiteral("NapiecieAkumulatora"), num(FNapiecieAkumulatora));
    add(QStringLiteral("NapiecieBaterii"), num(FNapiecieBaterii));
    add(QStringLiteral("StanAkumulatora"), GetStanAkumulatoraToString());
    add(QStringLiteral("StanBaterii"), GetStanBateriiToString());
    add(QStringLiteral("PoziomNaladowaniaAkumulatora"), num(FPoziomNaladowaniaAkumulatora));
    add(QStringLiteral("StanUslugiQuelApi"), GetStanUslugiQuelApiToString());
    add(QStringLiteral("ProtokolQuelApi"), GetProtokolQuelApiToString());
    add(QStringLiteral("MonitorQuelApi"), GetMonitorQuelApiToString());
    add(QStringLiteral("IloscSerwerowQuelApi"), num(FIloscSerwerowQuelApi));
    add(QStringLiteral("CzasWaznosciTokenaQuelApi"), num(FCzasWaznosciTokenaQuelApi));
    add(QStringLiteral("LimitPobranTokenaQuelApi"), num(FLimitPobranTokenaQuelApi));
    add(QStringLiteral("CzasDlaLimituPobranTokenaQuelApi"), num(FCzasDlaLimituPobranTokenaQuelApi));
    return lines.join(QStringLiteral("\r\n"));
}

void TDeviceInfo::SaveTo(const QString &Directory) const
{
    QString folder = Directory;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    SaveToFile(folder + DEVICE_INFO_FILE);
}

void TDeviceInfo::LoadFrom(const QString &Directory)
{
    QString folder = Directory;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    LoadFromFile(folder + DEVICE_INFO_FILE);
}

void TDeviceInfo::SaveToFile(const QString &FileName) const
{
    TIniFile ini(FileName);
    TIniBatch batch(ini);
    const QString &S = DeviceInfoSection;
    auto text = [&](const char *Key, const QString &Value) { ini.WriteString(S, QLatin1String(Key), Value); };
    auto num = [&](const char *Key, qint32 Value) { ini.WriteInteger(S, QLatin1String(Key), Value); };
    // 64-bit values: a value in the 32-bit range gives the same text as before; a larger one its full
    // decimal text, which the reader reads back as 64 bits.
    auto num64 = [&](const char *Key, qint64 Value) { ini.WriteInt64(S, QLatin1String(Key), Value); };
    auto ord = [&](const char *Key, auto Value) {
        ini.WriteInteger(S, QLatin1String(Key), int(quint8(Value)));
    };
    auto date = [&](const char *Key, const QDateTime &Value) { text(Key, DateText(Value)); };

    ord("RodzajProtokolu", FRodzajProtokolu);
    ord("TypUrzadzenia", FTypUrzadzenia);
    text("NazwaUrzadzenia", FNazwaUrzadzenia);
    text("WersjaProgramu", FWersjaProgramu);
    text("WersjaModuluDrukujacego", FWersjaModuluDrukujacego);
    num("SzerokoscWydrukuWZnakach", FIloscZnakowWLiniiMax);
    num("IloscZnakowWLinii", FIloscZnakowWLinii);
    num("SzerokoscPapieru", FSzerokoscPapieru);
    ord("RodzajCzcionki", FRodzajCzcionki);
    ord("Obcinacz", FObcinacz);
    ord("IloscPapieru", FIloscPapieru);
    text("NazwaSystemu", FNazwaSystemu);
    text("WersjaSystemu", FWersjaSystemu);
    num("RozmiarPamieciFiskalnej", FRozmiarPamieciFiskalnej);
    num("RozmiarRekordu", FRozmiarRekordu);
    ord("TrybDzialania", FTrybDzialania);
    text("NumerUnikatowy", FNumerUnikatowy);
    text("NumerNIP", FNumerNIP);
    num("MaksymalnaLiczbaRekordow", FMaksymalnaLiczbaRekordow);
    num("LiczbaRekordow", FLiczbaRekordow);
    num("MaksymalnaLiczbaRaportowDobowych", FMaksymalnaLiczbaRaportowDobowych);
    num("LiczbaRaportowDobowych", FLiczbaRaportowDobowych);
    num("MaksymalnaLiczbaZerowanRAM", FMaksymalnaLiczbaZerowanRAM);
    num("LiczbaZerowanRAM", FLiczbaZerowanRAM);
    num("MaksymalnaLiczbaZmianStawekPTU", FMaksymalnaLiczbaZmianStawekPTU);
    num("LiczbaZmianStawekPTU", FLiczbaZmianStawekPTU);
    num("MaksymalnaLiczbaZmianWaluty", FMaksymalnaLiczbaZmianWaluty);
    num("LiczbaZmianWaluty", FLiczbaZmianWaluty);
    date("DataFiskalizacji", FDataFiskalizacji);
    date("DataZamknieciaTrybuFiskalnego", FDataZamknieciaTrybuFiskalnego);
    text("NazwaBiezacejWaluty", FNazwaBiezacejWaluty);
    date("DataOstatniegoRaportuDobowego", FDataOstatniegoRaportuDobowego);
    date("DataOstatniegoZapisuDoPamieciFiskalnej", FDataOstatniegoZapisuDoPamieciFiskalnej);
    num("LiczbaZapisow", FLiczbaZapisow);
    num("MaksymalnaLiczbaZapisow", FMaksymalnaLiczbaZapisow);
    num("LiczbaZmianStawekUlg", FLiczbaZmianStawekUlg);
    num("LiczbaZmianGrupUlg", FLiczbaZmianGrupUlg);
    num("LiczbaPrzegladowSerwisowych", FLiczbaPrzegladowSerwisowych);
    num("MaksymalnaLiczbaPrzegladowSerwisowych", FMaksymalnaLiczbaPrzegladowSerwisowych);
    num("RozmiarZapisanychDanych", FRozmiarZapisanychDanych);
    num("MaksymalnyRozmiarDoZapisu", FMaksymalnyRozmiarDoZapisu);
    ord("OpcjeProducenta", FOpcjeProducenta);
    num("IloscTowarowWBazie", FIloscTowarowWBazie);
    text("PortKomunikacyjny", FPortKomunikacyjny);
    num("NumerPamieciChronionej", FNumerPamieciChronionej);
    text("EtykietaPamieciChronionej", FEtykietaPamieciChronionej);
    num64("OstatniJPKID", FOstatniJPKID);
    // These keys name the fields oddly, but files depend on them.
    num("NumerPierwszegoRaportuDobowegoWPamieciChronionej", FPierwszyRaportDobowyWPamieciChronionej);
    num("IloscZajetegoMiejsca", FWolneMiejsceWPamieciChronionej);
    num("IloscWolnegoMiejsca", FPojemnoscPamieciChronionej);
    text("NumerSeryjny", FNumerSeryjny);
    ord("MechanizmDrukujacy", FMechanizmDrukujacy);
    text("AdresMAC", FAdresMAC);
    text("AdresSerweraCPD", FAdresSerweraCPD);
    text("NumerEwidencyjny", FNumerEwidencyjny);
    text("IdentyfikatorPamieciChronionej", FIdentyfikatorPamieciChronionej);
    ord("Przeznaczenie", FPrzeznaczenie);
    ord("TypNumeracji", FTypNumeracji);
    ord("TypWlasnosci", FTypWlasnosci);
    date("DataOstatniejWysylkiDoCRK", FDataOstatniejWysylkiDoCRK);
    date("DataPoprawnejWysylkiDoCRK", FDataPoprawnejWysylkiDoCRK);
    num64("OstatniWyslanyJPKID", FOstatniWyslanyJPKID);
    for (int i = 0; i < 7; ++i)
        ini.WriteInteger(S, QStringLiteral("StawkaPTU") + Letter(i), FStawkaPTU[std::size_t(i)]);
    num("OstatniBlad", FOstatniBlad);
    num("TransakcjaOtwarta", FTransakcjaOtwarta);
    num("OstatniaTransakcjaOK", FOstatniaTransakcjaOK);
    num("IloscZerowan", FIloscZerowan);
    date("DataOstatniegoZapisuDoPF", FDataOstatniegoZapisuDoPF);
    num("IloscParagonow", FIloscParagonow);
    for (int i = 0; i < 7; ++i)
        ini.WriteInt64(S, QStringLiteral("Totalizer") + Letter(i), FTotalizer[std::size_t(i)]);
    num64("GotowkaWKasie", FGotowkaWKasie);
    date("DataICzas", FDataICzas);
    date("DataPrzegladu", FDataPrzegladu);
    date("DataBlokady", FDataBlokady);
    text("AdresSerweraEDokumentow", FAdresSerweraEDokumentow);
    num("SzyfrowanieEDokumentow", FSzyfrowanieEDokumentow);
    num("FormatEDokumentow", FFormatEDokumentow);
    num("ProtokolEDokumentow", FProtokolEDokumentow);
    text("KluczEDokumentow", FKluczEDokumentow);
    num("TrybDzialaniaEDokumentow", FTrybDzialaniaEDokumentow);
    num("TimeoutEDokumentow", FTimeoutEDokumentow);
    num("TimeoutKomunikatuEDokumentow", FTimeoutKomunikatuEDokumentow);
    num("SprawdzaniePolaczeniaZSerweremEDokumentow", FSprawdzaniePolaczeniaZSerweremEDokumentow);
    num("ZmianaAdresuSerweraEDokumentowZMenu", FZmianaAdresuSerweraEDokumentowZMenu);
    num("ZmianaAdresuSerweraEDokumentowPoProtokole", FZmianaAdresuSerweraEDokumentowPoProtokole);
    num("AutomatyczneNadawanieIdTransakcji", FAutomatyczneNadawanieIdTransakcji);
    num("ZezwalajNaTworzenieEDokumentow", FZezwalajNaTworzenieEDokumentow);
    num("ZezwalajNaWysylanieEDokumentow", FZezwalajNaWysylanieEDokumentow);
    num("WysylaneTypyEDokumentow", FWysylaneTypyEDokumentow);
    ord("TrybZasilania", FTrybZasilania);
    num("NapiecieZasilacza", FNapiecieZasilacza);
    num("NapiecieAkumulatora", FNapiecieAkumulatora);
    num("NapiecieBaterii", FNapiecieBaterii);
    ord("StanAkumulatora", FStanAkumulatora);
    ord("StanBaterii", FStanBaterii);
    num("PoziomNaladowaniaAkumulatora", FPoziomNaladowaniaAkumulatora);
    ord("StanUslugiQuelApi", FStanUslugiQuelApi);
    ord("ProtokolQuelApi", FProtokolQuelApi);
    ord("MonitorQuelApi", FMonitorQuelApi);
    num("IloscSerwerowQuelApi", FIloscSerwerowQuelApi);
    num("CzasWaznosciTokenaQuelApi", FCzasWaznosciTokenaQuelApi);
    num("LimitPobranTokenaQuelApi", FLimitPobranTokenaQuelApi);
    num("CzasDlaLimituPobranTokenaQuelApi", FCzasDlaLimituPobranTokenaQuelApi);
}

void TDeviceInfo::LoadFromFile(const QString &FileName)
{
    const TIniFile ini(FileName);
    const QString &S = DeviceInfoSection;
    // Every key is read with the field's current value as default, so a missing key changes nothing.
    auto text = [&](const char *Key, QString &Field) {
        Field = ini.ReadString(S, QLatin1String(Key), Field);
    };
    auto num = [&](const char *Key, qint32 &Field) { Field = ini.ReadInteger(S, QLatin1String(Key), Field); };
    auto num64 = [&](const char *Key, qint64 &Field) { Field = ini.ReadInt64(S, QLatin1String(Key), Field); };
    auto ord = [&](const char *Key, auto &Field) {
        using E = std::remove_reference_t<decltype(Field)>;
        Field = E(quint8(ini.ReadInteger(S, QLatin1String(Key), int(quint8(Field)))));
    };
    // A missing date key gives back the current value to the whole second.
    auto date = [&](const char *Key, QDateTime &Field) {
        const QString def = TConverter::DateTimeToStr(Field, false, false);
        const QDateTime value = TConverter::StrToDateTime(ini.ReadString(S, QLatin1String(Key), def));
        Field = value.isValid() && DateTimeToDays(value) == 0 ? QDateTime() : value;
    };

    TRodzajProtokolu protocol = FRodzajProtokolu;
    ord("RodzajProtokolu", protocol);
    SetRodzajProtokolu(protocol);
    ord("TypUrzadzenia", FTypUrzadzenia);
    text("NazwaUrzadzenia", FNazwaUrzadzenia);
    text("WersjaProgramu", FWersjaProgramu);
    text("WersjaModuluDrukujacego", FWersjaModuluDrukujacego);
    num("SzerokoscWydrukuWZnakach", FIloscZnakowWLiniiMax);
    num("IloscZnakowWLinii", FIloscZnakowWLinii);
    num("SzerokoscPapieru", FSzerokoscPapieru);
    ord("RodzajCzcionki", FRodzajCzcionki);
    ord("Obcinacz", FObcinacz);
    ord("IloscPapieru", FIloscPapieru);
    text("NazwaSystemu", FNazwaSystemu);
    text("WersjaSystemu", FWersjaSystemu);
    num("RozmiarPamieciFiskalnej", FRozmiarPamieciFiskalnej);
    num("RozmiarRekordu", FRozmiarRekordu);
    TTrybDzialania mode = FTrybDzialania;
    ord("TrybDzialania", mode);
    SetTrybDzialania(mode);
    text("NumerUnikatowy", FNumerUnikatowy);
    text("NumerNIP", FNumerNIP);
    num("MaksymalnaLiczbaRekordow", FMaksymalnaLiczbaRekordow);
    num("LiczbaRekordow", FLiczbaRekordow);
    num("MaksymalnaLiczbaRaportowDobowych", FMaksymalnaLiczbaRaportowDobowych);
    num("LiczbaRaportowDobowych", FLiczbaRaportowDobowych);
    num("MaksymalnaLiczbaZerowanRAM", FMaksymalnaLiczbaZerowanRAM);
    num("LiczbaZerowanRAM", FLiczbaZerowanRAM);
    num("MaksymalnaLiczbaZmianStawekPTU", FMaksymalnaLiczbaZmianStawekPTU);
    num("LiczbaZmianStawekPTU", FLiczbaZmianStawekPTU);
    num("MaksymalnaLiczbaZmianWaluty", FMaksymalnaLiczbaZmianWaluty);
    num("LiczbaZmianWaluty", FLiczbaZmianWaluty);
    date("DataFiskalizacji", FDataFiskalizacji);
    date("DataZamknieciaTrybuFiskalnego", FDataZamknieciaTrybuFiskalnego);
    text("NazwaBiezacejWaluty", FNazwaBiezacejWaluty);
    date("DataOstatniegoRaportuDobowego", FDataOstatniegoRaportuDobowego);
    date("DataOstatniegoZapisuDoPamieciFiskalnej", FDataOstatniegoZapisuDoPamieciFiskalnej);
    num("LiczbaZapisow", FLiczbaZapisow);
    num("MaksymalnaLiczbaZapisow", FMaksymalnaLiczbaZapisow);
    num("LiczbaZmianStawekUlg", FLiczbaZmianStawekUlg);
    num("LiczbaZmianGrupUlg", FLiczbaZmianGrupUlg);
    num("LiczbaPrzegladowSerwisowych", FLiczbaPrzegladowSerwisowych);
    num("MaksymalnaLiczbaPrzegladowSerwisowych", FMaksymalnaLiczbaPrzegladowSerwisowych);
    num("RozmiarZapisanychDanych", FRozmiarZapisanychDanych);
    num("MaksymalnyRozmiarDoZapisu", FMaksymalnyRozmiarDoZapisu);
    ord("OpcjeProducenta", FOpcjeProducenta);
    num("IloscTowarowWBazie", FIloscTowarowWBazie);
    text("PortKomunikacyjny", FPortKomunikacyjny);
    num("NumerPamieciChronionej", FNumerPamieciChronionej);
    text("EtykietaPamieciChronionej", FEtykietaPamieciChronionej);
    num64("OstatniJPKID", FOstatniJPKID);
    num("NumerPierwszegoRaportuDobowegoWPamieciChronionej", FPierwszyRaportDobowyWPamieciChronionej);
    num("IloscZajetegoMiejsca", FWolneMiejsceWPamieciChronionej);
    num("IloscWolnegoMiejsca", FPojemnoscPamieciChronionej);
    text("NumerSeryjny", FNumerSeryjny);
    ord("MechanizmDrukujacy", FMechanizmDrukujacy);
    text("AdresMAC", FAdresMAC);
    text("AdresSerweraCPD", FAdresSerweraCPD);
    text("NumerEwidencyjny", FNumerEwidencyjny);
    text("IdentyfikatorPamieciChronionej", FIdentyfikatorPamieciChronionej);
    ord("Przeznaczenie", FPrzeznaczenie);
    ord("TypNumeracji", FTypNumeracji);
    ord("TypWlasnosci", FTypWlasnosci);
    date("DataOstatniejWysylkiDoCRK", FDataOstatniejWysylkiDoCRK);
    date("DataPoprawnejWysylkiDoCRK", FDataPoprawnejWysylkiDoCRK);
    num64("OstatniWyslanyJPKID", FOstatniWyslanyJPKID);
    for (int i = 0; i < 7; ++i) {
        qint32 &rate = FStawkaPTU[std::size_t(i)];
        rate = ini.ReadInteger(S, QStringLiteral("StawkaPTU") + Letter(i), rate);
    }
    num("OstatniBlad", FOstatniBlad);
    num("TransakcjaOtwarta", FTransakcjaOtwarta);
    num("OstatniaTransakcjaOK", FOstatniaTransakcjaOK);
    num("IloscZerowan", FIloscZerowan);
    date("DataOstatniegoZapisuDoPF", FDataOstatniegoZapisuDoPF);
    num("IloscParagonow", FIloscParagonow);
    for (int i = 0; i < 7; ++i) {
        qint64 &total = FTotalizer[std::size_t(i)];
        total = ini.ReadInt64(S, QStringLiteral("Totalizer") + Letter(i), total);
    }
    num64("GotowkaWKasie", FGotowkaWKasie);
    date("DataICzas", FDataICzas);
    date("DataPrzegladu", FDataPrzegladu);
    date("DataBlokady", FDataBlokady);
    text("AdresSerweraEDokumentow", FAdresSerweraEDokumentow);
    num("SzyfrowanieEDokumentow", FSzyfrowanieEDokumentow);
    num("FormatEDokumentow", FFormatEDokumentow);
    num("ProtokolEDokumentow", FProtokolEDokumentow);
    text("KluczEDokumentow", FKluczEDokumentow);
    num("TrybDzialaniaEDokumentow", FTrybDzialaniaEDokumentow);
    num("TimeoutEDokumentow", FTimeoutEDokumentow);
    num("TimeoutKomunikatuEDokumentow", FTimeoutKomunikatuEDokumentow);
    num("SprawdzaniePolaczeniaZSerweremEDokumentow", FSprawdzaniePolaczeniaZSerweremEDokumentow);
    num("ZmianaAdresuSerweraEDokumentowZMenu", FZmianaAdresuSerweraEDokumentowZMenu);
    num("ZmianaAdresuSerweraEDokumentowPoProtokole", FZmianaAdresuSerweraEDokumentowPoProtokole);
    num("AutomatyczneNadawanieIdTransakcji", FAutomatyczneNadawanieIdTransakcji);
    num("ZezwalajNaTworzenieEDokumentow", FZezwalajNaTworzenieEDokumentow);
    num("ZezwalajNaWysylanieEDokumentow", FZezwalajNaWysylanieEDokumentow);
    num("WysylaneTypyEDokumentow", FWysylaneTypyEDokumentow);
    ord("TrybZasilania", FTrybZasilania);
    num("NapiecieZasilacza", FNapiecieZasilacza);
    num("NapiecieAkumulatora", FNapiecieAkumulatora);
    num("NapiecieBaterii", FNapiecieBaterii);
    ord("StanAkumulatora", FStanAkumulatora);
    ord("StanBaterii", FStanBaterii);
    num("PoziomNaladowaniaAkumulatora", FPoziomNaladowaniaAkumulatora);
    ord("StanUslugiQuelApi", FStanUslugiQuelApi);
    ord("ProtokolQuelApi", FProtokolQuelApi);
    ord("MonitorQuelApi", FMonitorQuelApi);
    num("IloscSerwerowQuelApi", FIloscSerwerowQuelApi);
    num("CzasWaznosciTokenaQuelApi", FCzasWaznosciTokenaQuelApi);
    num("LimitPobranTokenaQuelApi", FLimitPobranTokenaQuelApi);
    num("CzasDlaLimituPobranTokenaQuelApi", FCzasDlaLimituPobranTokenaQuelApi);
}
