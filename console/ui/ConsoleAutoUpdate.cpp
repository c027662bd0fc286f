/*
 * Looks for a newer console on the configured server and hands its installer to a separate
 * updater. CheckForUpdate drives the sequence: it reads the settings, fetches the version file,
 * compares, asks, downloads and verifies the archive, starts the updater and ends the application.
 * DownloadFile does the transfers through Fetch, which takes the busy guard for each request and
 * waits in a local event loop. The namespace-level hooks replace the starter, the ending, the own
 * version, the updater's owner and the settings file; they are shared state read at the moment of
 * use.
 */
#include "ConsoleAutoUpdate.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "Common.h"
#include "CommonDialogs.h"
#include "ConsoleBusy.h"
#include "ConsoleFolders.h"
#include "Updater.Package.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace console {

// Takes eight numbers in order: the four parts of the own version, then the four of the remote
// one.
QString rstrNewConsoleVersion = QStringLiteral(
    "Dostępna jest nowa wersja aplikacji HalvorPL.\r\nAktualna wersja: %d.%d.%d.%dX, nowa wersja: "
    "%d.%d.%d.%dX.\r\n\r\nCzy uruchomić proces jej instalacji?");
QString rstrConsoleVersionCurrent = QStringLiteral("Wersja aplikacji HalvorPL %d.%d.%d.%dX jest aktualna.");
QString rstrUpdateNotVerified =
    QStringLiteral("Nie można zweryfikować pobranej aktualizacji. Nie zostanie ona uruchomiona.");

namespace {

const QString VersionFile = QStringLiteral("HalvorPLVersion.txt");
const QString SetupFile = QStringLiteral("HalvorPLSetup.zip");
const QString UpdaterFile = QStringLiteral("Updater");
const QString UpdaterResource = QStringLiteral("UPDATER_EXE");
// A download that receives nothing for this long has failed.
constexpr int SilenceTimeoutMs = 10000;

TUpdaterStarter FStarter;
std::function<void()> FTerminate;
std::function<QString()> FOwnVersion;
uint FTrustedOwner = 0;
QString FSettingsFile;

struct TVersion {
    quint16 Part[4] = {0, 0, 0, 0};
    bool operator>(const TVersion &Other) const
    {
        return std::lexicographical_compare(Other.Part, Other.Part + 4, Part, Part + 4);
    }
};

bool Parse(const QString &Text, TVersion &V)
{
    return ParseVersion(Text, V.Part[0], V.Part[1], V.Part[2], V.Part[3]);
}

// The format's "%d" in order.
QString Fill(QString Format, const QList<quint16> &Numbers)
{
    // Each pass replaces the first "%d" left, and digits never form a new one, so the numbers land
    // from left to right. Surplus numbers are ignored and surplus markers stay.
    for (const quint16 n : Numbers) {
        const qsizetype at = Format.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        Format.replace(at, 2, QString::number(n));
    }
    return Format;
}

QList<quint16> Numbers(const TVersion &V)
{
    return {V.Part[0], V.Part[1], V.Part[2], V.Part[3]};
}

// The body of URL, or false after an error, a non-2xx answer or SilenceTimeoutMs without data. The wait lets
// events through; the busy guard keeps device operations from starting meanwhile.
bool Fetch(const QString &URL, QByteArray &Body)
{
    // If another operation is holding the guard at an outer dispatch depth, the fetch fails
    // without a box, because the trigger is Automatic.
    TBusyGuard guard(TBusyGuard::Automatic);
    if (!guard)
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(URL)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(SilenceTimeoutMs);
    // Every progress signal restarts the single-shot timer, so it limits silence and not total
    // time. Its timeout aborts the reply, which then emits finished and ends the loop like a
    // normal completion.
    QObject::connect(&silence, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &silence, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start();
    {
        TBusyGuard::TDispatchScope scope;
        // A reply that has already finished would not emit finished again, and the loop would
        // never quit.
        if (!reply->isFinished())
            loop.exec();
    }
    // A reply without an HTTP status gives 0 here and so counts as a failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    Body = ok ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return ok;
}

bool Save(const QString &FileName, const QByteArray &Body)
{
    // A link at the name goes first, so the download never lands where it points.
    if (QFileInfo(FileName).isSymLink())
        QFile::remove(FileName);
    return SaveWholeFile(FileName, Body);
}

QString SettingsFile()
{
    return FSettingsFile.isEmpty() ? GetSettingsFileName() : FSettingsFile;
}

// The updater installed beside the console when it may be elevated; else empty.
QString InstalledUpdater()
{
    const QFileInfo program(GetProgramFileName());
    const QFileInfo updater(QDir(program.absolutePath()).filePath(UpdaterFile));
    // The file and its folder must both pass the ownership check, since whoever can write to the
    // folder could swap the file.
    if (!UpdatePackage::ProtectedEntry(updater, FTrustedOwner) || !updater.isFile() ||
        !UpdatePackage::ProtectedEntry(QFileInfo(program.absolutePath()), FTrustedOwner))
        return QString();
    const QByteArray embedded = UpdatePackage::FileHash(ResourceFileName(UpdaterResource));
    // An empty embedded hash is refused first, as it would otherwise equal another empty one.
    return !embedded.isEmpty() && UpdatePackage::FileHash(updater.filePath()) == embedded
               ? updater.absoluteFilePath()
               : QString();
}

// Hands the installer to the updater; true when an updater file was there to start (the start itself is
// not judged: a refused elevation ends the console all the same).
bool StartUpdater(const QString &Installer)
{
    QStringList arguments{QStringLiteral("--wait-pid=%1").arg(QCoreApplication::applicationPid()), Installer};
    QString program;
    if (IsPortableApplication()) {
        try {
            program = ExtractExecutableFromResource(UpdaterFile, UpdaterResource);
        } catch (const Exception &) {
            return false;
        }
    } else {
        const QString updater = InstalledUpdater();
        if (updater.isEmpty())
            return false;
        program = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (program.isEmpty())
            program = QStringLiteral("/usr/bin/pkexec");
        // pkexec takes the program to run as its first argument, giving the order updater,
        // --wait-pid, installer.
        arguments.prepend(updater);
    }
    if (FStarter)
        FStarter(program, arguments);
    else
        QProcess::startDetached(program, arguments);
    return true;
}

} // namespace

bool ParseVersion(const QString &Text, quint16 &Major, quint16 &Minor, quint16 &Release, quint16 &Build)
{
    return UpdatePackage::ParseVersion(Text.trimmed(), Major, Minor, Release, Build);
}

QString GetUpdateFolder()
{
    return GetAppDataFolder(true);
}

QString GetDownloadFolder()
{
    // Callers append a bare file name, so the trailing slash is part of the result.
    const QString folder = GetUpdateFolder() + QStringLiteral("Downloaded/");
    QDir().mkpath(folder);
    return folder;
}

bool DownloadFile(const QString &URL, QString &FileName, const QString &PublicKeyHex, bool *NotVerified)
{
    if (NotVerified)
        *NotVerified = false;
    // With no slash in URL, lastIndexOf gives -1 and the whole text becomes the segment.
    const QString segment = URL.mid(URL.lastIndexOf(QLatin1Char('/')) + 1);
    QString name = TConverter::ReplaceInvalidPathChars(segment, QStringLiteral("_"));
    // These names would point at a folder and not at a file in it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const QString target = GetDownloadFolder() + name;
    QByteArray body;
    if (!Fetch(URL, body) || !Save(target, body))
        return false;
    // Files such as HalvorPLVersion.txt end here, without a signature being asked for.
    if (!name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        FileName = target;
        return true;
    }
    // Downloaded code: nothing is unpacked before its signature verifies.
    QByteArray signature;
    QString error;
    const QString signatureFile = target + QStringLiteral(".sig");
    const QByteArray key = UpdatePackage::PublicKeyFromHex(PublicKeyHex);
    if (key.isEmpty() || !Fetch(URL + QStringLiteral(".sig"), signature) || !Save(signatureFile, signature) ||
        !UpdatePackage::ArchiveIsSigned(target, signatureFile, key, error)) {
        // Set for an unusable key and for a signature that could not be fetched or saved as well
        // as for a mismatch; a failed unpacking below leaves it false.
        if (NotVerified)
            *NotVerified = true;
        return false;
    }
    // Cutting four characters drops the extension in any case: HalvorPLSetup.zip becomes
    // HalvorPLSetup.
    const QString unpacked = target.left(target.size() - 4);
    if (!UpdatePackage::UnpackStream(target, unpacked, error))
        return false;
    FileName = unpacked;
    return true;
}

void CheckForUpdate(bool ShowIfCurrent)
{
    QString server, publicKey;
    {
        const TIniFile ini(SettingsFile());
        server = ini.ReadString(QStringLiteral("Update"), QStringLiteral("ServerURL"), QString()).trimmed();
        publicKey =
            ini.ReadString(QStringLiteral("Update"), QStringLiteral("PublicKey"), QString()).trimmed();
    }
    if (server.isEmpty())
        return;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);

    // 1. The server's version.
    QString versionFile;
    if (!DownloadFile(server + QLatin1Char('/') + VersionFile, versionFile))
        return;
    TVersion remote, own;
    if (!Parse(TIniFile(versionFile)
                   .ReadString(QStringLiteral("HalvorPL"), QStringLiteral("Version"), QString()),
               remote))
        return;
    // 2. The own version (the build's, without the word size of the version text).
    if (!Parse(FOwnVersion ? FOwnVersion() : QStringLiteral(HALVOR_VERSION), own))
        return;
    // 3.
    if (!(remote > own)) {
        // Equal and older remote versions both end here, so the console is never offered a
        // downgrade.
        if (ShowIfCurrent)
            TDialog::ShowInfo(Fill(rstrConsoleVersionCurrent, Numbers(own)));
        return;
    }
    if (!TDialog::Confirm(Fill(rstrNewConsoleVersion, Numbers(own) + Numbers(remote)), true))
        return;
    // 4.
    QString installer;
    bool notVerified = false;
    if (!DownloadFile(server + QLatin1Char('/') + SetupFile, installer, publicKey, &notVerified)) {
        // Other download failures end the check without a message.
        if (notVerified)
            TDialog::ShowError(rstrUpdateNotVerified);
        return;
    }
    // 5. and 6.
    if (!StartUpdater(installer))
        return;
    // By default the quit is queued, so this call returns to its caller before the application
    // ends.
    if (FTerminate)
        FTerminate();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
}

void SetUpdaterStarter(TUpdaterStarter Starter)
{
    FStarter = std::move(Starter);
}

void SetUpdateTerminate(std::function<void()> Terminate)
{
    FTerminate = std::move(Terminate);
}

void SetOwnVersionSource(std::function<QString()> Source)
{
    FOwnVersion = std::move(Source);
}

void SetTrustedUpdaterOwner(uint Owner)
{
    FTrustedOwner = Owner;
}

void SetUpdateSettingsFile(const QString &FileName)
{
    FSettingsFile = FileName;
}

} // namespace console
