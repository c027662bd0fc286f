/*
 * Supplies the record, the dates and the byte form that the device-information tests compare.
 * Fill() sets a record to known values, taking most of its dates from Days(), and StreamOf() turns
 * a record into bytes so that two records can be compared at once. The expected dump and INI
 * values in the tests are spelled out from the numbers here, so a value changed in Fill() has to
 * be changed there too.
 */
#pragma once

// Records shared by the device-information tests.

#include "Common.Conversions.h"
#include "Device.Info.h"

#include <QBuffer>
#include <QByteArray>

namespace deviceinfo_fixture {

// The date-time that a day count since 1899-12-30 stands for (fractions of a day in whole seconds here).
inline QDateTime Days(double Value)
{
    // The cast cuts off the fraction, so the split into day and time works for counts of zero or
    // more.
    const qint64 day = qint64(Value);
    // Half a second is added so that the cast rounds to the nearest second: 45300.25 leaves 0.25,
    // which gives 21600 seconds or 06:00:00. The fraction must not round up to a full 86400
    // seconds, because QTime wraps to 00:00 without moving the day.
    const int seconds = int((Value - double(day)) * 86400.0 + 0.5);
    return TConverter::DateTimeOf(QDate(1899, 12, 30).addDays(day), QTime(0, 0).addSecs(seconds));
}

// Binary form of a record: equal bytes mean equal fields (all but the configuration string).
inline QByteArray StreamOf(const TDeviceInfo &Info)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Passing a device picks the binary form; the overload that takes a directory path writes the
    // INI file.
    Info.SaveTo(buffer);
    return bytes;
}

// Every field set to a value of its own that differs from its reset value. Dates are whole seconds.
inline void Fill(TDeviceInfo &d, bool EmptyStrings = false)
{
    // With EmptyStrings set, each text field gets a null string while numbers, enumerations and
    // dates keep the values below.
    auto text = [EmptyStrings](const char *s) { return EmptyStrings ? QString() : QString::fromUtf8(s); };
    d.SetRodzajProtokolu(TRodzajProtokolu::ProtokolQLM);
    d.SetTypUrzadzenia(TTypUrzadzenia::TypDrukarka);
    d.SetNazwaUrzadzenia(text("SKUA ONLINE"));
    d.SetWersjaProgramu(text("2.01"));
    d.SetWersjaModuluDrukujacego(text("M 1.7"));
    // The two widths differ, 56 and 48, so fields swapped on saving or loading would show.
    d.SetIloscZnakowWLiniiMax(56);
    d.SetIloscZnakowWLinii(48);
    d.SetSzerokoscPapieru(80);
    d.SetRodzajCzcionki(TRodzajCzcionki::CzcionkaPowiekszona);
    d.SetObcinacz(TTrybPracyObcinacza::Wlaczony);
    d.SetIloscPapieru(TIloscPapieru::PowyzejPoziomuKrytycznego);
    d.SetNazwaSystemu(text("QOS"));
    d.SetWersjaSystemu(text("4.4"));
    d.SetRozmiarPamieciFiskalnej(67108864);
    d.SetRozmiarRekordu(64);
    d.SetTrybDzialania(TTrybDzialania::TrybFiskalny);
    d.SetNumerUnikatowy(text("ABC12345678"));
    d.SetNumerNIP(text("5260250274"));
    d.SetMaksymalnaLiczbaRekordow(1000000);
    d.SetLiczbaRekordow(1234);
    d.SetMaksymalnaLiczbaRaportowDobowych(2195);
    d.SetLiczbaRaportowDobowych(321);
    d.SetMaksymalnaLiczbaZerowanRAM(200);
    d.SetLiczbaZerowanRAM(3);
    d.SetMaksymalnaLiczbaZmianStawekPTU(30);
    d.SetLiczbaZmianStawekPTU(2);
    d.SetMaksymalnaLiczbaZmianWaluty(5);
    d.SetLiczbaZmianWaluty(1);
    d.SetDataFiskalizacji(Days(44927.5)); // 2023-01-01 12:00:00
    // 01:01:01 is 3661/86400 of a day, which has no exact binary fraction; given as a time it
    // needs no rounding.
    d.SetDataZamknieciaTrybuFiskalnego(TConverter::DateTimeOf(QDate(2023, 3, 15), QTime(1, 1, 1)));
    d.SetNazwaBiezacejWaluty(text("PLN"));
    d.SetDataOstatniegoRaportuDobowego(Days(45300.25));
    d.SetDataOstatniegoZapisuDoPamieciFiskalnej(Days(45300.75));
    d.SetLiczbaZapisow(2000);
    d.SetMaksymalnaLiczbaZapisow(60000);
    d.SetLiczbaZmianStawekUlg(4);
    d.SetLiczbaZmianGrupUlg(6);
    d.SetLiczbaPrzegladowSerwisowych(7);
    d.SetMaksymalnaLiczbaPrzegladowSerwisowych(100);
    d.SetRozmiarZapisanychDanych(123456);
    d.SetMaksymalnyRozmiarDoZapisu(4194304);
    d.SetOpcjeProducenta(TOpcjeProducenta::OpcjeApteczne);
    // Two members, so that the dump has to list more than one. The INI file doesn't carry this
    // field.
    d.SetFunkcjeUrzadzenia({TFunkcjeUrzadzenia::FunkcjeStandard, TFunkcjeUrzadzenia::FunkcjeBiletowe});
    d.SetIloscTowarowWBazie(5000);
    d.SetPortKomunikacyjny(text("ETH"));
    d.SetNumerPamieciChronionej(17);
    d.SetEtykietaPamieciChronionej(text("KARTA 17"));
    d.SetOstatniJPKID(4321);
    d.SetPierwszyRaportDobowyWPamieciChronionej(301);
    d.SetWolneMiejsceWPamieciChronionej(100);
    d.SetPojemnoscPamieciChronionej(4000);
    d.SetNumerSeryjny(text("SN-0001"));
    d.SetMechanizmDrukujacy(TMechanizmDrukujacy::MechanizmTrzycalowy);
    d.SetAdresMAC(text("00:1B:2C:3D:4E:5F"));
    d.SetAdresSerweraCPD(text("cpd.example.invalid"));
    d.SetNumerEwidencyjny(text("EW/2023/17"));
    d.SetIdentyfikatorPamieciChronionej(text("PM-ID-9"));
    d.SetPrzeznaczenie(TPrzeznaczenie::Gastronomiczne);
    d.SetTypNumeracji(TTypNumeracji::Dobowy);
    d.SetTypWlasnosci(TTypWlasnosci::Leasing);
    d.SetDataOstatniejWysylkiDoCRK(Days(45301.5));
    d.SetDataPoprawnejWysylkiDoCRK(Days(45301.0));
    d.SetOstatniWyslanyJPKID(4320);
    // Rates are in hundredths of a percent, so 2300 prints as 23,00% and 550 as 5,50%. A plain 0
    // is a real rate of 0,00%, while -1 and -2 stand for exempt and unused.
    const qint32 rates[7] = {2300, 800, 500, 0, -1, -2, 550};
    // Walks the letters A to G. Each total ends in its own index, 100000 for A up to 100006 for G,
    // so a mixed-up letter is visible.
    for (int i = 0; i < 7; ++i) {
        d.SetStawkaPTU(QChar('A' + i), rates[i]);
        d.SetTotalizer(QChar('A' + i), 100000 + i);
    }
    // Zero counts as a set value here, because numbers such as the totals are -1 in a reset
    // record.
    d.SetOstatniBlad(0);
    d.SetTransakcjaOtwarta(0);
    d.SetOstatniaTransakcjaOK(1);
    d.SetIloscZerowan(2);
    d.SetDataOstatniegoZapisuDoPF(Days(45300.0));
    d.SetIloscParagonow(777);
    d.SetGotowkaWKasie(98765);
    d.SetDataICzas(Days(45302.5));
    // A count without a fraction gives midnight: 45400 is 2024-04-18 00:00:00.
    d.SetDataPrzegladu(Days(45400.0));
    d.SetDataBlokady(Days(45500.0));
    d.SetAdresSerweraEDokumentow(text("https://e.example.invalid"));
    d.SetSzyfrowanieEDokumentow(1);
    d.SetFormatEDokumentow(2);
    d.SetProtokolEDokumentow(3);
    d.SetKluczEDokumentow(text("KEY"));
    d.SetTrybDzialaniaEDokumentow(4);
    d.SetTimeoutEDokumentow(30);
    d.SetTimeoutKomunikatuEDokumentow(10);
    d.SetSprawdzaniePolaczeniaZSerweremEDokumentow(1);
    d.SetZmianaAdresuSerweraEDokumentowZMenu(0);
    d.SetZmianaAdresuSerweraEDokumentowPoProtokole(1);
    d.SetAutomatyczneNadawanieIdTransakcji(0);
    d.SetZezwalajNaTworzenieEDokumentow(1);
    d.SetZezwalajNaWysylanieEDokumentow(1);
    d.SetWysylaneTypyEDokumentow(7);
    d.SetTrybZasilania(TTrybZasilania::PracaNaZasilaczu);
    d.SetNapiecieZasilacza(12000);
    d.SetNapiecieAkumulatora(7400);
    d.SetNapiecieBaterii(3000);
    d.SetStanAkumulatora(TStanAkumulatora::Ladowanie);
    d.SetStanBaterii(TStanBaterii::StanBateriiDobry);
    d.SetPoziomNaladowaniaAkumulatora(80);
    d.SetStanUslugiQuelApi(TStanUslugiQuelApi::QuelApiAktywny);
    d.SetProtokolQuelApi(TProtokolQuelApi::ProtokolQuelApiHTTPS);
    d.SetMonitorQuelApi(TMonitorQuelApi::MonitorQuelApiWlaczony);
    d.SetIloscSerwerowQuelApi(2);
    d.SetCzasWaznosciTokenaQuelApi(3600);
    d.SetLimitPobranTokenaQuelApi(10);
    d.SetCzasDlaLimituPobranTokenaQuelApi(60);
}

} // namespace deviceinfo_fixture
