// Tunnelling: the manual "^x" command (its packet, its controls, its answer) and the tunnelling test (its
// patterns, its order check, and its passes on the emulator over TCP and the pty: loopback, silence, a
// byte out of order, a bad size).
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "FrameTunneling.h"
#include "MessageBoxes.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Tunnelling is tested in two layers here: first the packet, pattern and order-check functions by
// themselves, then the two frames against an emulator. The emulator's "tunnel.*" values stand for
// the device's side: bytes to be received, loopback, chunk size and faults. Tests set them with
// withState, run a frame, and compare its log or fields, the recorded message boxes and the "^x"
// requests in the transcript. Reading the transcript through the helpers also clears it, so each
// check sees just the requests since the last one. In the rig the emulator is declared before the
// link, which is built on a reference to it.
struct TunnelRig {
    explicit TunnelRig(bool Tcp) : On(Emu, Tcp)
    {
        Emu.withState([](EmulatorState &s) { s.values["tunnel.queues"] = "1"; });
    }
    DeviceEmulator Emu;
    TLinkOnEmulator On;
};

// The "^x" requests of the emulator's transcript since the last call, in order.
QList<QByteArray> TunnelRequestsSince(DeviceEmulator &Emu)
{
    QList<QByteArray> raw;
    // Requests still being handled would otherwise be missing here and turn up in the next call's
    // result.
    Emu.waitForIdle();
    for (const EmulatorTranscriptEntry &e : Emu.transcript())
        if (e.request.command == "^x")
            raw.append(e.request.params + e.request.command + e.request.rest);
    // This drops the whole transcript, other commands included. Callers also use the function for
    // this effect alone, ignoring the result, to start from an empty record.
    Emu.clearTranscript();
    return raw;
}

} // namespace

TEST(TunnelingPacket, FunctionsPortsAndControls)
{
    struct Case {
        int Function;
        int Port;
        QByteArray Data;
        QByteArray Count; // typed after the data (empty: as the data set it)
        QByteArray Packet;
        bool Reads;
        bool Connection;
    };
    // A packet is function, port code and queue, then "^x", the count, a slash and the data. Port
    // choices 0, 1, 3, 4, 5 and 6 become the codes 2, 3, 5, 6, 98 and 99. Function 6 carries the
    // connection string for codes 5 and 6 but nothing for code 2, a count of "abc" goes out as 0,
    // and function 0 sends the count of "ff" without its digits.
    const Case cases[] = {
        {3, 0, "0a0b", {}, "3;2;1^x2/0A0B\r", false, false},
        {6, 3, {}, {}, "6;5;1^x0/NET=192.168.1.10:6001\r", false, true},
        {6, 4, {}, {}, "6;6;1^x0/NET=192.168.1.10:6001\r", false, true},
        {6, 0, {}, {}, "6;2;1^x0/\r", false, false},
        {1, 6, {}, "abc", "1;99;1^x0/\r", true, false},
        {2, 5, {}, "12", "2;98;1^x12/\r", true, false},
        {8, 3, {}, {}, "8;5;1^x0/\r", true, false},
        {0, 1, "ff", {}, "0;3;1^x1/\r", false, false},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TTransmissionTunnelingFrameSpec);
        progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", c.Function);
        progtest::Choose(TTransmissionTunnelingFrameSpec, s, "Port", c.Port);
        s["Data"].Lines = {c.Data};
        // Writing to the state does not trigger the form's rules, so the reaction to the edit is
        // called by hand. It sets the byte count from the digits.
        TTransmissionTunnelingFrameSpec.React(s, "Data");
        // The typed count has to come after the data's reaction, which would overwrite it.
        if (!c.Count.isEmpty())
            progtest::Type(TTransmissionTunnelingFrameSpec, s, "BytesCount", c.Count);
        EXPECT_EQ(TunnelingPacket(s), c.Packet) << c.Function << " " << c.Port;
        EXPECT_EQ(s.Enabled("ButtonRead"), c.Reads) << c.Function;
        // The two buttons exclude each other: a function either reads or sends, so exactly one of
        // them is enabled.
        EXPECT_NE(s.Enabled("ButtonSend"), c.Reads) << c.Function;
        EXPECT_EQ(s.Enabled("ConnectionType"), c.Connection) << c.Function << " " << c.Port;
        EXPECT_EQ(s.Enabled("ConnectionString"), c.Connection) << c.Function << " " << c.Port;
    }
    TFrameState s = InitialState(TTransmissionTunnelingFrameSpec);
    s["Data"].Lines = {"0a0b"};
    TTransmissionTunnelingFrameSpec.React(s, "Data");
    EXPECT_EQ(s.Text("BytesCount"), "2") << "length div 2";
    // An odd digit is not counted: three digits divided by two give 1.
    s["Data"].Lines = {"0a0"};
    TTransmissionTunnelingFrameSpec.React(s, "Data");
    EXPECT_EQ(s.Text("BytesCount"), "1");
}

TEST(TunnelingPacket, AnswerFillsCountAndDataOfARead)
{
    TFrameState s = InitialState(TTransmissionTunnelingFrameSpec);
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 2);
    // The count is taken from between "^x" and the slash. The data is put into the field in upper
    // case, without the closing carriage return.
    TTransmissionTunnelingFrameSpec.Parse(s, "2^x2/0a0b\r");
    EXPECT_EQ(s.Text("BytesCount"), "2");
    EXPECT_EQ(s["Data"].Lines, QList<QByteArray>{"0A0B"});
    // Function 1 asks for a count, so its answer changes the count to 7 and must leave the data of
    // the earlier read in place.
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 1);
    TTransmissionTunnelingFrameSpec.Parse(s, "1^x7/");
    EXPECT_EQ(s.Text("BytesCount"), "7");
    EXPECT_EQ(s["Data"].Lines, QList<QByteArray>{"0A0B"}) << "only a read of the queue fills the data";
}

TEST(TunnelingTestPattern, RangesPortsAndPieces)
{
    QByteArray ascii;
    // Range 1 runs from 65 to 122, which is 58 values. A pattern of 60 bytes therefore starts
    // again and ends in "AB".
    for (int v = 65; v <= 122; ++v)
        ascii += char(v);
    ascii += "AB";
    EXPECT_EQ(TunnelTestPattern(60, TunnelTestRange(1)), ascii);
    const QByteArray binary = TunnelTestPattern(258, TunnelTestRange(0));
    // The cast is needed because char may be signed, and byte 255 would then compare as -1.
    EXPECT_EQ(quint8(binary[255]), 255);
    // After 255 the pattern wraps to 0. The length is passed explicitly since a C string would end
    // at the zero byte.
    EXPECT_EQ(binary.mid(256), QByteArray("\x00\x01", 2));

    EXPECT_EQ((QList<int>{TunnelTestPort(0), TunnelTestPort(1), TunnelTestPort(2), TunnelTestPort(3)}),
              (QList<int>{2, 3, 98, 99}));

    // 300 bytes are 600 digits, cut into pieces of 256, 256 and 88, that is 128, 128 and 44 bytes.
    // The cut falls between whole bytes, so the second piece begins with byte 128, "80".
    const QByteArrayList pieces = TunnelHexPieces(TunnelTestPattern(300, TunnelTestRange(0)));
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces[0].size(), 256);
    EXPECT_EQ(pieces[2].size(), 88);
    EXPECT_TRUE(pieces[0].startsWith("000102"));
    EXPECT_EQ(pieces[1].left(2), "80") << "upper-case digits from byte 128 on";
}

TEST(TunnelingTestOrder, LastValueAfterAnyByteThenFirst)
{
    struct Case {
        int DataType;
        QList<QByteArray> Reads; // the digits of successive reads of one pass
        QString Message;         // of the first read that fails, empty when all pass
    };
    // A byte must follow the one before it by one, with two exceptions: the last value of the
    // range may come at any point, and the first value follows it. After the last value the
    // remembered byte is the first value less one, so "0001FF01" reports -1 before 1, and in the
    // range from 65 a wrong first byte reports 64.
    const Case cases[] = {
        {0, {"00010203", "0405"}, {}},
        {0, {"000102030504"}, "Nieprawidłowy bajt. Poprzedni: 3, aktualny: 5."},
        {0, {"0001", "FF", "00"}, {}},
        {0, {"05FF0001"}, "Nieprawidłowy bajt. Poprzedni: -1, aktualny: 5."},
        {0, {"FF00fe"}, "Nieprawidłowy bajt. Poprzedni: 0, aktualny: 254."},
        {0, {"0001FF01"}, "Nieprawidłowy bajt. Poprzedni: -1, aktualny: 1."},
        {1, {"41427A", "4142"}, {}},
        {1, {"7A41"}, {}},
        {1, {"40"}, "Nieprawidłowy bajt. Poprzedni: 64, aktualny: 64."},
    };
    for (const Case &c : cases) {
        // The checker remembers the last byte between calls, which lets "00010203" continue with
        // "0405" in the next read. Each case needs its own, or the previous case's last byte would
        // count.
        TTunnelOrderCheck check(TunnelTestRange(c.DataType));
        QString message;
        for (const QByteArray &read : c.Reads)
            if (message.isEmpty())
                message = check.Check(read);
        EXPECT_EQ(message, c.Message) << c.Reads.join('|').constData();
    }
    TTunnelOrderCheck check(TunnelTestRange(0));
    // Digits that are not hexadecimal raise an exception, unlike a wrong order, which comes back
    // as a message.
    EXPECT_THROW(check.Check("0G"), EConvertError);
}

// The parameter chooses the link under the emulator: true for TCP, false for the pty.
class TunnelingTestOnEmulator : public ::testing::TestWithParam<bool> {};

TEST_P(TunnelingTestOnEmulator, LoopbackPassInPiecesHolds)
{
    TScriptedMessageBoxes boxes;
    TunnelRig rig(GetParam());
    ASSERT_TRUE(rig.On.Connected);
    rig.Emu.withState([](EmulatorState &s) {
        // What the frame writes comes back to it, 50 bytes at a time, so a pass has to be put
        // together from several reads.
        s.values["tunnel.loopback"] = "1";
        s.values["tunnel.chunk"] = "50";
    });
    TTransmissionTunnelingTestFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = frame.State();
    // Mode 1 makes the test write before it reads. With mode 0, used further down, it just waits
    // for data.
    s["Mode"].Index = 1;
    s["Size"].Text = "300";
    s["Count"].Text = "2";
    s["Interval"].Text = "0";
    s["UsePC2"].Checked = false;
    frame.SetState(s);
    frame.Execute();
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();
    // Each pass adds its number twice, so two log lines mean one complete pass. The Esc test below
    // relies on this too.
    EXPECT_EQ(frame.State()["Log"].Lines, (QList<QByteArray>{"1", "1", "2", "2"}));

    const QList<QByteArray> requests = TunnelRequestsSince(rig.Emu);
    QList<QByteArray> writes;
    int reads = 0;
    for (const QByteArray &r : requests) {
        // Cutting after the slash keeps the sizes and drops the data digits, which the pattern
        // test covers.
        if (r.startsWith("3;"))
            writes.append(r.left(r.indexOf('/') + 1));
        if (r.startsWith("2;")) {
            ++reads;
            const QByteArray count = r.mid(r.indexOf("^x") + 2);
            EXPECT_LE(count.left(count.indexOf('/')).toInt(), 50) << "never more than has arrived";
        }
    }
    // Each pass sends its 300 bytes as 128, 128 and 44. The third field is 2 for these writes but
    // 1 for the size queries and reads, so the two directions use different queues.
    EXPECT_EQ(writes, (QList<QByteArray>{"3;2;2^x128/", "3;2;2^x128/", "3;2;2^x44/", "3;2;2^x128/",
                                         "3;2;2^x128/", "3;2;2^x44/"}));
    EXPECT_EQ(reads, 12) << "six chunks of 50 bytes a pass";
    EXPECT_TRUE(requests.contains("1;2;1^x0/\r"));
}

TEST_P(TunnelingTestOnEmulator, SwappedByteEndsTheTest)
{
    TScriptedMessageBoxes boxes;
    TunnelRig rig(GetParam());
    ASSERT_TRUE(rig.On.Connected);
    // Port index 3 stands for code 99, which is the number in this key. The swapped bytes 05 and
    // 04 make the fifth byte follow 3 with 5, and the check fails there.
    rig.Emu.withState([](EmulatorState &s) { s.values["tunnel.receive 99"] = "000102030504"; });
    TTransmissionTunnelingTestFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = frame.State();
    s["Port"].Index = 3;
    s["Size"].Text = "6";
    s["Count"].Text = "3";
    s["UsePC2"].Checked = false;
    frame.SetState(s);
    frame.Execute();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, "Nieprawidłowy bajt. Poprzedni: 3, aktualny: 5.");
    // One log line instead of two: the pass was begun but did not finish, and passes 2 and 3 were
    // never started.
    EXPECT_EQ(frame.State()["Log"].Lines, QList<QByteArray>{"1"}) << "the passes after it do not run";
}

// Esc while the emulator answers at once: the test ends at the next answer or pause, with the link's
// message, not after its passes.
TEST_P(TunnelingTestOnEmulator, EscEndsTheTestWithinOneAnswer)
{
    TScriptedMessageBoxes boxes;
    // An answer is queued in case the link asks whether to break off; without one the test would
    // depend on how an unexpected question is handled.
    boxes.Answer(TMessageButton::Yes);
    TunnelRig rig(GetParam());
    ASSERT_TRUE(rig.On.Connected);
    rig.Emu.withState([](EmulatorState &s) { s.values["tunnel.loopback"] = "1"; });
    QWidget window;
    window.show();
    TTransmissionTunnelingTestFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = frame.State();
    s["Mode"].Index = 1;
    s["Size"].Text = "20";
    // Far more passes than could run in the time of the test, so that Esc and not the normal end
    // stops it.
    s["Count"].Text = "100000";
    s["Interval"].Text = "0";
    s["UsePC2"].Checked = false;
    frame.SetState(s);
    auto *log = qobject_cast<QPlainTextEdit *>(frame.Control("Log"));
    ASSERT_NE(log, nullptr);
    qsizetype atEsc = -1;
    QTimer press;
    // Execute does not return while the passes run, so the key has to come from a timer handled
    // inside it. The key waits for six log lines, to be sure the passes are under way, and atEsc,
    // no longer negative after that, keeps it from being pressed twice.
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (atEsc < 0 && log->document()->blockCount() >= 6) {
            atEsc = log->document()->blockCount();
            QTest::keyClick(&window, Qt::Key_Escape);
        }
    });
    press.start(0);
    QString message;
    try {
        frame.Execute();
    } catch (const Exception &e) {
        message = e.Message();
    }
    press.stop();
    // The interruption may reach the test as an exception or as a message box, depending on where
    // it was noticed. Either text is accepted, and the exception's comes first.
    if (message.isEmpty() && !boxes.Requests().isEmpty())
        message = boxes.Requests().back().Text;
    EXPECT_TRUE(message == rstrCommInterruptedByUser || message == rstrUserBreakTCP) << message.toStdString();
    ASSERT_GE(atEsc, 6);
    // A pass writes two lines, so an allowance of two is one pass that was already starting when
    // the key arrived.
    EXPECT_LE(log->document()->blockCount() - atEsc, 2) << "a pass at most was begun after Esc";
}

// The suffix function names the two runs Tcp and Pty in the test output instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(TcpAndPty, TunnelingTestOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

TEST(TunnelingTestEnds, BadSizeSilenceAndNoHex)
{
    TScriptedMessageBoxes boxes;
    TunnelRig rig(true);
    ASSERT_TRUE(rig.On.Connected);
    TTransmissionTunnelingTestFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    // The "old" line is planted to show that a run empties the log even when it fails at once. The
    // transcript is emptied last, so that later checks see the requests of the run alone.
    const auto setUp = [&](const QByteArray &Size, int Mode) {
        TFrameState s = frame.State();
        s["Size"].Text = Size;
        s["Mode"].Index = Mode;
        s["UsePC2"].Checked = false;
        s["Log"].Lines = {"old"};
        frame.SetState(s);
        TunnelRequestsSince(rig.Emu);
    };

    // A size that is no number: the message, nothing sent, the old log emptied.
    setUp("abc", 1);
    frame.Execute();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, "Nieprawidłowy rozmiar odczytanych danych");
    EXPECT_TRUE(TunnelRequestsSince(rig.Emu).isEmpty());
    EXPECT_TRUE(frame.State()["Log"].Lines.isEmpty());

    // 15 s without data on the test's clock: each look at the clock is a second later.
    qint64 now = 0;
    // Each call moves the time on by 1000 ms, so the 15 seconds pass in about 15 looks without
    // real waiting. The minimum of 13 polls leaves room for looks at the clock that are not
    // followed by a request.
    frame.Clock = [&now] { return now += 1000; };
    setUp("4", 0);
    frame.Execute();
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[1].Text, "Timeout - 15s");
    const QList<QByteArray> polls = TunnelRequestsSince(rig.Emu);
    EXPECT_GE(polls.size(), 13);
    // In mode 0 nothing is written, and since no bytes are reported no read follows: every request
    // is the size query for port 2.
    EXPECT_TRUE(
        std::all_of(polls.begin(), polls.end(), [](const QByteArray &r) { return r == "1;2;1^x0/\r"; }));

    // A read whose answer holds fewer digits than the bytes asked for: the size message, and the test
    // ends there (the pass's remaining bytes are not asked for).
    rig.Emu.withState([](EmulatorState &s) {
        s.values["tunnel.receive 2"] = "00010203";
        s.values["tunnel.shortRead"] = "1";
    });
    // A clock that stands still rules out the time-out, so the message that ends this run has to
    // come from the short answer.
    frame.Clock = [] { return qint64(0); };
    setUp("4", 0);
    frame.Execute();
    ASSERT_EQ(boxes.Requests().size(), 3);
    EXPECT_EQ(boxes.Requests()[2].Text, "Nieprawidłowy rozmiar odczytanych danych");
    // The emulator sets the value back once it has given the short answer, which proves that the
    // run really met the fault.
    EXPECT_EQ(rig.Emu.state().values.value("tunnel.shortRead"), "0") << "the fault was met";
    const QList<QByteArray> afterShort = TunnelRequestsSince(rig.Emu);
    EXPECT_EQ(std::count_if(afterShort.begin(), afterShort.end(),
                            [](const QByteArray &r) { return r.startsWith("2;2;1^x"); }),
              1);
    rig.Emu.withState([](EmulatorState &s) { s.values.remove("tunnel.receive 2"); });

    // Digits that are no hexadecimal raise the conversion error.
    rig.Emu.withState([](EmulatorState &s) { s.values["tunnel.receive 2"] = "00zz"; });
    // The size matches the four digits, so the size check passes and the conversion is what fails.
    // It leaves Execute as an exception, and the count of message boxes stays at three.
    setUp("2", 0);
    EXPECT_THROW(frame.Execute(), EConvertError);
    EXPECT_EQ(boxes.Requests().size(), 3);
}

TEST(TunnelingFrameOnEmulator, SendWritesQueueReadFillsData)
{
    TScriptedMessageBoxes boxes;
    TunnelRig rig(true);
    ASSERT_TRUE(rig.On.Connected);
    TTransmissionTunnelingFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = frame.State();
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 3);
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "Queue", 1);
    s["UsePC2"].Checked = false;
    frame.SetState(s);
    // Here the text goes into the real widget, so the frame's own signal has to bring the count up
    // to date, where the packet tests call React by hand.
    qobject_cast<QPlainTextEdit *>(frame.Control("Data"))->setPlainText("0a0b");
    EXPECT_EQ(frame.State().Text("BytesCount"), "2");
    EXPECT_FALSE(frame.ButtonRead->isEnabled());
    frame.ButtonSendClick();
    // The digits typed in lower case arrive in upper case, stored under port code 2. Send port 0
    // below is the first computer port, as "UsePC2" is not ticked.
    EXPECT_EQ(progtest::KeptValue(rig.Emu, "tunnel.send 2", "0A0B"), "0A0B");
    EXPECT_EQ(frame.SendPort, 0);

    // Three bytes are waiting but two are asked for, so "C1C2" must come back and the third byte
    // must not appear in the field.
    rig.Emu.withState([](EmulatorState &st) { st.values["tunnel.receive 2"] = "C1c2C3"; });
    s = frame.State();
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 2);
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "Queue", 0);
    s["BytesCount"].Text = "2";
    frame.SetState(s);
    frame.ButtonReadClick();
    EXPECT_EQ(frame.State().Text("BytesCount"), "2");
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"C1C2"});

    // A network connection on port 5, then its state read.
    s = frame.State();
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 6);
    // Choice 3 is port code 5, one of the two for which function 6 sends the connection string.
    // The state read after it answers with 1 in the count field.
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "Port", 3);
    frame.SetState(s);
    frame.ButtonSendClick();
    EXPECT_EQ(progtest::KeptValue(rig.Emu, "tunnel.connection 5", "NET="), "NET=192.168.1.10:6001");
    s = frame.State();
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 8);
    frame.SetState(s);
    frame.ButtonReadClick();
    EXPECT_EQ(frame.State().Text("BytesCount"), "1");
    EXPECT_TRUE(boxes.Requests().isEmpty());

    // Ticked, the read run's request is built for the second port.
    s = frame.State();
    s["UsePC2"].Checked = true;
    frame.SetState(s);
    TPackets packets;
    // The packet is built without being sent; building alone has to set the send port to 1.
    frame.BuildRequestPackets(packets);
    EXPECT_EQ(frame.SendPort, 1);
}

// The second port on the emulator's PC2 pty, the printer port on TCP.
struct TunnelPC2Rig : TLinkWithPC2OnEmulator {
    TunnelPC2Rig()
    {
        Emu.withState([](EmulatorState &s) { s.values["tunnel.queues"] = "1"; });
    }
    // The "^x" frames since the last call and whether each was heard on PC2, once Count have come.
    QList<QPair<QByteArray, bool>> TunnelFrames(int Count)
    {
        // The wait for the count comes first, since an emulator that has not heard anything yet
        // would also look idle.
        Emu.waitForRequests(Count);
        Emu.waitForIdle();
        QList<QPair<QByteArray, bool>> out;
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            if (e.request.command == "^x")
                out.append({e.request.params + e.request.command + e.request.rest, e.request.pc2});
        Emu.clearTranscript();
        return out;
    }
};

TEST(TunnelingOverPC2, TestRunsOnTheSecondPortManualReadAnswersOnThePrinterPort)
{
    TScriptedMessageBoxes boxes;
    TunnelPC2Rig rig;
    ASSERT_TRUE(rig.On.Connected);
    ASSERT_FALSE(rig.Emu.pc2PtyPath().isEmpty());

    // The test: its writes, size queries and reads through PC2, answered there.
    rig.Emu.withState([](EmulatorState &s) {
        // With this set, the second port gets its answers on itself, which the test frame needs
        // because it both sends and reads there.
        s.pc2AnswersOnItself = true;
        s.values["tunnel.loopback"] = "1";
    });
    TTransmissionTunnelingTestFrame test;
    test.SetCommunicationObject(rig.On.Link.get());
    // "UsePC2" is left as the frame starts. The check below that every frame was heard on the
    // second port holds only if it is ticked from the start.
    TFrameState t = test.State();
    t["Mode"].Index = 1;
    t["DataType"].Index = 1;
    t["Size"].Text = "60";
    t["Interval"].Text = "0";
    test.SetState(t);
    test.Execute();
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();
    // One write, one size query and one read are the least that a pass can do. The 60 bytes fit in
    // one piece, so the first frame holds the whole pattern, including the "AB" after the wrap.
    const QList<QPair<QByteArray, bool>> frames = rig.TunnelFrames(3);
    ASSERT_GE(frames.size(), 3);
    EXPECT_EQ(frames[0].first,
              "3;2;2^x60/" + TunnelTestPattern(60, TunnelTestRange(1)).toHex().toUpper() + '\r');
    EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](const auto &f) { return f.second; }));

    // The manual read: the request through PC2, its answer on the printer port.
    rig.Emu.withState([](EmulatorState &s) {
        // The answers now go to the printer port, where the manual frame listens after sending
        // through the second port.
        s.pc2AnswersOnItself = false;
        s.values["tunnel.receive 3"] = "0102";
    });
    TTransmissionTunnelingFrame manual;
    manual.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = manual.State();
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "FunctionType", 2);
    progtest::Choose(TTransmissionTunnelingFrameSpec, s, "Port", 1);
    s["BytesCount"].Text = "2";
    manual.SetState(s);
    manual.ButtonReadClick();
    EXPECT_EQ(manual.State()["Data"].Lines, QList<QByteArray>{"0102"});
    // The frames of the first part were cleared by the earlier call, so exactly one request
    // remains: read, port code 3, queue 1, two bytes.
    EXPECT_EQ(rig.TunnelFrames(1), (QList<QPair<QByteArray, bool>>{{"2;3;1^x2/\r", true}}));
    EXPECT_TRUE(boxes.Requests().isEmpty());
}
