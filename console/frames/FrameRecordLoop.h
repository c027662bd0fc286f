#pragma once

// Reading a device's list one record per answer: an optional start packet that gets no answer, then a
// request, its answer and the frame description's Parse, again and again until Parse says the list ended.
// The frame description keeps the loop's state in two own fields (TFrameState::Ints):
//   RequestPhase  1 for the first request, 2 for the following ones: the loop sets 1 before the first
//                 request and turns a 1 into 2 after each answer; a frame with more phases sets its own;
//   ReadState     rsContinue while records come; Parse sets rsEnd at the device's end mark or rsStop to end
//                 the read early.
// A device that never sends its end mark stops the loop after MaxRecords records, or when the memo it fills
// (IncompleteMemo) holds MaxViewBytes, with rstrReadLimitReached;
// an answer that Parse marks as a poll (the device's "not ready", field Polled set to 1) is no record: polls
// in a row are bounded by time instead (MaxPollMs, rstrDeviceNotReady). Esc ends a waiting read through the
// link. Two options for long read-outs: a label that counts the records while the loop runs, and a marker
// line put under what was read when the loop ends anywhere but at the device's end mark (Esc, a limit, a
// link, frame or conversion error, an rsStop), so that a partial read-out never looks complete. Records
// whose check digits did not match (counted by Parse in the field ChecksumMismatches) are counted in a line
// at the end of that memo, above the marker.

#include "FrameDescription.h"

#include <functional>

namespace console {

inline const QString RequestPhaseField = QStringLiteral("RequestPhase");
inline const QString ReadStateField = QStringLiteral("ReadState");
// Set to 1 by Parse when the answer was a poll ("not ready"), not a record; the loop clears it.
inline const QString PolledField = QStringLiteral("Polled");
// The records of the run whose check digits did not match; the loop clears it when it starts.
inline const QString ChecksumMismatchesField = QStringLiteral("ChecksumMismatches");

enum TReadState { rsContinue = 0, rsEnd = 1, rsStop = 2 };

// "Odczytano rekordów: %d", the progress label's text.
extern QString rstrRecordsRead;
// "--- ODCZYT PRZERWANY: dane niekompletne ---", the marker of a read-out that did not reach its end mark.
extern QString rstrReadOutIncomplete;
// "Odczyt przerwany: urządzenie nie było gotowe przez %d s.", the end of polls in a row past MaxPollMs.
extern QString rstrDeviceNotReady;
// "Uwaga: niezgodna suma kontrolna rekordu", the line under a record whose check digits do not match it.
extern QString rstrRecordChecksumMismatch;
// "Rekordy z niezgodną sumą kontrolną: %d", the count at the end of a read-out that had such records.
extern QString rstrRecordChecksumMismatches;

// The limit of the memory read-outs (records and events): they hold every receipt of the device, so the
// list limit kMaxDeviceRecords would cut real read-outs.
inline constexpr int kMaxMemoryRecords = 1000000;
// The budget of the view a read-out fills (IncompleteMemo): the bytes of its lines, a line break each. A
// device that sends more ends the read with rstrReadLimitReached and the marker, so that no answer count
// stands for more memory than this (about four times the text, with the view's own blocks).
inline constexpr qint64 kMaxReadOutViewBytes = 128LL * 1024 * 1024;

// The bytes a run collects from a device's portions (a report, a document) are bounded: by the total the
// device announced plus a quarter and 64 KiB (when it announced one), and never more than the cap.
inline constexpr qint64 kMaxCollectedBytes = 256LL * 1024 * 1024;
// "Odczyt przerwany: urządzenie przysłało więcej niż %d bajtów danych.", %d the bound.
extern QString rstrDataLimitReached;
// The bound for an announced total (negative: none announced) and a cap.
qint64 CollectedBytesBound(qint64 Announced, qint64 Cap = kMaxCollectedBytes);
// Raises rstrDataLimitReached when Size passes CollectedBytesBound.
void CheckCollectedBytes(qint64 Size, qint64 Announced, qint64 Cap = kMaxCollectedBytes);
// How long a device may answer "not ready" in a row before a read-out gives up.
inline constexpr int kMaxNotReadyMs = 60000;

struct TRecordLoopOptions {
    int MaxRecords = kMaxDeviceRecords;
    // A label of the form that shows rstrRecordsRead with the records parsed so far; empty: none.
    QString ProgressLabel;
    // A memo of the form that gets rstrReadOutIncomplete as its last line when the loop does not end at the
    // device's end mark; empty: none.
    QString IncompleteMemo;
    // The byte budget of IncompleteMemo's lines (when there is one).
    qint64 MaxViewBytes = kMaxReadOutViewBytes;
    // Polls in a row (answers Parse marks in PolledField) end the loop after this long.
    int MaxPollMs = kMaxNotReadyMs;
};

// What the loop does with the device.
struct TRecordLoopIO {
    // Writes one packet: the start packets and the requests.
    std::function<void(const QByteArray &Packet)> Send;
    // Reads one answer.
    std::function<QByteArray()> Read;
    // The base's check of an answer (frame and check digits) as the frame description asks; may be empty.
    std::function<void(const QByteArray &Answer)> Check;
    // Puts the state on the controls while the loop runs (what was read stays shown; a memo gets only the
    // lines added since the last show, ShowMemoLines); may be empty.
    std::function<void(const TFrameState &State)> Show;
    // Puts the progress label on the view after every answer (cheap, unlike Show); may be empty.
    std::function<void(const TFrameState &State)> ShowProgress;
};

// The loop over the frame description's Build (start packets, sent without an answer; of a SendAndRead
// description only, since a SendOrRead one's Build is its send), BuildRequest and Parse on State. Capture
// (the operations window records a sequence): the start packets and the first request are sent, nothing is
// read. State holds what was read also when the loop fails.
void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, int MaxRecords, bool Capture);
// The same with the options: the progress label is set after every Parse, the marker appended before an
// exception goes on or after an rsStop. Capture adds no marker (nothing was read).
void RunRecordLoop(const FrameSpec &Spec, TFrameState &State, const TBuildContext &Context,
                   const TRecordLoopIO &IO, const TRecordLoopOptions &Options, bool Capture);

// The loop on a frame made from a frame description: its SendPacket, ReadAnswer and the answer check, the
// input cleared first unless the link checks the status; the state is written back, also on failure. The
// caller runs it inside its Run.
void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, int MaxRecords, bool Capture);
void RunRecordLoopOnFrame(TReadFrame &Frame, TSpecFrameCore &Core, const TRecordLoopOptions &Options,
                          bool Capture);

// A reading frame whose "Odbierz" reads a list with the loop above.
class TRecordLoopFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TRecordLoopFrame(const FrameSpec &Spec, int MaxRecords = kMaxDeviceRecords,
                              QWidget *Parent = nullptr);

    // A frame with the options (the memory read-outs).
    TRecordLoopFrame(const FrameSpec &Spec, const TRecordLoopOptions &Options, QWidget *Parent = nullptr);

    void Execute() override;
    int MaxRecords() const { return FOptions.MaxRecords; }
    const TRecordLoopOptions &Options() const { return FOptions; }
    void SetMaxPollMs(int Milliseconds) { FOptions.MaxPollMs = Milliseconds; }

private:
    TRecordLoopOptions FOptions;
};

} // namespace console
