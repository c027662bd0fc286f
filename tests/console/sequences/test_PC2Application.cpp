// The PC2-application, application-state and modem-lines frames: their packets, the buttons each function
// enables, the decoded answers, and the frames on the device emulator, with the modem lines' read request on
// the second port and its answer on the printer port.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "FramePC2Application.h"
#include "MessageBoxes.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

// One row of the packet table: Set changes the frame's initial state, Send is the packet expected
// from the Send button's builder, and Request the one expected from the read builder.
struct PC2AppPacketCase {
    const char *Name;
    const FrameSpec *Spec;
    std::function<void(const FrameSpec &, TFrameState &)> Set;
    QByteArray Send, Request;
};

TEST(PC2AppPackets, FromTheControls)
{
    // The Polish locale makes the comma the decimal separator, which the cases typing "12,50"
    // depend on.
    progtest::LocaleScope pl("pl_PL");
    const PC2AppPacketCase cases[] = {
        {"PC2 defaults", &TPC2ApplicationControlFrameSpec, [](const FrameSpec &, TFrameState &) {},
         "1;0;0;^s10/\r", "1;0;0;^s10/\r"},
        {"PC2 status of a loyalty transaction, local decimal comma, two data lines",
         &TPC2ApplicationControlFrameSpec,
         [](const FrameSpec &Spec, TFrameState &S) {
             // Function index 1 is sent as 2, since that parameter counts from one, while
             // transaction type index 1 is sent as 1.
             progtest::Choose(Spec, S, "FunctionType", 1);
             progtest::Choose(Spec, S, "TransactionType", 1);
             S["TransactionAmount"].Text = "12,50";
             // The lines are joined by CR LF, and a single CR closes the field, even when there is
             // no data at all.
             S["TransactionData"].Lines = {"ab", "c"};
         },
         "2;1;0;^s12.50/ab\r\nc\r", "2;1;0;^s12.50/ab\r\nc\r"},
        {"application state, printed, options 0 and 2, an amount", &TApplicationStateControlFrameSpec,
         [](const FrameSpec &Spec, TFrameState &S) {
             progtest::Choose(Spec, S, "FunctionType", 1);
             // The list index is not the state number: index 7 goes out as 11 and index 8 as 12,
             // while index 5 below stays 5.
             progtest::Choose(Spec, S, "State", 7);
             // Ticks become a bit mask with the first box as bit 0: boxes 0 and 2 give 1 + 4 = 5.
             S["Options"].Checks = {true, false, true};
             progtest::Choose(Spec, S, "ValueType", 1);
             S["TransactionAmount"].Text = "12,50";
         },
         "2;0^r11/5/1/12.50/\r", "2;0^r11/5/1/12.50/\r"},
        {"application state, one-digit and two-digit state numbers", &TApplicationStateControlFrameSpec,
         [](const FrameSpec &Spec, TFrameState &S) {
             // The amount is not set here, so the default 10 appears in the packet, after options
             // 0 and value type 0.
             progtest::Choose(Spec, S, "State", 5);
             progtest::Choose(Spec, S, "TransactionType", 1);
         },
         "1;1^r5/0/0/10/\r", "1;1^r5/0/0/10/\r"},
        {"application state, progress", &TApplicationStateControlFrameSpec,
         [](const FrameSpec &Spec, TFrameState &S) { progtest::Choose(Spec, S, "State", 8); },
         "1;0^r12/0/0/10/\r", "1;0^r12/0/0/10/\r"},
        {"modem lines, PP2, set RTS and DSR, clear DTR", &TModemLinesControlFrameSpec,
         [](const FrameSpec &Spec, TFrameState &S) {
             // Port index 1 goes out as 3 and index 0 as 2.
             progtest::Choose(Spec, S, "Port", 1);
             // Boxes 0 and 3 give 1 + 8 = 9 for the lines to set; box 1 alone gives 2 for the
             // lines to clear.
             S["LinesToSet"].Checks = {true, false, false, true};
             S["LinesToClear"].Checks = {false, true};
         },
         "0;3^m9/2/", "1;3^m0/0/"},
        {"modem lines, PP1, nothing ticked", &TModemLinesControlFrameSpec,
         [](const FrameSpec &, TFrameState &) {}, "0;2^m0/0/", "1;2^m0/0/"},
    };
    for (const PC2AppPacketCase &c : cases) {
        // Every case starts from a fresh initial state, so no choice carries over from the row
        // before.
        TFrameState s = InitialState(*c.Spec);
        c.Set(*c.Spec, s);
        EXPECT_EQ(BuildPackets(*c.Spec, s, {}), TPackets{c.Send}) << c.Name;
        TFrameState r = s;
        // For the PC2 and application-state frames the request equals the sent packet. The modem
        // request differs: it starts with 1 instead of 0 and sends both masks as zero, whatever is
        // ticked, so that reading changes no line.
        EXPECT_EQ(c.Spec->BuildRequest(r, {}), TPackets{c.Request}) << c.Name;
    }
}

TEST(PC2AppPackets, TheDataIsEncodedTheAmountIsNot)
{
    TBuildContext context;
    // The angle brackets mark what went through the encoder. They appear around the data only, and
    // the amount 10 stays bare.
    context.EncodeText = [](const QByteArray &Text) { return "<" + Text + ">"; };
    TFrameState s = InitialState(TPC2ApplicationControlFrameSpec);
    s["TransactionData"].Lines = {"abc"};
    EXPECT_EQ(BuildPackets(TPC2ApplicationControlFrameSpec, s, context), TPackets{"1;0;0;^s10/<abc>\r"});
    TFrameState a = InitialState(TApplicationStateControlFrameSpec);
    a["TransactionData"].Lines = {"abc"};
    a["ResponseData"].Lines = {"old"};
    // Build is called on the state itself here, so its side effect on ResponseData can be checked
    // on the next line.
    EXPECT_EQ(TApplicationStateControlFrameSpec.Build(a, context), TPackets{"1;0^r0/0/0/10/<abc>\r"});
    EXPECT_TRUE(a["ResponseData"].Lines.isEmpty()) << "building the state packet empties the answers";
}

TEST(PC2AppButtons, EachFunctionEnablesSendOrRead)
{
    struct Case {
        const FrameSpec *Spec;
        int Function;
        bool Read;
    };
    // The functions that read are number 1 of the PC2 frame and number 0 of the application-state
    // frame; the others send.
    const Case cases[] = {
        {&TPC2ApplicationControlFrameSpec, 0, false},  {&TPC2ApplicationControlFrameSpec, 1, true},
        {&TPC2ApplicationControlFrameSpec, 2, false},  {&TPC2ApplicationControlFrameSpec, 3, false},
        {&TApplicationStateControlFrameSpec, 0, true}, {&TApplicationStateControlFrameSpec, 1, false},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(*c.Spec);
        progtest::Choose(*c.Spec, s, "FunctionType", c.Function);
        // Exactly one of the two buttons is enabled at a time, so the second check is the reverse
        // of the first.
        EXPECT_EQ(s.Enabled("ButtonRead"), c.Read) << c.Spec->FrameClass << " " << c.Function;
        EXPECT_EQ(s.Enabled("ButtonSend"), !c.Read) << c.Spec->FrameClass << " " << c.Function;
    }
    // No function is chosen here: the initial state must already have its buttons in line with
    // function 0, before any change of selection.
    EXPECT_EQ(InitialState(TPC2ApplicationControlFrameSpec).Enabled("ButtonRead"), false);
    EXPECT_EQ(InitialState(TApplicationStateControlFrameSpec).Enabled("ButtonRead"), true);
    for (const FrameSpec *spec :
         {&TPC2ApplicationControlFrameSpec, &TApplicationStateControlFrameSpec, &TModemLinesControlFrameSpec})
        EXPECT_EQ(spec->Flags, 1) << spec->FrameClass << ": left out of the tree";
}

TEST(PC2AppAnswers, TheStatusLines)
{
    struct Case {
        QByteArray Status;
        const char *Line;
    };
    // The last two rows are the fallbacks: an unknown number is shown as it is, and a status that
    // is no number becomes -1.
    const Case cases[] = {
        {"0", "Status: Nieznany"},
        {"1", "Status: Rozpoczęta (w toku)"},
        {"2", "Status: Odrzucona"},
        {"3", "Status: Anulowana"},
        {"4", "Status: Zakończona pozytywnie"},
        {"5", "Status: Zakończona negatywnie"},
        {"40", "Status: Drukowana dla zakończenia pozytywnego"},
        {"41", "Status: Wydrukowana dla zakończenia pozytywnego"},
        {"50", "Status: Drukowana dla zakończenia negatywnego"},
        {"51", "Status: Wydrukowana dla zakończenia negatywnego"},
        {"7", "Status: 7"},
        {"x", "Status: -1"},
    };
    // value(0) gives an empty array for an empty list, so a parser that returned no lines would
    // fail the comparison instead of reading out of range.
    for (const Case &c : cases)
        EXPECT_EQ(PC2ApplicationAnswerLines(progtest::Framed("^s" + c.Status + "/0/0//\r")).value(0),
                  ToBytes(QString::fromUtf8(c.Line)))
            << c.Status.constData();
}

TEST(PC2AppAnswers, OptionsValueTypeValueDataAndAccumulation)
{
    // Mask 5 has bits 0 and 2 set, hence two option texts. The first stands on the "Opcje: " line
    // itself, the next on its own line, and an empty line closes the group.
    EXPECT_EQ(PC2ApplicationAnswerLines(progtest::Framed("^s4/5/1/12.50/karta 1234\r")),
              progtest::Lines({"Status: Zakończona pozytywnie",
                               "Opcje: Transakcja będzie wymagała wydruku (będą stany 4x i 5x po zakończeniu "
                               "paragonu)",
                               "Transakcja zwraca dane (pole 9)", "", "Typ wartości: Kwota", "Wartość: 12.50",
                               "Dane: karta 1234"}));
    // An options field that is no number selects no option here, and then the empty line is
    // missing too. A value type that is no number reads as "Żadna".
    EXPECT_EQ(PC2ApplicationAnswerLines(progtest::Framed("^s1/x/y/0/\r")),
              progtest::Lines(
                  {"Status: Rozpoczęta (w toku)", "Opcje: ", "Typ wartości: Żadna", "Wartość: 0", "Dane: "}));
    // Mask 2 has only bit 1, so one option and the closing empty line remain. Value type 9 has no
    // name and is shown as its number; mid skips the status line.
    EXPECT_EQ(PC2ApplicationAnswerLines(progtest::Framed("^s1/2/9//\r")).mid(1, 3),
              progtest::Lines({"Opcje: Transakcja zwraca wartość (pola 7 i 8)", "", "Typ wartości: 9"}));

    // The frame's memo is not emptied: a second answer goes below the first.
    TFrameState s = InitialState(TPC2ApplicationControlFrameSpec);
    TPC2ApplicationControlFrameSpec.Parse(s, progtest::Framed("^s41/0/0//\r"));
    TPC2ApplicationControlFrameSpec.Parse(s, progtest::Framed("^s7/0/0//\r"));
    // With mask 0 an answer takes five lines: status, options, value type, value and data. Two
    // answers make ten, and the second starts at index 5. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(s["ResponseData"].Lines.size(), 10);
    EXPECT_EQ(s["ResponseData"].Lines[0],
              ToBytes(QStringLiteral("Status: Wydrukowana dla zakończenia pozytywnego")));
    EXPECT_EQ(s["ResponseData"].Lines[5], "Status: 7");
}

TEST(PC2AppAnswers, TheApplicationsCommands)
{
    // Mask 2 gives only bit 1, and here each option line carries its bit number in front, unlike
    // in the PC2 answer.
    EXPECT_EQ(ApplicationStateAnswerLines(progtest::Framed("^r3/1/2/7.00/dane\r")),
              progtest::Lines({"Funkcja: Anuluj transakcję", "Typ transakcji: Lojalnościowa",
                               "Opcje transakcji:", "  1 - Transakcja zwraca wartość (pola 7 i 8)",
                               "Kwota transakcji: 7.00", "Dane transakcji: dane"}));
    // A function, type or mask that is no number reads -1; that mask has every bit set.
    EXPECT_EQ(ApplicationStateAnswerLines(progtest::Framed("^rx/y/z/1/\r")),
              progtest::Lines({"Funkcja: -1", "Typ transakcji: -1", "Opcje transakcji:",
                               "  0 - Transakcja będzie wymagała wydruku (będą stany 10 i 11 po zakończniu "
                               "paragonu)",
                               "  1 - Transakcja zwraca wartość (pola 7 i 8)",
                               "  2 - Transakcja zwraca dane (pole 9)", "Kwota transakcji: 1",
                               "Dane transakcji: "}));
    // With mask 0 the options heading stays, and the amount follows it directly.
    EXPECT_EQ(ApplicationStateAnswerLines(progtest::Framed("^r1/0/0/1/\r")).mid(0, 4),
              progtest::Lines({"Funkcja: Rozpocznij transakcję", "Typ transakcji: Płatnicza",
                               "Opcje transakcji:", "Kwota transakcji: 1"}));
}

TEST(PC2AppAnswers, TheModemMaskTicksTheLinesToSet)
{
    TFrameState s = InitialState(TModemLinesControlFrameSpec);
    // The starting ticks are the opposite of the expected ones in all four places, so each box has
    // to be written, both on and off. Mask 5 is 1 + 4, which ticks boxes 0 and 2.
    s["LinesToSet"].Checks = {false, true, false, true};
    s["LinesToClear"].Checks = {true, false};
    TModemLinesControlFrameSpec.Parse(s, progtest::Framed("^m5/"));
    EXPECT_EQ(s["LinesToSet"].Checks, (QList<bool>{true, false, true, false})) << "RTS and CTS";
    EXPECT_EQ(s["LinesToClear"].Checks, (QList<bool>{true, false})) << "not changed";
    // A mask that is no number raises, where the status and command answers fall back to a value.
    EXPECT_THROW(TModemLinesControlFrameSpec.Parse(s, progtest::Framed("^mRTS/")), EConvertError);
    // Parameters in front of the command letter are skipped: the mask is the 15 after "m", not the
    // 1 or the 3.
    EXPECT_EQ(ModemLinesAnswerMask(progtest::Framed("1;3^m15/")), 15);
}

TEST(PC2AppForm, TheTransactionDataTakes128Characters)
{
    // The frame has no parent, so the unique pointer is its only owner.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TApplicationStateControlFrameSpec, nullptr));
    auto *data = frame->findChild<QPlainTextEdit *>("TransactionData");
    ASSERT_NE(data, nullptr);
    data->setPlainText(QString(200, QLatin1Char('a')));
    EXPECT_EQ(data->toPlainText(), QString(128, QLatin1Char('a')));
    // A line break goes as CR LF: two characters.
    data->setPlainText(QString(63, QLatin1Char('b')) + "\n" + QString(100, QLatin1Char('c')));
    // The break counts as two: 63 + 2 + 63 = 128, so only 63 of the 100 letters c are kept.
    // Counting it as one would let a 64th through and make the sent data 129 bytes long.
    EXPECT_EQ(data->toPlainText(), QString(63, QLatin1Char('b')) + "\n" + QString(63, QLatin1Char('c')));
    EXPECT_EQ(SpecCoreOf(frame.get())->State()["TransactionData"].Lines.join("\r\n").size(), 128);
}

// The frames on the emulator: the printer port on TCP or a pty, the second port on the emulator's PC2 pty.
class PC2AppOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // Port index 1 of the link, the second port, is pointed at the emulator's PC2 pty. Index 0
    // remains the printer port, on TCP or a pty according to the test parameter.
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        ASSERT_FALSE(Emu.pc2PtyPath().isEmpty());
        On.Link->SelectPort(Emu.pc2PtyPath(), 1);
    }
    bool Tcp() const { return GetParam(); }
    // The frames the emulator took since the last call, as (data, heard on PC2), without "#n": once Count
    // have come (a send reads no answer, so the device may take its packet later), or what came in 10 s.
    QList<QPair<QByteArray, bool>> Frames(int Count = 1)
    {
        QList<QPair<QByteArray, bool>> out;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            Emu.waitForIdle();
            const QList<EmulatorTranscriptEntry> transcript = Emu.transcript();
            // The transcript is read whole on every pass, so the list is rebuilt from nothing;
            // otherwise earlier frames would be counted again.
            out.clear();
            for (const EmulatorTranscriptEntry &e : transcript)
                if (e.request.kind == EmulatorRequestKind::Frame && e.request.data != "#n")
                    out.append({e.request.data, e.request.pc2});
            // After 10 s the frames collected so far are returned, and the caller's comparison
            // fails with them shown instead of the test hanging.
            if (out.size() >= Count || waited.elapsed() > 10000)
                break;
            // Waits for one entry more than already seen, of whatever kind, but at most 100 ms,
            // and then looks again. An entry that is filtered out only leads to another pass.
            Emu.waitForRequests(int(transcript.size()) + 1, 100);
        }
        // Clearing makes the next call start from zero, so each expectation names only the frames
        // of its own step.
        Emu.clearTranscript();
        return out;
    }

    TScriptedMessageBoxes Boxes;
    // The emulator must be declared before the link: members are built in this order and destroyed
    // in reverse, and the link is constructed from the emulator.
    DeviceEmulator Emu{
        DeviceEmulator::Options{.tcp = GetParam(), .tcpPort = 0, .pty = !GetParam(), .pc2Pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(PC2AppOnEmulator, ModemLinesAreReadThroughPC2AndSetThroughThePrinterPort)
{
    TModemLinesControlFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    TFrameState s = frame.State();
    // Index 1 selects the port sent as 3, which is also why the emulator keeps its lines under
    // "modem.3" below.
    s["Port"].Index = 1;
    s["LinesToSet"].Checks = {true, false, false, true};
    s["LinesToClear"].Checks = {false, true};
    frame.SetState(s);

    // Sent through the printer port although PC2 is ticked.
    frame.ExecuteSend();
    // The false in the pair means that the frame was not heard on PC2.
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"0;3^m9/2/", false}}));
    EXPECT_EQ(frame.SendPort, 1);
    EXPECT_EQ(progtest::KeptValue(Emu, "modem.3", "9"), "9");

    // The request through PC2, the answer through the printer port: RTS and DSR stay, DTR was cleared.
    Emu.withState([](EmulatorState &S) { S.values["modem.3"] = "5"; });
    frame.ExecuteRead();
    // The true shows the request arriving on PC2. Both masks are zero although boxes are still
    // ticked in the frame.
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"1;3^m0/0/", true}}));
    // The value 5 put into the emulator replaces the ticks sent before: boxes 0 and 3 become boxes
    // 0 and 2.
    EXPECT_EQ(frame.State()["LinesToSet"].Checks, (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    // Unticked, the request goes through the printer port too.
    s = frame.State();
    // State returned a copy, so these edits take effect only through SetState.
    s["UsePC2"].Checked = false;
    s["Port"].Index = 0;
    frame.SetState(s);
    frame.ExecuteRead();
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"1;2^m0/0/", false}}));
    EXPECT_EQ(frame.SendPort, 0);
    // This request asks for the other port, sent as 2, for which the test set no lines. Its mask
    // is 0, and the ticks left from the previous read go.
    EXPECT_EQ(frame.State()["LinesToSet"].Checks, (QList<bool>{false, false, false, false}));
    frame.SetCommunicationObject(nullptr);
}

TEST_P(PC2AppOnEmulator, TheApplicationReadsThePCsCommandAndSetsTheStatusThePCReads)
{
    std::unique_ptr<TBasicFrame> pc(CreateSpecFrame(TPC2ApplicationControlFrameSpec, nullptr));
    std::unique_ptr<TBasicFrame> app(CreateSpecFrame(TApplicationStateControlFrameSpec, nullptr));
    // The unique pointers keep ownership and these are plain views of the same frames. The cast is
    // not checked at run time, so it relies on both specs creating a frame of this type.
    auto *pcFrame = static_cast<TSpecSendOrReadFrame *>(pc.get());
    auto *appFrame = static_cast<TSpecSendOrReadFrame *>(app.get());
    // Both frames share one link, so the PC side and the application side talk to the same
    // emulator state.
    pcFrame->SetCommunicationObject(On.Link.get());
    appFrame->SetCommunicationObject(On.Link.get());

    // The PC starts a transaction; the application reads it.
    TFrameState s = pcFrame->State();
    // The amount 25 differs from the default 10, so finding it in the application's answer shows
    // that it came through the device.
    s["TransactionAmount"].Text = "25";
    s["TransactionData"].Lines = {"zamowienie 7"};
    pcFrame->SetState(s);
    pcFrame->ExecuteSend();
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"1;0;0;^s25/zamowienie 7\r", false}}));
    appFrame->ExecuteRead();
    // The read request carries the application frame's own amount, still the default 10, while the
    // answer below holds the PC's 25.
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"1;0^r0/0/0/10/\r", false}}));
    EXPECT_EQ(
        appFrame->State()["ResponseData"].Lines,
        progtest::Lines({"Funkcja: Rozpocznij transakcję", "Typ transakcji: Płatnicza",
                         "Opcje transakcji:", "Kwota transakcji: 25", "Dane transakcji: zamowienie 7"}));

    // The application reports it printed after a positive end; the PC reads the status.
    TFrameState a = appFrame->State();
    // Indexes 1 and 7 go out as function 2 and state 11, and the ticks 0 and 2 as mask 5.
    a["FunctionType"].Index = 1;
    a["State"].Index = 7;
    a["Options"].Checks = {true, false, true};
    a["ValueType"].Index = 1;
    appFrame->SetState(a);
    appFrame->ExecuteSend();
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"2;0^r11/5/1/10/\r", false}}));
    // The status answer is planted in the emulator, so the PC's read is checked against known text
    // and not against what the device makes of state 11.
    Emu.withState([](EmulatorState &S) { S.values["pc2.status"] = "41/5/1/10.00/ok\r"; });
    s = pcFrame->State();
    s["FunctionType"].Index = 1;
    pcFrame->SetState(s);
    pcFrame->ExecuteRead();
    // Only the function number changed in the PC frame, so the status request still carries the
    // amount and data of the started transaction.
    EXPECT_EQ(Frames(), (QList<QPair<QByteArray, bool>>{{"2;0;0;^s25/zamowienie 7\r", false}}));
    const QList<QByteArray> lines = pcFrame->State()["ResponseData"].Lines;
    // Checked first because first and last need a list that is not empty.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), ToBytes(QStringLiteral("Status: Wydrukowana dla zakończenia pozytywnego")));
    EXPECT_EQ(lines.last(), "Dane: ok");
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    // Both frames let go of the link before they are destroyed at the end of the test.
    pcFrame->SetCommunicationObject(nullptr);
    appFrame->SetCommunicationObject(nullptr);
}

// Bool supplies false and true, so each test runs twice, once over a pty and once over TCP, and
// the lambda puts that into the test name.
INSTANTIATE_TEST_SUITE_P(Ports, PC2AppOnEmulator, ::testing::Bool(),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
