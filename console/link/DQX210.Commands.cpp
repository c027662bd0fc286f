/*
 * Builds the text of each device command from plain values and sends it over the link. The free
 * functions in qx210cmd put parameters, a command mark such as "$e" and then the body into one
 * QByteArray; they touch no port, and the link settings reach them through a TPacketContext. The
 * TQX210 members below take a fresh context, call the matching builder and hand the result to
 * Send. Members that expect an answer then call Read and cut the wanted part out of the reply.
 * Body fields are recognised by position, so an optional field often forces the ones before it to
 * be written too, even when blank.
 */
#include "DQX210.Commands.h"

#include "Common.Conversions.h"
#include "DQX210.Protocol.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QElapsedTimer>
#include <cmath>

namespace qx210cmd {

namespace {

const char CR = '\r';

// Takes qint64, so sizes and rounded values pass without narrowing. The unsigned char fields of
// the end-of-transaction structs must go through here as well: added to a QByteArray directly they
// would become one raw character instead of digits.
QByteArray N(qint64 Value)
{
    return QByteArray::number(Value);
}

// Year modulo 100, month, day, hour, minute, second, each followed by "/".
QByteArray DateTimeFields(const QDate &Date, const QTime &Time)
{
    // Numbers are not padded: 2024-03-05 07:08:09 gives "24/3/5/7/8/9/". The closing slash is part
    // of the result, so callers append the next field straight after it.
    return N(Date.year() % 100) + '/' + N(Date.month()) + '/' + N(Date.day()) + '/' + N(Time.hour()) + '/' +
           N(Time.minute()) + '/' + N(Time.second()) + '/';
}

} // namespace

QByteArray TPacketContext::E(const QByteArray &Text) const
{
    return qx210::EncodeText(Text, CharacterSet);
}

// Both lines go out as soon as one name is set, so a lone cashier name is still the second line
// and is not taken for the cash desk.
QByteArray TPacketContext::OptionalLines() const
{
    return HasOptionalNames() ? E(CashDeskName) + CR + E(CashierName) + CR : QByteArray();
}

// Callers that announce a line count in the packet header compute it with LimitedLineCount and the
// same limit they pass here. The two must stay equal, or the announced count would no longer match
// the lines that follow.
QByteArray TPacketContext::Lines(const QStringList *List, int Limit) const
{
    QByteArray out;
    const int k = LimitedLineCount(List, Limit, false);
    for (int i = 0; i < k; ++i)
        out += E(TConverter::StrToAnsi(List->at(i))) + CR;
    return out;
}

QByteArray D(const QByteArray &Text)
{
    return ToPacketDecimal(Text);
}

// Codes the form of a discount: 0 none, 1 amount, 2 percent, and 2 more when it starts with a
// minus. So "5" is 1, "10%" is 2, "-5" is 3 and "-10%" is 4. DiscountValue strips the same two
// marks, since the kind already carries them.
int DiscountKind(const QByteArray &Text)
{
    const QByteArray t = Text.trimmed();
    if (t.isEmpty())
        return 0;
    return (t.endsWith('%') ? 2 : 1) + (t.startsWith('-') ? 2 : 0);
}

// Leaves the bare number: "-10%" becomes "10". The text is trimmed first so that the marks are
// found at its very ends.
QByteArray DiscountValue(const QByteArray &Text)
{
    QByteArray t = Text.trimmed();
    if (t.endsWith('%'))
        t.chop(1);
    if (t.startsWith('-'))
        t.remove(0, 1);
    return t;
}

QByteArray BoolDigit(bool Flag)
{
    return Flag ? "1" : "0";
}

QByteArray TextToHex(const QByteArray &Text)
{
    return Text.toHex().toUpper();
}

QByteArray DrawerCommand(const TPacketContext &C, int Number, const QByteArray &Text)
{
    return N(Number) + "$d" + C.E(Text);
}

// The body grows from the left: amount, then number, then quantity. A quantity without a number
// still writes an empty number line, because otherwise the quantity would land in the number's
// place.
QByteArray DepositPacket(const TPacketContext &C, int Kind, const QByteArray &Amount,
                         const QByteArray &Number, const QByteArray &Quantity)
{
    QByteArray p = N(Kind) + "$d" + D(Amount) + '/';
    if (!Number.isEmpty() || !Quantity.isEmpty())
        p += C.E(Number) + CR;
    if (!Quantity.isEmpty())
        p += C.E(Quantity) + CR;
    return p;
}

// Parameters are added only as far as needed. Number 5 without text gives "0;5$e"; text without a
// number gives "0;0;1$e", where the middle 0 keeps the place of the number and the last 1
// announces the extra line. Number -1 stands for no number.
QByteArray TransactionCancel(const TPacketContext &C, int Number, const QByteArray &Text)
{
    QByteArray p = "0";
    if (Number != -1)
        p += ';' + N(Number);
    else if (!Text.isEmpty())
        p += ";0";
    p += Text.isEmpty() ? "$e" : ";1$e";
    p += C.OptionalLines();
    if (!Text.isEmpty())
        p += C.E(Text) + CR;
    return p;
}

QByteArray CashOut(const TPacketContext &C, const QByteArray &Amount, const QByteArray &Amount2,
                   const QByteArray &Text)
{
    QByteArray p = C.IgnoredParameter + "#d" + D(Amount) + '/';
    // A second amount or a text comes after the two name lines, so these are written, blank if
    // need be, whenever either is present.
    const bool more = !Amount2.isEmpty() || !Text.isEmpty();
    if (C.HasOptionalNames() || more)
        p += C.E(C.CashDeskName) + CR + C.E(C.CashierName) + CR;
    if (more)
        p += D(Amount2) + '/' + C.E(Text) + CR;
    return p;
}

// One non-empty value is enough to send all three places: only P2 = "7" gives "1;;7;#r". With all
// three empty the configured IgnoredParameter takes their place.
QByteArray DailyReport(const TPacketContext &C, const QByteArray &P1, const QByteArray &P2,
                       const QByteArray &P3)
{
    QByteArray p = !P1.isEmpty() || !P2.isEmpty() || !P3.isEmpty() ? "1;" + P1 + ';' + P2 + ';' + P3 + "#r"
                                                                   : C.IgnoredParameter + "#r";
    return p + C.OptionalLines();
}

// Each kind has its own body: 1 carries a name and a rate, 2 the optional name lines, 0 and 4
// nothing. Other kinds, 3 included, give an empty text, which SendDatabaseCheck passes on to Send
// as it is.
QByteArray DatabaseCheck(const TPacketContext &C, int Kind, const QByteArray &Name, const QByteArray &Rate)
{
    switch (Kind) {
    case 0:
        return "0#b";
    case 1:
        return "1#b" + C.E(Name) + CR + Rate + '/';
    case 2:
        return "2#b" + C.OptionalLines();
    case 4:
        return "4#b";
    default:
        return {};
    }
}

QByteArray TunnelData(int Channel, const QByteArray &HexData)
{
    // The length counts bytes, not digits, and two hexadecimal digits make one byte: "414243" on
    // channel 1 gives "3;1;2^x3/414243" and CR.
    return "3;" + N(Channel) + ";2^x" + N(HexData.size() / 2) + '/' + HexData + CR;
}

QByteArray TunnelClose(int Channel, int Link)
{
    return "0;" + N(Channel) + ';' + N(Link) + "^x0//" + CR;
}

QByteArray TunnelOpen(int Channel, int Link)
{
    return "1;" + N(Channel) + ';' + N(Link) + "^x0/" + CR;
}

QByteArray TunnelQuery(int Channel, int Handle)
{
    return "2;" + N(Channel) + ";1^x" + N(Handle) + '/' + CR;
}

// A header list decides the layout: when it is given, Flag and Macedonian are not looked at. With
// LineCount 5, two header lines and ExtraNumber 3 the parameters are "5;2;0;3", and ExtraLine
// follows the header lines. ExtraLine is appended as it comes, while the header lines pass through
// E.
QByteArray ReceiptBegin(const TPacketContext &C, int LineCount, const QStringList *HeaderLines, bool Flag,
                        bool Macedonian, int ExtraNumber, const QByteArray &ExtraLine)
{
    if (HeaderLines) {
        QByteArray p = N(LineCount) + ';' + N(LimitedLineCount(HeaderLines, 10, false));
        if (ExtraNumber > 0)
            p += ";0;" + N(ExtraNumber);
        p += "$h" + C.Lines(HeaderLines, 10);
        if (ExtraNumber > 0)
            p += ExtraLine + CR;
        return p;
    }
    if (Macedonian)
        return N(LineCount) + ";0;" + (Flag ? "1" : "0") + "$h";
    return N(LineCount) + "$h";
}

// The count in the header and the lines behind it share the limit of 3; change both together.
QByteArray PharmacyReceiptBegin(const TPacketContext &C, int LineCount, const QStringList *Lines)
{
    return N(LineCount) + ';' + N(LimitedLineCount(Lines, 3, false)) + "$s" + C.Lines(Lines, 3);
}

namespace {

// The line number, "0" for a negative quantity, which then loses its sign.
QByteArray SaleLineNumber(const QByteArray &LineNumber, QByteArray &Quantity)
{
    if (TextToAmount(Quantity) >= 0)
        return LineNumber;
    Quantity = Quantity.trimmed().mid(1);
    return "0";
}

} // namespace

// Writes one sale line in the order parameters, name, optional code, quantity, rate, price, gross,
// discount, texts. A rate starting with 'P' takes a shorter layout of its own and returns early;
// its discount, line number and description fields are not used.
QByteArray ReceiptLine(const TPacketContext &C, const TReceiptLine &L)
{
    // The "^l" form announces an extra code line after the name; "$l" has none.
    const QByteArray command = L.Code.isEmpty() ? "$l" : "^l";
    QByteArray quantity = L.Quantity;
    if (L.Rate.startsWith('P')) {
        bool ok = false;
        // The digits after 'P' take the place of the line number: "P3" gives 3, while a bare "P"
        // or text that is no number gives 6.
        const int k = L.Rate.mid(1).toInt(&ok);
        QByteArray p = N(ok ? k : 6) + command + C.E(L.Name) + CR;
        if (!L.Code.isEmpty())
            p += C.E(L.Code) + CR;
        return p + C.E(D(quantity)) + CR + "P/" + D(L.Price) + '/' + D(L.Gross) + '/';
    }
    // Must run before the quantity is written: for "-2" it returns "0" and also changes the local
    // quantity to "2". The caller's L.Quantity stays untouched.
    const QByteArray line = SaleLineNumber(L.LineNumber, quantity);
    const int kind = DiscountKind(L.Discount);
    QList<QByteArray> params = {line, N(kind), L.DiscountNumber.isEmpty() ? "0" : L.DiscountNumber,
                                L.ItemDescription.isEmpty() ? "0" : "1", L.Flag5.isEmpty() ? "0" : "1"};
    // Trailing zero parameters are dropped in the plain form, so {1,0,0,0,0} becomes "1" and
    // {1,2,0,0,0} becomes "1;2". The size check keeps the line number itself, which is "0" for a
    // negative quantity. With a code or Flag5 all five parameters stay.
    if (L.Code.isEmpty() && L.Flag5.isEmpty())
        while (params.size() > 1 && params.last() == "0")
            params.removeLast();
    QByteArray p = params.join(';') + command + C.E(L.Name) + CR;
    if (!L.Code.isEmpty())
        p += C.E(L.Code) + CR;
    p += C.E(D(quantity)) + CR + L.Rate + '/' + D(L.Price) + '/' + D(L.Gross) + '/';
    // The discount value is written when the parameters announce a kind or a discount number, and
    // goes without sign and percent mark: "-10%" is kind 4 in the header and 10 here.
    if (kind > 0 || !L.DiscountNumber.isEmpty())
        p += D(DiscountValue(L.Discount)) + '/';
    // An item description comes after the discount text, so it forces that line out even when the
    // text is empty.
    if ((!L.DiscountNumber.isEmpty() && !L.DiscountText.isEmpty()) || !L.ItemDescription.isEmpty())
        p += C.E(L.DiscountText) + CR;
    if (!L.ItemDescription.isEmpty())
        p += L.ItemDescription + CR;
    return p;
}

QByteArray PharmacyReceiptLine(const TPacketContext &C, const TPharmacyLine &L)
{
    QByteArray quantity = L.Quantity;
    const QByteArray line = SaleLineNumber(L.LineNumber, quantity);
    // "^a" announces one more line after the name. Extra alone also needs this form, and then a
    // blank line stands in for the missing description, while Extra itself closes the packet.
    QByteArray p = line + (L.Description.isEmpty() && L.Extra.isEmpty() ? "$a" : "^a") + C.E(L.Name) + CR;
    if (!L.Description.isEmpty())
        p += C.E(L.Description) + CR;
    else if (!L.Extra.isEmpty())
        p += CR;
    p += C.E(D(quantity)) + CR + C.E(L.Prescription) + CR + L.Rate + '/' + D(L.Price) + '/' + D(L.Gross) +
         '/' + D(L.Payment) + '/';
    if (!L.Extra.isEmpty())
        p += L.Extra + CR;
    return p;
}

// Picks the shortest header that has room for the fields in use. In the short headers Discount is
// itself a parameter, as in "1;5$e"; once N5 or N6 is needed (or Amount4 with Long set), that
// place holds 0 and the discount moves to the body behind the two amounts. Long decides whether
// Amount4 or N6 is taken into account: the first is used only with it, the second only without it.
QByteArray TransactionEnd(const TPacketContext &C, const TTransactionEnd &T)
{
    const QByteArray k = N(LimitedLineCount(T.Lines, 10, false));
    const QByteArray lines = C.Lines(T.Lines, 10);
    const QByteArray code = C.E(T.Code) + CR;
    const QByteArray amounts = D(T.Amount1) + '/' + D(T.Amount2) + '/';
    if (T.Long) {
        if (T.N5 != 0 || !T.Amount4.isEmpty()) {
            QByteArray p = "1;0;" + k + ';' + N(T.N4) + ';' + N(T.N5) + ";$e" + code + lines + amounts +
                           D(T.Discount) + '/';
            if (!T.Amount4.isEmpty())
                p += D(T.Amount4) + '/';
            return p;
        }
        if (T.Lines)
            return "1;" + T.Discount + ';' + k + ';' + N(T.N4) + "$e" + code + lines + amounts;
        return "1;" + T.Discount + "$e" + code + amounts;
    }
    if (T.N5 != 0 || T.N6 != 0)
        return "1;0;" + k + ';' + N(T.N4) + ';' + N(T.N5) + ';' + N(T.N6) + "$e" + code + lines + amounts +
               D(T.Discount) + '/';
    // N4 stands behind the line count, so a non-zero N4 brings the count into the header even when
    // there is no list.
    if (T.Lines || T.N4 != 0)
        return "1;" + T.Discount + ';' + k + ';' + N(T.N4) + "$e" + code + lines + amounts;
    return "1;" + T.Discount + "$e" + code + amounts;
}

// Amount2 comes before Amount1 in the arguments but after it in the packet. Both have the same
// type, so the compiler does not notice a swapped call.
QByteArray PharmacyTransactionEnd(const TPacketContext &C, const QByteArray &Code, const QByteArray &Amount2,
                                  const QByteArray &Amount1, const QByteArray &Amount3,
                                  const QStringList *Lines)
{
    // Passing a list, even an empty one, chooses the longer header with a line count; null gives
    // plain "1$e".
    QByteArray p =
        Lines ? "1;0;" + N(LimitedLineCount(Lines, 3, false)) + "$e" + C.E(Code) + CR + C.Lines(Lines, 3)
              : "1$e" + C.E(Code) + CR;
    p += D(Amount1) + '/' + D(Amount2) + '/';
    if (!Amount3.isEmpty())
        p += D(Amount3) + '/';
    return p;
}

namespace {

QString Item(const QStringList *List, int Index)
{
    return LineAt(Index, List, QString());
}

} // namespace

QByteArray TransactionEnd2(const TPacketContext &C, const TTransactionEnd2 &T)
{
    // This one number goes into the header and also drives the loop that writes the lines, so the
    // announced and the written count agree even when LineLimit is set by hand.
    const int n1 = T.LineLimit == -1 ? LimitedLineCount(T.Lines, -1, false) : T.LineLimit;
    QByteArray p = N(n1) + ';' + N(T.N2) + ';' + N(T.N3) + ';' + N(T.N4) + ';' + N(T.N5) + ';' + N(T.N6) +
                   ';' + N(T.N7) + ';' + N(T.N8) + ';' + N(T.N9) + ';' + N(T.N10) + ';' + N(T.N11) + "$x" +
                   C.E(T.T1) + CR;
    for (int i = 0; i < n1; ++i)
        p += C.E(TConverter::StrToAnsi(Item(T.Lines, i))) + CR;
    p += C.E(T.T2) + CR + C.E(T.T3) + CR + C.E(T.T4) + CR;
    // The order of this list is the order of the amounts in the packet.
    for (const QByteArray *a : {&T.A1, &T.A2, &T.A3, &T.A4, &T.A5, &T.A6, &T.A7, &T.A8, &T.A9})
        p += D(*a) + '/';
    // The tail is positional and grows with N6, N7 and N8. N6 alone brings A10 and X1, N7 adds X2,
    // and N8 brings all four, so X1 and X2 are written, possibly blank, ahead of X3. A10 can also
    // go out alone when it is not empty.
    if (T.OptionsOn) {
        const bool any = T.N6 != 0 || T.N7 != 0 || T.N8 != 0;
        if (any || !T.A10.isEmpty())
            p += D(T.A10) + '/';
        if (any)
            p += C.E(T.X1) + CR;
        if (T.N7 != 0 || T.N8 != 0)
            p += C.E(T.X2) + CR;
        if (T.N8 != 0)
            p += C.E(T.X3) + CR;
    }
    return p;
}

// Builds the header, then all text lines, then all amounts. The count of each group comes from its
// amount list, and the names and ids of the group are read by that same count, so lists of one
// group must be kept parallel. Two header flags are derived here: one from a leading minus in A2,
// one from T3 being non-empty.
QByteArray TransactionEnd3(const TPacketContext &C, const TTransactionEnd3 &T)
{
    const int n1 = LimitedLineCount(T.Lines, 10, false), n6 = LimitedLineCount(T.ListAAmounts, 30, false),
              n7 = LimitedLineCount(T.ListBAmounts, 30, false),
              n9 = LimitedLineCount(T.PayAmounts, 32, false);
    QByteArray p = N(n1) + ';' + N(T.N2) + ';' + N(T.N3) + ';' + (T.A2.startsWith('-') ? "1" : "0") + ';' +
                   N(T.N5) + ';' + N(n6) + ';' + N(n7) + ';' + (T.T3.isEmpty() ? "0" : "1") + ';' + N(n9) +
                   ';' + N(T.N10) + ';' + N(T.N11);
    // Payment ids belong to the header, one parameter per payment, and OptFlag follows them; its
    // place therefore shifts with n9.
    for (int i = 0; i < n9; ++i)
        p += ';' + TConverter::StrToAnsi(Item(T.PayIds, i));
    p += ';' + N(T.OptFlag) + "$y" + C.E(T.T1) + CR + C.E(T.T2) + CR + C.E(T.T3) + CR;
    auto lines = [&](const QStringList *List, int Count) {
        for (int i = 0; i < Count; ++i)
            p += C.E(TConverter::StrToAnsi(Item(List, i))) + CR;
    };
    // Text lines follow the order of this list: both name lists of group A are written whole, one
    // after the other, not in pairs.
    lines(T.Lines, n1);
    lines(T.PayNames, n9);
    lines(T.ListANames1, n6);
    lines(T.ListANames2, n6);
    lines(T.ListBNames1, n7);
    lines(T.ListBNames2, n7);
    if (T.OptFlag)
        p += C.E(T.OptText) + CR;
    p += D(T.A1) + '/' + D(T.A2) + '/' + D(T.A3) + '/' + D(T.A4) + '/';
    auto amounts = [&](const QStringList *List, int Count) {
        for (int i = 0; i < Count; ++i)
            p += D(TConverter::StrToAnsi(Item(List, i))) + '/';
    };
    // The payment amounts stand between A4 and A5, and the amounts of the two lists come after A5.
    amounts(T.PayAmounts, n9);
    p += D(T.A5) + '/';
    amounts(T.ListAAmounts, n6);
    amounts(T.ListBAmounts, n7);
    return p;
}

// Argument order differs from packet order: P2 is passed first and P13 before P12, while the
// packet has them in number order. Flag is inverted, true being sent as "0".
QByteArray ClipProcess(int P2, bool Flag, int P1, int P3, int P4, int P5, int P6, double P7, double P8,
                       double P9, double P10, int P11, int P13, int P12)
{
    // Fractions travel as whole thousandths, rounded to the nearest: 1.5 is sent as 1500.
    auto scaled = [](double V) { return N(qint64(std::llround(V * 1000))); };
    return QByteArray(Flag ? "0" : "1") + "@AP" + N(P1) + '/' + N(P2) + '/' + N(P3) + '/' + N(P4) + '/' +
           N(P5) + '/' + N(P6) + '/' + scaled(P7) + '/' + scaled(P8) + '/' + scaled(P9) + '/' + scaled(P10) +
           '/' + N(P11) + '/' + N(P12) + '/' + N(P13) + '/';
}

// Walks the picture column by column and packs each run of eight pixels downwards into one byte,
// the top pixel in the lowest bit. A height that is no multiple of 8 leaves the upper bits of the
// last byte at 0. A picture 2 wide and 10 high gives "020A" and two bytes for each column, 12
// digits in all.
QByteArray ClipPictureData(const QImage &Bitmap)
{
    auto hex = [](int V) { return QByteArray::number(V & 0xFF, 16).rightJustified(2, '0').toUpper(); };
    QByteArray data = hex(Bitmap.width()) + hex(Bitmap.height());
    for (int x = 0; x < Bitmap.width(); ++x) {
        for (int y0 = 0; y0 < Bitmap.height(); y0 += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8 && y0 + bit < Bitmap.height(); ++bit)
                if ((Bitmap.pixel(x, y0 + bit) & 0xFFFFFF) == 0)
                    byte |= 1 << bit;
            data += hex(byte);
        }
    }
    return data;
}

// Sizes and offsets count hexadecimal digits, not bytes. 600 digits make three packets at offsets
// 0, 256 and 512 with 256, 256 and 88 digits, each also naming the total of 600. As 256 is even,
// no byte is split between two packets.
QByteArrayList ClipPicturePieces(int Process, const QByteArray &Data)
{
    QByteArrayList pieces;
    for (qsizetype offset = 0; offset < Data.size(); offset += 256) {
        const QByteArray piece = Data.mid(offset, 256);
        pieces.append("0;" + N(Process) + "@AO0/" + N(Data.size()) + '/' + N(offset) + '/' + N(piece.size()) +
                      '/' + piece + CR);
    }
    return pieces;
}

QByteArray PlayListItem(bool Flag, int Index, int P2, const QDate &Date1, const QTime &Time1,
                        const QDate &Date2, const QTime &Time2, int P3, int P4)
{
    return BoolDigit(Flag) + "@ALI" + N(Index) + '/' + N(P2) + '/' + DateTimeFields(Date1, Time1) +
           DateTimeFields(Date2, Time2) + N(P3) + '/' + N(P4) + '/' + "0/";
}

QByteArray PlayList(bool Flag, int P1, const QDate &Date1, const QTime &Time1, const QDate &Date2,
                    const QTime &Time2, int P2, int P3, int P4)
{
    return BoolDigit(Flag) + "@AL" + N(P1) + '/' + DateTimeFields(Date1, Time1) +
           DateTimeFields(Date2, Time2) + N(P2) + '/' + N(P3) + '/' + N(P4) + '/';
}

// Reads five fields separated by semicolons after "#C": "#C24;3;5;7;8" gives "2024-03-05 07:08".
// Fields past the fifth are ignored. An answer without "#C" leaves no fields to read and ends in
// the same exception as a bad number.
QString DateTimeAnswerText(const QByteArray &Answer)
{
    const qsizetype at = Answer.indexOf("#C");
    const QList<QByteArray> fields = (at < 0 ? QByteArray() : Answer.mid(at + 2)).split(';');
    int v[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = i < fields.size() ? fields[i].trimmed().toInt(&ok) : 0;
        if (!ok)
            throw EConvertError(QStringLiteral("\"%1\" nie jest prawidłową liczbą całkowitą.")
                                    .arg(i < fields.size() ? TConverter::AnsiToStr(fields[i]) : QString()));
    }
    // Two-digit years split at 50: 49 is 2049 and 50 is 1950.
    const int year = v[0] < 50 ? 2000 + v[0] : 1900 + v[0];
    auto two = [](int n) { return QString::number(n).rightJustified(2, '0'); };
    return QString::number(year).rightJustified(4, '0') + '-' + two(v[1]) + '-' + two(v[2]) + ' ' +
           two(v[3]) + ':' + two(v[4]);
}

// Quotes only switch the quoted state and never enter the item, so a doubled quote is not kept as
// a character either. A quote left open takes the rest of the text into one item.
QStringList DelimitedItems(const QByteArray &Text)
{
    QStringList items;
    QByteArray item;
    bool quoted = false, any = false;
    for (char c : Text) {
        // Compared as unsigned, since with a signed char accented letters above 0x7F would be
        // negative and would count as blanks.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"') {
            quoted = !quoted;
            any = true;
            continue;
        }
        // The any mark tells an empty quoted item, which is kept, from a run of blanks, which adds
        // nothing: A, two blanks and "" give two items, the second empty.
        if (!quoted && (b <= ' ')) {
            if (any)
                items.append(TConverter::AnsiToStr(item));
            item.clear();
            any = false;
            continue;
        }
        item += c;
        any = true;
    }
    if (any)
        items.append(TConverter::AnsiToStr(item));
    return items;
}

} // namespace qx210cmd

// ---- the link's members that send them ----

QString rstrGraphicProgrammingError = QStringLiteral("Błąd podczas programowania grafiki");
QString rstrSaveSequencesTitle = QStringLiteral("Zapisz wysłane sekwencje sterujące");
QString rstrSequenceFilesFilter = QStringLiteral("Pliki sekwencji (*.ssq);;Wszystkie pliki (*.*)");

QString IQX210Host::ChooseSequenceFile()
{
    return console::ChooseFile(
        {console::TFileDialogKind::Save, console::TranslateText(rstrSaveSequencesTitle),
         console::TranslateText(rstrSequenceFilesFilter), QStringLiteral("vhd"), QString()});
}

using namespace qx210cmd;

// The values are matched to the struct's fields by order alone, and the last three share one type,
// so reordering the fields there would silently mix them up. Built anew for each command, it
// reflects the settings of that moment.
TPacketContext TQX210::PacketContext() const
{
    return {CharacterSet, IgnoredParameter, CashDeskName, CashierName};
}

void TQX210::SendDrawerCommand(int Number, const QByteArray &Text)
{
    Send(DrawerCommand(PacketContext(), Number, Text), 2, 0);
}

void TQX210::OpenDrawer()
{
    SendDrawerCommand(1, " ");
}

// Bypasses Send: the wrapped BEL byte goes into OutputBuffer directly, and OutputSecrets is
// emptied so that nothing left from an earlier packet goes with it.
void TQX210::Beep()
{
    OutputBuffer = qx210::WrapControlByte('\x07', ProtocolVersion, ChannelIndex);
    OutputSecrets.clear();
    WriteBuffer(0);
}

// The four deposit members share one layout and differ in the kind: 6 and 7 for collected and its
// cancel, 10 and 11 for returned and its cancel.
void TQX210::SendDepositCollected(const QByteArray &Amount, const QByteArray &Number,
                                  const QByteArray &Quantity)
{
    Send(DepositPacket(PacketContext(), 6, Amount, Number, Quantity));
}

void TQX210::SendDepositCollectedCancel(const QByteArray &Amount, const QByteArray &Number,
                                        const QByteArray &Quantity)
{
    Send(DepositPacket(PacketContext(), 7, Amount, Number, Quantity));
}

void TQX210::SendDepositReturned(const QByteArray &Amount, const QByteArray &Number,
                                 const QByteArray &Quantity)
{
    Send(DepositPacket(PacketContext(), 10, Amount, Number, Quantity));
}

void TQX210::SendDepositReturnedCancel(const QByteArray &Amount, const QByteArray &Number,
                                       const QByteArray &Quantity)
{
    Send(DepositPacket(PacketContext(), 11, Amount, Number, Quantity));
}

void TQX210::SendTransactionCancel(int Number, const QByteArray &Text)
{
    Send(TransactionCancel(PacketContext(), Number, Text));
}

void TQX210::SendCashOut(const QByteArray &Amount, const QByteArray &Amount2, const QByteArray &Text)
{
    Send(CashOut(PacketContext(), Amount, Amount2, Text));
}

void TQX210::SendDailyReport(const QByteArray &P1, const QByteArray &P2, const QByteArray &P3)
{
    Send(DailyReport(PacketContext(), P1, P2, P3));
}

void TQX210::SendDatabaseCheck(int Kind, const QByteArray &Name, const QByteArray &Rate)
{
    Send(DatabaseCheck(PacketContext(), Kind, Name, Rate));
}

void TQX210::ShowGraphic()
{
    Send("2^f0/0/0/0/\r");
}

void TQX210::DeleteClipProcesses()
{
    Send("1@AC");
}

void TQX210::DeletePlayList()
{
    Send("2@AC");
}

void TQX210::SendTunnelData(int Channel, const QByteArray &HexData, int PortIndex)
{
    Send(TunnelData(Channel, HexData), 3, PortIndex);
}

void TQX210::SendTunnelClose(int Channel, int Link, int PortIndex)
{
    Send(TunnelClose(Channel, Link), 3, PortIndex);
}

// Returns the number between "^x" and the next slash, so "^x5/" gives 5. A missing mark or a text
// that is no number gives 0, which the caller cannot tell from a handle of 0.
int TQX210::SendTunnelOpen(int Channel, int Link, int PortIndex)
{
    Send(TunnelOpen(Channel, Link), 3, PortIndex);
    // The buffer goes into Read preset with the end mark of the answer and holds the answer
    // afterwards, so it must be set again before each Read.
    QByteArray answer = "\\";
    Read(answer, 1024, PortIndex, true);
    const qsizetype at = answer.indexOf("^x");
    if (at < 0)
        return 0;
    const QByteArray rest = answer.mid(at + 2);
    bool ok = false;
    const int handle = rest.left(rest.indexOf('/')).toInt(&ok);
    return ok ? handle : 0;
}

// Text receives what stands between the first slash after "^x" and the CR: "^x4/3132" and CR gives
// "3132". Without the mark or the slash it becomes empty, so an old value does not survive.
void TQX210::SendTunnelQuery(int Channel, int Handle, int PortIndex, QByteArray &Text)
{
    Send(TunnelQuery(Channel, Handle), 3, PortIndex);
    QByteArray answer = "\\";
    Read(answer, 1024, PortIndex, true);
    const qsizetype at = answer.indexOf("^x");
    QByteArray rest = at < 0 ? QByteArray() : answer.mid(at + 2);
    const qsizetype slash = rest.indexOf('/');
    rest = slash < 0 ? QByteArray() : rest.mid(slash + 1);
    const qsizetype cr = rest.indexOf('\r');
    Text = cr < 0 ? rest : rest.left(cr);
}

void TQX210::SendReceiptBegin(int LineCount, const QStringList *HeaderLines, bool Flag, bool Macedonian,
                              int ExtraNumber, const QByteArray &ExtraLine)
{
    Send(ReceiptBegin(PacketContext(), LineCount, HeaderLines, Flag, Macedonian, ExtraNumber, ExtraLine));
}

void TQX210::SendPharmacyReceiptBegin(int LineCount, const QStringList *Lines)
{
    Send(PharmacyReceiptBegin(PacketContext(), LineCount, Lines));
}

void TQX210::SendReceiptLine(const TReceiptLine &Line)
{
    Send(ReceiptLine(PacketContext(), Line));
}

void TQX210::SendPharmacyReceiptLine(const TPharmacyLine &Line)
{
    Send(PharmacyReceiptLine(PacketContext(), Line));
}

void TQX210::SendTransactionEnd(const TTransactionEnd &End)
{
    Send(TransactionEnd(PacketContext(), End));
}

void TQX210::SendTransactionEnd2(const TTransactionEnd2 &End)
{
    Send(TransactionEnd2(PacketContext(), End));
}

void TQX210::SendTransactionEnd3(const TTransactionEnd3 &End)
{
    Send(TransactionEnd3(PacketContext(), End));
}

void TQX210::SendPharmacyTransactionEnd(const QByteArray &Code, const QByteArray &Amount2,
                                        const QByteArray &Amount1, const QByteArray &Amount3,
                                        const QStringList *Lines)
{
    Send(PharmacyTransactionEnd(PacketContext(), Code, Amount2, Amount1, Amount3, Lines));
}

void TQX210::SendClipProcess(int P2, bool Flag, int P1, int P3, int P4, int P5, int P6, double P7, double P8,
                             double P9, double P10, int P11, int P13, int P12)
{
    Send(ClipProcess(P2, Flag, P1, P3, P4, P5, P6, P7, P8, P9, P10, P11, P13, P12));
}

// Sends the picture piece by piece and asks for the status after each. The first refusal stops the
// rest by exception; the pieces before it have already been sent.
void TQX210::SendClipPicture(int Process, const QImage &Bitmap)
{
    for (const QByteArray &piece : ClipPicturePieces(Process, ClipPictureData(Bitmap))) {
        Send(piece);
        // Preset to 0 so that a query that leaves it untouched counts as a refusal.
        unsigned char status = 0;
        QueryStatusByte(qx210::ENQ, status);
        if (!(status & 0x04))
            throw Exception(rstrGraphicProgrammingError);
    }
}

void TQX210::SendPlayListItem(bool Flag, int Index, int P2, const QDate &Date1, const QTime &Time1,
                              const QDate &Date2, const QTime &Time2, int P3, int P4)
{
    Send(PlayListItem(Flag, Index, P2, Date1, Time1, Date2, Time2, P3, P4));
}

void TQX210::SendPlayList(bool Flag, int P1, const QDate &Date1, const QTime &Time1, const QDate &Date2,
                          const QTime &Time2, int P2, int P3, int P4)
{
    Send(PlayList(Flag, P1, Date1, Time1, Date2, Time2, P2, P3, P4));
}

// Only the long form updates DeviceType and DeviceVersion, from the first two parts between
// slashes: "A/2.1/x" gives "A" and "2.1". If the key is missing from the answer, Text is empty and
// the long form empties both fields too. The time covers clearing, sending and reading.
void TQX210::ReadVersion(bool Short, QByteArray &Text, qint64 &ElapsedMs)
{
    QElapsedTimer clock;
    clock.start();
    ClearInput();
    Send(Short ? "#v" : "1$v", Short ? 2 : 3, 0);
    QByteArray answer = qx210::ReplyTerminator(ProtocolVersion);
    Read(answer, 256, 0, true);
    const QByteArray key = Short ? "#R" : "#V";
    const qsizetype at = answer.indexOf(key);
    QByteArray rest = at < 0 ? QByteArray() : answer.mid(at + 2);
    // The text ends at the first byte of the closing sequence, which is ETX or ESC depending on
    // the protocol.
    const qsizetype end = rest.indexOf(ProtocolVersion == qx210::pvSTX ? qx210::ETX : qx210::ESC);
    Text = end < 0 ? rest : rest.left(end);
    if (!Short) {
        const QList<QByteArray> parts = Text.split('/');
        DeviceType = parts.value(0);
        DeviceVersion = parts.value(1);
    }
    ElapsedMs = clock.elapsed();
}

void TQX210::ReadInfo(int Number, QStringList &List)
{
    if (!StatusCheck)
        ClearInput();
    Send(QByteArray::number(Number) + "$i", 3, 0);
    QByteArray answer = qx210::ReplyTerminator(ProtocolVersion);
    Read(answer, 1024, 0, true);
    // Cleared only after Read has returned: an exception there leaves the caller's list as it was,
    // while an answer without "$I" yields an empty list.
    List.clear();
    const qsizetype at = answer.indexOf("$I");
    if (at >= 0)
        List = DelimitedItems(answer.mid(at + 2));
}

void TQX210::ReadDateTime(QString &Text, qint64 &ElapsedMs)
{
    QElapsedTimer clock;
    clock.start();
    // ReadReplies is off only for this exchange. Both the normal and the exception path restore
    // the saved value; an early return added in between would leave it off for later commands.
    const bool replies = ReadReplies;
    ReadReplies = false;
    try {
        ClearInput();
        Send(IgnoredParameter + "#c", 2, 0);
        QByteArray answer = qx210::ReplyTerminator(ProtocolVersion);
        Read(answer, 256, 0, true);
        Text = DateTimeAnswerText(answer);
    } catch (...) {
        ReadReplies = replies;
        throw;
    }
    ReadReplies = replies;
    ElapsedMs = clock.elapsed();
}
