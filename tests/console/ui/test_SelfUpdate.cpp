// The console's self-update against the loopback HTTPS server: the version comparison and its messages, the
// download and unpacking of the installer stream, the signature check, and how the updater is started for an
// installed and for a portable console. No test runs pkexec: a recording starter stands in.
#include "Common.IniFile.h"
#include "Common.h"
#include "ConsoleAutoUpdate.h"
#include "HttpTestServer.h"
#include "MessageBoxes.h"
#include "UpdateTestFiles.h"
#include "Updater.Package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

using namespace console;

namespace {

// 34 bytes of script and 3000 filler bytes, 3034 in all.
const QByteArray Installer = QByteArray("#!/bin/sh\necho HalvorPL installer\n") + QByteArray(3000, '\x7f');

// The installer stream: the length in 4 bytes (little-endian), then the zlib stream.
QByteArray Stream(const QByteArray &Data, quint32 Length)
{
    // compress needs room for the worst case and then writes the true size back into this
    // variable.
    uLongf size = compressBound(uLong(Data.size()));
    QByteArray z(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef *>(z.data()), &size, reinterpret_cast<const Bytef *>(Data.constData()),
             uLong(Data.size()));
    // Cuts off the unused end of the buffer, whose zero bytes would otherwise be signed and served
    // as part of the stream.
    z.resize(qsizetype(size));
    QByteArray out(4, '\0');
    // Lowest byte first: 3034 is 0x0BDA and goes out as DA 0B 00 00. Length is separate from Data
    // so that a test can state a length that does not fit.
    for (int i = 0; i < 4; ++i)
        out[i] = char(Length >> (8 * i));
    return out + z;
}

// A file that cannot be opened gives a marker and not an empty array, so a comparison cannot
// mistake a missing file for an empty one.
QByteArray ReadFile(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &Name, const QByteArray &Data)
{
    // The tests name files in folders that do not exist yet, so the path is made first.
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile f(Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

THttpRoute Route(int Status, const QByteArray &Body)
{
    THttpRoute route;
    route.Status = Status;
    route.Body = Body;
    return route;
}

// One call of the updater starter, kept in place of a started process.
struct Started {
    QString Program;
    QStringList Arguments;
};

// The console's folders, settings file and hooks are global to the process. SetUp points them at a
// temporary folder and at this fixture, and TearDown has to put each one back, or the next test
// would work on a deleted folder and call into a destroyed fixture.
struct SelfUpdate : ::testing::Test {
    void SetUp() override
    {
        Server.TrustInThisProcess();
        SetResourceRoot(Dir.filePath(QStringLiteral("res")));
        // The updater embedded in the console is read from the resource root; a portable console
        // writes these bytes beside itself.
        WriteFile(Dir.filePath(QStringLiteral("res/UPDATER_EXE")), UpdaterBytes);
        SetPublicDocumentsFolder(Dir.filePath(QStringLiteral("docs")));
        SetProgramFileName(Dir.filePath(QStringLiteral("prog/HalvorPL"))); // portable
        QDir().mkpath(Dir.filePath(QStringLiteral("prog")));
        SetUpdateSettingsFile(Dir.filePath(QStringLiteral("QX210Dg.Ini")));
        Settings(Server.BaseUrl() + QStringLiteral("/"), Key.PublicKeyHex());
        SetOwnVersionSource([this] { return OwnVersion; });
        // Returning true reports a successful start, after which the console goes on to end
        // itself. Nothing is run.
        SetUpdaterStarter([this](const QString &P, const QStringList &A) {
            Starts.push_back({P, A});
            return true;
        });
        // Counts the request to end, which would otherwise take the test process with it.
        SetUpdateTerminate([this] { ++Terminated; });
    }
    void TearDown() override
    {
        // The three hooks hold this fixture's address, so they are removed before it is destroyed.
        SetUpdaterStarter(nullptr);
        SetUpdateTerminate(nullptr);
        SetOwnVersionSource(nullptr);
        SetUpdateSettingsFile(QString());
        // Back to owner 0; the installed case replaces it by the id of the user running the test.
        SetTrustedUpdaterOwner(0);
        SetResourceRoot(QString());
        SetPublicDocumentsFolder(QString());
        SetProgramFileName(QString());
    }
    // Writes both values on each call, so an empty PublicKey replaces the key written by SetUp.
    void Settings(const QString &Url, const QString &PublicKey)
    {
        TIniFile ini(Dir.filePath(QStringLiteral("QX210Dg.Ini")));
        ini.WriteString(QStringLiteral("Update"), QStringLiteral("ServerURL"), Url);
        ini.WriteString(QStringLiteral("Update"), QStringLiteral("PublicKey"), PublicKey);
    }
    void Offer(const QByteArray &Version)
    {
        Server.SetRoute("/HalvorPLVersion.txt", Route(200, "[HalvorPL]\r\n" + Version + "\r\n"));
    }
    // An empty Signature leaves the signature's route as it was. A test that needs it missing
    // after an earlier call has to set a 404 itself.
    void ServeSetup(const QByteArray &Archive, const QByteArray &Signature)
    {
        Server.SetRoute("/HalvorPLSetup.zip", Route(200, Archive));
        if (!Signature.isEmpty())
            Server.SetRoute("/HalvorPLSetup.zip.sig", Route(200, Signature));
    }
    QString Downloaded(const QString &Name) const
    {
        return Dir.filePath(QStringLiteral("docs/Quelmar/HalvorPL/Downloaded/") + Name);
    }

    QTemporaryDir Dir;
    THttpTestServer Server;
    TTestSigningKey Key = MakeSigningKey();
    TScriptedMessageBoxes Boxes;
    QByteArray UpdaterBytes = "#!/bin/sh\n# updater\n";
    QString OwnVersion = QStringLiteral("1.2.3.4");
    QList<Started> Starts;
    int Terminated = 0;
};

} // namespace

TEST(SelfUpdateVersion, ParsesExactlyFourParts)
{
    const struct {
        const char *Text;
        bool Ok;
        quint16 Parts[4];
    } cases[] = {
        {"1.10.0.65535", true, {1, 10, 0, 65535}},
        {"1.x.3.4", true, {1, 0, 3, 4}},
        {"1.2.3", false, {}},
        {"1.2.3.4.5", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // Starting from 9 shows up a part the parser leaves unset: 1.x.3.4 has to overwrite the
        // second with 0.
        quint16 v[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseVersion(QLatin1String(c.Text), v[0], v[1], v[2], v[3]), c.Ok);
        if (c.Ok) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(v[i], c.Parts[i]);
        }
    }
}

TEST_F(SelfUpdate, WhatEachServerVersionLeadsTo)
{
    const struct {
        const char *Own;
        QByteArray Line;
        bool Asked;
        QString Message; // the question or the information, empty: no box
    } cases[] = {
        {"1.2.3.4", "Version=1.2.3.4", false, {}},
        {"1.2.3.4", "Version=1.2.3.4", true, "Wersja aplikacji HalvorPL 1.2.3.4X jest aktualna."},
        {"1.2.3.4", "Version=1.2.3.3", true, "Wersja aplikacji HalvorPL 1.2.3.4X jest aktualna."},
        {"1.9.9.9", "Version=1.10.0.0", false,
         "Dostępna jest nowa wersja aplikacji HalvorPL.\r\nAktualna wersja: 1.9.9.9X, nowa wersja: "
         "1.10.0.0X.\r\n\r\nCzy uruchomić proces jej instalacji?"},
        {"1.2.3.4", "Version=1.3.0", true, {}},
        {"1.2.3.4", "Version=1.3.0.0.0", true, {}},
        {"1.2.3.4", "Wersja=1.3.0.0", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line.toStdString() + (c.Asked ? " asked" : ""));
        // Each round has a No ready, so a question that does come up leads to no download.
        Boxes.Answer(TMessageButton::No);
        // The double keeps the requests of earlier rounds, so the rounds are told apart by the
        // growth of the list.
        const qsizetype before = Boxes.Requests().size();
        // The version source reads this member when it is called, so changing it here takes effect
        // in the check below.
        OwnVersion = QLatin1String(c.Own);
        Offer(c.Line);
        CheckForUpdate(c.Asked);
        if (c.Message.isEmpty()) {
            EXPECT_EQ(Boxes.Requests().size(), before);
        } else {
            ASSERT_EQ(Boxes.Requests().size(), before + 1);
            EXPECT_EQ(Boxes.Requests().last().Text, c.Message);
            if (Boxes.Requests().last().Kind == TMessageKind::Question)
                TQtMessageBoxes::CreateBox(Boxes.Requests().last())
                    ->grab()
                    .save("/tmp/w30/update-question.png");
        }
    }
    EXPECT_TRUE(Server.RequestsFor("/HalvorPLSetup.zip").isEmpty()) << "No was the answer";
    EXPECT_TRUE(Starts.isEmpty());
}

TEST_F(SelfUpdate, WithoutAServerNothingIsAskedEvenWhenTheUserAsks)
{
    // First no address at all, then one where the connection fails. The fixture's server does
    // offer a newer version, and the last check proves that it was not contacted.
    for (const QString &url : {QString(), QStringLiteral("https://127.0.0.1:1")}) {
        SCOPED_TRACE(url.toStdString());
        Settings(url, Key.PublicKeyHex());
        Offer("Version=9.0.0.0");
        CheckForUpdate(true);
        EXPECT_TRUE(Boxes.Requests().isEmpty());
    }
    EXPECT_TRUE(Server.Requests().isEmpty());
}

TEST_F(SelfUpdate, DownloadUnpacksOnlySignedStreamsAndKeepsOtherFiles)
{
    const QByteArray stream = Stream(Installer, quint32(Installer.size()));
    // The ending in capitals is recognised too: the stream is unpacked and the result is named
    // without it.
    Server.SetRoute("/a/HalvorPLSetup.ZIP", Route(200, stream));
    // The signature covers the stream as served, its four length bytes included, and is fetched
    // from the same address with .sig added.
    Server.SetRoute("/a/HalvorPLSetup.ZIP.sig", Route(200, Key.Sign(stream)));
    QString name;
    ASSERT_TRUE(DownloadFile(Server.BaseUrl() + "/a/HalvorPLSetup.ZIP", name, Key.PublicKeyHex()));
    EXPECT_EQ(name, Downloaded(QStringLiteral("HalvorPLSetup")));
    EXPECT_EQ(ReadFile(name), Installer) << "byte-exact";
    EXPECT_TRUE(QFileInfo(name).isExecutable());

    // A stream shorter than its length gives what it holds; a longer one is cut at the length.
    for (const quint32 length : {quint32(Installer.size() + 100), quint32(10)}) {
        const QByteArray odd = Stream(Installer, length);
        Server.SetRoute("/b/Odd.zip", Route(200, odd));
        Server.SetRoute("/b/Odd.zip.sig", Route(200, Key.Sign(odd)));
        ASSERT_TRUE(DownloadFile(Server.BaseUrl() + "/b/Odd.zip", name, Key.PublicKeyHex()));
        // With a stated length of 3134 all 3034 bytes come out; with 10 the result is the first
        // line of the script, line feed included.
        EXPECT_EQ(ReadFile(name), Installer.left(length));
    }

    Server.SetRoute("/c/notes.txt", Route(200, "plain"));
    // No key is passed and no signature served: a file that is not an archive is kept as it came,
    // under its own name.
    ASSERT_TRUE(DownloadFile(Server.BaseUrl() + "/c/notes.txt", name));
    EXPECT_EQ(name, Downloaded(QStringLiteral("notes.txt")));
    EXPECT_EQ(ReadFile(name), QByteArray("plain"));

    Server.SetRoute("/d/missing.txt", Route(404, "no"));
    EXPECT_FALSE(DownloadFile(Server.BaseUrl() + "/d/missing.txt", name));
}

TEST_F(SelfUpdate, AVerifiedInstallerGoesToTheUpdaterAndTheConsoleEnds)
{
    const QByteArray stream = Stream(Installer, quint32(Installer.size()));
    ServeSetup(stream, Key.Sign(stream));
    Offer("Version=1.2.3.5");

    // Portable: the embedded updater written beside the program, unelevated.
    Boxes.Answer(TMessageButton::Yes);
    // The Yes leads through download, signature check and unpacking to the starter, and then to
    // the terminate hook.
    CheckForUpdate(false);
    ASSERT_EQ(Starts.size(), 1);
    const QString written = Dir.filePath(QStringLiteral("prog/Updater"));
    EXPECT_EQ(Starts[0].Program, written);
    EXPECT_EQ(ReadFile(written), UpdaterBytes);
    // The updater is given the console's process id to wait for, followed by the path of the
    // unpacked installer.
    const QString pid = QStringLiteral("--wait-pid=%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(Starts[0].Arguments, (QStringList{pid, Downloaded(QStringLiteral("HalvorPLSetup"))}));
    EXPECT_EQ(Terminated, 1);
    EXPECT_EQ(ReadFile(Downloaded(QStringLiteral("HalvorPLSetup"))), Installer);

    // Installed: pkexec and the updater installed with the program, in a folder the user cannot write.
    const QString bin = Dir.filePath(QStringLiteral("bin"));
    WriteFile(bin + QStringLiteral("/Updater"), UpdaterBytes);
    QFile::setPermissions(bin + QStringLiteral("/Updater"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther);
    // Without the write right on the folder, the updater in it cannot be swapped by the user,
    // which is what makes the console treat it as installed.
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
    SetProgramFileName(bin + QStringLiteral("/HalvorPL"));
    // The test cannot create files owned by root, so its own user id stands for the trusted owner.
    SetTrustedUpdaterOwner(getuid());
    Boxes.Answer(TMessageButton::Yes);
    CheckForUpdate(false);
    // The write right comes back before the checks, because an ASSERT may leave the test and the
    // temporary folder must still be removable.
    QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(Starts.size(), 2);
    EXPECT_TRUE(Starts[1].Program.endsWith(QStringLiteral("/pkexec")));
    EXPECT_EQ(Starts[1].Arguments, (QStringList{bin + QStringLiteral("/Updater"), pid,
                                                Downloaded(QStringLiteral("HalvorPLSetup"))}));
    EXPECT_EQ(Terminated, 2);

    // The updater program accepts what the console left for it: the archive, its signature, the stream form.
    QTemporaryDir privateDir;
    QString error;
    const QString archive = Downloaded(QStringLiteral("HalvorPLSetup.zip"));
    EXPECT_TRUE(UpdatePackage::ArchiveIsSigned(archive, archive + ".sig", Key.PublicKey, error))
        << error.toStdString();
    // Despite the name ending in zip, the file is the length and zlib form, so the updater has to
    // choose UnpackStream.
    EXPECT_FALSE(UpdatePackage::IsZipArchive(archive));
    ASSERT_TRUE(UpdatePackage::UnpackStream(archive, privateDir.filePath("HalvorPLSetup"), error));
    EXPECT_EQ(ReadFile(privateDir.filePath("HalvorPLSetup")), Installer);
}

TEST_F(SelfUpdate, AnUnverifiedInstallerIsNeitherUnpackedNorStarted)
{
    const QByteArray stream = Stream(Installer, quint32(Installer.size()));
    const TTestSigningKey other = MakeSigningKey();
    const struct {
        const char *Name;
        QByteArray Signature;
        QString PublicKey;
    } cases[] = {
        {"signed by another key", other.Sign(stream), Key.PublicKeyHex()},
        {"no signature", {}, Key.PublicKeyHex()},
        {"no public key in the settings", Key.Sign(stream), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the signature of the round before. The second case serves none, and without this
        // line it would find the one set by the first.
        Server.SetRoute("/HalvorPLSetup.zip.sig", Route(404, QByteArray()));
        ServeSetup(stream, c.Signature);
        Settings(Server.BaseUrl(), c.PublicKey);
        Offer("Version=2.0.0.0");
        // A file left from elsewhere would make the check for a missing file meaningless.
        QFile::remove(Downloaded(QStringLiteral("HalvorPLSetup")));
        Boxes.Answer(TMessageButton::Yes);
        const qsizetype before = Boxes.Requests().size();
        CheckForUpdate(false);
        // Two boxes: the question answered with Yes, then the message that the update could not be
        // verified.
        ASSERT_EQ(Boxes.Requests().size(), before + 2);
        EXPECT_EQ(Boxes.Requests().last().Text, rstrUpdateNotVerified);
        EXPECT_FALSE(QFile::exists(Downloaded(QStringLiteral("HalvorPLSetup"))));
    }
    EXPECT_TRUE(Starts.isEmpty());
    EXPECT_EQ(Terminated, 0);
}
