// Input frames: the prompt inside or above the box, marking by minimum length and by missing selection,
// the change events, and the item painters of the combo box and the list box.
#include "QLM.Controls.Frames.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct EditForm {
    QWidget form;
    TQLMEditBackground *frame = new TQLMEditBackground(&form);
    QLineEdit *edit = new QLineEdit(frame);
    QList<QObject *> senders;

    EditForm()
    {
        form.resize(400, 200);
        frame->setGeometry(20, 50, 200, 30);
        frame->SetTextPrompt("Adres IP");
        frame->SetEditChangeTracking([this](QObject *sender) { senders.append(sender); });
        form.show();
    }
};

QRgb Pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

} // namespace

TEST(QLMEditBackground, PromptInsideIsAPlaceholderPromptAboveStays)
{
    EditForm f;
    f.edit->setPlaceholderText("own prompt");
    f.frame->SetEdit(f.edit);
    EXPECT_TRUE(f.edit->placeholderText().isEmpty());
    EXPECT_EQ(f.edit->accessibleName(), "Adres IP");
    EXPECT_EQ(f.edit->font().family(), QLM_MONO_FONT_FAMILY);
    EXPECT_EQ(f.edit->textMargins().left(), 8);

    TQLMLabel *prompt = f.frame->PromptLabel();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->parentWidget(), f.frame);
    QTest::keyClicks(f.edit, "1");
    EXPECT_FALSE(prompt->isVisible());
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_TRUE(prompt->isVisible());

    // Inside a bright box the prompt has the bright theme's colour at half opacity.
    EXPECT_EQ(prompt->Theme(), QLMBright);
    EXPECT_EQ(prompt->PaintedColor().rgb(), 0xFF0F4681u);
    EXPECT_NEAR(prompt->PaintedColor().alpha(), 128, 1);
    // Inside a dark box it has the dark theme's own colour, readable (at least 4.5:1) on the plain box
    // and on the marked one; the bright colour would give about 1.3:1.
    f.frame->SetTheme(QLMDark);
    EXPECT_EQ(prompt->Theme(), QLMDark);
    EXPECT_EQ(prompt->PaintedColor().alpha(), 255);
    EXPECT_LT(
        QLMContrastRatio(QLMBlend(QLMEditBackgroundColor.Dark, 0xFF0F4681, 0.5), QLMEditBackgroundColor.Dark),
        1.5);
    EXPECT_GE(QLMContrastRatio(prompt->PaintedColor().rgba(), f.frame->Fill().Color), 4.5);
    f.frame->SetEditTextMinLength(3);
    f.frame->SetMarkIfEditIsNotValid(true);
    ASSERT_TRUE(f.frame->IsMarked());
    EXPECT_EQ(f.frame->Fill().Color, QLMMarkedEditBackgroundColor.Dark);
    EXPECT_GE(QLMContrastRatio(prompt->PaintedColor().rgba(), f.frame->Fill().Color), 4.5);
    f.frame->SetMarkIfEditIsNotValid(false);
    EXPECT_GE(QLMContrastRatio(prompt->PaintedColor().rgba(), f.frame->Fill().Color), 4.5);

    f.frame->SetTextPromptAboveEdit(true);
    EXPECT_TRUE(f.frame->TextPromptAboveEdit());
    EXPECT_EQ(prompt->parentWidget(), &f.form) << "above the box it stands beside the frame";
    EXPECT_EQ(prompt->geometry().topLeft(), QPoint(21, 50 - 16));
    EXPECT_EQ(prompt->Theme(), QLMDark);
    EXPECT_EQ(prompt->PaintedColor().rgba(), 0xFFFFFFFFu);
    QTest::keyClicks(f.edit, "10.0.0.1");
    EXPECT_TRUE(prompt->isVisible());
    f.frame->move(40, 100);
    EXPECT_EQ(prompt->geometry().topLeft(), QPoint(41, 100 - 16)) << "it follows the frame";

    // A theme walk over the form leaves the prompt to its frame.
    ChangeTheme(&f.form, QLMBright);
    EXPECT_EQ(prompt->Theme(), QLMBright);
    f.frame->SetTextPromptAboveEdit(false);
    ChangeTheme(&f.form, QLMDark);
    EXPECT_EQ(prompt->Theme(), QLMDark);
    EXPECT_EQ(prompt->PaintedColor().rgba(), QLMDarkPromptColor);
}

TEST(QLMEditBackground, MarkedExactlyWhileTooShort)
{
    struct Case {
        bool mark;
        int minLength;
        const char *text;
        bool marked;
    };
    const Case cases[] = {
        {true, 3, "ab", true},   {true, 3, "abc", false}, {true, 3, "", true},
        {false, 3, "ab", false}, {true, 0, "", false},
    };
    for (TQLMColorTheme theme : {QLMBright, QLMDark}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "mark " << c.mark << " min " << c.minLength << " text '"
                                            << c.text << "' dark " << (theme == QLMDark));
            EditForm f;
            f.frame->SetEdit(f.edit);
            f.frame->SetTheme(theme);
            f.frame->SetMarkIfEditIsNotValid(c.mark);
            f.frame->SetEditTextMinLength(c.minLength);
            QTest::keyClicks(f.edit, c.text);
            EXPECT_EQ(f.frame->IsMarked(), c.marked);
            const TQLMColor fill = c.marked ? QLMMarkedEditBackgroundColor : QLMEditBackgroundColor;
            const TQLMColor stroke = c.marked ? QLMMarkedEditFrameColor : QLMEditFrameColor;
            EXPECT_EQ(f.frame->Fill().Color, fill[theme]);
            EXPECT_EQ(f.frame->Stroke().Color, stroke[theme]);
        }
    }
    // The values themselves: a red frame on misty rose in the bright theme, a dark red box in the dark one.
    EXPECT_EQ(QLMMarkedEditFrameColor[QLMBright], 0xFFE30613u);
    EXPECT_EQ(QLMMarkedEditBackgroundColor[QLMBright], 0xFFFFE4E1u);
    EXPECT_EQ(QLMMarkedEditBackgroundColor[QLMDark], 0xFFB22222u);
}

TEST(QLMEditBackground, ChangeEventsAndTheirSenders)
{
    EditForm f;
    f.frame->SetEdit(f.edit);
    EXPECT_TRUE(f.senders.isEmpty()) << "linking raises no change";
    QTest::keyClicks(f.edit, "x");
    ASSERT_EQ(f.senders.size(), 1);
    EXPECT_EQ(f.senders[0], f.edit);
    f.frame->ValidateEdit();
    ASSERT_EQ(f.senders.size(), 2);
    EXPECT_EQ(f.senders[1], nullptr);

    // Relinking another edit leaves the first one's changes alone.
    QLineEdit other(f.frame);
    f.frame->SetEdit(&other);
    f.senders.clear();
    QTest::keyClicks(f.edit, "y");
    EXPECT_TRUE(f.senders.isEmpty());
    f.frame->SetEdit(nullptr);
    f.frame->ValidateEdit();
    EXPECT_TRUE(f.senders.isEmpty()) << "nothing is evaluated without an edit";
}

TEST(QLMMemoBackground, PromptAtTheTopAndMarking)
{
    QWidget form;
    auto *frame = new TQLMMemoBackground(&form);
    auto *memo = new QPlainTextEdit(frame);
    form.show();
    EXPECT_EQ(frame->height(), 90);
    frame->SetTextPrompt("Uwagi");
    frame->SetMarkIfMemoIsNotValid(true);
    frame->SetMemoTextMinLength(2);
    frame->SetMemo(memo);
    EXPECT_TRUE(frame->IsMarked());
    EXPECT_EQ(frame->PromptLabel()->y(), 6);
    EXPECT_TRUE(frame->PromptLabel()->alignment() & Qt::AlignTop);
    EXPECT_EQ(memo->viewport()->geometry().topLeft(), QPoint(8, 2));
    memo->setPlainText("ok");
    EXPECT_FALSE(frame->IsMarked());
    EXPECT_FALSE(frame->PromptLabel()->isVisible());
}

TEST(QLMComboBoxBackground, MarkedWhileNothingSelected)
{
    QWidget form;
    auto *frame = new TQLMComboBoxBackground(&form);
    auto *combo = new QComboBox(frame);
    combo->addItems({"9600", "19200", "115200"});
    combo->setCurrentIndex(-1);
    QList<QObject *> senders;
    frame->SetComboBoxChange([&](QObject *sender) { senders.append(sender); });
    frame->SetMarkIfNoneSelected(true);
    form.show();
    frame->SetComboBox(combo);
    EXPECT_TRUE(frame->IsMarked()) << "marked right after linking";
    EXPECT_TRUE(senders.isEmpty());
    combo->setCurrentIndex(1);
    EXPECT_FALSE(frame->IsMarked());
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0], combo);
    EXPECT_EQ(combo->geometry(), frame->rect());
}

namespace {

// Paints one item of a model with a frame's painter as a view at the given place would show it.
QImage PaintComboItem(TQLMComboBoxBackground *frame, QListView *view, const QModelIndex &index, bool selected)
{
    QImage image(130, 30, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = QRect(0, 0, 130, 30);
    option.widget = view;
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    QPainter painter(&image);
    frame->ItemPainter()->paint(&painter, option, index);
    return image;
}

} // namespace

TEST(QLMComboBoxBackground, ItemPainterFillsChecksAndLeavesNewItemsAlone)
{
    QWidget form;
    form.resize(400, 300);
    auto *frame = new TQLMComboBoxBackground(&form);
    frame->setGeometry(0, 0, 130, 30);
    auto *combo = new QComboBox(frame);
    combo->addItem("A");
    combo->setItemData(0, Qt::Checked, Qt::CheckStateRole);
    frame->SetComboBox(combo);
    frame->SetShowCheckMarks(true);
    combo->addItem("B"); // after the adjustment
    combo->setItemData(1, Qt::Checked, Qt::CheckStateRole);
    auto *dropDown = new QListView(&form);
    dropDown->setGeometry(0, 100, 130, 100);
    auto *overFrame = new QListView(&form);
    overFrame->setGeometry(0, 0, 130, 30);
    form.show();

    const QModelIndex adjusted = combo->model()->index(0, 0);
    const QModelIndex added = combo->model()->index(1, 0);
    const QPoint inTheMark(113, 20);
    const QPoint plainFill(70, 4);

    // Bright theme: white item, black text and mark.
    QImage item = PaintComboItem(frame, dropDown, adjusted, false);
    EXPECT_EQ(Pixel(item, plainFill.x(), plainFill.y()), 0xFFFFFFFFu);
    EXPECT_LT(qGray(item.pixel(inTheMark)), 64) << "check mark in the dropped-down list";
    item = PaintComboItem(frame, overFrame, adjusted, false);
    EXPECT_EQ(Pixel(item, inTheMark.x(), inTheMark.y()), 0xFFFFFFFFu) << "no mark inside the frame's box";
    frame->SetShowCheckMarks(false);
    item = PaintComboItem(frame, dropDown, adjusted, false);
    EXPECT_EQ(Pixel(item, inTheMark.x(), inTheMark.y()), 0xFFFFFFFFu) << "no mark while switched off";

    // The selected (current) row of the drop-down shows the list's grey-blue band at a third over the
    // white fill; the box's fill at half opacity would not show on the fill.
    item = PaintComboItem(frame, dropDown, adjusted, true);
    EXPECT_NEAR(qRed(item.pixel(plainFill)), 211, 3);
    EXPECT_NEAR(qGreen(item.pixel(plainFill)), 220, 3);
    EXPECT_NEAR(qBlue(item.pixel(plainFill)), 230, 3);

    // Dark theme: the frame's dark fill; an item added after the adjustment is not painted by the frame.
    frame->SetTheme(QLMDark);
    item = PaintComboItem(frame, dropDown, adjusted, false);
    EXPECT_EQ(Pixel(item, plainFill.x(), plainFill.y()), 0xFF232323u);
    item = PaintComboItem(frame, dropDown, added, false);
    EXPECT_NE(Pixel(item, plainFill.x(), plainFill.y()), 0xFF232323u);
    frame->AdjustComboBoxItems();
    item = PaintComboItem(frame, dropDown, added, false);
    EXPECT_EQ(Pixel(item, plainFill.x(), plainFill.y()), 0xFF232323u);
}

TEST(QLMListBoxBackground, SelectedCheckedItemShowsBandRightOfTheBox)
{
    QWidget form;
    auto *frame = new TQLMListBoxBackground(&form);
    auto *list = new TListBox(frame);
    list->addItems({"Paragon", "Faktura"});
    list->item(0)->setCheckState(Qt::Checked);
    list->SetShowCheckboxes(true);
    list->SetItemHeight(31);
    frame->SetMarkIfNoneSelected(true);
    form.show();
    frame->SetListBox(list);
    EXPECT_TRUE(frame->IsMarked());
    list->setCurrentRow(0);
    EXPECT_FALSE(frame->IsMarked());
    // The rows stay inside the frame's outline and its rounded edge.
    EXPECT_EQ(list->geometry(), QRect(2, 4, 196, 192));

    const QRect r = list->visualItemRect(list->item(0));
    ASSERT_EQ(r.height(), 31);
    const QImage image = list->viewport()->grab().toImage();
    const int top = r.top();
    // Between the check box and the band: plain white item fill.
    EXPECT_EQ(Pixel(image, 23, top + 15), 0xFFFFFFFFu);
    // The band: grey blue at a third over white.
    const QRgb band = image.pixel(r.right() - 5, top + 3);
    EXPECT_NEAR(qRed(band), 211, 3);
    EXPECT_NEAR(qGreen(band), 220, 3);
    EXPECT_NEAR(qBlue(band), 230, 3);
    // The band leaves one pixel at the top.
    EXPECT_EQ(Pixel(image, r.right() - 5, top), 0xFFFFFFFFu);
    // The checked point in the box.
    EXPECT_EQ(Pixel(image, 10, top + 15), 0xFF000000u);

    // Clicking the box of the second item checks it.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(8, second.center().y()));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
}
