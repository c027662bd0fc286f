// What the console takes of the link library: the Wi-Fi list through its provider.
#include "LinkServices.h"

#include <gtest/gtest.h>

TEST(LinkServices, WiFiListComesFromTheProviderAsWindows1250)
{
    SetWiFiListProvider([](QStringList &names) { names << "Biuro" << QString::fromUtf8("Sieć_żółta"); });
    const QByteArrayList networks = GetWiFiNetworks();
    SetWiFiListProvider(nullptr);
    ASSERT_EQ(networks.size(), 2);
    EXPECT_EQ(networks[0], "Biuro");
    EXPECT_EQ(networks[1], "Sie\xe6_\xbf\xf3\xb3ta");
    EXPECT_TRUE(GetWiFiNetworks().isEmpty()) << "no provider: no networks";
}
