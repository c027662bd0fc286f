// The header line viewer: the drawing's geometry by width, font and attributes, the glyph sheets, the text
// fitted to the positions, and the field editors of a line in edit mode (add, remove with renumbering after
// the timer's tick, a kind that cuts the text).
#include "FramePrintoutHeaderLineViewer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Each row derives from three relations: the positions are the characters per line divided by the
// width factor, the image width is the positions times the glyph width times any scaling, and the
// height is 28 times the height factor.
TEST(PrintoutHeaderLineGeometry, SizesPositionsAndFittedText)
{
    struct Case {
        int Chars;
        bool Large;
        int Attributes;
        int Width, Height, Positions;
        const char *Sheet;
    };
    // Plain 64 characters give 64 * 9 = 576 pixels. Bold switches to the 18-pixel sheet and halves
    // the positions: 32 * 18 = 576. With double width added, 16 positions of 18 pixels are drawn
    // twice as wide, again 576. The large font has its own pair of sheets: 44 * 13 = 22 * 26 =
    // 572.
    const Case cases[] = {
        {64, false, 0, 576, 28, 64, "09x28"},
        {64, false, haBold, 576, 28, 32, "18x28"},
        {64, false, haBold | haDoubleWidth, 576, 28, 16, "18x28"},
        {64, false, haDoubleHeight, 576, 56, 64, "09x28"},
        {64, false, haQuadrupleHeight | haQuadrupleWidth, 576, 112, 16, "09x28"},
        {44, true, 0, 572, 28, 44, "13x28"},
        {44, true, haBold, 572, 28, 22, "26x28"},
        {42, false, 0, 378, 28, 42, "09x28"},
    };
    for (const Case &c : cases) {
        TPrintoutHeaderLine line;
        line.SetCharsPerLine(c.Chars);
        line.SetLargeFont(c.Large);
        line.SetAttributes(c.Attributes);
        const THeaderLineGeometry g = LineGeometry(line);
        EXPECT_EQ(g.ImageWidth, c.Width) << c.Chars << "/" << c.Attributes;
        EXPECT_EQ(g.ImageHeight, c.Height) << c.Chars << "/" << c.Attributes;
        EXPECT_EQ(g.Positions, c.Positions) << c.Chars << "/" << c.Attributes;
        EXPECT_EQ(g.Sheet, c.Sheet) << c.Chars << "/" << c.Attributes;
        // The text is padded to exactly one character per position, even when the line has no
        // fields.
        EXPECT_EQ(g.Text, QByteArray(c.Positions, ' ')) << "an empty line is all blanks";
    }

    // Five positions leave three blanks around "ab". Centring puts the odd one on the right: one
    // before, two after.
    TPrintoutHeaderLine line;
    line.SetCharsPerLine(5);
    line.AddField(8, "ab");
    const QByteArray fitted[] = {"ab   ", " ab  ", "   ab"};
    for (int alignment = 0; alignment < 3; ++alignment) {
        line.SetAlignment(alignment);
        EXPECT_EQ(LineGeometry(line).Text, fitted[alignment]) << alignment;
    }
    // The alignment is still 2 (right) from the loop. The joined text "ab cdefg" has eight
    // characters, and even right-aligned it loses its tail, not its head.
    line.AddField(8, "cdefg");
    EXPECT_EQ(LineGeometry(line).Text, "ab cd") << "cut to the positions";
}

TEST(PrintoutHeaderLineGeometry, SheetsAndInverseDrawing)
{
    // A sheet is a grid of 16 by 16 cells with one-pixel rules between and around them, hence 17
    // extra pixels: 16 * 9 + 17 = 161 wide for "09x28", and 16 * 28 + 17 = 465 high for all four.
    for (const char *name : {"09x28", "13x28", "18x28", "26x28"}) {
        const QImage &sheet = HeaderGlyphSheet(QString::fromLatin1(name));
        const int cell = QByteArray(name).left(2).toInt();
        EXPECT_EQ(sheet.width(), 16 * cell + 17) << name;
        EXPECT_EQ(sheet.height(), 465) << name;
        // Compares addresses, so the function has to return a reference to one kept image; equal
        // pixels in a second image would not do.
        EXPECT_EQ(&sheet, &HeaderGlyphSheet(QString::fromLatin1(name))) << "painted once";
    }
    // The low half of the code picks the column and the high half the row: 0x41 is column 1, row
    // 4, so the cell starts at (11, 117), just past its rules.
    EXPECT_EQ(HeaderGlyphCell(9, 0x41), QPoint(10 * 1 + 1, 29 * 4 + 1));

    TPrintoutHeaderLine line;
    line.AddField(8, "H");
    const QImage plain = DrawHeaderLine(LineGeometry(line), false);
    const QImage inverse = DrawHeaderLine(LineGeometry(line), true);
    ASSERT_EQ(plain.size(), QSize(576, 28));
    // Counts the pixels darker than mid-grey in the columns From up to, but not including, To.
    // With one threshold for both images, a pixel and its inverse fall on opposite sides, which
    // the last check relies on.
    auto dark = [](const QImage &Image, int From, int To) {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = From; x < To; ++x)
                n += qGray(Image.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(dark(plain, 0, 9), 10) << "the glyph has ink";
    EXPECT_EQ(dark(plain, 9, 576), 0) << "blanks have none";
    EXPECT_EQ(dark(inverse, 9, 18), 9 * 28) << "an inverse blank is black";
    EXPECT_EQ(dark(inverse, 0, 9) + dark(plain, 0, 9), 9 * 28) << "the glyph inverted";
}

// One line and one viewer go through the whole life of edit mode, so each step depends on the
// state left by the one before. The viewer is declared after the line and is therefore destroyed
// first, while the line it points to still exists.
TEST(PrintoutHeaderLineViewer, EditorsFollowTheLine)
{
    TPrintoutHeaderLine line;
    TPrintoutHeaderLineViewerFrame viewer;
    viewer.LineIndexLabel->setText("nr 4");
    line.SetViewer(&viewer);
    EXPECT_EQ(viewer.Line, &line);
    EXPECT_FALSE(viewer.InsertField->isEnabled());

    int edits = 0;
    viewer.OnEditLine = [&](TPrintoutHeaderLineViewerFrame *Sender) {
        EXPECT_EQ(Sender, &viewer);
        ++edits;
    };
    viewer.EditLine->click();
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(line.EditMode());
    EXPECT_TRUE(viewer.EditLine->isChecked());
    // A click on a disabled button does nothing, so the button is checked before each click;
    // otherwise a button disabled too early would show up only in the final count.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(viewer.InsertField->isEnabled()) << i;
        viewer.InsertField->click();
    }
    EXPECT_EQ(line.FieldCount(), 7);
    EXPECT_FALSE(viewer.InsertField->isEnabled()) << "seven fields at most";
    ASSERT_EQ(viewer.FieldEditors.size(), 7u);
    // A new field gets kind 8. The combo box counts from 0 and kinds from 1, so kind 8 is index 7.
    EXPECT_EQ(line.Fields(0)->Kind(), 8);
    EXPECT_EQ(viewer.FieldEditors[0]->FieldKind->currentIndex(), 7);
    EXPECT_EQ(viewer.FieldEditors[6]->LineIndexLabel->text(), "nr 4");
    // These fields are taken from the line directly, not through an editor's button, so the
    // editors are rebuilt by hand to match.
    while (line.FieldCount() > 3)
        line.RemoveField(line.Fields(line.FieldCount() - 1));
    viewer.RebuildEditors();
    ASSERT_EQ(viewer.FieldEditors.size(), 3u);

    // Typing and picking a kind go into the line; a shorter kind cuts the text in editor and line.
    for (int i = 0; i < 3; ++i)
        viewer.FieldEditors[i]->FieldText->setText(QString("pole%1").arg(i + 1) + (i == 0 ? "-abcde" : ""));
    EXPECT_EQ(line.GetText(), "pole1-abcde pole2 pole3");
    EXPECT_TRUE(viewer.Picture().size() == QSize(576, 28));
    // Index 1 is kind 2, which holds six characters: "pole1-abcde" becomes "pole1-".
    viewer.FieldEditors[0]->FieldKind->setCurrentIndex(1); // "Kod pocztowy"
    EXPECT_EQ(line.Fields(0)->Kind(), 2);
    EXPECT_EQ(viewer.FieldEditors[0]->FieldText->text(), "pole1-");
    EXPECT_EQ(line.Fields(0)->Text(), "pole1-");

    // The middle editor removes its field; the editors are renumbered on the timer's tick.
    TPrintoutHeaderLineFieldEditorFrame *middle = viewer.FieldEditors[1];
    // The line loses the field at once, while the list of editors is brought up to date only on
    // the tick awaited below.
    middle->RemoveField->click();
    EXPECT_EQ(line.GetText(), "pole1- pole3");
    // Attaching the spy after the click is early enough, because the timer can fire only once
    // wait() runs the event loop.
    QSignalSpy tick(viewer.StartUpdateTimer, &QTimer::timeout);
    ASSERT_TRUE(tick.wait(5000));
    ASSERT_EQ(viewer.FieldEditors.size(), 2u);
    EXPECT_EQ(viewer.FieldEditors[0]->FieldIndexLabel->text(), "nr 1");
    EXPECT_EQ(viewer.FieldEditors[1]->FieldIndexLabel->text(), "nr 2");
    EXPECT_EQ(viewer.FieldEditors[1]->FieldText->text(), "pole3");
    // Labels count from 1 and object names from 0, so the editor showing "nr 2" is "FieldEditor1".
    EXPECT_EQ(viewer.FieldEditors[1]->objectName(), "FieldEditor1");

    viewer.EditLine->click();
    EXPECT_FALSE(line.EditMode());
    EXPECT_TRUE(viewer.FieldEditors.empty());
    EXPECT_FALSE(viewer.InsertField->isEnabled());
    // The attached viewer follows a change of the line without being told: 2 * 28 = 56 for both
    // image and panel.
    line.SetAttributes(haDoubleHeight);
    EXPECT_EQ(viewer.LineImage->height(), 56);
    EXPECT_EQ(viewer.LinePanel->height(), 56);
}

TEST(PrintoutHeaderLineViewer, FieldEditorOnItsOwn)
{
    TPrintoutHeaderLineFieldEditorFrame editor;
    // With nothing picked the kind is 0, a value that none of the eight entries stands for.
    EXPECT_EQ(editor.GetKind(), 0);
    EXPECT_EQ(editor.FieldKind->count(), 8);
    EXPECT_EQ(editor.FieldKind->itemText(1), "Kod pocztowy");
    EXPECT_FALSE(editor.isVisibleTo(nullptr));
    editor.FieldText->setText(QString(300, 'x'));
    EXPECT_EQ(editor.FieldText->text().size(), 300) << "no kind, no limit";
    QObject *removed = nullptr;
    editor.SetOnRemove([&](QObject *Sender) { removed = Sender; });
    editor.RemoveField->click();
    EXPECT_EQ(removed, &editor);
    // Picking the first entry applies its limit to text already typed: 300 characters are cut to
    // 256.
    editor.FieldKind->setCurrentIndex(0);
    EXPECT_EQ(editor.FieldText->text().size(), 256);
}

} // namespace
