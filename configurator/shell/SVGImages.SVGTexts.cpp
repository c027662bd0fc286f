/*
 * Reads icon texts from the embedded Qt resources and swaps the two icon colours inside such a
 * text. QLMIconSVGText returns the stored text as it is, so the caller passes it through Recolored
 * to fit a theme.
 */
#include "SVGImages.SVGTexts.h"

#include <QFile>

QString ColorPattern(quint32 rgb)
{
    return QStringLiteral("fill:#") + QString::number(rgb, 16).toUpper();
}

QString ColorPatternWithBlank(quint32 rgb)
{
    return QStringLiteral("fill: #") + QString::number(rgb, 16).toUpper();
}

QString Recolored(const QString &svgText, TQLMColorTheme theme)
{
    QString text = svgText;
    // The swap merges colours: a text holding both fills has two white ones after the dark pass,
    // and a later bright pass turns both blue. Start from the stored text, not from a recoloured
    // one.
    if (theme == TQLMColorTheme::QLMDark)
        text.replace(ColorPattern(QLM_ICON_BLUE), ColorPattern(QLM_ICON_WHITE), Qt::CaseSensitive);
    else
        text.replace(ColorPattern(QLM_ICON_WHITE), ColorPattern(QLM_ICON_BLUE), Qt::CaseSensitive);
    return text;
}

// Stays at file scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitIconResources()
{
    // The icons live in a static library; without this call the linker may drop them.
    Q_INIT_RESOURCE(QLMIcons);
}

QString QLMIconSVGText(const QString &name)
{
    // The static's initialiser runs the registration once, before the first file is opened; later
    // calls skip it.
    static const bool initialised = (InitIconResources(), true);
    Q_UNUSED(initialised);
    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
