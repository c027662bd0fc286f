#pragma once

// The console's program settings dialog. It is made once at start-up, applies its controls to the link right
// away (character set 2, protocol variant 0, error-handling mode 0, the printer port as the link has it) and
// is shown again from the main window and the operations window. It keeps no file of its own: what it sets
// lives in the link, which writes the port names, speeds, character set and protocol variant to the settings
// file.

#include "ConsoleBusy.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TQX210;
class TRadioGroup;

namespace console {

// The machine's serial ports by their platform names ("/dev/ttyUSB0"), in the console's order: "COM1" to
// "COM256" first by number, then the other names (see SortSerialPorts).
QStringList GetSerialPortNames();
// Tests hand in the names the system would list (unsorted); nullptr restores the system's list.
void SetSerialPortNamesSource(std::function<QStringList()> Source);
// The port list of the dialogs and the main window's port menu: the translated "Brak", the serial ports,
// then "TCP/IP".
QStringList GetPortList();

class TOptionsDlg : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate, which applies the controls to Link (borrowed) once.
    explicit TOptionsDlg(TQX210 &Link, QWidget *Parent = nullptr);
    ~TOptionsDlg() override;

    // FormShow, then the dialog modally; true when it closed with OK.
    bool Execute();
    // Execute on the "Komunikacja" tab (the operations window's "Opcje programu..." hook).
    bool ExecuteCommunication();
    // Makes the operations window's "Opcje programu..." open this dialog on "Komunikacja" for as long as the
    // dialog lives.
    void ConnectOperationsWindow();

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void OKClick();
    void CommSetBtClick();
    void PC2CommSetBtClick();
    void PortNameCBChange();
    void PC2PortNameCBChange();
    void ProtocolComboBoxChange();

    const QStringList &PortList() const { return FPortList; }

    QTabWidget *PageControl;
    QWidget *CommunicationTab, *ErrorsTab, *ReceiptTab, *OptionalDataTab, *ProtocolsTab;
    QComboBox *PortNameCB;
    QPushButton *CommSetBt;
    QLabel *IgnoredParamLb;
    QLineEdit *IgnoredParamEd;
    QComboBox *PC2PortNameCB;
    QPushButton *PC2CommSetBt;
    TRadioGroup *SErMRG;
    QComboBox *DiscountCalculationCO;
    QComboBox *DepositCalculationCO;
    QCheckBox *CalculateReceiptPrintTimeCB;
    QLineEdit *CashNameED;
    QLineEdit *CashierNameED;
    QCheckBox *UseOptionalDataCB;
    QComboBox *ProtocolComboBox;
    QComboBox *CharacterSetComboBox;
    QPushButton *OK;
    QPushButton *Cancel;

signals:
    // OK applied this error-handling mode; the operations window's error-handling frame shows it.
    void ErrorHandlingModeChanged(int Mode);

public:
    // Esc during a run ends the run (the link's abort), not the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    console::TRunWindow FRunWindow;
    void BuildControls();
    // The list entry equal (ignoring case) to Name, or an empty text.
    QString ListEntry(const QString &Name) const;
    // Shows the entry equal to Name, or Name itself when the list lacks it.
    static void ShowPortName(QComboBox *Combo, const QString &Entry, const QString &Name);

    TQX210 &FLink;
    QStringList FPortList;
};

} // namespace console
