#pragma once

// The evaluation of a compounded drug from its ingredients ("@l", "*y", "*n" by protocol version).

#include "FrameDescription.h"
#include "FramePharmacy.Shared.h"

extern const console::FrameSpec TPrescriptionDrugEvaluationFrameSpec;

// The generic frame with its grid's columns fitted to their texts on every resize.
class TPrescriptionDrugEvaluationFrame : public console::frames::TGridSizedSendFrame {
    Q_OBJECT
public:
    explicit TPrescriptionDrugEvaluationFrame(QWidget *Parent = nullptr);
};
