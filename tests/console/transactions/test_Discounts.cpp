// The discount frames, the discount rule and the goods check: their packets from the form (typed numbers in
// a "," and a "." locale), which fields are encoded, the description's enabling, the rule and goods answers
// read into the fields, and the catalogue rows of the sale frames of this area.
#include "test_DiscountsSupport.h"

#include "DateTimeSelector.h"
#include "FrameArticleReturn.h"
#include "FrameCheckEAN.h"
#include "FrameContribution.h"
#include "FrameDepositReturn.h"
#include "FrameDeposits.h"
#include "FrameDisbursement.h"
#include "FrameDiscountInReceiptItem.h"
#include "FrameDiscountInTaxGroup.h"
#include "FrameDiscountInTransaction.h"
#include "FrameDiscountRule.h"
#include "FrameDrawer.h"
#include "FrameResetDiscountsTable.h"
#include "FrameSetDiscountFromXQRT.h"
#include "FrameSubtotalDiscount.h"
#include "OperationsCatalogue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

using namespace console;
using namespace discounts_test;

namespace {

// Checks the frame specs of the discounts and of related sale operations from both ends: what
// bytes a filled form becomes, and what an answer writes back into it. Most tests work on a plain
// TFrameState that StateWith or InitialState prepares, pass it to Build, BuildRequest or Parse,
// and compare exact bytes or texts. A few create the real frame to see that its controls follow
// the same rules, and the last ones run it against the emulator over TCP and a pty. Date and time
// fields hold a double, so expected moments are built with the same EncodeDateTime.
double Moment(int Y, int M, int D, int H, int N, int S)
{
    return EncodeDateTime(QDate(Y, M, D), QTime(H, N, S));
}

// One form filling and the single packet it must give. Controls not listed in Fields keep the
// value InitialState gave them, so a changed default in a frame also changes the expected bytes
// here.
struct TPacketCase {
    const char *Name;
    const FrameSpec *Spec;
    // This only views its elements. The arrays behind it live as long as the local table
    // initialised with them, so a case must not be copied out of the test.
    std::initializer_list<std::pair<QString, QString>> Fields;
    QByteArray Packet;
};

// A number typed with either separator must leave with a "." in both locales. The server discount
// is the exception: its "1,5" reaches the packet unchanged.
TEST(Discounts, PacketsFromTheForm)
{
    // The combo index is not sent the same way by each frame. For the tax group and the receipt
    // item DiscountType goes out plus one, so index 3 becomes the 4 in "2;4;16", while the
    // subtotal and the transaction send the index itself, as in "3;16" and "8$n". The description
    // with its closing CR follows only for DescriptionType 16 in the tax group and subtotal
    // frames; the receipt item sends its Name under kind 0 too.
    const TPacketCase cases[] = {
        {"tax group, rate C, amount surcharge, own description",
         &TDiscountInTaxGroupFrameSpec,
         {{"PTU", "2"},
          {"DiscountType", "3"},
          {"DescriptionType", "16"},
          {"Total", "100"},
          {"Value", "5"},
          {"Description", "X"}},
         "2;4;16$L100/5/X\r"},
        {"tax group, a fixed description kind sends no description",
         &TDiscountInTaxGroupFrameSpec,
         {{"PTU", "2"},
          {"DiscountType", "3"},
          {"DescriptionType", "3"},
          {"Total", "100"},
          {"Value", "5"},
          {"Description", "X"}},
         "2;4;3$L100/5/"},
        {"tax group, typed decimals",
         &TDiscountInTaxGroupFrameSpec,
         {{"Total", "99,99"}, {"Value", "2.5"}},
         "0;1;0$L99.99/2.5/"},
        {"subtotal defaults with an empty value", &TSubtotalDiscountFrameSpec, {}, "0;0$Y100//"},
        {"subtotal, amount discount, own description",
         &TSubtotalDiscountFrameSpec,
         {{"DiscountType", "3"}, {"DescriptionType", "16"}, {"Value", "1,25"}, {"Description", "Stały"}},
         "3;16$Y100/1.25/Sta\xb3y\r"},
        {"transaction, kind 0 is sent as 0", &TDiscountInTransactionFrameSpec, {}, "0$nPromocja\r10/"},
        {"transaction, the last kind and a typed decimal",
         &TDiscountInTransactionFrameSpec,
         {{"DiscountType", "8"}, {"DiscountValue", "10,5"}},
         "8$nPromocja\r10.5/"},
        {"receipt item defaults",
         &TDiscountInReceiptItemFrameSpec,
         {},
         "0;1;0$L100/10/10/Rabat dla stalych klient\xf3w\r"},
        {"receipt item, rate G, amount surcharge, kind 16",
         &TDiscountInReceiptItemFrameSpec,
         {{"PTU", "6"},
          {"DiscountType", "3"},
          {"DescriptionType", "16"},
          {"Percent", "0"},
          {"Value", "0,5"},
          {"Name", "N"}},
         "6;4;16$L100/0/0.5/N\r"},
        {"server discount goes as typed, a \",\" stays",
         &TSetDiscountFromXQRTFrameSpec,
         {{"PositionIndex", "3"}, {"DiscountValue", "1,5"}},
         "@sd3/1,5/Rabat przys\xb3\x61ny z serwera\r"},
        {"reset of the discount table", &TResetDiscountsTableFrameSpec, {}, "@dc"},
    };
    for (const char *locale : Locales) {
        // The default locale is global to the process. The scope puts the old one back at the end
        // of each round, also when an assertion leaves the test early.
        LocaleScope scope(locale);
        for (const TPacketCase &c : cases)
            EXPECT_EQ(BuildPackets(*c.Spec, StateWith(*c.Spec, c.Fields), {}), TPackets{c.Packet})
                << c.Name << " in " << locale;
    }
}

// The same state feeds two packets: Build sends the whole rule, BuildRequest only the EAN that is
// asked about.
TEST(Discounts, RuleSendAndRequestPackets)
{
    TFrameState s =
        StateWith(TDiscountRuleFrameSpec,
                  {{"EAN", "5901234123457"}, {"Price", "1299"}, {"Identifier", "7"}, {"Limit", "50"}});
    // Set fills Index, Checked or Text and has no branch for Date, so the moments are written
    // straight into the state.
    s["StartDateAndTime"].Date = Moment(2024, 1, 2, 3, 4, 5);
    s["StopDateAndTime"].Date = Moment(2031, 12, 31, 23, 59, 58);
    // Both moments come first as twelve parameters with a two-digit year: 2024 gives "24" and 2031
    // gives "31". They differ in every part, so a swap of start and stop or of two parts shows.
    EXPECT_EQ(BuildPackets(TDiscountRuleFrameSpec, s, MazoviaContext()),
              TPackets{"24;01;02;03;04;05;31;12;31;23;59;58?r5901234123457\r1299/7/50/"});
    EXPECT_EQ(TDiscountRuleFrameSpec.BuildRequest(s, {}), TPackets{"?dg5901234123457\r"});

    TFrameState goods = StateWith(TCheckEANFrameSpec, {{"EAN", "123"}});
    EXPECT_EQ(TCheckEANFrameSpec.BuildRequest(goods, {}), TPackets{"?a123\r"});
}

// The defaults depend on the clock, so the test compares the two moments with each other and only
// loosely with today.
TEST(Discounts, RuleStartsNowAndEndsAMonthLater)
{
    const TFrameState s = InitialState(TDiscountRuleFrameSpec);
    QDate start, stop;
    QTime startTime, stopTime;
    ASSERT_TRUE(DecodeDateTime(s["StartDateAndTime"].Date, start, startTime));
    ASSERT_TRUE(DecodeDateTime(s["StopDateAndTime"].Date, stop, stopTime));
    // One day of difference is allowed because midnight may pass between creating the state and
    // reading the current date.
    EXPECT_LE(std::abs(start.daysTo(QDate::currentDate())), 1);
    // addMonths keeps to valid dates: a start on 31 January ends on the last day of February. The
    // stop is therefore derived from the decoded start and not from a number of days.
    EXPECT_EQ(stop, start.addMonths(1));
}

// Each encoded field turns "Łąka" into Mazovia bytes; each field sent as typed keeps Windows-1250.
TEST(Discounts, EncodedAndTypedFields)
{
    // Encoded tells which of the two byte forms must appear. Request picks BuildRequest instead of
    // Build. Also holds the settings without which the field would not be in the packet, such as
    // DescriptionType 16 for a description.
    struct TCase {
        const FrameSpec *Spec;
        QString Field;
        bool Encoded;
        bool Request;
        std::initializer_list<std::pair<QString, QString>> Also;
    };
    // Encoding is a property of the single field and not of its name or kind: Amount is recoded in
    // the deposit return but goes as typed in the article return.
    const TCase cases[] = {
        {&TDiscountInTransactionFrameSpec, "DiscountName", true, false, {}},
        {&TDiscountInTransactionFrameSpec, "DiscountValue", false, false, {}},
        {&TDiscountInTaxGroupFrameSpec, "Description", true, false, {{"DescriptionType", "16"}}},
        {&TDiscountInTaxGroupFrameSpec, "Total", false, false, {}},
        {&TSubtotalDiscountFrameSpec, "Description", true, false, {{"DescriptionType", "16"}}},
        {&TSubtotalDiscountFrameSpec, "Value", false, false, {}},
        {&TDiscountInReceiptItemFrameSpec, "Name", true, false, {}},
        {&TDiscountInReceiptItemFrameSpec, "Percent", false, false, {}},
        {&TSetDiscountFromXQRTFrameSpec, "DiscountDescription", false, false, {}},
        {&TSetDiscountFromXQRTFrameSpec, "PositionIndex", false, false, {}},
        {&TDiscountRuleFrameSpec, "EAN", false, false, {}},
        {&TDiscountRuleFrameSpec, "EAN", false, true, {}},
        {&TDiscountRuleFrameSpec, "Price", false, false, {}},
        {&TCheckEANFrameSpec, "EAN", false, true, {}},
        {&TDepositReturnFrameSpec, "Amount", true, false, {}},
        {&TArticleReturnFrameSpec, "Amount", false, false, {}},
        {&TContributionFrameSpec, "ConfirmationNumber", true, false, {{"ConfirmationNumberEnabled", "[x]"}}},
        {&TContributionFrameSpec, "PayerName", true, false, {{"PayerNameEnabled", "[x]"}}},
        {&TContributionFrameSpec, "Currency1", false, false, {{"PaymentForm", "7"}}},
        {&TDisbursementFrameSpec, "Value1", false, false, {}},
        {&TDisbursementFrameSpec, "Currency2", true, false, {{"ProtocolVersion", "1"}}},
    };
    const TBuildContext mazovia = MazoviaContext();
    for (const TCase &c : cases) {
        TFrameState s = StateWith(*c.Spec, c.Also);
        // The raw bytes are assigned after StateWith, so they bypass the conversion in Set and
        // React does not run for this field. What the packet shows is then the work of the builder
        // alone.
        s[c.Field].Text = Meadow1250;
        const TBuild &build = c.Request ? c.Spec->BuildRequest : c.Spec->Build;
        const TPackets packets = build(s, mazovia);
        // Guards the packets[0] below. It is fatal, so a failing row also ends the rows after it.
        ASSERT_EQ(packets.size(), 1) << c.Spec->FrameClass << " " << c.Field.toStdString();
        // The two checks belong together. A field missing from the packet contains neither form
        // and fails one of them; a field sent in both forms fails the other.
        EXPECT_EQ(packets[0].contains(MeadowMazovia), c.Encoded)
            << c.Spec->FrameClass << " " << c.Field.toStdString();
        EXPECT_EQ(packets[0].contains(Meadow1250), !c.Encoded)
            << c.Spec->FrameClass << " " << c.Field.toStdString();
    }
}

// The description may be edited only with kind 16, the last one. The rule is checked on the state
// first, then through real controls.
TEST(Discounts, DescriptionOnlyForTheUsersOwnKind)
{
    for (const FrameSpec *spec : {&TDiscountInTaxGroupFrameSpec, &TSubtotalDiscountFrameSpec}) {
        EXPECT_FALSE(InitialState(*spec).Enabled("Description")) << spec->FrameClass << " as created";
        // 0 and 16 are the ends of the range, and 15 catches a comparison that is off by one.
        for (int kind : {0, 1, 15, 16})
            EXPECT_EQ(StateWith(*spec, {{"DescriptionType", QString::number(kind)}}).Enabled("Description"),
                      kind == 16)
                << spec->FrameClass << " kind " << kind;
    }

    // The same through the frame's controls.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TSubtotalDiscountFrameSpec, nullptr));
    auto *kind = frame->findChild<QComboBox *>("DescriptionType");
    auto *description = frame->findChild<QLineEdit *>("Description");
    ASSERT_TRUE(kind && description);
    // Seventeen entries make 16 the last valid index, which is the one that opens the description.
    EXPECT_EQ(kind->count(), 17);
    EXPECT_EQ(kind->itemText(5), "\"staly klient\"");
    EXPECT_FALSE(description->isEnabled());
    // Changing the index from code emits the combo's change signal as a user's choice would, so no
    // call to React is needed here.
    kind->setCurrentIndex(16);
    EXPECT_TRUE(description->isEnabled());
    kind->setCurrentIndex(2);
    EXPECT_FALSE(description->isEnabled());
}

// The field must be exactly fourteen digits, year to second, and form a real date and time.
// Everything else gives 0 and no exception.
TEST(Discounts, RuleMomentFields)
{
    // The last two rows have the right length of 14 characters, so only a check of each character
    // rejects them. A plain conversion to a number could accept the leading minus.
    const struct {
        QByteArray Field;
        double Value;
    } cases[] = {
        {"20240102030405", Moment(2024, 1, 2, 3, 4, 5)},
        {"20241231235959", Moment(2024, 12, 31, 23, 59, 59)},
        {"2024010203040", 0},   // 13 digits
        {"202401020304050", 0}, // 15 digits
        {"", 0},
        {"20241302030405", 0}, // month 13
        {"20230229120000", 0}, // no 29 February in 2023
        {"20240102250000", 0}, // hour 25
        {"2024010203040x", 0},
        {"-0240102030405", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DiscountRuleMoment(c.Field), c.Value) << c.Field.toStdString();
}

// Parse takes the whole framed answer. The digit after the command is the result, 0 for found and
// 1 for not found, and the fields follow it, each closed by "/".
TEST(Discounts, AnswersIntoTheFields)
{
    TFrameState rule = InitialState(TDiscountRuleFrameSpec);
    // The stop moment has only 13 digits on purpose: it becomes 0 while the start before it and
    // the price after it are still read.
    TDiscountRuleFrameSpec.Parse(rule, "\x1bP1?dg0/20240102030405/2024010203040/1299/7/50/3A\x1b\\");
    EXPECT_EQ(FromBytes(rule.Text("State")), "Promocja znaleziona");
    EXPECT_DOUBLE_EQ(rule["StartDateAndTime"].Date, Moment(2024, 1, 2, 3, 4, 5));
    EXPECT_DOUBLE_EQ(rule["StopDateAndTime"].Date, 0);
    EXPECT_EQ(rule.Text("Price"), "1299");
    EXPECT_EQ(rule.Text("Identifier"), "7");
    EXPECT_EQ(rule.Text("Limit"), "50") << "the check digits after the last field are no field";

    // The same state is used again, because only fields that already hold values can show that a
    // short answer empties them.
    TDiscountRuleFrameSpec.Parse(rule, "\x1bP?dg1/7A\x1b\\");
    EXPECT_EQ(FromBytes(rule.Text("State")), "Brak promocji");
    EXPECT_EQ(rule.Text("Price"), "") << "missing fields empty the shown ones";

    TFrameState goods = InitialState(TCheckEANFrameSpec);
    TCheckEANFrameSpec.Parse(goods, "\x1bP?a0/1234/00\x1b\\");
    EXPECT_EQ(FromBytes(goods.Text("State")), "Towar znaleziony");
    EXPECT_EQ(goods.Text("Price"), "1234");
    // Not found does not mean no price: the field the answer carries is shown, here "0".
    TCheckEANFrameSpec.Parse(goods, "\x1bP?a1/0/00\x1b\\");
    EXPECT_EQ(FromBytes(goods.Text("State")), "Brak towaru w bazie");
    EXPECT_EQ(goods.Text("Price"), "0");
}

// The catalogue rows of this area's frames: each has its FrameSpec, whose class and bit are the row's, the
// defaults build, object names are unique and each control is found on the frame by its name.
TEST(Discounts, CatalogueRowsOfTheSaleFrames)
{
    const QSet<int> tags{69, 70, 71, 90, 146, 147, 148, 149, 29, 12, 13, 35, 36, 27};
    // Rows with other tags are skipped without a word, so the comparison with tags at the end is
    // what notices a row that has gone from the catalogue.
    QSet<int> seen;
    for (const TOperationEntry &entry : OperationEntries()) {
        if (!tags.contains(entry.Tag))
            continue;
        seen.insert(entry.Tag);
        // Fatal because the spec is dereferenced on the next line.
        ASSERT_TRUE(entry.Spec) << entry.FrameClass;
        const FrameSpec &spec = *entry.Spec;
        EXPECT_STREQ(spec.FrameClass, entry.FrameClass);
        EXPECT_EQ(spec.Flags, entry.FlagsBit) << entry.FrameClass;
        QSet<QString> names;
        for (const TFormLine &line : spec.Form) {
            EXPECT_FALSE(names.contains(line.Name)) << entry.FrameClass << " " << line.Name.toStdString();
            names.insert(line.Name);
        }
        TFrameState initial = InitialState(spec);
        // Build and BuildRequest are both optional, so each is called only where the spec sets it.
        if (spec.Build) {
            // The row with tag 29 may build no packet from its defaults. The others must give at
            // least one.
            EXPECT_FALSE(BuildPackets(spec, initial, {}).isEmpty() && entry.Tag != 29) << entry.FrameClass;
        }
        if (spec.BuildRequest) {
            EXPECT_EQ(spec.BuildRequest(initial, {}).size(), 1) << entry.FrameClass;
        }
        std::unique_ptr<TBasicFrame> frame(CreateOperationFrame(entry, nullptr));
        // The object name is the class name without its first character, hence the + 1; the
        // picture below is named the same way.
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(entry.FrameClass + 1));
        EXPECT_EQ(frame->Flags, entry.FlagsBit);
        // Looking for a plain QWidget accepts whatever kind of control the form line produced, as
        // long as its object name is the line's name.
        for (const QString &name : names)
            EXPECT_TRUE(frame->findChild<QWidget *>(name)) << entry.FrameClass << " " << name.toStdString();
        EXPECT_TRUE(
            SaveFramePicture(*frame, "console-transactions", QString::fromLatin1(entry.FrameClass + 1)));
    }
    EXPECT_EQ(seen, tags);
}

// The parameter is the transport: true for TCP, false for a pty.
class DiscountsOnEmulator : public ::testing::TestWithParam<bool> {};

TEST_P(DiscountsOnEmulator, RuleReadFillsTheFields)
{
    TFrameOnEmulator on(GetParam());
    ASSERT_TRUE(on.On.Connected);
    on.Emu.withState([](EmulatorState &s) {
        // The value is the body of the answer, from the result digit on. Its stop moment is one
        // digit short again, so the selector must show 0.
        s.values["discount rule 5901234123457"] = "0/20240102030405/2024010203040/1299/7/50/";
    });
    auto frame = on.Frame(TDiscountRuleFrameSpec);
    frame->findChild<QLineEdit *>("EAN")->setText("5901234123457");
    // Reading belongs to TSendOrReadFrame and not to the basic frame. The cast gives null for a
    // frame that cannot read, so it is checked before use.
    auto *reader = dynamic_cast<TSendOrReadFrame *>(frame.get());
    ASSERT_TRUE(reader);
    reader->ExecuteRead();

    EXPECT_EQ(frame->findChild<QLineEdit *>("State")->text(), "Promocja znaleziona");
    EXPECT_DOUBLE_EQ(frame->findChild<TDateTimeSelector *>("StartDateAndTime")->DateTime(),
                     Moment(2024, 1, 2, 3, 4, 5));
    EXPECT_DOUBLE_EQ(frame->findChild<TDateTimeSelector *>("StopDateAndTime")->DateTime(), 0);
    EXPECT_EQ(frame->findChild<QLineEdit *>("Price")->text(), "1299");
    EXPECT_EQ(frame->findChild<QLineEdit *>("Limit")->text(), "50");
    // Only the request may go out. A rule packet in this list would mean that reading had also
    // changed the device.
    EXPECT_EQ(on.Frames(), QByteArrayList{"?dg5901234123457\r"});

    // A check digit the answer got wrong is not looked at.
    on.Emu.addFault(EmulatorFault::badCheck("?dg"));
    // Emptied first, so that the "1299" below can only come from the second answer.
    frame->findChild<QLineEdit *>("Price")->clear();
    EXPECT_NO_THROW(reader->ExecuteRead());
    EXPECT_EQ(frame->findChild<QLineEdit *>("Price")->text(), "1299");
    // back() on an empty list is undefined, so this must stop the test. The check after it proves
    // that the fault took effect; without it the read could have succeeded on an intact answer.
    ASSERT_FALSE(on.Emu.transcript().isEmpty());
    EXPECT_FALSE(ChecksumIsValid(on.Emu.transcript().back().answer)) << "the fault spoilt the check digits";
}

// The frame of the answer must be checked before anything is written, so a failed run leaves the
// form as it was.
TEST_P(DiscountsOnEmulator, UnframedGoodsAnswerRaisesBeforeAFieldChanges)
{
    TFrameOnEmulator on(GetParam());
    ASSERT_TRUE(on.On.Connected);
    on.Emu.withState([](EmulatorState &s) {
        s.values["goods 123"] = "0/455/";
        s.values["discounts unframed"] = "1";
    });
    auto frame = on.Frame(TCheckEANFrameSpec);
    frame->findChild<QLineEdit *>("EAN")->setText("123");
    // Marker values that differ from what the answer would write, "Towar znaleziony" and "455", so
    // a partial update shows.
    frame->findChild<QLineEdit *>("State")->setText("przed");
    frame->findChild<QLineEdit *>("Price")->setText("1");
    // A try block instead of EXPECT_THROW, because the text of the exception is checked too.
    // Reaching ADD_FAILURE means nothing was thrown.
    try {
        frame->Execute();
        ADD_FAILURE() << "no frame error";
    } catch (const EInvalidPacketFrame &e) {
        EXPECT_TRUE(e.Message().contains("ma nieprawidłową ramkę")) << e.Message().toStdString();
    }
    EXPECT_EQ(frame->findChild<QLineEdit *>("State")->text(), "przed");
    EXPECT_EQ(frame->findChild<QLineEdit *>("Price")->text(), "1");

    // The same frame and link are used again with framed answers, which shows that the error left
    // both usable.
    on.Emu.withState([](EmulatorState &s) { s.values["discounts unframed"] = "0"; });
    frame->Execute();
    EXPECT_EQ(frame->findChild<QLineEdit *>("State")->text(), "Towar znaleziony");
    EXPECT_EQ(frame->findChild<QLineEdit *>("Price")->text(), "455");
}

// The lambda names the runs by transport, so a failure reads as Tcp or Pty and not as an index.
INSTANTIATE_TEST_SUITE_P(TcpAndPty, DiscountsOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
