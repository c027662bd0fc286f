/*
 * Checks the list of network interfaces and its items in memory, without a device. A lookup by
 * name ignores case, also for Polish letters, and gives null when no whole name matches. Resetting
 * an item empties its texts and flags but not its index, which is given when the item is made.
 */
#include "FiscalPrinter.NetworkInterfaces.h"

#include <gtest/gtest.h>

TEST(NetworkInterfacesList, FindsTheFirstInterfaceByNameIgnoringCase)
{
    TNetworkInterfaces list;
    list.Add(0)->SetName(QStringLiteral("ETH0"));
    TNetworkInterface *wlan = list.Add(1);
    wlan->SetName(QStringLiteral("WLAN0"));
    wlan->SetIPAddress(QStringLiteral("10.0.0.7"));
    list.Add(2)->SetName(QStringLiteral("wlan0"));
    list.Add(3)->SetName(QStringLiteral("łącze"));

    // Items 1 and 2 both match once case is ignored; the one added first wins, whichever spelling
    // is asked for.
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("wlan0")), wlan);
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("WLAN0")), wlan);
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("ŁĄCZE")), list[3]);
    // A mere beginning of a name is no match.
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("wlan")), nullptr);
    EXPECT_EQ(list.GetByInterfaceName(QString()), nullptr);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetByInterfaceName(QStringLiteral("wlan0")), nullptr);
}

TEST(NetworkInterfacesList, ResetEmptiesTextsAndFlagsButKeepsTheIndex)
{
    TNetworkInterface item(4);
    item.SetName(QStringLiteral("ETH0"));
    item.SetMAC(QStringLiteral("00:11:22:33:44:55"));
    item.SetGate(QStringLiteral("10.0.0.1"));
    item.SetWireless(true);
    item.SetActive(true);
    item.Reset();
    EXPECT_EQ(item.Index(), 4);
    EXPECT_TRUE(item.Name().isEmpty());
    EXPECT_TRUE(item.MAC().isEmpty());
    EXPECT_TRUE(item.Gate().isEmpty());
    EXPECT_FALSE(item.Wireless());
    EXPECT_FALSE(item.Active());
}
