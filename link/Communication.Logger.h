#pragma once

#include "Common.Exception.h"
#include "Common.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <mutex>

// The link log: one UTF-16LE text file (no byte-order mark, CR LF line ends) per run, in which the link
// records every byte string written and read, every open and close and every read time-out.

enum TLoggerFlag {
    lfDateAndTime, // "[YYYY-MM-DD HH:NN:SS,ZZZ] " and the text
    lfSpaces,      // 26 blanks and the text (a continuation line)
    lfTextOnly     // the text alone
};

// Qt date-time pattern of the line prefix "[YYYY-MM-DD HH:NN:SS,ZZZ] " (26 characters).
extern const QString LOG_DATE_TIME_FORMAT;
// As many blanks as the prefix is wide.
extern const QString LOG_DATE_TIME_SPACES;

extern QString rstrVersion;

// A line that could not be written to the log file.
HALVOR_DECLARE_EXCEPTION(EWriteError, Exception);

// A field of a packet whose bytes the log must not show (a password, a key): Length bytes from Offset.
struct TSecretField {
    qsizetype Offset = 0;
    qsizetype Length = 0;
};

// The packet with every secret field replaced by a fixed run of asterisks (the field's length is not shown
// either). Fields outside the packet are clipped to it.
QByteArray MaskSecretFields(const QByteArray &Packet, const QList<TSecretField> &Fields);

// LogFolder (ending in a path delimiter; the program's home folder when empty), the program's name, a blank,
// the current time with milliseconds (the colons replaced by middle dots), " [PortName]" when PortName is not
// empty, and ".log".
QString GetLogFileName(const QString &LogFolder, const QString &PortName);

class TLogger {
public:
    // Creates the folder and the file (emptying an existing one) and writes the first line. Raises
    // EFCreateError.
    explicit TLogger(const QString &AFileName);
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // Appends one line under the lock; any thread may call it.
    void Log(const QString &Text, TLoggerFlag Flag);

    QString GetFileName() const { return FileName; }

    // Opens the log file in the system's text viewer.
    void Show();
    // Packs the log into a zip archive beside it and offers it by e-mail (EMailSent). Returns the archive's
    // name.
    QString Send();
    // Empties the log file; logging goes on into the emptied file.
    void Clear();
    // Deletes the other log files of this program in the log's folder.
    void DeleteOldLogs();

private:
    QString FileName;
    QFile Stream;
    std::mutex CriticalSection;
};

// The program-wide log, or none.
extern TLogger *Logger;

// Writes through Logger when one exists; does nothing otherwise.
void Log(const QString &Text, TLoggerFlag Flag = lfDateAndTime);

// Global forms of the log's helpers; each does nothing while no log exists.
void ShowLog();
QString SendLog();
void ClearLog();
void DeleteOldLogs();
