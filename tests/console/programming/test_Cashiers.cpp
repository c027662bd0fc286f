// The cashier frames: their packets (names converted, the login password as typed, the other passwords
// converted), the passwords masked in the link's views and taken from the settings, and the list read one
// cashier per answer on the device emulator over TCP and a pseudo-terminal.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameCashiers.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The password expected from a frame without a setting. Its "ó" makes the converted bytes differ
// from the typed ones, so the packets show which of the two was sent.
const QByteArray CashiersMyLock = ToBytes(QStringLiteral("MójZamek"));

// Builds the context for a packet: names are converted to CharacterSet, and Ignored is the text a
// frame may put before the '#', as in "7#pX".
TBuildContext CashiersContext(int CharacterSet, const QByteArray &Ignored = {})
{
    TBuildContext c;
    c.EncodeText = [CharacterSet](const QByteArray &Text) { return qx210::EncodeText(Text, CharacterSet); };
    c.IgnoredParameter = Ignored;
    return c;
}

TEST(CashierPackets, EachFrameBuildsItsPacket)
{
    const QByteArray mazovia = qx210::EncodeText(CashiersMyLock, 2);
    // If both forms were equal, the table could not tell a converted password from one sent as
    // typed.
    ASSERT_NE(mazovia, CashiersMyLock);
    struct Case {
        const FrameSpec *Spec;
        QMap<QString, QByteArray> Texts;
        bool WithPassword;
        QByteArray Ignored;
        QByteArray Packet;
    };
    // "7" is passed to almost every case but appears only in the login without a password and in
    // the logout. The other packets start with a number of their own, from 2 to 6, which must win.
    // Passwords are not set here, so they are the initial values of the frames, "TenInny" being
    // the new one.
    const Case cases[] = {
        {&TCashierLoginFrameSpec, {{"Cashier", "X"}, {"CashDesk", "Y"}}, false, {}, "#pX\rY\r"},
        {&TCashierLoginFrameSpec, {{"Cashier", "X"}, {"CashDesk", "Y"}}, false, "7", "7#pX\rY\r"},
        // The login password goes out as typed, the names converted.
        {&TCashierLoginFrameSpec,
         {{"Cashier", ToBytes(QStringLiteral("Łucja"))}, {"CashDesk", "Y"}},
         true,
         "7",
         "6#p" + qx210::EncodeText(ToBytes(QStringLiteral("Łucja")), 2) + "\rY\r" + CashiersMyLock + "\r"},
        {&TCashierLogoutFrameSpec, {{"Cashier", "X"}, {"CashDesk", "Y"}}, false, "7", "7#qX\rY\r"},
        {&TCashierPasswordChangeFrameSpec, {}, false, "7", "5#p" + mazovia + "\rTenInny\r"},
        {&TCashierAddToListFrameSpec, {{"Cashier", "X"}}, false, "7", "2#pX\r" + mazovia + "\r"},
        {&TCashierRemoveFromListFrameSpec, {{"Cashier", "X"}}, false, "7", "3#pX\r"},
        {&TCashiersListRemoveFrameSpec, {}, false, "7", "4#p"},
    };
    // The packets must come out the same under each locale, so the whole table is repeated for
    // every one.
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(*c.Spec);
            for (auto it = c.Texts.begin(); it != c.Texts.end(); ++it)
                s[it.key()].Text = it.value();
            if (c.WithPassword)
                s["LogWithPassword"].Checked = true;
            EXPECT_EQ(BuildPackets(*c.Spec, s, CashiersContext(2, c.Ignored)), TPackets{c.Packet})
                << c.Spec->FrameClass << " " << locale;
        }
    }
}

TEST(CashierPackets, PasswordsAreMaskedInTheViews)
{
    const QByteArray shown = "*";
    struct Case {
        QByteArray Packet;
        QByteArray Masked;
    };
    // The expected masks are made from a single letter, yet "secret" has six. The comparison
    // therefore holds only if a mask has the same width for any length of password. The last two
    // packets carry no password and must pass unchanged.
    const Case cases[] = {
        {"6#pX\rY\rsecret\r", "6#pX\rY\r" + MaskSecretFields("s", {{0, 1}}) + "\r"},
        {"5#pold\rnew\r",
         "5#p" + MaskSecretFields("o", {{0, 1}}) + "\r" + MaskSecretFields("n", {{0, 1}}) + "\r"},
        {"2#pX\rsecret\r", "2#pX\r" + MaskSecretFields("s", {{0, 1}}) + "\r"},
        {"#pX\rY\r", "#pX\rY\r"},
        {"3#pX\r", "3#pX\r"},
    };
    for (const Case &c : cases) {
        const QByteArray masked = MaskSecretFields(c.Packet, CashierPasswordFields(c.Packet));
        EXPECT_EQ(masked, c.Masked) << c.Packet.constData();
        EXPECT_TRUE(masked == c.Packet || masked.contains(shown));
    }
}

TEST(CashierPackets, ThePasswordDefaultsComeFromTheSettings)
{
    QTemporaryDir dir;
    // Redirects the settings file into the temporary folder, which is still empty, so the first
    // frame finds no setting. The source is global and the lambda refers to dir, so it has to be
    // reset before the test ends.
    SetCommonDocumentsFolderSource([&dir] { return dir.path() + "/"; });
    {
        TCashierPasswordFrame frame(TCashierAddToListFrameSpec);
        frame.LoadSettings();
        EXPECT_EQ(frame.State().Text("Password"), CashiersMyLock) << "the sample value without a setting";
    }
    {
        // The block ends the TIniFile before the second frame loads its settings from the same
        // file.
        TIniFile ini(GetSettingsFileName());
        ini.WriteString("CashierFrames", "OldPassword", "stare");
        ini.WriteString("CashierFrames", "NewPassword", "nowe");
    }
    TCashierPasswordFrame frame(TCashierPasswordChangeFrameSpec);
    frame.LoadSettings();
    EXPECT_EQ(frame.State().Text("OldPassword"), "stare");
    EXPECT_EQ(frame.State().Text("NewPassword"), "nowe");
    SetCommonDocumentsFolderSource(nullptr);
}

// Reads and sends cashiers over TCP (true) or the pseudo-terminal (false). Reader is declared
// after On, and TearDown detaches it from the link before either is destroyed.
class CashiersOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
        Reader.SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Reader.SetCommunicationObject(nullptr); }
    // Sets the emulator's list, one cashier per line with tab-separated name, password and status.
    // Each call also writes the endless switch, so a plain call turns it off again.
    void SetCashiers(const QByteArray &List, bool Endless = false)
    {
        Emu.withState([&](EmulatorState &S) {
            S.values["cashiers"] = List;
            S.values["cashiers.endless"] = Endless ? "1" : "0";
        });
    }
    // Returns the frames received since the last call: it waits for the emulator to be idle,
    // collects them and clears the transcript, so each check sees only its own requests.
    QList<QByteArray> Requests()
    {
        Emu.waitForIdle();
        QList<QByteArray> keys;
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame)
                keys.append(entry.request.data);
        Emu.clearTranscript();
        return keys;
    }
    QList<QByteArray> Lines() const { return Reader.State()["Data"].Lines; }
    // Runs the read; an exception's message, empty when none came.
    QString Read()
    {
        try {
            Reader.Execute();
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    TCashiersReadFrame Reader;
};

TEST_P(CashiersOnEmulator, TheListIsReadUpToTheEmptyName)
{
    SetCashiers({});
    EXPECT_EQ(Read(), QString());
    // The first request is "7;0#p" and the following ones are "7;1#p". An empty list is known from
    // the first answer, so nothing more is asked.
    EXPECT_EQ(Requests(), QList<QByteArray>{"7;0#p"});
    EXPECT_TRUE(Lines().isEmpty());

    SetCashiers("Anna\tx\t1\nJan\ty\t0\nOla\tz\t2");
    EXPECT_EQ(Read(), QString());
    // Three cashiers take four requests, as the end is recognised only by the answer with an empty
    // name. Of the statuses 1, 0 and 2 only 1 is shown as "Dostępny".
    EXPECT_EQ(Requests(), (QList<QByteArray>{"7;0#p", "7;1#p", "7;1#p", "7;1#p"}));
    EXPECT_EQ(Lines(),
              (QList<QByteArray>{ToBytes(QStringLiteral("Numer: 1, Nazwa: \"Anna\", Status: Dostępny")),
                                 ToBytes(QStringLiteral("Numer: 2, Nazwa: \"Jan\", Status: Niedostępny")),
                                 ToBytes(QStringLiteral("Numer: 3, Nazwa: \"Ola\", Status: Niedostępny"))}));

    // A second read starts again from the first cashier.
    SetCashiers("Anna\tx\t1");
    EXPECT_EQ(Read(), QString());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"7;0#p", "7;1#p"}));
    // One line, not four: the lines of the previous read are cleared.
    EXPECT_EQ(Lines().size(), 1);
}

TEST_P(CashiersOnEmulator, ABadAnswerKeepsTheLinesRead)
{
    SetCashiers("Anna\tx\t1\nJan\ty\t1");
    EmulatorFault bad;
    bad.kind = EmulatorFault::Kind::BadCheck;
    // The fault hits the second request, when Anna's line is already stored. Two requests in all
    // show that the damaged answer is not asked for again.
    bad.selector = "7;1#p";
    bad.times = 1;
    Emu.addFault(bad);
    EXPECT_THROW(Reader.Execute(), EInvalidPacketCRC);
    EXPECT_EQ(Lines().size(), 1);
    EXPECT_EQ(Requests().size(), 2);
}

TEST_P(CashiersOnEmulator, AnEndlessListStopsAtTheLimit)
{
    SetCashiers({}, true);
    // The limit ends the read with an error message, but the records received so far stay in the
    // frame, and no request goes beyond kMaxDeviceRecords.
    EXPECT_EQ(Read(), FormatMessage(rstrReadLimitReached, {QString::number(kMaxDeviceRecords)}));
    EXPECT_EQ(Requests().size(), kMaxDeviceRecords);
    EXPECT_EQ(Lines().size(), kMaxDeviceRecords);
}

TEST_P(CashiersOnEmulator, TheSendFramesKeepTheListAndMaskThePasswords)
{
    QPlainTextEdit sent;
    On.Link->SentView = &sent;
    int Sent = 0;
    // Sends one frame with the fields changed by Set. Sent counts across calls, because
    // waitForRequests is given the running total. A failed ASSERT_TRUE leaves only this lambda,
    // and the test goes on with its next line.
    auto send = [this, &Sent](const FrameSpec &Spec, const std::function<void(TFrameState &)> &Set) {
        TCashierPasswordFrame frame(Spec);
        frame.SetCommunicationObject(On.Link.get());
        TFrameState s = frame.State();
        Set(s);
        frame.SetState(s);
        frame.Execute();
        // The frame is detached while the link still exists, since it is destroyed when the lambda
        // returns.
        frame.SetCommunicationObject(nullptr);
        ASSERT_TRUE(Emu.waitForRequests(++Sent));
        Emu.waitForIdle();
    };
    SetCashiers({});
    send(TCashierAddToListFrameSpec, [](TFrameState &S) { S["Cashier"].Text = "Ewa"; });
    EXPECT_FALSE(sent.toPlainText().contains(QStringLiteral("MójZamek"))) << sent.toPlainText().toStdString();
    EXPECT_TRUE(sent.toPlainText().contains(QStringLiteral("*")));
    send(TCashierLoginFrameSpec, [](TFrameState &S) {
        S["Cashier"].Text = "Ewa";
        S["LogWithPassword"].Checked = true;
    });
    EXPECT_FALSE(sent.toPlainText().contains(QStringLiteral("MójZamek")));
    EXPECT_EQ(Emu.state().values.value("cashier.logged"), "Ewa");
    EXPECT_EQ(Emu.state().lastError, 0);
    send(TCashierPasswordChangeFrameSpec, [](TFrameState &) {});
    // The three sends build on each other: the first adds Ewa, the login needs her in the list,
    // and the change replaces the initial password with "TenInny".
    EXPECT_EQ(Emu.state().values.value("cashiers"), "Ewa\tTenInny\t1");
    // The view is a local widget, so the link must let go of it before the test returns.
    On.Link->SentView = nullptr;
    // Called only to wait for the emulator and drop the requests of the sends.
    Requests();
    EXPECT_EQ(Read(), QString());
    EXPECT_EQ(Lines(),
              QList<QByteArray>{ToBytes(QStringLiteral("Numer: 1, Nazwa: \"Ewa\", Status: Dostępny"))});
}

// Gives the instances readable endings, "/Tcp" and "/Pty", in the test list.
INSTANTIATE_TEST_SUITE_P(Links, CashiersOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

} // namespace
