#pragma once

// Every message box of the console goes through one interface, so a test can answer them from a script while
// the program shows real boxes.

#include <QList>
#include <QString>
#include <deque>
#include <memory>

class QMessageBox;
class QWidget;

namespace console {

enum class TMessageKind { Plain, Information, Warning, Error, Question };
enum class TMessageButton { None, OK, Cancel, Yes, No, Abort, Retry, Ignore };

struct TMessageRequest {
    TMessageKind Kind = TMessageKind::Plain;
    QString Caption; // empty: the program's name
    QString Text;
    QList<TMessageButton> Buttons{TMessageButton::OK};
    TMessageButton Default = TMessageButton::None; // None: the first button
};

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows the box and returns the button chosen (None when the box was closed without one).
    virtual TMessageButton Show(const TMessageRequest &Request) = 0;
};

// The boxes in use: the real ones unless a test installed others.
IMessageBoxes &MessageBoxes();
// Installs Boxes (not owned) in place of the real ones; nullptr restores them.
void SetMessageBoxes(IMessageBoxes *Boxes);

// Shortcuts over MessageBoxes().
void ShowPlainMessage(const QString &Text);
TMessageButton AskQuestion(const QString &Caption, const QString &Text, const QList<TMessageButton> &Buttons,
                           TMessageButton Default);

// The real boxes: QMessageBox with Polish button texts, owned by the active window.
class TQtMessageBoxes : public IMessageBoxes {
public:
    TMessageButton Show(const TMessageRequest &Request) override;
    // The box Show would open, not yet shown (tests look at its buttons).
    static std::unique_ptr<QMessageBox> CreateBox(const TMessageRequest &Request, QWidget *Owner = nullptr);
    static QString ButtonText(TMessageButton Button);
};

// A scripted double: records every request and answers from a queue (the default button when it runs out).
class TScriptedMessageBoxes : public IMessageBoxes {
public:
    TScriptedMessageBoxes() { SetMessageBoxes(this); }
    ~TScriptedMessageBoxes() override { SetMessageBoxes(nullptr); }
    TScriptedMessageBoxes(const TScriptedMessageBoxes &) = delete;
    TScriptedMessageBoxes &operator=(const TScriptedMessageBoxes &) = delete;

    void Answer(TMessageButton Button) { FAnswers.push_back(Button); }
    TMessageButton Show(const TMessageRequest &Request) override;
    const QList<TMessageRequest> &Requests() const { return FRequests; }

private:
    std::deque<TMessageButton> FAnswers;
    QList<TMessageRequest> FRequests;
};

} // namespace console
