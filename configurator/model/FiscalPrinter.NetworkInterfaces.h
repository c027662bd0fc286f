#pragma once

#include <QString>
#include <memory>
#include <vector>

// One network interface of the device, with its texts as the device sends them.
class TNetworkInterface {
public:
    explicit TNetworkInterface(int AIndex);

    void Reset();

    int Index() const { return FIndex; }
    const QString &Name() const { return FName; }
    const QString &MAC() const { return FMAC; }
    const QString &IPAddress() const { return FIPAddress; }
    const QString &Mask() const { return FMask; }
    const QString &Gate() const { return FGate; }
    bool Wireless() const { return FWireless; }
    bool Active() const { return FActive; }

    void SetName(const QString &Value) { FName = Value; }
    void SetMAC(const QString &Value) { FMAC = Value; }
    void SetIPAddress(const QString &Value) { FIPAddress = Value; }
    void SetMask(const QString &Value) { FMask = Value; }
    void SetGate(const QString &Value) { FGate = Value; }
    void SetWireless(bool Value) { FWireless = Value; }
    void SetActive(bool Value) { FActive = Value; }

private:
    int FIndex;
    QString FName;
    QString FMAC;
    QString FIPAddress;
    QString FMask;
    QString FGate;
    bool FWireless = false;
    bool FActive = false;
};

// The device's interfaces; the list owns them.
class TNetworkInterfaces {
public:
    // Appends a new interface and returns it; the list keeps it.
    TNetworkInterface *Add(int AIndex);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TNetworkInterface *operator[](int I) const { return FItems.at(I).get(); }

    // The first interface whose name matches ignoring letter case (the user's locale), or none.
    TNetworkInterface *GetByInterfaceName(const QString &InterfaceName) const;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TNetworkInterface>> FItems;
};
