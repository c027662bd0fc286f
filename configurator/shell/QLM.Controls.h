#pragma once

// The program's themed control set: shapes, SVG image, panels, group, label, button, parameter row, check
// box, radio button, the tree walks that switch the theme or recolour icons, the selectable tiles and the
// status record of the bottom bar. Every control paints itself from the colour model of QLM.Consts.

#include "QLM.Consts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>

class QGraphicsDropShadowEffect;

// An event that carries only its sender.
using TNotifyEvent = std::function<void(QObject *sender)>;

// ---------------------------------------------------------------------------------------------------------
// Shapes: a filled and outlined rectangle or circle, the ground most controls stand on.

enum class TBrushKind { None, Solid };

struct TBrush {
    TBrushKind Kind = TBrushKind::Solid;
    TAlphaColor Color = QLMWhite;
    bool operator==(const TBrush &) const = default;
};

// Sides of a rectangle that carry its stroke.
enum TSide : int { SideTop = 1, SideLeft = 2, SideBottom = 4, SideRight = 8 };
using TSides = int;
constexpr TSides AllSides = SideTop | SideLeft | SideBottom | SideRight;

// How a shape places itself in its parent: at an edge, or filling what the edge-aligned siblings leave.
enum class TAlignLayout { None, Top, Bottom, Left, Right, Client };

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);

    const TBrush &Fill() const { return FFill; }
    void SetFill(const TBrush &brush);
    const TBrush &Stroke() const { return FStroke; }
    void SetStroke(const TBrush &brush);
    double StrokeThickness() const { return FStrokeThickness; }
    void SetStrokeThickness(double thickness);
    double Opacity() const { return FOpacity; }
    void SetOpacity(double opacity);
    // Hit-testable shapes take the mouse; others let it through to what lies below.
    bool HitTest() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void SetHitTest(bool value) { setAttribute(Qt::WA_TransparentForMouseEvents, !value); }

    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout align);
    QMargins Margins() const { return FMargins; }
    void SetMargins(const QMargins &margins);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Part of the widget the shape covers; the whole widget unless a control keeps room for more.
    virtual QRect ShapeBounds() const { return rect(); }
    // Outline of the shape inside the given rectangle.
    virtual QPainterPath ShapePath(const QRectF &rect) const = 0;
    // Strokes only some sides; the default strokes the whole outline.
    virtual void PaintStroke(QPainter &painter, const QRectF &rect) const;

private:
    void WatchParent();
    static void RealignChildren(QWidget *parent);

    TBrush FFill;
    TBrush FStroke{TBrushKind::Solid, QLMBlack};
    double FStrokeThickness = 1;
    double FOpacity = 1;
    TAlignLayout FAlign = TAlignLayout::None;
    QMargins FMargins;
    QPointer<QWidget> FWatchedParent;
};

class TRectangle : public TShape {
    Q_OBJECT
public:
    explicit TRectangle(QWidget *parent = nullptr);

    TSides Sides() const { return FSides; }
    void SetSides(TSides sides);
    double XRadius() const { return FXRadius; }
    double YRadius() const { return FYRadius; }
    void SetRadii(double xRadius, double yRadius);

protected:
    QPainterPath ShapePath(const QRectF &rect) const override;
    void PaintStroke(QPainter &painter, const QRectF &rect) const override;

private:
    TSides FSides = AllSides;
    double FXRadius = 0;
    double FYRadius = 0;
};

class TCircle : public TShape {
    Q_OBJECT
public:
    explicit TCircle(QWidget *parent = nullptr);

protected:
    QPainterPath ShapePath(const QRectF &rect) const override;
};

// ---------------------------------------------------------------------------------------------------------
// SVG icon.

class TQLMImage : public QWidget {
    Q_OBJECT
public:
    explicit TQLMImage(QWidget *parent = nullptr);

    bool CanChangeColor() const { return FCanChangeColor; }
    void SetCanChangeColor(bool value) { FCanChangeColor = value; }
    QString SVGText() const { return FSVGText; }
    // Replaces the drawing, turns interpolation back on and repaints.
    void SetSVGText(const QString &text);
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool value);
    bool HitTest() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void SetHitTest(bool value) { setAttribute(Qt::WA_TransparentForMouseEvents, !value); }

    // Changes one icon colour ("fill:#..." or, failing that, "fill: #...") to another.
    void ChangeColor(quint32 oldColor, quint32 newColor);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool FCanChangeColor = true;
    bool FDisableInterpolation = false;
    QString FSVGText;
    QSvgRenderer FRenderer;
};

// A list of SVG icons for grids and lists.
class TSVGIconImageList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int Count() const { return FItems.size(); }
    int Add(const QString &name, const QString &svgText);
    QString Name(int index) const { return FItems.at(index).Name; }
    QString SVGText(int index) const { return FItems.at(index).SVGText; }
    void SetSVGText(int index, const QString &svgText) { FItems[index].SVGText = svgText; }
    // The icon drawn at the given size.
    QPixmap Pixmap(int index, const QSize &size) const;

private:
    struct TItem {
        QString Name;
        QString SVGText;
    };
    QList<TItem> FItems;
};

// ---------------------------------------------------------------------------------------------------------
// Panels.

class TQLMPanel : public TRectangle {
    Q_OBJECT
public:
    explicit TQLMPanel(QWidget *parent = nullptr);
    ~TQLMPanel() override;

    TQLMColor FillColor() const { return FFillColor; }
    TQLMColor StrokeColor() const { return FStrokeColor; }
    TQLMColor MarkedFillColor() const { return FMarkedFillColor; }
    TQLMColor MarkedStrokeColor() const { return FMarkedStrokeColor; }
    TQLMCornerRadius CornerRadius() const { return FCornerRadius; }
    TQLMColorTheme Theme() const { return FTheme; }
    bool CanChangeTheme() const { return FCanChangeTheme; }
    void SetCanChangeTheme(bool value) { FCanChangeTheme = value; }
    TQLMScreenLayout ScreenLayout() const { return FScreenLayout; }
    TQLMColorType ColorType() const { return FColorType; }
    TQLMColorType MarkedColorType() const { return FMarkedColorType; }
    bool IsMarked() const { return FIsMarked; }
    void SetIsMarked(bool value);
    // The frame of an input control shows the keyboard focus of its control (a wider outline in the focus
    // colour) and the mouse over it (the hover outline); for keyboard and mouse use.
    void SetInputLook(bool focused, bool hovered);
    bool InputFocused() const { return FInputFocused; }
    bool InputHovered() const { return FInputHovered; }

    const TNotifyEvent &OnThemeChange() const { return FOnThemeChange; }
    void SetOnThemeChange(TNotifyEvent handler) { FOnThemeChange = std::move(handler); }
    const TNotifyEvent &OnScreenLayoutChange() const { return FOnScreenLayoutChange; }
    void SetOnScreenLayoutChange(TNotifyEvent handler) { FOnScreenLayoutChange = std::move(handler); }
    const TNotifyEvent &OnColorTypeChange() const { return FOnColorTypeChange; }
    void SetOnColorTypeChange(TNotifyEvent handler) { FOnColorTypeChange = std::move(handler); }

    // Enabled as the panel shows it: with a fog, a "disabled" panel stays enabled under the fog.
    bool Enabled() const;
    void SetEnabled(bool value);
    bool ShowFogIfDisabled() const { return FFog != nullptr; }
    void SetShowFogIfDisabled(bool value);
    TRectangle *Fog() const { return FFog; }

    virtual void SetTheme(TQLMColorTheme theme);
    virtual void SetScreenLayout(TQLMScreenLayout layout);
    virtual void SetColorType(TQLMColorType type);
    virtual void SetFillColor(const TQLMColor &color);
    virtual void SetStrokeColor(const TQLMColor &color);
    virtual void SetMarkedColorType(TQLMColorType type);
    virtual void SetMarkedFillColor(const TQLMColor &color);
    virtual void SetMarkedStrokeColor(const TQLMColor &color);
    virtual void SetCornerRadius(const TQLMCornerRadius &radius);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Paints fill and stroke from the colour pairs for the current theme and marking.
    void UpdateLook();
    // Records the colour type without taking its colours (for controls with colours of their own).
    void StoreColorType(TQLMColorType type);

private:
    TRectangle *FFog = nullptr;
    TQLMColorTheme FTheme = QLMBright;
    bool FCanChangeTheme = true;
    TQLMScreenLayout FScreenLayout = QLMHorizontal;
    TQLMColorType FColorType = QLMPanelColors;
    TQLMColor FFillColor;
    TQLMColor FStrokeColor;
    TQLMColorType FMarkedColorType = QLMPanelColors;
    TQLMColor FMarkedFillColor;
    TQLMColor FMarkedStrokeColor;
    bool FIsMarked = false;
    bool FInputFocused = false;
    bool FInputHovered = false;
    TQLMCornerRadius FCornerRadius;
    TNotifyEvent FOnThemeChange;
    TNotifyEvent FOnScreenLayoutChange;
    TNotifyEvent FOnColorTypeChange;
};

class TQLMRectPanel : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMRectPanel(QWidget *parent = nullptr);
};

class TQLMRoundRectPanel : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMRoundRectPanel(QWidget *parent = nullptr);
};

class TQLMBackground : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMBackground(QWidget *parent = nullptr);
};

class TQLMBottomBar : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMBottomBar(QWidget *parent = nullptr);
};

// ---------------------------------------------------------------------------------------------------------
// Label.

class TQLMLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQLMLabel(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    // Sets the text and the accessible name with it.
    void SetText(const QString &text);
    TQLMColor TextColor() const { return FTextColor; }
    void SetTextColor(const TQLMColor &color);
    TQLMColorTheme Theme() const { return FTheme; }
    bool CanChangeTheme() const { return FCanChangeTheme; }
    void SetCanChangeTheme(bool value) { FCanChangeTheme = value; }
    TQLMScreenLayout ScreenLayout() const { return FScreenLayout; }
    TQLMColorType ColorType() const { return FColorType; }
    double Opacity() const { return FOpacity; }
    void SetOpacity(double opacity);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // The colour the text is painted in now.
    QColor PaintedColor() const;

    virtual void SetTheme(TQLMColorTheme theme);
    virtual void SetScreenLayout(TQLMScreenLayout layout);
    virtual void SetColorType(TQLMColorType type);

protected:
    void changeEvent(QEvent *event) override;

private:
    void ApplyColor();

    TQLMColorTheme FTheme = QLMBright;
    bool FCanChangeTheme = true;
    TQLMScreenLayout FScreenLayout = QLMHorizontal;
    TQLMColorType FColorType = QLMWhiteOrBlue;
    TQLMColor FTextColor = QLMWhiteOrBlueTextColor;
    double FOpacity = 1;
    bool FAutoSize = false;
};

// ---------------------------------------------------------------------------------------------------------
// Button.

class TQLMButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TQLMButton(QWidget *parent = nullptr);

    TQLMColor Color() const { return FColor; }
    TQLMColor DisabledColor() const { return FDisabledColor; }
    TQLMColor OutlineColor() const { return FOutlineColor; }
    TQLMColor DisabledOutlineColor() const { return FDisabledOutlineColor; }
    TQLMColor TextColor() const { return FTextColor; }
    TQLMColor DisabledTextColor() const { return FDisabledTextColor; }
    TQLMCornerRadius CornerRadius() const { return FCornerRadius; }
    TQLMColorTheme Theme() const { return FTheme; }
    bool CanChangeTheme() const { return FCanChangeTheme; }
    void SetCanChangeTheme(bool value) { FCanChangeTheme = value; }
    TQLMScreenLayout ScreenLayout() const { return FScreenLayout; }
    TQLMColorType ColorType() const { return FColorType; }
    bool IsFilled() const { return FIsFilled; }
    void SetIsFilled(bool value);
    bool ShadowEffect() const { return FShadowEffect; }
    void SetShadowEffect(bool value);
    bool Rounded() const { return FRounded; }
    void SetRounded(bool value);
    float OutlineThickness() const { return FOutlineThickness; }
    void SetOutlineThickness(float value);
    QString Text() const { return text(); }
    virtual void SetText(const QString &text);

    // What Update decided to paint: fill (none for an outline button), stroke, text and corner radius.
    const TBrush &PaintedFill() const { return FPaintedFill; }
    TAlphaColor PaintedStroke() const { return FPaintedStroke; }
    TAlphaColor PaintedText() const { return FPaintedText; }
    double PaintedRadius() const { return FPaintedRadius; }
    QGraphicsDropShadowEffect *Shadow() const { return FShadow; }
    // "IsPressed=false" while the shadow hides when the button is pressed, empty otherwise.
    QString ShadowTrigger() const { return FShadowTrigger; }
    // The focus ring shows while the button has the focus, unless the mouse gave it (a click).
    bool FocusVisible() const { return FFocusVisible && hasFocus(); }
    // The colour of the focus ring: against the fill of a filled button, the text colour of an outline one.
    TAlphaColor FocusRingColor() const;

    virtual void Update();
    virtual void SetTheme(TQLMColorTheme theme);
    virtual void SetScreenLayout(TQLMScreenLayout layout);
    virtual void SetColorType(TQLMColorType type);
    virtual void SetColor(const TQLMColor &color);
    virtual void SetDisabledColor(const TQLMColor &color);
    virtual void SetOutlineColor(const TQLMColor &color);
    virtual void SetDisabledOutlineColor(const TQLMColor &color);
    virtual void SetTextColor(const TQLMColor &color);
    virtual void SetDisabledTextColor(const TQLMColor &color);
    virtual void SetCornerRadius(const TQLMCornerRadius &radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Return and Enter click a focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ApplyShadow(bool enabled);
    void UpdateShadowForPress();

    QGraphicsDropShadowEffect *FShadow = nullptr;
    bool FCanChangeTheme = true;
    bool FIsFilled = true;
    bool FShadowEffect = true;
    bool FRounded = false;
    TQLMColorTheme FTheme = QLMBright;
    TQLMScreenLayout FScreenLayout = QLMHorizontal;
    TQLMColorType FColorType = QLMButtonColors;
    TQLMColor FColor = QLMButtonColor;
    TQLMColor FDisabledColor = QLMButtonDisabledColor;
    TQLMColor FOutlineColor = QLMButtonColor;
    TQLMColor FDisabledOutlineColor = QLMButtonDisabledColor;
    TQLMColor FTextColor = QLMButtonTextColor;
    TQLMColor FDisabledTextColor = QLMButtonTextColor;
    float FOutlineThickness = QLM_BUTTON_OUTLINE_THICKNESS;
    TQLMCornerRadius FCornerRadius = QLMButtonRadius;

    QString FShadowTrigger;
    bool FFocusVisible = false;
    TBrush FPaintedFill;
    TAlphaColor FPaintedStroke = 0;
    TAlphaColor FPaintedText = 0;
    double FPaintedRadius = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Group and parameter row.

class TQLMGroup : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMGroup(QWidget *parent = nullptr);

    TQLMColor TextColor() const { return FTextColor; }
    virtual void SetTextColor(const TQLMColor &color);
    QString CaptionText() const { return FCaptionText; }
    void SetCaptionText(const QString &text);
    QLabel *CaptionLabel() const { return FCaption; }

    void SetTheme(TQLMColorTheme theme) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *FCaption;
    TQLMColor FTextColor;
    QString FCaptionText;
};

class TQLMParameter : public TQLMRectPanel {
    Q_OBJECT
public:
    explicit TQLMParameter(QWidget *parent = nullptr);

    TQLMColor LabelColor() const { return FLabelColor; }
    virtual void SetLabelColor(const TQLMColor &color);
    virtual QString GetLabelText() const;
    virtual void SetLabelText(const QString &text);
    TQLMColor ValueColor() const { return FValueColor; }
    virtual void SetValueColor(const TQLMColor &color);
    virtual QString GetValueText() const;
    virtual void SetValueText(const QString &text);
    TQLMColor AlertedColor() const { return FAlertedColor; }
    virtual void SetAlertedColor(const TQLMColor &color);
    double LabelWidth() const { return FLabelWidth; }
    void SetLabelWidth(double width);
    bool Alerted() const { return FAlerted; }
    void SetAlerted(bool value);
    QLabel *Label() const { return FLabel; }
    QLabel *Value() const { return FValue; }

    void SetTheme(TQLMColorTheme theme) override;
    void SetColorType(TQLMColorType type) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void PaintLabel();
    void PaintValue();
    void LayoutLabels();
    void UpdateAccessible();

    QLabel *FLabel;
    QLabel *FValue;
    bool FAlerted = false;
    double FLabelWidth = QLM_PARAMETER_LABEL_WIDTH;
    TQLMColor FLabelColor = QLMParameterLabelColor;
    TQLMColor FValueColor = QLMParameterValueColor;
    TQLMColor FAlertedColor = QLMParameterAlertedColor;
};

// ---------------------------------------------------------------------------------------------------------
// Check box and radio button: a box (or circle) with a point and a themed label beside it.

// The parts both share, over the Qt button (Button) that holds the state; Shape is the box or the circle.
template <class Button, class Shape> class TQLMBoxButton : public Button {
public:
    QString Text() const { return this->text(); }
    virtual void SetText(const QString &text);
    bool TextOnTheLeft() const { return FTextOnTheLeft; }
    void SetTextOnTheLeft(bool value);
    TQLMColorTheme Theme() const;
    TQLMScreenLayout ScreenLayout() const;
    TQLMColorType ColorType() const;
    const TNotifyEvent &OnApplyStyleLookup() const { return FOnApplyStyleLookup; }
    void SetOnApplyStyleLookup(TNotifyEvent handler) { FOnApplyStyleLookup = std::move(handler); }
    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
    const TNotifyEvent &OnResize() const { return FOnResize; }
    void SetOnResize(TNotifyEvent handler) { FOnResize = std::move(handler); }
    Shape *Background() const { return FBackground; }
    Shape *Point() const { return FPoint; }
    TQLMLabel *Label() const { return FText; }
    // The focus ring round the box shows while the control has the focus, unless the mouse gave it.
    bool FocusVisible() const { return FFocusVisible && this->hasFocus(); }

    virtual void SetTheme(TQLMColorTheme theme);
    virtual void SetScreenLayout(TQLMScreenLayout layout);
    virtual void SetColorType(TQLMColorType type);

protected:
    // A control of the given size whose box is as high as the control, with a point of pointSize inside.
    TQLMBoxButton(QWidget *parent, int width, int height, int pointSize);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    // Focus, hover and press change the box's look.
    bool event(QEvent *event) override;

private:
    void UpdateBox();
    void Changed();

    bool FFocusVisible = false;

    Shape *FBackground = nullptr;
    Shape *FPoint = nullptr;
    TQLMLabel *FText = nullptr;
    bool FTextOnTheLeft = false;
    TNotifyEvent FOnApplyStyleLookup;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnResize;
};

using TQLMCheckBoxBase = TQLMBoxButton<QCheckBox, TRectangle>;
using TQLMRadioButtonBase = TQLMBoxButton<QRadioButton, TCircle>;
extern template class TQLMBoxButton<QCheckBox, TRectangle>;
extern template class TQLMBoxButton<QRadioButton, TCircle>;

class TQLMCheckBox : public TQLMCheckBoxBase {
    Q_OBJECT
public:
    explicit TQLMCheckBox(QWidget *parent = nullptr);
};

class TQLMRadioButton : public TQLMRadioButtonBase {
    Q_OBJECT
public:
    explicit TQLMRadioButton(QWidget *parent = nullptr);

    QString GetText() const { return text(); }
};

// ---------------------------------------------------------------------------------------------------------
// Link: a label that acts on a click, and on Return, Enter or Space while it has the focus. Hover underlines
// it; the keyboard focus draws a ring round its text. Screen readers see a link with a press action.

// The link's text stands this far inside the label, so the focus ring has room round it.
constexpr int QLM_LINK_TEXT_INSET = 5;

class TQLMLinkLabel : public TQLMLabel {
    Q_OBJECT
public:
    explicit TQLMLinkLabel(QWidget *parent = nullptr);

    const TNotifyEvent &OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }
    void Click();
    bool FocusVisible() const { return FFocusVisible && hasFocus(); }
    bool Hovered() const { return testAttribute(Qt::WA_UnderMouse); }
    // Where the text is drawn, in the label's coordinates.
    QRect TextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetUnderline(bool value);

    TNotifyEvent FOnClick;
    bool FFocusVisible = false;
};

// ---------------------------------------------------------------------------------------------------------
// Status record of the bottom bar.

struct TBottomBarData {
    bool AdvancedSettingsAvailableChanged = false;
    bool AdvancedSettingsAvailable = false;
    bool FiscalizationCreatorAvailableChanged = false;
    bool FiscalizationCreatorAvailable = false;
    bool DeviceNameChanged = false;
    QString DeviceName;
    bool TopStatusLabelTextChanged = false;
    QString TopStatusLabelText;
    bool TopStatusTextChanged = false;
    QString TopStatusText;
    bool BottomStatusLabelTextChanged = false;
    QString BottomStatusLabelText;
    bool BottomStatusTextChanged = false;
    QString BottomStatusText;

    // A record that sets the two button flags (available exactly when not a status update) and nothing else.
    static TBottomBarData Create(bool AsStatus);
};

using TUpdateStatusEvent = std::function<void(QObject *sender, const TBottomBarData &data)>;

// ---------------------------------------------------------------------------------------------------------
// Routines.

// Applies a theme to a control tree; a panel that refuses the theme shields everything inside it.
void ChangeTheme(QObject *root, TQLMColorTheme theme);
// Applies a theme to every themed control below an object, whatever refuses it on the way.
void SetThemeForAllChildren(QObject *object, TQLMColorTheme theme);
// Recolours every TQLMImage of a tree that allows it.
void RecolorQLMImages(QObject *root, quint32 oldColor, quint32 newColor);
// Recolours every item of an image list (the form without a blank only).
void RecolorSVGImageList(TSVGIconImageList *list, quint32 oldColor, quint32 newColor);
// Recolours the images directly inside a rectangle, whether they allow it or not.
void ChangeImageColor(TRectangle *rectangle, quint32 oldColor, quint32 newColor);

// Fills of a selectable tile.
constexpr TAlphaColor SELECTED_RECTANGLE_COLOR = 0xFF0F4681;
constexpr TAlphaColor UNSELECTED_RECTANGLE_COLOR = 0xFFFFFFFF;

bool GetIsSelected(const TRectangle *rectangle);
void SetIsSelected(TRectangle *rectangle, bool value);
void Toggle(TRectangle *rectangle);

// ---------------------------------------------------------------------------------------------------------
// Accessibility. Every themed control is found the way assistive technology finds it: buttons, check boxes,
// radio buttons and links are leaves with their visible text (trimmed) as name and a press action; images
// are graphics; a panel is a pane when it has a name, otherwise a filler that screen readers pass over. A
// widget may ask for another role with the property below (a dialog panel, the caption's title bar).
inline constexpr const char *QLMAccessibleRoleProperty = "qlmAccessibleRole";
void SetAccessibleRole(QWidget *widget, int role);

// The application's main form, which the caption bar and the system buttons refer to. Without one set, the
// window of the control in question counts as the main form.
QWidget *ApplicationMainForm();
void SetApplicationMainForm(QWidget *form);

// The file-name completer's pop-up is a window of its own: left open when its dialog closes, it would take
// the next click anywhere in the program. Every file dialog of Halvor2 closes it with itself.
class QFileDialog;
void CloseCompleterWithDialog(QFileDialog &Dialog);
