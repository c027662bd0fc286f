#pragma once

// For tests of the hosts and pages: both creators build the base step frame for every step while an
// object of this class lives, so the hosts' own behaviour is seen without the steps' device work.

#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"

struct StandInCreatorSteps {
    StandInCreatorSteps()
    {
        TCreatorFrame::SetStepFactory(MakeStandInStep);
        TOfflineCreatorFrame::SetStepFactory(MakeStandInStep);
    }
    ~StandInCreatorSteps()
    {
        TCreatorFrame::SetStepFactory(nullptr);
        TOfflineCreatorFrame::SetStepFactory(nullptr);
    }
};
