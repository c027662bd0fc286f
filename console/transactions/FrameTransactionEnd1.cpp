/*
 * Turns the form's state into one "$e" packet in one of five command versions. The chosen
 * "Protocol" index selects a row of the Variants() table, which tells the reaction what to enable
 * and offer, and supplies the function that builds the packet. The builders rely on states the
 * reaction has set: the discount counts only while its edit is enabled, and option checks are read
 * from the list filled for the current version. Checks are also kept in S.Ints, so they survive a
 * switch to another version and back.
 */
#include "FrameTransactionEnd1.h"

#include "FrameTransactionEndShared.h"

namespace console {

namespace transactionend1 {

namespace {

using namespace transactionend;

const QString BuyerBlock = QStringLiteral("Blok informacji o kupującym");
const QString BuyerName = QStringLiteral("Nazwa kupującego i blok");
const QString SellerBlock = QStringLiteral("Blok informacji o sprzedającym");
const QString SellerName = QStringLiteral("Nazwa sprzedającego i blok");
const QString NoWords = QStringLiteral("Opis słowny pominięty");
const QString NoAmounts = QStringLiteral("Blok kwot pominięty");
const QString ShortSummary = QStringLiteral("Skrócone podsumowanie");

const TVariantRow &Row(const TFrameState &S)
{
    // An index outside the table, such as -1 for no choice, falls back to the first row, so
    // callers need no check of their own.
    const std::vector<TVariantRow> &rows = Variants();
    const int index = S.Index("Protocol");
    return rows[index >= 0 && index < static_cast<int>(rows.size()) ? index : 0];
}

QString OptionKey(const QString &Item)
{
    return QStringLiteral("Option:") + Item;
}

// An item the current version does not offer counts as unchecked, since FillOptions replaces the
// list on each version change.
bool Option(const TFrameState &S, const QString &Item)
{
    const TControlState &options = S["Options"];
    const qsizetype at = options.Items.indexOf(Item);
    return at >= 0 && at < options.Checks.size() && options.Checks[at];
}

// What every version reads the same way.
struct TCommon {
    QList<QByteArray> Lines; // the footer lines sent, at most the version's count
    QByteArray Discount;     // the discount as typed, "0" while it is disabled
};

TCommon Common(const TFrameState &S, int MaxLines)
{
    TCommon c;
    if (S.On("SendFooterLines"))
        c.Lines = S["FooterLines"].Lines.mid(0, MaxLines);
    c.Discount = S.Enabled("Discount") ? S.Text("Discount") : QByteArray("0");
    return c;
}

// The plain form and the "2, 3, 4" form are the link's "$e" builder: the plain one when the extended
// fields are all 0.
QByteArray LinkEnd(const TFrameState &S, const TBuildContext &C, int DiscountType, bool Short)
{
    const TCommon common = Common(S, 10);
    // The packet structure points to this local list, so it must live until TransactionEnd
    // returns.
    const QStringList lines = EncodedLines(C, common.Lines);
    qx210cmd::TTransactionEnd t;
    t.Code = Encoded(C, S.Text("CashierCode"));
    t.Discount = common.Discount;
    t.Amount1 = S.Text("Cash");
    t.Amount2 = S.Text("Total");
    t.Lines = lines.isEmpty() ? nullptr : &lines;
    t.N4 = S.Index("EndType");
    t.N5 = DiscountType;
    t.N6 = Short ? 1 : 0;
    return qx210cmd::TransactionEnd(PreEncoded(C), t);
}

TPackets BuildBasic(TFrameState &S, const TBuildContext &C)
{
    // The type goes as 0 although ProtocolChange selects item 1 for this version; that selection
    // keeps the percentage edit enabled, so Common passes on the typed value.
    return {LinkEnd(S, C, 0, false)};
}

TPackets BuildExtended(TFrameState &S, const TBuildContext &C)
{
    return {LinkEnd(S, C, S.Index("DiscountType"), Option(S, ShortSummary))};
}

void AddLines(TPacketWriter &W, const QList<QByteArray> &Lines)
{
    for (const QByteArray &line : Lines)
        W.Text(line);
}

TPackets BuildPharmacy(TFrameState &S, const TBuildContext &C)
{
    // The count is taken after the cut to three lines, so it matches the texts that follow: five
    // typed lines give the parameters 1, 0, 3 and an empty one.
    const TCommon common = Common(S, 3);
    TPacketWriter w(C);
    // With lines the parameter after their count stays empty.
    if (!common.Lines.isEmpty())
        w.Param("1").Param("0").Param(common.Lines.size()).Param("");
    else
        w.Param("1");
    w.Command("$e").Text(S.Text("CashierCode"));
    AddLines(w, common.Lines);
    w.Num(S.Text("Cash")).Num(S.Text("Total"));
    if (!S.Text("Charge").isEmpty())
        w.Num(S.Text("Charge"));
    return {w.Packet()};
}

TPackets BuildMacedonian(TFrameState &S, const TBuildContext &C)
{
    const int type = S.Index("DiscountType");
    // With neither a discount type nor a second payment the link's builder is enough; either one
    // takes the longer parameter list below.
    if (type == 0 && S.Text("Cash2").isEmpty())
        return {LinkEnd(S, C, 0, false)};
    const TCommon common = Common(S, 10);
    TPacketWriter w(C);
    w.Param("1").Param("0").Param(common.Lines.size()).Param(S.Index("EndType")).Param(type).Command("$e");
    w.Text(S.Text("CashierCode"));
    AddLines(w, common.Lines);
    w.Num(S.Text("Cash")).Num(S.Text("Total")).Num(common.Discount);
    if (!S.Text("Cash2").isEmpty())
        w.Num(S.Text("Cash2"));
    return {w.Packet()};
}

TPackets BuildInvoice(TFrameState &S, const TBuildContext &C)
{
    const TCommon common = Common(S, 3);
    auto block = [&](const QString &Block, const QString &Name) {
        // 0 when the block item is checked, 1 for the name item, 2 for neither; the block wins if
        // both are set.
        return Option(S, Block) ? 0 : Option(S, Name) ? 1 : 2;
    };
    TPacketWriter w(C);
    w.Param("1").Param(common.Discount).Param(common.Lines.size()).Param("0").Param("0").Param("0");
    // This parameter tells whether a paid-in text was typed; the text itself goes in any case,
    // empty or not, so the texts after it keep their places.
    w.Param(S.Text("PayIn").isEmpty() ? "0" : "1")
        .Param(block(BuyerBlock, BuyerName))
        .Param(block(SellerBlock, SellerName));
    for (int i = 0; i < 5; ++i)
        w.Param("0");
    // The two omissions add up as bits: words alone give 1, amounts alone 2, both 3.
    w.Param((Option(S, NoWords) ? 1 : 0) + (Option(S, NoAmounts) ? 2 : 0)).Command("$e");
    w.Text(S.Text("CashierCode"));
    AddLines(w, common.Lines);
    w.Text(S.Text("PayIn")).Text(S.Text("Buyer")).Text(S.Text("Seller"));
    w.Num(S.Text("Cash")).Num(S.Text("Total"));
    return {w.Packet()};
}

// The items of a version with the checks last known for them.
void FillOptions(TFrameState &S, const QStringList &Items)
{
    TControlState &options = S["Options"];
    options.Items = Items;
    options.Checks.clear();
    // Checks runs parallel to Items; an item never stored reads as 0 and starts unchecked.
    // "Skrócone podsumowanie" has one key, so the two versions that offer it share its check.
    for (const QString &item : Items)
        options.Checks.append(S.Ints.value(OptionKey(item)) != 0);
    options.Enabled = !Items.isEmpty();
}

// A check in "Faktura" clears the other item of its pair; the states are kept for the next refill.
void OptionsClickCheck(TFrameState &S)
{
    TControlState &options = S["Options"];
    if (S.Index("Protocol") == Invoice) {
        const QList<QPair<QString, QString>> pairs{{BuyerBlock, BuyerName}, {SellerBlock, SellerName}};
        for (const auto &[a, b] : pairs) {
            const qsizetype ia = options.Items.indexOf(a), ib = options.Items.indexOf(b);
            if (ia < 0 || ib < 0 || ia >= options.Checks.size() || ib >= options.Checks.size())
                continue;
            // The stored states tell which item was just checked: with the buyer block stored as
            // 1, checking the buyer name gives newA false and newB true, so the block is cleared.
            // This must run before the new states are stored below.
            const bool newA = options.Checks[ia] && !S.Ints.value(OptionKey(a));
            const bool newB = options.Checks[ib] && !S.Ints.value(OptionKey(b));
            if (newA)
                options.Checks[ib] = false;
            else if (newB)
                options.Checks[ia] = false;
        }
    }
    for (qsizetype i = 0; i < options.Items.size() && i < options.Checks.size(); ++i)
        S.Ints[OptionKey(options.Items[i])] = options.Checks[i] ? 1 : 0;
}

void ProtocolChange(TFrameState &S)
{
    const TVariantRow &row = Row(S);
    S.Enable("DiscountType", row.DiscountType);
    if (row.SetDiscountType >= 0)
        Select(S["DiscountType"], row.SetDiscountType);
    S.Enable("Cash2", row.Cash2);
    S.Enable("Charge", row.Charge);
    S.Enable("EndType", row.EndType);
    S.Enable({"PayIn", "Buyer", "Seller"}, row.BuyerAndSeller);
    FillOptions(S, row.Options);
    S.Enable("SendFooterLines", true);
}

} // namespace

const std::vector<TVariantRow> &Variants()
{
    // The row order must follow TVariant, because the "Protocol" index both picks the row and is
    // compared with Invoice. The last number repeats the line limit that the row's builder passes
    // to Common, so the two change together. The form description below calls this function during
    // its own initialisation, so the option strings must stay defined above it.
    static const std::vector<TVariantRow> rows{
        {"1, 2, 3, 4", false, 1, false, false, true, false, {}, 10, &BuildBasic},
        {"2, 3, 4", true, -1, false, false, true, false, {ShortSummary}, 10, &BuildExtended},
        {"Apteczna", false, -1, false, true, false, false, {}, 3, &BuildPharmacy},
        {"Macedonska", true, -1, true, false, true, false, {ShortSummary}, 10, &BuildMacedonian},
        {"Faktura",
         true,
         1,
         false,
         false,
         true,
         true,
         {BuyerBlock, BuyerName, SellerBlock, SellerName, NoWords, NoAmounts},
         3,
         &BuildInvoice},
    };
    return rows;
}

} // namespace transactionend1

using namespace transactionend1;

const FrameSpec TTransactionEnd1FrameSpec = [] {
    QStringList variants;
    for (const TVariantRow &row : Variants())
        variants.append(row.Name);
    FrameSpec s;
    s.FrameClass = "TTransactionEnd1Frame";
    s.Title = QStringLiteral("Akceptacja transakcji");
    s.Columns = 2;
    s.Form = {
        InColumn(Combo("Protocol", "Wersja rozkazu", variants), 0),
        InColumn(Edit("CashierCode", "Kod kasjera", "00A"), 0),
        InColumn(Combo("DiscountType", "Rodzaj rabatu",
                       {"Brak", "Rabat %", "Doplata %", "Rabat zl", "Doplata zl"}),
                 0),
        InColumn(Edit("Discount", "Rabat %", "0"), 0),
        InColumn(Edit("Total", "Razem", "1"), 0),
        InColumn(Edit("Cash", "Wpłata", "2"), 0),
        InColumn(Edit("Cash2", "Wpłata 2", "2"), 0),
        InColumn(Edit("Charge", "Opłata", "0"), 0),
        InColumn(Combo("EndType", "Zakończenie", {"Normalne", "Bez odciecia", "Tryb blokowy"}), 0),
        InColumn(CheckBox("SendFooterLines", "Dodatkowe linie"), 1),
        InColumn(Memo("FooterLines", ""), 1),
        InColumn(CheckList("Options", "Opcje", {}), 1),
        InColumn(Edit("PayIn", "Zapłacono", {}, 29), 1),
        InColumn(Edit("Buyer", "Kupujący", {}, 40), 1),
        InColumn(Edit("Seller", "Sprzedający", {}, 40), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty() || Changed == "Protocol")
            ProtocolChange(S);
        if (Changed == "Options")
            OptionsClickCheck(S);
        // Runs after ProtocolChange, which may have selected another type, so that the caption and
        // the enabled state fit the new one.
        transactionend::DiscountTypeChange(S);
        S.Enable("FooterLines", S.On("SendFooterLines"));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) { return Row(S).Build(S, C); };
    return s;
}();

} // namespace console
