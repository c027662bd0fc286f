/*
 * Turns link settings into one "Key=Value;" string and reads them back, for both serial and TCP
 * links. The two builders join their arguments through Entry. The getters go through
 * ExtractedValue, which finds the text or falls back to a default, and then convert it to a
 * number, a flag, a folder or a QSerialPort setting. Nothing is cached: each getter searches the
 * string it is given again, so calls need no order. Builders and getters share only the spelling
 * of the keys, so a key renamed on one side makes the other fall back to its default.
 */
#include "Communication.Config.Utils.h"

#include "Common.Conversions.h"
#include "Common.h"

#include <QDir>

// ToInt puts the rejected text in place of "%s", so a reworded message has to keep that mark.
QString rstrInvalidInteger = QStringLiteral("\"%s\" nie jest prawidłową liczbą całkowitą.");

namespace {

// Writes the value as it stands, without escaping. ExtractedValue ends a value at ";", "|" or NUL,
// so a value holding one of them reads back cut short. An empty value gives "Key=;", which reads
// back as the getter's default.
QString Entry(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char('=') + value + QLatin1Char(';');
}

QString Entry(const char *key, int value)
{
    return Entry(key, QString::number(value));
}

// Optional sign and decimal digits, within 32 bits.
int ToInt(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // Starts false when nothing follows the sign, so an empty text and a lone "-" are rejected as
    // well.
    bool digitsOnly = i < text.size();
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            digitsOnly = false;
    bool ok = false;
    // Digits alone do not prove the range: "2147483648" passes the loop, but toInt leaves ok false
    // and the exception follows.
    const int value = digitsOnly ? text.toInt(&ok, 10) : 0;
    if (!ok)
        throw EConvertError(QString(rstrInvalidInteger).replace(QLatin1String("%s"), text));
    return value;
}

// The default takes the same path as a found value, so it has to be a decimal integer too. A
// missing or blank entry gives the default, while a text such as "12x" raises EConvertError.
int IntValue(const QString &configString, const char *key, const char *def)
{
    return ToInt(ExtractedValue(configString, QLatin1String(key), QLatin1String(def)));
}

// A missing or blank flag counts as set. Any text other than exactly "1", such as "0", "01" or
// "true", counts as not set.
bool IsOne(const QString &configString, const char *key)
{
    return ExtractedValue(configString, QLatin1String(key), QStringLiteral("1")) == QLatin1String("1");
}

// Accepts "/" beside the native separator, so on Windows a folder written with forward slashes
// does not get a second separator.
QString WithTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QDir::separator();
}

} // namespace

// Many neighbouring parameters are plain int, so the compiler does not notice two swapped
// arguments; callers must keep to this order.
QString BuildRS232ConfigString(const QString &PortName, int DataBits, int Speed, const QString &Parity,
                               int StopBits, const QString &FlowControl, int ReadTimeout, int WriteTimeout,
                               int DetectionTimeout, int CreateLog, const QString &LogFolderName,
                               int DecreaseLogSize, int ShowLogOnException, const QString &StorageFolderName,
                               int CheckUpdates, const QString &InputCodePage, const QString &OutputCodePage)
{
    return Entry("PortName", PortName) + Entry("DataBits", DataBits) + Entry("Speed", Speed) +
           Entry("Parity", Parity) + Entry("StopBits", StopBits) + Entry("FlowControl", FlowControl) +
           Entry("ReadTimeout", ReadTimeout) + Entry("WriteTimeout", WriteTimeout) +
           Entry("DetectionTimeout", DetectionTimeout) + Entry("CreateLog", CreateLog) +
           Entry("LogFolderName", LogFolderName) + Entry("DecreaseLogSize", DecreaseLogSize) +
           Entry("ShowLogOnException", ShowLogOnException) + Entry("StorageFolderName", StorageFolderName) +
           Entry("CheckUpdates", CheckUpdates) + Entry("InputCodePage", InputCodePage) +
           Entry("OutputCodePage", OutputCodePage);
}

// GetConnectionType takes the result for a TCP link when PortName is "TCP/IP" or blank; with
// another name there the same string reads as a serial link.
QString BuildTCPIPConfigString(const QString &PortName, const QString &Host, int Port, int ConnectionTimeout,
                               int TCPIPTimeout, int TCPIPDetectionTimeout, int CreateLog,
                               const QString &LogFolderName, int DecreaseLogSize, int ShowLogOnException,
                               const QString &StorageFolderName, int CheckUpdates,
                               const QString &InputCodePage, const QString &OutputCodePage)
{
    return Entry("PortName", PortName) + Entry("Host", Host) + Entry("Port", Port) +
           Entry("ConnectionTimeout", ConnectionTimeout) + Entry("TCPIPTimeout", TCPIPTimeout) +
           Entry("TCPIPDetectionTimeout", TCPIPDetectionTimeout) + Entry("CreateLog", CreateLog) +
           Entry("LogFolderName", LogFolderName) + Entry("DecreaseLogSize", DecreaseLogSize) +
           Entry("ShowLogOnException", ShowLogOnException) + Entry("StorageFolderName", StorageFolderName) +
           Entry("CheckUpdates", CheckUpdates) + Entry("InputCodePage", InputCodePage) +
           Entry("OutputCodePage", OutputCodePage);
}

// For "PortName= COM3 ;Speed=9600;" and the key PortName, the raw value spans positions 9 to 15,
// trimming narrows it to 10 to 14, and the result is "COM3". The search is case-sensitive.
QString ExtractedValue(const QString &ConfigString, const QString &Key, const QString &Default)
{
    const QString pattern = Key + QLatin1Char('=');
    const qsizetype at = ConfigString.indexOf(pattern);
    if (at < 0)
        return Default;
    const qsizetype from = at + pattern.size();
    qsizetype to = from;
    while (to < ConfigString.size() && ConfigString[to] != u';' && ConfigString[to] != u'|' &&
           ConfigString[to] != QChar(0))
        ++to;
    // Blanks and control characters around the value do not belong to it.
    qsizetype b = from;
    qsizetype e = to;
    while (b < e && ConfigString[b].unicode() <= u' ')
        ++b;
    while (e > b && ConfigString[e - 1].unicode() <= u' ')
        --e;
    // A blank first entry ends the search: "Speed=;Speed=9600;" gives Default, not 9600.
    if (b == e)
        return Default;
    return ConfigString.mid(b, e - b);
}

QString ExtractedTCPIPHost(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
}

int ExtractedTCPIPPort(const QString &ConfigString)
{
    return IntValue(ConfigString, "Port", "5000");
}

int ExtractedTCPIPConnectionTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "ConnectionTimeout", "1000");
}

int ExtractedTCPIPTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "TCPIPTimeout", "1000");
}

int ExtractedTCPIPDetectionTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "TCPIPDetectionTimeout", "500");
}

QString ExtractedCOMPortName(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("PortName"), QStringLiteral("COM1"));
}

// The number must equal a listed speed; it is not rounded to the nearest one, so 9601 gives 57600.
// A text that is no integer raises EConvertError instead of falling back.
int ExtractedCOMPortSpeed(const QString &ConfigString)
{
    static constexpr int Speeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
    const int speed = IntValue(ConfigString, "Speed", "57600");
    for (int s : Speeds)
        if (s == speed)
            return s;
    return 57600;
}

QSerialPort::DataBits ExtractedCOMPortDataBits(const QString &ConfigString)
{
    switch (IntValue(ConfigString, "DataBits", "8")) {
    case 5:
        return QSerialPort::Data5;
    case 6:
        return QSerialPort::Data6;
    case 7:
        return QSerialPort::Data7;
    // Also takes numbers outside 5 to 8, so 9 gives eight data bits without an error.
    default:
        return QSerialPort::Data8;
    }
}

QSerialPort::StopBits ExtractedCOMPortStopBits(const QString &ConfigString)
{
    switch (IntValue(ConfigString, "StopBits", "1")) {
    case 1:
        return QSerialPort::OneStop;
    case 2:
        return QSerialPort::TwoStop;
    // Every integer other than 1 and 2 ends here, so 0 and 3 also select one and a half stop bits.
    // A missing entry reads as "1" and gives one stop bit.
    default:
        return QSerialPort::OneAndHalfStop;
    }
}

// The whole value must be the one capital letter: "o" or "Odd" gives no parity.
QSerialPort::Parity ExtractedCOMPortParity(const QString &ConfigString)
{
    const QString parity = ExtractedValue(ConfigString, QStringLiteral("Parity"), QStringLiteral("N"));
    if (parity == QLatin1String("O"))
        return QSerialPort::OddParity;
    if (parity == QLatin1String("E"))
        return QSerialPort::EvenParity;
    if (parity == QLatin1String("M"))
        return QSerialPort::MarkParity;
    if (parity == QLatin1String("S"))
        return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

// Unlike parity, only the first letter decides, so "H" and "Hardware" are equal, as are "X" and
// "XON/XOFF". Lower case gives no flow control.
QSerialPort::FlowControl ExtractedCOMPortFlowControl(const QString &ConfigString)
{
    const QString flow = ExtractedValue(ConfigString, QStringLiteral("FlowControl"), QStringLiteral("N"));
    if (flow.startsWith(QLatin1Char('H')))
        return QSerialPort::HardwareControl;
    if (flow.startsWith(QLatin1Char('X')))
        return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

int ExtractedCOMPortReadTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "ReadTimeout", "1000");
}

int ExtractedCOMPortWriteTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "WriteTimeout", "1000");
}

// In a string from BuildTCPIPConfigString this key matches the tail of "TCPIPDetectionTimeout=",
// so that entry's value is returned.
int ExtractedCOMPortDetectionTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "DetectionTimeout", "500");
}

QString ExtractedStorageFolderName(const QString &ConfigString)
{
    const QString folder = ExtractedValue(ConfigString, QStringLiteral("StorageFolderName"), QString());
    // The program's folder is asked for only when the string names none.
    return WithTrailingSeparator(folder.isEmpty() ? GetStorageFolder(false) : folder);
}

QString ExtractedLogFolderName(const QString &ConfigString)
{
    const QString folder = ExtractedValue(ConfigString, QStringLiteral("LogFolderName"), QString());
    return WithTrailingSeparator(folder.isEmpty() ? GetLogsFolder(false) : folder);
}

bool ExtractedCreateLog(const QString &ConfigString)
{
    return IsOne(ConfigString, "CreateLog");
}

bool ExtractedDecreaseLogSize(const QString &ConfigString)
{
    return IsOne(ConfigString, "DecreaseLogSize");
}

bool ExtractedShowLogOnException(const QString &ConfigString)
{
    return IsOne(ConfigString, "ShowLogOnException");
}

// Upper-casing first lets "windows-1250" and "Windows-1250" both give 1. The tests run in order
// and the first match wins, so a name holding both "ISO" and "852" gives 2.
int ExtractedCodePage(const QString &ConfigString, const QString &Key)
{
    const QString name = ExtractedValue(ConfigString, Key, QString()).toUpper();
    if (name.contains(QLatin1String("WINDOWS")))
        return 1;
    if (name.contains(QLatin1String("ISO")))
        return 2;
    if (name.contains(QLatin1String("852")))
        return 3;
    return 0;
}

int ExtractedInputCodePage(const QString &ConfigString)
{
    return ExtractedCodePage(ConfigString, QStringLiteral("InputCodePage"));
}

int ExtractedOutputCodePage(const QString &ConfigString)
{
    return ExtractedCodePage(ConfigString, QStringLiteral("OutputCodePage"));
}

// The comparison is exact, so "tcp/ip" means a serial port. A missing or blank PortName means TCP
// here, although ExtractedCOMPortName answers "COM1" for the same string; ask for the type before
// reading the port name.
TConnectionType GetConnectionType(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("PortName"), QStringLiteral("TCP/IP")) ==
                   QLatin1String("TCP/IP")
               ? ctTCPIP
               : ctRS232;
}
