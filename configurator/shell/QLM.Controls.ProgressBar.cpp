/*
 * Works out where the filled part of a progress bar stands and puts it on screen. The rules class
 * keeps the range, the position and the busy segment without any widget; the widget class hands
 * its values to it and then calls Show, which copies the result to the child panel and the labels.
 * In the busy mode a Layout call is itself one step, so the segment moves by the number of
 * layouts, not by time. UpdateProgress and StepIt end by letting pending events run, through a
 * hook shared by the bars.
 */
#include "QLM.Controls.ProgressBar.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {
std::function<void()> GProcessEvents;

void ProcessPendingEvents()
{
    if (GProcessEvents)
        GProcessEvents();
    else
        QCoreApplication::processEvents();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// TQLMProgressBarRules

bool TQLMProgressBarRules::SetMin(int value)
{
    // Refusing a minimum at or above FMax keeps the range at least 1 wide, so Layout can divide by
    // it.
    if (value == FMin || value >= FMax)
        return false;
    FMin = value;
    // Keep Pos inside the range: a position left below the new minimum would give a negative width.
    FPos = std::clamp(FPos, FMin, FMax);
    Layout();
    return true;
}

bool TQLMProgressBarRules::SetMax(int value)
{
    if (value == FMax || value <= FMin)
        return false;
    FMax = value;
    FPos = std::clamp(FPos, FMin, FMax);
    Layout();
    return true;
}

bool TQLMProgressBarRules::SetPos(int value)
{
    // The raw value is compared, before clamping: at 100 of 0..100, SetPos(150) leaves FPos at 100
    // but still lays out and returns true.
    if (value == FPos)
        return false;
    FPos = std::clamp(value, FMin, FMax);
    Layout();
    return true;
}

void TQLMProgressBarRules::SetStepDelta(int value)
{
    FStepDelta = value;
    // The busy mode works on its own range of 0..100 and starts with an empty segment at the left;
    // a negative step turns round at its first layout.
    if (value != 0) {
        FMin = 0;
        FMax = 100;
        FProgressAligned = false;
        FProgressX = 0;
        FProgressWidth = 0;
        FPos = value <= 0 ? FMax : FMin;
    } else {
        FProgressAligned = true;
        FProgressX = 0;
    }
}

void TQLMProgressBarRules::Layout()
{
    const double w = FWidth;
    if (FStepDelta == 0) {
        FProgressX = 0;
        // A bar 200 wide at 25 of 0..100 is filled for 50.
        FProgressWidth = w * (FPos - FMin) / (FMax - FMin);
        return;
    }
    // The segment enters at the left edge, runs to the right edge, shrinks into it and comes back.
    const double segment = w * (FStepWidth - FMin) / (FMax - FMin);
    const double d = FStepDelta;
    // Width 200, StepWidth 50 and step 5 give a segment of 100: it grows at X 0 for 20 layouts,
    // then X runs to 200, the width shrinking once X has passed 100, and the step turns to -5.
    if (d < 0) {
        FProgressX = std::max(FProgressX + d, 0.0);
        if (FProgressX != 0)
            FProgressWidth = std::min(segment, w - FProgressX);
        else
            FProgressWidth = std::max(FProgressWidth + d, 0.0);
    } else {
        if (FProgressX == 0 && segment > FProgressWidth) {
            FProgressWidth = std::min(segment, FProgressWidth + d);
        } else {
            FProgressX = std::min(FProgressX + d, w);
            FProgressWidth = std::min(segment, w - FProgressX);
        }
    }
    if (std::lround(FProgressWidth) == 0)
        FStepDelta = -FStepDelta;
}

void TQLMProgressBarRules::UpdateProgress(int min, int max, int pos)
{
    // Leaving the busy mode keeps the segment's last width, and a range of 0..100 is already set
    // there, so SetMin and SetMax alone might bring no layout.
    if (FStepDelta != 0) {
        SetStepDelta(0);
        // So that the SetPos below always acts.
        FPos = -1;
    }
    SetMin(min);
    SetMax(max);
    SetPos(pos);
}

void TQLMProgressBarRules::StepIt()
{
    if (FStepDelta == 0)
        SetStepDelta(5);
    Layout();
}

// ---------------------------------------------------------------------------------------------------------
// TQLMProgressBar

TQLMProgressBar::TQLMProgressBar(QWidget *parent)
    : TQLMRoundRectPanel(parent), FProgress(new TQLMRoundRectPanel(this)), FPosLabel(new TQLMLabel(this)),
      FMinLabel(new TQLMLabel(FPosLabel)), FMaxLabel(new TQLMLabel(FPosLabel))
{
    FProgress->SetHitTest(false);
    FProgress->SetColorType(QLMWhiteOrBlue);
    FPosLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPosLabel->SetColorType(QLMWhiteOrBlue);
    FPosLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FPosLabel->setWordWrap(false);
    FMinLabel->SetColorType(QLMWhiteOrBlue);
    FMinLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FMinLabel->SetAutoSize(true);
    FMaxLabel->SetColorType(QLMWhiteOrBlue);
    FMaxLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FMaxLabel->SetAutoSize(true);
    // The track is 7 high; the labels under it need the rest of the height.
    resize(width(), QLM_PROGRESS_BAR_TRACK_HEIGHT + 4 + FPosLabel->sizeHint().height());
    // Qt holds back the resize event of a hidden widget, so the rules get their width here.
    FRules.SetWidth(width());
    FRules.Layout();
    Show();
}

QRect TQLMProgressBar::ShapeBounds() const
{
    return QRect(0, 0, width(), QLM_PROGRESS_BAR_TRACK_HEIGHT);
}

QString TQLMProgressBar::PosText() const
{
    return FPosLabel->Text();
}

void TQLMProgressBar::SetPosText(const QString &text)
{
    FPosLabel->SetText(text);
    setAccessibleName(text);
}

QString TQLMProgressBar::MinText() const
{
    return FMinLabel->Text();
}

void TQLMProgressBar::SetMinText(const QString &text)
{
    FMinLabel->SetText(text);
    Show();
}

QString TQLMProgressBar::MaxText() const
{
    return FMaxLabel->Text();
}

void TQLMProgressBar::SetMaxText(const QString &text)
{
    FMaxLabel->SetText(text);
    Show();
}

void TQLMProgressBar::SetMin(int value)
{
    if (FRules.SetMin(value))
        Show();
}

void TQLMProgressBar::SetMax(int value)
{
    if (FRules.SetMax(value))
        Show();
}

void TQLMProgressBar::SetPos(int value)
{
    if (FRules.SetPos(value))
        Show();
}

void TQLMProgressBar::SetStepDelta(int value)
{
    FRules.SetStepDelta(value);
    Show();
}

void TQLMProgressBar::UpdateProgress(int min, int max, int pos)
{
    FRules.UpdateProgress(min, max, pos);
    Show();
    // Comes last, as handlers run in here may change this bar again.
    ProcessPendingEvents();
}

void TQLMProgressBar::StepIt()
{
    FRules.StepIt();
    Show();
    ProcessPendingEvents();
}

void TQLMProgressBar::SetProcessEventsHook(std::function<void()> Hook)
{
    GProcessEvents = std::move(Hook);
}

void TQLMProgressBar::Show()
{
    const int h = QLM_PROGRESS_BAR_TRACK_HEIGHT;
    FProgress->setGeometry(static_cast<int>(std::lround(FRules.ProgressX())), 0,
                           static_cast<int>(std::lround(FRules.ProgressWidth())), h);
    FProgress->setVisible(FProgress->width() > 0);
    const int labelTop = FProgress->height() + 4;
    FPosLabel->setGeometry(0, labelTop, width(), qMax(0, height() - labelTop));
    // The two end labels are children of FPosLabel, so these positions count from its corner.
    FMinLabel->move(0, 0);
    FMaxLabel->move(FPosLabel->width() - FMaxLabel->width(), 0);
    setAccessibleDescription(QString::number(FRules.Pos()));
    update();
}

void TQLMProgressBar::resizeEvent(QResizeEvent *event)
{
    TQLMRoundRectPanel::resizeEvent(event);
    FRules.SetWidth(width());
    // In the busy mode this also moves the segment one step.
    FRules.Layout();
    Show();
    if (FOnResized)
        FOnResized(this);
}
