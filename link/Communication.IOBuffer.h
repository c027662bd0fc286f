#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

// Thread-safe byte queue between the request layer and a link's I/O thread. The send buffer hands out one
// unit at a time (the bytes before a frame start, then one whole frame); the read buffer hands out an answer
// by byte count or up to a terminator. Every operation runs wholly under the buffer's own lock.
//
// Consumed bytes are not moved on every extraction: the buffer keeps an offset to its first live byte and
// compacts only when the dead prefix outweighs the live bytes. The terminator search remembers, per
// terminator, how far it has already looked, so an answer that arrives in many small chunks is searched once
// in total rather than once per chunk.
class TIOBuffer {
public:
    static constexpr int MaxCount = std::numeric_limits<int>::max();

    TIOBuffer();
    TIOBuffer(const TIOBuffer &) = delete;
    TIOBuffer &operator=(const TIOBuffer &) = delete;

    void Clear();
    void Append(const QByteArray &NewData);
    // The new-data flag, cleared in the same step.
    bool GetNewDataAppended();
    bool NewDataAppended() { return GetNewDataAppended(); }

    // Next unit to send: the bytes before a frame start and, when it is there whole, the frame that follows.
    QByteArray Extract();
    // An answer: with terminators, everything up to and including the first listed terminator that occurs
    // (list order is the priority); otherwise exactly Count bytes. Empty, buffer unchanged, when not there.
    QByteArray Extract(int Count, const QList<QByteArray> &Terminators);
    QByteArray ExtractAll();

    qsizetype Size() const;

    QByteArray STX() const;
    void SetSTX(const QByteArray &Value);
    QByteArray ETX() const;
    void SetETX(const QByteArray &Value);

    // Blocks until new data is appended (the flag is consumed), Interrupt is called, or the deadline passes.
    // Returns false only on the deadline.
    bool WaitForNewData(std::chrono::steady_clock::time_point Deadline);
    // Wakes every waiter of WaitForNewData (and the next one, if none waits now).
    void Interrupt();

private:
    QByteArray TakeFront(qsizetype Count);
    void ResetSearch();

    mutable std::mutex CriticalSection;
    std::condition_variable FDataArrived;
    QByteArray DataBuffer;
    qsizetype FHead = 0; // offset of the first live byte in DataBuffer
    QByteArray FSTX;
    QByteArray FETX;
    bool FNewDataAppended = false;
    bool FInterrupted = false;

    // Search state of the last terminator list: no occurrence of FSearchTerminators[i] starts in
    // [FHead, FSearchedTo[i]).
    QList<QByteArray> FSearchTerminators;
    QList<qsizetype> FSearchedTo;
};
