#pragma once

// The TCP/IP settings of the printer port: host and port.

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace console {

// OK and "Anuluj" at the bottom of Layout, OK the default, wired to accept and reject.
QDialogButtonBox *AddOkCancelButtons(QDialog *Dialog, QVBoxLayout *Layout, QPushButton *&OK,
                                     QPushButton *&Cancel, const char *OKName, const char *CancelName);

class TTCPOptionsDlgs : public QDialog {
    Q_OBJECT
public:
    explicit TTCPOptionsDlgs(QWidget *Parent = nullptr);

    QString GetHost() const;
    void SetHost(const QString &Host);
    // A port text that is no integer reads as 0.
    int GetPort() const;
    void SetPort(int Port);

    QLineEdit *TCPHostEd;
    QLineEdit *TCPPortEd;
    QPushButton *OK;
    QPushButton *Cancel;
};

} // namespace console
