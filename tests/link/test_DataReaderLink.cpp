// The request base against the device emulator over 127.0.0.1.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.DataReader.h"
#include "FiscalPrinter.ErrorList.h"

#include <gtest/gtest.h>

#include <deque>

using linktest::ESC_BS;
using linktest::ESC_P;

namespace {

// GoogleTest builds this fixture anew for each test, so the reader and its stored error code start
// fresh every time. The two code page names differ, so the first test can tell input from output:
// 1 for Windows 1250, 3 for CP852.
class DataReaderOnDevice : public EmulatorLinkTest {
protected:
    DataReaderOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250"), QStringLiteral("CP852")) {}

    // For the cases where the device stays silent on purpose.
    void shortTimeout() { link.ReplaceTimeout(300); }

    TFiscalPrinterDataReader reader{&link};
};

} // namespace

TEST_F(DataReaderOnDevice, CodePagesComeFromTheLinkString)
{
    TFiscalPrinterDataReader configured(&link);
    EXPECT_EQ(configured.InputCodePage(), 1);
    EXPECT_EQ(configured.OutputCodePage(), 3);
}

TEST_F(DataReaderOnDevice, SendFramesThePacketAndReadTakesTheAnswerFrame)
{
    EXPECT_TRUE(reader.Send("#v"));
    QByteArray answer;
    EXPECT_TRUE(reader.Read(answer));
    EXPECT_EQ(answer, ESC_P + "#RQLM-EMU/1.00" + ESC_BS);

    const auto transcript = emu.transcript();
    ASSERT_EQ(transcript.size(), 1);
    // 1b 50 opens the frame, 23 76 is #v, 41 41 are the check characters AA and 1b 5c closes it.
    // AA fits an exclusive-or over the data started from FF: 23 xor 76 is 55, and 55 xor FF is AA.
    EXPECT_EQ(transcript[0].request.raw.toHex(' '), QByteArray("1b 50 23 76 41 41 1b 5c"));
}

TEST_F(DataReaderOnDevice, ReadTimeoutNamesTheLastRequest)
{
    shortTimeout();
    // The fault must be in place before Send, since the emulator acts on a request when it
    // arrives. Set later, the normal answer could come through and Read would not raise.
    emu.addFault(EmulatorFault::silence("#v"));
    reader.Send("#v");
    QByteArray answer;
    try {
        reader.Read(answer);
        FAIL();
    } catch (const ECanNotReadFromDevice &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Odczyt informacji z drukarki nie powiódł się.\r\n\r\n"
                                              "(Ostatnie zapytanie: <ESC>P#vAA<ESC>\\)"));
    }
}

TEST_F(DataReaderOnDevice, DLEStatus)
{
    // The accepted bytes here are 70 hex plus three flag bits. 7C has bit 3 set, F4 has bit 7 set
    // and 64 lacks bit 4, so each is refused and the question is asked again. Ten refusals
    // followed by a good byte still succeed, which makes 11 queries; an eleventh refusal ends in
    // ENoDLEAnswer and the device's own byte is not reached.
    const struct {
        const char *what;
        std::deque<QByteArray> answers; // before the device's own byte
        quint8 own;
        int expectedQueries;
        bool raises;
        bool online, paperOut, error;
    } cases[] = {
        {"valid at once", {}, 0x75, 1, false, true, false, true},
        {"paper out", {}, 0x72, 1, false, false, true, false},
        {"bit 3 set is not valid", std::deque<QByteArray>(10, "\x7c"), 0x74, 11, false, true, false, false},
        {"ten bad of mixed kinds",
         {"\x06", "\xf4", "\x64", "\x7c", "AB", "\x06", "\x06", "\x06", "\x06", "\x06"},
         0x70,
         11,
         false,
         false,
         false,
         false},
        {"eleven bad", std::deque<QByteArray>(11, "\x7c"), 0x74, 11, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        emu.clearTranscript();
        emu.withState([&](EmulatorState &s) {
            s.dleQueue = c.answers;
            // Splits the byte into device state: 75 hex has bits 2 and 0, so online and mechanism
            // error are set and paper out is not. The emulator gets just these three flags, not
            // the 70 hex above them.
            s.online = c.own & 4;
            s.paperOut = c.own & 2;
            s.mechanismError = c.own & 1;
        });
        bool online = false, paperOut = false, error = false;
        if (c.raises) {
            try {
                reader.ReadDLEStatus(online, paperOut, error);
                ADD_FAILURE() << "no exception";
            } catch (const ENoDLEAnswer &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("To nie jest odpowiedź na pytanie DLE"));
            }
        } else {
            EXPECT_TRUE(reader.ReadDLEStatus(online, paperOut, error));
            EXPECT_EQ(online, c.online);
            EXPECT_EQ(paperOut, c.paperOut);
            EXPECT_EQ(error, c.error);
        }
        emu.waitForIdle();
        const auto keys = emu.requestKeys();
        EXPECT_EQ(countOf(keys, "DLE"), c.expectedQueries);
        EXPECT_EQ(keys.size(), c.expectedQueries);
        emu.withState([](EmulatorState &s) { s.dleQueue.clear(); });
    }
}

TEST_F(DataReaderOnDevice, DLETimeoutRaises)
{
    shortTimeout();
    // Silence is treated differently from a wrong byte: it raises ECanNotReadFromDevice, not
    // ENoDLEAnswer. The message names the last request even though it is a single control byte
    // without a frame.
    emu.addFault(EmulatorFault::silence("DLE"));
    bool a, b, c;
    try {
        reader.ReadDLEStatus(a, b, c);
        FAIL();
    } catch (const ECanNotReadFromDevice &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(Ostatnie zapytanie: <DLE>)"))) << e.what();
    }
}

TEST_F(DataReaderOnDevice, ENQStatus)
{
    // 6C hex is 60 plus bits 3 and 2, fiscal and last command OK; 63 is 60 plus bits 1 and 0,
    // receipt open and last receipt OK. 70, 50, E0 and 06 are refused. As with DLE, ten refusals
    // may precede a good answer, and the eleventh raises.
    const struct {
        const char *what;
        std::deque<QByteArray> answers;
        quint8 own;
        int expectedQueries;
        bool raises;
    } cases[] = {
        {"fiscal, last command OK", {}, 0x6C, 1, false},
        {"receipt open, last receipt OK", {}, 0x63, 1, false},
        {"ten bad then good", std::deque<QByteArray>(10, "\x70"), 0x6C, 11, false},
        {"eleven bad",
         {"\x70", "\x50", "\xe0", "\x06", "\x70", "\x70", "\x70", "\x70", "\x70", "\x70", "\x70"},
         0x6C,
         11,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        emu.clearTranscript();
        emu.withState([&](EmulatorState &s) {
            s.enqQueue = c.answers;
            s.fiscal = c.own & 8;
            s.lastCommandOK = c.own & 4;
            s.receiptOpen = c.own & 2;
            s.lastReceiptOK = c.own & 1;
        });
        bool fiscal = false, lastOK = false, open = false, lastReceiptOK = false;
        if (c.raises) {
            EXPECT_THROW(reader.ReadENQStatus(fiscal, lastOK, open, lastReceiptOK), ENoENQAnswer);
        } else {
            EXPECT_TRUE(reader.ReadENQStatus(fiscal, lastOK, open, lastReceiptOK));
            EXPECT_EQ(fiscal, bool(c.own & 8));
            EXPECT_EQ(lastOK, bool(c.own & 4));
            EXPECT_EQ(open, bool(c.own & 2));
            EXPECT_EQ(lastReceiptOK, bool(c.own & 1));
        }
        emu.waitForIdle();
        EXPECT_EQ(emu.requestKeys(), QList<QByteArray>(c.expectedQueries, "ENQ"));
        emu.withState([](EmulatorState &s) { s.enqQueue.clear(); });
    }

    // A silent device is no exception here: the caller decides.
    shortTimeout();
    emu.addFault(EmulatorFault::silence("ENQ"));
    bool a, b, c2, d;
    EXPECT_FALSE(reader.ReadENQStatus(a, b, c2, d));
}

TEST_F(DataReaderOnDevice, LastNativeErrorRaisesTheTableText)
{
    emu.withState([](EmulatorState &s) { s.lastError = 1037; });
    try {
        // With false a pending code becomes an exception carrying the table text. With true,
        // further down, the call returns true and leaves the code to be read from ErrorCode().
        reader.ReadLastNativeError(false);
        FAIL();
    } catch (const EFiscalPrinterError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Urządzenie zgłosiło błąd:\r\n\r\n\"Brak papieru (1037)\""));
    }
    // The code is stored before the exception leaves, so a handler can still ask for it.
    EXPECT_EQ(reader.ErrorCode(), 1037);

    emu.withState([](EmulatorState &s) { s.lastError = 59; });
    EXPECT_TRUE(reader.ReadLastNativeError(true));
    EXPECT_EQ(reader.ErrorCode(), 59);

    // The query goes out framed with its check characters.
    const auto transcript = emu.transcript();
    ASSERT_FALSE(transcript.isEmpty());
    // #n gets B2: 23 xor 6E is 4D, and 4D xor FF is B2.
    EXPECT_EQ(transcript[0].request.raw, ESC_P + "#nB2" + ESC_BS);
}

TEST_F(DataReaderOnDevice, UnreadableLastErrorIsACommandError)
{
    // Makes the emulator answer #n with a text that holds no readable code. The reader then
    // returns false instead of raising and marks the code as unknown with -1.
    emu.addCommand(EmulatorCommand::onFrame("#n", [](EmulatorExchange &x) {
                       x.sendFrame("1#E?", false);
                   }).asStatusQuery());
    EXPECT_FALSE(reader.ReadLastNativeError(false));
    EXPECT_EQ(reader.ErrorCode(), -1);

    emu.withState([](EmulatorState &s) { s.lastCommandOK = false; });
    try {
        // ENQ now reports a failed command, yet #n gives no code to look up, so Check falls back
        // to the general ELastCommandError.
        reader.Check(true);
        FAIL();
    } catch (const ELastCommandError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie powiodło sie wykonanie ostatniej komendy"));
    }
}

TEST_F(DataReaderOnDevice, CheckAndClearLastNativeError)
{
    // The last command went well: only ENQ is asked.
    EXPECT_TRUE(reader.Check(false));
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"ENQ"});

    // A command failed with a device error.
    emu.clearTranscript();
    emu.addFault(EmulatorFault::deviceError("#r", 1037, 1));
    reader.Send("#r");
    emu.waitForRequests(1);
    EXPECT_THROW(reader.Check(false), EFiscalPrinterError);
    EXPECT_EQ(reader.ErrorCode(), 1037);

    // Clearing reads the pending code and drops it.
    emu.addFault(EmulatorFault::deviceError("#r", 8, 1));
    reader.Send("#r");
    // Four requests since the transcript was cleared: the first #r, the ENQ and #n sent by Check,
    // and this second #r. That is also why mid(3) below starts at the second #r.
    emu.waitForRequests(4);
    EXPECT_TRUE(reader.ClearLastNativeError());
    EXPECT_EQ(reader.ErrorCode(), 8);
    EXPECT_EQ(emu.requestKeys().mid(3), (QList<QByteArray>{"#r", "ENQ", "#n"}));
}

TEST_F(DataReaderOnDevice, CheckWithoutENQAnswerRaises)
{
    shortTimeout();
    emu.addFault(EmulatorFault::silence("ENQ"));
    try {
        reader.ClearLastNativeError();
        FAIL();
    } catch (const ECanNotReadFromDevice &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(Ostatnie zapytanie: <ENQ>)"))) << e.what();
    }
}

TEST_F(DataReaderOnDevice, CheckContinuouslyWaitsThroughABusyDevice)
{
    shortTimeout();
    // Busy: the first two ENQ go unanswered, so the device is asked with DLE instead.
    emu.addFault(EmulatorFault::silence("ENQ", 2));
    QList<int> positions;
    // Starts as true so that the check below proves the call wrote to it.
    bool aborted = true;
    EXPECT_TRUE(reader.CheckContinuously(aborted, [&](int min, int max, int pos) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 60000);
        positions.append(pos);
    }));
    EXPECT_FALSE(aborted);
    // An unanswered ENQ is followed by a DLE; its answer shows that the device is alive, and the
    // loop goes back to ENQ until that is answered. Progress is reported once per round, hence
    // three positions for three ENQ.
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"ENQ", "DLE", "ENQ", "DLE", "ENQ"}));
    ASSERT_EQ(positions.size(), 3);
    EXPECT_EQ(positions[0], 0);
    EXPECT_GE(positions[1], 500);
    EXPECT_GT(positions[2], positions[1]);
}

TEST_F(DataReaderOnDevice, CheckContinuouslyRaisesTheDeviceError)
{
    emu.addFault(EmulatorFault::deviceError("#r", 8, 1));
    reader.Send("#r");
    emu.waitForRequests(1);
    bool aborted = true;
    try {
        // An empty progress function is accepted. aborted must come back false even though the
        // call ends in an exception: a device error is not an abort.
        reader.CheckContinuously(aborted, nullptr);
        FAIL();
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Sprzedaż musi być zerowa (8)"))) << e.what();
    }
    EXPECT_FALSE(aborted);
}
