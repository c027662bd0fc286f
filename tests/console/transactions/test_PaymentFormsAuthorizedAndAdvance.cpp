// One payment form with authorization (the fields a kind does not use are emptied and come back) and the
// advance payment packets.
#include "../link/ConsoleLinkOnEmulator.h"
#include "FrameAdvance.h"
#include "FramePaymentFormsWithAuthorization.h"
#include "TransactionTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

using namespace console;
using namespace saletest;

namespace {

// Checks the packets and the field behaviour of two frame specs, payment with authorization and
// advance payment. Most tests work on a bare TFrameState: InitialState fills it, Change makes a
// choice that other fields must follow, SetText and SetIndex set a plain value, and Build returns
// the packets to compare. The save-and-restore test and the picture test create the real frame
// instead and drive its child controls. Packet tests that loop over the locales expect the same
// bytes under each of them.
const FrameSpec &Authorized = TPaymentFormsWithAuthorizationFrameSpec;
// These fields are disabled in the initial state, where cash is the kind; choosing currency or
// card brings a part of them to life.
const QStringList Dependent{"ValueType",      "CurrencyName", "ExchangeRatePrecision", "ExchangeRate",
                            "CurrencyAmount", "EFT",          "CashbackAmount"};

TEST(AuthorizedPayment, PacketsPerKindInBothLocales)
{
    struct Case {
        const char *what;
        int protocol, kind, operation;
        TPackets packets;
    };
    // An unused parameter is sent empty but keeps its semicolon, so later ones stay in place: cash
    // ends in ";;;", currency fills the fifth and sixth with 0 and 4, and a card puts 0 in the
    // seventh. Operation index 1 goes out as a leading 2, not 1.
    const Case cases[] = {
        {"cash: every dependent field empty", 0, 0, 0, {"0;0;0;0;;;$b57.23/\r\r//"}},
        {"currency", 0, 7, 0, {"0;7;0;0;0;4;$b57.23/EUR\r44671\r12.81//"}},
        {"card", 0, 1, 0, {"0;1;0;0;;;0$b57.23/\r\r/100.00/"}},
        {"cancelling a card", 0, 1, 1, {"2;1;0;0;;;0$b57.23/\r\r/100.00/"}},
        {"currency is item 8 in the compatible protocol",
         1,
         8,
         0,
         {"0;8;0;0;0;4;$b57.23/EUR\r44671\r12.81//"}},
        {"item 7 is a voucher there", 1, 7, 0, {"0;7;0;0;;;$b57.23/\r\r//"}},
    };
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(Authorized);
            // The protocol comes before the kind because it decides what an index means: 7 is
            // currency under protocol 0 and a voucher under protocol 1, where currency is 8.
            Change(Authorized, s, "Protocol", c.protocol);
            Change(Authorized, s, "PaymentType", c.kind);
            SetIndex(s, "Operation", c.operation);
            EXPECT_EQ(Build(Authorized, s), c.packets) << c.what << " " << locale;
        }
    }
}

TEST(AuthorizedPayment, ValuesOfUnusedFieldsComeBackWithTheirKind)
{
    TFrameState s = InitialState(Authorized);
    for (const QString &name : Dependent)
        EXPECT_FALSE(s.Enabled(name)) << name.toStdString();
    // The first switch to currency fills the fields with their starting values, EUR and precision
    // 4.
    Change(Authorized, s, "PaymentType", 7);
    EXPECT_EQ(s.Text("CurrencyName"), "EUR");
    EXPECT_EQ(s.Index("ExchangeRatePrecision"), 4);
    // Both values differ from the starting ones, so finding USD and 1 again later proves that the
    // edits were kept and the defaults not simply loaded anew.
    SetText(s, "CurrencyName", "USD");
    SetIndex(s, "ValueType", 1);
    Change(Authorized, s, "PaymentType", 1);
    EXPECT_EQ(s.Text("CurrencyName"), "");
    // A list is emptied by index -1, a text field by an empty string.
    EXPECT_EQ(s.Index("ValueType"), -1);
    EXPECT_FALSE(s.Enabled("CurrencyName"));
    EXPECT_EQ(s.Text("CashbackAmount"), "100.00");
    // The same round trip for the other kind: the cashback 5 disappears under currency and returns
    // with the card.
    SetText(s, "CashbackAmount", "5");
    Change(Authorized, s, "PaymentType", 7);
    EXPECT_EQ(s.Text("CurrencyName"), "USD");
    EXPECT_EQ(s.Index("ValueType"), 1);
    EXPECT_EQ(s.Text("CashbackAmount"), "");
    Change(Authorized, s, "PaymentType", 1);
    EXPECT_EQ(s.Text("CashbackAmount"), "5");
}

TEST(AuthorizedPayment, ProtocolRenamesItemsSevenAndEightAndKeepsTheChoice)
{
    TFrameState s = InitialState(Authorized);
    Change(Authorized, s, "PaymentType", 7);
    EXPECT_EQ(s["PaymentType"].Items.mid(7, 2), (QStringList{"Waluta", "Przelew"}));
    // Only the item names move; the index stays 7. What was currency therefore turns into a
    // voucher, and the currency fields must be disabled without the kind having been touched.
    Change(Authorized, s, "Protocol", 1);
    EXPECT_EQ(s["PaymentType"].Items.mid(7, 2), (QStringList{"Bon", "Waluta"}));
    EXPECT_EQ(s.Index("PaymentType"), 7);
    EXPECT_FALSE(s.Enabled("CurrencyName")) << "item 7 is a voucher now";
    Change(Authorized, s, "PaymentType", 8);
    EXPECT_EQ(s.Text("CurrencyName"), "EUR");
}

TEST(AuthorizedPayment, TheFrameSavesAndRestoresThroughItsControls)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(Authorized, nullptr));
    auto *kind = frame->findChild<QComboBox *>("PaymentType");
    auto *currency = frame->findChild<QLineEdit *>("CurrencyName");
    // findChild gives null for a missing name, so the test stops here before either pointer is
    // used.
    ASSERT_TRUE(kind && currency);
    EXPECT_FALSE(currency->isEnabled());
    // The change goes through the combo box itself, so this also covers the link from the control
    // to the state logic that the tests above call directly.
    kind->setCurrentIndex(7);
    EXPECT_EQ(currency->text(), "EUR");
    currency->setText("GBP");
    kind->setCurrentIndex(1);
    EXPECT_TRUE(currency->text().isEmpty());
    kind->setCurrentIndex(7);
    EXPECT_EQ(currency->text(), "GBP");
}

TEST(AuthorizedPayment, EncodedCurrencyNameAndRateAsTyped)
{
    TFrameState s = InitialState(Authorized);
    Change(Authorized, s, "PaymentType", 7);
    // The same text goes into both fields, so the packet shows which of them is recoded: the name
    // comes out as MeadowMazovia, the rate with its typed bytes.
    SetText(s, "CurrencyName", Meadow);
    SetText(s, "ExchangeRate", Meadow);
    EXPECT_EQ(Build(Authorized, s, 2),
              TPackets{"0;7;0;0;0;4;$b57.23/" + MeadowMazovia + "\r" + Meadow + "\r12.81//"});
}

TEST(Advance, PacketsAsTyped)
{
    struct Case {
        int action;
        QByteArray amount;
        QByteArray packet;
    };
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        // The action index becomes the leading number, and "100,5" keeps its comma under every
        // locale, since this amount is not converted to a decimal point. The article, rate A and
        // 900 come from the initial state.
        for (const Case &c :
             {Case{0, "100", "0@zTelewizor\rA\r100/900/"}, Case{3, "100,5", "3@zTelewizor\rA\r100,5/900/"}}) {
            TFrameState s = InitialState(TAdvanceFrameSpec);
            SetIndex(s, "Action", c.action);
            SetText(s, "Amount", c.amount);
            EXPECT_EQ(Build(TAdvanceFrameSpec, s), TPackets{c.packet}) << locale;
        }
    }
}

TEST(Advance, DescriptionEncodedRateAsTyped)
{
    TFrameState s = InitialState(TAdvanceFrameSpec);
    // Of the two fields holding the same text only the article name is recoded; the tax rate goes
    // out as typed.
    SetText(s, "ArticleName", Meadow);
    SetText(s, "TaxRate", Meadow);
    EXPECT_EQ(Build(TAdvanceFrameSpec, s, 2), TPackets{"0@z" + MeadowMazovia + "\r" + Meadow + "\r100/900/"});
}

TEST(AuthorizedPaymentAndAdvance, Pictures)
{
    std::unique_ptr<TBasicFrame> authorized(CreateSpecFrame(Authorized, nullptr));
    // Currency is chosen so that the picture shows its fields filled; in the initial state they
    // would be disabled.
    authorized->findChild<QComboBox *>("PaymentType")->setCurrentIndex(7);
    EXPECT_TRUE(SaveFramePicture(*authorized, "console-transactions", "PaymentFormsWithAuthorization"));
    std::unique_ptr<TBasicFrame> advance(CreateSpecFrame(TAdvanceFrameSpec, nullptr));
    EXPECT_TRUE(SaveFramePicture(*advance, "console-transactions", "Advance"));
}

} // namespace
