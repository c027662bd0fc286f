// Invariant: on any link string every getter gives a value of its type and range (an integer getter a value
// its text spells or EConvertError, nothing else); a string built from sane values, by the builders or the
// detector's probe strings, gives every value back through its getter.
#include "Common.Conversions.h"
#include "Common.h"
#include "Communication.Config.Utils.h"
#include "FiscalPrinter.Detector.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <limits>

namespace {

using halvor::fuzz::TInput;

// Fuzzes the link-string getters in two ways, chosen by the first value drawn from the input. One
// path builds a string from drawn values through the TCP/IP or serial builder, reads each value
// back, then does the same with the detector's probe strings. The other path feeds arbitrary text
// to the getters and judges each result against an expectation worked out here from
// ExtractedValue. Both paths draw from one TInput, so the order of the draws decides what an input
// means. The default folders must be set before either path runs, because the getters fall back on
// them.
const char *const Keys[] = {"PortName",
                            "Host",
                            "Port",
                            "ConnectionTimeout",
                            "TCPIPTimeout",
                            "TCPIPDetectionTimeout",
                            "DataBits",
                            "Speed",
                            "Parity",
                            "StopBits",
                            "FlowControl",
                            "ReadTimeout",
                            "WriteTimeout",
                            "DetectionTimeout",
                            "CreateLog",
                            "LogFolderName",
                            "DecreaseLogSize",
                            "ShowLogOnException",
                            "StorageFolderName",
                            "CheckUpdates",
                            "InputCodePage",
                            "OutputCodePage"};

// KnownSpeed searches this table, and BuiltStrings picks from it with a literal bound of 15, so
// that bound has to change with the number of entries.
const int Speeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                      19200, 38400, 56000, 57600, 115200, 128000, 256000};

bool KnownSpeed(int Speed)
{
    return std::find(std::begin(Speeds), std::end(Speeds), Speed) != std::end(Speeds);
}

bool IsSeparator(QChar c)
{
    return c == u';' || c == u'|' || c == QChar(0);
}

// An integer getter: a value whose text is the entry's (or the default's), or EConvertError.
void CheckInteger(const QString &Config, const char *Key, int Default, const std::function<int()> &Getter,
                  const std::function<bool(int)> &InRange = nullptr)
{
    // An absent key and an empty value both come out as empty text here, and in both cases the
    // getter has to give its default.
    const QString Text = ExtractedValue(Config, QLatin1String(Key), QString());
    bool Spelt = false;
    // The text counts as an integer if it has at most one sign and then at least one ASCII digit.
    // A lone "-" starts with Digits at 1, equal to its size, so Spelt is already false before the
    // loop.
    qsizetype Digits = Text.startsWith(u'+') || Text.startsWith(u'-') ? 1 : 0;
    Spelt = Digits < Text.size();
    for (; Digits < Text.size(); ++Digits)
        Spelt = Spelt && Text[Digits] >= u'0' && Text[Digits] <= u'9';
    // toInt writes Spelt again, which catches overflow: "2147483648" passes the digit loop but
    // does not fit an int, so the getter is expected to throw.
    const int Plain = Spelt ? Text.toInt(&Spelt, 10) : 0;
    try {
        const int Value = Getter();
        FUZZ_CHECK(Text.isEmpty() || Spelt);
        // A getter with a range may replace an integer it does not support, so only membership is
        // checked and Default goes unused. Speed=12345 may thus come back as another speed, as
        // long as that speed is in the table.
        if (InRange)
            FUZZ_CHECK(InRange(Value));
        else
            FUZZ_CHECK(Value == (Text.isEmpty() ? Default : Plain));
    } catch (const EConvertError &) {
        // Throwing is right only for text that is present and is not an int. Other exception types
        // are not caught here.
        FUZZ_CHECK(!Text.isEmpty() && !Spelt);
    }
}

void CheckFolder(const QString &Folder)
{
    // On Windows the native separator is a backslash, so both forms are accepted; on Unix the two
    // tests are the same.
    FUZZ_CHECK(Folder.endsWith(u'/') || Folder.endsWith(QDir::separator()));
}

void AnyString(const QString &Config, const QString &OtherKey)
{
    for (const char *Key : Keys) {
        // The default is a control character, which the edge check below rules out for a real
        // value, so getting it back means that no value was found.
        const QString Value = ExtractedValue(Config, QLatin1String(Key), QStringLiteral("\x01"));
        // The test works one way only: without "Key=" in the string the default must come back,
        // but with it the default is still allowed, as the next test shows.
        if (!Config.contains(QLatin1String(Key) + u'=')) {
            FUZZ_CHECK(Value == QStringLiteral("\x01"));
            continue;
        }
        if (Value == QStringLiteral("\x01"))
            continue;
        // A cut of the string: no separator inside, nothing at or below a blank at its edges.
        FUZZ_CHECK(!Value.isEmpty() && Config.contains(Value));
        // front and back need at least one character, so the emptiness check has to come first.
        FUZZ_CHECK(Value.front().unicode() > u' ' && Value.back().unicode() > u' ');
        FUZZ_CHECK(std::none_of(Value.begin(), Value.end(), IsSeparator));
    }
    // This key is arbitrary and may be empty or hold separators, so the result only has to be a
    // piece of the string.
    const QString Other = ExtractedValue(Config, OtherKey, QString());
    FUZZ_CHECK(Other.isEmpty() || Config.contains(Other));

    CheckInteger(Config, "Port", 5000, [&] { return ExtractedTCPIPPort(Config); });
    CheckInteger(Config, "ConnectionTimeout", 1000, [&] { return ExtractedTCPIPConnectionTimeout(Config); });
    CheckInteger(Config, "TCPIPTimeout", 1000, [&] { return ExtractedTCPIPTimeout(Config); });
    CheckInteger(Config, "TCPIPDetectionTimeout", 500,
                 [&] { return ExtractedTCPIPDetectionTimeout(Config); });
    CheckInteger(Config, "ReadTimeout", 1000, [&] { return ExtractedCOMPortReadTimeout(Config); });
    CheckInteger(Config, "WriteTimeout", 1000, [&] { return ExtractedCOMPortWriteTimeout(Config); });
    CheckInteger(Config, "DetectionTimeout", 500, [&] { return ExtractedCOMPortDetectionTimeout(Config); });
    CheckInteger(
        Config, "Speed", 57600, [&] { return ExtractedCOMPortSpeed(Config); }, KnownSpeed);
    CheckInteger(
        Config, "DataBits", 8, [&] { return int(ExtractedCOMPortDataBits(Config)); },
        [](int Bits) { return Bits >= QSerialPort::Data5 && Bits <= QSerialPort::Data8; });
    CheckInteger(
        Config, "StopBits", 1, [&] { return int(ExtractedCOMPortStopBits(Config)); },
        [](int Stop) {
            return Stop == QSerialPort::OneStop || Stop == QSerialPort::TwoStop ||
                   Stop == QSerialPort::OneAndHalfStop;
        });

    // From here on the getters are called outside any try block: unknown text has to lead to one
    // of the listed values, not to an exception.
    const QSerialPort::Parity Parity = ExtractedCOMPortParity(Config);
    FUZZ_CHECK(Parity == QSerialPort::NoParity || Parity == QSerialPort::OddParity ||
               Parity == QSerialPort::EvenParity || Parity == QSerialPort::MarkParity ||
               Parity == QSerialPort::SpaceParity);
    const QSerialPort::FlowControl Flow = ExtractedCOMPortFlowControl(Config);
    FUZZ_CHECK(Flow == QSerialPort::NoFlowControl || Flow == QSerialPort::HardwareControl ||
               Flow == QSerialPort::SoftwareControl);
    for (int Page : {ExtractedInputCodePage(Config), ExtractedOutputCodePage(Config),
                     ExtractedCodePage(Config, OtherKey)})
        FUZZ_CHECK(Page >= 0 && Page <= 3);
    FUZZ_CHECK(!ExtractedTCPIPHost(Config).isEmpty() && !ExtractedCOMPortName(Config).isEmpty());
    CheckFolder(ExtractedStorageFolderName(Config));
    CheckFolder(ExtractedLogFolderName(Config));
    // Only the exact text "1" turns the log on, and a missing key counts as "1"; "true" or "01"
    // turns it off.
    FUZZ_CHECK(ExtractedCreateLog(Config) ==
               (ExtractedValue(Config, "CreateLog", "1") == QLatin1String("1")));
    (void)ExtractedDecreaseLogSize(Config);
    (void)ExtractedShowLogOnException(Config);
    // The comparison is exact and case-sensitive: a missing PortName means TCP/IP, while "tcp/ip"
    // is taken as a serial port name.
    const TConnectionType Type = GetConnectionType(Config);
    FUZZ_CHECK(Type ==
               (ExtractedValue(Config, "PortName", "TCP/IP") == QLatin1String("TCP/IP") ? ctTCPIP : ctRS232));
}

// A value a technician or the program puts into a link string: letters, digits, a few marks, blanks inside.
QString SaneValue(TInput &In)
{
    // The alphabet has no ';', '|' or '=', so a value can neither end its entry early nor pass for
    // another key. The last two letters lie outside Latin-1.
    static const QString Alphabet = QStringLiteral("abcXYZ0189./\\_-:@ ąŁ");
    QString Value;
    for (unsigned n = In.Below(12); n > 0; --n)
        Value += Alphabet[In.Below(unsigned(Alphabet.size()))];
    // Getters give values without blanks at the edges, so the value is trimmed to make the
    // comparison exact. It may end up empty, which brings the defaults into play.
    return Value.trimmed();
}

// Four bytes, high byte first, are used either as a full int, negatives included, or reduced to
// 0..69999, which covers the port numbers and a little beyond. The bytes FF FF FF FF give -1 or
// 47295.
int AnyInt(TInput &In)
{
    quint32 Value = 0;
    for (int i = 0; i < 4; ++i)
        Value = (Value << 8) | In.Byte();
    return In.Bool() ? int(Value) : int(Value % 70000);
}

struct TCodePageName {
    const char *Name;
    int Page;
};
// Each name is paired with the page its getter must return; the empty name stands for page 0.
// BuiltStrings indexes the table with a literal 8.
const TCodePageName CodePageNames[] = {{"Mazovia", 0},      {"", 0},           {"Windows 1250", 1},
                                       {"windows-1250", 1}, {"ISO 8859-2", 2}, {"ISO-8859-2", 2},
                                       {"CP852", 3},        {"852", 3}};

// Predicts what a folder getter returns: the default for an empty value, with a separator added
// only if none ends it. On Unix "abc" becomes "abc/" and "abc/" stays as it is.
QString Folder(const QString &Value, const QString &Default)
{
    const QString Folder = Value.isEmpty() ? Default : Value;
    return Folder.endsWith(u'/') || Folder.endsWith(QDir::separator()) ? Folder : Folder + QDir::separator();
}

void BuiltStrings(TInput &In)
{
    // SaneValue cannot spell "TCP/IP", as its alphabet has no T, so the name is forced in one case
    // of four. It goes to both builders, since the connection type follows the port name and not
    // the builder used.
    const QString Port = In.Below(4) == 0 ? QStringLiteral("TCP/IP") : SaneValue(In);
    // The flags run from 0 to 2, and 2 has to read back as false just like 0.
    const int CreateLog = int(In.Below(3)), DecreaseLog = int(In.Below(3)), ShowLog = int(In.Below(3));
    const QString LogFolder = SaneValue(In), StorageFolder = SaneValue(In);
    const TCodePageName &Input = CodePageNames[In.Below(8)];
    const TCodePageName &Output = CodePageNames[In.Below(8)];
    // A braced list is evaluated from left to right, so the draws keep a fixed order; as function
    // arguments they would have no set order.
    const int Timeouts[3] = {AnyInt(In), AnyInt(In), AnyInt(In)};

    auto CheckCommon = [&](const QString &Config) {
        FUZZ_CHECK(ExtractedCreateLog(Config) == (CreateLog == 1));
        FUZZ_CHECK(ExtractedDecreaseLogSize(Config) == (DecreaseLog == 1));
        FUZZ_CHECK(ExtractedShowLogOnException(Config) == (ShowLog == 1));
        FUZZ_CHECK(ExtractedLogFolderName(Config) == Folder(LogFolder, GetLogsFolder(false)));
        FUZZ_CHECK(ExtractedStorageFolderName(Config) == Folder(StorageFolder, GetStorageFolder(false)));
        FUZZ_CHECK(ExtractedInputCodePage(Config) == Input.Page);
        FUZZ_CHECK(ExtractedOutputCodePage(Config) == Output.Page);
        FUZZ_CHECK(GetConnectionType(Config) ==
                   (Port.isEmpty() || Port == QLatin1String("TCP/IP") ? ctTCPIP : ctRS232));
    };

    if (In.Bool()) {
        const QString Host = SaneValue(In);
        const int TCPPort = AnyInt(In);
        const QString Config = BuildTCPIPConfigString(
            Port, Host, TCPPort, Timeouts[0], Timeouts[1], Timeouts[2], CreateLog, LogFolder, DecreaseLog,
            ShowLog, StorageFolder, 0, QLatin1String(Input.Name), QLatin1String(Output.Name));
        CheckCommon(Config);
        FUZZ_CHECK(ExtractedTCPIPHost(Config) == (Host.isEmpty() ? QStringLiteral("127.0.0.1") : Host));
        // The port must come back unchanged, with no clamping, even when it is negative or above
        // 65535.
        FUZZ_CHECK(ExtractedTCPIPPort(Config) == TCPPort);
        FUZZ_CHECK(ExtractedTCPIPConnectionTimeout(Config) == Timeouts[0]);
        FUZZ_CHECK(ExtractedTCPIPTimeout(Config) == Timeouts[1]);
        FUZZ_CHECK(ExtractedTCPIPDetectionTimeout(Config) == Timeouts[2]);

        const QString Probe = TFiscalPrinterDetector::NetworkProbeConfig(Host, TCPPort);
        FUZZ_CHECK(GetConnectionType(Probe) == ctTCPIP && ExtractedTCPIPPort(Probe) == TCPPort);
        FUZZ_CHECK(ExtractedTCPIPHost(Probe) == (Host.isEmpty() ? QStringLiteral("127.0.0.1") : Host));
        return;
    }

    // The last two entries are an empty and an unknown text, and both must give no parity.
    static const struct {
        const char *Text;
        QSerialPort::Parity Parity;
    } Parities[] = {{"N", QSerialPort::NoParity},    {"O", QSerialPort::OddParity},
                    {"E", QSerialPort::EvenParity},  {"M", QSerialPort::MarkParity},
                    {"S", QSerialPort::SpaceParity}, {"", QSerialPort::NoParity},
                    {"x", QSerialPort::NoParity}};
    static const struct {
        const char *Text;
        QSerialPort::FlowControl Flow;
    } Flows[] = {{"N", QSerialPort::NoFlowControl},     {"H", QSerialPort::HardwareControl},
                 {"X", QSerialPort::SoftwareControl},   {"Hardware", QSerialPort::HardwareControl},
                 {"XOn", QSerialPort::SoftwareControl}, {"", QSerialPort::NoFlowControl}};
    // Gives -1 to 10, so values on both sides of the valid 5 to 8 are tried.
    const int DataBits = int(In.Below(12)) - 1;
    // A random int would seldom be a supported speed, so half of the draws come from the table.
    const int Speed = In.Bool() ? Speeds[In.Below(15)] : AnyInt(In);
    const auto &Parity = Parities[In.Below(7)];
    const int StopBits = int(In.Below(4));
    const auto &Flow = Flows[In.Below(6)];
    const QString Config = BuildRS232ConfigString(
        Port, DataBits, Speed, QLatin1String(Parity.Text), StopBits, QLatin1String(Flow.Text), Timeouts[0],
        Timeouts[1], Timeouts[2], CreateLog, LogFolder, DecreaseLog, ShowLog, StorageFolder, 0,
        QLatin1String(Input.Name), QLatin1String(Output.Name));
    CheckCommon(Config);
    FUZZ_CHECK(ExtractedCOMPortName(Config) == (Port.isEmpty() ? QStringLiteral("COM1") : Port));
    FUZZ_CHECK(ExtractedCOMPortSpeed(Config) == (KnownSpeed(Speed) ? Speed : 57600));
    // Any count outside 5 to 7 reads back as 8, so -1, 4 and 10 all give 8.
    FUZZ_CHECK(int(ExtractedCOMPortDataBits(Config)) == (DataBits >= 5 && DataBits <= 7 ? DataBits : 8));
    // StopBits is 0 to 3 here; both 0 and 3 are expected to give one and a half.
    FUZZ_CHECK(ExtractedCOMPortStopBits(Config) == (StopBits == 1   ? QSerialPort::OneStop
                                                    : StopBits == 2 ? QSerialPort::TwoStop
                                                                    : QSerialPort::OneAndHalfStop));
    FUZZ_CHECK(ExtractedCOMPortParity(Config) == Parity.Parity);
    FUZZ_CHECK(ExtractedCOMPortFlowControl(Config) == Flow.Flow);
    FUZZ_CHECK(ExtractedCOMPortReadTimeout(Config) == Timeouts[0]);
    FUZZ_CHECK(ExtractedCOMPortWriteTimeout(Config) == Timeouts[1]);
    FUZZ_CHECK(ExtractedCOMPortDetectionTimeout(Config) == Timeouts[2]);

    // The detector's probe string: the speed is the digits of its text taken together.
    const QString SpeedText = SaneValue(In);
    // The sum stops growing once it passes the int maximum, so it stays below about 2.2e10 and
    // cannot overflow 64 bits. For "1-1:0" it goes 1, 11, 110, which is a known speed.
    qint64 Digits = 0;
    for (QChar c : SpeedText)
        if (c >= u'0' && c <= u'9' && Digits <= std::numeric_limits<int>::max())
            Digits = Digits * 10 + (c.unicode() - u'0');
    // Too large a number becomes 0, which is not in the speed table, so the probe string must then
    // read back as 57600.
    const int SpeedOf = Digits > std::numeric_limits<int>::max() ? 0 : int(Digits);
    FUZZ_CHECK(TFiscalPrinterDetector::SpeedOf(SpeedText) == SpeedOf);
    const QString Probe = TFiscalPrinterDetector::SerialProbeConfig(Port, SpeedText);
    FUZZ_CHECK(ExtractedCOMPortName(Probe) == (Port.isEmpty() ? QStringLiteral("COM1") : Port));
    FUZZ_CHECK(ExtractedCOMPortSpeed(Probe) == (KnownSpeed(SpeedOf) ? SpeedOf : 57600));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The default folders lie under a program of our own, not under the fuzzer's home.
    static const QTemporaryDir Home;
    // The static initialiser runs once per process, on the first input, so all inputs share the
    // same folders. Home is declared first because the lambda uses it.
    static const bool Placed = [] {
        SetProgramFileName(Home.filePath(QStringLiteral("Halvor2")));
        SetPublicDocumentsFolder(Home.path());
        return true;
    }();
    (void)Placed;

    TInput In(Data, Size);
    if (In.Bool()) {
        BuiltStrings(In);
        return 0;
    }
    const bool Utf8 = In.Bool();
    // The key has to be drawn before Rest, which takes all the bytes that are left.
    const QString OtherKey = QString::fromLatin1(In.Chunk(6));
    const QByteArray Raw = In.Rest();
    // Latin-1 turns each byte into one character, while UTF-8 also reaches characters above
    // U+00FF.
    AnyString(Utf8 ? QString::fromUtf8(Raw) : QString::fromLatin1(Raw), OtherKey);
    return 0;
}
