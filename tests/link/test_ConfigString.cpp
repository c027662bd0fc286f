/*
 * Checks the configuration text that carries link settings as Key=Value; entries, from the
 * builders that write it to the getters that read it. The builders are compared with complete
 * literal texts, which fixes key names, order and closing semicolons. Their output then goes
 * through the getters, which look a key up, trim its value and map it to a number, flag or enum.
 * Tables also run the getters on hand-written texts, to fix the defaults, the handling of unlisted
 * values and the error for integers that can't be converted. The tests share no state and can run
 * in any order.
 */
#include "Common.Conversions.h"
#include "Common.h"
#include "Communication.Config.Utils.h"

#include <QDir>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------------------------
// Builders

TEST(ConfigStringBuilders, TCPIPByteForByte)
{
    // The whole text is compared, so renaming, moving or dropping a key fails here. The empty log
    // folder keeps its entry as LogFolderName=; and the last entry ends with a semicolon too.
    EXPECT_EQ(
        BuildTCPIPConfigString("TCP/IP", "192.168.1.10", 6001, 1000, 1000, 500, 1, "", 1, 1, "/s/", 0,
                               "Mazovia", "Mazovia"),
        QStringLiteral("PortName=TCP/IP;Host=192.168.1.10;Port=6001;ConnectionTimeout=1000;TCPIPTimeout=1000;"
                       "TCPIPDetectionTimeout=500;CreateLog=1;LogFolderName=;DecreaseLogSize=1;"
                       "ShowLogOnException=1;StorageFolderName=/s/;CheckUpdates=0;InputCodePage=Mazovia;"
                       "OutputCodePage=Mazovia;"));
    // Distinct values in every slot, so that no two parameters can trade places unnoticed.
    EXPECT_EQ(BuildTCPIPConfigString("TCP/IP", "kasa.local", 6002, 1100, 1200, 1300, 3, "/log/", 4, 5,
                                     "/dane/", 6, "ISO 8859-2", "CP852"),
              QStringLiteral(
                  "PortName=TCP/IP;Host=kasa.local;Port=6002;ConnectionTimeout=1100;TCPIPTimeout=1200;"
                  "TCPIPDetectionTimeout=1300;CreateLog=3;LogFolderName=/log/;DecreaseLogSize=4;"
                  "ShowLogOnException=5;StorageFolderName=/dane/;CheckUpdates=6;InputCodePage=ISO 8859-2;"
                  "OutputCodePage=CP852;"));
}

// The serial text has its own key names: ReadTimeout, WriteTimeout and DetectionTimeout stand
// where the TCP/IP text has ConnectionTimeout and the TCPIP names. The entries from CreateLog on
// are the same in both.
TEST(ConfigStringBuilders, SerialByteForByte)
{
    // Neighbouring arguments of one type differ, so a swap shows: 1100, 1200 and 1300 for the
    // time-outs, 3 to 6 for the flags. The flags are written as plain numbers, not reduced to 0 or
    // 1.
    EXPECT_EQ(
        BuildRS232ConfigString("/dev/ttyUSB0", 7, 115200, "E", 2, "H", 1100, 1200, 1300, 3, "/log/", 4, 5,
                               "/dane/", 6, "Windows 1250", "CP852"),
        QStringLiteral("PortName=/dev/ttyUSB0;DataBits=7;Speed=115200;Parity=E;StopBits=2;FlowControl=H;"
                       "ReadTimeout=1100;WriteTimeout=1200;DetectionTimeout=1300;CreateLog=3;"
                       "LogFolderName=/log/;DecreaseLogSize=4;ShowLogOnException=5;StorageFolderName=/dane/;"
                       "CheckUpdates=6;InputCodePage=Windows 1250;OutputCodePage=CP852;"));
    // Empty texts still give their entries.
    EXPECT_EQ(BuildRS232ConfigString("", 8, 0, "", 1, "", 0, 0, 0, 0, "", 0, 0, "", 0, "", ""),
              QStringLiteral("PortName=;DataBits=8;Speed=0;Parity=;StopBits=1;FlowControl=;ReadTimeout=0;"
                             "WriteTimeout=0;DetectionTimeout=0;CreateLog=0;LogFolderName=;DecreaseLogSize=0;"
                             "ShowLogOnException=0;StorageFolderName=;CheckUpdates=0;InputCodePage=;"
                             "OutputCodePage=;"));
}

TEST(ConfigStringBuilders, DetectorProbeStrings)
{
    // Both probe strings use time-outs of 250, no log and empty folders; only the TCP/IP one has a
    // longer limit, 1000, for making the connection.
    const QString serial = BuildRS232ConfigString("COM3", 8, 9600, "N", 1, "N", 250, 250, 250, 0, "", 0, 0,
                                                  "", 0, "Mazovia", "Mazovia");
    EXPECT_EQ(serial,
              QStringLiteral("PortName=COM3;DataBits=8;Speed=9600;Parity=N;StopBits=1;FlowControl=N;"
                             "ReadTimeout=250;WriteTimeout=250;DetectionTimeout=250;CreateLog=0;"
                             "LogFolderName=;DecreaseLogSize=0;ShowLogOnException=0;StorageFolderName=;"
                             "CheckUpdates=0;InputCodePage=Mazovia;OutputCodePage=Mazovia;"));
    const QString tcp = BuildTCPIPConfigString("TCP/IP", "127.0.0.1", 6001, 1000, 250, 250, 0, "", 0, 0, "",
                                               0, "Mazovia", "Mazovia");
    EXPECT_EQ(tcp, QStringLiteral(
                       "PortName=TCP/IP;Host=127.0.0.1;Port=6001;ConnectionTimeout=1000;TCPIPTimeout=250;"
                       "TCPIPDetectionTimeout=250;CreateLog=0;LogFolderName=;DecreaseLogSize=0;"
                       "ShowLogOnException=0;StorageFolderName=;CheckUpdates=0;InputCodePage=Mazovia;"
                       "OutputCodePage=Mazovia;"));
    // What the link reads back from the probe strings.
    EXPECT_EQ(GetConnectionType(serial), ctRS232);
    EXPECT_EQ(ExtractedCOMPortSpeed(serial), 9600);
    EXPECT_EQ(ExtractedCOMPortReadTimeout(serial), 250);
    EXPECT_FALSE(ExtractedCreateLog(serial));
    EXPECT_EQ(GetConnectionType(tcp), ctTCPIP);
    EXPECT_EQ(ExtractedTCPIPConnectionTimeout(tcp), 1000);
    EXPECT_EQ(ExtractedTCPIPTimeout(tcp), 250);
    // Mazovia has number 0, the same as the default for a missing key.
    EXPECT_EQ(ExtractedInputCodePage(tcp), 0);
    // A speed text without digits gives speed 0, which opens the port at 57600.
    EXPECT_EQ(ExtractedCOMPortSpeed(BuildRS232ConfigString("COM3", 8, 0, "N", 1, "N", 250, 250, 250, 0, "", 0,
                                                           0, "", 0, "Mazovia", "Mazovia")),
              57600);
}

// ---------------------------------------------------------------------------------------------------------------
// Getters

TEST(ConfigStringGetters, ReadBackWhatTheBuildersWrote)
{
    // None of the port settings and time-outs here equals its getter's default, so a getter that
    // missed its key could not pass.
    const QString serial =
        BuildRS232ConfigString("/dev/ttyS1", 7, 19200, "O", 2, "X", 1100, 1200, 1300, 1, "/tmp/logi", 0, 1,
                               "/tmp/dane/", 0, "Windows 1250", "CP852");
    EXPECT_EQ(ExtractedCOMPortName(serial), QStringLiteral("/dev/ttyS1"));
    // Numbers and letters become QSerialPort values: 7 gives Data7, O odd parity, 2 two stop bits
    // and X software flow control.
    EXPECT_EQ(ExtractedCOMPortDataBits(serial), QSerialPort::Data7);
    EXPECT_EQ(ExtractedCOMPortSpeed(serial), 19200);
    EXPECT_EQ(ExtractedCOMPortParity(serial), QSerialPort::OddParity);
    EXPECT_EQ(ExtractedCOMPortStopBits(serial), QSerialPort::TwoStop);
    EXPECT_EQ(ExtractedCOMPortFlowControl(serial), QSerialPort::SoftwareControl);
    EXPECT_EQ(ExtractedCOMPortReadTimeout(serial), 1100);
    EXPECT_EQ(ExtractedCOMPortWriteTimeout(serial), 1200);
    EXPECT_EQ(ExtractedCOMPortDetectionTimeout(serial), 1300);
    EXPECT_TRUE(ExtractedCreateLog(serial));
    // The log folder was written without a closing separator and comes back with one, so a file
    // name can be appended directly. The storage folder below already ends in a slash and gets no
    // second one.
    EXPECT_EQ(ExtractedLogFolderName(serial), QStringLiteral("/tmp/logi") + QDir::separator());
    EXPECT_FALSE(ExtractedDecreaseLogSize(serial));
    EXPECT_TRUE(ExtractedShowLogOnException(serial));
    EXPECT_EQ(ExtractedStorageFolderName(serial), QStringLiteral("/tmp/dane/"));
    // Code page names turn into numbers: Mazovia is 0, Windows 1250 is 1, ISO 8859-2 is 2 and
    // CP852 is 3.
    EXPECT_EQ(ExtractedInputCodePage(serial), 1);
    EXPECT_EQ(ExtractedOutputCodePage(serial), 3);
    EXPECT_EQ(GetConnectionType(serial), ctRS232);

    const QString tcp = BuildTCPIPConfigString("TCP/IP", "10.0.0.7", 6002, 1100, 1200, 1300, 0, "", 1, 0, "",
                                               1, "iso 8859-2", "Mazovia");
    EXPECT_EQ(ExtractedTCPIPHost(tcp), QStringLiteral("10.0.0.7"));
    // PortName comes earlier in the text than Port, and yet 6002 is returned: the key has to be
    // followed directly by its equals sign.
    EXPECT_EQ(ExtractedTCPIPPort(tcp), 6002);
    EXPECT_EQ(ExtractedTCPIPConnectionTimeout(tcp), 1100);
    EXPECT_EQ(ExtractedTCPIPTimeout(tcp), 1200);
    EXPECT_EQ(ExtractedTCPIPDetectionTimeout(tcp), 1300);
    EXPECT_FALSE(ExtractedCreateLog(tcp));
    EXPECT_TRUE(ExtractedDecreaseLogSize(tcp));
    EXPECT_FALSE(ExtractedShowLogOnException(tcp));
    // The name in lower case still gives 2, unlike TCP/IP and the parity letters, whose case
    // matters.
    EXPECT_EQ(ExtractedInputCodePage(tcp), 2);
    EXPECT_EQ(ExtractedOutputCodePage(tcp), 0);
    EXPECT_EQ(GetConnectionType(tcp), ctTCPIP);
    // The plain substring search finds TCPIPDetectionTimeout for DetectionTimeout.
    EXPECT_EQ(ExtractedCOMPortDetectionTimeout(tcp), 1300);
    // An empty log folder gives the program's logs folder.
    EXPECT_EQ(ExtractedLogFolderName(tcp), GetLogsFolder(false));
    EXPECT_EQ(ExtractedStorageFolderName(tcp), GetStorageFolder(false));
}

namespace {

// One row of the defaults test: the key to place into the text, the getter to call and the value
// expected when the key yields nothing.
struct GetterCase {
    const char *key;
    // The QVariant result lets getters that return text, numbers, flags and enums share one table
    // and one comparison.
    std::function<QVariant(const QString &)> get;
    QVariant def;
};

// Builds the table anew on each call, asking for the default folders at that moment. Enums are
// cast to int so that both sides of the comparison hold the same type. PortName has two rows:
// without it the name getter gives COM1 while the connection type is TCP/IP, so the type isn't
// derived from the defaulted name.
std::vector<GetterCase> AllGetters()
{
    return {
        {"Host", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); },
         QStringLiteral("127.0.0.1")},
        {"Port", [](const QString &s) { return QVariant(ExtractedTCPIPPort(s)); }, 5000},
        {"ConnectionTimeout", [](const QString &s) { return QVariant(ExtractedTCPIPConnectionTimeout(s)); },
         1000},
        {"TCPIPTimeout", [](const QString &s) { return QVariant(ExtractedTCPIPTimeout(s)); }, 1000},
        {"TCPIPDetectionTimeout",
         [](const QString &s) { return QVariant(ExtractedTCPIPDetectionTimeout(s)); }, 500},
        {"PortName", [](const QString &s) { return QVariant(ExtractedCOMPortName(s)); },
         QStringLiteral("COM1")},
        {"Speed", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 57600},
        {"DataBits", [](const QString &s) { return QVariant(int(ExtractedCOMPortDataBits(s))); },
         int(QSerialPort::Data8)},
        {"StopBits", [](const QString &s) { return QVariant(int(ExtractedCOMPortStopBits(s))); },
         int(QSerialPort::OneStop)},
        {"Parity", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::NoParity)},
        {"FlowControl", [](const QString &s) { return QVariant(int(ExtractedCOMPortFlowControl(s))); },
         int(QSerialPort::NoFlowControl)},
        {"ReadTimeout", [](const QString &s) { return QVariant(ExtractedCOMPortReadTimeout(s)); }, 1000},
        {"WriteTimeout", [](const QString &s) { return QVariant(ExtractedCOMPortWriteTimeout(s)); }, 1000},
        {"DetectionTimeout", [](const QString &s) { return QVariant(ExtractedCOMPortDetectionTimeout(s)); },
         500},
        {"StorageFolderName", [](const QString &s) { return QVariant(ExtractedStorageFolderName(s)); },
         GetStorageFolder(false)},
        {"LogFolderName", [](const QString &s) { return QVariant(ExtractedLogFolderName(s)); },
         GetLogsFolder(false)},
        {"CreateLog", [](const QString &s) { return QVariant(ExtractedCreateLog(s)); }, true},
        {"DecreaseLogSize", [](const QString &s) { return QVariant(ExtractedDecreaseLogSize(s)); }, true},
        {"ShowLogOnException", [](const QString &s) { return QVariant(ExtractedShowLogOnException(s)); },
         true},
        {"InputCodePage", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); }, 0},
        {"OutputCodePage", [](const QString &s) { return QVariant(ExtractedOutputCodePage(s)); }, 0},
        {"PortName", [](const QString &s) { return QVariant(int(GetConnectionType(s))); }, int(ctTCPIP)},
    };
}

} // namespace

TEST(ConfigStringGetters, DefaultsForMissingEmptyAndBlankKeys)
{
    // Each of the 22 rows meets each of the 6 texts, which makes 132 checks; the texts are rebuilt
    // per row around its key.
    for (const GetterCase &g : AllGetters()) {
        const QString key = QLatin1String(g.key);
        // The forms go from no text to a value that only looks filled. In the last one the value
        // stops at the | sign, so the 9 is ignored; what remains is CR and LF, which trimming
        // removes, and the default applies. Were | part of the value, the integer getters would
        // raise an error.
        const QString forms[] = {
            QString(),                                                 // empty string
            QStringLiteral("Other=1;"),                                // key missing
            key + QStringLiteral("=;"),                                // empty value
            key + QStringLiteral("="),                                 // empty value at the very end
            key + QStringLiteral("= \t ;Other=1;"),                    // blank value
            QStringLiteral("X=1;") + key + QStringLiteral("=\r\n|9;"), // control characters, then "|"
        };
        for (const QString &s : forms)
            EXPECT_EQ(g.get(s), g.def) << g.key << " in \"" << s.toStdString() << "\"";
    }
    // The folder defaults end with the separator too.
    EXPECT_TRUE(ExtractedLogFolderName(QString()).endsWith(QDir::separator()));
    EXPECT_TRUE(ExtractedStorageFolderName(QString()).endsWith(QDir::separator()));
}

// Unlisted values don't raise an error, they fall back. Speed=57601, 0 and -9600 all give 57600,
// DataBits=9 gives 8, and an unrecognised parity or flow control text gives none. StopBits stands
// out: 0 gives one and a half, although a missing key gives one. The port name tcp/ip in lower
// case counts as a serial port, just as COM1 does.
TEST(ConfigStringGetters, ValueMapping)
{
    // A flag is compared with 1 and not merely tested for zero: CreateLog=2 gives false, while
    // CreateLog= 1 ; gives true once the blanks are trimmed. A value may also end with the text
    // itself, so Port=+6001 without a semicolon gives 6001.
    struct Case {
        const char *config;
        // Parity takes the single capital letter, so E works but neither e nor Even does. Flow
        // control also takes words such as Hardware and XON/XOFF, yet not a small h.
        std::function<QVariant(const QString &)> get;
        QVariant expected;
    } cases[] = {
        {"PortName=COM1;", [](const QString &s) { return QVariant(int(GetConnectionType(s))); },
         int(ctRS232)},
        {"PortName=tcp/ip;", [](const QString &s) { return QVariant(int(GetConnectionType(s))); },
         int(ctRS232)},
        {"PortName= TCP/IP ;", [](const QString &s) { return QVariant(int(GetConnectionType(s))); },
         int(ctTCPIP)},
        {"Speed=57601;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 57600},
        {"Speed=9600;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 9600},
        {"Speed=256000;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 256000},
        {"Speed=110;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 110},
        {"Speed=0;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 57600},
        {"Speed=-9600;", [](const QString &s) { return QVariant(ExtractedCOMPortSpeed(s)); }, 57600},
        {"StopBits=15;", [](const QString &s) { return QVariant(int(ExtractedCOMPortStopBits(s))); },
         int(QSerialPort::OneAndHalfStop)},
        {"StopBits=0;", [](const QString &s) { return QVariant(int(ExtractedCOMPortStopBits(s))); },
         int(QSerialPort::OneAndHalfStop)},
        {"DataBits=5;", [](const QString &s) { return QVariant(int(ExtractedCOMPortDataBits(s))); },
         int(QSerialPort::Data5)},
        {"DataBits=6;", [](const QString &s) { return QVariant(int(ExtractedCOMPortDataBits(s))); },
         int(QSerialPort::Data6)},
        {"DataBits=9;", [](const QString &s) { return QVariant(int(ExtractedCOMPortDataBits(s))); },
         int(QSerialPort::Data8)},
        {"Parity=e;", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::NoParity)},
        {"Parity=E;", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::EvenParity)},
        {"Parity=M;", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::MarkParity)},
        {"Parity=S;", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::SpaceParity)},
        {"Parity=Even;", [](const QString &s) { return QVariant(int(ExtractedCOMPortParity(s))); },
         int(QSerialPort::NoParity)},
        {"FlowControl=Hardware;",
         [](const QString &s) { return QVariant(int(ExtractedCOMPortFlowControl(s))); },
         int(QSerialPort::HardwareControl)},
        {"FlowControl=XON/XOFF;",
         [](const QString &s) { return QVariant(int(ExtractedCOMPortFlowControl(s))); },
         int(QSerialPort::SoftwareControl)},
        {"FlowControl=h;", [](const QString &s) { return QVariant(int(ExtractedCOMPortFlowControl(s))); },
         int(QSerialPort::NoFlowControl)},
        {"InputCodePage=Windows 1250;", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); },
         1},
        {"InputCodePage=ISO 8859-2;", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); },
         2},
        {"InputCodePage=iso 8859-2;", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); },
         2},
        {"InputCodePage=CP852;", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); }, 3},
        {"InputCodePage=Mazovia;", [](const QString &s) { return QVariant(ExtractedInputCodePage(s)); }, 0},
        {"OutputCodePage=windows-852;", [](const QString &s) { return QVariant(ExtractedOutputCodePage(s)); },
         1},
        {"CreateLog=2;", [](const QString &s) { return QVariant(ExtractedCreateLog(s)); }, false},
        {"CreateLog=0;", [](const QString &s) { return QVariant(ExtractedCreateLog(s)); }, false},
        {"CreateLog= 1 ;", [](const QString &s) { return QVariant(ExtractedCreateLog(s)); }, true},
        {"Port=+6001", [](const QString &s) { return QVariant(ExtractedTCPIPPort(s)); }, 6001},
        {"Host=10.1.1.1", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "10.1.1.1"},
        {"Host=a|b;", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "a"},
        {"Host=\t 10.1.1.2\r;", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "10.1.1.2"},
        {"LogFolderName=/var/log/h", [](const QString &s) { return QVariant(ExtractedLogFolderName(s)); },
         QStringLiteral("/var/log/h") + QDir::separator()},
        {"StorageFolderName=/d/;", [](const QString &s) { return QVariant(ExtractedStorageFolderName(s)); },
         "/d/"},
        // The first match wins, and the match need not begin an entry.
        {"Host=a;Host=b;", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "a"},
        {"XHost=x;Host=b;", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "x"},
        // Keys are case-sensitive.
        {"host=x;", [](const QString &s) { return QVariant(ExtractedTCPIPHost(s)); }, "127.0.0.1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.get(QString::fromUtf8(c.config)), c.expected) << c.config;
    // A NUL inside the text ends the value as well, so x comes back without the y. It is added as
    // a QChar because a text made from a plain C string would stop there; d is the default, which
    // must not appear.
    EXPECT_EQ(ExtractedValue(QStringLiteral("A=x") + QChar(0) + QStringLiteral("y;"), "A", "d"),
              QStringLiteral("x"));
}

// Text that is no integer raises an error instead of falling back to the default, so a typing
// error in the settings can't silently select another port.
TEST(ConfigStringGetters, BadIntegersRaise)
{
    // Letters inside, a 0x prefix, a number beyond 32 bits, a blank after the sign and a fraction.
    // Each entry has to end in a semicolon, as the value is cut out below on that assumption.
    const char *bad[] = {"Port=60x1;", "Port=0x10;", "Port=99999999999;", "Port=- 1;", "Port=1.5;"};
    for (const char *s : bad) {
        try {
            ExtractedTCPIPPort(QString::fromLatin1(s));
            ADD_FAILURE() << "no error for " << s;
        } catch (const EConvertError &e) {
            // For Port=60x1; this takes what follows the equals sign and drops the semicolon,
            // leaving 60x1. The message must quote exactly that text, so the user can see what was
            // wrong.
            const QString value = QString::fromLatin1(s).section('=', 1).chopped(1);
            EXPECT_TRUE(e.Message().contains(QLatin1Char('"') + value + QLatin1Char('"'))) << e.what();
        }
    }
    // Mapped getters convert first, too.
    EXPECT_THROW(ExtractedCOMPortSpeed(QStringLiteral("Speed=fast;")), EConvertError);
    // The whole number 15 stands for one and a half stop bits, so 1.5 isn't accepted although it
    // names the same setting.
    EXPECT_THROW(ExtractedCOMPortStopBits(QStringLiteral("StopBits=1.5;")), EConvertError);
}
