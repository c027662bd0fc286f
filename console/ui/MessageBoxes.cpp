/*
 * Shows message boxes through one replaceable interface and returns the button that was pressed.
 * The helper functions fill a request and pass it to the installed implementation, or to the Qt
 * one when none is installed. The Qt one builds a box and runs it modally; the scripted one shows
 * nothing, records the request and answers from a queue.
 */
#include "MessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace console {

namespace {

// Borrowed, not owned: the pointer must be reset before its object goes away.
IMessageBoxes *Installed = nullptr;

QMessageBox::Icon IconOf(TMessageKind Kind)
{
    switch (Kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Question:
        return QMessageBox::Question;
    case TMessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt arranges the buttons of a box by role in the platform's order, so their order in the request
// does not fix their places on screen.
QMessageBox::ButtonRole RoleOf(TMessageButton Button)
{
    switch (Button) {
    case TMessageButton::OK:
    case TMessageButton::Yes:
        return QMessageBox::AcceptRole;
    case TMessageButton::No:
        return QMessageBox::NoRole;
    case TMessageButton::Cancel:
    case TMessageButton::Abort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

IMessageBoxes &MessageBoxes()
{
    static TQtMessageBoxes real;
    return Installed ? *Installed : real;
}

void SetMessageBoxes(IMessageBoxes *Boxes)
{
    Installed = Boxes;
}

void ShowPlainMessage(const QString &Text)
{
    // Apart from the text, the request keeps the defaults of TMessageRequest.
    TMessageRequest request;
    request.Text = Text;
    MessageBoxes().Show(request);
}

TMessageButton AskQuestion(const QString &Caption, const QString &Text, const QList<TMessageButton> &Buttons,
                           TMessageButton Default)
{
    TMessageRequest request;
    request.Kind = TMessageKind::Question;
    request.Caption = Caption;
    request.Text = Text;
    request.Buttons = Buttons;
    request.Default = Default;
    return MessageBoxes().Show(request);
}

QString TQtMessageBoxes::ButtonText(TMessageButton Button)
{
    switch (Button) {
    case TMessageButton::OK:
        return QStringLiteral("OK");
    case TMessageButton::Cancel:
        return QStringLiteral("Anuluj");
    case TMessageButton::Yes:
        return QStringLiteral("Tak");
    case TMessageButton::No:
        return QStringLiteral("Nie");
    case TMessageButton::Abort:
        return QStringLiteral("Przerwij");
    case TMessageButton::Retry:
        return QStringLiteral("Ponów");
    case TMessageButton::Ignore:
        return QStringLiteral("Ignoruj");
    case TMessageButton::None:
        break;
    }
    return {};
}

std::unique_ptr<QMessageBox> TQtMessageBoxes::CreateBox(const TMessageRequest &Request, QWidget *Owner)
{
    auto box = std::make_unique<QMessageBox>(Owner);
    box->setIcon(IconOf(Request.Kind));
    box->setWindowTitle(Request.Caption.isEmpty() ? QGuiApplication::applicationDisplayName()
                                                  : Request.Caption);
    box->setText(Request.Text);
    QPushButton *defaultButton = nullptr;
    for (const TMessageButton b : Request.Buttons) {
        QPushButton *button = box->addButton(ButtonText(b), RoleOf(b));
        // Show reads this property back from the clicked button, so the name must be the same in
        // both places.
        button->setProperty("halvorButton", static_cast<int>(b));
        // Without a requested default the first button takes it: Yes for {Yes, No}. A requested
        // default that is not among the buttons leaves the choice to Qt.
        if (b == Request.Default || (!defaultButton && Request.Default == TMessageButton::None))
            defaultButton = button;
        // The last match wins, so Escape means Cancel for {Yes, No, Cancel} and No for {Yes, No}.
        // A single button also answers Escape, whatever it is.
        if (b == TMessageButton::Cancel || b == TMessageButton::No || Request.Buttons.size() == 1)
            box->setEscapeButton(button);
    }
    if (defaultButton)
        box->setDefaultButton(defaultButton);
    return box;
}

TMessageButton TQtMessageBoxes::Show(const TMessageRequest &Request)
{
    const std::unique_ptr<QMessageBox> box = CreateBox(Request, QApplication::activeWindow());
    box->exec();
    // Closing by Escape reports the escape button as clicked; None is returned when the box names
    // no button.
    const QAbstractButton *clicked = box->clickedButton();
    if (!clicked)
        return TMessageButton::None;
    return static_cast<TMessageButton>(clicked->property("halvorButton").toInt());
}

TMessageButton TScriptedMessageBoxes::Show(const TMessageRequest &Request)
{
    FRequests.push_back(Request);
    if (!FAnswers.empty()) {
        const TMessageButton answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    // With the queue used up, the answer is the request's default, then its first button, and None
    // for a request without buttons.
    if (Request.Default != TMessageButton::None)
        return Request.Default;
    return Request.Buttons.isEmpty() ? TMessageButton::None : Request.Buttons.front();
}

} // namespace console
