/*
 * Tests a byte buffer used for both sending and reading. For sending, Extract() without arguments
 * hands out units: a finished frame with any bytes before it, or loose bytes alone, while a frame
 * without its end stays queued. For reading, Extract(count, terminators) takes bytes from the
 * front, and an empty result means that not enough has arrived. The terminator search is
 * remembered between calls, so it must start over when the front moves or the terminators change.
 * A flag and WaitForNewData tell a reader about new bytes.
 */
#include "Communication.IOBuffer.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using linktest::ESC_BS;
using linktest::ESC_P;

namespace {

const QByteArray DLE("\x10");

QByteArray frame(const QByteArray &data)
{
    return ESC_P + data + ESC_BS;
}

// Takes every unit the send side would hand to the port, in order.
QList<QByteArray> drainUnits(TIOBuffer &buffer)
{
    // An empty result ends the loop, so an unfinished frame stays behind in the buffer.
    QList<QByteArray> units;
    for (QByteArray unit = buffer.Extract(); !unit.isEmpty(); unit = buffer.Extract())
        units << unit;
    return units;
}

struct SendCase {
    const char *name;
    QByteArray queued;
    QList<QByteArray> units;
    QByteArray left;
};

} // namespace

TEST(IOBufferSend, HandsOutUnitsInOrder)
{
    // A unit runs up to the end of a frame, so a DLE directly before a frame leaves together with
    // it. Bytes before an unfinished frame go out alone: ab leaves, ESC P x stays.
    const SendCase cases[] = {
        {"lone status byte", DLE, {DLE}, {}},
        {"status byte then frame", DLE + frame("#v"), {DLE + frame("#v")}, {}},
        {"two frames", frame("1") + frame("2"), {frame("1"), frame("2")}, {}},
        {"unfinished frame stays", ESC_P + "1;2", {}, ESC_P + "1;2"},
        {"bytes before an unfinished frame go, the frame stays", "ab" + ESC_P + "x", {"ab"}, ESC_P + "x"},
        {"no frame start at all", "abc\x1b", {"abc\x1b"}, {}},
        {"frame, then unfinished frame", frame("1") + ESC_P + "2", {frame("1")}, ESC_P + "2"},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.name);
        TIOBuffer buffer;
        buffer.Append(c.queued);
        EXPECT_EQ(drainUnits(buffer), c.units);
        EXPECT_EQ(buffer.ExtractAll(), c.left);
    }
}

TEST(IOBufferSend, UnfinishedFrameGoesOutWhenItsEndArrives)
{
    TIOBuffer buffer;
    buffer.Append(ESC_P + "1;2");
    EXPECT_TRUE(buffer.Extract().isEmpty());
    buffer.Append("3" + ESC_BS);
    EXPECT_EQ(buffer.Extract(), frame("1;23"));
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(IOBufferRead, ByCountWaitsUntilEnoughIsThere)
{
    TIOBuffer buffer;
    buffer.Append("ab");
    EXPECT_TRUE(buffer.Extract(3, {}).isEmpty());
    EXPECT_EQ(buffer.Size(), 2);
    buffer.Append("c");
    EXPECT_EQ(buffer.Extract(3, {}), "abc");
    EXPECT_EQ(buffer.Size(), 0);

    buffer.Append("xy");
    EXPECT_EQ(buffer.Extract(1, {}), "x");
    EXPECT_EQ(buffer.Extract(1, {}), "y");
    EXPECT_TRUE(buffer.Extract(0, {}).isEmpty());
}

TEST(IOBufferRead, ByTerminator)
{
    struct Case {
        const char *name;
        QByteArray data;
        QList<QByteArray> terminators;
        QByteArray taken;
    };
    // In 1B2A3 the terminator A is tried first and found at index 3, so 1B2A is taken although B
    // stands earlier, at index 1.
    const Case cases[] = {
        {"frame then part of the next", frame("a") + ESC_P + "b", {ESC_BS}, frame("a")},
        {"listed order wins over position", "1B2A3", {"A", "B"}, "1B2A"},
        {"second terminator when the first is absent", "1B2", {"A", "B"}, "1B"},
        {"empty entries are skipped", "xyz", {"", "y"}, "xy"},
        {"single empty entry takes nothing", "xyz", {""}, ""},
        {"none present takes nothing", "xyz", {"A", ESC_BS}, ""},
        {"multi-byte terminator at the very end", "ab\r\n", {"\r\n"}, "ab\r\n"},
        {"half a terminator is not one", "ab\x1b", {ESC_BS}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIOBuffer buffer;
        buffer.Append(c.data);
        EXPECT_EQ(buffer.Extract(TIOBuffer::MaxCount, c.terminators), c.taken);
        EXPECT_EQ(buffer.ExtractAll(), c.data.mid(c.taken.size()));
    }
}

// The search resumes where it stopped; these are the ways that can go wrong.
TEST(IOBufferRead, RememberedSearchFindsEveryTerminator)
{
    TIOBuffer buffer;
    // A terminator split across two chunks.
    buffer.Append("#R1\x1b");
    // The first half of the terminator, ESC, is already the last byte. The resumed search has to
    // step back over it, or the backslash arriving next would not complete a match.
    EXPECT_TRUE(buffer.Extract(TIOBuffer::MaxCount, {ESC_BS}).isEmpty());
    buffer.Append("\\rest");
    EXPECT_EQ(buffer.Extract(TIOBuffer::MaxCount, {ESC_BS}), "#R1" + ESC_BS);

    // A different terminator list looks at everything again.
    EXPECT_TRUE(buffer.Extract(TIOBuffer::MaxCount, {"Z"}).isEmpty());
    // The search for Z went over all of rest. Going on from there would miss the e at index 1.
    EXPECT_EQ(buffer.Extract(TIOBuffer::MaxCount, {"e"}), "re");

    // After an extraction by count the search starts over at the new front.
    buffer.Clear();
    buffer.Append("ab");
    EXPECT_TRUE(buffer.Extract(TIOBuffer::MaxCount, {"b" + ESC_BS}).isEmpty());
    // Taking a moves b to index 0. A search position still counted from the old front would lie
    // behind b and miss the terminator.
    EXPECT_EQ(buffer.Extract(1, {}), "a");
    buffer.Append(ESC_BS);
    EXPECT_EQ(buffer.Extract(TIOBuffer::MaxCount, {"b" + ESC_BS}), "b" + ESC_BS);

    // After Clear nothing of the old search is kept.
    buffer.Append("0123456789");
    EXPECT_TRUE(buffer.Extract(TIOBuffer::MaxCount, {"X"}).isEmpty());
    // Ten bytes were searched without a match; the X appended next stands at index 0, before the
    // old position.
    buffer.Clear();
    buffer.Append("X");
    EXPECT_EQ(buffer.Extract(TIOBuffer::MaxCount, {"X"}), "X");
}

// A long answer in small chunks, with many answers after it: every byte arrives whole and in order, also
// across the buffer's internal compaction.
TEST(IOBufferRead, LongChunkedAnswersKeepEveryByte)
{
    TIOBuffer buffer;
    QByteArray payload;
    // i % 43 gives characters from 0 to Z, so neither ESC nor a backslash can occur in the payload
    // and end the frame early.
    for (int i = 0; i < 300000; ++i)
        payload.append(char('0' + i % 43));
    const QByteArray answer = frame(payload);
    QByteArray stream = answer;
    for (int i = 0; i < 2000; ++i)
        stream += frame(QByteArray::number(i));

    QList<QByteArray> got;
    // Steps of 7 bytes cut frames and terminators at varying places, and the inner loop takes out
    // every complete answer before more arrives.
    for (qsizetype at = 0; at < stream.size(); at += 7) {
        buffer.Append(stream.mid(at, 7));
        for (QByteArray a = buffer.Extract(TIOBuffer::MaxCount, {ESC_BS}); !a.isEmpty();
             a = buffer.Extract(TIOBuffer::MaxCount, {ESC_BS}))
            got << a;
    }
    // One long answer and 2000 short ones. ASSERT stops the test on a wrong count, as the loop
    // below indexes got.
    ASSERT_EQ(got.size(), 2001);
    EXPECT_EQ(got.first(), answer);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(got[i + 1], frame(QByteArray::number(i)));
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(IOBufferFlag, NewDataAppendedIsReportedOnce)
{
    TIOBuffer buffer;
    EXPECT_FALSE(buffer.GetNewDataAppended());
    buffer.Append("a");
    EXPECT_TRUE(buffer.GetNewDataAppended());
    // Asking clears the flag, so the second question gets false.
    EXPECT_FALSE(buffer.GetNewDataAppended());
    buffer.Append("");
    EXPECT_FALSE(buffer.GetNewDataAppended());
    // An empty chunk after a real one does not hide the real one.
    buffer.Append("b");
    buffer.Append("");
    EXPECT_TRUE(buffer.GetNewDataAppended());
}

TEST(IOBufferWait, WakesOnDataOrInterruptAndTimesOutOtherwise)
{
    using namespace std::chrono;
    TIOBuffer buffer;
    EXPECT_FALSE(buffer.WaitForNewData(steady_clock::now() + milliseconds(30)));

    // The 50 ms pause gives the main thread time to enter the wait first; the 30 s deadline is an
    // upper limit that a passing run does not reach.
    std::thread writer([&] {
        std::this_thread::sleep_for(milliseconds(50));
        buffer.Append("x");
    });
    EXPECT_TRUE(buffer.WaitForNewData(steady_clock::now() + seconds(30)));
    writer.join();
    EXPECT_EQ(buffer.ExtractAll(), "x");

    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(50));
        buffer.Interrupt();
    });
    // Interrupt also gives true although no byte was added, so true alone does not promise data; a
    // caller has to look into the buffer.
    EXPECT_TRUE(buffer.WaitForNewData(steady_clock::now() + seconds(30)));
    waker.join();
}
