/*
 * Lays out a window's caption bar and carries out the actions of its system buttons. The buttons
 * are placed from the right end first; the left group then shares the room they leave, and the
 * description is the part that shrinks or disappears. A new layout follows a resize, a text set
 * through the bar, a moved, shown or hidden control on the right, and a paint in which the
 * description finds its text replaced. A button acts on the window it stands in according to its
 * kind, and then calls its own handler if it has one.
 */
#include "QLM.Controls.CaptionBar.h"

#include "SVGImages.SVGTexts.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>
#include <utility>

QString rstrSysButtonMinimize = QStringLiteral("Minimalizuj");
QString rstrSysButtonMaximize = QStringLiteral("Maksymalizuj");
QString rstrSysButtonRestore = QStringLiteral("Przywróć");
QString rstrSysButtonClose = QStringLiteral("Zamknij");
QString rstrSysButtonReturnToMainForm = QStringLiteral("Powrót do okna głównego");
QString rstrWordmark = QStringLiteral("QUELMAR");

namespace {

constexpr QSizeF WORDMARK_SIZE(117, 24.8);
constexpr int SYS_ICON_SIZE = 22;

// Sets the three palette groups alike, so the text stays white when the window loses focus or the
// label is disabled.
void SetWhiteText(QLabel *label)
{
    QPalette palette = label->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ToQColor(QLMWhite));
    label->setPalette(palette);
}

// Other state flags, such as the one for the active window, do not count.
bool InNormalState(const QWidget *form)
{
    return (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TQLMLogo

TQLMLogo::TQLMLogo(QWidget *parent) : TQLMPanel(parent), Image(new TQLMImage(this))
{
    SetAlign(TAlignLayout::Left);
    resize(DEFAULT_QLM_LOGO_WIDTH, height());
    TQLMPanel::SetColorType(QLMLogoBackgroundColors);
    TQLMPanel::SetCornerRadius(QLMLogoBackgroundRadius);
    // The height of 24.8 is rounded to 25 pixels.
    Image->resize(qRound(WORDMARK_SIZE.width()), qRound(WORDMARK_SIZE.height()));
    Image->SetHitTest(false);
    Image->SetSVGText(QLMIconSVGText(QLMIcon::Wordmark));
    // The maker's wordmark is a named picture for screen readers.
    Image->setAccessibleName(rstrWordmark);
}

void TQLMLogo::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    Image->move((width() - Image->width()) / 2, (height() - Image->height()) / 2);
}

// ---------------------------------------------------------------------------------------------------------
// TQLMSysButton

TQLMSysButton::TQLMSysButton(QWidget *parent) : TQLMButton(parent), FIcon(new TQLMImage(this))
{
    resize(DEFAULT_QLM_SYS_BUTTON_WIDTH, DEFAULT_QLM_SYS_BUTTON_HEIGHT);
    // The bright theme picks the grey blue half of QLMButtonColor; the dark half is orange. With
    // theme changes switched off afterwards, the button keeps that look on the bar, whose blue is
    // the same in both themes.
    SetTheme(QLMBright);
    SetCanChangeTheme(false);
    SetScreenLayout(QLMHorizontal);
    SetColorType(QLMButtonColors);
    SetIsFilled(true);
    FIcon->resize(SYS_ICON_SIZE, SYS_ICON_SIZE);
    FIcon->SetHitTest(false);
    // Mouse, keyboard and click() calls all arrive through this signal, so Clicked is the one
    // place where the button acts.
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
    SetButtonType(TQLMSysButtonType::Close);
}

void TQLMSysButton::SetButtonType(TQLMSysButtonType type)
{
    // Setting the same kind again must not restart the timer, or a press meant for the present
    // kind would be dropped.
    if (type == FButtonType)
        return;
    // The first kind a button gets is no change a click could have been meant for.
    if (FButtonType != TQLMSysButtonType::Custom)
        FTypeChanged.start();
    FButtonType = type;
    const char *icon = nullptr;
    QString name;
    switch (type) {
    case TQLMSysButtonType::Minimize:
        icon = QLMIcon::SysMinimize;
        name = rstrSysButtonMinimize;
        break;
    case TQLMSysButtonType::Maximize:
        icon = QLMIcon::SysMaximize;
        name = rstrSysButtonMaximize;
        break;
    case TQLMSysButtonType::Restore:
        icon = QLMIcon::SysRestore;
        name = rstrSysButtonRestore;
        break;
    case TQLMSysButtonType::Close:
        icon = QLMIcon::SysClose;
        name = rstrSysButtonClose;
        break;
    case TQLMSysButtonType::ReturnToMainForm:
        icon = QLMIcon::SysHome;
        name = rstrSysButtonReturnToMainForm;
        break;
    case TQLMSysButtonType::Custom:
        break;
    }
    // For Custom the icon is still null, and the button keeps the picture and accessible name it
    // had.
    if (icon) {
        FIcon->SetSVGText(QLMIconSVGText(QString::fromLatin1(icon)));
        setAccessibleName(name);
    }
}

void TQLMSysButton::Clicked()
{
    // Drops a click on Close whose press came too soon after the kind changed, together with the
    // call of the handler. The exchange clears the flag, so a following click from the keyboard,
    // which has no mouse press to reset it, goes through.
    if (FButtonType == TQLMSysButtonType::Close && std::exchange(FPressedTooSoon, false))
        return;
    // Without a parent window the button is its own window; form is then null and the actions on
    // it are skipped.
    QWidget *form = window() != this ? window() : nullptr;
    switch (FButtonType) {
    case TQLMSysButtonType::Minimize:
        if (form) {
            form->showMinimized();
            if (TQLMCaptionBar *bar = FindCaptionBar(form))
                bar->SysButtonRestore()->SetButtonType(TQLMSysButtonType::Maximize);
        }
        break;
    case TQLMSysButtonType::Maximize:
        if (form)
            form->showMaximized();
        // The button's kind remembers what the next click does. The change starts the timer again,
        // but only Close looks at it, so quick clicks can toggle the window back and forth.
        SetButtonType(TQLMSysButtonType::Restore);
        break;
    case TQLMSysButtonType::Restore:
        if (form)
            form->showNormal();
        SetButtonType(TQLMSysButtonType::Maximize);
        break;
    case TQLMSysButtonType::Close:
        // An own handler takes the decision to close.
        if (!FOnClick && form)
            form->close();
        break;
    case TQLMSysButtonType::ReturnToMainForm: {
        QWidget *mainForm = ApplicationMainForm() ? ApplicationMainForm() : form;
        // The list is taken once before the first window closes, so visibility is tested again at
        // each step. The main form stays open, or this button's own window if there is no main
        // form. A window that refuses to close does not stop the loop.
        const QWidgetList forms = QApplication::topLevelWidgets();
        for (QWidget *other : forms)
            if (other != mainForm && other->isWindow() && other->isVisible())
                other->close();
        break;
    }
    case TQLMSysButtonType::Custom:
        break;
    }
    // Runs after the built-in action, so the handler sees the window state and the button kind
    // already changed.
    if (FOnClick)
        FOnClick(this);
}

void TQLMSysButton::mousePressEvent(QMouseEvent *event)
{
    // A press within a double-click's time of the kind's change was meant for the kind before.
    FPressedTooSoon = FTypeChanged.isValid() && FTypeChanged.elapsed() < QApplication::doubleClickInterval();
    // The flag is set before the press is handled, because the click that reads it follows on
    // release.
    TQLMButton::mousePressEvent(event);
}

void TQLMSysButton::resizeEvent(QResizeEvent *event)
{
    TQLMButton::resizeEvent(event);
    FIcon->move((width() - FIcon->width()) / 2, (height() - FIcon->height()) / 2);
}

// ---------------------------------------------------------------------------------------------------------
// TQLMCaptionBar

TQLMCaptionBar::TQLMCaptionBar(QWidget *parent) : TQLMPanel(parent)
{
    SetAlign(TAlignLayout::Top);
    resize(width(), DEFAULT_QLM_CAPTION_HEIGHT);
    TQLMPanel::SetColorType(QLMCaptionBarColors);
    TQLMPanel::SetCornerRadius(QLMCaptionRadius);
    SetCanChangeTheme(false);

    // From here on, each child widget created reaches childEvent, which puts it under the bar's
    // event filter while the bar is still incomplete.
    FLogo = new TQLMLogo(this);
    FLogo->SetCornerRadius(QLMCaptionRadius);
    // Hit testing is off here, and the labels are transparent for the mouse, so that a press on
    // them reaches the bar and can drag the window.
    FLogo->SetHitTest(false);

    FDescription = new TQLMCaptionDescription(this);
    // Lets the label ask for a new layout when its text was changed without SetDescription.
    FDescription->OnStale = [this] { LayoutChildren(); };
    FDescription->setFont(QLMFont(15));
    FDescription->setWordWrap(false);
    FDescription->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWhiteText(FDescription);

    FSeparator = new TRectangle(this);
    FSeparator->resize(12, height());
    FSeparator->SetFill({TBrushKind::None, QLMWhite});
    FSeparator->SetStroke({TBrushKind::Solid, QLMGrayBlue});
    // Only the right edge is drawn, so the 12 pixel wide rectangle is a vertical line with the gap
    // to the description built in.
    FSeparator->SetSides(SideRight);
    FSeparator->SetHitTest(false);

    FApplicationName = new QLabel(QStringLiteral("HALVOR 2"), this);
    FApplicationName->setFont(QLMFont(15, true));
    FApplicationName->setWordWrap(false);
    FApplicationName->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWhiteText(FApplicationName);

    FSysButtonMinimize = new TQLMSysButton(this);
    FSysButtonMinimize->SetButtonType(TQLMSysButtonType::Minimize);
    FSysButtonRestore = new TQLMSysButton(this);
    FSysButtonRestore->SetButtonType(TQLMSysButtonType::Maximize);
    // Created last, because the layout methods take a null FSysButtonClose as the sign that the
    // bar is not complete.
    FSysButtonClose = new TQLMSysButton(this);
    // The starting kind; a window whose button should close the window itself has to set Close.
    FSysButtonClose->SetButtonType(TQLMSysButtonType::ReturnToMainForm);

    setAccessibleName(FApplicationName->text());
    SetAccessibleRole(this, QAccessible::TitleBar);
    LayoutChildren();
}

QString TQLMCaptionBar::ApplicationName() const
{
    return FApplicationName->text();
}

void TQLMCaptionBar::SetApplicationName(const QString &text)
{
    FApplicationName->setText(text);
    setAccessibleName(text);
    // The name is shown at its full width, so a longer one takes room from the description.
    LayoutChildren();
}

QString TQLMCaptionBar::Description() const
{
    return FDescription->text();
}

void TQLMCaptionBar::SetDescription(const QString &text)
{
    // The label may paint it shortened; its text, and so its accessible name, stays whole.
    FDescription->setText(text);
    FDescription->setAccessibleName(text);
    setAccessibleDescription(text);
    LayoutChildren();
}

QString TQLMCaptionDescription::ShownText() const
{
    // Measured as the bar measures it: a text that fits is never shortened by the metrics' own rounding.
    if (int(std::ceil(fontMetrics().horizontalAdvance(text()))) <= width())
        return text();
    // Cuts the text at the right end to the width the bar granted and marks the cut with an
    // ellipsis.
    return fontMetrics().elidedText(text(), Qt::ElideRight, width());
}

void TQLMCaptionDescription::paintEvent(QPaintEvent *)
{
    // LayoutLeftGroup records the text it measured in LaidOutText, so a difference means the text
    // changed since. Recording the new text at once keeps a second paint from queueing another
    // layout.
    if (text() != LaidOutText && OnStale) {
        // Translated or otherwise replaced behind the bar's back: measure again once this paint is done.
        LaidOutText = text();
        setAccessibleName(text());
        // Queued because the layout moves and hides widgets, this label among them, which must not
        // happen in the middle of its paint.
        QMetaObject::invokeMethod(this, OnStale, Qt::QueuedConnection);
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    // Drawn here instead of by QLabel, which would paint the whole text and clip it.
    painter.drawText(contentsRect(), int(alignment()), ShownText());
}

// Returns the width to give the description, with 0 meaning hidden. With a bar of 1000, 110
// reserved on the right and 400 fixed on the left, the room is 490: a text of 300 gets 300, and
// one of 600 is cut to 490. A text that fits is shown however narrow it is; the minimum applies
// only to a shortened one.
int CaptionDescriptionWidth(int BarWidth, int ReservedRight, int FixedLeft, int DescriptionWidth)
{
    const int room = BarWidth - ReservedRight - FixedLeft;
    if (DescriptionWidth <= room)
        return DescriptionWidth;
    if (room >= QLM_CAPTION_MIN_DESCRIPTION_WIDTH)
        return room;
    return 0;
}

// Left to right: logo, description, separator, program name; the system buttons at the right end.
void TQLMCaptionBar::LayoutChildren()
{
    if (!FSysButtonClose)
        return;
    const int h = height();
    const int y = (h - FSysButtonClose->height()) / 2;
    // In a bar 1024 wide and 46 high, the 30 pixel buttons stand at y 8 and at x 986, 952 and 918,
    // from right to left.
    FSysButtonClose->move(width() - 8 - FSysButtonClose->width(), y);
    FSysButtonRestore->move(FSysButtonClose->x() - 4 - FSysButtonRestore->width(), y);
    FSysButtonMinimize->move(FSysButtonRestore->x() - 4 - FSysButtonMinimize->width(), y);
    // Comes last because it measures its room from where the buttons now stand.
    LayoutLeftGroup();
}

bool TQLMCaptionBar::IsLeftGroup(const QObject *object) const
{
    return object == FLogo || object == FDescription || object == FSeparator || object == FApplicationName;
}

// Finds the left edge of the leftmost control outside the left group, including controls added to
// the bar by others. Without such a control the full width is free.
int TQLMCaptionBar::RightControlsLeft() const
{
    int left = width();
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // isHidden tells whether the control itself was hidden. isVisible would be false for every
        // control before the window is first shown, and no room would be kept for them.
        if (child && !IsLeftGroup(child) && !child->isHidden())
            left = qMin(left, child->x());
    }
    return left;
}

void TQLMCaptionBar::LayoutLeftGroup()
{
    // Children announce themselves while the bar is still being built.
    if (!FApplicationName || !FSysButtonClose)
        return;
    const int h = height();
    FLogo->setGeometry(0, 0, FLogo->width(), h);
    const int nameWidth = FApplicationName->sizeHint().width();
    const QString description = FDescription->text();
    FDescription->LaidOutText = description;
    // An empty description gets the width 0, which hides the separator as well.
    const int fullWidth = description.isEmpty()
                              ? 0
                              : int(std::ceil(FDescription->fontMetrics().horizontalAdvance(description)));
    // What must fit besides the description: the logo, a gap of 12, the separator of 12, another
    // gap of 12, the program name and the gap before the buttons.
    const int fixedLeft = FLogo->width() + 12 + 12 + 12 + nameWidth + QLM_CAPTION_BUTTON_GAP;
    // The calls need this-> because the new local variable already hides the method's name in its
    // own initialiser.
    const int width =
        CaptionDescriptionWidth(this->width(), this->width() - RightControlsLeft(), fixedLeft, fullWidth);
    FDescription->setVisible(width > 0);
    FSeparator->setVisible(width > 0);
    int x = FLogo->width() + 12;
    FDescription->setGeometry(x, 0, width, h);
    if (width > 0) {
        x += width;
        // The line keeps 12 pixels clear above and below, so a bar of 46 gives it 22; qMax stops a
        // bar lower than 24 from producing a negative height.
        FSeparator->setGeometry(x, 12, 12, qMax(0, h - 24));
        x += 12 + 12;
    }
    // With a logo of 127 the name starts at 139 without a description, and at 139 + 200 + 24 = 363
    // with one 200 wide.
    FApplicationName->setGeometry(x, 0, nameWidth, h);
}

void TQLMCaptionBar::childEvent(QChildEvent *event)
{
    TQLMPanel::childEvent(event);
    // The event arrives while the child is still being constructed, so only its being a widget can
    // be tested, not its final class.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

// The left group is left out because LayoutLeftGroup moves those widgets itself, and reacting to
// that would start the layout again from within.
bool TQLMCaptionBar::eventFilter(QObject *watched, QEvent *event)
{
    // A control at the right end that moves, appears or goes away changes the room of the left group.
    if (watched->parent() == this && !IsLeftGroup(watched)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        // These two events report a control being shown or hidden within the bar, even while the
        // window itself is not on the screen.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            LayoutLeftGroup();
            break;
        default:
            break;
        }
    }
    // The filter only watches; the base class decides whether the event goes on to the control.
    return TQLMPanel::eventFilter(watched, event);
}

void TQLMCaptionBar::resizeEvent(QResizeEvent *event)
{
    TQLMPanel::resizeEvent(event);
    LayoutChildren();
    // Called after the layout, so the handler finds the children at their new places.
    if (FOnResized)
        FOnResized(this);
}

void TQLMCaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        TQLMPanel::mousePressEvent(event);
        return;
    }
    // A maximised or minimised window is not moved by its caption.
    const QWidget *mainForm = ApplicationMainForm() ? ApplicationMainForm() : window();
    if (!InNormalState(mainForm))
        return;
    StartWindowDrag();
}

bool TQLMCaptionBar::StartWindowDrag()
{
    QWindow *handle = window()->windowHandle();
    // Hands the move over to the window system. The result is false if the native window does not
    // exist yet or the platform cannot do it; mousePressEvent takes no notice of it.
    return handle && handle->startSystemMove();
}

void TQLMCaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Goes through the button, so the window state, the icon and the button kind change together,
    // and a disabled button also blocks the double click.
    if (event->button() == Qt::LeftButton)
        FSysButtonRestore->click();
}

// Searches depth first in child order and returns the first bar met, or null. The root itself is
// not tested, only what lies below it.
TQLMCaptionBar *FindCaptionBar(QObject *root)
{
    for (QObject *child : root->children()) {
        if (auto *bar = qobject_cast<TQLMCaptionBar *>(child))
            return bar;
        if (TQLMCaptionBar *bar = FindCaptionBar(child))
            return bar;
    }
    return nullptr;
}
