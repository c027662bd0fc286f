// The form-description text of controls: what recorded operations store of a frame's controls.
#include "SeqUtils.FormText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Quotes, #nnn code points (one of 128-255), "+" across lines, an unknown property, a set, a binary value
// and a nested object, around the properties each control reads.
const QByteArray Fixture = "object NameEdit: TEdit\r\n"
                           "  Left = 8\r\n"
                           "  Anchors = [akLeft, akTop]\r\n"
                           "  Text = 'It'#39's Zam'#243'wienie '#185 +\r\n"
                           "    ' '#261'!'\r\n"
                           "  Glyph.Data = {\r\n"
                           "    0A0B0C}\r\n"
                           "  Checked = True\r\n"
                           "  State = cbGrayed\r\n"
                           "  ItemIndex = 2\r\n"
                           "  Items.Strings = (\r\n"
                           "    'zero'\r\n"
                           "    'one'\r\n"
                           "    'two'#160)\r\n"
                           "  Position = 7\r\n"
                           "  object Inner: TLabel\r\n"
                           "    Text = 'not mine'\r\n"
                           "    Position = 99\r\n"
                           "  end\r\n"
                           "end\r\n";

} // namespace

// The same text goes to four kinds of control, and each takes only the properties it knows. The
// TEdit in the header does not stop a check box, a combo box or a slider from reading the rest.
TEST(FormText, FixtureReadsIntoEachKindOfControl)
{
    // The pieces join with nothing between them: 'It', #39, 's Zam', #243, 'wienie ', #185, then
    // after the "+" a space, #261 and '!'. The quote, ó and ą thus come from decimal code points.
    QLineEdit edit;
    TextToComponent(Fixture, &edit);
    EXPECT_EQ(edit.text(), QString::fromUtf8("It's Zamówienie ¹ ą!")) << "#185 is U+00B9, not Windows ą";

    // Checked = True alone would leave the box fully checked, so the partial state shows that
    // State was read as well.
    QCheckBox check;
    TextToComponent(Fixture, &check);
    EXPECT_EQ(check.checkState(), Qt::PartiallyChecked) << "State comes after Checked";

    QComboBox combo;
    // The old item must go: appending would give four items, not three. ItemIndex stands before
    // Items.Strings in the text, so the index has to be applied once the new items are in, as 2 is
    // no valid index in a list of one.
    combo.addItem("old");
    TextToComponent(Fixture, &combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), QString::fromUtf8("two\u00a0"));
    EXPECT_EQ(combo.currentIndex(), 2);

    QSlider bar(Qt::Horizontal);
    // A slider clamps to its range, so a wrongly read 99 would show as 10 and could not be
    // mistaken for 7.
    bar.setRange(0, 10);
    TextToComponent(Fixture, &bar);
    EXPECT_EQ(bar.value(), 7) << "the nested object's Position is not the control's";
}

TEST(FormText, RoundTrip)
{
    QLineEdit edit;
    // The object name is set because it becomes the name in the header line.
    edit.setObjectName("Edit1");
    edit.setText(QString::fromUtf8("a'b\tzażółć\r\n"));
    const QByteArray text = ComponentToText(&edit);
    EXPECT_TRUE(text.startsWith("object Edit1: TEdit\r\n"));
    EXPECT_TRUE(text.endsWith("end\r\n"));
    // A quote is doubled inside the literal, while the tab, the Polish letters and CR LF leave it
    // as decimal code points: ż is U+017C, hence #380.
    EXPECT_TRUE(text.contains("Text = 'a''b'#9'za'#380#243#322#263#13#10")) << text.constData();
    QLineEdit other;
    TextToComponent(text, &other);
    EXPECT_EQ(other.text(), edit.text());

    QComboBox combo;
    combo.addItems({"x", "y", "z"});
    // Index 1 is chosen because a combo box selects item 0 by itself when it is first filled.
    combo.setCurrentIndex(1);
    QComboBox combo2;
    TextToComponent(ComponentToText(&combo), &combo2);
    EXPECT_EQ(combo2.count(), 3);
    EXPECT_EQ(combo2.currentIndex(), 1);

    QPlainTextEdit memo;
    memo.setPlainText("one\ntwo");
    QPlainTextEdit memo2;
    TextToComponent(ComponentToText(&memo), &memo2);
    EXPECT_EQ(memo2.toPlainText(), "one\ntwo");

    QDateTimeEdit picker(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    QDateTimeEdit picker2;
    TextToComponent(ComponentToText(&picker), &picker2);
    EXPECT_EQ(picker2.date(), QDate(2024, 2, 29));
    EXPECT_EQ(picker2.time(), QTime(13, 45, 30));

    QSpinBox spin;
    // Both spin boxes need the range before a value arrives: the default one starts at 0 and would
    // clamp -3.
    spin.setRange(-10, 10);
    spin.setValue(-3);
    QSpinBox spin2;
    spin2.setRange(-10, 10);
    TextToComponent(ComponentToText(&spin), &spin2);
    EXPECT_EQ(spin2.value(), -3);

    QCheckBox check;
    check.setChecked(true);
    QCheckBox check2;
    TextToComponent(ComponentToText(&check), &check2);
    EXPECT_TRUE(check2.isChecked());
}

// For a grid the text is not even parsed, so "garbage" raises nothing and the same pointer comes
// back. A null control gives null.
TEST(FormText, GridsAndAbsentControlsAreLeftAlone)
{
    QTableWidget grid(2, 2);
    grid.setItem(0, 0, new QTableWidgetItem("kept"));
    EXPECT_EQ(TextToComponent("garbage", &grid), &grid);
    EXPECT_EQ(grid.item(0, 0)->text(), "kept");
    EXPECT_EQ(TextToComponent(Fixture, nullptr), nullptr);
}

TEST(FormText, MalformedTextRaisesAndChangesNothing)
{
    // In order: empty text, no object header, an open quote, "+" with nothing after it, no end, no
    // "=", an unclosed list, "#" without digits, and a second object after the first.
    const QByteArray cases[] = {
        "",
        "Text = 'a'",
        "object E: TEdit\r\n  Text = 'unterminated\r\nend\r\n",
        "object E: TEdit\r\n  Text = 'a' +\r\nend\r\n",
        "object E: TEdit\r\n  Text = 'a'\r\n",
        "object E: TEdit\r\n  Text 'a'\r\nend\r\n",
        "object E: TEdit\r\n  Items.Strings = (\r\n    'a'\r\nend\r\n",
        "object E: TEdit\r\n  Text = #\r\nend\r\n",
        "object E: TEdit\r\nend\r\nobject F: TEdit\r\nend\r\n",
    };
    for (const QByteArray &text : cases) {
        QLineEdit edit("before");
        QCheckBox check;
        // The grammar is checked for the whole text whatever the control is: the check box raises
        // too, though most of these faults sit in Text, which it does not use.
        EXPECT_THROW(TextToComponent(text, &edit), EConvertError) << text.constData();
        EXPECT_THROW(TextToComponent(text, &check), EConvertError) << text.constData();
        EXPECT_EQ(edit.text(), "before");
    }
    // A value of the wrong kind for a property the control reads; a control without that property skips it.
    QLineEdit edit("before");
    QCheckBox check;
    EXPECT_THROW(TextToComponent("object E: TEdit\r\n  Text = 5\r\nend\r\n", &edit), EConvertError);
    EXPECT_THROW(TextToComponent("object E: TEdit\r\n  Checked = Maybe\r\nend\r\n", &check), EConvertError);
    EXPECT_NO_THROW(TextToComponent("object E: TEdit\r\n  Checked = Maybe\r\nend\r\n", &edit));
    // A day number no date has.
    QDateTimeEdit picker(QDate(2024, 2, 29));
    for (const char *day : {"1e300", "-4000000", "3000001"})
        EXPECT_THROW(TextToComponent(
                         QByteArray("object P: TDateTimePicker\r\n  Date = ") + day + "\r\nend\r\n", &picker),
                     EConvertError)
            << day;
    // All three failed reads used this one picker, so none of them may have touched its date.
    EXPECT_EQ(picker.date(), QDate(2024, 2, 29));
    EXPECT_EQ(edit.text(), "before");
}
