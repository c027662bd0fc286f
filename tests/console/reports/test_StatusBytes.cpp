// The DLE and ENQ status frame (decoding, the run on the emulator over TCP and a pty) and the DLE/ENQ test
// (its passes, progress and test printout packets).
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameStatusBytes.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Checks how one-byte DLE and ENQ answers become ticks or a refusal message, first on the frame's
// state alone and then through frames linked to an emulated device. React takes the raw byte from
// the status edit and shows either the list of ticks or the message. On the emulator, the tests
// compare the device's transcript of requests with what the frame shows afterwards. The repeated
// DLE/ENQ test goes through a shared fixture that empties the transcript and the progress list
// before each run, so the counts belong to that run alone.
TEST(StatusBytesDecode, BytesAgainstTheirLayouts)
{
    struct Case {
        const char *panel;
        unsigned char byte;
        QList<bool> checks; // empty: not an answer
    };
    // The high nibble must be 7 for DLE and 6 for ENQ; the ticks are the low bits, highest first.
    // 0x74 has low bits 100 and gives {true, false, false}, while 0x6C has 1100 and gives {true,
    // true, false, false}. 0x78 is refused because DLE has only three such bits and bit 3 must be
    // clear.
    const Case cases[] = {
        {"DLE", 0x74, {true, false, false}},
        {"DLE", 0x73, {false, true, true}},
        {"DLE", 0x78, {}},
        {"DLE", 0xF4, {}},
        {"DLE", 0x64, {}},
        {"ENQ", 0x6C, {true, true, false, false}},
        {"ENQ", 0x63, {false, false, true, true}},
        {"ENQ", 0x7C, {}},
        {"ENQ", 0x4F, {}},
        {"ENQ", 0xEC, {}},
    };
    for (const Case &c : cases) {
        const QString panel = QLatin1String(c.panel);
        TFrameState s = InitialState(TDLEAndENQStatusFrameSpec);
        // The edit holds the byte itself, not its hex digits; the cast keeps values above 0x7F,
        // such as 0xF4, as the same bit pattern.
        s[panel + "Status"].Text = QByteArray(1, static_cast<char>(c.byte));
        TDLEAndENQStatusFrameSpec.React(s, panel + "Status");
        const std::string tag = std::string(c.panel) + " " + std::to_string(c.byte);
        if (c.checks.isEmpty()) {
            EXPECT_TRUE(s[panel + "Message"].Visible) << tag;
            EXPECT_FALSE(s[panel + "Info"].Visible) << tag;
            EXPECT_EQ(s[panel + "Message"].Lines,
                      (QList<QByteArray>{{}, ToBytes("To nie jest odpowiedź na pytanie " + panel)}))
                << tag;
        } else {
            EXPECT_EQ(s[panel + "Info"].Checks, c.checks) << tag;
            EXPECT_TRUE(s[panel + "Info"].Visible) << tag;
            EXPECT_FALSE(s[panel + "Message"].Visible) << tag;
        }
        // The ticks only display the answer, so the list stays disabled whether or not the byte
        // was decoded.
        EXPECT_FALSE(s[panel + "Info"].Enabled) << tag;
    }
    // An empty edit leaves the panel as it was.
    TFrameState s = InitialState(TDLEAndENQStatusFrameSpec);
    // Values that no decoding has produced, so that any rewrite of the panel by React would show.
    s["ENQInfo"].Checks = {true, true, true, true};
    s["ENQMessage"].Lines = {"x"};
    const TFrameState before = s;
    TDLEAndENQStatusFrameSpec.React(s, "ENQStatus");
    EXPECT_EQ(s["ENQInfo"].Checks, before["ENQInfo"].Checks);
    EXPECT_EQ(s["ENQMessage"].Lines, before["ENQMessage"].Lines);
}

TEST(StatusBytesStatusFrame, QueriesOnTheEmulator)
{
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "TCP" : "pty");
        console::TScriptedMessageBoxes boxes;
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        ASSERT_TRUE(on.Connected);
        // DLE gets a byte that decodes and ENQ one that does not (its high nibble is 7), so a
        // single run covers both outcomes.
        emu.withState([](EmulatorState &s) {
            s.dleFixed = QByteArray("\x74");
            s.enqFixed = QByteArray("\x7C");
        });
        TDLEAndENQStatusFrame frame;
        frame.SetCommunicationObject(on.Link.get());
        frame.Execute();
        EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"DLE", "ENQ"}));
        TFrameState s = frame.State();
        EXPECT_EQ(s.Text("DLEStatus"), "\x74");
        EXPECT_EQ(s["DLEInfo"].Checks, (QList<bool>{true, false, false}));
        EXPECT_TRUE(s["DLEInfo"].Visible);
        EXPECT_FALSE(s.Text("DLETime").isEmpty());
        EXPECT_EQ(s.Text("ENQStatus"), "\x7C");
        EXPECT_TRUE(s["ENQMessage"].Visible);
        // value(1) gives an empty entry if the list is too short, so a missing message fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(s["ENQMessage"].Lines.value(1),
                  ToBytes(QStringLiteral("To nie jest odpowiedź na pytanie ENQ")));
        EXPECT_TRUE(frame.AnswerTerminator.isEmpty()) << "the one-byte read stays set";
        EXPECT_EQ(frame.MaxAnswerLength, 1);

        // A second run empties what the first showed; with both boxes cleared nothing is sent.
        emu.clearTranscript();
        qobject_cast<QCheckBox *>(frame.Control("DLE"))->setChecked(false);
        qobject_cast<QCheckBox *>(frame.Control("ENQ"))->setChecked(false);
        frame.Execute();
        EXPECT_TRUE(emu.requestKeys().isEmpty());
        s = frame.State();
        // The message panel is back in front for both queries, also for DLE, whose list of ticks
        // was showing after the first run.
        for (const QString panel : {"DLE", "ENQ"}) {
            EXPECT_TRUE(s.Text(panel + "Status").isEmpty()) << panel.toStdString();
            EXPECT_TRUE(s.Text(panel + "Time").isEmpty()) << panel.toStdString();
            EXPECT_TRUE(s[panel + "Message"].Lines.isEmpty()) << panel.toStdString();
            EXPECT_TRUE(s[panel + "Message"].Visible) << panel.toStdString();
        }
        // Only the TCP round saves the picture, as both rounds would write the same file. DLE
        // still answers 0x74 and ENQ now answers 0x6C, so both panels show ticks.
        if (tcp) {
            // The picture of a decoded run.
            qobject_cast<QCheckBox *>(frame.Control("DLE"))->setChecked(true);
            qobject_cast<QCheckBox *>(frame.Control("ENQ"))->setChecked(true);
            emu.withState([](EmulatorState &st) { st.enqFixed = QByteArray("\x6C"); });
            frame.Execute();
            frame.resize(443, 520);
            frame.show();
            EXPECT_TRUE(frame.grab().save(testsupport::outputDir("console-reports") + "/dle-enq-status.png"));
        }
        EXPECT_TRUE(boxes.Requests().isEmpty());
    }
}

// Members are built in the order they are declared and destroyed in reverse: the link needs a
// living emulator, and the frame goes before the link it was given.
struct TStatusBytesTestRun {
    TStatusBytesTestRun()
        : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}), On(Emu, true)
    {
        Frame.SetCommunicationObject(On.Link.get());
        // Records each number the frame writes into "Sent" while it runs. Emptied text is skipped,
        // otherwise clearing the field would add a 0 to the list.
        QObject::connect(qobject_cast<QLineEdit *>(Frame.Control("Sent")), &QLineEdit::textChanged,
                         [this](const QString &Text) {
                             if (!Text.isEmpty())
                                 Progress.append(Text.toInt());
                         });
    }
    void Run(int Type, const QString &Count)
    {
        qobject_cast<QComboBox *>(Frame.Control("TestType"))->setCurrentIndex(Type);
        qobject_cast<QLineEdit *>(Frame.Control("Count"))->setText(Count);
        // Cleared after the fields are set and right before the click, so the lists hold nothing
        // from an earlier run.
        Emu.clearTranscript();
        Progress.clear();
        Frame.ButtonTestClick();
    }
    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    TDLEAndENQTestFrame Frame;
    QList<int> Progress;
};

TEST(StatusBytesTestFrame, PassesAndProgress)
{
    TStatusBytesTestRun r;
    ASSERT_TRUE(r.On.Connected);
    EXPECT_EQ(r.Frame.Flags, 1);
    r.Run(0, "120");
    const auto keys = r.Emu.requestKeys();
    // Type 0 sends a DLE and an ENQ in each pass, so 120 passes make 240 requests. The size is
    // asserted because the loop below relies on it.
    ASSERT_EQ(keys.size(), 240);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], i % 2 == 0 ? "DLE" : "ENQ") << i;
    // The field is updated at each 50 passes and once more at the end: 120 passes show 50, 100 and
    // 120, and the run of 3 below shows just 3.
    EXPECT_EQ(r.Progress, (QList<int>{50, 100, 120}));
    EXPECT_FALSE(r.Frame.State().Text("Speed").isEmpty());

    r.Run(2, "3");
    EXPECT_EQ(r.Emu.requestKeys(), (QList<QByteArray>{"ENQ", "ENQ", "ENQ"}));
    EXPECT_EQ(r.Progress, QList<int>{3});

    // A count that is no number runs no pass and leaves the fields empty.
    r.Run(1, "12a");
    EXPECT_TRUE(r.Emu.requestKeys().isEmpty());
    EXPECT_TRUE(r.Frame.State().Text("Sent").isEmpty());
    EXPECT_TRUE(r.Boxes.Requests().isEmpty());
}

TEST(StatusBytesTestFrame, TestPrintoutPackets)
{
    TStatusBytesTestRun r;
    ASSERT_TRUE(r.On.Connected);
    r.Run(3, "0");
    // The last packet is followed by no query whose answer would prove its arrival, so the test
    // waits for it before reading the transcript.
    ASSERT_TRUE(r.Emu.waitForRequests(2));
    auto t = r.Emu.transcript();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].request.data, "0;200;0$w");
    EXPECT_EQ(t[1].request.data, "1;200;0;0$w");

    r.Run(3, "2");
    // Two lines make six requests: the opening packet, a line packet and an ENQ for each line, and
    // the closing packet. The run with 0 lines above leaves just the opening and closing ones.
    ASSERT_TRUE(r.Emu.waitForRequests(6));
    t = r.Emu.transcript();
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0].request.data, "0;200;0$w");
    for (int line = 1; line <= 2; ++line) {
        const auto &packet = t[2 * line - 1].request;
        // Eleven fields, each ended by CR: the text, seven empty ones and three holding the single
        // byte 0xA8.
        EXPECT_EQ(packet.data, "200;0;0;0;0;0;0$wTest linii " + QByteArray::number(line) +
                                   " wydruku\r\r\r\r\r\r\r\r"
                                   "\xA8\r\xA8\r\xA8\r");
        EXPECT_EQ(packet.check, emulator::CheckState::Good);
        EXPECT_EQ(t[2 * line].request.key(), "ENQ");
    }
    EXPECT_EQ(t[5].request.data, "1;200;0;0$w");
    EXPECT_EQ(r.Progress, QList<int>{2});

    // The labels follow the kind of test.
    TFrameState s = InitialState(TDLEAndENQTestFrameSpec);
    // This part works on the state alone, without the emulator. Going from type 3 back to type 1
    // shows that the captions are restored and not just replaced once.
    EXPECT_EQ(s["Count"].Caption, "Ilość powtórzeń testu");
    progtest::Choose(TDLEAndENQTestFrameSpec, s, "TestType", 3);
    EXPECT_EQ(s["Count"].Caption, "Ilość linii do wydrukowania");
    EXPECT_EQ(s["Sent"].Caption, "Ilość wysłanych linii");
    progtest::Choose(TDLEAndENQTestFrameSpec, s, "TestType", 1);
    EXPECT_EQ(s["Sent"].Caption, "Ilość wykonanych testów");
    EXPECT_TRUE(r.Boxes.Requests().isEmpty());
}

} // namespace
