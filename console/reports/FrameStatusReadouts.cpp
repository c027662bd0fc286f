/*
 * Reads single facts out of the device, such as status flags, versions, counters and the last
 * error, and shows them on small forms. Most of the work sits in the specs: BuildRequest gives the
 * query, Build the packet of the send button, Parse cuts the answer into the form's controls. The
 * parsers take the fields strictly in the order of the answer, and those that append lines rely on
 * BuildRequest having cleared the old ones. Two frames add code of their own: the extended status
 * can repeat its query, and the last error needs the link's protocol version.
 */
#include "FrameStatusReadouts.h"

#include "ConsoleBusy.h"
#include "ConsoleText.Shared.h"
#include "DQX210.Errors.h"
#include "DQX210.h"
#include "StdUtils.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace console {

namespace statusreadouts {

const std::vector<TStatusFlag> &ExtendedStatusFlags()
{
    // The order here is the order on the form, not that of the bits: the first text shows bit 7
    // and the fifteenth bit 0. Bit is a position in the 32-bit status word and must stay within 0
    // to 31. A new entry needs no other change here, as the captions and the ticks are both made
    // from this table.
    static const std::vector<TStatusFlag> flags{
        {"Brak możliwości przetwarzania rozkazów", 7},
        {"Wykonywanie raportu dobowego", 6},
        {"Synchroniczna weryfikacja kopii elektronicznej", 5},
        {"Oczekiwanie na reakcję użytkownika", 4},
        {"Otwarte menu drukarki", 3},
        {"Brak papieru", 2},
        {"Błąd mechanizmu drukującego", 1},
        {"Ostatni rozkaz spowodował błąd", 15},
        {"Otwarty tryb transakcji", 23},
        {"Otwarty tryb dodatkowych linii na paragonie", 22},
        {"Otwarty wydruk niefiskalny", 20},
        {"Wysyłanie e-dokumentu", 19},
        {"Drukowanie", 31},
        {"Kończący się papier", 30},
        {"Otwarta pokrywa drukarki", 0},
        {"Drukarka w trybie blokady", 18},
        {"Generowanie raportu okresowego", 17},
    };
    return flags;
}

QList<bool> ExtendedStatusChecks(quint32 Flags)
{
    // 0x84 has bits 7 and 2 set, so the first and sixth entries are ticked. Bits without an entry
    // in the table are left out.
    QList<bool> checks;
    for (const TStatusFlag &flag : ExtendedStatusFlags())
        checks.append((Flags >> flag.Bit) & 1u);
    return checks;
}

// The answer holds, after "@s", the error code, the printout number, the receipt number and the
// flags in hexadecimal, each ended by a semicolon. The calls to Take must keep this order, since
// each one continues where the last one stopped.
void ParseExtendedStatus(TFrameState &S, const QByteArray &Answer)
{
    TTokenBuffer t;
    t.Take(Answer, "@s");
    S["LastErrorCode"].Text = t.Take(";");
    S["LastPrintoutNumber"].Text = t.Take(";");
    S["LastReceiptNumber"].Text = t.Take(";");
    // Only the low 32 bits count. A field of 00800000 sets bit 23 and ticks the ninth entry,
    // "Otwarty tryb transakcji".
    const auto flags = static_cast<quint32>(HexToInt64(t.Take(";")) & 0xFFFFFFFF);
    S["Info"].Checks = ExtendedStatusChecks(flags);
    S["Info"].Visible = true;
    S["Message"].Visible = false;
}

} // namespace statusreadouts

using namespace statusreadouts;

namespace {

// Taken from the same table as the ticks, so the caption and the tick of a flag share one position
// in the list.
QStringList StatusFlagTexts()
{
    QStringList texts;
    for (const TStatusFlag &flag : ExtendedStatusFlags())
        texts.append(QString::fromUtf8(flag.Text));
    return texts;
}

// A read-out's answer after its identifier: each Take gives the next field.
TTokenBuffer ReadoutFields(const QByteArray &Answer, const QByteArray &Identifier)
{
    TTokenBuffer t;
    t.Take(Answer, Identifier);
    return t;
}

// The answer without its frame and check digits (the "strip" read-outs).
QByteArray StrippedAnswer(QByteArray Answer)
{
    // The check digits stand before the frame's end, so the frame has to go first for them to be
    // the last bytes.
    RemoveFrame(Answer);
    RemoveChecksum(Answer);
    return Answer;
}

QByteArray ReadoutLine(const char *Text, const QByteArray &Value = {})
{
    // Text is a UTF-8 literal and is converted by ToBytes; Value is joined on unconverted, because
    // it comes from the device's answer.
    return ToBytes(QString::fromUtf8(Text)) + Value;
}

// Gives -1 for an empty or non-numeric field, so callers can tell a missing number from 0.
int ReadoutInt(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    return ok ? value : -1;
}

// A read-only memo line of the form.
TFormLine ReadOnlyMemo(const QString &Name, const QString &Caption)
{
    TFormLine l = Memo(Name, Caption);
    l.ReadOnly = true;
    return l;
}

} // namespace

const FrameSpec TExtendedStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TExtendedStatusFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Rozszerzony status");
    TFormLine message = ReadOnlyMemo("Message", "");
    TFormLine info = CheckList("Info", "", StatusFlagTexts());
    s.Form = {
        ReadOnlyEdit("LastErrorCode", "Kod ostatniego błędu"),
        ReadOnlyEdit("LastPrintoutNumber", "Numer ostatniego wydruku"),
        ReadOnlyEdit("LastReceiptNumber", "Numer ostatniego paragonu"),
        ReadOnlyEdit("Time", "Czas odpowiedzi [ms]"),
        CheckBox("InLoop", "Ponawiaj"),
        message,
        info,
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The check list shows the device's flags only; the message lies over it until an answer came.
        S.Enable("Info", false);
        if (Changed.isEmpty())
            S["Info"].Visible = false;
    };
    // The single byte SUB, without frame or check digits.
    s.ProtocolFlags = 0;
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{QByteArray(1, '\x1a')}; };
    s.Parse = &ParseExtendedStatus;
    return s;
}();

const FrameSpec TReadVersionFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadVersionFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Typ i wersja");
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Informations");
    s.Form = {
        Combo("Protocol", "",
              {"Odeślij informacje o wersji używając protokołu QUELMAR",
               "Odeślij informacje o wersji używając protokołu QUELMAR ZGODNY"},
              1),
        ReadOnlyMemo("Informations", "Odesłane informacje"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The two protocols answer with different fields, so lines read under the other choice are
        // removed.
        if (Changed == "Protocol")
            S["Informations"].Lines.clear();
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Informations"].Lines.clear();
        // The query picks the answer's form: "1$v" is answered with "#V" and three fields, "#v"
        // with "#R" and two. Parse looks at the same Protocol choice to know which to expect, so
        // the two comparisons must agree.
        return TPackets{S.Index("Protocol") == 0 ? QByteArray("1$v") : QByteArray("#v")};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Informations"].Lines;
        if (S.Index("Protocol") == 0) {
            TTokenBuffer t = ReadoutFields(Answer, "#V");
            lines.append(ReadoutLine("Wersja modułu fiskalnego: ", t.Take("/")));
            lines.append(ReadoutLine("Wersja modułu aplikacyjnego: ", t.Take("/")));
            lines.append(ReadoutLine("Typ mechanizmu drukującego: ", t.Take("\x1b")));
        } else {
            TTokenBuffer t = ReadoutFields(Answer, "#R");
            lines.append(ReadoutLine("Typ drukarki: ", t.Take("/")));
            lines.append(ReadoutLine("Wersja oprogramowania: ", t.Take("\x1b")));
        }
    };
    return s;
}();

const FrameSpec TPrintedPaperQuantityFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintedPaperQuantityFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Informacje o ilości zadrukowanego papieru");
    s.SendCaption = QStringLiteral("Wyzeruj");
    s.Form = {
        ReadOnlyEdit("PaperQuantity", "Ilość zadrukowanego papieru [mm]"),
    };
    // Reading and resetting differ by one digit: this is the read, "@p1/", and Build below gives
    // the reset, "@p2/", for the button captioned "Wyzeruj".
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["PaperQuantity"].Text.clear();
        return TPackets{"@p1/"};
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        S["PaperQuantity"].Text.clear();
        return TPackets{"@p2/"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["PaperQuantity"].Text = ReadoutFields(Answer, "@p").Take("/");
    };
    return s;
}();

const FrameSpec TDrawerOpenCountFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrawerOpenCountFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Ilość otwarć szuflady");
    s.Stretch = QStringLiteral("Informations");
    s.Form = {
        Combo("ActionType", "Rodzaj informacji", {"Odczyt licznika", "Zerowanie licznika"}),
        ReadOnlyMemo("Informations", "Informacje"),
    };
    // Just one of the two buttons is enabled, so the choice in the list decides whether "@dc1/"
    // can be read or "@dc2/" sent. The changed control's name is not looked at, so a call without
    // a name sets the buttons as well.
    s.React = [](TFrameState &S, const QString &) {
        const bool read = S.Index("ActionType") == 0;
        S.Enable({"Informations", "ButtonRead"}, read);
        S.Enable("ButtonSend", !read);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Informations"].Lines.clear();
        return TPackets{"@dc1/"};
    };
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"@dc2/"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["Informations"].Lines.append(
            ReadoutLine("Wartość licznika: ", ReadoutFields(Answer, "@dc").Take("/")));
    };
    return s;
}();

const FrameSpec TCashierStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCashierStatusFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Status kasjera");
    s.Form = {
        Edit("Cashier", "Kasjer", "Jan Kowalski"),
        Edit("CashDesk", "Kasa", "Kasa nr 2"),
        Combo("Status", "Status", {"Niezalogowany", "Zalogowany"}),
    };
    // The form's contents are not sent; the edits hold sample text until Parse overwrites them
    // with the answer.
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"1#p"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        TTokenBuffer t = ReadoutFields(Answer, "#P");
        S["Cashier"].Text = t.Take("\r");
        S["CashDesk"].Text = t.Take("\r");
        TControlState &status = S["Status"];
        const int index = ReadoutInt(t.Take("/"));
        // The field "1" selects "Zalogowany"; "2", a negative number or text without a number
        // selects nothing, so Items is not read out of range below.
        status.Index = index >= 0 && index < status.Items.size() ? index : -1;
        status.Text = status.Index >= 0 ? ToBytes(status.Items[status.Index]) : QByteArray();
    };
    return s;
}();

const FrameSpec TReadLastErrorFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadLastErrorFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Ostatni błąd");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Label("CodeTitle", "Odesłany kod błędu:"),
        Label("Code", "..."),
        Label("DescriptionTitle", "Opis:"),
        Label("Description", "..."),
    };
    // Holds 0 until ProcessAnswer stores the link's version, which Parse needs to read the code
    // out of the answer.
    s.Ints = {{"ProtocolVersion", 0}};
    s.BuildRequest = [](TFrameState &, const TBuildContext &C) {
        return TPackets{C.IgnoredParameter + "#n"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // A missing answer is reported on the form, and the code of an earlier reading is cleared
        // so that it cannot be taken for a new one.
        if (Answer.isEmpty()) {
            S["Code"].Caption.clear();
            S["Description"].Caption = QStringLiteral("Odczytanie kodu błędu nie powiodło się.");
            return;
        }
        const QByteArray code = LastErrorCodeText(Answer, S.Ints.value("ProtocolVersion"));
        S["Code"].Caption = FromBytes(code);
        bool ok = false;
        const int value = code.toInt(&ok);
        // A code that is not a number is still shown as it came, but gets no description.
        S["Description"].Caption = ok ? ErrorCodeToText(value) : QString();
    };
    return s;
}();

const FrameSpec TReadDeviceIdFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadDeviceIdFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt identyfikatora urządzenia");
    s.Flags = 1;
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Combo("IdentifierType", "Rodzaj identyfikatora", {"Identyfikator", "ShortID"}),
        ReadOnlyEdit("DeviceID", "Identyfikator urządzenia"),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["DeviceID"].Text.clear();
        return TPackets{S.Index("IdentifierType") == 1 ? QByteArray("?ShortID") : QByteArray("?DevID")};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // The value is looked for behind the query's own text, so the identifier chosen here has
        // to match the one sent by BuildRequest.
        const QByteArray id = S.Index("IdentifierType") == 1 ? "?ShortID" : "?DevID";
        S["DeviceID"].Text = ReadoutFields(Answer, id).Take("\r");
    };
    return s;
}();

const FrameSpec TConcessionsControlNumberFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionsControlNumberFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt numeru kontrolnego zaprogramowanych ulg ");
    s.Flags = 2;
    s.Stretch = QStringLiteral("Data");
    s.Form = {
        ReadOnlyMemo("Data", ""),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"117#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const QByteArray number = ReadoutFields(Answer, "117#X").Take("\r");
        // An empty field is shown as the message that initialisation is under way, not as a blank
        // line.
        S["Data"].Lines.append(number.isEmpty() ? QByteArray("Trwa inicjalizacja...") : number);
    };
    return s;
}();

const FrameSpec TVersionAndCRCFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TVersionAndCRCFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Wersja i suma kontrolna (wyświetlanie / odczyt)");
    s.Flags = 4;
    s.SendCaption = QStringLiteral("Wyświetl");
    s.Stretch = QStringLiteral("Info");
    s.Form = {
        Label("IntervalLabel", ""),
        TrackBar("Interval", "", 5, 60, 10),
        ReadOnlyMemo("Info", "Odczytane informacje"),
    };
    s.React = [](TFrameState &S, const QString &) {
        S["IntervalLabel"].Caption =
            QStringLiteral("Czas wyświetlania informacji na wyświetlaczu: %1 s").arg(S["Interval"].Position);
    };
    // The device shows its program version and checksum on its display for that many seconds ("1;"), or
    // answers them ("0;").
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Info"].Lines.clear();
        // At position 10 this reads "0;10?si", and the display packet in Build reads "1;10?si".
        return TPackets{"0;" + QByteArray::number(S["Interval"].Position) + "?si"};
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{"1;" + QByteArray::number(S["Interval"].Position) + "?si"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        TTokenBuffer t = ReadoutFields(StrippedAnswer(Answer), "$si");
        QList<QByteArray> &lines = S["Info"].Lines;
        // The captions stand in the order of the answer's fields, since each round takes the next
        // one up to a carriage return.
        for (const char *caption : {"Nazwa programu:  ", "Numer wersji programu:  ", "Suma kontrolna:  "})
            lines.append(ReadoutLine(caption, t.Take("\r")));
    };
    return s;
}();

const FrameSpec TActualizerVersionFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TActualizerVersionFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Wersja aktualizatora oprogramowania");
    s.Flags = 4;
    s.Form = {
        Label("VersionLabel", ""),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["VersionLabel"].Caption.clear();
        return TPackets{"?vu"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["VersionLabel"].Caption =
            QStringLiteral("Wersja: ") + FromBytes(ReadoutFields(StrippedAnswer(Answer), "$vu").Take("/"));
    };
    return s;
}();

const FrameSpec TOwnershipTypeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TOwnershipTypeFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Typ własności kasy");
    s.Flags = 4;
    s.Stretch = QStringLiteral("Info");
    s.Form = {
        ReadOnlyMemo("Info", "Odczytane informacje"),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Info"].Lines.clear();
        return TPackets{"211#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Info"].Lines;
        TTokenBuffer t = ReadoutFields(StrippedAnswer(Answer), "211#X");
        lines.append(ReadoutLine("Typ własności: "));
        switch (ReadoutInt(t.Take("/"))) {
        case 0:
            lines.append(ReadoutLine("  Własna"));
            break;
        case 1:
            lines.append(ReadoutLine("  Dzierżawiona. Data wygaśnięcia dzierżawy: ", t.Take("\r")));
            break;
        case 2:
            lines.append(ReadoutLine("  Leasing"));
            break;
        case 3:
            lines.append(ReadoutLine("  Wynajem"));
            break;
        case 4:
            lines.append(ReadoutLine("  Inny"));
            break;
        case -1:
            lines.append(ReadoutLine("  ???"));
            break;
        default:
            break;
        }
    };
    return s;
}();

TExtendedStatusFrame::TExtendedStatusFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TExtendedStatusFrameSpec, Parent)
{
    ProtocolFlags = 0;
}

void TExtendedStatusFrame::Pause()
{
    CommunicationObject->Pause(PauseMs);
}

void TExtendedStatusFrame::Execute()
{
    Run([this] {
        // Taken once for the whole run; in capture mode the loop is left after the first query,
        // even with InLoop ticked.
        const bool capture = Capturing();
        // Input left from earlier traffic could be read as the answer to the new query.
        if (!CommunicationObject->StatusCheck && !capture)
            CommunicationObject->ClearInput();
        TFrameState s = State();
        s["Time"].Text.clear();
        s["Message"].Lines.clear();
        s["Message"].Visible = true;
        s["Info"].Visible = false;
        SetState(s);
        do {
            // A new clock in each round makes the time that of one query, from building it to the
            // end of the read, without the pause.
            QElapsedTimer clock;
            clock.start();
            TPackets packets;
            BuildRequestPackets(packets);
            for (const QByteArray &packet : packets)
                SendPacket(packet);
            // Capture mode records the query and reads nothing.
            if (capture)
                return;
            QByteArray answer;
            ReadAnswer(answer);
            s = State();
            s["Time"].Text = QByteArray::number(clock.elapsed());
            SetState(s);
            ProcessAnswer(answer);
            // InLoop is read from the form afresh after the pause, so clearing the box ends the
            // loop after the round in progress.
            Pause();
        } while (State().Checked("InLoop"));
    });
}

TReadLastErrorFrame::TReadLastErrorFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TReadLastErrorFrameSpec, Parent)
{
}

// Parse has no access to the link, so the protocol version is passed to it through Ints. It must
// be stored before the base method is called, which hands the answer on to Parse; without a link
// the version is 0.
void TReadLastErrorFrame::ProcessAnswer(const QByteArray &Answer)
{
    TFrameState s = State();
    s.Ints["ProtocolVersion"] = CommunicationObject ? CommunicationObject->GetProtocolVersion() : 0;
    SetState(s);
    TSpecSendAndReadFrame::ProcessAnswer(Answer);
}

} // namespace console
