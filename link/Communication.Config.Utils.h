#pragma once

#include <QSerialPort>
#include <QString>

// A link configuration string is a run of entries "Key=Value;". The value "TCP/IP" of PortName selects the
// TCP client; any other value names a serial port. The same string is the service console's command line.

enum TConnectionType { ctTCPIP, ctRS232 };

// Message of EConvertError for a value that is not a decimal integer.
extern QString rstrInvalidInteger;

QString BuildRS232ConfigString(const QString &PortName, int DataBits, int Speed, const QString &Parity,
                               int StopBits, const QString &FlowControl, int ReadTimeout, int WriteTimeout,
                               int DetectionTimeout, int CreateLog, const QString &LogFolderName,
                               int DecreaseLogSize, int ShowLogOnException, const QString &StorageFolderName,
                               int CheckUpdates, const QString &InputCodePage, const QString &OutputCodePage);

QString BuildTCPIPConfigString(const QString &PortName, const QString &Host, int Port, int ConnectionTimeout,
                               int TCPIPTimeout, int TCPIPDetectionTimeout, int CreateLog,
                               const QString &LogFolderName, int DecreaseLogSize, int ShowLogOnException,
                               const QString &StorageFolderName, int CheckUpdates,
                               const QString &InputCodePage, const QString &OutputCodePage);

// The value of the first "Key=" in the string (a plain substring search, so a key also matches the tail of a
// longer key), up to ";", "|", NUL or the end, trimmed; Default when the key is missing or its value is
// blank.
QString ExtractedValue(const QString &ConfigString, const QString &Key, const QString &Default);

// The integer getters raise EConvertError when the value is not a decimal integer.
QString ExtractedTCPIPHost(const QString &ConfigString);
int ExtractedTCPIPPort(const QString &ConfigString);
int ExtractedTCPIPConnectionTimeout(const QString &ConfigString);
int ExtractedTCPIPTimeout(const QString &ConfigString);
int ExtractedTCPIPDetectionTimeout(const QString &ConfigString);

QString ExtractedCOMPortName(const QString &ConfigString);
// One of the speeds the serial port accepts; any other number gives 57600.
int ExtractedCOMPortSpeed(const QString &ConfigString);
QSerialPort::DataBits ExtractedCOMPortDataBits(const QString &ConfigString);
QSerialPort::StopBits ExtractedCOMPortStopBits(const QString &ConfigString);
QSerialPort::Parity ExtractedCOMPortParity(const QString &ConfigString);
QSerialPort::FlowControl ExtractedCOMPortFlowControl(const QString &ConfigString);
int ExtractedCOMPortReadTimeout(const QString &ConfigString);
int ExtractedCOMPortWriteTimeout(const QString &ConfigString);
int ExtractedCOMPortDetectionTimeout(const QString &ConfigString);

// Folder names end with a path separator; the defaults are the program's storage and logs folders.
QString ExtractedStorageFolderName(const QString &ConfigString);
QString ExtractedLogFolderName(const QString &ConfigString);

bool ExtractedCreateLog(const QString &ConfigString);
bool ExtractedDecreaseLogSize(const QString &ConfigString);
bool ExtractedShowLogOnException(const QString &ConfigString);

// 1 when the value names Windows, 2 ISO, 3 "852", else 0 (Mazovia, also for a missing key).
int ExtractedCodePage(const QString &ConfigString, const QString &Key);
int ExtractedInputCodePage(const QString &ConfigString);
int ExtractedOutputCodePage(const QString &ConfigString);

TConnectionType GetConnectionType(const QString &ConfigString);
