/*
 * Checks the device record by itself, with no device attached: values go in through setters and
 * come back through getters, texts, a serialized stream and storage paths. One list of reset
 * values serves both a new record and one that was filled and then reset. Some calls reach beyond
 * the value they name: setters rename entries in the shared FMInfo table, and asking whether the
 * device is a fiscal printer can fix its kind. The order of calls therefore matters in several
 * tests. The folder tests create real directories below a temporary storage folder.
 */
#include "Device.Info.h"
#include "test_DeviceInfoFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace deviceinfo_fixture;

namespace {

// The default locale belongs to the whole process, so it is put back to the C locale after each
// test; otherwise later tests would format numbers the Polish way. This also covers a test that
// switches the locale again in its body.
class PolishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using TextGetter = QString (TDeviceInfo::*)() const;
using IntGetter = qint32 (TDeviceInfo::*)() const;
using DateGetter = QDateTime (TDeviceInfo::*)() const;

// Uses EXPECT checks throughout, so one run reports every field that differs. A failure in a table
// loop prints the position in that table, counted from 0, which identifies the getter.
void ExpectResetValues(const TDeviceInfo &d)
{
    const TextGetter texts[] = {
        &TDeviceInfo::NazwaUrzadzenia,
        &TDeviceInfo::WersjaProgramu,
        &TDeviceInfo::WersjaModuluDrukujacego,
        &TDeviceInfo::NazwaSystemu,
        &TDeviceInfo::WersjaSystemu,
        &TDeviceInfo::NumerUnikatowy,
        &TDeviceInfo::NumerNIP,
        &TDeviceInfo::NazwaBiezacejWaluty,
        &TDeviceInfo::PortKomunikacyjny,
        &TDeviceInfo::EtykietaPamieciChronionej,
        &TDeviceInfo::NumerSeryjny,
        &TDeviceInfo::AdresMAC,
        &TDeviceInfo::AdresSerweraCPD,
        &TDeviceInfo::NumerEwidencyjny,
        &TDeviceInfo::IdentyfikatorPamieciChronionej,
        &TDeviceInfo::AdresSerweraEDokumentow,
        &TDeviceInfo::KluczEDokumentow,
    };
    // Each getter is taken out of its table before the call: g++ 12's bounds check misreads an index into an
    // array of member-function pointers in a call through a reference, and stops the test.
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const TextGetter getter = texts[i];
        // An unset text is three no-break spaces (U+00A0). Code that tests a field for being empty
        // or compares it with ordinary blanks will not recognize it.
        EXPECT_EQ((d.*getter)(), QString(3, QChar(0x00A0))) << "text field " << i;
    }

    const IntGetter ints[] = {
        &TDeviceInfo::IloscZnakowWLiniiMax,
        &TDeviceInfo::IloscZnakowWLinii,
        &TDeviceInfo::SzerokoscPapieru,
        &TDeviceInfo::RozmiarPamieciFiskalnej,
        &TDeviceInfo::RozmiarRekordu,
        &TDeviceInfo::MaksymalnaLiczbaRekordow,
        &TDeviceInfo::LiczbaRekordow,
        &TDeviceInfo::MaksymalnaLiczbaRaportowDobowych,
        &TDeviceInfo::LiczbaRaportowDobowych,
        &TDeviceInfo::MaksymalnaLiczbaZerowanRAM,
        &TDeviceInfo::LiczbaZerowanRAM,
        &TDeviceInfo::MaksymalnaLiczbaZmianStawekPTU,
        &TDeviceInfo::LiczbaZmianStawekPTU,
        &TDeviceInfo::MaksymalnaLiczbaZmianWaluty,
        &TDeviceInfo::LiczbaZmianWaluty,
        &TDeviceInfo::LiczbaZapisow,
        &TDeviceInfo::MaksymalnaLiczbaZapisow,
        &TDeviceInfo::LiczbaZmianStawekUlg,
        &TDeviceInfo::LiczbaZmianGrupUlg,
        &TDeviceInfo::LiczbaPrzegladowSerwisowych,
        &TDeviceInfo::MaksymalnaLiczbaPrzegladowSerwisowych,
        &TDeviceInfo::RozmiarZapisanychDanych,
        &TDeviceInfo::MaksymalnyRozmiarDoZapisu,
        &TDeviceInfo::IloscTowarowWBazie,
        &TDeviceInfo::NumerPamieciChronionej,
        &TDeviceInfo::PierwszyRaportDobowyWPamieciChronionej,
        &TDeviceInfo::WolneMiejsceWPamieciChronionej,
        &TDeviceInfo::PojemnoscPamieciChronionej,
        &TDeviceInfo::OstatniBlad,
        &TDeviceInfo::TransakcjaOtwarta,
        &TDeviceInfo::OstatniaTransakcjaOK,
        &TDeviceInfo::IloscZerowan,
        &TDeviceInfo::IloscParagonow,
        &TDeviceInfo::SzyfrowanieEDokumentow,
        &TDeviceInfo::FormatEDokumentow,
        &TDeviceInfo::ProtokolEDokumentow,
        &TDeviceInfo::TrybDzialaniaEDokumentow,
        &TDeviceInfo::TimeoutEDokumentow,
        &TDeviceInfo::TimeoutKomunikatuEDokumentow,
        &TDeviceInfo::SprawdzaniePolaczeniaZSerweremEDokumentow,
        &TDeviceInfo::ZmianaAdresuSerweraEDokumentowZMenu,
        &TDeviceInfo::ZmianaAdresuSerweraEDokumentowPoProtokole,
        &TDeviceInfo::AutomatyczneNadawanieIdTransakcji,
        &TDeviceInfo::ZezwalajNaTworzenieEDokumentow,
        &TDeviceInfo::ZezwalajNaWysylanieEDokumentow,
        &TDeviceInfo::WysylaneTypyEDokumentow,
        &TDeviceInfo::NapiecieZasilacza,
        &TDeviceInfo::NapiecieAkumulatora,
        &TDeviceInfo::NapiecieBaterii,
        &TDeviceInfo::PoziomNaladowaniaAkumulatora,
        &TDeviceInfo::IloscSerwerowQuelApi,
        &TDeviceInfo::CzasWaznosciTokenaQuelApi,
        &TDeviceInfo::LimitPobranTokenaQuelApi,
        &TDeviceInfo::CzasDlaLimituPobranTokenaQuelApi,
    };
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        const IntGetter getter = ints[i];
        // -1 keeps a value that was never set apart from a real 0, such as a count of zero.
        EXPECT_EQ((d.*getter)(), -1) << "integer field " << i;
    }

    const DateGetter dates[] = {
        &TDeviceInfo::DataFiskalizacji,
        &TDeviceInfo::DataZamknieciaTrybuFiskalnego,
        &TDeviceInfo::DataOstatniegoRaportuDobowego,
        &TDeviceInfo::DataOstatniegoZapisuDoPamieciFiskalnej,
        &TDeviceInfo::DataOstatniejWysylkiDoCRK,
        &TDeviceInfo::DataPoprawnejWysylkiDoCRK,
        &TDeviceInfo::DataOstatniegoZapisuDoPF,
        &TDeviceInfo::DataICzas,
        &TDeviceInfo::DataPrzegladu,
        &TDeviceInfo::DataBlokady,
    };
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        const DateGetter getter = dates[i];
        // isNull asks for more than an invalid value: a date that was set to something impossible
        // would be invalid without being null.
        EXPECT_TRUE((d.*getter)().isNull()) << "date field " << i;
    }

    EXPECT_EQ(d.OstatniJPKID(), -1);
    EXPECT_EQ(d.OstatniWyslanyJPKID(), -1);
    EXPECT_EQ(d.GotowkaWKasie(), -1);
    for (char c = 'A'; c <= 'G'; ++c) {
        // Rates reset to -4 and not to -1 like the totalizers, because -1 is a rate code of its
        // own, shown as "zw". The text tests below show -4 as undefined.
        EXPECT_EQ(d.StawkaPTU(QChar(c)), -4) << c;
        EXPECT_EQ(d.Totalizer(QChar(c)), -1) << c;
    }
    EXPECT_TRUE(d.FunkcjeUrzadzenia().IsEmpty());
    EXPECT_EQ(d.RodzajProtokolu(), TRodzajProtokolu::ProtokolNieznany);
    EXPECT_EQ(d.TypUrzadzenia(), TTypUrzadzenia::TypNieznany);
    EXPECT_EQ(d.TrybDzialania(), TTrybDzialania::TrybNieznany);
    EXPECT_EQ(d.RodzajCzcionki(), TRodzajCzcionki::CzcionkaNieznana);
    EXPECT_EQ(d.Obcinacz(), TTrybPracyObcinacza::BrakInformacji);
    EXPECT_EQ(d.IloscPapieru(), TIloscPapieru::NieznanaIloscPapieru);
    EXPECT_EQ(d.OpcjeProducenta(), TOpcjeProducenta::OpcjeNieznane);
    EXPECT_EQ(d.MechanizmDrukujacy(), TMechanizmDrukujacy::MechanizmNieznany);
    EXPECT_EQ(d.Przeznaczenie(), TPrzeznaczenie::Nieznane);
    EXPECT_EQ(d.TypNumeracji(), TTypNumeracji::NieznanyTypNumeracji);
    EXPECT_EQ(d.TypWlasnosci(), TTypWlasnosci::NieznanyTypWlasnosci);
    EXPECT_EQ(d.TrybZasilania(), TTrybZasilania::NieznanyTrybZasilania);
    EXPECT_EQ(d.StanAkumulatora(), TStanAkumulatora::NieznanyStanAkumulatora);
    EXPECT_EQ(d.StanBaterii(), TStanBaterii::NieznanyStanBaterii);
    // The reset value here is "not supported", not "unknown". The two are separate members with
    // different texts: the first shows nothing, the second "Nieznany".
    EXPECT_EQ(d.StanUslugiQuelApi(), TStanUslugiQuelApi::QuelApiNieobslugiwany);
    EXPECT_EQ(d.ProtokolQuelApi(), TProtokolQuelApi::NieznanyProtokolQuelApi);
    EXPECT_EQ(d.MonitorQuelApi(), TMonitorQuelApi::NieznanyStanMonitoraQuelApi);
}

TEST(DeviceInfo, NewRecordHoldsTheResetValues)
{
    const TDeviceInfo d(QStringLiteral("PortName=TCP/IP;"));
    ExpectResetValues(d);
    EXPECT_EQ(d.ConfigString(), QStringLiteral("PortName=TCP/IP;"));
    EXPECT_EQ(d.NazwaUrzadzenia(), DEVICE_INFO_DEFAULT_STRING);
    // On screen both look like three blanks; this check fails if someone retypes the default with
    // ordinary spaces.
    EXPECT_NE(d.NazwaUrzadzenia(), QStringLiteral("   "));
}

TEST(DeviceInfo, ResetClearsEveryFieldButTheConfigString)
{
    TDeviceInfo d(QStringLiteral("StorageFolderName=/x;"));
    Fill(d);
    // Guards the test itself: if Fill left the record in its reset state, the checks after Reset
    // would prove nothing.
    ASSERT_NE(StreamOf(d), StreamOf(TDeviceInfo()));
    d.Reset();
    ExpectResetValues(d);
    // Compares the whole serialized record as well, which covers written fields that the getter
    // tables might not list.
    EXPECT_EQ(StreamOf(d), StreamOf(TDeviceInfo()));
    EXPECT_EQ(d.ConfigString(), QStringLiteral("StorageFolderName=/x;"));
    // The two record kinds that depend on the device get their plain names.
    EXPECT_EQ(FMInfo->GetByID(3)->Name(), QStringLiteral("Zerowanie bazy PLU"));
    EXPECT_EQ(FMInfo->GetByID(17)->Name(), QStringLiteral("Rozpoczęcie trybu fiskalnego"));
}

TEST(DeviceInfo, AssignCopiesEveryFieldButTheConfigString)
{
    TDeviceInfo source(QStringLiteral("A=1;"));
    Fill(source);
    TDeviceInfo target(QStringLiteral("B=2;"));
    target.Assign(source);
    // The streams are equal although the two configuration strings differ, so the configuration
    // string is not part of the stream and needs its own check.
    EXPECT_EQ(StreamOf(target), StreamOf(source));
    EXPECT_EQ(target.ConfigString(), QStringLiteral("B=2;"));
    EXPECT_EQ(target.WolneMiejsceWPamieciChronionej(), 100);
    EXPECT_EQ(target.PojemnoscPamieciChronionej(), 4000);
    EXPECT_EQ(target.FunkcjeUrzadzenia(), source.FunkcjeUrzadzenia());

    // A source of unknown kind stays of unknown kind in the copy, though naming kind 3 asks about it.
    TDeviceInfo unknownKind;
    // The name is set but the kind is left open. If copying settled the kind while the target
    // still had its blank name, the copy would become a cash register.
    unknownKind.SetNazwaUrzadzenia(QStringLiteral("VIREO"));
    unknownKind.SetRodzajProtokolu(TRodzajProtokolu::ProtokolXML);
    TDeviceInfo copy;
    copy.Assign(unknownKind);
    copy.SetRodzajProtokolu(TRodzajProtokolu::ProtokolQLM);
    // The protocol setter asks the copy for its kind, and "VIREO" makes it a fiscal printer, which
    // gives kind 3 the verification name. A copy already settled as a cash register would give the
    // PLU name instead.
    EXPECT_EQ(FMInfo->GetByID(3)->Name(), QStringLiteral("Zerowanie bazy algorytmu weryfikującego"));
}

TEST(DeviceInfo, IsFiscalPrinterSettlesAnUnknownKindFromTheName)
{
    // kindAfter is there because the question has a side effect: IsFiscalPrinter writes the kind
    // it works out back into the record.
    struct Row {
        TTypUrzadzenia kind;
        const char *name;
        bool fiscalPrinter;
        TTypUrzadzenia kindAfter;
    };
    // With an unknown kind the name decides, in either letter case and also inside a longer name,
    // as in "Nowy Curlew 3". A name that is not recognized, the blank reset name included, makes a
    // cash register. A known kind wins over the name: "SKUA" does not turn an invoice cash
    // register into a printer, and a virtual one counts as a printer even when called "KASA". The
    // value 200, outside the type, is handled like an unknown kind.
    const Row rows[] = {
        {TTypUrzadzenia::TypNieznany, "SKUA ONLINE", true, TTypUrzadzenia::TypDrukarka},
        {TTypUrzadzenia::TypNieznany, "skua online", true, TTypUrzadzenia::TypDrukarka},
        {TTypUrzadzenia::TypNieznany, "Nowy Curlew 3", true, TTypUrzadzenia::TypDrukarka},
        {TTypUrzadzenia::TypNieznany, "KASA MEWA", false, TTypUrzadzenia::TypKasaSprzetowa},
        {TTypUrzadzenia::TypNieznany, "\xc2\xa0\xc2\xa0\xc2\xa0", false, TTypUrzadzenia::TypKasaSprzetowa},
        {TTypUrzadzenia::TypKasaZFakturami, "SKUA", false, TTypUrzadzenia::TypKasaZFakturami},
        {TTypUrzadzenia::TypKasaTaxi, "EIDER", false, TTypUrzadzenia::TypKasaTaxi},
        {TTypUrzadzenia::TypKasaWirtualna, "KASA", true, TTypUrzadzenia::TypKasaWirtualna},
        {TTypUrzadzenia(200), "DUNLIN", true, TTypUrzadzenia::TypDrukarka},
    };
    for (const Row &row : rows) {
        TDeviceInfo d;
        d.SetTypUrzadzenia(row.kind);
        d.SetNazwaUrzadzenia(QString::fromUtf8(row.name));
        EXPECT_EQ(d.IsFiscalPrinter(), row.fiscalPrinter) << row.name;
        EXPECT_EQ(d.TypUrzadzenia(), row.kindAfter) << row.name;
        // Settled for good: a later name does not change the answer.
        d.SetNazwaUrzadzenia(row.fiscalPrinter ? QStringLiteral("KASA") : QStringLiteral("SKUA"));
        // The new name is the one that would give the opposite answer if the kind were still open,
        // so an unchanged result shows that the stored kind is used.
        EXPECT_EQ(d.IsFiscalPrinter(), row.fiscalPrinter) << row.name;
    }
}

TEST(DeviceInfo, FiscalMemoryTypeFollowsSizeThenKind)
{
    struct Row {
        qint32 size;
        TTypUrzadzenia kind;
        TFiscalMemoryType type;
    };
    // Size is looked at first: from 130023424 upwards the type is FP128 whatever the kind, and one
    // less is no longer enough. Below that the kind decides. With the reset size -1, a cash
    // register gives ECR64 while a virtual one is treated like a printer and gives FP64.
    const Row rows[] = {
        {130023423, TTypUrzadzenia::TypDrukarka, TFiscalMemoryType::FiscalMemoryFP64},
        {130023424, TTypUrzadzenia::TypDrukarka, TFiscalMemoryType::FiscalMemoryFP128},
        {130023424, TTypUrzadzenia::TypKasaSprzetowa, TFiscalMemoryType::FiscalMemoryFP128},
        {-1, TTypUrzadzenia::TypKasaSprzetowa, TFiscalMemoryType::FiscalMemoryECR64},
        {-1, TTypUrzadzenia::TypKasaWirtualna, TFiscalMemoryType::FiscalMemoryFP64},
    };
    for (const Row &row : rows) {
        TDeviceInfo d;
        d.SetRozmiarPamieciFiskalnej(row.size);
        d.SetTypUrzadzenia(row.kind);
        EXPECT_EQ(d.GetFiscalMemoryType(), row.type) << row.size;
    }
    EXPECT_TRUE([] {
        TDeviceInfo d;
        d.SetTypUrzadzenia(TTypUrzadzenia::TypKasaWirtualna);
        return d.IsVirtualECR();
    }());
}

TEST(DeviceInfo, SettersRenameTheRecordKindsThatDependOnTheDevice)
{
    const QString plu = QStringLiteral("Zerowanie bazy PLU");
    const QString verification = QStringLiteral("Zerowanie bazy algorytmu weryfikującego");
    struct Row {
        TRodzajProtokolu protocol;
        TTypUrzadzenia kind;
        QString name3;
    };
    // Kind 3 takes the verification name only when both conditions hold, the QLM protocol and a
    // fiscal printer. Changing either one brings back the PLU name.
    const Row rows[] = {
        {TRodzajProtokolu::ProtokolQLM, TTypUrzadzenia::TypKasaSprzetowa, plu},
        {TRodzajProtokolu::ProtokolQLM, TTypUrzadzenia::TypDrukarka, verification},
        {TRodzajProtokolu::ProtokolXML, TTypUrzadzenia::TypDrukarka, plu},
        {TRodzajProtokolu::ProtokolECR, TTypUrzadzenia::TypDrukarka, plu},
    };
    for (const Row &row : rows) {
        TDeviceInfo d;
        // The kind goes in before the protocol. On a record of unknown kind, the QLM setter would
        // settle the kind from the blank name, as a cash register.
        d.SetTypUrzadzenia(row.kind);
        d.SetRodzajProtokolu(row.protocol);
        // The table is shared by all records, so the name reflects the latest setter call and has
        // to be read before the next record is set up.
        EXPECT_EQ(FMInfo->GetByID(3)->Name(), row.name3) << int(row.protocol) << " " << int(row.kind);
        EXPECT_EQ(d.RodzajProtokolu(), row.protocol);
    }
    // Only the QUELMAR protocol asks whether this is a fiscal printer (which would settle the kind).
    TDeviceInfo d;
    d.SetRodzajProtokolu(TRodzajProtokolu::ProtokolXML);
    EXPECT_EQ(d.TypUrzadzenia(), TTypUrzadzenia::TypNieznany);

    d.SetTrybDzialania(TTrybDzialania::TrybNiefiskalny);
    EXPECT_EQ(FMInfo->GetByID(17)->Name(), QStringLiteral("Szkoleniowe rozpoczęcie trybu fiskalnego"));
    // Going back to fiscal mode shows that the renaming works both ways, and leaves the shared
    // table with the plain name.
    d.SetTrybDzialania(TTrybDzialania::TrybFiskalny);
    EXPECT_EQ(FMInfo->GetByID(17)->Name(), QStringLiteral("Rozpoczęcie trybu fiskalnego"));
    EXPECT_EQ(d.TrybDzialania(), TTrybDzialania::TrybFiskalny);
}

TEST_F(PolishLocale, TaxRateTexts)
{
    // The same value has two texts: main comes from the record's own method, dump from the free
    // function StawkaToStr.
    struct Row {
        qint32 value;
        const char *main;
        const char *dump;
    };
    // Rates are in hundredths of a percent, so 550 is 5.5%. The main text drops trailing zeros,
    // while the dump text keeps two decimals. Negative values are codes: -1, -2 and -4 have words
    // in the dump text. -3 has none, so the dump formats it as a number, -0,03%, and the main text
    // stays empty. 1234567 shows that thousands are not grouped.
    const Row rows[] = {
        {2300, "23%", "23,00%"}, {800, "8%", "8,00%"},        {550, "5,5%", "5,50%"},
        {0, "0%", "0,00%"},      {-1, "zw", "Zwolniona"},     {-2, "brak", "Nieużywana"},
        {-3, "", "-0,03%"},      {-4, "", "Niezdefiniowana"}, {1234567, "12345,67%", "12345,67%"},
    };
    for (const Row &row : rows) {
        TDeviceInfo d;
        d.SetStawkaPTU(QLatin1Char('A'), row.value);
        EXPECT_EQ(d.StawkaPTUToString(QLatin1Char('A')), QString::fromUtf8(row.main)) << row.value;
        EXPECT_EQ(StawkaToStr(row.value), QString::fromUtf8(row.dump)) << row.value;
    }
    // The decimal separator is taken from the default locale at the time of the call, so the same
    // functions now write a point. TearDown undoes this change.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StawkaToStr(2300), QStringLiteral("23.00%"));
    TDeviceInfo d;
    d.SetStawkaPTU(QLatin1Char('G'), 550);
    EXPECT_EQ(d.StawkaPTUToString(QLatin1Char('G')), QStringLiteral("5.5%"));
}

TEST(DeviceInfo, TaxRateLettersOutsideAToGAreRefused)
{
    TDeviceInfo d;
    // The two ends of the range, G and A, are accepted before the refusals are tried.
    d.SetStawkaPTU(QLatin1Char('G'), 700);
    d.SetTotalizer(QLatin1Char('A'), 12);
    EXPECT_EQ(d.StawkaPTU(QLatin1Char('G')), 700);
    EXPECT_EQ(d.Totalizer(QLatin1Char('A')), 12);
    // '@' and 'H' are the direct neighbours of A and G in ASCII, which catches a bound that is off
    // by one. The lower-case 'a' shows that letters are not folded to upper case.
    for (char c : {'H', 'a', '@', ' '}) {
        const QChar letter = QLatin1Char(c);
        EXPECT_THROW(d.StawkaPTU(letter), EStawkaOutOfRange) << c;
        EXPECT_THROW(d.SetStawkaPTU(letter, 1), EStawkaOutOfRange) << c;
        EXPECT_THROW(d.StawkaPTUToString(letter), EStawkaOutOfRange) << c;
        EXPECT_THROW(d.Totalizer(letter), EStawkaOutOfRange) << c;
        EXPECT_THROW(d.SetTotalizer(letter, 1), EStawkaOutOfRange) << c;
    }
    // Looks only at the wording of the message; that 'H' throws at all is already required by the
    // loop above.
    try {
        d.StawkaPTU(QLatin1Char('H'));
    } catch (const EStawkaOutOfRange &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Oznaczeniem stawki PTU musi być litera od A do G."));
    }
}

TEST(DeviceInfo, EnumerationTextsAndValuesOutsideTheirType)
{
    EXPECT_EQ(TypUrzadzeniaToStr(TTypUrzadzenia::TypKasaZFakturami),
              QStringLiteral("Kasa fiskalna z obsługą faktur"));
    // The unknown member of this type has an empty text, whereas other types spell it out, so an
    // empty result does not by itself mean an error.
    EXPECT_EQ(TypUrzadzeniaToStr(TTypUrzadzenia::TypNieznany), QString());
    EXPECT_EQ(TrybDzialaniaToStr(TTrybDzialania::TrybFiskalnyZamkniety),
              QStringLiteral("Fiskalny zamknięty"));
    EXPECT_EQ(IloscPapieruToStr(TIloscPapieru::FunkcjonalnoscNieObsługiwana),
              QStringLiteral("Brak funkcji odsyłającej ilość papieru"));
    EXPECT_EQ(PrzeznaczenieToStr(TPrzeznaczenie::DoAutomatow), QStringLiteral("Do automatów"));
    EXPECT_EQ(TypWlasnosciToStr(TTypWlasnosci::Wlasna), QStringLiteral("Wlasna"));
    // A value outside its type shows as the unknown member.
    EXPECT_EQ(OpcjeProducentaToStr(TOpcjeProducenta(9)), QStringLiteral("Nieznana odmiana urządzenia"));
    EXPECT_EQ(PrzeznaczenieToStr(TPrzeznaczenie(42)), QStringLiteral("Nieznane"));
    EXPECT_EQ(TrybPracyObcinaczaToStr(TTrybPracyObcinacza(7)), QStringLiteral("Brak informacji o obcinaczu"));
    // No fallback phrase here: an out-of-range print mechanism gives an empty text, unlike the
    // three types before it.
    EXPECT_EQ(MechanizmDrukujacyToStr(TMechanizmDrukujacy(3)), QString());

    TDeviceInfo d;
    EXPECT_EQ(d.RodzajProtokoluToString(), QStringLiteral("Nieznana odmiana urządzenia"));
    EXPECT_EQ(d.GetStanUslugiQuelApiToString(), QString()); // not supported shows nothing
    d.SetStanUslugiQuelApi(TStanUslugiQuelApi::NieznanyStanQuelApi);
    EXPECT_EQ(d.GetStanUslugiQuelApiToString(), QStringLiteral("Nieznany"));
    d.SetRodzajProtokolu(TRodzajProtokolu::ProtokolECR);
    EXPECT_EQ(d.RodzajProtokoluToString(), QStringLiteral("Protokół DRAVEL"));
    // 77 belongs to no member, and the record's own text method must return an empty string for it
    // instead of failing.
    d.SetStanAkumulatora(TStanAkumulatora(77));
    EXPECT_EQ(d.GetStanAkumulatoraToString(), QString());
}

TEST(DeviceInfo, FunctionSetTextListsMembersInOrderEachFollowedByThreeBlanks)
{
    using F = TFunkcjeUrzadzenia;
    EXPECT_EQ(FunkcjeUrzadzeniaToStr({}), QString());
    // The unknown member adds nothing, not even the three blanks that follow other members.
    EXPECT_EQ(FunkcjeUrzadzeniaToStr({F::FunkcjeNieznane}), QString());
    // The members are given in reverse, and the text still starts with the standard variant: the
    // order comes from the enumeration and not from the way the set was written.
    EXPECT_EQ(FunkcjeUrzadzeniaToStr({F::FunkcjeApteczne, F::FunkcjeStandard}),
              QStringLiteral("Standardowa odmiana urządzenia   Apteczna odmiana urządzenia   "));
    const TDostepneFunkcjeUrzadzenia set{F::FunkcjeStandard, F::FunkcjeBiletowe};
    // 10 is binary 1010, so these two members take bits 1 and 3. Reordering the enumeration would
    // change this number.
    EXPECT_EQ(set.Bits(), 10);
    EXPECT_TRUE(set.Contains(F::FunkcjeBiletowe));
    EXPECT_FALSE(set.Contains(F::FunkcjeApteczne));
}

} // namespace

// Each test gets a temporary storage folder of its own, removed together with its contents when
// the fixture is destroyed, so no test finds folders left by another.
class DeviceFolders : public ::testing::Test {
protected:
    // If the folder could not be created its path is empty, and root() would become "/"; the test
    // must stop before it creates anything there.
    void SetUp() override { ASSERT_TRUE(storage.isValid()); }
    // The closing slash matters for prefix checks: without it, a sibling folder whose name merely
    // begins with the same text would pass as lying inside.
    QString root() const { return storage.path() + QLatin1Char('/'); }
    // The storage folder reaches the record through its configuration string, while the unique
    // number is set separately and names the folder below it.
    TDeviceInfo device(const QString &uniqueNumber) const
    {
        TDeviceInfo d(QStringLiteral("PortName=TCP/IP;StorageFolderName=") + storage.path() +
                      QLatin1Char(';'));
        d.SetNumerUnikatowy(uniqueNumber);
        return d;
    }
    QTemporaryDir storage;
};

TEST_F(DeviceFolders, FoldersLieUnderTheDeviceFolderOfTheStorageFolder)
{
    const TDeviceInfo d = device(QStringLiteral("ABC12345678"));
    const QString dev = root() + QStringLiteral("ABC12345678/");
    struct Row {
        QString (TDeviceInfo::*getter)(bool) const;
        QString path;
    };
    // Parents come before their subfolders. Creating FMData/Bin/ also needs FMData/, so with the
    // order turned round the check that FMData/ does not exist yet would fail.
    const Row rows[] = {
        {&TDeviceInfo::GetDeviceStorageFolder, dev},
        {&TDeviceInfo::GetFiscalMemoryStorageFolder, dev + QStringLiteral("FMData/")},
        {&TDeviceInfo::GetFiscalMemoryBinaryDumpFolder, dev + QStringLiteral("FMData/Bin/")},
        {&TDeviceInfo::GetDeviceCertificatesFolder, dev + QStringLiteral("FMData/Certificates/")},
        {&TDeviceInfo::GetDeviceCertificatesSubFolder,
         dev + QStringLiteral("FMData/Certificates/OtherCertificates/")},
        {&TDeviceInfo::GetProtectedMemoryStorageFolder, dev + QStringLiteral("PMData/")},
        {&TDeviceInfo::GetProtectedMemoryCertificatesFolder, dev + QStringLiteral("PMData/Certificates/")},
        {&TDeviceInfo::GetPrintoutGraphicsFolder, dev + QStringLiteral("PMData/PGData/")},
    };
    for (const Row &row : rows) {
        // The argument decides whether the folder is created. Asking with false must leave the
        // disk untouched, so it comes first; asking with true must return the same path and create
        // it.
        EXPECT_EQ((d.*row.getter)(false), row.path);
        EXPECT_FALSE(QDir(row.path).exists()) << row.path.toStdString();
        EXPECT_EQ((d.*row.getter)(true), row.path);
        EXPECT_TRUE(QDir(row.path).exists()) << row.path.toStdString();
    }
    // Both storage files lie directly in the device folder and repeat its name, so the unique
    // number appears twice in each path.
    EXPECT_EQ(d.GetFMStorageFileName(), dev + QStringLiteral("ABC12345678.FM"));
    EXPECT_EQ(d.GetPMStorageFileName(), dev + QStringLiteral("ABC12345678.PM"));
}

TEST_F(DeviceFolders, UniqueNumberFromTheDeviceCannotLeaveTheStorageFolder)
{
    // Covers steps upwards, the two dot names, an absolute path, both kinds of separator, a
    // drive-like colon, a control character and characters that Windows forbids in file names. In
    // "X\x01Y" the escape ends before Y, which is not a hexadecimal digit.
    for (const char *number : {"../../etc", "..", ".", "/abs/path", "A\\B", "C:D", "X\x01Y", "a<b>|\"c"}) {
        const TDeviceInfo d = device(QString::fromLatin1(number));
        // Two of the calls pass true, so the folders are really created with the converted name
        // and not just computed.
        for (const QString &path : {d.GetDeviceStorageFolder(true), d.GetFMStorageFileName(),
                                    d.GetPMStorageFileName(), d.GetDeviceCertificatesSubFolder(true)}) {
            // Dots have to be resolved before the comparison: a path such as root() followed by
            // "../../etc" still begins with root() as plain text. A number of "." left as it is
            // would collapse to the storage folder itself, lose the closing slash and fail as
            // well.
            const QString clean = QDir::cleanPath(path);
            EXPECT_TRUE(clean.startsWith(root())) << number << " -> " << path.toStdString();
            // The device's part is one component directly below the storage folder.
            const QString inside = clean.mid(root().size());
            // Takes the first component after the storage folder; an empty one would mean that the
            // device has no folder of its own.
            EXPECT_FALSE(inside.section(QLatin1Char('/'), 0, 0).isEmpty()) << number;
            EXPECT_FALSE(inside.contains(QLatin1Char('\\')) || inside.contains(QLatin1Char('\x01')))
                << number;
        }
        // The folder and the file must be named from the same converted form of the number. If
        // only one were converted, the two names would drift apart for inputs like these.
        EXPECT_EQ(QFileInfo(d.GetFMStorageFileName()).dir().dirName() + QStringLiteral(".FM"),
                  QFileInfo(d.GetFMStorageFileName()).fileName())
            << number;
    }
}
