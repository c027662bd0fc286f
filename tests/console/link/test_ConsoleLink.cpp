// The console's link object: how its string selects a link and its numbers, and the hub channel read through
// the hub fake (reads by count, to terminators, with gaps, and silence), its connect and give-back calls.
#include "CommHub.Fake.h"
#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "ConsoleCommunication.h"
#include "DeviceEmulator.h"
#include "LinkTestSupport.h"
#include "Translation.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace console;

TEST(ConsoleLink, ThePortNameSelectsTheLinkByExactCaption)
{
    const struct {
        const char *ConfigString;
        TConsoleConnectionType Type;
    } cases[] = {
        {"Speed=9600;", cctRS232},
        {"", cctRS232},
        {"PortName=;", cctRS232},
        {"PortName=TCP/IP;Host=127.0.0.1;", cctTCPIP},
        {"PortName=KAVRCommHub;", cctKAVRCommHub},
        {"PortName=tcp/ip;", cctRS232},
        {"PortName=/dev/ttyUSB0;", cctRS232},
    };
    for (const auto &c : cases)
        EXPECT_EQ(console::GetConnectionType(QString::fromUtf8(c.ConfigString)), c.Type) << c.ConfigString;
    // The captions are compared after translation.
    TTranslator::Instance().SetHook(
        [](const QString &t) { return t == "TCP/IP" ? QStringLiteral("TCP-IP") : t; });
    EXPECT_EQ(console::GetConnectionType("PortName=TCP-IP;"), cctTCPIP);
    EXPECT_EQ(console::GetConnectionType("PortName=TCP/IP;"), cctRS232);
    TTranslator::Instance().SetHook(nullptr);
}

TEST(ConsoleLink, AStringWithoutPortNameOpensSerialCOM1)
{
    auto link = CreateConsoleCommunication();
    link->SetConfigString("Speed=9600;");
    try {
        link->Open();
        FAIL() << "a port COM1 does not exist here";
    } catch (const ECanNotOpenCOMPort &e) {
        EXPECT_EQ(e.Message(), "Nie powiodło sie otwarcie portu szeregowego COM1.");
    }
}

TEST(ConsoleLink, SerialNumbersOutsideTheirSetsTakeTheirFallbacks)
{
    EXPECT_EQ(ExtractedCOMPortSpeed("Speed=9601;"), 57600);
    EXPECT_EQ(ExtractedCOMPortDataBits("DataBits=4;"), QSerialPort::Data8);
    EXPECT_EQ(ExtractedCOMPortStopBits("StopBits=3;"), QSerialPort::OneAndHalfStop);

    // On a real port: the unknown speed opens at 57600; one and a half stop bits are refused like any other
    // failed open.
    DeviceEmulator emu(linktest::ptyOnly());
    auto link = CreateConsoleCommunication();
    link->SetConfigString("PortName=" + emu.ptyPath() + ";Speed=9601;DataBits=4;");
    ASSERT_TRUE(link->Open());
    EXPECT_EQ(emu.ptySpeed(), 57600);
    link->Close();
    link->SetConfigString("PortName=" + emu.ptyPath() + ";StopBits=3;");
    EXPECT_THROW(link->Open(), ECanNotOpenCOMPort);
    EXPECT_FALSE(link->IsOpen());
}

TEST(ConsoleLink, ANonNumericNumberRaisesAtOpen)
{
    auto link = CreateConsoleCommunication();
    for (const char *cs : {"PortName=TCP/IP;Port=x;", "PortName=KAVRCommHub;HubChannelID=one;",
                           "PortName=KAVRCommHub;KAVRCommHubTimeout=1s;"}) {
        link->SetConfigString(cs);
        EXPECT_THROW(link->Open(), EConvertError) << cs;
    }
}

TEST(ConsoleLink, ANewLinkStartsWithTheConsoleString)
{
    EXPECT_EQ(CreateConsoleCommunication()->ConfigString(),
              "PortName=COM1;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;ReadTimeout=10000;"
              "WriteTimeout=500;");
}

namespace {

// A console link on a channel of the hub fake.
struct HubLink : ::testing::Test {
    void SetUp() override
    {
        SetConsoleCommHubSource([this] { return Hub; });
        Link = CreateConsoleCommunication();
    }
    void TearDown() override
    {
        Link.reset();
        SetConsoleCommHubSource(nullptr);
    }
    TFakeCommLink *Channel() const { return Hub->Links.isEmpty() ? nullptr : Hub->Links.front().get(); }
    void OpenChannel(const QString &Extra = QString())
    {
        Link->SetConfigString("PortName=KAVRCommHub;HubChannelID=3;HubChannelName=PRN;HubLinkName=Halvor;"
                              "KAVRCommHubTimeout=300;" +
                              Extra);
        ASSERT_TRUE(Link->Open());
        ASSERT_NE(Channel(), nullptr);
    }

    std::shared_ptr<TFakeCommHub> Hub = std::make_shared<TFakeCommHub>();
    std::unique_ptr<TCommunication> Link;
};

} // namespace

TEST_F(HubLink, OpenConnectsWithTheStringsChannelAndCloseGivesTheLinkBack)
{
    OpenChannel();
    EXPECT_EQ(Link->Timeout(), 300);
    ASSERT_FALSE(Hub->Calls.isEmpty());
    EXPECT_EQ(Hub->Calls.front(), "Connect 3 PRN master=1 client=Halvor");
    Link->Close();
    EXPECT_TRUE(Hub->Calls.contains("Disconnect 3"));
    EXPECT_TRUE(Hub->Links.isEmpty());

    // As slave the channel's slave link is the one given back; the master link of another client stays.
    auto other = Hub->Connect(3, "PRN", true, "Other");
    OpenChannel("ConnectToHubAsMaster=0;");
    EXPECT_EQ(Hub->Calls.filter("Connect 3 PRN master=0 client=Halvor").size(), 1);
    Link->Close();
    ASSERT_EQ(Hub->Links.size(), 1);
    EXPECT_EQ(Hub->Links.front(), other);
}

TEST_F(HubLink, BytesTravelWidenedAndComeBackWhole)
{
    OpenChannel();
    const QByteArray bytes("\x10\xF0\x00\xFF", 4);
    Link->Write(bytes);
    QElapsedTimer wait;
    wait.start();
    while (Channel()->Written() != bytes && wait.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Channel()->Written(), bytes);
    EXPECT_TRUE(Hub->Calls.contains(QStringLiteral("WriteStr 3 ") + QString::fromLatin1(bytes)));
    Channel()->QueueBytes(bytes);
    QByteArray read;
    ASSERT_TRUE(Link->Read(read, 4));
    EXPECT_EQ(read, bytes);
}

TEST_F(HubLink, ReadsByCountToTerminatorsWithGapsAndInSilence)
{
    OpenChannel();
    QByteArray read;
    Channel()->QueueBytes("12345");
    ASSERT_TRUE(Link->Read(read, 3));
    EXPECT_EQ(read, "123");
    ASSERT_TRUE(Link->Read(read, 2));
    EXPECT_EQ(read, "45");

    // Terminators are tried in list order, not by where they stand.
    Channel()->QueueBytes("a;b|c");
    ASSERT_TRUE(Link->Read(read, QList<QByteArray>{"|", ";"}));
    EXPECT_EQ(read, "a;b|");
    Link->ClearReadBuffer();

    // Five pieces 150 ms apart take longer than the 300 ms time-out, which restarts with each piece.
    TFakeCommLink *channel = Channel();
    std::thread feeder([channel] {
        for (char c : QByteArray("vwxyz")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            channel->QueueBytes(QByteArray(1, c));
        }
    });
    const bool gotAll = Link->Read(read, 5);
    feeder.join();
    EXPECT_TRUE(gotAll);
    EXPECT_EQ(read, "vwxyz");

    QElapsedTimer silence;
    silence.start();
    EXPECT_FALSE(Link->Read(read, 1));
    EXPECT_GE(silence.elapsed(), 290);
}

TEST_F(HubLink, AHubThatRefusesFailsTheOpen)
{
    Hub->ConnectError = "Kanał zajęty";
    Link->SetConfigString("PortName=KAVRCommHub;");
    EXPECT_THROW(Link->Open(), EOleError);
    EXPECT_FALSE(Link->IsOpen());
    // The null hub of a machine without the server raises too.
    SetConsoleCommHubSource(nullptr);
    EXPECT_THROW(Link->Open(), EOleError);
}
