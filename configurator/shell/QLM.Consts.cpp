/*
 * Holds the lookup tables of the colour types and computes fonts and contrast ratios. The name
 * table and the colour table are both indexed by the numeric value of TQLMColorType, so their rows
 * must stand in the order of the enum. A new colour type therefore needs a name, a colour row and
 * a higher QLM_COLOR_TYPE_COUNT together, at matching positions.
 */
#include "QLM.Consts.h"

#include <algorithm>
#include <cmath>

const QString QLM_FONT_FAMILY = QStringLiteral("Liberation Sans");
const QString QLM_MONO_FONT_FAMILY = QStringLiteral("DejaVu Sans Mono");

namespace {

// Too many names do not compile, but too few do: the array then ends in null pointers.
constexpr std::array<const char *, QLM_COLOR_TYPE_COUNT> ColorTypeNames = {
    "QLMCaptionBarColors",    "QLMLogoBackgroundColors", "QLMBottomBarColors",
    "QLMBackgroundColors",    "QLMPanelColors",          "QLMRectPanelColors",
    "QLMRectPanelNavyOrBlue", "QLMEditColors",           "QLMGroupColors",
    "QLMButtonColors",        "QLMParameterColors",      "QLMRadioButtonColors",
    "QLMWhiteOrWhite",        "QLMBlackOrBlack",         "QLMGrayOrGray",
    "QLMOrangeOrOrange",      "QLMOrangeOrRed",          "QLMRedOrRed",
    "QLMGreenOrGreen",        "QLMWhiteOrBlack",         "QLMBlackOrWhite",
    "QLMWhiteOrBlue",         "QLMGrayBlueOrGrayBlue",
};

// A type whose every surface takes one pair.
TQLMColorTypeColors Uniform(TQLMColor c)
{
    // All six members are set, so a type built this way leaves none of a control's colours
    // unchanged.
    return {c, c, c, c, c, c};
}

// A panel type: fill and stroke, marked fill and stroke, and the pair for labels and buttons.
TQLMColorTypeColors Panel(TQLMColor fill, TQLMColor stroke, TQLMColor markedFill, TQLMColor markedStroke,
                          TQLMColor text)
{
    return {fill, stroke, markedFill, markedStroke, text, text};
}

const std::array<TQLMColorTypeColors, QLM_COLOR_TYPE_COUNT> &Table()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid. A row's position decides its type: the edit row is eighth because QLMEditColors has
    // the value 7. In the QLMPanelColors row the stroke equals the fill, so the outline shows only
    // when the panel is marked.
    static const std::array<TQLMColorTypeColors, QLM_COLOR_TYPE_COUNT> table = {
        Uniform(QLMCaptionColor),
        Uniform(QLMLogoBackgroundColor),
        Uniform(QLMBottomBarColor),
        Uniform(QLMBackgroundColor),
        Panel(QLMPanelColor, QLMPanelColor, QLMPanelColor, QLMPanelMarkedColor, QLMPanelColor),
        Panel(QLMRectPanelFillColor, QLMRectPanelStrokeColor, QLMRectPanelFillColor, QLMRectPanelStrokeColor,
              QLMRectPanelFillColor),
        Panel(QLMRectPanelNavyOrBlueFillColor, QLMRectPanelNavyOrBlueStrokeColor,
              QLMRectPanelNavyOrBlueFillColor, QLMRectPanelNavyOrBlueStrokeColor,
              QLMRectPanelNavyOrBlueFillColor),
        // Edit: the panel colours only; labels and buttons keep theirs.
        TQLMColorTypeColors{QLMEditBackgroundColor, QLMEditFrameColor, QLMMarkedEditBackgroundColor,
                            QLMMarkedEditFrameColor, std::nullopt, std::nullopt},
        Uniform(QLMGroupColor),
        Uniform(QLMButtonColor),
        Panel(QLMParameterFillColor, QLMParameterStrokeColor, QLMParameterFillColor, QLMParameterStrokeColor,
              QLMParameterFillColor),
        // Radio button: only the label's text.
        TQLMColorTypeColors{std::nullopt, std::nullopt, std::nullopt, std::nullopt, QLMWhiteOrBlueTextColor,
                            std::nullopt},
        Uniform(QLMWhiteOrWhiteTextColor),
        Uniform(QLMBlackOrBlackTextColor),
        Uniform(QLMGrayOrGrayTextColor),
        Uniform(QLMOrangeOrOrangeTextColor),
        Uniform(QLMOrangeOrRedTextColor),
        Uniform(QLMRedOrRedTextColor),
        Uniform(QLMGreenOrGreenTextColor),
        Uniform(QLMWhiteOrBlackTextColor),
        Uniform(QLMBlackOrWhiteTextColor),
        Uniform(QLMWhiteOrBlueTextColor),
        Uniform(QLMGrayBlueOrGrayBlueTextColor),
    };
    return table;
}

} // namespace

QString QLMColorTypeName(TQLMColorType type)
{
    // A value outside the enum makes at() throw std::out_of_range instead of reading past the
    // table.
    return QString::fromLatin1(ColorTypeNames.at(static_cast<size_t>(type)));
}

std::optional<TQLMColorType> QLMColorTypeFromName(const QString &name)
{
    // The match is exact and case-sensitive, and the index found is the enum value itself.
    for (size_t i = 0; i < ColorTypeNames.size(); ++i)
        if (name == QLatin1String(ColorTypeNames[i]))
            return static_cast<TQLMColorType>(i);
    return std::nullopt;
}

const TQLMColorTypeColors &QLMColorTypeColors(TQLMColorType type)
{
    return Table().at(static_cast<size_t>(type));
}

QFont QLMFont(int size, bool bold)
{
    QFont font(QLM_FONT_FAMILY);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

QFont QLMMonoFont(int size, bool bold)
{
    QFont font(QLM_MONO_FONT_FAMILY);
    // Steers Qt towards another fixed-pitch family if the named one is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

namespace {
double RelativeLuminance(TAlphaColor c)
{
    // Undoes the sRGB gamma of one channel. A value of 10 gives 0.0392 and takes the straight
    // part, 11 gives 0.0431 and takes the power curve.
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The alpha byte is ignored. The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linear((c >> 16) & 0xFF) + 0.7152 * linear((c >> 8) & 0xFF) + 0.0722 * linear(c & 0xFF);
}
} // namespace

double QLMContrastRatio(TAlphaColor A, TAlphaColor B)
{
    const double a = RelativeLuminance(A);
    const double b = RelativeLuminance(B);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor
    // above zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
