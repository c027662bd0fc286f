#pragma once

// The panel in which the technician sets the network link to the device (Ethernet or Wi-Fi): its IP address,
// its TCP port and the two device code pages, kept in the application INI file per device channel, and the
// search for a device in the local subnet: a sweep that makes the system resolve every neighbour, the
// neighbour table filtered by the maker's MAC prefix, and a probe of the addresses found.

#include "Common.IniFile.h"
#include "Communication.NetworkSweep.h"
#include "Frame.LinkParams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <memory>

extern QString rstrSearchingNetworkDevices;
extern QString rstrNoQuelmarDevicesInSubnetFound;

class TTCPIPParamsFrame : public TLinkParamsFrame {
    Q_OBJECT
public:
    explicit TTCPIPParamsFrame(QWidget *Owner = nullptr);

    QString GetAddress() const;
    void SetAddress(const QString &Value);
    // The port edit as a decimal integer; 0 when it holds no number.
    int GetPort() const;
    void SetPort(int Value);
    void SaveToIniFile(TIniFile &IniFile) override;
    void LoadFromIniFile(TIniFile &IniFile) override;

    void Open();
    void Detect();

    // What the search asks of the system; the system's own by default.
    void SetAddressSource(TLocalAddressSource Source) { FAddressSource = std::move(Source); }
    void SetTriggerFactory(TNeighbourTriggerFactory Factory) { FTriggerFactory = std::move(Factory); }
    void SetTableReader(TNeighbourTableReader Reader) { FTableReader = std::move(Reader); }
    // Not owned; null gives the steady clock.
    void SetSettleClock(TSettleClock *Clock) { FSettleClock = Clock; }

    void QLMButtonTCPIPParamsSaveClick() { Close(); }
    void QLMButtonTCPIPParamsConnectClick() { Connect(); }
    void QLMButtonTCPIPParamsCloseClick() { Cancel(); }
    void TCPIPParamsBackgroundThemeChange(QObject *Sender);

    TQLMPanel *TCPIPParamsBackground;
    TQLMRadioButton *TCPIPParamsCaption;
    TQLMEditBackground *EditIPAddressBackground;
    QLineEdit *EditIPAddress;
    TQLMEditBackground *EditTCPIPPortBackground;
    QLineEdit *EditTCPIPPort;
    TQLMComboBoxBackground *ComboBoxTCPIPInputCodePageBackground;
    QComboBox *ComboBoxTCPIPInputCodePage;
    TQLMComboBoxBackground *ComboBoxTCPIPOutputCodePageBackground;
    QComboBox *ComboBoxTCPIPOutputCodePage;
    TQLMButton *QLMButtonTCPIPParamsSave;
    TQLMButton *QLMButtonTCPIPParamsConnect;
    TQLMButton *QLMButtonTCPIPParamsClose;
    TQLMImage *QLMImageTCPIPParamsClose;

private:
    // The addresses of the subnet's neighbours to probe; Pattern is the subnet swept ("" when none).
    QStringList FindNeighbours(QString &Pattern);

    TLocalAddressSource FAddressSource;
    TNeighbourTriggerFactory FTriggerFactory;
    TNeighbourTableReader FTableReader;
    TSettleClock *FSettleClock = nullptr;
};
