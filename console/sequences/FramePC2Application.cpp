/*
 * Builds the packets and decodes the answers of three pages: PC2 transactions driven from the PC
 * ("^s"), the application's side of such a transaction ("^r") and the modem lines ("^m"). Each
 * FrameSpec ties a form to a Build function for sending, a BuildRequest for reading and a Parse
 * that puts the answer back into the form's state. The decoders take the fields one by one with
 * ExtractToken: the first call gets the answer and the later ones go on where the last stopped, so
 * the order of calls is the order of the fields. The modem page also chooses the port each time
 * its packets are built.
 */
#include "FramePC2Application.h"

#include "Common.Conversions.h"
#include "FrameAnswer.h"
#include "SeqUtils.h"

using namespace Qt::StringLiterals;

namespace console {

namespace {

// The number at the front of an item is what goes into the packet, cut from the caption by
// PC2Digit, so a caption must keep its leading digit.
const QStringList PC2Functions = {u"1 - Rozpocznij transakcję"_s, u"2 - Odczytaj status transakcji"_s,
                                  u"3 - Anuluj transakcję"_s, u"4 - Można drukować potwierdzenia"_s};
const QStringList StateFunctions = {u"1 - Odczytaj komendy od aplikacji PC"_s,
                                    u"2 - Ustaw status transakcji aplikacji PC"_s};
const QStringList TransactionTypes = {u"0 - Płatnicza"_s, u"1 - Lojalnościowa"_s};
// The order is the bit order: PC2Mask uses it for sending and ApplicationStateAnswerLines for
// decoding, so a new option belongs at the end.
const QStringList StateOptions = {
    u"0 - Transakcja będzie wymagała wydruku (będą stany 10 i 11 po zakończniu paragonu)"_s,
    u"1 - Transakcja zwraca wartość (pola 7 i 8)"_s, u"2 - Transakcja zwraca dane (pole 9)"_s};
// The numbers jump from 5 to 10, so an item's index is not its state number; item 6 is state 10.
const QStringList States = {
    u"0 - Nieznany"_s,   u"1 - Rozpoczęta (w toku)"_s,   u"2 - Odrzucona"_s,
    u"3 - Anulowana"_s,  u"4 - Zakończona pozytywnie"_s, u"5 - Zakończona negatywnie"_s,
    u"10 - Drukowana"_s, u"11 - Wydrukowana"_s,          u"12 - Postęp transakcji"_s};
const QStringList ValueTypes = {u"0 - Żadna"_s, u"1 - Kwota"_s, u"2 - Rabat procentowy"_s,
                                u"3 - Rabat kwotowy"_s};
const QStringList ModemPorts = {u"PP1"_s, u"PP2"_s};
// The order is the bit order: RTS 1, DTR 2, CTS 4, DSR 8. LinesToClear starts with the same two,
// so RTS and DTR have the same bits in both masks.
const QStringList LinesToSet = {u"RTS"_s, u"DTR"_s, u"CTS"_s, u"DSR"_s};
const QStringList LinesToClear = {u"RTS"_s, u"DTR"_s};

// What the application may send in one transaction's data.
constexpr int TransactionDataLength = 128;

TFormLine PC2DataMemo()
{
    TFormLine l = Memo(u"TransactionData"_s, u"Dane transakcji"_s);
    l.Length = TransactionDataLength;
    return l;
}

TFormLine PC2AnswerMemo()
{
    TFormLine l = Memo(u"ResponseData"_s, u"Odpowiedź"_s);
    l.ReadOnly = true;
    return l;
}

// The first character of the chosen item ("1 - Rozpocznij transakcję" gives "1").
QByteArray PC2Digit(const TFrameState &S, const QString &Name)
{
    return S.Text(Name).left(1);
}

// The sum of 2 to the power of each ticked item's index.
int PC2Mask(const TFrameState &S, const QString &Name)
{
    int mask = 0;
    const QList<bool> &checks = S[Name].Checks;
    // Items 0 and 2 ticked give 1 + 4 = 5; nothing ticked gives 0.
    for (int i = 0; i < checks.size(); ++i)
        if (checks[i])
            mask |= 1 << i;
    return mask;
}

QByteArray PC2MemoText(const TFrameState &S, const QString &Name)
{
    // CR LF stands between the lines and not after the last, so an empty memo gives an empty
    // field.
    return S[Name].Lines.join("\r\n");
}

int PC2Number(const QByteArray &Text, int Otherwise)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    // Blanks around the number are allowed. Each caller picks through Otherwise what an empty or
    // unreadable field counts as.
    return ok ? value : Otherwise;
}

// The text of a known value, else the value as a number.
QByteArray PC2Named(const QMap<int, QString> &Names, int Value)
{
    // A status of 7, which is not in the list, shows as "7" instead of being lost.
    return Names.contains(Value) ? ToBytes(Names.value(Value)) : QByteArray::number(Value);
}

// A line of the answer memo whose text holds line breaks is that many lines, as a memo takes it.
void PC2AppendLines(QList<QByteArray> &Lines, const QByteArray &Text)
{
    // A text that ends in CR LF gives an empty last line, as happens after the options of a PC2
    // answer.
    for (const QByteArray &line : Text.split('\n'))
        Lines.append(line.endsWith('\r') ? line.chopped(1) : line);
}

// "Odbierz" is enabled for the function of this item only, "Wyślij" for the others.
TReact PC2ReadOnlyWith(int ReadFunction)
{
    // ReadFunction is an item's index, not the number in its caption: 1 stands for "2 - Odczytaj
    // status transakcji". An empty Changed also sets the buttons, so they can be put right without
    // a click on the function.
    return [ReadFunction](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != "FunctionType"_L1)
            return;
        const bool read = S.Index(u"FunctionType"_s) == ReadFunction;
        S.Enable(u"ButtonRead"_s, read);
        S.Enable(u"ButtonSend"_s, !read);
    };
}

QByteArray PC2Utf8(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

} // namespace

const FrameSpec TPC2ApplicationControlFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPC2ApplicationControlFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Sterowanie aplikacją PC2 z PC i odbiór statusu"_s;
    s.Flags = 1;
    s.Stretch = u"ResponseData"_s;
    s.Form = {Combo(u"FunctionType"_s, u"Funkcja"_s, PC2Functions, 0),
              Combo(u"TransactionType"_s, u"Typ transakcji"_s, TransactionTypes, 0),
              Edit(u"TransactionAmount"_s, u"Kwota transakcji"_s, u"10"_s), PC2DataMemo(), PC2AnswerMemo()};
    // Only the status is read; the other functions are sent.
    s.React = PC2ReadOnlyWith(1);
    // The fourth parameter stays empty.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C)
                            .Param(PC2Digit(S, u"FunctionType"_s))
                            .Param(PC2Digit(S, u"TransactionType"_s))
                            .Param("0")
                            .Param("")
                            .Command("^s")
                            .Num(S.Text(u"TransactionAmount"_s))
                            .Text(PC2MemoText(S, u"TransactionData"_s))};
    };
    // Sending and reading share one builder, because the function digit in the first parameter
    // tells the device which is meant.
    s.BuildRequest = s.Build;
    // The answers accumulate.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S[u"ResponseData"_s].Lines.append(PC2ApplicationAnswerLines(Answer));
    };
    return s;
}();

const FrameSpec TApplicationStateControlFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TApplicationStateControlFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Sterowanie statusem aplikacji "_s;
    s.Flags = 1;
    // One column: the options' captions are too long for the state, value type and amount to stand beside
    // each other on a small screen.
    s.Stretch = u"ResponseData"_s;
    s.Form = {Combo(u"FunctionType"_s, u"Funkcja"_s, StateFunctions, 0),
              Combo(u"TransactionType"_s, u"Typ transakcji"_s, TransactionTypes, 0),
              CheckList(u"Options"_s, u"Opcje"_s, StateOptions),
              Combo(u"State"_s, u"Status"_s, States, 0),
              Combo(u"ValueType"_s, u"Typ wartości"_s, ValueTypes, 0),
              Edit(u"TransactionAmount"_s, u"Kwota transakcji"_s, u"10"_s),
              PC2DataMemo(),
              PC2AnswerMemo()};
    // Only the application's commands are read; the state is sent.
    s.React = PC2ReadOnlyWith(0);
    // The state number is the chosen item's number ("11 - Wydrukowana" gives "11").
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The memo is emptied at each build, for sending and for reading, so answers do not pile
        // up here as they do on the PC2 page.
        S[u"ResponseData"_s].Lines.clear();
        // The state is cut to two characters because its numbers reach 12. For "2 - Odrzucona" the
        // cut gives "2 " and trimming leaves "2".
        return TPackets{TPacketWriter(C)
                            .Param(PC2Digit(S, u"FunctionType"_s))
                            .Param(PC2Digit(S, u"TransactionType"_s))
                            .Command("^r")
                            .RawNum(S.Text(u"State"_s).left(2).trimmed())
                            .RawNum(QByteArray::number(PC2Mask(S, u"Options"_s)))
                            .RawNum(PC2Digit(S, u"ValueType"_s))
                            .Num(S.Text(u"TransactionAmount"_s))
                            .Text(PC2MemoText(S, u"TransactionData"_s))};
    };
    s.BuildRequest = s.Build;
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S[u"ResponseData"_s].Lines.append(ApplicationStateAnswerLines(Answer));
    };
    return s;
}();

const FrameSpec TModemLinesControlFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TModemLinesControlFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Sterowanie liniami modemowymi"_s;
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {InColumn(Combo(u"Port"_s, u"Port"_s, ModemPorts, 0), 0),
              InColumn(CheckList(u"LinesToSet"_s, u"Linie do ustawienia"_s, LinesToSet), 0),
              InColumn(CheckBox(u"UsePC2"_s, u"Komunikacja za pomocą PC2"_s, true), 1),
              InColumn(CheckList(u"LinesToClear"_s, u"Linie do wyzerowania"_s, LinesToClear), 1)};
    // The port numbers of PP1 and PP2 are 2 and 3.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // A first parameter of 0 goes with the masks to apply. RTS and CTS ticked to set and DTR
        // ticked to clear give the masks 5 and 2.
        return TPackets{TPacketWriter(C)
                            .Param("0")
                            .Param(S.Index(u"Port"_s) + 2)
                            .Command("^m")
                            .RawNum(QByteArray::number(PC2Mask(S, u"LinesToSet"_s)))
                            .RawNum(QByteArray::number(PC2Mask(S, u"LinesToClear"_s)))};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        // A first parameter of 1 asks for the lines' state, so both masks are sent as 0 whatever
        // is ticked.
        return TPackets{
            TPacketWriter(C).Param("1").Param(S.Index(u"Port"_s) + 2).Command("^m").RawNum("0").RawNum("0")};
    };
    // The lines that are set are ticked; the lines to clear stay as they are.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // Decoded before the boxes are touched, so an answer without a valid number raises and
        // leaves them as they were.
        const int mask = ModemLinesAnswerMask(Answer);
        QList<bool> &checks = S[u"LinesToSet"_s].Checks;
        // A mask of 5 ticks RTS and CTS and clears DTR and DSR. Bits beyond the list's items are
        // ignored.
        for (int i = 0; i < checks.size(); ++i)
            checks[i] = (mask >> i & 1) != 0;
    };
    return s;
}();

QList<QByteArray> PC2ApplicationAnswerLines(const QByteArray &Answer)
{
    // These numbers differ from the ones in States: printing and printed are 40 and 41 after a
    // positive end, 50 and 51 after a negative one, where States has 10 and 11.
    static const QMap<int, QString> statuses = {{0, u"Nieznany"_s},
                                                {1, u"Rozpoczęta (w toku)"_s},
                                                {2, u"Odrzucona"_s},
                                                {3, u"Anulowana"_s},
                                                {4, u"Zakończona pozytywnie"_s},
                                                {5, u"Zakończona negatywnie"_s},
                                                {40, u"Drukowana dla zakończenia pozytywnego"_s},
                                                {41, u"Wydrukowana dla zakończenia pozytywnego"_s},
                                                {50, u"Drukowana dla zakończenia negatywnego"_s},
                                                {51, u"Wydrukowana dla zakończenia negatywnego"_s}};
    // Each text ends in CR LF because the set options are joined into one text, which
    // PC2AppendLines then splits into lines.
    static const QStringList options = {
        u"Transakcja będzie wymagała wydruku (będą stany 4x i 5x po zakończeniu paragonu)\r\n"_s,
        u"Transakcja zwraca wartość (pola 7 i 8)\r\n"_s, u"Transakcja zwraca dane (pole 9)\r\n"_s};
    static const QMap<int, QString> valueTypes = {
        {0, u"Żadna"_s}, {1, u"Kwota"_s}, {2, u"Rabat procentowy"_s}, {3, u"Rabat kwotowy"_s}};

    QList<QByteArray> lines;
    // Skips to just after "^s". The calls below pass no text and go on in this same answer, so no
    // other use of ExtractToken may come between them.
    ExtractToken(UnframedAnswer(Answer), "^s");
    // A field that is no number becomes -1, which is no known status, so the line shows "-1".
    lines.append("Status: " + PC2Named(statuses, PC2Number(ExtractToken("/"), -1)));
    // An unreadable mask counts as 0, so no option is listed. A mask of 6 lists the second and
    // third.
    const int mask = PC2Number(ExtractToken("/"), 0);
    QByteArray set;
    for (int bit = 0; bit < options.size(); ++bit)
        if (mask >> bit & 1)
            set += ToBytes(options[bit]);
    PC2AppendLines(lines, "Opcje: " + set);
    lines.append(PC2Utf8("Typ wartości: ") + PC2Named(valueTypes, PC2Number(ExtractToken("/"), 0)));
    lines.append(PC2Utf8("Wartość: ") + ExtractToken("/"));
    // The data are the last field and run up to the CR, so a slash inside them is kept.
    lines.append("Dane: " + ExtractToken("\r"));
    return lines;
}

QList<QByteArray> ApplicationStateAnswerLines(const QByteArray &Answer)
{
    // Only starting and cancelling have a name here; any other function number is shown as the
    // bare number.
    static const QMap<int, QString> functions = {{1, u"Rozpocznij transakcję"_s},
                                                 {3, u"Anuluj transakcję"_s}};
    static const QMap<int, QString> types = {{0, u"Płatnicza"_s}, {1, u"Lojalnościowa"_s}};

    QList<QByteArray> lines;
    ExtractToken(UnframedAnswer(Answer), "^r");
    lines.append("Funkcja: " + PC2Named(functions, PC2Number(ExtractToken("/"), -1)));
    lines.append("Typ transakcji: " + PC2Named(types, PC2Number(ExtractToken("/"), -1)));
    lines.append("Opcje transakcji:");
    // -1, as a mask that is no number reads, has every bit set.
    const int mask = PC2Number(ExtractToken("/"), -1);
    // Each set option gets an indented line of its own. A mask of 5 lists the first and third.
    for (int bit = 0; bit < StateOptions.size(); ++bit)
        if (mask >> bit & 1)
            lines.append("  " + ToBytes(StateOptions[bit]));
    lines.append("Kwota transakcji: " + ExtractToken("/"));
    lines.append("Dane transakcji: " + ExtractToken("\r"));
    return lines;
}

int ModemLinesAnswerMask(const QByteArray &Answer)
{
    ExtractToken(UnframedAnswer(Answer), "^m");
    // Kept as it came, untrimmed, so that the error message can quote it.
    const QByteArray field = ExtractToken("/");
    bool ok = false;
    const int mask = field.trimmed().toInt(&ok);
    // Raises where the other two decoders fall back to a default: the mask goes into check boxes,
    // where a default would look like a real reading of the lines.
    if (!ok)
        throw EConvertError("'" + FromBytes(field) + "' is not a valid integer value");
    return mask;
}

TModemLinesControlFrame::TModemLinesControlFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TModemLinesControlFrameSpec, Parent)
{
}

void TModemLinesControlFrame::ChoosePort()
{
    // The box decides at the moment the packets are built, so ticking it later takes effect from
    // the next exchange.
    SendPort = State().Checked(u"UsePC2"_s) ? 1 : 0;
}

void TModemLinesControlFrame::BuildSendPackets(TPackets &Packets)
{
    TSpecSendOrReadFrame::BuildSendPackets(Packets);
    ChoosePort();
}

void TModemLinesControlFrame::BuildRequestPackets(TPackets &Packets)
{
    // The port is chosen here as well as in BuildSendPackets. Without it a read would go to
    // whichever port the last send had left in SendPort.
    TSpecSendOrReadFrame::BuildRequestPackets(Packets);
    ChoosePort();
}

} // namespace console
