// The self-tests frame: its requests, the verdicts of its answers and the run on the emulator with the
// read time-out restored however the run ends.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameSelfTests.h"
#include "MessageBoxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(SelfTestsFrame, RequestsAndVerdicts)
{
    TFrameState s = InitialState(TTestsFrameSpec);
    ASSERT_EQ(s["Tests"].Checks.size(), 27);
    EXPECT_EQ(s.Ints.value("CurrentTest"), -1);
    struct Request {
        int index;
        QByteArray packet;
    };
    for (const Request &r : {Request{0, "1$t"}, Request{1, "20$t"}, Request{20, "41$t"}, Request{26, "39$t"},
                             Request{-1, ""}, Request{27, ""}}) {
        s.Ints["CurrentTest"] = r.index;
        EXPECT_EQ(TTestsFrameSpec.BuildRequest(s, {}), TPackets{r.packet}) << r.index;
    }

    struct Verdict {
        QByteArray answer;
        const char *verdict;
    };
    const Verdict verdicts[] = {
        {"\x1bP#T\x1b\\", "Test nie został wykonany"},
        {"\x1bP#T0\x1b\\", "Błąd"},
        {"\x1bP#T1\x1b\\", "OK"},
        {"\x1bP#T7abc\x1b\\", "OK"},
        // Valid check digits are not a result.
        {progtest::Framed("#T"), "Test nie został wykonany"},
        {progtest::Framed("#T0"), "Błąd"},
        {progtest::Framed("#T1"), "OK"},
        // Protocol 2's digits cover its STX and CR: valid ones are no result either.
        {progtest::StxFramed("#T"), "Test nie został wykonany"},
        {progtest::StxFramed("#T1"), "OK"},
        // Digits that are no valid check are part of the result.
        {"\x1bP#T00\x1b\\", "Błąd"},
        {"\x1bP1#T\x1b\\", "Test nie został wykonany"},
    };
    for (const Verdict &v : verdicts)
        EXPECT_EQ(selftests::SelfTestVerdict(v.answer), QString::fromUtf8(v.verdict))
            << v.answer.toStdString();

    s.Ints["CurrentTest"] = 1;
    TTestsFrameSpec.Parse(s, "\x1bP#T0\x1b\\");
    EXPECT_EQ(s["Results"].Lines, progtest::Lines({"RAM fiskalnego (szybki) - Błąd"}));
}

struct TSelfTestsRun {
    TSelfTestsRun() : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}), On(Emu, true)
    {
        Frame.SetCommunicationObject(On.Link.get());
        On.Link->SetReadTimeout(1234);
    }
    void Tick(std::initializer_list<int> Items)
    {
        TFrameState s = Frame.State();
        s["Tests"].Checks = QList<bool>(27, false);
        for (const int item : Items)
            s["Tests"].Checks[item] = true;
        Frame.SetState(s);
    }
    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    TTestsFrame Frame;
};

TEST(SelfTestsOnEmulator, TickedTestsInListOrder)
{
    TSelfTestsRun r;
    ASSERT_TRUE(r.On.Connected);
    r.Emu.withState([](EmulatorState &s) { s.values["selfTest41"] = "0"; });
    r.Tick({20, 1});
    r.Frame.Execute();
    EXPECT_EQ(r.Emu.requestKeys(), (QList<QByteArray>{"20$t", "41$t"}));
    EXPECT_EQ(r.Frame.State()["Results"].Lines,
              progtest::Lines({"RAM fiskalnego (szybki) - OK", "EEPROM - Błąd"}));
    EXPECT_EQ(r.On.Link->GetReadTimeout(), 1234);

    // Without check digits the result is read as it stands; the results of the last run are replaced.
    r.Emu.clearTranscript();
    r.Emu.withState([](EmulatorState &s) {
        s.values["selfTestsUnchecked"] = "1";
        s.values["selfTest5"] = "";
    });
    r.Tick({3});
    r.Frame.Execute();
    EXPECT_EQ(r.Frame.State()["Results"].Lines,
              progtest::Lines({"Zegar czasu rzeczywistego - Test nie został wykonany"}));

    // Nothing ticked: nothing sent, the results emptied.
    r.Emu.clearTranscript();
    r.Tick({});
    r.Frame.Execute();
    EXPECT_TRUE(r.Emu.requestKeys().isEmpty());
    EXPECT_TRUE(r.Frame.State()["Results"].Lines.isEmpty());

    // The pop-up menu ticks and clears every test.
    r.Frame.Control("Tests")->findChild<QAction *>("SelectAll")->trigger();
    EXPECT_EQ(r.Frame.State()["Tests"].Checks, QList<bool>(27, true));
    r.Frame.Control("Tests")->findChild<QAction *>("DeselectAll")->trigger();
    EXPECT_EQ(r.Frame.State()["Tests"].Checks, QList<bool>(27, false));
    EXPECT_TRUE(r.Boxes.Requests().isEmpty());
}

TEST(SelfTestsOnEmulator, FailuresEndTheRunAndRestoreTheTimeOut)
{
    TSelfTestsRun r;
    ASSERT_TRUE(r.On.Connected);
    // An unframed answer ends the run at its test; the time-out is back.
    r.Emu.withState([](EmulatorState &s) { s.values["selfTestsUnframed"] = "1"; });
    r.Tick({0, 9});
    EXPECT_THROW(r.Frame.Execute(), EInvalidPacketFrame);
    EXPECT_EQ(r.Emu.requestKeys(), QList<QByteArray>{"1$t"});
    EXPECT_TRUE(r.Frame.State()["Results"].Lines.isEmpty());
    EXPECT_EQ(r.On.Link->GetReadTimeout(), 1234);

    // A device that stays silent: the read waits under the run's 60 s until the link's wait ends (here by
    // Esc); the lines before stay and the time-out is back.
    r.Emu.clearTranscript();
    r.Emu.withState([](EmulatorState &s) { s.values.remove("selfTestsUnframed"); });
    r.Emu.addFault(EmulatorFault::silence("10$t"));
    r.Tick({0, 8});
    int during = 0;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (r.Emu.transcript().size() >= 2) {
            during = r.On.Link->GetReadTimeout();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&r.Frame, &press);
        }
    });
    esc.start(5);
    EXPECT_ANY_THROW(r.Frame.Execute());
    esc.stop();
    EXPECT_EQ(during, 60000);
    EXPECT_EQ(r.Frame.State()["Results"].Lines, progtest::Lines({"ROM fiskalnego - OK"}));
    EXPECT_EQ(r.On.Link->GetReadTimeout(), 1234);
    r.Emu.clearFaults();
    r.Tick({0, 1, 8, 20});
    r.Frame.Execute();

    r.Frame.resize(443, 520);
    r.Frame.show();
    EXPECT_TRUE(r.Frame.grab().save(testsupport::outputDir("console-reports") + "/self-tests.png"));
}

} // namespace
