/*
 * Decides where the program keeps its files and supplies the file, text, date and message helpers
 * built on that answer. The folder functions start from the program's own file name: a writable
 * program folder holds the settings and data itself, otherwise a home folder under the public
 * documents folder does, and the named subfolders hang below the result. Folder functions return
 * paths that end in a separator, which lets callers append a name directly. The setters fill
 * shared variables without a lock, and later calls read them anew. Resources, archives and
 * checksums are read in blocks, and failures to create or open their files are mostly thrown as
 * exceptions.
 */
#include "Common.h"

#include "Common.IniFile.h"
#include "Common.SaveFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <vector>

#include <zip.h>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef HALVOR_VERSION
#define HALVOR_VERSION ""
#endif

QString rstrYES = QStringLiteral("TAK");
QString rstrNO = QStringLiteral("NIE");
QString rstrCheckAttachement = QStringLiteral("Spakowany plik w załączniku.");
// Formatted fills only the first "%s", so a translation has to keep exactly one.
QString rstrHowToSendFile = QStringLiteral(
    "Wiadomość została przygotowana. Należy uzupełnić adres odbiorcy, przeciągnąć do niej plik, "
    "który został wyświetlony w folderze %s i wysłać tę wiadomość.");
QString rstrResourceNotFound = QStringLiteral("Nie znaleziono zasobu %s.");
QString rstrFileCreateError = QStringLiteral("Nie można utworzyć pliku %s.");
QString rstrFileOpenError = QStringLiteral("Nie można otworzyć pliku %s.");

namespace {

// Empty means "not set": the getters then fall back to the running executable, the platform's data
// folder or the compiled-in resources.
QString FProgramFileName;
QString FPublicDocumentsFolder;
QString FResourceRoot;
std::function<void(const QString &)> FShowInfoHook;

// Copying and compressing hold at most this much of a file in memory, whatever its size.
constexpr qint64 ResourceChunk = 1048576;
constexpr qint64 CrcBlock = 65521;

// Puts one argument into the "%s" of a message text (message texts keep the "%s" the translator knows).
QString Formatted(QString pattern, const QString &argument)
{
    // Replacing by position leaves a "%s" inside the argument alone, as a file name may contain
    // one. A pattern without "%s" comes back unchanged.
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        pattern.replace(at, 2, argument);
    return pattern;
}

// A folder in the platform's notation with the separator at its end.
QString WithSeparator(const QString &folder)
{
    // cleanPath drops a trailing slash except for the root folder, so the check below keeps "/"
    // from becoming "//".
    QString native = QDir::toNativeSeparators(QDir::cleanPath(folder));
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

// The base must already end in a separator, because the name is joined to it directly. The path is
// returned even when mkpath fails, so a caller learns of that only when it uses the folder.
QString SubFolder(const QString &base, const QString &name, bool create)
{
    const QString folder = WithSeparator(base + name);
    if (create)
        QDir().mkpath(folder);
    return folder;
}

QString ProgramFolder()
{
    return WithSeparator(QFileInfo(GetProgramFileName()).absolutePath());
}

QString ProgramBaseName()
{
    // Only the last suffix is cut: "tool.2.exe" gives "tool.2".
    return QFileInfo(GetProgramFileName()).completeBaseName();
}

// An empty name stands for the program itself. Both the name set by SetProgramFileName and the
// real executable count, compared as absolute paths without resolving links.
bool IsProgramFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return true;
    const QString wanted = QFileInfo(fileName).absoluteFilePath();
    return wanted == QFileInfo(GetProgramFileName()).absoluteFilePath() ||
           wanted == QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
}

// Accepts an optional sign and ASCII digits, nothing else. The digit check comes first because
// toInt alone would also take surrounding blanks. An empty text, a lone sign and a number beyond
// 32 bits such as "2147483648" give false.
bool ParseInt32(const QString &text, qint32 &value)
{
    qsizetype i = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

// Fills with zeros to the number of digits in valueMax, the minus sign included: with 100 as the
// maximum, 7 gives "007" and -7 gives "-07". A longer number is not cut.
QString Padded(qint64 value, qint32 valueMax)
{
    const qsizetype width = QString::number(valueMax).size();
    if (value < 0)
        return QLatin1Char('-') + QString::number(-value).rightJustified(width - 1, u'0');
    return QString::number(value).rightJustified(width, u'0');
}

// Evaluated at compile time, so the table is ready before any code runs. Each entry is its index
// after eight shift steps: 128 shifts down to 1 in seven steps, and the eighth meets the set low
// bit and gives 0xEDB88320.
constexpr std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// CRC-32 of IEEE 802.3, reflected polynomial 0xEDB88320.
constexpr std::array<quint32, 256> Table = MakeCrcTable();

// ":/" is the root of the resources compiled into the program; a root set by SetResourceRoot lets
// the same ids name files in an ordinary folder.
QString ResourcePath(const QString &resourceId)
{
    QString root = FResourceRoot.isEmpty() ? QStringLiteral(":/") : FResourceRoot;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + resourceId;
}

// The caller owns the file object; the returned pointer is that same object, open for reading.
QFile *OpenResource(QFile &resource, const QString &resourceId)
{
    resource.setFileName(ResourcePath(resourceId));
    if (!resource.open(QIODevice::ReadOnly))
        throw EResNotFound(Formatted(rstrResourceNotFound, resourceId));
    return &resource;
}

// Copies the resource into the file in chunks, atomically: a file that appears is always complete.
void WriteResource(const QString &resourceId, const QString &fileName)
{
    QFile resource;
    OpenResource(resource, resourceId);
    TSafeFile file(fileName);
    bool ok = file.Open();
    while (ok && !resource.atEnd()) {
        const QByteArray chunk = resource.read(ResourceChunk);
        // An empty chunk before the end means the read failed. Stopping here skips Commit, and the
        // destructor of the file then cancels the save, leaving an older target in place.
        ok = !chunk.isEmpty() && file.Write(chunk);
    }
    if (!ok || !file.Commit())
        throw EFCreateError(Formatted(rstrFileCreateError, fileName));
}

// Hashes from the current position to the end, so the device must be open and not yet read.
QByteArray HashOf(QIODevice &device)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&device);
    return hash.result();
}

} // namespace

// ---- Where the program lives ----

void SetProgramFileName(const QString &fileName)
{
    FProgramFileName = fileName;
}

QString GetProgramFileName()
{
    // The fallback needs the QCoreApplication object to exist.
    return FProgramFileName.isEmpty() ? QCoreApplication::applicationFilePath() : FProgramFileName;
}

void SetPublicDocumentsFolder(const QString &folder)
{
    FPublicDocumentsFolder = folder;
}

QString GetPublicDocumentsFolder()
{
    if (!FPublicDocumentsFolder.isEmpty())
        return WithSeparator(FPublicDocumentsFolder);
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// Both the mode bits and access() must allow writing. The bits are tested because access() lets
// root write nearly anywhere: for root, a 0755 folder of another user and group counts as not
// writable here.
bool FolderIsWritable(const QString &Folder)
{
    const QFileInfo info(Folder);
    if (!info.isDir())
        return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (::stat(path.constData(), &st) != 0)
        return false;
    // One class of bits applies, as in the system's own check: owner first, then group, then
    // others. An owner of a folder with mode 0575 is refused although its group may write.
    mode_t bit = S_IWOTH;
    if (st.st_uid == ::geteuid()) {
        bit = S_IWUSR;
    } else {
        bool member = st.st_gid == ::getegid();
        if (!member) {
            // The first call only asks for the number of groups, the second fills the list. The
            // effective group is compared separately above because the list need not contain it. A
            // failed call returns -1, which the max calls turn into an empty list.
            const int count = ::getgroups(0, nullptr);
            std::vector<gid_t> groups(size_t(std::max(count, 0)));
            const int got = count > 0 ? ::getgroups(count, groups.data()) : 0;
            member = std::find(groups.begin(), groups.begin() + std::max(got, 0), st.st_gid) !=
                     groups.begin() + std::max(got, 0);
        }
        if (member)
            bit = S_IWGRP;
    }
    // access() also refuses a read-only file system (for root too) and a denying access list.
    return (st.st_mode & bit) != 0 && ::access(path.constData(), W_OK) == 0;
#else
    return info.isWritable();
#endif
}

// Portable means that the program's folder can be written, so settings and data stay beside the
// program.
bool IsPortableApplication()
{
    // The folders of the settings, logs and parameters are asked for many times in one page refresh; the
    // answer found first in a settings scope holds for it.
    thread_local quint64 generation = 0;
    thread_local QString folder;
    thread_local bool portable = false;
    const quint64 current = TIniFile::TCurrentScope::Current();
    const QString program = ProgramFolder();
    // Generation 0 means no scope, and the folder is then tested on every call. The program folder
    // is compared too, so a new name from SetProgramFileName takes effect inside a running scope.
    // The variables belong to one thread and need no lock.
    if (current == 0 || current != generation || program != folder) {
        portable = FolderIsWritable(program);
        generation = current;
        folder = program;
    }
    return portable;
}

// The program's base name is the last folder, which keeps programs of different names apart.
QString GetAppHomePath(bool CreateIt)
{
    const QString home =
        WithSeparator(GetPublicDocumentsFolder() + QStringLiteral("Quelmar/") + ProgramBaseName());
    if (CreateIt)
        QDir().mkpath(home);
    return home;
}

QString GetAppIniFileName()
{
    // The home folder is created here because saving an INI file needs its folder to exist for the
    // temporary file.
    const QString folder = IsPortableApplication() ? ProgramFolder() : GetAppHomePath(true);
    return folder + ProgramBaseName() + QStringLiteral(".ini");
}

QString GetStorageFolder(bool ForceIfNotExists)
{
    // The flag matters only for the home folder; a portable program's folder already exists.
    return IsPortableApplication() ? ProgramFolder() : GetAppHomePath(ForceIfNotExists);
}

QString GetLogsFolder(bool ForceIfNotExists)
{
    // The storage folder is created in any case; the flag decides only about the subfolder. The
    // next three functions work the same way.
    return SubFolder(GetStorageFolder(true), QStringLiteral("Logi"), ForceIfNotExists);
}

QString GetParametersFolder(bool ForceIfNotExists)
{
    return SubFolder(GetStorageFolder(true), QStringLiteral("Parametry"), ForceIfNotExists);
}

QString GetFiscalizationDataFolder(bool ForceIfNotExists)
{
    return SubFolder(GetStorageFolder(true), QStringLiteral("Fiskalizacje"), ForceIfNotExists);
}

QString GetTrainingDataFolder(bool ForceIfNotExists)
{
    return SubFolder(GetStorageFolder(true), QStringLiteral("Demo"), ForceIfNotExists);
}

QString GetDownloadedFolder(bool ForceIfNotExists)
{
    // Downloads go below the home folder even for a portable program. With the flag set, mkpath
    // creates the missing parents as well.
    return SubFolder(GetAppHomePath(false), QStringLiteral("Downloaded"), ForceIfNotExists);
}

// ---- Version ----

QString GetAppVersion(const QString &FileName)
{
    // Only the version built into this program is known, so another file gives a null string.
    if (!IsProgramFile(FileName))
        return QString();
    return QStringLiteral(HALVOR_VERSION) +
           (sizeof(void *) == 8 ? QStringLiteral(" (64bit)") : QStringLiteral(" (32bit)"));
}

// The date is the file's last modification in local time; a missing file gives a null string.
QString GetAppReleaseDate(const QString &FileName)
{
    const QFileInfo info(FileName.isEmpty() ? GetProgramFileName() : FileName);
    if (!info.exists())
        return QString();
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? modified.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

// ---- Small helpers ----

QString IncrementedValue(const QString &ValueText, qint32 ValueMin, qint32 ValueMax)
{
    qint32 value = 0;
    if (!ParseInt32(ValueText, value))
        return ValueText;
    // 64 bits keep the step from overflowing at the largest 32-bit value. With the range 0 to 23,
    // "09" gives "10" and "23" wraps to "00". Text that is no integer was already returned
    // unchanged.
    qint64 next = qint64(value) + 1;
    if (next > ValueMax)
        next = ValueMin;
    return Padded(next, ValueMax);
}

QString DecrementedValue(const QString &ValueText, qint32 ValueMin, qint32 ValueMax)
{
    qint32 value = 0;
    if (!ParseInt32(ValueText, value))
        return ValueText;
    // The mirror of IncrementedValue: with the range 0 to 23, "00" steps to -1 and wraps to "23".
    // Only the lower limit is checked here, only the upper one there.
    qint64 next = qint64(value) - 1;
    if (next < ValueMin)
        next = ValueMax;
    return Padded(next, ValueMax);
}

// Reads day, month and year in that order, with one optional dot at the end: "5.3.2024." is 5
// March 2024. An empty part or an impossible day such as "31.2.2024" gives the default. The year
// is taken literally, so "1.1.24" means the year 24.
QDate GetDate(const QString &DateText, const QDate &Default)
{
    QString text = DateText;
    if (text.endsWith(u'.'))
        text.chop(1);
    const QStringList parts = text.split(u'.');
    if (parts.size() != 3)
        return Default;
    qint32 day = 0, month = 0, year = 0;
    if (!ParseInt32(parts[0], day) || !ParseInt32(parts[1], month) || !ParseInt32(parts[2], year))
        return Default;
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return Default;
    return QDate(year, month, day);
}

// Writes a ZIP archive with the source as its single entry. On failure the partial archive is
// removed and an exception thrown, while an existing target stays untouched.
void CompressFile(const QString &UncompressedFileName, const QString &CompressedFileName)
{
    QFile source(UncompressedFileName);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(Formatted(rstrFileOpenError, UncompressedFileName));

    // The archive is built beside the target and renamed over it when complete.
    const QString temporary = CompressedFileName + QStringLiteral(".part");
    // Always throws, so no code after a call to it runs. Once the archive is open, it must be
    // closed before this is called.
    const auto fail = [&]() {
        QFile::remove(temporary);
        throw EFCreateError(Formatted(rstrFileCreateError, CompressedFileName));
    };
    zipFile zip = zipOpen64(QFile::encodeName(temporary).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        fail();

    zip_fileinfo info{};
    const QDateTime modified = QFileInfo(source).lastModified();
    info.tmz_date.tm_sec = modified.time().second();
    info.tmz_date.tm_min = modified.time().minute();
    info.tmz_date.tm_hour = modified.time().hour();
    info.tmz_date.tm_mday = modified.date().day();
    // The ZIP library counts months from 0, QDate from 1; the year is passed in full.
    info.tmz_date.tm_mon = modified.date().month() - 1;
    info.tmz_date.tm_year = modified.date().year();

    // The entry carries the bare file name, so unpacking creates no folders.
    const QString entry = QFileInfo(UncompressedFileName).fileName();
    const QByteArray entryName = entry.toUtf8();
    bool ascii = true;
    for (QChar c : entry)
        ascii = ascii && c.unicode() < 0x80;
    const uLong utf8Flag = ascii ? 0 : 0x800; // general purpose bit 11: the name is UTF-8
    // The size fields of a plain entry have 32 bits, and 0xFFFFFFFF is reserved to mark a ZIP64
    // entry. The choice must be made before the data is written.
    const int zip64 = source.size() >= 0xFFFFFFFFLL ? 1 : 0;

    // The negative window size asks for raw deflate data without a zlib header, as the ZIP format
    // requires.
    bool ok = zipOpenNewFileInZip4_64(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, 0, utf8Flag, zip64) == ZIP_OK;
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(ResourceChunk);
        ok = !chunk.isEmpty() &&
             zipWriteInFileInZip(zip, chunk.constData(), static_cast<unsigned>(chunk.size())) == ZIP_OK;
    }
    // Both close calls stand before "&& ok" so that they run after a failure too and release the
    // archive; an earlier failure still counts.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        fail();

    std::error_code error;
    // Replaces an existing target, which QFile::rename would refuse to do. The error_code form
    // reports a failure without throwing, so the temporary file can be removed first.
    std::filesystem::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(CompressedFileName).constData(), error);
    if (error)
        fail();
}

void SetResourceRoot(const QString &root)
{
    FResourceRoot = root;
}

QString ResourceFileName(const QString &ResourceId)
{
    return ResourcePath(ResourceId);
}

// An existing file is kept whatever it contains, so a changed resource does not replace it.
void ExtractFileFromResourceIfNeeded(const QString &FileName, const QString &ResourceId)
{
    if (QFileInfo::exists(FileName))
        return;
    WriteResource(ResourceId, FileName);
}

// Unlike ExtractFileFromResourceIfNeeded, this compares contents by SHA-256 and rewrites a file
// that differs. Only the name part of FileName is used; the folder is chosen here and the full
// path returned.
QString ExtractExecutableFromResource(const QString &FileName, const QString &ResourceId)
{
    const QString folder = FolderIsWritable(ProgramFolder()) ? ProgramFolder() : GetAppHomePath(true);
    const QString target = folder + QFileInfo(FileName).fileName();

    QFile resource;
    OpenResource(resource, ResourceId);
    const QByteArray wanted = HashOf(resource);
    resource.close();

    QFile existing(target);
    // A missing or unreadable target fails to open, counts as different and is written.
    const bool same = existing.open(QIODevice::ReadOnly) && HashOf(existing) == wanted;
    existing.close();
    if (!same)
        WriteResource(ResourceId, target);

    const QFileDevice::Permissions executable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Checked for a kept file as well, so one that lost its execute permission gets it back
    // without being rewritten.
    if ((QFile::permissions(target) & executable) != executable && !QFile::setPermissions(target, executable))
        throw EFCreateError(Formatted(rstrFileCreateError, target));
    return target;
}

// The usual CRC-32 with all bits inverted before and after: the text "123456789" gives 0xCBF43926.
// A file that cannot be opened gives 0, and so does an empty one, since the two inversions cancel
// out.
quint32 FileCRC32(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    quint32 crc = 0xFFFFFFFFu;
    QByteArray block(CrcBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 count = file.read(block.data(), CrcBlock);
        if (count <= 0)
            break;
        for (qint64 i = 0; i < count; ++i)
            crc = Table[(crc ^ static_cast<unsigned char>(block[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// ---- Mail ----

bool OutlookSent(const QStringList &, const QStringList &, const QStringList &, const QString &,
                 const QString &, const QStringList &)
{
    // No desktop mail client with an automation interface exists on this platform.
    return false;
}

// True would mean the message has gone out. Here the mail program only opens with a draft and the
// user finishes it, so the result is false.
bool EMailSent(const QString &Subject, const QString &Body, const QString &, const QStringList &Attachments)
{
    if (OutlookSent({}, {}, {}, Subject, Body, Attachments))
        return true;
    QString folder;
    if (!Attachments.isEmpty()) {
        const QString path = QFileInfo(Attachments.first()).absolutePath();
        folder = WithSeparator(path);
        // The mail link carries only subject and body, so the folder of the first attachment is
        // opened for the user to drag the file from.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    // An unencoded "&", "#", "%" or blank would cut the subject or body short.
    const QByteArray mailto =
        "mailto:?subject=" + QUrl::toPercentEncoding(Subject) + "&body=" + QUrl::toPercentEncoding(Body);
    QDesktopServices::openUrl(QUrl::fromEncoded(mailto, QUrl::StrictMode));
    // Comes last because the message box waits for the user, who should already see the folder and
    // the draft.
    TDialog::ShowInfo(Formatted(rstrHowToSendFile, folder));
    return false;
}

// A hook takes the place of the message box entirely, so no window opens and nothing waits for a
// click.
void TDialog::ShowInfo(const QString &Info)
{
    if (FShowInfoHook) {
        FShowInfoHook(Info);
        return;
    }
    QMessageBox::information(nullptr, QCoreApplication::applicationName(), Info);
}

// An empty function brings the message box back.
void TDialog::SetShowInfoHook(std::function<void(const QString &)> hook)
{
    FShowInfoHook = std::move(hook);
}
