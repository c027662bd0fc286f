// The generic command frames over a small spec: the form from its lines, React on changes, the packets from
// the controls' state, the state after a build, and a secret field masked in the link's views.
#include "ConsoleLinkOnEmulator.h"
#include "FrameSpec.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

const FrameSpec TTestFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTestFrame";
    s.Title = QStringLiteral("Próba");
    s.Flags = 1;
    s.Form = {Combo("Kind", "Rodzaj", {"A", "B"}), Edit("Name", "Nazwa", "Łąka"), CheckBox("Use", "Użyj"),
              Edit("Pin", "PIN", "1234"),          Memo("Lines", "Linie"),        Label("Caption", "")};
    s.Ints = {{"Line", 5}};
    s.React = [](TFrameState &S, const QString &) {
        S.Enable("Name", S.Index("Kind") == 1);
        S["Caption"].Caption = S.Checked("Use") ? "tak" : "nie";
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        w.Param(S.Ints["Line"]++)
            .Param(S.Index("Kind"))
            .Command("$t")
            .Text(S.Text("Name"))
            .RawText(S.Text("Pin"));
        for (const QByteArray &line : S["Lines"].Lines)
            w.Text(line);
        return TPackets{w.Packet()};
    };
    s.Secrets = [](const QByteArray &Packet) {
        const qsizetype cr = Packet.indexOf('\r');
        return QList<TSecretField>{{cr + 1, 4}};
    };
    return s;
}();

TEST(FrameSpec, FormReactAndBuild)
{
    TFrameState initial = InitialState(TTestFrameSpec);
    EXPECT_FALSE(initial.Enabled("Name"));
    EXPECT_EQ(initial["Caption"].Caption, "nie");
    EXPECT_EQ(BuildPackets(TTestFrameSpec, initial, {}), TPackets{"5;0$t\xa3\xb9ka\r1234\r"});

    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    EXPECT_EQ(frame->Title->text(), "Próba");
    EXPECT_EQ(frame->Flags, 1);
    auto *kind = frame->findChild<QComboBox *>("Kind");
    auto *name = frame->findChild<QLineEdit *>("Name");
    ASSERT_TRUE(kind && name);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(frame->findChild<QLabel *>("NameLabel")->isEnabled());
    kind->setCurrentIndex(1);
    EXPECT_TRUE(name->isEnabled());
    frame->findChild<QCheckBox *>("Use")->setChecked(true);
    EXPECT_EQ(frame->findChild<QLabel *>("Caption")->text(), "tak");
    frame->findChild<QPlainTextEdit *>("Lines")->setPlainText("x\ny\n");

    TSpecFrameCore *core = SpecCoreOf(frame.get());
    ASSERT_TRUE(core);
    EXPECT_EQ(core->RunBuild(TTestFrameSpec.Build), TPackets{"5;1$t\xa3\xb9ka\r1234\rx\ry\r"});
    EXPECT_EQ(core->State().Ints["Line"], 6) << "the state after the build is kept";
}

TEST(FrameSpec, SecretsMaskedInTheSentViewNotOnTheWire)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    emu.addCommand(EmulatorCommand::onFrame("$t", [](EmulatorExchange &) {}));
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    QPlainTextEdit sent;
    on.Link->SentView = &sent;
    on.Link->SetCharacterSet(0);
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    frame->SetCommunicationObject(on.Link.get());
    frame->Execute();
    ASSERT_TRUE(emu.waitForRequests(1));
    emu.waitForIdle();
    const auto transcript = emu.transcript();
    ASSERT_EQ(transcript.size(), 1);
    EXPECT_TRUE(transcript[0].request.data.contains("\r1234\r"));
    EXPECT_FALSE(sent.toPlainText().contains("1234")) << sent.toPlainText().toStdString();
}

} // namespace
