// Colour model: the colour-type table as the panels, labels and buttons take it, icon recolouring for a
// theme, the recolouring walks and the selectable tiles.
#include "QLM.Consts.h"
#include "QLM.Controls.h"
#include "SVGImages.SVGTexts.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Pair = std::optional<TQLMColor>;
// Marks a column for which the colour type has no entry.
constexpr Pair None = std::nullopt;

// The expected table entry of one colour type: one dark and bright pair for every use a control
// can make of the type.
struct TypeRow {
    TQLMColorType Type;
    Pair Fill, Stroke, MarkedFill, MarkedStroke, LabelText, ButtonColor;
};

// Keeps the rows below short. The dark value comes first, so P(0xFF0F4681, 0xFFE8E8E8) is blue in
// the dark theme and light grey in the bright one.
constexpr TQLMColor P(TAlphaColor dark, TAlphaColor bright)
{
    return {dark, bright};
}

// Written out from the colour values, not from the named constants, so a wrong constant shows up too.
const TypeRow Rows[] = {
    {QLMCaptionBarColors, P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681),
     P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681)},
    {QLMLogoBackgroundColors, P(0xFFF39200, 0xFFF39200), P(0xFFF39200, 0xFFF39200), P(0xFFF39200, 0xFFF39200),
     P(0xFFF39200, 0xFFF39200), P(0xFFF39200, 0xFFF39200), P(0xFFF39200, 0xFFF39200)},
    {QLMBottomBarColors, P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681),
     P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681), P(0xFF0F4681, 0xFF0F4681)},
    {QLMBackgroundColors, P(0xFF051C34, 0xFFFFFFFF), P(0xFF051C34, 0xFFFFFFFF), P(0xFF051C34, 0xFFFFFFFF),
     P(0xFF051C34, 0xFFFFFFFF), P(0xFF051C34, 0xFFFFFFFF), P(0xFF051C34, 0xFFFFFFFF)},
    {QLMPanelColors, P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8),
     P(0xFFE8E8E8, 0xFFF39200), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8)},
    {QLMRectPanelColors, P(0xFF0F4681, 0xFFE8E8E8), P(0xFFE8E8E8, 0xFFCFCFCF), P(0xFF0F4681, 0xFFE8E8E8),
     P(0xFFE8E8E8, 0xFFCFCFCF), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8)},
    {QLMRectPanelNavyOrBlue, P(0xFF051C34, 0xFF0F4681), P(0xFF7996B4, 0xFFFFFFFF), P(0xFF051C34, 0xFF0F4681),
     P(0xFF7996B4, 0xFFFFFFFF), P(0xFF051C34, 0xFF0F4681), P(0xFF051C34, 0xFF0F4681)},
    {QLMEditColors, P(0xFF232323, 0xFFFFFFFF), P(0xFF41678F, 0xFFCFCFCF), P(0xFFB22222, 0xFFFFE4E1),
     P(0xFF41678F, 0xFFE30613), None, None},
    {QLMGroupColors, P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8),
     P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8)},
    {QLMButtonColors, P(0xFFF39200, 0xFF4B74A1), P(0xFFF39200, 0xFF4B74A1), P(0xFFF39200, 0xFF4B74A1),
     P(0xFFF39200, 0xFF4B74A1), P(0xFFF39200, 0xFF4B74A1), P(0xFFF39200, 0xFF4B74A1)},
    {QLMParameterColors, P(0xFF0F4681, 0xFFE8E8E8), P(0xFF7996B4, 0xFFCFCFCF), P(0xFF0F4681, 0xFFE8E8E8),
     P(0xFF7996B4, 0xFFCFCFCF), P(0xFF0F4681, 0xFFE8E8E8), P(0xFF0F4681, 0xFFE8E8E8)},
    {QLMRadioButtonColors, None, None, None, None, P(0xFFFFFFFF, 0xFF0F4681), None},
};

// The text colour types give their one pair to every column.
const std::pair<TQLMColorType, TQLMColor> TextTypes[] = {
    {QLMWhiteOrWhite, P(0xFFFFFFFF, 0xFFFFFFFF)},       {QLMBlackOrBlack, P(0xFF000000, 0xFF000000)},
    {QLMGrayOrGray, P(0xFFCFCFCF, 0xFFCFCFCF)},         {QLMOrangeOrOrange, P(0xFFF39200, 0xFFFF6A00)},
    {QLMOrangeOrRed, P(0xFFF39200, 0xFFE30613)},        {QLMRedOrRed, P(0xFFFF4747, 0xFFE30613)},
    {QLMGreenOrGreen, P(0xFF51E549, 0xFF3AAA35)},       {QLMWhiteOrBlack, P(0xFFFFFFFF, 0xFF000000)},
    {QLMBlackOrWhite, P(0xFF000000, 0xFFFFFFFF)},       {QLMWhiteOrBlue, P(0xFFFFFFFF, 0xFF0F4681)},
    {QLMGrayBlueOrGrayBlue, P(0xFF7996B4, 0xFF7996B4)},
};

// Joins both tables into one list, 12 full rows and 11 text types, which makes 23. A text type's
// single pair is copied into all six columns, so the tests can treat every type alike.
std::vector<TypeRow> AllRows()
{
    std::vector<TypeRow> rows(std::begin(Rows), std::end(Rows));
    for (const auto &[type, pair] : TextTypes)
        rows.push_back({type, pair, pair, pair, pair, pair, pair});
    return rows;
}

// Neither half occurs in the tables, and the two halves differ. A control that still shows one of
// them has kept its colour, and the value also tells which theme's half was used.
constexpr TQLMColor Sentinel{0xFF123456, 0xFF654321};

} // namespace

TEST(QLMColorTypes, TableCoversEveryTypeWithItsPairs)
{
    const auto rows = AllRows();
    // A colour type added to the enumeration without a row here makes the sizes differ and stops
    // the test before the comparison.
    ASSERT_EQ(rows.size(), size_t(QLM_COLOR_TYPE_COUNT));
    for (const TypeRow &row : rows) {
        SCOPED_TRACE(QLMColorTypeName(row.Type).toStdString());
        const TQLMColorTypeColors &c = QLMColorTypeColors(row.Type);
        EXPECT_EQ(c.PanelFill, row.Fill);
        EXPECT_EQ(c.PanelStroke, row.Stroke);
        EXPECT_EQ(c.MarkedFill, row.MarkedFill);
        EXPECT_EQ(c.MarkedStroke, row.MarkedStroke);
        EXPECT_EQ(c.LabelText, row.LabelText);
        EXPECT_EQ(c.ButtonColor, row.ButtonColor);
        // Name and type must convert both ways, so the text of a type leads back to the same type.
        EXPECT_EQ(QLMColorTypeFromName(QLMColorTypeName(row.Type)), row.Type);
    }
    EXPECT_EQ(QLMColorTypeFromName("QLMPurple"), std::nullopt);
}

// Setting a type on a panel, a label and a button paints the type's colours in either theme; where the type
// has no entry the control keeps what it had.
TEST(QLMColorTypes, ControlsTakeTheirColumnOrKeepTheirColours)
{
    for (const TypeRow &row : AllRows()) {
        // Builds new controls for each type and theme, so no colour is carried over from the
        // previous combination.
        for (TQLMColorTheme theme : {QLMDark, QLMBright}) {
            SCOPED_TRACE(QLMColorTypeName(row.Type).toStdString() + (theme == QLMDark ? " dark" : " bright"));
            TQLMPanel panel;
            panel.SetTheme(theme);
            // The sentinels have to go in before the colour type. Set afterwards, they would
            // overwrite the colours under test.
            panel.SetFillColor(Sentinel);
            panel.SetStrokeColor(Sentinel);
            panel.SetMarkedFillColor(Sentinel);
            panel.SetMarkedStrokeColor(Sentinel);
            panel.SetColorType(row.Type);
            panel.SetMarkedColorType(row.Type);
            // An empty column falls back to the sentinel, and the theme then picks the half. For
            // QLMRadioButtonColors in the dark theme the expected fill is 0xFF123456; for
            // QLMPanelColors it is 0xFF0F4681.
            EXPECT_EQ(panel.Fill().Color, row.Fill.value_or(Sentinel)[theme]);
            EXPECT_EQ(panel.Stroke().Color, row.Stroke.value_or(Sentinel)[theme]);
            // The panel holds the plain and the marked pairs side by side, and marking switches
            // between them. The plain pair is therefore checked before this call and the marked
            // one after it.
            panel.SetIsMarked(true);
            EXPECT_EQ(panel.Fill().Color, row.MarkedFill.value_or(Sentinel)[theme]);
            EXPECT_EQ(panel.Stroke().Color, row.MarkedStroke.value_or(Sentinel)[theme]);

            TQLMLabel label;
            label.SetTheme(theme);
            label.SetTextColor(Sentinel);
            label.SetColorType(row.Type);
            // QLMEditColors has no label column, so here the label must still show the sentinel
            // although the type was accepted.
            EXPECT_EQ(label.PaintedColor().rgba(), row.LabelText.value_or(Sentinel)[theme]);

            TQLMButton button;
            button.SetTheme(theme);
            button.SetColor(Sentinel);
            button.SetColorType(row.Type);
            EXPECT_EQ(button.PaintedFill().Color, row.ButtonColor.value_or(Sentinel)[theme]);
            // Whatever the type, the rest of the button's colours are the fixed button colours.
            EXPECT_EQ(button.PaintedText(), 0xFFFFFFFFu);
            // The outline of a filled, enabled button has the same colour as its fill, also where
            // the type has no entry and the old colour stays.
            EXPECT_EQ(button.PaintedStroke(), row.ButtonColor.value_or(Sentinel)[theme]);
        }
    }
}

TEST(QLMRecolor, PatternsAreUpperCaseWithoutLeadingZeros)
{
    EXPECT_EQ(ColorPattern(0x104781), "fill:#104781");
    EXPECT_EQ(ColorPattern(0xFFFFFF), "fill:#FFFFFF");
    // The number is written as plain hexadecimal without padding, so 0x0F4681 gives five digits.
    // Such a pattern cannot match a text that spells the colour with six.
    EXPECT_EQ(ColorPattern(0x0F4681), "fill:#F4681");
    EXPECT_EQ(ColorPatternWithBlank(0xabcdef), "fill: #ABCDEF");
}

TEST(QLMRecolor, RecoloredReplacesOnlyTheExactPattern)
{
    struct Case {
        const char *name;
        QString text;
        TQLMColorTheme theme;
        QString expected;
    };
    // The dark theme turns fill:#104781 into fill:#FFFFFF and the bright theme does the reverse,
    // each in one direction. A mixed text thus ends all white in dark and all blue in bright.
    // Lower-case digits, a blank after the colon or the attribute form fill="..." do not match and
    // stay as they are.
    const Case cases[] = {
        {"no blue in dark", "<rect style=\"fill:#FF0000\"/>", QLMDark, "<rect style=\"fill:#FF0000\"/>"},
        {"blue to white", ".st0{fill:#104781;} .st1{fill:#104781;}", QLMDark,
         ".st0{fill:#FFFFFF;} .st1{fill:#FFFFFF;}"},
        {"mixed, bright", "a{fill:#FFFFFF;} b{fill:#104781;}", QLMBright,
         "a{fill:#104781;} b{fill:#104781;}"},
        {"mixed, dark", "a{fill:#FFFFFF;} b{fill:#104781;}", QLMDark, "a{fill:#FFFFFF;} b{fill:#FFFFFF;}"},
        {"lower-case white stays", "a{fill:#ffffff;}", QLMBright, "a{fill:#ffffff;}"},
        {"blank form stays", "a{fill: #104781;}", QLMDark, "a{fill: #104781;}"},
        {"fill attribute stays", "<path fill=\"#104781\"/>", QLMDark, "<path fill=\"#104781\"/>"},
        {"white in bright only", "a{fill:#FFFFFF;}", QLMDark, "a{fill:#FFFFFF;}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Recolored(c.text, c.theme), c.expected);
    }
}

TEST(QLMRecolor, CarriedIconsUseTheRecolourablePatterns)
{
    for (const char *name : {QLMIcon::Device, QLMIcon::Logo}) {
        SCOPED_TRACE(name);
        const QString text = QLMIconSVGText(name);
        // Asserted first, because the check below would also hold for an icon without any blue in
        // it.
        ASSERT_TRUE(text.contains("fill:#104781")) << "blue icon";
        EXPECT_FALSE(Recolored(text, QLMDark).contains("fill:#104781"));
    }
    for (const char *name : {QLMIcon::Wordmark, QLMIcon::SysMinimize, QLMIcon::SysMaximize,
                             QLMIcon::SysRestore, QLMIcon::SysClose, QLMIcon::SysHome}) {
        SCOPED_TRACE(name);
        const QString text = QLMIconSVGText(name);
        // With white fills and no blue ones, the dark theme leaves these texts unchanged, while
        // the bright theme would turn their white into blue.
        EXPECT_TRUE(text.contains("fill:#FFFFFF"));
        EXPECT_FALSE(text.contains("fill:#104781"));
    }
    // An unknown name yields an empty text, not a failure.
    EXPECT_TRUE(QLMIconSVGText("no-such-icon").isEmpty());
}

TEST(QLMRecolor, ImageChangesItsPatternOrFailingThatTheBlankForm)
{
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"plain form", "a{fill:#104781;} b{fill:#104781;}", "a{fill:#FFFFFF;} b{fill:#FFFFFF;}"},
        {"blank form", "a{fill: #104781;}", "a{fill: #FFFFFF;}"},
        {"both forms: only the plain one", "a{fill:#104781;} b{fill: #104781;}",
         "a{fill:#FFFFFF;} b{fill: #104781;}"},
        {"six digits never match a short pattern", "a{fill:#0F4681;}", "a{fill:#0F4681;}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name selects the colour to look for, so the prefix "six" must be kept if that
        // case is renamed. Its patterns hold #F4681, which does not occur in a text with #0F4681.
        const quint32 oldColor = QString(c.name).startsWith("six") ? 0x0F4681 : 0x104781;
        TQLMImage image;
        image.SetSVGText(c.text);
        // Comes after SetSVGText, which as a change of text would clear the flag again.
        image.SetDisableInterpolation(true);
        image.ChangeColor(oldColor, 0xFFFFFF);
        EXPECT_EQ(image.SVGText(), c.expected);
        // A new text turns interpolation back on; no replacement leaves the text and the flag alone.
        EXPECT_EQ(image.DisableInterpolation(), c.expected == c.text);
    }
    TQLMImage locked;
    locked.SetSVGText("a{fill:#104781;}");
    // The lock goes on after the text is in place; from then on ChangeColor does nothing to this
    // image.
    locked.SetCanChangeColor(false);
    locked.ChangeColor(0x104781, 0xFFFFFF);
    EXPECT_EQ(locked.SVGText(), "a{fill:#104781;}");
}

// The walks differ in what they respect: RecolorQLMImages skips locked images anywhere in the tree,
// ChangeImageColor changes the rectangle's own images even when locked but nothing deeper, and the image
// list changes only the form without a blank.
TEST(QLMRecolor, WalksRespectTheirOwnRules)
{
    const QString blue = "a{fill:#104781;}";
    const QString white = "a{fill:#FFFFFF;}";

    TQLMPanel root;
    // Two images lie directly on root, one of them locked, and a third lies one level deeper
    // inside inner. Qt frees them all with root, which owns the tree.
    auto *free = new TQLMImage(&root);
    auto *locked = new TQLMImage(&root);
    auto *inner = new TQLMPanel(&root);
    auto *deep = new TQLMImage(inner);
    for (TQLMImage *image : {free, locked, deep})
        image->SetSVGText(blue);
    locked->SetCanChangeColor(false);

    // Reaches the deep image through inner, but leaves the locked one blue.
    RecolorQLMImages(&root, 0x104781, 0xFFFFFF);
    EXPECT_EQ(free->SVGText(), white);
    EXPECT_EQ(locked->SVGText(), blue);
    EXPECT_EQ(deep->SVGText(), white);

    // The locked image is the one still blue after the first walk, so its change to white must
    // come from this call.
    ChangeImageColor(&root, 0x104781, 0xFFFFFF);
    EXPECT_EQ(locked->SVGText(), white);
    EXPECT_FALSE(locked->CanChangeColor()) << "the flag is restored";
    // The colours are swapped here because every image is white by now. Had the walk gone deeper
    // than root's direct children, the deep image would turn blue.
    ChangeImageColor(&root, 0xFFFFFF, 0x104781);
    EXPECT_EQ(deep->SVGText(), white) << "only direct children";

    TSVGIconImageList list;
    list.Add("plain", blue);
    list.Add("blank", "a{fill: #104781;}");
    RecolorSVGImageList(&list, 0x104781, 0xFFFFFF);
    // The list keeps the order of adding, so index 0 is the plain form and index 1 the one with a
    // blank.
    EXPECT_EQ(list.SVGText(0), white);
    EXPECT_EQ(list.SVGText(1), "a{fill: #104781;}");
}

TEST(QLMTiles, SelectionIsTheExactFillAndRecoloursTheIcons)
{
    TRectangle tile;
    auto *icon = new TQLMImage(&tile);
    icon->SetSVGText(QLMIconSVGText(QLMIcon::Device));
    // Locks the icon on purpose: selecting a tile has to recolour its icons in spite of the lock,
    // as ChangeImageColor does.
    icon->SetCanChangeColor(false);

    SetIsSelected(&tile, true);
    EXPECT_TRUE(GetIsSelected(&tile));
    EXPECT_EQ(tile.Stroke().Color, 0xFFFFFFFFu);
    // The Device icon starts out blue. Selecting the tile makes it white to suit the blue fill,
    // and deselecting takes the white out again.
    EXPECT_TRUE(icon->SVGText().contains("fill:#FFFFFF"));
    EXPECT_FALSE(icon->SVGText().contains("fill:#104781"));

    Toggle(&tile);
    EXPECT_FALSE(GetIsSelected(&tile));
    EXPECT_EQ(tile.Fill().Color, 0xFFFFFFFFu);
    EXPECT_FALSE(icon->SVGText().contains("fill:#FFFFFF"));

    // The first value differs from the blue 0xFF0F4681 in its alpha alone and the second in its
    // last digit; the third is the fill of a tile that is not selected. Close is not enough to
    // count as selected.
    for (TAlphaColor other : {0x800F4681u, 0xFF0F4680u, 0xFFFFFFFFu}) {
        tile.SetFill({TBrushKind::Solid, other});
        EXPECT_FALSE(GetIsSelected(&tile)) << std::hex << other;
    }
}
