/*
 * Keeps one replaceable source of Wi-Fi names, created on first use, and converts what it delivers
 * to bytes.
 */
#include "LinkServices.h"

#include "Common.Conversions.h"
#include "Communication.WiFiScanner.h"

namespace {

TWiFiListProvider &Provider()
{
    static TWiFiListProvider provider = [](QStringList &Names) { GetAvailableWiFiList(Names); };
    return provider;
}

} // namespace

QByteArrayList GetWiFiNetworks()
{
    QStringList names;
    // Calling an empty std::function would throw, hence the test.
    if (Provider())
        Provider()(names);
    QByteArrayList result;
    for (const QString &name : names)
        result << TConverter::StrToAnsi(name);
    return result;
}

void SetWiFiListProvider(TWiFiListProvider Provider_)
{
    Provider() = std::move(Provider_);
}
