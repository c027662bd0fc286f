// The status, identity and counter read-outs: their requests, their decoders and, on the emulator, the
// extended status monitor (its rounds, its end by "Ponawiaj", by Esc and in capture mode).
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameStatusReadouts.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Feeds fixed answers to the read-out frames' parsers and compares the controls they fill, then
// runs the same frames against an emulated device over TCP and a pty. Requests come from two
// builders: BuildRequest makes the packet of a read and BuildPackets the one of a plain send.
// Since a plain send brings no answer back, the emulator tests wait until the packet shows up in
// the device's transcript before they rely on its effect. The monitor test steers a running
// Execute from timers, which works because the run handles events between its rounds.
QByteArray ReadoutsFramed(const QByteArray &Body)
{
    // The check starts at 0xFF and takes in each byte of the body by XOR; the frame's own ESC
    // sequences are left out. For the body "A" (0x41) it is 0xFF ^ 0x41 = 0xBE, written as "BE".
    unsigned char sum = 0xFF;
    for (const char c : Body)
        sum ^= static_cast<unsigned char>(c);
    // Padding keeps the check at two digits: a sum of 5 must become "05", or the parser would take
    // the last character of the body for a check digit.
    return "\x1bP" + Body + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\x1b\\";
}

// Waits until a packet sent without an answer has reached the device (its last request).
bool StatusReadoutsReached(DeviceEmulator &Emu, const QByteArray &Data)
{
    // Each turn looks at the newest request and, if it is another one, waits for the transcript to
    // grow by one. The counter only bounds the loop; a wait that runs out ends it earlier with
    // false.
    for (int count = 1; count < 1000; ++count) {
        const auto transcript = Emu.transcript();
        if (!transcript.isEmpty() && transcript.back().request.data == Data)
            return true;
        if (!Emu.waitForRequests(static_cast<int>(transcript.size()) + 1, 5000))
            return false;
    }
    return false;
}

TEST(StatusReadoutsExtended, FlagsAsBits)
{
    // The flags word is given as a number here; the names are those expected to be ticked, in the
    // order of the list.
    struct Case {
        quint32 flags;
        QStringList checked;
    };
    for (const Case &c : {Case{0x80000001u, {"Drukowanie", "Otwarta pokrywa drukarki"}},
                          Case{0x20000u, {"Generowanie raportu okresowego"}}, Case{0, {}}}) {
        const QList<bool> checks = statusreadouts::ExtendedStatusChecks(c.flags);
        // The list has 17 rows for a 32-bit word, so a row's index is not its bit number:
        // 0x80000001 sets just bits 0 and 31, yet row 12 is ticked for it further down.
        ASSERT_EQ(checks.size(), 17);
        QStringList shown;
        // Ticks and flag table are paired by index, so both must keep the same order.
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i])
                shown.append(QString::fromUtf8(statusreadouts::ExtendedStatusFlags()[i].Text));
        EXPECT_EQ(shown, c.checked) << c.flags;
    }
    TFrameState s = InitialState(TExtendedStatusFrameSpec);
    EXPECT_FALSE(s["Info"].Visible) << "the message lies over the list at first";
    // The fields after "1@s" are the error code, the printout number, the receipt number and the
    // flags, the last written in hex without a prefix.
    statusreadouts::ParseExtendedStatus(s, "1@s3;17;42;80000001;");
    EXPECT_EQ(s.Text("LastErrorCode"), "3");
    EXPECT_EQ(s.Text("LastPrintoutNumber"), "17");
    EXPECT_EQ(s.Text("LastReceiptNumber"), "42");
    EXPECT_TRUE(s["Info"].Checks[12]);
    EXPECT_TRUE(s["Info"].Visible);
    EXPECT_FALSE(s["Message"].Visible);
    TFrameState bad = InitialState(TExtendedStatusFrameSpec);
    // "xyz" is not a hex number, so parsing throws at the fourth field, after the earlier ones
    // have been stored.
    EXPECT_ANY_THROW(statusreadouts::ParseExtendedStatus(bad, "1@s0;1;2;xyz;"));
    EXPECT_EQ(bad.Text("LastReceiptNumber"), "2") << "the fields before the flags keep their values";
}

TEST(StatusReadoutsDecoders, AnswersIntoControls)
{
    using progtest::Choose;
    {
        TFrameState s = InitialState(TReadVersionFrameSpec);
        // This frame only reads: it has nothing for a plain send, and its query comes from
        // BuildRequest alone.
        EXPECT_EQ(BuildPackets(TReadVersionFrameSpec, s, {}), TPackets{});
        TPackets p = TReadVersionFrameSpec.BuildRequest(s, {});
        EXPECT_EQ(p, TPackets{"#v"});
        TReadVersionFrameSpec.Parse(s, "\x1bP#RQLM-EMU/1.00\x1b\\");
        EXPECT_EQ(s["Informations"].Lines,
                  (QList<QByteArray>{"Typ drukarki: QLM-EMU", "Wersja oprogramowania: 1.00"}));
        // Changing the protocol empties the lines shown, since they came from the other query, and
        // switches the request from "#v" to "1$v". The answer to that one has three parts split by
        // "/", so a third line appears.
        Choose(TReadVersionFrameSpec, s, "Protocol", 0);
        EXPECT_TRUE(s["Informations"].Lines.isEmpty());
        EXPECT_EQ(TReadVersionFrameSpec.BuildRequest(s, {}), TPackets{"1$v"});
        TReadVersionFrameSpec.Parse(s, "\x1bP1#V2.01/3.02/7\x1b\\");
        EXPECT_EQ(s["Informations"].Lines.value(2), ToBytes(QStringLiteral("Typ mechanizmu drukującego: 7")));
    }
    {
        TFrameState s = InitialState(TCashierStatusFrameSpec);
        TCashierStatusFrameSpec.Parse(s, "1#PAnna\rKasa 3\r1/");
        EXPECT_EQ(s.Text("Cashier"), "Anna");
        EXPECT_EQ(s.Text("CashDesk"), "Kasa 3");
        EXPECT_EQ(s.Index("Status"), 1);
        // A status that is no number leaves the choice at -1, so the status of the answer before
        // does not stay selected.
        TCashierStatusFrameSpec.Parse(s, "1#PAnna\rKasa 3\rx/");
        EXPECT_EQ(s.Index("Status"), -1);
    }
    {
        TFrameState s = InitialState(TReadLastErrorFrameSpec);
        TReadLastErrorFrameSpec.Parse(s, "\x1bP1#E0\x1b\\");
        EXPECT_EQ(s["Code"].Caption, "0");
        EXPECT_EQ(s["Description"].Caption, "");
        // With protocol version 2 the answer carries an ETX (0x03) after the code; it must not
        // become part of the number, which is still 12.
        s.Ints["ProtocolVersion"] = 2;
        TReadLastErrorFrameSpec.Parse(s, "\x1bP1#E12\x03\x1b\\");
        EXPECT_EQ(s["Code"].Caption, "12");
        EXPECT_EQ(s["Description"].Caption, ErrorCodeToText(12));
        // An empty answer is reported in the description and throws nothing.
        TReadLastErrorFrameSpec.Parse(s, "");
        EXPECT_EQ(s["Description"].Caption, "Odczytanie kodu błędu nie powiodło się.");
        // The context is built in a lambda called on the spot, as one field has to be set first;
        // its value "x" ends up in front of the command, giving "x#n".
        EXPECT_EQ(TReadLastErrorFrameSpec.BuildRequest(s,
                                                       [] {
                                                           TBuildContext c;
                                                           c.IgnoredParameter = "x";
                                                           return c;
                                                       }()),
                  TPackets{"x#n"});
    }
    {
        TFrameState s = InitialState(TConcessionsControlNumberFrameSpec);
        EXPECT_EQ(TConcessionsControlNumberFrameSpec.Title.back(), ' ');
        // An answer with no number after "117#X" is reported as initialisation still running. The
        // second answer is added below it and does not replace it.
        TConcessionsControlNumberFrameSpec.Parse(s, "117#X\r");
        TConcessionsControlNumberFrameSpec.Parse(s, "117#X1234\r");
        EXPECT_EQ(s["Data"].Lines, (QList<QByteArray>{"Trwa inicjalizacja...", "1234"}));
    }
    {
        TFrameState s = InitialState(TOwnershipTypeFrameSpec);
        TOwnershipTypeFrameSpec.Parse(s, ReadoutsFramed("211#X1/2027-12-31\r"));
        EXPECT_EQ(s["Info"].Lines,
                  (QList<QByteArray>{
                      ToBytes(QStringLiteral("Typ własności: ")),
                      ToBytes(QStringLiteral("  Dzierżawiona. Data wygaśnięcia dzierżawy: 2027-12-31"))}));
        // Emptied between the answers so that each comparison sees the lines of one answer only.
        s["Info"].Lines.clear();
        TOwnershipTypeFrameSpec.Parse(s, ReadoutsFramed("211#X7/"));
        EXPECT_EQ(s["Info"].Lines, (QList<QByteArray>{ToBytes(QStringLiteral("Typ własności: "))}));
        s["Info"].Lines.clear();
        TOwnershipTypeFrameSpec.Parse(s, ReadoutsFramed("211#Xq/"));
        EXPECT_EQ(s["Info"].Lines.value(1), "  ???");
    }
    {
        TFrameState s = InitialState(TActualizerVersionFrameSpec);
        TActualizerVersionFrameSpec.Parse(s, ReadoutsFramed("$vu2.10/"));
        EXPECT_EQ(s["VersionLabel"].Caption, "Wersja: 2.10") << "frame and check digits removed";
        TFrameState d = InitialState(TDrawerOpenCountFrameSpec);
        EXPECT_TRUE(d.Enabled("ButtonRead"));
        EXPECT_FALSE(d.Enabled("ButtonSend"));
        // The choice of action enables exactly one of the two buttons: reading at first, sending
        // after this.
        Choose(TDrawerOpenCountFrameSpec, d, "ActionType", 1);
        EXPECT_FALSE(d.Enabled("ButtonRead"));
        EXPECT_TRUE(d.Enabled("ButtonSend"));
        TDrawerOpenCountFrameSpec.Parse(d, "1@dc17/");
        EXPECT_EQ(d["Informations"].Lines,
                  (QList<QByteArray>{ToBytes(QStringLiteral("Wartość licznika: 17"))}));
        TFrameState id = InitialState(TReadDeviceIdFrameSpec);
        Choose(TReadDeviceIdFrameSpec, id, "IdentifierType", 1);
        EXPECT_EQ(TReadDeviceIdFrameSpec.BuildRequest(id, {}), TPackets{"?ShortID"});
        // The answer repeats the name from the request before the identifier, so "ShortIDE01" must
        // yield "E01"; the closing CR is dropped as well.
        TReadDeviceIdFrameSpec.Parse(id, "\x1bP?ShortIDE01\r\x1b\\");
        EXPECT_EQ(id.Text("DeviceID"), "E01");
    }
}

TEST(StatusReadoutsVersionAndCRC, IntervalInBothPackets)
{
    TFrameState s = InitialState(TVersionAndCRCFrameSpec);
    EXPECT_EQ(s["Interval"].Position, 10);
    EXPECT_EQ(s["IntervalLabel"].Caption,
              QStringLiteral("Czas wyświetlania informacji na wyświetlaczu: 10 s"));
    for (const int seconds : {5, 60}) {
        s["Interval"].Position = seconds;
        // Setting the position in the state does not touch the label; React has to be called for
        // the control that changed.
        TVersionAndCRCFrameSpec.React(s, "Interval");
        EXPECT_EQ(s["IntervalLabel"].Caption,
                  QStringLiteral("Czas wyświetlania informacji na wyświetlaczu: %1 s").arg(seconds));
        // The two packets differ in their first parameter: 0 for the request that reads an answer
        // and 1 for the plain send. At 5 seconds they are "0;5?si" and "1;5?si".
        EXPECT_EQ(TVersionAndCRCFrameSpec.BuildRequest(s, {}),
                  TPackets{"0;" + QByteArray::number(seconds) + "?si"});
        EXPECT_EQ(BuildPackets(TVersionAndCRCFrameSpec, s, {}),
                  TPackets{"1;" + QByteArray::number(seconds) + "?si"});
    }
    TVersionAndCRCFrameSpec.Parse(s, ReadoutsFramed("$siQLM\r1.00\rA1B2\r"));
    EXPECT_EQ(s["Info"].Lines, (QList<QByteArray>{"Nazwa programu:  QLM", "Numer wersji programu:  1.00",
                                                  "Suma kontrolna:  A1B2"}));
}

TEST(StatusReadoutsOnEmulator, ReadOutsAndCounters)
{
    console::TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        emu.withState([](EmulatorState &s) {
            s.values["paper"] = "12345";
            s.values["drawer"] = "7";
        });
        // Builds a new frame for each call, so no control carries a value over from the call
        // before. Whatever persists between calls, such as the reset paper counter, is held by the
        // device.
        auto run = [&](const FrameSpec &Spec, bool Send = false) {
            std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(Spec, nullptr));
            frame->SetCommunicationObject(on.Link.get());
            // The cast is unchecked: Send may only be true for a spec whose frame is a
            // TSendOrReadFrame.
            if (Send)
                static_cast<TSendOrReadFrame *>(frame.get())->ExecuteSend();
            else
                frame->Execute();
            // The lambda returns by value, so the state outlives the frame, which is destroyed
            // here.
            return SpecCoreOf(frame.get())->State();
        };
        EXPECT_EQ(run(TPrintedPaperQuantityFrameSpec).Text("PaperQuantity"), "12345");
        run(TPrintedPaperQuantityFrameSpec, true);
        // The reset brings no answer, so the next read may only start once the device has the
        // packet.
        ASSERT_TRUE(StatusReadoutsReached(emu, "@p2/"));
        EXPECT_EQ(run(TPrintedPaperQuantityFrameSpec).Text("PaperQuantity"), "0") << "the reset zeroes it";
        EXPECT_EQ(run(TDrawerOpenCountFrameSpec)["Informations"].Lines.value(0),
                  ToBytes(QStringLiteral("Wartość licznika: 7")));
        EXPECT_EQ(run(TCashierStatusFrameSpec).Index("Status"), 1);
        EXPECT_EQ(run(TReadDeviceIdFrameSpec).Text("DeviceID"), "EMU-DEV-0001");
        EXPECT_EQ(run(TActualizerVersionFrameSpec)["VersionLabel"].Caption, "Wersja: 2.10");
        EXPECT_EQ(run(TOwnershipTypeFrameSpec)["Info"].Lines.size(), 2);
        EXPECT_EQ(run(TReadVersionFrameSpec)["Informations"].Lines.value(0), "Typ drukarki: QLM-EMU");
        EXPECT_EQ(run(TVersionAndCRCFrameSpec)["Info"].Lines.value(2), "Suma kontrolna:  A1B2");
        run(TVersionAndCRCFrameSpec, true);
        // The 10 is the slider's starting position, as the frame is new and nothing has moved it.
        ASSERT_TRUE(StatusReadoutsReached(emu, "1;10?si"));
        QByteArray shown;
        emu.withState([&](EmulatorState &st) { shown = st.values.value("displaySeconds"); });
        EXPECT_EQ(shown, "10");
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(StatusReadoutsOnEmulator, ExtendedStatusMonitor)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    emu.withState([](EmulatorState &s) { s.subStatusWord = 0x80000001u; });
    TExtendedStatusFrame frame;
    frame.SetCommunicationObject(on.Link.get());
    auto *loop = qobject_cast<QCheckBox *>(frame.Control("InLoop"));
    ASSERT_NE(loop, nullptr);

    // One round without "Ponawiaj".
    frame.Execute();
    // Asserted first, since front() on an empty transcript would be invalid.
    ASSERT_EQ(emu.transcript().size(), 1);
    EXPECT_EQ(emu.transcript().front().request.key(), "SUB");
    TFrameState s = frame.State();
    EXPECT_TRUE(s["Info"].Checks[12]);
    EXPECT_FALSE(s.Text("Time").isEmpty());

    // Three rounds, then "Ponawiaj" cleared between rounds ends it.
    emu.clearTranscript();
    loop->setChecked(true);
    int rounds = 0;
    QTimer watch;
    // The timer fires inside Execute, while the monitor waits between rounds, and clears the box
    // once the device has seen three requests.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        rounds = static_cast<int>(emu.transcript().size());
        if (rounds >= 3)
            loop->setChecked(false);
    });
    watch.start(5);
    frame.Execute();
    watch.stop();
    const auto transcript = emu.transcript();
    ASSERT_GE(transcript.size(), 3);
    // The box may be cleared just too late to stop the next round, so one request beyond the third
    // is accepted.
    EXPECT_LE(transcript.size(), 4);
    // The limit is 95 ms in nanoseconds, a little below the nominal pause to allow for timer
    // jitter. No upper bound is checked, as a loaded machine may be slower.
    for (qsizetype i = 1; i < transcript.size(); ++i)
        EXPECT_GE(transcript[i].elapsedNs - transcript[i - 1].elapsedNs, 95'000'000) << "about 100 ms apart";

    // Esc in a pause ends the run with the link's message.
    emu.clearTranscript();
    loop->setChecked(true);
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        // Waits for the second request, so the run is known to be repeating before the key is
        // sent.
        if (emu.transcript().size() >= 2) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&frame, &press);
        }
    });
    esc.start(5);
    try {
        frame.Execute();
        // Reached only if Execute returns normally; the run has to end by an exception that
        // carries the link's message.
        ADD_FAILURE() << "Esc did not end the monitor";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), rstrCommInterruptedByUser);
    }
    // Stopped before the frame is used again, otherwise the timer would go on sending Esc to it.
    esc.stop();
    loop->setChecked(false);

    frame.resize(443, 500);
    frame.show();
    EXPECT_TRUE(frame.grab().save(testsupport::outputDir("console-reports") + "/extended-status.png"));

    // Capture mode: one SUB, nothing read.
    emu.clearTranscript();
    on.Link->CaptureOnly = true;
    // The box stays ticked on purpose: in capture mode the run has to end by itself although
    // repetition is asked for.
    loop->setChecked(true);
    frame.Execute();
    on.Link->CaptureOnly = false;
    EXPECT_LE(emu.transcript().size(), 1);
}

} // namespace
