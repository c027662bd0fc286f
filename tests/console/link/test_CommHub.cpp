// The port hub stand-in: the provider by ProgID, the null hub, and the fake with its bridge to the emulator.
#include "CommHub.Fake.h"
#include "DeviceEmulator.h"
#include "KAVRCommHubSrv_TLB.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Removes what a test installed for the hub's ProgID.
struct HubRegistrationScope {
    // The destructor runs on each way out of the test, also after a failed ASSERT, so neither the
    // factory nor the running object reaches a later test that expects no server.
    ~HubRegistrationScope()
    {
        RegisterCommHub(KAVRCommHubProgID, nullptr);
        SetRunningCommHub(KAVRCommHubProgID, nullptr);
    }
};

} // namespace

TEST(CommHub, WithoutAServerConnectRaises)
{
    // The hub is not null even with no server: the failure is put off until Connect, while the two
    // lower-level calls raise at once.
    const std::shared_ptr<IKAVRCommHub> hub = ObtainCommHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_THROW(hub->Connect(3, "KRT-KRP", true, "Halvor Pl"), EOleError);
    EXPECT_THROW(GetActiveCommHub(KAVRCommHubProgID), EOleSysError);
    EXPECT_THROW(CreateCommHub("Other.Server"), EOleSysError);
}

TEST(CommHub, TheRunningObjectComesBeforeANewOne)
{
    HubRegistrationScope scope;
    auto created = std::make_shared<TFakeCommHub>();
    auto running = std::make_shared<TFakeCommHub>();
    // The factory hands out the same object each time, so comparing pointers tells whether the hub
    // came from it or from the running object.
    RegisterCommHub(KAVRCommHubProgID, [created] { return created; });
    EXPECT_EQ(ObtainCommHub(), created);
    // The factory stays registered here, so the second result shows which source is asked first.
    SetRunningCommHub("kavrcommhubsrv.kavrcommhub", running);
    EXPECT_EQ(ObtainCommHub(), running) << "ProgIDs match without regard to case";
}

TEST(CommHub, FakeRecordsCallsAndQueuesBytes)
{
    TFakeCommHub hub;
    const std::shared_ptr<IKAVRCommLink> link = hub.Connect(3, "Zarvi", false, "Halvor Pl");
    int arrived = 0;
    link->SetDataArrived([&arrived] { ++arrived; });
    quint8 b = 0;
    // A read that finds nothing is still recorded, which is why "ReadByte 3" stands three times in
    // the expected list.
    EXPECT_FALSE(link->ReadByte(b)) << "never blocks";
    hub.Links.front()->QueueBytes("AB");
    // The callback has already run when QueueBytes returns, once for the two bytes together.
    EXPECT_EQ(arrived, 1);
    ASSERT_TRUE(link->ReadByte(b));
    EXPECT_EQ(b, 'A');
    link->Reset();
    EXPECT_FALSE(link->ReadByte(b)) << "Reset drops what was not read";
    link->WriteString("x\x01");
    EXPECT_EQ(hub.Links.front()->Written(), "x\x01");
    hub.Disconnect(link);
    EXPECT_TRUE(hub.Links.isEmpty());
    EXPECT_EQ(hub.Calls, (QStringList{"Connect 3 Zarvi master=0 client=Halvor Pl", "ReadByte 3", "ReadByte 3",
                                      "Reset 3", "ReadByte 3", "WriteString 3 x\x01", "Disconnect 3"}));
    hub.ConnectError = "busy";
    EXPECT_THROW(hub.Connect(1, "PC", true, "Halvor Pl"), EOleError);
}

TEST(CommHub, BridgeCarriesAnExchangeWithTheEmulator)
{
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TFakeCommHub hub;
    hub.BridgePort = emu.tcpPort();
    const std::shared_ptr<IKAVRCommLink> link = hub.Connect(1, "PC", true, "Halvor Pl");
    bool arrived = false;
    link->SetDataArrived([&arrived] { arrived = true; });
    link->WriteString("\x05");
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop while the test waits. Without an answer the loop ends after 5 s
    // and the read below fails.
    while (!arrived && clock.elapsed() < 5000)
        QTest::qWait(5);
    quint8 status = 0;
    ASSERT_TRUE(link->ReadByte(status));
    // Only the upper four bits are compared: 0x6C would pass, 0x70 would not.
    EXPECT_EQ(status & 0xF0, 0x60) << "the ENQ answer";
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"ENQ"});
}
