/*
 * Builds and runs a small modal dialog that shows a channel's number, name and client beside two
 * editable time-outs. The constructor lays out the controls with starting texts, and ShowFor
 * overwrites the three channel fields for a protocol variant. ShowHubPropertiesDialog joins the
 * two: it puts the caller's time-outs in, runs the dialog and copies their texts back when it is
 * accepted.
 */
#include "FKAVRComHubPropDlg.h"

#include "ConsoleControls.h"
#include "TCPOptionsDlg.h"
#include "Translation.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

TKAVRCommHubPropForm::TKAVRCommHubPropForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("KAVRCommHubPropForm"));
    setWindowTitle(QStringLiteral("KAVRCommHub - właściwości"));
    auto *layout = new QVBoxLayout(this);
    auto *channel = new QWidget(this);
    TFormBuilder builder(channel);
    ChannelNumber = builder.Edit(QStringLiteral("ChannelNumber"), QStringLiteral("Numer kanału:"));
    ChannelNumber->setInputMask(QStringLiteral("99"));
    ChannelNumber->setText(QStringLiteral("1 "));
    ChannelName = builder.Edit(QStringLiteral("ChannelName"), QStringLiteral("Nazwa kanału:"),
                               QStringLiteral("Channel 1"));
    ClientName = builder.Edit(QStringLiteral("ClientName"), QStringLiteral("Połączony jako Master:"),
                              QStringLiteral("Halvor Pl"));
    layout->addWidget(channel);
    TimeoutGroup = new QGroupBox(QStringLiteral(" Timeout "), this);
    TimeoutGroup->setObjectName(QStringLiteral("TimeoutGroup"));
    auto *groupLayout = new QVBoxLayout(TimeoutGroup);
    auto *timeouts = new QWidget(TimeoutGroup);
    TFormBuilder timeoutBuilder(timeouts);
    StandardTimeoutED =
        timeoutBuilder.Edit(QStringLiteral("StandardTimeoutED"), QStringLiteral("Standardowy:"));
    TestTimeoutED = timeoutBuilder.Edit(QStringLiteral("TestTimeoutED"), QStringLiteral("Podczas testów:"));
    // The mask gives six digit positions; an unfilled one is a blank that text() leaves out, so
    // "10000 " reads back as "10000".
    for (QLineEdit *edit : {StandardTimeoutED, TestTimeoutED})
        edit->setInputMask(QStringLiteral("999999"));
    StandardTimeoutED->setText(QStringLiteral("10000 "));
    TestTimeoutED->setText(QStringLiteral("60000 "));
    groupLayout->addWidget(timeouts);
    layout->addWidget(TimeoutGroup);
    AddOkCancelButtons(this, layout, Button1, Button2, "Button1", "Button2");
    // Stands last, when all the controls, the two buttons included, already exist.
    TranslateControls(this);
}

void TKAVRCommHubPropForm::ShowFor(int ProtocolVersion)
{
    const bool taxi = ProtocolVersion == 2;
    ChannelNumber->setText(taxi ? QStringLiteral("3") : QStringLiteral("1"));
    ChannelName->setText(taxi ? QStringLiteral("KRT-KRP") : QStringLiteral("Channel 1"));
    ClientName->setText(QStringLiteral("Halvor Pl"));
}

bool ShowHubPropertiesDialog(QString &Standard, QString &Test, int ProtocolVersion, QWidget *Parent)
{
    TKAVRCommHubPropForm form(Parent);
    form.StandardTimeoutED->setText(Standard);
    form.TestTimeoutED->setText(Test);
    // ShowFor touches just the channel fields, so the time-outs set above survive it.
    form.ShowFor(ProtocolVersion);
    // On cancel Standard and Test keep the values the caller passed in.
    if (form.exec() != QDialog::Accepted)
        return false;
    Standard = form.StandardTimeoutED->text();
    Test = form.TestTimeoutED->text();
    return true;
}

} // namespace console
