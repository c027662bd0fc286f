#include "Device.Info.h"

#include <QIODevice>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <cstring>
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
    FDataFiskalizacji = 0;
    FDataZamknieciaTrybuFiskalnego = 0;
    FNazwaBiezacejWaluty = DEVICE_INFO_DEFAULT_STRING;
    FDataOstatniegoRaportuDobowego = 0;
    FDataOstatniegoZapisuDoPamieciFiskalnej = 0;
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
    FDataOstatniejWysylkiDoCRK = 0;
    FDataPoprawnejWysylkiDoCRK = 0;
    FOstatniWyslanyJPKID = -1;
    FStawkaPTU.fill(-4);
    FOstatniBlad = -1;
    FTransakcjaOtwarta = -1;
    FOstatniaTransakcjaOK = -1;
    FIloscZerowan = -1;
    FDataOstatniegoZapisuDoPF = 0;
    FIloscParagonow = -1;
    FTotalizer.fill(-1);
    FGotowkaWKasie = -1;
    FDataICzas = 0;
    FDataPrzegladu = 0;
    FDataBlokady = 0;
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
    w.Double(FDataFiskalizacji);
    w.Double(FDataZamknieciaTrybuFiskalnego);
    w.String(FNazwaBiezacejWaluty);
    w.Double(FDataOstatniegoRaportuDobowego);
    w.Double(FDataOstatniegoZapisuDoPamieciFiskalnej);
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
    w.Double(FDataOstatniejWysylkiDoCRK);
    w.Double(FDataPoprawnejWysylkiDoCRK);
    w.Number(FOstatniWyslanyJPKID);
    for (qint32 rate : FStawkaPTU)
        w.Number(rate);
    w.Number(FOstatniBlad);
    w.Number(FTransakcjaOtwarta);
    w.Number(FOstatniaTransakcjaOK);
    w.Number(FIloscZerowan);
    w.Double(FDataOstatniegoZapisuDoPF);
    w.Number(FIloscParagonow);
    for (qint64 total : FTotalizer)
        w.Number(total);
    w.Number(FGotowkaWKasie);
    w.Double(FDataICzas);
    w.Double(FDataPrzegladu);
    w.Double(FDataBlokady);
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
    r.Double(FDataFiskalizacji);
    r.Double(FDataZamknieciaTrybuFiskalnego);
    r.String(FNazwaBiezacejWaluty);
    r.Double(FDataOstatniegoRaportuDobowego);
    r.Double(FDataOstatniegoZapisuDoPamieciFiskalnej);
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
    r.Double(FDataOstatniejWysylkiDoCRK);
    r.Double(FDataPoprawnejWysylkiDoCRK);
    r.Number(FOstatniWyslanyJPKID);
    for (qint32 &rate : FStawkaPTU)
        r.Number(rate);
    r.Number(FOstatniBlad);
    r.Number(FTransakcjaOtwarta);
    r.Number(FOstatniaTransakcjaOK);
    r.Number(FIloscZerowan);
    r.Double(FDataOstatniegoZapisuDoPF);
    r.Number(FIloscParagonow);
    for (qint64 &total : FTotalizer)
        r.Number(total);
    r.Number(FGotowkaWKasie);
    r.Double(FDataICzas);
    r.Double(FDataPrzegladu);
    r.Double(FDataBlokady);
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
