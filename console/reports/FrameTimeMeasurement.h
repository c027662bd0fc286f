#pragma once

// How the link measures the execution time of each operation: off, or the time from a write up to the
// answer to ENQ, to DLE or to the full status read-out.

#include "FrameDescription.h"
#include "OperationsDlg.h"

namespace console {

extern const FrameSpec TTimeMeasurementFrameSpec;

namespace timemeasurement {

// The link's mode for the box and the radio index; Current when the box is ticked and the index is no item.
int MeasurementMode(bool Measure, int TypeIndex, int Current);

} // namespace timemeasurement

// The mode is set only by a click in the radio group (and by the operations window once at its creation):
// ticking or clearing the box alone changes nothing.
class TTimeMeasurementFrame : public TBasicFrame, public TSpecFrameCore, public ITimeMeasurementPage {
    Q_OBJECT
public:
    explicit TTimeMeasurementFrame(QWidget *Parent = nullptr);
    void MesurementTypeClick() override;

protected:
    void AfterReact(const QString &Changed) override;
};

} // namespace console
