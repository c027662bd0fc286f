#pragma once

// Reading a device's list one record per answer: an optional start packet that gets no answer, then a
// request, its answer and the frame description's Parse, again and again until Parse says the list ended.
// The frame description keeps the loop's state in two own fields (TFrameState::Ints):
//   RequestPhase  1 for the first request, 2 for the following ones: the loop sets 1 before the first
//                 request and turns a 1 into 2 after each answer; a frame with more phases sets its own;
//   ReadState     rsContinue while records come; Parse sets rsEnd at the device's end mark or rsStop to end
//                 the read early.
// A device that never sends its end mark stops the loop after MaxRecords answers with rstrReadLimitReached;
// Esc ends a waiting read through the link.

#include "FrameDescription.h"

#include <functional>

namespace console {

inline const QString RequestPhaseField = QStringLiteral("RequestPhase");
inline const QString ReadStateField = QStringLiteral("ReadState");

enum TReadState { rsContinue = 0, rsEnd = 1, rsStop = 2 };

// What the loop does with the device.
struct TRecordLoopIO {
    // Writes one packet: the start packets and the requests.
    std::function<void(const QByteArray &Packet)> Send;
    // Reads one answer.
    std::function<QByteArray()> Read;
    // The base's check of an answer (frame and check digits) as the frame description asks; may be empty.
    std::function<void(const QByteArray &Answer)> Check;
    // Puts the state on the controls while the loop runs (what was read stays shown); may be empty.
    std::function<void(const TFrameState &State)> Show;
};

// The loop over the frame description's Build (start packets, sent without an answer), BuildRequest and
// Parse on State. Capture (the operations window records a sequence): the start packets and the first
// request are sent, nothing is read. State holds what was read also when the loop fails.
void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, int MaxRecords, bool Capture);

// The loop on a frame made from a frame description: its SendPacket, ReadAnswer and the answer check, the
// input cleared first unless the link checks the status; the state is written back, also on failure. The
// caller runs it inside its Run.
void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, int MaxRecords, bool Capture);

// A reading frame whose "Odbierz" reads a list with the loop above.
class TRecordLoopFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TRecordLoopFrame(const FrameSpec &Spec, int MaxRecords = kMaxDeviceRecords,
                              QWidget *Parent = nullptr);

    void Execute() override;
    int MaxRecords() const { return FMaxRecords; }

private:
    int FMaxRecords;
};

} // namespace console
