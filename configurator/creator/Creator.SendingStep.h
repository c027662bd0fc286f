#pragma once

// What the steps that program the device themselves (the clock, the tax rates, the logo) and the run share:
// the link they borrow and the state of the clock and rates steps' three buttons.

#include "FiscalPrinter.DataReader.h"
#include "Form.Main.h"
#include "Frame.Creator.BasicFrame.h"

// The main window's link configuration; empty without a main window.
inline QString CreatorLinkConfigString()
{
    return MainForm ? MainForm->GetConfigString() : QString();
}

// The main window's link configuration for an operation that cannot run without it: raises without a main
// window.
inline QString RequiredLinkConfigString()
{
    if (!MainForm)
        throw ECommunicationObjectNotAssigned(rstrCommunicationObjectNotAssigned);
    return MainForm->GetConfigString();
}

// Back always, send once the data are valid, next only once they were sent; the Edit mode (the
// advanced-options page) shows neither back nor next.
inline void UpdateSendingStepControls(TFiscalizationStepBasicFrame &Step)
{
    const bool edit = Step.GetCreatorMode() == TCreatorMode::Edit;
    Step.QLMButtonBack->setVisible(!edit);
    Step.QLMButtonBack->setEnabled(true);
    Step.QLMButtonSend->setEnabled(Step.GetIsPrepared());
    Step.QLMButtonNext->setVisible(!edit);
    Step.QLMButtonNext->setEnabled(Step.GetIsPrepared() && Step.GetIsCompleted());
}

// Brings the buttons up to date when a send ends, also when it fails.
class TSendingStepControlsUpdate {
public:
    explicit TSendingStepControlsUpdate(TFiscalizationStepBasicFrame &Step) : FStep(Step) {}
    ~TSendingStepControlsUpdate() { UpdateSendingStepControls(FStep); }
    TSendingStepControlsUpdate(const TSendingStepControlsUpdate &) = delete;
    TSendingStepControlsUpdate &operator=(const TSendingStepControlsUpdate &) = delete;

private:
    TFiscalizationStepBasicFrame &FStep;
};
