// The device-kind probe and the information read against the device emulator, over TCP and a pty.
#include "Common.Conversions.h"
#include "Common.h"
#include "Communication.Config.Utils.h"
#include "Communication.Logger.h"
#include "Communication.h"
#include "Device.Info.Reader.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.DeviceInfo.Reader.h"
#include "FiscalPrinter.ErrorList.h"
#include "LinkTestSupport.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using linktest::ESC_BS;
using linktest::ESC_P;

// Everything a full read of the emulated printer gives (fiscal mode, named "SKUA ONLINE", clock fixed at
// 2025-06-30 12:00:00), in a Polish locale; written out by hand from its answers.
const char *const FullReadDump = R"(RodzajProtokolu: Protokół QUELMAR
TypUrzadzenia: Drukarka fiskalna
NazwaUrzadzenia: SKUA ONLINE
WersjaProgramu: 1.00
WersjaModuluDrukujacego: 1.13
IloscZnakowWLiniiMax: 56
IloscZnakowWLinii: 48
SzerokoscPapieru: 80
RodzajCzcionki: Czcionka normalna
Obcinacz: Obcinacz włączony
IloscPapieru: Powyżej poziomu krytycznego
NazwaSystemu: QOS
WersjaSystemu: 4.1
RozmiarPamieciFiskalnej: 67108864
RozmiarRekordu: 64
TrybDzialania: Fiskalny
NumerUnikatowy: ABC12345678
NumerNIP: 5260250274
MaksymalnaLiczbaRekordow: 1048576
LiczbaRekordow: 2345
MaksymalnaLiczbaRaportowDobowych: 2195
LiczbaRaportowDobowych: 321
MaksymalnaLiczbaZerowanRAM: 200
LiczbaZerowanRAM: 3
MaksymalnaLiczbaZmianStawekPTU: 30
LiczbaZmianStawekPTU: 2
MaksymalnaLiczbaZmianWaluty: 5
LiczbaZmianWaluty: 1
DataFiskalizacji: 2023-01-02 10:11:12
DataZamknieciaTrybuFiskalnego: 2024-12-31 23:59:59
NazwaBiezacejWaluty: PLN
DataOstatniegoRaportuDobowego: 2025-06-29 21:00:05
DataOstatniegoZapisuDoPamieciFiskalnej: 2025-06-29 21:00:06
LiczbaZapisow: 2345
MaksymalnaLiczbaZapisow: 65535
LiczbaZmianStawekUlg: 3
LiczbaZmianGrupUlg: 2
LiczbaPrzegladowSerwisowych: 4
MaksymalnaLiczbaPrzegladowSerwisowych: 200
RozmiarZapisanychDanych: 123456
MaksymalnyRozmiarDoZapisu: 4194304
OpcjeProducenta: Standardowa odmiana urządzenia
FunkcjeUrzadzenia: Standardowa odmiana urządzenia   
IloscTowarowWBazie: 1500
PortKomunikacyjny: PC1
NumerPamieciChronionej: 17
EtykietaPamieciChronionej: KARTA 17
OstatniJPKID: 4322
PierwszyRaportDobowyWPamieciChronionej: 301
WolneMiejsceWPamieciChronionej: 100
PojemnoscPamieciChronionej: 4000
NumerSeryjny: SN123456
MechanizmDrukujacy: Trzycalowy
AdresMAC: 00:1B:2C:3D:4E:5F
AdresSerweraCPD: cpd.example.invalid
NumerEwidencyjny: EW12345
IdentyfikatorPamieciChronionej: PM-0017
Przeznaczenie: Ogólne
TypNumeracji: Dobowa
TypWlasnosci: Wlasna
DataOstatniejWysylkiDoCRK: 2025-06-30 08:00:00
DataPoprawnejWysylkiDoCRK: 2025-06-30 08:00:05
OstatniWyslanyJPKID: 4321
Stawka PTU A: 23,00%
Stawka PTU B: 8,00%
Stawka PTU C: 5,00%
Stawka PTU D: 0,00%
Stawka PTU E: Zwolniona
Stawka PTU F: Nieużywana
Stawka PTU G: Nieużywana
OstatniBlad: 0
TransakcjaOtwarta: 0
OstatniaTransakcjaOK: 1
IloscZerowan: 2
DataOstatniegoZapisuDoPF: 2025-06-29 00:00:00
IloscParagonow: 777
Totalizer A: 123456
Totalizer B: 10000
Totalizer C: 1050
Totalizer D: 0
Totalizer E: 1
Totalizer F: 0
Totalizer G: 0
GotowkaWKasie: 50000
DataICzas: 2025-06-30 12:00:00
DataPrzegladu: 2026-06-30 00:00:00
DataBlokady: 2027-01-15 00:00:00
AdresSerweraEDokumentow: https://e.example.invalid
SzyfrowanieEDokumentow: 1
FormatEDokumentow: 0
ProtokolEDokumentow: 1
KluczEDokumentow: KEY
TrybDzialaniaEDokumentow: 1
TimeoutEDokumentow: 30
TimeoutKomunikatuEDokumentow: 10
SprawdzaniePolaczeniaZSerweremEDokumentow: 1
ZmianaAdresuSerweraEDokumentowZMenu: 0
ZmianaAdresuSerweraEDokumentowPoProtokole: 1
AutomatyczneNadawanieIdTransakcji: 1
ZezwalajNaTworzenieEDokumentow: 1
ZezwalajNaWysylanieEDokumentow: 1
WysylaneTypyEDokumentow: -1
TrybZasilania: Praca na zasilaczu
NapiecieZasilacza: 12100
NapiecieAkumulatora: 7400
NapiecieBaterii: 3050
StanAkumulatora: Naładowany i działa poprawnie
StanBaterii: Stan baterii dobry
PoziomNaladowaniaAkumulatora: 95
StanUslugiQuelApi: Aktywny
ProtokolQuelApi: HTTPS
MonitorQuelApi: Włączony
IloscSerwerowQuelApi: 2
CzasWaznosciTokenaQuelApi: 3600
LimitPobranTokenaQuelApi: 10
CzasDlaLimituPobranTokenaQuelApi: 60)";

// Wire order of the queries in a full read. It must agree with the order of RequestTypes, which
// the last test compares with this list.
const QList<QByteArray> Queries = {"23#s", "0$i",  "3$i",   "6$i",  "10$i", "8$i",  "50$i",   "210#s", "#c",
                                   "51$i", "11$i", "?PROC", "20$i", "11^t", "12^t", "2?EPAR", "0?NA"};

QList<QByteArray> FullTranscript()
{
    // The first ENQ belongs to the probe for the kind of device; a cash register is turned away
    // after it. The status exchanges stand on both sides of "1#e", and from there on the queries
    // follow each other without any.
    return QList<QByteArray>{"ENQ", "ENQ", "1#e", "ENQ"} + Queries;
}

// A read against the emulated printer, over the channel of the test parameter.
class InfoRead : public ::testing::TestWithParam<EmulatorChannel> {
protected:
    // Prepares the emulator's state and answers before the link opens, so a read sees the same
    // printer on either channel.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        emu.withState([](EmulatorState &s) {
            s.fiscal = true;
            s.deviceName = "SKUA ONLINE";
        });
        // The clock answers a fixed time so the whole record is known.
        emu.addCommand(EmulatorCommand::onFrame(
            "#c", [](EmulatorExchange &x) { x.sendFrame("1#C25;6;30;12;0;0", false); }));
        // Replaces the emulator's own answer with CR-separated fields that reappear in
        // FullReadDump, for example 1048576 and 2345 as the maximum and the number of records.
        // Change both together.
        setBody("10$i",
                "67108864\r64\r1\rABC12345678\r5260250274\r1048576\r2345\r2195\r321\r200\r3\r30\r2\r5\r1\r"
                "2023-01-02 10:11:12\r2024-12-31 23:59:59\rPLN\r2025-06-29 21:00:05\r2025-06-29 21:00:06\r");
        // The same tests run over a socket or over a pty that is opened like a serial port. Both
        // configurations give 5000 ms as the time-out that the tests expect to find again after a
        // read.
        if (GetParam() == EmulatorChannel::Tcp)
            link.SetConfigString(BuildTCPIPConfigString(
                QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(), 5000, 5000, 500, 0,
                QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
        else
            link.SetConfigString(BuildRS232ConfigString(
                emu.ptyPath(), 8, 115200, QStringLiteral("N"), 1, QStringLiteral("N"), 5000, 1000, 500, 0,
                QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
        ASSERT_TRUE(link.Open());
    }
    void TearDown() override
    {
        // The link is closed while the emulator is still running.
        link.Close();
        QLocale::setDefault(QLocale::c());
    }

    void setBody(const QByteArray &query, const QByteArray &body)
    {
        // Changes just the body stored for the query; a test that needs another frame header has
        // to add a command of its own.
        emu.withState([&](EmulatorState &s) { s.values["deviceinfo " + query] = body; });
    }
    bool read()
    {
        // Each call makes a new reader but uses the same link and record, so a test that reads
        // twice starts the second time with what the first one left in info.
        TDeviceInfoReader reader(&link, &info);
        return reader.Execute();
    }

    // Members are destroyed in reverse order, so the emulator declared first outlives the link
    // that is connected to it.
    DeviceEmulator emu;
    TCommunication link;
    TDeviceInfo info;
};

TEST_P(InfoRead, FullReadFillsEveryFieldWithNoStatusExchangeBetweenTheQueries)
{
    // Some queries run with a shorter time-out, so the value is kept here and must be back once
    // the read is over.
    const int timeout = link.Timeout();
    ASSERT_TRUE(read());
    EXPECT_EQ(emu.requestKeys(), FullTranscript());
    EXPECT_EQ(info.AsString(),
              QString::fromUtf8(FullReadDump).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    EXPECT_EQ(link.Timeout(), timeout);

    // Every line but the e-document types (only the extended query sends them) differs from a reset record.
    const QStringList read = info.AsString().split(QStringLiteral("\r\n"));
    const QStringList reset = TDeviceInfo().AsString().split(QStringLiteral("\r\n"));
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(read.size(), reset.size());
    // Equality with the expected dump can't tell a value that was read from one that was there by
    // default. A line that still equals the reset record would mean that the emulator's answer
    // doesn't exercise that field.
    for (int i = 0; i < read.size(); ++i)
        if (!read[i].startsWith(QStringLiteral("WysylaneTypyEDokumentow"))) {
            EXPECT_NE(read[i], reset[i]);
        }
}

TEST_P(InfoRead, TheEReceiptKeyIsMaskedInTheLinkLog)
{
    // The key is the fourth field of the second line, so there are readable fields on both sides
    // of it.
    setBody("2?EPAR", "https://e.example.invalid\r1/0/1/TAJNY-KLUCZ-77\r1/30/10/1/0/1/1/1/1/");
    QTemporaryDir dir;
    // Logger is a global that the link writes to, so it has to be set before the read and cleared
    // before the next test.
    Logger = new TLogger(dir.filePath("link.log"));
    // The result is kept and asserted after the logger is gone. A fatal ASSERT at this point would
    // leave the test with Logger still set.
    const bool ok = read();
    // The log file is UTF-16 with the low byte first; searched as raw bytes, the plain text would
    // never be found and the check for the key would pass for the wrong reason.
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    const QString log = decoder(testsupport::readFile(Logger->GetFileName()));
    delete Logger;
    Logger = nullptr;
    ASSERT_TRUE(ok);
    EXPECT_EQ(info.KluczEDokumentow(), QStringLiteral("TAJNY-KLUCZ-77")); // the caller gets the key
    EXPECT_FALSE(log.contains(QStringLiteral("TAJNY"))) << log.toStdString();
    // The 14-character key becomes eight asterisks, so the log doesn't give away its length
    // either. The fields around it are logged as they came, with CR shown as <CR>.
    EXPECT_TRUE(log.contains(QStringLiteral("2?EPARhttps://e.example.invalid<CR>1/0/1/********<CR>1/30/")));
}

TEST_P(InfoRead, AFailedLastCommandIsClearedWithTheLastErrorQueryFirst)
{
    // Leaves the printer reporting that its last command failed, with an error code still waiting
    // to be fetched.
    emu.withState([](EmulatorState &s) {
        s.lastCommandOK = false;
        s.lastError = 1037;
    });
    ASSERT_TRUE(read());
    // "#n" is sent after the second ENQ and before "1#e"; the rest of the transcript is that of a
    // normal read.
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"ENQ", "ENQ", "#n", "1#e", "ENQ"} + Queries));
}

TEST_P(InfoRead, CashRegisterIsNotImplementedYetAndKeepsTheProtocol)
{
    // With this fixed answer to ENQ the probe takes the device for a cash register.
    emu.withState([](EmulatorState &s) { s.enqFixed = QByteArray(1, '\x06'); });
    // Set to a kind that is neither the reset value nor the detected one, so the check after the
    // exception can tell that the field wasn't touched.
    info.SetRodzajProtokolu(TRodzajProtokolu::ProtokolXML);
    try {
        // Caught by hand because the message is checked too, which EXPECT_THROW can't do. FAIL()
        // covers the case that nothing is thrown.
        read();
        FAIL();
    } catch (const ENotImplementedYet &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Ta funkcjonalność dla kas fiskalnych nie została jeszcze zaimplementowana"));
    }
    EXPECT_EQ(info.RodzajProtokolu(), TRodzajProtokolu::ProtokolXML);
    // The exception comes right after the probe, before any other request goes out.
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"ENQ"});
}

TEST_P(InfoRead, SilentAndXmlDevicesAreNotRead)
{
    // With no answer to ENQ the probe tries once more with an XML packet, recorded under the key
    // "TEXT".
    emu.addFault(EmulatorFault::silence("ENQ"));
    // A marker that shows whether a refused read resets the record.
    info.SetNazwaUrzadzenia(QStringLiteral("kept"));
    EXPECT_FALSE(read());
    EXPECT_EQ(info.RodzajProtokolu(), TRodzajProtokolu::ProtokolNieznany);
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"ENQ", "TEXT"}));
    EXPECT_EQ(emu.transcript().last().request.raw, "<pakiet><dle_pl/></pakiet>");

    // ENQ stays silent, so the probe again gets as far as the XML packet, which now has an answer.
    // The kind is stored, but the read still returns false because the queries don't apply to such
    // a device.
    emu.addCommand(EmulatorCommand::onText(
        "<dle_pl/>", [](EmulatorExchange &x) { x.send("<pakiet><dle_pl>70</dle_pl></pakiet>"); }));
    EXPECT_FALSE(read());
    EXPECT_EQ(info.RodzajProtokolu(), TRodzajProtokolu::ProtokolXML);
    EXPECT_EQ(info.NazwaUrzadzenia(), QStringLiteral("kept"));
}

TEST_P(InfoRead, UnansweredEDocumentQueryMarksTheFeatureUnavailableAndTheReadGoesOn)
{
    emu.addFault(EmulatorFault::silence("2?EPAR"));
    ASSERT_TRUE(read());
    // -2 marks a feature that the device was asked about and doesn't offer, as opposed to the -1
    // of a value that is unknown.
    EXPECT_EQ(info.ZezwalajNaTworzenieEDokumentow(), -2);
    EXPECT_EQ(info.ZezwalajNaWysylanieEDokumentow(), -2);
    // Comes from "0?NA", the query after the silent one, so the read did go on.
    EXPECT_EQ(info.StanUslugiQuelApi(), TStanUslugiQuelApi::QuelApiAktywny);
    EXPECT_EQ(emu.requestKeys(), FullTranscript());
    // The device is given one second for it, not the five of the other queries.
    const auto t = emu.transcript();
    // The last two transcript entries are "2?EPAR" and "0?NA", and the time between them is how
    // long the reader waited. Nanoseconds are divided down to milliseconds; the limit of 4000
    // leaves room for a slow machine yet stays below the 5000 of the link.
    EXPECT_LT((t[t.size() - 1].elapsedNs - t[t.size() - 2].elapsedNs) / 1000000, 4000);
}

TEST_P(InfoRead, BrokenPrintoutStateAnswerIsSkipped)
{
    // Covers both ways of breaking the answer, a wrong checksum and a lost frame start. Each fault
    // is set to strike once, so a repeated query would succeed and show up in the transcript.
    for (const EmulatorFault &fault :
         {EmulatorFault::badCheck("3$i", 1),
          EmulatorFault::brokenFrame("3$i", EmulatorFault::FrameBreak::MissingStart, 1)}) {
        // Requests of the previous round would otherwise be counted in the comparison with one
        // full transcript.
        emu.clearTranscript();
        emu.addFault(fault);
        ASSERT_TRUE(read());
        EXPECT_EQ(emu.requestKeys(), FullTranscript());
        // An undisturbed read ends with 1.13, so 1.12 shows that the answer to "3$i" was dropped
        // as a whole and didn't replace the earlier value.
        EXPECT_EQ(info.WersjaModuluDrukujacego(), QStringLiteral("1.12")); // from "0$i"
        EXPECT_EQ(info.IloscZnakowWLinii(), -1);
        EXPECT_EQ(info.IloscPapieru(), TIloscPapieru::NieznanaIloscPapieru);
        // The last field of the last query, as proof that the read went on to the end.
        EXPECT_EQ(info.CzasDlaLimituPobranTokenaQuelApi(), 60);
        emu.clearFaults();
    }
}

TEST_P(InfoRead, UnansweredCloudApiQueryFailsTheReadAndKeepsTheEarlierAnswers)
{
    // Silence here is treated differently from silence at "2?EPAR": it ends the read with an
    // exception.
    emu.addFault(EmulatorFault::silence("0?NA"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(read(), ECanNotReadFromDevice);
    // Covers the whole read. Waiting the link's usual 5000 ms for the last answer would exceed the
    // limit.
    EXPECT_LT(clock.elapsed(), 4000); // one second for this query
    EXPECT_EQ(emu.requestKeys(), FullTranscript());
    // The protocol stays unknown when a read fails, which lets a caller tell a partly filled
    // record from a complete one. The fields below still hold the answers that arrived before.
    EXPECT_EQ(info.RodzajProtokolu(), TRodzajProtokolu::ProtokolNieznany);
    EXPECT_EQ(info.DataBlokady(), TConverter::DateTimeOf(QDate(2027, 1, 15), QTime(0, 0)));
    EXPECT_EQ(info.ZezwalajNaWysylanieEDokumentow(), 1);
    EXPECT_EQ(info.PortKomunikacyjny(), QStringLiteral("PC1"));
    // The service is marked as unsupported although the query ended in an exception.
    EXPECT_EQ(info.StanUslugiQuelApi(), TStanUslugiQuelApi::QuelApiNieobslugiwany);
    // The shorter time-out must be undone on the way out through the exception too.
    EXPECT_EQ(link.Timeout(), 5000);
}

// Over a pty every status query purges the serial driver's input right after a packet was written, which
// must never discard that packet.
INSTANTIATE_TEST_SUITE_P(Channels, InfoRead, ::testing::Values(EmulatorChannel::Tcp, EmulatorChannel::Pty),
                         [](const auto &info) { return info.param == EmulatorChannel::Tcp ? "Tcp" : "Pty"; });

// The remaining cases need one channel only.
class InfoReadTcp : public InfoRead {};

// GoogleTest instantiates parameters per suite. The derived suite takes over SetUp() and the
// helpers but not the instantiation of InfoRead, so without this its tests would have no parameter
// to run with.
INSTANTIATE_TEST_SUITE_P(Tcp, InfoReadTcp, ::testing::Values(EmulatorChannel::Tcp),
                         [](const auto &) { return std::string("Tcp"); });

TEST_P(InfoReadTcp, EveryOtherFailureEndsTheReadWithItsException)
{
    // The last argument serves just to carry the exception type: it is deduced from the object,
    // and decltype hands it to EXPECT_THROW. Its empty message isn't compared.
    auto check = [this](const char *name, const EmulatorFault &fault, const QByteArray &lastKey,
                        auto expected) {
        SCOPED_TRACE(name);
        // Both are cleared before the new fault is added, so that neither the fault nor the
        // requests of the previous case affect this one.
        emu.clearFaults();
        emu.clearTranscript();
        emu.addFault(fault);
        EXPECT_THROW(read(), decltype(expected));
        // The last request shows where the read stopped; a later key would mean that the failure
        // had been passed over.
        EXPECT_EQ(emu.requestKeys().last(), lastKey);
        EXPECT_EQ(info.RodzajProtokolu(), TRodzajProtokolu::ProtokolNieznany);
    };
    check("silent 51$i", EmulatorFault::silence("51$i"), "51$i", ECanNotReadFromDevice(QString()));
    // The same kind of damage is skipped for "3$i", but here it ends the read.
    check("bad check of 10$i", EmulatorFault::badCheck("10$i"), "10$i", EInvalidPacketCRC(QString()));
    check("broken 0$i", EmulatorFault::brokenFrame("0$i", EmulatorFault::FrameBreak::MissingStart), "0$i",
          EInvalidPacketFrame(QString()));
    // Silence on this query is tolerated, a damaged answer is not.
    check("bad check of 2?EPAR", EmulatorFault::badCheck("2?EPAR"), "2?EPAR", EInvalidPacketCRC(QString()));
    // After the refusal the reader asks for the error with "#n", which is why the last key isn't
    // the command that was refused.
    check("error mode refused", EmulatorFault::deviceError("1#e", 4), "#n", EFiscalPrinterError(QString()));
    check("clock answer with a bad frame",
          EmulatorFault::brokenFrame("#c", EmulatorFault::FrameBreak::MissingStart), "#c",
          EInvalidPacketFrame(QString()));
}

TEST_P(InfoReadTcp, FieldsThatAreNotNumbersEndTheReadExceptInTheCloudApiAnswer)
{
    // A word where the number of goods belongs; the read stops at this query.
    setBody("6$i", "many\r");
    EXPECT_THROW(read(), EInvalidIntegerInResponse);
    EXPECT_EQ(emu.requestKeys().last(), "6$i");

    setBody("6$i", "1500\r");
    // Fields that aren't numbers turn into the unknown state for the two enumerations and into 0
    // for the last three numbers, not into the reset value -1. The valid fields between them, 1
    // and 2, are still taken.
    setBody("0?NA", "x/1/z/2/?/ /a/");
    ASSERT_TRUE(read());
    EXPECT_EQ(info.StanUslugiQuelApi(), TStanUslugiQuelApi::NieznanyStanQuelApi);
    EXPECT_EQ(info.ProtokolQuelApi(), TProtokolQuelApi::ProtokolQuelApiHTTPS);
    EXPECT_EQ(info.MonitorQuelApi(), TMonitorQuelApi::NieznanyStanMonitoraQuelApi);
    EXPECT_EQ(info.IloscSerwerowQuelApi(), 2);
    EXPECT_EQ(info.CzasWaznosciTokenaQuelApi(), 0);
    EXPECT_EQ(info.LimitPobranTokenaQuelApi(), 0);
    EXPECT_EQ(info.CzasDlaLimituPobranTokenaQuelApi(), 0);
}

TEST_P(InfoReadTcp, AnswerVariants)
{
    // 11$i without any CR leaves what 10$i said; the fiscalization details stay unknown.
    setBody("11$i", "");
    // The third field joins the flags and the MAC address with a "/". Flags 13 are 8 + 4 + 1, so
    // three bits are set.
    setBody("51$i", "ABC12345678\rSN1\r13/AA:BB\rcpd\r");
    setBody("20$i", "0\r1\r2\r3\r9\r7\r50\r");
    ASSERT_TRUE(read());
    // The mode, the date and the NIP come from "10$i", which is asked before "11$i"; the empty
    // answer must not wipe them.
    EXPECT_EQ(info.TrybDzialania(), TTrybDzialania::TrybFiskalny);
    EXPECT_EQ(info.DataFiskalizacji(), TConverter::DateTimeOf(QDate(2023, 1, 2), QTime(10, 11, 12)));
    EXPECT_EQ(info.NumerNIP(), QStringLiteral("5260250274"));
    // Fields that "11$i" would have supplied keep their reset values.
    EXPECT_EQ(info.NumerEwidencyjny(), DEVICE_INFO_DEFAULT_STRING);
    EXPECT_EQ(info.Przeznaczenie(), TPrzeznaczenie::Nieznane);
    EXPECT_EQ(info.TypNumeracji(), TTypNumeracji::NieznanyTypNumeracji);
    // Flags 13: pharmacy functions, 1830 daily reports, three-inch mechanism.
    EXPECT_EQ(info.FunkcjeUrzadzenia(), (TDostepneFunkcjeUrzadzenia{TFunkcjeUrzadzenia::FunkcjeStandard,
                                                                    TFunkcjeUrzadzenia::FunkcjeApteczne}));
    // The flags of "51$i" overrule the 2195 given by "10$i", because that answer is handled later.
    EXPECT_EQ(info.MaksymalnaLiczbaRaportowDobowych(), 1830);
    EXPECT_EQ(info.MechanizmDrukujacy(), TMechanizmDrukujacy::MechanizmTrzycalowy);
    EXPECT_EQ(info.OpcjeProducenta(), TOpcjeProducenta::OpcjeStandard);
    EXPECT_EQ(info.StanAkumulatora(), TStanAkumulatora::Uszkodzony);
    EXPECT_EQ(info.StanBaterii(), TStanBaterii::StanBateriiDobry);
    EXPECT_EQ(info.TrybZasilania(), TTrybZasilania::PracaNaAkumulatorze);

    // 51$i without a "/" only tells that the standard functions are there.
    setBody("51$i", "XYZ\r");
    // The second read must clear what the first one left behind, such as the serial number SN1 and
    // the 1830 reports.
    setBody("12^t", "25/2/30/"); // no such day: no service lock date
    // Answers the ordinary query with a frame headed "3?EPAR". Its last line has ten fields
    // instead of nine, and the tenth, 13, is the types field that a normal read leaves at -1.
    emu.addCommand(EmulatorCommand::onFrame("2", "?EPAR", [](EmulatorExchange &x) {
        x.sendFrame("3?EPARsrv\r1/2/3/K\r4/5/6/7/8/9/10/11/12/13/");
    }));
    ASSERT_TRUE(read());
    EXPECT_EQ(info.FunkcjeUrzadzenia(), TDostepneFunkcjeUrzadzenia{TFunkcjeUrzadzenia::FunkcjeStandard});
    EXPECT_EQ(info.NumerSeryjny(), DEVICE_INFO_DEFAULT_STRING);
    EXPECT_EQ(info.MaksymalnaLiczbaRaportowDobowych(), 2195); // from 10$i
    EXPECT_TRUE(info.DataBlokady().isNull());
    EXPECT_EQ(info.AdresSerweraEDokumentow(), QStringLiteral("srv"));
    // The ninth field, next to last now that the types field follows it; the value shows that the
    // extra field didn't shift the others.
    EXPECT_EQ(info.ZezwalajNaWysylanieEDokumentow(), 12);
    EXPECT_EQ(info.WysylaneTypyEDokumentow(), 13);
}

TEST_P(InfoReadTcp, ImpossibleClockOrInspectionDateRaisesTheConversionError)
{
    // Takes the place of the clock answer set in SetUp(). 30 February doesn't exist even in the
    // leap year 2024.
    emu.addCommand(
        EmulatorCommand::onFrame("#c", [](EmulatorExchange &x) { x.sendFrame("1#C24;2;30;10;0;0", false); }));
    EXPECT_THROW(read(), EConvertError);
    EXPECT_EQ(emu.requestKeys().last(), "#c");

    // 29 February 2024 is a real day, so this read gets past the clock and on to the inspection
    // date.
    emu.addCommand(
        EmulatorCommand::onFrame("#c", [](EmulatorExchange &x) { x.sendFrame("1#C24;2;29;10;0;0", false); }));
    // Month 13 raises an error here, while an impossible day in the answer to "12^t" merely leaves
    // the lock date null.
    setBody("11^t", "26/13/1/");
    EXPECT_THROW(read(), EConvertError);
    EXPECT_EQ(emu.requestKeys().last(), "11^t");
    // What was read before the exception stays in the record.
    EXPECT_EQ(info.DataICzas(), TConverter::DateTimeOf(QDate(2024, 2, 29), QTime(10, 0)));
}

TEST(InfoReaderPty, DeviceKindProbeOverAPty)
{
    DeviceEmulator emu;
    TCommunication link;
    link.SetConfigString(BuildRS232ConfigString(
        emu.ptyPath(), 8, 115200, QStringLiteral("N"), 1, QStringLiteral("N"), 1000, 1000, 300, 0, QString(),
        0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
    ASSERT_TRUE(link.Open());
    TDeviceInfo info;
    // One reader serves all four probes, so each has to reach its result regardless of the
    // previous one.
    TDeviceInfoReader reader(&link, &info);
    const int timeout = link.Timeout();
    EXPECT_EQ(reader.GetDeviceType(), TRodzajProtokolu::ProtokolQLM);
    emu.withState([](EmulatorState &s) { s.enqFixed = QByteArray(1, '\x06'); });
    EXPECT_EQ(reader.GetDeviceType(), TRodzajProtokolu::ProtokolECR);
    // With ENQ unanswered and nothing replying to the XML packet either, the kind is unknown.
    emu.addFault(EmulatorFault::silence("ENQ"));
    EXPECT_EQ(reader.GetDeviceType(), TRodzajProtokolu::ProtokolNieznany);
    // An empty packet is enough to be taken for an XML device; the answer needn't contain the
    // element that was asked for.
    emu.addCommand(
        EmulatorCommand::onText("<dle_pl/>", [](EmulatorExchange &x) { x.send("<pakiet></pakiet>"); }));
    EXPECT_EQ(reader.GetDeviceType(), TRodzajProtokolu::ProtokolXML);
    // Four probes give six requests: the XML packet follows just the two that got no answer to
    // ENQ.
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"ENQ", "ENQ", "ENQ", "TEXT", "ENQ", "TEXT"}));
    EXPECT_EQ(link.Timeout(), timeout); // the detection time-out was given back
    link.Close();
}

TEST(InfoReaderWithoutPeer, MissingLinkOrRecord)
{
    TDeviceInfo info;
    // Without a link the outer reader reports an unknown device and a failed read instead of
    // throwing. The inner printer reader, used directly, raises an exception for the same case.
    EXPECT_EQ(TDeviceInfoReader(nullptr, &info).GetDeviceType(), TRodzajProtokolu::ProtokolNieznany);
    EXPECT_FALSE(TDeviceInfoReader(nullptr, &info).Execute());
    EXPECT_THROW(TFiscalPrinterInfoReader(nullptr, &info).Execute(), ECommunicationObjectNotAssigned);

    // Neither configured nor opened, so the absent record has to be noticed before the lack of a
    // connection matters.
    TCommunication link;
    try {
        TFiscalPrinterInfoReader(&link, nullptr).Execute();
        FAIL();
    } catch (const EDeviceInfoObjectNotAssigned &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Obiekt przechowujący informacje o urządzeniu nie został przypisany."));
    }
}

TEST(InfoReaderRequests, EachQueryHasItsRequestText)
{
    // Building request texts needs neither a link nor a record, hence the null pointers.
    TFiscalPrinterInfoReader reader(nullptr, nullptr);
    EXPECT_EQ(reader.RequestType(), TRequestType::InformacjeOgolne);
    EXPECT_EQ(reader.GetRequests(), TPackets{"0$i"});
    QList<QByteArray> made;
    for (TRequestType type : RequestTypes) {
        reader.SetRequestType(type);
        // value(0) yields an empty array if a type has no request, so a gap appears as a mismatch
        // below and not as an index out of range.
        made << reader.GetRequests().value(0);
    }
    EXPECT_EQ(made, Queries);
    // These two types have request texts but aren't in RequestTypes, since the list just compared
    // contains neither text. A full read therefore doesn't send them.
    EXPECT_EQ(RequestTypeToRequest(TRequestType::UstawieniaEDokumentowEx), "3?EPAR");
    EXPECT_EQ(RequestTypeToRequest(TRequestType::WersjaSchemy), "0@PMI1/0/0/128/");
}

} // namespace
