/*
 * Builds the confirmation window and turns its non-modal display into a blocking call. The check
 * box drives the enabled state of the button, the button's accept hides the dialog, and the hide
 * event emits Hidden, which ends the local loop in ShowAndWait.
 */
#include "MessageDlg.h"

#include "Translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace console {

TMsgDlg::TMsgDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("MsgDlg"));
    setWindowTitle(QStringLiteral("Wiadomość"));
    // A dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // Liberation Sans stands in for Arial; a height of 23 pixels, bold.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(23);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setMinimumSize(681, 218);
    layout->addWidget(Label1, 1);
    auto *bottom = new QHBoxLayout;
    ConfirmChb = new QCheckBox(QStringLiteral("Potwierdzam wykonanie"), this);
    ConfirmChb->setObjectName(QStringLiteral("ConfirmChb"));
    OKBT = new QPushButton(QStringLiteral("Ok"), this);
    OKBT->setObjectName(QStringLiteral("OKBT"));
    bottom->addWidget(ConfirmChb);
    bottom->addStretch();
    bottom->addWidget(OKBT);
    layout->addLayout(bottom);
    // Ticking enables the button and clearing the tick disables it again; showEvent sets the
    // disabled start state.
    connect(ConfirmChb, &QCheckBox::toggled, OKBT, &QPushButton::setEnabled);
    connect(OKBT, &QPushButton::clicked, this, &QDialog::accept);
    resize(687, 279);
    TranslateControls(this);
}

void TMsgDlg::ShowAndWait(const QString &Text)
{
    Label1->setText(Text);
    QEventLoop loop;
    connect(this, &TMsgDlg::Hidden, &loop, &QEventLoop::quit);
    show();
    // Hidden may already have fired during show(); a quit sent before exec() has no effect, so the
    // loop would then wait forever.
    if (isVisible())
        loop.exec();
}

void TMsgDlg::showEvent(QShowEvent *Event)
{
    // A reused dialog would otherwise keep the previous tick and could be confirmed at once.
    ConfirmChb->setChecked(false);
    OKBT->setEnabled(false);
    QDialog::showEvent(Event);
}

void TMsgDlg::closeEvent(QCloseEvent *Event)
{
    Event->ignore();
}

void TMsgDlg::keyPressEvent(QKeyEvent *Event)
{
    // QDialog would treat Esc as reject and hide the window, which would release ShowAndWait
    // without a confirmation.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TMsgDlg::hideEvent(QHideEvent *Event)
{
    QDialog::hideEvent(Event);
    emit Hidden();
}

} // namespace console
