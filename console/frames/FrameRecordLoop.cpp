#include "FrameRecordLoop.h"

#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "Translation.h"

#include <QElapsedTimer>
#include <QLabel>

namespace console {

QString rstrRecordsRead = QStringLiteral("Odczytano rekordów: %d");
QString rstrReadOutIncomplete = QStringLiteral("--- ODCZYT PRZERWANY: dane niekompletne ---");
QString rstrDeviceNotReady = QStringLiteral("Odczyt przerwany: urządzenie nie było gotowe przez %d s.");
QString rstrRecordChecksumMismatch = QStringLiteral("Uwaga: niezgodna suma kontrolna rekordu");
QString rstrRecordChecksumMismatches = QStringLiteral("Rekordy z niezgodną sumą kontrolną: %d");
QString rstrDataLimitReached =
    QStringLiteral("Odczyt przerwany: urządzenie przysłało więcej niż %d bajtów danych.");

qint64 CollectedBytesBound(qint64 Announced, qint64 Cap)
{
    if (Announced < 0 || Announced >= Cap)
        return Cap;
    return std::min(Cap, Announced + Announced / 4 + 64 * 1024);
}

void CheckCollectedBytes(qint64 Size, qint64 Announced, qint64 Cap)
{
    const qint64 bound = CollectedBytesBound(Announced, Cap);
    if (Size > bound)
        throw Exception(FormatMessage(TranslateText(rstrDataLimitReached), {QString::number(bound)}));
}

namespace {

// How often a running loop puts what it read on the controls.
constexpr qint64 ShowIntervalMs = 200;
// How often the progress label of a running loop is set.
constexpr qint64 ProgressIntervalMs = 40;

} // namespace

namespace {

// The loop itself; Ended tells whether it stopped at the device's end mark.
void LoopRecords(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                 const TRecordLoopIO &IO, const TRecordLoopOptions &Options, bool Capture, bool &Ended)
{
    // A frame that also sends (TSendOrReadFrame) builds its send packets with Build: only a reading frame's
    // Build is a start packet of the loop.
    if (Spec.Build && Spec.Base == TFrameBase::SendAndRead)
        for (const QByteArray &packet : Spec.Build(State, Context))
            IO.Send(packet);
    State.Ints[RequestPhaseField] = 1;
    State.Ints[ReadStateField] = rsContinue;
    auto progress = [&State, &Options](int Records) {
        if (!Options.ProgressLabel.isEmpty())
            State[Options.ProgressLabel].Caption =
                FormatMessage(TranslateText(rstrRecordsRead), {QString::number(Records)});
    };
    progress(0);
    QElapsedTimer shown, polling;
    shown.start();
    // The bytes of the view's lines, counted as they come (Parse appends; a list that shrank is counted
    // again).
    qint64 viewBytes = 0;
    qsizetype counted = 0;
    const auto viewFull = [&] {
        if (Options.IncompleteMemo.isEmpty())
            return false;
        const QList<QByteArray> &lines = State[Options.IncompleteMemo].Lines;
        if (lines.size() < counted)
            counted = viewBytes = 0;
        for (; counted < lines.size(); ++counted)
            viewBytes += lines[counted].size() + 1;
        return viewBytes > Options.MaxViewBytes;
    };
    polling.start();
    for (int records = 0;;) {
        const TPackets requests = Spec.BuildRequest ? Spec.BuildRequest(State, Context) : TPackets{};
        for (const QByteArray &request : requests)
            IO.Send(request);
        if (Capture || requests.empty()) {
            Ended = true;
            return;
        }
        const QByteArray answer = IO.Read();
        if (IO.Check)
            IO.Check(answer);
        State.Ints[PolledField] = 0;
        if (Spec.Parse)
            Spec.Parse(State, answer);
        // A "not ready" answer is no record: the count limits the records, time the polls in a row.
        const bool polled = State.Ints.value(PolledField) != 0;
        State.Ints.remove(PolledField);
        if (polled) {
            if (polling.elapsed() >= Options.MaxPollMs)
                throw Exception(FormatMessage(TranslateText(rstrDeviceNotReady),
                                              {QString::number((Options.MaxPollMs + 999) / 1000)}));
        } else {
            ++records;
            polling.restart();
        }
        progress(records);
        if (State.Ints.value(RequestPhaseField) == 1)
            State.Ints[RequestPhaseField] = 2;
        const int readState = State.Ints.value(ReadStateField);
        if (readState != rsContinue) {
            Ended = readState == rsEnd;
            return;
        }
        if (viewFull())
            throw Exception(FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(records)}));
        if (!polled && records >= Options.MaxRecords)
            throw Exception(
                FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(Options.MaxRecords)}));
        if (!Options.ProgressLabel.isEmpty() && IO.ShowProgress)
            IO.ShowProgress(State);
        if (IO.Show && shown.elapsed() >= ShowIntervalMs) {
            IO.Show(State);
            shown.restart();
        }
    }
}

// The count of the records whose check digits did not match, at the end of what was read.
void AppendChecksumCount(TFrameState &State, const TRecordLoopOptions &Options)
{
    const int mismatches = State.Ints.value(ChecksumMismatchesField);
    if (mismatches > 0 && !Options.IncompleteMemo.isEmpty())
        State[Options.IncompleteMemo].Lines.append(ToBytes(
            FormatMessage(TranslateText(rstrRecordChecksumMismatches), {QString::number(mismatches)})));
}

void AppendIncompleteMarker(TFrameState &State, const TRecordLoopOptions &Options)
{
    if (!Options.IncompleteMemo.isEmpty())
        State[Options.IncompleteMemo].Lines.append(ToBytes(TranslateText(rstrReadOutIncomplete)));
}

} // namespace

void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, int MaxRecords, bool Capture)
{
    TRecordLoopOptions options;
    options.MaxRecords = MaxRecords;
    RunRecordLoop(Spec, State, Context, IO, options, Capture);
}

void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, const TRecordLoopOptions &Options, bool Capture)
{
    bool ended = false;
    State.Ints[ChecksumMismatchesField] = 0;
    try {
        LoopRecords(Spec, State, Context, IO, Options, Capture, ended);
    } catch (...) {
        AppendChecksumCount(State, Options);
        AppendIncompleteMarker(State, Options);
        throw;
    }
    AppendChecksumCount(State, Options);
    if (!ended)
        AppendIncompleteMarker(State, Options);
}

void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, int MaxRecords, bool Capture)
{
    TRecordLoopOptions options;
    options.MaxRecords = MaxRecords;
    RunRecordLoopOnFrame(Frame, Core, options, Capture);
}

void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, const TRecordLoopOptions &Options,
                          bool Capture)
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
    // The label follows the answers as fast as a person can read it: set at most every ProgressIntervalMs
    // (each text set lays the label out and repaints it; at the device's pace that would cost more than the
    // answer). The state keeps the count of every answer, and the end of the loop shows it.
    QElapsedTimer labelShown;
    io.ShowProgress = [&Core, &Options, &labelShown](const TFrameState &State) {
        if (labelShown.isValid() && labelShown.elapsed() < ProgressIntervalMs)
            return;
        labelShown.start();
        if (auto *label = qobject_cast<QLabel *>(Core.Control(Options.ProgressLabel)))
            label->setText(State[Options.ProgressLabel].Caption);
    };
    try {
        RunRecordLoop(Core.Spec(), state, Core.Context(), io, Options, Capture);
    } catch (...) {
        Core.SetState(state);
        throw;
    }
    Core.SetState(state);
}

TRecordLoopFrame::TRecordLoopFrame(const FrameSpec &Spec, int MaxRecords, QWidget *Parent)
    : TSpecSendAndReadFrame(Spec, Parent)
{
    FOptions.MaxRecords = MaxRecords;
}

TRecordLoopFrame::TRecordLoopFrame(const FrameSpec &Spec, const TRecordLoopOptions &Options, QWidget *Parent)
    : TSpecSendAndReadFrame(Spec, Parent), FOptions(Options)
{
}

void TRecordLoopFrame::Execute()
{
    Run([this] { RunRecordLoopOnFrame(*this, *this, FOptions, Capturing()); });
}

} // namespace console
