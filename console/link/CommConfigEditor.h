#pragma once

// The link settings editor: a link configuration string for a serial port, a TCP connection or a hub
// channel, with the log and folder settings; it copies the string for the configurator's command line and
// can search the serial ports for a device.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace console {

extern QString rstrCommConfigEditorCaption;
extern QString rstrConfigCopiedToClipboard;

// The console's storage folder: the documents root + "Quelmar/Halvor/", or the program's folder + "Halvor/"
// when there is no root.
QString GetStorageFolder();

// Where the editor's port list comes from (by default the machine's serial ports); nullptr restores it.
void SetSerialPortsSource(std::function<QStringList()> Source);

class TCommConfigEditor : public QDialog {
public:
    explicit TCommConfigEditor(QWidget *Parent = nullptr);
    ~TCommConfigEditor() override;

    void LoadConfigString(const QString &ConfigString);
    QString BuildConfigString() const;
    void SetTCPIPHostVisible(bool Visible);

    // The buttons' work, callable without a click.
    void CopyConfigStringToClipboard();
    bool DetectDevice();
    void RefreshSerialPorts();

    template <typename T> T *Control(const char *Name) const { return findChild<T *>(QLatin1String(Name)); }

private:
    void SelectPage(int Type);

    bool FHostVisible = true;
    QComboBox *FConnectionType;
    QTabWidget *FConnections;
};

// Loads the string into a new editor (TCP host and its time-outs shown or hidden), shows it modally and on OK
// replaces the string with the one built; true on OK.
bool EditConfigString(QString &ConfigString, bool TCPIPHostVisible);

} // namespace console
