// The date and time selector and its picker: reading the boxes, writing values, the box layout, the picker's
// pages and how it ends.
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "FormDateTime.h"
#include "SeqUtils.FormText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the date selector and its modal picker through their boxes, buttons and keys, and checks
// the value, layout and page that result. Values are day counts in a double, with the time of day
// as the fraction, and Day builds the expected ones. A selector whose parts form no date reports
// -1. For modal tests OnPicker must be called before the picker opens, because its step runs
// inside the picker's own event loop.
double Day(int Year, int Month, int D, QTime Time = QTime(0, 0))
{
    return EncodeDateTime(QDate(Year, Month, D), Time);
}

// Runs Step on the picker as soon as it is shown modally.
void OnPicker(const std::function<void(TDateTimeForm &)> &Step)
{
    // The zero timer is only queued here and fires once the picker's event loop runs. Step has to
    // bring the picker to its end itself, as nothing here closes it.
    QTimer::singleShot(0, [Step] {
        auto *picker = qobject_cast<TDateTimeForm *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        Step(*picker);
    });
}

TEST(DateTimeSelector, ValuesInTheBoxes)
{
    // Day 0 of the scale is 30 December 1899. The day before it encodes to -1, the same number the
    // selector gives for an invalid date.
    EXPECT_EQ(EncodeDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0);
    EXPECT_EQ(EncodeDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1);

    TDateTimeSelector selector;
    EXPECT_EQ(selector.size(), QSize(113, 24));
    EXPECT_EQ(selector.DateTime(), Day(2016, 1, 1));
    // Parts are stored one by one and not corrected: 31 fits January, and the later change to
    // month 2 leaves 31 February, which reads as -1.
    selector.SetPart(dpDay, 31);
    selector.SetPart(dpMonth, 2);
    EXPECT_EQ(selector.DateTime(), -1) << "31 February";
    selector.SetPart(dpYear, 0);
    EXPECT_EQ(selector.Box(dpYear)->text(), "");

    selector.SetDataType(dtDateTime);
    int changes = 0;
    // Attached after the type change, so the count covers only SetDateTime: one call for each of
    // the six parts from year to second.
    selector.OnChange = [&] { ++changes; };
    selector.SetDateTime(Day(2031, 3, 7, QTime(14, 5, 9)));
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(selector.Box(dpSecond)->text(), "09");
    // 14:05:09 is 50709 of 86400 seconds, about 0.5869 of a day, so the comparison allows for
    // rounding.
    EXPECT_DOUBLE_EQ(selector.DateTime(), Day(2031, 3, 7, QTime(14, 5, 9)));
    changes = 0;
    selector.Clear();
    EXPECT_EQ(changes, 6);
    // The loop relies on the date parts being consecutive values from dpYear to dpSecond.
    for (int p = dpYear; p <= dpSecond; ++p)
        EXPECT_EQ(selector.Box(TDatePart(p))->text(), "");

    TDateTimeSelector time;
    time.SetDataType(dtTime);
    // The date given is dropped by a time-only selector, leaving 0. Midnight must still show as 00
    // in the boxes, as an empty box means no value.
    time.SetDateTime(Day(2020, 5, 5));
    EXPECT_EQ(time.Box(dpYear), nullptr);
    for (TDatePart p : {dpHour, dpMinute, dpSecond})
        EXPECT_EQ(time.Box(p)->text(), "00") << "midnight";
    EXPECT_EQ(time.DateTime(), 0) << "the time of day only";
}

TEST(DateTimeSelector, TypeChangeAndLayout)
{
    TDateTimeSelector selector;
    selector.SetDataType(dtDateTime);
    EXPECT_EQ(selector.width(), 214) << "a default width follows the type";
    EXPECT_EQ(selector.DateTime(), Day(2016, 1, 1)) << "the value is kept";
    TDateTimeSelector other;
    // 150 is not the default width, so the type change must leave it alone, while the untouched
    // selector above grows from 113 to 214.
    other.resize(150, 24);
    other.SetDataType(dtDateTime);
    EXPECT_EQ(other.width(), 150);

    selector.resize(107, 24); // k = 0.5
    selector.show();          // a hidden widget gets its resize event when shown
    struct Box {
        TDatePart part;
        int left, width;
    };
    // 107 is half of the full width of 214. Neighbouring boxes share one pixel: the year ends at 0
    // + 24 = 24 and the month starts at 23. Between day and hour there is a gap instead, from 38 +
    // 16 = 54 to 58.
    for (const Box &b : {Box{dpYear, 0, 24}, Box{dpMonth, 23, 16}, Box{dpDay, 38, 16}, Box{dpHour, 58, 16},
                         Box{dpMinute, 73, 16}, Box{dpSecond, 88, 16}}) {
        EXPECT_EQ(selector.Box(b.part)->x(), b.left) << b.part;
        EXPECT_EQ(selector.Box(b.part)->width(), b.width) << b.part;
    }
}

TEST(DateTimeSelector, DaysPageOfFebruary2024)
{
    TDateTimeForm picker;
    picker.SetType(dtDate);
    picker.SetValue(Day(2024, 2, 10));
    picker.PartButton(dpMonth, 2)->click(); // opens the Days page for 2024-02
    EXPECT_EQ(picker.Calendar->currentWidget(), picker.Days);
    int row = 0, column = 0;
    // DayCell returns whether the month has that day and hands back its cell. 1 February 2024 is a
    // Thursday, so column 3 means that columns count from 0 at Monday.
    ASSERT_TRUE(picker.DayCell(1, row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 3) << "Thursday";
    EXPECT_TRUE(picker.DayCell(29, row, column));
    EXPECT_FALSE(picker.DayCell(30, row, column));
    // Three blank cells before Thursday and 29 days make 32 cells, more than four weeks of 28,
    // hence five rows.
    EXPECT_EQ(picker.DayRows(), 5);
    EXPECT_EQ(picker.HeaderText(), "10-02-2024");
    EXPECT_TRUE(picker.PartButton(dpDay, 10)->isChecked());
}

TEST(DateTimeSelector, PickerChoosesStepByStep)
{
    TDateTimeSelector selector;
    int changes = 0;
    selector.OnChange = [&] { ++changes; };
    OnPicker([](TDateTimeForm &picker) {
        EXPECT_EQ(picker.SetNow->text(), "Dzisiaj");
        EXPECT_FALSE(picker.Clear->isVisibleTo(&picker)) << "the selector cannot be empty";
        picker.PartButton(dpYear, 2031)->click();
        EXPECT_EQ(picker.Calendar->currentWidget(), picker.Months);
        picker.PartButton(dpMonth, 3)->click();
        picker.PartButton(dpDay, 7)->click(); // a valid date ends a date picker
    });
    // The step queued above runs during this call, so the value and the change count are final
    // when it returns.
    selector.ShowPicker();
    EXPECT_EQ(selector.DateTime(), Day(2031, 3, 7));
    EXPECT_GE(changes, 3) << "the boxes followed every choice";
}

TEST(DateTimeSelector, EscapeOnAnIncompleteValueEmptiesTheSelector)
{
    TDateTimeSelector selector;
    selector.SetDateTime(Day(2023, 1, 31));
    OnPicker([](TDateTimeForm &picker) {
        // The year alone gives 31 January 2024, still a date. The month then makes it invalid, and
        // that blocks the page change tried next.
        picker.PartButton(dpYear, 2024)->click();
        picker.PartButton(dpMonth, 2)->click(); // 31 February
        picker.Calendar->setCurrentWidget(picker.Years);
        EXPECT_EQ(picker.Calendar->currentWidget(), picker.Days)
            << "no tab change while the value is invalid";
        QTest::keyClick(&picker, Qt::Key_Escape);
    });
    selector.ShowPicker();
    // Escape does not bring back 31 January 2023: the selector takes over the incomplete state.
    EXPECT_EQ(selector.DateTime(), -1);
}

// The keyboard: Tab reaches the selector, digits fill the part with the focus and move on when it is whole,
// the arrows choose and step parts, Backspace empties one, Alt+Down and F4 open the picker.
TEST(DateTimeSelector, EditedFromTheKeyboard)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *selector = new TDateTimeSelector(&window);
    selector->move(0, 40);
    selector->SetDateTime(Day(2016, 1, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus needs an active window, without which the Tab check below could fail.
    QApplication::setActiveWindow(&window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(selector->hasFocus()) << "reachable by Tab";
    EXPECT_EQ(selector->CurrentPart(), dpYear);
    EXPECT_EQ(selector->Box(dpYear)->palette().color(QPalette::Window),
              QPalette().color(QPalette::Highlight));

    // Four digits complete the year and two each the month and the day, so the focus moves on
    // without a separator.
    QTest::keyClicks(selector, "20310307");
    EXPECT_EQ(selector->DateTime(), Day(2031, 3, 7));
    QTest::keyClick(selector, Qt::Key_Home);
    QTest::keyClicks(selector, "2024");
    EXPECT_EQ(selector->CurrentPart(), dpMonth);
    QTest::keyClick(selector, Qt::Key_4); // no month 4x: April at once
    EXPECT_EQ(selector->CurrentPart(), dpDay);
    QTest::keyClick(selector, Qt::Key_Up);
    EXPECT_EQ(selector->DateTime(), Day(2024, 4, 8));
    // Left goes from day to month, and two steps down take April to February with the day still 8.
    QTest::keyClick(selector, Qt::Key_Left);
    QTest::keyClick(selector, Qt::Key_Down);
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(selector->DateTime(), Day(2024, 2, 8));
    QTest::keyClick(selector, Qt::Key_Backspace);
    EXPECT_EQ(selector->DateTime(), -1) << "an emptied part leaves no date";
    EXPECT_EQ(selector->accessibleDescription(), "2024 -- 08") << "the value for a screen reader";
    // Down on the emptied month starts from the upper end and gives 12.
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(selector->DateTime(), Day(2024, 12, 8)) << "a step from empty starts at an end";

    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        // Reset for each key, because by the second round the value is already 9 December and
        // could not show that F4 opened the picker.
        bool opened = false;
        OnPicker([&opened](TDateTimeForm &picker) {
            opened = true;
            picker.PartButton(dpYear, 2024)->click();
            picker.PartButton(dpMonth, 12)->click();
            picker.PartButton(dpDay, 9)->click();
        });
        QTest::keyClick(selector, key, modifiers);
        EXPECT_TRUE(opened) << key;
        EXPECT_EQ(selector->DateTime(), Day(2024, 12, 9)) << key;
    }

    auto *time = new TDateTimeSelector(&window);
    time->SetDataType(dtTime);
    // A child created after its parent was shown stays hidden until it is shown itself, and a
    // hidden widget cannot take the focus.
    time->show();
    time->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(time->CurrentPart(), dpHour);
    QTest::keyClicks(time, "9");
    EXPECT_EQ(time->Box(dpHour)->text(), "09") << "no hour 9x: it moves on";
    EXPECT_EQ(time->CurrentPart(), dpMinute);
}

TEST(DateTimeSelector, PickerButtonsAndHeader)
{
    TDateTimeForm picker;
    picker.SetType(dtDateTime);
    EXPECT_EQ(picker.SetNow->text(), "Teraz");
    picker.SetMax->click();
    EXPECT_EQ(picker.HeaderText(), "31-12-2050 23:59:59");
    EXPECT_TRUE(picker.OK->isEnabled());
    // Clearing puts letters in place of the digits, disables OK and returns to the Years page, so
    // choosing starts over.
    picker.Clear->click();
    EXPECT_EQ(picker.HeaderText(), "DD-MM-RRRR GG:MM:SS");
    EXPECT_FALSE(picker.OK->isEnabled());
    EXPECT_EQ(picker.Calendar->currentWidget(), picker.Years);
    picker.SetMin->click();
    EXPECT_EQ(picker.Value(), EncodeDateTime(QDate(1995, 1, 1), QTime(0, 0)));
    EXPECT_EQ(picker.size(), QSize(413, 360));
    EXPECT_EQ(picker.Calendar->tabText(picker.Calendar->indexOf(picker.Months)), " Miesiąc");
}

TEST(DateTimeSelector, PicturesOfTheSelectorAndThePicker)
{
    const QString dir = testsupport::outputDir("console-ui");
    TDateTimeSelector selector;
    selector.SetDataType(dtDateTime);
    selector.SetDateTime(Day(2031, 3, 7, QTime(14, 5, 9)));
    selector.show();
    EXPECT_TRUE(selector.grab().save(dir + "/date-time-selector.png"));

    TDateTimeForm picker;
    picker.SetType(dtDateTime);
    picker.SetValue(Day(2024, 2, 10, QTime(8, 30)));
    picker.show();
    EXPECT_TRUE(picker.grab().save(dir + "/date-time-picker-years.png"));
    // The picker opens on the Years page, and the day page is reached by choosing a year and then
    // a month.
    picker.PartButton(dpYear, 2024)->click();
    picker.PartButton(dpMonth, 2)->click();
    ASSERT_EQ(picker.Calendar->currentWidget(), picker.Days);
    EXPECT_TRUE(picker.grab().save(dir + "/date-time-picker-days.png"));
}

TEST(DateTimeSelector, RecordedFormTextOfTheConsoleControls)
{
    TDateTimeSelector selector, again;
    selector.setObjectName("DateAndTime");
    selector.SetDataType(dtDateTime);
    again.SetDataType(dtDateTime);
    selector.SetDateTime(Day(2031, 3, 7, QTime(14, 5, 9)));
    // The text is written from one selector and read into another of the same type, so the round
    // trip is checked by value and not by the digits in the text.
    const QByteArray text = ComponentToText(&selector);
    EXPECT_TRUE(text.startsWith("object DateAndTime: TDateTimeSelector\r\n  DateTime = "))
        << text.toStdString();
    TextToComponent(text, &again);
    EXPECT_DOUBLE_EQ(again.DateTime(), selector.DateTime());

    TRadioGroup group("Tryb", {"a", "b", "c"}), copy("Tryb", {"a", "b", "c"});
    group.SetItemIndex(2);
    // Neither a valid index nor the -1 for no choice, so a missing notification cannot pass for a
    // real one.
    int changed = -5;
    QObject::connect(&copy, &TRadioGroup::Changed, [&](int Index) { changed = Index; });
    TextToComponent(ComponentToText(&group), &copy);
    EXPECT_EQ(copy.ItemIndex(), 2);
    EXPECT_EQ(changed, 2) << "a value set by code notifies, as a click does";
    copy.SetItemIndex(-1);
    EXPECT_EQ(copy.ItemIndex(), -1);
    EXPECT_EQ(changed, -1);
}

} // namespace
