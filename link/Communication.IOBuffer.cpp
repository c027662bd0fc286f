#include "Communication.IOBuffer.h"

#include <algorithm>
#include <utility>

namespace {

// Compact when the consumed prefix is larger than this and larger than what is still live.
constexpr qsizetype CompactThreshold = 4096;

} // namespace

TIOBuffer::TIOBuffer() : FSTX("\x1bP"), FETX("\x1b\\") {}

void TIOBuffer::Clear()
{
    std::lock_guard lock(CriticalSection);
    DataBuffer.clear();
    FHead = 0;
    FInterrupted = false;
    ResetSearch();
}

void TIOBuffer::Append(const QByteArray &NewData)
{
    // An empty chunk leaves the flag alone, so it cannot hide a chunk that the reader has not noticed yet.
    if (NewData.isEmpty())
        return;
    {
        std::lock_guard lock(CriticalSection);
        DataBuffer.append(NewData);
        FNewDataAppended = true;
    }
    FDataArrived.notify_all();
}

bool TIOBuffer::GetNewDataAppended()
{
    std::lock_guard lock(CriticalSection);
    return std::exchange(FNewDataAppended, false);
}

QByteArray TIOBuffer::Extract()
{
    std::lock_guard lock(CriticalSection);
    const qsizetype size = DataBuffer.size();
    if (FHead >= size)
        return {};
    // Everything before the first frame start goes out as it is (all of it when there is no frame start).
    qsizetype start = FSTX.isEmpty() ? FHead : DataBuffer.indexOf(FSTX, FHead);
    if (start < 0)
        return TakeFront(size - FHead);
    qsizetype count = start - FHead;
    // Then the frame itself, when its end has arrived.
    if (!FETX.isEmpty()) {
        const qsizetype end = DataBuffer.indexOf(FETX, start + FSTX.size());
        if (end >= 0)
            count = end + FETX.size() - FHead;
    }
    return count > 0 ? TakeFront(count) : QByteArray();
}

QByteArray TIOBuffer::Extract(int Count, const QList<QByteArray> &Terminators)
{
    std::lock_guard lock(CriticalSection);
    qsizetype count = Count;
    if (!Terminators.isEmpty()) {
        if (Terminators != FSearchTerminators) {
            FSearchTerminators = Terminators;
            FSearchedTo = QList<qsizetype>(Terminators.size(), FHead);
        }
        bool anyListed = false;
        bool found = false;
        const qsizetype size = DataBuffer.size();
        for (qsizetype i = 0; i < Terminators.size(); ++i) {
            const QByteArray &terminator = Terminators[i];
            if (terminator.isEmpty())
                continue;
            anyListed = true;
            const qsizetype pos = DataBuffer.indexOf(terminator, std::max(FHead, FSearchedTo[i]));
            if (pos >= 0) {
                count = pos + terminator.size() - FHead;
                found = true;
                break;
            }
            // A terminator may be split across chunks: look again at its possible beginning next time.
            FSearchedTo[i] = std::max(FHead, size - (terminator.size() - 1));
        }
        if (anyListed && !found)
            return {};
    }
    if (count < 1 || DataBuffer.size() - FHead < count)
        return {};
    return TakeFront(count);
}

QByteArray TIOBuffer::ExtractAll()
{
    std::lock_guard lock(CriticalSection);
    return TakeFront(DataBuffer.size() - FHead);
}

qsizetype TIOBuffer::Size() const
{
    std::lock_guard lock(CriticalSection);
    return DataBuffer.size() - FHead;
}

QByteArray TIOBuffer::STX() const
{
    std::lock_guard lock(CriticalSection);
    return FSTX;
}

void TIOBuffer::SetSTX(const QByteArray &Value)
{
    std::lock_guard lock(CriticalSection);
    FSTX = Value;
}

QByteArray TIOBuffer::ETX() const
{
    std::lock_guard lock(CriticalSection);
    return FETX;
}

void TIOBuffer::SetETX(const QByteArray &Value)
{
    std::lock_guard lock(CriticalSection);
    FETX = Value;
}

bool TIOBuffer::WaitForNewData(std::chrono::steady_clock::time_point Deadline)
{
    std::unique_lock lock(CriticalSection);
    const bool woken =
        FDataArrived.wait_until(lock, Deadline, [this] { return FNewDataAppended || FInterrupted; });
    if (!woken)
        return false;
    FNewDataAppended = false;
    FInterrupted = false;
    return true;
}

void TIOBuffer::Interrupt()
{
    {
        std::lock_guard lock(CriticalSection);
        FInterrupted = true;
    }
    FDataArrived.notify_all();
}

// Caller holds the lock.
QByteArray TIOBuffer::TakeFront(qsizetype Count)
{
    if (Count <= 0)
        return {};
    QByteArray result = DataBuffer.mid(FHead, Count);
    FHead += Count;
    if (FHead >= DataBuffer.size()) {
        DataBuffer.resize(0);
        FHead = 0;
    } else if (FHead > CompactThreshold && FHead > DataBuffer.size() - FHead) {
        DataBuffer.remove(0, FHead);
        FHead = 0;
    }
    ResetSearch();
    return result;
}

// Caller holds the lock.
void TIOBuffer::ResetSearch()
{
    FSearchTerminators.clear();
    FSearchedTo.clear();
}
