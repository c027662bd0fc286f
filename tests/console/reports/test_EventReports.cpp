// The events, descriptors and protected-memory report frames: the packets the technician's choices build
// (range and kind codes, the filter, the reprint's ranges and groups, the document masks), the events list's
// marks under mouse and keyboard, and every packet sent to the emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameEventReports.h"
#include "MessageBoxes.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace console;
using progtest::Choose;

namespace {

// The two moments differ in every field but the year, and their seconds are not zero, so a dropped
// or swapped part shows: the same start appears below as 2024-01-02, 2024-01-02 00:00:00,
// 2024-01-02 07:08:09 and 02-01-2024 07:08, depending on frame and range.
const double EventReportsFrom = EncodeDateTime(QDate(2024, 1, 2), QTime(7, 8, 9));
const double EventReportsTo = EncodeDateTime(QDate(2024, 5, 31), QTime(23, 59, 58));

// The dates of every selector fixed, times inside the day.
void EventReportsFixDates(TFrameState &S)
{
    // The frames name their selectors differently (the events report has FromDate and
    // FromDateTime, the document data FromDateAndTime), so a name is written where the state holds
    // it and passed over elsewhere.
    for (const char *name : {"FromDate", "FromDateTime", "FromDateAndTime"})
        if (S.Has(QLatin1String(name)))
            S[QLatin1String(name)].Date = EventReportsFrom;
    for (const char *name : {"ToDate", "ToDateTime", "ToDateAndTime"})
        if (S.Has(QLatin1String(name)))
            S[QLatin1String(name)].Date = EventReportsTo;
}

// A click on an item of the events list: its mark toggles, then the frame's handler runs.
void EventReportsClick(TFrameState &S, int Item)
{
    // The reference makes the flip land in the state itself. It has to come before React, which is
    // given the control's name but not the item, so the handler must find the new mark already in
    // place. Item must lie inside the loaded list: 0 to 4 for the record kinds, 0 to 14 for the
    // event kinds.
    QList<bool> &checks = S["Options"].Checks;
    checks[Item] = !checks[Item];
    TEventsReportFrameSpec.React(S, QStringLiteral("Options"));
}

using TEventReportsSteps = std::function<void(TFrameState &)>;

// Every case starts from a fresh state with fixed dates, runs its steps in order and compares the
// one packet built. The number before $o follows from range and kind together: 4 for kind 0 by
// numbers, 7 for kind 1 by dates, 16 and 15 for kind 2 by numbers and by dates, 17 for date-times.
TEST(EventReportsEvents, CodesRangesAndFilters)
{
    const FrameSpec &spec = TEventsReportFrameSpec;
    // The helpers return closures rather than act at once: the table is filled first, and the
    // steps run later on their case's own state. The number is captured by copy, as the parameter
    // is gone by then.
    auto range = [](int R) {
        return [R](TFrameState &S) { Choose(TEventsReportFrameSpec, S, "RangeType", R); };
    };
    auto kind = [](int K) {
        return [K](TFrameState &S) { Choose(TEventsReportFrameSpec, S, "ReportType", K); };
    };
    // The items are copied: an initializer_list's array ends with the full expression that made it.
    auto click = [](std::initializer_list<int> Items) {
        return [Items = std::vector<int>(Items)](TFrameState &S) {
            for (int i : Items)
                EventReportsClick(S, i);
        };
    };
    const QByteArray dates = "2024-01-02\r2024-05-31\r";
    struct Case {
        const char *what;
        std::vector<TEventReportsSteps> steps;
        QByteArray packet;
    };
    // For kinds 0 and 1 the last field is a two-digit hexadecimal mask with item n worth 2 to the
    // power n: items 0 and 2 give 1 + 4 = 05, items 1 and 3 give 2 + 8 = 0A, all five give 31 =
    // 1F. For kind 2 it is the index of the one marked event: loading marks event 0, clicking 3
    // and then 7 leaves 7, and clicking 0 right after loading clears the last mark, so the whole
    // field drops out instead of going empty.
    const std::vector<Case> cases{
        {"receipts and daily reports by numbers", {click({0, 2})}, "4$o0/1000000/05/"},
        {"no record kind: mask 00", {}, "4$o0/1000000/00/"},
        {"all five record kinds", {click({0, 1, 2, 3, 4})}, "4$o0/1000000/1F/"},
        {"a second click clears the mark", {click({0, 2, 2})}, "4$o0/1000000/01/"},
        {"summary by dates", {range(1), kind(1), click({4})}, "7$o" + dates + "10/"},
        {"kinds 0 and 1 keep the marks", {click({1, 3}), kind(1), kind(0)}, "4$o0/1000000/0A/"},
        {"kind 2 in between reloads the record kinds", {click({1, 3}), kind(2), kind(0)}, "4$o0/1000000/00/"},
        {"software registers by numbers: event 0 checked on loading", {kind(2)}, "16$o0/1000000/0/"},
        {"one event kind at a time", {kind(2), click({3, 7})}, "16$o0/1000000/7/"},
        {"no event kind: no filter field", {range(1), kind(2), click({0})}, "15$o" + dates},
        {"date-times: code 17, no filter",
         {click({0}), range(2)},
         "17$o2024-01-02 07:08:09\r2024-05-31 23:59:58\r"},
        {"back from date-times to dates: kind 2 with its marks",
         {kind(2), click({5}), range(2), range(1)},
         "15$o" + dates + "5/"},
        {"numbers as typed",
         {[](TFrameState &S) {
             // Neither edit is checked or given a default: the letter goes out as it is, and the
             // empty end still gets its slash, so the later field keeps its place.
             S["FromNumber"].Text = "x";
             S["ToNumber"].Text = "";
         }},
         "4$ox//00/"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(spec);
        EventReportsFixDates(s);
        for (const TEventReportsSteps &step : c.steps)
            step(s);
        EXPECT_EQ(BuildPackets(spec, s, TBuildContext{}), TPackets{c.packet}) << c.what;
    }
}

// One state goes through the three ranges in turn, so each change has to hide and disable the pair
// before it as well as show its own. The checks after the loop rely on range 2 having come last.
TEST(EventReportsEvents, ControlsFollowTheRange)
{
    const FrameSpec &spec = TEventsReportFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s["Options"].Items, eventreports::EventsReportRecordKinds());
    EXPECT_EQ(s["Options"].Checks, QList<bool>(5, false));
    EXPECT_EQ(s["FromDate"].Date, EncodeDateTime(QDate(2016, 1, 1), QTime()));
    EXPECT_EQ(s["ToDate"].Date, EncodeDateTime(QDate::currentDate(), QTime()));
    const struct {
        int range;
        const char *shown[2];
    } ranges[] = {
        {0, {"FromNumber", "ToNumber"}}, {1, {"FromDate", "ToDate"}}, {2, {"FromDateTime", "ToDateTime"}}};
    for (const auto &r : ranges) {
        Choose(spec, s, "RangeType", r.range);
        for (const char *name :
             {"FromNumber", "ToNumber", "FromDate", "ToDate", "FromDateTime", "ToDateTime"}) {
            const bool shown = QLatin1String(name) == QLatin1String(r.shown[0]) ||
                               QLatin1String(name) == QLatin1String(r.shown[1]);
            EXPECT_EQ(s[QLatin1String(name)].Visible, shown) << r.range << " " << name;
            EXPECT_EQ(s.Enabled(QLatin1String(name)), shown) << r.range << " " << name;
        }
        EXPECT_EQ(s.Enabled("ReportType"), r.range != 2) << r.range;
        EXPECT_EQ(s["Options"].Visible, r.range != 2) << r.range;
    }
    EXPECT_EQ(s.Index("ReportType"), 2) << "date-times force the software registers' report";
    EXPECT_EQ(s["Options"].Items, eventreports::EventsReportEventKinds());
    // The list was reloaded along with the forced kind although it is hidden, and loading marks
    // event 0. indexOf would give -1 if no item were marked.
    EXPECT_EQ(s["Options"].Checks.indexOf(true), 0);
}

// The events list on the widget: a click on an item's box or on its text toggles the mark once, and so
// does Space.
TEST(EventReportsEvents, ClicksToggleOnce)
{
    // The real widget is needed because an item view can toggle a box by itself while the frame
    // also handles the click. Were both to act on one click, the mark would flip twice and look
    // untouched.
    TEventsReportFrame frame;
    frame.resize(700, 500);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *list = qobject_cast<TCheckListBox *>(frame.Control("Options"));
    ASSERT_NE(list, nullptr);
    auto marks = [&] { return frame.State()["Options"].Checks; };
    // The box's place depends on the style in use, so the style is asked for it with an option
    // like the one a view paints with: the row's rectangle, its text and the flag for a check
    // indicator. Without that flag there is no box to place.
    auto boxOf = [&](int Row) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(Row));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list->item(Row)->text();
        return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    };
    auto textOf = [&](int Row) { return list->visualItemRect(list->item(Row)).center(); };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxOf(1));
    EXPECT_EQ(marks(), (QList<bool>{false, true, false, false, false})) << "box";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textOf(3));
    EXPECT_EQ(marks(), (QList<bool>{false, true, false, true, false})) << "text";
    // The ways are swapped: row 1 was marked by its box and is cleared by its text, row 3 the
    // other way round, so both ways are seen to set and to clear.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textOf(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxOf(3));
    EXPECT_EQ(marks(), QList<bool>(5, false)) << "text and box clear again";
    list->setFocus();
    list->setCurrentRow(4);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(marks(), (QList<bool>{false, false, false, false, true})) << "Space";

    // The software registers' events: one at a time, whichever way it is clicked.
    auto *kind = qobject_cast<QComboBox *>(frame.Control("ReportType"));
    kind->setCurrentIndex(2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textOf(6));
    QList<bool> one(15, false);
    one[6] = true;
    EXPECT_EQ(marks(), one);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxOf(9));
    one[6] = false;
    one[9] = true;
    EXPECT_EQ(marks(), one);
}

// The packet opens with the printing mode, and what follows @ depends on the range: ranges 0, 1
// and 2 give PR2, PR0 and PR1 with the kind's number as the next field, while range 3 gives PML
// with a group number.
TEST(EventReportsProtectedMemory, ReprintRangesAndGroups)
{
    const FrameSpec &spec = TPrintoutsFromProtectedMemoryFrameSpec;
    struct Case {
        int kind, range, mode;
        QByteArray packet;
    };
    // The selectors are set to 07:08:09 and 23:59:58, yet both ends go out as midnight: this frame
    // sends the day and replaces the time.
    const QByteArray midnights = "2024-01-02 00:00:00\r2024-05-31 00:00:00\r";
    // In range 3 kinds share groups: kind 0 is group 0, kind 1 is group 2, kind 2 is group 1, and
    // 3, 5, 6, 7 and 8 are group 3. Kind 4 has no such case, since its range list stops at index
    // 1. Range 0 sends 0 and 0 as its numbers, range 2 sends 0 and 10000.
    const std::vector<Case> cases{
        {0, 0, 0, "0@PR2/0/0\r0\r"},
        {0, 1, 0, "0@PR0/0/" + midnights},
        {5, 2, 1, "1@PR1/5/0\r10000\r"},
        {0, 3, 0, "0@PML0/"},
        {1, 3, 0, "0@PML2/"},
        {2, 3, 1, "1@PML1/"},
        {3, 3, 0, "0@PML3/"},
        {5, 3, 0, "0@PML3/"},
        {6, 3, 0, "0@PML3/"},
        {7, 3, 0, "0@PML3/"},
        {8, 3, 0, "0@PML3/"},
        {4, 1, 0, "0@PR0/4/" + midnights},
        {4, 0, 0, "0@PR2/4/0\r0\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(spec);
        EventReportsFixDates(s);
        // The kind comes first because kind 4 replaces the list of ranges and may move its index;
        // a range chosen earlier could be lost.
        Choose(spec, s, "PrintoutType", c.kind);
        Choose(spec, s, "RangeType", c.range);
        Choose(spec, s, "PrintingMode", c.mode);
        EXPECT_EQ(BuildPackets(spec, s, TBuildContext{}), TPackets{c.packet})
            << "kind " << c.kind << " range " << c.range;
    }
}

// Kind 4 offers two ranges instead of four. An index that exists in the short list is kept, and 2
// or 3 falls to 1, the date range; going back to a kind with four ranges restores the list but not
// the earlier index.
TEST(EventReportsProtectedMemory, EventsOfferAllOrDatesOnly)
{
    const FrameSpec &spec = TPrintoutsFromProtectedMemoryFrameSpec;
    struct Case {
        int rangeBefore;
        int rangeAfter;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}}) {
        TFrameState s = InitialState(spec);
        EXPECT_EQ(s.Index("RangeType"), 1);
        Choose(spec, s, "RangeType", c.rangeBefore);
        Choose(spec, s, "PrintoutType", 4);
        EXPECT_EQ(s["RangeType"].Items, (QStringList{"Wszystkie", "Z zakresu dat"}));
        EXPECT_EQ(s.Index("RangeType"), c.rangeAfter) << c.rangeBefore;
        // The visible edits must follow the index even when the list's replacement moved it:
        // coming from range 2, the number edit was shown and has to give way to the date.
        EXPECT_EQ(s["FromDate"].Visible, c.rangeAfter == 1) << c.rangeBefore;
        EXPECT_FALSE(s["FromNumber"].Visible) << c.rangeBefore;
        Choose(spec, s, "PrintoutType", 7);
        EXPECT_EQ(s["RangeType"].Items.size(), 4);
        EXPECT_EQ(s.Index("RangeType"), c.rangeAfter) << "restored with the range kept";
        Choose(spec, s, "RangeType", 2);
        EXPECT_TRUE(s["FromNumber"].Visible);
        EXPECT_FALSE(s["FromDate"].Visible);
        Choose(spec, s, "PrintoutType", 8);
        EXPECT_EQ(s.Index("RangeType"), 2) << "no replacement: nothing changes";
    }
}

TEST(EventReportsProtectedMemory, DocumentDataMasksAndRanges)
{
    const FrameSpec &spec = TPrintProtectedMemoryDocumentFrameSpec;
    const TFrameState initial = InitialState(spec);
    const QDate today = QDate::currentDate();
    // The initial span is the whole current day, from its midnight to the next one; addDays
    // carries over month and year ends.
    EXPECT_EQ(initial["FromDateAndTime"].Date, EncodeDateTime(today, QTime()));
    EXPECT_EQ(initial["ToDateAndTime"].Date, EncodeDateTime(today.addDays(1), QTime()));
    EXPECT_EQ(initial["RangeType"].Items.value(0), QStringLiteral("Według dat "));
    struct Case {
        const char *what;
        int range;
        std::vector<const char *> buttons;
        std::vector<int> clicks;
        QByteArray packet;
    };
    // Here the mask is decimal, unlike the events report's: items 1 and 3 give 2 + 8 = 10, all
    // eleven give 2048 - 1 = 2047, and clearing item 10 takes off 1024 and leaves 1023. The
    // range's index plus one follows @PMR. Dates go day first and without seconds, so 07:08:09
    // becomes 07:08.
    const std::vector<Case> cases{
        {"none checked: mask 0", 0, {}, {}, "@PMR1/0/02-01-2024 07:08\r31-05-2024 23:59\r"},
        {"all eleven: 2047", 1, {"SelectAll"}, {}, "@PMR2/2047/0\r10000\r"},
        {"two kinds", 2, {}, {1, 3}, "@PMR3/10/0\r10000\r"},
        {"all, then none", 2, {"SelectAll", "SelectNone"}, {}, "@PMR3/0/0\r10000\r"},
        {"all, one cleared", 0, {"SelectAll"}, {10}, "@PMR1/1023/02-01-2024 07:08\r31-05-2024 23:59\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(spec);
        EventReportsFixDates(s);
        Choose(spec, s, "RangeType", c.range);
        for (const char *button : c.buttons)
            spec.React(s, QLatin1String(button));
        // The marks are flipped without calling React, unlike in the events list: the packet takes
        // its mask from the marks as they stand when it is built.
        for (int item : c.clicks)
            s["DocumentType"].Checks[item] = !s["DocumentType"].Checks[item];
        const bool numbers = c.range == 1, jpk = c.range == 2;
        EXPECT_EQ(s["FromNumber"].Visible, numbers) << c.what;
        EXPECT_EQ(s["ToJPK"].Visible, jpk) << c.what;
        EXPECT_EQ(s["ToDateAndTime"].Visible, c.range == 0) << c.what;
        EXPECT_EQ(BuildPackets(spec, s, TBuildContext{}), TPackets{c.packet}) << c.what;
    }
}

// A time the local clock skips goes to the device as it was set, in every frame that sends dates.
TEST(EventReportsProtectedMemory, SpringForwardHourSentAsSet)
{
    // On 31 March 2024 clocks in Warsaw jump from 02:00 to 03:00, so 02:30 does not exist there.
    // The zone is set up before the value is encoded; a conversion through local time on the way
    // to the packet could move it by an hour.
    progtest::TWarsawZone zone;
    // Without the gap the test would pass and prove nothing, so it stops here instead.
    ASSERT_TRUE(progtest::TWarsawZone::SkipsTheGap()) << "the zone is not in force";
    const double gap = EncodeDateTime(QDate(2024, 3, 31), QTime(2, 30));
    TFrameState events = InitialState(TEventsReportFrameSpec);
    Choose(TEventsReportFrameSpec, events, "RangeType", 2);
    events["FromDateTime"].Date = gap;
    events["ToDateTime"].Date = gap;
    EXPECT_EQ(BuildPackets(TEventsReportFrameSpec, events, TBuildContext{}),
              TPackets{"17$o2024-03-31 02:30:00\r2024-03-31 02:30:00\r"});
    const FrameSpec &documents = TPrintProtectedMemoryDocumentFrameSpec;
    TFrameState s = InitialState(documents);
    s["FromDateAndTime"].Date = gap;
    s["ToDateAndTime"].Date = gap;
    EXPECT_EQ(BuildPackets(documents, s, TBuildContext{}),
              TPackets{"@PMR1/0/31-03-2024 02:30\r31-03-2024 02:30\r"});
}

TEST(EventReportsFixedPackets, StorageChainTestAndDescriptors)
{
    struct Case {
        const FrameSpec *spec;
        const char *control;
        int index;
        QByteArray packet;
    };
    // Mode 1 alone has a file name field, empty here but still ended by a carriage return. The
    // descriptors frame opens on a protocol other than index 0: untouched it builds #j, and
    // choosing 0 turns that into 1@d.
    const std::vector<Case> cases{
        {&TPrintoutStorageFrameSpec, "Mode", 0, "@SPRN0/"},
        {&TPrintoutStorageFrameSpec, "Mode", 1, "@SPRN1/\r"},
        {&TPrintoutStorageFrameSpec, "Mode", 2, "@SPRN2/"},
        {&TVerifyDailyReportsChainFrameSpec, nullptr, 0, "@RUN252/"},
        {&TTestAllNonFiscalPrintoutsFrameSpec, nullptr, 0, "^d0/0/"},
        {&TDescriptorsReportFrameSpec, nullptr, 0, "#j"},
        {&TDescriptorsReportFrameSpec, "Protocol", 0, "1@d"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(*c.spec);
        if (c.control)
            Choose(*c.spec, s, QLatin1String(c.control), c.index);
        EXPECT_EQ(BuildPackets(*c.spec, s, TBuildContext{}), TPackets{c.packet}) << c.spec->FrameClass;
    }
    // The storage's file name is read-only and nothing fills it; the packet carries what it holds.
    TFrameState s = InitialState(TPrintoutStorageFrameSpec);
    Choose(TPrintoutStorageFrameSpec, s, "Mode", 1);
    s["PrintoutFile"].Text = "a.txt";
    EXPECT_EQ(BuildPackets(TPrintoutStorageFrameSpec, s, TBuildContext{}), TPackets{"@SPRN1/a.txt\r"});
    const std::pair<const FrameSpec *, int> hidden[] = {{&TEventsReportFrameSpec, 0},
                                                        {&TDescriptorsReportFrameSpec, 1},
                                                        {&TPrintoutsFromProtectedMemoryFrameSpec, 1},
                                                        {&TPrintProtectedMemoryDocumentFrameSpec, 0},
                                                        {&TPrintoutStorageFrameSpec, 4},
                                                        {&TVerifyDailyReportsChainFrameSpec, 4},
                                                        {&TTestAllNonFiscalPrintoutsFrameSpec, 0}};
    for (const auto &[spec, flags] : hidden) {
        EXPECT_EQ(spec->Flags, flags) << spec->FrameClass;
        EXPECT_FALSE(spec->ShowsSuccessText) << spec->FrameClass;
    }
}

// Each frame's packet, sent as the technician sends it, reaches the device whole and in the form it takes,
// over TCP and over a pty; nothing is encoded (a Polish letter in a number edit goes as typed).
TEST(EventReportsOnEmulator, EveryPacketAccepted)
{
    console::TScriptedMessageBoxes boxes;
    struct Step {
        const FrameSpec *spec;
        std::function<void(TFrameState &)> set;
        QByteArray sent;
    };
    // The same bytes go into the edit and into the expected packet, so a conversion in between
    // would show as a difference.
    const QByteArray polish = ToBytes(QStringLiteral("ż"));
    const std::vector<Step> steps{
        {&TEventsReportFrameSpec, [](TFrameState &S) { EventReportsClick(S, 0), EventReportsClick(S, 2); },
         "4$o0/1000000/05/"},
        {&TEventsReportFrameSpec, [](TFrameState &S) { Choose(TEventsReportFrameSpec, S, "RangeType", 2); },
         "17$o2024-01-02 07:08:09\r2024-05-31 23:59:58\r"},
        {&TEventsReportFrameSpec,
         [](TFrameState &S) {
             Choose(TEventsReportFrameSpec, S, "RangeType", 1);
             Choose(TEventsReportFrameSpec, S, "ReportType", 2);
         },
         "15$o2024-01-02\r2024-05-31\r0/"},
        {&TDescriptorsReportFrameSpec, {}, "#j"},
        {&TDescriptorsReportFrameSpec,
         [](TFrameState &S) { Choose(TDescriptorsReportFrameSpec, S, "Protocol", 0); }, "1@d"},
        {&TPrintoutsFromProtectedMemoryFrameSpec,
         [](TFrameState &S) { Choose(TPrintoutsFromProtectedMemoryFrameSpec, S, "RangeType", 0); },
         "0@PR2/0/0\r0\r"},
        {&TPrintoutsFromProtectedMemoryFrameSpec, {}, "0@PR0/0/2024-01-02 00:00:00\r2024-05-31 00:00:00\r"},
        {&TPrintoutsFromProtectedMemoryFrameSpec,
         [polish](TFrameState &S) {
             Choose(TPrintoutsFromProtectedMemoryFrameSpec, S, "RangeType", 2);
             S["FromNumber"].Text = polish;
         },
         "0@PR1/0/" + polish + "\r10000\r"},
        {&TPrintoutsFromProtectedMemoryFrameSpec,
         [](TFrameState &S) {
             Choose(TPrintoutsFromProtectedMemoryFrameSpec, S, "PrintoutType", 6);
             Choose(TPrintoutsFromProtectedMemoryFrameSpec, S, "RangeType", 3);
         },
         "0@PML3/"},
        {&TPrintProtectedMemoryDocumentFrameSpec,
         [](TFrameState &S) { TPrintProtectedMemoryDocumentFrameSpec.React(S, "SelectAll"); },
         "@PMR1/2047/02-01-2024 07:08\r31-05-2024 23:59\r"},
        {&TPrintProtectedMemoryDocumentFrameSpec,
         [](TFrameState &S) { Choose(TPrintProtectedMemoryDocumentFrameSpec, S, "RangeType", 2); },
         "@PMR3/0/0\r10000\r"},
        {&TPrintoutStorageFrameSpec, [](TFrameState &S) { Choose(TPrintoutStorageFrameSpec, S, "Mode", 1); },
         "@SPRN1/\r"},
        {&TPrintoutStorageFrameSpec, {}, "@SPRN0/"},
        {&TVerifyDailyReportsChainFrameSpec, {}, "@RUN252/"},
        {&TTestAllNonFiscalPrintoutsFrameSpec, {}, "^d0/0/"},
    };
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "tcp" : "pty");
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        ASSERT_TRUE(on.Connected);
        QByteArrayList recorded;
        for (const Step &step : steps) {
            std::unique_ptr<TBasicFrame> frame(step.spec == &TEventsReportFrameSpec
                                                   ? new TEventsReportFrame
                                                   : CreateSpecFrame(*step.spec, nullptr));
            // The link is lent by bare pointer. The frame lives for one step inside the loop and
            // is destroyed before the object that holds the link.
            frame->SetCommunicationObject(on.Link.get());
            TSpecFrameCore *core = SpecCoreOf(frame.get());
            // This is a copy to edit; nothing reaches the frame until SetState, which therefore
            // has to precede Execute.
            TFrameState s = core->State();
            EventReportsFixDates(s);
            if (step.set)
                step.set(s);
            core->SetState(s);
            // Emptied just before sending, so that the transcript's size counts this step's
            // requests alone.
            emu.clearTranscript();
            frame->Execute();
            // The wait for a request comes first: a device that has received nothing yet may
            // already count as idle.
            ASSERT_TRUE(emu.waitForRequests(1)) << step.sent.toStdString();
            ASSERT_TRUE(emu.waitForIdle());
            const auto transcript = emu.transcript();
            ASSERT_EQ(transcript.size(), 1) << step.sent.toStdString();
            EXPECT_EQ(transcript.front().request.data, step.sent);
            EXPECT_FALSE(transcript.front().failure.has_value()) << step.sent.toStdString();
            recorded.append(step.sent);
        }
        // Unlike the transcript, which is cleared at each step, this value gathers the whole run:
        // the packets in sending order, joined by a bar. The emulator is new for each transport,
        // so the list starts over with it.
        EXPECT_EQ(emu.state().values.value("reportPrintouts"), recorded.join('|'));
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace
