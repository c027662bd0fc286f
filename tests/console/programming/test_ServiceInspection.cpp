// The service inspection frames: the report (the device's own or printout 200 with centred titles, by the
// detector's line width), the confirmation of a done inspection (sent as typed) and the authorization code
// (converted), their settings, and the runs on the emulator over TCP and the pty.
#include "../transactions/TxTestSupport.h"
#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FramePrintingDeviceDetector.h"
#include "FrameServiceInspection.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// A TFrameState is plain data, so setting Index to 1 (the printout) changes nothing else. React
// has to run afterwards to enable the fields that belong to the printout.
TFrameState Printout()
{
    TFrameState s = InitialState(TServiceInspectionReportFrameSpec);
    s["ReportType"].Index = 1;
    TServiceInspectionReportFrameSpec.React(s, "ReportType");
    s["Service"].Text = "Serwis";
    s["Serviceman"].Text = "Jan Kowalski";
    s["ServicemanId"].Text = "ID/1";
    return s;
}

TEST(ServiceInspectionReport, Packets)
{
    const FrameSpec &spec = TServiceInspectionReportFrameSpec;
    TFrameState s = InitialState(spec);
    // The initial state is the device's own report: the Service field is off and the whole report
    // is the single packet 3$o.
    EXPECT_FALSE(s.Enabled("Service"));
    EXPECT_EQ(BuildPackets(spec, s, txtest::PlainContext()), TPackets{"3$o"});

    s = Printout();
    EXPECT_TRUE(s.Enabled("Remarks"));
    const TPackets packets = BuildPackets(spec, s, txtest::PlainContext());
    // Without remarks the thirteen packets are the opening one, three titles (1 to 3), the 200;254
    // packet (4), seven text lines (5 to 11) and the closing one. Empty remarks add no packet.
    ASSERT_EQ(packets.size(), 13u);
    EXPECT_EQ(packets.front(), "0;200;1$w");
    EXPECT_EQ(packets[1], "200;1$wPOTWIERDZENIE WYKONANIA\r") << "width 0: the titles uncentred";
    EXPECT_EQ(packets[4], "200;254$w");
    EXPECT_EQ(packets[5], "200;0$wData przegl\xb9"
                          "du: 2024-05-07\r");
    EXPECT_EQ(packets[9], "200;0$wUprawnienia: ID/1\r");
    EXPECT_EQ(packets[10], "200;0$wWynik przegl\xb9"
                           "du: Pozytywny\r");
    EXPECT_EQ(packets.back(), "1;200$w");

    // Two remarks raise the count from 13 to 15. They go directly before the closing packet, so
    // the second one is at index 13 and the closing packet moves to 14.
    s["Remarks"].Lines = {"Pierwsza", "Druga"};
    s.Ints["Width"] = 40;
    const TPackets centred = BuildPackets(spec, s, txtest::PlainContext());
    ASSERT_EQ(centred.size(), 15u) << "one packet per remark";
    EXPECT_EQ(centred[13], "200;0$wDruga\r");
    // The title has 14 characters, so 40 - 14 = 26 blanks are split 13 and 13. The first title has
    // 23, which leaves 17, and the odd blank goes to the right: 8 before and 9 after.
    EXPECT_EQ(centred[3], "200;1$w" + QByteArray(13, ' ') + "KASY FISKALNEJ" + QByteArray(13, ' ') + "\r");
    EXPECT_EQ(centred[1],
              "200;1$w" + QByteArray(8, ' ') + "POTWIERDZENIE WYKONANIA" + QByteArray(9, ' ') + "\r");
    // A title longer than the line is cut, not wrapped: of the 14 characters the first 10 remain
    // and no padding is added.
    s.Ints["Width"] = 10;
    EXPECT_EQ(BuildPackets(spec, s, txtest::PlainContext())[3], "200;1$wKASY FISKA\r") << "cut to the width";

    // Every text through the character set.
    TFrameState m = Printout();
    m["Service"].Text = txtest::Meadow;
    // The conversion covers the fixed titles as well as the typed fields, so both a title (index
    // 2) and the Service line (index 7) are compared.
    const TPackets mazovia = BuildPackets(spec, m, txtest::MazoviaContext());
    EXPECT_EQ(mazovia[7], "200;0$w" + txtest::MeadowMazovia + "\r");
    EXPECT_EQ(mazovia[2], "200;1$wPRZEGL\x8f"
                          "DU USTAWOWEGO\r");
}

TEST(ServiceInspectionConfirmation, Packets)
{
    const FrameSpec &spec = TServiceInspectionConfirmationFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s.Index("CommandType"), 1);
    // The default lies one year and one day after the given date: 28 February 2025 gives 28
    // February 2026 and then 1 March. Neither year is a leap year, so the order of the two
    // additions does not show here.
    EXPECT_EQ(DefaultNextInspectionDate(QDate(2025, 2, 28)), QDate(2026, 3, 1));
    // The initial date depends on the day of the run, so the expected value is calculated with the
    // same function. Its time part must be midnight.
    EXPECT_EQ(s["NextInspectionDate"].Date,
              EncodeDateTime(DefaultNextInspectionDate(QDate::currentDate()), QTime(0, 0)));
    s["ServicemanID"].Text = txtest::Meadow;
    s["ServicemanForename"].Text = "Anna";
    s["ServicemanSurname"].Text = "Nowak";
    // A fixed date replaces the one derived from today, so that the last field of the packet can
    // be compared. It is written day first, as 01-03-2026.
    s["NextInspectionDate"].Date = txtest::Day(2026, 3, 1);
    // The context converts to Mazovia, yet the text must arrive byte for byte as typed. The phone
    // number was never set here and comes from the initial state.
    EXPECT_EQ(BuildPackets(spec, s, txtest::MazoviaContext()),
              TPackets{"20$o" + txtest::Meadow + "\rAnna\rNowak\r123 456 789\r01-03-2026\r"})
        << "five fields, unconverted";
    // The other command type sends the serviceman's identifier alone. The forename and surname are
    // still in the state from above but must not reach the packet.
    s["CommandType"].Index = 0;
    spec.React(s, "CommandType");
    EXPECT_FALSE(s.Enabled("ServicemanPhoneNumber"));
    s["ServicemanID"].Text = "ABC";
    EXPECT_EQ(BuildPackets(spec, s, txtest::MazoviaContext()), TPackets{"2$oABC\r"});

    TFrameState code = InitialState(TAuthorizationCodeFrameSpec);
    // The same Mazovia context as for the confirmation, but here the initial text is converted:
    // its last letter goes out as 0x91.
    EXPECT_EQ(BuildPackets(TAuthorizationCodeFrameSpec, code, txtest::MazoviaContext()),
              TPackets{"1$oKot je ryb\x91\r"})
        << "the code in the device's character set (Mazovia)";
}

// A detector that has found a 40-character mechanism.
class TFortyColumns : public IPrintingDeviceDetector {
public:
    int CharsPerLine() const override { return 40; }
    // Only records the pointer, so that a test can see whether the report passed its link on.
    void SetCommunicationObject(TQX210 *Link) override { Linked = Link; }
    TQX210 *Linked = nullptr;
};

TEST(ServiceInspectionReport, TitlesFollowTheEmbeddedDetectorsChosenMechanism)
{
    TServiceInspectionReportFrame report;
    auto *detector =
        report.findChild<TPrintingDeviceDetectorFrame *>(QStringLiteral("PrintingDeviceDetectorFrame"));
    ASSERT_NE(detector, nullptr) << "the report embeds the printing-device detector";
    EXPECT_FALSE(detector->isEnabled()) << "the device's own report needs no mechanism";
    // SetState puts the printout values into the frame, and React then applies the consequence of
    // the report type, which includes enabling the embedded detector.
    report.SetState(Printout());
    report.React("ReportType");
    EXPECT_TRUE(detector->isEnabled());

    EXPECT_EQ(report.Detector().CharsPerLine(), 0) << "nothing chosen yet: the titles go out uncentred";

    detector->PrinterType->setCurrentText(QStringLiteral("40 znaków (DP 614)"));
    // The handler is called directly after the choice, so the test does not depend on a signal of
    // the combo box.
    detector->PrinterTypeChange();
    EXPECT_EQ(report.Detector().CharsPerLine(), 40) << "the report centres to the chosen mechanism's line";
}

TEST(ServiceInspectionReport, SettingsKeepTheRemarksPrintable)
{
    QTemporaryDir dir;
    // The lambda holds a reference to dir, so the source must be reset at the end of the test,
    // before dir is destroyed.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    {
        // The saving frame lives only in this block. What the second frame shows later can
        // therefore come only from the stored settings.
        TServiceInspectionReportFrame frame;
        TFrameState s = frame.State();
        s["Service"].Text = "Serwis A";
        s["InspectionResult"].Index = 1;
        s["Remarks"].Lines = {"Raz", "Dwa"};
        frame.SetState(s);
        frame.SaveSettings();
    }
    const TIniFile ini(GetSettingsFileName());
    // An ini value takes one line, so the line break between the remarks is stored as the visible
    // text <CR><LF> and turned back into two lines on loading.
    EXPECT_EQ(ini.ReadString("ServiceInspectionReportFrame", "Remarks", ""), "Raz<CR><LF>Dwa");
    // The default of -1 tells a missing key from a stored index.
    EXPECT_EQ(ini.ReadInteger("ServiceInspectionReportFrame", "InspectionResult", -1), 1);
    TServiceInspectionReportFrame loaded;
    loaded.LoadSettings();
    EXPECT_EQ(loaded.State()["Remarks"].Lines, (QList<QByteArray>{"Raz", "Dwa"}));
    EXPECT_EQ(loaded.State().Text("Service"), "Serwis A");
    EXPECT_EQ(loaded.State().Index("InspectionResult"), 1);
    SetCommonDocumentsFolderSource(nullptr);
}

// The parameter chooses the channel: true runs over TCP, false over the pty. The scripted message
// boxes stand in for real ones and collect the requests that the last check looks at.
class ServiceOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu;
};

TEST_P(ServiceOnEmulator, ReportConfirmationAndCode)
{
    TServiceInspectionReportFrame report;
    auto detector = std::make_unique<TFortyColumns>();
    // Ownership moves into the report with SetDetector, so this plain pointer is kept to look at
    // Linked during the run.
    TFortyColumns *forty = detector.get();
    report.SetDetector(std::move(detector));
    TFrameState s = report.State();
    s["ReportType"].Index = 1;
    report.SetState(s);
    report.React("ReportType");
    QList<QByteArray> sent = txtest::RunOnEmulator(
        emu, GetParam(), report,
        [&] {
            // Checked inside the run and before Execute, because the link must have reached the
            // detector by the time the report is built.
            EXPECT_NE(forty->Linked, nullptr) << "the link goes on to the detector";
            report.Execute();
        },
        13);
    // Must be fatal, as the checks below index into the list.
    ASSERT_EQ(sent.size(), 13);
    EXPECT_EQ(sent[3], "200;1$w" + QByteArray(13, ' ') + "KASY FISKALNEJ" + QByteArray(13, ' ') + "\r");
    EXPECT_EQ(sent.last(), "1;200$w");
    const EmulatorState state = emu.state();
    EXPECT_EQ(state.lastError, 0) << "the device took every packet";
    EXPECT_TRUE(state.values.value("printout").contains("200;254|"))
        << state.values.value("printout").toStdString();

    // s is still the copy taken before the first run, so only the report type changes between the
    // two runs.
    s["ReportType"].Index = 0;
    report.SetState(s);
    EXPECT_EQ(txtest::RunOnEmulator(
                  emu, GetParam(), report, [&] { report.Execute(); }, 1),
              QList<QByteArray>{"3$o"});
    // Still 1 after both runs, so the emulator has counted the 3$o report and not the printout
    // before it.
    EXPECT_EQ(emu.state().values.value("inspection.reports"), "1");

    std::unique_ptr<TBasicFrame> confirmation(
        CreateSpecFrame(TServiceInspectionConfirmationFrameSpec, nullptr));
    sent = txtest::RunOnEmulator(
        emu, GetParam(), *confirmation, [&] { confirmation->Execute(); }, 1);
    ASSERT_EQ(sent.size(), 1);
    // Only the beginning is compared, because the default inspection date at the end of the packet
    // depends on the day of the run.
    EXPECT_TRUE(sent[0].startsWith("20$oJXQ/975\r"));
    EXPECT_TRUE(emu.state().values.value("inspection.registered").startsWith("JXQ/975\r"));

    std::unique_ptr<TBasicFrame> code(CreateSpecFrame(TAuthorizationCodeFrameSpec, nullptr));
    // Here the last letter goes out as 0xEA, its Windows-1250 code, and not as the 0x91 of the
    // Mazovia context: the conversion follows the context in use.
    EXPECT_EQ(txtest::RunOnEmulator(
                  emu, GetParam(), *code, [&] { code->Execute(); }, 1),
              QList<QByteArray>{"1$oKot je ryb\xea\r"});
    EXPECT_EQ(emu.state().values.value("authorizationCode"), "Kot je ryb\xea");
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, ServiceOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
