// The console's link object end to end: creation and settings, hub channels (the fake hub), TCP and the pty
// of the device emulator, the busy guard, secrets in the views, and the printer error dialog.
#include "CommHub.Fake.h"
#include "Common.IniFile.h"
#include "ConsoleBusy.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "MessageBoxes.h"
#include "StdUtils.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Frames in these tests are built by hand as ESC, "P", the command text, sometimes two check
// digits, then ESC and a backslash. The closing backslash is also what the reads below wait for.
const QByteArray Esc = "\x1b";
const QByteArray FrameEnd = "\x1b\\";

// Gives the box texts in the order they were asked for, so comparing the result with a list checks
// number and order as well as wording.
QStringList Texts(const TScriptedMessageBoxes &Boxes)
{
    QStringList texts;
    for (const TMessageRequest &r : Boxes.Requests())
        texts << r.Text;
    return texts;
}

// A settings file with the given Configuration keys.
class Settings {
public:
    Settings(std::initializer_list<std::pair<QString, QString>> Keys)
    {
        // The directory is declared before the ini file, so it exists when the path is built here
        // and is removed after the TIniFile object is gone. Swapping the two members would break
        // both.
        ini = std::make_unique<TIniFile>(dir.filePath("QX210Dg.Ini"));
        for (const auto &[key, value] : Keys)
            ini->WriteString("Configuration", key, value);
    }
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
};

// The message of the link failure Run raises; empty when it raises none.
QString CommFailure(const std::function<void()> &Run)
{
    // Other exception types pass through and fail the test. Since no failure gives an empty text,
    // comparing the result with a message also proves that the link raised.
    try {
        Run();
    } catch (const EQX210CommError &e) {
        return e.Message();
    }
    return {};
}

struct HubScope {
    // The member initialiser has already made the hub when this body runs. The destructor
    // registers null again, so later tests find no running hub. Declare the scope before the link,
    // so that the link is destroyed while the hub is still registered.
    HubScope() { SetRunningCommHub(KAVRCommHubProgID, hub); }
    ~HubScope() { SetRunningCommHub(KAVRCommHubProgID, nullptr); }
    std::shared_ptr<TFakeCommHub> hub = std::make_shared<TFakeCommHub>();
};

// A short read on the link: nothing waiting ends it within its time-out with nothing and no box; bytes the
// device sent on its own come back all (up to the count asked), the rest stays for the next read; a later
// ordinary read waits its own time-out again.
void QX210ExpectShortReads(TQX210 &Link, DeviceEmulator &Emu, const TScriptedMessageBoxes &Boxes)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray text;
    Link.ReadWithTimeout(text, 16, 10);
    EXPECT_TRUE(text.isEmpty()) << text.toHex().constData();
    EXPECT_LT(clock.elapsed(), 2000) << "the short time-out, not the link's own";

    Emu.sendUnsolicited("\x05\x05");
    Link.ReadWithTimeout(text, 16, 500);
    EXPECT_EQ(text, "\x05\x05") << "what came within the time-out, though fewer than asked";

    Emu.sendUnsolicited("abc");
    Link.ReadWithTimeout(text, 2, 500);
    EXPECT_EQ(text, "ab");
    Link.ReadWithTimeout(text, 16, 500);
    EXPECT_EQ(text, "c");
    EXPECT_TRUE(Texts(Boxes).isEmpty()) << Texts(Boxes).join(" | ").toStdString();

    // The device stays silent on "#v", so the read below can end only through its time-out.
    // Without the fault it would return an answer and measure nothing.
    Emu.addFault(EmulatorFault::silence("#v"));
    ASSERT_TRUE(Link.Send("#v"));
    clock.restart();
    // The buffer works both ways: going in it holds the character that ends the answer, coming out
    // it holds the answer. It must be set again before each ordinary read, as the last result
    // would otherwise be taken for the end mark.
    text = "\\";
    EXPECT_THROW(Link.Read(text, 256), EQX210CommError);
    // Both callers set the link's own time-out to 1000 ms beforehand, and 900 leaves room for
    // timer inaccuracy. A caller that chose a shorter time-out would fail here.
    EXPECT_GE(clock.elapsed(), 900) << "an ordinary read after a short one waits its whole time-out";
}

} // namespace

TEST(QX210Creation, FirstStartWithoutSettingsCompletes)
{
    // The scripted boxes must exist before the link is constructed, because the constructor itself
    // can already ask for a box, as the bad link string further down shows.
    TScriptedMessageBoxes boxes;
    TQX210 link(nullptr, {}, nullptr);
    // No "COM1" or "COM2" exists here: a first start selects no port and shows nothing.
    EXPECT_TRUE(Texts(boxes).isEmpty()) << Texts(boxes).join(" | ").toStdString();
    // "Brak" is the port name that stands for no port; with it the link is fully built but a
    // command has nowhere to go.
    EXPECT_EQ(link.PrinterPortName, "Brak");
    EXPECT_EQ(link.PC2PortName, "Brak");
    EXPECT_EQ(link.TCPReadTimeout, 5000);
    EXPECT_EQ(link.CharacterSet, 2);
    EXPECT_FALSE(link.COMPort.Active());
}

TEST(QX210Creation, SettingsAreReadAndWrittenBack)
{
    TScriptedMessageBoxes boxes;
    Settings s{{"ProtocolVersion", "2"},      {"CurrPort", "Brak"}, {"CurrPC2Port", "Brak"},
               {"CurrPC2PortBaudRate", "12"}, {"IP", "127.0.0.1"},  {"TCPPort", "6100"}};
    {
        TQX210 link(s.ini.get(), {}, nullptr);
        EXPECT_EQ(link.ProtocolVersion, 0) << "a stored 2 is read as 0";
        // The settings keep the speed as an index, not as a baud rate: 12 is read as 115200 baud,
        // and the file must still hold 12 afterwards.
        EXPECT_EQ(link.PC2COMPort.BaudRate(), cbr115200);
        EXPECT_EQ(link.GetTCPPort(), 6100);
        // The two ways of meeting a missing port differ: RequirePort raises, while Send returns
        // false after a message. The list of boxes after the block has one entry, so the exception
        // brings no box of its own.
        EXPECT_THROW(link.RequirePort(), ENoPortSelected);
        EXPECT_FALSE(link.Send("#v")) << "no port: the message, nothing sent";
        link.SetProtocolVersion(3);
    }
    EXPECT_EQ(Texts(boxes), QStringList{"Wybierz port..."});
    // The file is opened anew after the inner block has destroyed the link, so these checks see
    // what is left in the file and not the link's own fields. Version 3 comes back as 3, unlike
    // the stored 2 above.
    TIniFile again(s.ini->FileName());
    EXPECT_EQ(again.ReadInteger("Configuration", "CurrPC2PortBaudRate", 0), 12);
    EXPECT_EQ(again.ReadInteger("Configuration", "ProtocolVersion", 0), 3);
    EXPECT_EQ(again.ReadString("Configuration", "CurrPort", ""), "Brak");
}

TEST(QX210Creation, ABadNumberInTheLinkStringIsShownAndTheDefaultUsed)
{
    TScriptedMessageBoxes boxes;
    Settings s{{"CurrPC2Port", "Brak"}};
    // A value that can't be converted doesn't stop construction: "abc" costs one box and the TCP
    // port falls back to 6001, while the speed that follows it in the same string still ends as
    // 115200.
    TQX210 link(s.ini.get(), {"PortName=Brak;Port=abc;Speed=115200"}, nullptr);
    EXPECT_EQ(Texts(boxes), QStringList{"\"abc\" nie jest prawidłową liczbą całkowitą."});
    EXPECT_EQ(link.GetTCPPort(), 6001);
    EXPECT_EQ(link.COMPort.BaudRate(), cbr115200);
}

TEST(QX210Hub, ChannelsByNameAndTheNullHub)
{
    {
        TScriptedMessageBoxes boxes;
        HubScope scope;
        // The channel name is written in capitals here, yet the hub is asked for "Zarvi", so port
        // names are matched without regard to case.
        Settings s{{"CurrPort", "Brak"}, {"CurrPC2Port", "KAVRCOMMHUB ZARVI"}};
        TQX210 link(s.ini.get(), {}, nullptr);
        EXPECT_TRUE(link.PC2PortOnHub);
        EXPECT_TRUE(scope.hub->Calls.contains("Connect 3 Zarvi master=0 client=Zarvi"))
            << scope.hub->Calls.join("|").toStdString();
        link.SetProtocolVersion(2);
        // The second argument picks the port: 0 is the printer's, 1 the second one. The printer
        // channel is connected with master=1, whereas the second port above got master=0.
        link.SelectPort("KAVRCommHub AUX 1", 0);
        EXPECT_TRUE(scope.hub->Calls.contains("Connect 3 KRT-KRP master=1 client=Halvor Pl"));
        EXPECT_TRUE(Texts(boxes).isEmpty());
    }
    // The scope has ended, so no hub is registered any more. Opening a hub port then costs one
    // message, the constructor still completes, and the port isn't marked as being on the hub.
    TScriptedMessageBoxes boxes;
    Settings s{{"CurrPort", "KAVRCommHub AUX 1"}, {"CurrPC2Port", "Brak"}};
    TQX210 link(s.ini.get(), {}, nullptr);
    EXPECT_EQ(Texts(boxes), QStringList{"Nie można otworzyć portu KAVRCommHub AUX 1. Zmień port !"});
    EXPECT_FALSE(link.PrinterPortOnHub);
}

class QX210HubTest : public ::testing::Test {
protected:
    QX210HubTest() : settings{{"CurrPort", "KAVRCommHub"}, {"CurrPC2Port", "Brak"}} {}
    void SetUp() override
    {
        link = std::make_unique<TQX210>(settings.ini.get(), QStringList{}, nullptr);
        // This has to come before front(): with no channel connected the list would be empty and
        // front() undefined. The second port is "Brak", so the first link in the list is the
        // printer's.
        ASSERT_TRUE(link->PrinterPortOnHub);
        channel = scope.hub->Links.front();
        // Tests that queue no answer wait this long for the hub to give up, so a short value keeps
        // them quick. The repeat sent after 50 ms in the envelope test has to fit into it.
        link->HubReadTimeout = 300;
    }
    TScriptedMessageBoxes boxes;
    HubScope scope;
    Settings settings;
    std::unique_ptr<TQX210> link;
    std::shared_ptr<TFakeCommLink> channel;
};

TEST_F(QX210HubTest, ReplyCodesAndDeviceErrors)
{
    // A reply carries a code, "#Z" and the command it belongs to. Code 0 means accepted, and
    // ReadReply returns true without a box; 12 below makes it return false, store code and
    // command, and show the device's message.
    channel->QueueBytes(Esc + "P0#Z#c" + FrameEnd);
    EXPECT_TRUE(link->ReadReply());
    EXPECT_TRUE(boxes.Requests().isEmpty());

    channel->QueueBytes(Esc + "P12#Z#c" + FrameEnd);
    EXPECT_FALSE(link->ReadReply());
    EXPECT_EQ(link->LastErrorCode, 12);
    EXPECT_EQ(link->LastErrorCommand, "#c");
    EXPECT_EQ(Texts(boxes), QStringList{DeviceErrorMessage("#c", 12)});

    // Nothing came: the hub's time-out text, no stale device error.
    EXPECT_FALSE(link->ReadReply());
    EXPECT_EQ(Texts(boxes).last(), rstrHubTimeout);
    EXPECT_EQ(boxes.Requests().size(), 2);
}

TEST_F(QX210HubTest, ReplayInIsoTextAndBatching)
{
    link->CharacterSet = 1;
    // The sequence is changed before it is written: 0x86 becomes 0xB1 for this character set, CR
    // LF becomes CR, and the old digits 77 are replaced. The new ones are the XOR of the bytes
    // after "P", starting from 0xFF: FF^40^B1^0D = 03.
    EXPECT_TRUE(!link->SendSequence(Esc + "P@\x86\r\n77" + FrameEnd));
    EXPECT_EQ(channel->Written(), Esc + "P@\xb1\r03" + FrameEnd);

    link->BeginBatch();
    // On a hub channel Send gives false here even though nothing went wrong; over TCP the same
    // call gives true. The result can't be read as "the bytes were lost".
    EXPECT_FALSE(link->Send("1#e"));
    EXPECT_FALSE(link->Send("0#e"));
    EXPECT_EQ(channel->Written(), Esc + "P@\xb1\r03" + FrameEnd) << "nothing written while batching";
    int writes = 0;
    // The callback is set after both sends, so it counts what EndBatch does: two sequences go out
    // in a single write, in the order they were sent, each with its own check digits (88 and 89).
    link->OnWritten = [&writes](const QByteArray &, int) { ++writes; };
    link->EndBatch();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(channel->Written().endsWith(Esc + "P1#e88" + FrameEnd + Esc + "P0#e89" + FrameEnd));
}

TEST_F(QX210HubTest, SecretsAreMaskedInEveryViewAndRealOnTheWire)
{
    QPlainTextEdit sent, received;
    link->SentView = &sent;
    link->ReceivedView = &received;
    // The last argument marks secrets as start and length within the text as passed in, before the
    // link adds the frame. In "1;PIN1234" the digits start at index 5 and are 4 long.
    ASSERT_FALSE(link->Send("1;PIN1234\r$x", 3, 0, {{5, 4}}));
    EXPECT_TRUE(channel->Written().contains("PIN1234")) << "real bytes on the wire";
    EXPECT_TRUE(sent.toPlainText().contains("*"));
    EXPECT_FALSE(sent.toPlainText().contains("1234"));
    // The view shows stars, but its "realText" property keeps the real bytes. Code that needs the
    // sequence again has to take it from there, and the property must not be shown.
    EXPECT_TRUE(sent.property("realText").toByteArray().contains("PIN1234"));
    // Nobody marks a secret in an answer, so the link has to recognise it by itself from the
    // "@NAAK" start. The caller still receives the text in full; the stars appear just in the
    // view.
    channel->QueueBytes(Esc + "P@NAAKc2VjcmV0a2V5\r" + FrameEnd);
    QByteArray answer = "\\";
    link->Read(answer, 256);
    EXPECT_TRUE(answer.contains("c2VjcmV0a2V5"));
    EXPECT_FALSE(received.toPlainText().contains("c2VjcmV0a2V5")) << received.toPlainText().toStdString();
    EXPECT_TRUE(received.toPlainText().contains("@NAAK*"));
}

TEST_F(QX210HubTest, DeviceErrorAfterADocumentOpensTheDialogAndRaises)
{
    link->SetErrorHandling(1);
    EXPECT_TRUE(channel->Written().endsWith(Esc + "P1#e88" + FrameEnd));
    // The status answer is queued before the call, since CheckPrinterStatus sends "23#s" and reads
    // the answer within the same call.
    channel->QueueBytes(Esc + "P1#X3;1;0;1;0;5;24;3;5/23/12/1.00/0.00/5.00/ABC" + FrameEnd);
    bool shown = false;
    // CheckPrinterStatus doesn't return while the dialog is open, so the timer must be started
    // first; it fires inside the dialog's event loop. Pressing the abort button closes the dialog,
    // and the call then ends with EQX210Error.
    QTimer::singleShot(100, [&] {
        shown = link->ErrorDialog()->isVisible();
        link->ErrorDialog()->AbortBt->click();
    });
    EXPECT_THROW(link->CheckPrinterStatus(), EQX210Error);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(channel->Written().endsWith(Esc + "P23#s" + FrameEnd)) << "mode 1 reads the status at once";
    EXPECT_TRUE(link->LastErrorPresent);
    EXPECT_TRUE(link->ErrorDialog()->CRInfoMem->toPlainText().startsWith("Ostatni błąd = "));
}

TEST_F(QX210HubTest, EnvelopeAcknowledgementsAndRepeats)
{
    link->SetProtocolVersion(1);
    const QByteArray ack = qx210::WrapHuginFrame(QByteArray(1, qx210::ACK));
    const QByteArray nak = qx210::WrapHuginFrame(QByteArray(1, qx210::NAK));
    // In this protocol variant Send waits for the acknowledgement itself, so it has to be queued
    // before the command is sent.
    channel->QueueBytes(ack);
    link->Send("#v");
    EXPECT_EQ(channel->Written(), qx210::FramePacket("#v", 3, 1).Bytes);
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "the device acknowledged";

    // A bad sum is told and answered with NAK; the repeat is read and acknowledged.
    const QByteArray answer = qx210::WrapHuginFrame(Esc + "P#R" + FrameEnd);
    QByteArray bad = answer;
    // Changing the last byte but one makes the sum disagree, while the frame's final byte stays as
    // it was and the length is unchanged.
    bad[bad.size() - 2] = 'X';
    channel->QueueBytes(bad);
    // The good frame arrives while Read is already waiting, which works because Read lets timers
    // run. Queued at once, it would lie in the channel before the NAK was even sent.
    QTimer::singleShot(50, [&] { channel->QueueBytes(answer); });
    QByteArray text(1, qx210::EOT);
    link->Read(text, 256);
    EXPECT_EQ(text, answer);
    // The order matters: NAK for the damaged frame first, then ACK for the good one. The caller
    // sees just the good answer, but the user is told about the bad sum once.
    EXPECT_TRUE(channel->Written().endsWith(nak + ack));
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.startsWith("Drukarka odesłała złą sumę CRC = "))
        << boxes.Requests()[0].Text.toStdString();

    // No acknowledgement: told, the result stands.
    channel->QueueBytes(nak.left(20));
    link->Send("#v");
    EXPECT_TRUE(boxes.Requests().last().Text.startsWith("Drukarka nie odesłała <ACK>("));
}

TEST(QX210Dialog, GrabOfTheFilledErrorDialog)
{
    IQX210Host host;
    TQx210ErrorDlg dialog(&host);
    // Here the secret's start is counted in the framed sequence: ESC and "P" come first, so the
    // offset is 7 where the bare command text has 5.
    dialog.AddSequence(Esc + "P1;PIN1234\r$x1A" + FrameEnd, {{7, 4}});
    dialog.AddSequence(Esc + "P23#s" + FrameEnd, {});
    dialog.CRInfoMem->setPlainText("Ostatni błąd = Brak papieru\nTryb fiskalny = 1\nTryb transakcyjny = 0\n"
                                   "Poprawna transakcja = 1\nGotówka w kasie = 1234.50");
    EXPECT_EQ(dialog.SequencesMem->toPlainText().section('\n', 0, 0), "<ESC>P1;PIN********<CR>$x1A<ESC>\\");
    dialog.show();
    const QPixmap picture = dialog.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(testsupport::outputDir("console-link") + "/qx210-error-dialog.png"));
    EXPECT_EQ(dialog.windowTitle(), "Błąd QX210");
    EXPECT_EQ(dialog.ControlBt->text(), "Sterowanie");
}

class QX210TcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The emulator picks a free port (tcpPort = 0), so its number has to be asked for after it
        // has started. The emulator is declared before the link and therefore outlives it.
        link = std::make_unique<TQX210>(
            settings.ini.get(),
            QStringList{"PortName=TCP/IP;Host=127.0.0.1;Port=" + QString::number(emu.tcpPort())}, nullptr);
        ASSERT_TRUE(link->IsTCP());
        ASSERT_TRUE(emu.waitForConnections(1));
    }
    QList<QByteArray> Keys() const
    {
        // Send returns once the bytes are written, which can be before the emulator has taken them
        // in. Without this wait the list could lack the last requests.
        emu.waitForIdle();
        return emu.requestKeys();
    }
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    Settings settings{{"CurrPC2Port", "Brak"}};
    std::unique_ptr<TQX210> link;
};

TEST_F(QX210TcpTest, TwoAnswersInOneSegmentAreReadAsTwo)
{
    emu.addCommand(EmulatorCommand::onFrame("99", "#x", [](EmulatorExchange &x) {
        x.sendFrame("0#Z#x", false);
        x.sendFrame("1#Rsecond", false);
    }));
    ASSERT_TRUE(link->Send("99#x"));
    // The first read must stop at the first backslash and keep the bytes after it for the second
    // read. Dropping them would leave the second read waiting until its time-out.
    QByteArray first = "\\", second = "\\";
    link->Read(first, 256);
    link->Read(second, 256);
    EXPECT_EQ(first, Esc + "P0#Z#x" + FrameEnd);
    EXPECT_EQ(second, Esc + "P1#Rsecond" + FrameEnd);
}

TEST_F(QX210TcpTest, SecretsInTheSequenceLogAndItsFile)
{
    link->BeginSequenceLog();
    ASSERT_TRUE(link->Send("1;PIN1234\r$x", 3, 0, {{5, 4}}));
    ASSERT_TRUE(emu.waitForRequests(1));
    ASSERT_FALSE(emu.transcript().isEmpty());
    EXPECT_TRUE(emu.transcript().last().request.raw.contains("PIN1234")) << "real bytes on the wire";
    const QString logged = link->ErrorDialog()->SequencesMem->toPlainText();
    EXPECT_TRUE(logged.contains("*"));
    EXPECT_FALSE(logged.contains("1234"));
    // The dialog holds two forms of a sequence: Sequences() gives the real bytes, the memo and the
    // saved file the masked text.
    EXPECT_TRUE(link->ErrorDialog()->Sequences().value(0).contains("PIN1234"));
    QTemporaryDir dir;
    const QString file = dir.filePath("sent.ssq");
    ASSERT_TRUE(link->ErrorDialog()->SaveSequences(file));
    const QByteArray saved = testsupport::readFile(file);
    EXPECT_TRUE(saved.contains("*"));
    EXPECT_FALSE(saved.contains("1234"));
    link->EndSequenceLog();
    ASSERT_TRUE(link->Send("#v"));
    EXPECT_EQ(link->ErrorDialog()->Sequences().size(), 1) << "only while the log is on";
}

TEST_F(QX210TcpTest, FullStatusOverTheWire)
{
    emu.withState([](EmulatorState &s) {
        s.lastError = 3;
        s.values["cash"] = "12.50";
        s.values["secondCash"] = "4.00";
    });
    QStringList lines;
    qint64 elapsed = -1;
    link->ReadStatus(lines, false, false, false, false, elapsed);
    EXPECT_GE(elapsed, 0);
    EXPECT_TRUE(link->LastErrorPresent);
    // The groups add up to 24 lines. This count is for the "#s" form; the "#u" form further down
    // has no Z total but adds the second currency.
    EXPECT_EQ(lines.size(), 4 + 2 + 7 + 1 + 7 + 1 + 1 + 1);
    EXPECT_TRUE(lines.contains("PTU E = ZW"));
    EXPECT_TRUE(lines.contains("PTU F = Stawka nieużywana"));
    EXPECT_TRUE(lines.contains("Gotówka w kasie = 12.50"));
    QString letters;
    link->ReadTaxRateLetters(letters, true, false);
    // Rate E is exempt (ZW) and still counts, while F is unused and ends the list.
    EXPECT_EQ(letters, "ABCDE");
    QString cash;
    link->ReadCashInHand(cash);
    EXPECT_EQ(cash, "12.50");
    QStringList totals;
    link->ReadTotalizers(totals, true, false);
    EXPECT_EQ(totals.size(), 8) << "seven rates and the Z total";
    // Totals are written with the local decimal separator, whereas the cash amount above keeps the
    // device's point.
    EXPECT_EQ(totals.value(0), QString("0") + LocalDecimalSeparator() + "00");

    // The execution time of a write, measured by the ENQ query after it.
    QLabel panel;
    panel.show();
    link->TimePanel = &panel;
    link->TimeMeasurement = 1;
    link->Send("0#e");
    EXPECT_TRUE(panel.text().startsWith("Czas wykonania: ")) << panel.text().toStdString();
    EXPECT_TRUE(panel.text().endsWith(" ms"));
    // The label is a local of this test, so the link is detached from it before going on. The read
    // that follows adds no ENQ, as the list of keys at the end shows.
    link->TimePanel = nullptr;

    QStringList second;
    link->ReadStatus(second, false, false, true, true, elapsed);
    EXPECT_TRUE(second.contains("PTU E = ZW"));
    EXPECT_FALSE(second.join("|").contains("Totalizer Z"));
    EXPECT_EQ(second.last(), "Gotówka w drugiej walucie = 4.00");
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "the check digits of the \"2\" form agree";
    // The four "#s" come from ReadStatus, ReadTaxRateLetters, ReadCashInHand and ReadTotalizers:
    // the last three ask the device again instead of reusing the first answer.
    EXPECT_EQ(Keys(), (QList<QByteArray>{"#s", "#s", "#s", "#s", "0#e", "ENQ", "#u"}));
}

TEST_F(QX210TcpTest, RepliesInErrorModeThreeAndForeignChunks)
{
    // In mode 3 the device replies to commands, so the link must switch reply reading on and take
    // the reply to the mode command itself. Left unread, it would be taken for the answer to the
    // next command.
    link->SetErrorHandling(3);
    EXPECT_TRUE(link->ReadReplies);
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "the mode's own reply was read: 0";
    emu.addFault(EmulatorFault::deviceError("$x", 12));
    link->Send("7$x");
    EXPECT_EQ(link->LastErrorCode, 12);
    EXPECT_EQ(Texts(boxes), QStringList{DeviceErrorMessage("$x", 12)});
    // Back in mode 0 Send no longer reads a reply, which leaves the frame of "98#x" for the
    // explicit Read below.
    link->SetErrorHandling(0);

    // Variant 3: a chunk of another channel comes first and is passed over.
    link->SetProtocolVersion(3);
    emu.addCommand(EmulatorCommand::onFrame("98", "#x", [](EmulatorExchange &x) {
        // The literal is split on purpose of the language: a, b and c are hex digits, so written
        // together they would be swallowed by the \x03 escape.
        x.send(QByteArray("\x12\x0c\x03"
                          "abc") +
               qx210::WrapChannelChunks(Esc + "P0#Z#x" + FrameEnd, 0));
    }));
    link->Send("98#x");
    QByteArray text = "\\";
    link->Read(text, 256);
    EXPECT_EQ(text, Esc + "P0#Z#x" + FrameEnd);
}

TEST_F(QX210TcpTest, SecondPortNeverEndsTheConnection)
{
    link->SelectPort("Brak", 1);
    link->SelectPort("TCP/IP", 1);
    EXPECT_TRUE(link->IsTCP());
    unsigned char answer = 0;
    link->QueryStatusByte(qx210::ENQ, answer);
    // The high half of the status byte is fixed at 6 and the low half carries the device's flags,
    // so just the high half is compared.
    EXPECT_EQ(answer & 0xF0, 0x60);
    EXPECT_EQ(emu.connectionsAccepted(), 1);
    EXPECT_EQ(link->PrinterPortKind, 0);
}

TEST_F(QX210TcpTest, ADroppedConnectionRaisesAtOnce)
{
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 3));
    ASSERT_TRUE(link->Send("#v"));
    QElapsedTimer clock;
    clock.start();
    QByteArray text = "\\";
    EXPECT_THROW(link->Read(text, 256), EQX210CommError);
    // The default TCP time-out is 5000 ms, so ending within 2000 shows that the drop itself ended
    // the read.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_THROW(link->Send("#v"), EQX210CommError) << "writes raise too";
}

// A host that keeps what the link showed on the main window.
struct QX210RecordingHost : IQX210Host {
    void ShowPortButtons(const TPortButtons &Buttons) override { Shown.append(Buttons); }
    void ResetStatusDisplays() override { ++Resets; }
    // Keeps the whole history of button states; tests look at the last entry for what the window
    // shows now.
    QList<TPortButtons> Shown;
    int Resets = 0;
};

// After a lost link the port shows closed and every later command says to open it again, also once the
// device is back; "Wyzeruj komunikacje" says so too; "Otwórz port" connects again and the next command
// arrives.
TEST(QX210TcpLost, ThePortShowsClosedAndOpensAgain)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    Settings settings{{"CurrPC2Port", "Brak"}};
    QX210RecordingHost host;
    TQX210 link(settings.ini.get(),
                QStringList{"PortName=TCP/IP;Host=127.0.0.1;Port=" + QString::number(emu.tcpPort())}, &host);
    ASSERT_TRUE(emu.waitForConnections(1));
    ASSERT_FALSE(host.Shown.isEmpty());
    EXPECT_TRUE(host.Shown.last().OpenDown);

    // The final 1 limits the fault to one use. After the port is opened again the same command has
    // to be answered.
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 3, 1));
    ASSERT_TRUE(link.Send("#v"));
    QByteArray text = "\\";
    const QString lost = CommFailure([&] { link.Read(text, 256); });
    EXPECT_TRUE(lost.startsWith(QString::fromUtf8("Połączenie TCP/IP z drukarką zostało przerwane (")))
        << lost.toStdString();
    EXPECT_TRUE(lost.endsWith(QString::fromUtf8("Otwórz port ponownie."))) << lost.toStdString();
    ASSERT_FALSE(host.Shown.isEmpty());
    EXPECT_FALSE(host.Shown.last().OpenDown) << "shown closed";
    EXPECT_TRUE(host.Shown.last().CloseDown);
    EXPECT_FALSE(host.Shown.last().ResetEnabled);
    EXPECT_GE(host.Resets, 1) << "the progress and the status panel reset";

    // Done twice because the first refusal must not clear the closed state or quietly connect
    // again.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(
            CommFailure([&] { link.Send("#v"); }).endsWith(QString::fromUtf8("Otwórz port ponownie.")));
    EXPECT_TRUE(
        CommFailure([&] { link.ResetCommunication(); }).endsWith(QString::fromUtf8("Otwórz port ponownie.")));

    link.ReopenPort();
    // The count runs over the emulator's whole life, so the reopened link is connection number 2.
    ASSERT_TRUE(emu.waitForConnections(2));
    EXPECT_TRUE(host.Shown.last().OpenDown);
    EXPECT_TRUE(link.ResetCommunication());
    // ResetCommunication may leave requests of its own in the transcript; clearing it lets the
    // last check show that "#v" arrived exactly once.
    emu.clearTranscript();
    ASSERT_TRUE(link.Send("#v"));
    text = "\\";
    link.Read(text, 256);
    EXPECT_TRUE(text.contains("#R")) << text.toStdString();
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"#v"});
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_F(QX210TcpTest, UnansweredStatusQueryEndsAsOnASerialPort)
{
    emu.addFault(EmulatorFault::silence("ENQ"));
    QElapsedTimer clock;
    clock.start();
    unsigned char answer = 0;
    EXPECT_EQ(
        CommFailure([&] { link->QueryStatusByte(qx210::ENQ, answer); }),
        QString::fromUtf8("Drukarka nie odpowiedziała w ciągu 5000 ms przez połączenie TCP/IP (wysłano: "
                          "<ENQ>)."));
    // The link's default of 5000 ms is in force here, the same number the message names; 4900
    // allows for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_TRUE(boxes.Requests().isEmpty()) << "no serial port's box over TCP";
}

TEST_F(QX210TcpTest, AShortReadEndsWithWhatCameWithinItsTimeOut)
{
    // Must agree with the bound of 900 ms in the shared check.
    link->TCPReadTimeout = 1000;
    QX210ExpectShortReads(*link, emu, boxes);
}

TEST_F(QX210TcpTest, EscEndsATcpRead)
{
    emu.addFault(EmulatorFault::silence("#v"));
    // The key press needs a window to go to. It is sent from a timer, since Read blocks this
    // function but lets events through. Over TCP Esc ends the read at once with a notice; the
    // serial port asks first.
    QWidget window;
    window.show();
    ASSERT_TRUE(link->Send("#v"));
    QTimer::singleShot(200, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    QByteArray text = "\\";
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(link->Read(text, 256), ECommError);
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Błąd komunikacji z drukarką");
    EXPECT_EQ(boxes.Requests()[0].Text, "Błędna komunikacja z drukarką przerwana przez użytkownika");
}

TEST_F(QX210TcpTest, GuardRefusesWhatStartsDuringARead)
{
    emu.addFault(EmulatorFault::silence("#v"));
    link->TCPReadTimeout = 2000;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // An automatic guard that is refused stays silent, which suits a timer: with a tick each
        // 100 ms, a box per refusal would flood the user.
        TBusyGuard tick(TBusyGuard::Automatic);
        if (tick)
            link->Send("1#e");
    });
    {
        // The guard holds for this block, so it is still taken while Read waits and the ticks
        // arrive. Ending the block frees it, which the last line of the test checks.
        TBusyGuard operation;
        ASSERT_TRUE(operation);
        {
            TBusyGuard nested;
            EXPECT_TRUE(nested) << "the operation's own calls pass";
        }
        ASSERT_TRUE(link->Send("#v"));
        timer.start();
        QByteArray text = "\\";
        EXPECT_THROW(link->Read(text, 256), EQX210CommError);
        timer.stop();
        {
            // The scope makes the code below count as started by a new event instead of as part of
            // the running operation. Without it the guard would pass, as the nested one above
            // does.
            TBusyGuard::TDispatchScope click;
            TBusyGuard clicked;
            EXPECT_FALSE(clicked);
        }
    }
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(Keys().contains("1#e")) << "nothing sent from the timer";
    EXPECT_EQ(Texts(boxes), (QStringList{rstrOperationInProgress}))
        << "the ticks were refused silently, the click in its own box";
    EXPECT_EQ(rstrOperationInProgress, "Trwa inna operacja z urządzeniem.");
    EXPECT_FALSE(TBusyGuard::Busy());
}

class QX210PtyTest : public ::testing::Test {
protected:
    // The fixture has no scripted boxes, and tests that want them declare their own. One test
    // needs the real question box, which a scripted one would replace.
    void SetUp() override
    {
        link =
            std::make_unique<TQX210>(settings.ini.get(), QStringList{"PortName=" + emu.ptyPath()}, nullptr);
        ASSERT_TRUE(link->COMPort.Active());
        EXPECT_EQ(link->PrinterPortKind, pkSerial);
    }
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
    Settings settings{{"CurrPC2Port", "Brak"}};
    std::unique_ptr<TQX210> link;
};

TEST_F(QX210PtyTest, RepliesAndSilence)
{
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(link->Send("#v"));
    QByteArray text = "\\";
    link->Read(text, 256);
    EXPECT_TRUE(text.startsWith(Esc + "P#R")) << text.toStdString();

    emu.addFault(EmulatorFault::silence());
    // Shortened after the first answer was read, so that just the silent read is hurried. Serial
    // failures split the news: the box names the time-out, the exception says merely that
    // communication was broken off.
    link->COMPort.RdTimeout = 300;
    ASSERT_TRUE(link->Send("#v"));
    text = "\\";
    EXPECT_EQ(CommFailure([&] { link->Read(text, 256); }), "Komunikacja została przerwana.");
    EXPECT_EQ(Texts(boxes),
              QStringList{"Wystąpił błąd podczas komunikacji przez port szeregowy. (Timeout: -1)"});
}

TEST_F(QX210PtyTest, AShortReadEndsWithWhatCameWithinItsTimeOut)
{
    TScriptedMessageBoxes boxes;
    // The short reads use a time-out of their own for one call; the last line of this test catches
    // a port left with the short value.
    link->COMPort.RdTimeout = 1000;
    QX210ExpectShortReads(*link, emu, boxes);
    EXPECT_EQ(link->COMPort.RdTimeout, 1000) << "the port's own time-out is back";
}

TEST_F(QX210PtyTest, EscAndYesInTheRealQuestion)
{
    emu.addFault(EmulatorFault::silence());
    QWidget window;
    window.show();
    QString question;
    QTimer::singleShot(200, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The question appears some time after the Esc, so the timer keeps looking every 50 ms and
        // does nothing until a modal box is open. It runs inside the box's own event loop. The
        // button is found by its caption, not by its position.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "Tak")
                b->click();
    });
    answer.start(50);
    ASSERT_TRUE(link->Send("#v"));
    QByteArray text = "\\";
    EXPECT_EQ(CommFailure([&] { link->Read(text, 256); }),
              "Komunikacja została przerwana przez użytkownika.");
    EXPECT_EQ(question, "Czy rzeczywiście chcesz przerwać transmisję?");
}

TEST_F(QX210PtyTest, ADeviceGoneRestartsThePortAndReportsError22)
{
    TScriptedMessageBoxes boxes;
    // The path is taken while the device still exists, because it is needed after the emulator has
    // dropped the line.
    const QString pty = emu.ptyPath();
    emu.addFault(EmulatorFault::dropMidAnswer("#v", 2));
    ASSERT_TRUE(link->Send("#v"));
    QByteArray text = "\\";
    EXPECT_EQ(CommFailure([&] { link->Read(text, 256); }), "System zgłosił błąd nr 22");
    // The port is opened again; that fails, unless another program's new pty took the same number meanwhile
    // (tests running side by side), which is the only way the open message can be missing.
    QStringList texts = Texts(boxes);
    // takeLast needs a list that isn't empty. It removes the restart message, which comes last,
    // and leaves what the attempt to open the port again showed before it.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.takeLast(), "Konieczny był restart komunikacji.\r\nSpróbuj ponownie wykonać operację.");
    EXPECT_EQ(boxes.Requests().last().Kind, TMessageKind::Warning);
    if (QFile::exists(pty))
        EXPECT_LE(texts.size(), 1);
    else
        EXPECT_EQ(texts, QStringList{"Nie można otworzyć portu " + pty + ". Zmień port !"});
}
