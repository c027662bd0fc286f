// The deposit frames: one packet per filled grid row, the sign of the amount choosing the cancellation in a
// "," and a "." locale, the number and quantity lines, "p"/"z" typing, row insert and delete, the grid on
// the emulator; and the deposit return, goods return and drawer packets.
#include "test_DiscountsSupport.h"

#include "ConsoleControls.h"
#include "FrameArticleReturn.h"
#include "FrameDepositReturn.h"
#include "FrameDeposits.h"
#include "FrameDrawer.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;
using namespace discounts_test;

namespace {

// The two kinds a row must hold to be sent, as bytes. They are compared exactly, so "pobrana" in
// lower case is no kind.
const QByteArray Collected = "Pobrana";
// The letter c is written as \x63 because a hex escape takes in every hex digit after it, and a
// plain c would become part of \xf3.
const QByteArray PaidBack = "Zwr\xf3\x63ona";

// The members stand in the order of the grid's columns 0 to 3.
struct TRow {
    QByteArray Kind, Amount, Number, Quantity;
};

// Puts the rows one below another from First on, each replacing a whole grid row. Row 0 is the
// header, hence the default of 1. The grid has 50 rows, so the last one filled may not go past 49.
TFrameState WithRows(std::initializer_list<TRow> Rows, int First = 1)
{
    TFrameState s = InitialState(TDepositsFrameSpec);
    int row = First;
    for (const TRow &r : Rows) {
        s["Deposits"].Cells[row] = QByteArrayList{r.Kind, r.Amount, r.Number, r.Quantity};
        ++row;
    }
    return s;
}

TEST(Deposits, OnePacketPerRowByKindAndSign)
{
    // Kind and sign together choose the command: 6 or 7 for collected, 10 or 11 for paid back, the
    // second of each for a negative amount, which then goes without its minus. "-0,4" must give 7,
    // so the sign cannot be taken from the whole part. "-0,00001" counts as zero, gives 6 and
    // keeps its minus in the text. A quantity without a number keeps an empty line before it.
    const struct {
        const char *Name;
        TRow Row;
        QByteArray Packet;
    } cases[] = {
        {"collected, negative, no number, a quantity", {Collected, "-1,50", "", "2"}, "7$d1.50/\r2\r"},
        {"a cancellation below one unit is still a cancellation", {Collected, "-0,4", "", ""}, "7$d0.4/"},
        {"the same with a point", {Collected, "-0.4", "", ""}, "7$d0.4/"},
        {"collected, positive", {Collected, "10,5", "", ""}, "6$d10.5/"},
        {"collected, zero", {Collected, "0", "", ""}, "6$d0/"},
        {"paid back, positive, a number only", {PaidBack, "3", "N7", ""}, "10$d3/N7\r"},
        {"paid back, negative, number and quantity", {PaidBack, "-2,25", "N7", "4"}, "11$d2.25/N7\r4\r"},
        {"below the fourth decimal is no sign", {Collected, "-0,00001", "", ""}, "6$d-0.00001/"},
        {"an amount that is no number goes as it is", {Collected, "abc", "", ""}, "6$dabc/"},
    };
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const auto &c : cases)
            EXPECT_EQ(BuildPackets(TDepositsFrameSpec, WithRows({c.Row}), {}), TPackets{c.Packet})
                << c.Name << " in " << locale;
    }
}

TEST(Deposits, RowsTopToBottomSkippingOtherKinds)
{
    // Only the first and last of these rows have a known kind. The others are skipped without
    // stopping the pass, and the packets keep the order of the rows.
    const TFrameState s = WithRows({{Collected, "1", "", ""},
                                    {"", "2", "", ""},
                                    {"Inna", "3", "", ""},
                                    {"pobrana", "4", "", ""},
                                    {PaidBack, "5", "", ""}},
                                   1);
    TFrameState last = WithRows({{PaidBack, "-9", "", ""}}, 49);
    EXPECT_EQ(BuildPackets(TDepositsFrameSpec, s, {}), (TPackets{"6$d1/", "10$d5/"}));
    EXPECT_EQ(BuildPackets(TDepositsFrameSpec, last, {}), TPackets{"11$d9/"}) << "the last data row";
    // An empty grid gives no packet at all, whereas the concession grids send their bare header.
    EXPECT_TRUE(BuildPackets(TDepositsFrameSpec, InitialState(TDepositsFrameSpec), {}).isEmpty());
}

TEST(Deposits, NumberAndQuantityAreEncoded)
{
    const TPackets packets = BuildPackets(
        TDepositsFrameSpec, WithRows({{Collected, "1", Meadow1250, Meadow1250}}), MazoviaContext());
    EXPECT_EQ(packets, TPackets{"6$d1/" + MeadowMazovia + "\r" + MeadowMazovia + "\r"});
}

TEST(Deposits, TypedKindsAndRowShifts)
{
    // Only a cell that is exactly one letter is replaced, in either case: "p" and "Z" become the
    // full words, while "pz" and "P " with its space stay as typed.
    TFrameState s =
        WithRows({{"p", "1", "", ""}, {"Z", "2", "", ""}, {"pz", "3", "", ""}, {"P ", "4", "", ""}});
    TDepositsFrameSpec.React(s, "Deposits");
    // Reads the kind column from From to To, both ends included.
    auto column0 = [](const TFrameState &S, int From, int To) {
        QByteArrayList out;
        for (int row = From; row <= To; ++row)
            out.append(S["Deposits"].Cell(0, row));
        return out;
    };
    EXPECT_EQ(column0(s, 1, 4), (QByteArrayList{Collected, PaidBack, "pz", "P "}));
    EXPECT_EQ(s["Deposits"].Cell(0, 0), "Rodzaj kaucji(p/z)") << "the header is no kind";

    // Insert at row 2: rows 2.. move down, row 2 is empty; the last row drops out.
    s["Deposits"].Cells[49] = QByteArrayList{"ostatni", "", "", ""};
    // The state has no cursor, so the row to act on is passed in the "Row" integer.
    s.Ints["Row"] = 2;
    TDepositsFrameSpec.React(s, "InsertLine");
    EXPECT_EQ(column0(s, 1, 5), (QByteArrayList{Collected, "", PaidBack, "pz", "P "}));
    // The amount of the old row 2 is now in row 3, so the whole row moved and not just its kind.
    EXPECT_EQ(s["Deposits"].Cell(1, 3), "2");
    EXPECT_EQ(s["Deposits"].RowCount(), 50);
    EXPECT_EQ(s["Deposits"].Cell(0, 49), "") << "the last row dropped out";

    // Delete at row 1: rows below move up, the last row is empty.
    s["Deposits"].Cells[49] = QByteArrayList{"ostatni", "", "", ""};
    s.Ints["Row"] = 1;
    TDepositsFrameSpec.React(s, "DeleteLine");
    EXPECT_EQ(column0(s, 1, 4), (QByteArrayList{"", PaidBack, "pz", "P "}));
    // The marker from row 49 is one row higher, which shows that the shift reaches the end of the
    // grid.
    EXPECT_EQ(s["Deposits"].Cell(0, 48), "ostatni");
    EXPECT_EQ(s["Deposits"].Cell(0, 49), "");
    EXPECT_EQ(s["Deposits"].Cell(0, 0), "Rodzaj kaucji(p/z)");
}

TEST(Deposits, FrameButtonsActOnTheCurrentRow)
{
    TDepositsFrame frame;
    auto *grid = frame.findChild<TStringGrid *>("Deposits");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->RowCount(), 50);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->Cell(3, 0), "Ilość(opcja)");
    grid->SetCell(0, 1, "z");
    EXPECT_EQ(grid->Cell(0, 1), "Zwrócona") << "typing replaced through the grid's change";
    grid->SetCell(1, 1, "-2");
    // Mind the order of the arguments: setCurrentCell takes row then column, while SetCell and
    // Cell take column then row.
    grid->setCurrentCell(1, 0);
    frame.findChild<QPushButton *>("InsertLine")->click();
    EXPECT_EQ(grid->Cell(0, 1), "");
    EXPECT_EQ(grid->Cell(0, 2), "Zwrócona");
    EXPECT_EQ(grid->Cell(1, 2), "-2");
    // The filled row is now at 2 and the empty one at 1. Deleting row 1 undoes the insertion.
    grid->setCurrentCell(1, 0);
    frame.findChild<QPushButton *>("DeleteLine")->click();
    EXPECT_EQ(grid->Cell(0, 1), "Zwrócona");
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "Deposits"));
}

class DepositsOnEmulator : public ::testing::TestWithParam<bool> {};

TEST_P(DepositsOnEmulator, GridGoesOutAsItsPackets)
{
    TFrameOnEmulator on(GetParam());
    ASSERT_TRUE(on.On.Connected);
    TDepositsFrame frame;
    frame.SetCommunicationObject(on.On.Link.get());
    auto *grid = frame.findChild<TStringGrid *>("Deposits");
    // The second row has an amount but no kind, so four rows make three packets. The kinds are
    // typed as letters and become full words through the grid's change handling before the frame
    // runs.
    const QStringList rows[] = {
        {"p", "-1,50", "", "2"}, {"", "5", "", ""}, {"z", "3", "B1", ""}, {"p", "-0,4", "", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid->SetCell(c, r + 1, rows[r][c]);
    frame.Execute();
    ASSERT_TRUE(on.Emu.waitForRequests(3));
    on.Emu.waitForIdle();
    EXPECT_EQ(on.Frames(), (QByteArrayList{"7$d1.50/\r2\r", "10$d3/B1\r", "7$d0.4/"}));
}

INSTANTIATE_TEST_SUITE_P(TcpAndPty, DepositsOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

TEST(Deposits, ReturnsAndDrawer)
{
    // The ignored parameter goes in front of the command; when unset, nothing stands before the
    // "#".
    TBuildContext withIgnored;
    withIgnored.IgnoredParameter = "9";
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        // The deposit return sends "1,5" as typed and ends it with "\r" in both locales. The goods
        // return below treats its amount as a number: "12,34" becomes 12.34 and ends with "/".
        EXPECT_EQ(BuildPackets(TDepositReturnFrameSpec,
                               StateWith(TDepositReturnFrameSpec, {{"Amount", "1,5"}}), {}),
                  TPackets{"#w1,5\r"})
            << "the deposit return's amount is a text line";
        EXPECT_EQ(BuildPackets(TDepositReturnFrameSpec, StateWith(TDepositReturnFrameSpec, {{"Amount", "2"}}),
                               withIgnored),
                  TPackets{"9#w2\r"});
        EXPECT_EQ(BuildPackets(TArticleReturnFrameSpec,
                               StateWith(TArticleReturnFrameSpec, {{"Amount", "12,34"}}), {}),
                  TPackets{"#z12.34/"})
            << locale;
    }
    // The space after the command is part of the packet.
    EXPECT_EQ(BuildPackets(TDrawerFrameSpec, InitialState(TDrawerFrameSpec), MazoviaContext()),
              TPackets{"1$d "});
}

} // namespace
