#include "Communication.Logger.h"

#include "Common.Conversions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <ctime>

const QString LOG_DATE_TIME_FORMAT = QStringLiteral("'['yyyy-MM-dd HH:mm:ss,zzz'] '");
const QString LOG_DATE_TIME_SPACES = QString(26, QLatin1Char(' '));

QString rstrVersion = QStringLiteral("Wersja");

TLogger *Logger = nullptr;

namespace {

QString ProgramName()
{
    return QFileInfo(GetProgramFileName()).completeBaseName();
}

// The local time of now in the form of LOG_DATE_TIME_FORMAT. Every exchange logs a few lines, and the
// framework's local time re-reads the time zone file for each of them; the C library's reentrant local
// time reads it once. Within one second only the milliseconds change, so the date and the time are
// converted once a second (by each thread that logs).
QString LogTimeStamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    // "[YYYY-MM-DD HH:MM:SS,mmm] ", digit by digit: a formatted print costs more than the rest of the line.
    thread_local char text[] = "[0000-00-00 00:00:00,000] ";
    thread_local std::time_t converted = -1;
    auto put = [](int At, int Digits, int Value) {
        for (int i = At + Digits - 1; i >= At; --i, Value /= 10)
            text[i] = char('0' + Value % 10);
    };
    if (seconds != converted) {
        std::tm local{};
        if (!localtime_r(&seconds, &local)) {
            converted = -1;
            return QDateTime::currentDateTime().toString(LOG_DATE_TIME_FORMAT);
        }
        put(1, 4, local.tm_year + 1900);
        put(6, 2, local.tm_mon + 1);
        put(9, 2, local.tm_mday);
        put(12, 2, local.tm_hour);
        put(15, 2, local.tm_min);
        put(18, 2, local.tm_sec);
        converted = seconds;
    }
    put(21, 3, ms);
    return QString::fromLatin1(text, sizeof text - 1);
}

// The text's bytes in UTF-16LE, valid while the text lives and is not changed.
QByteArray ToUtf16LE(const QString &text)
{
    // The text's own code units are UTF-16 in the machine's byte order: on a little-endian machine they
    // are the bytes of the line as they stand (every exchange writes two lines), and are not copied.
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return encoder.encode(text);
}

} // namespace

QByteArray MaskSecretFields(const QByteArray &Packet, const QList<TSecretField> &Fields)
{
    if (Fields.isEmpty())
        return Packet;
    QList<TSecretField> fields;
    for (TSecretField f : Fields) {
        const qsizetype from = std::clamp<qsizetype>(f.Offset, 0, Packet.size());
        const qsizetype to =
            std::clamp<qsizetype>(f.Offset + std::max<qsizetype>(f.Length, 0), 0, Packet.size());
        if (to > from)
            fields.append({from, to - from});
    }
    std::sort(fields.begin(), fields.end(),
              [](const TSecretField &a, const TSecretField &b) { return a.Offset < b.Offset; });
    // Overlapping or touching fields become one masked run.
    QList<TSecretField> merged;
    for (const TSecretField &f : fields) {
        if (!merged.isEmpty() && f.Offset <= merged.last().Offset + merged.last().Length)
            merged.last().Length = std::max(merged.last().Length, f.Offset + f.Length - merged.last().Offset);
        else
            merged.append(f);
    }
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
    // Without a folder the log goes to the program's home folder.
    const QString folder = LogFolder.isEmpty() ? GetAppHomePath(false) : LogFolder;
    QString name = folder + ProgramName() + QLatin1Char(' ') + time;
    if (!PortName.isEmpty())
        name += QStringLiteral(" [") + PortName + QLatin1Char(']');
    return name + QStringLiteral(".log");
}

TLogger::TLogger(const QString &AFileName) : FileName(AFileName), Stream(AFileName)
{
    const QFileInfo info(FileName);
    if (!QDir().mkpath(info.absolutePath()) ||
        !Stream.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EFCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, Stream.errorString()));
    Log(ProgramName() + QStringLiteral(". ") + rstrVersion + QLatin1Char(' ') + GetAppVersion(),
        lfDateAndTime);
}

TLogger::~TLogger() = default;

void TLogger::Log(const QString &Text, TLoggerFlag Flag)
{
    // Made in one piece: the prefix, the text and the line end.
    QString line;
    line.reserve(LOG_DATE_TIME_SPACES.size() + Text.size() + 2);
    switch (Flag) {
    case lfDateAndTime:
        line += LogTimeStamp();
        break;
    case lfSpaces:
        line += LOG_DATE_TIME_SPACES;
        break;
    case lfTextOnly:
        break;
    }
    line += Text;
    line += QLatin1String("\r\n");
    const QByteArray bytes = ToUtf16LE(line);
    std::lock_guard lock(CriticalSection);
    if (Stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

void TLogger::Show()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

QString TLogger::Send()
{
    const QFileInfo info(FileName);
    const QString zipName =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".zip");
    {
        std::lock_guard lock(CriticalSection); // no line is half written while the file is packed
        CompressFile(FileName, zipName);
    }
    EMailSent(QFileInfo(zipName).fileName(), rstrCheckAttachement, QString(), {zipName});
    return zipName;
}

void TLogger::Clear()
{
    std::lock_guard lock(CriticalSection);
    if (!Stream.resize(0) || !Stream.seek(0))
        throw EWriteError(QStringLiteral("Stream write error: %1").arg(Stream.errorString()));
}

void TLogger::DeleteOldLogs()
{
    const QFileInfo own(FileName);
    QDir folder = own.absoluteDir();
    const QStringList names =
        folder.entryList({ProgramName() + QStringLiteral(" *.log")}, QDir::Files | QDir::NoDotAndDotDot);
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
