// The inspection date and service lock frame: the packets of the three modes, the phone prompt that stops a
// send, the read-back of "11^t" and "12^t", the masked password (the edit, the link's views and log, and
// the real bytes on the wire), the settings, and the runs on the emulator over TCP and the pty.
#include "../transactions/TxTestSupport.h"
#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FrameInspectionDate.h"
#include "LinkLogCapture.h"
#include "MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Most tests call the functions of the description directly on a state and need no widget or link.
const FrameSpec &Spec = TInspectionDateFrameSpec;

// The initial state switched to one of the three modes: 0 for days, 1 for a date, 2 for the
// service lock.
TFrameState Mode(int Index)
{
    TFrameState s = InitialState(Spec);
    s["InspectionType"].Index = Index;
    // The new index alone leaves the edits enabled as for mode 0; React brings them in line with
    // the chosen mode.
    Spec.React(s, "InspectionType");
    return s;
}

TEST(InspectionDate, Defaults)
{
    const TFrameState s = InitialState(Spec);
    EXPECT_EQ(s.Index("InspectionType"), 0);
    EXPECT_EQ(s.Text("Days"), "23");
    // The phone edit starts with the prompt as its text, and the Packets test relies on that to
    // see the send refused.
    EXPECT_EQ(s.Text("DaysPhoneNumber"), ToBytes(rstrTypeYourNumber));
    EXPECT_EQ(s["Date"].Date, txtest::Day(2016, 1, 1));
    EXPECT_EQ(s.Text("LockPassword"), "plokm86420");
    EXPECT_TRUE(s.Enabled("Days"));
    EXPECT_FALSE(s.Enabled("LockPassword"));
    // Mode 2 swaps the enabled group: the days go off, and the lock's date, password and phone go
    // on.
    const TFrameState lock = Mode(2);
    EXPECT_FALSE(lock.Enabled("Days"));
    EXPECT_TRUE(lock.Enabled("LockDate") && lock.Enabled("LockPassword") && lock.Enabled("LockPhoneNumber"));
}

TEST(InspectionDate, Packets)
{
    // Set changes the fields after the mode has been chosen, and Packet is the single packet the
    // state must then give.
    struct Case {
        int Mode;
        std::function<void(TFrameState &)> Set;
        QByteArray Packet;
    };
    // Without a phone, mode 0 drops the field together with its carriage return, while mode 1
    // still sends the return. Years go out with two digits, and months and days are padded, so 7
    // March 2025 becomes 25/03/07. Mode 2 puts the password between date and phone, each closed by
    // a carriage return.
    const std::vector<Case> cases{
        {0, [](TFrameState &S) { S["Days"].Text = "30", S["DaysPhoneNumber"].Text = ""; }, "0$o30/"},
        {0, [](TFrameState &S) { S["DaysPhoneNumber"].Text = txtest::Meadow; },
         "0$o23/" + txtest::MeadowMazovia + "\r"},
        {1,
         [](TFrameState &S) {
             S["Date"].Date = txtest::Day(2025, 3, 7);
             S["DatePhoneNumber"].Text = "123";
         },
         "1^t25/03/07/123\r"},
        {1, [](TFrameState &S) { S["DatePhoneNumber"].Text = ""; }, "1^t16/01/01/\r"},
        {2,
         [](TFrameState &S) {
             S["LockDate"].Date = txtest::Day(2026, 12, 31);
             S["LockPassword"].Text = txtest::Meadow;
             S["LockPhoneNumber"].Text = "555";
         },
         "2^t26/12/31/" + txtest::MeadowMazovia + "\r555\r"},
    };
    for (const Case &c : cases) {
        // Every case starts from a fresh state, so fields it doesn't set keep their defaults, such
        // as 23 days or 1 January 2016.
        TFrameState s = Mode(c.Mode);
        c.Set(s);
        EXPECT_EQ(BuildPackets(Spec, s, txtest::MazoviaContext()), TPackets{c.Packet})
            << c.Packet.toStdString();
    }
    // The prompt still in the phone edit of the chosen mode stops the send at that edit.
    for (int mode = 0; mode < 3; ++mode) {
        // Nothing is typed in, so all three phone edits still hold the prompt.
        TFrameState s = Mode(mode);
        try {
            BuildPackets(Spec, s, {});
            ADD_FAILURE() << "mode " << mode << " sent with the prompt";
        } catch (const EFrameInputError &e) {
            EXPECT_EQ(e.Message(), "Wpisz numer swojego telefonu.");
            // The error must name the edit of the chosen mode and not one of the other two, which
            // hold the prompt as well.
            EXPECT_EQ(e.Control(),
                      (QStringList{"DaysPhoneNumber", "DatePhoneNumber", "LockPhoneNumber"}[mode]));
        }
    }
    TFrameState m0 = Mode(0);
    EXPECT_TRUE(Spec.BuildRequest(m0, {}).empty()) << "reading in mode 1 sends nothing";
    // The read command is the mode's number with a 1 in front: mode 1 asks with 11 and mode 2 with
    // 12.
    TFrameState m1 = Mode(1), m2 = Mode(2);
    EXPECT_EQ(Spec.BuildRequest(m1, {}), TPackets{"11^t"});
    EXPECT_EQ(Spec.BuildRequest(m2, {}), TPackets{"12^t"});
}

TEST(InspectionDate, Answers)
{
    TFrameState s = Mode(1);
    // The answer comes in its frame, with an escape sequence at both ends and check digits after
    // the last field. A date that doesn't exist becomes 1 January 2000 and doesn't throw.
    Spec.Parse(s, "\x1bP1^t24/02/30/777\r9A\x1b\\");
    EXPECT_EQ(s["Date"].Date, txtest::Day(2000, 1, 1)) << "30 February";
    EXPECT_EQ(s.Text("DatePhoneNumber"), "777") << "the phone still taken";
    // An answer without a frame is read too, and month and day may have one digit.
    Spec.Parse(s, "1^t25/3/7/12\r");
    EXPECT_EQ(s["Date"].Date, txtest::Day(2025, 3, 7));

    TFrameState lock = Mode(2);
    // The password ends at the first carriage return and the phone at the second.
    Spec.Parse(lock, "2^t27/1/15/tajne\r600\r");
    EXPECT_EQ(lock["LockDate"].Date, txtest::Day(2027, 1, 15));
    EXPECT_EQ(lock.Text("LockPassword"), "tajne");
    EXPECT_EQ(lock.Text("LockPhoneNumber"), "600");

    TFrameState bad = Mode(1);
    // The year 2x is no number. The conversion throws before the phone is stored, so a failed
    // answer leaves that edit as it was.
    EXPECT_THROW(Spec.Parse(bad, "1^t2x/01/01/5\r"), EConvertError);
    EXPECT_EQ(bad.Text("DatePhoneNumber"), ToBytes(rstrTypeYourNumber)) << "nothing set before the error";
}

TEST(InspectionDate, PasswordFields)
{
    // LockPasswordFields finds where the password lies, and MaskSecretFields covers those places
    // in the text to be shown.
    const QByteArray packet = "2^t26/12/31/haslo\r555\r";
    EXPECT_EQ(MaskSecretFields(packet, LockPasswordFields(packet)).indexOf("haslo"), -1);
    // The mask stops at the password's carriage return, so the phone behind it stays readable.
    EXPECT_TRUE(MaskSecretFields(packet, LockPasswordFields(packet)).endsWith("\r555\r"));
    // The frame's opening shifts the fields by two bytes, and the password has to be found there
    // as well.
    const QByteArray framed = "\x1bP2^t26/12/31/haslo\r555\r3F\x1b\\";
    EXPECT_EQ(MaskSecretFields(framed, LockPasswordFields(framed)).indexOf("haslo"), -1);
    // In mode 1 the field after the date is a phone number, so there is nothing to hide.
    EXPECT_TRUE(LockPasswordFields("1^t26/12/31/555\r").isEmpty());
    // Without the date's slashes the password can't be located, so all that follows the identifier
    // is covered.
    EXPECT_EQ(MaskSecretFields("2^thaslo", LockPasswordFields("2^thaslo")).indexOf("haslo"), -1)
        << "a broken form shows nothing after the identifier";
}

TEST(InspectionDate, MaskedEditWithReveal)
{
    TInspectionDateFrame frame;
    frame.show();
    auto *edit = frame.findChild<QLineEdit *>("LockPassword");
    auto *reveal = frame.findChild<QToolButton *>("LockPasswordReveal");
    ASSERT_TRUE(edit && reveal);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The frame opens in mode 0, where the lock fields are off, and the button is off with them.
    EXPECT_FALSE(reveal->isEnabled()) << "follows its edit";
    TFrameState s = frame.State();
    s["InspectionType"].Index = 2;
    frame.SetState(s);
    // SetState brings in the new mode, and React then enables the fields that belong to it.
    frame.React("InspectionType");
    EXPECT_TRUE(reveal->isEnabled());
    // A click on a disabled button does nothing in Qt, so the mode had to change first. Each click
    // switches between plain and masked text.
    reveal->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    reveal->click();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The policy is a set of bits and may also contain focus by click, so just the Tab bit is
    // compared.
    EXPECT_EQ(reveal->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "reached by Tab";
    // As the label's buddy, the edit gets the focus when the label's shortcut key is used.
    EXPECT_EQ(frame.findChild<QLabel *>("LockPasswordLabel")->buddy(), edit);
}

TEST(InspectionDate, Settings)
{
    QTemporaryDir dir;
    // Must come before the first GetSettingsFileName, so that the test works on a file in the
    // temporary folder.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    {
        // The inner block ends the writer's life before the frame loads the same file.
        TIniFile ini(GetSettingsFileName());
        ini.WriteString("InspectionDateFrame", "LockPassword", "z-ustawien");
        ini.WriteString("InspectionDateFrame", "DatePhoneNumber", "600700800");
    }
    TInspectionDateFrame frame;
    frame.LoadSettings();
    EXPECT_EQ(frame.State().Text("LockPassword"), "z-ustawien");
    EXPECT_EQ(frame.State().Text("DatePhoneNumber"), "600700800");
    TFrameState s = frame.State();
    // The password and the lock phone both change in the frame, but only the phone may reach the
    // file.
    s["LockPassword"].Text = "changed";
    s["LockPhoneNumber"].Text = "42";
    frame.SetState(s);
    frame.SaveSettings();
    // A new object reads the file again, so the checks see what SaveSettings left there.
    const TIniFile ini(GetSettingsFileName());
    EXPECT_EQ(ini.ReadString("InspectionDateFrame", "LockPhoneNumber", ""), "42");
    // The file keeps the value it had before: saving neither stores the changed password nor
    // removes the old entry.
    EXPECT_EQ(ini.ReadString("InspectionDateFrame", "LockPassword", ""), "z-ustawien") << "never written";
    // An untouched phone edit is saved with the prompt as its text.
    EXPECT_EQ(ini.ReadString("InspectionDateFrame", "DaysPhoneNumber", ""), rstrTypeYourNumber);
    // The function set above refers to the local folder object, so it has to be taken out before
    // that object goes.
    SetCommonDocumentsFolderSource(nullptr);
}

// The parameter chooses the connection, true for TCP and false for the pty, so each test runs once
// over each.
class InspectionOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetMode(TInspectionDateFrame &Frame, int Mode, const std::function<void(TFrameState &)> &Set)
    {
        // Starting from the frame's present state keeps the fields that earlier steps filled in or
        // read.
        TFrameState s = Frame.State();
        s["InspectionType"].Index = Mode;
        Set(s);
        Frame.SetState(s);
        // React runs after SetState, so it works on the mode that has just been set.
        Frame.React("InspectionType");
    }
    // Waits for Count requests, then takes them out of the transcript.
    QList<QByteArray> Keys(int Count)
    {
        EXPECT_TRUE(emu.waitForRequests(Count));
        // The wait for idle lets a surplus request arrive too, so that it shows up when the caller
        // compares the list.
        emu.waitForIdle();
        const QList<QByteArray> keys = emu.requestKeys();
        // Emptying the transcript makes the next count start from zero, so each step checks its
        // own requests.
        emu.clearTranscript();
        return keys;
    }
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu;
};

TEST_P(InspectionOnEmulator, SendAndReadBack)
{
    TInspectionDateFrame frame;
    TLinkOnEmulator on(emu, GetParam());
    // Without a connection the rest would fail for the wrong reason, so the test stops here.
    ASSERT_TRUE(on.Connected);
    on.Link->SetCharacterSet(0);
    frame.SetCommunicationObject(on.Link.get());

    // The prompt: the run's first last-error read goes, no command.
    EXPECT_THROW(frame.ExecuteSend(), EFrameInputError);
    // The input error comes while the packet is being built, after the last-error read, so no
    // command follows it.
    EXPECT_EQ(Keys(1), QList<QByteArray>{"#n"});

    SetMode(frame, 0, [](TFrameState &S) {
        S["Days"].Text = "30";
        S["DaysPhoneNumber"].Text = "";
    });
    frame.ExecuteSend();
    // A successful send makes two requests, the last-error read and then the command.
    EXPECT_EQ(Keys(2), (QList<QByteArray>{"#n", "0$o"}));
    EXPECT_EQ(emu.state().values.value("inspection.days"), "30");

    SetMode(frame, 1, [](TFrameState &S) {
        S["Date"].Date = txtest::Day(2025, 3, 7);
        S["DatePhoneNumber"].Text = "123";
    });
    frame.ExecuteSend();
    // The sent frames are taken from the transcript, so they have to be read before Keys empties
    // it.
    ASSERT_TRUE(emu.waitForRequests(2));
    EXPECT_EQ(txtest::SentFrames(emu), QList<QByteArray>{"1^t25/03/07/123\r"});
    Keys(2);
    // The x overwrites what was sent, so the number expected below can come only from the device.
    SetMode(frame, 1, [](TFrameState &S) { S["DatePhoneNumber"].Text = "x"; });
    frame.ExecuteRead();
    EXPECT_EQ(frame.State().Text("DatePhoneNumber"), "123");
    EXPECT_EQ(frame.State()["Date"].Date, txtest::Day(2025, 3, 7));
    // Unlike a send, a read makes no last-error request first.
    EXPECT_EQ(Keys(1), QList<QByteArray>{"11^t"});

    SetMode(frame, 2, [](TFrameState &S) {
        S["LockDate"].Date = txtest::Day(2026, 12, 31);
        S["LockPhoneNumber"].Text = "555";
    });
    frame.ExecuteSend();
    ASSERT_TRUE(emu.waitForRequests(2));
    // The password was never set in this test, so the default of the lock edit goes out.
    EXPECT_EQ(txtest::SentFrames(emu), QList<QByteArray>{"2^t26/12/31/plokm86420\r555\r"});
    Keys(2);
    // Both texts are emptied before the read, so the values found after it must come from the
    // answer.
    SetMode(frame, 2, [](TFrameState &S) {
        S["LockPassword"].Text.clear();
        S["LockPhoneNumber"].Text.clear();
    });
    frame.ExecuteRead();
    EXPECT_EQ(frame.State().Text("LockPassword"), "plokm86420");
    EXPECT_EQ(frame.State().Text("LockPhoneNumber"), "555");
    EXPECT_EQ(frame.State()["LockDate"].Date, txtest::Day(2026, 12, 31));
    EXPECT_TRUE(boxes.Requests().isEmpty());
    // The link is declared after the frame and is destroyed first, so the frame has to let go of
    // it here.
    frame.SetCommunicationObject(nullptr);
}

TEST_P(InspectionOnEmulator, PasswordMaskedInTheViewsAndTheLog)
{
    // The letter outside ASCII makes the password pass through the character conversion on its way
    // out and back.
    const QString secret = QString::fromUtf8("Zq7#Blokadaż9");
    TLinkLogCapture log;
    TInspectionDateFrame frame;
    TLinkOnEmulator on(emu, GetParam());
    ASSERT_TRUE(on.Connected);
    TQX210 &link = *on.Link;
    link.SetCharacterSet(0);
    QPlainTextEdit sent, received;
    // The link writes its traffic into these two views, and the checks below read them as the user
    // would see them.
    link.SentView = &sent;
    link.ReceivedView = &received;
    frame.SetCommunicationObject(&link);
    SetMode(frame, 2, [&](TFrameState &S) {
        S["LockPassword"].Text = ToBytes(secret);
        S["LockPhoneNumber"].Text = "555";
    });
    frame.ExecuteSend();
    ASSERT_TRUE(emu.waitForRequests(2));
    emu.waitForIdle();
    // The emulator keeps what it received, which shows that the mask applies to the display and
    // not to the data sent.
    EXPECT_EQ(emu.state().values.value("inspection.lock"), "16/01/01/" + ToBytes(secret) + "\r555\r")
        << "the real password on the wire";
    const QString sentAfterSend = sent.toPlainText();
    // The mask has eight asterisks although the password has 13 characters, so its length isn't
    // shown either.
    EXPECT_TRUE(sentAfterSend.contains("2^t16/01/01/********<CR>555<CR>")) << sentAfterSend.toStdString();
    // The frame's copy is cleared, so the password must come back in the device's answer, which
    // puts it through the received view.
    SetMode(frame, 2, [](TFrameState &S) { S["LockPassword"].Text.clear(); });
    frame.ExecuteRead();
    emu.waitForIdle();
    EXPECT_EQ(frame.State().Text("LockPassword"), ToBytes(secret)) << "the frame shows what it read, masked";
    const QString views = sentAfterSend + "\n" + sent.toPlainText() + "\n" + received.toPlainText();
    for (const QString &text : {views, log.Text()}) {
        EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        // The non-ASCII letter may look different in a view, and the search for the whole password
        // would then miss it. This part is plain ASCII and is found in either case.
        EXPECT_FALSE(text.contains("Blokada")) << text.toStdString();
    }
    // The phone after the mask shows that the answer did reach the view and was covered just where
    // the password stands.
    EXPECT_TRUE(received.toPlainText().contains("********<CR>555<CR>"))
        << received.toPlainText().toStdString();
    frame.SetCommunicationObject(nullptr);
}

// The names replace the bare index in the test's title, so a failure tells which connection it
// came from.
INSTANTIATE_TEST_SUITE_P(Links, InspectionOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
