// Every exchange of the configurator that carries a password, a PIN or a key, run against the device emulator
// over 127.0.0.1 with the link log on, ending well and ending in the failures that show packets in messages:
// the secret reaches the device (or the caller) and shows up nowhere in the log file or in a message, in no
// form the log or a message could give it; the log shows the packet with the secret field masked.
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "Device.Info.Reader.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.DeviceInfo.Reader.h"
#include "FiscalPrinter.EReceipSettings.Reader.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "LinkLogCapture.h"
#include "LinkTestSupport.h"
#include "SecretLeaks.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One run of an exchange on a fresh emulator and link.
struct TRun {
    DeviceEmulator &Emu;
    TCommunication &Link;
    QString Secret;
    QByteArray Wire; // the secret's bytes as the device keeps them (Windows-1250)
};

struct TSecretRow {
    QString Name;
    QString Secret;
    // Puts the secret into the device where the exchange reads it, and the row's fault.
    std::function<void(TRun &)> Prepare;
    // Runs the exchange; returns what the caller got of the secret (empty for a writer).
    std::function<QString(TRun &)> Exchange;
    // Where the secret must have arrived when the run ends well: the device's copy or the caller's.
    std::function<QString(TRun &, const QString &Got)> Arrived;
    bool Fails = false;
    // Printable text the log must show where the packet carrying the secret stands (masked).
    QString MaskedInLog;
};

QByteArray Cp1250(const QString &Text)
{
    return TConverter::StrToAnsi(Text);
}

// ---- the parameters writer ----

QString WriteParameter(TRun &R, int Index)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({Index});
    if (params.Count() != 1)
        throw Exception(QStringLiteral("no parameter %1 in the table").arg(Index));
    params[0]->SetValue(R.Secret);
    TFiscalPrinterParamsWriter(&R.Link, &params).Execute();
    return {};
}

QString StoredParameter(TRun &R, int Index, const QString &)
{
    R.Emu.waitForIdle();
    return TConverter::AnsiToStr(R.Emu.state().parameters.value(Index));
}

TSecretRow ParameterWrite(int Index, const QString &Secret)
{
    TSecretRow row;
    row.Name = QStringLiteral("parameters writer, parameter %1").arg(Index);
    row.Secret = Secret;
    row.Prepare = [](TRun &) {};
    row.Exchange = [Index](TRun &R) { return WriteParameter(R, Index); };
    row.Arrived = [Index](TRun &R, const QString &Got) { return StoredParameter(R, Index, Got); };
    row.MaskedInLog = QStringLiteral("1^c%1<CR>********<CR>").arg(Index);
    return row;
}

// ---- the parameters reader (answers carry the passwords) ----

QString ReadParameter(TRun &R, int Index)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64, Index});
    TFiscalPrinterParamsReader(&R.Link, &params).Execute();
    return params.GetByIndex(Index)->Value();
}

TSecretRow ParameterRead(const QString &Name, int Index, const QString &Secret,
                         const std::function<void(TRun &)> &Fault)
{
    TSecretRow row;
    row.Name = QStringLiteral("parameters reader, parameter %1, %2").arg(Index).arg(Name);
    row.Secret = Secret;
    row.Prepare = [Index, Fault](TRun &R) {
        R.Emu.withState([&](EmulatorState &s) { s.parameters = {{64, "1"}, {Index, R.Wire}}; });
        if (Fault)
            Fault(R);
    };
    row.Exchange = [Index](TRun &R) { return ReadParameter(R, Index); };
    row.Arrived = [](TRun &, const QString &Got) { return Got; };
    row.Fails = bool(Fault);
    row.MaskedInLog = QStringLiteral("%1<CR>********<CR>").arg(Index);
    return row;
}

// A checked parameter answer whose number field after the password is not a number.
void BadNumberAfterThePassword(TRun &R, int Index)
{
    const QByteArray body = "3^c64\r1\r" + QByteArray::number(Index) + '\r' + R.Wire + "\rx99\r0\r";
    R.Emu.addFault(
        EmulatorFault::replaceAnswer("0;1^c", TFiscalPrinterDataReader::GetPacket(body, AddCRC | AddFrame)));
}

// ---- the e-receipt settings reader (the answer carries the e-receipt key) ----

QByteArray EReceiptAnswer(const QByteArray &Key, const QByteArray &Mode = "3")
{
    return "ep.example.pl:8443\r1/1/0/" + Key + '\r' + Mode + "/1500/2500/0/1/1/0/0/1/5/";
}

TSecretRow EReceiptRead(const QString &Name, const QString &Secret, const QByteArray &Mode,
                        const std::function<void(TRun &)> &Fault, bool Fails)
{
    TSecretRow row;
    row.Name = QStringLiteral("e-receipt settings reader, ") + Name;
    row.Secret = Secret;
    row.Prepare = [Mode, Fault](TRun &R) {
        R.Emu.withState([&](EmulatorState &s) { s.values["epar"] = EReceiptAnswer(R.Wire, Mode); });
        if (Fault)
            Fault(R);
    };
    row.Exchange = [](TRun &R) {
        TEReceiptSettings settings;
        TFiscalPrinterEReceiptSettingsReader(&R.Link, &settings).Execute();
        return settings.Key();
    };
    row.Arrived = [](TRun &, const QString &Got) { return Got; };
    row.Fails = Fails;
    row.MaskedInLog = QStringLiteral("1/1/0/********<CR>");
    return row;
}

// ---- the device-information read (e-document key, service-lock password) ----

TSecretRow DeviceInfoRead(const QString &Name, const QString &Secret, const QByteArray &Query,
                          const std::function<QByteArray(const QByteArray &Wire)> &Body,
                          const std::function<QString(const TDeviceInfo &)> &Got, bool Fails,
                          const QString &Masked)
{
    TSecretRow row;
    row.Name = QStringLiteral("device-information read, ") + Name;
    row.Secret = Secret;
    row.Prepare = [Query, Body](TRun &R) {
        R.Emu.withState([&](EmulatorState &s) {
            s.values["deviceinfo " + Query] = Body(R.Wire);
            if (Query.endsWith("?EPAR"))
                s.values["epar"] = Body(R.Wire);
        });
    };
    row.Exchange = [Got](TRun &R) {
        TDeviceInfo info;
        TDeviceInfoReader(&R.Link, &info).Execute();
        return Got ? Got(info) : QString();
    };
    if (Got)
        row.Arrived = [](TRun &, const QString &Value) { return Value; };
    row.Fails = Fails;
    row.MaskedInLog = Masked;
    return row;
}

QByteArray EDocumentsBody(const QByteArray &Key, const QByteArray &Mode = "1")
{
    return "https://e.example.invalid\r1/0/1/" + Key + '\r' + Mode + "/30/10/1/0/1/1/1/1/";
}

std::vector<TSecretRow> Rows()
{
    std::vector<TSecretRow> rows;
    // Every parameter that holds a password or a PIN, each with a secret of its own.
    for (int index : {75, 135, 137, 152, 159, 164, 165, 236, 237, 238, 239, 240, 241, 242, 243, 244})
        rows.push_back(ParameterWrite(index, QStringLiteral("Zq7#Tajne%1ęŁ").arg(index)));

    TSecretRow refused = ParameterWrite(152, QStringLiteral("Zq7#Sekret\x01Wlan91"));
    refused.Name = "parameters writer, a password the device cannot take";
    refused.Arrived = nullptr;
    refused.Fails = true;
    refused.MaskedInLog.clear(); // refused before anything goes out
    rows.push_back(refused);

    TSecretRow rejected = ParameterWrite(75, QStringLiteral("Zq7#Odrzucone75"));
    rejected.Name = "parameters writer, the device reports an error for the packet";
    rejected.Prepare = [](TRun &R) { R.Emu.addFault(EmulatorFault::deviceError("^c", 4)); };
    rejected.Arrived = nullptr;
    rejected.Fails = true;
    rows.push_back(rejected);

    TSecretRow dropped = ParameterWrite(244, QStringLiteral("Zq7#Zerwane244"));
    dropped.Name = "parameters writer, the link drops during the status query after the packet";
    dropped.Prepare = [](TRun &R) {
        R.Emu.addFault(EmulatorFault::deviceError("^c", 4));
        R.Emu.addFault(EmulatorFault::dropMidAnswer("#n", 3));
    };
    dropped.Arrived = nullptr;
    dropped.Fails = true;
    rows.push_back(dropped);

    rows.push_back(ParameterRead("read", 152, QStringLiteral("Zq7#CzytaneWlan152"), nullptr));
    rows.push_back(ParameterRead("bad check characters", 75, QStringLiteral("Zq7#ZlaSuma75"),
                                 [](TRun &R) { R.Emu.addFault(EmulatorFault::badCheck("0;1^c")); }));
    rows.push_back(ParameterRead("frame start missing", 236, QStringLiteral("Zq7#BezRamki236"), [](TRun &R) {
        R.Emu.addFault(EmulatorFault::brokenFrame("0;1^c", EmulatorFault::FrameBreak::MissingStart));
    }));
    rows.back().MaskedInLog = "2^c********"; // an answer that cannot be followed is masked whole
    rows.push_back(ParameterRead("a number field that is not a number", 164,
                                 QStringLiteral("Zq7#ZlyNumer164"),
                                 [](TRun &R) { BadNumberAfterThePassword(R, 164); }));
    rows.back().MaskedInLog.clear(); // the answer is the fault's own bytes
    rows.push_back(ParameterRead("the link drops mid-answer", 237, QStringLiteral("Zq7#Urwane237"),
                                 [](TRun &R) { R.Emu.addFault(EmulatorFault::dropMidAnswer("0;1^c", 24)); }));
    rows.back().MaskedInLog.clear(); // the answer is cut inside the password

    rows.push_back(EReceiptRead("read", QStringLiteral("Zq7#KluczEpar01"), "3", nullptr, false));
    rows.push_back(EReceiptRead(
        "bad check characters", QStringLiteral("Zq7#KluczEpar02"), "3",
        [](TRun &R) { R.Emu.addFault(EmulatorFault::badCheck("3?EPAR")); }, true));
    rows.push_back(EReceiptRead(
        "frame start missing", QStringLiteral("Zq7#KluczEpar03"), "3",
        [](TRun &R) {
            R.Emu.addFault(EmulatorFault::brokenFrame("3?EPAR", EmulatorFault::FrameBreak::MissingStart));
        },
        true));
    rows.push_back(EReceiptRead("a field after the key that is not a number",
                                QStringLiteral("Zq7#KluczEpar04"), "x", nullptr, true));

    const auto key = [](const TDeviceInfo &i) { return i.KluczEDokumentow(); };
    const TSecretRow eDocumentKey = DeviceInfoRead(
        "e-document key", QStringLiteral("Zq7#KluczEDok05"), "2?EPAR",
        [](const QByteArray &w) { return EDocumentsBody(w); }, key, false,
        "2?EPARhttps://e.example.invalid<CR>1/0/1/********<CR>");
    rows.push_back(eDocumentKey);
    rows.push_back(DeviceInfoRead(
        "e-document key, a field after it that is not a number", QStringLiteral("Zq7#KluczEDok06"), "2?EPAR",
        [](const QByteArray &w) { return EDocumentsBody(w, "x"); }, nullptr, true,
        "2?EPARhttps://e.example.invalid<CR>1/0/1/********<CR>"));
    rows.push_back(DeviceInfoRead(
        "service-lock password", QStringLiteral("Zq7#BlokadaHaslo07"), "12^t",
        [](const QByteArray &w) { return "27/1/15/" + w + "\r555\r"; }, nullptr, false,
        "2^t27/1/15/********<CR>555<CR>"));
    rows.push_back(DeviceInfoRead(
        "service-lock password, a date field that is not a number", QStringLiteral("Zq7#BlokadaHaslo08"),
        "12^t", [](const QByteArray &w) { return "27/x/15/" + w + "\r555\r"; }, nullptr, true,
        "2^t27/x/15/********<CR>555<CR>"));
    // Answers that come after the query gave up are read by the next exchange.
    const auto late = [](TSecretRow Row, const QList<QByteArray> &Queries, int DelayMs) {
        Row.Name += QStringLiteral(", the answer comes after the query gave up");
        Row.Prepare = [Prepare = Row.Prepare, Queries, DelayMs](TRun &R) {
            Prepare(R);
            for (const QByteArray &query : Queries)
                R.Emu.addFault(EmulatorFault::late(query, DelayMs, 1));
        };
        Row.Arrived = nullptr;
        Row.MaskedInLog.clear();
        return Row;
    };
    rows.push_back(late(eDocumentKey, {"2?EPAR", "3?EPAR"}, 1300));
    // A parameter answer that comes after the reader gave up (its masking ended with it) and is drained by
    // the status query that follows: masked by the rule of the request it answers.
    TSecretRow drained = ParameterRead("the answer comes after the reader gave up, drained by a status query",
                                       238, QStringLiteral("Zq7#SpoznioneWlan238"), [](TRun &R) {
                                           R.Emu.addFault(EmulatorFault::late("0;1^c", 1700, 1));
                                       });
    drained.Exchange = [](TRun &R) {
        try {
            ReadParameter(R, 238);
        } catch (const Exception &) {
        }
        bool online = false, paperOut = false, error = false;
        TFiscalPrinterDataReader(&R.Link).ReadDLEStatus(online, paperOut, error);
        return QString();
    };
    drained.Arrived = nullptr;
    drained.Fails = false;
    drained.MaskedInLog.clear();
    rows.push_back(drained);
    return rows;
}

// The log file's bytes as they lie on the disk.
QString LogFileBytesLeak(const QString &Secret)
{
    QFile file(Logger ? Logger->GetFileName() : QString());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no log file");
    return secretleaks::FindInBytes(file.readAll(), Secret);
}

TEST(SecretsNotLogged, NoExchangeLogsOrReportsASecret)
{
    for (const TSecretRow &row : Rows()) {
        SCOPED_TRACE(row.Name.toStdString());
        DeviceEmulator emu{linktest::tcpOnly()};
        TCommunication link;
        link.SetConfigString(BuildTCPIPConfigString(
            QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(), 3000, 3000, 1500, 0,
            QString(), 0, 0, QString(), 0, QStringLiteral("Windows 1250"), QStringLiteral("Windows 1250")));
        TLinkLogCapture log;
        ASSERT_TRUE(link.Open());
        TRun run{emu, link, row.Secret, Cp1250(row.Secret)};
        row.Prepare(run);

        QString got;
        std::optional<QString> failure;
        try {
            got = row.Exchange(run);
        } catch (const Exception &e) {
            failure = e.Message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        emu.waitForIdle();
        link.Close();
        const QString text = log.Text();

        EXPECT_EQ(failure.has_value(), row.Fails) << failure.value_or(QString()).toStdString();
        if (failure) {
            EXPECT_FALSE(failure->isEmpty());
            const QString leak = secretleaks::Find(*failure, row.Secret);
            EXPECT_TRUE(leak.isEmpty())
                << "message: " << failure->toStdString() << "\nshows: " << leak.toStdString();
        }
        if (!row.Fails && row.Arrived) {
            EXPECT_EQ(row.Arrived(run, got), row.Secret) << "the secret must still reach its place";
        }
        const QString leak = secretleaks::Find(text, row.Secret);
        EXPECT_TRUE(leak.isEmpty()) << "log shows " << leak.toStdString() << ":\n" << text.toStdString();
        EXPECT_TRUE(LogFileBytesLeak(row.Secret).isEmpty());
        if (!row.MaskedInLog.isEmpty()) {
            EXPECT_TRUE(text.contains(row.MaskedInLog))
                << "expected " << row.MaskedInLog.toStdString() << " in:\n"
                << text.toStdString();
        }
    }
}

} // namespace

// The service-lock answer's password field, and answers whose date cannot be followed.
TEST(ServiceLockPasswordMasking, ThePasswordFieldAndAnswersThatCannotBeFollowed)
{
    const struct {
        const char *what;
        QByteArray answer;
        QByteArray shown;
    } cases[] = {
        {"framed answer", "\x1bP2^t27/1/15/Tajne\r555\rE2\x1b\\", "\x1bP2^t27/1/15/********\r555\rE2\x1b\\"},
        {"without frame", "2^t27/1/15/Tajne\r555\r", "2^t27/1/15/********\r555\r"},
        {"no line end after the password", "2^t27/1/15/Tajne", "2^t27/1/15/********"},
        {"no password", "2^t27/1/15/\r555\r", "2^t27/1/15/\r555\r"},
        {"a date that cannot be followed", "2^t27/1Tajne\r555/\r", "2^t********"},
        {"the inspection date answer", "1^t26/6/30/555\r", "1^t26/6/30/555\r"},
        {"another answer holding the marker", "0$Iname 2^t/1/2/x\r", "0$Iname 2^t/1/2/x\r"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskInfoAnswerSecrets(c.answer), c.shown) << c.what;
}
