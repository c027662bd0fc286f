// Parameter reader, writer, ReadParameters and GetLineLength against the device emulator over 127.0.0.1.
#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Communication.Config.Utils.h"
#include "Communication.Logger.h"
#include "Communication.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.Writer.h"
#include "LinkLogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The tests reach the emulator over TCP only, so its pseudo-terminal is switched off.
DeviceEmulator::Options TcpOnly()
{
    DeviceEmulator::Options o;
    o.pty = false;
    return o;
}

// Counts what ReadParameters takes and gives back.
class TCountingProvider : public TConfigStringLinkProvider {
public:
    using TConfigStringLinkProvider::TConfigStringLinkProvider;
    // Counts before calling the base class, so an attempt that throws is counted as well.
    TCommunication *EnterCommunication() override
    {
        ++Entered;
        return TConfigStringLinkProvider::EnterCommunication();
    }
    void LeaveCommunication() override
    {
        ++Left;
        TConfigStringLinkProvider::LeaveCommunication();
    }
    int Entered = 0;
    int Left = 0;
};

// Connects the code under test to one emulator in two ways. Readers and writers get the open link
// directly, while ReadParameters and GetLineLength go through the registered provider. Tests of
// those two functions close the direct link first when the provider has to connect by itself. The
// emulator's state is the reference: reads are compared with it, and Stored shows what a write
// really left on the device.
class ParametersOnDevice : public ::testing::Test {
protected:
    void LateAnswerIsLoggedMasked(int StartAfterMs);
    void SetUp() override
    {
        config = BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(),
                                        5000, 5000, 5000, 0, QString(), 0, 0, QString(), 0,
                                        QStringLiteral("Windows 1250"), QStringLiteral("Windows 1250"));
        link.SetConfigString(config);
        ASSERT_TRUE(link.Open());
        provider = std::make_unique<TCountingProvider>(config);
        SetLinkProvider(provider.get());
        // The known line length is kept for the whole process, so a value from an earlier test
        // would otherwise hide the device's own settings.
        ResetLineLength();
        emu.withState([](EmulatorState &s) {
            s.deviceName = "QLM VIREO";
            s.deviceVersion = "3.02";
            // Number 364 lies past the last table row and lets the read tests show that unknown
            // numbers are left out. The WLAN name in 151 is stored in its wire form, with the
            // backslash escapes as plain characters.
            s.parameters = {{0, "999"},
                            {2, "9"},
                            {64, "1"},
                            {65, "0"},
                            {141, "5"},
                            {151, "Sie\\xC4\\x87"},
                            {364, "outside the table"}};
        });
    }
    void TearDown() override
    {
        // The provider was registered as a raw pointer, so it is taken out before the fixture
        // destroys it.
        SetLinkProvider(nullptr);
        ResetLineLength();
        link.Close();
    }

    // The frames the device received, as their data without check characters.
    QList<QByteArray> Frames() const
    {
        // Only framed commands are collected; single-byte requests such as ENQ are left out, which
        // keeps the expected lists independent of how often the status is asked.
        QList<QByteArray> frames;
        for (const EmulatorTranscriptEntry &e : emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame)
                frames.append(e.request.data);
        return frames;
    }
    int Count(const QByteArray &key) const
    {
        const QList<QByteArray> keys = emu.requestKeys();
        return static_cast<int>(std::count(keys.begin(), keys.end(), key));
    }
    // A number the device does not hold gives an empty array, the same as an empty stored value.
    QByteArray Stored(int index) const { return emu.state().parameters.value(index); }

    // Declared first, so it is destroyed last and outlives the link and the provider connected to
    // it.
    DeviceEmulator emu{TcpOnly()};
    QString config;
    TCommunication link;
    std::unique_ptr<TCountingProvider> provider;
};

TEST_F(ParametersOnDevice, ReadFillsTheListWithWhatTheDeviceReports)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    params.GetByIndex(3)->SetValue("2"); // stale value from an earlier device
    QList<int> progress;
    TFiscalPrinterParamsReader reader(&link, &params);
    ASSERT_TRUE(reader.Execute([&](int, int max, int position) { progress << max << position; }));

    // The order is part of the contract: error mode, then the values for the range from the lowest
    // to the highest number in the list, then name and version.
    EXPECT_EQ(Frames(), (QList<QByteArray>{"1#e", "0;1^c0/363/", "#v"}));
    // Each callback adds two numbers, the maximum and the position, so this is five reports going
    // from 0 to 4 out of 4.
    EXPECT_EQ(progress, (QList<int>{4, 0, 4, 1, 4, 2, 4, 3, 4, 4}));
    EXPECT_EQ(params.DeviceName(), "QLM VIREO");
    EXPECT_EQ(params.DeviceVersion(), "3.02");
    // The device holds seven parameters, but 364 has no entry in the list.
    EXPECT_EQ(params.GetExistingCount(), 6);
    EXPECT_EQ(params.GetVisibleCount(), 6);
    EXPECT_EQ(params.GetByIndex(64)->ToString(), "80 mm");
    EXPECT_EQ(params.GetByIndex(141)->GetCheckedIndexes(), (QList<int>{0, 2}));
    EXPECT_EQ(params.GetByIndex(151)->Value(), QStringLiteral("Sieć"));
    const TFiscalPrinterParam *absent = params.GetByIndex(3);
    EXPECT_FALSE(absent->Exists());
    EXPECT_FALSE(absent->Visible());
    // A parameter the device does not report loses its old value as well as its flags, so nothing
    // from an earlier device can be taken for current.
    EXPECT_TRUE(absent->Value().isEmpty());
}

TEST_F(ParametersOnDevice, SelectedListAsksForItsRangeAndDropsOtherNumbers)
{
    emu.withState([](EmulatorState &s) { s.parameters = {{63, "1"}, {64, "0"}, {65, "1"}, {66, "2"}}; });
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({65, 64});
    TFiscalPrinterParamsReader reader(&link, &params);
    ASSERT_TRUE(reader.Execute());
    // The request covers 64 to 65 although the list names them the other way round. The values are
    // then placed by number, which keeps the list in its own order.
    EXPECT_TRUE(Frames().contains("0;1^c64/65/"));
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0]->Value(), "1");
    EXPECT_EQ(params[1]->Value(), "0");
}

TEST_F(ParametersOnDevice, ChangedValueIsWrittenAndReadBack)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    TFiscalPrinterParamsReader(&link, &params).Execute();
    params.GetByIndex(64)->SetSelectedText("57 mm");
    params.GetByIndex(0)->SetValue("120");
    // The writer sends the visible parameters only, so the filter decides what goes out.
    params.FilterIndexes({64, 0});
    emu.clearTranscript();

    TFiscalPrinterParamsWriter writer(&link, &params);
    ASSERT_TRUE(writer.Execute());
    // The packet starts with the number of entries, here 2, followed by number, CR, value, CR for
    // each. The entries follow the list's order, so 0 comes before 64 whatever the order given to
    // the filter.
    EXPECT_EQ(Frames(), (QList<QByteArray>{"1#e", "2^c0\r120\r64\r0\r"}));
    // The status is asked once more after the packet.
    EXPECT_EQ(emu.requestKeys().last(), "ENQ");

    TFiscalPrinterParams again = TFiscalPrinterParams::CreateAll();
    TFiscalPrinterParamsReader(&link, &again).Execute();
    EXPECT_EQ(again.GetByIndex(64)->ToString(), "57 mm");
    EXPECT_EQ(again.GetByIndex(0)->Value(), "120");
    EXPECT_EQ(again.GetByIndex(2)->Value(), "9");
}

TEST_F(ParametersOnDevice, WriteTheDeviceRefusesRaisesItsError)
{
    // A write of a single parameter is keyed "1^c", because the entry count is at the front of the
    // command.
    emu.addFault(EmulatorFault::deviceError("1^c", 1037));
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64});
    params[0]->SetValue("0");
    TFiscalPrinterParamsWriter writer(&link, &params);
    try {
        writer.Execute();
        FAIL() << "no error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains("(1037)")) << e.Message().toStdString();
    }
    // The code stays available from the writer after the exception, next to the text in the
    // message.
    EXPECT_EQ(writer.ErrorCode(), 1037);
    EXPECT_EQ(Stored(64), "1");
}

TEST_F(ParametersOnDevice, WriteAfterWhichTheDeviceGoesQuietCountsAsSent)
{
    // A new TCP port for the computer: the device answers nothing more on this connection.
    emu.addCommand(EmulatorCommand::onByte(emulator::ENQ, "ENQ", [](EmulatorExchange &x) {
                       // The device answers status queries until 48 has been stored and then falls
                       // silent, so the query that follows the packet gets no reply.
                       if (!x.state.parameters.contains(48))
                           x.send(QByteArray(1, static_cast<char>(x.state.enqByte())));
                   }).asStatusQuery());
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({48});
    params[0]->SetValue("6010");
    TFiscalPrinterParamsWriter writer(&link, &params);
    // Success is reported although the last status query fails, because the value has already been
    // delivered.
    EXPECT_TRUE(writer.Execute());
    EXPECT_EQ(Stored(48), "6010");
}

TEST_F(ParametersOnDevice, ValuesThatCannotGoOutAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        int index;
        QString value;
    };
    const Case cases[] = {
        {105, QStringLiteral("A\rB")},      // CR would end the value
        {105, QStringLiteral("\x1B\\")},    // ESC "\" would end the frame
        {128, QStringLiteral("Ж")},         // Windows-1250 has no byte for it
        {105, QStringLiteral("\u0085")},    // no Windows-1250 character: the byte would be another
        {151, QStringLiteral("Net\tName")}, // a control character of a WLAN name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        emu.clearTranscript();
        // A good value goes first on purpose. If values were checked one by one while sending,
        // parameter 0 would already have changed when the second one is refused.
        TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({0, c.index});
        params[0]->SetValue("5");
        params[1]->SetValue(c.value);
        TFiscalPrinterParamsWriter writer(&link, &params);
        try {
            writer.Execute();
            FAIL() << "sent";
        } catch (const EParameterValueNotSendable &e) {
            // The message has to name the parameter by number and label, so the user can find the
            // value to correct.
            EXPECT_TRUE(
                e.Message().contains(QString::number(c.index) + " \"" + params[1]->Option().Label() + "\""))
                << e.Message().toStdString();
        }
        // Anything sent would have reached the device before this request.
        TFiscalPrinterDataReader probe(&link);
        probe.Send("#v");
        ASSERT_TRUE(emu.waitForRequests(1));
        // Requests arrive in order on one connection, so seeing "#v" alone proves that the writer
        // sent nothing, not even the error mode.
        EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"#v"});
        QByteArray answer;
        // The answer is consumed here so that it does not wait on the link when the next case
        // begins.
        probe.Read(answer);
    }
    EXPECT_EQ(Stored(0), "999");

    // Polish letters and the euro sign go out as their Windows-1250 bytes.
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({105});
    params[0]->SetValue(QStringLiteral("Zakład ą€"));
    ASSERT_TRUE(TFiscalPrinterParamsWriter(&link, &params).Execute());
    // The literal is split after \xB3 because "a" and "d" are hex digits and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(Stored(105), QByteArray("Zak\xB3"
                                      "ad \xB9\x80"));
}

// A device text in a parameter value (here Mazovia bytes of a device that speaks Mazovia, and a byte that
// Windows-1250 leaves undefined) travels device -> program -> parameter file -> program -> device and is the
// same bytes everywhere; the file stays Windows-1250 without a byte-order mark.
TEST_F(ParametersOnDevice, DeviceBytesComeBackFromTheFileAsTheSameBytes)
{
    // The bytes 0x81 and 0x98 have no Windows-1250 character; they are carried as the characters
    // U+0081 and U+0098 and must turn back into the same bytes.
    const QByteArray bytes("Firma \x86\x8D\xA5 \x81\x98");
    emu.withState([&](EmulatorState &s) { s.parameters[105] = bytes; });
    TFiscalPrinterParams read = TFiscalPrinterParams::CreateSelected({105});
    ASSERT_TRUE(TFiscalPrinterParamsReader(&link, &read).Execute());
    EXPECT_EQ(read[0]->Value(), QStringLiteral("Firma \u2020\u0164\u0104 \u0081\u0098")); // as Windows-1250

    QTemporaryDir dir;
    const QString fileName = dir.filePath("device.cfg");
    {
        TIniFile ini(fileName);
        read.SaveToIniFile(ini);
    }
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.startsWith("[Device]\r\n")) << "no byte-order mark";
    EXPECT_TRUE(raw.contains("\r\n105=" + bytes + "\r\n"));
    EXPECT_TRUE(raw.contains("\r\nName=QLM VIREO\r\n"));

    TFiscalPrinterParams loaded = TFiscalPrinterParams::CreateSelected({105});
    loaded.LoadFromIniFile(TIniFile(fileName));
    EXPECT_EQ(loaded[0]->Value(), read[0]->Value());
    // The stored value is replaced first, so the final comparison can only succeed if the write
    // really restored the bytes.
    emu.withState([](EmulatorState &s) { s.parameters[105] = "other"; });
    ASSERT_TRUE(TFiscalPrinterParamsWriter(&link, &loaded).Execute());
    EXPECT_EQ(Stored(105), bytes);
}

TEST_F(ParametersOnDevice, WLANNamesGoOutEscapedAndComeBackEqual)
{
    const QList<std::pair<int, QString>> names{
        {151, QStringLiteral("Sieć")},
        {227, QStringLiteral("€a")},
        {228, QStringLiteral("Zażółć gęślą jaźń €")},
        {229, QStringLiteral("Plain_Net 1")},
    };
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({151, 227, 228, 229});
    for (int i = 0; i < names.size(); ++i)
        params[i]->SetValue(names[i].second);
    ASSERT_TRUE(TFiscalPrinterParamsWriter(&link, &params).Execute());
    // A name with characters outside ASCII is sent as its UTF-8 bytes, each written as \x and two
    // hex digits: ć is C4 87. A plain name goes out unchanged.
    EXPECT_EQ(Stored(151), "Sie\\xC4\\x87");
    EXPECT_EQ(Stored(227), "\\xE2\\x82\\xAC\\x61"); // the plain letter after a three-byte character too
    EXPECT_EQ(Stored(229), "Plain_Net 1");

    // A new list is used, so the names compared below can come only from the device.
    TFiscalPrinterParams back = TFiscalPrinterParams::CreateSelected({151, 227, 228, 229});
    ASSERT_TRUE(TFiscalPrinterParamsReader(&link, &back).Execute());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(back[i]->Value(), names[i].second);
}

TEST_F(ParametersOnDevice, PasswordsAreMaskedInTheLinkLog)
{
    QTemporaryDir dir;
    const QString logName = dir.filePath("link.log");
    {
        TLogger logger(logName);
        // The global points at a local object, so it has to be cleared before the block ends.
        Logger = &logger;
        TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({0, 152, 236});
        params[0]->SetValue("120");
        params[1]->SetValue("TajneHaslo1");
        params[2]->SetValue("Drugie");
        const bool sent = TFiscalPrinterParamsWriter(&link, &params).Execute();
        Logger = nullptr;
        // Checked only after the global is cleared: a failing ASSERT leaves the function at once
        // and would otherwise leave the pointer to a destroyed logger.
        ASSERT_TRUE(sent);
    }
    EXPECT_EQ(Stored(152), "TajneHaslo1");
    QFile file(logName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // The log file is UTF-16, so its size in bytes is halved to get the number of characters.
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    // The masking covers only the secret values: the count, the numbers and the ordinary value 120
    // stay readable.
    EXPECT_TRUE(log.contains("3^c0<CR>120<CR>152<CR>")) << log.toStdString();
    EXPECT_FALSE(log.contains("TajneHaslo1"));
    EXPECT_FALSE(log.contains("Drugie"));
}

using TLogCapture = TLinkLogCapture;

QString Printable(const QByteArray &bytes)
{
    return TConverter::StrToPrintable(bytes);
}

TEST_F(ParametersOnDevice, ReadLogsPasswordsMaskedInBothLineFormsAndGivesThemToTheCaller)
{
    // Parameter 237 is a password row with an empty value; it stays empty in the log, as there is
    // nothing to hide.
    QMap<int, QByteArray> values{{0, "999"},          {64, "1"}, {75, "HttpHaslo1"}, {152, "WlanHaslo2"},
                                 {236, "WlanHaslo3"}, {237, ""}, {244, "PinHaslo4"}};
    for (int i = 100; i < 131; ++i) // enough for an answer of more than 1024 bytes
        values.insert(i, QByteArray(40, 'v'));
    emu.withState([&](EmulatorState &s) { s.parameters = values; });
    // Builds the answer the emulator is expected to give. QMap iterates in ascending key order,
    // which matches the order of the entries in the answer.
    QByteArray body = QByteArray::number(values.size()) + "^c";
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        body += QByteArray::number(it.key()) + '\r' + it.value() + '\r';
    const QByteArray answer = TFiscalPrinterDataReader::GetPacket(body, AddCRC | AddFrame);
    ASSERT_GT(answer.size(), 1024);
    QByteArray shown = answer;
    const QList<QByteArray> secrets{"HttpHaslo1", "WlanHaslo2", "WlanHaslo3", "PinHaslo4"};
    // The surrounding CRs are part of the search, so only a complete value is replaced. The stars
    // need not be as long as the password, which is why the masked text can differ in length from
    // the answer.
    for (const QByteArray &secret : secrets)
        shown.replace('\r' + secret + '\r', "\r********\r");
    // The log gives the size of the real answer and not of the masked text.
    const QString size = TConverter::IntToStrSep(int(answer.size()), u' ');

    for (int decrease : {0, 1}) {
        SCOPED_TRACE(decrease ? "shortened" : "whole");
        // The shortening of logged data is part of the connection settings, so the link is closed
        // and opened again for each form.
        link.Close();
        link.SetConfigString(BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"),
                                                    emu.tcpPort(), 5000, 5000, 5000, 0, QString(), decrease,
                                                    0, QString(), 0, QStringLiteral("Windows 1250"),
                                                    QStringLiteral("Windows 1250")));
        ASSERT_TRUE(link.Open());
        TLogCapture log;
        TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
        ASSERT_TRUE(TFiscalPrinterParamsReader(&link, &params).Execute());
        EXPECT_EQ(params.GetByIndex(75)->Value(), "HttpHaslo1");
        EXPECT_EQ(params.GetByIndex(244)->Value(), "PinHaslo4");
        EXPECT_EQ(params.GetByIndex(64)->Value(), "1");

        const QString text = log.Text();
        // The shortened form shows the first and the last 100 bytes of the already masked answer.
        // The middle count comes from the real size: an answer of 1,500 bytes would give 1,300 not
        // logged. Masking has to come before cutting, or a password at a cut could no longer be
        // recognised.
        const QString line = decrease ? "<- " + Printable(shown.left(100)) + " < " +
                                            TConverter::IntToStrSep(int(answer.size()) - 200, u' ') +
                                            " not logged bytes > " + Printable(shown.right(100)) + " (" +
                                            size + " bytes)\r\n"
                                      : "<- " + Printable(shown) + " (" + size + " bytes)\r\n";
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret.constData();
        // The masker ends with the parameter answer: the name and version are logged as they came.
        EXPECT_TRUE(text.contains("#RQLM VIREO/3.02"));
    }
}

// Exceptions that return the message of the expected failure.
template <typename E> std::function<QString(TFiscalPrinterParamsReader &)> Raises()
{
    // The returned function runs the reader and gives back the message for further checks. A read
    // that succeeds is recorded as a failure and yields an empty string; an exception of another
    // type passes through and fails the test.
    return [](TFiscalPrinterParamsReader &reader) {
        try {
            reader.Execute();
            ADD_FAILURE() << "no failure";
        } catch (const E &e) {
            return e.Message();
        }
        return QString();
    };
}

TEST_F(ParametersOnDevice, AnswersThatFailTheirChecksShowNoPassword)
{
    emu.withState([](EmulatorState &s) { s.parameters = {{64, "1"}, {75, "TajneHaslo"}}; });
    // Computes the right check characters and then changes the first one to a different digit, so
    // the frame is well formed and only the check is wrong.
    const auto badCheck = [](const QByteArray &body) {
        QByteArray check = TFiscalPrinterDataReader::GetCRC(body);
        check[0] = check[0] == '0' ? '1' : '0';
        return "\x1BP" + body + check + "\x1B\\";
    };
    // 33 entries are announced and present: the password and 32 fillers of 45 bytes each, 1,440
    // bytes, so the answer is longer than 1024 bytes.
    QByteArray longBody = "33^c75\rTajneHaslo\r";
    for (int i = 100; i < 132; ++i)
        longBody += QByteArray::number(i) + '\r' + QByteArray(40, 'v') + '\r';
    // Error messages quote the device's answer, so they need masking as much as the log does.
    // Where the entries can be followed only the password is hidden; where they cannot, everything
    // after "^c" is replaced.
    struct Case {
        const char *what;
        EmulatorFault fault;
        std::function<QString(TFiscalPrinterParamsReader &)> run;
        QString shown; // a part of the message
    };
    const Case cases[] = {
        {"bad check", EmulatorFault::badCheck("0;1^c"), Raises<EInvalidPacketCRC>(), "75<CR>********<CR>"},
        {"long answer with a bad check", EmulatorFault::replaceAnswer("0;1^c", badCheck(longBody)),
         Raises<EInvalidPacketCRC>(), "<ESC>P33^c75<CR>********<CR>100<CR>"},
        {"no frame start", EmulatorFault::brokenFrame("0;1^c", EmulatorFault::FrameBreak::MissingStart),
         Raises<EInvalidPacketFrame>(), "^c********"},
        // The CR in the password throws the entries out of step: "Haslo" stands where a number should.
        {"password holding a CR",
         EmulatorFault::replaceAnswer("0;1^c", TFiscalPrinterDataReader::GetPacket(
                                                   "3^c64\r1\r75\rTajne\rHaslo\r65\r0\r", AddCRC | AddFrame)),
         Raises<EInvalidIntegerInResponse>(), "\"********\" z odpowiedzi \"<ESC>P3^c********"},
        // The bytes left waiting must not reach the log with the next exchanges either.
        {"answer without its end", EmulatorFault::brokenFrame("0;1^c", EmulatorFault::FrameBreak::MissingEnd),
         Raises<ECanNotReadFromDevice>(), "0;1^c0/363/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLogCapture log;
        // Faults are cleared before adding one, so each case meets only its own.
        emu.clearFaults();
        emu.addFault(c.fault);
        TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
        TFiscalPrinterParamsReader reader(&link, &params);
        const QString message = c.run(reader);
        EXPECT_TRUE(message.contains(c.shown)) << message.toStdString();
        EXPECT_FALSE(message.contains("Tajne") || message.contains("Haslo")) << message.toStdString();

        // The same link must work again after the failed read. This second read returns the real
        // password to the caller, and the log, which covers both reads, must still not contain it.
        emu.clearFaults();
        TFiscalPrinterParams again = TFiscalPrinterParams::CreateAll();
        ASSERT_TRUE(TFiscalPrinterParamsReader(&link, &again).Execute());
        EXPECT_EQ(again.GetByIndex(75)->Value(), "TajneHaslo");
        const QString text = log.Text();
        EXPECT_FALSE(text.contains("Tajne") || text.contains("Haslo")) << text.toStdString();
        // Guards against an empty log passing the check above: the password's entry has to be
        // there, with stars in place of the value.
        EXPECT_TRUE(text.contains("75<CR>********<CR>"));
    }
}

TEST(ParameterAnswerMasking, PasswordsAndAnswersThatCannotBeFollowed)
{
    // The answer with the given body, and the same answer with another body in its place (the check
    // characters stay those of the answer).
    const auto answer = [](const QByteArray &body) {
        return TFiscalPrinterDataReader::GetPacket(body, AddCRC | AddFrame);
    };
    // The check characters are calculated over the original body, as masking replaces only the
    // text shown and does not recalculate them.
    const auto shownAs = [](const QByteArray &body, const QByteArray &shown) {
        return "\x1BP" + shown + TFiscalPrinterDataReader::GetCRC(body) + "\x1B\\";
    };
    struct Case {
        const char *what;
        QByteArray answer;
        QByteArray shown;
    };
    const QByteArray plain = "2^c64\r1\r75\r\r"; // an empty password shows nothing to hide
    const QByteArray two = "3^c64\r1\r75\rpw1\r244\rpw2\r";
    // Three entries are announced but two are present. Once the count and the entries disagree,
    // the position of the passwords is uncertain and the whole body after "^c" is hidden.
    const QByteArray outOfCount = "3^c64\r1\r75\rpw\r";
    const QByteArray notANumber = "2^c64\r1\rx5\rpw\r";
    // The CR inside the password makes "p" look like the complete value and leaves "w" over after
    // the single announced entry; that remainder reveals the mismatch.
    const QByteArray crInside = "1^c75\rp\rw\r";
    const Case cases[] = {
        {"nothing secret", answer(plain), answer(plain)},
        {"passwords among other values", answer(two),
         shownAs(two, "3^c64\r1\r75\r********\r244\r********\r")},
        {"count not matching the entries", answer(outOfCount), shownAs(outOfCount, "3^c********")},
        {"number that is not one", answer(notANumber), shownAs(notANumber, "2^c********")},
        {"password holding a CR", answer(crInside), shownAs(crInside, "1^c********")},
        {"more than check characters after the last entry", "\x1BP1^c75\rpwXX\x1B\\",
         "\x1BP1^c********\x1B\\"},
        {"piece of an answer", "\r75\rpw\r65\r0\r", "********"},
        {"answer without values", "\x1BP#RQLM VIREO/3.02\x1B\\", "\x1BP#RQLM VIREO/3.02\x1B\\"},
    };
    // The masker takes the raw bytes of any answer. A fragment without a start is hidden
    // completely, while an answer that carries no parameter values passes unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(MaskSecretParameterValues(c.answer), c.shown) << c.what;
}

TEST(WLANNameEscaping, BothDirections)
{
    struct Case {
        QString name;
        QString wire;
    };
    const Case cases[] = {
        {QStringLiteral("Sieć"), QStringLiteral("Sie\\xC4\\x87")},
        {QStringLiteral("€a"), QStringLiteral("\\xE2\\x82\\xAC\\x61")},
        {QStringLiteral("ąb"), QStringLiteral("\\xC4\\x85b")},
        {QStringLiteral("x"), QStringLiteral("x")},
        {QString(), QString()},
    };
    // Both directions are checked on the same pairs. In "\x85b" the letter b is also a hex digit,
    // so unescaping has to stop after exactly two digits.
    for (const Case &c : cases) {
        EXPECT_EQ(EscapeWLANName(c.name), c.wire);
        EXPECT_EQ(UnescapeWLANName(c.wire), c.name);
    }
    // Lower-case hex digits are accepted when reading, although escaping writes upper-case ones.
    EXPECT_EQ(UnescapeWLANName(QStringLiteral("Sie\\xc4\\x87")), QStringLiteral("Sieć"));
    // A device name in one-byte form (no escape) stays as it is.
    EXPECT_EQ(UnescapeWLANName(QString::fromLatin1("Sie\xE6")), QString::fromLatin1("Sie\xE6"));
    // An escape without valid hex digits is an error and is not passed on as text.
    EXPECT_THROW(UnescapeWLANName(QStringLiteral("A\\xZZ")), EConvertError);
}

TEST_F(ParametersOnDevice, AnswerFaults)
{
    const auto frame = [](const QByteArray &data) {
        return TFiscalPrinterDataReader::GetPacket(data, AddCRC | AddFrame);
    };
    struct Case {
        const char *what;
        QByteArray answer;
        // Each case brings its own expectation, since one answer is a valid result and the others
        // must raise different errors.
        std::function<void(TFiscalPrinterParamsReader &)> expect;
    };
    const Case cases[] = {
        {"count 0", frame("0^c"),
         [](TFiscalPrinterParamsReader &r) {
             // An answer with no entries is a success: the device reports nothing, so all
             // parameters become non-existing and hidden.
             EXPECT_TRUE(r.Execute());
             EXPECT_EQ(r.Parameters()->GetExistingCount(), 0);
             EXPECT_EQ(r.Parameters()->GetVisibleCount(), 0);
         }},
        {"bad check", QByteArray("\x1BP1^c64\r1\r00\x1B\\"),
         [](TFiscalPrinterParamsReader &r) { EXPECT_THROW(r.Execute(), EInvalidPacketCRC); }},
        // The check digits F1 are read where the third number should stand.
        {"more announced than sent", frame("3^c64\r1\r65\r0\r"),
         [](TFiscalPrinterParamsReader &r) { EXPECT_THROW(r.Execute(), EInvalidIntegerInResponse); }},
        {"count not a number", frame("x^c64\r1\r"),
         [](TFiscalPrinterParamsReader &r) { EXPECT_THROW(r.Execute(), EConvertError); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        emu.clearFaults();
        // The replacement is tied to the values request, so the error mode before it is still
        // answered normally.
        emu.addFault(EmulatorFault::replaceAnswer("0;1^c", c.answer));
        TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
        TFiscalPrinterParamsReader reader(&link, &params);
        c.expect(reader);
    }
}

TEST_F(ParametersOnDevice, WriterWithNothingVisibleSendsOnlyTheErrorMode)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64});
    params[0]->SetVisible(false);
    EXPECT_THROW(TFiscalPrinterParamsWriter(&link, &params).Execute(), ENothingToSend);
    // The error mode is set before the visible parameters are gathered, so it has gone out by the
    // time ENothingToSend is raised. The frames are compared before the next two calls, which
    // could add to them.
    EXPECT_EQ(Frames(), QList<QByteArray>{"1#e"});
    // A missing list or link has its own exception type, so a caller can tell a programming error
    // from a communication failure.
    EXPECT_THROW(TFiscalPrinterParamsWriter(&link, nullptr).Execute(), EParametersObjectNotAssigned);
    EXPECT_THROW(TFiscalPrinterParamsReader(nullptr, &params).Execute(), ECommunicationObjectNotAssigned);
}

TEST_F(ParametersOnDevice, ReadParametersGivesValuesInRequestOrderAndAlwaysGivesTheLinkBack)
{
    link.Close(); // ReadParameters takes the process-wide link itself
    QStringList values{"untouched"};
    // The results follow the order asked for and not the numeric order. Number 3 is not reported
    // by the device and 110 is a gap in the table; both give an empty string, so the positions
    // stay aligned with the request.
    ASSERT_TRUE(ReadParameters({141, 3, 64, 110}, values));
    EXPECT_EQ(values, (QStringList{"5", "", "1", ""}));
    EXPECT_EQ(provider->Entered, 1);
    EXPECT_EQ(provider->Left, 1);

    emu.addFault(EmulatorFault::replaceAnswer("0;1^c", "\x1BPbroken"));
    values = QStringList{"untouched"};
    EXPECT_THROW(ReadParameters({64}, values), Exception);
    // The output list is left as it was on failure, so a caller never sees a partly filled result.
    EXPECT_EQ(values, QStringList{"untouched"});
    // The link was given back a second time although the read threw; without that the process-wide
    // link would stay taken.
    EXPECT_EQ(provider->Left, 2);

    SetLinkProvider(nullptr);
    EXPECT_THROW(ReadParameters({64}, values), ECommunicationObjectNotAssigned);
}

TEST_F(ParametersOnDevice, LineLengthFromPaperWidthAndFont)
{
    link.Close();
    // An absent optional means that the device does not report the parameter at all, which differs
    // from reporting an empty value.
    struct Case {
        std::optional<QByteArray> width, font;
        int length;
        bool cached;
    };
    // Width 0 gives 44 whatever the font, even when no font is reported. Width 1 needs the font: 0
    // gives 64 and 1 gives 44. Any other combination here falls back to 42, and that fallback is
    // not kept, so a later call asks the device again.
    const Case cases[] = {
        {"0", "0", 44, true},  {"0", "1", 44, true},           {"0", std::nullopt, 44, true},
        {"1", "0", 64, true},  {"1", "1", 44, true},           {"1", "2", 42, false},
        {"2", "0", 42, false}, {std::nullopt, "0", 42, false}, {"", "0", 42, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.width.value_or("-")) + "/" + std::string(c.font.value_or("-")));
        // Without this the length found for the previous case would be returned and the new
        // settings would never be read.
        ResetLineLength();
        emu.withState([&](EmulatorState &s) {
            s.parameters.clear();
            if (c.width)
                s.parameters.insert(64, *c.width);
            if (c.font)
                s.parameters.insert(65, *c.font);
        });
        emu.clearTranscript();
        EXPECT_EQ(GetLineLength(), c.length);
        EXPECT_EQ(GetLineLength(QStringLiteral("any")), c.length);
        // Two calls were made above: a length that is kept costs one read, the fallback costs two.
        EXPECT_EQ(Count("0;1^c"), c.cached ? 1 : 2);
    }

    // An error here differs from the fallback of 42: the value cannot be converted to a number, so
    // no length is given. A missing font matters only for width 1, as width 0 does not need it.
    for (const char *bad : {"x", "1"}) { // not a number; 80 mm with no font reported
        ResetLineLength();
        emu.withState([&](EmulatorState &s) { s.parameters = {{64, bad}}; });
        EXPECT_THROW(GetLineLength(), EConvertError) << bad;
    }
}

TEST_F(ParametersOnDevice, KnownLineLengthIsDroppedOnResetAndWhenPaperOrFontIsWritten)
{
    EXPECT_EQ(GetLineLength(), 64);
    // The font is changed on the device behind the program's back; a fresh read would give 44, so
    // the unchanged 64 proves that the kept value was used.
    emu.withState([](EmulatorState &s) { s.parameters[65] = "1"; });
    EXPECT_EQ(GetLineLength(), 64); // the same device: not read again
    ResetLineLength();              // a new connection
    EXPECT_EQ(GetLineLength(), 44);

    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64});
    // The width written is the one already stored. Writing it is enough to drop the known length,
    // and the next call sees the font changed back to 0 and gives 64 instead of 44.
    params[0]->SetValue("1");
    emu.withState([](EmulatorState &s) { s.parameters[65] = "0"; });
    ASSERT_TRUE(TFiscalPrinterParamsWriter(&link, &params).Execute());
    EXPECT_EQ(GetLineLength(), 64);

    params = TFiscalPrinterParams::CreateSelected({0});
    params[0]->SetValue("30");
    // Width 0 would give 44 if it were read again, so the 64 below shows that writing parameter 0
    // did not drop the known length.
    emu.withState([](EmulatorState &s) { s.parameters[64] = "0"; });
    ASSERT_TRUE(TFiscalPrinterParamsWriter(&link, &params).Execute());
    EXPECT_EQ(GetLineLength(), 64); // another parameter leaves it as it is
}

} // namespace

// An answer that arrives after the reader gave up is read, and thrown away, by the next exchange: the log
// shows it masked too, whether it came before that exchange or in the middle of its first status query.
TEST_F(ParametersOnDevice, ALateAnswerIsLoggedMasked)
{
    // How long after the give-up the next exchange starts: -1 once the answer has been taken in; the answer
    // comes 500 ms after the give-up.
    for (const int startAfterMs : {-1, 0, 250, 480}) {
        // Each delay puts the next exchange at another point relative to the arriving answer, and
        // the trace names the delay that failed.
        SCOPED_TRACE(startAfterMs);
        LateAnswerIsLoggedMasked(startAfterMs);
    }
}

// Makes a read time out, starts a second one after the given delay and checks that the password
// from the late answer never reaches the log unmasked. A negative delay means waiting until the
// answer has fully arrived.
void ParametersOnDevice::LateAnswerIsLoggedMasked(int StartAfterMs)
{
    emu.withState([](EmulatorState &s) { s.parameters = {{64, "1"}, {152, "SpoznioneHaslo"}}; });
    // The link is reopened with a shorter time limit than the fixture's, so the reader gives up
    // before the delayed answer comes.
    link.Close();
    link.SetConfigString(BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"),
                                                emu.tcpPort(), 5000, 5000, 300, 0, QString(), 0, 0, QString(),
                                                0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
    ASSERT_TRUE(link.Open());
    TLogCapture log;
    emu.addFault(EmulatorFault::late("0;1^c", 1500, 1));
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    try {
        TFiscalPrinterParamsReader(&link, &params).Execute();
    } catch (const Exception &) {
        // The time-out is what this test provokes.
    }
    // The late answer has left the device, and the link's thread has taken it in, before the next exchange
    // starts (the second is far above the time the bytes take).
    if (StartAfterMs < 0) {
        // The emulator being idle only shows that the bytes were sent, so the pause after it
        // leaves time for the receiving side to pick them up.
        ASSERT_TRUE(emu.waitForIdle());
        QThread::msleep(1000);
    } else {
        QThread::msleep(StartAfterMs);
    }
    // This exchange is what clears and logs the stray bytes. Its result is not checked because,
    // depending on the delay, it may succeed or fail.
    try {
        TFiscalPrinterParamsReader(&link, &params).Execute();
    } catch (const Exception &) {
        // Whatever the second read makes of the stray bytes, they are in the log now.
    }
    const QString text = log.Text();
    EXPECT_TRUE(text.contains("^c")) << text.toStdString();
    EXPECT_FALSE(text.contains("SpoznioneHaslo")) << text.toStdString();
    // Waits for the emulator to finish before the next delay changes its state and closes the
    // link, so one run's delayed answer cannot run into the next.
    ASSERT_TRUE(emu.waitForIdle());
}
