#pragma once

#include <QElapsedTimer>

// The window's own caption bar with the maker's logo, the program's name and description and the three
// system buttons.

#include "QLM.Controls.h"

#include <QLabel>
#include <functional>

extern QString rstrSysButtonMinimize;
extern QString rstrSysButtonMaximize;
extern QString rstrSysButtonRestore;
extern QString rstrSysButtonClose;
extern QString rstrSysButtonReturnToMainForm;
// Accessible name of the maker's wordmark in the caption's logo.
extern QString rstrWordmark;

class TQLMLogo : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMLogo(QWidget *parent = nullptr);

    TQLMImage *Image;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

enum class TQLMSysButtonType {
    Custom = 0,
    Minimize = 1,
    Maximize = 2,
    Restore = 3,
    Close = 4,
    ReturnToMainForm = 5
};

class TQLMSysButton : public TQLMButton {
    Q_OBJECT
public:
    explicit TQLMSysButton(QWidget *parent = nullptr);

    TQLMSysButtonType ButtonType() const { return FButtonType; }
    void SetButtonType(TQLMSysButtonType type);
    TQLMImage *Icon() const { return FIcon; }
    const TNotifyEvent &OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Clicked();

    TQLMImage *FIcon;
    TQLMSysButtonType FButtonType = TQLMSysButtonType::Custom;
    TNotifyEvent FOnClick;
    // Since the button last changed its kind: a close button that was the home button a moment ago does not
    // take the second click of a pair meant for the home button.
    QElapsedTimer FTypeChanged;
    bool FPressedTooSoon = false;
};

// Narrow screens: the caption's description gives way when the bar has no room for it in front of the
// buttons at the bar's right end. Given the bar's width, the room those buttons take (from the leftmost one's
// left edge to the bar's end), the fixed parts of the left group (logo, margins, separator, name, the gap
// before the buttons) and the description's full width, the description is shown whole when it fits,
// shortened with an ellipsis when at least QLM_CAPTION_MIN_DESCRIPTION_WIDTH is left, else not at all
// (0; its separator goes with it).
constexpr int QLM_CAPTION_MIN_DESCRIPTION_WIDTH = 120;
constexpr int QLM_CAPTION_BUTTON_GAP = 16;
int CaptionDescriptionWidth(int BarWidth, int ReservedRight, int FixedLeft, int DescriptionWidth);

// The caption's description: it keeps its whole text (what the translator and assistive technology read) and
// paints it shortened with "..." to its width. A text changed after the bar laid it out asks for a new
// layout.
class TQLMCaptionDescription : public QLabel {
public:
    explicit TQLMCaptionDescription(QWidget *parent) : QLabel(parent) {}
    // The text as painted at the label's present width.
    QString ShownText() const;
    // The text the last layout measured, and what runs when the text has changed since.
    QString LaidOutText;
    std::function<void()> OnStale;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TQLMCaptionBar : public TQLMPanel {
    Q_OBJECT
public:
    explicit TQLMCaptionBar(QWidget *parent = nullptr);

    QString ApplicationName() const;
    void SetApplicationName(const QString &text);
    QString Description() const;
    void SetDescription(const QString &text);
    TQLMLogo *Logo() const { return FLogo; }
    TQLMSysButton *SysButtonMinimize() const { return FSysButtonMinimize; }
    TQLMSysButton *SysButtonRestore() const { return FSysButtonRestore; }
    TQLMSysButton *SysButtonClose() const { return FSysButtonClose; }
    const TNotifyEvent &OnResized() const { return FOnResized; }
    void SetOnResized(TNotifyEvent handler) { FOnResized = std::move(handler); }
    TQLMCaptionDescription *DescriptionLabel() const { return FDescription; }
    QLabel *ApplicationNameLabel() const { return FApplicationName; }
    // Left edge of the leftmost visible control at the bar's right end (the system buttons and whatever the
    // form puts beside them).
    int RightControlsLeft() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Lets the window system move the window with the mouse; false when it cannot.
    virtual bool StartWindowDrag();

private:
    void LayoutChildren();
    // Places the logo, description, separator and name in the room the right-hand controls leave.
    void LayoutLeftGroup();
    bool IsLeftGroup(const QObject *object) const;

    TQLMLogo *FLogo = nullptr;
    QLabel *FApplicationName = nullptr;
    TRectangle *FSeparator = nullptr;
    TQLMCaptionDescription *FDescription = nullptr;
    TQLMSysButton *FSysButtonMinimize = nullptr;
    TQLMSysButton *FSysButtonRestore = nullptr;
    TQLMSysButton *FSysButtonClose = nullptr;
    TNotifyEvent FOnResized;
};

// The first caption bar in a form's tree, searched depth first.
TQLMCaptionBar *FindCaptionBar(QObject *root);
