#pragma once

// The panel in which the technician chooses the serial link to the device (a COM port, also the virtual port
// of a USB or Bluetooth link): port, speed and the two device code pages, kept in the application INI file
// per device channel, and the search for a device over every port and speed.

#include "Common.IniFile.h"
#include "Frame.LinkParams.h"

#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <functional>

extern QString rstrSerialPortAccessDenied;

// Where the frame learns the machine's serial ports; the system's by default.
using TSerialPortSource = std::function<QStringList()>;

class TRS232ParamsFrame : public TLinkParamsFrame {
    Q_OBJECT
public:
    explicit TRS232ParamsFrame(QWidget *Owner = nullptr);

    QString GetPort() const;
    void SetPort(const QString &Value);
    // The selected speed in bits per second; 0 when none is selected.
    int GetSpeed() const;
    void SetSpeed(int Value);
    void SaveToIniFile(TIniFile &IniFile) override;
    void LoadFromIniFile(TIniFile &IniFile) override;

    void RefreshPorts();
    void Open();
    void Detect();

    void SetPortSource(TSerialPortSource Source) { FPortSource = std::move(Source); }

    void QLMButtonRS232ParamsSaveClick() { Close(); }
    void QLMButtonRS232ParamsConnectClick() { Connect(); }
    void QLMButtonRS232ParamsCloseClick() { Cancel(); }
    void RS232ParamsBackgroundThemeChange(QObject *Sender);

    TQLMPanel *RS232ParamsBackground;
    TQLMRadioButton *RS232ParamsCaption;
    TQLMComboBoxBackground *ComboBoxRS232PortBackground;
    QComboBox *ComboBoxRS232Port;
    TQLMComboBoxBackground *ComboBoxRS232SpeedBackground;
    QComboBox *ComboBoxRS232Speed;
    TQLMComboBoxBackground *ComboBoxRS232InputCodePageBackground;
    QComboBox *ComboBoxRS232InputCodePage;
    TQLMComboBoxBackground *ComboBoxRS232OutputCodePageBackground;
    QComboBox *ComboBoxRS232OutputCodePage;
    TQLMButton *QLMButtonRS232ParamsSave;
    TQLMButton *QLMButtonRS232ParamsConnect;
    TQLMButton *QLMButtonRS232ParamsClose;
    TQLMImage *QLMImageRS232ParamsClose;

private:
    TSerialPortSource FPortSource;
};
