/*
 * Runs a text terminal on the device by exchanging packets over the link, on a button press or, in
 * on-line mode, from a one-second timer. PollNotifications is the centre: it reads the
 * notification mask, fetches waiting bytes through TunnelCommand and opens or closes the console
 * mode. The enabled state of the open button is also the record of that mode: a disabled button
 * means open, and the senders test it before they write. Click handlers and the timer take Run or
 * a TBusyGuard before they start an exchange. The on-line box, the timer and the three run buttons
 * have to change together, which SetActiveBox and ApplyActive do.
 */
#include "FrameConsoleTest.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "FrameTunneling.h"
#include "MessageBoxes.h"
#include "OperationsDlg.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace console {

QString rstrOnlineSwitchedOff = u"Wyłączono działanie online"_s;

namespace {

// The tab sheet of the console test.
constexpr int ConsolePageTag = 89;
constexpr int ConsolePort = 99;
constexpr int ScannerPort = 98;
// The pause after each piece of a long text: about a second.
constexpr int ConsolePieceWaitMs = 1010;

const QString ActiveBox = u"Active"_s;
const QString OpenButton = u"OpenConsole"_s;
const QString InputMemo = u"ConsoleInput"_s;
const QString TextMemo = u"ConsoleText"_s;

// Reads the byte count in a tunnel answer. Text that is no decimal number raises EConvertError,
// with that text put in place of the message's %s.
int ConsoleDecimal(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    if (!ok)
        throw EConvertError(QString(rstrInvalidInteger).replace(u"%s"_s, FromBytes(Text)));
    return value;
}

QPlainTextEdit *ConsoleMemo(const TSpecFrameCore &Frame, const QString &Name)
{
    // The cast gives null when Name is no plain text edit. The callers use the result untested, so
    // Name must be one of the two memos.
    return qobject_cast<QPlainTextEdit *>(Frame.Control(Name));
}

// The memo's whole text as typed, line breaks as CR LF.
QByteArray ConsoleMemoText(const TSpecFrameCore &Frame, const QString &Name)
{
    return ToBytes(ConsoleMemo(Frame, Name)->toPlainText()).replace("\n", "\r\n");
}

// A failure of a handler that no run button calls, shown as the run buttons show theirs.
void ShowConsoleFailure(const std::exception &Failure)
{
    TMessageRequest request;
    request.Kind = TMessageKind::Error;
    request.Text = QString::fromUtf8(Failure.what());
    MessageBoxes().Show(request);
}

} // namespace

QByteArray ConsoleTunnelRequest(int Function, int Port, int Count)
{
    // Function 2, port 99 and count 5 give "2;99;1^x5/" and a CR.
    return QByteArray::number(Function) + ';' + QByteArray::number(Port) + ";1^x" +
           QByteArray::number(Count) + "/\r";
}

QByteArray ConsoleWritePacket(const QByteArray &Bytes)
{
    // The count is of bytes, not of hexadecimal digits: "AB" gives "3;99;2^x2/4142" and a CR.
    return "3;99;2^x" + QByteArray::number(Bytes.size()) + '/' + Bytes.toHex().toUpper() + '\r';
}

QList<int> ConsoleNotificationBits(const QByteArray &Answer)
{
    const qsizetype at = Answer.indexOf("^e");
    const QByteArray rest = at < 0 ? QByteArray() : Answer.mid(at + 2);
    bool ok = false;
    // Without "^e" or without the closing slash the field is empty, so ok turns false and the loop
    // below does not run.
    const qint64 mask = rest.left(rest.indexOf('/')).toLongLong(&ok);
    QList<int> bits;
    // A mask of 655360 is 131072 + 524288, which gives bits 17 and 19.
    for (int bit = 17; ok && bit <= 20; ++bit)
        if (mask & (qint64(1) << bit))
            bits.append(bit);
    return bits;
}

QByteArrayList ConsolePieces(const QByteArray &Text, int Width)
{
    QByteArrayList pieces;
    // 100 bytes at width 40 give pieces of 40, 40 and 20, and an empty text gives none. CR and LF
    // count towards the width. Width must be above zero, or the loop would not advance.
    for (qsizetype at = 0; at < Text.size(); at += Width)
        pieces.append(Text.mid(at, Width));
    return pieces;
}

const FrameSpec TConsoleFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConsoleFrame";
    s.Title = u"Konsola"_s;
    s.Flags = 1;
    s.Stretch = TextMemo;
    // The long captions stand above their controls, and each button on a row of its own, so the form fits a
    // small screen's page.
    s.Form = {
        Combo(u"ConsoleType"_s, u"Wyświetlacz"_s, {u"2 linie po 20 znaków"_s, u"4 linie po 20 znaków"_s}),
        CheckBox(u"UsePC2"_s, u"Komunikacja za pomocą PC2"_s, true),
        CheckBox(ActiveBox, u"Działanie online"_s),
        Button(OpenButton, u"Otwórz tryb konsoli na urządzeniu"_s),
        Button(u"CloseConsole"_s, u"Zamknij tryb konsoli na urządzeniu"_s),
        Label(u"LabelConsoleInput"_s, u"Dane odebrane z portów CON/SBCR"_s),
        Memo(InputMemo, {}),
        CheckBox(u"ConsloleEcho"_s, u"Wyslij odebrane dane z portów CON/SBCR na port CON (echo)"_s),
        Label(u"LabelConsoleText"_s, u"Dane do wysłania na port CON (wpisz tekst od wysłania na konsolę)"_s),
        Memo(TextMemo, {}, {u"Informacja na konsolę..."_s}),
    };
    // The handlers of the box and the text are the frame's own (AfterReact); the state needs no change.
    s.React = [](TFrameState &, const QString &) {};
    return s;
}();

TConsoleFrame::TConsoleFrame(QWidget *Parent) : TBasicFrame(Parent), TSpecFrameCore(this, TConsoleFrameSpec)
{
    Flags = TConsoleFrameSpec.Flags;
    CreateForm();
    ButtonRead = AddRunButton(u"Odbierz"_s, false, [this] { ButtonReadClick(); });
    ButtonRead->setObjectName(u"ButtonRead"_s);
    ButtonSend = AddRunButton(u"Wyślij"_s, false, [this] { ButtonSendClick(); });
    ButtonSend->setObjectName(u"ButtonSend"_s);
    ButtonCancel = AddRunButton(u"Anuluj"_s, false, [this] { ButtonCancelClick(); });
    ButtonCancel->setObjectName(u"ButtonCancel"_s);
    // The timer is only prepared here; ApplyActive starts it once the box is ticked and a first
    // poll has succeeded.
    ConsoleTimer = new QTimer(this);
    ConsoleTimer->setObjectName(u"ConsoleTimer"_s);
    ConsoleTimer->setInterval(1000);
    connect(ConsoleTimer, &QTimer::timeout, this, &TConsoleFrame::OnConsoleTimer);
}

int TConsoleFrame::PortIndex() const
{
    // Index 1 is the PC2 port and 0 the printer port, the same pairing GuardedPoll uses for the
    // port names.
    return State().Checked(u"UsePC2"_s) ? 1 : 0;
}

int TConsoleFrame::ConsoleWidth() const
{
    // One screenful: 4 lines of 20 make 80 characters. Any other index, also none chosen, counts
    // as 2 lines, so 40.
    return State().Index(u"ConsoleType"_s) == 1 ? 80 : 40;
}

QByteArray TConsoleFrame::TunnelCommand(int Function, int Port, int Count)
{
    RequireLink();
    TQX210 &link = *CommunicationObject;
    // Input left from an earlier exchange is dropped before sending, so that it is not taken for
    // this answer.
    link.ClearInput();
    link.Send(ConsoleTunnelRequest(Function, Port, Count), 3, PortIndex());
    QByteArray answer = "\\";
    link.Read(answer, 1024, PortIndex(), true);
    return TunnelAnswerField(answer, Function == 2);
}

void TConsoleFrame::PollNotifications()
{
    RequireLink();
    TQX210 &link = *CommunicationObject;
    link.Send(ConsolePollPacket, 3, PortIndex());
    QByteArray answer = "\\";
    link.Read(answer, 1024, PortIndex(), true);
    // The bits come in ascending order, so waiting data are fetched before a notice to open or
    // close is acted on.
    for (const int bit : ConsoleNotificationBits(answer)) {
        if (bit == 17 || bit == 18) {
            const int port = bit == 17 ? ConsolePort : ScannerPort;
            // Function 1 with count 0 asks how many bytes wait, and function 2 then fetches that
            // many. With 3 bytes on port 99 the second request is "2;99;1^x3/".
            const int waiting = ConsoleDecimal(TunnelCommand(1, port, 0));
            if (waiting <= 0)
                continue;
            const QByteArray bytes = HexToStr(TunnelCommand(2, port, waiting));
            if (bit == 18)
                continue; // the scanner's data are fetched only to empty its queue
            // The echo's change of the text writes it back to the console when on-line (ConsoleTextChange).
            const QString text = FromBytes(QByteArray(bytes).replace("\r\n", "\n"));
            for (const QString &memo : {InputMemo, TextMemo}) {
                if (memo == TextMemo && !State().Checked(u"ConsloleEcho"_s))
                    continue;
                QPlainTextEdit *edit = ConsoleMemo(*this, memo);
                // The new text is joined to the old instead of using appendPlainText, which would
                // start a new paragraph at each poll and split a line that arrives in parts.
                edit->setPlainText(edit->toPlainText() + text);
            }
        } else if (bit == 19) {
            OpenAction();
        } else {
            // Only bit 20 can get here, since ConsoleNotificationBits returns nothing outside 17
            // to 20.
            CloseAction();
        }
    }
}

void TConsoleFrame::WriteToConsole(const QByteArray &Text)
{
    RequireLink();
    CommunicationObject->Send(ConsoleWritePacket(Text), 3, PortIndex());
}

void TConsoleFrame::OpenAction()
{
    Control(OpenButton)->setEnabled(false);
    RequireLink();
    CommunicationObject->Send(ConsoleOpenPacket, 3, PortIndex());
}

void TConsoleFrame::CloseAction()
{
    Control(OpenButton)->setEnabled(true);
    RequireLink();
    CommunicationObject->Send(ConsoleClosePacket, 3, PortIndex());
}

void TConsoleFrame::OpenConsoleClick()
{
    Run([this] { OpenAction(); });
}

void TConsoleFrame::CloseConsoleClick()
{
    Run([this] { CloseAction(); });
}

void TConsoleFrame::ButtonReadClick()
{
    Run([this] {
        // The poll comes first because it may itself open or close the console; only afterwards
        // does the button tell whether an open packet is still needed.
        PollNotifications();
        if (Control(OpenButton)->isEnabled())
            OpenAction();
    });
}

void TConsoleFrame::ButtonSendClick()
{
    Run([this] {
        if (Control(OpenButton)->isEnabled())
            OpenAction();
        // Cleared at each start, or an earlier press of cancel would stop this text after its
        // first piece.
        FCancel = false;
        ButtonSend->setEnabled(false);
        try {
            for (const QByteArray &piece : ConsolePieces(ConsoleMemoText(*this, TextMemo), ConsoleWidth())) {
                WriteToConsole(piece);
                // The flag is tested before the pause, to skip a useless wait, and after it, to
                // stop the next piece when cancel was pressed during the wait. 100 bytes on a
                // two-line display take three pieces and about three seconds.
                if (!FCancel)
                    CommunicationObject->Pause(ConsolePieceWaitMs, &FWait);
                if (FCancel)
                    break;
            }
        } catch (...) {
            // The button has to come back after a failure too; the exception then goes on to Run.
            ButtonSend->setEnabled(true);
            throw;
        }
        ButtonSend->setEnabled(true);
    });
}

void TConsoleFrame::ButtonCancelClick()
{
    // The flag is set before the wait is ended, so the send loop finds it when Pause returns.
    // FWait starts as null, so a press before the first pause only sets the flag.
    FCancel = true;
    if (FWait)
        FWait->quit();
    ButtonSend->setEnabled(true);
}

void TConsoleFrame::ConsoleTextChange()
{
    if (!State().Checked(ActiveBox))
        return;
    // When the guard is refused this change is not written. The next change sends the whole tail
    // of the text again, not just the new characters.
    TBusyGuard guard(TBusyGuard::Automatic);
    if (!guard)
        return;
    try {
        RequireLink();
        if (Control(OpenButton)->isEnabled())
            OpenAction();
        // Only the last screenful goes out: of 100 bytes on a two-line display, the last 40.
        WriteToConsole(ConsoleMemoText(*this, TextMemo).right(ConsoleWidth()));
    } catch (const std::exception &) {
        // A failure in the on-line mode ends it without a message.
        SetActiveBox(false);
    }
}

void TConsoleFrame::SetOnlineButtons(bool Enabled)
{
    for (QPushButton *button : {ButtonSend, ButtonCancel, ButtonRead})
        button->setEnabled(Enabled);
}

void TConsoleFrame::SetActiveBox(bool Checked)
{
    TFrameState s = State();
    s[ActiveBox].Checked = Checked;
    SetState(s);
    // Clearing the box also stops the timer and frees the buttons. Ticking it here starts nothing;
    // that is left to ApplyActive.
    if (!Checked) {
        ConsoleTimer->stop();
        SetOnlineButtons(true);
    }
}

bool TConsoleFrame::GuardedPoll()
{
    try {
        RequireLink();
        const TQX210 &link = *CommunicationObject;
        // A missing port is raised as an exception so that it ends in the same catch as a failed
        // exchange.
        if (link.PortIsNone(PortIndex() == 1 ? link.PC2PortName : link.PrinterPortName, false, false))
            throw Exception(TranslateText(rstrOnlineSwitchedOff));
        PollNotifications();
        return true;
    } catch (const std::exception &) {
        SetActiveBox(false);
        return false;
    }
}

void TConsoleFrame::ActiveClick()
{
    TBusyGuard guard;
    // A refused guard takes the tick back, so the box does not show a mode that is not running.
    if (!guard) {
        SetActiveBox(false);
        return;
    }
    // The poll tries the link before the mode changes in either direction. If it fails, it has
    // already cleared the box and stopped the timer, so ApplyActive must not run.
    if (GuardedPoll())
        ApplyActive();
}

void TConsoleFrame::ApplyActive()
{
    if (State().Checked(ActiveBox)) {
        ConsoleTimer->start();
        SetOnlineButtons(false);
        // The 1966080 in this packet is the sum of bits 17 to 20, the four that
        // ConsoleNotificationBits looks for.
        CommunicationObject->Send(ConsoleNotificationsPacket, 3, PortIndex());
        OpenAction();
    } else {
        ConsoleTimer->stop();
        SetOnlineButtons(true);
        CloseAction();
    }
}

bool TConsoleFrame::PageShown() const
{
    // Climbs the parents until it meets the operations window, whatever lies between. A frame
    // outside such a window counts as not shown, which makes the timer end the on-line mode.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *window = qobject_cast<TOperationsDlg *>(w))
            return WidgetTag(window->ActivePage()) == ConsolePageTag;
    return false;
}

void TConsoleFrame::OnConsoleTimer()
{
    TBusyGuard guard(TBusyGuard::Automatic);
    // A tick that finds the guard refused is skipped; the timer tries again a second later.
    if (!guard)
        return;
    if (PageShown()) {
        GuardedPoll();
        return;
    }
    // The page was left: the on-line mode ends as a click on the box ends it, without a message.
    ConsoleTimer->stop();
    TFrameState s = State();
    s[ActiveBox].Checked = false;
    SetState(s);
    // With the box now cleared, ApplyActive takes its closing branch and sends the close packet.
    // That send can fail as well, so the catch puts the box and buttons in the off-line state.
    try {
        if (GuardedPoll())
            ApplyActive();
    } catch (const std::exception &) {
        SetActiveBox(false);
    }
}

void TConsoleFrame::ButtonClicked(const QString &Name)
{
    try {
        if (Name == OpenButton)
            OpenConsoleClick();
        else if (Name == u"CloseConsole"_s)
            CloseConsoleClick();
    } catch (const std::exception &e) {
        ShowConsoleFailure(e);
    }
}

void TConsoleFrame::AfterReact(const QString &Changed)
{
    // Only the on-line box and the text act at once. The display type and the port box are read
    // from the state when a packet is next built or sent.
    try {
        if (Changed == ActiveBox)
            ActiveClick();
        else if (Changed == TextMemo)
            ConsoleTextChange();
    } catch (const std::exception &e) {
        ShowConsoleFailure(e);
    }
}

} // namespace console
