// The text header: the send packet's parameters, text, end byte and optional names, the read request, the
// answer into the editor; and on the device emulator a header sent in the Mazovia character set and read
// back comes out as it went in.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameTextHeader.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

const FrameSpec &HeaderSpec = TTextHeaderFrameSpec;

TEST(TextHeader, SendPacketsAndReadRequests)
{
    TFrameState s = InitialState(HeaderSpec);
    s.Texts["RTFEditorFrame"] = "\x1b+\x1b|Sklep";
    // An empty context has no encoder, so the text goes out byte for byte, escape sequences
    // included, and is closed by 0xFF.
    EXPECT_EQ(BuildPackets(HeaderSpec, s, {}), TPackets{"0$f\x1b+\x1b|Sklep\xff"});

    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    s.Texts["RTFEditorFrame"] = "\xa3\xb9ka";
    const QByteArray encoded = qx210::EncodeText("\xa3\xb9ka", 2);
    // Makes sure that the sample changes in Mazovia; otherwise the next check would also pass
    // without any encoding.
    EXPECT_NE(encoded, "\xa3\xb9ka");
    EXPECT_EQ(BuildPackets(HeaderSpec, s, mazovia), TPackets{"0$f" + encoded + "\xff"})
        << "encoded, then the byte 0xFF (no form feed)";

    progtest::Choose(HeaderSpec, s, "Language", 2);
    s["IsFiscal"].Checked = true;
    // With a language chosen the packet takes the long form, whose last two parameters are the
    // language index (2) and the fiscal flag (1).
    EXPECT_EQ(BuildPackets(HeaderSpec, s, {}), TPackets{"0;0;2;1$f\xa3\xb9ka\xff"});

    TBuildContext names;
    names.CashDeskName = "Kasa 1";
    // The cash desk name comes after the end byte, so it is not part of the header text.
    EXPECT_EQ(BuildPackets(HeaderSpec, s, names), TPackets{"0;0;2;1$f\xa3\xb9ka\xffKasa 1\r\r"});

    progtest::Choose(HeaderSpec, s, "Language", 3);
    s["IsFiscal"].Checked = false;
    EXPECT_EQ(HeaderSpec.BuildRequest(s, {}), TPackets{"3;0^u"}) << "the parameters go also for Polish";
    // Index -1 means that no language is chosen, and the request then has no parameters.
    progtest::Choose(HeaderSpec, s, "Language", -1);
    EXPECT_EQ(HeaderSpec.BuildRequest(s, {}), TPackets{"^u"});

    // The answer is wrapped in ESC P and ESC \, and the checksum is taken over the text together
    // with its #U prefix. Parse removes all of these but keeps the escape sequences inside the
    // text.
    HeaderSpec.Parse(s, "\x1bP#U\x1b+Nag\xb3\xf3wek\nlinia" + ChecksumHex("#U\x1b+Nag\xb3\xf3wek\nlinia") +
                            "\x1b\\");
    EXPECT_EQ(s.Texts.value("RTFEditorFrameRead"), "\x1b+Nag\xb3\xf3wek\nlinia") << "the checksum dropped";
}

class TextHeaderOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        // Character set 2 is the Mazovia one, the same number that EncodeText gets in the
        // expectations.
        On.Link->SetCharacterSet(2);
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(TextHeaderOnEmulator, SentAndReadBackAsItWent)
{
    TTextHeaderFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    // The frame must hand its link on to the embedded editor.
    EXPECT_EQ(frame.Editor()->CommunicationObject, On.Link.get());
    const QByteArray header = "\x1b+\x1b|\xa3\xb9ka\n\x1b>ul. Polna 2";
    frame.Editor()->SetRTFText(header);
    frame.findChild<QPushButton *>("ButtonSend")->click();
    ASSERT_TRUE(Emu.waitForRequests(2)); // the last-error read, then the header
    Emu.waitForIdle();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    // The device files a header under its language and fiscal flag. With the frame's initial
    // choice that key is 3;0.
    EXPECT_EQ(Emu.state().values.value("textheader 3;0"), qx210::EncodeText(header, 2)) << "Mazovia bytes";

    // Overwrites the editor, so that a read which changed nothing could not pass the comparison
    // below.
    frame.Editor()->SetRTFText("inny");
    frame.findChild<QPushButton *>("ButtonRead")->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(frame.Editor()->GetRTFText(), header) << "decoded once, not encoded twice";

    // Another language and fiscal flag keep a header of their own.
    frame.findChild<QComboBox *>("Language")->setCurrentIndex(0);
    frame.findChild<QCheckBox *>("IsFiscal")->setChecked(true);
    frame.findChild<QPushButton *>("ButtonRead")->click();
    // Nothing was sent for this language and flag, so the empty answer must also clear the header
    // left in the editor by the previous read.
    EXPECT_TRUE(frame.Editor()->GetRTFText().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Channels, TextHeaderOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
