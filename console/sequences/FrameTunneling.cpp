/*
 * Builds a form that sends one "^x" command to a device port and shows its answer, and a second
 * form that tests such a port with a counting byte pattern. The manual form turns its state into a
 * single packet and lets the function's first character decide between the send and read buttons.
 * The test polls for waiting bytes, reads them in chunks and checks each one against its
 * predecessor. The pattern writer and the order checker take the same value range, so both wrap at
 * the same byte.
 */
#include "FrameTunneling.h"

#include "ConsoleBusy.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "MessageBoxes.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace console {

QString rstrTunnelBadSize = u"Nieprawidłowy rozmiar odczytanych danych"_s;
// Check fills the two %d in this order: the last accepted value, then the byte received. A
// translation that swaps them would swap the meaning of the numbers.
QString rstrTunnelBadByte = u"Nieprawidłowy bajt. Poprzedni: %d, aktualny: %d."_s;
QString rstrTunnelTimeout = u"Timeout - %ds"_s;

namespace {

// The code looks at the first character of an item alone, so each must keep its one-digit number
// in front; the text behind it is free to change.
const QStringList TunnelFunctions{u"0 - Zerowanie kolejek"_s,
                                  u"1 - Zapytanie o rozmiar kolejki"_s,
                                  u"2 - Odczyt kolejki odbiorczej"_s,
                                  u"3 - Zapis kolejki nadawczej"_s,
                                  u"4 - Zajęcie portu na okres 60s"_s,
                                  u"5 - Zwolnienie zajęcia portu"_s,
                                  u"6 - Nawiązanie połączenia sieciowego"_s,
                                  u"7 - Rozłączenie / Anulowanie połączenia sieciowego"_s,
                                  u"8 - Odczyt stanu połączenia sieciowego"_s};
// These numbers can have two digits, so the port is cut at the first blank and not after one
// character: "98 - SBCR" gives 98.
const QStringList TunnelPorts{u"2 - PP1"_s,  u"3 - PP2"_s,   u"4 - PP3m"_s, u"5 - PP4n"_s,
                              u"6 - PP5n"_s, u"98 - SBCR"_s, u"99 - CON"_s};
const QStringList TunnelQueues{u"1 - Odbiorcza"_s, u"2 - Nadawcza"_s, u"3 - Obie odbiorcze"_s};

// Surrounding blanks are ignored. Empty text, other characters and numbers beyond the range of int
// give Default, so a caller picks the value that suits a bad entry: 0 for sizes, 1 for passes.
int DecimalOr(const QByteArray &Text, int Default)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? value : Default;
}

// The memo's text as the user typed it, line breaks as CR LF.
QByteArray MemoText(const TFrameState &State, const QString &Name)
{
    return State[Name].Lines.join("\r\n");
}

// Function 6 to a network port carries the connection type and string.
bool ConnectsNetwork(const TFrameState &S)
{
    const QByteArray port = TunnelPortNumber(S.Text(u"Port"_s));
    return S.Text(u"FunctionType"_s).left(1) == "6" && (port == "5" || port == "6");
}

FrameSpec MakeTunnelingSpec()
{
    FrameSpec s;
    s.FrameClass = "TTransmissionTunnelingFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Tunelowanie transmisji"_s;
    s.Flags = 1;
    // One column: beside the function list, whose chosen item is shown whole, a second column left the page
    // too narrow at 800x600.
    s.Stretch = u"Data"_s;
    s.Form = {Combo(u"FunctionType"_s, u"Funkcja"_s, TunnelFunctions),
              Combo(u"Port"_s, u"Port"_s, TunnelPorts),
              Combo(u"Queue"_s, u"Kolejka"_s, TunnelQueues),
              Combo(u"ConnectionType"_s, u"Typ połączenia"_s, {u"NET="_s, u"PPP="_s}),
              Edit(u"ConnectionString"_s, u"Adres IP i port"_s, u"192.168.1.10:6001"_s),
              Edit(u"BytesCount"_s, u"Ilość bajtów"_s),
              CheckBox(u"UsePC2"_s, u"Komunikacja za pomocą PC2"_s, true),
              Memo(u"Data"_s, u"Dane"_s)};
    // Changed names the control that was edited. An empty name passes the filter below and sets
    // the buttons and connection fields from the current state.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == u"Data"_s) {
            // Two hexadecimal digits make one byte: "A1B2" gives 2.
            S[u"BytesCount"_s].Text = QByteArray::number(MemoText(S, u"Data"_s).size() / 2);
            return;
        }
        if (!Changed.isEmpty() && Changed != u"FunctionType"_s && Changed != u"Port"_s &&
            Changed != u"Queue"_s)
            return;
        const QByteArray function = S.Text(u"FunctionType"_s).left(1);
        // Functions 1, 2 and 8 ask for something and go out through the read button; the others go
        // through the send button. Exactly one of the two is enabled at a time.
        const bool reads = function == "1" || function == "2" || function == "8";
        S.Enable(u"ButtonRead"_s, reads);
        S.Enable(u"ButtonSend"_s, !reads);
        S.Enable({u"ConnectionType"_s, u"ConnectionString"_s}, ConnectsNetwork(S));
    };
    // One builder serves both buttons, since a request and a send differ just in the function
    // number and tail that TunnelingPacket takes from the form.
    const TBuild build = [](TFrameState &S, const TBuildContext &) { return TPackets{TunnelingPacket(S)}; };
    s.Build = build;
    s.BuildRequest = build;
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // The number is shown for every function's answer, but the memo is replaced only after
        // function 2, so the answer to a size query leaves the typed data alone.
        S[u"BytesCount"_s].Text = TunnelAnswerField(Answer, false);
        if (S.Text(u"FunctionType"_s).left(1) == "2")
            S[u"Data"_s].Lines = {TunnelAnswerField(Answer, true)};
    };
    return s;
}

} // namespace

// For "^x2/a1b2" followed by CR, the number is "2" and the data are "A1B2". Without "^x" both are
// empty, and without a slash the data are empty.
QByteArray TunnelAnswerField(const QByteArray &Answer, bool Data)
{
    const qsizetype at = Answer.indexOf("^x");
    const QByteArray rest = at < 0 ? QByteArray() : Answer.mid(at + 2);
    const qsizetype slash = rest.indexOf('/');
    if (!Data)
        return slash < 0 ? rest : rest.left(slash);
    const QByteArray digits = slash < 0 ? QByteArray() : rest.mid(slash + 1);
    const qsizetype cr = digits.indexOf('\r');
    return (cr < 0 ? digits : digits.left(cr)).toUpper();
}

// An item without a blank is taken whole, so a bare number works too.
QByteArray TunnelPortNumber(const QByteArray &PortItem)
{
    const qsizetype blank = PortItem.indexOf(' ');
    return blank < 0 ? PortItem : PortItem.left(blank);
}

// Function 3, port 98, queue 2 and the data "a1b2" with a count of 2 give "3;98;2^x2/A1B2" and CR.
// The tail holds the connection type and string for a network connection, the data for function 3,
// and is empty otherwise; the slash is sent in each case.
QByteArray TunnelingPacket(const TFrameState &S)
{
    QByteArray packet = S.Text(u"FunctionType"_s).left(1) + ';' + TunnelPortNumber(S.Text(u"Port"_s)) + ';' +
                        S.Text(u"Queue"_s).left(1) + "^x" +
                        QByteArray::number(DecimalOr(S.Text(u"BytesCount"_s), 0)) + '/';
    if (ConnectsNetwork(S))
        packet += S.Text(u"ConnectionType"_s) + S.Text(u"ConnectionString"_s);
    else if (S.Text(u"FunctionType"_s).left(1) == "3")
        packet += MemoText(S, u"Data"_s).toUpper();
    return packet + '\r';
}

// Must stay below the item lists: objects of one source file are constructed in order of
// definition, and the factory copies those lists into the form.
const FrameSpec TTransmissionTunnelingFrameSpec = MakeTunnelingSpec();

// The connection type is made editable, so a prefix other than the two listed can be typed; the
// packet takes its text as it stands.
TTransmissionTunnelingFrame::TTransmissionTunnelingFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TTransmissionTunnelingFrameSpec, Parent)
{
    Flags = TTransmissionTunnelingFrameSpec.Flags;
    if (auto *type = qobject_cast<QComboBox *>(Control(u"ConnectionType"_s)))
        type->setEditable(true);
}

void TTransmissionTunnelingFrame::BuildSendPackets(TPackets &Packets)
{
    TSpecSendOrReadFrame::BuildSendPackets(Packets);
    // Read from the box at each build, so a tick changed between two runs applies to the next one.
    SendPort = State().Checked(u"UsePC2"_s) ? 1 : 0;
}

void TTransmissionTunnelingFrame::BuildRequestPackets(TPackets &Packets)
{
    TSpecSendOrReadFrame::BuildRequestPackets(Packets);
    SendPort = State().Checked(u"UsePC2"_s) ? 1 : 0;
}

// ---- the test ----

TTunnelTestRange TunnelTestRange(int DataTypeIndex)
{
    return DataTypeIndex == 1 ? TTunnelTestRange{65, 122} : TTunnelTestRange{0, 255};
}

// The list jumps from 3 to 98: index 1 gives 1 + 2 = 3, index 2 gives 2 + 96 = 98. A change to the
// order of the form's port items must be matched here.
int TunnelTestPort(int PortIndex)
{
    return PortIndex < 2 ? PortIndex + 2 : PortIndex + 96;
}

// The ASCII range has 58 values, so a pattern of 60 bytes runs from 65 to 122 and ends with 65,
// 66. Each call starts at First again, as a new order check expects.
QByteArray TunnelTestPattern(int Size, const TTunnelTestRange &Range)
{
    QByteArray pattern;
    int value = Range.First;
    for (int i = 0; i < Size; ++i) {
        pattern += char(value);
        value = value == Range.Last ? Range.First : value + 1;
    }
    return pattern;
}

// 300 bytes become pieces of 128, 128 and 44 bytes, that is 256, 256 and 88 digits. Empty input
// gives no piece, so nothing is sent.
QByteArrayList TunnelHexPieces(const QByteArray &Bytes)
{
    QByteArrayList pieces;
    for (qsizetype at = 0; at < Bytes.size(); at += 128)
        pieces.append(Bytes.mid(at, 128).toHex().toUpper());
    return pieces;
}

// Expected holds the last accepted value and survives between calls, so the sequence is checked
// across the borders of the reads as well as inside them.
QString TTunnelOrderCheck::Check(const QByteArray &Hex)
{
    for (qsizetype at = 0; at + 1 < Hex.size(); at += 2) {
        const int byte = int(HexToInt64(Hex.mid(at, 2).toUpper()));
        if (byte == FRange.Last) {
            // Sets up the wrap: after 122 in the ASCII range Expected becomes 64, so 65 is the
            // next value to pass.
            Expected = FRange.First - 1;
        } else if (byte == Expected + 1) {
            Expected = byte;
        } else {
            // Expected is reported as the previous byte. When the first byte of a binary pass is
            // wrong, that number is -1, as nothing has been accepted yet.
            return FormatMessage(TranslateText(rstrTunnelBadByte),
                                 {QString::number(Expected), QString::number(byte)});
        }
    }
    return {};
}

namespace {

FrameSpec MakeTunnelingTestSpec()
{
    FrameSpec s;
    s.FrameClass = "TTransmissionTunnelingTestFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Testy tunelowania"_s;
    s.Flags = 1;
    s.ReadCaption = u"Testuj"_s;
    // Two columns (the choices, then the numbers) fit a small screen's page; the log holds pass numbers.
    s.Columns = 2;
    s.Stretch = u"Log"_s;
    TFormLine log = Memo(u"Log"_s, u"Log"_s);
    log.ReadOnly = true;
    s.Form = {
        InColumn(Combo(u"Port"_s, u"Port"_s, {u"2 - PP1"_s, u"3 - PP2"_s, u"98 - SBCR"_s, u"99 - CON"_s}), 0),
        InColumn(Combo(u"DataType"_s, u"Typ"_s, {u"Binarny"_s, u"Ascii"_s}), 0),
        InColumn(Combo(u"Mode"_s, u"Tryb"_s, {u"Odczyt"_s, u"Zapis i odczyt"_s}), 0),
        InColumn(log, 0),
        InColumn(Edit(u"Size"_s, u"Rozmiar"_s, u"10"_s), 1),
        InColumn(Edit(u"Count"_s, u"Ilość powtórzeń"_s, u"1"_s), 1),
        InColumn(Edit(u"Interval"_s, u"Odstęp"_s, u"1000"_s), 1),
        InColumn(CheckBox(u"UsePC2"_s, u"Komunikacja za pomocą PC2"_s, true), 1)};
    return s;
}

// The clock starts at the first call, so a single value says little; RunTest uses differences
// between two calls.
qint64 SteadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

} // namespace

const FrameSpec TTransmissionTunnelingTestFrameSpec = MakeTunnelingTestSpec();

TTransmissionTunnelingTestFrame::TTransmissionTunnelingTestFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TTransmissionTunnelingTestFrameSpec, Parent), Clock(&SteadyMs)
{
    Flags = TTransmissionTunnelingTestFrameSpec.Flags;
}

void TTransmissionTunnelingTestFrame::Execute()
{
    Run([this] { RunTest(); });
}

void TTransmissionTunnelingTestFrame::AppendLog(const QByteArray &Line)
{
    // A line appended to the memo: a pass costs its line, not the whole log read and set again.
    // (The log's change asks the form nothing: React would read every control back.)
    if (auto *memo = qobject_cast<QPlainTextEdit *>(Control(u"Log"_s))) {
        const QSignalBlocker quiet(memo);
        AppendMemoLines(memo, {Line});
    }
}

// Reads the control anew at each call, which lets the pause loop follow an edit. Zero or a
// negative number ends that pause at once.
int TTransmissionTunnelingTestFrame::IntervalMs() const
{
    return DecimalOr(State().Text(u"Interval"_s), 1000);
}

void TTransmissionTunnelingTestFrame::RunTest()
{
    TQX210 &link = *CommunicationObject;
    if (!link.StatusCheck)
        link.ClearInput();
    // This snapshot fixes size, port, type, mode and pass count for the whole run; later edits of
    // them have no effect until the next start.
    TFrameState s = State();
    s[u"Log"_s].Lines.clear();
    SetState(s);

    const int size = DecimalOr(s.Text(u"Size"_s), 0);
    if (size <= 0) {
        ShowPlainMessage(TranslateText(rstrTunnelBadSize));
        return;
    }
    const int port = TunnelTestPort(s.Index(u"Port"_s));
    const TTunnelTestRange range = TunnelTestRange(s.Index(u"DataType"_s));
    const QByteArray pattern = TunnelTestPattern(size, range);
    const bool writes = s.Index(u"Mode"_s) == 1;
    const int portIndex = s.Checked(u"UsePC2"_s) ? 1 : 0;
    // Without a second port every poll of the loop below would show its own box: the test does not start.
    if (portIndex == 1)
        link.PortIsNone(link.PC2PortName, false, true);
    // Text that is no number means one pass, while 0 or less runs none.
    const int passes = DecimalOr(s.Text(u"Count"_s), 1);

    for (int pass = 1; pass <= passes; ++pass) {
        // In the writing mode the whole pattern is sent before the first read, and the pass number
        // is logged twice: once for the write, once for the read.
        if (writes) {
            AppendLog(QByteArray::number(pass));
            for (const QByteArray &piece : TunnelHexPieces(pattern))
                link.SendTunnelData(port, piece, portIndex);
        }
        AppendLog(QByteArray::number(pass));
        // A new checker for each pass, so the received bytes must begin at the range's first value
        // every time.
        TTunnelOrderCheck order(range);
        int received = 0;
        qint64 started = Clock();
        // Separate from the silence clock: this timer is restarted after a read and measures the
        // pause between passes.
        QElapsedTimer sinceLastByte;
        sinceLastByte.start();
        while (received < size) {
            if (Clock() - started > 15000) {
                ShowPlainMessage(FormatMessage(TranslateText(rstrTunnelTimeout), {u"15"_s}));
                return;
            }
            // Bytes waiting, asked again at once while there are none.
            const int waiting = std::min({link.SendTunnelOpen(port, 1, portIndex), 128, size - received});
            // An empty poll leaves the silence clock running, so only an unbroken 15 seconds
            // without waiting bytes ends the test, however long the pass takes. With 300 bytes to
            // read and enough waiting, the reads take 128, 128 and 44.
            if (waiting <= 0)
                continue;
            started = Clock();
            QByteArray hex;
            link.SendTunnelQuery(port, waiting, portIndex, hex);
            sinceLastByte.restart();
            {
                // The scope covers the event dispatch alone and ends before the received bytes are
                // checked.
                TBusyGuard::TDispatchScope scope;
                QCoreApplication::processEvents();
            }
            received += waiting;
            // The count above advances by the bytes asked for, so an answer of another length must
            // end the test; otherwise the loop could finish with bytes missing.
            if (hex.size() != 2 * waiting) {
                ShowPlainMessage(TranslateText(rstrTunnelBadSize));
                return;
            }
            const QString wrong = order.Check(hex);
            if (!wrong.isEmpty()) {
                ShowPlainMessage(wrong);
                return;
            }
        }
        // The pause between passes counts from the last byte read; a changed "Odstęp" counts at once.
        for (qint64 left = IntervalMs() - sinceLastByte.elapsed(); left > 0;
             left = IntervalMs() - sinceLastByte.elapsed())
            link.Pause(std::min<qint64>(left, 50));
    }
}

} // namespace console
