// The console's commands that carry a password or a key, as frame descriptions declare them (a password sent
// through the code-page conversion, one sent as typed, a key in an answer), run against the device emulator
// over 127.0.0.1 with the link log on, ending well and in the failures that show packets or answers: the
// secret reaches the device (or the frame) and shows up nowhere in the link log, the link's views, the
// sequence log, a message box or an exception text; the views show the packet with the secret masked. The
// certificate frames' private keys and the cloud API's PFX, password and device key likewise.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameCertificates.h"
#include "FrameDescription.h"
#include "FrameEReceipt.h"
#include "FrameQuelAPI.h"
#include "FrameSendOrRead.h"
#include "LinkLogCapture.h"
#include "MessageBoxes.h"
#include "SecretLeaks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace console;

namespace {

constexpr char CR = '\r';

// The places of the values after Marker up to CR, as many as Count.
QList<TSecretField> FieldsAfter(const QByteArray &Packet, const QByteArray &Marker, int Count)
{
    QList<TSecretField> fields;
    qsizetype at = Packet.indexOf(Marker);
    if (at < 0)
        return fields;
    at += Marker.size();
    for (int i = 0; i < Count && at <= Packet.size(); ++i) {
        qsizetype end = Packet.indexOf(CR, at);
        if (end < 0)
            end = Packet.size();
        fields.append({at, end - at});
        at = end + 1;
    }
    return fields;
}

// A password change: both passwords through the code-page conversion, each a secret field.
const FrameSpec PasswordChangeSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSecretPasswordChangeFrame";
    s.CheckAfterPackets = true;
    s.ShowsSuccessText = true; // so the status after the packet is checked
    s.Form = {Edit("OldPassword", "Stare hasło"), Edit("NewPassword", "Nowe hasło")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{"5#p" + C.E(S.Text("OldPassword")) + CR + C.E(S.Text("NewPassword")) + CR};
    };
    s.Secrets = [](const QByteArray &Packet) { return FieldsAfter(Packet, "#p", 2); };
    return s;
}();

// A login with the password as typed after the cashier and the desk.
const FrameSpec LoginSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSecretLoginFrame";
    s.CheckAfterPackets = true;
    s.ShowsSuccessText = true; // so the status after the packet is checked
    s.Form = {Edit("Cashier", "Kasjer", "Anna"), Edit("CashDesk", "Kasa", "Kasa nr 2"),
              Edit("OldPassword", "Hasło")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{"6#p" + C.E(S.Text("Cashier")) + CR + C.E(S.Text("CashDesk")) + CR +
                        S.Text("OldPassword") + CR};
    };
    s.Secrets = [](const QByteArray &Packet) {
        const QList<TSecretField> all = FieldsAfter(Packet, "#p", 3);
        return all.size() == 3 ? QList<TSecretField>{all[2]} : QList<TSecretField>{};
    };
    return s;
}();

// A read of the device's key: the answer "@NAAK" key CR, which the link's rules know as a secret.
const FrameSpec KeyReadSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSecretKeyReadFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Form = {Edit("OldPassword", "Klucz")};
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"@NAAK"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const QList<TSecretField> key = FieldsAfter(Answer, "@NAAK", 1);
        if (!key.isEmpty())
            S["OldPassword"].Text = Answer.mid(key[0].Offset, key[0].Length);
    };
    return s;
}();

// The same read checking only the answer's frame.
const FrameSpec KeyReadFrameOnlySpec = [] {
    FrameSpec s = KeyReadSpec;
    s.FrameClass = "TSecretKeyReadFrameOnlyFrame";
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    return s;
}();

struct TConsoleRow {
    QString Name;
    const FrameSpec *Spec;
    QString Secret;
    // The row's fault on the emulator.
    std::function<void(DeviceEmulator &)> Fault;
    bool Fails = false;
    // Printable text the sent view (or the received view for an answer) must show in the secret's place.
    QString MaskedInView;
    // The row reads ("Odbierz") rather than runs the frame's command.
    bool Reads = false;
};

std::vector<TConsoleRow> Rows()
{
    const auto none = [](DeviceEmulator &) {};
    return {
        {"password change", &PasswordChangeSpec, QStringLiteral("Zq7#NoweHasłoŻ1"), none, false,
         "5#p********<CR>********<CR>"},
        {"password change, the device reports an error", &PasswordChangeSpec,
         QStringLiteral("Zq7#Odrzucone2"),
         [](DeviceEmulator &e) { e.withState([](EmulatorState &s) { s.values["cashier error"] = "4"; }); },
         true, "5#p********<CR>********<CR>"},
        {"password change, the link drops at the status query", &PasswordChangeSpec,
         QStringLiteral("Zq7#Zerwane3"),
         [](DeviceEmulator &e) { e.addFault(EmulatorFault::dropMidAnswer("ENQ", 0)); }, true,
         "5#p********<CR>********<CR>"},
        {"login with the password as typed", &LoginSpec, QStringLiteral("Zq7#Logowanieą4"), none, false,
         "6#pAnna<CR>Kasa nr 2<CR>********<CR>"},
        {"login, the device reports an error", &LoginSpec, QStringLiteral("Zq7#Logowanie5"),
         [](DeviceEmulator &e) { e.withState([](EmulatorState &s) { s.values["cashier error"] = "1022"; }); },
         true, "6#pAnna<CR>Kasa nr 2<CR>********<CR>"},
        {"key read", &KeyReadSpec, QStringLiteral("Zq7#KluczNAAK6"), none, false, "@NAAK********<CR>"},
        {"key read, bad check characters", &KeyReadSpec, QStringLiteral("Zq7#KluczNAAK7"),
         [](DeviceEmulator &e) { e.addFault(EmulatorFault::badCheck("@NAAK")); }, true, "@NAAK********<CR>"},
        {"key read, frame start missing", &KeyReadSpec, QStringLiteral("Zq7#KluczNAAK8"),
         [](DeviceEmulator &e) {
             e.addFault(EmulatorFault::brokenFrame("@NAAK", EmulatorFault::FrameBreak::MissingStart));
         },
         true, "@NAAK********<CR>"},
        {"key read checking the frame only, frame start missing", &KeyReadFrameOnlySpec,
         QStringLiteral("Zq7#KluczNAAK10"),
         [](DeviceEmulator &e) {
             e.addFault(EmulatorFault::brokenFrame("@NAAK", EmulatorFault::FrameBreak::MissingStart));
         },
         true, "@NAAK********<CR>"},
        {"key read, the link drops mid-answer", &KeyReadSpec, QStringLiteral("Zq7#KluczNAAK9"),
         [](DeviceEmulator &e) { e.addFault(EmulatorFault::dropMidAnswer("@NAAK", 12)); }, true, QString()},
        {"e-receipt key sent", &TEReceiptFrameSpec, QStringLiteral("Zq7#EParagonKlucz11"), none, false,
         "3@EPAR<CR>0/2/1/********<CR>"},
        {"e-receipt key read", &TEReceiptFrameSpec, QStringLiteral("Zq7#EParagonKlucz12"), none, false,
         "3?EPARa<CR>0/2/1/********<CR>", true},
        // The e-receipt read checks no check characters: a damaged answer is decoded, its key still masked.
        {"e-receipt key read, bad check characters", &TEReceiptFrameSpec,
         QStringLiteral("Zq7#EParagonKlucz13"),
         [](DeviceEmulator &e) { e.addFault(EmulatorFault::badCheck("3?EPAR")); }, false,
         "3?EPARa<CR>0/2/1/********<CR>", true},
    };
}

QString LeakIn(const QString &Where, const QString &Text, const QString &Secret)
{
    const QString found = secretleaks::Find(Text, Secret);
    return found.isEmpty() ? QString() : Where + " shows " + found + ":\n" + Text;
}

TEST(ConsoleSecretsNotLogged, NoCommandShowsOrReportsASecret)
{
    for (const TConsoleRow &row : Rows()) {
        SCOPED_TRACE(row.Name.toStdString());
        TScriptedMessageBoxes boxes;
        TLinkLogCapture log;
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
        const QByteArray wire = TConverter::StrToAnsi(row.Secret);
        // The commands' own rows: the cashier commands are taken, the key read answers the key.
        emu.addCommand(EmulatorCommand::onIdentifier("#p", [](EmulatorExchange &x) {
            if (const int code = x.state.values.value("cashier error").toInt())
                x.fail(code);
        }));
        emu.addCommand(EmulatorCommand::onFrame(
            "@NAAK", [wire](EmulatorExchange &x) { x.sendFrame("@NAAK" + wire + CR); }));
        emu.withState(
            [wire](EmulatorState &s) { s.values["epar"] = "a\r0/2/1/" + wire + "\r0/1/1/1/0/0/0/0/0/1/"; });
        row.Fault(emu);
        TLinkOnEmulator on(emu, true);
        ASSERT_TRUE(on.Connected);
        TQX210 &link = *on.Link;
        link.SetCharacterSet(0);
        QPlainTextEdit sent, received;
        link.SentView = &sent;
        link.ReceivedView = &received;
        link.BeginSequenceLog();

        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(*row.Spec, nullptr));
        frame->SetCommunicationObject(&link);
        if (row.Spec == &PasswordChangeSpec || row.Spec == &LoginSpec)
            frame->findChild<QLineEdit *>("OldPassword")->setText(row.Secret);
        if (row.Spec == &PasswordChangeSpec)
            frame->findChild<QLineEdit *>("NewPassword")->setText(row.Secret + "N");
        const bool eReceipt = row.Spec == &TEReceiptFrameSpec;
        if (eReceipt) {
            SpecCoreOf(frame.get())->Control("SettingsType")->setProperty("currentIndex", 3);
            frame->findChild<QLineEdit *>("Key")->setText(row.Reads ? QString() : row.Secret);
        }
        std::optional<QString> failure;
        try {
            if (row.Reads)
                static_cast<TSendOrReadFrame *>(frame.get())->ButtonReadClick();
            else if (eReceipt)
                static_cast<TSendOrReadFrame *>(frame.get())->ButtonSendClick();
            else
                frame->Execute();
        } catch (const Exception &e) {
            failure = e.Message();
        }
        emu.waitForIdle();

        EXPECT_EQ(failure.has_value(), row.Fails) << failure.value_or(QString()).toStdString();
        QStringList leaks;
        leaks << LeakIn("the message", failure.value_or(QString()), row.Secret)
              << LeakIn("the sent view", sent.toPlainText(), row.Secret)
              << LeakIn("the received view", received.toPlainText(), row.Secret)
              << LeakIn("the sequence log", link.ErrorDialog()->SequencesMem->toPlainText(), row.Secret)
              << LeakIn("the link log", log.Text(), row.Secret);
        for (const TMessageRequest &box : boxes.Requests())
            leaks << LeakIn("a message box", box.Text, row.Secret);
        leaks.removeAll(QString());
        EXPECT_TRUE(leaks.isEmpty()) << leaks.join("\n").toStdString();

        const QString views = sent.toPlainText() + "\n" + received.toPlainText();
        if (!row.MaskedInView.isEmpty()) {
            EXPECT_TRUE(views.contains(row.MaskedInView)) << views.toStdString();
        }
        if (eReceipt) {
            // The device gets the key as typed (the send reads no answer: the device may take it later); a
            // read shows it in the frame.
            const auto arrived = [&] {
                const QList<EmulatorTranscriptEntry> transcript = emu.transcript();
                return std::any_of(transcript.begin(), transcript.end(),
                                   [&](const EmulatorTranscriptEntry &E) {
                                       return E.request.raw.contains("3@EPAR\r0/2/1/" + wire + CR);
                                   });
            };
            QElapsedTimer waited;
            waited.start();
            while (!row.Reads && !arrived() && waited.elapsed() < 10000)
                QThread::msleep(2);
            if (row.Reads)
                EXPECT_EQ(frame->findChild<QLineEdit *>("Key")->text(), row.Secret);
            else
                EXPECT_TRUE(arrived()) << "the key did not reach the device as typed";
        } else if (row.Spec == &PasswordChangeSpec || row.Spec == &LoginSpec) {
            // The device gets the secret as the command sends it.
            const QList<EmulatorTranscriptEntry> transcript = emu.transcript();
            const QByteArray expected =
                row.Spec == &LoginSpec ? CR + wire + CR : "#p" + link.EncodeText(wire) + CR;
            EXPECT_TRUE(!transcript.isEmpty() && transcript[0].request.raw.contains(expected))
                << (transcript.isEmpty() ? "nothing sent" : transcript[0].request.raw.toStdString());
        } else if (!row.Fails) {
            EXPECT_EQ(frame->findChild<QLineEdit *>("OldPassword")->text(), row.Secret)
                << "the frame shows the key it read";
        }
    }
}

// A command of the certificate and cloud API frames: the frame, how it is filled and run, the texts that
// must show nowhere but on the wire, and what the device must have got.
struct TKeyRow {
    QString Name;
    std::function<std::unique_ptr<TBasicFrame>(const QString &Dir)> Make;
    std::function<void(DeviceEmulator &)> Fault;
    bool Fails = false;
    QList<QByteArray> Secrets;
    // The device state key that holds the secret as it arrived, and its value.
    QByteArray Kept, KeptValue;
};

const QByteArray KeysPrivatePem =
    "-----BEGIN PRIVATE KEY-----\r\nMIIEvQIBADANBgkqhkiG9w0KluczPrywatny\r\n-----END PRIVATE KEY-----";
const QByteArray KeysPfx = "PFX-Zq7#SekretnyCertyfikatPFX";
const QByteArray KeysPassword = "Zq7#HasloPFX";
const QByteArray KeysDeviceKey = "0123456789abcdef0123456789ABCDEF";

std::vector<TKeyRow> KeyRows()
{
    const auto none = [](DeviceEmulator &) {};
    const auto certificate = [](int Type) {
        return [Type](const QString &Dir) -> std::unique_ptr<TBasicFrame> {
            const QString path = Dir + "/key.pem";
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(Type == 3 ? QByteArray("raw-Zq7#KluczBinarny-bytes") : KeysPrivatePem);
            file.close();
            auto frame = std::make_unique<TCertificatesFrame>();
            TFrameState s = frame->State();
            s["CertificateType"].Index = Type - 1;
            frame->SetState(s);
            frame->LoadCertificateFile(path);
            return frame;
        };
    };
    const auto pasted = [](const QString &) -> std::unique_ptr<TBasicFrame> {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TSetCertificatesFrameSpec, nullptr));
        TFrameState s = SpecCoreOf(frame.get())->State();
        s["Data"].Lines = KeysPrivatePem.split('\n');
        for (QByteArray &line : s["Data"].Lines)
            line.replace('\r', QByteArray());
        SpecCoreOf(frame.get())->SetState(s);
        return frame;
    };
    const auto cloud = [](const QString &Dir) -> std::unique_ptr<TBasicFrame> {
        const QString path = Dir + "/server.pfx";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(KeysPfx);
        file.close();
        auto frame = std::make_unique<TQuelAPICertificateFrame>();
        TFrameState s = frame->State();
        s["PFXFileName"].Text = path.toLocal8Bit();
        s["Password"].Text = KeysPassword;
        frame->SetState(s);
        return frame;
    };
    const QByteArray typeThree = QByteArray("raw-Zq7#KluczBinarny-bytes").toHex().toUpper();
    const QByteArray pemHex = KeysPrivatePem.toHex().toUpper();
    const QList<QByteArray> cloudSecrets = {KeysPfx.toBase64(), KeysPassword, KeysDeviceKey.toBase64()};
    return {
        {"certificate of type 3",
         certificate(3),
         none,
         false,
         {typeThree, typeThree.mid(8, 16)},
         "cert 3",
         typeThree},
        {"PEM private key sent as type 1",
         certificate(1),
         none,
         false,
         {pemHex, pemHex.mid(64, 24)},
         "cert 1",
         pemHex},
        {"PEM private key pasted",
         pasted,
         none,
         false,
         {"KluczPrywatny", "MIIEvQIBADANBgkqhkiG9w0"},
         "scer",
         KeysPrivatePem + "\r"},
        {"cloud certificate", cloud, none, false, cloudSecrets, "nascp.password", KeysPassword},
        {"cloud certificate, device refuses it",
         cloud,
         [](DeviceEmulator &e) { e.withState([](EmulatorState &s) { s.values["nascp.refuse"] = "9"; }); },
         true,
         cloudSecrets,
         {},
         {}},
        {"cloud certificate, key answer with bad check characters",
         cloud,
         [](DeviceEmulator &e) { e.addFault(EmulatorFault::badCheck("?NAAK")); },
         true,
         cloudSecrets,
         {},
         {}},
        {"cloud certificate, key answer frame broken",
         cloud,
         [](DeviceEmulator &e) {
             e.addFault(EmulatorFault::brokenFrame("?NAAK", EmulatorFault::FrameBreak::MissingStart));
         },
         true,
         cloudSecrets,
         {},
         {}},
    };
}

TEST(ConsoleKeysNotLogged, CertificatesAndCloudSecretsOnlyOnTheWire)
{
    for (const TKeyRow &row : KeyRows()) {
        SCOPED_TRACE(row.Name.toStdString());
        QTemporaryDir dir;
        TScriptedMessageBoxes boxes;
        TLinkLogCapture log;
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
        emu.withState([](EmulatorState &s) { s.values["naak.key"] = KeysDeviceKey; });
        row.Fault(emu);
        TLinkOnEmulator on(emu, true);
        ASSERT_TRUE(on.Connected);
        TQX210 &link = *on.Link;
        link.SetCharacterSet(0);
        QPlainTextEdit sent, received;
        link.SentView = &sent;
        link.ReceivedView = &received;
        link.BeginSequenceLog();
        std::unique_ptr<TBasicFrame> frame = row.Make(dir.path());
        frame->SetCommunicationObject(&link);
        std::optional<QString> failure;
        try {
            if (auto *sendOrRead = qobject_cast<TSendOrReadFrame *>(frame.get()))
                sendOrRead->ButtonSendClick();
            else
                frame->Execute();
        } catch (const Exception &e) {
            failure = e.Message();
        }
        emu.waitForIdle();
        EXPECT_EQ(failure.has_value(), row.Fails) << failure.value_or(QString()).toStdString();
        QStringList leaks;
        for (const QByteArray &secret : row.Secrets) {
            const QString text = QString::fromLatin1(secret);
            leaks << LeakIn("the message", failure.value_or(QString()), text)
                  << LeakIn("the sent view", sent.toPlainText(), text)
                  << LeakIn("the received view", received.toPlainText(), text)
                  << LeakIn("the sequence log", link.ErrorDialog()->SequencesMem->toPlainText(), text)
                  << LeakIn("the link log", log.Text(), text);
            for (const TMessageRequest &box : boxes.Requests())
                leaks << LeakIn("a message box", box.Text, text);
        }
        leaks.removeAll(QString());
        EXPECT_TRUE(leaks.isEmpty()) << leaks.join("\n").toStdString();
        // The packet sent, or the key answer that stopped the send, shows its secret masked.
        const QString views = sent.toPlainText() + "\n" + received.toPlainText();
        EXPECT_TRUE(views.contains("********")) << views.toStdString();
        if (!row.Kept.isEmpty()) {
            QElapsedTimer waited;
            waited.start();
            while (emu.state().values.value(row.Kept) != row.KeptValue && waited.elapsed() < 10000)
                QThread::msleep(2);
            EXPECT_EQ(emu.state().values.value(row.Kept), row.KeptValue) << "the real bytes on the wire";
        }
        frame->SetCommunicationObject(nullptr);
    }
}

} // namespace
