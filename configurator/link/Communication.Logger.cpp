/*
 * Writes a UTF-16LE text log, one file per TLogger, and can show, pack, empty or prune it. The
 * free functions forward to the global Logger and do nothing while it is null. A line is built and
 * encoded first and then written under CriticalSection, which Send and Clear also hold while they
 * work on the file, so they meet whole lines only. MaskSecretFields stands apart: it works on the
 * packet bytes it is given and touches no log.
 */
#include "Communication.Logger.h"

#include "Common.Conversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUrlQuery>

#include <zip.h>

#include <algorithm>

const QString LOG_DATE_TIME_FORMAT = QStringLiteral("'['yyyy-MM-dd HH:mm:ss,zzz'] '");
// As wide as the stamp above: bracket 1, date 10, space 1, time 12, closing bracket and space 2,
// together 26. A change of the format must change this count too, or lfSpaces lines no longer
// align.
const QString LOG_DATE_TIME_SPACES = QString(26, QLatin1Char(' '));

QString rstrVersion = QStringLiteral("Wersja");
QString rstrCheckAttachement = QStringLiteral("Spakowany plik w załączniku.");

TLogger *Logger = nullptr;

std::function<bool(const QUrl &)> LogOpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

namespace {

QString ProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString ProgramVersion()
{
    return QStringLiteral(HALVOR_VERSION) + (sizeof(void *) == 8 ? QStringLiteral(" (64bit)")
                                                                 : QStringLiteral(" (32bit)"));
}

QByteArray ToUtf16LE(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(text);
}

} // namespace

QByteArray MaskSecretFields(const QByteArray &Packet, const QList<TSecretField> &Fields)
{
    if (Fields.isEmpty())
        return Packet;
    QList<TSecretField> fields;
    // Each field is cut to the part inside the packet, and an empty one is dropped. In a packet of
    // 10 bytes, offset 8 with length 5 becomes 8 with 2; a negative length counts as 0.
    for (TSecretField f : Fields) {
        const qsizetype from = std::clamp<qsizetype>(f.Offset, 0, Packet.size());
        const qsizetype to = std::clamp<qsizetype>(f.Offset + std::max<qsizetype>(f.Length, 0), 0, Packet.size());
        if (to > from)
            fields.append({from, to - from});
    }
    std::sort(fields.begin(), fields.end(),
              [](const TSecretField &a, const TSecretField &b) { return a.Offset < b.Offset; });
    // Overlapping or touching fields become one masked run.
    QList<TSecretField> merged;
    for (const TSecretField &f : fields) {
        if (!merged.isEmpty() && f.Offset <= merged.last().Offset + merged.last().Length)
            merged.last().Length =
                std::max(merged.last().Length, f.Offset + f.Length - merged.last().Offset);
        else
            merged.append(f);
    }
    // The mask has 8 stars whatever the field's length, so the length does not show. Fields {2,3}
    // and {4,2} merge to {2,4}; a packet of 10 bytes then gives bytes 0-1, the stars, bytes 6-9.
    QByteArray result;
    qsizetype at = 0;
    for (const TSecretField &f : merged) {
        result += Packet.mid(at, f.Offset - at);
        result += "********";
        at = f.Offset + f.Length;
    }
    result += Packet.mid(at);
    return result;
}

QString GetLogFileName(const QString &LogFolder, const QString &PortName)
{
    const QString time = TConverter::DateTimeStrToFileNameStr(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")));
    // LogFolder is joined as it is, so it must end with a separator. The space after the program
    // name is part of the pattern by which DeleteOldLogs finds these files.
    QString name = LogFolder + ProgramName() + QLatin1Char(' ') + time;
    if (!PortName.isEmpty())
        name += QStringLiteral(" [") + PortName + QLatin1Char(']');
    return name + QStringLiteral(".log");
}

TLogger::TLogger(const QString &AFileName) : FileName(AFileName), Stream(AFileName)
{
    const QFileInfo info(FileName);
    // The folder is created first, since open does not create it. Unbuffered passes each line on
    // at once, so a reader such as CompressLogFile finds it in the file.
    if (!QDir().mkpath(info.absolutePath()) ||
        !Stream.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Stream.errorString()));
    Log(ProgramName() + QStringLiteral(". ") + rstrVersion + QLatin1Char(' ') + ProgramVersion(), lfDateAndTime);
}

TLogger::~TLogger() = default;

void TLogger::Log(const QString &Text, TLoggerFlag Flag)
{
    QString line;
    switch (Flag) {
    case lfDateAndTime:
        line = QDateTime::currentDateTime().toString(LOG_DATE_TIME_FORMAT) + Text;
        break;
    case lfSpaces:
        line = LOG_DATE_TIME_SPACES + Text;
        break;
    case lfTextOnly:
        line = Text;
        break;
    }
    line += QStringLiteral("\r\n");
    const QByteArray bytes = ToUtf16LE(line);
    std::lock_guard lock(CriticalSection);
    if (Stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

void TLogger::Show()
{
    LogOpenUrl(QUrl::fromLocalFile(FileName));
}

QString TLogger::Send()
{
    const QFileInfo info(FileName);
    // Only the last suffix is replaced, so dots within the name survive: "a.b.log" gives
    // "a.b.zip".
    const QString zipName = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".zip");
    {
        std::lock_guard lock(CriticalSection); // no line is half written while the copy is packed
        CompressLogFile(FileName, zipName);
    }
    LogOpenUrl(QUrl::fromLocalFile(info.absolutePath()));
    // The mail carries a subject and a body but no file; the folder opened above lets the user
    // attach the archive himself.
    QUrl mail(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QFileInfo(zipName).fileName());
    query.addQueryItem(QStringLiteral("body"), rstrCheckAttachement);
    mail.setQuery(query);
    LogOpenUrl(mail);
    return zipName;
}

void TLogger::Clear()
{
    std::lock_guard lock(CriticalSection);
    // Both size and write position return to 0, so the next line starts the file. The version line
    // from the constructor is not written again.
    if (!Stream.resize(0) || !Stream.seek(0))
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

void TLogger::DeleteOldLogs()
{
    const QFileInfo own(FileName);
    QDir folder = own.absoluteDir();
    const QStringList names =
        folder.entryList({ProgramName() + QStringLiteral(" *.log")}, QDir::Files | QDir::NoDotAndDotDot);
    // The log in use is spared. A file that cannot be removed stays without an error, and so do
    // the archives, as the pattern takes only ".log".
    for (const QString &name : names)
        if (folder.absoluteFilePath(name) != own.absoluteFilePath())
            folder.remove(name);
}

void Log(const QString &Text, TLoggerFlag Flag)
{
    if (TLogger *logger = Logger)
        logger->Log(Text, Flag);
}

void ShowLog()
{
    if (Logger)
        Logger->Show();
}

QString SendLog()
{
    return Logger ? Logger->Send() : QString();
}

void ClearLog()
{
    if (Logger)
        Logger->Clear();
}

void DeleteOldLogs()
{
    if (Logger)
        Logger->DeleteOldLogs();
}

void CompressLogFile(const QString &FileName, const QString &ZipFileName)
{
    QFile source(FileName);
    if (!source.open(QIODevice::ReadOnly))
        throw EFCreateError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, source.errorString()));
    const QByteArray data = source.readAll();
    const QByteArray zipPath = QFile::encodeName(ZipFileName);
    // An archive of the same name is replaced, so packing a log again leaves one entry in it, not
    // two.
    zipFile zip = zipOpen64(zipPath.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\".").arg(ZipFileName));
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo fileInfo{};
    fileInfo.tmz_date.tm_sec = uInt(now.time().second());
    fileInfo.tmz_date.tm_min = uInt(now.time().minute());
    fileInfo.tmz_date.tm_hour = uInt(now.time().hour());
    fileInfo.tmz_date.tm_mday = uInt(now.date().day());
    // The month counts from 0 here, so January is 0, while the year is given in full.
    fileInfo.tmz_date.tm_mon = uInt(now.date().month() - 1);
    fileInfo.tmz_date.tm_year = uInt(now.date().year());
    const QByteArray entry = QFileInfo(FileName).fileName().toUtf8();
    // Negative window bits make raw deflate data without a zlib header, as the zip format
    // requires. Bit 11 marks the entry name as UTF-8, matching toUtf8() above.
    bool ok = zipOpenNewFileInZip4_64(zip, entry.constData(), &fileInfo, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11 /* UTF-8 name */, 1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    // Here the call stands before "&& ok", so both closes run even after a failure and release the
    // archive; the write above is skipped when the entry could not be opened.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\".").arg(ZipFileName));
}
