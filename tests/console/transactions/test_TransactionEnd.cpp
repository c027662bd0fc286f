// The three transaction ends: what each command version of the first enables and sends, the fixed payment
// forms of the second, the lists of the third with its payment-kind list, and which fields are encoded.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "FrameAdvance.h"
#include "FramePaymentForms.h"
#include "FramePaymentFormsWithAuthorization.h"
#include "FrameTransactionEnd1.h"
#include "FrameTransactionEnd2.h"
#include "FrameTransactionEnd3.h"
#include "OperationsCatalogue.h"
#include "PaymentGridDelegate.h"
#include "TransactionTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <functional>

using namespace console;
using namespace saletest;

namespace {

using TSetup = std::function<void(TFrameState &)>;

// The tests are mostly tables: a setup changes a fresh state, and the packet built from it is
// compared whole. Change and Check take the specification, while SetText and SetIndex only store a
// value.
const FrameSpec &End1 = TTransactionEnd1FrameSpec;
const FrameSpec &End2 = TTransactionEnd2FrameSpec;
const FrameSpec &End3 = TTransactionEnd3FrameSpec;

void Lines(const FrameSpec &Spec, TFrameState &S, const QString &Box, const QString &Memo, int Count)
{
    // The memo is filled before its box is checked, with one letter per line: a count of 3 gives
    // "a", "b", "c". This makes it visible in a packet where a limit has cut the list.
    QList<QByteArray> lines;
    for (int i = 0; i < Count; ++i)
        lines.append(QByteArray(1, char('a' + i)));
    S[Memo].Lines = lines;
    Check(Spec, S, Box, true);
}

void SetOptions(TFrameState &S, const QStringList &Checked)
{
    TControlState &options = S["Options"];
    // Every check is rewritten, so an option that is not listed becomes unchecked. Only afterwards
    // does the reaction run, once for the whole set, and it may change the checks again.
    for (int i = 0; i < options.Items.size(); ++i)
        options.Checks[i] = Checked.contains(options.Items[i]);
    End1.React(S, "Options");
}

TEST(TransactionEnd1, EachVersionSetsItsControls)
{
    struct Case {
        int variant;
        bool discountType;
        int typeAfter; // chosen before: 3
        bool cash2, charge, endType, buyer;
        QStringList options;
    };
    const QStringList invoiceOptions{"Blok informacji o kupującym",    "Nazwa kupującego i blok",
                                     "Blok informacji o sprzedającym", "Nazwa sprzedającego i blok",
                                     "Opis słowny pominięty",          "Blok kwot pominięty"};
    // Versions 0 and 4 put the discount type back to 1, the others keep the 3 chosen before.
    // Charge belongs to version 2 alone, the second cash to version 3, and the three texts to
    // version 4.
    const Case cases[] = {
        {0, false, 1, false, false, true, false, {}},
        {1, true, 3, false, false, true, false, {"Skrócone podsumowanie"}},
        {2, false, 3, false, true, false, false, {}},
        {3, true, 3, true, false, true, false, {"Skrócone podsumowanie"}},
        {4, true, 1, false, false, true, true, invoiceOptions},
    };
    EXPECT_EQ(InitialState(End1).Index("DiscountType"), 1) << "the first version sets \"Rabat %\"";
    for (const Case &c : cases) {
        TFrameState s = InitialState(End1);
        // Version 1 lets the type be chosen, so the 3 is set there before moving on. The case for
        // version 1 then selects the same version again and must change nothing.
        Change(End1, s, "Protocol", 1);
        Change(End1, s, "DiscountType", 3);
        Change(End1, s, "Protocol", c.variant);
        EXPECT_EQ(s.Enabled("DiscountType"), c.discountType) << c.variant;
        EXPECT_EQ(s.Index("DiscountType"), c.typeAfter) << c.variant;
        EXPECT_EQ(s.Enabled("Cash2"), c.cash2) << c.variant;
        EXPECT_EQ(s.Enabled("Charge"), c.charge) << c.variant;
        EXPECT_EQ(s.Enabled("EndType"), c.endType) << c.variant;
        for (const char *name : {"PayIn", "Buyer", "Seller"})
            EXPECT_EQ(s.Enabled(name), c.buyer) << c.variant << name;
        EXPECT_EQ(s["Options"].Items, c.options) << c.variant;
        EXPECT_EQ(s.Enabled("Options"), !c.options.isEmpty()) << c.variant;
        // The box is available in each version, but the memo waits for the box to be checked.
        EXPECT_TRUE(s.Enabled("SendFooterLines"));
        EXPECT_FALSE(s.Enabled("FooterLines"));
        Check(End1, s, "SendFooterLines", true);
        EXPECT_TRUE(s.Enabled("FooterLines"));
    }
}

TEST(TransactionEnd1, DiscountTypeNamesAndEnablesTheAmount)
{
    const char *labels[] = {"", "Rabat %", "Dopłata %", "Rabat zł", "Dopłata zł"};
    TFrameState s = InitialState(End1);
    // A version in which the discount type is enabled is selected first. Type 0 then means no
    // discount, with an empty caption and a disabled amount.
    Change(End1, s, "Protocol", 1);
    for (int type = 0; type < 5; ++type) {
        Change(End1, s, "DiscountType", type);
        EXPECT_EQ(s["Discount"].Caption, QString::fromUtf8(labels[type]));
        EXPECT_EQ(s.Enabled("Discount"), type > 0);
    }
}

TEST(TransactionEnd1, OptionsKeepTheirChecksAndInvoicePairsExcludeEachOther)
{
    TFrameState s = InitialState(End1);
    Change(End1, s, "Protocol", 1);
    SetOptions(s, {"Skrócone podsumowanie"});
    // Version 0 offers no options at all, so the check has to be remembered outside the visible
    // list until version 3 shows the item again.
    Change(End1, s, "Protocol", 0);
    Change(End1, s, "Protocol", 3);
    EXPECT_EQ(s["Options"].Checks, QList<bool>{true}) << "the check is kept across versions";

    Change(End1, s, "Protocol", 4);
    // Items 0 and 1 concern the buyer, 2 and 3 the seller, and within each pair only one may be
    // checked. The next call adds item 0 to 1 and 3, leaving 0 and 3. The one after adds item 2 to
    // these, leaving 0 and 2. The item just added stays and its partner is cleared.
    SetOptions(s, {"Nazwa kupującego i blok", "Nazwa sprzedającego i blok"});
    SetOptions(s, {"Nazwa kupującego i blok", "Blok informacji o kupującym", "Nazwa sprzedającego i blok"});
    EXPECT_EQ(s["Options"].Checks, (QList<bool>{true, false, false, true, false, false}));
    SetOptions(
        s, {"Blok informacji o kupującym", "Nazwa sprzedającego i blok", "Blok informacji o sprzedającym"});
    EXPECT_EQ(s["Options"].Checks, (QList<bool>{true, false, true, false, false, false}));
}

TEST(TransactionEnd1, PacketsOfEachVersionInBothLocales)
{
    struct Case {
        const char *what;
        TSetup setup;
        QByteArray packet;
    };
    auto variant = [](int V) { return [V](TFrameState &S) { Change(End1, S, "Protocol", V); }; };
    // Runs A before B. The version has to come first, because changing it can reset the discount
    // type that a later step sets.
    auto then = [](TSetup A, TSetup B) { return [A, B](TFrameState &S) { A(S), B(S); }; };
    // The type goes through Change so that its reaction runs, and the amount is stored after it.
    auto type = [](int T, QByteArray D) {
        return [T, D](TFrameState &S) {
            Change(End1, S, "DiscountType", T);
            SetText(S, "Discount", D);
        };
    };
    auto lines = [](int N) {
        return [N](TFrameState &S) { Lines(End1, S, "SendFooterLines", "FooterLines", N); };
    };
    auto text = [](QString Name, QByteArray T) { return [Name, T](TFrameState &S) { SetText(S, Name, T); }; };
    auto endType = [](int E) { return [E](TFrameState &S) { SetIndex(S, "EndType", E); }; };
    // Further parameters are sent only when something needs them. In the plain form they are the
    // line count and the end type: two lines give 1;0;2;0, end type 2 gives 1;0;0;2. The versions
    // with a discount type append the type, and version 1 also the short-summary flag. With type 0
    // the typed 7 is replaced by 0. An emptied charge or second cash drops its amount from the
    // end.
    const Case cases[] = {
        {"defaults", [](TFrameState &) {}, "1;0$e00A\r2/1/"},
        {"plain with lines", lines(2), "1;0;2;0$e00A\ra\rb\r2/1/"},
        {"plain with an end type", endType(2), "1;0;0;2$e00A\r2/1/"},
        {"plain sends ten lines at most", lines(12), "1;0;10;0$e00A\ra\rb\rc\rd\re\rf\rg\rh\ri\rj\r2/1/"},
        {"plain: the discount as typed", text("Discount", "2,5"), "1;2,5$e00A\r2/1/"},
        {"2, 3, 4 without type and option is plain", then(variant(1), type(0, "7")), "1;0$e00A\r2/1/"},
        {"2, 3, 4 with a discount", then(variant(1), then(type(1, "5,5"), text("Cash", "2,5"))),
         "1;0;0;0;1;0$e00A\r2.5/1/5.5/"},
        {"2, 3, 4 short summary",
         then(variant(1),
              then(type(0, "7"), [](TFrameState &S) { SetOptions(S, {"Skrócone podsumowanie"}); })),
         "1;0;0;0;0;1$e00A\r2/1/0/"},
        {"pharmacy without charge", then(variant(2), text("Charge", "")), "1$e00A\r2/1/"},
        {"pharmacy with the default charge", variant(2), "1$e00A\r2/1/0/"},
        {"pharmacy sends three lines, an empty parameter after them", then(variant(2), lines(4)),
         "1;0;3;$e00A\ra\rb\rc\r2/1/0/"},
        {"Macedonian without type and second cash is plain",
         then(variant(3), then(type(0, "0"), text("Cash2", ""))), "1;0$e00A\r2/1/"},
        {"Macedonian with the second cash", then(variant(3), type(0, "0")), "1;0;0;0;0$e00A\r2/1/0/2/"},
        {"Macedonian with a discount and lines",
         then(variant(3), then(type(2, "3,5"), then(endType(1), lines(1)))), "1;0;1;1;2$e00A\ra\r2/1/3.5/2/"},
        {"invoice, discount 5, nothing else", then(variant(4), text("Discount", "5")),
         "1;5;0;0;0;0;0;2;2;0;0;0;0;0;0$e00A\r\r\r\r2/1/"},
        {"invoice with blocks, skips, paid-in text and lines",
         then(variant(4), then(text("Discount", "5"), then(lines(4),
                                                           [](TFrameState &S) {
                                                               // Compared with the invoice before it, the line
                                                               // count is 3 although four lines were given. The
                                                               // eighth and ninth parameters change from 2, no
                                                               // block chosen, to 0 and 1, and the last becomes 3
                                                               // with both omissions checked. The three texts are
                                                               // sent in each case, empty ones as a bare "\r".
                                                               SetOptions(S, {"Blok informacji o kupującym",
                                                                              "Nazwa sprzedającego i blok",
                                                                              "Opis słowny pominięty",
                                                                              "Blok kwot pominięty"});
                                                               SetText(S, "PayIn", "x");
                                                               SetText(S, "Buyer", "B");
                                                               SetText(S, "Seller", "S");
                                                           }))),
         "1;5;3;0;0;0;1;0;1;0;0;0;0;0;3$e00A\ra\rb\rc\rx\rB\rS\r2/1/"},
    };
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const Case &c : cases) {
            // Each case starts from a fresh state, so no setup depends on the one before it.
            TFrameState s = InitialState(End1);
            c.setup(s);
            EXPECT_EQ(Build(End1, s), TPackets{c.packet}) << c.what << " " << locale;
        }
    }
}

TEST(TransactionEnd2, BoxesEnableTheirEditsAndCurrenciesOnlyInTheMacedonianVersion)
{
    TFrameState s = InitialState(End2);
    for (const char *name :
         {"Cash", "Cash2", "Card", "CardName", "CardCurrency", "Lines", "DepositsIn", "Change"})
        EXPECT_FALSE(s.Enabled(name)) << name;
    // UseCheque is left out on purpose of the later check: its currency has to stay disabled even
    // in the version that offers currencies.
    for (const char *box : {"UseCash", "UseCard", "UseLines", "UseDepositsIn", "UseChange"})
        Check(End2, s, box, true);
    for (const char *name : {"Cash", "Card", "CardName", "Lines", "DepositsIn", "Change"})
        EXPECT_TRUE(s.Enabled(name)) << name;
    // These two need both their box and version 2. The boxes alone do not enable them.
    EXPECT_FALSE(s.Enabled("Cash2"));
    EXPECT_FALSE(s.Enabled("CardCurrency"));
    // Only the version changes here. The boxes checked earlier now take effect on the second cash
    // and the card currency.
    Change(End2, s, "Protocol", 2);
    EXPECT_TRUE(s.Enabled("Cash2"));
    EXPECT_TRUE(s.Enabled("CardCurrency"));
    EXPECT_FALSE(s.Enabled("ChequeCurrency"));
    EXPECT_EQ(s["Discount"].Caption, "");
    Change(End2, s, "DiscountType", 4);
    EXPECT_EQ(s["Discount"].Caption, QString::fromUtf8("Dopłata zł"));
    EXPECT_TRUE(s.Enabled("Discount"));
}

TEST(TransactionEnd2, PacketsInBothLocales)
{
    struct Case {
        const char *what;
        TSetup setup;
        QByteArray packet;
    };
    auto variant = [](int V) { return [V](TFrameState &S) { Change(End2, S, "Protocol", V); }; };
    auto box = [](const char *Name) { return [Name](TFrameState &S) { Check(End2, S, Name, true); }; };
    auto then = [](TSetup A, TSetup B) { return [A, B](TFrameState &S) { A(S), B(S); }; };
    auto lines = [](int N) { return [N](TFrameState &S) { Lines(End2, S, "UseLines", "Lines", N); }; };
    // The nine amounts that follow the texts when nothing is typed. They are sent whether or not
    // their boxes are checked.
    const QByteArray amounts = "1/0/2/0/0/0/0/0/0/";
    // The first parameter is the line count: fixed at 5 in version 0, which pads with empty lines
    // and cuts "f" and "g", but the real count in version 1, where two lines give 2. In version 2
    // the second cash follows the amounts, then the currencies up to the last form in use: card
    // one, cheque two, voucher three. An empty second cash keeps its "/" when currencies follow
    // and disappears otherwise.
    const Case cases[] = {
        {"defaults", [](TFrameState &) {}, "5;0;1;0;0;0;0;0;0;0;0$x00A\r\r\r\r\r\rVISA\r\r\r" + amounts},
        {"five lines, missing ones empty", lines(2),
         "5;0;1;0;0;0;0;0;0;0;0$x00A\ra\rb\r\r\r\rVISA\r\r\r" + amounts},
        {"five lines at most", lines(7), "5;0;1;0;0;0;0;0;0;0;0$x00A\ra\rb\rc\rd\re\rVISA\r\r\r" + amounts},
        {"the memo's lines", then(variant(1), lines(2)),
         "2;0;1;0;0;0;0;0;0;0;0$x00A\ra\rb\rVISA\r\r\r" + amounts},
        {"no lines unless checked", variant(1), "0;0;1;0;0;0;0;0;0;0;0$x00A\rVISA\r\r\r" + amounts},
        {"every flag and typed amounts",
         [](TFrameState &S) {
             // The parameters after the count become end type 2, short end 0, discount type 1 and
             // then the seven boxes as 1. The discount 1,5 and the card amount 2,25 land second
             // and fourth among the amounts, with a point.
             for (const char *name : {"UseCash", "UseCard", "UseCheque", "UseVoucher", "UseDepositsIn",
                                      "UseDepositsOut", "UseChange"})
                 Check(End2, S, name, true);
             Check(End2, S, "ShortEnd", false);
             SetIndex(S, "EndType", 2);
             Change(End2, S, "DiscountType", 1);
             SetText(S, "Discount", "1,5");
             SetText(S, "Card", "2,25");
             SetText(S, "ChequeName", "Czek");
         },
         "5;2;0;1;1;1;1;1;1;1;1$x00A\r\r\r\r\r\rVISA\rCzek\r\r1/1.5/2/2.25/0/0/0/0/0/"},
        {"Macedonian: the second cash", variant(2),
         "0;0;1;0;0;0;0;0;0;0;0$x00A\rVISA\r\r\r" + amounts + "2/"},
        {"Macedonian: nothing more without a second cash",
         then(variant(2), [](TFrameState &S) { SetText(S, "Cash2", ""); }),
         "0;0;1;0;0;0;0;0;0;0;0$x00A\rVISA\r\r\r" + amounts},
        {"Macedonian card", then(variant(2), box("UseCard")),
         "0;0;1;0;0;1;0;0;0;0;0$x00A\rVISA\r\r\r" + amounts + "2/PLN\r"},
        {"Macedonian cheque", then(variant(2), box("UseCheque")),
         "0;0;1;0;0;0;1;0;0;0;0$x00A\rVISA\r\r\r" + amounts + "2/PLN\rPLN\r"},
        {"Macedonian voucher without a second cash",
         then(variant(2), then(box("UseVoucher"), [](TFrameState &S) { SetText(S, "Cash2", ""); })),
         "0;0;1;0;0;0;0;1;0;0;0$x00A\rVISA\r\r\r" + amounts + "/PLN\rPLN\rPLN\r"},
    };
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(End2);
            c.setup(s);
            EXPECT_EQ(Build(End2, s), TPackets{c.packet}) << c.what << " " << locale;
        }
    }
}

void PaymentRow(TFrameState &S, int Row, int Kind, const QByteArray &Amount, const QByteArray &Name)
{
    // ChooseKind records the chosen index as well as the text. Writing column 0 with SetCell would
    // store the text alone, and some tests below do exactly that.
    transactionend3::ChooseKind(S, Row, Kind);
    S["PaymentForms"].SetCell(1, Row, Amount);
    S["PaymentForms"].SetCell(2, Row, Name);
}

void DepositRow(TFrameState &S, const QString &Grid, int Row, const QByteArray &Amount,
                const QByteArray &Number, const QByteArray &Quantity)
{
    // The columns are amount, number and quantity. In the packet these are regrouped: the numbers
    // of a list, then its quantities, with the amounts at the very end.
    S[Grid].SetCell(0, Row, Amount);
    S[Grid].SetCell(1, Row, Number);
    S[Grid].SetCell(2, Row, Quantity);
}

TEST(TransactionEnd3, DefaultsAndAFullPacketInBothLocales)
{
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        TFrameState s = InitialState(End3);
        // The default state needs no setup to be sent, and the steps below change this same state.
        EXPECT_EQ(Build(End3, s), TPackets{"0;0;1;0;0;0;0;1;0;0;0;0$y01\rJan Kowalski\r123456\r1/1/10/2/0/"});

        // Rows 1 and 5 count as payments and the blank amount in row 2 does not, so the packet
        // says 2. A gap does not end the list here: what decides is whether the row has an amount.
        PaymentRow(s, 1, 1, "10,5", "Visa");
        PaymentRow(s, 2, 2, " ", "no amount: skipped");
        PaymentRow(s, 5, 0, "3", "x");
        // Rows 1 and 4 go out and row 5 lacks an amount. The packet therefore has 2 deposits in
        // and 1 out, the numbers "A1" and "B" together, then the quantities 2 and 1.
        DepositRow(s, "DepositsIn", 1, "1,5", "A1", "2");
        DepositRow(s, "DepositsIn", 4, "2", "B", "1");
        DepositRow(s, "DepositsIn", 5, "", "no amount", "9");
        DepositRow(s, "DepositsOut", 2, "5", "C", "4");
        Check(End3, s, "UseFooterLines", true);
        Check(End3, s, "UseDiscountDescription", true);
        SetText(s, "DiscountDescription", "Opis");
        Check(End3, s, "UseCash", true);
        Check(End3, s, "UseChange", true);
        // A negative number is passed on as typed and appears as the second amount.
        SetText(s, "Displayed", "-1");
        // The emptied number still leaves its "\r" in the packet, so the texts after it keep their
        // places.
        SetText(s, "SystemNumber", "");
        SetIndex(s, "EndType", 3);
        Change(End3, s, "DiscountType", 2);
        // The first two parameters are the three footer lines and end type 3. The fifth to seventh
        // are discount type 2 and the deposit counts 2 and 1, the ninth is the payment count. The
        // kinds 1 and 0 come just before the last parameter.
        EXPECT_EQ(Build(End3, s), TPackets{"3;3;1;1;2;2;1;0;2;1;1;1;0;1$y01\rJan Kowalski\r\r"
                                           "linia1\rlinia2\rlinia3\rVisa\rx\rA1\rB\r2\r1\rC\r4\rOpis\r"
                                           "1/-1/10/2/10.5/3/0/1.5/2/5/"})
            << locale;
    }
}

TEST(TransactionEnd3, KindsByTheirTextInTheProtocolAndThirtyDepositsAtMost)
{
    TFrameState s = InitialState(End3);
    Change(End3, s, "Protocol", 1);
    // Kind 8 was chosen from the list and is sent as 8. The foreign text in row 2 matches no item
    // and is sent as 0, and the row still counts because it has an amount.
    PaymentRow(s, 1, 8, "1", "W");
    s["PaymentForms"].SetCell(0, 2, "Przelew"); // a text the protocol does not offer
    s["PaymentForms"].SetCell(1, 2, "2");
    // Two rows more than the limit. The count in the packet is 30 and the amounts end with 30, so
    // rows 31 and 32 are dropped.
    for (int row = 1; row <= 32; ++row)
        DepositRow(s, "DepositsOut", row, QByteArray::number(row), "n", "q");
    // Taking value(0) yields an empty packet when nothing was built, so the checks below fail
    // instead of reading past the list.
    const QByteArray packet = Build(End3, s).value(0);
    EXPECT_TRUE(packet.startsWith("0;0;1;0;0;0;30;1;2;0;0;8;0;0$y")) << packet.toStdString();
    EXPECT_TRUE(packet.endsWith("/28/29/30/")) << packet.toStdString();
}

TEST(TransactionEnd3, PharmacyVersionTurnsTheDiscountIntoACharge)
{
    TFrameState s = InitialState(End3);
    EXPECT_FALSE(s.Enabled("Discount"));
    // Index 3 exists in the five-item list but not in the two-item one that replaces it, so the
    // swap has to reset the index to 0.
    Change(End3, s, "DiscountType", 3);
    Check(End3, s, "PharmacyVersion", true);
    EXPECT_EQ(s["DiscountType"].Caption, QString::fromUtf8("Znak opłaty"));
    EXPECT_EQ(s["DiscountType"].Items, (QStringList{"Dodatni", "Ujemny"}));
    EXPECT_EQ(s.Index("DiscountType"), 0);
    EXPECT_EQ(s["Discount"].Caption, QString::fromUtf8("Kwota opłat"));
    // As a charge, the amount is enabled at index 0 as well, because 0 is now a sign and no longer
    // "no discount".
    EXPECT_TRUE(s.Enabled("Discount"));
    Check(End3, s, "PharmacyVersion", false);
    EXPECT_EQ(s["DiscountType"].Caption, "Rodzaj rabatu");
    EXPECT_EQ(s["DiscountType"].Items.size(), 5);
    // Switching back does not restore the earlier 3. The type starts again at none, which empties
    // the caption and disables the amount.
    EXPECT_EQ(s.Index("DiscountType"), 0);
    EXPECT_EQ(s["Discount"].Caption, "");
    EXPECT_FALSE(s.Enabled("Discount"));
}

TEST(TransactionEnd3, ProtocolRewritesTheKindsFromTheirIndexes)
{
    TFrameState s = InitialState(End3);
    // Index 7 reads "Waluta" in the first protocol and "Bon" in the second. The index is what
    // persists, and the text is rewritten from it.
    PaymentRow(s, 3, 7, "1", "");
    EXPECT_EQ(s["PaymentForms"].Cell(0, 3), "Waluta");
    Change(End3, s, "Protocol", 1);
    EXPECT_EQ(s["PaymentForms"].Cell(0, 3), "Bon");
    EXPECT_TRUE(Build(End3, s).value(0).startsWith("0;0;1;0;0;0;0;1;1;0;0;7;0$y"))
        << "the second \"Bon\" is sent as the item chosen, not as the first \"Bon\"";
    s["PaymentForms"].SetCell(0, 3, "Bon"); // typed or loaded: the first item of that text
    // Row 4 has index 0 recorded and then receives a text that does not fit it, so the text is
    // looked up and gives 3, the first "Bon". Row 3 still goes out as 7, because its recorded
    // index matches the same text.
    transactionend3::ChooseKind(s, 4, 0);
    s["PaymentForms"].SetCell(0, 4, "Bon");
    s["PaymentForms"].SetCell(1, 4, "2");
    EXPECT_TRUE(Build(End3, s).value(0).startsWith("0;0;1;0;0;0;0;1;2;0;0;7;3;0$y"));
}

// Each text field with "Łąka" under the Mazovia character set: encoded fields carry Mazovia bytes,
// fields sent as typed keep the Windows-1250 ones.
TEST(TransactionEnds, EncodedFieldsAndFieldsAsTyped)
{
    struct Case {
        const FrameSpec *spec;
        const char *field;
        TSetup setup;
        bool encoded;
    };
    // The setups keep only the pointer to the name, which is enough because the names passed in
    // are string literals.
    auto text = [](const char *Name) { return [Name](TFrameState &S) { SetText(S, Name, Meadow); }; };
    // The invoice texts are part of the packet only in version 4, so it has to be selected before
    // the text is stored.
    auto invoice = [](const char *Name) {
        return [Name](TFrameState &S) {
            Change(End1, S, "Protocol", 4);
            SetText(S, Name, Meadow);
        };
    };
    const Case cases[] = {
        {&End1, "CashierCode", text("CashierCode"), true},
        {&End1, "FooterLines",
         [](TFrameState &S) {
             S["FooterLines"].Lines = {Meadow};
             Check(End1, S, "SendFooterLines", true);
         },
         true},
        {&End1, "Discount", text("Discount"), false},
        {&End1, "PayIn", invoice("PayIn"), true},
        {&End1, "Buyer", invoice("Buyer"), true},
        {&End1, "Seller", invoice("Seller"), true},
        {&End2, "Cashier", text("Cashier"), true},
        {&End2, "CardName", text("CardName"), true},
        {&End2, "Lines",
         [](TFrameState &S) {
             S["Lines"].Lines = {Meadow};
             Check(End2, S, "UseLines", true);
         },
         true},
        {&End2, "CardCurrency",
         [](TFrameState &S) {
             // The currency is sent only in this version and with the card in use. Without both
             // steps the field would be missing from the packet and nothing would be tested.
             Change(End2, S, "Protocol", 2);
             Check(End2, S, "UseCard", true);
             SetText(S, "CardCurrency", Meadow);
         },
         true},
        {&End3, "CashDesk", text("CashDesk"), true},
        {&End3, "Cashier", text("Cashier"), true},
        {&End3, "SystemNumber", text("SystemNumber"), true},
        {&End3, "DiscountDescription",
         [](TFrameState &S) {
             // The description is switched on by its own box before its text is set.
             Check(End3, S, "UseDiscountDescription", true);
             SetText(S, "DiscountDescription", Meadow);
         },
         true},
        {&End3, "payment name", [](TFrameState &S) { PaymentRow(S, 1, 1, "1", Meadow); }, true},
        {&End3, "deposit number", [](TFrameState &S) { DepositRow(S, "DepositsIn", 1, "1", Meadow, "1"); },
         true},
        {&End3, "deposit quantity", [](TFrameState &S) { DepositRow(S, "DepositsOut", 1, "1", "1", Meadow); },
         true},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(*c.spec);
        c.setup(s);
        // The last argument selects the character set under which the packet is built.
        const QByteArray packet = Build(*c.spec, s, 2).value(0);
        // Both forms are checked, since finding the expected bytes alone would not show that the
        // other form is absent.
        EXPECT_EQ(packet.contains(MeadowMazovia), c.encoded) << c.spec->FrameClass << " " << c.field;
        EXPECT_EQ(packet.contains(Meadow), !c.encoded) << c.spec->FrameClass << " " << c.field;
    }
}

TEST(TransactionEnd3Frame, KindListOverTheFirstCellAndTheRelabelledDiscount)
{
    TTransactionEnd3Frame frame;
    frame.resize(900, 600);
    // The frame has to be shown and laid out before the cell's rectangle can serve as a click
    // position.
    frame.show();
    auto *grid = frame.findChild<TStringGrid *>("PaymentForms");
    ASSERT_TRUE(grid);
    grid->scrollToTop();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    // The list is looked up after the click, because the click on the kind cell is what brings it
    // up inside the grid.
    auto *combo = grid->findChild<QComboBox *>("PaymentType");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->itemText(7), "Waluta");
    combo->setCurrentIndex(1);
    // Changing the index from code does not emit activated, so the signal that stands for the
    // user's choice is emitted separately.
    emit combo->activated(1);
    // Objects released with deleteLater are destroyed only when control returns to the event loop.
    // Sending the pending deletions here finishes that before the grid is read and changed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->Cell(0, 1), "Karta");
    grid->SetCell(1, 1, "10,5");
    grid->SetCell(2, 1, "Visa");
    // The packet is built from the widgets, and its kind 1 shows that the choice reached the state
    // along with the text "Karta".
    EXPECT_TRUE(frame.RunBuild(End3.Build).value(0).startsWith("0;0;1;0;0;0;0;1;1;0;0;1;0$y"));

    frame.findChild<QCheckBox *>("PharmacyVersion")->setChecked(true);
    EXPECT_EQ(frame.findChild<QLabel *>("DiscountTypeLabel")->text(), QString::fromUtf8("Znak opłaty"));
    EXPECT_EQ(frame.findChild<QLabel *>("DiscountLabel")->text(), QString::fromUtf8("Kwota opłat"));
    frame.findChild<QCheckBox *>("PharmacyVersion")->setChecked(false);
    EXPECT_EQ(frame.findChild<QLabel *>("DiscountTypeLabel")->text(), "Rodzaj rabatu");

    // The deposit is added to a copy of the frame's state and written back, so the picture shows a
    // filled row next to the payment entered above.
    TFrameState s = frame.State();
    DepositRow(s, "DepositsIn", 1, "2,5", "A1", "3");
    frame.SetState(s);
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "TransactionEnd3"));
}

TEST(TransactionEnd1And2Frames, Pictures)
{
    // The frame has no parent that would delete it, so the pointer owns it.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(End1, nullptr));
    // Version 4 makes the picture show the invoice fields, and the label is the one for discount
    // type 1.
    frame->findChild<QComboBox *>("Protocol")->setCurrentIndex(4);
    EXPECT_EQ(frame->findChild<QLabel *>("DiscountLabel")->text(), "Rabat %");
    EXPECT_TRUE(SaveFramePicture(*frame, "console-transactions", "TransactionEnd1"));
    std::unique_ptr<TBasicFrame> end2(CreateSpecFrame(End2, nullptr));
    end2->findChild<QComboBox *>("Protocol")->setCurrentIndex(2);
    // In version 2 the checked card also enables its currency.
    end2->findChild<QCheckBox *>("UseCard")->setChecked(true);
    EXPECT_TRUE(SaveFramePicture(*end2, "console-transactions", "TransactionEnd2"));
}

// The six frames from their catalogue rows: the row's frame description, class and bit, the object names of
// every control once, and a send built from the defaults.
TEST(PaymentAndEndFrames, CatalogueRows)
{
    struct Case {
        int tag;
        const FrameSpec *spec;
        int packets;
    };
    // The last number is how many packets the defaults produce. The first frame has nothing to
    // send until something is entered, hence 0.
    const Case cases[] = {{46, &TPaymentFormsFrameSpec, 0},
                          {171, &TPaymentFormsWithAuthorizationFrameSpec, 1},
                          {118, &TAdvanceFrameSpec, 1},
                          {10, &End1, 1},
                          {30, &End2, 1},
                          {11, &End3, 1}};
    for (const Case &c : cases) {
        const auto &entries = OperationEntries();
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const auto &E) { return E.Tag == c.tag; });
        // The test stops here if no row has the tag, because the iterator is dereferenced right
        // below.
        ASSERT_NE(entry, entries.end()) << c.tag;
        // The addresses are compared, so a copy of the specification with equal contents would not
        // pass.
        EXPECT_EQ(entry->Spec, c.spec) << c.tag;
        EXPECT_STREQ(entry->FrameClass, c.spec->FrameClass);
        EXPECT_EQ(entry->FlagsBit, c.spec->Flags);
        // The parent owns the created frame and destroys it at the end of each pass.
        QWidget parent;
        TBasicFrame *frame = CreateOperationFrame(*entry, &parent);
        TSpecFrameCore *core = SpecCoreOf(frame);
        ASSERT_TRUE(core) << c.tag;
        QStringList names;
        // Form lines without a name are skipped. A name used twice would make looking a control up
        // by it ambiguous, so both the description and the built widgets are checked.
        for (const TFormLine &line : c.spec->Form)
            if (!line.Name.isEmpty()) {
                EXPECT_FALSE(names.contains(line.Name)) << line.Name.toStdString();
                names << line.Name;
                EXPECT_EQ(frame->findChildren<QWidget *>(line.Name).size(), 1) << line.Name.toStdString();
            }
        EXPECT_EQ(core->RunBuild(c.spec->Build).size(), c.packets) << c.tag;
        // One side is built from the bare initial state, the other from the values in the widgets.
        // A control that loses or alters its default on the way would make them differ.
        EXPECT_EQ(Build(*c.spec, InitialState(*c.spec)), core->RunBuild(c.spec->Build))
            << c.tag << ": the frame builds what its state builds";
    }
}

} // namespace
