/*
 * Holds the device's network interfaces in an owning list and finds them by name.
 */
#include "FiscalPrinter.NetworkInterfaces.h"

#include <QLocale>

TNetworkInterface::TNetworkInterface(int AIndex) : FIndex(AIndex)
{
    Reset();
}

void TNetworkInterface::Reset()
{
    FName.clear();
    FMAC.clear();
    FIPAddress.clear();
    FMask.clear();
    FGate.clear();
    FWireless = false;
    FActive = false;
}

TNetworkInterface *TNetworkInterfaces::Add(int AIndex)
{
    // Each interface is a heap object of its own, so the returned pointer survives growth of the
    // vector and stays valid until the list is cleared or destroyed.
    FItems.push_back(std::make_unique<TNetworkInterface>(AIndex));
    return FItems.back().get();
}

TNetworkInterface *TNetworkInterfaces::GetByInterfaceName(const QString &InterfaceName) const
{
    const QLocale locale;
    const QString wanted = locale.toUpper(InterfaceName);
    for (const auto &item : FItems)
        if (locale.toUpper(item->Name()) == wanted)
            return item.get();
    return nullptr;
}
