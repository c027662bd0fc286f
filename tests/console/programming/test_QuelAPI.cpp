// The API service frames: the settings packets and reads with their unknown values, the password's NUL
// padding and encryption, the IV cut or padded to 16 bytes, the PFX's base64, the key checks, the masked
// fields, and on the device emulator over TCP and a pty the key read before the certificate, the password
// the device decrypts, and no certificate sent without a key.
#include "../link/ConsoleLinkOnEmulator.h"
#include "AESEncDec.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameQuelAPI.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace console;

namespace {

// 32 characters, the 256 bits the password encryption needs. The tests take the first 16 of them
// as a key that is too short.
const QByteArray QuelAPIKey = "0123456789abcdef0123456789ABCDEF";

TEST(QuelAPISettingsFrame, PacketsAndAnswers)
{
    const FrameSpec &spec = TQuelAPISettingsFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0@NA1/0/0/"});
    EXPECT_FALSE(s["DataRead"].Visible || s.Enabled("ButtonRead") || s.Enabled("ServerID"));
    // The action goes through Choose because the visible and enabled controls depend on it; the
    // plain values are then written straight into the state.
    progtest::Choose(spec, s, "ActionType", 1);
    s["ServerID"].Index = 4;
    s["ServerPort"].Text = "8080";
    // The server's index travels unchanged, 4 as "4", and the MAC filter that was not touched goes
    // out as zeros.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1@NA4/8080/00:00:00:00:00:00\r"});
    progtest::Choose(spec, s, "ActionType", 3);
    EXPECT_TRUE(s["DataRead"].Visible && s.Enabled("ButtonRead") && s.Enabled("ServerID"));
    EXPECT_FALSE(s.Enabled("ButtonSend") || s.Enabled("ServerPort"));
    s["ServerID"].Index = 3;
    // Sending and reading have separate builders: with a read action BuildRequest gives the
    // question, and BuildPackets must give nothing, so no settings can go out by mistake.
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"1?NA3/"});
    EXPECT_TRUE(BuildPackets(spec, s, {}).empty());
    // Server 12 is not in the list, so the selection is cleared and its line ends after the label,
    // yet the port and the filter of the same answer are still taken over.
    spec.Parse(s, "\x1bP1?NA12/443/AA:BB\r00\x1b\\");
    EXPECT_EQ(s.Index("ServerID"), -1);
    EXPECT_EQ(s["DataRead"].Lines,
              (QList<QByteArray>{"Identyfikator serwera: ", "Port serwera: 443", "Filtr MAC: AA:BB"}));

    progtest::Choose(spec, s, "ActionType", 2);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0?NA"});
    // The first three fields are the service state, the protocol and the logger. 5 is out of range
    // and "x" is no number, so both give index -1 and an "unspecified" line, while the 1 between
    // them is still read as HTTPS.
    spec.Parse(s, "\x1bP0?NA5/1/x/2/60/10/30/00\x1b\\");
    EXPECT_EQ(s.Index("ServiceState"), -1);
    EXPECT_EQ(s.Index("Protocol"), 1);
    EXPECT_EQ(s.Index("LoggerState"), -1);
    const QList<QByteArray> lines = {
        ToBytes(QString::fromUtf8("Usługa QuelAPI: Stan nieokreślony")),
        ToBytes(QString::fromUtf8("Protokół: HTTPS")),
        ToBytes(QString::fromUtf8("Monitor transmisji: Stan nieokreślony")),
        ToBytes(QString::fromUtf8("Ilość aktywnych serwerów QuelApi: 2")),
        ToBytes(QString::fromUtf8("Czas ważności tokena autoryzacyjnego: 60 min")),
        ToBytes(QString::fromUtf8("Maksymalna ilość pobrań tokena w określonym czasie: 10")),
        ToBytes(QString::fromUtf8("Czas służący do sprawdzania liczby pobrań tokena: 30 s"))};
    EXPECT_EQ(s["DataRead"].Lines, lines);
}

TEST(QuelAPICertificateFrame, PasswordIVAndPFX)
{
    // The vector must have exactly one AES block of 16 bytes: 20 characters lose the last 4, and 3
    // characters gain 13 NULs.
    const QByteArray iv = QuelAPIInitVector("12345678901234567890");
    EXPECT_EQ(iv, "1234567890123456");
    EXPECT_EQ(QuelAPIInitVector("abc"), QByteArray("abc") + QByteArray(13, '\0'));
    // The empty password is first filled to 16 NULs, and PKCS7 adds a whole block to a text that
    // already ends on a block boundary. That makes 32 bytes, or 44 characters in base64.
    EXPECT_EQ(EncryptQuelAPIPassword("", QuelAPIKey, iv).toBase64().size(), 44);
    EXPECT_EQ(EncryptQuelAPIPassword("", QuelAPIKey, iv),
              TAESEncDec().Encrypt(QByteArray(16, '\0'), QuelAPIKey, 256, iv, TAESEncDec::ModeCBC,
                                   TAESEncDec::PaddingPKCS7));
    // A password of exactly 16 characters still gets NULs up to the next block: 32 bytes, and 48
    // with the PKCS7 block. Padding that left full blocks alone would give 32.
    EXPECT_EQ(EncryptQuelAPIPassword("0123456789abcdef", QuelAPIKey, iv).size(), 48);
    EXPECT_EQ(EncryptQuelAPIPassword("abc", QuelAPIKey + "tail-of-a-longer-key", iv),
              EncryptQuelAPIPassword("abc", QuelAPIKey, iv))
        << "a longer key gives its first 256 bits";
    // The exception covers a key that is too short as well as a missing one; 16 bytes are not
    // stretched to 32.
    EXPECT_THROW(EncryptQuelAPIPassword("abc", QuelAPIKey.left(16), iv), EAES256KeyIsEmpty);

    QTemporaryDir dir;
    // Base64 turns 3 bytes into 4 characters: 5700 / 3 * 4 = 7600 without padding, while the one
    // byte left over in 5701 adds a group of four ending in "==".
    const struct {
        int Size;
        int Length;
        bool Padded;
    } files[] = {{5700, 7600, false}, {5701, 7604, true}, {12000, 16000, false}};
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::number(f.Size) + ".pfx");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(f.Size, '\0');
        // As 13 is odd, the cast to a byte runs through all 256 values, NUL and the control
        // characters among them, before it repeats.
        for (int i = 0; i < f.Size; ++i)
            bytes[i] = char(i * 13);
        file.write(bytes);
        file.close();
        TFrameState s = InitialState(TQuelAPICertificateFrameSpec);
        s["PFXFileName"].Text = ToBytes(path);
        s.Texts["DeviceKey"] = QuelAPIKey;
        const TPackets packets = BuildPackets(TQuelAPICertificateFrameSpec, s, {});
        ASSERT_EQ(packets.size(), 1u);
        // Cuts out the field between the 6 characters of "@NASCP" and the first CR. Base64 broken
        // into lines would end early here and fail the length check.
        const QByteArray pfx = packets[0].mid(6, packets[0].indexOf('\r') - 6);
        EXPECT_EQ(pfx.size(), f.Length) << f.Size;
        EXPECT_EQ(pfx.endsWith("=="), f.Padded) << f.Size;
        EXPECT_EQ(QByteArray::fromBase64(pfx), bytes);
        const QByteArray masked = MaskSecretFields(packets[0], QuelAPICertificateFields(packets[0]));
        EXPECT_EQ(masked.indexOf(pfx.left(40)), -1);
        EXPECT_TRUE(masked.endsWith(QByteArray(16, '\0').toBase64() + "\r")) << "the IV field stays";
    }
    TFrameState s = InitialState(TQuelAPICertificateFrameSpec);
    s["PFXFileName"].Text = "x";
    s.Texts["DeviceKey"] = QuelAPIKey;
    // The message is checked as well as the type, hence the catch block. The key is set
    // beforehand, so the missing file is what stops the building.
    try {
        BuildPackets(TQuelAPICertificateFrameSpec, s, {});
        ADD_FAILURE() << "a missing file";
    } catch (const EPFXFileNotFound &e) {
        EXPECT_EQ(e.Message(), "Nie znaleziono pliku \"x\".");
    }
}

// Runs each test with the parameter as the choice of port. On is built from Emu and Boxes comes
// before both, so the order of the members matters: they are created from top to bottom and
// destroyed in reverse.
class QuelAPIOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
        const QString path = Dir.filePath("server.pfx");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The explicit length of 12 keeps the NUL and the two bytes after it; without it the
        // literal would end at "PFX-bytes".
        file.write(QByteArray("PFX-bytes\0\x01\x02", 12));
        Pfx = path;
    }
    // Waits first, so that late requests are included, then takes the list and clears it. Each
    // call therefore reports only what came since the last clearing.
    QList<QByteArray> Requests()
    {
        Emu.waitForIdle();
        const QList<QByteArray> keys = Emu.requestKeys();
        Emu.clearTranscript();
        return keys;
    }
    // Changes a copy of the frame's state and puts it back whole, so the other fields keep their
    // values. The vector has exactly 16 characters and is neither cut nor padded.
    void Fill(TQuelAPICertificateFrame &Frame, const QString &Password)
    {
        TFrameState s = Frame.State();
        s["PFXFileName"].Text = ToBytes(Pfx);
        s["Password"].Text = ToBytes(Password);
        s["IVVector"].Text = "iv-of-sixteen-by";
        Frame.SetState(s);
    }
    QTemporaryDir Dir;
    QString Pfx;
    TScriptedMessageBoxes Boxes;
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. TCP and
    // the pty are both opened, whichever of them the link uses.
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(QuelAPIOnEmulator, KeyFirstThenCertificate)
{
    TQuelAPICertificateFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    EXPECT_FALSE(frame.findChild<QPushButton *>("ButtonRead")->isVisibleTo(&frame));
    EXPECT_EQ(frame.findChild<QLineEdit *>("Password")->echoMode(), QLineEdit::Password);
    const QString password = QString::fromUtf8("Zażółć-hasło");
    Fill(frame, password);
    // Drops the requests made while connecting, so that keys[0] is the first request of the send
    // itself.
    Emu.clearTranscript();
    frame.ButtonSendClick();
    const QList<QByteArray> keys = Requests();
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys[0], "?NAAK");
    EXPECT_EQ(keys[1], "#n");
    EXPECT_TRUE(keys[2].startsWith("@NASCP")) << keys[2].toStdString();
    // A readable password in the device shows that both ends agree on the key just read, the
    // vector and the padding.
    EXPECT_EQ(Emu.state().values.value("nascp.password"), ToBytes(password)) << "the device decrypts it";
    EXPECT_EQ(Emu.state().values.value("nascp.pfx"), QByteArray("PFX-bytes\0\x01\x02", 12));
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    EXPECT_EQ(Boxes.Requests().last().Text, rstrDataProgrammed);

    // No key, or one too short: nothing goes.
    for (const QByteArray &answer : {QByteArray("@NAAK") + QuelAPIKey.left(16).toBase64() + "\r"}) {
        Emu.withState([&](EmulatorState &S) {
            S.values.remove("nascp.password");
            S.values["naak.key"] = QuelAPIKey.left(16);
        });
        Q_UNUSED(answer);
        // The key is asked for anew on each send, so the short one takes effect although the send
        // before it succeeded with a good key.
        EXPECT_THROW(frame.ButtonSendClick(), EAES256KeyIsEmpty);
        for (const QByteArray &key : Requests())
            EXPECT_FALSE(key.startsWith("@NASCP"));
    }
    // The check digits are right for this answer, so it passes the checksum and fails on its empty
    // key field. The fault is used up after one answer.
    Emu.addFault(
        EmulatorFault::replaceAnswer("?NAAK", "\x1bP?NAAK\r" + ChecksumHex("?NAAK\r") + "\x1b\\", 1));
    EXPECT_THROW(frame.ButtonSendClick(), EAES256KeyIsEmpty);
    // Here the checksum error must be the one raised: an answer is checked before a key is taken
    // from it.
    Emu.addFault(EmulatorFault::badCheck("?NAAK", 1));
    EXPECT_THROW(frame.ButtonSendClick(), EInvalidPacketCRC);
    // Covers both failed sends above, as the transcript was last cleared before them.
    for (const QByteArray &key : Requests())
        EXPECT_FALSE(key.startsWith("@NASCP"));
    frame.SetCommunicationObject(nullptr);
}

// The settings frame against the device: the general settings and one server's settings sent, then both
// read back into the lists and the read-out lines.
TEST_P(QuelAPIOnEmulator, SettingsSentAndReadBack)
{
    const FrameSpec &spec = TQuelAPISettingsFrameSpec;
    // The owner keeps the frame alive; frame and core are borrowed pointers. The static cast has
    // no check at run time and relies on this spec creating a send-or-read frame.
    std::unique_ptr<TBasicFrame> owner(CreateSpecFrame(spec, nullptr));
    auto *frame = static_cast<TSpecSendOrReadFrame *>(owner.get());
    TSpecFrameCore *core = SpecCoreOf(frame);
    frame->SetCommunicationObject(On.Link.get());
    // The action is chosen before the values are filled in, so whatever the choice changes cannot
    // overwrite them.
    const auto act = [&](int Action, const std::function<void(TFrameState &)> &Fill) {
        TFrameState s = core->State();
        progtest::Choose(spec, s, "ActionType", Action);
        Fill(s);
        core->SetState(s);
    };
    act(0, [](TFrameState &S) {
        S["ServiceState"].Index = 1;
        S["Protocol"].Index = 1;
        S["LoggerState"].Index = 1;
    });
    frame->ButtonSendClick();
    EXPECT_EQ(progtest::KeptValue(Emu, "na.general", "1/1/1/"), "1/1/1/");
    act(1, [](TFrameState &S) {
        S["ServerID"].Index = 4;
        S["ServerPort"].Text = "8443";
        S["MACFilter"].Text = "AA:BB:CC:DD:EE:FF";
    });
    frame->ButtonSendClick();
    EXPECT_EQ(progtest::KeptValue(Emu, "na.server 4", "8443"), "4/8443/AA:BB:CC:DD:EE:FF\r");
    EXPECT_EQ(progtest::RequestsWithoutStatus(Emu), (QList<QByteArray>{"0@NA", "1@NA"}));

    // Two of the values are set back to 0 so that the 1s found after reading must come from the
    // device and not from the earlier sending.
    act(2, [](TFrameState &S) {
        S["Protocol"].Index = 0;
        S["LoggerState"].Index = 0;
    });
    frame->ButtonReadClick();
    TFrameState r = core->State();
    EXPECT_EQ(r.Index("ServiceState"), 1);
    EXPECT_EQ(r.Index("Protocol"), 1);
    EXPECT_EQ(r.Index("LoggerState"), 1);
    EXPECT_EQ(r["DataRead"].Lines.value(1), ToBytes(QString::fromUtf8("Protokół: HTTPS")));
    EXPECT_EQ(r["DataRead"].Lines.value(3),
              ToBytes(QString::fromUtf8("Ilość aktywnych serwerów QuelApi: 2")));

    act(3, [](TFrameState &S) { S["ServerID"].Index = 4; });
    frame->ButtonReadClick();
    r = core->State();
    EXPECT_EQ(r.Index("ServerID"), 4);
    EXPECT_EQ(r["DataRead"].Lines.value(1), "Port serwera: 8443");
    EXPECT_EQ(r["DataRead"].Lines.value(2), "Filtr MAC: AA:BB:CC:DD:EE:FF");
    // Just the two questions are listed, so reading wrote nothing to the device.
    EXPECT_EQ(progtest::RequestsWithoutStatus(Emu), (QList<QByteArray>{"0?NA", "1?NA"}));
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    frame->SetCommunicationObject(nullptr);
}

// Each test of the fixture runs twice, and the lambda puts the port's name in place of a bare
// number in the test name.
INSTANTIATE_TEST_SUITE_P(Ports, QuelAPIOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
