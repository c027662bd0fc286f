// The packets of the tax-rate, end-of-fiscal-mode and producer frames, and the tax-rate schedule read back,
// under a Polish and an English locale (the decimal mark of the rates must not follow the locale).
#include "DateTimeSelector.h"
#include "FrameDataInitialization.h"
#include "FrameEndFiscalMode.h"
#include "FrameMAC.h"
#include "FramePreparePTUChange.h"
#include "FrameProducerData.h"
#include "FrameSerialNumber.h"
#include "FrameSetPTU.h"
#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using namespace console;
using progtest::Choose;
using progtest::Type;

namespace {

// One fixed moment for all dated packets: midnight, 1 January 2030. It appears as "2030-01-01" in
// some packets and as "30;1;1;0;0;0" in others.
const double Jan2030 = EncodeDateTime(QDate(2030, 1, 1), QTime());

// Only the two names vary. With both left empty the packet carries no name part at all; with just
// one given, both terminators are still sent, as in "Kasa 1\r\r".
TBuildContext Context(const QByteArray &Desk = {}, const QByteArray &Cashier = {})
{
    TBuildContext c;
    c.CashDeskName = Desk;
    c.CashierName = Cashier;
    return c;
}

TEST(SetPTUFrame, PacketsFollowVersionAndCommandType)
{
    struct Case {
        const char *what;
        // These are positions in the form's choices, not protocol numbers: version 1 here is the
        // entry the rows call "version 4".
        int version, type, confirmation;
        QList<std::pair<const char *, QByteArray>> rates;
        int precision;
        QByteArray desk;
        QByteArray packet;
    };
    // Type 0 sends four rates and no count. The other types put the count before "$p", and a dated
    // packet adds ";1" there and the date at the end. An exempt rate goes out as 100 in version 4
    // and as 98.99 in the others; an empty one as 101 or 99.99. A single blank means exempt, like
    // "z", and is not the same as empty. For Kosowska the last number is the count of decimals: 2
    // for precision 0.01, 0 for precision 1.
    const std::vector<Case> cases{
        {"version 4, basic rates, keyboard", 1, 0, 0, {}, 0, {}, "$p23/8/5/0/"},
        {"version 4, additional, dated", 1, 1, 1, {{"F", ""}}, 0, {}, "6;1$p23/8/5/0/100/101/2030-01-01;"},
        {"1, 2, 3: other special codes",
         0,
         1,
         1,
         {{"F", ""}},
         0,
         {},
         "6;1$p23/8/5/0/98.99/99.99/2030-01-01;"},
        {"a rate with a comma", 1, 0, 0, {{"B", "8,5"}}, 0, {}, "$p23/8.5/5/0/"},
        {"a rate with a point", 1, 0, 0, {{"B", "8.5"}}, 0, {}, "$p23/8.5/5/0/"},
        {"99.99 typed stays", 1, 0, 0, {{"D", "99.99"}}, 0, {}, "$p23/8/5/99.99/"},
        {"exempt as z and a blank", 1, 1, 0, {{"E", "z"}, {"F", " "}}, 0, {}, "6$p23/8/5/0/100/100/"},
        {"Kosowska, precision 0.01", 4, 2, 0, {}, 1, {}, "5$p23/8/5/0/98.99/2/"},
        {"Kosowska, precision 1, dated", 4, 2, 1, {}, 0, {}, "5;1$p23/8/5/0/98.99/0/2030-01-01;"},
        {"QUELMAR seven rates", 2, 2, 0, {{"F", "7"}, {"G", ""}}, 0, {}, "7$p23/8/5/0/98.99/7/99.99/"},
        {"version 4, up to seven, dated", 1, 3, 1, {}, 0, {}, "7;1$p23/8/5/0/100/101/101/2030-01-01;"},
        {"desk name only", 1, 0, 0, {}, 0, "Kasa 1", "$pKasa 1\r\r23/8/5/0/"},
    };
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(TSetPTUFrameSpec);
            // The version is chosen first because choosing it can change the other fields, as the
            // next test shows.
            Choose(TSetPTUFrameSpec, s, "ProtocolVersion", c.version);
            // Version 4 sets the command type itself and disables the field, so there is nothing
            // to choose.
            if (c.version != 4)
                Choose(TSetPTUFrameSpec, s, "CommandType", c.type);
            Choose(TSetPTUFrameSpec, s, "ConfirmationType", c.confirmation);
            Choose(TSetPTUFrameSpec, s, "CurrencyPrecision", c.precision);
            // Set in every case, so the undated rows also prove that the date stays out of the
            // packet unless it is asked for.
            s["ConfirmationDate"].Date = Jan2030;
            for (const auto &[name, text] : c.rates)
                Type(TSetPTUFrameSpec, s, QLatin1String(name), text);
            EXPECT_EQ(BuildPackets(TSetPTUFrameSpec, s, Context(c.desk)), TPackets{c.packet})
                << locale << ": " << c.what;
        }
    }
}

// Choosing version 4 forces type 2 with five rates, which leaves E open and F closed, and only
// then is the precision open. Leaving it does not keep the forced type: the command type moves on
// to 3.
TEST(SetPTUFrame, KosowskaFixesTypeAndCount)
{
    TFrameState s = InitialState(TSetPTUFrameSpec);
    Choose(TSetPTUFrameSpec, s, "ProtocolVersion", 4);
    EXPECT_EQ(s.Index("CommandType"), 2);
    EXPECT_EQ(s.Index("PTUCount"), 5);
    EXPECT_FALSE(s.Enabled("CommandType"));
    EXPECT_FALSE(s.Enabled("PTUCount"));
    EXPECT_TRUE(s.Enabled("CurrencyPrecision"));
    EXPECT_TRUE(s.Enabled("E"));
    EXPECT_FALSE(s.Enabled("F"));
    Choose(TSetPTUFrameSpec, s, "ProtocolVersion", 1);
    EXPECT_FALSE(s.Enabled("CurrencyPrecision"));
    EXPECT_EQ(s.Index("CommandType"), 3);
}

TEST(SetPTUFrame, InvalidRatesStopTheSend)
{
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        // 100 is refused as typed text although the packet uses that number for an exempt rate.
        // Two blanks are refused too, unlike the single blank accepted above.
        for (const QByteArray &rate : {QByteArray("100"), QByteArray("-1"), QByteArray("abc"),
                                       QByteArray("  "), QByteArray("1.2.3")}) {
            TFrameState s = InitialState(TSetPTUFrameSpec);
            Choose(TSetPTUFrameSpec, s, "CommandType", 0);
            Type(TSetPTUFrameSpec, s, "C", rate);
            try {
                BuildPackets(TSetPTUFrameSpec, s, Context());
                // Reached only when BuildPackets did not throw.
                ADD_FAILURE() << locale << ": " << rate.constData() << " was sent";
            } catch (const EInvalidTaxRate &e) {
                // The message quotes the rate exactly as typed, blanks included.
                EXPECT_EQ(e.Message(), "Nieprawidłowa stawka PTU (" + FromBytes(rate) + ")") << locale;
            }
        }
        // A rate the packet does not carry is not checked.
        TFrameState s = InitialState(TSetPTUFrameSpec);
        // Type 0 carries the rates A to D only, so the 100 typed into F never comes up for
        // checking.
        Choose(TSetPTUFrameSpec, s, "CommandType", 0);
        Type(TSetPTUFrameSpec, s, "F", "100");
        EXPECT_NO_THROW(BuildPackets(TSetPTUFrameSpec, s, Context())) << locale;
    }
}

TEST(PreparePTUChangeFrame, Packets)
{
    struct Case {
        const char *what;
        int protocol, action;
        QByteArray b;
        QByteArray desk, cashier;
        QByteArray packet;
    };
    // The numbers before "$P" are the switch, the two-digit year, month, day, hour, minute and
    // second, and the confirmation. Seven rates follow, with the unused F and G sent as 99.99 or
    // 101 depending on the protocol. Switching off sends neither moment nor rates, just 0 and any
    // names.
    const std::vector<Case> cases{
        {"QUELMAR", 0, 1, "8", {}, {}, "1;30;1;1;0;0;0;1$P23/8/5/0/98.99/99.99/99.99/"},
        {"PosNet", 1, 1, "8", {}, {}, "1;30;1;1;0;0;0;1$P23/8/5/0/100/101/101/"},
        {"a rate with a comma", 0, 1, "8,5", {}, {}, "1;30;1;1;0;0;0;1$P23/8.5/5/0/98.99/99.99/99.99/"},
        {"switched off", 0, 0, "8", {}, {}, "0$P"},
        {"switched off with names", 0, 0, "8", "Kasa", "Jan", "0$PKasa\rJan\r"},
    };
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(TPreparePTUChangeFrameSpec);
            Choose(TPreparePTUChangeFrameSpec, s, "ProtocolVersion", c.protocol);
            Choose(TPreparePTUChangeFrameSpec, s, "ActionType", c.action);
            s["DateAndTime"].Date = Jan2030;
            Type(TPreparePTUChangeFrameSpec, s, "B", c.b);
            EXPECT_EQ(BuildPackets(TPreparePTUChangeFrameSpec, s, Context(c.desk, c.cashier)),
                      TPackets{c.packet})
                << locale << ": " << c.what;
        }
    }
    TFrameState s = InitialState(TPreparePTUChangeFrameSpec);
    // The request for the stored schedule is a fixed "$R", separate from the packet that sets one.
    EXPECT_EQ(TPreparePTUChangeFrameSpec.BuildRequest(s, Context()), TPackets{"$R"});
}

TEST(PreparePTUChangeFrame, TheScheduleReadBack)
{
    const FrameSpec &spec = TPreparePTUChangeFrameSpec;
    {
        TFrameState s = InitialState(spec);
        // Switched on first, so that the parse has something to switch off: this reply must reset
        // the action and disable the rate and date fields.
        Choose(spec, s, "ActionType", 1);
        spec.Parse(s, "\x1bP$R0A1\x1b\\");
        EXPECT_EQ(s.Index("ActionType"), 0);
        EXPECT_FALSE(s.Enabled("A"));
        EXPECT_FALSE(s.Enabled("DateAndTime"));
    }
    {
        TFrameState s = InitialState(spec);
        // The seven numbers before "$P" give 2030-12-31 23:59:58 and confirmation 0. In the rates,
        // 100 reads back as "ZW" and 101 as empty text, while the 98.99 in C loses its blanks and
        // stays a number.
        spec.Parse(s, "\x1bP30;12;31;23;59;58;0$P23/8/ 98.99 /0/100/101/7/3C\x1b\\");
        EXPECT_EQ(s.Index("ActionType"), 1);
        EXPECT_TRUE(s.Enabled("A"));
        EXPECT_EQ(s["DateAndTime"].Date, EncodeDateTime(QDate(2030, 12, 31), QTime(23, 59, 58)));
        EXPECT_EQ(s.Text("C"), "98.99");
        EXPECT_EQ(s.Text("E"), "ZW");
        EXPECT_EQ(s.Text("F"), "");
        EXPECT_EQ(s.Text("G"), "7");
        EXPECT_EQ(s.Index("ConfirmationType"), 0);
    }
    {
        // An impossible date clears the moment; the rates are still shown.
        TFrameState s = InitialState(spec);
        // A real date is put in beforehand, so the check shows that month 13 cleared it and did
        // not merely leave an empty one alone.
        s["DateAndTime"].Date = Jan2030;
        spec.Parse(s, "\x1bP30;13;1;0;0;0;1$P1/2/3/4/5/6/7/\x1b\\");
        EXPECT_EQ(s["DateAndTime"].Date, EmptyDateTime);
        EXPECT_EQ(s.Text("G"), "7");
    }
    {
        TFrameState s = InitialState(spec);
        // "3x" is not a number at all, and that throws, whereas the impossible month above is
        // tolerated.
        EXPECT_ANY_THROW(spec.Parse(s, "\x1bP3x;1;1;0;0;0;1$P1/2/3/4/5/6/7/\x1b\\"));
    }
}

// The mode goes out as its index plus one: index 0 gives "1@a" with nothing after it, index 1
// gives "2@a" followed by both dates and the report type. The report type is sent as the index
// itself.
TEST(EndFiscalModeFrame, Packets)
{
    const FrameSpec &spec = TEndFiscalModeFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_FALSE(s.Enabled("ReportType"));
    EXPECT_EQ(BuildPackets(spec, s, Context()), TPackets{"1@a"});
    Choose(spec, s, "Mode", 1);
    EXPECT_TRUE(s.Enabled("FromDate"));
    Choose(spec, s, "ReportType", 1);
    s["FromDate"].Date = Jan2030;
    s["ToDate"].Date = EncodeDateTime(QDate(2030, 12, 31), QTime());
    EXPECT_EQ(BuildPackets(spec, s, Context()), TPackets{"2@a2030-01-01\r2030-12-31\r1/"});
}

TEST(ProducerFrames, Packets)
{
    // The lambda is called on the spot, so mazovia is a finished context and not a function.
    const auto mazovia = [] {
        TBuildContext c;
        // The angle brackets stand in for a real encoding and make visible which parts of a packet
        // pass through it.
        c.EncodeText = [](const QByteArray &T) { return "<" + T + ">"; };
        return c;
    }();
    {
        const FrameSpec &spec = TProducerDataFrameSpec;
        TFrameState s = InitialState(spec);
        EXPECT_EQ(s.Index("ProtocolVersion"), 1);
        for (const char *name : {"UniqueNumber", "FactoryNumber", "ProducerOptions", "SetUniqueNumber",
                                 "RepositoryServerAddress"})
            EXPECT_FALSE(s.Enabled(QLatin1String(name))) << name;
        EXPECT_TRUE(s.Enabled("ProtocolVersion"));
        // The same state is built under each protocol in turn, so only the layout changes: version
        // 1 sends a bare 0, version 3 an encoded one, version 2 both. Entry 0 yields no packet at
        // all, not an empty one.
        EXPECT_EQ(BuildPackets(spec, s, mazovia), TPackets{"1$$<ABC1234567890>/0/"});
        Choose(spec, s, "ProtocolVersion", 2);
        EXPECT_EQ(BuildPackets(spec, s, mazovia), TPackets{"1$$<ABC1234567890>/<ABC12345678>/0/<0>/"});
        Choose(spec, s, "ProtocolVersion", 3);
        EXPECT_EQ(BuildPackets(spec, s, mazovia), TPackets{"1$$<ABC1234567890>/<0>/"});
        Choose(spec, s, "ProtocolVersion", 0);
        EXPECT_EQ(BuildPackets(spec, s, mazovia), TPackets{});
        // The flags are not consecutive bits, which would give 1 + 4 + 8 = 13; the three that are
        // set add up to 25, that is 1 + 8 + 16.
        EXPECT_EQ(ProducerOptionsValue({true, false, true, true}), 25);
    }
    {
        TFrameState s = InitialState(TDataInitializationFrameSpec);
        // Empty fields keep their separators, so each value stays in its place. No brackets appear
        // even once the texts are filled in: this packet is not encoded.
        EXPECT_EQ(BuildPackets(TDataInitializationFrameSpec, s, mazovia), TPackets{"#XD\r\r/"});
        s["UniqueNumber"].Text = "ABC";
        s["MACNumber"].Text = "12";
        EXPECT_EQ(BuildPackets(TDataInitializationFrameSpec, s, mazovia), TPackets{"#XDABC\r\r12/"});
    }
    {
        TFrameState s = InitialState(TSerialNumberFrameSpec);
        EXPECT_EQ(BuildPackets(TSerialNumberFrameSpec, s, mazovia), TPackets{"^pABCD12345678\r"});
    }
}

// Building has a side effect: the packet carries the number as it stood, and only then is the
// field raised for the next one. "41" sends "$u41/" and leaves 42.
TEST(MACFrame, StepsOnAfterBuilding)
{
    const FrameSpec &spec = TMACFrameSpec;
    struct Case {
        QByteArray mac;
        bool increment;
        QByteArray after;
    };
    // Text that is not a number is sent and kept as it is. The largest signed 64-bit value also
    // stays put, instead of wrapping round to a negative one.
    for (const Case &c : {Case{"41", true, "42"}, Case{"41", false, "41"}, Case{"AA:BB", true, "AA:BB"},
                          Case{"-1", true, "0"}, Case{"9223372036854775807", true, "9223372036854775807"}}) {
        TFrameState s = InitialState(spec);
        s["MAC"].Text = c.mac;
        s["Increment"].Checked = c.increment;
        EXPECT_EQ(spec.Build(s, {}), TPackets{"$u" + c.mac + "/"}) << c.mac.constData();
        EXPECT_EQ(s.Text("MAC"), c.after) << c.mac.constData();
    }
}

} // namespace
