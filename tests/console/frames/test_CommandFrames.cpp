// The runs of the command-frame bases end to end: the emulator over TCP and a pseudo-terminal, the fake port
// hub for an unanswered status query; which status queries go on the wire, what is raised and shown.
#include "../link/ConsoleLinkOnEmulator.h"
#include "CommHub.Fake.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameSend.h"
#include "FrameSendOrRead.h"
#include "MessageBoxes.h"
#include "StdUtils.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Clock packets that the emulator executes, each with its own key.
TPackets ClockPackets(int Count)
{
    // The last field is the packet's number: Count = 3 gives packets ending in 01, 02 and 03
    // before "$c". Counts up to 9 keep that field at two digits.
    TPackets packets;
    for (int i = 1; i <= Count; ++i)
        packets << "30;01;01;00;00;0" + QByteArray::number(i) + "$c";
    return packets;
}

// Packets is read when a run builds its list, so a test may change it between runs of one frame.
// The base class builds first, and the test's packets follow whatever it adds.
class TTestSendFrame : public TSendFrame {
public:
    TPackets Packets;
    void BuildPackets(TPackets &P) override
    {
        TSendFrame::BuildPackets(P);
        for (const QByteArray &p : Packets)
            AddPacket(P, p);
    }
};

class TTestSendOrReadFrame : public TSendOrReadFrame {
public:
    TPackets Packets, Requests;
    // Counts how often a run asked for the packets to send. The capture test uses it to tell a
    // built list from a transmitted one.
    int Built = 0;
    QList<QByteArray> Answers;
    void BuildSendPackets(TPackets &P) override
    {
        TSendOrReadFrame::BuildSendPackets(P);
        ++Built;
        for (const QByteArray &p : Packets)
            AddPacket(P, p);
    }
    void BuildRequestPackets(TPackets &P) override
    {
        TSendOrReadFrame::BuildRequestPackets(P);
        for (const QByteArray &p : Requests)
            AddPacket(P, p);
    }
    void ProcessAnswer(const QByteArray &Answer) override
    {
        // Kept before the base class sees it, so the answer is on record in its raw, framed form
        // even if the base raises.
        Answers << Answer;
        TSendOrReadFrame::ProcessAnswer(Answer);
    }
};

QStringList Texts(const TScriptedMessageBoxes &Boxes)
{
    QStringList texts;
    for (const TMessageRequest &r : Boxes.Requests())
        texts << r.Text;
    return texts;
}

// Returns the message of a raised Exception, or an empty string if the run went through. Other
// exception types are not caught and fail the test. An Exception with an empty message would look
// like success.
QString Failure(const std::function<void()> &Run)
{
    try {
        Run();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

enum class TPort { Tcp, Pty };

// Each test gets its own emulator, link and frames. The emulator is declared before the link that
// connects to it, and link is a borrowed pointer into on, so the frames must not be used beyond
// the fixture.
class CommandFrameRuns : public ::testing::TestWithParam<TPort> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the link
        // without checking it again.
        ASSERT_TRUE(on.Connected);
        // The emulator holds an error until the register is read. Without this, later good packets
        // could cover up an earlier error, and the tests that look for it at the end of a run
        // would lose their ground.
        emu.withState([](EmulatorState &s) { s.keepErrorUntilRead = true; });
        send.SetCommunicationObject(link);
        sendOrRead.SetCommunicationObject(link);
    }
    // The request keys once Count requests came (the last packet of a send run gets no answer to wait for).
    QList<QByteArray> Keys(qsizetype Count) const
    {
        // Count says how long to wait and does not cut the result: the whole transcript comes
        // back, so a request too many also breaks the comparison.
        emu.waitForRequests(int(Count), Count == 0 ? 300 : 5000);
        emu.waitForIdle();
        return emu.requestKeys();
    }
    // The keys of the packets with "ENQ" after those at the given (1-based) positions.
    static QList<QByteArray> Expected(const TPackets &Packets, QList<int> EnqAfter)
    {
        // For three packets and EnqAfter {1, 2} this gives packet 1, ENQ, packet 2, ENQ, packet 3.
        // The positions count from 1 and the loop from 0, hence i + 1.
        QList<QByteArray> keys;
        for (int i = 0; i < Packets.size(); ++i) {
            keys << Packets[i];
            if (EnqAfter.contains(i + 1))
                keys << "ENQ";
        }
        return keys;
    }

    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{
        .tcp = GetParam() == TPort::Tcp, .tcpPort = 0, .pty = GetParam() == TPort::Pty}};
    TLinkOnEmulator on{emu, GetParam() == TPort::Tcp};
    TQX210 *link = on.Link.get();
    TTestSendFrame send;
    TTestSendOrReadFrame sendOrRead;
};

TEST_P(CommandFrameRuns, SendFrameChecksBetweenPacketsAndAfterTheLastWhenItReportsSuccess)
{
    struct Case {
        bool showsSuccess;
        QList<int> enqAfter;
    };
    // Three packets give two checks when success is not reported and three when it is, since
    // success can be claimed only once the last packet has been checked as well.
    for (const Case &c : {Case{false, {1, 2}}, Case{true, {1, 2, 3}}}) {
        // Both cases share one emulator, so the keys of the first must go before the second is
        // compared.
        emu.clearTranscript();
        send.Packets = ClockPackets(3);
        send.CheckAfterEachPacket = true;
        send.ShowsSuccessText = c.showsSuccess;
        send.ButtonSendClick();
        const QList<QByteArray> expected = Expected(send.Packets, c.enqAfter);
        EXPECT_EQ(Keys(expected.size()), expected) << c.showsSuccess;
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_P(CommandFrameRuns, SendFrameRaisesTheDeviceErrorOfAPacketAndStops)
{
    send.Packets = ClockPackets(3);
    send.CheckAfterEachPacket = true;
    emu.addFault(EmulatorFault::deviceError(send.Packets[1], 3));
    // The handler is called directly and not through a button click, so that the exception reaches
    // the test; a button would show it in a box.
    EXPECT_EQ(Failure([&] { send.ButtonSendClick(); }),
              "Urządzenie zgłosiło błąd:\r\n\r\nBłąd ilości parametrów (3)");
    // After the failed ENQ the register is read with "#n" to get the error code, and the third
    // packet is not sent.
    const QList<QByteArray> expected{send.Packets[0], "ENQ", send.Packets[1], "ENQ", "#n"};
    EXPECT_EQ(Keys(expected.size()), expected);
}

TEST_P(CommandFrameRuns, FivePacketsAreCheckedAfterTheFirstOnly)
{
    sendOrRead.Packets = ClockPackets(5);
    sendOrRead.CheckAfterPackets = true;
    // The fault sits on the third packet, index 2. With one check after packet 1 and no register
    // read at the end, the run finishes without raising.
    emu.addFault(EmulatorFault::deviceError(sendOrRead.Packets[2], 3));
    sendOrRead.ButtonSendClick();
    const QList<QByteArray> expected = QList<QByteArray>{"#n"} + Expected(sendOrRead.Packets, {1});
    EXPECT_EQ(Keys(expected.size()), expected)
        << "the register is read first; an error on packet 3 is not seen";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_P(CommandFrameRuns, ProgrammedMessageOnlyAfterTheLastCheckAndTheRegister)
{
    sendOrRead.Packets = ClockPackets(5);
    sendOrRead.CheckAfterPackets = true;
    sendOrRead.ShowProgrammedMessage = true;
    sendOrRead.ButtonSendClick();
    const QList<QByteArray> expected =
        QList<QByteArray>{"#n"} + Expected(sendOrRead.Packets, {1, 5}) + QList<QByteArray>{"#n"};
    EXPECT_EQ(Keys(expected.size()), expected);
    EXPECT_EQ(Texts(boxes), QStringList{"Dane zostały zaprogramowane."});

    emu.clearTranscript();
    emu.addFault(EmulatorFault::deviceError(sendOrRead.Packets[2], 3));
    EXPECT_EQ(Failure([&] { sendOrRead.ButtonSendClick(); }),
              "Urządzenie zgłosiło błąd:\r\n\r\nBłąd ilości parametrów (3)")
        << "packets 4 and 5 went well, the register still holds the error of packet 3";
    // The boxes are not cleared between the two runs, so the one text left over from the first run
    // means that the failed run added none.
    EXPECT_EQ(Texts(boxes), QStringList{"Dane zostały zaprogramowane."}) << "no second message";
}

// Unlike the run of five, three packets are each checked, and the message follows every good
// check, so it is shown three times. No register read closes the run.
TEST_P(CommandFrameRuns, ThreePacketsAreCheckedAfterEach)
{
    sendOrRead.Packets = ClockPackets(3);
    sendOrRead.CheckAfterPackets = true;
    sendOrRead.ShowProgrammedMessage = true;
    sendOrRead.ButtonSendClick();
    const QList<QByteArray> expected = QList<QByteArray>{"#n"} + Expected(sendOrRead.Packets, {1, 2, 3});
    EXPECT_EQ(Keys(expected.size()), expected);
    EXPECT_EQ(Texts(boxes), QStringList(3, "Dane zostały zaprogramowane."));
}

TEST_P(CommandFrameRuns, WithoutChecksTheSentViewEndsOnTheLastPacket)
{
    QPlainTextEdit view;
    // The view is a local of the test, declared after the fixture's link. The link keeps just a
    // pointer to it, so nothing may be sent after the test body ends.
    link->SentView = &view;
    send.Packets = ClockPackets(3);
    send.ButtonSendClick();
    const QList<QByteArray> expected = send.Packets;
    EXPECT_EQ(Keys(expected.size()), expected);
    // The view holds the last packet alone, with its checksum and with ESC written out as text.
    EXPECT_EQ(view.toPlainText(),
              "<ESC>P30;01;01;00;00;03$c" + QString(ChecksumHex(send.Packets[2])) + "<ESC>\\");

    // Checks are quiet: the view keeps the frame's packet, not the ENQ.
    send.CheckAfterEachPacket = true;
    send.ShowsSuccessText = true;
    send.ButtonSendClick();
    EXPECT_TRUE(view.toPlainText().contains("03$c"));
}

TEST_P(CommandFrameRuns, SecretRangesAreMaskedInTheViewAndRealOnTheWire)
{
    class TSecretFrame : public TTestSendFrame {
    public:
        QList<TSecretField> SecretRanges(const QByteArray &Packet) const override
        {
            // The range is a start and a length, here five characters for "tajne". Searching the
            // packet keeps the start right wherever the word stands; a packet without it has
            // nothing to mask.
            const qsizetype at = Packet.indexOf("tajne");
            return at < 0 ? QList<TSecretField>{} : QList<TSecretField>{{at, 5}};
        }
    } frame;
    QPlainTextEdit view;
    link->SentView = &view;
    frame.SetCommunicationObject(link);
    frame.Packets = {"1@NAAKtajne\r"};
    frame.ButtonSendClick();
    ASSERT_TRUE(emu.waitForRequests(1));
    // The raw request is examined, because masking must change what is displayed and not what the
    // printer receives.
    EXPECT_TRUE(emu.transcript()[0].request.raw.contains("tajne"));
    EXPECT_FALSE(view.toPlainText().contains("tajne")) << view.toPlainText().toStdString();
    EXPECT_TRUE(view.toPlainText().startsWith("<ESC>P1@NAAK")) << view.toPlainText().toStdString();
}

TEST_P(CommandFrameRuns, CaptureBuildsThePacketsAndReadsNothing)
{
    // With CaptureOnly set, the send run builds its packets once and puts nothing on the wire, and
    // the read run collects no answers. The message about programmed data stays away too, although
    // it is switched on.
    link->CaptureOnly = true;
    sendOrRead.Packets = ClockPackets(5);
    sendOrRead.Requests = {"#v"};
    sendOrRead.CheckAfterPackets = true;
    sendOrRead.ShowProgrammedMessage = true;
    sendOrRead.ButtonSendClick();
    sendOrRead.ButtonReadClick();
    EXPECT_EQ(sendOrRead.Built, 1);
    EXPECT_TRUE(sendOrRead.Answers.isEmpty());
    EXPECT_TRUE(Keys(0).isEmpty());
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_P(CommandFrameRuns, BadAnswersRaiseWithThePrintableAnswer)
{
    // A good read comes first, to learn what the emulator answers. The start of the expected error
    // text is taken from that answer and not written out by hand.
    sendOrRead.Requests = {"0$i"};
    sendOrRead.ButtonReadClick();
    ASSERT_EQ(sendOrRead.Answers.size(), 1);
    // A copy, since RemoveFrame and RemoveChecksum change their argument in place.
    QByteArray body = sendOrRead.Answers[0];
    ASSERT_TRUE(IsFramed(body)) << body.toStdString();
    RemoveFrame(body);
    RemoveChecksum(body);
    const QString start = "Odebrany pakiet " + QString::fromLatin1(StrToPrintable(body.left(6)));

    emu.addFault(EmulatorFault::badCheck("0$i", 1));
    const QString crc = Failure([&] { sendOrRead.ButtonReadClick(); });
    EXPECT_TRUE(crc.startsWith(start)) << crc.toStdString();
    EXPECT_TRUE(crc.endsWith(" ma nieprawidłową sumę kontrolną.")) << crc.toStdString();

    emu.addFault(EmulatorFault::brokenFrame("0$i", EmulatorFault::FrameBreak::MissingStart, 1));
    const QString frame = Failure([&] { sendOrRead.ButtonReadClick(); });
    // Without its ESC the opening of the frame shrinks to "P", which the message shows in front of
    // the data. For a bad checksum the frame was intact and is stripped, so there the text begins
    // with the data.
    EXPECT_TRUE(frame.startsWith("Odebrany pakiet P" + QString::fromLatin1(StrToPrintable(body.left(6)))))
        << frame.toStdString();
    EXPECT_TRUE(frame.endsWith("<ESC>\\ ma nieprawidłową ramkę.")) << frame.toStdString();
}

TEST_P(CommandFrameRuns, AfterExchangeRunsAfterEachReadAndAtTheEndAlsoOnFailure)
{
    int calls = 0;
    link->OnAfterExchange = [&] { ++calls; };
    sendOrRead.CallAfterExchange = true;
    sendOrRead.Requests = {"0$i", "0$i"};
    sendOrRead.ButtonReadClick();
    // Two requests give two calls after the reads and one at the end of the run. In the failed run
    // below the first read is already bad, the second does not happen, and the count is 1 + 1 = 2.
    EXPECT_EQ(calls, 3) << "two reads and the end of the run";

    calls = 0;
    emu.addFault(EmulatorFault::badCheck("0$i", 1));
    EXPECT_FALSE(Failure([&] { sendOrRead.ButtonReadClick(); }).isEmpty());
    EXPECT_EQ(calls, 2) << "the read and the end of the failed run";

    calls = 0;
    // Switched off on the frame while the hook stays set on the link: both are needed for a call.
    sendOrRead.CallAfterExchange = false;
    sendOrRead.ButtonReadClick();
    EXPECT_EQ(calls, 0);
}

TEST_P(CommandFrameRuns, ARunClickedDuringAnotherIsRefused)
{
    // The first ENQ is answered 600 ms late and the other frame's button is clicked after 150 ms,
    // so the click arrives while the first run is waiting.
    emu.addFault(EmulatorFault::late("ENQ", 600, 1));
    send.Packets = ClockPackets(2);
    send.CheckAfterEachPacket = true;
    TTestSendFrame other;
    other.SetCommunicationObject(link);
    other.Packets = {"30;01;01;00;00;09$c"};
    // Clicked through the button, as a user would, so the refusal appears as a message box. The
    // packet ending in 09 must be missing from the keys.
    QTimer::singleShot(150, [&] { other.ButtonSend->click(); });
    send.ButtonSendClick();
    const QList<QByteArray> expected = Expected(send.Packets, {1});
    EXPECT_EQ(Keys(expected.size()), expected);
    EXPECT_EQ(Texts(boxes), QStringList{rstrOperationInProgress});
    // The guard is released when the run ends; if it stayed held, later runs would be refused as
    // well.
    EXPECT_FALSE(TBusyGuard::Busy());
}

TEST_P(CommandFrameRuns, ARunStartedByTheRunningOneItselfPasses)
{
    // An embedded frame or a row button run from inside a run: the same operation, not a second one.
    send.Packets = ClockPackets(1);
    sendOrRead.Packets = {"30;01;01;00;00;09$c"};
    // The nested run starts when the outer one reports position 0. Clearing the packets afterwards
    // keeps a second report of that position from starting it again.
    sendOrRead.OnProgress = [&](int, int, int Position) {
        if (Position == 0 && send.Packets.size() == 1) {
            send.ButtonSendClick();
            send.Packets.clear();
        }
    };
    sendOrRead.ButtonSendClick();
    // The outer run reads the register, then the nested packet goes out, then the outer packet.
    // The nested one is built anew here because send.Packets is empty by now.
    const QList<QByteArray> expected{"#n", ClockPackets(1)[0], "30;01;01;00;00;09$c"};
    EXPECT_EQ(Keys(expected.size()), expected);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

// Protocol 2 (STX CR ... ETX): the last-error register and the answers are read in its framing, up to ETX, so
// a refused packet is reported by its code and an answer is checked by that framing's own check digits.
TEST_P(CommandFrameRuns, UnderProtocolTwoTheRegisterAndTheAnswersAreReadInItsFraming)
{
    link->SetProtocolVersion(2);
    sendOrRead.Packets = ClockPackets(3);
    sendOrRead.CheckAfterPackets = true;
    sendOrRead.ShowProgrammedMessage = true;
    // The fault is on the second packet and lasts for one request. Packet 1 has passed its check
    // by then, which is why one success message is expected although the run raises.
    emu.addFault(EmulatorFault::deviceError(sendOrRead.Packets[1], 3, 1));
    EXPECT_EQ(Failure([&] { sendOrRead.ButtonSendClick(); }),
              "Urządzenie zgłosiło błąd:\r\n\r\nBłąd ilości parametrów (3)");
    const QList<QByteArray> expected{"#n", sendOrRead.Packets[0], "ENQ", sendOrRead.Packets[1], "ENQ", "#n"};
    EXPECT_EQ(Keys(expected.size()), expected);
    for (const EmulatorTranscriptEntry &e : emu.transcript())
        if (e.request.kind == EmulatorRequestKind::Frame) {
            // The keys are the same as under the native framing, so the framing itself has to be
            // checked on each frame in the transcript.
            EXPECT_TRUE(e.request.stx) << e.request.raw.toStdString();
            EXPECT_EQ(e.note, e.request.key() == sendOrRead.Packets[1] ? "device error" : "")
                << e.request.raw.toStdString();
        }
    EXPECT_EQ(Texts(boxes), QStringList{"Dane zostały zaprogramowane."});

    sendOrRead.Requests = {"0$i"};
    EXPECT_EQ(Failure([&] { sendOrRead.ButtonReadClick(); }), QString());
    ASSERT_EQ(sendOrRead.Answers.size(), 1);
    EXPECT_TRUE(sendOrRead.Answers[0].startsWith("\x02\r0$I")) << sendOrRead.Answers[0].toStdString();
    EXPECT_TRUE(sendOrRead.Answers[0].endsWith('\x03'));
    // The native rule's digits are wrong in this framing.
    emu.addFault(EmulatorFault::replaceAnswer("0$i", "\x02\r0$IQLM\r" + ChecksumHex("0$IQLM\r") + "\x03", 1));
    const QString crc = Failure([&] { sendOrRead.ButtonReadClick(); });
    EXPECT_EQ(crc, "Odebrany pakiet 0$IQLM<CR>" + QString::fromLatin1(ChecksumHex("0$IQLM\r")) +
                       " ma nieprawidłową sumę kontrolną.");
    link->SetProtocolVersion(0);
}

INSTANTIATE_TEST_SUITE_P(Ports, CommandFrameRuns, ::testing::Values(TPort::Tcp, TPort::Pty),
                         [](const auto &Info) { return Info.param == TPort::Tcp ? "Tcp" : "Pty"; });

TEST(CommandFrameHub, AnUnansweredStatusQueryDoesNotFail)
{
    TScriptedMessageBoxes boxes;
    // The fake hub is registered globally for the whole process, so it has to be taken out again
    // at the end.
    SetRunningCommHub(KAVRCommHubProgID, std::make_shared<TFakeCommHub>());
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("QX210Dg.Ini"));
    ini.WriteString("Configuration", "CurrPort", "KAVRCommHub");
    ini.WriteString("Configuration", "CurrPC2Port", "Brak");
    {
        TQX210 link(&ini, {}, nullptr);
        ASSERT_TRUE(link.PrinterPortOnHub);
        // The fake port does not answer the status query, so the run sits through this timeout; a
        // short one keeps the test quick.
        link.HubReadTimeout = 200;
        TTestSendFrame frame;
        frame.SetCommunicationObject(&link);
        frame.Packets = ClockPackets(2);
        frame.CheckAfterEachPacket = true;
        EXPECT_TRUE(Failure([&] { frame.ButtonSendClick(); }).isEmpty());
        const QByteArray written =
            link.PrinterLink ? static_cast<TFakeCommLink *>(link.PrinterLink.get())->Written() : QByteArray();
        EXPECT_TRUE(written.contains("02$c")) << "the second packet went after the silent ENQ";
        // 0x05 is the ENQ byte. Two packets without a success report mean one query, after the
        // first packet.
        EXPECT_EQ(written.count('\x05'), 1);
    }
    SetRunningCommHub(KAVRCommHubProgID, nullptr);
}

TEST(CommandFrameChecks, RunsNeedTheLinkAndAPort)
{
    TScriptedMessageBoxes boxes;
    TTestSendFrame frame;
    frame.Packets = ClockPackets(1);
    // The link is checked before the port: without a link the run ends here, and with one whose
    // port is "Brak" it gets as far as the second message.
    EXPECT_EQ(Failure([&] { frame.ButtonSendClick(); }), "Obiekt komunikacyjny nie został przypisany.");
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("QX210Dg.Ini"));
    ini.WriteString("Configuration", "CurrPort", "Brak");
    ini.WriteString("Configuration", "CurrPC2Port", "Brak");
    TQX210 link(&ini, {}, nullptr);
    int calls = 0;
    link.OnAfterExchange = [&] { ++calls; };
    frame.SetCommunicationObject(&link);
    frame.CallAfterExchange = true;
    EXPECT_EQ(Failure([&] { frame.ButtonSendClick(); }), "Wybierz port...");
    EXPECT_EQ(calls, 0) << "the hook runs only past the link and port checks";
}

TEST(CommandFrameForm, RunButtonsCarryTagOneReadFirst)
{
    TTestSendOrReadFrame frame;
    QList<QPushButton *> tagged;
    // Qt lists children in the order they were created, so the read button was made first although
    // it is placed on the right. A button without the Tag property yields 0 and is left out.
    for (QPushButton *b : frame.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (b->property("Tag").toInt() == 1)
            tagged << b;
    ASSERT_EQ(tagged.size(), 2);
    EXPECT_EQ(tagged[0]->text(), "Odbierz");
    EXPECT_EQ(tagged[1]->text(), "Wyślij");
    frame.resize(443, 273);
    // Shown so that the layout has placed the buttons before their positions are compared.
    frame.show();
    EXPECT_LT(frame.ButtonSend->x(), frame.ButtonRead->x()) << "\"Wyślij\" stands left of \"Odbierz\"";
    EXPECT_EQ(frame.ProtocolFlags, 3);
    EXPECT_EQ(frame.MaxAnswerLength, 0x40000);
    EXPECT_EQ(frame.AnswerTerminator, QByteArray("\x1b\\"));
}

// The break of a TCP read shows its box when it is raised; the frames' run buttons, which show every failure
// of a run, pass it over, so the technician sees one box, not two.
TEST(CommandFrameRunFailures, EscDuringATcpReadShowsOneBox)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    ASSERT_TRUE(on.Connected);
    // "#v" gets no answer, so the read can end early only through the Escape key sent below.
    emu.addFault(EmulatorFault::silence("#v"));
    QWidget window;
    window.show();
    // The using declaration makes AddRunButton callable from the test, so the button's failure
    // handling can be tried on a plain frame with any action.
    struct TProbeFrame : TBasicFrame {
        using TBasicFrame::AddRunButton;
    } frame;
    QPushButton *run = frame.AddRunButton("Wyślij", true, [&] {
        on.Link->Send("#v");
        QByteArray text = "\\";
        on.Link->Read(text, 256);
    });
    // The key goes to an ordinary window and not to the frame: the waiting read has to notice
    // Escape wherever it is pressed.
    QTimer::singleShot(200, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    run->click();
    // The read shows its box and then raises; the button that catches the exception must not show
    // it again, or there would be two.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Błąd komunikacji z drukarką");
    EXPECT_EQ(boxes.Requests()[0].Text, "Błędna komunikacja z drukarką przerwana przez użytkownika");

    // Any other failure of a run is shown by the button.
    QPushButton *failing = frame.AddRunButton("Inny", false, [] { throw EQX210CommError("Inny błąd"); });
    failing->click();
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[1].Text, "Inny błąd");
}

} // namespace
