/*
 * Checks a device record's two text forms, its dump and its INI section, against expectations
 * written by hand. Tests start from a filled or a reset record and print it, or save it to a
 * temporary directory and load it back. Round trips are judged by the record's binary form, so a
 * field that gets lost or changed shows up as differing bytes, while raw file reads pin the
 * spelling on disk. Other tests write the INI text first and load it, to show what absent, empty
 * or malformed entries do.
 */
#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Device.Info.h"
#include "TestSupport.h"
#include "test_DeviceInfoFixture.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace deviceinfo_fixture;

namespace {

// The dump of the record Fill() makes, in a Polish locale; written out by hand from the field list.
const char *const FilledDump = R"(RodzajProtokolu: Protokół QUELMAR
TypUrzadzenia: Drukarka fiskalna
NazwaUrzadzenia: SKUA ONLINE
WersjaProgramu: 2.01
WersjaModuluDrukujacego: M 1.7
IloscZnakowWLiniiMax: 56
IloscZnakowWLinii: 48
SzerokoscPapieru: 80
RodzajCzcionki: Czcionka powiększona
Obcinacz: Obcinacz włączony
IloscPapieru: Powyżej poziomu krytycznego
NazwaSystemu: QOS
WersjaSystemu: 4.4
RozmiarPamieciFiskalnej: 67108864
RozmiarRekordu: 64
TrybDzialania: Fiskalny
NumerUnikatowy: ABC12345678
NumerNIP: 5260250274
MaksymalnaLiczbaRekordow: 1000000
LiczbaRekordow: 1234
MaksymalnaLiczbaRaportowDobowych: 2195
LiczbaRaportowDobowych: 321
MaksymalnaLiczbaZerowanRAM: 200
LiczbaZerowanRAM: 3
MaksymalnaLiczbaZmianStawekPTU: 30
LiczbaZmianStawekPTU: 2
MaksymalnaLiczbaZmianWaluty: 5
LiczbaZmianWaluty: 1
DataFiskalizacji: 2023-01-01 12:00:00
DataZamknieciaTrybuFiskalnego: 2023-03-15 01:01:01
NazwaBiezacejWaluty: PLN
DataOstatniegoRaportuDobowego: 2024-01-09 06:00:00
DataOstatniegoZapisuDoPamieciFiskalnej: 2024-01-09 18:00:00
LiczbaZapisow: 2000
MaksymalnaLiczbaZapisow: 60000
LiczbaZmianStawekUlg: 4
LiczbaZmianGrupUlg: 6
LiczbaPrzegladowSerwisowych: 7
MaksymalnaLiczbaPrzegladowSerwisowych: 100
RozmiarZapisanychDanych: 123456
MaksymalnyRozmiarDoZapisu: 4194304
OpcjeProducenta: Apteczna odmiana urządzenia
FunkcjeUrzadzenia: Standardowa odmiana urządzenia   Biletowa odmiana urządzenia   
IloscTowarowWBazie: 5000
PortKomunikacyjny: ETH
NumerPamieciChronionej: 17
EtykietaPamieciChronionej: KARTA 17
OstatniJPKID: 4321
PierwszyRaportDobowyWPamieciChronionej: 301
WolneMiejsceWPamieciChronionej: 100
PojemnoscPamieciChronionej: 4000
NumerSeryjny: SN-0001
MechanizmDrukujacy: Trzycalowy
AdresMAC: 00:1B:2C:3D:4E:5F
AdresSerweraCPD: cpd.example.invalid
NumerEwidencyjny: EW/2023/17
IdentyfikatorPamieciChronionej: PM-ID-9
Przeznaczenie: Gastronomiczne
TypNumeracji: Dobowa
TypWlasnosci: Leasing
DataOstatniejWysylkiDoCRK: 2024-01-10 12:00:00
DataPoprawnejWysylkiDoCRK: 2024-01-10 00:00:00
OstatniWyslanyJPKID: 4320
Stawka PTU A: 23,00%
Stawka PTU B: 8,00%
Stawka PTU C: 5,00%
Stawka PTU D: 0,00%
Stawka PTU E: Zwolniona
Stawka PTU F: Nieużywana
Stawka PTU G: 5,50%
OstatniBlad: 0
TransakcjaOtwarta: 0
OstatniaTransakcjaOK: 1
IloscZerowan: 2
DataOstatniegoZapisuDoPF: 2024-01-09 00:00:00
IloscParagonow: 777
Totalizer A: 100000
Totalizer B: 100001
Totalizer C: 100002
Totalizer D: 100003
Totalizer E: 100004
Totalizer F: 100005
Totalizer G: 100006
GotowkaWKasie: 98765
DataICzas: 2024-01-11 12:00:00
DataPrzegladu: 2024-04-18 00:00:00
DataBlokady: 2024-07-27 00:00:00
AdresSerweraEDokumentow: https://e.example.invalid
SzyfrowanieEDokumentow: 1
FormatEDokumentow: 2
ProtokolEDokumentow: 3
KluczEDokumentow: KEY
TrybDzialaniaEDokumentow: 4
TimeoutEDokumentow: 30
TimeoutKomunikatuEDokumentow: 10
SprawdzaniePolaczeniaZSerweremEDokumentow: 1
ZmianaAdresuSerweraEDokumentowZMenu: 0
ZmianaAdresuSerweraEDokumentowPoProtokole: 1
AutomatyczneNadawanieIdTransakcji: 0
ZezwalajNaTworzenieEDokumentow: 1
ZezwalajNaWysylanieEDokumentow: 1
WysylaneTypyEDokumentow: 7
TrybZasilania: Praca na zasilaczu
NapiecieZasilacza: 12000
NapiecieAkumulatora: 7400
NapiecieBaterii: 3000
StanAkumulatora: Ładowanie
StanBaterii: Stan baterii dobry
PoziomNaladowaniaAkumulatora: 80
StanUslugiQuelApi: Aktywny
ProtokolQuelApi: HTTPS
MonitorQuelApi: Włączony
IloscSerwerowQuelApi: 2
CzasWaznosciTokenaQuelApi: 3600
LimitPobranTokenaQuelApi: 10
CzasDlaLimituPobranTokenaQuelApi: 60)";

// Keys of the section in writing order, as other programs' files have them.
const char *const IniKeys[] = {
    "RodzajProtokolu",
    "TypUrzadzenia",
    "NazwaUrzadzenia",
    "WersjaProgramu",
    "WersjaModuluDrukujacego",
    "SzerokoscWydrukuWZnakach",
    "IloscZnakowWLinii",
    "SzerokoscPapieru",
    "RodzajCzcionki",
    "Obcinacz",
    "IloscPapieru",
    "NazwaSystemu",
    "WersjaSystemu",
    "RozmiarPamieciFiskalnej",
    "RozmiarRekordu",
    "TrybDzialania",
    "NumerUnikatowy",
    "NumerNIP",
    "MaksymalnaLiczbaRekordow",
    "LiczbaRekordow",
    "MaksymalnaLiczbaRaportowDobowych",
    "LiczbaRaportowDobowych",
    "MaksymalnaLiczbaZerowanRAM",
    "LiczbaZerowanRAM",
    "MaksymalnaLiczbaZmianStawekPTU",
    "LiczbaZmianStawekPTU",
    "MaksymalnaLiczbaZmianWaluty",
    "LiczbaZmianWaluty",
    "DataFiskalizacji",
    "DataZamknieciaTrybuFiskalnego",
    "NazwaBiezacejWaluty",
    "DataOstatniegoRaportuDobowego",
    "DataOstatniegoZapisuDoPamieciFiskalnej",
    "LiczbaZapisow",
    "MaksymalnaLiczbaZapisow",
    "LiczbaZmianStawekUlg",
    "LiczbaZmianGrupUlg",
    "LiczbaPrzegladowSerwisowych",
    "MaksymalnaLiczbaPrzegladowSerwisowych",
    "RozmiarZapisanychDanych",
    "MaksymalnyRozmiarDoZapisu",
    "OpcjeProducenta",
    "IloscTowarowWBazie",
    "PortKomunikacyjny",
    "NumerPamieciChronionej",
    "EtykietaPamieciChronionej",
    "OstatniJPKID",
    "NumerPierwszegoRaportuDobowegoWPamieciChronionej",
    "IloscZajetegoMiejsca",
    "IloscWolnegoMiejsca",
    "NumerSeryjny",
    "MechanizmDrukujacy",
    "AdresMAC",
    "AdresSerweraCPD",
    "NumerEwidencyjny",
    "IdentyfikatorPamieciChronionej",
    "Przeznaczenie",
    "TypNumeracji",
    "TypWlasnosci",
    "DataOstatniejWysylkiDoCRK",
    "DataPoprawnejWysylkiDoCRK",
    "OstatniWyslanyJPKID",
    "StawkaPTUA",
    "StawkaPTUB",
    "StawkaPTUC",
    "StawkaPTUD",
    "StawkaPTUE",
    "StawkaPTUF",
    "StawkaPTUG",
    "OstatniBlad",
    "TransakcjaOtwarta",
    "OstatniaTransakcjaOK",
    "IloscZerowan",
    "DataOstatniegoZapisuDoPF",
    "IloscParagonow",
    "TotalizerA",
    "TotalizerB",
    "TotalizerC",
    "TotalizerD",
    "TotalizerE",
    "TotalizerF",
    "TotalizerG",
    "GotowkaWKasie",
    "DataICzas",
    "DataPrzegladu",
    "DataBlokady",
    "AdresSerweraEDokumentow",
    "SzyfrowanieEDokumentow",
    "FormatEDokumentow",
    "ProtokolEDokumentow",
    "KluczEDokumentow",
    "TrybDzialaniaEDokumentow",
    "TimeoutEDokumentow",
    "TimeoutKomunikatuEDokumentow",
    "SprawdzaniePolaczeniaZSerweremEDokumentow",
    "ZmianaAdresuSerweraEDokumentowZMenu",
    "ZmianaAdresuSerweraEDokumentowPoProtokole",
    "AutomatyczneNadawanieIdTransakcji",
    "ZezwalajNaTworzenieEDokumentow",
    "ZezwalajNaWysylanieEDokumentow",
    "WysylaneTypyEDokumentow",
    "TrybZasilania",
    "NapiecieZasilacza",
    "NapiecieAkumulatora",
    "NapiecieBaterii",
    "StanAkumulatora",
    "StanBaterii",
    "PoziomNaladowaniaAkumulatora",
    "StanUslugiQuelApi",
    "ProtokolQuelApi",
    "MonitorQuelApi",
    "IloscSerwerowQuelApi",
    "CzasWaznosciTokenaQuelApi",
    "LimitPobranTokenaQuelApi",
    "CzasDlaLimituPobranTokenaQuelApi",
};

// GoogleTest builds a new fixture object for each test, so every test starts with an empty
// directory and no INI file left by another one.
class DeviceInfoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which would otherwise save to and load from an
        // invalid path. TearDown() still runs.
        ASSERT_TRUE(dir.isValid());
        // The default locale is process-wide and the expected dump depends on it, for example in
        // the decimal comma of "23,00%". TearDown() puts the C locale back for the tests that
        // follow.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // SaveTo() and LoadFrom() are given the directory and pick the file name themselves, so the
    // name here must stay the one they use.
    QString file() const { return QDir(dir.path()).filePath(QStringLiteral("Device.Info")); }
    // The record after a trip through the INI file; the function set is not stored, so it is copied.
    QByteArray ThroughIni(const TDeviceInfo &source)
    {
        source.SaveTo(dir.path());
        // The target starts out reset. A field that SaveTo() leaves out or LoadFrom() ignores
        // keeps its reset value and makes the returned bytes differ from those of a filled source.
        TDeviceInfo target;
        target.LoadFrom(dir.path());
        // Checked before the copy below, which would hide a function set that came from the file.
        // It is an EXPECT because the fatal ASSERT macros can't be used in a function that returns
        // a value.
        EXPECT_TRUE(target.FunkcjeUrzadzenia().IsEmpty());
        target.SetFunkcjeUrzadzenia(source.FunkcjeUrzadzenia());
        return StreamOf(target);
    }

    // Deletes the directory with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(DeviceInfoFiles, DumpOfAFilledRecordMatchesTheFixture)
{
    TDeviceInfo d;
    Fill(d);
    // The raw literal holds bare line feeds while the dump joins its lines with CR LF. The three
    // spaces after each function name in the literal, at the line end too, are part of the
    // expected text, so an editor that strips trailing blanks breaks this comparison.
    const QString expected = QString::fromUtf8(FilledDump).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString dump = d.AsString();
    // Tells a lost or added line as a plain number before the comparison of the whole text prints
    // both dumps.
    EXPECT_EQ(dump.split(QStringLiteral("\r\n")).size(), 116);
    EXPECT_EQ(dump, expected);
    // The checks above don't stop the test, so the dump is written out for inspection even when it
    // differs from the fixture.
    testsupport::writeFile(testsupport::outputDir(QStringLiteral("deviceinfo")) + QStringLiteral("/dump.txt"),
                           dump.toUtf8());
}

TEST_F(DeviceInfoFiles, DumpOfAResetRecord)
{
    const QString dump = TDeviceInfo().AsString();
    const QStringList lines = dump.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 116);
    // CR LF separates the lines and doesn't end the last one; a trailing pair would also add an
    // empty 117th element to the split.
    EXPECT_FALSE(dump.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines.first(), QStringLiteral("RodzajProtokolu: Nieznana odmiana urządzenia"));
    // The reset rate has a wording of its own, apart from the special rates in Fill(), where -1
    // prints as "Zwolniona" and -2 as "Nieużywana".
    EXPECT_TRUE(lines.contains(QStringLiteral("Stawka PTU A: Niezdefiniowana")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Totalizer A: -1")));
    // An unknown device type and a null date keep their line and the space after the colon, with
    // nothing behind it.
    EXPECT_TRUE(lines.contains(QStringLiteral("TypUrzadzenia: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DataICzas: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NumerUnikatowy: ") + DEVICE_INFO_DEFAULT_STRING));
    EXPECT_EQ(lines.last(), QStringLiteral("CzasDlaLimituPobranTokenaQuelApi: -1"));
}

TEST_F(DeviceInfoFiles, IniSectionHoldsTheKeysInWritingOrderWithTheirValues)
{
    TDeviceInfo d;
    Fill(d);
    // The trailing slash is deliberate: the other tests pass the path without one, and both forms
    // must lead to the same file.
    d.SaveTo(dir.path() + QLatin1Char('/'));
    const TIniFile ini(file());
    QStringList expected;
    // The list comparison below is sensitive to order, so a key that moves fails the test just as
    // a renamed one does. FunkcjeUrzadzenia has a line in the dump but no key here.
    for (const char *key : IniKeys)
        expected << QString::fromLatin1(key);
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("DeviceInfo")});
    EXPECT_EQ(ini.ReadSection(QStringLiteral("DeviceInfo")), expected);

    // Reads the bytes themselves, since a reader that undid a wrong spelling would hide it.
    // Enumerations are stored as numbers and dates as text to the second.
    const QByteArray raw = testsupport::readFile(file());
    // Line breaks on both sides make each pattern match a whole line, so a longer number can't
    // pass for a shorter one. Some keys differ in name from their fields: the 100 set through
    // SetWolneMiejsceWPamieciChronionej() is stored as IloscZajetegoMiejsca, and the 4000 set
    // through SetPojemnoscPamieciChronionej() as IloscWolnegoMiejsca.
    for (const char *line : {"\r\nRodzajProtokolu=1\r\n", "\r\nSzerokoscWydrukuWZnakach=56\r\n",
                             "\r\nIloscZajetegoMiejsca=100\r\n", "\r\nIloscWolnegoMiejsca=4000\r\n",
                             "\r\nNumerPierwszegoRaportuDobowegoWPamieciChronionej=301\r\n",
                             "\r\nDataFiskalizacji=2023-01-01 12:00:00\r\n", "\r\nOstatniJPKID=4321\r\n",
                             "\r\nStawkaPTUE=-1\r\n", "\r\nTotalizerG=100006\r\n", "\r\nPrzeznaczenie=4\r\n",
                             "\r\nStanUslugiQuelApi=3\r\n"})
        EXPECT_TRUE(raw.contains(line)) << line;
}

TEST_F(DeviceInfoFiles, FilledRecordReadsBackEqualThroughIni)
{
    TDeviceInfo source;
    Fill(source);
    // Fill() gives the fields values that differ from the reset ones, so equal bytes show that
    // each stored field was both written and read.
    EXPECT_EQ(ThroughIni(source), StreamOf(source));
}

TEST_F(DeviceInfoFiles, ResetRecordReadsBackEqualAndKeepsItsNoBreakSpaces)
{
    const TDeviceInfo source;
    // A new target already equals a reset record, so this would hold even if nothing was stored.
    // The raw checks below show that the values really reached the file.
    EXPECT_EQ(ThroughIni(source), StreamOf(source));
    const QByteArray raw = testsupport::readFile(file());
    // Each no-break space is the single byte A0 in the file; UTF-8 would need the two bytes C2 A0.
    // The spaces must also survive the trimming of blanks around values when the file is read.
    EXPECT_TRUE(raw.contains("\r\nNazwaUrzadzenia=\xA0\xA0\xA0\r\n"));
    // A null date is written as a key with an empty value; the key isn't left out.
    EXPECT_TRUE(raw.contains("\r\nDataICzas=\r\n"));
    EXPECT_TRUE(raw.contains("\r\nRodzajProtokolu=0\r\n"));
}

TEST_F(DeviceInfoFiles, SixtyFourBitValuesBeyondThirtyTwoBitsSurvive)
{
    TDeviceInfo source;
    Fill(source);
    // These values don't fit 32 bits. Cut to the low 32 bits, 5000000000 would come back as
    // 705032704; the negative number lies below -2147483648, and 2147483648 is one more than the
    // largest signed 32-bit value.
    source.SetOstatniJPKID(5000000000LL);
    source.SetOstatniWyslanyJPKID(-4000000000LL);
    source.SetTotalizer(QLatin1Char('C'), 123456789012LL);
    source.SetGotowkaWKasie(2147483648LL);
    EXPECT_EQ(ThroughIni(source), StreamOf(source));
    // The text is checked as well as the round trip, because writing and reading could both go
    // wrong in the same way and still agree.
    const QByteArray raw = testsupport::readFile(file());
    EXPECT_TRUE(raw.contains("\r\nOstatniJPKID=5000000000\r\n"));
    EXPECT_TRUE(raw.contains("\r\nOstatniWyslanyJPKID=-4000000000\r\n"));
    EXPECT_TRUE(raw.contains("\r\nTotalizerC=123456789012\r\n"));
    EXPECT_TRUE(raw.contains("\r\nGotowkaWKasie=2147483648\r\n"));
    // Every key after them was written as well.
    EXPECT_TRUE(raw.contains("\r\nCzasDlaLimituPobranTokenaQuelApi=60\r\n"));
}

TEST_F(DeviceInfoFiles, SavingKeepsTheRestOfAnExistingFile)
{
    // The file already has a comment, a key in the record's own section that the record doesn't
    // know, and a second section.
    testsupport::writeFile(file(),
                           "; creator data\r\n[DeviceInfo]\r\nDeviceCategory=2\r\n[Step1]\r\nA=1\r\n");
    TDeviceInfo d;
    Fill(d);
    d.SaveTo(dir.path());
    const QByteArray raw = testsupport::readFile(file());
    // The foreign key keeps its place and the record's keys follow it inside the same section,
    // before the next header.
    EXPECT_TRUE(
        raw.startsWith("; creator data\r\n[DeviceInfo]\r\nDeviceCategory=2\r\nRodzajProtokolu=1\r\n"));
    EXPECT_TRUE(raw.contains("[Step1]\r\nA=1\r\n"));
}

TEST_F(DeviceInfoFiles, MissingKeysKeepTheFieldsAndDatesLoseOnlyTheirMilliseconds)
{
    // The name stands in another section and must not be picked up, so for this record every key
    // is absent.
    testsupport::writeFile(file(), "[Other]\r\nNazwaUrzadzenia=X\r\n");
    TDeviceInfo d;
    Fill(d);
    // The one date with milliseconds; the dates set by Fill() are whole seconds and so come
    // through unchanged. Loading turns 07:08:09.987 into 07:08:09 although the file has no
    // DataICzas key.
    d.SetDataICzas(TConverter::DateTimeOf(QDate(2024, 5, 6), QTime(7, 8, 9, 987)));
    TDeviceInfo expected;
    expected.Assign(d);
    // Must follow Assign(), which would otherwise overwrite it with the value that still has its
    // milliseconds.
    expected.SetDataICzas(TConverter::DateTimeOf(QDate(2024, 5, 6), QTime(7, 8, 9)));

    d.LoadFrom(dir.path());
    EXPECT_EQ(StreamOf(d), StreamOf(expected));
    // The base case for the checks below: a null date must stay null after loading with no key,
    // not turn into some default day.
    EXPECT_TRUE(TDeviceInfo().DataICzas().isNull());
    TDeviceInfo reset;
    reset.LoadFrom(dir.path());
    EXPECT_EQ(StreamOf(reset), StreamOf(TDeviceInfo()));
    EXPECT_TRUE(reset.DataICzas().isNull());
}

TEST_F(DeviceInfoFiles, ValuesAsOtherWritersLeaveThem)
{
    // Section and key names are matched without regard to case, as the lower-case header and first
    // key show. The record is filled before loading, so the values checked below must come from
    // this text.
    testsupport::writeFile(file(), "[deviceinfo]\r\n"
                                   "typurzadzenia=257\r\n"
                                   "TrybDzialania=1\r\n"
                                   "OstatniJPKID=-1\r\n"
                                   "TotalizerA=77\r\n"
                                   "DataBlokady=\r\n"
                                   "DataPrzegladu=2025-02-03 04:05:06\r\n"
                                   "NumerUnikatowy= \"ABC 1\" \r\n");
    TDeviceInfo d;
    Fill(d);
    d.LoadFrom(dir.path());
    EXPECT_EQ(d.TypUrzadzenia(), TTypUrzadzenia::TypDrukarka); // the low byte of 257
    EXPECT_EQ(d.TrybDzialania(), TTrybDzialania::TrybNiefiskalny);
    EXPECT_EQ(FMInfo->GetByID(17)->Name(), QStringLiteral("Szkoleniowe rozpoczęcie trybu fiskalnego"));
    EXPECT_EQ(d.OstatniJPKID(), -1);
    EXPECT_EQ(d.Totalizer(QLatin1Char('A')), 77);
    // An empty value clears the date that Fill() had set, whereas an absent key would have kept
    // it.
    EXPECT_TRUE(d.DataBlokady().isNull());
    EXPECT_EQ(d.DataPrzegladu(), TConverter::DateTimeOf(QDate(2025, 2, 3), QTime(4, 5, 6)));
    // The blanks around the value and the enclosing quotes are dropped; the space inside the
    // quotes stays.
    EXPECT_EQ(d.NumerUnikatowy(), QStringLiteral("ABC 1"));
}

TEST_F(DeviceInfoFiles, BadDateTextRaises)
{
    // The text has the right form but names a day that doesn't exist. Such a date ends the load
    // with an exception, unlike an empty one, which gives a null date.
    testsupport::writeFile(file(), "[DeviceInfo]\r\nDataICzas=2024-02-30 10:00:00\r\n");
    TDeviceInfo d;
    EXPECT_THROW(d.LoadFrom(dir.path()), EInvalidDateTimeText);
}

} // namespace
