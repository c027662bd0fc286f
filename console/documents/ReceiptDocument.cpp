/*
 * Computes the totals, deposits and change of a receipt from its typed cells and picks the end
 * command that closes it. Cell texts pass through the parsers to line values, which are summed by
 * tax letter, discounted and rounded into the total; deposit lines stay out of that sum and are
 * added separately. Change and Calculate build on the total and the net deposits, and
 * ChooseEndInForms puts the results into one of three argument sets, from which TEndChoice::Packet
 * makes the bytes. Rounding order and separators come from the context, so the same document can
 * give different amounts under another one.
 */
#include "ReceiptDocument.h"

#include "Common.Conversions.h"

#include <algorithm>

namespace {

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

QByteArray Replaced(QByteArray Text, char From, char To)
{
    return Text.replace(From, To);
}

TDecimal Abs(const TDecimal &X)
{
    return X.IsNegative() ? -X : X;
}

TDecimal Hundred()
{
    return TDecimal::FromInt(100);
}

QByteArray Money2(const Money &Value, const TReceiptContext &Ctx)
{
    return FormatMoney(Value, 2, Ctx.DecimalSeparator);
}

QString Text(const QByteArray &Bytes)
{
    return TConverter::AnsiToStr(Bytes);
}

// A rounded amount as a number; the out-of-range value where RoundMoney refused (so it counts 0).
TDecimal MoneyValue(const TDecimal &X)
{
    const std::optional<Money> money = RoundedMoney(X);
    return money ? money->ToDecimal() : TDecimal::OutOfRange();
}

// The line value after its own discount (step 2 of the totals); nothing when a cell is no number or an
// amount is beyond money.
std::optional<TDecimal> DiscountedLineValue(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    const TDecimal quantity = LineQuantity(Doc, Ctx, Row);
    const std::optional<Money> product = RoundedMoney(quantity * LinePrice(Doc, Ctx, Row).ToDecimal());
    if (!product)
        return std::nullopt;
    const TDecimal value = product->ToDecimal();
    const QByteArray discount = Doc.Cell(TReceiptDocument::ColDiscount, Row).trimmed();
    if (discount.isEmpty())
        return value;
    // "10%" on 2 x 5,00 takes 10.00 down to 9.00 in both methods. They differ in what is rounded:
    // method 1 rounds the discounted value, the other rounds the discount and subtracts it, which
    // can differ in the last digit.
    if (discount.endsWith('%')) {
        const std::optional<TDecimal> rate = LocalNumber(discount.chopped(1), Ctx.DecimalSeparator);
        if (!rate)
            return std::nullopt;
        // The rate itself is first rounded half to even, so "12,345%" counts as 12.34%.
        const TDecimal r = rate->Rounded(2, TDecimal::TRounding::HalfEven);
        if (Ctx.DiscountMethod == 1)
            return MoneyValue((TDecimal::FromInt(1) - r / Hundred()) * value);
        return value - MoneyValue(value * r / Hundred());
    }
    const std::optional<TDecimal> amount = LocalNumber(discount, Ctx.DecimalSeparator);
    if (!amount)
        return std::nullopt;
    // An amount discount moves the line towards zero. With price 10 and discount 2, quantity 1
    // gives 10 - 2 = 8 and quantity -1 gives -10 + 2 = -8, so cancelling a discounted line takes
    // back exactly what it added.
    return quantity > TDecimal() ? value - *amount : value + *amount;
}

// A sum of amounts as money; 0 beyond the money range.
Money MoneyOrZero(const TDecimal &Sum)
{
    return Money::FromDecimal(Sum).value_or(Money());
}

// Products keep their sign, so a cancelled line reduces the sum of its pair of kinds. "#+5" with
// quantity 3 at 0,50 and again with quantity -1 gives 1.50 - 0.50 = 1.00.
Money DepositSum(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int KindA, int KindB)
{
    TDecimal sum;
    const int lines = LineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        if (!IsDepositLine(Doc, row))
            continue;
        const int kind = DepositKind(Doc, Ctx, row);
        if (kind == KindA || kind == KindB)
            sum += RoundMoney(LineQuantity(Doc, Ctx, row) * LinePrice(Doc, Ctx, row).ToDecimal()).ToDecimal();
    }
    return MoneyOrZero(sum);
}

// An amount cell as money (the locale's separator only); nothing when no number or beyond money.
std::optional<Money> LocalMoney(const QByteArray &Text, char Separator)
{
    const std::optional<TDecimal> value = LocalNumber(Text, Separator);
    return value ? Money::FromDecimal(*value) : std::nullopt;
}

unsigned char Flag(bool On)
{
    return On ? 1 : 0;
}

} // namespace

int LineCount(const TReceiptDocument &Doc)
{
    int row = 1;
    while (row < TReceiptDocument::RowCount && !Doc.Cell(TReceiptDocument::ColName, row).trimmed().isEmpty())
        ++row;
    return row - 1;
}

std::optional<TDecimal> LocalNumber(const QByteArray &Text, char Separator)
{
    // Only the locale's separator counts: "1,5" is no number where the separator is ".".
    QByteArray text = Text;
    for (const char other : {'.', ','})
        if (other != Separator && text.contains(other))
            return std::nullopt;
    // Both "." and "," have been refused by now, so replacing another separator with "." cannot
    // produce a second decimal mark from one of them.
    if (Separator != '.' && Separator != ',')
        text.replace(Separator, '.');
    return TDecimal::Parse(text);
}

// The unit behind a quantity is cut off from the end until a digit is reached, and "." is accepted
// beside the locale's separator. With "," as separator, "1.5 kg" becomes "1.5", then "1,5", before
// it is parsed.
std::optional<TDecimal> QuantityOfText(const QByteArray &Text, char Separator)
{
    QByteArray text = Text.trimmed();
    while (!text.isEmpty() && !IsDigit(text.back()))
        text.chop(1);
    const std::optional<TDecimal> value = LocalNumber(Replaced(text, '.', Separator), Separator);
    if (!value)
        return std::nullopt;
    return TypedQuantity(*value);
}

// Takes "3.50" and "3,50" alike under a "," locale, but cuts no trailing unit as QuantityOfText
// does. Discounts and payments go through LocalNumber directly and do not get this leniency.
std::optional<Money> MoneyOfText(const QByteArray &Text, char Separator)
{
    const std::optional<TDecimal> value = LocalNumber(Replaced(Text.trimmed(), '.', Separator), Separator);
    if (!value)
        return std::nullopt;
    // Beyond the money range a cell is no number, as a text is.
    return Money::FromDecimal(*value);
}

TDecimal LineQuantity(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    return QuantityOfText(Doc.Cell(TReceiptDocument::ColQuantity, Row), Ctx.DecimalSeparator)
        .value_or(TDecimal());
}

Money LinePrice(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    return MoneyOfText(Doc.Cell(TReceiptDocument::ColPrice, Row), Ctx.DecimalSeparator).value_or(Money());
}

Money LineAmount(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    return RoundMoney(Abs(LineQuantity(Doc, Ctx, Row) * LinePrice(Doc, Ctx, Row).ToDecimal()));
}

bool IsDepositLine(const TReceiptDocument &Doc, int Row)
{
    const QByteArray name = Doc.Cell(TReceiptDocument::ColName, Row).trimmed();
    return name == "(kaucja)" || name.startsWith('#');
}

// The name gives the direction and the sign of the quantity tells a cancellation: "#+12" is 1, or
// 2 with quantity -1, and "#-12" is 3, or 4 with quantity -1. A quantity that is no number reads
// as 0 and so counts as not cancelled. A result of 0 means the line takes part in neither deposit
// sum.
int DepositKind(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    const QByteArray name = Doc.Cell(TReceiptDocument::ColName, Row).trimmed();
    const bool cancelled = LineQuantity(Doc, Ctx, Row).IsNegative();
    if (name == "(kaucja)" || name == "#" || name.startsWith("#+"))
        return cancelled ? 2 : 1;
    if (name.startsWith("#-"))
        return cancelled ? 4 : 3;
    return 0;
}

// Takes the first run of digits: "#+12 x 5" gives "12". With no digit in the name both indexes
// stop at its end and the result is empty.
QByteArray DepositNumber(const TReceiptDocument &Doc, int Row)
{
    const QByteArray name = Doc.Cell(TReceiptDocument::ColName, Row).trimmed();
    if (name == "(kaucja)")
        return {};
    qsizetype start = 0;
    while (start < name.size() && !IsDigit(name[start]))
        ++start;
    qsizetype end = start;
    while (end < name.size() && IsDigit(name[end]))
        ++end;
    return name.mid(start, end - start);
}

// The sign is dropped because DepositKind has already read it, so "-3" gives "3". The rest stays
// as typed, including a unit.
QByteArray DepositQuantity(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    if (Ctx.DepositMethod == 1)
        return "1";
    QByteArray quantity = Doc.Cell(TReceiptDocument::ColQuantity, Row).trimmed();
    if (quantity.startsWith('+') || quantity.startsWith('-'))
        quantity.remove(0, 1);
    return quantity;
}

// Looks at the first byte alone, which may be a letter or one of several codes above the ASCII
// range; 0xC2, for instance, gives 'A' + 2 = 'C'. Other bytes come back unchanged, so callers must
// check the range before using the result as an index.
std::optional<char> NormalizeTaxLetter(const QByteArray &Cell)
{
    if (Cell.isEmpty())
        return std::nullopt;
    // Where char is signed, bytes from 0x80 up would be negative and miss the comparisons below.
    const auto c = static_cast<unsigned char>(Cell[0]);
    if (c == ' ' || c == 'Z' || c == 0xC5)
        return 'G';
    if (c == 0x81)
        return 'F';
    if (c >= 0xC0 && c <= 0xC4)
        return static_cast<char>('A' + (c - 0xC0));
    return static_cast<char>(c);
}

// A text that is no number counts as not given, just as 0 or a negative amount does. Change relies
// on a true result meaning that the amount parses.
bool PaymentGiven(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row)
{
    const std::optional<Money> amount = LocalMoney(Doc.Payments[Row].Amount.trimmed(), Ctx.DecimalSeparator);
    return amount && *amount > Money();
}

QByteArray PaymentAmount(const TReceiptDocument &Doc, int Row)
{
    const QByteArray amount = Doc.Payments[Row].Amount.trimmed();
    return amount.isEmpty() ? QByteArray("0") : amount;
}

Money TotalDiscount(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    return LocalMoney(Doc.TotalDiscount.trimmed(), Ctx.DecimalSeparator).value_or(Money());
}

// 0 is no discount, 1 a positive and 2 a negative one. The end commands carry the absolute value,
// so the direction travels in this number alone.
int DiscountKind(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    const Money discount = TotalDiscount(Doc, Ctx);
    return discount.IsZero() ? 0 : discount > Money() ? 1 : 2;
}

// The total discount is a percentage taken from each letter's sum, not from the grand total. With
// 100 under A, 50 under B and discount 10 the sums become 90 and 45, and the total is 135.
// Deposits are not included; callers add NetDeposits where they are due.
Money ComputeTotal(const TReceiptDocument &Doc, const TReceiptContext &Ctx, bool ApplyTotalDiscount)
{
    std::array<TDecimal, 7> sums{};
    const int lines = LineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        if (IsDepositLine(Doc, row))
            continue;
        // A line whose value could not be worked out counts 0 instead of failing the whole total.
        const Money value = RoundMoney(DiscountedLineValue(Doc, Ctx, row).value_or(TDecimal()));
        const std::optional<char> letter = NormalizeTaxLetter(Doc.Cell(TReceiptDocument::ColRate, row));
        // This range check keeps the index within the seven sums; a line with an empty or other
        // letter adds nothing.
        if (letter && *letter >= 'A' && *letter <= 'G')
            sums[*letter - 'A'] += value.ToDecimal();
    }
    if (ApplyTotalDiscount) {
        const TDecimal t = TotalDiscount(Doc, Ctx).ToDecimal();
        // A negative discount raises the sum: with -10, a sum of 100 becomes 110. The two methods
        // differ as for line discounts, in whether the result or the discount is rounded.
        for (TDecimal &s : sums)
            s = Ctx.DiscountMethod == 1 ? MoneyValue((TDecimal::FromInt(1) - t / Hundred()) * s)
                                        : s - MoneyValue(s * t / Hundred());
    }
    TDecimal total;
    for (const TDecimal &s : sums)
        total += RoundMoney(s).ToDecimal();
    return Ctx.PrinterVersion == 1 ? RoundToHalf(total) : MoneyOrZero(total);
}

Money DepositsCollected(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    return DepositSum(Doc, Ctx, 1, 2);
}

Money DepositsReturned(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    return DepositSum(Doc, Ctx, 3, 4);
}

Money NetDeposits(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    return DepositsCollected(Doc, Ctx) - DepositsReturned(Doc, Ctx);
}

// Payments of 50,00 and 20,00 against a total of 60.00 and net deposits of 1.50 leave 70.00 -
// 61.50 = 8.50. Paying too little gives 0, not a negative change.
Money Change(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    TDecimal given;
    // PaymentGiven parses the same trimmed text with the same separator, so the dereference below
    // has a value whenever it is reached.
    for (int row = 1; row <= Doc.PaymentRows(); ++row)
        if (PaymentGiven(Doc, Ctx, row))
            given += LocalMoney(Doc.Payments[row].Amount.trimmed(), Ctx.DecimalSeparator)->ToDecimal();
    const Money change = RoundMoney(given) - (ComputeTotal(Doc, Ctx, true) + NetDeposits(Doc, Ctx));
    return change < Money() ? Money() : change;
}

// Cash in row 1 becomes the exact amount due, deposits included, and the other payments are
// emptied, so earlier entries cannot be counted on top of it. The currencies of the rows are left
// as they are.
QByteArray Calculate(TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    const Money total = ComputeTotal(Doc, Ctx, true) + NetDeposits(Doc, Ctx);
    const QByteArray text = total >= Money() ? Money2(total, Ctx) : QByteArray("0");
    for (int row = 1; row <= Doc.PaymentRows(); ++row) {
        Doc.Payments[row].Amount.clear();
        Doc.Payments[row].Name.clear();
    }
    Doc.Payments[1].Amount = text;
    return text;
}

void InsertLine(TReceiptDocument &Doc, int Row)
{
    InsertGridRow(Doc.Cells, Row);
}

void DeleteLine(TReceiptDocument &Doc, int Row)
{
    DeleteGridRow(Doc.Cells, Row);
}

// Fills rows 1 to 12 with 20 consecutive bytes each; the last one starts at 252 and holds the
// remaining four. Rows after these keep their content.
void FillCharacterSetLines(TReceiptDocument &Doc)
{
    int row = 1;
    // The counters are int because an 8-bit one would wrap at 255 and the loops would not end.
    for (int c = 32; c <= 255; c += 20, ++row) {
        QByteArray name;
        for (int k = c; k < c + 20 && k <= 255; ++k)
            name += static_cast<char>(k);
        Doc.Cells[row] = {name, "1", "A", "1", {}};
    }
}

// Counts the goods lines before the first deposit line: with goods in rows 1, 2 and 4 and a
// deposit in row 3 the result is 2. The index is one behind the row since rows start at 1.
int AnnouncedLineCount(const TReceiptDocument &Doc)
{
    if (Doc.ReceiptType != 1 && Doc.ReceiptType != 3)
        return 0;
    const int lines = LineCount(Doc);
    int count = 0;
    while (count < lines && !IsDepositLine(Doc, count + 1))
        ++count;
    return count;
}

// The argument sets point to lists inside this object, so it has to stay alive until the packet is
// built.
QByteArray TEndChoice::Packet(const qx210cmd::TPacketContext &C) const
{
    switch (Helper) {
    case End2:
        return qx210cmd::TransactionEnd2(C, End2Args);
    case End3:
        return qx210cmd::TransactionEnd3(C, End3Args);
    case End:
        break;
    }
    return qx210cmd::TransactionEnd(C, EndArgs);
}

std::unique_ptr<TEndChoice> ChooseEnd(const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    return ChooseEndInForms(Doc, Ctx, Ctx.PrinterVersion);
}

// The result lives on the heap because its arguments hold addresses of its own lists; copying or
// moving the object would leave them pointing at the old one. FormVersion selects the command form
// alone, while the total and the change still follow the device version in Ctx.
std::unique_ptr<TEndChoice> ChooseEndInForms(const TReceiptDocument &Doc, const TReceiptContext &Ctx,
                                             int FormVersion)
{
    auto choice = std::make_unique<TEndChoice>();
    for (const QByteArray &line : Doc.FooterLines)
        choice->FooterLines << Text(line);
    const bool macedonian = FormVersion == 1;
    // The total goes without the total discount, which travels in its own fields. For goods of 100
    // and a discount of 10 the packet carries 100.00 and 10, while the change is reckoned from 90.
    const QByteArray total = Money2(ComputeTotal(Doc, Ctx, false), Ctx);
    const TDecimal discount = Abs(TotalDiscount(Doc, Ctx).ToDecimal());
    // The discount goes with "." whatever the locale: one end-command form carries it as a packet parameter,
    // which no helper converts, and the device reads "." only.
    const QByteArray discount2 = FormatMoney(discount, 2, '.');
    const QByteArray discount0 = FormatMoney(discount, 0, '.');
    const int discountKind = DiscountKind(Doc, Ctx);
    const QByteArray cash = PaymentAmount(Doc, 1);
    const Money change = Change(Doc, Ctx);
    const QByteArray changeText = Money2(change, Ctx);

    if (Doc.CloseKind == 2) {
        choice->Helper = TEndChoice::End3;
        // Cash in row 1 has fields of its own, so this list starts at row 2, and row 3 gets the id
        // "2". The three lists grow together and must keep the same length, since their entries
        // belong together by position.
        for (int row = 2; row <= Doc.PaymentRows(); ++row) {
            if (Doc.Payments[row].Amount.isEmpty())
                continue;
            choice->PayAmounts << Text(Doc.Payments[row].Amount);
            choice->PayIds << QString::number(row - 1);
            choice->PayNames << Text(Doc.Payments[row].Name);
        }
        for (int row = 1; row < TReceiptDocument::RowCount; ++row) {
            if (!IsDepositLine(Doc, row))
                continue;
            const int kind = DepositKind(Doc, Ctx, row);
            if (kind < 1)
                continue;
            // The sign is removed from the amount because the choice of list now gives the
            // direction. Amount, number and quantity are appended for the same line, which keeps
            // the three lists of a side in step.
            const bool collected = kind <= 2;
            const TDecimal amount = Abs(LineQuantity(Doc, Ctx, row) * LinePrice(Doc, Ctx, row).ToDecimal());
            // Beyond money the amount counts 0.
            (collected ? choice->CollectedAmounts : choice->ReturnedAmounts)
                << Text(FormatMoney(Money::Holds(amount) ? amount : TDecimal(), 2, Ctx.DecimalSeparator));
            (collected ? choice->CollectedNumbers : choice->ReturnedNumbers) << Text(DepositNumber(Doc, row));
            (collected ? choice->CollectedQuantities : choice->ReturnedQuantities)
                << Text(DepositQuantity(Doc, Ctx, row));
        }
        qx210cmd::TTransactionEnd3 &e = choice->End3Args;
        // A cashier of "00A" is split into "00" and "A"; the other two commands take it whole.
        e.T1 = Doc.Cashier.left(2);
        e.T2 = Doc.Cashier.mid(2, 1);
        e.A1 = total;
        e.A2 = FormatMoney(TDecimal(), 2, Ctx.DecimalSeparator);
        e.A4 = cash;
        e.N11 = Flag(PaymentGiven(Doc, Ctx, 1));
        e.PayAmounts = &choice->PayAmounts;
        e.PayIds = &choice->PayIds;
        e.PayNames = &choice->PayNames;
        e.A5 = changeText;
        e.N10 = Flag(change > Money());
        e.ListAAmounts = &choice->CollectedAmounts;
        e.ListANames1 = &choice->CollectedNumbers;
        e.ListANames2 = &choice->CollectedQuantities;
        e.ListBAmounts = &choice->ReturnedAmounts;
        e.ListBNames1 = &choice->ReturnedNumbers;
        e.ListBNames2 = &choice->ReturnedQuantities;
        e.A3 = discount2;
        e.N5 = discountKind;
        e.OptFlag = 0;
        e.Lines = &choice->FooterLines;
        e.N2 = Doc.EndType;
        e.N3 = Flag(Doc.ShortEnd);
        e.T3 = "123456";
        return choice;
    }

    // This form has fixed fields for the payments in rows 1 to 4 instead of lists, and the
    // deposits go as two sums with a flag that is set when the sum is above zero.
    if (Doc.CloseKind == 1) {
        choice->Helper = TEndChoice::End2;
        const Money collected = DepositsCollected(Doc, Ctx), returned = DepositsReturned(Doc, Ctx);
        qx210cmd::TTransactionEnd2 &e = choice->End2Args;
        e.T1 = Doc.Cashier;
        e.A1 = total;
        e.A3 = PaymentAmount(Doc, 1);
        e.N5 = Flag(PaymentGiven(Doc, Ctx, 1));
        e.A4 = PaymentAmount(Doc, 2);
        e.T2 = Doc.Payments[2].Name;
        e.N6 = Flag(PaymentGiven(Doc, Ctx, 2));
        e.A5 = PaymentAmount(Doc, 3);
        e.T3 = Doc.Payments[3].Name;
        e.N7 = Flag(PaymentGiven(Doc, Ctx, 3));
        e.A6 = PaymentAmount(Doc, 4);
        e.T4 = Doc.Payments[4].Name;
        e.N8 = Flag(PaymentGiven(Doc, Ctx, 4));
        e.A7 = Money2(collected, Ctx);
        e.N9 = Flag(collected > Money());
        e.A8 = Money2(returned, Ctx);
        e.N10 = Flag(returned > Money());
        e.A9 = changeText;
        e.N11 = Flag(change > Money());
        e.Lines = &choice->FooterLines;
        e.A2 = discount2;
        e.N4 = discountKind;
        e.N2 = Doc.EndType;
        e.N3 = Flag(Doc.ShortEnd);
        // Version 1 lets all footer lines through by setting the limit to their number; the other
        // forms pass 5. The fifth payment and the currencies are also filled for version 1 alone.
        e.LineLimit = macedonian ? int(choice->FooterLines.size()) : 5;
        e.OptionsOn = macedonian;
        e.A10 = macedonian ? PaymentAmount(Doc, 5) : QByteArray("0");
        if (macedonian) {
            e.X1 = Doc.Payments[2].Currency;
            e.X2 = Doc.Payments[3].Currency;
            e.X3 = Doc.Payments[4].Currency;
        }
        return choice;
    }

    // Other close kinds use the plain command, and Helper keeps its initial value. The compact
    // variant without footer and flags is taken when nothing needs them: a discount typed as "5"
    // with no footer, end type 0 and no short end goes as "5". With "5,5" under a "," locale the
    // full variant is used, since a format without decimals would lose the fraction, and the
    // discount goes as "5.50".
    qx210cmd::TTransactionEnd &e = choice->EndArgs;
    e.Code = Doc.Cashier;
    e.Amount2 = total;
    e.Amount1 = cash;
    if (macedonian) {
        e.Discount = discount0;
        e.Lines = &choice->FooterLines;
        e.N4 = Doc.EndType;
        e.N5 = discountKind;
        e.N6 = Flag(Doc.ShortEnd);
        e.Long = true;
        e.Amount4 = PaymentAmount(Doc, 5);
    } else if (!Doc.TotalDiscount.contains(Ctx.DecimalSeparator) && Doc.FooterLines.isEmpty() &&
               Doc.EndType == 0 && !Doc.ShortEnd) {
        e.Discount = discount0;
    } else {
        e.Discount = discount2;
        e.Lines = &choice->FooterLines;
        e.N4 = Doc.EndType;
        e.N5 = discountKind;
        e.N6 = Flag(Doc.ShortEnd);
    }
    return choice;
}
