#pragma once

// The evaluation of a list of drugs ("@r" in the first protocol version, "*x" in the compatible one).

#include "FrameDescription.h"
#include "FramePharmacy.Shared.h"

extern const console::FrameSpec TDrugListEvaluationFrameSpec;

// The generic frame with its grid's columns fitted to their texts on every resize.
class TDrugListEvaluationFrame : public console::frames::TGridSizedSendFrame {
    Q_OBJECT
public:
    explicit TDrugListEvaluationFrame(QWidget *Parent = nullptr);
};
