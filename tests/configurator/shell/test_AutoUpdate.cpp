// The self-updater against a loopback HTTPS update server: the version decision and its messages, the
// offers, the download folder of a round, the signed archives and the start of the updater program (through a
// recording starter: no test runs pkexec or the updater here).

#include "AutoUpdate.h"
#include "Common.h"
#include "Data.Utils.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "UpdateTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Content of the UPDATER_EXE resource in these tests. A portable copy must end up with exactly
// these bytes beside the program, and an installed updater must match them before it is started.
const QByteArray UpdaterBytes = "#!/bin/sh\n# the embedded updater\n";

// Takes the place of the real dialogs. Calls are written to Events in the order they arrive, and
// the answers are stored instead of run, so a test decides when the user answers by calling Yes or
// Select itself.
class RecordingDialogs : public TUpdaterDialogs {
public:
    void ShowInfo(const QString &Info, bool HideButtons) override
    {
        // The suffix makes a notice without buttons distinguishable: "info:text" can be closed by
        // the user, "info:text:nobuttons" cannot be answered through a button.
        Events << QStringLiteral("info:") + Info + (HideButtons ? QStringLiteral(":nobuttons") : QString());
    }
    void HideInfo() override { Events << QStringLiteral("hide"); }
    void ShowError(const QString &Error, const QString &) override
    {
        // The second argument is dropped, so the comparisons cover the main error text alone.
        Events << QStringLiteral("error:") + Error;
    }
    void ShowQuestion(const QString &Question, TDialogMethod OnYes, TDialogMethod) override
    {
        Events << QStringLiteral("question:") + Question;
        // The latest question replaces the stored answer. The callback for No is not kept, so no
        // test can answer with it.
        Yes = std::move(OnYes);
    }
    void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                     int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelect) override
    {
        // The first arg() call fills %1 to %3 in one pass, leaving %4 and %5 for the two numbers.
        // Three items with the first one preselected give "select:caption|prompt|a;b;c|0|3".
        Events << QStringLiteral("select:%1|%2|%3|%4|%5")
                      .arg(Caption, Prompt, Items.join(u';'))
                      .arg(DefaultIndex)
                      .arg(VisibleItemsCount);
        Select = std::move(OnSelect);
    }
    QStringList Events;
    TDialogMethod Yes;
    TOnDialogGetInt Select;
};

// Waits in steps of 10 ms while events keep running, which the network replies and timers need; a
// plain sleep would hold them up. The condition is evaluated once more at the end, so success in
// the last step still counts.
bool WaitFor(const std::function<bool()> &Condition, int TimeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Condition() && clock.elapsed() < TimeoutMs)
        QTest::qWait(10);
    return Condition();
}

class AutoUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The online settings are shared by the whole process. They are saved before the first
        // change and put back in TearDown, so other tests do not see this server or key.
        Saved = OnlineSettings();
        Server.TrustInThisProcess();
        // Every test has its own server and its own key pair; the public half goes into the
        // settings, and Publish signs with the private one.
        OnlineSettings().UpdateServerURL = Server.BaseUrl();
        OnlineSettings().UpdatePublicKey = Key.PublicKeyHex();
        OnlineSettings().TransferTimeout = 5000;

        QDir().mkpath(Dir.filePath(QStringLiteral("prog")));
        QDir().mkpath(Dir.filePath(QStringLiteral("res")));
        testsupport::writeFile(Dir.filePath(QStringLiteral("res/UPDATER_EXE")), UpdaterBytes);
        SetResourceRoot(Dir.filePath(QStringLiteral("res")));
        SetPublicDocumentsFolder(Dir.filePath(QStringLiteral("docs")));
        // The updater tells a portable copy by its surroundings: here the program's folder is
        // writable. The installed case below names another folder and takes the write permission
        // away.
        SetProgramFileName(Dir.filePath(QStringLiteral("prog/Halvor2"))); // portable

        Updater.SetDialogs(&Dialogs);
        // The program is stored as entry 0 and its arguments behind it. Returning true reports a
        // successful start, after which the updater asks for the end of the program, counted in
        // Terminated.
        Updater.SetStarter([this](const QString &Program, const QStringList &Arguments) {
            Started << (QStringList{Program} + Arguments);
            return true;
        });
        Updater.SetTerminate([this] { ++Terminated; });
        Updater.SetVersionText([this] { return Current + QStringLiteral(" (64bit)"); });
        // Files in the temporary folder belong to the user running the tests, so that user has to
        // count as the trusted owner for an installed updater to be accepted at all.
        Updater.SetTrustedOwner(getuid());
    }

    // The downloads go first, while the settings, the server and the dialogs they may refer to
    // still exist. The empty strings take back the paths set in SetUp.
    void TearDown() override
    {
        Updater.Downloaders.Clear();
        OnlineSettings() = Saved;
        SetResourceRoot(QString());
        SetPublicDocumentsFolder(QString());
        SetProgramFileName(QString());
    }

    // Publishes a version file with one section and one key. Setting the route again replaces the
    // earlier answer, so a later check in the same test sees the new version.
    void Offer(const QString &Version)
    {
        Server.SetRoute("/Halvor2Version.txt",
                        THttpRoute{200, "[Halvor2]\r\nVersion=" + Version.toUtf8() + "\r\n", {}, 0, false});
    }

    // Runs a check and waits until the version file has been handled.
    void Check(bool Manual)
    {
        Updater.Execute(Manual);
        // The version file is the first download of a round, hence item 0. A failed ASSERT leaves
        // only this helper, not the test that called it, so the callers check the resulting
        // dialogs themselves.
        ASSERT_TRUE(WaitFor([this] { return !Updater.Downloaders.Item(0)->GetIsProcessing(); }));
        QCoreApplication::processEvents();
    }

    // Publishes an archive holding the entries under its name, signed with Signer (no ".sig" when null).
    void Publish(const QByteArray &Name, const QList<QPair<QString, QByteArray>> &Entries,
                 const TTestSigningKey *Signer)
    {
        // The signature is made over the bytes of the finished archive, not over its entries.
        // Publish has to run before the offer is answered, as the download starts with the answer.
        const QByteArray archive = MakeZip(Entries);
        Server.SetRoute("/" + Name, THttpRoute{200, archive, {}, 0, false});
        // A missing signature is an explicit 404, because a loop publishes several cases under one
        // name and the ".sig" of the case before would otherwise still be served.
        if (Signer)
            Server.SetRoute("/" + Name + ".sig", THttpRoute{200, Signer->Sign(archive), {}, 0, false});
        else
            Server.SetRoute("/" + Name + ".sig", THttpRoute{404, {}, {}, 0, false});
    }

    // The portable offer answered with Choice; waits until the download round has ended.
    void ChoosePortable(int Choice)
    {
        Offer(QStringLiteral("2.1.0.10"));
        Check(false);
        ASSERT_TRUE(Dialogs.Select);
        Dialogs.Select(Choice);
        // Choice 0 starts no download and shows no notice, so waiting would just use up the
        // timeout. The result is not checked here; a missing "hide" shows in the events the tests
        // compare. A caller that repeats this must clear Events first, or an old "hide" ends the
        // wait at once.
        if (Choice != 0)
            WaitFor([this] { return Dialogs.Events.contains(QStringLiteral("hide")); });
        QCoreApplication::processEvents();
    }

    QTemporaryDir Dir;
    TOnlineSettings Saved;
    THttpTestServer Server;
    TTestSigningKey Key = MakeSigningKey();
    RecordingDialogs Dialogs;
    // Declared after Server and Dialogs and therefore destroyed before them, so the pointer passed
    // to SetDialogs does not outlive its target.
    TApplicationUpdater Updater;
    QList<QStringList> Started;
    int Terminated = 0;
    QString Current = QStringLiteral("2.1.0.9");
};

TEST(VersionTexts, ParseAndCompare)
{
    // The starting 9s differ from the expected results, so a part the parser left untouched would
    // be noticed.
    quint16 a = 9, b = 9, c = 9, d = 9;
    // Four parts are enough for success. "x" is no number and 70000 exceeds the 65535 that a
    // quint16 holds, so both become 0 and the result is 1, 0, 3, 0.
    EXPECT_TRUE(TApplicationUpdater::ParseVersionString(QStringLiteral("1.x.3.70000"), a, b, c, d));
    EXPECT_EQ(QList<int>({a, b, c, d}), QList<int>({1, 0, 3, 0}));
    // Text after a NUL character makes the part no number, as any other text does.
    EXPECT_TRUE(TApplicationUpdater::ParseVersionString(
        QStringLiteral("9") + QChar(0) + QStringLiteral("x.2.3.4"), a, b, c, d));
    EXPECT_EQ(QList<int>({a, b, c, d}), QList<int>({0, 2, 3, 4}));
    // The number of parts decides failure: three, none and five are refused, whatever the parts
    // contain.
    EXPECT_FALSE(TApplicationUpdater::ParseVersionString(QStringLiteral("1.2.3"), a, b, c, d));
    EXPECT_FALSE(TApplicationUpdater::ParseVersionString(QString(), a, b, c, d));
    EXPECT_FALSE(TApplicationUpdater::ParseVersionString(QStringLiteral("1.2.3.4.5"), a, b, c, d));
    EXPECT_TRUE(TApplicationUpdater::UpdateIsAvailable(2, 1, 0, 10, 2, 1, 0, 9));
    EXPECT_FALSE(TApplicationUpdater::UpdateIsAvailable(2, 0, 9, 99, 2, 1, 0, 0));
    EXPECT_EQ(GetFileNameFromURL(QStringLiteral("https://a/b/Halvor2.zip")), QStringLiteral("Halvor2.zip"));
    EXPECT_EQ(GetFileNameFromURL(QStringLiteral("plain")), QStringLiteral("plain"));

    // The running program's own version, without its bitness.
    TApplicationUpdater updater;
    // No version text was set on this updater, so it has to find the version by itself, and the
    // result must equal the version the build was given.
    ASSERT_TRUE(updater.GetCurrentVersion(a, b, c, d));
    EXPECT_EQ(QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d), QStringLiteral(HALVOR_VERSION));
}

TEST_F(AutoUpdateTest, VersionDecisionAndItsMessages)
{
    // Offers says whether the new version is proposed, Parses whether the offered text has four
    // parts. The two together with the manual flag select one of the three branches below.
    struct {
        const char *Offered;
        const char *Current;
        bool Offers;
        bool Parses;
    } cases[] = {
        {"2.1.0.10", "2.1.0.9", true, true},  {"2.1.0.9", "2.1.0.9", false, true},
        {"2.0.9.99", "2.1.0.0", false, true}, {"3.0.0.0", "2.9.9.9", true, true},
        {"2.2.0", "2.1.0.9", false, false},   {"", "2.1.0.9", false, false},
    };
    for (const auto &c : cases) {
        // An automatic check speaks up only for a newer version. A check the user asked for also
        // confirms that the program is current, but stays silent when the offered version cannot
        // be read.
        for (bool manual : {false, true}) {
            SCOPED_TRACE(std::string(c.Offered) + " against " + c.Current + (manual ? " (manual)" : ""));
            Dialogs.Events.clear();
            Current = QString::fromLatin1(c.Current);
            Offer(QString::fromLatin1(c.Offered));
            Check(manual);
            if (c.Offers) {
                ASSERT_EQ(Dialogs.Events.size(), 1);
                // The whole text is compared, including the order of the choices, because the
                // index handed to Select refers to that order. Index 0, preselected, is the choice
                // that changes nothing.
                EXPECT_EQ(
                    Dialogs.Events[0],
                    QStringLiteral("select:Dostępna jest nowa wersja aplikacji|Dostępna jest nowa wersja "
                                   "aplikacji Halvor2.\r\nAktualna wersja: %1, nowa wersja: %2.\r\n\r\nCo "
                                   "chcesz w związku z tym zrobić?|Kontynuuj pracę bez aktualizowania "
                                   "programu;Wymień program na nowy i następnie go uruchom;Uruchom proces "
                                   "instalacji programu w systemie|0|3")
                        .arg(QString::fromLatin1(c.Current), QString::fromLatin1(c.Offered)));
            } else if (manual && c.Parses) {
                EXPECT_EQ(Dialogs.Events,
                          QStringList{QStringLiteral("info:Wersja %1 aplikacji Halvor2 jest aktualna.")
                                          .arg(QString::fromLatin1(c.Current))});
            } else {
                EXPECT_TRUE(Dialogs.Events.isEmpty());
            }
        }
    }

    // A current version without four parts, and a missing version file, end the check silently.
    Dialogs.Events.clear();
    Current = QStringLiteral("2.1");
    Offer(QStringLiteral("9.0.0.0"));
    Check(true);
    Server.SetRoute("/Halvor2Version.txt", THttpRoute{404, "missing", {}, 0, false});
    // Current is readable again, so the silence of the second check is due to the missing version
    // file alone.
    Current = QStringLiteral("2.1.0.9");
    Check(true);
    EXPECT_TRUE(Dialogs.Events.isEmpty());
}

TEST_F(AutoUpdateTest, ContinuingWithoutUpdateDownloadsNothing)
{
    ChoosePortable(0);
    EXPECT_EQ(Updater.Downloaders.Count(), 1);
    // The one request is for the version file; neither an archive nor a signature was asked for.
    EXPECT_EQ(Server.Requests().size(), 1);
    EXPECT_TRUE(Started.isEmpty());
    EXPECT_EQ(Terminated, 0);
}

TEST_F(AutoUpdateTest, ASecondCheckCancelsTheFirstAndStartsFromAnEmptyFolder)
{
    Server.SetRoute("/Halvor2Version.txt",
                    THttpRoute{200, "[Halvor2]\r\nVersion=9.0.0.0\r\n", {}, 1500, false});
    // Called directly, because Check would wait until this slow round had ended, and the second
    // check has to arrive while it is running.
    Updater.Execute(false);
    TFileDownloader *first = Updater.Downloaders.Item(0);
    // Makes sure the first request has reached the server, so that the second check really
    // interrupts a transfer. The pointer first is not used after that check, which replaces the
    // downloads.
    ASSERT_TRUE(WaitFor([this] { return Server.Requests().size() == 1; }));
    EXPECT_TRUE(first->GetIsProcessing());

    // Left-overs of the first round, and links that must not be followed when the folder is emptied.
    const QString outside = Dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    testsupport::writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    // Directory ends with a separator, so file names are appended to it directly.
    testsupport::writeFile(Updater.Directory + QStringLiteral("stray.txt"), "stray");
    ASSERT_TRUE(QFile::link(outside, Updater.Directory + QStringLiteral("link")));

    // The same version as Current. The second round thus has a message of its own, different from
    // the offer the first round would have made.
    Offer(QStringLiteral("2.1.0.9"));
    Check(true);
    EXPECT_FALSE(QFileInfo::exists(Updater.Directory + QStringLiteral("stray.txt")));
    EXPECT_FALSE(QFileInfo(Updater.Directory + QStringLiteral("link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_EQ(Updater.Downloaders.Count(), 1);
    // Longer than the 1500 in the first route, so a late answer of the cancelled round would have
    // arrived and been recorded before the events are compared.
    QTest::qWait(1700);
    // Only the second round spoke: "up to date", no offer of 9.0.0.0.
    EXPECT_EQ(Dialogs.Events,
              QStringList{QStringLiteral("info:Wersja 2.1.0.9 aplikacji Halvor2 jest aktualna.")});

    // The download folder itself being a link: the link goes, its target stays.
    const QString folder = QDir::cleanPath(Updater.Directory);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, folder));
    Updater.Reset();
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
}

TEST_F(AutoUpdateTest, AVerifiedProgramGoesToTheEmbeddedUpdaterOfAPortableCopy)
{
    // The entry has the archive's name without ".zip". The updater looks for the program under
    // that name, as the last case of the unverifiable downloads shows.
    Publish("Halvor2.zip", {{QStringLiteral("Halvor2"), "#!/bin/sh\necho new\n"}}, &Key);
    ChoosePortable(1);
    ASSERT_EQ(Started.size(), 1);
    const QString updater = Dir.filePath(QStringLiteral("prog/Updater"));
    // The order of the arguments is the contract with the updater program: the process to wait
    // for, the new program in the download folder, then the folder to put it in.
    EXPECT_EQ(
        Started[0],
        (QStringList{updater, QStringLiteral("--wait-pid=%1").arg(QCoreApplication::applicationPid()),
                     Updater.Directory + QStringLiteral("Halvor2"), Dir.filePath(QStringLiteral("prog"))}));
    // The folder held no updater before, so this file was written from the resource during the
    // round.
    EXPECT_EQ(testsupport::readFile(updater), UpdaterBytes);
    EXPECT_TRUE(QFileInfo(updater).isExecutable());
    EXPECT_TRUE(QFileInfo(Updater.Directory + QStringLiteral("Halvor2")).isExecutable());
    // The archive and its signature stay for the updater, which checks them again.
    EXPECT_TRUE(QFileInfo::exists(Updater.Directory + QStringLiteral("Halvor2.zip")));
    EXPECT_TRUE(QFileInfo::exists(Updater.Directory + QStringLiteral("Halvor2.zip.sig")));
    // mid(1) leaves out the offer, which the version test compares in full. What remains is the
    // notice while downloading and its removal, with no error behind it.
    EXPECT_EQ(Dialogs.Events.mid(1),
              (QStringList{QStringLiteral("info:Pobieranie plików instalacyjnych...:nobuttons"),
                           QStringLiteral("hide")}));
    EXPECT_EQ(Terminated, 1);
}

TEST_F(AutoUpdateTest, AnInstalledCopyElevatesOnlyTheProtectedUpdaterOfItsPrefix)
{
    const QString bin = Dir.filePath(QStringLiteral("prefix/bin"));
    QDir().mkpath(bin);
    SetProgramFileName(bin + QStringLiteral("/Halvor2"));
    const QString installed = bin + QStringLiteral("/Updater");
    // Sets the full permission set, owner 7 and the others 5, plus Extra. It replaces what was
    // there, so the group write permission of one case does not linger, and it serves both the
    // updater file and its folder.
    const auto protect = [&](const QString &Path, QFileDevice::Permissions Extra) {
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther | Extra);
    };
    Publish("Halvor2Setup.zip", {{QStringLiteral("Halvor2Setup"), "#!/bin/sh\necho setup\n"}}, &Key);

    // A start needs both conditions: the same bytes as the embedded updater, and no write
    // permission for the group. The second row breaks the first condition and the third row the
    // second.
    struct {
        const char *Name;
        QByteArray Bytes;
        QFileDevice::Permissions Extra;
        bool Starts;
    } cases[] = {
        {"the embedded copy, protected", UpdaterBytes, {}, true},
        {"a different file", "#!/bin/sh\necho other\n", {}, false},
        {"the embedded copy, writable by the group", UpdaterBytes, QFileDevice::WriteGroup, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Started.clear();
        Terminated = 0;
        Dialogs.Events.clear();
        // The file has to be written and protected while the folder is still writable; the folder
        // is closed just afterwards.
        testsupport::writeFile(installed, c.Bytes);
        protect(installed, c.Extra);
        // An installed copy: its folder is one the user cannot write.
        QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                       QFileDevice::ExeOther);
        Offer(QStringLiteral("2.1.0.10"));
        // With a folder that cannot be written the offer is a yes-or-no question about the
        // installation, not the list of three choices a portable copy gets.
        Check(false);
        ASSERT_EQ(Dialogs.Events.size(), 1);
        EXPECT_TRUE(Dialogs.Events[0].startsWith(
            QStringLiteral("question:Dostępna jest nowa wersja aplikacji Halvor2.\r\n"
                           "Aktualna wersja: 2.1.0.9, nowa wersja: 2.1.0.10.")));
        EXPECT_TRUE(Dialogs.Events[0].endsWith(QStringLiteral("Czy uruchomić proces jej instalacji?")));
        ASSERT_TRUE(Dialogs.Yes);
        Dialogs.Yes();
        ASSERT_TRUE(WaitFor([this] { return Dialogs.Events.contains(QStringLiteral("hide")); }));
        if (c.Starts) {
            ASSERT_EQ(Started.size(), 1);
            // Only the end is compared, since the folder holding pkexec depends on the system.
            EXPECT_TRUE(Started[0][0].endsWith(QStringLiteral("pkexec")));
            // The elevated program is the updater already installed, not a fresh copy. It gets no
            // target folder, as the setup program is to be run and not copied over the old one.
            EXPECT_EQ(Started[0].mid(1),
                      (QStringList{installed,
                                   QStringLiteral("--wait-pid=%1").arg(QCoreApplication::applicationPid()),
                                   Updater.Directory + QStringLiteral("Halvor2Setup")}));
            EXPECT_EQ(Terminated, 1);
        } else {
            EXPECT_TRUE(Started.isEmpty());
            EXPECT_EQ(Terminated, 0);
        }
        // Nothing was written beside the installed program.
        EXPECT_EQ(QDir(bin).entryList(QDir::Files).size(), 1);
        // Gives the owner write access back. Without it the next case could not write its updater,
        // and the temporary folder could not be removed at the end.
        protect(bin, {});
    }
}

TEST_F(AutoUpdateTest, AnUnverifiableDownloadStartsNothing)
{
    // A proper key pair whose public half is not in the settings: the signature is well formed,
    // but belongs to someone else.
    const TTestSigningKey stranger = MakeSigningKey();
    // Two levels up from the download folder is docs/Quelmar, so this is where "../../escaped"
    // would land if the entry were unpacked as named.
    const QString outside = Dir.filePath(QStringLiteral("docs/Quelmar/escaped"));
    // The first three rows fail at the signature. The last two are signed with the expected key
    // and fail on their contents, so a good signature alone does not lead to a start.
    struct {
        const char *Name;
        QList<QPair<QString, QByteArray>> Entries;
        const TTestSigningKey *Signer;
        bool WithKey;
    } cases[] = {
        {"signed with another key", {{QStringLiteral("Halvor2"), "new"}}, &stranger, true},
        {"no signature on the server", {{QStringLiteral("Halvor2"), "new"}}, nullptr, true},
        {"no public key in the settings", {{QStringLiteral("Halvor2"), "new"}}, &Key, false},
        {"an entry leaving the folder",
         {{QStringLiteral("../../escaped"), "x"}, {QStringLiteral("Halvor2"), "new"}},
         &Key,
         true},
        {"no file of the archive's name", {{QStringLiteral("Other"), "new"}}, &Key, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Started.clear();
        Terminated = 0;
        Dialogs.Events.clear();
        // Set anew for each case, because the third one empties it and the following cases need
        // the key again.
        OnlineSettings().UpdatePublicKey = c.WithKey ? Key.PublicKeyHex() : QString();
        Publish("Halvor2.zip", c.Entries, c.Signer);
        ChoosePortable(1);
        EXPECT_TRUE(Started.isEmpty());
        EXPECT_EQ(Terminated, 0);
        // mid(2) skips the offer and the download notice. The notice is hidden before the error
        // appears, and every cause gives the same message.
        EXPECT_EQ(Dialogs.Events.mid(2),
                  (QStringList{QStringLiteral("hide"), QStringLiteral("error:") + rstrUpdateNotVerified}));
        EXPECT_FALSE(QFileInfo::exists(outside));
        // A refused download does not even bring the embedded updater out beside the program.
        EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("prog/Updater"))));
    }
}

TEST_F(AutoUpdateTest, AFailedDownloadHidesTheNoticeAndSaysNothing)
{
    // The second route has the status 200, so the failure must be recognized by more than the
    // status. Both iterations expect the same events.
    for (const THttpRoute &route :
         {THttpRoute{404, "missing", {}, 0, false}, THttpRoute{200, {}, {}, 0, true}}) {
        Started.clear();
        Dialogs.Events.clear();
        Server.SetRoute("/Halvor2.zip", route);
        ChoosePortable(1);
        // Unlike a failed verification, a failed transfer adds no error after "hide".
        EXPECT_EQ(Dialogs.Events.mid(1),
                  (QStringList{QStringLiteral("info:Pobieranie plików instalacyjnych...:nobuttons"),
                               QStringLiteral("hide")}));
        // The signature is requested only once the archive has arrived, so a failed archive causes
        // no second request.
        EXPECT_TRUE(Server.RequestsFor("/Halvor2.zip.sig").isEmpty());
        EXPECT_TRUE(Started.isEmpty());
        EXPECT_EQ(Terminated, 0);
    }
}

} // namespace
