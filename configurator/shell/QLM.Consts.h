#pragma once

// Colour model of the themed control set: themes, screen layouts, named colours, per-theme colour pairs, the
// colour-type table, corner radii and the layout constants the controls are built with.

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// 32-bit ARGB colour, alpha in the top byte.
using TAlphaColor = quint32;

enum class TQLMColorTheme { QLMDark = 0, QLMBright = 1 };
using enum TQLMColorTheme;

enum class TQLMScreenLayout { QLMVertical = 0, QLMHorizontal = 1 };
using enum TQLMScreenLayout;

// A colour per theme: first for the dark theme, then for the bright one.
struct TQLMColor {
    TAlphaColor Dark = 0;
    TAlphaColor Bright = 0;

    constexpr TAlphaColor operator[](TQLMColorTheme theme) const
    {
        return theme == TQLMColorTheme::QLMDark ? Dark : Bright;
    }
    constexpr bool operator==(const TQLMColor &) const = default;
};

// A corner radius per screen layout: first for the vertical layout, then for the horizontal one.
struct TQLMCornerRadius {
    int Vertical = 0;
    int Horizontal = 0;

    constexpr int operator[](TQLMScreenLayout layout) const
    {
        return layout == TQLMScreenLayout::QLMVertical ? Vertical : Horizontal;
    }
    constexpr bool operator==(const TQLMCornerRadius &) const = default;
};

enum class TQLMColorType {
    QLMCaptionBarColors,
    QLMLogoBackgroundColors,
    QLMBottomBarColors,
    QLMBackgroundColors,
    QLMPanelColors,
    QLMRectPanelColors,
    QLMRectPanelNavyOrBlue,
    QLMEditColors,
    QLMGroupColors,
    QLMButtonColors,
    QLMParameterColors,
    QLMRadioButtonColors,
    QLMWhiteOrWhite,
    QLMBlackOrBlack,
    QLMGrayOrGray,
    QLMOrangeOrOrange,
    QLMOrangeOrRed,
    QLMRedOrRed,
    QLMGreenOrGreen,
    QLMWhiteOrBlack,
    QLMBlackOrWhite,
    QLMWhiteOrBlue,
    QLMGrayBlueOrGrayBlue,
};
using enum TQLMColorType;
constexpr int QLM_COLOR_TYPE_COUNT = 23;

// Name of a colour type as the form designs store it, and back (nullopt for an unknown name).
QString QLMColorTypeName(TQLMColorType type);
std::optional<TQLMColorType> QLMColorTypeFromName(const QString &name);

// Named colours.
constexpr TAlphaColor QLMLogoOrange = 0xFFF39200;
constexpr TAlphaColor QLMOrange = 0xFFF39200;
constexpr TAlphaColor QLMDarkOrange = 0xFFFF6A00;
constexpr TAlphaColor QLMBlue = 0xFF0F4681;
constexpr TAlphaColor QLMNavy = 0xFF051C34;
constexpr TAlphaColor QLMDarkGray = 0xFF232323;
constexpr TAlphaColor QLMGrayBlue = 0xFF7996B4;
constexpr TAlphaColor QLMDarkGrayBlue = 0xFF41678F;
constexpr TAlphaColor QLMButtonGrayBlue = 0xFF4B74A1;
constexpr TAlphaColor QLMMistyRose = 0xFFFFE4E1;
constexpr TAlphaColor QLMGray = 0xFFCFCFCF;
constexpr TAlphaColor QLMLightGray = 0xFFE8E8E8;
constexpr TAlphaColor QLMWhiteGray = 0xFFF4F4F4;
constexpr TAlphaColor QLMLightRed = 0xFFFF4747;
constexpr TAlphaColor QLMRed = 0xFFE30613;
constexpr TAlphaColor QLMDarkRed = 0xFFB22222;
constexpr TAlphaColor QLMGreen = 0xFF3AAA35;
constexpr TAlphaColor QLMLightGreen = 0xFF51E549;
constexpr TAlphaColor QLMWhite = 0xFFFFFFFF;
constexpr TAlphaColor QLMBlack = 0xFF000000;

// Colour pairs (dark, bright).
constexpr TQLMColor QLMCaptionColor{QLMBlue, QLMBlue};
constexpr TQLMColor QLMLogoBackgroundColor{QLMLogoOrange, QLMLogoOrange};
constexpr TQLMColor QLMBottomBarColor{QLMBlue, QLMBlue};
constexpr TQLMColor QLMBackgroundColor{QLMNavy, QLMWhite};
constexpr TQLMColor QLMPanelColor{QLMBlue, QLMLightGray};
constexpr TQLMColor QLMPanelMarkedColor{QLMLightGray, QLMOrange};
constexpr TQLMColor QLMRectPanelFillColor{QLMBlue, QLMLightGray};
constexpr TQLMColor QLMRectPanelStrokeColor{QLMLightGray, QLMGray};
constexpr TQLMColor QLMRectPanelNavyOrBlueFillColor{QLMNavy, QLMBlue};
constexpr TQLMColor QLMRectPanelNavyOrBlueStrokeColor{QLMGrayBlue, QLMWhite};
constexpr TQLMColor QLMGroupColor{QLMBlue, QLMLightGray};
constexpr TQLMColor QLMGroupCaptionColor{QLMWhite, QLMBlue};
constexpr TQLMColor QLMButtonColor{QLMOrange, QLMButtonGrayBlue};
constexpr TQLMColor QLMButtonDisabledColor{QLMGrayBlue, QLMGrayBlue};
constexpr TQLMColor QLMButtonTextColor{QLMWhite, QLMWhite};
constexpr TQLMColor QLMEditTextColor{QLMWhite, QLMBlack};
constexpr TQLMColor QLMEditBackgroundColor{QLMDarkGray, QLMWhite};
constexpr TQLMColor QLMEditFrameColor{QLMDarkGrayBlue, QLMGray};
constexpr TQLMColor QLMMarkedEditBackgroundColor{QLMDarkRed, QLMMistyRose};
constexpr TQLMColor QLMMarkedEditFrameColor{QLMDarkGrayBlue, QLMRed};
constexpr TQLMColor QLMParameterFillColor{QLMBlue, QLMLightGray};
constexpr TQLMColor QLMParameterStrokeColor{QLMGrayBlue, QLMGray};
constexpr TQLMColor QLMParameterLabelColor{QLMGrayBlue, QLMGrayBlue};
constexpr TQLMColor QLMParameterValueColor{QLMWhite, QLMBlue};
constexpr TQLMColor QLMParameterAlertedColor{QLMOrange, QLMRed};
constexpr TQLMColor QLMCheckBoxFillColor{QLMDarkGray, QLMWhite};
constexpr TQLMColor QLMCheckBoxStrokeColor{QLMDarkGrayBlue, QLMGray};
constexpr TQLMColor QLMCheckBoxPointFillColor{QLMWhite, QLMBlack};
constexpr TQLMColor QLMCheckBoxPointStrokeColor{QLMWhite, QLMWhite};
constexpr TQLMColor QLMWhiteOrWhiteTextColor{QLMWhite, QLMWhite};
constexpr TQLMColor QLMBlackOrBlackTextColor{QLMBlack, QLMBlack};
constexpr TQLMColor QLMGrayOrGrayTextColor{QLMGray, QLMGray};
constexpr TQLMColor QLMOrangeOrOrangeTextColor{QLMOrange, QLMDarkOrange};
constexpr TQLMColor QLMOrangeOrRedTextColor{QLMOrange, QLMRed};
constexpr TQLMColor QLMRedOrRedTextColor{QLMLightRed, QLMRed};
constexpr TQLMColor QLMGreenOrGreenTextColor{QLMLightGreen, QLMGreen};
constexpr TQLMColor QLMWhiteOrBlackTextColor{QLMWhite, QLMBlack};
constexpr TQLMColor QLMBlackOrWhiteTextColor{QLMBlack, QLMWhite};
constexpr TQLMColor QLMWhiteOrBlueTextColor{QLMWhite, QLMBlue};
constexpr TQLMColor QLMGrayBlueOrGrayBlueTextColor{QLMGrayBlue, QLMGrayBlue};

// Keyboard focus, hover and pressed looks of the self-painted controls (added so the
// program can be used with the keyboard). Every look is drawn inside the control: no size changes.
// The focus ring inside a filled button, against the button's own fill (4.8:1 and 7.3:1).
constexpr TQLMColor QLMFocusOnFillColor{QLMNavy, QLMWhite};
// The focus ring of boxes, input frames, list rows and links, against the page or the box they stand on.
constexpr TQLMColor QLMFocusColor{QLMWhite, QLMBlue};
constexpr int QLM_FOCUS_RING_WIDTH = 2;
// A button under the mouse is tinted towards this colour, a pressed one more strongly.
constexpr TQLMColor QLMHoverTintColor{QLMWhite, QLMNavy};
constexpr double QLM_HOVER_TINT_OPACITY = 0.2;
constexpr double QLM_PRESSED_TINT_OPACITY = 0.4;
// The outline of a box or input frame under the mouse, and the fill of a pressed box.
constexpr TQLMColor QLMHoverStrokeColor{QLMGrayBlue, QLMButtonGrayBlue};
constexpr TQLMColor QLMPressedBoxFillColor{QLMDarkGrayBlue, QLMLightGray};
// A list row under the mouse: the selection's grey blue, fainter.
constexpr double QLM_LIST_HOVER_OPACITY_BRIGHT = 0.15;
constexpr double QLM_LIST_HOVER_OPACITY_DARK = 0.35;
// The prompt inside a dark edit or memo, opaque (the bright colour at half opacity gives about
// 1.3:1 on the dark box). 6.4:1 on the dark box #232323, 5.1:1 on the marked box #B22222.
constexpr TAlphaColor QLMDarkPromptColor = 0xFFA6A6A6;
constexpr TAlphaColor QLMDarkMarkedPromptColor = 0xFFE6E6E6;

// Mixes Tint over Base at the given opacity, as painting Tint with that opacity over Base shows it.
constexpr TAlphaColor QLMBlend(TAlphaColor Base, TAlphaColor Tint, double Opacity)
{
    auto channel = [&](int shift) {
        const double b = (Base >> shift) & 0xFF;
        const double t = (Tint >> shift) & 0xFF;
        return TAlphaColor(b + (t - b) * Opacity + 0.5) << shift;
    };
    return (Base & 0xFF000000) | channel(16) | channel(8) | channel(0);
}

// Contrast ratio of two opaque colours after WCAG 2 (1 to 21).
double QLMContrastRatio(TAlphaColor A, TAlphaColor B);

// Corner radii (vertical, horizontal).
constexpr TQLMCornerRadius QLMLogoBackgroundRadius{0, 0};
constexpr TQLMCornerRadius QLMButtonRadius{3, 3};
constexpr TQLMCornerRadius QLMCaptionRadius{0, 0};
constexpr TQLMCornerRadius QLMBottomBarRadius{0, 0};
constexpr TQLMCornerRadius QLMBackgroundRadius{0, 0};
constexpr TQLMCornerRadius QLMPanelRadius{3, 5};
constexpr TQLMCornerRadius QLMRectPanelRadius{0, 0};
constexpr TQLMCornerRadius QLMRoundRectPanelRadius{3, 3};
constexpr TQLMCornerRadius QLMGroupRadius{3, 5};

// What one colour type gives a control. An empty member means "unchanged": setting the type keeps the
// colours the control had.
struct TQLMColorTypeColors {
    std::optional<TQLMColor> PanelFill;
    std::optional<TQLMColor> PanelStroke;
    std::optional<TQLMColor> MarkedFill;
    std::optional<TQLMColor> MarkedStroke;
    std::optional<TQLMColor> LabelText;
    std::optional<TQLMColor> ButtonColor;
};

const TQLMColorTypeColors &QLMColorTypeColors(TQLMColorType type);

// Layout constants (pixels; font sizes in the framework's size unit, rendered as pixel sizes).
constexpr int DEFAULT_QLM_PANEL_WIDTH = 150;
constexpr int DEFAULT_QLM_PANEL_HEIGHT = 150;
constexpr int DEFAULT_QLM_RECT_PANEL_WIDTH = 150;
constexpr int DEFAULT_QLM_RECT_PANEL_HEIGHT = 30;
constexpr int DEFAULT_QLM_GROUP_WIDTH = 150;
constexpr int DEFAULT_QLM_GROUP_HEIGHT = 150;
constexpr int QLM_GROUP_CAPTION_X = 10;
constexpr int QLM_GROUP_CAPTION_Y = 10;
constexpr int QLM_GROUP_CAPTION_FONT_SIZE = 13;
constexpr int QLM_LABEL_TEXT_FONT_SIZE = 11;
constexpr int DEFAULT_QLM_BUTTON_WIDTH = 130;
constexpr int DEFAULT_QLM_BUTTON_HEIGHT = 30;
constexpr int QLM_BUTTON_TEXT_FONT_SIZE = 11;
constexpr float QLM_BUTTON_OUTLINE_THICKNESS = 1;
constexpr int DEFAULT_QLM_PARAMETER_WIDTH = 384;
constexpr int DEFAULT_QLM_PARAMETER_HEIGHT = 32;
constexpr int QLM_PARAMETER_LABEL_WIDTH = 112;
constexpr int QLM_PARAMETER_LABEL_FONT_SIZE = 12;
constexpr int QLM_PARAMETER_VALUE_GAP = 4;
constexpr int QLM_PARAMETER_VALUE_FONT_SIZE = 12;
constexpr int DEFAULT_QLM_CHECK_BOX_WIDTH = 120;
constexpr int DEFAULT_QLM_CHECK_BOX_HEIGHT = 22;
constexpr int DEFAULT_QLM_RADIO_BUTTON_WIDTH = 120;
constexpr int DEFAULT_QLM_RADIO_BUTTON_HEIGHT = 24;
constexpr int DEFAULT_QLM_BOTTOM_BAR_WIDTH = 1024;
constexpr int DEFAULT_QLM_BOTTOM_BAR_HEIGHT = 60;

constexpr int DEFAULT_QLM_EDIT_WIDTH = 130;
constexpr int DEFAULT_QLM_EDIT_HEIGHT = 30;
constexpr int QLM_EDIT_FONT_SIZE = 16;
constexpr int QLM_EDIT_TEXT_PROMPT_FONT_SIZE = 14;
constexpr int QLM_EDIT_LABEL_FONT_SIZE = 12;
constexpr int QLM_EDIT_TEXT_PROMPT_LEFT_MARGIN = 8;
constexpr int QLM_EDIT_LABEL_LEFT_MARGIN = 1;
constexpr double QLM_EDIT_TEXT_PROMPT_OPACITY = 0.5;
constexpr TQLMColorType QLMEditTextPromptColorType = TQLMColorType::QLMWhiteOrBlue;
constexpr int QLM_COMBO_BOX_LEFT_MARGIN = 4;
constexpr int QLM_COMBO_BOX_FONT_SIZE = 14;
constexpr int DEFAULT_QLM_LIST_BOX_WIDTH = 200;
constexpr int DEFAULT_QLM_LIST_BOX_HEIGHT = 200;
constexpr int QLM_LIST_BOX_MARGIN = 4;
constexpr int QLM_LIST_BOX_FONT_SIZE = 14;

constexpr int DEFAULT_QLM_LOGO_WIDTH = 127;
constexpr int DEFAULT_QLM_SYS_BUTTON_WIDTH = 30;
constexpr int DEFAULT_QLM_SYS_BUTTON_HEIGHT = 30;
constexpr int DEFAULT_QLM_CAPTION_HEIGHT = 46;

// Height of the progress bar's track; the labels under it need the room below.
constexpr int QLM_PROGRESS_BAR_TRACK_HEIGHT = 7;

// The designs ask for Arial and Consolas; these metric-compatible families stand in for them.
extern const QString QLM_FONT_FAMILY;
extern const QString QLM_MONO_FONT_FAMILY;

// Font of the control set: the family above, the size as a pixel size.
QFont QLMFont(int size, bool bold = false);
QFont QLMMonoFont(int size, bool bold = false);

inline QColor ToQColor(TAlphaColor c)
{
    return QColor::fromRgba(c);
}
