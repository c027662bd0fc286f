#pragma once

// SVG texts of the program's icons and their recolouring for a theme.

#include "QLM.Consts.h"

#include <QString>

// Icon colours are plain 24-bit RGB integers.
constexpr quint32 QLM_ICON_BLUE = 0x104781;
constexpr quint32 QLM_ICON_WHITE = 0xFFFFFF;

// "fill:#" and the colour in upper-case hexadecimal without leading zeros.
QString ColorPattern(quint32 rgb);
// The same with one blank after the colon: "fill: #...".
QString ColorPatternWithBlank(quint32 rgb);

// The text recoloured for a theme: for the dark theme every "fill:#104781" becomes "fill:#FFFFFF", for the
// bright theme the other way round. Exact, case-sensitive replacement; nothing else changes.
QString Recolored(const QString &svgText, TQLMColorTheme theme);

// Names of the icons the control set carries.
namespace QLMIcon {
inline constexpr const char *Wordmark = "wordmark";
inline constexpr const char *SysMinimize = "sys-minimize";
inline constexpr const char *SysMaximize = "sys-maximize";
inline constexpr const char *SysRestore = "sys-restore";
inline constexpr const char *SysClose = "sys-close";
inline constexpr const char *SysHome = "sys-home";
inline constexpr const char *Device = "device";
inline constexpr const char *Logo = "logo";
} // namespace QLMIcon

// SVG text of a carried icon (by the names above); empty for an unknown name.
QString QLMIconSVGText(const QString &name);
