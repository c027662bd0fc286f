// The receipt-lines frame: the packet of every variant from its grid row (storno, discount kinds, deposits,
// ticket-printer identifiers), the running line number, encoded and as-typed fields, the columns each variant
// shows, and the line-grid files.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "DQX210.Protocol.h"
#include "FileChooser.h"
#include "FrameReceiptLines.h"
#include "MessageBoxes.h"
#include "TypingLocales.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Fills rows of the receipt-lines grid and compares the packets built from them, for each of the
// seven variants named here in the order of the Protocol choice. LinesState prepares a state
// without a window. BuildPackets then serves where only the packets matter, while calling the
// spec's Build directly also shows what sending does to the state: the line number moves on and
// the rows may be cleared. The remaining tests work on real frames for column widths, buttons and
// grid files, with scripted dialogs giving the answers.
enum { V1, V234, V2004, V2005, VKosovo, VMacedonian, VKenya };

// The frame's state in a variant with these rows from row 1 on.
TFrameState LinesState(int Variant, const std::vector<QStringList> &Rows, bool Ticket = false)
{
    TFrameState s = InitialState(TReceiptLinesFrameSpec);
    s["Protocol"].Index = Variant;
    // Writing the index does not by itself apply the variant; this reaction does, and it runs
    // before the cells are filled.
    TReceiptLinesFrameSpec.React(s, "Protocol");
    s["TicketVersion"].Checked = Ticket;
    // A row shorter than the grid leaves its other cells as they were, so an empty list makes an
    // empty row. Rows[0] goes to grid row 1, below the header.
    for (size_t r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < Rows[r].size(); ++c)
            s["Lines"].SetCell(c, static_cast<int>(r) + 1, ToBytes(Rows[r][c]));
    return s;
}

struct TLineCase {
    const char *Note;
    // The variant decides the layout. Kosovo puts the index before the name and treats P6 as a tax
    // rate instead of a deposit; 2005 and Macedonian send the code after the name; Kenya takes
    // column 5 as a number and sends 0 for "abc".
    int Variant;
    // Turns $l into @L1, and ^l into @L2 in the 2005 variant. The Kosovo, Macedonian and Kenya
    // cases set it too and still expect their usual command.
    bool Ticket;
    // Cells in column order: name, quantity, rate, price, value, then what the variant adds. In
    // 2004 a discount without a description number gets 16, as in 1;2;16;0. Without a discount the
    // number becomes 0 and its description is dropped, even when both are typed. The last number
    // is 1 when the goods have a description of their own.
    QStringList Row;
    // The discount cell gives a kind and an unsigned value: 2,5 is kind 1, 5% is 2, -3 is 3, -10%
    // is 4, and an empty cell is 0 with no value. So -10% is sent as 1;4 in front and 10 at the
    // end.
    QByteArray Packet;
};

TEST(ReceiptLines, PacketOfEveryVariantInBothLocales)
{
    // A negative quantity makes a storno: line number 0 and the quantity without its sign, so
    // "-0,4" gives 0 and 0.4. A quantity that is no number goes as typed in an ordinary line. A
    // rate starting with P makes a deposit, whose kind takes the place of the line number: P11
    // gives 11, while P and Px fall back to 6. A deposit keeps the minus of its quantity, and its
    // rate is sent as plain P.
    const std::vector<TLineCase> cases{
        {"typed comma quantity",
         V1,
         false,
         {"Chleb", "2,5", "A", "3,20", "8,00"},
         "1$lChleb\r2.5\rA/3.20/8.00/"},
        {"storno", V1, false, {"Mleko", "-2", "B", "2", "4"}, "0$lMleko\r2\rB/2/4/"},
        {"storno below one unit", V1, false, {"X", "-0.4", "A", "1", "1"}, "0$lX\r0.4\rA/1/1/"},
        {"storno with a comma", V1, false, {"X", "-0,4", "A", "1", "1"}, "0$lX\r0.4\rA/1/1/"},
        {"storno with blanks", V1, false, {"X", " -3 ", "A", "1", "1"}, "0$lX\r3\rA/1/1/"},
        {"no number: ordinary, as typed", V1, false, {"X", "abc", "A", "1", "1"}, "1$lX\rabc\rA/1/1/"},
        {"ticket printer", V1, true, {"X", "1", "A", "1", "1"}, "1@L1X\r1\rA/1/1/"},
        {"deposit P", V1, false, {"But", "1", "P", "0,50", "0,50"}, "6$lBut\r1\rP/0.50/0.50/"},
        {"deposit P11", V1, false, {"But", "1", "P11", "1", "1"}, "11$lBut\r1\rP/1/1/"},
        {"deposit keeps the sign", V1, false, {"But", "-1", "P7", "1", "1"}, "7$lBut\r-1\rP/1/1/"},
        {"deposit kind no number", V1, false, {"But", "1", "Px", "1", "1"}, "6$lBut\r1\rP/1/1/"},
        {"deposit to the ticket printer", V1, true, {"But", "1", "P6", "1", "1"}, "6@L1But\r1\rP/1/1/"},
        {"negative percentage", V234, false, {"X", "1", "A", "1", "1", "-10%"}, "1;4$lX\r1\rA/1/1/10/"},
        {"no discount", V234, false, {"X", "1", "A", "1", "1", ""}, "1;0$lX\r1\rA/1/1//"},
        {"amount discount", V234, false, {"X", "1", "A", "1", "1", " 2,5 "}, "1;1$lX\r1\rA/1/1/2.5/"},
        {"percentage", V234, false, {"X", "1", "A", "1", "1", "5%"}, "1;2$lX\r1\rA/1/1/5/"},
        {"negative amount", V234, false, {"X", "1", "A", "1", "1", "-3"}, "1;3$lX\r1\rA/1/1/3/"},
        {"2004 discount without number",
         V2004,
         false,
         {"X", "1", "A", "1", "1", "10%", "", "Promocja", ""},
         "1;2;16;0$lX\r1\rA/1/1/10/Promocja\r"},
        {"2004 discount with number",
         V2004,
         false,
         {"X", "1", "A", "1", "1", "10%", "3", "Promocja", ""},
         "1;2;3;0$lX\r1\rA/1/1/10/Promocja\r"},
        {"2004 description, no discount",
         V2004,
         false,
         {"X", "1", "A", "1", "1", "", "3", "Promocja", "Swiezy"},
         "1;0;0;1$lX\r1\rA/1/1/Swiezy\r"},
        {"2004 ticket", V2004, true, {"X", "1", "A", "1", "1"}, "1;0;0;0@L1X\r1\rA/1/1/"},
        {"2005",
         V2005,
         false,
         {"X", "1", "A", "1", "1", "5", "7", "Opis", "KOD"},
         "1;1;7^lX\rKOD\r1\rA/1/1/5/Opis\r"},
        {"2005 ticket", V2005, true, {"X", "1", "A", "1", "1"}, "1;0;@L2X\r\r1\rA/1/1//\r"},
        {"2005 deposit with code",
         V2005,
         false,
         {"But", "1", "P10", "1", "1", "", "", "", "KOD"},
         "10^lBut\rKOD\r1\rP/1/1/"},
        {"Kosovo",
         VKosovo,
         true,
         {"X", "1", "A", "1", "1", "", "IDX", "N2", "N3"},
         "1;0$lIDX\rX\rN2\rN3\r1\rA/1/1/"},
        {"Kosovo discount",
         VKosovo,
         false,
         {"X", "1", "A", "1", "1", "5", "IDX", "N2", "N3"},
         "1;1$lIDX\rX\rN2\rN3\r1\rA/1/1/5/"},
        {"Kosovo: P is a tax rate",
         VKosovo,
         false,
         {"X", "1", "P6", "1", "1", "", "IDX", "N2", "N3"},
         "1;0$lIDX\rX\rN2\rN3\r1\rP6/1/1/"},
        {"Macedonian: oil not sent",
         VMacedonian,
         true,
         {"X", "1", "A", "1", "1", "", "", "", "KOD", "OIL"},
         "1;0;^lX\rKOD\r1\rA/1/1//\r"},
        {"Macedonian deposit",
         VMacedonian,
         false,
         {"But", "1", "P", "1", "1", "", "", "", "KOD"},
         "6^lBut\rKOD\r1\rP/1/1/"},
        {"Kenya", VKenya, true, {"X", "1", "A", "1", "1", "12"}, "1$lX\r1\rA/1/1/12/"},
        {"Kenya HS no number", VKenya, false, {"X", "1", "A", "1", "1", "abc"}, "1$lX\r1\rA/1/1/0/"},
    };
    // The packet must have a decimal point whatever the locale uses, so the whole table is run
    // once in each of them.
    for (const QLocale &locale : TypingLocales) {
        TLocaleScope scope(locale);
        // A fresh state for every case keeps the line number at 1, so no case depends on the ones
        // before it.
        for (const TLineCase &c : cases)
            EXPECT_EQ(BuildPackets(TReceiptLinesFrameSpec, LinesState(c.Variant, {c.Row}, c.Ticket), {}),
                      TPackets{c.Packet})
                << c.Note << " in " << locale.name().toStdString();
    }
}

TEST(ReceiptLines, LineNumbersRunOnAndRowsEndAtTheFirstEmptyName)
{
    const QStringList sale{"X", "1", "A", "1", "1"};
    const QStringList storno{"Y", "-1", "A", "1", "1"};
    TFrameState s = LinesState(V1, {sale, storno, sale});
    s["LineNumber"].Text = "5";
    // Build is called on the spec itself because the test needs the changes it makes to s.
    // Starting from 5 the lines take 5, 6 and 7; the storno shows 0 in place of its 6, and 8 is
    // left for the next call.
    TPackets packets = TReceiptLinesFrameSpec.Build(s, {});
    ASSERT_EQ(packets.size(), 3);
    EXPECT_TRUE(packets[0].startsWith("5$l"));
    EXPECT_TRUE(packets[1].startsWith("0$l")) << "a storno still uses up a number";
    EXPECT_TRUE(packets[2].startsWith("7$l"));
    EXPECT_EQ(s.Text("LineNumber"), "8");
    packets = TReceiptLinesFrameSpec.Build(s, {});
    EXPECT_TRUE(packets[0].startsWith("8$l")) << "the next send goes on";

    // The filled row 4 is not reached, because reading stops at the empty name in row 3.
    TFrameState gap = LinesState(V1, {sale, sale, {}, sale});
    EXPECT_EQ(BuildPackets(TReceiptLinesFrameSpec, gap, {}).size(), 2) << "row 3 empty: rows 1 and 2 only";

    // With nothing to send the line number must not move either.
    TFrameState empty = LinesState(V1, {{}, sale});
    EXPECT_TRUE(TReceiptLinesFrameSpec.Build(empty, {}).isEmpty());
    EXPECT_EQ(empty.Text("LineNumber"), "1");

    // A line number that cannot be converted throws. It gets no fallback value, unlike the deposit
    // kind.
    TFrameState bad = LinesState(V1, {sale});
    bad["LineNumber"].Text = "5a";
    EXPECT_THROW(BuildPackets(TReceiptLinesFrameSpec, bad, {}), EConvertError);

    TFrameState clear = LinesState(V2004, {sale, sale});
    clear["ClearLinesAfterSend"].Checked = true;
    // Both packets are still returned, so the rows are read before they are cleared.
    EXPECT_EQ(TReceiptLinesFrameSpec.Build(clear, {}).size(), 2);
    EXPECT_TRUE(clear["Lines"].Cell(0, 1).isEmpty());
    // A cell other than the name is checked as well, since an empty name alone would already hide
    // the row from the next send.
    EXPECT_TRUE(clear["Lines"].Cell(3, 2).isEmpty());
    EXPECT_EQ(clear["Lines"].Cell(8, 0), "Opis tow.") << "the header stays";
}

TEST(ReceiptLines, LineNumberFieldAndItsEdit)
{
    TFrameState s = InitialState(TReceiptLinesFrameSpec);
    // The spec itself holds -1; InitialState is what brings the field to 1 and shows it in the
    // edit.
    EXPECT_EQ(TReceiptLinesFrameSpec.Ints.value(ReceiptLineNumberField), -1) << "before the constructor";
    EXPECT_EQ(s.Ints[ReceiptLineNumberField], 1);
    EXPECT_EQ(s.Text("LineNumber"), "1");
    SetStateLineNumber(s, 4);
    EXPECT_EQ(s.Text("LineNumber"), "4");
    EXPECT_EQ(s.Ints[ReceiptLineNumberField], 4);
    // Only the edit is changed here. The next call sets the number that was set before, so
    // comparing with the stored number alone would leave 12 on show.
    s["LineNumber"].Text = "12";
    SetStateLineNumber(s, 4);
    EXPECT_EQ(s.Text("LineNumber"), "4") << "an edit showing another number is set again";

    TReceiptLinesFrame frame;
    auto *edit = frame.findChild<QLineEdit *>("LineNumber");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "1");
    // The same situation on a real frame: 1 is also the starting number, and the reset must still
    // replace the typed 7.
    edit->setText("7");
    frame.SetLineNumber(1);
    EXPECT_EQ(edit->text(), "1") << "a typed number is the field's value, so the reset to 1 shows";
    frame.SetLineNumber(9);
    EXPECT_EQ(edit->text(), "9");
}

TEST(ReceiptLines, EncodedAndAsTypedFields)
{
    const QByteArray win = ToBytes("Łąka");
    const QByteArray maz = TConverter::WinToMazovia("Łąka");
    // If both encodings gave the same bytes, the checks below could not tell an encoded field from
    // a typed one.
    ASSERT_NE(win, maz);
    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    struct TField {
        const char *Name;
        int Variant;
        int Col;
        QString Rate; // "P" makes a deposit line
        // Unsent means that neither form may appear in the packet, as for the oil column.
        enum { Encoded, AsTyped, Unsent } Form;
    };
    for (const TField &f : std::vector<TField>{
             {"name", V1, 0, "A", TField::Encoded},
             {"quantity", V1, 1, "A", TField::Encoded},
             {"PTU", V1, 2, "A", TField::AsTyped},
             {"Nr opisu rab.", V2004, 6, "A", TField::AsTyped},
             {"Opis rab.", V2004, 7, "A", TField::Encoded},
             {"Opis tow.", V2004, 8, "A", TField::Encoded},
             {"2005 Nr opisu rab.", V2005, 6, "A", TField::AsTyped},
             {"2005 Opis rab.", V2005, 7, "A", TField::Encoded},
             {"Kod", V2005, 8, "A", TField::Encoded},
             {"deposit Kod", V2005, 8, "P6", TField::Encoded},
             {"Indeks", VKosovo, 6, "A", TField::Encoded},
             {"Nazwa 2", VKosovo, 7, "A", TField::Encoded},
             {"Nazwa 3", VKosovo, 8, "A", TField::Encoded},
             {"Macedonian Nr opisu rab.", VMacedonian, 6, "A", TField::AsTyped},
             {"Macedonian Kod", VMacedonian, 8, "A", TField::Encoded},
             {"Oil", VMacedonian, 9, "A", TField::Unsent},
             {"Kenya name", VKenya, 0, "A", TField::Encoded},
         }) {
        // The discount of 5 is needed because 2004 sends the discount description and its number
        // only along with a discount.
        QStringList row{"X", "1", f.Rate, "1", "1", "5", "", "", "", ""};
        TFrameState s = LinesState(f.Variant, {row});
        // Replaces whatever the row had in that column; in the PTU case this is the rate itself.
        s["Lines"].SetCell(f.Col, 1, win);
        const TPackets packets = BuildPackets(TReceiptLinesFrameSpec, s, mazovia);
        ASSERT_EQ(packets.size(), 1) << f.Name;
        // The two checks together also catch a field sent in both forms, or left out when it
        // should be sent.
        EXPECT_EQ(packets[0].contains(maz), f.Form == TField::Encoded) << f.Name;
        EXPECT_EQ(packets[0].contains(win), f.Form == TField::AsTyped) << f.Name;
    }
}

TEST(ReceiptLines, EachVariantShowsItsColumnsFittedToTheGrid)
{
    TReceiptLinesFrame frame;
    // The widths are measured against the viewport, so the frame gets a fixed size and is shown
    // first.
    frame.resize(1200, 400);
    frame.show();
    auto *grid = frame.findChild<TStringGrid *>("Lines");
    auto *protocol = frame.findChild<QComboBox *>("Protocol");
    ASSERT_TRUE(grid && protocol);
    grid->SetCell(0, 1, "Bardzo długa nazwa towaru z opisem");
    // Counting down makes V1 the last variant, and the resize at the end is measured in it.
    for (int variant = VKenya; variant >= V1; --variant) {
        protocol->setCurrentIndex(variant);
        const QStringList columns = ReceiptLinesColumns(variant);
        int visible = 0;
        for (int col = 0; col < grid->ColCount(); ++col) {
            const bool shown = col < columns.size();
            EXPECT_EQ(!grid->isColumnHidden(col), shown) << variant << " column " << col;
            // Hidden columns take no room and have no header to compare, so they stay out of the
            // width sum.
            if (!shown)
                continue;
            EXPECT_EQ(grid->Cell(col, 0), columns[col]);
            EXPECT_GE(grid->columnWidth(col), grid->fontMetrics().horizontalAdvance(" " + columns[col] + " "))
                << "the header fits";
            visible += grid->columnWidth(col);
        }
        EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(" " + grid->Cell(0, 1) + " "));
        EXPECT_LE(visible, grid->viewport()->width()) << "no column runs past the grid";
        // The columns may fall short of the viewport by at most one pixel for each grid column.
        EXPECT_GE(visible, grid->viewport()->width() - grid->ColCount()) << "the first column takes the rest";
    }
    EXPECT_EQ(ReceiptLinesColumns(VMacedonian).size(), 10);
    EXPECT_EQ(ReceiptLinesColumns(VMacedonian).back(), "Oil");
    const int narrow = grid->columnWidth(0);
    frame.resize(1500, 400);
    EXPECT_GT(grid->columnWidth(0), narrow) << "resizing widens the first column";
}

TEST(ReceiptLines, ButtonsClearAndExplainDeposits)
{
    TScriptedMessageBoxes boxes;
    TReceiptLinesFrame frame;
    auto *grid = frame.findChild<TStringGrid *>("Lines");
    grid->SetCell(0, 1, "X");
    // Column 9 is hidden in the starting variant and row 299 lies far down, so Clear has to reach
    // cells the user does not see.
    grid->SetCell(9, 299, "Y");
    frame.findChild<QPushButton *>("Clear")->click();
    EXPECT_TRUE(grid->Cell(0, 1).isEmpty());
    EXPECT_TRUE(grid->Cell(9, 299).isEmpty());
    EXPECT_EQ(grid->Cell(0, 0), "Nazwa towaru");
    frame.findChild<QPushButton *>("Deposits")->click();
    // The single message is the deposit hint, so Clear asked for no confirmation.
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Informacja");
    EXPECT_EQ(boxes.Requests()[0].Text, rstrReceiptLinesDepositsHint);
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("P11"));
}

TEST(ReceiptLines, LineGridFiles)
{
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.lpr");

    TReceiptLinesFrame saver;
    // This variant shows all ten columns, including the oil column.
    saver.findChild<QComboBox *>("Protocol")->setCurrentIndex(VMacedonian);
    auto *grid = saver.findChild<TStringGrid *>("Lines");
    // Twelve rows bring in row numbers of two digits, which the file's keys must keep apart.
    for (int row = 1; row <= 12; ++row)
        for (int col = 0; col < 10; ++col)
            grid->SetCell(col, row, QStringLiteral("r%1c%2").arg(row).arg(col));
    // An empty name ends the saved rows just as it ends the sent ones, so row 14 must not reach
    // the file.
    grid->SetCell(0, 13, "");
    grid->SetCell(0, 14, "after the gap");
    files.Answer(path);
    saver.findChild<QPushButton *>("Save")->click();
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(files.Requests()[0].Title, "Do jakiego pliku zapisać linie paragonu?");
    EXPECT_EQ(files.Requests()[0].DefaultExt, "lpr");
    {
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadSection("Lines").size(), 120) << "twelve rows of ten cells, nothing after the gap";
        // A key is the row number followed by one digit for the column, so 10 is row 1, column 0
        // and 123 is row 12, column 3. The default is a text no cell holds, which makes a missing
        // key visible.
        EXPECT_EQ(ini.ReadString("Lines", "10", "¨"), "r1c0");
        EXPECT_EQ(ini.ReadString("Lines", "123", "¨"), "r12c3") << "row 12, column 3";
        EXPECT_EQ(ini.ReadString("Lines", "19", "¨"), "r1c9") << "the oil column is stored";
        EXPECT_EQ(ini.ReadString("Lines", "00", "¨"), "¨") << "the header is not stored";
    }

    TReceiptLinesFrame loader;
    auto *protocol = loader.findChild<QComboBox *>("Protocol");
    auto *target = loader.findChild<TStringGrid *>("Lines");
    // Both cells lie outside the twelve stored rows, so only a load that empties the rest of the
    // grid removes them.
    target->SetCell(0, 20, "old");
    target->SetCell(4, 299, "old");
    files.Answer(path);
    loader.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(files.Requests().back().Kind, TFileDialogKind::Open);
    EXPECT_EQ(files.Requests().back().Title, "Z jakiego pliku odczytać linie paragonu?");
    EXPECT_EQ(protocol->currentIndex(), V1) << "loading keeps the variant";
    // The file came from a variant with ten columns. All ten are filled although this frame, still
    // in V1, shows five.
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(target->Cell(col, 1), QStringLiteral("r1c%1").arg(col)) << "all ten columns back";
    EXPECT_EQ(target->Cell(0, 0), "Nazwa towaru");
    for (int col = 5; col < 10; ++col)
        EXPECT_TRUE(target->isColumnHidden(col)) << "five of them visible";
    EXPECT_TRUE(target->Cell(0, 14).isEmpty());
    EXPECT_TRUE(target->Cell(0, 20).isEmpty()) << "cells the file does not name become empty";
    EXPECT_TRUE(target->Cell(4, 299).isEmpty());
    EXPECT_TRUE(boxes.Requests().isEmpty());

    // Cancelled dialogs change nothing; failures show the frame's texts.
    loader.findChild<QPushButton *>("Load")->click();
    loader.findChild<QPushButton *>("Save")->click();
    // No answer was queued for these two clicks, which counts as cancelling.
    EXPECT_EQ(target->Cell(0, 1), "r1c0");
    EXPECT_TRUE(boxes.Requests().isEmpty());
    files.Answer(dir.filePath("missing/folder/lines.lpr"));
    loader.findChild<QPushButton *>("Save")->click();
    files.Answer(dir.filePath("missing.lpr"));
    loader.findChild<QPushButton *>("Load")->click();
    // Both failures end in a message box and no exception reaches the test; the order is Save,
    // then Load.
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[0].Text, "Zapis linii paragonu nie powiódł się...");
    EXPECT_EQ(boxes.Requests()[1].Text, "Odczyt linii paragonu nie powiódł się...");
    // The failed load must not have emptied the grid first.
    EXPECT_EQ(target->Cell(0, 1), "r1c0");
}

TEST(ReceiptLines, Picture)
{
    TReceiptLinesFrame frame;
    frame.findChild<QComboBox *>("Protocol")->setCurrentIndex(V2004);
    auto *grid = frame.findChild<TStringGrid *>("Lines");
    const QStringList rows[] = {{"Chleb", "1", "A", "3.20", "3.20", "10%", "", "Promocja", "Razowy"},
                                {"Mleko", "-2", "B", "2.50", "5.00"}};
    // The second row has five cells, so its discount and description columns stay empty in the
    // picture.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCell(c, r + 1, rows[r][c]);
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "receipt-lines-2004"));
}

} // namespace
