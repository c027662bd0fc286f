// The console test: its packets and answers, a long text sent in pieces of the console's width about a
// second apart and stopped by "Anuluj", a notification poll, and the on-line mode (no second port, typing
// while on-line, leaving the page) in the operations window.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "FrameConsoleTest.h"
#include "FrameTunneling.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Drives the console frame against an emulated device and compares the exact packets that arrive,
// their spacing and the text shown. The packet builders and answer parsers are checked alone
// first, since later expectations are written with them. Each emulator test discards the traffic
// of its set-up, acts on the frame and then collects the requests, which also empties the
// transcript for the next step. The on-line tests place the frame in an operations window, because
// its timer checks whether its page is the one shown. The last test repeats a read through the
// second port.
struct ConsoleTestRig {
    ConsoleTestRig()
    {
        // Runs after both members below are built, as their initialisers come before the
        // constructor's body.
        Emu.withState([](EmulatorState &s) { s.values["tunnel.queues"] = "1"; });
    }
    // Must stay above On, which is constructed from it and has to be destroyed first.
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
};

// The whole requests the emulator took since the last call (parameters, identifier and rest), with when
// each came, in milliseconds since the first. A send reads no answer, so the last ones may still be on
// their way: at least AtLeast are waited for.
struct ConsoleTestRequests {
    // Both lists run in parallel: AtMs[i] is the arrival time of Texts[i].
    QList<QByteArray> Texts;
    QList<qint64> AtMs;
};
ConsoleTestRequests ConsoleRequestsSince(DeviceEmulator &Emu, int AtLeast = 0)
{
    // The count alone would miss requests beyond the expected ones; waiting for idle afterwards
    // lets surplus packets arrive, so that they fail the comparison.
    Emu.waitForRequests(AtLeast);
    Emu.waitForIdle();
    ConsoleTestRequests out;
    for (const EmulatorTranscriptEntry &e : Emu.transcript()) {
        // Leaves out single-byte queries such as DLE, which are no frames, and the "#n" requests,
        // so the lists hold only the console's own traffic.
        if (e.request.kind != EmulatorRequestKind::Frame || e.request.command == "#n")
            continue;
        out.Texts.append(e.request.params + e.request.command + e.request.rest);
        out.AtMs.append(e.elapsedNs / 1000000);
    }
    // Emptying the transcript makes each call start where the last one ended. Tests also call this
    // just to drop the requests of their set-up.
    Emu.clearTranscript();
    return out;
}

void ConsoleUsePC2(TConsoleFrame &Frame, bool On)
{
    // The whole state is read, changed in one field and written back, so the other controls keep
    // their values.
    TFrameState s = Frame.State();
    s["UsePC2"].Checked = On;
    Frame.SetState(s);
}

QCheckBox *ConsoleActiveBox(TConsoleFrame &Frame)
{
    return qobject_cast<QCheckBox *>(Frame.Control("Active"));
}

} // namespace

TEST(ConsoleTestPackets, PiecesWritesBitsAndAnswers)
{
    // At most 40 bytes go into a piece, and the last takes the rest: 100 becomes 40, 40 and 20.
    // Empty text gives no piece at all, not one empty piece.
    const QByteArrayList pieces = ConsolePieces(QByteArray(100, 'x'), 40);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ((QList<int>{int(pieces[0].size()), int(pieces[1].size()), int(pieces[2].size())}),
              (QList<int>{40, 40, 20}));
    EXPECT_TRUE(ConsolePieces({}, 40).isEmpty());

    // The number after "x" counts the bytes, not the hex digits: "Ab" with CR and LF is 4 bytes
    // and 8 digits.
    EXPECT_EQ(ConsoleWritePacket("Ab\r\n"), "3;99;2^x4/41620D0A\r");
    EXPECT_EQ(ConsoleWritePacket("\xb9\xea"), "3;99;2^x2/B9EA\r") << "the bytes as typed, not converted";
    // The arguments are the operation, the port and a byte count. Operation 1 with count 0 asks
    // how much is waiting, and operation 2 reads that many bytes.
    EXPECT_EQ(ConsoleTunnelRequest(1, 98, 0), "1;98;1^x0/\r");
    EXPECT_EQ(ConsoleTunnelRequest(2, 99, 12), "2;99;1^x12/\r");

    struct Case {
        QByteArray Answer;
        QList<int> Bits;
    };
    // The mask is decimal: 655360 is 131072 + 524288, bits 17 and 19, and 1966080 is bits 17 to
    // 20. 65536 is bit 16, which the console ignores, and text that is no number gives no bits.
    const Case cases[] = {
        {"^e655360/0/", {17, 19}}, {"\x1bP^e1966080/0/AB\x1b\\", {17, 18, 19, 20}},
        {"^e2228224/", {17}}, // bits 17 and 21: only those the console acts on
        {"^e65536/", {}},          {"^eabc/", {}},
        {"no mask", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConsoleNotificationBits(c.Answer), c.Bits) << c.Answer.constData();

    // With false the field between "^x" and "/" is returned, here the count; with true it is the
    // data after "/" up to the CR, in upper-case hex and without the check digits.
    EXPECT_EQ(TunnelAnswerField("\x1bP1^x5/AB\x1b\\", false), "5");
    EXPECT_EQ(TunnelAnswerField("\x1bP2^x2/0a0b\rAB\x1b\\", true), "0A0B");
    EXPECT_EQ(TunnelAnswerField("garbage", false), "");
}

TEST(ConsoleTestOnEmulator, LongTextInPiecesAboutASecondApartAndCancel)
{
    TScriptedMessageBoxes boxes;
    ConsoleTestRig rig;
    ASSERT_TRUE(rig.On.Connected);
    TConsoleFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    ConsoleUsePC2(frame, false);
    qobject_cast<QPlainTextEdit *>(frame.Control("ConsoleText"))->setPlainText(QString(100, u'a'));
    ConsoleRequestsSince(rig.Emu);

    frame.ButtonSendClick();
    const ConsoleTestRequests sent = ConsoleRequestsSince(rig.Emu);
    // One packet to open the console and three pieces of text.
    ASSERT_EQ(sent.Texts.size(), 4);
    EXPECT_EQ(sent.Texts[0], ConsoleOpenPacket) << "the console mode opens first";
    EXPECT_EQ(sent.Texts[1], ConsoleWritePacket(QByteArray(40, 'a')));
    EXPECT_EQ(sent.Texts[2], ConsoleWritePacket(QByteArray(40, 'a')));
    EXPECT_EQ(sent.Texts[3], ConsoleWritePacket(QByteArray(20, 'a')));
    // Starts at 2 because the pause lies between pieces; the gap between the open packet and the
    // first piece is not checked. 950 ms leaves some room below the full second.
    for (int i = 2; i <= 3; ++i)
        EXPECT_GE(sent.AtMs[i] - sent.AtMs[i - 1], 950) << "a pause of about a second between pieces";
    EXPECT_TRUE(frame.ButtonSend->isEnabled());
    EXPECT_FALSE(frame.Control("OpenConsole")->isEnabled());

    // "Anuluj" in the pause after the first piece: nothing more is written.
    QTimer::singleShot(300, &frame, [&] { frame.ButtonCancel->click(); });
    QElapsedTimer clock;
    clock.start();
    frame.ButtonSendClick();
    // Three pieces have two pauses, about 2 s in all, so staying below 1900 ms shows that at least
    // part of the waiting was cut short.
    EXPECT_LT(clock.elapsed(), 1900) << "the pause ends at the click";
    // Waits for the one piece written before the click; any later piece would show up as a second
    // entry.
    const ConsoleTestRequests cancelled = ConsoleRequestsSince(rig.Emu, 1);
    EXPECT_EQ(cancelled.Texts, QList<QByteArray>{ConsoleWritePacket(QByteArray(40, 'a'))})
        << "the console stays open: no second open packet";
    EXPECT_TRUE(frame.ButtonSend->isEnabled());
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ConsoleTestOnEmulator, PollReadsPortsInBitOrderThenOpens)
{
    TScriptedMessageBoxes boxes;
    ConsoleTestRig rig;
    ASSERT_TRUE(rig.On.Connected);
    rig.Emu.withState([](EmulatorState &s) {
        // Bits 17, 18 and 19 are pending together, so the order of the reads and of the open
        // packet can be checked in one poll.
        s.values["notify.pending"] = QByteArray::number((1 << 17) | (1 << 18) | (1 << 19));
        // The queues hold hex: "Hi" with CR and LF for port 99, and "12" for port 98.
        s.values["tunnel.receive 99"] = "48690D0A";
        s.values["tunnel.receive 98"] = "3132";
    });
    TConsoleFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    ConsoleUsePC2(frame, false);
    TFrameState s = frame.State();
    s["ConsloleEcho"].Checked = true;
    s["ConsoleText"].Lines = {"x"};
    frame.SetState(s);
    ConsoleRequestsSince(rig.Emu);

    frame.ButtonReadClick();
    // Each port is first asked for its length and then read by exactly that count: 4 bytes from
    // port 99 and 2 from port 98.
    EXPECT_EQ(ConsoleRequestsSince(rig.Emu, 6).Texts,
              (QList<QByteArray>{"9^e//", "1;99;1^x0/\r", "2;99;1^x4/\r", "1;98;1^x0/\r", "2;98;1^x2/\r",
                                 ConsoleOpenPacket}))
        << "the open of bit 19 only: the button's own open finds the console open";
    // CR and LF appear as one line break, and the "12" read from port 98 is not shown here.
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(frame.Control("ConsoleInput"))->toPlainText(), "Hi\n");
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(frame.Control("ConsoleText"))->toPlainText(), "xHi\n")
        << "the echo; off-line it is not written";
    // Although its text is not displayed, port 98 was read, which took the text out of the
    // device's queue.
    EXPECT_TRUE(rig.Emu.state().values.value("tunnel.receive 98").isEmpty());
}

TEST(ConsoleTestOnline, NoSecondPortLeavesActiveCleared)
{
    TScriptedMessageBoxes boxes;
    ConsoleTestRig rig;
    ASSERT_TRUE(rig.On.Connected);
    TConsoleFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    // The rig has no second port, so going on-line has to fail before a packet is sent.
    ConsoleUsePC2(frame, true);
    ConsoleRequestsSince(rig.Emu);
    ConsoleActiveBox(frame)->click();
    EXPECT_FALSE(ConsoleActiveBox(frame)->isChecked());
    EXPECT_FALSE(frame.ConsoleTimer->isActive());
    EXPECT_TRUE(frame.ButtonSend->isEnabled());
    EXPECT_TRUE(ConsoleRequestsSince(rig.Emu).Texts.isEmpty());
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "silently";

    // On-line through the printer port, then the second port chosen: the next tick's poll fails, which
    // ends the on-line mode silently and gives the buttons back.
    TOperationsCatalogue catalogue;
    // The number in brackets ties an entry of the tree to the page with the same tag; 89 is the
    // tag looked up below.
    catalogue.Tree = {{0, "[-1]Dodatkowe"}, {1, "[89]Testy konsoli"}, {0, ""}};
    catalogue.Pages = {{89, "Console", [](QWidget *Parent) { return new TConsoleFrame(Parent); }}};
    TOperationsDlg dlg(catalogue, rig.On.Link.get());
    auto *shown = qobject_cast<TConsoleFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(89)));
    ASSERT_NE(shown, nullptr);
    shown->SetCommunicationObject(rig.On.Link.get());
    // The console's page must be the current one, or the timer would end the on-line mode for that
    // reason and hide the case tested here.
    dlg.PageControl->setCurrentWidget(dlg.FindPageByTag(89));
    ConsoleUsePC2(*shown, false);
    ConsoleActiveBox(*shown)->click();
    ASSERT_TRUE(ConsoleActiveBox(*shown)->isChecked());
    EXPECT_FALSE(shown->ButtonRead->isEnabled());
    ConsoleUsePC2(*shown, true);
    // qWaitFor runs the event loop, without which the timer would not tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ConsoleActiveBox(*shown)->isChecked(); }, 5000));
    EXPECT_FALSE(shown->ConsoleTimer->isActive());
    EXPECT_TRUE(shown->ButtonRead->isEnabled());
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ConsoleTestOnline, TypingWritesTailAndLeavingThePageEndsIt)
{
    TScriptedMessageBoxes boxes;
    ConsoleTestRig rig;
    ASSERT_TRUE(rig.On.Connected);
    TOperationsCatalogue catalogue;
    catalogue.Tree = {{0, "[-1]Dodatkowe"}, {1, "[90]Inna"}, {1, "[89]Testy konsoli"}, {0, ""}};
    // Page 90 is a plain frame that serves only as somewhere to go when the console page is left.
    catalogue.Pages = {{89, "Console", [](QWidget *Parent) { return new TConsoleFrame(Parent); }},
                       {90, "Other", [](QWidget *Parent) { return new TBasicFrame(Parent); }}};
    TOperationsDlg dlg(catalogue, rig.On.Link.get());
    auto *frame = qobject_cast<TConsoleFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(89)));
    ASSERT_NE(frame, nullptr);
    frame->SetCommunicationObject(rig.On.Link.get());
    ConsoleUsePC2(*frame, false);
    dlg.PageControl->setCurrentWidget(dlg.FindPageByTag(89));
    ConsoleRequestsSince(rig.Emu);

    ConsoleActiveBox(*frame)->click();
    ASSERT_TRUE(ConsoleActiveBox(*frame)->isChecked());
    // Going on-line polls first, then sends the notifications packet and opens the console last.
    EXPECT_EQ(ConsoleRequestsSince(rig.Emu, 3).Texts,
              (QList<QByteArray>{"9^e//", ConsoleNotificationsPacket, ConsoleOpenPacket}));
    EXPECT_TRUE(frame->ConsoleTimer->isActive());
    for (QPushButton *b : {frame->ButtonSend, frame->ButtonCancel, frame->ButtonRead})
        EXPECT_FALSE(b->isEnabled());

    // Each change of the text writes its last 40 characters.
    const QString typed = QString(45, u'b') + "12345";
    qobject_cast<QPlainTextEdit *>(frame->Control("ConsoleText"))->setPlainText(typed);
    EXPECT_EQ(ConsoleRequestsSince(rig.Emu, 1).Texts,
              QList<QByteArray>{ConsoleWritePacket(typed.right(40).toLatin1())});

    // The timer polls while the page is shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.Emu.requestKeys().contains("9^e"); }, 5000));
    EXPECT_TRUE(ConsoleActiveBox(*frame)->isChecked());

    // Another page: the next tick ends the on-line mode as a click on the box would.
    dlg.PageControl->setCurrentWidget(dlg.FindPageByTag(90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ConsoleActiveBox(*frame)->isChecked(); }, 5000));
    EXPECT_FALSE(frame->ConsoleTimer->isActive());
    for (QPushButton *b : {frame->ButtonSend, frame->ButtonCancel, frame->ButtonRead})
        EXPECT_TRUE(b->isEnabled());
    // The box is cleared before the packets are sure to have arrived, so the test also waits for
    // one with this key before it looks at the last request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.Emu.requestKeys().contains("3;99;2^x"); }, 5000));
    const QList<QByteArray> afterLeaving = ConsoleRequestsSince(rig.Emu).Texts;
    // value() gives an empty entry for index -1, so an empty list fails the comparison without an
    // invalid access.
    EXPECT_EQ(afterLeaving.value(afterLeaving.size() - 1), ConsoleClosePacket) << "the close comes last";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ConsoleTestOverPC2, EveryPacketAndReadThroughTheSecondPort)
{
    TScriptedMessageBoxes boxes;
    TLinkWithPC2OnEmulator rig;
    DeviceEmulator &emu = rig.Emu;
    TLinkOnEmulator &on = rig.On;
    ASSERT_TRUE(on.Connected);
    ASSERT_FALSE(emu.pc2PtyPath().isEmpty());
    emu.withState([](EmulatorState &s) {
        s.pc2AnswersOnItself = true;
        s.values["tunnel.queues"] = "1";
        s.values["notify.pending"] = QByteArray::number(1 << 19);
        s.values["tunnel.receive 99"] = "4F4B";
    });
    TConsoleFrame frame;
    frame.SetCommunicationObject(on.Link.get());
    // A new frame has this box ticked without the test setting it, unlike the tests above, which
    // clear it to use the printer port.
    ASSERT_TRUE(frame.State().Checked("UsePC2"));
    frame.ButtonReadClick();
    emu.waitForRequests(4);
    emu.waitForIdle();
    QList<QPair<QByteArray, bool>> frames;
    // Read directly and not through ConsoleRequestsSince, which drops the flag telling the port
    // each request came in on. Here "#n" frames are kept too, so one would fail the comparison.
    for (const EmulatorTranscriptEntry &e : emu.transcript())
        if (e.request.kind == EmulatorRequestKind::Frame)
            frames.append({e.request.params + e.request.command + e.request.rest, e.request.pc2});
    EXPECT_EQ(
        frames,
        (QList<QPair<QByteArray, bool>>{
            {"9^e//", true}, {"1;99;1^x0/\r", true}, {"2;99;1^x2/\r", true}, {ConsoleOpenPacket, true}}));
    // The queue held 4F4B, the two bytes of "OK", which matches the count of 2 in the read
    // request.
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(frame.Control("ConsoleInput"))->toPlainText(), "OK");
    EXPECT_TRUE(boxes.Requests().isEmpty());
}
