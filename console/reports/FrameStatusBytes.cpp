/*
 * Asks the device for its one-byte DLE and ENQ status and shows the flags, or repeats such queries
 * as a timed test. Two layouts tell which bits mark a valid answer and which are flags; the form
 * and the decoder both draw on them. In the status frame, Execute queries one panel after the
 * other: the answer byte goes into the panel's status edit, and the spec's React then decodes it
 * into the check list or the memo. The test frame counts and times its passes and drops the bytes
 * it reads.
 */
#include "FrameStatusBytes.h"

#include "DQX210.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

namespace console {

namespace statusbytes {

const TStatusByteLayout &DLELayout()
{
    // The upper five bits must read 01110 and the lower three are flags, listed from bit 2 down to
    // bit 0. The byte 0x75 passes, since 0x75 & 0xF8 is 0x70, and ticks the first and third texts;
    // 0x65 gives 0x60 and is refused.
    static const TStatusByteLayout layout{0xF8,
                                          0x70,
                                          {2, 1, 0},
                                          {QStringLiteral("On-Line"), QStringLiteral("Brak papieru"),
                                           QStringLiteral("Błąd mechanizmu / sterownika")},
                                          "To nie jest odpowiedź na pytanie DLE"};
    return layout;
}

const TStatusByteLayout &ENQLayout()
{
    // Here only the upper four bits are fixed, at 0110, which leaves four flags. 0x65 passes and
    // has bits 2 and 0 set, so the second and fourth texts are ticked. Bits and Items must stay
    // equally long and in the same order, because they are matched by position alone.
    static const TStatusByteLayout layout{
        0xF0,
        0x60,
        {3, 2, 1, 0},
        {QStringLiteral("Urządzenie jest w trybie fiskalnym"),
         QStringLiteral("Ostatni rozkaz został wykonany poprawnie"),
         QStringLiteral("Urządzenie jest w trybie transakcji"),
         QStringLiteral("Ostatnia transakcja została sfinalizowana poprawnie")},
        "To nie jest odpowiedź na pytanie ENQ"};
    return layout;
}

void DecodeStatusByte(TFrameState &S, const QString &Panel)
{
    const QByteArray text = S.Text(Panel + "Status");
    if (text.isEmpty())
        return;
    const TStatusByteLayout &layout = Panel == QLatin1String("DLE") ? DLELayout() : ENQLayout();
    const auto byte = static_cast<unsigned char>(text[0]);
    TControlState &info = S[Panel + "Info"];
    TControlState &message = S[Panel + "Message"];
    if ((byte & layout.Mask) == layout.Value) {
        info.Checks.clear();
        for (const int bit : layout.Bits)
            info.Checks.append(((byte >> bit) & 1) != 0);
        info.Visible = true;
        message.Visible = false;
    } else {
        message.Lines = {QByteArray(), ToBytes(QString::fromUtf8(layout.NotAnAnswer))};
        message.Visible = true;
        info.Visible = false;
    }
}

QByteArray TestPrintoutLine(int Line)
{
    return "200;0;0;0;0;0;0$w" + ToBytes(QStringLiteral("Test linii %1 wydruku").arg(Line)) +
           QByteArray(8, '\r') + "\xA8\r\xA8\r\xA8\r";
}

} // namespace statusbytes

using namespace statusbytes;

namespace {

// The panel's memo lies over its check list until a valid byte is decoded.
void ShowPanelMessage(TFrameState &S, const QString &Panel)
{
    S[Panel + "Message"].Visible = true;
    S[Panel + "Info"].Visible = false;
}

// The names of the controls start with Panel, and QueryStatus and DecodeStatusByte find them by
// the same prefix and endings. The check box carries the bare panel name, which is what the spec
// and QueryStatus ask Checked for.
std::vector<TFormLine> StatusPanel(const QString &Panel, const TStatusByteLayout &Layout)
{
    TFormLine status = ReadOnlyEdit(Panel + "Status", QStringLiteral("Odebrany status"));
    status.Length = 1;
    TFormLine message = Memo(Panel + "Message", {});
    message.ReadOnly = true;
    return {CheckBox(Panel, Panel, true), status,
            ReadOnlyEdit(Panel + "Time", QStringLiteral("Czas odpowiedzi [ms]")),
            CheckList(Panel + "Info", {}, Layout.Items), message};
}

// The position in this list is the test's number: PrintoutTest and the comparisons with 0, 1 and 2
// in Execute depend on the order. The list must also stay above the test frame's spec, which uses
// it during start-up, as such objects in one file are initialised from top to bottom.
const QStringList TestTypes{QStringLiteral("DLE + ENQ"), QStringLiteral("DLE"), QStringLiteral("ENQ"),
                            QStringLiteral("NonFiscalPrintout")};
constexpr int PrintoutTest = 3;

} // namespace

const FrameSpec TDLEAndENQStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDLEAndENQStatusFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Status");
    // The queries are single bytes, without frame or check digits.
    s.ProtocolFlags = 0;
    s.AnswerCheck = TAnswerCheck::None;
    for (const auto *panel : {"DLE", "ENQ"}) {
        const QString name = QLatin1String(panel);
        for (TFormLine &line : StatusPanel(name, name == QLatin1String("DLE") ? DLELayout() : ENQLayout()))
            s.Form.push_back(line);
    }
    s.React = [](TFrameState &S, const QString &Changed) {
        S.Enable({"DLEInfo", "ENQInfo"}, false);
        if (Changed.isEmpty()) {
            ShowPanelMessage(S, "DLE");
            ShowPanelMessage(S, "ENQ");
        } else if (Changed == QLatin1String("DLEStatus")) {
            DecodeStatusByte(S, "DLE");
        } else if (Changed == QLatin1String("ENQStatus")) {
            DecodeStatusByte(S, "ENQ");
        }
    };
    // The queries of the checked panels, in the order the run sends them.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Execute sends through QueryStatus and not from this list, so a change to the queries or
        // their order has to be made in both places.
        TPackets packets;
        if (S.Checked("DLE"))
            packets.append(QByteArray(1, DLE));
        if (S.Checked("ENQ"))
            packets.append(QByteArray(1, ENQ));
        return packets;
    };
    return s;
}();

const FrameSpec TDLEAndENQTestFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDLEAndENQTestFrame";
    s.Title = QStringLiteral("Testy DLE / ENQ");
    s.Flags = 1;
    s.ProtocolFlags = 0;
    s.Columns = 2;
    s.Form = {
        InColumn(Combo("TestType", QStringLiteral("Rodzaj testu"), TestTypes), 0),
        InColumn(ReadOnlyEdit("Sent", QStringLiteral("Ilość wykonanych testów")), 0),
        InColumn(Edit("Count", QStringLiteral("Ilość powtórzeń testu"), QStringLiteral("1")), 1),
        InColumn(ReadOnlyEdit("Speed", QStringLiteral("Średni czas wykonania testu [ms]")), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != QLatin1String("TestType"))
            return;
        const bool printout = S.Index("TestType") == PrintoutTest;
        S["Count"].Caption = printout ? QStringLiteral("Ilość linii do wydrukowania")
                                      : QStringLiteral("Ilość powtórzeń testu");
        S["Sent"].Caption =
            printout ? QStringLiteral("Ilość wysłanych linii") : QStringLiteral("Ilość wykonanych testów");
    };
    return s;
}();

TDLEAndENQStatusFrame::TDLEAndENQStatusFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TDLEAndENQStatusFrameSpec, Parent)
{
    // The panels' messages stand centred over their check lists.
    for (const auto *name : {"DLEMessage", "ENQMessage"})
        if (auto *memo = qobject_cast<QPlainTextEdit *>(Control(QLatin1String(name)))) {
            QTextOption option = memo->document()->defaultTextOption();
            option.setAlignment(Qt::AlignHCenter);
            memo->document()->setDefaultTextOption(option);
        }
}

void TDLEAndENQStatusFrame::QueryStatus(const QString &Panel, char Query)
{
    TFrameState s = State();
    s[Panel + "Time"].Text.clear();
    s[Panel + "Status"].Text.clear();
    s[Panel + "Message"].Lines.clear();
    ShowPanelMessage(s, Panel);
    // Stored before the check box is looked at, so a panel that is not queried also loses its old
    // byte, time and message.
    SetState(s);
    if (!s.Checked(Panel))
        return;
    QElapsedTimer clock;
    // Started before sending, so the time shown covers the query, the wait and the read.
    clock.start();
    CommunicationObject->Send(QByteArray(1, Query), 0, 0);
    // One byte without a terminator; the frame's read stays so afterwards.
    SetAnswerTerminator({});
    SetMaxAnswerLength(1);
    // Capture mode records the query and reads nothing.
    if (Capturing())
        return;
    QByteArray answer;
    ReadAnswer(answer);
    s = State();
    s[Panel + "Time"].Text = QByteArray::number(clock.elapsed());
    s[Panel + "Status"].Text = answer;
    SetState(s);
    React(Panel + "Status");
}

void TDLEAndENQStatusFrame::Execute()
{
    Run([this] {
        // The answer is simply the next byte read, so one left over from earlier traffic would be
        // taken for the reply to DLE.
        if (!CommunicationObject->StatusCheck && !Capturing())
            CommunicationObject->ClearInput();
        QueryStatus("DLE", DLE);
        QueryStatus("ENQ", ENQ);
    });
}

TDLEAndENQTestFrame::TDLEAndENQTestFrame(QWidget *Parent)
    : TBasicFrame(Parent), TSpecFrameCore(this, TDLEAndENQTestFrameSpec)
{
    CreateForm();
    AddRunButton(QStringLiteral("Testuj"), false, [this] {
        ButtonTestClick();
    })->setObjectName(QStringLiteral("ButtonTest"));
}

void TDLEAndENQTestFrame::Exchange(char Query)
{
    if (!CommunicationObject->StatusCheck)
        CommunicationObject->ClearInput();
    // The reply is taken out of the input although its value is not used, so that it does not pile
    // up ahead of the next query's.
    if (CommunicationObject->Send(QByteArray(1, Query), 0, 0) && !Capturing()) {
        QByteArray byte;
        CommunicationObject->Read(byte, 1, 0);
    }
}

void TDLEAndENQTestFrame::Execute()
{
    Run([this] {
        TFrameState s = State();
        s["Sent"].Text.clear();
        s["Speed"].Text.clear();
        SetState(s);
        bool ok = false;
        int count = s.Text("Count").toInt(&ok);
        // A count that is not a number becomes 0: no pass runs, though the printout test still
        // sends its opening and closing packets.
        if (!ok)
            count = 0;
        const int type = s.Index("TestType");
        QElapsedTimer clock;
        clock.start();
        const auto progress = [&](int Pass) {
            // With a count of 120 the fields are refreshed after passes 50, 100 and 120. Pass
            // starts at 1, so the division below never meets a zero, and it drops the fraction:
            // 1030 ms over 100 passes shows 10.
            if (Pass != count && Pass % 50 != 0)
                return;
            TFrameState p = State();
            p["Sent"].Text = QByteArray::number(Pass);
            p["Speed"].Text = QByteArray::number(clock.elapsed() / Pass);
            SetState(p);
            Control("Sent")->repaint();
            Control("Speed")->repaint();
        };
        if (type == PrintoutTest) {
            if (CommunicationObject->Send("0;200;0$w", 3, 0))
                for (int i = 1; i <= count; ++i)
                    if (CommunicationObject->Send(TestPrintoutLine(i), 3, 0)) {
                        Exchange(ENQ);
                        progress(i);
                    }
            CommunicationObject->Send("1;200;0;0$w", 3, 0);
            return;
        }
        for (int i = 1; i <= count; ++i) {
            // Type 0 does both exchanges in one pass, so its mean time is that of the pair.
            if (type == 0 || type == 1)
                Exchange(DLE);
            if (type == 0 || type == 2)
                Exchange(ENQ);
            progress(i);
        }
    });
}

} // namespace console
