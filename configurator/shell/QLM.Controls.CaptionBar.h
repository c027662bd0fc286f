#pragma once

// The window's own caption bar with the maker's logo, the program's name and description and the three
// system buttons.

#include "QLM.Controls.h"

extern QString rstrSysButtonMinimize;
extern QString rstrSysButtonMaximize;
extern QString rstrSysButtonRestore;
extern QString rstrSysButtonClose;
extern QString rstrSysButtonReturnToMainForm;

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

private:
    void Clicked();

    TQLMImage *FIcon;
    TQLMSysButtonType FButtonType = TQLMSysButtonType::Custom;
    TNotifyEvent FOnClick;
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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Lets the window system move the window with the mouse; false when it cannot.
    virtual bool StartWindowDrag();

private:
    void LayoutChildren();

    TQLMLogo *FLogo;
    QLabel *FApplicationName;
    TRectangle *FSeparator;
    QLabel *FDescription;
    TQLMSysButton *FSysButtonMinimize;
    TQLMSysButton *FSysButtonRestore;
    TQLMSysButton *FSysButtonClose;
    TNotifyEvent FOnResized;
};

// The first caption bar in a form's tree, searched depth first.
TQLMCaptionBar *FindCaptionBar(QObject *root);
