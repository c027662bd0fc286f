/*
 * Builds a host and port dialog, and the OK and cancel button row that the hub properties dialog
 * uses as well. The host passes through as plain text, while the port goes in as a number and
 * comes back through a checked conversion.
 */
#include "TCPOptionsDlg.h"

#include "ConsoleControls.h"
#include "Translation.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

// The box is a child of Dialog and owns the buttons, so callers must not delete them. OK and
// Cancel are references so that the caller's own fields receive the pointers.
QDialogButtonBox *AddOkCancelButtons(QDialog *Dialog, QVBoxLayout *Layout, QPushButton *&OK,
                                     QPushButton *&Cancel, const char *OKName, const char *CancelName)
{
    auto *box = new QDialogButtonBox(Dialog);
    OK = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OK->setObjectName(QLatin1String(OKName));
    OK->setDefault(true);
    Cancel = box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    Cancel->setObjectName(QLatin1String(CancelName));
    QObject::connect(box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    Layout->addWidget(box);
    return box;
}

TTCPOptionsDlgs::TTCPOptionsDlgs(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TCPOptionsDlgs"));
    setWindowTitle(QStringLiteral("Ustawienia TCP/IP"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QWidget(this);
    TFormBuilder builder(form);
    TCPHostEd = builder.Edit(QStringLiteral("TCPHostEd"), QStringLiteral("Host:"));
    TCPPortEd = builder.Edit(QStringLiteral("TCPPortEd"), QStringLiteral("Port:"), QStringLiteral("6001"));
    layout->addWidget(form);
    AddOkCancelButtons(this, layout, OK, Cancel, "OK", "Cancel");
    TranslateControls(this);
}

QString TTCPOptionsDlgs::GetHost() const
{
    return TCPHostEd->text();
}

void TTCPOptionsDlgs::SetHost(const QString &Host)
{
    TCPHostEd->setText(Host);
}

int TTCPOptionsDlgs::GetPort() const
{
    bool ok = false;
    // Blanks around the number are tolerated: " 6001 " gives 6001, while "60a" or an empty text
    // fails the conversion and gives 0.
    const int port = TCPPortEd->text().trimmed().toInt(&ok);
    return ok ? port : 0;
}

void TTCPOptionsDlgs::SetPort(int Port)
{
    TCPPortEd->setText(QString::number(Port));
}

} // namespace console
