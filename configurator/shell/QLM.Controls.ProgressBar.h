#pragma once

// The control set's progress bar, with a busy (indeterminate) mode in which a segment runs to and fro.

#include "QLM.Controls.h"

#include <functional>

// The rules of the progress bar without any widget: the range and position setters, the busy mode and where
// the filled part stands. The widget below only shows what these rules decide.
class TQLMProgressBarRules {
public:
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Pos() const { return FPos; }
    int StepWidth() const { return FStepWidth; }
    int StepDelta() const { return FStepDelta; }

    // Each returns whether it took the value; a taken value lays the bar out again.
    bool SetMin(int value);
    bool SetMax(int value);
    bool SetPos(int value);
    void SetStepWidth(int value) { FStepWidth = value; }
    // Not 0: the busy mode with this step per layout; 0: back to showing Pos.
    void SetStepDelta(int value);

    // Width of the bar the filled part lies in.
    double Width() const { return FWidth; }
    void SetWidth(double width) { FWidth = width; }
    double ProgressX() const { return FProgressX; }
    double ProgressWidth() const { return FProgressWidth; }
    // Whether the filled part is aligned to the left edge (outside the busy mode).
    bool ProgressAligned() const { return FProgressAligned; }

    // One layout: in the busy mode one step of the segment, otherwise the width for Pos.
    void Layout();
    // Leaves the busy mode if on, then sets Min, Max and Pos in this order.
    void UpdateProgress(int min, int max, int pos);
    // Enters the busy mode with step 5 if off, then moves one step.
    void StepIt();

private:
    int FMin = 0;
    int FMax = 100;
    int FPos = 0;
    int FStepWidth = 50;
    int FStepDelta = 0;
    double FWidth = 0;
    double FProgressX = 0;
    double FProgressWidth = 0;
    bool FProgressAligned = true;
};

class TQLMProgressBar : public TQLMRoundRectPanel {
    Q_OBJECT
public:
    explicit TQLMProgressBar(QWidget *parent = nullptr);

    QString PosText() const;
    void SetPosText(const QString &text);
    QString MinText() const;
    void SetMinText(const QString &text);
    QString MaxText() const;
    void SetMaxText(const QString &text);
    int Min() const { return FRules.Min(); }
    void SetMin(int value);
    int Max() const { return FRules.Max(); }
    void SetMax(int value);
    int Pos() const { return FRules.Pos(); }
    void SetPos(int value);
    int StepWidth() const { return FRules.StepWidth(); }
    void SetStepWidth(int value) { FRules.SetStepWidth(value); }
    int StepDelta() const { return FRules.StepDelta(); }
    void SetStepDelta(int value);
    const TNotifyEvent &OnResized() const { return FOnResized; }
    void SetOnResized(TNotifyEvent handler) { FOnResized = std::move(handler); }

    TQLMRoundRectPanel *Progress() const { return FProgress; }
    TQLMLabel *PosLabel() const { return FPosLabel; }
    const TQLMProgressBarRules &Rules() const { return FRules; }

    // Shows a counted step and lets pending events run (handlers may run inside this call).
    void UpdateProgress(int min, int max, int pos);
    // Shows one busy step and lets pending events run (handlers may run inside this call).
    void StepIt();

    // How UpdateProgress and StepIt let pending events run, for every bar: the program installs its own
    // dispatch so that what runs in there is known to run nested in a longer operation. Without a hook the
    // events are processed once.
    static void SetProcessEventsHook(std::function<void()> Hook);

protected:
    QRect ShapeBounds() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows what the rules decided: the filled part, the labels below it, the accessible value.
    void Show();

    TQLMRoundRectPanel *FProgress;
    TQLMLabel *FPosLabel;
    TQLMLabel *FMinLabel;
    TQLMLabel *FMaxLabel;
    TQLMProgressBarRules FRules;
    TNotifyEvent FOnResized;
};
