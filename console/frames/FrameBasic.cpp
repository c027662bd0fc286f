/*
 * Sends command packets from a console frame to a fiscal printer and turns the answers into
 * status, error texts and control colours. A run button calls its handler, which can wrap its work
 * in Run: busy guard, link and port checks, the body, then the after-exchange hook. Within the
 * body SendEach hands packets to the borrowed link, and CheckLastCommandStatus asks for a status
 * byte. A refusal there reads the device's last error and throws it as text, which the button's
 * handler catches and shows. The free functions work on packets, NIP texts and controls without
 * needing a frame; the packet ones handle both the ESC framing and the STX one.
 */
#include "FrameBasic.h"

#include "Common.Conversions.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "FailureShown.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameDescription.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString rstrNoDataRead = QStringLiteral("Odczyt danych z urządzenia nie powiódł się.");
// Filled with the description first, then the number, both passed as text. The Polish text stays
// untouched here and goes through TranslateText at each use.
QString rstrDeviceReportedError = QStringLiteral("Urządzenie zgłosiło błąd:\r\n\r\n%s (%d)");
QString rstrDataProgrammed = QStringLiteral("Dane zostały zaprogramowane.");
QString rstrOnlyAllowedChars = QStringLiteral("Pole to może zawierać jedynie następujące znaki: %s");
QString rstrInvalidNIPCaption = QStringLiteral("Nieprawidłowy NIP");
QString rstrNIPFirstDigitZero =
    QStringLiteral("Pierwsza cyfra NIP nie może być zerowa.\r\nCzy pomimo to chcesz wprowadzić taki NIP?");
QString rstrNIPSecondThirdZero = QStringLiteral("Druga i trzecia cyfra NIP nie mogą jednocześnie być "
                                                "zerowe.\r\nCzy pomimo to chcesz wprowadzić taki NIP?");
QString rstrNIPBadControlDigit = QStringLiteral(
    "Cyfra kontrolna NIP %s nie jest prawidłowa.\r\nCzy pomimo to chcesz wprowadzić taki NIP?");
QString rstrReadLimitReached =
    QStringLiteral("Odczyt przerwany: urządzenie przysłało więcej niż %d rekordów.");

namespace {

// RemoveFrame counts on both delimiters being two bytes long: it cuts two bytes in front and four
// in total.
const QByteArray FrameStart("\x1b"
                            "P");
const QByteArray FrameEnd("\x1b\\");

// Protocol 2's answer: STX, CR (or none), the text, ETX; the first ETX ends it.
bool IsStxFramed(const QByteArray &Text)
{
    return Text.startsWith(qx210::STX) && Text.indexOf(qx210::ETX) == Text.size() - 1;
}

} // namespace

// ---- packets and answers ----

unsigned char PacketChecksum(const QByteArray &Text)
{
    return XorChecksum(Text);
}

QByteArray ChecksumHex(const QByteArray &Text)
{
    return PacketChecksumHex(Text);
}

// Takes either framing, the STX one being tried first. A text with bytes behind its first end mark
// is not framed, so two packets in a row fail here and must go through SplitPackets.
bool IsFramed(const QByteArray &Text)
{
    if (IsStxFramed(Text))
        return true;
    if (!Text.startsWith(FrameStart))
        return false;
    const qsizetype end = Text.indexOf(FrameEnd);
    return end >= 0 && end + FrameEnd.size() == Text.size();
}

// A text in neither framing is left as it is, so callers may pass a bare body.
void RemoveFrame(QByteArray &Text)
{
    if (IsStxFramed(Text)) {
        const qsizetype start = qx210::StxTextStart(Text);
        // The extra 1 is the closing ETX.
        Text = Text.mid(start, Text.size() - start - 1);
    } else if (IsFramed(Text)) {
        Text = Text.mid(2, Text.size() - 4);
    }
}

bool ChecksumIsValid(const QByteArray &Packet)
{
    // Protocol 2's digits stand before ETX and cover STX and its CR too, by their own rule.
    if (IsStxFramed(Packet)) {
        // Counted from the end: ETX is the last byte, the two digits stand just before it. In a
        // 10-byte packet the digits are bytes 7 and 8, and the checksum covers bytes 0 to 6.
        const qsizetype digits = Packet.size() - 3;
        // Without this test a packet too short for two digits would have its STX or CR taken for
        // one.
        return digits >= qx210::StxTextStart(Packet) &&
               Packet.mid(digits, 2).toUpper() == qx210::StxChecksumHex(Packet.left(digits));
    }
    QByteArray body = Packet;
    RemoveFrame(body);
    // Too short to hold the digits at all, so it counts as a bad checksum rather than as an empty
    // body.
    if (body.size() < 2)
        return false;
    const QByteArray digits = body.right(2).toUpper();
    return digits == ChecksumHex(body.left(body.size() - 2));
}

// Removes the digits without comparing them, so ChecksumIsValid has to run first where the result
// matters. The frame itself stays.
void RemoveChecksum(QByteArray &Packet)
{
    if (IsStxFramed(Packet)) {
        if (Packet.size() - 1 - qx210::StxTextStart(Packet) >= 2)
            Packet.remove(Packet.size() - 3, 2);
        return;
    }
    if (IsFramed(Packet)) {
        Packet.remove(Packet.size() - 4, qMin<qsizetype>(2, Packet.size() - 4));
        return;
    }
    // An unframed packet has its digits at the very end; one of two bytes or fewer becomes empty.
    Packet.chop(2);
}

QByteArrayList SplitPackets(const QByteArray &Text)
{
    QByteArray lines = Text;
    // Packets that arrive back to back have no line break between them, so one is put behind each
    // ESC frame end before the split at line feeds. Blank lines and incomplete packets this leaves
    // are dropped by IsFramed below.
    lines.replace(FrameEnd, FrameEnd + "\r\n");
    QByteArrayList packets;
    for (QByteArray line : lines.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (IsFramed(line))
            packets.append(line);
    }
    return packets;
}

QByteArray LastPacket(const QByteArray &Text)
{
    const QByteArrayList packets = SplitPackets(Text);
    return packets.isEmpty() ? QByteArray() : packets.last();
}

QByteArray LastErrorCodeText(const QByteArray &Answer, int ProtocolVersion)
{
    const qsizetype e = Answer.indexOf('E');
    // No "E" gives an empty code, which DeviceReportedErrorMessage then shows as -1.
    if (e < 0)
        return {};
    const QByteArray rest = Answer.mid(e + 1);
    const qsizetype end = rest.indexOf(ProtocolVersion == 2 ? '\x03' : '\x1b');
    // An answer cut off before its end mark still yields the code received so far.
    return end < 0 ? rest : rest.left(end);
}

QString DeviceReportedErrorMessage(const QByteArray &CodeText)
{
    bool ok = false;
    const int code = CodeText.trimmed().toInt(&ok);
    return FormatMessage(console::TranslateText(rstrDeviceReportedError),
                         {ok ? ErrorCodeToText(code) : QString(), QString::number(ok ? code : -1)});
}

// ---- layout ----

void ColumnLayout(int FrameWidth, int Count, int &Width, TLefts &Lefts)
{
    // The list gets its size before the early return, so for a Count of zero or less it comes back
    // empty and Width is 0 without a division by zero.
    Lefts.assign(qMax(Count, 0), 0);
    if (Count <= 0) {
        Width = 0;
        return;
    }
    // Count gaps before the columns and one after the last. For a width of 443 and 3 columns: (443
    // - 12 - 4) / 3 = 142, with lefts 4, 150 and 296; the pixel lost in the division stays at the
    // right edge.
    Width = (FrameWidth - 4 * Count - 4) / Count;
    for (int i = 0; i < Count; ++i)
        Lefts[i] = i == 0 ? 4 : Lefts[i - 1] + Width + 4;
}

// ---- texts and NIP ----

QString IfThenStr(bool Condition, const QString &WhenFalse, const QString &WhenTrue)
{
    return Condition ? WhenTrue : WhenFalse;
}

// Expects ten bare digits; dashes must be removed beforehand, as CheckNIPEdit does.
bool NIPControlDigitMatches(const QString &NIP)
{
    if (NIP.size() != 10)
        return false;
    static constexpr int Weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        if (!NIP[i].isDigit())
            return false;
    for (int i = 0; i < 9; ++i)
        sum += NIP[i].digitValue() * Weights[i];
    // A remainder of 10 stands for control digit 0. For 1234563218 the sum is 118, and 118 mod 11
    // = 8, which equals the last digit.
    return sum % 11 % 10 == NIP[9].digitValue();
}

namespace {

bool AskNIP(const QString &Text)
{
    return console::AskQuestion(console::TranslateText(rstrInvalidNIPCaption), Text,
                                {console::TMessageButton::Yes, console::TMessageButton::No},
                                console::TMessageButton::No) == console::TMessageButton::Yes;
}

} // namespace

// With Ask false only the length is checked and leading zeros pass without a word. With Ask true a
// number starting with 000 raises both questions, and one No rejects it.
bool CheckNIPPrefix(const QString &NIP, bool Ask)
{
    if (NIP.size() != 10)
        return false;
    if (!Ask)
        return true;
    if (NIP[0] == '0' && !AskNIP(console::TranslateText(rstrNIPFirstDigitZero)))
        return false;
    if (NIP[1] == '0' && NIP[2] == '0' && !AskNIP(console::TranslateText(rstrNIPSecondThirdZero)))
        return false;
    return true;
}

// Unlike the prefix check, Ask false rejects a wrong digit here. Typed serves the message alone,
// so that the user sees the number with the dashes as entered.
bool CheckNIPControlDigit(const QString &NIP, bool Ask, const QString &Typed)
{
    if (NIP.size() != 10)
        return false;
    if (NIPControlDigitMatches(NIP))
        return true;
    return Ask && AskNIP(FormatMessage(console::TranslateText(rstrNIPBadControlDigit),
                                       {Typed.isEmpty() ? NIP : Typed}));
}

bool IsValidNIP(const QString &NIP, bool Ask)
{
    // The order matters to the user: after a refused prefix question the control digit is not
    // asked about.
    return CheckNIPPrefix(NIP, Ask) && CheckNIPControlDigit(NIP, Ask);
}

// ---- controls ----

void SetControlColor(QWidget *Control, const QColor &Color)
{
    // Starts from the control's own palette so that its other colours survive. Both roles are set
    // because edits paint their background with Base and plain widgets with Window; ControlColor
    // reads back Base.
    QPalette palette = Control->palette();
    palette.setColor(QPalette::Base, Color);
    palette.setColor(QPalette::Window, Color);
    Control->setPalette(palette);
}

QColor ControlColor(const QWidget *Control)
{
    return Control->palette().color(QPalette::Base);
}

namespace {

QColor WindowColor()
{
    // The application's normal edit background, which is the Base role and not the Window one.
    return QPalette().color(QPalette::Base);
}

// Step 2 of the edit checks: the last character outside Allowed removed; true when one was.
bool RemoveLastIllegal(QLineEdit *Edit, const QString &Allowed, const QColor &Error, bool ShowWarning)
{
    const QString text = Edit->text();
    // One call removes one character, searching from the end. The colour is set before the
    // message, so the edit is already marked while the message is open.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (Allowed.contains(text[i]))
            continue;
        SetControlColor(Edit, Error);
        if (ShowWarning)
            console::ShowPlainMessage(FormatMessage(console::TranslateText(rstrOnlyAllowedChars), {Allowed}));
        QString shorter = text;
        shorter.remove(i, 1);
        // setText emits textChanged, so a handler connected to it checks the shortened text before
        // this call returns. Callers therefore stop when true comes back and leave the colour as
        // it is.
        Edit->setText(shorter);
        Edit->setCursorPosition(shorter.size());
        return true;
    }
    return false;
}

} // namespace

void SetControlState(QWidget *Control, bool Enabled, bool Visible, bool Focus)
{
    Control->setVisible(Visible);
    Control->setEnabled(Enabled);
    // The last test recognises a tab page: QTabWidget keeps its pages in an inner stack, so the
    // tab widget is the page's grandparent.
    const bool keepsColour =
        qobject_cast<QLabel *>(Control) || qobject_cast<QCheckBox *>(Control) ||
        qobject_cast<QRadioButton *>(Control) || qobject_cast<QGroupBox *>(Control) ||
        (Control->parentWidget() && qobject_cast<QTabWidget *>(Control->parentWidget()->parentWidget()));
    if (!keepsColour) {
        const QWidget *parent = Control->parentWidget();
        SetControlColor(Control, Enabled ? WindowColor()
                                         : (parent ? parent->palette().color(QPalette::Window)
                                                   : QPalette().color(QPalette::Window)));
    }
    // Runs after visibility and enabling are set, since both are tested. A control inside a hidden
    // parent or an inactive window does not take the focus.
    if (Focus && Control->isVisible() && Control->isEnabled() && Control->window()->isActiveWindow())
        Control->setFocus();
}

void CheckEditChars(QLineEdit *Edit, bool AllowEmpty, const QString &AllowedChars, const QColor &Error,
                    bool ShowWarning, bool ForceUpperCase)
{
    const QString text = Edit->text();
    // Changing the case ends this call; the character and emptiness checks are then left to the
    // next one, such as a textChanged handler makes.
    if (ForceUpperCase && text != text.toUpper()) {
        Edit->setText(text.toUpper());
        Edit->setCursorPosition(Edit->text().size());
        return;
    }
    // An empty AllowedChars means no restriction.
    if (!AllowedChars.isEmpty() && RemoveLastIllegal(Edit, AllowedChars, Error, ShowWarning))
        return;
    SetControlColor(Edit, AllowEmpty || !Edit->text().isEmpty() ? WindowColor() : Error);
}

// Force gives the normal colour even when nothing is selected.
void MarkComboSelection(QComboBox *Combo, bool Force, const QColor &Error)
{
    SetControlColor(Combo, Force || Combo->currentIndex() >= 0 ? WindowColor() : Error);
}

void CheckNIPEdit(QLineEdit *Edit, const QColor &Error, bool ShowWarning)
{
    if (RemoveLastIllegal(Edit, QStringLiteral("01234567890-"), Error, ShowWarning))
        return;
    QString digits = Edit->text();
    digits.remove('-');
    // The length test stands first so that no question appears while the number is still being
    // typed; they come once ten digits are there.
    const bool good = digits.size() == 10 && CheckNIPPrefix(digits, true) &&
                      CheckNIPControlDigit(digits, true, Edit->text());
    SetControlColor(Edit, good ? WindowColor() : Error);
}

// ---- the frame ----

TBasicFrame::TBasicFrame(QWidget *Parent) : QWidget(Parent)
{
    resize(443, 273);
    Title = new QLabel(QStringLiteral("Title"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Title->setFixedHeight(18);
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(15);
    Title->setFont(font);
    Title->setProperty("Tag", -1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    Content = new QVBoxLayout;
    layout->addLayout(Content, 1);
    FButtons = new QHBoxLayout;
    // The stretch takes index 0 and pushes the buttons to the right, which is why AddRunButton
    // inserts its first button at 1.
    FButtons->addStretch(1);
    layout->addLayout(FButtons);
}

QPushButton *TBasicFrame::AddRunButton(const QString &Caption, bool First, std::function<void()> Handler)
{
    auto *button = new QPushButton(Caption, this);
    button->setProperty("Tag", 1);
    // A failure of the run is shown as the application shows any failure; Qt never sees it.
    connect(button, &QPushButton::clicked, this, [this, Handler = std::move(Handler)] {
        try {
            Handler();
        } catch (const std::exception &e) {
            if (ShownWhenRaised(e))
                return;
            // Also for a frame whose run builds its packets itself.
            if (const auto *input = dynamic_cast<const console::EFrameInputError *>(&e))
                console::ShowInputErrorOf(this, *input);
            console::TMessageRequest request;
            request.Kind = console::TMessageKind::Error;
            request.Text = QString::fromUtf8(e.what());
            console::MessageBoxes().Show(request);
        }
    });
    // Of several buttons added with First, the latest stands leftmost.
    FButtons->insertWidget(First ? 1 : FButtons->count(), button);
    return button;
}

TBasicFrame::~TBasicFrame() = default;

// The link is not owned: the destructor does not delete it, so it must stay alive while the frame
// uses it. Null makes the next RequireLink throw.
void TBasicFrame::SetCommunicationObject(TQX210 *Link)
{
    CommunicationObject = Link;
}

void TBasicFrame::Translate()
{
    console::TranslateControls(this);
}

void TBasicFrame::SendPacket(const QByteArray &Packet)
{
    RequireLink();
    // The secret ranges are worked out from the same unframed bytes that are sent, so the
    // positions fit. No port check is made here; Run does that.
    CommunicationObject->Send(Packet, ProtocolFlags, SendPort, SecretRanges(Packet));
}

// The leading :: is needed because this member hides the free function of the same name. Uses the
// current width, so call it again after a resize.
void TBasicFrame::ColumnLayout(int Count, int &Width, TLefts &Lefts) const
{
    ::ColumnLayout(width(), Count, Width, Lefts);
}

// Fixed rows and columns keep their texts, and the number of rows does not change.
void TBasicFrame::ClearGrid(TStringGrid *Grid)
{
    for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
        for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c)
            Grid->SetCell(c, r, {});
}

int TBasicFrame::LastFilledRow(const TStringGrid *Grid)
{
    for (int r = Grid->RowCount() - 1; r >= Grid->FixedRows(); --r)
        for (int c = Grid->FixedCols(); c < Grid->ColCount(); ++c)
            if (!Grid->Cell(c, r).isEmpty())
                return r;
    // An empty grid gives the same result as one with only its first data row filled.
    return Grid->FixedRows();
}

void TBasicFrame::AutoSizeGridColumns(TStringGrid *Grid)
{
    const QFontMetrics metrics(Grid->font());
    int total = 0;
    QList<int> widths;
    for (int c = 0; c < Grid->ColCount(); ++c) {
        int w = 0;
        for (int r = 0; r < Grid->RowCount(); ++r)
            w = qMax(w, metrics.horizontalAdvance(Grid->Cell(c, r)));
        widths.append(w + 8);
        total += w + 8 + 1;
    }
    const int client = Grid->viewport()->width();
    // Spare width is shared equally. Texts 92, 42 and 142 wide give columns of 100, 50 and 150,
    // 303 in total with a pixel each; a viewport of 400 leaves 97, so each grows by 32. Without
    // spare room the text widths stand.
    const int extra = total < client && !widths.isEmpty() ? (client - total) / int(widths.size()) : 0;
    for (int c = 0; c < widths.size(); ++c)
        Grid->SetColWidth(c, widths[c] + extra);
}

void TBasicFrame::RequireLink() const
{
    if (!CommunicationObject)
        throw ECommunicationObjectNotAssigned(console::TranslateText(rstrCommunicationObjectNotAssigned));
}

void TBasicFrame::RequireLinkAndPort() const
{
    RequireLink();
    CommunicationObject->RequirePort();
}

bool TBasicFrame::Capturing() const
{
    return CommunicationObject && CommunicationObject->CaptureOnly;
}

// Uses the link unchecked, so call RequireLink first. The answer buffer goes into the read holding
// the end mark to wait for and comes back with the reply.
QByteArray TBasicFrame::ReadLastError()
{
    CommunicationObject->QuietSend("#n", 3);
    // Protocol 2's answer ends in ETX, not in the native frame's ESC "\": a read up to "\" would wait out its
    // time-out there.
    QByteArray answer = CommunicationObject->GetProtocolVersion() == qx210::pvSTX
                            ? qx210::ReplyTerminator(qx210::pvSTX)
                            : QByteArray("\\");
    CommunicationObject->Read(answer, 1024, 0, true);
    return answer;
}

// Silence is returned as NoByte for the caller to judge, while a refusal leaves as an exception.
// Only bit 2 decides: 0x74 is Correct, 0x70 raises.
TBasicFrame::TStatus TBasicFrame::CheckLastCommandStatus()
{
    RequireLink();
    CommunicationObject->QuietSend(QByteArray(1, '\x05'), 0);
    QByteArray answer;
    CommunicationObject->Read(answer, 1, 0, true);
    if (answer.isEmpty())
        return TStatus::NoByte;
    if (!(static_cast<unsigned char>(answer[0]) & 0x04))
        RaiseLastDeviceError();
    return TStatus::Correct;
}

void TBasicFrame::RaiseLastDeviceError()
{
    RequireLink();
    const QByteArray answer = ReadLastError();
    // Thrown even when the answer is empty or has no code; the message then shows -1.
    throw Exception(
        DeviceReportedErrorMessage(LastErrorCodeText(answer, CommunicationObject->GetProtocolVersion())));
}

void TBasicFrame::CallLinkAfterExchange()
{
    if (CallAfterExchange && CommunicationObject)
        CommunicationObject->AfterExchange();
}

void TBasicFrame::ClearSentView()
{
    if (CommunicationObject && CommunicationObject->SentView)
        CommunicationObject->SentView->clear();
}

// The checks stand outside the try, so a missing link or port throws without the hook being
// called. A failure in Body calls the hook first and then goes on to the caller unchanged.
void TBasicFrame::RunExchange(const std::function<void()> &Body)
{
    RequireLinkAndPort();
    try {
        Body();
    } catch (...) {
        CallLinkAfterExchange();
        throw;
    }
    CallLinkAfterExchange();
}

// When the guard refuses, Body is skipped and the call returns normally, so the caller must not
// take a return as proof that it ran. The guard lives until the exchange is over, also on an
// exception.
void TBasicFrame::Run(const std::function<void()> &Body)
{
    console::TBusyGuard guard;
    if (guard)
        RunExchange(Body);
}

void TBasicFrame::StartPackets(TPackets &Packets) const
{
    // Checked before clearing, so a missing link leaves the old list intact.
    RequireLink();
    Packets.clear();
}

// Needs the link already checked, as inside Run. OnProgress may be empty, After may not. An
// exception from After, such as a refused status, stops the remaining packets.
void TBasicFrame::SendEach(const TPackets &Packets, const TProgress &OnProgress,
                           const std::function<void(int Index, bool Last)> &After)
{
    const int n = int(Packets.size());
    try {
        for (int i = 0; i < n; ++i) {
            // Three packets report positions 0, 1 and 2 of a maximum of 2.
            if (OnProgress)
                OnProgress(0, n - 1, i);
            // Port 0 is passed whatever SendPort holds, unlike in SendPacket.
            CommunicationObject->Send(Packets[i], ProtocolFlags, 0, SecretRanges(Packets[i]));
            After(i, i == n - 1);
        }
    } catch (...) {
        // A run that ends on an error (a lost link, a refusal) leaves no half-full progress display.
        if (OnProgress)
            OnProgress(0, n - 1, 0);
        throw;
    }
    if (OnProgress)
        OnProgress(0, n - 1, 0);
}

QPushButton *TBasicFrame::AddSendButton(bool First, std::function<void()> Handler)
{
    QPushButton *button = AddRunButton(QStringLiteral("Wyślij"), First, std::move(Handler));
    button->setObjectName(QStringLiteral("ButtonSend"));
    return button;
}
