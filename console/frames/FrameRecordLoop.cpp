#include "FrameRecordLoop.h"

#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "Translation.h"

#include <QElapsedTimer>

namespace console {

namespace {

// How often a running loop puts what it read on the controls.
constexpr qint64 ShowIntervalMs = 200;

} // namespace

void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, int MaxRecords, bool Capture)
{
    if (Spec.Build)
        for (const QByteArray &packet : Spec.Build(State, Context))
            IO.Send(packet);
    State.Ints[RequestPhaseField] = 1;
    State.Ints[ReadStateField] = rsContinue;
    QElapsedTimer shown;
    shown.start();
    for (int records = 0;;) {
        const TPackets requests = Spec.BuildRequest ? Spec.BuildRequest(State, Context) : TPackets{};
        for (const QByteArray &request : requests)
            IO.Send(request);
        if (Capture || requests.empty())
            return;
        const QByteArray answer = IO.Read();
        if (IO.Check)
            IO.Check(answer);
        if (Spec.Parse)
            Spec.Parse(State, answer);
        if (State.Ints.value(RequestPhaseField) == 1)
            State.Ints[RequestPhaseField] = 2;
        if (State.Ints.value(ReadStateField) != rsContinue)
            return;
        if (++records >= MaxRecords)
            throw Exception(
                FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(MaxRecords)}));
        if (IO.Show && shown.elapsed() >= ShowIntervalMs) {
            IO.Show(State);
            shown.restart();
        }
    }
}

void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, int MaxRecords, bool Capture)
{
    TQX210 &link = *Frame.CommunicationObject;
    if (!link.StatusCheck && !Capture)
        link.ClearInput();
    TFrameState state = Core.State();
    TRecordLoopIO io;
    io.Send = [&Frame](const QByteArray &Packet) { Frame.SendPacket(Packet); };
    io.Read = [&Frame] {
        QByteArray answer;
        Frame.ReadAnswer(answer);
        return answer;
    };
    io.Check = [&Frame, &Core](const QByteArray &Answer) { CheckSpecAnswer(Frame, Core.Spec(), Answer); };
    io.Show = [&Core](const TFrameState &State) { Core.SetState(State); };
    try {
        RunRecordLoop(Core.Spec(), state, Core.Context(), io, MaxRecords, Capture);
    } catch (...) {
        Core.SetState(state);
        throw;
    }
    Core.SetState(state);
}

TRecordLoopFrame::TRecordLoopFrame(const FrameSpec &Spec, int MaxRecords, QWidget *Parent)
    : TSpecSendAndReadFrame(Spec, Parent), FMaxRecords(MaxRecords)
{
}

void TRecordLoopFrame::Execute()
{
    Run([this] { RunRecordLoopOnFrame(*this, *this, FMaxRecords, Capturing()); });
}

} // namespace console
