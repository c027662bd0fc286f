// Cash paid in and out: the twin frames' wording, their enabling by protocol version, payment form and boxes,
// and their packets (parameters, typed numbers in a "," and a "." locale, extra lines that drop only trailing
// empty fields, the Macedonian form), and a cash-in on the emulator.
#include "test_DiscountsSupport.h"

#include "FrameContribution.h"
#include "FrameDisbursement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace console;
using namespace discounts_test;

namespace {

// Comparing the two key lists proves that both frames have the same control names. The enabling
// test below depends on that: it runs one table of names over both specs.
TEST(CashInOut, TwinsDifferInTheirWordingOnly)
{
    const TFrameState in = InitialState(TContributionFrameSpec), out = InitialState(TDisbursementFrameSpec);
    EXPECT_EQ(TContributionFrameSpec.Title, "Wpłata do kasy");
    EXPECT_EQ(TDisbursementFrameSpec.Title, "Wypłata z kasy");
    EXPECT_EQ(in["PaymentForm"].Caption, "Rodzaj wpłaty 1");
    EXPECT_EQ(out["PaymentForm"].Caption, "Rodzaj wypłaty 1");
    EXPECT_EQ(out["Currency2"].Caption, "Waluta wypłaty 2");
    EXPECT_EQ(in["PayerName"].Caption, "Nazwa wpłacającego");
    EXPECT_EQ(out["PayerNameEnabled"].Caption, "Nazwa wypłacającego");
    EXPECT_EQ(in.Controls.keys(), out.Controls.keys());
    // Equal item lists make an index mean the same payment form in both frames. With twelve items
    // the last index is 11, which the packet cases below expect on the wire as 99, so an index is
    // not always its own code.
    EXPECT_EQ(in["PaymentForm"].Items, out["PaymentForm"].Items);
    EXPECT_EQ(in["PaymentForm"].Items.size(), 12);
}

TEST(CashInOut, EnablingByVersionFormAndBoxes)
{
    // The position in this list is the link to the Enabled flags. The loop runs to names.size(),
    // so a name added here needs a flag at the same place in each row, or the index runs past the
    // end of the shorter list.
    const QStringList names{
        "PaymentForm", "SignaturePlace", "ConfirmationNumberEnabled", "PayerNameEnabled", "Value2",
        "Currency2",   "Currency1",      "ConfirmationNumber",        "PayerName"};
    // The rows show which setting wins. Version 1 turns off the four controls at the front and
    // turns on Value2 and Currency2, whatever the form or the boxes say. Currency1 needs form 7
    // without version 1: with both set, its flag is false again. A checked box opens its text
    // field only while the box itself is enabled.
    const struct {
        const char *Name;
        std::initializer_list<std::pair<QString, QString>> Fields;
        QList<bool> Enabled; // in the order of names
    } cases[] = {
        {"as created", {}, {true, true, true, true, false, false, false, false, false}},
        {"Macedonian",
         {{"ProtocolVersion", "1"}},
         {false, false, false, false, true, true, false, false, false}},
        {"Polish, currency form",
         {{"PaymentForm", "7"}},
         {true, true, true, true, false, false, true, false, false}},
        {"Macedonian, currency form",
         {{"PaymentForm", "7"}, {"ProtocolVersion", "1"}},
         {false, false, false, false, true, true, false, false, false}},
        {"boxes checked",
         {{"ConfirmationNumberEnabled", "[x]"}, {"PayerNameEnabled", "[x]"}},
         {true, true, true, true, false, false, false, true, true}},
        {"boxes checked but disabled by the Macedonian version",
         {{"ConfirmationNumberEnabled", "[x]"}, {"PayerNameEnabled", "[x]"}, {"ProtocolVersion", "1"}},
         {false, false, false, false, true, true, false, false, false}},
    };
    for (const FrameSpec *spec : {&TContributionFrameSpec, &TDisbursementFrameSpec})
        for (const auto &c : cases) {
            // The state is built anew for each spec and row, so no setting carries over from one
            // case to the next.
            const TFrameState s = StateWith(*spec, c.Fields);
            for (int i = 0; i < names.size(); ++i)
                EXPECT_EQ(s.Enabled(names[i]), c.Enabled[i])
                    << spec->FrameClass << ", " << c.Name << ": " << names[i].toStdString();
        }
}

TEST(CashInOut, Packets)
{
    // Three contexts: a cashier alone, cashier and cash desk, and the ignored parameter alone. A
    // case points to one of them, and nullptr stands for a default-built context.
    TBuildContext names;
    names.CashierName = "Jan";
    // Copied after the cashier is set, so it holds both names.
    TBuildContext both = names;
    both.CashDeskName = "K1";
    TBuildContext ignored;
    ignored.IgnoredParameter = "5";
    // The text lines go in a fixed order: cash desk, cashier, confirmation, payer, currency. A
    // field is found by its place, so empty lines before a filled one must stay: payer "X" alone
    // gives "\r\r\rX\r", and a currency alone has four empty lines before it. The Macedonian form
    // keeps its two leading lines even when empty, then sends the second value and currency. The
    // 440 and 2.34 come from the initial state, since those cases set no amount.
    const struct {
        const char *Name;
        const FrameSpec *Spec;
        std::initializer_list<std::pair<QString, QString>> Fields;
        const TBuildContext *Context;
        QByteArray Packet;
    } cases[] = {
        {"cash in, card, no boxes, no names",
         &TContributionFrameSpec,
         {{"PaymentForm", "1"}},
         nullptr,
         "1#i440/"},
        {"cash in, card, payer after empty lines",
         &TContributionFrameSpec,
         {{"PaymentForm", "1"}, {"PayerNameEnabled", "[x]"}, {"PayerName", "X"}},
         nullptr,
         "1#i440/\r\r\rX\r"},
        {"cash out, euro with the signature place",
         &TDisbursementFrameSpec,
         {{"PaymentForm", "11"}, {"SignaturePlace", "[x]"}},
         nullptr,
         "99;1#d440/"},
        {"cash out, euro", &TDisbursementFrameSpec, {{"PaymentForm", "11"}}, nullptr, "99#d440/"},
        {"cash in, cash with the signature place",
         &TContributionFrameSpec,
         {{"SignaturePlace", "[x]"}},
         nullptr,
         "0;1#i440/"},
        {"cash in, a typed decimal", &TContributionFrameSpec, {{"Value1", "10,5"}}, nullptr, "0#i10.5/"},
        {"cashier only: an empty cash-desk line first",
         &TContributionFrameSpec,
         {},
         &names,
         "0#i440/\rJan\r"},
        {"both names, confirmation",
         &TDisbursementFrameSpec,
         {{"ConfirmationNumberEnabled", "[x]"}, {"ConfirmationNumber", "77"}},
         &both,
         "0#d440/K1\rJan\r77\r"},
        {"a checked box with an empty field adds nothing at the end",
         &TContributionFrameSpec,
         {{"ConfirmationNumberEnabled", "[x]"}},
         &names,
         "0#i440/\rJan\r"},
        {"currency form: the currency last, as typed",
         &TContributionFrameSpec,
         {{"PaymentForm", "7"}, {"Currency1", "EUR"}},
         nullptr,
         "7#i440/\r\r\r\rEUR\r"},
        {"a currency of another form is not sent",
         &TContributionFrameSpec,
         {{"Currency1", "EUR"}},
         nullptr,
         "0#i440/"},
        {"Macedonian, no ignored parameter, no names",
         &TContributionFrameSpec,
         {{"ProtocolVersion", "1"}},
         nullptr,
         "#i440/\r\r2.34/\r"},
        {"Macedonian with ignored parameter, names, currency",
         &TDisbursementFrameSpec,
         {{"ProtocolVersion", "1"}, {"Value2", "1,5"}, {"Currency2", "MKD"}, {"SignaturePlace", "[x]"}},
         &ignored,
         "5#d440/\r\r1.5/MKD\r"},
    };
    // One table serves both locales, so a typed "10,5" has to come out as 10.5 even where the
    // default decimal sign is a point, and the packet has a point even where it is a comma.
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const auto &c : cases)
            EXPECT_EQ(
                BuildPackets(*c.Spec, StateWith(*c.Spec, c.Fields), c.Context ? *c.Context : TBuildContext{}),
                TPackets{c.Packet})
                << c.Name << " in " << locale;
    }
    // The names are encoded.
    EXPECT_EQ(BuildPackets(TContributionFrameSpec, InitialState(TContributionFrameSpec),
                           MazoviaContext(Meadow1250, {})),
              TPackets{"0#i440/" + MeadowMazovia + "\r"});
}

class CashOnEmulator : public ::testing::TestWithParam<bool> {};

// Works through the real widgets, so it also covers what the state tests cannot: that a change of
// a control reaches the state and the enabling comes back to the widgets.
TEST_P(CashOnEmulator, CashInFromTheControls)
{
    TFrameOnEmulator on(GetParam());
    ASSERT_TRUE(on.On.Connected);
    // Chosen before the frame runs, because the payer's name is expected in the request as Mazovia
    // bytes.
    on.On.Link->SetCharacterSet(2);
    auto frame = on.Frame(TContributionFrameSpec);
    frame->findChild<QComboBox *>("PaymentForm")->setCurrentIndex(1);
    auto *payer = frame->findChild<QLineEdit *>("PayerName");
    // Checked before and after the box is ticked, so the later result is known to come from the
    // tick and not from the start-up state.
    EXPECT_FALSE(payer->isEnabled());
    frame->findChild<QCheckBox *>("PayerNameEnabled")->setChecked(true);
    EXPECT_TRUE(payer->isEnabled());
    payer->setText("Łąka");
    frame->Execute();
    ASSERT_TRUE(on.Emu.waitForRequests(1));
    // Waiting on after the first request gives a surplus packet time to arrive, and the comparison
    // with a list of one would then fail.
    on.Emu.waitForIdle();
    EXPECT_EQ(on.Frames(), QByteArrayList{"1#i440/\r\r\r" + MeadowMazovia + "\r"});
    // Both parameter runs would write a picture under the same name, so only the TCP run saves it.
    if (GetParam()) {
        EXPECT_TRUE(SaveFramePicture(*frame, "console-transactions", "Contribution"));
    }
}

INSTANTIATE_TEST_SUITE_P(TcpAndPty, CashOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
