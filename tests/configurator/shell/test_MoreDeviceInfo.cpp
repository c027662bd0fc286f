// The device details page: the rules of its rows over small records, the refilling of the rows for another
// device, and the page in the main window against the device emulator (opened from the main page, its
// navigation, the printing-device pop-up, the jump to the parameters page and the locked-articles report).
#include "test_MainFormFixture.h"

#include "Common.Conversions.h"
#include "Communication.h"
#include "Device.Info.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.EReceipSettings.h"
#include "FiscalPrinter.NetworkInterfaces.h"
#include "FiscalPrinter.Parameters.h"
#include "Form.Main.Application.h"
#include "Frame.AdvancedSettings.h"
#include "Frame.MoreDeviceInfo.h"
#include "Frame.Parameters.h"
#include "Frame.RS232Params.h"
#include "SVGImages.SVGTexts.h"

#include <QDir>
#include <functional>
#include <thread>

namespace {

using TRow = TQLMParameter *TMoreDeviceInfoFrame::*;

// A number the record lacks is a fatal failure, but ASSERT_NE returns from this helper alone: the
// calling test runs on with the value unset. The macro also needs the void return type.
void Set(TFiscalPrinterParams &Parameters, int Number, const QString &Value)
{
    TFiscalPrinterParam *param = Parameters.GetByIndex(Number);
    ASSERT_NE(param, nullptr) << Number;
    param->SetValue(Value);
}

// The record's own wording, so that a row can be compared with it without repeating the text here.
// The pointer is not checked, so the number must be one the record holds.
QString TextOf(const TFiscalPrinterParams &Parameters, int Number)
{
    return Parameters.GetByIndex(Number)->ToString();
}

// ---------------------------------------------------------------------------------------------------------
// Port kinds and channels

// The port-kind table by model, as lists of ports per kind; every port not listed has no kind.
TEST(MoreDeviceInfoPorts, KindOfEveryPortOfEveryModel)
{
    // The lists of one model must not overlap: the lookup below takes the first list that holds
    // the port, in the order RS232, BT, USB, TCP.
    struct TModel {
        const char *Name;
        QList<int> RS232, BT, USB, TCP;
    };
    const TModel models[] = {
        {"SKUA Online", {1}, {2}, {3, 4, 9, 10, 11}, {5, 6, 7, 8}},
        {"VIREO Online", {1, 2}, {3}, {4, 5, 8, 9}, {6, 7}},
        {"DUNLIN", {1}, {2}, {3, 4, 7, 8, 9}, {5, 6}},
        {"CURLEW", {1}, {2}, {3, 4, 7, 8, 9}, {5, 6}},
        {"EIDER Online", {1, 2}, {}, {3, 4}, {5, 6}},
        // Contains "EIDER I", not "EIDER O": its own row.
        {"EIDER II Online", {1, 2}, {5}, {3, 4, 10, 11}, {6, 7, 8, 9}},
        {"QLM-EMU", {}, {}, {}, {}},
        {"", {}, {}, {}, {}},
    };
    // Ports run past both ends of the lists: the highest one listed is 11, so 0 and 12 to 16
    // expect an empty text for every model.
    for (const TModel &m : models)
        for (int port = 0; port <= 16; ++port) {
            // Stays empty when no list holds the port. The leading space belongs to the text,
            // because it is appended straight after the port name, as in "COM3 drukarki (USB)".
            QString expected;
            if (m.RS232.contains(port))
                expected = " (RS232)";
            else if (m.BT.contains(port))
                expected = " (BT)";
            else if (m.USB.contains(port))
                expected = " (USB)";
            else if (m.TCP.contains(port))
                expected = " (TCP PORT: 6001)";
            // The TCP port number is passed for every port but may show up in the TCP text alone;
            // a BT or USB port must ignore it.
            EXPECT_EQ(PortKindText(QString::fromLatin1(m.Name), port, "6001"), expected)
                << m.Name << " COM" << port;
        }
    // The model as the main page shows it, in any letter case.
    EXPECT_EQ(PortKindText("skua online", 2, "6001"), " (BT)");
}

// A port belongs to a channel when its parameter holds the channel's number, 1 for PC and 2 for
// PC2. By the cases, 42 stands for COM1, 44 for COM3, 46 for COM5, 47 for COM6 and 183 for COM15.
TEST(MoreDeviceInfoPorts, ChannelsOfPCAndPC2)
{
    // Values holds the parameters set on top of a new record, as number and value; PC and PC2 are
    // the texts expected for the two channels of that same record.
    struct TCase {
        const char *Name;
        QList<std::pair<int, QString>> Values;
        QString Model;
        QString PC, PC2;
    };
    // With several ports on one channel the first wins: 44, 184 and 175 are all 1, and the text
    // names COM3. A value of 3 in 43 belongs to neither channel, so both read "Nieaktywny".
    const TCase cases[] = {
        {"no port set", {{42, "0"}, {43, "3"}}, "DUNLIN", "Nieaktywny", "Nieaktywny"},
        {"first PC port only",
         {{44, "1"}, {184, "1"}, {175, "1"}},
         "DUNLIN",
         "COM3 drukarki (USB)",
         "Nieaktywny"},
        {"TCP port from 48",
         {{46, "1"}, {48, "6001"}},
         "SKUA Online",
         "COM5 drukarki (TCP PORT: 6001)",
         "Nieaktywny"},
        {"PC2 with 50",
         {{42, "1"}, {47, "2"}, {48, "6001"}, {50, "7002"}},
         "EIDER II Online",
         "COM1 drukarki (RS232)",
         "COM6 drukarki (TCP PORT: 7002)"},
        {"model outside the table", {{42, "1"}}, "QLM-EMU", "COM1 drukarki", "Nieaktywny"},
        {"port 15", {{183, "2"}}, "SKUA Online", "Nieaktywny", "COM15 drukarki"},
    };
    for (const TCase &c : cases) {
        // A new record for each case, so that a port set by one case cannot answer for the next.
        TFiscalPrinterParams p = TFiscalPrinterParams::CreateAll();
        for (const auto &[number, value] : c.Values)
            Set(p, number, value);
        // The third argument is the number of the parameter with the channel's TCP port, 48 for PC
        // and 50 for PC2. In "PC2 with 50" both are set, and COM6 must show 7002, not 6001.
        EXPECT_EQ(ChannelText(p, 1, 48, c.Model), c.PC) << c.Name;
        EXPECT_EQ(ChannelText(p, 2, 50, c.Model), c.PC2) << c.Name;
    }
    // A port value that is no integer raises the conversion error instead of passing for an
    // inactive channel.
    TFiscalPrinterParams p = TFiscalPrinterParams::CreateAll();
    Set(p, 43, "PC");
    EXPECT_THROW(ChannelText(p, 1, 48, "DUNLIN"), EConvertError);
}

// ---------------------------------------------------------------------------------------------------------
// The rows over small records

class MoreDeviceInfoRows : public ::testing::Test {
protected:
    // The page keeps the addresses of the records it is given, not copies. Declared after them, it
    // is destroyed before them, so this order should stay.
    TDeviceInfo Info;
    TFiscalPrinterParams Params = TFiscalPrinterParams::CreateAll();
    TMoreDeviceInfoFrame Page;

    // Gives the page both records, the device first, since some rows draw on both: the characters
    // per line stay empty without the device. Calling it again with the same addresses must still
    // refill the rows, and the table tests rely on that.
    void Fill()
    {
        Page.SetDeviceInfo(&Info);
        Page.SetParameters(&Params);
    }
    // A row is named by a pointer to member, so a table of cases can be written without a page at
    // hand and applied to this one here.
    QString Value(TRow Row) const { return (Page.*Row)->GetValueText(); }
};

// One row per case: the case sets just the values that its rule reads, the page is refilled, and
// that one row is compared.
TEST_F(MoreDeviceInfoRows, ValuesByTheirRules)
{
    using TSetUp = std::function<void(TDeviceInfo &, TFiscalPrinterParams &)>;
    struct TCase {
        const char *Name;
        TSetUp SetUp;
        TRow Row;
        QString Expected;
    };
    // Thirteen characters, longer than the eleven kept by the cuts, so that a cut and an uncut
    // number cannot look the same.
    const QString unique = "ABC1234567890";
    const TCase cases[] = {
        {"daily reports left",
         [](TDeviceInfo &d, TFiscalPrinterParams &) {
             // 1830 - 30 = 1800, shown with a space between the thousands: "1 800". The next case
             // has a maximum of -1 and expects an empty row, not a negative count.
             d.SetMaksymalnaLiczbaRaportowDobowych(1830);
             d.SetLiczbaRaportowDobowych(30);
         },
         &TMoreDeviceInfoFrame::QLMParameterDailyReportsLeft, "1 800"},
        {"daily reports without a maximum",
         [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetMaksymalnaLiczbaRaportowDobowych(-1); },
         &TMoreDeviceInfoFrame::QLMParameterDailyReportsLeft, ""},
        {"last receipt", [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetIloscParagonow(417); },
         &TMoreDeviceInfoFrame::QLMParameterLastReceipt, "F417"},
        {"read-only mode of a closed device",
         [](TDeviceInfo &d, TFiscalPrinterParams &) {
             // The closed fiscal mode reads "TAK"; the plain fiscal mode in the next case reads
             // "NIE".
             d.SetTrybDzialania(TTrybDzialania::TrybFiskalnyZamkniety);
         },
         &TMoreDeviceInfoFrame::QLMParameterReadOnlyMode, "TAK"},
        {"read-only mode of a fiscal device",
         [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetTrybDzialania(TTrybDzialania::TrybFiskalny); },
         &TMoreDeviceInfoFrame::QLMParameterReadOnlyMode, "NIE"},
        {"accumulator", [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetNapiecieAkumulatora(12000); },
         &TMoreDeviceInfoFrame::QLMParameterAccumulatorVoltage, "12,000 V"},
        {"no accumulator", [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetNapiecieAkumulatora(655350); },
         &TMoreDeviceInfoFrame::QLMParameterAccumulatorVoltage, ""},
        {"battery 655350 is a voltage",
         [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetNapiecieBaterii(655350); },
         &TMoreDeviceInfoFrame::QLMParameterBatteryVoltage, "655,350 V"},
        {"protected memory",
         [](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetPojemnoscPamieciChronionej(15200); },
         &TMoreDeviceInfoFrame::QLMParameterProtectedMemoryCapacity, "15 200 Mb"},
        {"unique number cut 0",
         [&](TDeviceInfo &d, TFiscalPrinterParams &p) {
             // Parameter 10 chooses the cut, and 0 leaves all thirteen characters. The "uncut"
             // case further down leaves parameter 10 unset and expects the same text.
             d.SetNumerUnikatowy(unique);
             Set(p, 10, "0");
         },
         &TMoreDeviceInfoFrame::QLMParameterReportedUniqueNumber, "ABC1234567890"},
        {"unique number cut 1",
         [&](TDeviceInfo &d, TFiscalPrinterParams &p) {
             // Cut 1 keeps the first eleven characters: ABC1234567890 becomes ABC12345678.
             d.SetNumerUnikatowy(unique);
             Set(p, 10, "1");
         },
         &TMoreDeviceInfoFrame::QLMParameterReportedUniqueNumber, "ABC12345678"},
        {"unique number cut 2",
         [&](TDeviceInfo &d, TFiscalPrinterParams &p) {
             // Cut 2 takes the same eleven characters and drops the first: ABC12345678 becomes
             // BC12345678, ten in all.
             d.SetNumerUnikatowy(unique);
             Set(p, 10, "2");
         },
         &TMoreDeviceInfoFrame::QLMParameterReportedUniqueNumber, "BC12345678"},
        {"unique number uncut", [&](TDeviceInfo &d, TFiscalPrinterParams &) { d.SetNumerUnikatowy(unique); },
         &TMoreDeviceInfoFrame::QLMParameterReportedUniqueNumber, "ABC1234567890"},
        {"reported name 7",
         [](TDeviceInfo &d, TFiscalPrinterParams &p) {
             // With parameter 9 at 7 the name comes from parameter 105. The device's own name is
             // set as well, to show that it is passed over.
             d.SetNazwaUrzadzenia("SKUA ONLINE");
             Set(p, 9, "7");
             Set(p, 105, "KASA SKLEPU");
         },
         &TMoreDeviceInfoFrame::QLMParameterReportedName, "KASA SKLEPU"},
        {"reported name 0",
         [](TDeviceInfo &d, TFiscalPrinterParams &p) {
             // With parameter 9 at 0 the row falls back on the name in the device information.
             d.SetNazwaUrzadzenia("SKUA ONLINE");
             Set(p, 9, "0");
         },
         &TMoreDeviceInfoFrame::QLMParameterReportedName, "SKUA ONLINE"},
        {"reported name 3", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 9, "3"); },
         &TMoreDeviceInfoFrame::QLMParameterReportedName, "PLOVER"},
        {"logged ports",
         [](TDeviceInfo &, TFiscalPrinterParams &p) {
             // Zero is the value that lists a port here. All eight are first set to 1, then 22 and
             // 184 go to 0, which leaves exactly "COM2, COM7".
             for (int n : {21, 22, 23, 24, 25, 104, 184, 185})
                 Set(p, n, "1");
             Set(p, 22, "0");
             Set(p, 184, "0");
         },
         &TMoreDeviceInfoFrame::QLMParameterLoggedPorts, "COM2, COM7"},
        {"monitors on", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 192, "0"); },
         &TMoreDeviceInfoFrame::QLMParameterCommunicationMonitors, "WŁĄCZONE"},
        {"monitors off", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 21, "1"); },
         &TMoreDeviceInfoFrame::QLMParameterCommunicationMonitors, "WYŁĄCZONE"},
        {"web server on", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 63, "1"); },
         &TMoreDeviceInfoFrame::QLMParameterWebServerPort, "80"},
        {"web server off", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 63, "0"); },
         &TMoreDeviceInfoFrame::QLMParameterWebServerPort, ""},
        {"web server not reported", [](TDeviceInfo &, TFiscalPrinterParams &) {},
         &TMoreDeviceInfoFrame::QLMParameterWebServerPort, ""},
        {"57 mm model",
         [](TDeviceInfo &d, TFiscalPrinterParams &p) {
             d.SetNazwaUrzadzenia("Vireo Online");
             Set(p, 64, "1");
         },
         &TMoreDeviceInfoFrame::QLMParameterPrintingWidth, "57 mm"},
        {"display on battery never dims", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 1, "999"); },
         &TMoreDeviceInfoFrame::QLMParameterDisplayDimmingBattery, "Wyłączone"},
        {"display on battery dims", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 1, "30"); },
         &TMoreDeviceInfoFrame::QLMParameterDisplayDimmingBattery, "30 s"},
        {"display on charger", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 73, "1"); },
         &TMoreDeviceInfoFrame::QLMParameterDisplayDimming, "Włączone"},
        {"display on charger, other value", [](TDeviceInfo &, TFiscalPrinterParams &p) { Set(p, 73, "4"); },
         &TMoreDeviceInfoFrame::QLMParameterDisplayDimming, ""},
    };
    // Both records are shared by the whole loop, so they are reset before each case; the cases
    // about values not reported depend on it. As the page is shared too, an expected empty text
    // also shows that the row dropped what an earlier case left, as with the web server port.
    for (const TCase &c : cases) {
        Info.Reset();
        Params.Reset();
        c.SetUp(Info, Params);
        Fill();
        EXPECT_EQ(Value(c.Row), c.Expected) << c.Name;
    }
}

// Parameter 277 switches the report and 278 holds its hour.
TEST_F(MoreDeviceInfoRows, AutomaticDailyReportAddsItsHourOnlyWhenOn)
{
    Set(Params, 277, "1");
    Set(Params, 278, "21:30:00");
    Fill();
    EXPECT_EQ(Page.QLMParameterAutomaticDailyReport->GetValueText(),
              TextOf(Params, 277) + " o godzinie 21:30:00");
    // The hour stays in 278 while the report is switched off; the row must leave it out all the
    // same.
    Set(Params, 277, "0");
    Page.SetParameters(&Params);
    EXPECT_EQ(Page.QLMParameterAutomaticDailyReport->GetValueText(), TextOf(Params, 277));
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(TextOf(Params, 277).isEmpty());
}

// Parameters 349 (sleep) and 352 (power off) follow one table, so each value is written to both.
// Each fills two rows: 0 is off in both, 1 is on in both, and 2 is on for the battery alone.
TEST_F(MoreDeviceInfoRows, SleepAndPowerOffCellsByValue)
{
    struct TCase {
        QString Value, Charger, Battery;
    };
    // The last two rows are a number outside the table and a value not set; both leave the cells
    // empty, and neither is an error.
    const TCase cases[] = {
        {"0", "Wyłączone", "Wyłączone"},
        {"1", "Włączone", "Włączone"},
        {"2", "Wyłączone", "Włączone"},
        {"3", "", ""},
        {"", "", ""},
    };
    for (const TCase &c : cases) {
        Set(Params, 349, c.Value);
        Set(Params, 352, c.Value);
        Fill();
        EXPECT_EQ(Page.QLMParameterAutoSleep->GetValueText(), c.Charger) << c.Value.toStdString();
        EXPECT_EQ(Page.QLMParameterAutoSleepBattery->GetValueText(), c.Battery) << c.Value.toStdString();
        EXPECT_EQ(Page.QLMParameterAutoPowerOff->GetValueText(), c.Charger) << c.Value.toStdString();
        EXPECT_EQ(Page.QLMParameterAutoPowerOffBattery->GetValueText(), c.Battery) << c.Value.toStdString();
    }
}

// The characters-per-line rule needs the device information; the printing width does not.
TEST_F(MoreDeviceInfoRows, CharactersPerLineByModelAndParameters64And65)
{
    // Width goes to parameter 64 and Font to 65.
    struct TCase {
        const char *Name, *Width, *Font, *Expected;
    };
    // SKUA and VIREO give 42 whatever the font, even an empty one. EIDER goes from 64 to 44
    // characters when the width changes from 1 to 0. DUNLIN follows the font: 1 gives 44, while an
    // empty value or 2 gives an empty row.
    const TCase cases[] = {
        {"SKUA ONLINE", "1", "1", "42"},  {"vireo online", "0", "", "42"}, {"EIDER ONLINE", "1", "0", "64"},
        {"EIDER ONLINE", "0", "0", "44"}, {"DUNLIN", "1", "1", "44"},      {"DUNLIN", "1", "", ""},
        {"DUNLIN", "1", "2", ""},
    };
    // No reset is needed between the cases, because each of them writes all three inputs.
    for (const TCase &c : cases) {
        Info.SetNazwaUrzadzenia(c.Name);
        Set(Params, 64, c.Width);
        Set(Params, 65, c.Font);
        Fill();
        EXPECT_EQ(Page.QLMParameterCharactersInLine->GetValueText(), c.Expected)
            << c.Name << " " << c.Width << " " << c.Font;
    }
    // A second page that is given parameters but no device: the characters per line stay empty,
    // while the printing width is still taken from parameter 64.
    TMoreDeviceInfoFrame withoutDevice;
    Set(Params, 64, "1");
    Set(Params, 65, "0");
    withoutDevice.SetParameters(&Params);
    EXPECT_EQ(withoutDevice.QLMParameterCharactersInLine->GetValueText(), "");
    EXPECT_EQ(withoutDevice.QLMParameterPrintingWidth->GetValueText(), TextOf(Params, 64));
}

// Rounded halves to even; empty when both numbers are negative and, by decision, when the whole is 0.
TEST_F(MoreDeviceInfoRows, BothUsagePercentages)
{
    // The fiscal pair is used and maximum, the protected pair capacity and free space, so the used
    // protected memory is capacity minus free. FiscalBarMax is compared only where Maximum is
    // positive.
    struct TCase {
        qint32 Used, Maximum, Capacity, Free;
        QString Fiscal, Protected;
        int FiscalBarMax, FiscalBarPos;
    };
    // 125 of 1000 is 12.5%, which goes to the even 12, while 135 of 1000 is 13.5% and goes to 14.
    // For the protected memory, 200 - 1 = 199 of 200 is 99.5%, which gives 100%.
    const TCase cases[] = {
        {250, 1000, 1000, 750, "25%", "25%", 1000, 250},
        {125, 1000, 1000, 875, "12%", "12%", 1000, 125},
        {135, 1000, 200, 1, "14%", "100%", 1000, 135},
        {0, 0, 0, 0, "", "", 1000, 0},
        {10, 0, 0, 5, "", "", 1000, 0},
        {-1, -1, -1, -1, "", "", 1000, 0},
    };
    for (const TCase &c : cases) {
        Info.SetRozmiarZapisanychDanych(c.Used);
        Info.SetMaksymalnyRozmiarDoZapisu(c.Maximum);
        Info.SetPojemnoscPamieciChronionej(c.Capacity);
        Info.SetWolneMiejsceWPamieciChronionej(c.Free);
        // The device information is enough for these rows; no parameters are handed over in this
        // test.
        Page.SetDeviceInfo(&Info);
        EXPECT_EQ(Page.QLMParameterFiscalMemoryUsage->GetValueText(), c.Fiscal) << c.Used << "/" << c.Maximum;
        EXPECT_EQ(Page.QLMParameterProtectedMemoryUsage->GetValueText(), c.Protected)
            << c.Capacity << "-" << c.Free;
        // The bar works with the raw amounts, not with the rounded percentage: 135 of 1000 stands
        // at 135 while the text says 14%. Without a usable maximum it must stand at 0, even with
        // 10 used.
        EXPECT_EQ(Page.QLMProgressBarFiscalMemory->Pos(), c.FiscalBarPos) << c.Used << "/" << c.Maximum;
        if (c.Maximum > 0) {
            EXPECT_EQ(Page.QLMProgressBarFiscalMemory->Max(), c.FiscalBarMax);
        }
    }
}

// The record carries a flag for not having been read since its reset. While it is set, "NIE" would
// be a false answer, so the rows stay empty.
TEST_F(MoreDeviceInfoRows, EDocumentsAllEmptyUntilRead)
{
    TEReceiptSettings settings;
    // The rest of the test rests on a new record starting with the flag set, hence the fatal
    // check.
    ASSERT_TRUE(settings.AfterReset());
    Page.SetEDocuments(&settings);
    // The order matters: the texts expected further down are matched to these rows by index.
    const TRow rows[] = {&TMoreDeviceInfoFrame::QLMParameterEDocumentsProtocol,
                         &TMoreDeviceInfoFrame::QLMParameterEReceipt,
                         &TMoreDeviceInfoFrame::QLMParameterECancelledReceipt,
                         &TMoreDeviceInfoFrame::QLMParameterEInvoice,
                         &TMoreDeviceInfoFrame::QLMParameterECancelledInvoice,
                         &TMoreDeviceInfoFrame::QLMParameterENonFiscalPrintout};
    for (TRow row : rows)
        EXPECT_EQ(Value(row), "");

    // Clearing the flag by hand takes the place of a read from a device. From here on, a document
    // missing from the set reads "NIE" instead of nothing.
    settings.SetAfterReset(false);
    settings.SetEDocuments({TEDocument::Receipt, TEDocument::CancelledInvoice});
    Page.SetEDocuments(&settings);
    const QStringList shown = {settings.ProtocolToStr(), "TAK", "NIE", "NIE", "TAK", "NIE"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Value(rows[i]), shown[i]) << i;

    // Reset has to bring the unread state back, and the rows have to lose the values they have
    // just shown.
    settings.Reset();
    Page.SetEDocuments(&settings);
    for (TRow row : rows)
        EXPECT_EQ(Value(row), "");
}

// The address is looked up by interface name in any letter case, here "wlan0". An ETH0 alone
// leaves the row empty: its address must not stand in for the missing one.
TEST_F(MoreDeviceInfoRows, IPOfTheInterfaceNamedWLAN0)
{
    TNetworkInterfaces interfaces;
    interfaces.Add(0)->SetName("ETH0");
    interfaces[0]->SetIPAddress("192.168.1.20");
    Page.SetNetworkInterfaces(&interfaces);
    EXPECT_EQ(Page.QLMParameterIP->GetValueText(), "");
    interfaces.Add(1)->SetName("wlan0");
    interfaces[1]->SetIPAddress("10.0.0.7");
    Page.SetNetworkInterfaces(&interfaces);
    EXPECT_EQ(Page.QLMParameterIP->GetValueText(), "10.0.0.7");
}

// Device A shown, then device B whose parameter 349 is no integer: the rows B fills before the failure show
// B, every row after it is empty (none shows A), and an unset record changes nothing.
TEST_F(MoreDeviceInfoRows, AnotherDeviceNeverShowsThePreviousOnesValues)
{
    // Device A gets a value for each row checked later, so that a leftover would be visible.
    Info.SetNazwaUrzadzenia("EIDER ONLINE");
    Set(Params, 5, "1");
    Set(Params, 9, "3");
    Set(Params, 349, "1");
    Set(Params, 352, "1");
    Set(Params, 73, "1");
    Set(Params, 1, "30");
    Fill();
    // These make sure that A's values really reached the rows; otherwise the empty rows expected
    // below would prove nothing.
    ASSERT_EQ(Page.QLMParameterReportedName->GetValueText(), "PLOVER");
    ASSERT_EQ(Page.QLMParameterDisplayDimmingBattery->GetValueText(), "30 s");

    TFiscalPrinterParams other = TFiscalPrinterParams::CreateAll();
    // B's values differ from A's. Those for 352, 73 and 1 are valid in themselves, so their rows
    // can only be empty because the filling stopped at 349, not because of their own rules.
    Set(other, 5, "0");
    Set(other, 9, "8");
    Set(other, 349, "1x");
    Set(other, 352, "0");
    Set(other, 73, "0");
    Set(other, 1, "999");
    // "1x" must be refused as a whole; reading just its leading 1 would hide the fault and show
    // sleep as on.
    EXPECT_THROW(Page.SetParameters(&other), EConvertError);
    EXPECT_EQ(Page.QLMParameterProtocol->GetValueText(), TextOf(other, 5));
    // Were the two texts equal, the check above would also pass with A's value still in the row.
    EXPECT_NE(TextOf(other, 5), TextOf(Params, 5));
    // A value outside those named empties the row instead of keeping A's.
    EXPECT_EQ(Page.QLMParameterReportedName->GetValueText(), "");
    for (TQLMParameter *row : {Page.QLMParameterAutoSleep, Page.QLMParameterAutoSleepBattery,
                               Page.QLMParameterAutoPowerOff, Page.QLMParameterAutoPowerOffBattery,
                               Page.QLMParameterDisplayDimming, Page.QLMParameterDisplayDimmingBattery})
        EXPECT_EQ(row->GetValueText(), "") << row->objectName().toStdString();

    // The rows keep their text when a null record is set, but the page does give up the old
    // pointer. Here that also ends its hold on the local record, which is destroyed before the
    // page.
    const QString protocol = Page.QLMParameterProtocol->GetValueText();
    Page.SetParameters(nullptr);
    Page.SetDeviceInfo(nullptr);
    EXPECT_EQ(Page.QLMParameterProtocol->GetValueText(), protocol);
    EXPECT_EQ(Page.Parameters(), nullptr);
}

// The steps form one walk: each starts on the page where the one before ended, so their order
// cannot be changed.
TEST_F(MoreDeviceInfoRows, NavigationStatesOnEachPage)
{
    struct TStep {
        std::function<void()> Click;
        int Page;
        bool Back, Next;
    };
    // A disabled button takes no mouse click, so at both ends the handler is called directly, to
    // show that the index itself stops at 2 and at 0.
    const TStep steps[] = {
        {[] {}, 0, false, true},
        {[this] { QTest::mouseClick(Page.QLMButtonNext, Qt::LeftButton); }, 1, true, true},
        {[this] { QTest::mouseClick(Page.QLMButtonNext, Qt::LeftButton); }, 2, true, false},
        {[this] { Page.QLMButtonNextClick(); }, 2, true, false},
        {[this] { QTest::mouseClick(Page.QLMButtonBack, Qt::LeftButton); }, 1, true, true},
        {[this] { QTest::mouseClick(Page.QLMButtonBack, Qt::LeftButton); }, 0, false, true},
        {[this] { Page.QLMButtonBackClick(); }, 0, false, true},
    };
    // Sized and shown before the first step, so that the simulated clicks meet buttons that are
    // laid out and visible.
    Page.resize(1024, 650);
    Page.show();
    int i = 0;
    for (const TStep &s : steps) {
        s.Click();
        EXPECT_EQ(Page.PageIndex(), s.Page) << "step " << i;
        EXPECT_EQ(Page.QLMButtonBack->isEnabled(), s.Back) << "step " << i;
        EXPECT_EQ(Page.QLMButtonNext->isEnabled(), s.Next) << "step " << i;
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------------------
// In the main window, against the emulator

class MoreDeviceInfoInWindow : public MainFormTest {
protected:
    void SetUp() override
    {
        // The builder has to be in place before a test calls MakeForm, which each test does in its
        // own body.
        MainFormTest::SetUp();
        InstallAdvancedSettingsPage();
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        // The builder is static state of the main form and would outlive this fixture, so it is
        // cleared for the tests that run afterwards.
        TMainForm::SetAdvancedSettingsPageBuilder(nullptr);
    }

    // A SKUA on the emulator, connected and refreshed by the main page.
    void ConnectDevice()
    {
        // Set before the connection, which is what reads it. 46 at 1 puts PC on COM5 and 47 at 2
        // puts PC2 on COM6, with their TCP ports in 48 and 50; the zeros in 22 and 184 make COM2
        // and COM7 the logged ports.
        Emulator.withState([](EmulatorState &s) {
            s.deviceName = "SKUA ONLINE";
            s.deviceVersion = "1.20";
            s.parameters = {{5, "1"},   {46, "1"},  {48, "6001"},     {47, "2"},  {50, "6002"},
                            {64, "0"},  {65, "0"},  {10, "2"},        {349, "2"}, {22, "0"},
                            {184, "0"}, {277, "1"}, {278, "21:30:00"}};
        });
        // The link uses the port the emulator really listens on. The 6001 and 6002 above are just
        // values for the rows to show.
        UseDeviceOverTCP(Emulator.tcpPort());
        Page()->QLMButtonConnectClick(Page()->QLMButtonConnect);
        // The main page shows the model in its own letter case, not as the device sends it. A
        // failure here leaves this helper only, and the test goes on.
        ASSERT_EQ(Page()->GetDeviceName(), "SKUA Online");
    }

    TMainFrame *Page() const { return Form->MainFrame; }
    TMoreDeviceInfoFrame *Details() const { return Form->MoreDeviceInfoFrame; }
    // Looked up by type under the tab, so the result is null as long as no such page exists there;
    // callers check it before the first use.
    TParametersFrame *ParametersPage() const
    {
        return Form->TabItemAdvancedSettings->findChild<TParametersFrame *>();
    }
    // Counts the requests with this key since the emulator started. It waits for the emulator to
    // be idle first, as a frame still under way would be missing from the transcript.
    int Frames(const QByteArray &Key) const
    {
        Emulator.waitForIdle();
        int count = 0;
        for (const EmulatorTranscriptEntry &e : Emulator.transcript())
            count += e.request.kind == EmulatorRequestKind::Frame && e.request.key() == Key;
        return count;
    }
    // Whether another thread could take the link lock now (the main thread's own takes are re-entrant).
    static bool LinkGivenBack()
    {
        // The probe thread writes this by reference, so it may be read only after the join. The
        // same thread must also release the lock that it took.
        bool free = false;
        std::thread probe([&free] {
            free = PC1CriticalSection.try_lock();
            if (free)
                PC1CriticalSection.unlock();
        });
        probe.join();
        // A free lock is not enough: the link object must also be absent or closed.
        return free && !(PC1Communication && PC1Communication->IsOpen());
    }

    // Each test gets an emulator of its own, so transcripts and connection counts do not run from
    // one test into another.
    DeviceEmulator Emulator;
};

TEST_F(MoreDeviceInfoInWindow, FilledFromTheEmulatorsDeviceThroughWorkParameters)
{
    MakeForm();
    ConnectDevice();
    QTest::mouseClick(Page()->QLMButtonMoreInfo, Qt::LeftButton);
    ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMoreInfo);
    // Addresses are compared, not contents: the details page shows the records of the window and
    // the main page themselves, with no copies that could grow stale.
    EXPECT_EQ(Details()->DeviceInfo(), Form->GetDeviceInfo());
    EXPECT_EQ(Details()->Parameters(), Form->GetParameters());
    EXPECT_EQ(Details()->EDocuments(), Page()->EDocuments());
    EXPECT_EQ(Details()->NetworkInterfaces(), Page()->NetworkInterfaces());
    EXPECT_EQ(Details()->PageIndex(), 0);

    const TDeviceInfo &d = *Form->GetDeviceInfo();
    const TFiscalPrinterParams &p = *Form->GetParameters();
    // Parameter 46 holds 1, which gives COM5, and the number comes from 48. COM6 in the next check
    // follows in the same way from 47 and 50.
    EXPECT_EQ(Details()->QLMParameterPC->GetValueText(), "COM5 drukarki (TCP PORT: 6001)");
    EXPECT_EQ(Details()->QLMParameterPC2->GetValueText(), "COM6 drukarki (TCP PORT: 6002)");
    EXPECT_EQ(Details()->QLMParameterProtocol->GetValueText(), TextOf(p, 5));
    EXPECT_EQ(Details()->QLMParameterIP->GetValueText(), "10.0.0.7");
    EXPECT_EQ(Details()->QLMParameterMAC->GetValueText(), d.AdresMAC());
    EXPECT_EQ(
        Details()->QLMParameterDailyReportsLeft->GetValueText(),
        TConverter::IntToStrSep(d.MaksymalnaLiczbaRaportowDobowych() - d.LiczbaRaportowDobowych(), u' '));
    EXPECT_EQ(Details()->QLMParameterPrintingWidth->GetValueText(), "57 mm");
    EXPECT_EQ(Details()->QLMParameterCharactersInLine->GetValueText(), "42");
    // The emulator was given cut 2: the first eleven characters, then without the first of them.
    EXPECT_EQ(Details()->QLMParameterReportedUniqueNumber->GetValueText(),
              d.NumerUnikatowy().left(11).mid(1));
    EXPECT_EQ(Details()->QLMParameterLoggedPorts->GetValueText(), "COM2, COM7");
    EXPECT_EQ(Details()->QLMParameterAutomaticDailyReport->GetValueText(),
              TextOf(p, 277) + " o godzinie 21:30:00");
    // Parameter 349 is 2, so sleep is off on the charger and on with the battery.
    EXPECT_EQ(Details()->QLMParameterAutoSleep->GetValueText(), "Wyłączone");
    EXPECT_EQ(Details()->QLMParameterAutoSleepBattery->GetValueText(), "Włączone");
    EXPECT_FALSE(Details()->QLMParameterQuelApi->GetValueText().isEmpty());
}

// The error of a value that is no integer reaches the window's handler; the rows after it are empty.
TEST_F(MoreDeviceInfoInWindow, ConversionErrorIsShownAndLeavesNoOldValues)
{
    MakeForm();
    // No device is connected here; the window's own record is edited directly and the page is
    // opened twice.
    TFiscalPrinterParams &p = *Form->GetParameters();
    Set(p, 349, "1");
    Set(p, 73, "1");
    Page()->QLMButtonMoreInfoClick();
    ASSERT_EQ(Details()->QLMParameterDisplayDimming->GetValueText(), "Włączone");

    Set(p, 349, "tak");
    // The lambda gives true only if the click returns normally, so a false result means that the
    // error broke it off.
    const bool delivered = DeliverGuarded([&] {
        QTest::mouseClick(Page()->QLMButtonMoreInfo, Qt::LeftButton);
        return true;
    });
    EXPECT_FALSE(delivered);
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().QLMLabelDialogDetails->Text(), "\"tak\" nie jest prawidłową liczbą całkowitą.");
    // Parameter 73 still holds a valid 1, but its row is filled after the one that fails, so it
    // must be empty and not keep "Włączone" from the first opening.
    EXPECT_EQ(Details()->QLMParameterDisplayDimming->GetValueText(), "");
    // The failure does not hold back the change of tab: the user sees the details page with its
    // partly empty rows behind the message.
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMoreInfo);
}

// The pop-up opens without a connected device. The fog behind it must come and go with it, or it
// would be left lying over the page.
TEST_F(MoreDeviceInfoInWindow, PopupClosesByItsImageAndByEscBeforeThePageDoes)
{
    MakeForm();
    Page()->QLMButtonMoreInfoClick();
    TMoreDeviceInfoFrame *details = Details();
    QTest::mouseClick(details->QLMButtonPrintingDeviceProperties, Qt::LeftButton);
    ASSERT_TRUE(details->PrintingDevicePropertiesPopupVisible());
    EXPECT_TRUE(details->PrintingDevicePropertiesFog->isVisible());
    EXPECT_EQ(details->PrintingDevicePropertiesGrid->item(2, 0)->text(), "CURLEW");
    EXPECT_EQ(details->PrintingDevicePropertiesGrid->item(2, 2)->text(), "57");
    EXPECT_EQ(details->PrintingDevicePropertiesGrid->item(0, 5)->text(), "—");

    QTest::mouseClick(details->ClosePrintingDevicePropertiesPopup, Qt::LeftButton);
    EXPECT_FALSE(details->PrintingDevicePropertiesPopupVisible());
    EXPECT_FALSE(details->PrintingDevicePropertiesFog->isVisible());

    // Opened a second time, now through the handler, to try the other way of closing it.
    details->QLMButtonPrintingDevicePropertiesClick();
    Press(Qt::Key_Escape);
    EXPECT_FALSE(details->PrintingDevicePropertiesPopupVisible());
    EXPECT_FALSE(details->PrintingDevicePropertiesFog->isVisible());
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMoreInfo);
    // The first Esc is used up by the pop-up and leaves the tab alone; this second one goes back
    // to the main page.
    Press(Qt::Key_Escape);
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMain);
}

// The jump reads the parameters for a known device only; the parameters page's way back leads here.
TEST_F(MoreDeviceInfoInWindow, EditParametersOpensTheParametersTabAndComesBack)
{
    // First half, with no device known: the page opens, but nothing is asked of the emulator and
    // the parameters stay marked as not read.
    MakeForm();
    Page()->QLMButtonMoreInfoClick();
    QTest::mouseClick(Details()->QLMButtonEditParameters, Qt::LeftButton);
    ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemAdvancedSettings);
    ASSERT_NE(ParametersPage(), nullptr);
    EXPECT_TRUE(ParametersPage()->isVisible());
    EXPECT_EQ(ParametersPage()->DeviceInfo(), Form->GetDeviceInfo());
    EXPECT_TRUE(ParametersPage()->NotReadYet());
    EXPECT_EQ(Frames("0;1^c"), 0);
    // The way back leads to the details page and not to the main page, because the jump started
    // there.
    QTest::mouseClick(ParametersPage()->QLMButtonBack, Qt::LeftButton);
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMoreInfo);

    ConnectDevice();
    // Counted after connecting, since the refresh may already have sent such frames; what matters
    // is that the jump adds more.
    const int before = Frames("0;1^c");
    Page()->QLMButtonMoreInfoClick();
    QTest::mouseClick(Details()->QLMButtonEditParameters, Qt::LeftButton);
    ASSERT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemAdvancedSettings);
    EXPECT_TRUE(ParametersPage()->isVisible());
    EXPECT_FALSE(ParametersPage()->NotReadYet());
    EXPECT_GT(Frames("0;1^c"), before);
    ParametersPage()->QLMButtonBackClick();
    EXPECT_EQ(Form->MainTabControl->currentWidget(), Form->TabItemMoreInfo);
}

TEST_F(MoreDeviceInfoInWindow, LockedArticlesReportReachesTheDeviceAndGivesTheLinkBack)
{
    MakeForm();
    ConnectDevice();
    Page()->QLMButtonMoreInfoClick();
    // Taken after the connection and the opening of the page, so that the difference below belongs
    // to the report alone.
    const int connections = Emulator.connectionsAccepted();
    QTest::mouseClick(Details()->QLMButtonPrintLockedArticlesReport, Qt::LeftButton);
    Emulator.waitForIdle();
    EXPECT_EQ(Emulator.state().values.value("lockedArticles"), "4,2");
    // One open for the report, not a second one on a link already open.
    EXPECT_EQ(Emulator.connectionsAccepted(), connections + 1);
    EXPECT_TRUE(LinkGivenBack());
    EXPECT_FALSE(Dialog().isVisible());

    // The second report meets a device error on its first frame, to see that the failure path
    // releases the link as well.
    Emulator.addFault(EmulatorFault::deviceError("4#b", 4));
    const bool delivered = DeliverGuarded([&] {
        QTest::mouseClick(Details()->QLMButtonPrintLockedArticlesReport, Qt::LeftButton);
        return true;
    });
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(Dialog().isVisible());
    // Two "4#b" frames, one from each report, but a single "2#b" from the first: after the refusal
    // the report stops and does not send its second part.
    EXPECT_EQ(Frames("4#b"), 2);
    EXPECT_EQ(Frames("2#b"), 1);
    EXPECT_TRUE(LinkGivenBack());
}

// The section images and the link frames' close crosses get their drawings, in the colour of the theme, and
// follow a change of theme; so do the texts of the rows.
TEST_F(MoreDeviceInfoInWindow, IconsAndTextsInBothThemes)
{
    // Checks the text colours of one row and one section title. The fatal check leaves the lambda
    // only, so the loop below goes on after it.
    auto textsFollow = [this](TQLMColorTheme theme) {
        const QColor value = QColor::fromRgba(QLMParameterValueColor[theme]);
        EXPECT_EQ(Details()->QLMParameterPC->Value()->palette().color(QPalette::WindowText), value);
        auto *title = Details()->findChild<TQLMLabel *>("QLMPanelFiscalMemoryTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), title->PaintedColor());
    };
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        MakeForm(theme);
        // The drawings are stored in the bright theme's colour, so that theme shows them unchanged
        // and the dark one has this fill replaced by white.
        const QString drawn = theme == QLMBright ? "fill:#104781" : "fill:#FFFFFF";
        const QString other = theme == QLMBright ? "fill:#FFFFFF" : "fill:#104781";
        const QList<std::pair<TQLMImage *, QString>> icons = Details()->SectionIcons();
        ASSERT_EQ(icons.size(), 11);
        // Collects the source drawings; a count below eleven would mean that two sections share
        // one picture.
        QSet<QString> distinct;
        for (const auto &[image, svg] : icons) {
            EXPECT_TRUE(svg.contains("fill:#104781")) << image->objectName().toStdString();
            EXPECT_TRUE(image->SVGText().contains(drawn)) << image->objectName().toStdString();
            EXPECT_FALSE(image->SVGText().contains(other)) << image->objectName().toStdString();
            distinct.insert(svg);
        }
        EXPECT_EQ(distinct.size(), 11);
        for (TQLMImage *cross : {Page()->RS232ParamsFrame->QLMImageRS232ParamsClose,
                                 Page()->TCPIPParamsFrame->QLMImageTCPIPParamsClose})
            EXPECT_EQ(cross->SVGText(), Recolored(DialogIconClose(), theme));

        textsFollow(theme);

        // The change is made in the open window, and the same image objects are looked at again:
        // they must be redrawn in place, now in the other fill.
        const TQLMColorTheme next = theme == QLMBright ? QLMDark : QLMBright;
        ChangeTheme(Form.get(), next);
        for (const auto &[image, svg] : icons)
            EXPECT_TRUE(image->SVGText().contains(other)) << image->objectName().toStdString();
        textsFollow(next);
        // The window is closed before the next round builds its own, and the icon pointers are not
        // used after this.
        Form.reset();
    }
}

// With HALVOR_MOREINFO_SHOTS set to a folder, grabs the three pages and the pop-up in both themes to PNG
// there (for a person to look at).
TEST_F(MoreDeviceInfoInWindow, GrabsThePagesWhenAsked)
{
    const QString folder = qEnvironmentVariable("HALVOR_MOREINFO_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "HALVOR_MOREINFO_SHOTS not set";
    // Creates missing parent folders too; without the folder the saves below would fail.
    QDir().mkpath(folder);
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        MakeForm(theme);
        // The window's design size (the offscreen screen is smaller).
        Form->resize(1024, 768);
        ConnectDevice();
        Page()->QLMButtonMoreInfoClick();
        const QString name = theme == QLMBright ? "bright" : "dark";
        // Takes the shot first and then moves on. The third call of Next finds the last page and
        // changes nothing, so the loop ends on page index 2.
        for (int page = 0; page < 3; ++page) {
            // Lets pending layout and paint events run, so that the shot shows the page just
            // opened.
            QApplication::processEvents();
            EXPECT_TRUE(
                Form->grab().save(folder + QStringLiteral("/details-%1-page%2.png").arg(name).arg(page + 1)));
            Details()->QLMButtonNextClick();
        }
        // Two steps back from the last page return to the first, which is the one behind the
        // pop-up in its shot.
        Details()->QLMButtonBackClick();
        Details()->QLMButtonBackClick();
        Details()->QLMButtonPrintingDevicePropertiesClick();
        QApplication::processEvents();
        EXPECT_TRUE(Form->grab().save(folder + QStringLiteral("/details-%1-popup.png").arg(name)));
        Form.reset();
    }
}

} // namespace
