/*
 * Turns a check box and a three-way radio group into the one number that the link keeps as its
 * TimeMeasurement mode. Control runs from a change of the radio group through AfterReact and
 * MesurementTypeClick to MeasurementMode, which works out the number without touching the link.
 */
#include "FrameTimeMeasurement.h"

#include "DQX210.h"

namespace console {

namespace timemeasurement {

int MeasurementMode(bool Measure, int TypeIndex, int Current)
{
    if (!Measure)
        return 0;
    // Items 0, 1 and 2 become modes 1, 2 and 3, because 0 already means off. An index of -1, with
    // no item chosen, keeps Current.
    return TypeIndex >= 0 && TypeIndex <= 2 ? TypeIndex + 1 : Current;
}

} // namespace timemeasurement

const FrameSpec TTimeMeasurementFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTimeMeasurementFrame";
    s.Title = QStringLiteral("Pomiary czasu");
    s.Flags = 1;
    s.Form = {
        CheckBox("TimeMesurement", QStringLiteral("Mierz czas wykonywania poszczególnych operacji")),
        Radio("MesurementType",
              QStringLiteral(" Mierz czas jaki upłynie od wysłania rozkazu operacji do odebrania "),
              {QStringLiteral("Statusu ENQ"), QStringLiteral("Statusu DLE"),
               QStringLiteral("Pełnych informacji kasowych")},
              0),
    };
    // No change handler of its own: a click in the radio group applies the mode (AfterReact).
    s.React = [](TFrameState &, const QString &) {};
    return s;
}();

TTimeMeasurementFrame::TTimeMeasurementFrame(QWidget *Parent)
    : TBasicFrame(Parent), TSpecFrameCore(this, TTimeMeasurementFrameSpec)
{
    CreateForm();
}

void TTimeMeasurementFrame::AfterReact(const QString &Changed)
{
    if (Changed == QLatin1String("MesurementType"))
        MesurementTypeClick();
}

void TTimeMeasurementFrame::MesurementTypeClick()
{
    // Without a link there is nowhere to store the mode, so the click is dropped.
    if (!CommunicationObject)
        return;
    const TFrameState s = State();
    CommunicationObject->TimeMeasurement = timemeasurement::MeasurementMode(
        s.Checked("TimeMesurement"), s.Index("MesurementType"), CommunicationObject->TimeMeasurement);
}

} // namespace console
