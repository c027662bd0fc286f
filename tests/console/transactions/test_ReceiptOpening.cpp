// The receipt start, the transaction cancel, the buyer identifier, the additional lines and the one-item
// receipt: their packets, their enabling, encoded and as-typed fields, and runs on the device emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "ConsoleControls.h"
#include "DQX210.Protocol.h"
#include "FrameBuyerIdentifier.h"
#include "FrameReceiptAdditionalLines.h"
#include "FrameReceiptCancel.h"
#include "FrameReceiptLines.h"
#include "FrameReceiptOpen.h"
#include "FrameSingleLineReceipt.h"
#include "MessageBoxes.h"
#include "TypingLocales.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Compares packets byte for byte with hand-written expectations. Most tests start from
// InitialState of a frame spec, change fields in that plain state, run the spec's handler through
// React where lists or enabling depend on it, and pass the state to BuildPackets or BuildRequest
// with a context that holds names and a text encoder. The later tests drive real frames against an
// emulated device and read back its transcript. The enumerators are item positions in the
// "Protocol" combo, so their order must follow that list.
enum { V123, V4, VPharmacy, VMacedonian, V5, VKenya };

// Sets a combo's index as a change of it does, then its handler.
void Choose(const FrameSpec &Spec, TFrameState &S, const QString &Combo, int Index)
{
    // Index and Text are both written before the handler runs, so it sees the same pair that a
    // real selection would leave.
    S[Combo].Index = Index;
    // An index outside the list gives an empty text instead of reading past the items.
    S[Combo].Text =
        Index >= 0 && Index < S[Combo].Items.size() ? ToBytes(S[Combo].Items[Index]) : QByteArray();
    // The handler comes last because it may refill another combo or change enabling according to
    // the values just stored.
    Spec.React(S, Combo);
}

// Numbering from 1 shows in a failed comparison which lines were cut: Lines(3) gives L1, L2, L3,
// and Lines(0) gives an empty list.
QList<QByteArray> Lines(int Count)
{
    QList<QByteArray> lines;
    for (int i = 1; i <= Count; ++i)
        lines << "L" + QByteArray::number(i);
    return lines;
}

// Rows fill the members by position, so a new member in the middle shifts the existing rows. Type
// is an index into the list of the chosen variant and its meaning moves with it: 2 is a return in
// the Macedonian list but a credit note in the Kenyan one.
struct TOpenCase {
    const char *Note;
    int Variant, Type;
    QList<QByteArray> Memo;
    int IdType = 0;
    bool PL = false;
    QByteArray Id, Reference, Count = "1";
    QByteArray Packet;
};

// The variant is chosen first because its handler refills the receipt types. Type 7, for example,
// exists only in the Kenyan list of eight, while the initial state offers two. The remaining
// fields are stored directly, without a handler, since the packet is built from their values.
TFrameState OpenState(const TOpenCase &C)
{
    TFrameState s = InitialState(TReceiptOpenFrameSpec);
    Choose(TReceiptOpenFrameSpec, s, "Protocol", C.Variant);
    Choose(TReceiptOpenFrameSpec, s, "ReceiptType", C.Type);
    Choose(TReceiptOpenFrameSpec, s, "CustomerIdType", C.IdType);
    s["AdditionalLines"].Lines = C.Memo;
    s["PLInNIP"].Checked = C.PL;
    s["CustomerId"].Text = C.Id;
    s["ReferenceNumber"].Text = C.Reference;
    s["LinesCount"].Text = C.Count;
    return s;
}

TEST(ReceiptOpen, PacketOfEveryVariant)
{
    // The expected memo text stops at L10 although the first row supplies twelve lines, which pins
    // the limit of ten.
    QByteArray ten;
    for (const QByteArray &line : Lines(10))
        ten += line + "\r";
    // The first parameter is the line count, sent as 0 for a plain ON-LINE receipt, and the second
    // the number of memo lines. Parameters for the buyer appear only when needed: variant 5 sends
    // "0;0$h" when plain, but "0;0;0;3;0$h" with identifier type 3. An identifier typed under type
    // 0 is left out, as in the pharmacy row with "123". The last Kenyan parameter is the note
    // kind: types 2, 4 and 7 give 1, 2 and 3, and a receipt gives 0.
    const std::vector<TOpenCase> cases{
        {"ON-LINE, 12 lines", V123, 0, Lines(12), 0, false, "", "", "1", "0;10$h" + ten},
        {"OFF-LINE carries the count", V123, 1, Lines(1), 0, false, "", "", "7", "7;1$hL1\r"},
        {"4", V4, 1, Lines(2), 0, false, "", "", "3", "3$h"},
        {"pharmacy: three lines at most", VPharmacy, 0, Lines(5), 0, false, "", "", "1", "0;3$sL1\rL2\rL3\r"},
        {"pharmacy NIP", VPharmacy, 0, Lines(1), 1, true, "123", "", "1", "0;1;1;1$sL1\r123\r"},
        {"pharmacy PL only", VPharmacy, 0, Lines(1), 0, true, "123", "", "1", "0;1;0;1$sL1\r"},
        {"Macedonian return", VMacedonian, 2, Lines(3), 0, false, "", "", "4", "0;0;1$h"},
        {"Macedonian OFF-LINE return", VMacedonian, 3, {}, 0, false, "", "", "4", "4;0;1$h"},
        {"Macedonian sale", VMacedonian, 0, {}, 0, false, "", "", "4", "0;0;0$h"},
        {"5 PL only", V5, 0, Lines(1), 0, true, "", "", "1", "0;1;0;0;1$hL1\r"},
        {"5 PESEL", V5, 0, {}, 3, false, "85010112345", "", "1", "0;0;0;3;0$h85010112345\r"},
        {"5 plain", V5, 0, {}, 0, false, "", "", "1", "0;0$h"},
        {"Kenya credit note, reference", VKenya, 2, {}, 0, false, "", "R1", "1", "0;0;0;0;0;1$hk\rR1\r"},
        {"Kenya credit note, NIP and reference",
         VKenya,
         2,
         {},
         1,
         true,
         "123",
         "R1",
         "1",
         "0;0;0;1;1;1$hk123\rR1\r"},
        {"Kenya debit note OFF-LINE counts", VKenya, 7, Lines(1), 0, false, "", "", "5",
         "5;1;0;0;0;3$hkL1\r"},
        {"Kenya ON-LINE note counts too", VKenya, 4, {}, 0, false, "", "", "5", "5;0;0;0;0;2$hk"},
        {"Kenya receipt: no reference", VKenya, 0, {}, 0, false, "", "R1", "5", "0;0;0;0;0;0$hk"},
    };
    // Comparing whole packet lists also fails when a second packet is built. The empty context
    // leaves names and encoding out of the picture.
    for (const TOpenCase &c : cases)
        EXPECT_EQ(BuildPackets(TReceiptOpenFrameSpec, OpenState(c), {}), TPackets{c.Packet}) << c.Note;
}

// One state is carried through the whole sequence, so the order of the steps matters: a step
// starts from whatever the previous one left selected.
TEST(ReceiptOpen, EnablingFollowsVariantAndType)
{
    // A new state already stands on variant 5 with its two receipt types, before any handler is
    // called here.
    TFrameState s = InitialState(TReceiptOpenFrameSpec);
    EXPECT_EQ(s.Index("Protocol"), V5);
    EXPECT_EQ(s["ReceiptType"].Items, QStringList({"Paragon ON-LINE", "Paragon OFF-LINE"}));
    EXPECT_FALSE(s.Enabled("LinesCount"));
    EXPECT_TRUE(s.Enabled("CustomerIdType"));
    EXPECT_FALSE(s.Enabled("CustomerId")) << "type Brak";
    EXPECT_FALSE(s.Enabled("ReferenceNumber"));

    // Types is the expected number of receipt types after the refill; the two flags are the
    // expected enabling of the memo and of the identifier type.
    struct TVariantRow {
        int Variant, Types;
        bool Lines, CustomerIdType;
    };
    // Kenya has to stay the last row: the loop over eight receipt types further down runs in the
    // variant this loop leaves behind.
    for (const TVariantRow &r :
         {TVariantRow{V123, 2, true, false}, TVariantRow{V4, 2, false, false},
          TVariantRow{VPharmacy, 2, true, true}, TVariantRow{VMacedonian, 4, true, false},
          TVariantRow{V5, 2, true, true}, TVariantRow{VKenya, 8, true, true}}) {
        Choose(TReceiptOpenFrameSpec, s, "Protocol", r.Variant);
        EXPECT_EQ(s["ReceiptType"].Items.size(), r.Types) << r.Variant;
        EXPECT_EQ(s.Enabled("AdditionalLines"), r.Lines) << r.Variant;
        EXPECT_EQ(s.Enabled("CustomerIdType"), r.CustomerIdType) << r.Variant;
        // Choosing type 1 opens the identifier field only where the variant supports identifiers,
        // so in variants such as 4 the field must stay closed in spite of the choice.
        Choose(TReceiptOpenFrameSpec, s, "CustomerIdType", 1);
        EXPECT_EQ(s.Enabled("CustomerId"), r.CustomerIdType) << r.Variant;
        // Going back to type 0 closes the field and also gives the next row a neutral start.
        Choose(TReceiptOpenFrameSpec, s, "CustomerIdType", 0);
        EXPECT_FALSE(s.Enabled("CustomerId"));
    }
    // Kenya: the OFF-LINE kinds 1, 3 and 5 take a line count; notes (above 1) a reference.
    const bool lines[] = {false, true, false, true, false, true, false, false};
    // The bound equals the size of the Kenyan list and of the table above; the three have to
    // change together.
    for (int type = 0; type < 8; ++type) {
        Choose(TReceiptOpenFrameSpec, s, "ReceiptType", type);
        EXPECT_EQ(s.Enabled("LinesCount"), lines[type]) << type;
        EXPECT_EQ(s.Enabled("ReferenceNumber"), type > 1) << type;
    }

    // Refilled types keep the index where the new list is long enough, else item 0.
    Choose(TReceiptOpenFrameSpec, s, "ReceiptType", 3);
    // Kenya type 3 is still selected here. The Macedonian list has four items, so index 3
    // survives, but its text must now come from the new list.
    Choose(TReceiptOpenFrameSpec, s, "Protocol", VMacedonian);
    EXPECT_EQ(s.Index("ReceiptType"), 3);
    EXPECT_EQ(s.Text("ReceiptType"), ToBytes("Paragon OFF-LINE - zwrot"));
    EXPECT_TRUE(s.Enabled("LinesCount"));
    // Variant 5 has two items, so index 3 no longer fits and falls back to 0, an ON-LINE receipt
    // without a line count.
    Choose(TReceiptOpenFrameSpec, s, "Protocol", V5);
    EXPECT_EQ(s.Index("ReceiptType"), 0);
    EXPECT_FALSE(s.Enabled("LinesCount")) << "the type's handler ran after the refill";

    // The same through the widgets, labels included.
    TReceiptOpenFrame frame;
    // Changing the current index of a real combo emits Qt's signal, so the frame's own wiring has
    // to run the handlers that Choose called by hand above.
    auto *protocol = frame.findChild<QComboBox *>("Protocol");
    auto *type = frame.findChild<QComboBox *>("ReceiptType");
    protocol->setCurrentIndex(VKenya);
    EXPECT_EQ(type->count(), 8);
    // Index 5 suits both checks: it opens the line count and the reference in Kenya, and it does
    // not fit the four Macedonian types, which forces the fall back to 0.
    type->setCurrentIndex(5);
    EXPECT_TRUE(frame.findChild<QLineEdit *>("LinesCount")->isEnabled());
    EXPECT_TRUE(frame.findChild<QLabel *>("ReferenceNumberLabel")->isEnabled());
    protocol->setCurrentIndex(VMacedonian);
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_FALSE(frame.findChild<QLabel *>("LinesCountLabel")->isEnabled());
    protocol->setCurrentIndex(V4);
    EXPECT_FALSE(frame.findChild<QPlainTextEdit *>("AdditionalLines")->isEnabled());
}

// Set receives a fresh initial state and changes only what the row is about, so the spec's
// defaults are part of what Packet expects.
struct TPacketCase {
    const char *Note;
    std::function<void(TFrameState &)> Set;
    QByteArray Packet;
};

// The state is rebuilt for every row, so rows can be reordered or removed without affecting each
// other. It goes through BuildPackets; the one-item receipt, which waits for an answer, is tested
// through BuildRequest instead.
void ExpectPackets(const FrameSpec &Spec, const std::vector<TPacketCase> &Cases,
                   const TBuildContext &Context = {})
{
    for (const TPacketCase &c : Cases) {
        TFrameState s = InitialState(Spec);
        c.Set(s);
        EXPECT_EQ(BuildPackets(Spec, s, Context), TPackets{c.Packet}) << Spec.FrameClass << ": " << c.Note;
    }
}

TEST(ReceiptCancel, Packets)
{
    // Returns a setter for one combination of both check boxes and their fields. The inner lambda
    // captures by value because it is called after this one has returned, when references to the
    // arguments would dangle.
    auto boxes = [](bool End, int Type, bool System, QByteArray Number) {
        return [=](TFrameState &S) {
            S["UseEndType"].Checked = End;
            S["EndType"].Index = Type;
            S["UseSystemNumber"].Checked = System;
            S["SystemNumber"].Text = Number;
            TReceiptCancelFrameSpec.React(S, "UseEndType");
        };
    };
    // A field behind an unchecked box is ignored even when filled: the first row has type 2 and
    // number "12" but sends just "0$e". With only the number checked, the unused end type still
    // takes its position as 0, giving "0;0;1$e12\r".
    ExpectPackets(TReceiptCancelFrameSpec, {{"nothing checked", boxes(false, 2, false, "12"), "0$e"},
                                            {"system number", boxes(false, 2, true, "12"), "0;0;1$e12\r"},
                                            {"end type", boxes(true, 2, false, "12"), "0;2$e"},
                                            {"both", boxes(true, 1, true, "7"), "0;1;1$e7\r"}});
    // Names come from the context, not from the state, and go in front of the system number.
    TBuildContext names;
    names.CashDeskName = "K1";
    names.CashierName = "Jan";
    ExpectPackets(TReceiptCancelFrameSpec,
                  {{"names", boxes(false, 0, false, ""), "0$eK1\rJan\r"},
                   {"names and number", boxes(false, 0, true, "12"), "0;0;1$eK1\rJan\r12\r"}},
                  names);
    // With a cashier but no cash desk, the empty first name still sends its carriage return, so
    // the position tells the device which name it has got: "0$e\rJan\r".
    TBuildContext cashier;
    cashier.CashierName = "Jan";
    ExpectPackets(TReceiptCancelFrameSpec, {{"one name: both go", boxes(false, 0, false, ""), "0$e\rJan\r"}},
                  cashier);

    // Each check box opens its own field only, so checking the number must leave the end type
    // closed.
    TFrameState s = InitialState(TReceiptCancelFrameSpec);
    EXPECT_FALSE(s.Enabled("EndType"));
    EXPECT_FALSE(s.Enabled("SystemNumber"));
    EXPECT_EQ(s["EndType"].Items.size(), 3);
    s["UseSystemNumber"].Checked = true;
    TReceiptCancelFrameSpec.React(s, "UseSystemNumber");
    EXPECT_TRUE(s.Enabled("SystemNumber"));
    EXPECT_FALSE(s.Enabled("EndType"));
}

TEST(BuyerIdentifier, Packets)
{
    // The first three types send 100 and the index plus one, so PESEL at index 2 gives "100;3$z".
    // Index 3 switches to command number 101, which has no type parameter.
    auto id = [](int Type, QByteArray Text) {
        return [=](TFrameState &S) {
            S["IdentifierType"].Index = Type;
            S["Identifier"].Text = Text;
        };
    };
    ExpectPackets(TBuyerIdentifierFrameSpec, {{"NIP", id(0, "5260250274"), "100;1$z5260250274\r"},
                                              {"REGON", id(1, "123456785"), "100;2$z123456785\r"},
                                              {"PESEL", id(2, "85010112345"), "100;3$z85010112345\r"},
                                              {"IDZ", id(3, "AB-1"), "101$zAB-1\r"}});
    // Because the combo is disabled, a user stays on index 0. The rows for the other types reach
    // them by writing the index straight into the state, which the builder reads regardless of
    // enabling.
    const TFrameState s = InitialState(TBuyerIdentifierFrameSpec);
    EXPECT_EQ(s.Index("IdentifierType"), 0);
    EXPECT_FALSE(s.Enabled("IdentifierType")) << "the frame sends NIP identifiers";
}

TEST(ReceiptAdditionalLines, PacketsOfEveryLineType)
{
    // The line type is chosen before the extra changes, so these act on a state already arranged
    // for that type. The test of More is needed because calling an empty std::function throws.
    auto type = [](int LineType, std::function<void(TFrameState &)> More = {}) {
        return [=](TFrameState &S) {
            Choose(TReceiptAdditionalLinesFrameSpec, S, "LineType", LineType);
            if (More)
                More(S);
        };
    };
    // The footer is chosen through its handler because the handler writes the matching code into
    // FooterTypeId.
    auto footer = [](int Index) {
        return [=](TFrameState &S) { Choose(TReceiptAdditionalLinesFrameSpec, S, "FooterType", Index); };
    };
    // Cells are addressed by column and then row, so this fills rows 0 and 3 and leaves a gap.
    // Blank rows are skipped in both the count and the text: "24;2$zA\rD\r".
    auto defined = [](TFrameState &S) {
        S["DefinedLines"].SetCell(0, 0, "A");
        S["DefinedLines"].SetCell(0, 3, "D");
    };
    // The rows are repeated under several locales because an amount typed as "1,34" has to leave
    // with its comma whatever the decimal separator of the locale is.
    for (const QLocale &locale : TypingLocales) {
        TLocaleScope scope(locale);
        // Footer codes cannot be computed from the index. Index 36 gives 36, but index 37 gives
        // 80, and the last index, 122, gives 191, where counting on from 80 would reach only 165.
        ExpectPackets(TReceiptAdditionalLinesFrameSpec,
                      {{"deposit taken keeps 1,34", type(0), "4$zOpakowanie\r1\r1,34/"},
                       {"deposit returned", type(1), "8$zOpakowanie\r1\r1,34/"},
                       {"payment settlement", type(2), "12$z"},
                       {"footer at creation", type(3), "20;24$zOpakowanie\r"},
                       {"footer 36", type(3, footer(36)), "20;36$zOpakowanie\r"},
                       {"footer after the gap", type(3, footer(37)), "20;80$zOpakowanie\r"},
                       {"last footer", type(3, footer(122)), "20;191$zOpakowanie\r"},
                       {"defined lines 0 and 3", type(4, defined), "24;2$zA\rD\r"},
                       {"euro lines", type(5, defined), "99;2$zA\rD\r"},
                       {"no defined line", type(4), "24;0$z"},
                       {"end", type(6, [](TFrameState &S) { S["EndType"].Index = 2; }), "28;2$z"}});
    }
    // A fatal check, since the fixed positions read below would be out of range in a shorter
    // table.
    ASSERT_EQ(Footers().size(), 123u);
    // A strict rise also rules out duplicate codes, so a code belongs to one footer at most.
    for (size_t i = 1; i < Footers().size(); ++i)
        EXPECT_LT(Footers()[i - 1].Code, Footers()[i].Code) << "codes rise: " << i;
    EXPECT_STREQ(Footers()[24].Name, "< Napis predefiniowany w pamięci RAM >");
    EXPECT_STREQ(Footers()[78].Name, "< Pusta linia >");
}

TEST(ReceiptAdditionalLines, EnablingByLineType)
{
    TFrameState s = InitialState(TReceiptAdditionalLinesFrameSpec);
    EXPECT_EQ(s.Index("LineType"), 3);
    EXPECT_EQ(s.Index("FooterType"), 24);
    EXPECT_EQ(s.Text("FooterTypeId"), "24");
    const QStringList controls{"FooterType", "FooterTypeId", "Text",   "Quantity",
                               "Amount",     "DefinedLines", "EndType"};
    // The position in this table is the line type, and it lists only the enabled controls. The
    // loop goes through the full control list, so a control missing from a row must be disabled.
    const QStringList enabled[] = {{"Text", "Quantity", "Amount"},
                                   {"Text", "Quantity", "Amount"},
                                   {},
                                   {"FooterType", "FooterTypeId", "Text"},
                                   {"DefinedLines"},
                                   {"DefinedLines"},
                                   {"EndType"}};
    for (int type = 0; type < 7; ++type) {
        Choose(TReceiptAdditionalLinesFrameSpec, s, "LineType", type);
        for (const QString &c : controls)
            EXPECT_EQ(s.Enabled(c), enabled[type].contains(c)) << type << " " << c.toStdString();
    }
    Choose(TReceiptAdditionalLinesFrameSpec, s, "LineType", 3);
    // Index 40 lies three places after the jump at 37, so the code is 80 + 3 = 83.
    Choose(TReceiptAdditionalLinesFrameSpec, s, "FooterType", 40);
    EXPECT_EQ(s.Text("FooterTypeId"), "83");
}

TEST(SingleLineReceipt, RequestAndAnswer)
{
    const FrameSpec &spec = TSingleLineReceiptFrameSpec;
    // The emulator test of this frame shows the effect of flag 2: the request arrives framed but
    // without check digits.
    EXPECT_EQ(spec.ProtocolFlags, 2);
    EXPECT_EQ(spec.AnswerCheck, TAnswerCheck::None);
    EXPECT_EQ(spec.Flags, 1);
    for (const QLocale &locale : TypingLocales) {
        TLocaleScope scope(locale);
        TFrameState s = InitialState(spec);
        // A number left from an earlier receipt must vanish when the request is built, so that it
        // cannot be taken for the new answer. Building therefore changes the state.
        s["ReceiptNumber"].Text = "old";
        EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0>fSzynka surowa\r2.73 kg\rA/17.99/49.11/50.00/\r"});
        EXPECT_TRUE(s.Text("ReceiptNumber").isEmpty()) << "emptied while building";
        s["PaymentType"].Index = 7;
        // Commas typed in quantity and price leave as dots here, unlike the deposit amount of the
        // additional lines, which keeps its comma.
        s["Quantity"].Text = "2,73";
        s["Price"].Text = "17,99";
        s["PaymentDescription"].Text = "Opis";
        EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"7>fSzynka surowa\r2.73\rA/17.99/49.11/50.00/Opis\r"});
    }
    // The number is what stands between the first ">F" and the next slash, so "45" wins over the
    // later "9". Without the marker reading starts at the beginning, and a marker with nothing
    // after it gives an empty number.
    for (const auto &[answer, number] : std::initializer_list<std::pair<QByteArray, QByteArray>>{
             {"\x1bP>F123/\x1b\\", "123"}, {"\x1bP1>F45/>F9/x", "45"}, {"77/8", "77"}, {">F", ""}}) {
        TFrameState s = InitialState(spec);
        spec.Parse(s, answer);
        EXPECT_EQ(s.Text("ReceiptNumber"), number) << answer.toStdString();
    }
}

// Set must do more than store the value: it also has to select whatever makes the field part of
// the packet, or neither form of the text would be found. Encoded tells which form is expected.
struct TEncodingCase {
    const FrameSpec *Spec;
    const char *Field;
    std::function<void(TFrameState &, const QByteArray &)> Set;
    bool Encoded;
};

TEST(ReceiptOpening, EncodedAndAsTypedFields)
{
    // The word has letters whose bytes differ between the two encodings, so a packet shows which
    // one was used. Plain ASCII would pass both ways.
    const QByteArray win = ToBytes("Łąka");
    const QByteArray maz = TConverter::WinToMazovia("Łąka");
    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    // Picks the line type that sends the control, then stores the value. DefinedLines is a grid
    // and takes it in a cell, while the other controls take it as text.
    auto lineType = [](int Type, const char *Control) {
        return [=](TFrameState &S, const QByteArray &V) {
            Choose(TReceiptAdditionalLinesFrameSpec, S, "LineType", Type);
            if (QByteArray(Control) == "DefinedLines")
                S["DefinedLines"].SetCell(0, 0, V);
            else
                S[Control].Text = V;
        };
    };
    // Neighbouring fields may differ: a deposit's quantity is encoded while its amount goes as
    // typed. The reference number needs the Kenyan variant and a note type, and the customer
    // identifier needs a type other than 0, before they are sent.
    const std::vector<TEncodingCase> cases{
        {&TReceiptOpenFrameSpec, "additional line",
         [](TFrameState &S, const QByteArray &V) { S["AdditionalLines"].Lines = {V}; }, true},
        {&TReceiptOpenFrameSpec, "customer id",
         [](TFrameState &S, const QByteArray &V) {
             Choose(TReceiptOpenFrameSpec, S, "CustomerIdType", 1);
             S["CustomerId"].Text = V;
         },
         false},
        {&TReceiptOpenFrameSpec, "reference number",
         [](TFrameState &S, const QByteArray &V) {
             Choose(TReceiptOpenFrameSpec, S, "Protocol", VKenya);
             Choose(TReceiptOpenFrameSpec, S, "ReceiptType", 2);
             S["ReferenceNumber"].Text = V;
         },
         false},
        {&TReceiptCancelFrameSpec, "system number",
         [](TFrameState &S, const QByteArray &V) {
             S["UseSystemNumber"].Checked = true;
             S["SystemNumber"].Text = V;
         },
         true},
        {&TBuyerIdentifierFrameSpec, "identifier",
         [](TFrameState &S, const QByteArray &V) { S["Identifier"].Text = V; }, false},
        {&TReceiptAdditionalLinesFrameSpec, "deposit text", lineType(0, "Text"), true},
        {&TReceiptAdditionalLinesFrameSpec, "deposit quantity", lineType(0, "Quantity"), true},
        {&TReceiptAdditionalLinesFrameSpec, "4$z amount", lineType(0, "Amount"), false},
        {&TReceiptAdditionalLinesFrameSpec, "8$z amount", lineType(1, "Amount"), false},
        {&TReceiptAdditionalLinesFrameSpec, "footer text", lineType(3, "Text"), true},
        {&TReceiptAdditionalLinesFrameSpec, "footer ID", lineType(3, "FooterTypeId"), false},
        {&TReceiptAdditionalLinesFrameSpec, "defined line", lineType(5, "DefinedLines"), true},
        {&TSingleLineReceiptFrameSpec, "name",
         [](TFrameState &S, const QByteArray &V) { S["Name"].Text = V; }, true},
        {&TSingleLineReceiptFrameSpec, "quantity",
         [](TFrameState &S, const QByteArray &V) { S["Quantity"].Text = V; }, true},
        {&TSingleLineReceiptFrameSpec, "PTU", [](TFrameState &S, const QByteArray &V) { S["PTU"].Text = V; },
         false},
        {&TSingleLineReceiptFrameSpec, "payment description",
         [](TFrameState &S, const QByteArray &V) { S["PaymentDescription"].Text = V; }, true},
    };
    for (const TEncodingCase &c : cases) {
        TFrameState s = InitialState(*c.Spec);
        c.Set(s, win);
        // A spec that only sends has Build, and one that waits for an answer has BuildRequest;
        // calling an empty one would throw, hence the choice.
        const TPackets packets = c.Spec->Build ? c.Spec->Build(s, mazovia) : c.Spec->BuildRequest(s, mazovia);
        // Fatal, because the first packet is read right below.
        ASSERT_EQ(packets.size(), 1) << c.Field;
        // Both forms are checked, so a field dropped from the packet fails too: one of the two
        // must be present and the other absent.
        EXPECT_EQ(packets[0].contains(maz), c.Encoded) << c.Spec->FrameClass << " " << c.Field;
        EXPECT_EQ(packets[0].contains(win), !c.Encoded) << c.Spec->FrameClass << " " << c.Field;
    }
    // The ASCII digit passes through the encoding unchanged and tells the cashier's name from the
    // cash desk's in the result.
    TBuildContext names = mazovia;
    names.CashDeskName = win;
    names.CashierName = win + "2";
    TFrameState cancel = InitialState(TReceiptCancelFrameSpec);
    EXPECT_EQ(BuildPackets(TReceiptCancelFrameSpec, cancel, names),
              TPackets{"0$e" + maz + "\r" + maz + "2\r"});
}

// The sale's first packets as the device gets them: the receipt start in variant "5" and two lines, the
// second a storno, numbered from 1 again after the start.
void SaleOnTheWire(bool Tcp)
{
    // Created before the frames so that a message box raised at any later step is recorded; the
    // end of the run requires that there was none.
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = Tcp, .tcpPort = 0, .pty = !Tcp}};
    TLinkOnEmulator on(emu, Tcp);
    ASSERT_TRUE(on.Connected);
    // The encoding now comes from the link's setting instead of a hand-made context, and the
    // expected first line depends on it.
    on.Link->SetCharacterSet(2);
    TReceiptOpenFrame open;
    TReceiptLinesFrame lines;
    open.SetCommunicationObject(on.Link.get());
    lines.SetCommunicationObject(on.Link.get());
    open.SetLineFrames(&lines, nullptr);
    // Starting from 4 makes the reset visible: without the connection to the line frame made
    // above, the number would not return to 1.
    lines.SetLineNumber(4);
    auto *grid = lines.findChild<TStringGrid *>("Lines");
    const QStringList rows[] = {{"Łąka", "2,5", "A", "3,20", "8,00"}, {"Mleko", "-1", "B", "2,00", "2,00"}};
    // Data goes into the grid from row 1 on, hence r + 1.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            grid->SetCell(c, r + 1, rows[r][c]);
    open.Execute();
    EXPECT_EQ(lines.findChild<QLineEdit *>("LineNumber")->text(), "1") << "the start resets the lines";
    lines.Execute();
    // One start and two lines make three requests. The transcript is read only after they have
    // arrived and the emulator is idle, so that it is complete.
    ASSERT_TRUE(emu.waitForRequests(3));
    emu.waitForIdle();
    QList<QByteArray> data;
    for (const auto &t : emu.transcript())
        data << t.request.data;
    // The storno is recognised by its negative quantity: "-1" becomes parameter 0 and quantity 1
    // without the sign, while the ordinary line carries its number 1. Decimal commas become dots.
    EXPECT_EQ(data,
              QList<QByteArray>({"0;0$h", "1$l" + TConverter::WinToMazovia("Łąka") + "\r2.5\rA/3.20/8.00/",
                                 "0$lMleko\r1\rB/2.00/2.00/"}));
    for (const auto &t : emu.transcript())
        EXPECT_EQ(t.request.check, emulator::CheckState::Good);
    // The storno advances the counter as well, from 2 to 3.
    EXPECT_EQ(lines.findChild<QLineEdit *>("LineNumber")->text(), "3");
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ReceiptOpening, SaleOnTheEmulatorOverTcp)
{
    SaleOnTheWire(true);
}

TEST(ReceiptOpening, SaleOnTheEmulatorOverAPty)
{
    SaleOnTheWire(false);
}

TEST(SingleLineReceipt, OnTheEmulator)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    // Plants the number that the device is to report, so the field can show 41 only if the answer
    // was received and parsed.
    emu.withState([](EmulatorState &s) { s.values["ReceiptNumber"] = "41"; });
    // Without a Qt parent the unique_ptr is the frame's sole owner.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TSingleLineReceiptFrameSpec, nullptr));
    frame->SetCommunicationObject(on.Link.get());
    EXPECT_EQ(frame->ProtocolFlags, 2);
    frame->Execute();
    EXPECT_EQ(frame->findChild<QLineEdit *>("ReceiptNumber")->text(), "41");
    // Fatal, since the entry at position 0 is read next. It also shows that the request was sent
    // once, without a repeat.
    ASSERT_EQ(emu.transcript().size(), 1);
    EXPECT_EQ(emu.transcript()[0].request.check, emulator::CheckState::None) << "framed, no check digits";
    EXPECT_TRUE(emu.transcript()[0].request.data.startsWith("0>fSzynka surowa\r"));
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ReceiptOpening, Pictures)
{
    TReceiptOpenFrame open;
    // Kenya is chosen for the picture because it offers the most receipt types.
    open.findChild<QComboBox *>("Protocol")->setCurrentIndex(VKenya);
    // Only the saving is verified here and below; the look of a picture is not compared with
    // anything.
    EXPECT_TRUE(SaveFramePicture(open, "console-transactions", "receipt-open"));
    std::unique_ptr<TBasicFrame> cancel(CreateSpecFrame(TReceiptCancelFrameSpec, nullptr));
    EXPECT_TRUE(SaveFramePicture(*cancel, "console-transactions", "receipt-cancel"));
    std::unique_ptr<TBasicFrame> buyer(CreateSpecFrame(TBuyerIdentifierFrameSpec, nullptr));
    EXPECT_TRUE(SaveFramePicture(*buyer, "console-transactions", "buyer-identifier"));
    std::unique_ptr<TBasicFrame> extra(CreateSpecFrame(TReceiptAdditionalLinesFrameSpec, nullptr));
    EXPECT_TRUE(SaveFramePicture(*extra, "console-transactions", "receipt-additional-lines"));
    std::unique_ptr<TBasicFrame> single(CreateSpecFrame(TSingleLineReceiptFrameSpec, nullptr));
    EXPECT_TRUE(SaveFramePicture(*single, "console-transactions", "single-line-receipt"));
}

} // namespace
