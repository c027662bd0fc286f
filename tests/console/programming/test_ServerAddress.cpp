// The server address and ECR-EFT link frames: the "@SERW" packet with the address as typed, the read button
// that follows the server kind, the "?SERW" answer (number first, address second) with an unknown number and
// a broken frame, the kind and address kept across a restart; the "@EFT" packet with the speed as index and
// an unselected flow control, the "?EFT" answer into the controls and the read-out lines, and both frames
// sent and read back on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameServerAddress.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Reads the literal as UTF-8; ToBytes then gives it the byte form the frames keep, so Polish
// letters are compared in the same encoding on both sides.
QString ServerText(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}

TEST(ServerAddressFrame, PacketsAndReadButton)
{
    const FrameSpec &spec = TServerAddressFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s.Index("Kind"), 0);
    EXPECT_EQ(s.Text("Address"), ToBytes(kRepositoryServerAddress));
    EXPECT_TRUE(s.Enabled("ButtonRead"));
    // The kind travels as its index plus one, so index 3 is sent as 4. The packet has the address
    // first and the number last, the reverse of the device's answer.
    progtest::Choose(spec, s, "Kind", 3);
    s["Address"].Text = "ntp.example.pl";
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@SERWntp.example.pl\r4/"});
    // The address goes as typed, not through the device's character set.
    s["Address"].Text = ToBytes(ServerText("https://łódź.pl"));
    TBuildContext upper;
    // An encoder that changes letters visibly: if the address went through it, "https" would come
    // out in capitals.
    upper.EncodeText = [](const QByteArray &Text) { return Text.toUpper(); };
    EXPECT_EQ(BuildPackets(spec, s, upper),
              TPackets{"@SERW" + ToBytes(ServerText("https://łódź.pl")) + "\r4/"});
    s["Address"].Text.clear();
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@SERW\r4/"}) << "an empty address is an empty field";

    // Only the first two kinds can be read back from the device; for the other three the address
    // can just be sent.
    const struct {
        int Kind;
        bool Readable;
    } kinds[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}};
    for (const auto &k : kinds) {
        progtest::Choose(spec, s, "Kind", k.Kind);
        EXPECT_EQ(s.Enabled("ButtonRead"), k.Readable) << k.Kind;
    }
    progtest::Choose(spec, s, "Kind", 1);
    // The question uses the same numbering as the packet, so index 1 asks for server 2.
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"?SERW2/"});
}

TEST(ServerAddressFrame, Answers)
{
    const FrameSpec &spec = TServerAddressFrameSpec;
    const struct {
        QByteArray Answer;
        int Kind;
        QByteArray Address;
    } cases[] = {
        {progtest::Framed("?SERW1/https://a.example:443\r"), 0, "https://a.example:443"},
        {progtest::Framed("?SERW2/https://b.example\r"), 1, "https://b.example"},
        {progtest::Framed("?SERW9/https://c.example\r"), -1, "https://c.example"},
        {progtest::Framed("?SERWx/https://d.example\r"), -1, "https://d.example"},
        // The check digits do not end up in the last field.
        {progtest::Framed("?SERW1/https://e.example"), 0, "https://e.example"},
        {progtest::Framed("?SERW1/"), 0, ""},
    };
    for (const auto &c : cases) {
        TFrameState s = InitialState(spec);
        // Neither value is expected by a case below, so a field that Parse failed to write would
        // show up as 4 or "old".
        s["Kind"].Index = 4;
        s["Address"].Text = "old";
        // The number in the answer is one above the index: "2" selects 1. With "9" or "x" there is
        // no matching kind and the selection becomes -1, but the address is still taken over.
        spec.Parse(s, c.Answer);
        EXPECT_EQ(s.Index("Kind"), c.Kind) << c.Answer.toStdString();
        EXPECT_EQ(s.Text("Address"), c.Address) << c.Answer.toStdString();
    }

    // A broken frame clears both controls and raises; the checksum is not checked.
    TServerAddressFrame frame;
    TFrameState s = frame.State();
    s["Kind"].Index = 1;
    s["Address"].Text = "old";
    frame.SetState(s);
    EXPECT_THROW(frame.ProcessAnswer("?SERW1/https://a.example\r"), EInvalidPacketFrame);
    // The message shows the answer with its control characters escaped as tags: a NUL as "<#$00>", a
    // "{" (past "z") as "<#$7B>".
    try {
        // The length of 11 is 7 for "?SERW1/" and 4 for the NUL, the brace, the "x" and the CR.
        // Without it the array would end at the NUL.
        frame.ProcessAnswer(QByteArray("?SERW1/\0{x\r", 11));
        ADD_FAILURE() << "a bad frame passed";
    } catch (const EInvalidPacketFrame &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("?SERW1/<#$00><#$7B>x<CR>")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(frame.State().Index("Kind"), -1);
    EXPECT_EQ(frame.State().Text("Address"), "");
    // The state and the control on screen are checked separately, since clearing one does not
    // prove that the other followed.
    EXPECT_EQ(frame.findChild<QComboBox *>("Kind")->currentIndex(), -1);
    // The envelope is complete this time, so the answer is read and fills the controls that the
    // broken one had emptied.
    frame.ProcessAnswer("\x1bP?SERW2/https://f.example\r00\x1b\\");
    EXPECT_EQ(frame.State().Index("Kind"), 1) << "a wrong checksum is accepted";
    EXPECT_EQ(frame.State().Text("Address"), "https://f.example");
}

TEST(ServerAddressFrame, KindAndAddressSurviveARestart)
{
    QTemporaryDir dir;
    // Sends the settings file to the temporary folder. The lambda refers to dir, so the source is
    // reset at the end of the test, before dir goes away.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    {
        // This frame lives only in its own block. It is gone before the second one loads, so what
        // that one shows can only come from the file.
        TServerAddressFrame frame;
        frame.LoadSettings();
        EXPECT_EQ(frame.State().Index("Kind"), 0) << "no file: the defaults";
        TFrameState s = frame.State();
        s["Kind"].Index = 2;
        s["Address"].Text = ToBytes(ServerText("czas.example.pl:123"));
        frame.SetState(s);
        frame.SaveSettings();
    }
    {
        // Reads the file directly to pin down the section and key names. The default of -5 is no
        // possible index, so a missing key cannot pass for a stored value.
        const TIniFile ini(GetSettingsFileName());
        EXPECT_EQ(ini.ReadInteger("ServerAddressFrame", "Kind", -5), 2);
        EXPECT_EQ(ini.ReadString("ServerAddressFrame", "Address", ""), "czas.example.pl:123");
    }
    TServerAddressFrame again;
    again.LoadSettings();
    EXPECT_EQ(again.State().Index("Kind"), 2);
    EXPECT_EQ(again.State().Text("Address"), "czas.example.pl:123");
    // Kind 2 cannot be read, so loading has to apply the same rule as a choice made by hand and
    // not just set the index.
    EXPECT_FALSE(again.findChild<QPushButton *>("ButtonRead")->isEnabled()) << "the read button follows";
    SetCommonDocumentsFolderSource(nullptr);
}

// Starts from the initial state on each call, so values typed for one action are not carried over
// to the next.
TFrameState EFTAction(int Action)
{
    TFrameState s = InitialState(TECREFTSettingsFrameSpec);
    progtest::Choose(TECREFTSettingsFrameSpec, s, "ActionType", Action);
    return s;
}

TEST(ECREFTSettingsFrame, ActionsAndPacket)
{
    const FrameSpec &spec = TECREFTSettingsFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s.Text("MACAddress"), "00:00:00:00:00:00");
    // The defaults differ in kind: the speed has a preset entry, while the flow control starts
    // with nothing selected.
    EXPECT_EQ(s.Index("Speed"), 6);
    EXPECT_EQ(s.Index("FlowControl"), -1);
    EXPECT_TRUE(s.Enabled("ButtonSend") && s.Enabled("TCPPort") && s.Enabled("Speed"));
    EXPECT_FALSE(s.Enabled("ButtonRead"));
    EXPECT_FALSE(s["DataRead"].Visible);
    // Action 1 is the reading one. It swaps the two buttons, locks the inputs and shows the
    // read-out lines.
    const TFrameState read = EFTAction(1);
    EXPECT_FALSE(read.Enabled("ButtonSend") || read.Enabled("TCPPort") || read.Enabled("LoggerState"));
    EXPECT_TRUE(read.Enabled("ButtonRead"));
    EXPECT_TRUE(read["DataRead"].Visible);

    s["TCPPort"].Text = "5000";
    s["MACAddress"].Text = "00:11:22:33:44:55";
    s["Mode"].Index = 1;
    s["ServerAddress"].Text = "A";
    s["Speed"].Index = 7;
    s["FlowControl"].Index = 2;
    s["LoggerState"].Index = 1;
    // The fields stand in three groups ended by a CR or the end of the packet: port and MAC, mode
    // and server address, then speed, flow control and logger. The indices go out unshifted, 7 as
    // "7", in contrast to the server kind, which is sent plus one.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@EFT5000/00:11:22:33:44:55\r1/A\r7/2/1/"});
    s["FlowControl"].Index = -1;
    s["Speed"].Index = 0;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@EFT5000/00:11:22:33:44:55\r1/A\r0/-1/1/"})
        << "no flow control travels as -1";
}

TEST(ECREFTSettingsFrame, Answers)
{
    const FrameSpec &spec = TECREFTSettingsFrameSpec;
    TFrameState s = EFTAction(1);
    // An old line is put in first, so the comparison of the whole list below also proves that an
    // answer replaces the lines and does not add to them.
    s["DataRead"].Lines = {"old"};
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"?EFT"});
    // The third group "3/0/1/" selects the same indices and gives the texts 9600, XONXOFF+RTSCTS
    // and "Włączony" in the lines.
    spec.Parse(s, progtest::Framed("?EFT5000/00:11:22:33:44:55\r1/10.0.0.9\r3/0/1/"));
    EXPECT_EQ(s.Text("TCPPort"), "5000");
    EXPECT_EQ(s.Text("MACAddress"), "00:11:22:33:44:55");
    EXPECT_EQ(s.Index("Mode"), 1);
    EXPECT_EQ(s.Text("ServerAddress"), "10.0.0.9");
    EXPECT_EQ(s.Index("Speed"), 3);
    EXPECT_EQ(s.Index("FlowControl"), 0);
    EXPECT_EQ(s.Index("LoggerState"), 1);
    const QList<QByteArray> lines = {
        "Port TCP: 5000",
        "Adres MAC: 00:11:22:33:44:55",
        ToBytes(ServerText("Sposób łączenia po TCP/IP: Drukarka jest klientem")),
        "Adres serwera ECR-EFT: 10.0.0.9",
        ToBytes(ServerText("Prędkość transmisji RS232 dla ECR-EFT: 9600")),
        ToBytes(ServerText("Kontrola przepływu RS232 dla ECR-EFT: XONXOFF+RTSCTS")),
        ToBytes(ServerText("Monitor transmisji: Włączony")),
    };
    EXPECT_EQ(s["DataRead"].Lines, lines);

    // Values outside the lists, no numbers and a missing last field leave no selection.
    spec.Parse(s, progtest::Framed("?EFT1/AA\r2/\r8/x/"));
    EXPECT_EQ(s.Index("Mode"), -1);
    EXPECT_EQ(s.Index("Speed"), -1);
    EXPECT_EQ(s.Index("FlowControl"), -1);
    EXPECT_EQ(s.Index("LoggerState"), -1);
    // An incomplete answer still gives all seven lines, with the unknown ones marked as
    // unspecified. The size is asserted because the lines are then accessed by position.
    ASSERT_EQ(s["DataRead"].Lines.size(), 7);
    EXPECT_EQ(s["DataRead"].Lines[2], ToBytes(ServerText("Sposób łączenia po TCP/IP: Nieokreślony")));
    EXPECT_EQ(s["DataRead"].Lines[4],
              ToBytes(ServerText("Prędkość transmisji RS232 dla ECR-EFT: Nieokreślona")));
    EXPECT_EQ(s["DataRead"].Lines[5],
              ToBytes(ServerText("Kontrola przepływu RS232 dla ECR-EFT: Nieokreślona")));
    EXPECT_EQ(s["DataRead"].Lines[6], ToBytes(ServerText("Monitor transmisji: Stan nieokreślony")));

    // A damaged answer raises before anything is shown.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(spec, nullptr));
    auto *eft = static_cast<TSpecSendOrReadFrame *>(frame.get());
    // Here the check digits count: the envelope is whole and "00" is refused, whereas the server
    // address frame accepts a wrong checksum.
    EXPECT_THROW(eft->ProcessAnswer("\x1bP?EFT1/AA\r0/\r3/0/1/00\x1b\\"), EInvalidPacketCRC);
    EXPECT_THROW(eft->ProcessAnswer("?EFT1/AA\r0/\r3/0/1/"), EInvalidPacketFrame);
    EXPECT_TRUE(eft->State()["DataRead"].Lines.isEmpty());
}

// The link is built from the emulator, so Emu has to be declared before On; it is then also
// destroyed after it. The parameter picks TCP or the pty.
class ServerAddressOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests never work with
        // a link that did not connect.
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(ServerAddressOnEmulator, AddressesAndLinkSettingsAreKeptAndReadBack)
{
    TServerAddressFrame server;
    server.SetCommunicationObject(On.Link.get());
    TFrameState s = server.State();
    s["Kind"].Index = 1;
    s["Address"].Text = "https://api.test.invalid:8443";
    server.SetState(s);
    server.ButtonSendClick();
    // The device stores the address under its own number, so index 1 is found as "serw 2".
    EXPECT_EQ(progtest::KeptValue(Emu, "serw 2", "api.test"), "https://api.test.invalid:8443");
    // The address is overwritten in the frame alone, without sending. Reading must bring back the
    // one the device has kept.
    s["Address"].Text = "x";
    server.SetState(s);
    server.ButtonReadClick();
    EXPECT_EQ(server.State().Index("Kind"), 1);
    EXPECT_EQ(server.State().Text("Address"), "https://api.test.invalid:8443");
    // Releases the link from the first frame before the second one starts to use it.
    server.SetCommunicationObject(nullptr);

    std::unique_ptr<TBasicFrame> eftFrame(CreateSpecFrame(TECREFTSettingsFrameSpec, nullptr));
    auto *eft = static_cast<TSpecSendOrReadFrame *>(eftFrame.get());
    eft->SetCommunicationObject(On.Link.get());
    TFrameState e = eft->State();
    e["TCPPort"].Text = "5000";
    e["MACAddress"].Text = "00:11:22:33:44:55";
    e["Mode"].Index = 1;
    e["ServerAddress"].Text = "10.1.2.3";
    e["Speed"].Index = 3;
    e["FlowControl"].Index = 1;
    eft->SetState(e);
    eft->ButtonSendClick();
    // The logger was not touched, and its starting index 0 ends the stored value.
    EXPECT_EQ(progtest::KeptValue(Emu, "eft.settings", "5000"), "5000/00:11:22:33:44:55\r1/10.1.2.3\r3/1/0/");
    // The fresh state wipes all the values that were sent, so what is found after reading comes
    // from the device.
    eft->SetState(EFTAction(1));
    // Setting the state is followed by the reaction to "ActionType", so that the frame is in its
    // reading mode before the read button's handler runs.
    eft->React("ActionType");
    eft->ButtonReadClick();
    const TFrameState r = eft->State();
    EXPECT_EQ(r.Text("TCPPort"), "5000");
    EXPECT_EQ(r.Index("Speed"), 3);
    EXPECT_EQ(r.Index("FlowControl"), 1);
    EXPECT_EQ(r["DataRead"].Lines.value(4),
              ToBytes(ServerText("Prędkość transmisji RS232 dla ECR-EFT: 9600")));
    eft->SetCommunicationObject(nullptr);
    // Checked at the very end, so it covers the sending and reading of both frames: none of the
    // four steps may open a message box.
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

// The values true and false become the name endings "Tcp" and "Pty", which tells at once which
// port a failure belongs to.
INSTANTIATE_TEST_SUITE_P(Ports, ServerAddressOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
