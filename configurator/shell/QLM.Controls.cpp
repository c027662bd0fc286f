/*
 * Draws a themed control set on Qt widgets and makes it known to screen readers. Shapes paint
 * themselves from a stored fill and stroke; panels, labels and buttons hold colours with one entry
 * per theme, pick the entry for their current theme and state, and repaint. A colour type copies a
 * set of colours into a control, so single colours have to be set after the type. A theme travels
 * down the object tree, where a panel or label that accepts it passes it on to its own children.
 * An accessibility factory, installed while the program starts, gives the controls their roles,
 * names and actions.
 */
#include "QLM.Controls.h"

#include "SVGImages.SVGTexts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>

namespace {

// Writes one colour into the active, inactive and disabled groups alike, so the widget does not
// fall back to the style's grey when it is disabled; a caller that wants dimmed text has to pass a
// dimmed colour.
void SetWidgetTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        // A label inside a button takes the button's foreground role.
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

// A soft shadow all round a shape (no offset), as the control set draws its raised parts.
QGraphicsDropShadowEffect *MakeShadow(QWidget *owner, double softness, double opacity, TAlphaColor color)
{
    auto *shadow = new QGraphicsDropShadowEffect(owner);
    shadow->setOffset(0, 0);
    // A softness of 0.25 gives a blur radius of 6, one of 0.15 a radius of 3.6.
    shadow->setBlurRadius(softness * 24);
    // The opacity replaces the alpha the colour came with; the two are not multiplied.
    QColor c = ToQColor(color);
    c.setAlphaF(opacity);
    shadow->setColor(c);
    return shadow;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TShape

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TShape::SetFill(const TBrush &brush)
{
    // UpdateLook calls the fill and stroke setters on each change of state, so an equal value
    // returns here without a repaint.
    if (FFill == brush)
        return;
    FFill = brush;
    update();
}

void TShape::SetStroke(const TBrush &brush)
{
    if (FStroke == brush)
        return;
    FStroke = brush;
    update();
}

void TShape::SetStrokeThickness(double thickness)
{
    if (FStrokeThickness == thickness)
        return;
    FStrokeThickness = thickness;
    update();
}

void TShape::SetOpacity(double opacity)
{
    if (FOpacity == opacity)
        return;
    FOpacity = opacity;
    update();
}

void TShape::SetAlign(TAlignLayout align)
{
    // The parent is watched before the first placement, so later size changes of the parent reach
    // this shape. All aligned siblings are placed again too, since the strip this shape takes or
    // gives up changes what is left for them. A shape set to None keeps the geometry it has.
    FAlign = align;
    WatchParent();
    if (parentWidget())
        RealignChildren(parentWidget());
}

void TShape::SetMargins(const QMargins &margins)
{
    FMargins = margins;
    // Margins count only in the placement by RealignChildren; without an alignment they are just
    // stored for later.
    if (FAlign != TAlignLayout::None && parentWidget())
        RealignChildren(parentWidget());
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(FOpacity);
    // Without a stroke the thickness counts as 0, so the fill reaches the very edge of the bounds.
    const double t = FStroke.Kind == TBrushKind::None ? 0 : FStrokeThickness;
    // A pen is centred on its path, so the rectangle is drawn in by half the thickness to keep the
    // whole line inside the widget. With thickness 2, bounds of 100 by 40 give a path from (1, 1)
    // to (99, 39). ShapeBounds lets a descendant paint in part of its area only, as the progress
    // bar does with its track.
    const QRectF r = QRectF(ShapeBounds()).adjusted(t / 2, t / 2, -t / 2, -t / 2);
    if (FFill.Kind == TBrushKind::Solid)
        painter.fillPath(ShapePath(r), ToQColor(FFill.Color));
    if (t > 0)
        PaintStroke(painter, r);
}

void TShape::PaintStroke(QPainter &painter, const QRectF &rect) const
{
    painter.setPen(QPen(ToQColor(FStroke.Color), FStrokeThickness));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ShapePath(rect));
}

bool TShape::eventFilter(QObject *watched, QEvent *event)
{
    // Each aligned child filters the same parent, so one resize runs the placement once per such
    // child, with the same result. The event itself goes on to the parent untouched.
    if (watched == FWatchedParent && event->type() == QEvent::Resize)
        RealignChildren(FWatchedParent);
    return QWidget::eventFilter(watched, event);
}

void TShape::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends ParentChange after the move, so parentWidget() is the new parent here, or null for
    // a shape that was taken out.
    if (event->type() == QEvent::ParentChange && FAlign != TAlignLayout::None) {
        WatchParent();
        if (parentWidget())
            RealignChildren(parentWidget());
    }
}

void TShape::WatchParent()
{
    // The filter follows the parent: it is taken off the old one before it goes on the new one, so
    // a shape that has moved no longer reacts to the size of its former parent.
    if (FWatchedParent == parentWidget())
        return;
    if (FWatchedParent)
        FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent)
        FWatchedParent->installEventFilter(this);
}

// Places the aligned shapes of a parent: the edge-aligned ones in child order, each taking its strip from
// what is left, then the client-aligned ones in the rest.
void TShape::RealignChildren(QWidget *parent)
{
    QRect area = parent->rect();
    QList<TShape *> clients;
    // Child order is also Qt's stacking order, so raise() or lower() on an aligned shape changes
    // which strip it gets at the next placement.
    for (QObject *object : parent->children()) {
        auto *shape = qobject_cast<TShape *>(object);
        // A hidden shape takes no strip; its room goes to the shapes after it and to the client
        // area.
        if (!shape || shape->FAlign == TAlignLayout::None || shape->isHidden())
            continue;
        const QMargins m = shape->FMargins;
        const QRect inner = area.marginsRemoved(m);
        switch (shape->FAlign) {
        case TAlignLayout::Top:
            shape->setGeometry(inner.left(), inner.top(), inner.width(), shape->height());
            // The strip is the shape's own height plus both vertical margins. In a parent of 300
            // by 200, a top shape 40 high with margins of 5 stands at (5, 5), 290 wide, and the
            // free area then starts at y 50.
            area.setTop(area.top() + shape->height() + m.top() + m.bottom());
            break;
        case TAlignLayout::Bottom:
            // QRect::bottom() is the last row inside the rectangle, not the one after it, hence
            // the + 1. In a parent 200 high, a shape 50 high without margins gets y = 199 + 1 - 50
            // = 150.
            shape->setGeometry(inner.left(), inner.bottom() + 1 - shape->height(), inner.width(),
                               shape->height());
            area.setBottom(area.bottom() - shape->height() - m.top() - m.bottom());
            break;
        case TAlignLayout::Left:
            shape->setGeometry(inner.left(), inner.top(), shape->width(), inner.height());
            area.setLeft(area.left() + shape->width() + m.left() + m.right());
            break;
        case TAlignLayout::Right:
            // The same + 1 as for the bottom edge: right() is the last column inside.
            shape->setGeometry(inner.right() + 1 - shape->width(), inner.top(), shape->width(),
                               inner.height());
            area.setRight(area.right() - shape->width() - m.left() - m.right());
            break;
        case TAlignLayout::Client:
            // Put off until all edge shapes have taken their strips, so a client shape may come
            // before them in child order.
            clients.append(shape);
            break;
        case TAlignLayout::None:
            break;
        }
    }
    // Several client shapes all get the same remaining area, each less its own margins, and so lie
    // on top of one another.
    for (TShape *shape : clients)
        shape->setGeometry(area.marginsRemoved(shape->FMargins));
}

// ---------------------------------------------------------------------------------------------------------
// TRectangle, TCircle

TRectangle::TRectangle(QWidget *parent) : TShape(parent) {}

void TRectangle::SetSides(TSides sides)
{
    FSides = sides;
    update();
}

void TRectangle::SetRadii(double xRadius, double yRadius)
{
    FXRadius = xRadius;
    FYRadius = yRadius;
    update();
}

QPainterPath TRectangle::ShapePath(const QRectF &rect) const
{
    // The fill uses this path even when only some sides are stroked, so the radii show in the fill
    // whatever FSides holds.
    QPainterPath path;
    path.addRoundedRect(rect, FXRadius, FYRadius);
    return path;
}

void TRectangle::PaintStroke(QPainter &painter, const QRectF &rect) const
{
    // With all sides on, the line follows the rounded path. A subset is drawn as straight lines
    // from corner to corner, which leave the radii out.
    if (FSides == AllSides) {
        TShape::PaintStroke(painter, rect);
        return;
    }
    QPen pen(ToQColor(Stroke().Color), StrokeThickness());
    // The default square cap would run half a thickness past each end; a flat one ends at the
    // corner.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    if (FSides & SideTop)
        painter.drawLine(QLineF(rect.left(), rect.top(), rect.right(), rect.top()));
    if (FSides & SideBottom)
        painter.drawLine(QLineF(rect.left(), rect.bottom(), rect.right(), rect.bottom()));
    if (FSides & SideLeft)
        painter.drawLine(QLineF(rect.left(), rect.top(), rect.left(), rect.bottom()));
    if (FSides & SideRight)
        painter.drawLine(QLineF(rect.right(), rect.top(), rect.right(), rect.bottom()));
}

TCircle::TCircle(QWidget *parent) : TShape(parent) {}

QPainterPath TCircle::ShapePath(const QRectF &rect) const
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// ---------------------------------------------------------------------------------------------------------
// TQLMImage, TSVGIconImageList

TQLMImage::TQLMImage(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    FRenderer.setAspectRatioMode(Qt::KeepAspectRatio);
}

void TQLMImage::SetSVGText(const QString &text)
{
    // Setting a text turns smoothing back on, so SetDisableInterpolation has to be called after
    // this. ChangeColor passes through here as well when it finds the colour, with the same
    // effect.
    FDisableInterpolation = false;
    // The dialog sets its icon again for every message and progress step: the same picture is not parsed
    // again (the renderer holds nothing but what the text gives it).
    if (text != FSVGText || !FRenderer.isValid()) {
        FSVGText = text;
        FRenderer.load(text.toUtf8());
        // Set again after each load, so that the new picture also keeps its proportions.
        FRenderer.setAspectRatioMode(Qt::KeepAspectRatio);
    }
    update();
}

void TQLMImage::SetDisableInterpolation(bool value)
{
    FDisableInterpolation = value;
    update();
}

void TQLMImage::ChangeColor(quint32 oldColor, quint32 newColor)
{
    if (!FCanChangeColor)
        return;
    // The form with the blank is tried only when the plain form does not occur, so one call
    // replaces one of the two spellings. The search is case sensitive: a colour written in another
    // letter case than the pattern is left alone.
    const QString oldPattern = ColorPattern(oldColor);
    const QString oldBlankPattern = ColorPatternWithBlank(oldColor);
    // The replacement is made in a copy, because SetSVGText compares the new text with FSVGText to
    // decide whether to parse. Changed in place, the two would be equal and the old colours would
    // stay on screen.
    if (FSVGText.contains(oldPattern, Qt::CaseSensitive))
        SetSVGText(QString(FSVGText).replace(oldPattern, ColorPattern(newColor), Qt::CaseSensitive));
    else if (FSVGText.contains(oldBlankPattern, Qt::CaseSensitive))
        SetSVGText(
            QString(FSVGText).replace(oldBlankPattern, ColorPatternWithBlank(newColor), Qt::CaseSensitive));
    update();
}

void TQLMImage::paintEvent(QPaintEvent *)
{
    // An empty or unreadable picture paints nothing and leaves the widget transparent.
    if (!FRenderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !FDisableInterpolation);
    FRenderer.render(&painter, QRectF(rect()));
}

int TSVGIconImageList::Add(const QString &name, const QString &svgText)
{
    // The returned position is the index that Pixmap and SetSVGText take.
    FItems.append({name, svgText});
    return FItems.size() - 1;
}

QPixmap TSVGIconImageList::Pixmap(int index, const QSize &size) const
{
    // A new pixmap has undefined content, so it is cleared before the picture is drawn over it.
    // The text is parsed again on each call, and the index must be valid, since QList::at does not
    // accept one out of range.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(FItems.at(index).SVGText.toUtf8());
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// ---------------------------------------------------------------------------------------------------------
// TQLMPanel and its plain descendants

TQLMPanel::TQLMPanel(QWidget *parent) : TRectangle(parent)
{
    resize(DEFAULT_QLM_PANEL_WIDTH, DEFAULT_QLM_PANEL_HEIGHT);
    // Descendants run through this constructor first and then set their own colour type and radius
    // over these. Those that do not set a marked type keep the panel's.
    TQLMPanel::SetColorType(QLMPanelColors);
    TQLMPanel::SetMarkedColorType(QLMPanelColors);
    TQLMPanel::SetCornerRadius(QLMPanelRadius);
}

TQLMPanel::~TQLMPanel()
{
    // A fog that is not shown has no parent and so is not freed with the panel.
    if (FFog && FFog->parent() != this)
        delete FFog;
}

// The one place that turns the panel's state into fill and stroke. The fill tells marked from
// unmarked; for the outline, focus comes before hover and hover before the marked or plain colour.
// The stroke's kind is carried over, so a panel without an outline does not get one here.
void TQLMPanel::UpdateLook()
{
    const TQLMColor &fill = FIsMarked ? FMarkedFillColor : FFillColor;
    const TQLMColor &stroke = FIsMarked ? FMarkedStrokeColor : FStrokeColor;
    SetFill({TBrushKind::Solid, fill[FTheme]});
    if (FInputFocused) {
        SetStroke({Stroke().Kind, QLMFocusColor[FTheme]});
        SetStrokeThickness(QLM_FOCUS_RING_WIDTH);
        return;
    }
    SetStroke({Stroke().Kind, FInputHovered ? QLMHoverStrokeColor[FTheme] : stroke[FTheme]});
    // The width goes back to 1 after the focus ring, which also replaces a thickness set directly
    // on the shape before.
    SetStrokeThickness(1);
}

void TQLMPanel::SetInputLook(bool focused, bool hovered)
{
    if (FInputFocused == focused && FInputHovered == hovered)
        return;
    FInputFocused = focused;
    FInputHovered = hovered;
    UpdateLook();
}

void TQLMPanel::SetIsMarked(bool value)
{
    if (FIsMarked == value)
        return;
    FIsMarked = value;
    UpdateLook();
}

void TQLMPanel::SetTheme(TQLMColorTheme theme)
{
    // A refusal ends here, before the children: whether they still get the theme is up to the walk
    // that called, see ApplyTheme and ChangeTheme.
    if (!FCanChangeTheme)
        return;
    FTheme = theme;
    UpdateLook();
    // The children follow after the panel itself and before the handler, so the handler finds the
    // whole subtree already in the new theme.
    SetThemeForAllChildren(this, theme);
    if (FOnThemeChange)
        FOnThemeChange(this);
}

void TQLMPanel::SetScreenLayout(TQLMScreenLayout layout)
{
    FScreenLayout = layout;
    // The radius table has one entry per layout; setting the same table again picks the entry for
    // the new layout.
    SetCornerRadius(FCornerRadius);
    if (FOnScreenLayoutChange)
        FOnScreenLayoutChange(this);
}

// Only remembers the type, without touching colours or calling the handler, for a descendant such
// as TQLMParameter that brings its own colours.
void TQLMPanel::StoreColorType(TQLMColorType type)
{
    FColorType = type;
}

void TQLMPanel::SetColorType(TQLMColorType type)
{
    FColorType = type;
    const TQLMColorTypeColors &colors = QLMColorTypeColors(type);
    // A type need not define each colour. What it leaves out keeps its present value, so the
    // result can depend on the type that was set before.
    if (colors.PanelFill)
        FFillColor = *colors.PanelFill;
    if (colors.PanelStroke)
        FStrokeColor = *colors.PanelStroke;
    UpdateLook();
    if (FOnColorTypeChange)
        FOnColorTypeChange(this);
}

void TQLMPanel::SetFillColor(const TQLMColor &color)
{
    FFillColor = color;
    UpdateLook();
}

void TQLMPanel::SetStrokeColor(const TQLMColor &color)
{
    FStrokeColor = color;
    UpdateLook();
}

void TQLMPanel::SetMarkedColorType(TQLMColorType type)
{
    FMarkedColorType = type;
    const TQLMColorTypeColors &colors = QLMColorTypeColors(type);
    if (colors.MarkedFill)
        FMarkedFillColor = *colors.MarkedFill;
    if (colors.MarkedStroke)
        FMarkedStrokeColor = *colors.MarkedStroke;
    UpdateLook();
    // Shares its handler with SetColorType, so a handler cannot tell from the call which of the
    // two types changed.
    if (FOnColorTypeChange)
        FOnColorTypeChange(this);
}

void TQLMPanel::SetMarkedFillColor(const TQLMColor &color)
{
    FMarkedFillColor = color;
    UpdateLook();
}

void TQLMPanel::SetMarkedStrokeColor(const TQLMColor &color)
{
    FMarkedStrokeColor = color;
    UpdateLook();
}

void TQLMPanel::SetCornerRadius(const TQLMCornerRadius &radius)
{
    FCornerRadius = radius;
    const int r = radius[FScreenLayout];
    SetRadii(r, r);
    // The fog lies over the whole panel and needs the same corners, or it would show outside the
    // rounded ones.
    if (FFog)
        FFog->SetRadii(r, r);
}

bool TQLMPanel::Enabled() const
{
    // With a fog, the state is read from the fog and not from Qt. isHidden is used because a fog
    // that was told to show inside a window not yet on screen is neither hidden nor visible, and
    // the panel must count as disabled then.
    if (FFog)
        return FFog->parent() != this || FFog->isHidden();
    return !testAttribute(Qt::WA_Disabled);
}

void TQLMPanel::SetEnabled(bool value)
{
    if (!FFog) {
        QWidget::setEnabled(value);
        return;
    }
    // With a fog the panel itself stays enabled; the fog covers it instead.
    QWidget::setEnabled(true);
    if (value) {
        FFog->hide();
        return;
    }
    // Qt hides a widget when its parent changes, so the fog is attached before the show() below.
    // The geometry is set here too, because resizeEvent skips a fog that is not attached yet.
    if (FFog->parent() != this)
        FFog->setParent(this);
    FFog->SetRadii(XRadius(), YRadius());
    FFog->setGeometry(rect());
    FFog->SetOpacity(0.75);
    FFog->SetFill({TBrushKind::Solid, QLMBlue});
    FFog->SetStroke({TBrushKind::None, QLMBlack});
    // Controls added to the panel after the last showing would otherwise lie above the fog.
    FFog->raise();
    FFog->show();
}

void TQLMPanel::SetShowFogIfDisabled(bool value)
{
    // Read before the fog comes or goes, because Enabled() answers from a different source with
    // and without one. The SetEnabled at the end carries the state over: a panel disabled through
    // Qt becomes enabled for Qt but covered by the new fog, and removing the fog disables it
    // through Qt again.
    const bool previous = Enabled();
    if (value) {
        if (!FFog) {
            FFog = new TRectangle(nullptr);
            FFog->SetStroke({TBrushKind::None, QLMBlack});
            FFog->SetFill({TBrushKind::Solid, QLMBlue});
            FFog->SetOpacity(0.5);
        }
    } else if (FFog) {
        FFog->hide();
        FFog->setParent(nullptr);
        delete FFog;
        FFog = nullptr;
    }
    SetEnabled(previous);
}

void TQLMPanel::resizeEvent(QResizeEvent *event)
{
    TRectangle::resizeEvent(event);
    if (FFog && FFog->parent() == this)
        FFog->setGeometry(rect());
}

TQLMRectPanel::TQLMRectPanel(QWidget *parent) : TQLMPanel(parent)
{
    resize(DEFAULT_QLM_RECT_PANEL_WIDTH, DEFAULT_QLM_RECT_PANEL_HEIGHT);
    TQLMPanel::SetColorType(QLMRectPanelColors);
    TQLMPanel::SetCornerRadius(QLMRectPanelRadius);
}

TQLMRoundRectPanel::TQLMRoundRectPanel(QWidget *parent) : TQLMPanel(parent)
{
    resize(DEFAULT_QLM_RECT_PANEL_WIDTH, DEFAULT_QLM_RECT_PANEL_HEIGHT);
    TQLMPanel::SetColorType(QLMRectPanelColors);
    TQLMPanel::SetCornerRadius(QLMRoundRectPanelRadius);
}

TQLMBackground::TQLMBackground(QWidget *parent) : TQLMPanel(parent)
{
    TQLMPanel::SetColorType(QLMBackgroundColors);
    TQLMPanel::SetCornerRadius(QLMBackgroundRadius);
    SetAlign(TAlignLayout::Client);
}

TQLMBottomBar::TQLMBottomBar(QWidget *parent) : TQLMPanel(parent)
{
    resize(DEFAULT_QLM_BOTTOM_BAR_WIDTH, DEFAULT_QLM_BOTTOM_BAR_HEIGHT);
    TQLMPanel::SetColorType(QLMBottomBarColors);
    TQLMPanel::SetCornerRadius(QLMBottomBarRadius);
    // Keeps the bar in its own theme. The controls on it still get a new theme when the walk comes
    // from a panel around the bar.
    SetCanChangeTheme(false);
    SetAlign(TAlignLayout::Bottom);
}

// ---------------------------------------------------------------------------------------------------------
// TQLMLabel

TQLMLabel::TQLMLabel(QWidget *parent) : QLabel(parent)
{
    setFont(QLMFont(QLM_LABEL_TEXT_FONT_SIZE));
    TQLMLabel::SetColorType(QLMWhiteOrBlue);
}

void TQLMLabel::SetText(const QString &text)
{
    setText(text);
    // Blanks around the text serve the layout only, so the spoken name goes without them.
    setAccessibleName(text.trimmed());
    if (FAutoSize)
        adjustSize();
}

void TQLMLabel::SetTextColor(const TQLMColor &color)
{
    FTextColor = color;
    ApplyColor();
}

QColor TQLMLabel::PaintedColor() const
{
    QColor c = ToQColor(FTextColor[FTheme]);
    // The label's opacity is multiplied into the colour's own alpha: 0.8 at opacity 0.5 is painted
    // with 0.4. FTextColor stays as it was set, so the opacity can change again without loss.
    c.setAlphaF(c.alphaF() * FOpacity);
    return c;
}

void TQLMLabel::ApplyColor()
{
    SetWidgetTextColor(this, PaintedColor());
}

void TQLMLabel::SetOpacity(double opacity)
{
    FOpacity = opacity;
    ApplyColor();
}

void TQLMLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    if (FAutoSize)
        adjustSize();
}

void TQLMLabel::SetTheme(TQLMColorTheme theme)
{
    if (!FCanChangeTheme)
        return;
    FTheme = theme;
    // Fetches the type's label colour again; where the type has one, it replaces a colour given
    // through SetTextColor.
    SetColorType(FColorType);
    SetThemeForAllChildren(this, theme);
}

void TQLMLabel::SetScreenLayout(TQLMScreenLayout layout)
{
    FScreenLayout = layout;
}

void TQLMLabel::SetColorType(TQLMColorType type)
{
    FColorType = type;
    if (const auto &text = QLMColorTypeColors(type).LabelText)
        SetTextColor(*text);
}

void TQLMLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // The new font changes the room the text needs, so an auto-sized label is measured again.
    if (event->type() == QEvent::FontChange && FAutoSize)
        adjustSize();
}

// ---------------------------------------------------------------------------------------------------------
// TQLMButton

TQLMButton::TQLMButton(QWidget *parent) : QAbstractButton(parent)
{
    FShadow = MakeShadow(this, 0.25, 0.25, QLMGray);
    setGraphicsEffect(FShadow);
    FShadowEffect = FShadow->isEnabled();
    // The string works as a flag: as long as it is not empty, the shadow goes away while the
    // button is held down.
    FShadowTrigger = FShadowEffect ? QStringLiteral("IsPressed=false") : QString();
    resize(DEFAULT_QLM_BUTTON_WIDTH, DEFAULT_QLM_BUTTON_HEIGHT);
    setFont(QLMFont(QLM_BUTTON_TEXT_FONT_SIZE, true));
    TQLMButton::SetCornerRadius(QLMButtonRadius);
    TQLMButton::SetColorType(QLMButtonColors);
    connect(this, &QAbstractButton::pressed, this, [this] { UpdateShadowForPress(); });
    connect(this, &QAbstractButton::released, this, [this] { UpdateShadowForPress(); });
}

// Picks the colours for the current theme, fill mode and enabled state and stores them; paintEvent
// only draws what was stored. A setter that changes one of the inputs therefore has to end up
// here, or the button keeps its old look.
void TQLMButton::Update()
{
    const bool enabled = isEnabled();
    const TQLMColorTheme t = FTheme;
    if (FIsFilled) {
        FPaintedFill = {TBrushKind::Solid, enabled ? FColor[t] : FDisabledColor[t]};
        FPaintedStroke = enabled ? FOutlineColor[t] : FDisabledOutlineColor[t];
        FPaintedText = enabled ? FTextColor[t] : FDisabledTextColor[t];
    } else {
        FPaintedFill = {TBrushKind::None, 0};
        FPaintedStroke = enabled ? FOutlineColor[t] : FDisabledOutlineColor[t];
        // An outline button on the bright ground shows its text in its own colour, enabled or not.
        FPaintedText = t == QLMDark ? FTextColor[t] : FColor[t];
    }
    update();
}

void TQLMButton::SetTheme(TQLMColorTheme theme)
{
    if (!FCanChangeTheme)
        return;
    FTheme = theme;
    Update();
}

void TQLMButton::SetScreenLayout(TQLMScreenLayout layout)
{
    FScreenLayout = layout;
    SetCornerRadius(FCornerRadius);
}

void TQLMButton::SetColorType(TQLMColorType type)
{
    FColorType = type;
    // A type sets more than the button colour: the outline follows that colour, and the text and
    // disabled colours go back to their defaults. Colours set one by one are lost, so set them
    // after the type.
    if (const auto &color = QLMColorTypeColors(type).ButtonColor)
        FColor = *color;
    FDisabledColor = QLMButtonDisabledColor;
    FTextColor = QLMButtonTextColor;
    FOutlineColor = FColor;
    FDisabledOutlineColor = QLMButtonDisabledColor;
    FDisabledTextColor = QLMButtonTextColor;
    Update();
}

void TQLMButton::SetColor(const TQLMColor &color)
{
    // The outline does not follow; it keeps its colour until SetOutlineColor or SetColorType is
    // called.
    FColor = color;
    Update();
}

void TQLMButton::SetDisabledColor(const TQLMColor &color)
{
    FDisabledColor = color;
    Update();
}

void TQLMButton::SetOutlineColor(const TQLMColor &color)
{
    FOutlineColor = color;
    Update();
}

void TQLMButton::SetDisabledOutlineColor(const TQLMColor &color)
{
    FDisabledOutlineColor = color;
    Update();
}

void TQLMButton::SetTextColor(const TQLMColor &color)
{
    FTextColor = color;
    Update();
}

void TQLMButton::SetDisabledTextColor(const TQLMColor &color)
{
    FDisabledTextColor = color;
    Update();
}

void TQLMButton::SetCornerRadius(const TQLMCornerRadius &radius)
{
    FCornerRadius = radius;
    // A rounded button gets half the height of its outline path, which lies half a thickness
    // inside each edge. Height 40 and thickness 2 give a path 38 high and a radius of 19, a full
    // half circle at both ends.
    FPaintedRadius = FRounded ? (height() - FOutlineThickness) / 2.0 : radius[FScreenLayout];
    Update();
}

void TQLMButton::SetRounded(bool value)
{
    if (FRounded == value)
        return;
    FRounded = value;
    SetCornerRadius(FCornerRadius);
}

void TQLMButton::SetOutlineThickness(float value)
{
    FOutlineThickness = value;
    // The thickness enters into the rounded radius, so that is worked out again; the call ends in
    // Update and so repaints.
    SetCornerRadius(FCornerRadius);
}

void TQLMButton::SetIsFilled(bool value)
{
    FIsFilled = value;
    // An outline button has no shadow. FShadowEffect keeps the wish, so the shadow returns when
    // the button is filled again.
    ApplyShadow(FIsFilled && FShadowEffect);
    SetTheme(FTheme);
    // A button that refuses theme changes still has to show its new look.
    Update();
}

void TQLMButton::SetShadowEffect(bool value)
{
    if (FShadowEffect == value)
        return;
    FShadowEffect = value;
    ApplyShadow(value);
}

void TQLMButton::ApplyShadow(bool enabled)
{
    FShadowTrigger = enabled ? QStringLiteral("IsPressed=false") : QString();
    // A button held down at this moment stays without a shadow until UpdateShadowForPress runs on
    // its release.
    FShadow->setEnabled(enabled && !isDown());
}

void TQLMButton::UpdateShadowForPress()
{
    if (!FShadowTrigger.isEmpty())
        FShadow->setEnabled(!isDown());
}

void TQLMButton::SetText(const QString &text)
{
    setText(text);
    // The captions keep leading blanks as room for an icon; the name a screen reader speaks does not.
    setAccessibleName(text.trimmed());
    SetTextColor(FTextColor);
}

TAlphaColor TQLMButton::FocusRingColor() const
{
    // On a filled button the ring is drawn on the fill and needs a colour that stands out from it;
    // on an outline button it takes the text's colour, which already does.
    return FIsFilled ? QLMFocusOnFillColor[FTheme] : FPaintedText;
}

void TQLMButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = FOutlineThickness;
    const QRectF r = QRectF(rect()).adjusted(t / 2, t / 2, -t / 2, -t / 2);
    QPainterPath path;
    path.addRoundedRect(r, FPaintedRadius, FPaintedRadius);
    if (FPaintedFill.Kind == TBrushKind::Solid)
        painter.fillPath(path, ToQColor(FPaintedFill.Color));
    // Hover and press tint the button towards the theme's tint colour; a disabled button shows neither.
    if (isEnabled() && (isDown() || testAttribute(Qt::WA_UnderMouse))) {
        // isDown() decides first, so a pressed button under the mouse gets the press tint alone
        // and not both.
        painter.setOpacity(isDown() ? QLM_PRESSED_TINT_OPACITY : QLM_HOVER_TINT_OPACITY);
        painter.fillPath(path, ToQColor(QLMHoverTintColor[FTheme]));
        // Without this the outline, the ring and the text below would be drawn as faint as the
        // tint.
        painter.setOpacity(1);
    }
    if (t > 0) {
        // No brush has been set on the painter, so drawPath strokes the outline and leaves the
        // fill and tint as they are.
        painter.setPen(QPen(ToQColor(FPaintedStroke), t));
        painter.drawPath(path);
    }
    if (FocusVisible()) {
        // Inside the button, one ring width away from its edge: the size never changes.
        const double w = QLM_FOCUS_RING_WIDTH;
        // The pen is centred on the ring, so with outline t and ring width w it covers the band
        // from t + w to t + 2w, leaving a gap of w inside the outline.
        const QRectF ring = QRectF(rect()).adjusted(t + w * 1.5, t + w * 1.5, -t - w * 1.5, -t - w * 1.5);
        const double radius = qMax(0.0, FPaintedRadius - w);
        painter.setPen(QPen(ToQColor(FocusRingColor()), w));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(ring, radius, radius);
    }
    painter.setPen(ToQColor(FPaintedText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
}

void TQLMButton::keyPressEvent(QKeyEvent *event)
{
    // A held key clicks only once, since its repeats are not taken here. With a modifier the key
    // goes to the base class, which also handles the space bar.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Nothing of the button is used after the click, whose handlers may do anything, such as
        // close the window it stands in.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TQLMButton::focusInEvent(QFocusEvent *event)
{
    // The reason for the focus is known only in this event, so it is kept for painting. A mouse
    // click gives no ring; Tab does, and so do focus set by the program and the return to the
    // window.
    FFocusVisible = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void TQLMButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void TQLMButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // paintEvent reads the hover state when it draws, so entering and leaving need nothing but a
    // repaint.
    update();
}

void TQLMButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void TQLMButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The painted colours depend on the enabled state and are stored, so a repaint alone would
    // show the old ones.
    if (event->type() == QEvent::EnabledChange)
        Update();
}

void TQLMButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Only a rounded button's radius depends on the height.
    if (FRounded)
        SetCornerRadius(FCornerRadius);
}

// ---------------------------------------------------------------------------------------------------------
// TQLMGroup

TQLMGroup::TQLMGroup(QWidget *parent) : TQLMPanel(parent), FCaption(new QLabel(this))
{
    resize(DEFAULT_QLM_GROUP_WIDTH, DEFAULT_QLM_GROUP_HEIGHT);
    TQLMPanel::SetColorType(QLMGroupColors);
    TQLMPanel::SetCornerRadius(QLMGroupRadius);
    FCaption->setFont(QLMFont(QLM_GROUP_CAPTION_FONT_SIZE, true));
    FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    TQLMGroup::SetTextColor(QLMGroupCaptionColor);
    SetCaptionText(QStringLiteral("TITLE:"));
}

void TQLMGroup::SetTextColor(const TQLMColor &color)
{
    FTextColor = color;
    // The caption is a plain QLabel and not a TQLMLabel, so the theme walk passes it by and its
    // colour has to be set from here.
    SetWidgetTextColor(FCaption, ToQColor(color[Theme()]));
}

void TQLMGroup::SetCaptionText(const QString &text)
{
    FCaptionText = text;
    FCaption->setText(text);
    setAccessibleName(text);
    // Called by hand to place the caption again, as its height comes from the text; the null event
    // keeps the panel's own resize handling out.
    resizeEvent(nullptr);
}

void TQLMGroup::SetTheme(TQLMColorTheme theme)
{
    TQLMPanel::SetTheme(theme);
    // Reads the theme back from the panel, so a group that refuses theme changes keeps the caption
    // colour it has.
    SetTextColor(FTextColor);
}

void TQLMGroup::resizeEvent(QResizeEvent *event)
{
    if (event)
        TQLMPanel::resizeEvent(event);
    FCaption->setGeometry(QLM_GROUP_CAPTION_X, QLM_GROUP_CAPTION_Y, width() - 2 * QLM_GROUP_CAPTION_X,
                          FCaption->sizeHint().height());
}

// ---------------------------------------------------------------------------------------------------------
// TQLMParameter

TQLMParameter::TQLMParameter(QWidget *parent)
    : TQLMRectPanel(parent), FLabel(new QLabel(this)), FValue(new QLabel(this))
{
    resize(DEFAULT_QLM_PARAMETER_WIDTH, DEFAULT_QLM_PARAMETER_HEIGHT);
    SetSides(SideTop);
    FLabel->setFont(QLMFont(QLM_PARAMETER_LABEL_FONT_SIZE));
    FLabel->setText(QStringLiteral("Nazwa parametru:"));
    FValue->setFont(QLMFont(QLM_PARAMETER_VALUE_FONT_SIZE, true));
    for (QLabel *label : {FLabel, FValue}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Mouse events go through both labels to the row itself, so the whole row acts as one
        // surface.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    TQLMParameter::SetColorType(QLMParameterColors);
    LayoutLabels();
    UpdateAccessible();
}

void TQLMParameter::PaintLabel()
{
    SetWidgetTextColor(FLabel, ToQColor(FLabelColor[Theme()]));
}

void TQLMParameter::PaintValue()
{
    // The value has two colours, and FAlerted chooses between them. The setters for the colour not
    // in use only store it until the state changes.
    SetWidgetTextColor(FValue, ToQColor((FAlerted ? FAlertedColor : FValueColor)[Theme()]));
}

void TQLMParameter::SetLabelColor(const TQLMColor &color)
{
    FLabelColor = color;
    PaintLabel();
}

void TQLMParameter::SetValueColor(const TQLMColor &color)
{
    FValueColor = color;
    if (!FAlerted)
        PaintValue();
}

void TQLMParameter::SetAlertedColor(const TQLMColor &color)
{
    FAlertedColor = color;
    if (FAlerted)
        PaintValue();
}

QString TQLMParameter::GetLabelText() const
{
    return FLabel->text();
}

void TQLMParameter::SetLabelText(const QString &text)
{
    FLabel->setText(text);
    UpdateAccessible();
}

QString TQLMParameter::GetValueText() const
{
    return FValue->text();
}

void TQLMParameter::SetValueText(const QString &text)
{
    FValue->setText(text);
    UpdateAccessible();
}

void TQLMParameter::SetLabelWidth(double width)
{
    FLabelWidth = width;
    LayoutLabels();
}

void TQLMParameter::SetAlerted(bool value)
{
    if (FAlerted == value)
        return;
    FAlerted = value;
    // FAlerted is already changed here, so the repaint at the end of SetColorType picks the right
    // value colour. This also puts all the row's colours back to the defaults.
    SetColorType(ColorType());
}

void TQLMParameter::SetTheme(TQLMColorTheme theme)
{
    TQLMRectPanel::SetTheme(theme);
    // The base class does not know the two text labels, so their colours are set again for the
    // theme now in force.
    SetColorType(ColorType());
}

void TQLMParameter::SetColorType(TQLMColorType type)
{
    // The type is only recorded: the colours below are the same for each type.
    StoreColorType(type);
    SetFillColor(QLMParameterFillColor);
    SetStrokeColor(QLMParameterStrokeColor);
    SetLabelColor(QLMParameterLabelColor);
    // Stored directly and painted once at the end, where the setters would paint the value for the
    // one in use.
    FValueColor = QLMParameterValueColor;
    FAlertedColor = QLMParameterAlertedColor;
    PaintValue();
}

void TQLMParameter::LayoutLabels()
{
    const int labelWidth = qRound(FLabelWidth);
    FLabel->setGeometry(0, 0, labelWidth, height());
    const int valueX = labelWidth + QLM_PARAMETER_VALUE_GAP;
    // The value takes what is left after the label and a gap on either side of it; a row too
    // narrow for that gives it width 0, not a negative one.
    FValue->setGeometry(valueX, 0, qMax(0, width() - valueX - QLM_PARAMETER_VALUE_GAP), height());
}

void TQLMParameter::UpdateAccessible()
{
    // The label text is heard as the name of the row and the value as its description, so both
    // setters have to come through here.
    setAccessibleName(FLabel->text());
    setAccessibleDescription(FValue->text());
}

void TQLMParameter::resizeEvent(QResizeEvent *event)
{
    TQLMRectPanel::resizeEvent(event);
    LayoutLabels();
}

// ---------------------------------------------------------------------------------------------------------
// TQLMCheckBox, TQLMRadioButton

namespace {

// Shared by the check box and the radio button: the colours of the box and its point, and where box and
// label stand.
// How the box shows the keyboard focus, the mouse over it and a press.
struct TBoxLook {
    bool Focused = false;
    bool Hovered = false;
    bool Pressed = false;
};

void UpdateBoxParts(QWidget *box, TShape *background, TShape *point, TQLMLabel *label, bool textOnTheLeft,
                    TBoxLook look)
{
    // The label keeps the theme for the whole control; the box button has no copy of its own.
    const TQLMColorTheme t = label->Theme();
    background->SetFill(
        {TBrushKind::Solid, look.Pressed ? QLMPressedBoxFillColor[t] : QLMCheckBoxFillColor[t]});
    // The outline carries the focus (a wider ring in the focus colour) and the hover; the box keeps its size.
    const TAlphaColor stroke = look.Focused   ? QLMFocusColor[t]
                               : look.Hovered ? QLMHoverStrokeColor[t]
                                              : QLMCheckBoxStrokeColor[t];
    background->SetStroke({background->Stroke().Kind, stroke});
    background->SetStrokeThickness(look.Focused ? QLM_FOCUS_RING_WIDTH : 1);
    point->SetFill({TBrushKind::Solid, QLMCheckBoxPointFillColor[t]});
    point->SetStroke({point->Stroke().Kind, QLMCheckBoxPointStrokeColor[t]});
    const int bw = background->width();
    const int y = (box->height() - bw) / 2;
    // A gap of 8 parts box and text: a control 200 wide with a box of 20 leaves 172 for the label.
    // The two sides differ only in position and alignment.
    const int labelWidth = qMax(0, box->width() - bw - 8);
    if (textOnTheLeft) {
        background->move(box->width() - bw, y);
        label->setGeometry(0, 0, labelWidth, box->height());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        background->move(0, y);
        label->setGeometry(bw + 8, 0, labelWidth, box->height());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Builds the parts and hands them back through the reference parameters. The point is a child of
// the background, so it moves along when the box changes sides. UpdateBoxParts later replaces the
// colours but keeps the stroke kinds chosen here: the box has an outline, the point has none.
template <typename Shape>
void MakeBoxParts(QWidget *box, Shape *&background, Shape *&point, TQLMLabel *&label, int size, int pointSize)
{
    background = new Shape(box);
    background->resize(size, size);
    background->SetFill({TBrushKind::Solid, QLMWhite});
    background->SetStroke({TBrushKind::Solid, QLMGray});
    background->setGraphicsEffect(MakeShadow(background, 0.15, 0.15, QLMBlack));
    background->SetHitTest(false);
    point = new Shape(background);
    // Centres the point: a size of 20 with a point of 8 gives a margin of 6 on each side.
    const int margin = (size - pointSize) / 2;
    point->setGeometry(margin, margin, pointSize, pointSize);
    point->SetFill({TBrushKind::Solid, QLMBlack});
    point->SetStroke({TBrushKind::None, QLMWhite});
    point->setGraphicsEffect(MakeShadow(point, 0.25, 0.25, QLMGray));
    point->SetHitTest(false);
    label = new TQLMLabel(box);
    label->setFont(box->font());
    label->SetColorType(QLMRadioButtonColors);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

template <class Button, class Shape>
TQLMBoxButton<Button, Shape>::TQLMBoxButton(QWidget *parent, int width, int height, int pointSize)
    : Button(parent)
{
    this->resize(width, height);
    // Set before the parts are made, because MakeBoxParts copies the control's font to the label.
    this->setFont(QLMFont(QLM_LABEL_TEXT_FONT_SIZE));
    MakeBoxParts(this, FBackground, FPoint, FText, height, pointSize);
    FText->SetText(this->text());
    QObject::connect(this, &QAbstractButton::toggled, this, [this] { Changed(); });
    QObject::connect(this, &QAbstractButton::pressed, this, [this] { UpdateBox(); });
    QObject::connect(this, &QAbstractButton::released, this, [this] { UpdateBox(); });
    UpdateBox();
    // No handler can be set yet, so this call only hides or shows the point to match the checked
    // state.
    Changed();
}

template <class Button, class Shape> TQLMColorTheme TQLMBoxButton<Button, Shape>::Theme() const
{
    return FText ? FText->Theme() : QLMBright;
}

template <class Button, class Shape> TQLMScreenLayout TQLMBoxButton<Button, Shape>::ScreenLayout() const
{
    return FText ? FText->ScreenLayout() : QLMHorizontal;
}

template <class Button, class Shape> TQLMColorType TQLMBoxButton<Button, Shape>::ColorType() const
{
    return FText ? FText->ColorType() : QLMWhiteOrBlue;
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::SetText(const QString &text)
{
    this->setText(text);
    this->setAccessibleName(text.trimmed());
    // The base button holds the text for Qt, while the label is what shows it, as paintEvent draws
    // nothing; both have to be kept the same.
    FText->SetText(text);
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::SetTextOnTheLeft(bool value)
{
    if (FTextOnTheLeft == value)
        return;
    FTextOnTheLeft = value;
    UpdateBox();
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::SetTheme(TQLMColorTheme theme)
{
    // The theme goes to the label first, because UpdateBox reads it back from there for the box
    // colours.
    FText->SetTheme(theme);
    UpdateBox();
}

template <class Button, class Shape>
void TQLMBoxButton<Button, Shape>::SetScreenLayout(TQLMScreenLayout layout)
{
    FText->SetScreenLayout(layout);
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::SetColorType(TQLMColorType type)
{
    FText->SetColorType(type);
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::UpdateBox()
{
    const bool enabled = this->isEnabled();
    // Hover and press show only on an enabled control; the focus is passed on as it is.
    UpdateBoxParts(
        this, FBackground, FPoint, FText, FTextOnTheLeft,
        {FocusVisible(), enabled && this->testAttribute(Qt::WA_UnderMouse), enabled && this->isDown()});
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::Changed()
{
    // Runs on toggled, so the point and the handler follow a setChecked from code just as they
    // follow a click, but not a setChecked that changes nothing.
    FPoint->setVisible(this->isChecked());
    if (FOnChange)
        FOnChange(this);
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::paintEvent(QPaintEvent *)
{
    // The box, its point and the label are child shapes that paint themselves.
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::resizeEvent(QResizeEvent *event)
{
    Button::resizeEvent(event);
    UpdateBox();
    if (FOnResize)
        FOnResize(this);
}

template <class Button, class Shape> void TQLMBoxButton<Button, Shape>::changeEvent(QEvent *event)
{
    Button::changeEvent(event);
    // Setting the font in the constructor already raises a change event, before the label exists.
    if (!FText)
        return;
    if (event->type() == QEvent::FontChange) {
        // The text is drawn by the label, so a new font on the control has no effect until it is
        // passed on.
        FText->setFont(this->font());
    } else if (event->type() == QEvent::StyleChange) {
        SetTheme(Theme());
        if (FOnApplyStyleLookup)
            FOnApplyStyleLookup(this);
    }
}

template <class Button, class Shape> bool TQLMBoxButton<Button, Shape>::hitButton(const QPoint &pos) const
{
    // The whole control reacts to a click, including the gap and the empty part beside a short
    // text, not just the indicator and text area of Qt's own boxes.
    return this->rect().contains(pos);
}

template <class Button, class Shape> bool TQLMBoxButton<Button, Shape>::event(QEvent *event)
{
    // Stored before the base class handles the event; the box is then updated after it, from the
    // state the event has left behind.
    if (event->type() == QEvent::FocusIn)
        FFocusVisible = static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason;
    const bool result = Button::event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::EnabledChange:
        if (FBackground)
            UpdateBox();
        break;
    default:
        break;
    }
    return result;
}

// The template's member functions are defined in this source file, so the pairs other files use
// have to be instantiated here. A new pair of button and shape needs its own line.
template class TQLMBoxButton<QCheckBox, TRectangle>;
template class TQLMBoxButton<QRadioButton, TCircle>;

TQLMCheckBox::TQLMCheckBox(QWidget *parent)
    : TQLMCheckBoxBase(parent, DEFAULT_QLM_CHECK_BOX_WIDTH, DEFAULT_QLM_CHECK_BOX_HEIGHT, 8)
{
}

TQLMRadioButton::TQLMRadioButton(QWidget *parent)
    : TQLMRadioButtonBase(parent, DEFAULT_QLM_RADIO_BUTTON_WIDTH, DEFAULT_QLM_RADIO_BUTTON_HEIGHT, 10)
{
}

// ---------------------------------------------------------------------------------------------------------
// TBottomBarData

TBottomBarData TBottomBarData::Create(bool AsStatus)
{
    TBottomBarData data;
    // Both Changed flags are set in either case; AsStatus decides only the two values, and turns
    // both off.
    data.AdvancedSettingsAvailableChanged = true;
    data.AdvancedSettingsAvailable = !AsStatus;
    data.FiscalizationCreatorAvailableChanged = true;
    data.FiscalizationCreatorAvailable = !AsStatus;
    return data;
}

// ---------------------------------------------------------------------------------------------------------
// Tree walks and recolouring

namespace {

// Gives one object the theme. True when the object has passed the theme on to its own descendants already,
// so that the walk need not go through them a second time.
bool ApplyTheme(QObject *object, TQLMColorTheme theme)
{
    if (auto *panel = qobject_cast<TQLMPanel *>(object)) {
        // A panel that refuses the theme has not passed it on, so the walk goes on into its
        // children: its own look stays, but the controls inside it still change.
        const bool walks = panel->CanChangeTheme();
        panel->SetTheme(theme);
        return walks;
    }
    if (auto *button = qobject_cast<TQLMButton *>(object)) {
        button->SetTheme(theme);
        // A button does not pass the theme on, so the walk looks at its children itself.
        return false;
    }
    if (auto *label = qobject_cast<TQLMLabel *>(object)) {
        const bool walks = label->CanChangeTheme();
        label->SetTheme(theme);
        return walks;
    }
    if (auto *checkBox = qobject_cast<TQLMCheckBox *>(object)) {
        checkBox->SetTheme(theme);
        return false;
    }
    if (auto *radio = qobject_cast<TQLMRadioButton *>(object)) {
        radio->SetTheme(theme);
        return false;
    }
    return false;
}

} // namespace

void SetThemeForAllChildren(QObject *object, TQLMColorTheme theme)
{
    // A copy of the list, because a theme handler called on the way may add or remove children.
    const QObjectList children = object->children();
    for (QObject *child : children)
        if (!ApplyTheme(child, theme))
            SetThemeForAllChildren(child, theme);
}

// Differs from SetThemeForAllChildren in how it treats a panel that refuses: met here, such a
// panel ends the walk for its whole subtree, whereas below a panel that accepts the theme its
// children are still reached.
void ChangeTheme(QObject *root, TQLMColorTheme theme)
{
    if (auto *panel = qobject_cast<TQLMPanel *>(root)) {
        // A panel that takes the theme passes it to everything inside it; one that refuses it shields it.
        if (panel->CanChangeTheme())
            panel->SetTheme(theme);
        return;
    }
    if (auto *label = qobject_cast<TQLMLabel *>(root))
        label->SetTheme(theme);
    else if (auto *radio = qobject_cast<TQLMRadioButton *>(root))
        radio->SetTheme(theme);
    else if (auto *checkBox = qobject_cast<TQLMCheckBox *>(root))
        checkBox->SetTheme(theme);
    const QObjectList children = root->children();
    for (QObject *child : children)
        ChangeTheme(child, theme);
}

void RecolorQLMImages(QObject *root, quint32 oldColor, quint32 newColor)
{
    if (auto *image = qobject_cast<TQLMImage *>(root); image && image->CanChangeColor())
        image->ChangeColor(oldColor, newColor);
    // The children are visited even when the object itself is an image that refuses the change.
    const QObjectList children = root->children();
    for (QObject *child : children)
        RecolorQLMImages(child, oldColor, newColor);
}

void RecolorSVGImageList(TSVGIconImageList *list, quint32 oldColor, quint32 newColor)
{
    const QString oldPattern = ColorPattern(oldColor);
    const QString newPattern = ColorPattern(newColor);
    // Handles the plain colour form only; the form with a blank, which TQLMImage::ChangeColor also
    // knows, stays as it is.
    for (int i = 0; i < list->Count(); ++i)
        list->SetSVGText(i, QString(list->SVGText(i)).replace(oldPattern, newPattern, Qt::CaseSensitive));
}

void ChangeImageColor(TRectangle *rectangle, quint32 oldColor, quint32 newColor)
{
    const QObjectList children = rectangle->children();
    for (QObject *child : children) {
        auto *image = qobject_cast<TQLMImage *>(child);
        if (!image)
            continue;
        const bool canChange = image->CanChangeColor();
        // Lifts the image's own refusal for this one change and restores it afterwards. Icons on
        // selectable rectangles can so stay out of RecolorQLMImages and still follow the
        // selection. Only direct children are changed.
        image->SetCanChangeColor(true);
        image->ChangeColor(oldColor, newColor);
        image->SetCanChangeColor(canChange);
    }
}

bool GetIsSelected(const TRectangle *rectangle)
{
    // The fill colour itself is the selection state; there is no separate flag. Code that gives
    // such a rectangle another fill therefore also changes this answer.
    return rectangle->Fill().Kind == TBrushKind::Solid && rectangle->Fill().Color == SELECTED_RECTANGLE_COLOR;
}

void SetIsSelected(TRectangle *rectangle, bool value)
{
    if (value) {
        rectangle->SetFill({TBrushKind::Solid, SELECTED_RECTANGLE_COLOR});
        // The outline has the unselected colour in both states, so only the fill and the icons
        // show the selection.
        rectangle->SetStroke({rectangle->Stroke().Kind, UNSELECTED_RECTANGLE_COLOR});
        ChangeImageColor(rectangle, QLM_ICON_BLUE, QLM_ICON_WHITE);
    } else {
        rectangle->SetFill({TBrushKind::Solid, UNSELECTED_RECTANGLE_COLOR});
        rectangle->SetStroke({rectangle->Stroke().Kind, UNSELECTED_RECTANGLE_COLOR});
        ChangeImageColor(rectangle, QLM_ICON_WHITE, QLM_ICON_BLUE);
    }
}

void Toggle(TRectangle *rectangle)
{
    SetIsSelected(rectangle, !GetIsSelected(rectangle));
}

namespace {
QPointer<QWidget> &MainFormSlot()
{
    // Created at the first call, so it is ready even for code that runs during static
    // initialisation. The QPointer turns null when the form is destroyed, so ApplicationMainForm
    // returns null then and not a stale pointer.
    static QPointer<QWidget> form;
    return form;
}
} // namespace

QWidget *ApplicationMainForm()
{
    return MainFormSlot();
}

void SetApplicationMainForm(QWidget *form)
{
    MainFormSlot() = form;
}

// ---------------------------------------------------------------------------------------------------------
// TQLMLinkLabel

TQLMLinkLabel::TQLMLinkLabel(QWidget *parent) : TQLMLabel(parent)
{
    // The link can be reached with Tab as well as by a click; a plain QLabel takes no focus.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Room for the focus ring beside the text.
    setContentsMargins(QLM_LINK_TEXT_INSET, 0, QLM_LINK_TEXT_INSET, 0);
}

void TQLMLinkLabel::Click()
{
    if (FOnClick)
        FOnClick(this);
}

QRect TQLMLinkLabel::TextRect() const
{
    const QRect area = contentsRect();
    // Measures the text where the alignment puts it, so the focus ring follows a centred or
    // right-aligned link. The cut with the contents area keeps a text that is too long from
    // pushing the ring out.
    const QRect text = fontMetrics().boundingRect(area, int(alignment()) | Qt::TextSingleLine, this->text());
    return text.intersected(area);
}

void TQLMLinkLabel::paintEvent(QPaintEvent *event)
{
    TQLMLabel::paintEvent(event);
    if (!FocusVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = QLM_FOCUS_RING_WIDTH;
    // Round the text with a little air, kept inside the label.
    const QRectF ring = QRectF(TextRect().adjusted(-4, -2, 4, 2))
                            .intersected(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
    painter.setPen(QPen(ToQColor(QLMFocusColor[Theme()]), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, 3, 3);
}

void TQLMLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label does not count, so a press can be taken back by moving the mouse
    // away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Click();
        return;
    }
    TQLMLabel::mouseReleaseEvent(event);
}

void TQLMLinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Repeats of a held key and keys with a modifier fall through to the base class, so
        // holding a key opens the link once.
        if (!event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
            event->accept();
            Click();
            return;
        }
        break;
    default:
        break;
    }
    TQLMLabel::keyPressEvent(event);
}

void TQLMLinkLabel::focusInEvent(QFocusEvent *event)
{
    // As with the buttons, focus from a mouse click shows no ring.
    FFocusVisible = event->reason() != Qt::MouseFocusReason;
    TQLMLabel::focusInEvent(event);
    update();
}

void TQLMLinkLabel::focusOutEvent(QFocusEvent *event)
{
    TQLMLabel::focusOutEvent(event);
    update();
}

void TQLMLinkLabel::SetUnderline(bool value)
{
    QFont f = font();
    // Setting a font raises a font change and a new layout, which is avoided when nothing changes.
    if (f.underline() == value)
        return;
    f.setUnderline(value);
    setFont(f);
}

void TQLMLinkLabel::enterEvent(QEnterEvent *event)
{
    TQLMLabel::enterEvent(event);
    SetUnderline(true);
}

void TQLMLinkLabel::leaveEvent(QEvent *event)
{
    TQLMLabel::leaveEvent(event);
    SetUnderline(false);
}

// ---------------------------------------------------------------------------------------------------------
// Accessibility

void SetAccessibleRole(QWidget *widget, int role)
{
    // Stored as a dynamic property, which works on any widget and needs no class of its own. The
    // factory below looks for it, and TQLMAccessiblePanel reads it.
    widget->setProperty(QLMAccessibleRoleProperty, role);
}

namespace {

// A button, check box, radio button or link of the control set: a leaf (its box, point, label and icon are
// its own drawing) with a press action.
class TQLMAccessibleLeaf : public QAccessibleWidget {
public:
    TQLMAccessibleLeaf(QWidget *widget, QAccessible::Role role, std::function<void()> press)
        : QAccessibleWidget(widget, role), FPress(std::move(press))
    {
        // A link is a label without such a signal, so only the buttons register one.
        if (qobject_cast<QAbstractButton *>(widget))
            addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    // These three overrides belong together: they hide the child widgets from assistive
    // technology, which would otherwise find the point and the text as objects of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // The name is looked for in the accessible name, then in the button's text, then in
            // the label's, so a control whose text was set through Qt alone is still heard. The
            // result is trimmed, as captions may begin with blanks.
            QString name = widget()->accessibleName();
            if (name.isEmpty())
                if (auto *button = qobject_cast<QAbstractButton *>(widget()))
                    name = button->text();
            if (name.isEmpty())
                if (auto *label = qobject_cast<QLabel *>(widget()))
                    name = label->text();
            return name.trimmed();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
            s.pressed = button->isDown();
            // A plain push button reports no checked state, so it is not announced as unchecked.
            if (button->isCheckable()) {
                s.checkable = true;
                s.checked = button->isChecked();
            }
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled control does not offer the press action; an enabled one lists it first.
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &name) override
    {
        // The enabled state is checked again, as it may have changed since the action names were
        // asked for.
        if (name == pressAction() && widget()->isEnabled())
            FPress();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    std::function<void()> FPress;
};

// A panel, or any widget that asks for a role: the role is read when asked, so the order in which a control
// gets its role and its name does not matter.
class TQLMAccessiblePanel : public QAccessibleWidget {
public:
    explicit TQLMAccessiblePanel(QWidget *widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(QLMAccessibleRoleProperty);
        if (role.isValid())
            return QAccessible::Role(role.toInt());
        // A panel with a name is a pane; without one it only lays out or decorates.
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Pane;
    }
};

// A combo box: heard by its own name, its choice as its value (Qt's own interface names a combo box by its
// current text on this platform, so seven of them are heard as "brak"); one without a name is heard by
// its choice, as before.
class TQLMAccessibleComboBox : public QAccessibleWidget {
public:
    explicit TQLMAccessibleComboBox(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        // Objects connected to this signal count as controlled by the combo box.
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override
    {
        auto *combo = static_cast<QComboBox *>(widget());
        if (t == QAccessible::Name) {
            // A name of blanks only counts as no name.
            const QString name = combo->accessibleName().trimmed();
            return name.isEmpty() ? combo->currentText() : name;
        }
        if (t == QAccessible::Value)
            return combo->currentText();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks the factory with the object's own class name first and then with each base class name in
// turn, until an interface comes back. A test for a base class therefore also catches its
// descendants, and a null result passes the question on, in the end to Qt's own interfaces.
QAccessibleInterface *QLMAccessibleFactory(const QString &classname, QObject *object)
{
    // Qt may ask about objects that are not widgets; they are left to others.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // An editable combo box is left out and keeps Qt's own interface.
    if (auto *combo = qobject_cast<QComboBox *>(widget);
        combo && !combo->isEditable() && classname == QLatin1String("TQLMComboBox"))
        return new TQLMAccessibleComboBox(combo);
    // A role set on the widget is honoured at the first question, the one with its own class name,
    // before a base class name further down could match.
    if (widget->property(QLMAccessibleRoleProperty).isValid() &&
        classname == QLatin1String(widget->metaObject()->className()))
        return new TQLMAccessiblePanel(widget);
    if (classname == QLatin1String("TQLMLinkLabel")) {
        // The name comes from the object's own class chain, so the match makes this cast valid.
        auto *link = static_cast<TQLMLinkLabel *>(widget);
        return new TQLMAccessibleLeaf(widget, QAccessible::Link, [link] { link->Click(); });
    }
    if (classname == QLatin1String("TQLMButton")) {
        auto *button = static_cast<QAbstractButton *>(widget);
        // The press goes through click(), so a screen reader sets off the same signals and check
        // changes as a mouse click.
        return new TQLMAccessibleLeaf(widget, QAccessible::Button, [button] { button->click(); });
    }
    if (classname == QLatin1String("TQLMCheckBox") || classname == QLatin1String("TQLMRadioButton")) {
        auto *button = static_cast<QAbstractButton *>(widget);
        return new TQLMAccessibleLeaf(widget,
                                      classname == QLatin1String("TQLMCheckBox") ? QAccessible::CheckBox
                                                                                 : QAccessible::RadioButton,
                                      [button] { button->click(); });
    }
    if (classname == QLatin1String("TQLMImage"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    // Reached for shapes and for panels, which descend from TShape, once no more specific name has
    // matched.
    if (classname == QLatin1String("TShape"))
        return new TQLMAccessiblePanel(widget);
    return nullptr;
}

// The comma expression installs the factory while the program's static objects are set up and
// yields true; the constant only gives the call a place to run.
const bool QLMAccessibilityInstalled = (QAccessible::installFactory(QLMAccessibleFactory), true);

} // namespace

void CloseCompleterWithDialog(QFileDialog &Dialog)
{
    // The dialog is also the context of the connection, so the captured reference is not used
    // after the dialog is gone. The completers are searched for when the dialog finishes, which
    // includes those created while it was open.
    QObject::connect(&Dialog, &QDialog::finished, &Dialog, [&Dialog] {
        for (QCompleter *completer : Dialog.findChildren<QCompleter *>())
            if (QAbstractItemView *popup = completer->popup(); popup && popup->isVisible())
                popup->hide();
    });
}
