// The online and offline creators with stand-in steps: step buttons and their ticks, the activation chain,
// progress, the data file name, clearing, going back and the popups.

#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"
#include "StandInCreatorSteps.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records what a creator reports through its progress event: the positions in order, and the
// latest maximum, which is -1 until the first report. The handler writes through `this`, so an
// object must not be moved or copied once its handler is set.
struct Progress {
    QList<int> Pos;
    int Max = -1;
    TCreatorProgressEvent Handler()
    {
        return [this](QObject *, TCreatorMode, int, int max, int pos) {
            Max = max;
            Pos << pos;
        };
    }
};

template <class Creator> struct HostTest : ::testing::Test {
    StandInCreatorSteps StandIns;
    std::unique_ptr<Creator> Frame = std::make_unique<Creator>();
    TFiscalizationStepBasicFrame *Step(int i) { return Frame->FindFrame(i); }
    bool ButtonOn(int i) { return Frame->FindButton(i)->isEnabled(); }
    // Asks isHidden and not isVisible, because a child of a window that was not shown counts as
    // invisible even when its tick is switched on.
    bool Ticked(int i) { return !Frame->ButtonTick(i)->isHidden(); }
};

using OnlineHost = HostTest<TCreatorFrame>;
using OfflineHost = HostTest<TOfflineCreatorFrame>;

TEST_F(OnlineHost, HasTheTenStepsUnderTheirNamesWithTicks)
{
    // Stops here on a wrong count, since the indices up to 9 are used below without a check.
    ASSERT_EQ(Frame->StepCount(), 10);
    EXPECT_EQ(Step(0)->objectName(), QStringLiteral("FiscalizationDateAndTimeFrame"));
    EXPECT_EQ(Step(9)->parentWidget()->objectName(), QStringLiteral("SummaryTab"));
    EXPECT_EQ(Frame->ButtonTick(9)->objectName(), QStringLiteral("StartFiscalizationStepChecked"));
    // The mode decides the caption of the last button and which steps offer to send: in training
    // step 1 does and step 2 does not.
    Frame->SetCreatorMode(TCreatorMode::Training);
    EXPECT_EQ(Frame->FindButton(9)->Text(), QStringLiteral("  TRYB SZKOLENIOWY"));
    EXPECT_TRUE(Step(2)->QLMButtonSend->isHidden());
    EXPECT_FALSE(Step(1)->QLMButtonSend->isHidden());
    Frame->SetCreatorMode(TCreatorMode::Fiscalization);
    EXPECT_EQ(Frame->FindButton(9)->Text(), QStringLiteral("  FISKALIZACJA"));
}

TEST_F(OnlineHost, ButtonsOpenOneAfterTheOther)
{
    // After the reset only the first button is open.
    EXPECT_TRUE(ButtonOn(0));
    EXPECT_FALSE(ButtonOn(1));
    // A prepared step that is not completed opens its button without a tick and keeps its "DALEJ" shut.
    Step(0)->SetIsPrepared(true);
    EXPECT_FALSE(Ticked(0));
    EXPECT_FALSE(Step(0)->QLMButtonNext->isEnabled());
    // Button 3 stays shut while button 2 is.
    Step(3)->SetIsCompleted(true);
    EXPECT_FALSE(ButtonOn(3));
    Step(0)->SendData();
    EXPECT_TRUE(Ticked(0));
    EXPECT_TRUE(Step(0)->QLMButtonNext->isEnabled());
    // Going on checks the next step, which opens its button.
    Step(0)->QLMButtonNext->click();
    EXPECT_EQ(Frame->GetStepIndex(), 1);
    EXPECT_TRUE(ButtonOn(1));
    // The chain opens by one link at a time: reaching step 1 opens button 1, but button 2 waits
    // for step 1.
    EXPECT_FALSE(ButtonOn(2));
    // A click on a reached button goes to its step.
    Frame->FindButton(0)->click();
    EXPECT_EQ(Frame->GetStepIndex(), 0);
}

TEST_F(OnlineHost, ProgressNeverFallsAndIsZeroAfterAReset)
{
    Progress progress;
    Frame->FOnProgress = progress.Handler();
    // Walks to the last index. Ten steps numbered 0 to 9 make the maximum 9, not 10.
    for (int i = 1; i <= 9; ++i)
        Frame->SetStepIndex(i);
    Frame->SetStepIndex(3);
    EXPECT_EQ(progress.Max, 9);
    EXPECT_EQ(progress.Pos.last(), 9);
    // Equal neighbours still count as sorted, so repeated positions are allowed and a fall is not.
    // This is checked before the clear, whose 0 would break the order.
    EXPECT_TRUE(std::is_sorted(progress.Pos.begin(), progress.Pos.end()));
    Frame->ClearCreatorData();
    EXPECT_EQ(progress.Pos.last(), 0);
    EXPECT_EQ(Frame->GetStepIndex(), 0);
}

TEST_F(OfflineHost, ReachesItsEndAtStepEightAndGoesBackToItsCategoryPage)
{
    // Nine steps here, so the last index and the progress maximum are both 8.
    ASSERT_EQ(Frame->StepCount(), 9);
    EXPECT_EQ(Frame->FindButton(8)->objectName(), QStringLiteral("SaveDataStep"));
    EXPECT_EQ(Step(8)->objectName(), QStringLiteral("FiscalizationSummaryFrame"));
    Progress progress;
    Frame->FOnProgress = progress.Handler();
    Frame->SetStepIndex(8);
    EXPECT_EQ(progress.Max, 8);
    EXPECT_EQ(progress.Pos.last(), 8);
    Frame->SetStepIndex(0);
    int back = 0;
    Frame->FOnGoToOfflineDeviceCategory = [&](QObject *) { ++back; };
    // Back on step 0 leaves the creator through the callback. On step 2 it moves to step 1, and
    // the count staying at 1 shows that the callback was not used.
    Step(0)->QLMButtonBack->click();
    EXPECT_EQ(back, 1);
    Frame->SetStepIndex(2);
    Step(2)->QLMButtonBack->click();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(Frame->GetStepIndex(), 1);
    // Offline no step offers to send.
    Frame->SetCreatorMode(TCreatorMode::Offline);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(Step(i)->QLMButtonSend->isHidden()) << i;
}

TEST_F(OnlineHost, ClearingWithoutAFileResetsAndReportsZero)
{
    Progress progress;
    Frame->FOnProgress = progress.Handler();
    Step(0)->SetModified();
    Frame->ClearCreatorData();
    // The exact list covers SetModified and the clear together: two reports, both zero. One report
    // more or less fails the test.
    EXPECT_EQ(progress.Pos, QList<int>({0, 0}));
    EXPECT_FALSE(Frame->GetNotSavedYet());
    EXPECT_TRUE(Frame->GetCreatorDataFileName().isEmpty());
}

TEST_F(OnlineHost, OneFileNameSetTwiceLoadsOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a_kreator.txt"));
    testsupport::writeFile(file, "[TaxRatesFrame]\r\n");
    int loads = 0;
    Step(1)->SetOnIsPreparedChange([&](QObject *) { ++loads; });
    // Zeroed after the handler is installed, so that the count starts with the load below.
    loads = 0;
    Frame->SetCreatorDataFileName(file);
    // How often one load reports is left open; the test asks for at least one report, and for no
    // more after the same name is set again.
    const int first = loads;
    EXPECT_GT(first, 0);
    Frame->SetCreatorDataFileName(file);
    EXPECT_EQ(loads, first);
}

TEST_F(OnlineHost, PopupDisablesTheBarsAndItsCloseImageHidesIt)
{
    QWidget caption, bottom;
    Frame->SetPopupBars(&caption, &bottom);
    auto *popup = new TQLMPanel(Frame->Background);
    auto *inner = new TQLMPanel(popup);
    auto *close = new TQLMImage(inner);
    Frame->InstallPopupCloseImage(close);
    // The fog is checked with isVisible, which needs its parents to be shown as well.
    Frame->show();
    // The panels are nested on purpose of the check: the inner one is shown and closed, and the
    // outer one must stay as it was.
    Frame->ShowPopup(inner);
    EXPECT_FALSE(caption.isEnabled());
    EXPECT_FALSE(bottom.isEnabled());
    EXPECT_TRUE(Frame->PopupFog->isVisible());
    // A left-button release without a press is enough for the close image. sendEvent delivers it
    // before returning, so the checks can follow at once.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(close, &release);
    EXPECT_TRUE(inner->isHidden());
    EXPECT_FALSE(popup->isHidden());
    EXPECT_FALSE(Frame->PopupFog->isVisible());
    EXPECT_TRUE(caption.isEnabled());
    EXPECT_TRUE(bottom.isEnabled());
}

TEST_F(OnlineHost, TheMainPagesPaperWidthReachesBothCreators)
{
    TOfflineCreatorFrame offline;
    // Parameter "1" stands for 80 mm and "0" for 57 mm. Both creators exist before the call, and
    // one call changes them both.
    SetCreatorsPaperWidth(PaperWidthFromParameter(QStringLiteral("1")));
    EXPECT_EQ(Frame->GetPaperWidth(), 80);
    EXPECT_EQ(offline.GetPaperWidth(), 80);
    SetCreatorsPaperWidth(PaperWidthFromParameter(QStringLiteral("0")));
    EXPECT_EQ(Frame->GetPaperWidth(), 57);
}

} // namespace
