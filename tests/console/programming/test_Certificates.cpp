// The certificate and key frames: the certificate file as hexadecimal chunks with their size and offsets,
// the private key masked in the data view (with its reveal button) and in the link's masks whatever type a
// PEM key file goes as, pasted certificates with CR LF and the date form, the shared-key dates, and on the
// device emulator over TCP and a pty the chunks assembled with a check after each, the digest read back, a
// refused chunk, and the key generation's question and time-out.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameCertificates.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

QByteArray CertificateBytes(int Size)
{
    QByteArray bytes;
    for (int i = 0; i < Size; ++i)
        bytes.append(static_cast<char>((i * 7 + 3) & 0xff));
    return bytes;
}

class CertificateFiles {
public:
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = Dir.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
        return path;
    }
    QTemporaryDir Dir;
};

const QByteArray CertificatePem = "-----BEGIN CERTIFICATE-----\r\nMIIBcert\r\n-----END CERTIFICATE-----";
const QByteArray CertificateKeyPem =
    "-----BEGIN PRIVATE KEY-----\r\nMIIEvQsecretKEY\r\n-----END PRIVATE KEY-----";

TEST(CertificatesFrame, FileInChunks)
{
    CertificateFiles files;
    TCertificatesFrame frame;
    const QByteArray bytes = CertificateBytes(1300);
    frame.LoadCertificateFile(files.Write("c.pem", bytes));
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{bytes.toHex().toUpper()});
    TPackets packets = BuildPackets(TCertificatesFrameSpec, frame.State(), {});
    ASSERT_EQ(packets.size(), 3u);
    const QByteArray hex = bytes.toHex().toUpper();
    EXPECT_EQ(packets[0], "@CERT1/1300/0/" + hex.left(1024) + "\r");
    EXPECT_EQ(packets[1], "@CERT1/1300/1024/" + hex.mid(1024, 1024) + "\r");
    EXPECT_EQ(packets[2], "@CERT1/1300/2048/" + hex.mid(2048) + "\r");
    EXPECT_EQ(hex.mid(2048).size(), 552);

    frame.LoadCertificateFile(files.Write("d.pem", CertificateBytes(512)));
    packets = BuildPackets(TCertificatesFrameSpec, frame.State(), {});
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size(), QByteArray("@CERT1/512/0/\r").size() + 1024);

    frame.LoadCertificateFile(files.Write("empty.pem", {}));
    packets = BuildPackets(TCertificatesFrameSpec, frame.State(), {});
    EXPECT_TRUE(packets.empty()) << "no certificate, no packet";
    EXPECT_THROW(frame.LoadCertificateFile(files.Dir.filePath("missing.pem")), Exception);
}

TEST(CertificatesFrame, PrivateKeyMasked)
{
    CertificateFiles files;
    TCertificatesFrame frame;
    auto *reveal = frame.findChild<QPushButton *>("DataReveal");
    ASSERT_TRUE(reveal);
    frame.LoadCertificateFile(files.Write("cert.pem", CertificatePem));
    const QByteArray hex = CertificatePem.toHex().toUpper();
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{hex});
    EXPECT_FALSE(reveal->isEnabled());
    const QByteArray type1 = "@CERT1/" + QByteArray::number(CertificatePem.size()) + "/0/" + hex + "\r";
    EXPECT_TRUE(frame.SecretRanges(type1).isEmpty()) << "a certificate is no secret";

    // Type 3 is the private key: masked in the view until revealed, and in the packets.
    TFrameState s = frame.State();
    s["CertificateType"].Index = 2;
    frame.SetState(s);
    frame.React("CertificateType");
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"********"});
    EXPECT_TRUE(reveal->isEnabled());
    reveal->click();
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{hex});
    reveal->click();
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"********"});
    TPackets packets = BuildPackets(TCertificatesFrameSpec, frame.State(), {});
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], "@CERT3/" + QByteArray::number(CertificatePem.size()) + "/0/" + hex + "\r")
        << "the real bytes go";
    const QByteArray framed = "\x1bP" + packets[0] + "00\x1b\\";
    for (const QByteArray &p : {packets[0], framed})
        EXPECT_EQ(MaskSecretFields(p, frame.SecretRanges(p)).indexOf(hex.left(16)), -1);

    // A PEM key file is masked whatever type it goes as.
    frame.LoadCertificateFile(files.Write("key.pem", CertificateKeyPem));
    s = frame.State();
    s["CertificateType"].Index = 0;
    frame.SetState(s);
    frame.React("CertificateType");
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"********"});
    packets = BuildPackets(TCertificatesFrameSpec, frame.State(), {});
    const QByteArray keyHex = CertificateKeyPem.toHex().toUpper();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(packets[0].startsWith("@CERT1/"));
    EXPECT_EQ(MaskSecretFields(packets[0], frame.SecretRanges(packets[0])).indexOf(keyHex.left(16)), -1);
    // The frame description's own mask (the window's views of a description) masks type 3 only.
    EXPECT_TRUE(TCertificatesFrameSpec.Secrets(type1).isEmpty());
    EXPECT_FALSE(TCertificatesFrameSpec.Secrets("@CERT3/5/0/AABB\r").isEmpty());
    EXPECT_EQ(MaskSecretFields("@CERT3/5/AABB", CertificateChunk("@CERT3/5/AABB", false)).indexOf("AABB"), -1)
        << "a broken form shows nothing after the type";
}

TEST(CertificatesFrame, DigestAnswer)
{
    TFrameState s = InitialState(TCertificatesFrameSpec);
    progtest::Choose(TCertificatesFrameSpec, s, "CertificateType", 2);
    EXPECT_EQ(TCertificatesFrameSpec.BuildRequest(s, {}), TPackets{"?CERT3/"});
    TCertificatesFrameSpec.Parse(s, "\x1bP?CERTabc123\r4F\x1b\\");
    EXPECT_EQ(s["Data"].Lines, QList<QByteArray>{"abc123"});
    TCertificatesFrameSpec.Parse(s, "\x1bP?CERTabc1234F\x1b\\");
    EXPECT_EQ(s["Data"].Lines, QList<QByteArray>{"abc123"}) << "without its CR the check digits still go";
}

TEST(SetCertificatesFrame, PastedTextAndDate)
{
    const FrameSpec &spec = TSetCertificatesFrameSpec;
    TFrameState s = InitialState(spec);
    QDate date;
    QTime time;
    DecodeDateTime(s["DateAndTime"].Date, date, time);
    EXPECT_EQ(date, QDate(2016, 1, 1));
    s["Data"].Lines = {"-----BEGIN CERTIFICATE-----", "MIIB"};
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@SCER-----BEGIN CERTIFICATE-----\r\nMIIB\r"});
    s["SendDateAndTime"].Checked = true;
    s["DateAndTime"].Date = EncodeDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(BuildPackets(spec, s, {}),
              TPackets{"25;03;05;14;07;09@SCERX-----BEGIN CERTIFICATE-----\r\nMIIB\r"});
    spec.React(s, "ButtonClear");
    EXPECT_TRUE(s["Data"].Lines.isEmpty());

    const QByteArray packet =
        "@SCER" + CertificatePem + "\r\n" + CertificateKeyPem + "\r\n" + CertificatePem + "\r";
    const QByteArray masked = MaskSecretFields(packet, spec.Secrets(packet));
    EXPECT_EQ(masked.indexOf("secretKEY"), -1);
    EXPECT_EQ(masked.count("MIIBcert"), 2) << "the certificates around the key stay";
    const QByteArray open = "@SCER-----BEGIN EC PRIVATE KEY-----\r\nsecretKEY";
    EXPECT_EQ(MaskSecretFields(open, spec.Secrets(open)).indexOf("secretKEY"), -1) << "a key without its end";
}

TEST(KeyDatesFrame, Dates)
{
    const FrameSpec &spec = TKeyDatesFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(spec.Flags, 4);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0?gsKey"});
    spec.Parse(s, "\x1bP0$gsKeyA\rB\r");
    EXPECT_EQ(s["Dates"].Lines,
              (QList<QByteArray>{"Data dla pierwszego klucza:", "  A", "Data dla drugiego klucza:", "  B",
                                 "Data dla trzeciego klucza:", "  "}));
}

class CertificatesOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    QList<QByteArray> Requests()
    {
        Emu.waitForIdle();
        const QList<QByteArray> keys = Emu.requestKeys();
        Emu.clearTranscript();
        return keys;
    }
    int Programmed() const
    {
        int n = 0;
        for (const TMessageRequest &r : Boxes.Requests())
            n += r.Text == rstrDataProgrammed;
        return n;
    }
    CertificateFiles Files;
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(CertificatesOnEmulator, ChunksAssembledAndDigestRead)
{
    TCertificatesFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    const QByteArray bytes = CertificateBytes(1300);
    frame.LoadCertificateFile(Files.Write("c.pem", bytes));
    frame.ButtonSendClick();
    Emu.waitForIdle();
    EXPECT_EQ(Emu.state().values.value("cert 1"), bytes.toHex().toUpper());
    EXPECT_EQ(Emu.state().values.value("cert.offsets"), "0;1024;2048;");
    EXPECT_EQ(Programmed(), 3) << "a check and the message after each of the three packets";
    Emu.clearTranscript();
    frame.ButtonReadClick();
    EXPECT_EQ(frame.State()["Data"].Lines,
              QList<QByteArray>{QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()});
    EXPECT_EQ(Requests(), QList<QByteArray>{"?CERT"});
    frame.SetCommunicationObject(nullptr);
}

TEST_P(CertificatesOnEmulator, RefusedChunkReportedAfterTheLast)
{
    TCertificatesFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.LoadCertificateFile(Files.Write("c.pem", CertificateBytes(2500)));
    Emu.withState([](EmulatorState &S) { S.values["cert.refuse"] = "2048"; });
    // Five chunks, the third refused: the send goes on, and the error shows after the last packet, with no
    // success message after it.
    try {
        frame.ButtonSendClick();
        ADD_FAILURE() << "the refused chunk was not reported";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Urządzenie zgłosiło błąd")))
            << e.Message().toStdString();
    }
    Emu.waitForIdle();
    int certs = 0;
    for (const QByteArray &key : Requests())
        certs += key == "@CERT";
    EXPECT_EQ(certs, 5);
    EXPECT_LE(Programmed(), 1) << "no success after the refused chunk";
    frame.SetCommunicationObject(nullptr);
}

TEST_P(CertificatesOnEmulator, KeyGenerationAsksAndWaitsLonger)
{
    TReadPublicKeysFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    TQX210 &link = *On.Link;
    const int before = link.GetReadTimeout();
    TFrameState s = frame.State();
    s["Data"].Lines = {"kept"};
    frame.SetState(s);
    Boxes.Answer(TMessageButton::No);
    frame.ButtonReadClick();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Caption, "Potwierdź");
    EXPECT_EQ(Boxes.Requests()[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(Boxes.Requests()[0].Default, TMessageButton::No);
    EXPECT_EQ(Boxes.Requests()[0].Text, rstrGenerateKeysQuestion);
    for (const QByteArray &key : Requests())
        EXPECT_NE(key, "@GKEY") << "No sends nothing";
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"kept"});

    Emu.addFault(EmulatorFault::late("@GKEY", 300, 1));
    int during = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { during = std::max(during, link.GetReadTimeout()); });
    probe.start(20);
    Boxes.Answer(TMessageButton::Yes);
    frame.ButtonReadClick();
    probe.stop();
    EXPECT_EQ(frame.State()["Data"].Lines, QList<QByteArray>{"PUBKEYAB"}) << "NUL and CAN removed";
    EXPECT_EQ(during, GenerateKeysTimeoutMs);
    EXPECT_EQ(link.GetReadTimeout(), before);

    // An answer that fails still restores the time-out.
    Emu.addFault(EmulatorFault::brokenFrame("@GKEY", EmulatorFault::FrameBreak::MissingStart, 1));
    Boxes.Answer(TMessageButton::Yes);
    EXPECT_THROW(frame.ButtonReadClick(), EInvalidPacketFrame);
    EXPECT_EQ(link.GetReadTimeout(), before);
    frame.SetCommunicationObject(nullptr);
}

// A file that gives fewer bytes than its size says, as the attribute files of a kernel file system do (their
// size is a page, their text a few bytes): empty when there is none here.
QString CertificatesShortReadFile()
{
    for (const char *path : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled",
                             "/sys/power/state"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.readAll().size() < file.size())
            return file.fileName();
    }
    return {};
}

// A certificate file read short leaves no certificate: the data view of the one loaded before is emptied,
// and a send asks the device's status only.
TEST_P(CertificatesOnEmulator, ShortReadSendsNothing)
{
    const QString shortFile = CertificatesShortReadFile();
    if (shortFile.isEmpty())
        GTEST_SKIP() << "no file here reads shorter than its size";
    TCertificatesFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.LoadCertificateFile(Files.Write("c.pem", CertificateBytes(600)));
    ASSERT_FALSE(frame.State()["Data"].Lines.join().isEmpty());
    frame.LoadCertificateFile(shortFile);
    EXPECT_TRUE(frame.State()["Data"].Lines.join().isEmpty()) << "the earlier certificate is not shown";
    EXPECT_TRUE(BuildPackets(TCertificatesFrameSpec, frame.State(), {}).empty());
    Requests();
    frame.ButtonSendClick();
    EXPECT_EQ(Requests(), QList<QByteArray>{"#n"});
    EXPECT_TRUE(Emu.state().values.value("cert 1").isEmpty());
    frame.SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ports, CertificatesOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
