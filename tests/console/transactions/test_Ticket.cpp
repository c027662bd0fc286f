// The ticket frames: the three line forms from their fields, the enabling of the line frame, the encoding
// of each text, the editor frames, the report codes, and the line on the wire over TCP and a pty.
#include "FrameAdditionalTicketInformations.h"
#include "FrameTicketItemClosure.h"
#include "FrameTicketLine.h"
#include "FrameTicketReprts.h"
#include "MessageBoxes.h"
#include "TxTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTextEdit>

using namespace console;
using namespace txtest;

namespace {

// Most checks build a packet straight from a frame state, with React called by hand where one
// control governs others. The remaining ones use real frames, whose combo boxes trigger the same
// reactions, and send through an emulated device. This helper fixes the two dates, which a new
// frame takes from the current day, so that expected packets can be written as constants. The
// editor's text is not among the line's fields: it is handed to TicketLinePacket separately and
// closes the packet.
TFrameState TicketState()
{
    TFrameState s = InitialState(TTicketLineFrameSpec);
    s["ValidFrom"].Date = Day(2024, 5, 7);
    s["ValidTo"].Date = Day(2024, 5, 8);
    return s;
}

// The part that the three line forms share, with each text closed by "\r". In the expected packets
// one more "\r" follows it, which ends the editor's text even when that text is empty.
const QByteArray Tail = "07.05.2024\r08.05.2024\rJan Kowalski\rDworzec PKP\r1624\rRynek\r2723\r";

TEST(TicketLine, Packets)
{
    struct Case {
        const char *what;
        std::function<void(TFrameState &)> set;
        QByteArray packet;
    };
    const Case cases[] = {
        {"defaults", [](TFrameState &) {}, "1;0@LBilet\r2/24.30/48.60/A/0/" + Tail + "\r"},
        {"zone ticket, cross-border",
         [](TFrameState &S) {
             // The type goes out as its index plus one, 9 as 10, while the kind goes out as its
             // index, 2 as 2.
             S["TicketType"].Index = 9;
             S["TicketKind"].Index = 2;
         },
         "10;2@LBilet\r2/24.30/48.60/A/0/" + Tail + "\r"},
        {"@L3, refund unchecked", [](TFrameState &S) { S["CommandType"].Index = 1; },
         "1;0;0;0;1;0@L3Bilet\r2/24.30/48.60/A/0/0/0.00/" + Tail + "\r"},
        {"@L3, refund, charge, storno, discount",
         [](TFrameState &S) {
             // Compared with the case above, the parameters after the kind go from 0;0;1;0 to
             // 2;1;0;1, so one of the flags is sent as 1 while its box is unchecked. After the tax
             // rate, 0/0/0.00 becomes 10/3/1.50: discount, concession index and charge.
             S["CommandType"].Index = 1;
             S["ConcessionRefund"].Checked = true;
             S["ChargeCheckBox"].Checked = true;
             S["StornoFlag"].Checked = true;
             S["DiscountType"].Index = 2;
             S["Discount"].Text = "10";
             S["Charge"].Text = "1.50";
             S["ConcessionIndex"].Text = "3";
         },
         "1;0;2;1;0;1@L3Bilet\r2/24.30/48.60/A/10/3/1.50/" + Tail + "\r"},
        {"@L4",
         [](TFrameState &S) {
             // This form adds a seventh parameter for the concession type and has no concession
             // index. After the charge come the rounding index 7 and the concession value 37, then
             // the two concession texts ahead of the shared tail.
             S["CommandType"].Index = 2;
             S["ConcessionType"].Index = 1;
             S["Rounding"].Index = 7;
             S["ConcessionValue"].Text = "37";
         },
         "1;0;0;0;1;0;1@L4Bilet\r2/24.30/48.60/A/0/0.00/7/37/Ulga dla syna\rUlgi dla rodziny\r" + Tail +
             "\r"},
    };
    // One locale writes decimals with a comma and the other with a point. The packet must be the
    // same under both.
    for (const char *locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = TicketState();
            c.set(s);
            EXPECT_EQ(TicketLinePacket(s, {}, PlainContext()), c.packet) << c.what << " " << locale;
        }
    }
    LocaleScope pl("pl_PL");
    TFrameState s = TicketState();
    s["Price"].Text = "24,30";
    s["Amount"].Text = "60,75";
    s["Quantity"].Text = "2,5";
    // The expected literal is split after \xb3 because the following "e" is a hexadecimal digit
    // and would be read as part of the escape. The bytes are Windows-1250, which the plain context
    // passes through, and the escape sequence at the start of the text is kept.
    EXPECT_EQ(TicketLinePacket(s, ToBytes("\x1b|Miłej podróży"), PlainContext()),
              "1;0@LBilet\r2,5/24.30/60.75/A/0/" + Tail +
                  "\x1b|Mi\xb3"
                  "ej podr\xf3\xbfy\r")
        << "price and amount decimal, the quantity as typed";
}

TEST(TicketLine, Encoding)
{
    // ExpectEncoding works with packet lists, so the single line is wrapped in one, with no editor
    // text.
    const auto build = [](TFrameState S, const TBuildContext &C) {
        return TPackets{TicketLinePacket(S, {}, C)};
    };
    // True marks a text that is converted to the device's character set, false one that goes out
    // as typed.
    ExpectEncoding(TicketState(),
                   {{"Name", true},
                    {"Passenger", true},
                    {"FromBusStop", true},
                    {"AwayCourse", true},
                    {"ToBusStop", true},
                    {"ReturnCourse", true},
                    {"Quantity", false},
                    {"TaxRate", false},
                    {"ConcessionIndex", false}},
                   build);
    // The concession names appear only in the @L4 form, so they need a state of their own.
    TFrameState l4 = TicketState();
    l4["CommandType"].Index = 2;
    ExpectEncoding(l4,
                   {{"ConcessionName", true},
                    {"ConcessionGroupName", true},
                    {"ConcessionValue", false},
                    {"Discount", false},
                    {"Charge", false}},
                   build);
    // The editor's text is not a field of the state, so its encoding is checked separately at the
    // end of the packet.
    EXPECT_TRUE(TicketLinePacket(TicketState(), Meadow, MazoviaContext()).endsWith(MeadowMazovia + "\r"));
}

TEST(TicketLine, EnablingFollowsTheCommand)
{
    struct Row {
        const char *control;
        bool standard, l3, l4;
    };
    // Discount kind and concession kind at their defaults (none), the charge box unchecked.
    const Row rows[] = {
        {"DiscountType", false, true, true},         {"Discount", false, false, false},
        {"ChargeCheckBox", false, true, true},       {"Charge", false, false, false},
        {"ConcessionIndex", true, true, false},      {"ConcessionRefund", false, true, true},
        {"ConcessionType", false, false, true},      {"Rounding", false, false, true},
        {"ConcessionValue", false, false, false},    {"ConcessionName", false, false, true},
        {"ConcessionGroupName", false, false, true}, {"StornoFlag", false, true, true},
    };
    TFrameState s = TicketState();
    for (int command = 0; command < 3; ++command) {
        s["CommandType"].Index = command;
        // Assigning an index in a bare state triggers nothing. React has to be called with the
        // name of the changed control before the enabling is read.
        TTicketLineFrameSpec.React(s, "CommandType");
        for (const Row &r : rows)
            EXPECT_EQ(s.Enabled(r.control), command == 0   ? r.standard
                                            : command == 1 ? r.l3
                                                           : r.l4)
                << r.control << " with command " << command;
    }
    // @L4: kinds name their values.
    s["DiscountType"].Index = 4;
    TTicketLineFrameSpec.React(s, "DiscountType");
    EXPECT_TRUE(s.Enabled("Discount"));
    EXPECT_EQ(s["DiscountLabel"].Caption, "Dopłata %");
    s["ConcessionType"].Index = 2;
    TTicketLineFrameSpec.React(s, "ConcessionType");
    EXPECT_TRUE(s.Enabled("ConcessionValue"));
    EXPECT_EQ(s["ConcessionValueLabel"].Caption, "Ulga zł");
    // Without a concession kind the value has no unit, so its label is emptied and its edit
    // disabled. The concession name depends on the command alone and stays enabled.
    s["ConcessionType"].Index = 0;
    TTicketLineFrameSpec.React(s, "ConcessionType");
    EXPECT_FALSE(s.Enabled("ConcessionValue"));
    EXPECT_TRUE(s["ConcessionValueLabel"].Caption.isEmpty());
    EXPECT_TRUE(s.Enabled("ConcessionName"));
    s["ChargeCheckBox"].Checked = true;
    TTicketLineFrameSpec.React(s, "ChargeCheckBox");
    EXPECT_TRUE(s.Enabled("Charge"));
    // Back to the standard line: the value label is named again.
    s["CommandType"].Index = 0;
    TTicketLineFrameSpec.React(s, "CommandType");
    EXPECT_EQ(s["ConcessionValueLabel"].Caption, "Ulga kwotowa");
    EXPECT_FALSE(s.Enabled("Charge"));

    TTicketLineFrame frame;
    // The same rules through the widgets, where changing the combo box runs the reaction without
    // an explicit call.
    frame.findChild<QComboBox *>("CommandType")->setCurrentIndex(2);
    frame.findChild<QComboBox *>("ConcessionType")->setCurrentIndex(1);
    EXPECT_EQ(frame.findChild<QLabel *>("ConcessionValueLabel")->text(), "Ulga %");
    EXPECT_FALSE(frame.findChild<QWidget *>("ConcessionIndex")->isEnabled());
    frame.findChild<QComboBox *>("CommandType")->setCurrentIndex(0);
    EXPECT_EQ(frame.findChild<QLabel *>("ConcessionValueLabel")->text(), "Ulga kwotowa");
    EXPECT_FALSE(frame.findChild<QWidget *>("ConcessionValue")->isEnabled());
}

TEST(TicketFrames, EditorTextsAreEncoded)
{
    for (const auto &[spec, command] : {std::pair{&TAdditionalTicketInformationsFrameSpec, "@I"},
                                        std::pair{&TTicketItemClosureFrameSpec, "0@L"}}) {
        TFrameState s = InitialState(*spec);
        // An empty editor still yields a packet, made of the command and the closing "\r".
        EXPECT_EQ(BuildPackets(*spec, s, MazoviaContext()), TPackets{QByteArray(command) + "\r"});
        // The escape sequence has to survive unchanged while the letters after it are converted.
        s.Texts["AdditionalInformations"] = "\x1b+" + Meadow;
        EXPECT_EQ(BuildPackets(*spec, s, MazoviaContext()),
                  TPackets{command + ("\x1b+" + MeadowMazovia) + "\r"});
    }
}

TEST(TicketReports, CodesAndPacket)
{
    // Indexes 0 to 4 map to 20 to 24. An index outside that range, such as 5 or the -1 of an empty
    // selection, falls back to 20.
    const std::pair<int, const char *> codes[] = {{0, "20"}, {1, "21"}, {2, "22"}, {3, "23"},
                                                  {4, "24"}, {5, "20"}, {-1, "20"}};
    for (const auto &[index, code] : codes)
        EXPECT_EQ(TicketReportCode(index), code) << index;
    TFrameState s = InitialState(TTicketReprtsFrameSpec);
    // The years differ so that swapped dates would show. Each date is sent as two-digit year,
    // month and day, and the last 24 before "#o" is the report code, not a year.
    s["FromDate"].Date = Day(2023, 5, 7);
    s["ToDate"].Date = Day(2024, 5, 7);
    s["ReportType"].Index = 4;
    s["Cashier"].Text = Meadow;
    s["CashDesk"].Text = "K1";
    EXPECT_EQ(BuildPackets(TTicketReprtsFrameSpec, s, MazoviaContext()),
              TPackets{"23;05;07;24;05;07;24#o" + MeadowMazovia + "\rK1\r"});
}

TEST(TicketFrames, OnTheWireWithTheEditorsText)
{
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        // Port 0 lets the system pick a free port, so that a run does not collide with a port
        // already in use.
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TTicketLineFrame line;
        line.findChild<QComboBox *>("CommandType")->setCurrentIndex(1);
        line.Editor()->RTF->setPlainText("Linia 7");
        // A new frame starts with today and tomorrow as its dates, so the expected text is
        // computed here instead of using the constant tail.
        const QDate today = QDate::currentDate();
        const QByteArray dates = today.toString("dd.MM.yyyy").toLatin1() + "\r" +
                                 today.addDays(1).toString("dd.MM.yyyy").toLatin1() + "\r";
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, line, [&] { line.ButtonSendClick(); }, 1),
                  QList<QByteArray>{"1;0;0;0;1;0@L3Bilet\r2/24.30/48.60/A/0/0/0.00/" + dates +
                                    "Jan Kowalski\rDworzec PKP\r1624\rRynek\r2723\rLinia 7\r"})
            << (tcp ? "tcp" : "pty");

        TTicketItemClosureFrame closure;
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, closure, [&] { closure.ButtonSendClick(); }, 1),
                  QList<QByteArray>{"0@L\r"})
            << "an empty editor";
        TAdditionalTicketInformationsFrame info;
        info.Editor()->RTF->setPlainText("a\nb");
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, info, [&] { info.ButtonSendClick(); }, 1),
                  QList<QByteArray>{"@Ia\nb\r"});
        // A line separator (Shift+Enter, or pasted) goes out as the line break the editor shows, never as
        // "?".
        info.Editor()->RTF->clear();
        // The tab is dropped on the way, "def" and "g" arriving as "defg", whereas the separator
        // becomes "\n".
        info.Editor()->RTF->insertPlainText(QStringLiteral("abc") + QChar(QChar::LineSeparator) + "def\tg");
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, info, [&] { info.ButtonSendClick(); }, 1),
                  QList<QByteArray>{"@Iabc\ndefg\r"});
        // After the send the editor must no longer hold the communication object that the send
        // used.
        EXPECT_EQ(info.Editor()->CommunicationObject, nullptr);
    }
    // Any message raised by one of the sends would have been recorded here.
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(TicketFrames, Picture)
{
    TTicketLineFrame frame;
    // With @L4 and a concession kind chosen, the picture shows the concession fields enabled.
    frame.findChild<QComboBox *>("CommandType")->setCurrentIndex(2);
    frame.findChild<QComboBox *>("ConcessionType")->setCurrentIndex(1);
    EXPECT_TRUE(SavePicture(frame, "ticket-line-L4", 900, 520));
}

} // namespace

namespace {

TEST(TicketFrames, OtherPictures)
{
    // Each entry creates its frame on demand. The report frame is created from its specification
    // instead of from a class.
    SavePictures({
        {[] { return new TAdditionalTicketInformationsFrame; }, "ticket-additional-informations"},
        {[] { return new TTicketItemClosureFrame; }, "ticket-item-closure"},
        {[] { return CreateSpecFrame(TTicketReprtsFrameSpec, nullptr); }, "ticket-reports"},
    });
}

} // namespace
