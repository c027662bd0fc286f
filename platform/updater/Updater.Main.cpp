// Updater: puts a new version of Halvor2 in place once the running copy has ended.
//
//   Updater [--wait-pid=<pid>] <installer>
//       runs the installer (an installed copy; started through pkexec);
//   Updater [--wait-pid=<pid>] <new program> <program folder>
//       replaces the program of that name in the folder (a portable copy; started unelevated).
//
// The named file is what Halvor2 unpacked from "<named file>.zip". Nothing of that is trusted: the archive
// and its signature "<named file>.zip.sig" are copied into a folder only this process can write, checked
// against the public key built into this program, and unpacked there; only that copy is used. Afterwards the
// program is started again as the user who asked for the update (PKEXEC_UID under pkexec), never as root.
// Failures go, written as that user, to "Updater.log" in Halvor2's log folder, which Halvor2 shows at its
// next start.

#include "Updater.Package.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef HALVOR_UPDATE_PUBLIC_KEY
#define HALVOR_UPDATE_PUBLIC_KEY ""
#endif

namespace {

constexpr int WaitLimitSeconds = 120;
const char *const ProgramName = "Halvor2";
const char *const ConsoleName = "HalvorPL";

// The program an installer belongs to: HalvorPL for "HalvorPLSetup", else Halvor2.
QString ProgramOf(const QString &NamedFile)
{
    return QString::fromLatin1(
        QFileInfo(NamedFile).fileName().startsWith(QLatin1String(ConsoleName)) ? ConsoleName : ProgramName);
}

struct TInvoker {
    uid_t Uid = 0;
    gid_t Gid = 0;
    QString Home;
    bool DropPrivileges = false; // running as root on behalf of another user
};

TInvoker FindInvoker()
{
    TInvoker invoker;
    invoker.Uid = getuid();
    const QByteArray pkexecUid = qgetenv("PKEXEC_UID");
    if (geteuid() == 0 && !pkexecUid.isEmpty()) {
        bool ok = false;
        const uint uid = pkexecUid.toUInt(&ok);
        if (ok) {
            invoker.Uid = uid;
            invoker.DropPrivileges = uid != 0;
        }
    }
    if (const passwd *entry = getpwuid(invoker.Uid)) {
        invoker.Gid = entry->pw_gid;
        invoker.Home = QFile::decodeName(entry->pw_dir);
    } else {
        invoker.Gid = getgid();
        invoker.Home = QDir::homePath();
    }
    return invoker;
}

// In a child process: becomes the invoking user. Returns false when that fails (the child must then end).
bool BecomeInvoker(const TInvoker &Invoker)
{
    if (!Invoker.DropPrivileges)
        return true;
    const passwd *entry = getpwuid(Invoker.Uid);
    if (entry && initgroups(entry->pw_name, Invoker.Gid) != 0)
        return false;
    if (!entry && setgroups(0, nullptr) != 0)
        return false;
    return setgid(Invoker.Gid) == 0 && setuid(Invoker.Uid) == 0 && getuid() == Invoker.Uid;
}

// Runs Work in a child process as the invoking user and waits for it; the child's result is Work's.
bool RunAsInvoker(const TInvoker &Invoker, const std::function<bool()> &Work)
{
    if (!Invoker.DropPrivileges)
        return Work();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(BecomeInvoker(Invoker) && Work() ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TUpdater {
public:
    TUpdater(const TInvoker &Invoker, QString LogFolder) : FInvoker(Invoker), FLogFolder(std::move(LogFolder))
    {
    }

    int Fail(const QString &Message)
    {
        const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                             Message + QLatin1Char('\n');
        std::fprintf(stderr, "Updater: %s", line.toLocal8Bit().constData());
        const QString folder = FLogFolder;
        RunAsInvoker(FInvoker, [&] {
            if (!QDir().mkpath(folder))
                return false;
            QFile log(QDir(folder).filePath(QStringLiteral("Updater.log")));
            return log.open(QIODevice::WriteOnly | QIODevice::Append) && log.write(line.toUtf8()) > 0;
        });
        return 1;
    }

    // Waits until the process has ended; false after the limit.
    static bool WaitForProcess(pid_t Pid)
    {
        if (Pid <= 0)
            return true;
        for (int i = 0; i < WaitLimitSeconds * 10; ++i) {
            if (kill(Pid, 0) != 0 && errno == ESRCH)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Copies the archive and its signature beside NamedFile into the private folder, checks them and unpacks
    // the copy there. The result is the unpacked copy of NamedFile, or empty after a failure.
    QString VerifiedCopy(const QString &NamedFile, const QString &PrivateFolder)
    {
        const QString archive = NamedFile + QStringLiteral(".zip");
        const QString signature = archive + QStringLiteral(".sig");
        const QString archiveCopy = QDir(PrivateFolder).filePath(QStringLiteral("package.zip"));
        const QString signatureCopy = archiveCopy + QStringLiteral(".sig");
        if (!QFile::copy(archive, archiveCopy) || !QFile::copy(signature, signatureCopy)) {
            Fail(QStringLiteral("The update archive %1 or its signature cannot be read.").arg(archive));
            return QString();
        }
        QString error;
        const QByteArray key = UpdatePackage::PublicKeyFromHex(QStringLiteral(HALVOR_UPDATE_PUBLIC_KEY));
        if (!UpdatePackage::ArchiveIsSigned(archiveCopy, signatureCopy, key, error)) {
            Fail(QStringLiteral("The update %1 cannot be verified (%2); nothing was installed.")
                     .arg(archive, error));
            return QString();
        }
        const QString unpacked = QDir(PrivateFolder).filePath(QStringLiteral("unpacked"));
        // HalvorPL's installer comes as a length-prefixed zlib stream of the one file, Halvor2's as a zip.
        const bool unpackedOk =
            UpdatePackage::IsZipArchive(archiveCopy)
                ? UpdatePackage::UnpackArchive(archiveCopy, unpacked, error)
                : QDir().mkpath(unpacked) &&
                      UpdatePackage::UnpackStream(
                          archiveCopy, QDir(unpacked).filePath(QFileInfo(NamedFile).fileName()), error);
        if (!unpackedOk) {
            Fail(QStringLiteral("The update %1 cannot be unpacked (%2); nothing was installed.")
                     .arg(archive, error));
            return QString();
        }
        const QString file = QDir(unpacked).filePath(QFileInfo(NamedFile).fileName());
        if (!QFileInfo(file).isFile()) {
            Fail(QStringLiteral("The update %1 holds no file %2; nothing was installed.")
                     .arg(archive, QFileInfo(NamedFile).fileName()));
            return QString();
        }
        return file;
    }

    // Puts NewFile in place of Target: written beside it, then renamed over it.
    bool Replace(const QString &NewFile, const QString &Target)
    {
        const QString temporary = Target + QStringLiteral(".new");
        QFile::remove(temporary);
        if (!QFile::copy(NewFile, temporary)) {
            Fail(QStringLiteral("Cannot write %1.").arg(temporary));
            return false;
        }
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(Target).constData()) !=
            0) {
            QFile::remove(temporary);
            Fail(QStringLiteral("Cannot replace %1.").arg(Target));
            return false;
        }
        return true;
    }

    // Runs the installer and waits for it.
    bool Install(const QString &Installer)
    {
        const pid_t child = fork();
        if (child < 0)
            return Fail(QStringLiteral("Cannot start the installer.")), false;
        if (child == 0) {
            const QByteArray path = QFile::encodeName(Installer);
            execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Fail(QStringLiteral("The installer ended with an error (%1).")
                     .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
            return false;
        }
        return true;
    }

    // Starts the program as the invoking user, in a session of its own; does not wait for it.
    void Restart(const QString &Program)
    {
        const pid_t child = fork();
        if (child < 0) {
            Fail(QStringLiteral("Cannot start %1 again.").arg(Program));
            return;
        }
        if (child == 0) {
            if (!BecomeInvoker(FInvoker))
                _exit(126);
            setsid();
            const QByteArray path = QFile::encodeName(Program);
            execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }

private:
    TInvoker FInvoker;
    QString FLogFolder;
};

} // namespace

int main(int argc, char *argv[])
{
    signal(SIGCHLD, SIG_DFL);
    QStringList arguments;
    pid_t waitPid = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (i == 1 && argument.startsWith(QStringLiteral("--wait-pid="))) {
            waitPid = static_cast<pid_t>(argument.mid(11).toLongLong());
            continue;
        }
        arguments << argument;
    }
    if (arguments.size() != 1 && arguments.size() != 2) {
        std::fprintf(stderr, "usage: Updater [--wait-pid=<pid>] <installer>\n"
                             "       Updater [--wait-pid=<pid>] <new program> <program folder>\n");
        return 2;
    }

    const TInvoker invoker = FindInvoker();
    const QString namedFile = QFileInfo(arguments[0]).absoluteFilePath();
    const bool replace = arguments.size() == 2;
    const QString programFolder = replace ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
    // A portable copy logs in its own folder; an installed copy in its home folder, the parent of the
    // "Downloaded" folder the installer came from.
    const QString logFolder =
        replace ? QDir(programFolder).filePath(QStringLiteral("Logi"))
                : QFileInfo(QFileInfo(namedFile).absolutePath()).absolutePath() + QStringLiteral("/Logi");
    TUpdater updater(invoker, logFolder);

    if (!TUpdater::WaitForProcess(waitPid))
        return updater.Fail(
            QStringLiteral("Halvor2 (process %1) did not end; nothing was installed.").arg(waitPid));

    // QTemporaryDir creates the folder with mode 0700: only this user (root under pkexec) can write it.
    QTemporaryDir privateFolder(QDir::tempPath() + QStringLiteral("/halvor-updater-XXXXXX"));
    if (!privateFolder.isValid())
        return updater.Fail(QStringLiteral("Cannot create a private folder for the update."));
    const QString verified = updater.VerifiedCopy(namedFile, privateFolder.path());
    if (verified.isEmpty())
        return 1;

    QString program;
    if (replace) {
        program = QDir(programFolder).filePath(QFileInfo(namedFile).fileName());
        if (!updater.Replace(verified, program))
            return 1;
    } else {
        if (!updater.Install(verified))
            return 1;
        program =
            QFileInfo(QFile::decodeName(argv[0])).absolutePath() + QLatin1Char('/') + ProgramOf(namedFile);
        if (const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); !self.isEmpty())
            program = QFileInfo(self).absolutePath() + QLatin1Char('/') + ProgramOf(namedFile);
    }
    updater.Restart(program);
    return 0;
}
