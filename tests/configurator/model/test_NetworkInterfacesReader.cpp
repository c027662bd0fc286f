// Reading the network interfaces against the device emulator over 127.0.0.1.
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.NetworkInterfaces.Reader.h"

#include <gtest/gtest.h>

namespace {

class InterfacesOnDevice : public EmulatorLinkTest {
protected:
    InterfacesOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250")) {}

    // Picks the interface queries out of the requests, leaving out others such as the error mode,
    // so tests can compare their exact number and order.
    QList<QByteArray> interfaceRequests() const
    {
        QList<QByteArray> out;
        for (const QByteArray &key : emu.requestKeys())
            if (key.endsWith("?if"))
                out.append(key);
        return out;
    }
    void setInterfaces(const QByteArray &list)
    {
        emu.withState([&](EmulatorState &s) { s.values["if.list"] = list; });
    }

    TNetworkInterfaces list;
};

} // namespace

TEST_F(InterfacesOnDevice, ReadsTwoInterfacesAndStopsAtTheEndMarker)
{
    // Records are separated by LF and fields by CR: name, MAC, address, mask and gate, then the
    // wireless and active flags, each closed by a slash. So 0/1/ is a wired, active interface and
    // 1/0/ a wireless, inactive one.
    setInterfaces("ETH0\r00:1B:2C:3D:4E:5F\r192.168.1.20\r255.255.255.0\r192.168.1.1\r0/1/\n"
                  "WLAN0\r00:1B:2C:3D:4E:60\r10.0.0.7\r255.255.0.0\r10.0.0.1\r1/0/");
    // Execute has to empty the list first; otherwise this entry would stay and the count would be
    // 3.
    list.Add(0)->SetName(QStringLiteral("stale"));
    TFiscalPrinterNetworkInterfacesReader reader(&link, &list);
    ASSERT_TRUE(reader.Execute());
    // Only the first request carries 0 and the later ones carry 1, so the number tells first from
    // next and is not the interface's index. The third request is the one that meets the end
    // marker.
    EXPECT_EQ(interfaceRequests(), (QList<QByteArray>{"0?if", "1?if", "1?if"}));
    ASSERT_EQ(list.Count(), 2);
    struct Expected {
        int index;
        const char *name, *mac, *ip, *mask, *gate;
        bool wireless, active;
    } expected[] = {
        {0, "ETH0", "00:1B:2C:3D:4E:5F", "192.168.1.20", "255.255.255.0", "192.168.1.1", false, true},
        {1, "WLAN0", "00:1B:2C:3D:4E:60", "10.0.0.7", "255.255.0.0", "10.0.0.1", true, false},
    };
    for (const Expected &e : expected) {
        const TNetworkInterface *item = list[e.index];
        EXPECT_EQ(item->Index(), e.index);
        EXPECT_EQ(item->Name(), QString::fromLatin1(e.name));
        EXPECT_EQ(item->MAC(), QString::fromLatin1(e.mac));
        EXPECT_EQ(item->IPAddress(), QString::fromLatin1(e.ip));
        EXPECT_EQ(item->Mask(), QString::fromLatin1(e.mask));
        EXPECT_EQ(item->Gate(), QString::fromLatin1(e.gate));
        EXPECT_EQ(item->Wireless(), e.wireless);
        EXPECT_EQ(item->Active(), e.active);
    }
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("wlan0")), list[1]);
}

TEST_F(InterfacesOnDevice, ADeviceWithoutInterfacesLeavesTheListEmpty)
{
    setInterfaces("");
    TFiscalPrinterNetworkInterfacesReader reader(&link, &list);
    EXPECT_TRUE(reader.Execute());
    EXPECT_EQ(list.Count(), 0);
    // The end marker comes as the first answer, so no second request follows, and an empty list
    // still counts as success.
    EXPECT_EQ(interfaceRequests(), (QList<QByteArray>{"0?if"}));
}

// A device that never sends the end marker is asked no more than 64 times.
TEST_F(InterfacesOnDevice, EndlessDeviceStopsAt64WithFalse)
{
    emu.withState([](EmulatorState &s) { s.values["if.endless"] = "1"; });
    TFiscalPrinterNetworkInterfacesReader reader(&link, &list);
    // Reaching the limit gives false, yet the 64 interfaces read so far stay in the list with
    // indexes 0 to 63.
    EXPECT_FALSE(reader.Execute());
    EXPECT_EQ(list.Count(), 64);
    EXPECT_EQ(list[63]->Index(), 63);
    EXPECT_EQ(interfaceRequests().size(), 64);
}

TEST_F(InterfacesOnDevice, AFailureInTheLoopGivesFalseAndKeepsWhatWasRead)
{
    // The silent case has to wait out this time-out.
    link.ReplaceTimeout(300);
    struct Case {
        const char *name;
        EmulatorFault fault;
    } cases[] = {
        {"silent", EmulatorFault::silence("1?if", 1)},
        {"bad check", EmulatorFault::badCheck("1?if", 1)},
    };
    // Both faults hit the second query, after the first interface is already stored. The count of
    // 1 in the second case also shows that a new reader does not add to the list left by the case
    // before.
    for (const Case &c : cases) {
        emu.addFault(c.fault);
        TFiscalPrinterNetworkInterfacesReader reader(&link, &list);
        EXPECT_FALSE(reader.Execute()) << c.name;
        ASSERT_EQ(list.Count(), 1) << c.name;
        EXPECT_EQ(list[0]->Name(), QStringLiteral("ETH0")) << c.name;
        // Keeps the failed exchange from disturbing the next case.
        link.Clear();
    }
}

TEST_F(InterfacesOnDevice, ARefusedErrorModeRaises)
{
    // The error mode is set before the loop, and a refusal there is raised to the caller, while a
    // failure inside the loop only turns the result into false. No interface is asked for after
    // it.
    emu.addFault(EmulatorFault::deviceError("#e", 4));
    TFiscalPrinterNetworkInterfacesReader reader(&link, &list);
    EXPECT_THROW(reader.Execute(), EFiscalPrinterError);
    EXPECT_TRUE(interfaceRequests().isEmpty());
}
