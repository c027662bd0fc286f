// The device search: the byte rules and frames as plain functions, and whole searches over pseudo-terminals
// against the emulator in its native, cash-register and XML modes, with Esc cancelling or not.
#include "CommonDialogs.h"
#include "ConsoleCommunication.h"
#include "DeviceEmulator.h"
#include "FiscalPrinterDetector.h"
#include "LinkLogCapture.h"
#include "LinkTestSupport.h"
#include "MessageBoxes.h"
#include "ProgressInfo.h"

#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace console;

TEST(DetectorRules, ADLEAnswerNeedsBitsFourToSixAndNotSeven)
{
    // 0x70 is 0111 0000, so bits 4, 5 and 6 are set and bit 7 is clear; the low four bits do not
    // matter, as 0x78 and 0x7F show. 0xF0 fails on bit 7, 0x60 lacks bit 4 and 0x30 lacks bit 6.
    const struct {
        quint8 Byte;
        bool Status;
    } cases[] = {{0x70, true}, {0x78, true}, {0x7F, true}, {0xF0, false}, {0x60, false}, {0x30, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsStatusAnswer(c.Byte), c.Status) << int(c.Byte);
}

TEST(DetectorRules, TheCashRegisterRequestsCarryTheirCheckValues)
{
    // The frame is 0x02, a text of 42 characters (six and 36 spaces), 0x03 and four check
    // characters. The other request ends in a different check value, so a fixed one would not do.
    const QByteArray read = DravelFrame(DravelRequestText('0'));
    EXPECT_EQ(read, QByteArray("\x02SA#000") + QByteArray(36, ' ') +
                        "\x03"
                        "041D");
    EXPECT_EQ(DravelFrame(DravelRequestText('1')).right(4), "043D");
}

TEST(DetectorRules, TheSwitchMakesTheFirstPairThatReads01Into0A)
{
    // A pair is named by the one-based position of its first character in the whole frame, the
    // leading 0x02 included. Pair 13 is therefore at indexes 12 and 13, and index 13 is the
    // character that becomes 'A'.
    for (int pair = 11; pair <= 19; pair += 2) {
        SCOPED_TRACE(pair);
        const QByteArray frame = DeviceEmulator::dravelRecordFrame(pair);
        ASSERT_EQ(frame.mid(pair - 1, 2), "01");
        const QByteArray switched = DravelSwitchedToNative(frame);
        EXPECT_EQ(switched.mid(pair - 1, 2), "0A");
        QByteArray expected = frame;
        expected[pair] = 'A';
        // Framed again with a fresh check over the changed text.
        EXPECT_EQ(switched.left(switched.size() - 4), expected.left(expected.size() - 4));
        // The check value covers what follows the first byte up to the four check characters: the
        // count is the size less five, one for the first byte and four for the check itself.
        EXPECT_EQ(switched.right(4), DravelCheckValue(switched.mid(1, switched.size() - 5)));
        EXPECT_NE(switched.right(4), frame.right(4));
    }
    // Only the first of two; a pair outside 11 to 19 or none at all: nothing to send.
    QByteArray two = DeviceEmulator::dravelRecordFrame(13);
    // Index 16 is pair 17, so this record reads "01" in pairs 13 and 17, and only the earlier one
    // may change.
    two.replace(16, 2, "01");
    EXPECT_EQ(DravelSwitchedToNative(two).mid(12, 2), "0A");
    EXPECT_EQ(DravelSwitchedToNative(two).mid(16, 2), "01");
    EXPECT_TRUE(DravelSwitchedToNative(DeviceEmulator::dravelRecordFrame(0)).isEmpty());
    QByteArray early = DeviceEmulator::dravelRecordFrame(0);
    // Index 8 is pair 9, below the lowest pair that counts, so the result is empty although the
    // record holds "01".
    early.replace(8, 2, "01");
    EXPECT_TRUE(DravelSwitchedToNative(early).isEmpty());
}

TEST(DetectorRules, ProbePositionsRunPortByPortThroughTheSpeeds)
{
    // Port and speed count from zero and the position from one: port 2 and speed 1 with 3 speeds a
    // port give 2 * 3 + 1 + 1 = 8. The bar thus ends at ports times speeds.
    EXPECT_EQ(ProbePosition(2, 1, 3), 8);
    EXPECT_EQ(ProbePosition(0, 0, 5), 1);
    EXPECT_EQ(ProbeConfigString("/dev/ttyS0", "9600"),
              "PortName=/dev/ttyS0;DataBits=8;Speed=9600;Parity=N;StopBits=1;FlowControl=N;ReadTimeout=200;"
              "WriteTimeout=200;");
}

namespace {

// Answers the boxes from a queue, and notes each request with the progress position it came at.
struct Boxes : IMessageBoxes {
    // The object puts itself in as the receiver of the program's boxes, so it must exist before
    // the search starts and outlive it.
    Boxes() { SetMessageBoxes(this); }
    ~Boxes() override { SetMessageBoxes(nullptr); }
    TMessageButton Show(const TMessageRequest &Request) override
    {
        Requests << Request;
        // -1 stands for a box shown while no progress window exists.
        Positions << (TProgressInfoForm::Instance() ? TProgressInfoForm::Instance()->Position() : -1);
        // With no answer queued the box gets its default, or its first button if it has none, so a
        // search never waits for a person. Tests queue answers only where the default is not
        // enough or the choice must be plain.
        if (Answers.empty())
            return Request.Default == TMessageButton::None ? Request.Buttons.front() : Request.Default;
        const TMessageButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMessageRequest &r : Requests)
            texts << r.Text;
        return texts;
    }
    std::deque<TMessageButton> Answers;
    QList<TMessageRequest> Requests;
    QList<int> Positions;
};

// The values fill the placeholders from left to right, each call taking the first "%s" still
// there. Text needs one for each value given, A must not contain "%s" itself, and an empty B
// leaves the second placeholder as it is.
QString Filled(QString Text, const QString &A, const QString &B = QString())
{
    Text.replace(Text.indexOf("%s"), 2, A);
    if (!B.isEmpty())
        Text.replace(Text.indexOf("%s"), 2, B);
    return Text;
}

// The search gets its own ports and speeds in place of the detector's lists, so it probes just
// what the test names. Link is declared before Detector, which is built on its raw pointer; the
// reverse order would hand over a pointer not yet set.
struct Search {
    explicit Search(const QStringList &Ports, const QStringList &Speeds = {"9600", "115200"})
    {
        Detector.PortNames() = Ports;
        Detector.Speeds() = Speeds;
        Detector.SwitchSettleTime = 100;
    }
    std::unique_ptr<TCommunication> Link = CreateConsoleCommunication();
    TFiscalPrinterDetector Detector{Link.get()};
};

// Tries the port with a separate QSerialPort, so the answer does not depend on what the link says
// of itself. The port is closed again at once to leave it free.
bool PortIsFree(const QString &Name)
{
    QSerialPort port(Name);
    const bool opened = port.open(QIODevice::ReadWrite);
    port.close();
    return opened;
}

} // namespace

TEST(Detector, WithoutPortsTheFailureBoxIsShown)
{
    Boxes boxes;
    Search search({});
    EXPECT_FALSE(search.Detector.Execute());
    ASSERT_EQ(boxes.Requests.size(), 1);
    EXPECT_EQ(boxes.Requests[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(
        boxes.Requests[0].Text,
        "Nie wykryto urządzenia podłączonego do portu szeregowego.\r\nSprawdź kabelki oraz ustawienia "
        "komunikacyjne w urządzeniu.\r\n\r\n• Połącz komputer z portem COM lub USB urządzenia.\r\n• W "
        "opcji » \"Komunikacja\" » \"Połączenia\" ustaw na tym porcie:\r\n   • PC albo PC2 gdy urządzenie "
        "jest drukarką fiskalną.\r\n   • PC2 gdy urządzenie jest kasą fiskalną.\r\n• Sprawdź, czy jakiś "
        "inny program nie używa już tego portu.");
    EXPECT_EQ(TProgressInfoForm::Instance(), nullptr);
}

TEST(Detector, AnUnopenablePortIsSkippedWithAllItsSpeeds)
{
    Boxes boxes;
    TLinkLogCapture log;
    Search search({"/nonexistent/ttyQ9"}, {"9600", "19200", "115200"});
    // One port at three speeds would log nine failures in three passes if each speed were tried;
    // three show that the remaining speeds are passed over. The bar still moves on to port 0,
    // speed 2: 0 * 3 + 2 + 1 = 3.
    EXPECT_FALSE(search.Detector.Execute());
    // One failed open per pass, not one per speed; the bar stands at the port's last speed.
    EXPECT_EQ(log.Text().count("Nie powiodło sie otwarcie portu szeregowego /nonexistent/ttyQ9."), 3);
    ASSERT_EQ(boxes.Positions.size(), 1);
    EXPECT_EQ(boxes.Positions[0], 3);
}

TEST(Detector, FindsTheNativeDeviceOnTheFourthPortAt115200)
{
    Boxes boxes;
    linktest::FourPorts four(0);
    Search search(four.ports, {"9600", "57600", "115200"});
    EXPECT_TRUE(search.Detector.Execute());
    EXPECT_EQ(search.Detector.DetectedPortName(), four.ports[3]);
    EXPECT_EQ(search.Detector.DetectedSpeed(), "115200");
    // Comparing the whole list also shows that no question or warning came before the result.
    EXPECT_EQ(boxes.Texts(),
              QStringList{"Wykryto urządzenie podłączone do portu szeregowego " + four.ports[3] +
                          ".\r\nWykryta prędkość komunikacji wynosi 115200 b/s."});
    EXPECT_EQ(boxes.Requests[0].Kind, TMessageKind::Information);
    EXPECT_EQ(TProgressInfoForm::Instance(), nullptr);
}

TEST(Detector, ACashRegisterIsSwitchedAndFoundAgainNatively)
{
    // The first row agrees and has a pair to change, so the device turns native. In the second no
    // pair reads "01": there is nothing to send, the device is found as before and asked about
    // again, until No ends it. The third declines at once.
    const struct {
        int Pair;
        std::deque<TMessageButton> Answers;
        QByteArray Stored; // what the device stored by the switch
        int Questions;     // DRAVEL questions asked
        bool Native;       // found natively at the end
    } cases[] = {
        {13, {TMessageButton::Yes}, "", 1, true},
        {0, {TMessageButton::Yes, TMessageButton::No}, "", 2, false},
        {13, {TMessageButton::No}, "", 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Pair);
        DeviceEmulator emu(linktest::ptyOnly());
        emu.setAnswerSpeed(115200);
        emu.setProtocol(DeviceEmulator::Protocol::Dravel, c.Pair);
        Boxes boxes;
        boxes.Answers = c.Answers;
        Search search({emu.ptyPath()});
        // The search succeeds in all three rows: a device that was found but not switched still
        // counts as detected.
        EXPECT_TRUE(search.Detector.Execute());
        const QString question = Filled(rstrDetectedDravel, emu.ptyPath());
        EXPECT_EQ(boxes.Texts().count(question), c.Questions);
        EXPECT_EQ(boxes.Requests.front().Default, TMessageButton::Yes);
        // Only the first row meets both conditions; in the others the device must keep its
        // settings.
        const bool yesWithPair = c.Pair != 0 && c.Answers.front() == TMessageButton::Yes;
        if (yesWithPair) {
            // The write sequence carried the record with "0A" in its pair.
            EXPECT_EQ(emu.protocolStore(), DravelSwitchedToNative(DeviceEmulator::dravelRecordFrame(c.Pair)));
            EXPECT_EQ(emu.protocol(), DeviceEmulator::Protocol::Native);
        } else {
            EXPECT_TRUE(emu.protocolStore().isEmpty()) << "nothing may be written";
        }
        // The last box is the native result only after a real switch. Otherwise it is the question
        // that was answered with No.
        EXPECT_EQ(boxes.Texts().last().startsWith("Wykryto urządzenie podłączone"), c.Native);
        EXPECT_EQ(search.Detector.DetectedSpeed(), "115200");
    }
}

TEST(Detector, AnXMLPrinterIsSwitchedAndFoundAgainNatively)
{
    DeviceEmulator emu(linktest::ptyOnly());
    emu.setProtocol(DeviceEmulator::Protocol::XML);
    // No answer is queued, so the box takes its fallback button, and the stored package shows that
    // this button agrees to the switch.
    Boxes boxes;
    Search search({emu.ptyPath()}, {"115200"});
    EXPECT_TRUE(search.Detector.Execute());
    EXPECT_EQ(emu.protocolStore(),
              "<pakiet><konfiguracja akcja=\"ustaw\"><ustaw identyfikator=\"5\">1</ustaw>"
              "</konfiguracja></pakiet>");
    EXPECT_EQ(boxes.Texts(), (QStringList{Filled(rstrDetectedXML, emu.ptyPath()),
                                          Filled(rstrDetectedNative, emu.ptyPath(), "115200")}));
}

TEST(Detector, EscAndYesCancelsTheSearchAndFreesThePort)
{
    linktest::FourPorts four(1);
    Boxes boxes;
    boxes.Answers = {TMessageButton::Yes};
    Search search(four.ports, {"9600", "19200", "38400"});
    // Execute does not return before the search ends, so the key has to be scheduled beforehand.
    // The timer fires when the search first lets events run. If no progress window existed then,
    // no key would be sent and the test would end in FAIL.
    QTimer::singleShot(0, [] {
        if (TProgressInfoForm::Instance())
            QTest::keyClick(TProgressInfoForm::Instance(), Qt::Key_Escape);
    });
    try {
        search.Detector.Execute();
        FAIL() << "the search went on";
    } catch (const EOperationCancelledByUser &e) {
        EXPECT_EQ(e.Message(), "Operacja została przerwana przez użytkownika.");
    }
    // The only box is the question, so a cancelled search shows no failure warning. Its default is
    // No, which is why Yes had to be queued.
    ASSERT_EQ(boxes.Requests.size(), 1);
    EXPECT_EQ(boxes.Requests[0].Text, "Czy rzeczywiście przerwać realizowaną operację?");
    EXPECT_EQ(boxes.Requests[0].Default, TMessageButton::No);
    // The exception leaves Execute early, yet the window, the wait cursor and the open port must
    // be released on that way too; a port left open would block the next search.
    EXPECT_EQ(TProgressInfoForm::Instance(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(search.Link->IsOpen());
    for (const QString &port : four.ports)
        EXPECT_TRUE(PortIsFree(port)) << port.toStdString();
}
