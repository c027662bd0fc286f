// The extended status query (single byte SUB) against the device emulator over 127.0.0.1.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.SUBStatus.Reader.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

class SUBStatusOnDevice : public EmulatorLinkTest {
protected:
    SUBStatusOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250")) {}
};

} // namespace

// Every flag from its bit of the word the device reports, with its text in the status line.
TEST_F(SUBStatusOnDevice, EachFlagAndItsText)
{
    struct Case {
        uint32_t word;
        bool TSUBStatus::*flag;
        const char *text;
    } cases[] = {
        {0x00000080u, &TSUBStatus::IsOffline, "DRUKARKA GOTOWA"},
        {0x00000040u, &TSUBStatus::InDailyReport, "RAPORT DOBOWY"},
        {0x00000020u, &TSUBStatus::InVerification, "WERYFIKACJA"},
        {0x00000010u, &TSUBStatus::WaitingForUserAction, "DRUKARKA GOTOWA"},
        {0x00000008u, &TSUBStatus::InMenu, "WYJDŹ Z MENU"},
        {0x00000004u, &TSUBStatus::PaperOut, "SPRAWDŹ PAPIER"},
        {0x00000002u, &TSUBStatus::PrintingDeviceError, "DRUKARKA GOTOWA"},
        {0x00008000u, &TSUBStatus::LastCommandCausedError, "BŁĄD ROZKAZU"},
        {0x00800000u, &TSUBStatus::FiscalPartOfReceiptIsOpen, "ZAKOŃCZ PARAGON"},
        {0x00400000u, &TSUBStatus::NonFiscalPartOfReceiptIsOpen, "ZAKOŃCZ PARAGON"},
        {0x00100000u, &TSUBStatus::NonFiscalDocumentIsOpen, "ZAKOŃCZ WYDRUK NIEFISKALNY"},
        {0x00080000u, &TSUBStatus::EDocumentIsSending, "WYSYŁANIE E-DOKUMENTU"},
        {0x80000000u, &TSUBStatus::PrintingInProgress, "DRUKOWANIE"},
        {0x40000000u, &TSUBStatus::LowPaperLevel, "MAŁO PAPIERU"},
        {0x00000001u, &TSUBStatus::PaperCoverIsOpen, "ZAMKNIJ POKRYWĘ"},
    };
    for (const Case &c : cases) {
        emu.withState([&](EmulatorState &s) { s.subStatusWord = c.word; });
        TFiscalPrinterSUBStatusReader reader(&link);
        ASSERT_TRUE(reader.Execute()) << std::hex << c.word;
        const TSUBStatus &status = reader.SUBStatus();
        for (const Case &other : cases)
            EXPECT_EQ(status.*other.flag, other.word == c.word) << std::hex << c.word << " / " << other.word;
        EXPECT_EQ(status.ToString(QStringLiteral(", ")), QString::fromUtf8(c.text)) << std::hex << c.word;
    }
    // The query is the single byte alone: no error mode, no status check around it.
    for (const QByteArray &key : emu.requestKeys())
        EXPECT_EQ(key, "SUB");
}

TEST_F(SUBStatusOnDevice, ReadsTheCountersAndAWordOfSeveralFlags)
{
    emu.withState([](EmulatorState &s) {
        s.lastError = 1037;
        s.lastPrintoutNumber = 812;
        s.lastReceiptNumber = 77;
        s.subStatusWord = 0x40000044u;
    });
    TFiscalPrinterSUBStatusReader reader(&link);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(reader.SUBStatus().LastErrorCode, 1037);
    EXPECT_EQ(reader.SUBStatus().LastPrintoutNumber, 812);
    EXPECT_EQ(reader.SUBStatus().LastReceiptNumber, 77);
    EXPECT_EQ(reader.SUBStatus().ToString(QStringLiteral(", ")),
              QString::fromUtf8("RAPORT DOBOWY, SPRAWDŹ PAPIER, MAŁO PAPIERU"));
}

// Every failure gives false without an exception; what was read before the failure stays.
TEST_F(SUBStatusOnDevice, FailuresGiveFalseAndKeepWhatWasRead)
{
    const QByteArray ESC_P("\x1bP");
    const QByteArray ESC_BS("\x1b\\");
    struct Case {
        const char *name;
        EmulatorFault fault;
        int lastError; // expected after the failure
    } cases[] = {
        {"silent", EmulatorFault::silence("SUB", 1), -1},
        {"bad check", EmulatorFault::badCheck("SUB", 1), -1},
        {"broken frame", EmulatorFault::brokenFrame("SUB", EmulatorFault::FrameBreak::MissingStart, 1), -1},
        {"no number", EmulatorFault::replaceAnswer("SUB", ESC_P + "1@s5;x;3;0;" + "DF" + ESC_BS, 1), 5},
        {"no hex word", EmulatorFault::replaceAnswer("SUB", ESC_P + "1@s5;6;7;Q;" + "DF" + ESC_BS, 1), 5},
    };
    for (Case &c : cases) {
        // Check characters of the replaced answers are put right here so that only the field is wrong.
        if (c.fault.kind == EmulatorFault::Kind::ReplaceAnswer) {
            const QByteArray data = c.fault.bytes.mid(2, c.fault.bytes.size() - 6);
            c.fault.bytes = emulator::frame(data);
        }
        emu.addFault(c.fault);
        TFiscalPrinterSUBStatusReader reader(&link);
        EXPECT_FALSE(reader.Execute()) << c.name;
        EXPECT_EQ(reader.SUBStatus().LastErrorCode, c.lastError) << c.name;
        EXPECT_FALSE(reader.SUBStatus().IsOffline) << c.name;
        link.Clear();
    }
    // The link is usable afterwards.
    emu.withState([](EmulatorState &s) { s.subStatusWord = 0x80; });
    TFiscalPrinterSUBStatusReader reader(&link);
    EXPECT_TRUE(reader.Execute());
    EXPECT_TRUE(reader.SUBStatus().IsOffline);
}

TEST(SUBStatusWithoutLink, RaisesLikeEveryRequest)
{
    EXPECT_THROW(TFiscalPrinterSUBStatusReader(nullptr).Execute(), ECommunicationObjectNotAssigned);
}

// A lost link gives false, never an exception: on TCP the answer cannot come; on a serial port the clearing
// of the buffers at the start already fails.
TEST(SUBStatusLostLink, GivesFalseOverTCPAndOverASerialPort)
{
    {
        DeviceEmulator emu(linktest::tcpOnly());
        TCommunication link;
        link.SetConfigString(BuildTCPIPConfigString(
            QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), emu.tcpPort(), 5000, 5000, 5000, 0,
            QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
        ASSERT_TRUE(link.Open());
        const int timeout = link.Timeout();
        ASSERT_TRUE(emu.waitForConnections(1)); // the device has taken the connection it then drops
        emu.dropConnections();
        // The link learns of the drop from its I/O thread.
        for (int i = 0; i < 400 && !link.IsLost(); ++i)
            QThread::msleep(5);
        ASSERT_TRUE(link.IsLost());
        TFiscalPrinterSUBStatusReader reader(&link);
        bool ok = true;
        EXPECT_NO_THROW(ok = reader.Execute());
        EXPECT_FALSE(ok);
        EXPECT_NO_THROW(ok = reader.Execute());
        EXPECT_FALSE(ok);
        EXPECT_EQ(link.Timeout(), timeout) << "the time-out is given back";
    }
    {
        DeviceEmulator emu(linktest::ptyOnly());
        emu.addFault(EmulatorFault::dropMidAnswer("SUB", 3, 1));
        TCommunication link;
        link.SetConfigString(BuildRS232ConfigString(
            emu.ptyPath(), 8, 115200, QStringLiteral("N"), 1, QStringLiteral("N"), 5000, 1000, 500, 0,
            QString(), 0, 0, QString(), 0, QStringLiteral("Mazovia"), QStringLiteral("Mazovia")));
        ASSERT_TRUE(link.Open());
        TFiscalPrinterSUBStatusReader reader(&link);
        bool ok = true;
        EXPECT_NO_THROW(ok = reader.Execute());
        EXPECT_FALSE(ok);
        ASSERT_TRUE(link.IsLost());
        EXPECT_THROW(link.Clear(), ELinkLost);
        EXPECT_NO_THROW(ok = reader.Execute());
        EXPECT_FALSE(ok);
    }
}
