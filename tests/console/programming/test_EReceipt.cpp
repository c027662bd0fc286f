// The e-receipt settings: the packet of each write variant (address and key as typed, the disabled address of
// variant 0 sent too), the enabling of each variant, the read requests and what they clear, the decoding of
// each read variant (no selection for non-numbers, a strict document mask), the key masked in the packets and
// answers, and variant 3 sent and read back on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameEReceipt.h"
#include "FrameSendOrRead.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The tests build settings states, turn them into packets or read requests, and decode framed
// answers back into states, first on plain state values and then through a real frame against the
// emulator. This helper supplies the usual starting point: the spec's initial state with
// SettingsType picked through Choose, so the enabling already matches the variant when a test
// reads it. Packet and parse tests need neither widgets nor a link. The emulator test pushes the
// same kind of state into a frame's core, sends it, loads a blank state and reads, so the values
// it finds must have come back from the device.
TFrameState EReceiptVariant(int Variant)
{
    TFrameState s = InitialState(TEReceiptFrameSpec);
    progtest::Choose(TEReceiptFrameSpec, s, "SettingsType", Variant);
    return s;
}

// Gives all the data fields a value whatever the variant, so a packet shows which of them its
// variant leaves out. The values are traceable: DataFormat index 0 travels as 1, since that field
// is sent as index plus one, while Encryption 1 and Protocol 0 travel unchanged. The ticks at
// positions 0 and 2 of DocumentTypes make the mask 1 + 4 = 5.
TFrameState EReceiptFilled(int Variant)
{
    TFrameState s = EReceiptVariant(Variant);
    s["ServerAddress"].Text = "https://e.example.invalid";
    s["Encryption"].Index = 1;
    s["DataFormat"].Index = 0;
    s["Protocol"].Index = 0;
    s["Key"].Text = "K3y";
    s["Mode"].Index = 1;
    s["ConfirmationTimeout"].Text = "3000";
    s["TimeOfDisplayingMessage"].Text = "2000";
    s["InternetChecking"].Checked = true;
    s["DocumentTypes"].Checks = {true, false, true, false, false, false};
    return s;
}

} // namespace

TEST(EReceiptPackets, EachVariantSendsItsLayout)
{
    // Variant 0 has no leading digit; the others start with their own number. Variant 2 leaves the
    // address out but keeps its "\r", so the encryption line stays the second part. Variant 3 ends
    // with the document mask 5 directly after the checking flag, with no remote settings in
    // between.
    struct {
        int Variant;
        QByteArray Packet;
    } const cases[] = {
        {0, "@EPARhttps://e.example.invalid\r1/1/0/K3y\r"},
        {1, "1@EPARhttps://e.example.invalid\r"},
        {2, "2@EPAR\r1/1/0/K3y\r1/3000/2000/1/"},
        {3, "3@EPARhttps://e.example.invalid\r1/1/0/K3y\r1/3000/2000/1/5/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildPackets(TEReceiptFrameSpec, EReceiptFilled(c.Variant), {}), TPackets{c.Packet})
            << c.Variant;

    // No selection: "-1", for the data format "0"; nothing typed is checked.
    TFrameState none = EReceiptVariant(2);
    // Index -1 plus one gives the "0" of the data format, whereas Encryption goes out as a bare
    // -1. Protocol and Mode are not touched here, so the 1 and the second -1 are their initial
    // indexes.
    none["DataFormat"].Index = -1;
    none["Encryption"].Index = -1;
    EXPECT_EQ(BuildPackets(TEReceiptFrameSpec, none, {}), TPackets{"2@EPAR\r-1/0/1/\r-1///0/"});
}

TEST(EReceiptPackets, EnablingFollowsTheVariant)
{
    struct {
        int Variant;
        bool Address, Key, Mode, Documents, Read;
    } const cases[] = {
        {0, false, true, false, false, true},
        {1, true, false, false, false, false},
        {2, false, true, true, false, true},
        {3, true, true, true, true, true},
    };
    // Encryption shares the Key column and InternetChecking the Mode column, because they are
    // enabled together. RemoteSettings is expected disabled in all four variants, although its
    // caption follows the document list.
    for (const auto &c : cases) {
        const TFrameState s = EReceiptVariant(c.Variant);
        EXPECT_EQ(s.Enabled("ServerAddress"), c.Address) << c.Variant;
        EXPECT_EQ(s.Enabled("Key"), c.Key) << c.Variant;
        EXPECT_EQ(s.Enabled("Encryption"), c.Key) << c.Variant;
        EXPECT_EQ(s.Enabled("Mode"), c.Mode) << c.Variant;
        EXPECT_EQ(s.Enabled("InternetChecking"), c.Mode) << c.Variant;
        EXPECT_EQ(s.Enabled("DocumentTypes"), c.Documents) << c.Variant;
        EXPECT_FALSE(s.Enabled("RemoteSettings"));
        EXPECT_EQ(s.Enabled("RemoteSettingsCaption"), c.Documents) << c.Variant;
        EXPECT_EQ(s.Enabled("ButtonRead"), c.Read) << c.Variant;
    }
}

TEST(EReceiptReads, RequestsClearAndAnswersFillTheVariantsControls)
{
    // Indexed by variant. The empty entry stands for variant 1, which has no read request and
    // whose read button is disabled. Read numbers differ from write numbers: variant 2 is written
    // with "2@EPAR" but read with "1?EPAR".
    const QByteArray requests[] = {"?EPAR", "", "1?EPAR", "3?EPAR"};
    for (int v = 0; v < 4; ++v) {
        TFrameState s = EReceiptFilled(v);
        // BuildRequest changes the state it is given, emptying the fields the answer will fill,
        // which is why a newly filled state is made on each pass.
        const TPackets sent = TEReceiptFrameSpec.BuildRequest(s, {});
        EXPECT_EQ(sent, requests[v].isEmpty() ? TPackets{} : TPackets{requests[v]}) << v;
        if (v == 1)
            continue;
        EXPECT_TRUE(s.Text("ServerAddress").isEmpty() && s.Text("Key").isEmpty() &&
                    s.Text("ConfirmationTimeout").isEmpty());
        EXPECT_EQ(s.Index("Mode"), -1);
        EXPECT_EQ(s.Index("DataFormat"), -1);
        EXPECT_FALSE(s.Checked("InternetChecking"));
        EXPECT_EQ(s["DocumentTypes"].Checks, QList<bool>(6, false));
    }

    // Variant 0: the first part only, the rest stays cleared.
    TFrameState basic = EReceiptFilled(0);
    // The request has to be built first, because Parse for variant 0 writes the address and the
    // encryption line and touches nothing else. Without the clearing, the filled state's Mode 1
    // and "3000" would still be there. The answer carries a third part on purpose, to show that it
    // is ignored.
    TEReceiptFrameSpec.BuildRequest(basic, {});
    TEReceiptFrameSpec.Parse(basic, progtest::Framed("?EPARsrv.example\r1/2/0/KK\r1/3000/2000/1/"));
    EXPECT_EQ(basic.Text("ServerAddress"), "srv.example");
    EXPECT_EQ(basic.Index("Encryption"), 1);
    EXPECT_EQ(basic.Index("DataFormat"), 1);
    EXPECT_EQ(basic.Index("Protocol"), 0);
    EXPECT_EQ(basic.Text("Key"), "KK");
    EXPECT_EQ(basic.Index("Mode"), -1);
    EXPECT_TRUE(basic.Text("ConfirmationTimeout").isEmpty());
    EXPECT_FALSE(basic.Checked("InternetChecking"));

    // A format "0" and a non-number leave no selection.
    TFrameState format = EReceiptVariant(2);
    // The data format is decoded as number minus one, so "0" becomes index -1, the same result as
    // the non-numbers "x" and "y" give. The fields after a non-number are still read.
    TEReceiptFrameSpec.Parse(format, progtest::Framed("1?EPARa\rx/0/1/k\ry/10/20/1/"));
    EXPECT_EQ(format.Index("Encryption"), -1);
    EXPECT_EQ(format.Index("DataFormat"), -1);
    EXPECT_EQ(format.Index("Mode"), -1);
    EXPECT_EQ(format.Text("TimeOfDisplayingMessage"), "20");
    EXPECT_TRUE(format.Checked("InternetChecking"));

    // Variant 3: the remote settings and the document mask.
    TFrameState full = EReceiptVariant(3);
    // The third part reads as mode 2, times 10 and 20, checking 0, five remote flags 1, 0, 1, 0, 0
    // and then the mask. 33 is 32 + 1, so the first and the sixth document types are ticked.
    TEReceiptFrameSpec.Parse(full, progtest::Framed("3?EPARa\r0/2/1/k\r2/10/20/0/1/0/1/0/0/33/"));
    EXPECT_EQ(full["RemoteSettings"].Checks, (QList<bool>{true, false, true, false, false}));
    EXPECT_EQ(full["DocumentTypes"].Checks, (QList<bool>{true, false, false, false, false, true}));
    EXPECT_EQ(full.Index("Mode"), 2);

    // A mask that is no number raises; what came before stays filled.
    TFrameState bad = EReceiptVariant(3);
    // A try block instead of EXPECT_THROW, so that the message can be compared and the half-filled
    // state examined. The mask is the last field, hence the key and all five remote flags are
    // stored before the conversion fails.
    try {
        TEReceiptFrameSpec.Parse(bad, progtest::Framed("3?EPARa\r0/2/1/k\r2/10/20/0/1/1/1/1/1/x/"));
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
    EXPECT_EQ(bad.Text("Key"), "k");
    EXPECT_EQ(bad["RemoteSettings"].Checks, QList<bool>(5, true));
}

TEST(EReceiptReads, TheKeyIsTheSecretOfPacketsAndAnswers)
{
    // Each range is overwritten with as many stars as it has bytes, so the text keeps its length
    // and the offsets, which were computed on the original, stay valid for the next range.
    const auto masked = [](const QByteArray &Text) {
        QByteArray out = Text;
        for (const TSecretField &f : EReceiptKeyRule(Text))
            out.replace(f.Offset, f.Length, QByteArray(f.Length, '*'));
        return out;
    };
    EXPECT_EQ(masked("@EPARa\r1/1/0/K3y\r"), "@EPARa\r1/1/0/***\r");
    EXPECT_EQ(masked("2@EPAR\r1/1/0/K3y\r1/3000/2000/1/"), "2@EPAR\r1/1/0/***\r1/3000/2000/1/");
    EXPECT_EQ(masked("3@EPARa\r1/1/0/K3y\r1/3000/2000/1/5/"), "3@EPARa\r1/1/0/***\r1/3000/2000/1/5/");
    // The variant 1 packet holds an address and no key, so the same "K3y" is left readable here.
    EXPECT_EQ(masked("1@EPARK3y\r"), "1@EPARK3y\r");
    // Answers carry the "\x1bP" prefix before the request's name; the escape ends at P, which is
    // no hex digit. The next case has no closing "\r", and the key is then masked up to the end of
    // the text.
    EXPECT_EQ(masked("\x1bP3?EPARa\r0/2/1/K3y\r0/1/"), "\x1bP3?EPARa\r0/2/1/***\r0/1/");
    EXPECT_EQ(masked("\x1bP?EPARa\r0/2/1/K3y"), "\x1bP?EPARa\r0/2/1/***");
    const QList<TSecretField> secrets = TEReceiptFrameSpec.Secrets("3@EPARa\r1/1/0/K3y\r");
    ASSERT_EQ(secrets.size(), 1);
    // "3@EPARa\r" takes 8 bytes and "1/1/0/" another 6, so the key starts at offset 14.
    EXPECT_EQ(secrets[0].Offset, 14);
    EXPECT_EQ(secrets[0].Length, 3);
}

// The parameter selects the port: true for TCP, false for the pty. Emu must be declared before On,
// which uses it while being constructed; members are destroyed in reverse, so the link goes before
// the emulator. A failed connection is a fatal failure in SetUp, which keeps the test body from
// running.
class EReceiptOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(EReceiptOnEmulator, VariantThreeIsKeptAndReadBack)
{
    std::unique_ptr<TBasicFrame> made(CreateSpecFrame(TEReceiptFrameSpec, nullptr));
    // The cast is unchecked, so it holds only for a spec whose frame really is a TSendOrReadFrame.
    auto *frame = static_cast<TSendOrReadFrame *>(made.get());
    TSpecFrameCore *core = SpecCoreOf(frame);
    frame->SetCommunicationObject(On.Link.get());
    TFrameState s = EReceiptFilled(3);
    core->SetState(s);
    core->React("SettingsType");
    frame->ButtonSendClick();
    // The kept value has five flags, 0/0/0/1/1, between the checking flag and the mask 5. The
    // packet does not send them; they are the device's own remote settings, and the read below
    // must show them.
    EXPECT_EQ(progtest::KeptValue(Emu, "epar", "K3y"),
              "https://e.example.invalid\r1/1/0/K3y\r1/3000/2000/1/0/0/0/1/1/5/");

    // Loads a blank variant 3 state, so nothing checked after the read can be left over from what
    // was typed for sending.
    core->SetState(EReceiptVariant(3));
    frame->ButtonReadClick();
    const TFrameState read = core->State();
    EXPECT_EQ(read.Text("ServerAddress"), "https://e.example.invalid");
    EXPECT_EQ(read.Text("Key"), "K3y");
    EXPECT_EQ(read.Index("Encryption"), 1);
    EXPECT_EQ(read.Index("DataFormat"), 0);
    EXPECT_EQ(read.Index("Protocol"), 0);
    EXPECT_EQ(read.Index("Mode"), 1);
    EXPECT_EQ(read.Text("ConfirmationTimeout"), "3000");
    EXPECT_TRUE(read.Checked("InternetChecking"));
    EXPECT_EQ(read["DocumentTypes"].Checks, (QList<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(read["RemoteSettings"].Checks, (QList<bool>{false, false, false, true, true}));
    // The key's edit shows dots.
    EXPECT_NE(qobject_cast<QLineEdit *>(core->Control("Key"))->echoMode(), QLineEdit::Normal);

    // Variant 1 changes the address only; variant 0 reads it back with the rest kept.
    core->SetState(EReceiptVariant(1));
    // Typed into the real edit after SetState, so the send has to take the address from the
    // control.
    qobject_cast<QLineEdit *>(core->Control("ServerAddress"))->setText("srv2");
    frame->ButtonSendClick();
    EXPECT_TRUE(progtest::KeptValue(Emu, "epar", "srv2").startsWith("srv2\r1/1/0/K3y\r"));
    core->SetState(EReceiptVariant(0));
    frame->ButtonReadClick();
    EXPECT_EQ(core->State().Text("ServerAddress"), "srv2");
    EXPECT_EQ(core->State().Text("Key"), "K3y");
    frame->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ports, EReceiptOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
