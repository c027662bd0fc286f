// The periodical reports of both dialects: the packet of every kind and range, the warning where a kind has
// none, the lists refilled by the dialect, and a report on the emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FramePeriodicalReports.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace console;
using progtest::Choose;

namespace {

// The times of day are there on purpose: the packets hold dates only, so 10:30 and 23:59 must
// leave no trace in them.
const double PeriodicalJan1 = EncodeDateTime(QDate(2024, 1, 1), QTime(10, 30));
const double PeriodicalDec31 = EncodeDateTime(QDate(2024, 12, 31), QTime(23, 59));

// Builds the packets from the form's state alone, with no link or widget. The dialect has to be
// chosen first, because choosing it refills the other two lists and sets them back to index 0; the
// range and the kind would be lost if set earlier.
TPackets PeriodicalBuild(int Dialect, int Kind, int Range, const QByteArray &Desk = {},
                         const QByteArray &Cashier = {})
{
    TFrameState s = InitialState(TPeriodicalReportsFrameSpec);
    Choose(TPeriodicalReportsFrameSpec, s, "ProtocolVersion", Dialect);
    Choose(TPeriodicalReportsFrameSpec, s, "RangeType", Range);
    Choose(TPeriodicalReportsFrameSpec, s, "ReportType", Kind);
    s["FromDate"].Date = PeriodicalJan1;
    s["ToDate"].Date = PeriodicalDec31;
    TBuildContext c;
    c.CashDeskName = Desk;
    c.CashierName = Cashier;
    return BuildPackets(TPeriodicalReportsFrameSpec, s, c);
}

TEST(PeriodicalReportsPackets, BothDialects)
{
    struct Case {
        int dialect, kind, range;
        QByteArray packet; // empty: none
    };
    // Each row holds the list indexes of dialect, kind and range. In dialect 0, kind 6 by date
    // puts 96 after the two dates, while by number the 96 leads and the untouched numbers 0 and
    // 10000 follow. Kind 3 has no report by number and kind 9 none by date. In dialect 1, kind 2
    // sends just the year and month of the start date.
    const std::vector<Case> cases{
        {0, 0, 0, "24;01;01;24;12;31;0#o"},
        {0, 0, 1, "16#o0/10000/"},
        {0, 2, 1, "18#o0/10000/"},
        {0, 3, 0, "24;01;01;24;12;31;6#o"},
        {0, 3, 1, {}},
        {0, 5, 1, {}},
        {0, 6, 0, "24;01;01;24;12;31;96#o"},
        {0, 6, 1, "96#o0/10000/"},
        {0, 8, 1, "98#o0/10000/"},
        {0, 9, 0, {}},
        {0, 9, 1, "100#o0/10000/"},
        {1, 0, 0, "24;01;01;24;12;31;0#o"},
        {1, 1, 0, "24;01;01;24;12;31;1#o"},
        {1, 2, 0, "24;01@y"},
        {1, 3, 0, "24;01;01;24;12;31@b"},
    };
    // The packets must come out the same in every listed locale, whatever its number and date
    // formats.
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases)
            EXPECT_EQ(PeriodicalBuild(c.dialect, c.kind, c.range),
                      c.packet.isEmpty() ? TPackets{} : TPackets{c.packet})
                << locale << " " << c.dialect << "/" << c.kind << "/" << c.range;
    }
    // The cash desk and the cashier follow as two fields, each closed by a carriage return. One
    // given name brings both fields, the missing one empty: Jan alone gives "\rJan\r", K alone
    // "K\r\r". With neither, nothing is added.
    EXPECT_EQ(PeriodicalBuild(0, 6, 1, {}, "Jan"), TPackets{"96#o0/10000/\rJan\r"});
    EXPECT_EQ(PeriodicalBuild(0, 0, 0, "K", {}), TPackets{"24;01;01;24;12;31;0#oK\r\r"});
    EXPECT_EQ(PeriodicalBuild(1, 2, 0, "K", "Jan"), TPackets{"24;01@y"}) << "no optional data on \"@y\"";
    EXPECT_EQ(PeriodicalBuild(1, 3, 0, "K", "Jan"), TPackets{"24;01;01;24;12;31@b"});
}

TEST(PeriodicalReportsForm, DialectResetsTheLists)
{
    TFrameState s = InitialState(TPeriodicalReportsFrameSpec);
    EXPECT_EQ(s["ReportType"].Items.size(), 10);
    EXPECT_EQ(s["RangeType"].Items.size(), 2);
    EXPECT_TRUE(s["FromDate"].Visible);
    EXPECT_FALSE(s["FromNumber"].Visible);
    QDate from, to;
    QTime time;
    DecodeDateTime(s["FromDate"].Date, from, time);
    DecodeDateTime(s["ToDate"].Date, to, time);
    // Only the distance between the default dates is checked, not the dates themselves.
    EXPECT_EQ(from.daysTo(to), 365);
    // Range 1 and kind 7 do not exist in the other dialect, whose lists have one and four entries.
    // Keeping these indexes after the switch would point past the end, so both must fall back to
    // 0, and the date fields must return with the range by date.
    Choose(TPeriodicalReportsFrameSpec, s, "RangeType", 1);
    Choose(TPeriodicalReportsFrameSpec, s, "ReportType", 7);
    EXPECT_FALSE(s["FromDate"].Visible);
    EXPECT_TRUE(s.Enabled("ToNumber"));
    Choose(TPeriodicalReportsFrameSpec, s, "ProtocolVersion", 1);
    EXPECT_EQ(s["ReportType"].Items.size(), 4);
    EXPECT_EQ(s["RangeType"].Items, QStringList{"Datami raportów dobowych"});
    EXPECT_EQ(s.Index("ReportType"), 0);
    EXPECT_EQ(s.Index("RangeType"), 0);
    EXPECT_TRUE(s["FromDate"].Visible);
    EXPECT_FALSE(s.Enabled("FromNumber"));
}

TEST(PeriodicalReportsOnEmulator, WarningSendsNothing)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    TPeriodicalReportsFrame frame;
    frame.SetCommunicationObject(on.Link.get());
    auto *kind = qobject_cast<QComboBox *>(frame.Control("ReportType"));
    auto *range = qobject_cast<QComboBox *>(frame.Control("RangeType"));
    range->setCurrentIndex(0);
    // Kind 9 by date is one of the pairs without a packet in the table above.
    kind->setCurrentIndex(9);
    frame.Execute();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, QStringLiteral("Ostrzeżenie"));
    EXPECT_EQ(boxes.Requests()[0].Text,
              QStringLiteral("Funkcjonalność nie jest obsługiwana dla wybranego zestawu parametrów."));
    EXPECT_TRUE(emu.transcript().isEmpty());

    // The same frame works again after the warning, once a pair that has a packet is chosen.
    kind->setCurrentIndex(6);
    range->setCurrentIndex(1);
    frame.Execute();
    // The emulator receives on its own, so the transcript is read only after the request has
    // arrived.
    ASSERT_TRUE(emu.waitForRequests(1));
    ASSERT_EQ(emu.transcript().size(), 1);
    EXPECT_EQ(emu.transcript()[0].request.data, "96#o0/10000/");
    // The count is still 1: the successful report raises no box of its own.
    EXPECT_EQ(boxes.Requests().size(), 1);
}

} // namespace
