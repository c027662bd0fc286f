/*
 * Defines the cash-out frame by calling the shared factory with false.
 */
#include "FrameDisbursement.h"

#include "FrameContribution.h"

const console::FrameSpec TDisbursementFrameSpec = MakeCashMovementSpec(false);
