// The generic read loop over a list: the phases of the requests, the end and stop marks, the limit for a
// device that never ends its list, the capture mode and what stays shown when an answer fails.
#include "FrameRecordLoop.h"

#include "FiscalPrinter.ErrorList.h"
#include "StdUtils.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// A list device: answers "R<n>" for each record, then "END"; Endless never sends the end.
struct RecordLoopDevice {
    int Records = 0;
    bool Endless = false;
    int BadAt = -1; // the answer with this index fails the check
    QList<QByteArray> Sent = {};
    int Answers = 0;
    QList<int> Shown = {};

    TRecordLoopIO IO()
    {
        TRecordLoopIO io;
        io.Send = [this](const QByteArray &P) { Sent.append(P); };
        io.Read = [this] {
            const int n = Answers++;
            return Endless || n < Records ? "R" + QByteArray::number(n) : QByteArray("END");
        };
        io.Check = [this](const QByteArray &) {
            if (Answers - 1 == BadAt)
                throw EInvalidPacketCRC(QStringLiteral("bad"));
        };
        io.Show = [this](const TFrameState &S) { Shown.append(int(S["Data"].Lines.size())); };
        return io;
    }
};

FrameSpec RecordLoopSpec(bool WithStart, bool StopAtTwo = false)
{
    FrameSpec s;
    s.FrameClass = "TRecordLoopTestFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Form = {Memo(QStringLiteral("Data"), {}), Label(QStringLiteral("Count"), {})};
    if (WithStart)
        s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"start"}; };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        if (S.Ints.value(RequestPhaseField) == 1)
            S["Data"].Lines.clear();
        return TPackets{S.Ints.value(RequestPhaseField) == 1 ? QByteArray("first") : QByteArray("next")};
    };
    s.Parse = [StopAtTwo](TFrameState &S, const QByteArray &Answer) {
        if (Answer == "END") {
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        S["Data"].Lines.append(Answer);
        if (StopAtTwo && S["Data"].Lines.size() == 2)
            S.Ints[ReadStateField] = rsStop;
    };
    return s;
}

TEST(RecordLoop, RequestsFollowThePhasesUpToTheEndMark)
{
    struct Case {
        int Records;
        bool WithStart;
        QList<QByteArray> Sent;
        QList<QByteArray> Lines;
    };
    const Case cases[] = {
        {0, false, {"first"}, {}},
        {2, false, {"first", "next", "next"}, {"R0", "R1"}},
        {1, true, {"start", "first", "next"}, {"R0"}},
    };
    for (const Case &c : cases) {
        const FrameSpec spec = RecordLoopSpec(c.WithStart);
        TFrameState s = InitialState(spec);
        s["Data"].Lines = {"old"};
        RecordLoopDevice device{.Records = c.Records};
        RunRecordLoop(spec, s, {}, device.IO(), kMaxDeviceRecords, false);
        EXPECT_EQ(device.Sent, c.Sent) << c.Records;
        EXPECT_EQ(s["Data"].Lines, c.Lines) << c.Records;
        EXPECT_EQ(s.Ints.value(ReadStateField), rsEnd);
    }
}

TEST(RecordLoop, TheSendPacketsOfASendOrReadFrameAreNoStartPackets)
{
    FrameSpec spec = RecordLoopSpec(true);
    spec.Base = TFrameBase::SendOrRead;
    TFrameState s = InitialState(spec);
    RecordLoopDevice device{.Records = 1};
    RunRecordLoop(spec, s, {}, device.IO(), kMaxDeviceRecords, false);
    EXPECT_EQ(device.Sent, (QList<QByteArray>{"first", "next"}));
}

TEST(RecordLoop, ParseStopsTheLoopEarly)
{
    const FrameSpec spec = RecordLoopSpec(false, true);
    TFrameState s = InitialState(spec);
    RecordLoopDevice device{.Records = 5};
    RunRecordLoop(spec, s, {}, device.IO(), kMaxDeviceRecords, false);
    EXPECT_EQ(device.Sent.size(), 2);
    EXPECT_EQ(s.Ints.value(ReadStateField), rsStop);
}

TEST(RecordLoop, AnEndlessListStopsAtTheLimitWithWhatWasRead)
{
    for (const int limit : {3, kMaxDeviceRecords}) {
        const FrameSpec spec = RecordLoopSpec(false);
        TFrameState s = InitialState(spec);
        RecordLoopDevice device{.Endless = true};
        try {
            RunRecordLoop(spec, s, {}, device.IO(), limit, false);
            FAIL() << "no limit";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), FormatMessage(rstrReadLimitReached, {QString::number(limit)}));
        }
        EXPECT_EQ(device.Sent.size(), limit);
        EXPECT_EQ(s["Data"].Lines.size(), limit);
        // A list exactly as long as the limit allows ends without the message.
        TFrameState t = InitialState(spec);
        RecordLoopDevice exact{.Records = limit - 1};
        RunRecordLoop(spec, t, {}, exact.IO(), limit, false);
        EXPECT_EQ(exact.Sent.size(), limit);
    }
}

TEST(RecordLoop, ABadAnswerEndsTheLoopAndKeepsTheLinesRead)
{
    const FrameSpec spec = RecordLoopSpec(false);
    TFrameState s = InitialState(spec);
    RecordLoopDevice device{.Records = 5, .BadAt = 2};
    EXPECT_THROW(RunRecordLoop(spec, s, {}, device.IO(), kMaxDeviceRecords, false), EInvalidPacketCRC);
    EXPECT_EQ(s["Data"].Lines, (QList<QByteArray>{"R0", "R1"}));
    EXPECT_EQ(device.Sent.size(), 3);
}

TEST(RecordLoop, CaptureSendsTheStartAndOneRequestAndReadsNothing)
{
    const FrameSpec spec = RecordLoopSpec(true);
    TFrameState s = InitialState(spec);
    RecordLoopDevice device{.Records = 3};
    RunRecordLoop(spec, s, {}, device.IO(), kMaxDeviceRecords, true);
    EXPECT_EQ(device.Sent, (QList<QByteArray>{"start", "first"}));
    EXPECT_EQ(device.Answers, 0);
}

// The options of the long read-outs: the count after every answer, and the marker under a read-out that
// ended anywhere but at the device's end mark (never in capture, where nothing was read).
TEST(RecordLoop, TheMarkerTellsAnIncompleteReadOutAndTheLabelCounts)
{
    const QByteArray marker = ToBytes(rstrReadOutIncomplete);
    struct Case {
        const char *Name;
        RecordLoopDevice Device;
        bool StopAtTwo;
        bool Capture;
        bool Throws;
        QList<QByteArray> Lines;
        QString Count;
    };
    const Case cases[] = {
        {"end mark", {.Records = 2}, false, false, false, {"R0", "R1"}, "Odczytano rekordów: 3"},
        {"stopped by Parse",
         {.Records = 5},
         true,
         false,
         false,
         {"R0", "R1", marker},
         "Odczytano rekordów: 2"},
        {"the limit",
         {.Endless = true},
         false,
         false,
         true,
         {"R0", "R1", "R2", marker},
         "Odczytano rekordów: 3"},
        {"a bad answer",
         {.Records = 5, .BadAt = 1},
         false,
         false,
         true,
         {"R0", marker},
         "Odczytano rekordów: 1"},
        {"capture", {.Records = 5}, false, true, false, {}, "Odczytano rekordów: 0"},
    };
    for (const Case &c : cases) {
        const FrameSpec spec = RecordLoopSpec(false, c.StopAtTwo);
        TFrameState s = InitialState(spec);
        RecordLoopDevice device = c.Device;
        TRecordLoopIO io = device.IO();
        QStringList progress;
        io.ShowProgress = [&progress](const TFrameState &S) { progress.append(S["Count"].Caption); };
        TRecordLoopOptions options;
        options.MaxRecords = 3;
        options.ProgressLabel = QStringLiteral("Count");
        options.IncompleteMemo = QStringLiteral("Data");
        bool threw = false;
        try {
            RunRecordLoop(spec, s, {}, io, options, c.Capture);
        } catch (const Exception &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.Throws) << c.Name;
        EXPECT_EQ(s["Data"].Lines, c.Lines) << c.Name;
        EXPECT_EQ(s["Count"].Caption, c.Count) << c.Name;
        // The label went to the view after each answer that did not end the loop.
        if (std::string(c.Name) == "the limit") {
            EXPECT_EQ(progress, (QStringList{"Odczytano rekordów: 1", "Odczytano rekordów: 2"}));
        }
    }
}

} // namespace

// The view's byte budget bounds a device that never ends, whatever the answer limit: the lines read stay,
// marked, and the message tells the records read.
TEST(RecordLoop, AnEndlessListStopsAtTheViewsByteBudget)
{
    const FrameSpec spec = RecordLoopSpec(false);
    TFrameState s = InitialState(spec);
    RecordLoopDevice device{.Endless = true};
    TRecordLoopOptions options;
    options.MaxRecords = kMaxMemoryRecords;
    options.IncompleteMemo = QStringLiteral("Data");
    // "R0".."R9" take 3 bytes with the line break, "R10".. 4: 100 bytes hold 10 * 3 + 17 * 4 = 98 + one more.
    options.MaxViewBytes = 100;
    try {
        RunRecordLoop(spec, s, {}, device.IO(), options, false);
        FAIL() << "no budget";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrReadLimitReached, {QStringLiteral("28")}));
    }
    const QList<QByteArray> &lines = s["Data"].Lines;
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines[27], "R27");
    EXPECT_EQ(lines.last(), ToBytes(rstrReadOutIncomplete));
}
