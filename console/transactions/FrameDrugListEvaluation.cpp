/*
 * Prices a list of drugs held in a grid and sends it as one packet in either of two layouts,
 * chosen by the Protocol combo. React fills the sample rows once, lets ProtocolChange set which
 * fields the chosen version can use, and then enables the fields that depend on print boxes. Build
 * reads the same combo again and writes flags, command, grid rows, totals and texts in that
 * version's own order. A field added to one branch does not appear in the other.
 */
#include "FrameDrugListEvaluation.h"

#include "FramePharmacy.Shared.h"

using namespace console;

namespace {

// DrugGrid and Headers are read while the frame description at the end of this file is being
// initialized. Objects in one file are initialized from top to bottom, so both must stay above it.
const QString DrugGrid = QStringLiteral("DrugList");
enum { ColName = 1 };

// The positions are the column numbers used in Build, counted from 0: 5 is Cena, 6 is VAT, 9 is
// Limit. Moving a column means changing Build's lists and the sample rows with it.
const QStringList Headers{"Recepta", "Nazwa",   "Postać, dawka", "Opakowanie", "Ilość",          "Cena",
                          "VAT",     "Wartość", "Refundacja",    "Limit",      "Wartość limitu", "Zapłata"};

const frames::TBoxEdits PrintBoxes{
    {"DrukujDoplate", "Doplata"},         {"DrukujMarze", "Marza"},
    {"DrukujTaxaLaborum", "TaxaLaborum"}, {"DrukujRefundatora", "Refundator"},
    {"DrukujWojewodztwo", "Wojewodztwo"}, {"DrukujPacjenta", "Pacjent"},
    {"DrukujLekarza", "Lekarz"},
};

// Data starts in grid row 1, hence r + 1, and Build reads from row 1 too. The literals are UTF-8,
// so they pass through QString before ToBytes gives the cell's bytes.
void FillSampleDrugs(TControlState &Grid)
{
    const QList<QList<QByteArray>> rows{
        {"Rp", "Amotaks", "tabl. 0.5 g", "16 szt", "2.000 op", "12.40", "22%", "24.80", "10.00", "14.80",
         "12.00", "14.80"},
        {"Rp", "Polopiryna", "tabl. 0.3 g", "20 szt", "1.000 op", "8.62", "7%", "8.62", "6.35", "2.27",
         "8.62", "2.27"},
        {"Rp", "Witamina C", "tabl. 0.2 g", "50 szt", "1.000 op", "11.05", "0%", "11.05", "0.00", "11.05",
         "11.05", "11.05"},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            Grid.SetCell(c, r + 1, ToBytes(QString::fromUtf8(rows[r][c])));
}

// The first version enables the number, the limit fields and the refund box; the compatible one the four
// print boxes of patient, doctor, refundator and voivodeship. A box that becomes disabled is checked, so
// the version that cannot leave it out sends it as printed.
void ProtocolChange(TFrameState &S)
{
    const bool first = S.Index("Protocol") == 0;
    S.Enable(QStringList{"Numer", "WartoscDoLimitu", "ZaplataDoLimitu"}, first);
    const QStringList firstBoxes{"DrukujRefundacje"};
    const QStringList otherBoxes{"DrukujRefundatora", "DrukujWojewodztwo", "DrukujPacjenta", "DrukujLekarza"};
    for (const QString &box : firstBoxes + otherBoxes) {
        // A box is on when its group matches the version. With Protocol at 1, first is false:
        // DrukujRefundacje gives true == false, so it is checked and disabled, while
        // DrukujPacjenta gives false == false and stays usable. Switching back does not restore an
        // earlier unchecked state.
        const bool on = firstBoxes.contains(box) == first;
        if (!on)
            S[box].Checked = true;
        S.Enable(box, on);
    }
}

TPackets Build(TFrameState &S, const TBuildContext &C)
{
    const TControlState &grid = S[DrugGrid];
    // Rows are counted by the name column. The count is sent as the first parameter and also
    // bounds the row loops, so the announced number of drugs matches the rows written.
    const int count = frames::CountFilledRows(grid, ColName);
    TPacketWriter w(C);
    w.Param(count);
    if (S.Index("Protocol") == 0) {
        for (const char *box :
             {"DrukujRefundacje", "DrukujLimit", "DrukujDoplate", "DrukujMarze", "DrukujTaxaLaborum"})
            w.Param(frames::Flag(S, box));
        w.Command("@r").Text(S.Text("Recepta")).Text(S.Text("Numer"));
        for (int row = 1; row <= count; ++row) {
            for (int col = 0; col <= 4; ++col)
                w.Text(grid.Cell(col, row));
            // VAT, column 6, comes after the limit here instead of after the price. The first
            // sample row therefore gives 12.40, 24.80, 10.00, 14.80, 22%, 12.00, 14.80.
            for (int col : {5, 7, 8, 9, 6, 10, 11})
                w.Num(grid.Cell(col, row));
        }
        w.Num(S.Text("Wartosc")).Text(S.Text("Kasa")).Text(S.Text("Wydal"));
        for (const char *amount : {"Refundacja", "Doplata", "Oplata", "Marza", "TaxaLaborum"})
            w.Num(S.Text(amount));
        for (const char *text : {"Pacjent", "Lekarz", "Refundator", "Wojewodztwo"})
            w.Text(S.Text(text));
        // Raw does not encode, so both limit fields are encoded here and ended with their slash by
        // hand.
        w.Raw(C.E(S.Text("WartoscDoLimitu")) + "/").Raw(C.E(S.Text("ZaplataDoLimitu")) + "/");
    } else {
        for (const char *box : {"DrukujLimit", "DrukujDoplate", "DrukujMarze", "DrukujTaxaLaborum",
                                "DrukujPacjenta", "DrukujLekarza", "DrukujRefundatora", "DrukujWojewodztwo"})
            w.Param(frames::Flag(S, box, false));
        w.Command("*x").Text(S.Text("Recepta"));
        for (int row = 1; row <= count; ++row) {
            for (int col = 1; col <= 4; ++col)
                w.Text(grid.Cell(col, row));
            // This version takes only price, value and limit from the numeric columns, and its
            // text loop starts at 1, leaving out the prescription column. The first sample row
            // gives 12.40, 24.80, 14.80.
            for (int col : {5, 7, 9})
                w.Num(grid.Cell(col, row));
        }
        for (const char *amount : {"Wartosc", "Refundacja", "Doplata", "Oplata", "Marza", "TaxaLaborum"})
            w.Num(S.Text(amount));
        for (const char *text : {"Kasa", "Wydal", "Pacjent", "Lekarz", "Refundator", "Wojewodztwo"})
            w.Text(S.Text(text));
    }
    return TPackets{w.Packet()};
}

} // namespace

const FrameSpec TDrugListEvaluationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrugListEvaluationFrame";
    s.Title = QStringLiteral("Wycena listy leków");
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {
        Combo("Protocol", "Wersja protokołu", {"QUELMAR", "QUELMAR ZGODNY"}, 1),
        InColumn(CheckBox("DrukujRefundacje", "Drukuj refundację", true), 1),
        InColumn(CheckBox("DrukujLimit", "Drukuj limit", true), 1),
        Label("DrugListLabel", "Dane leków"),
        Grid(DrugGrid, 12, 33, 0, 1, Headers),
        Edit("Recepta", "Recepta", "Rp. 100%"),
        Edit("Numer", "Numer", "123/02"),
        Edit("WartoscDoLimitu", "Wartość do limitu", "44.47"),
        Edit("ZaplataDoLimitu", "Zapłata do limitu", "44.47"),
        Edit("Wartosc", "Wartość", "44.47"),
        Edit("Refundacja", "Refundacja", "16.35"),
        Edit("Oplata", "Opłata", "28.12"),
        Edit("Kasa", "Kasa", "Kasa 1"),
        Edit("Wydal", "Wydał", "Anna Nowak"),
        InColumn(CheckBox("DrukujDoplate", "Dopłata", true), 1),
        InColumn(Edit("Doplata", "", "28.12"), 1),
        InColumn(CheckBox("DrukujMarze", "Marża", true), 1),
        InColumn(Edit("Marza", "", "25"), 1),
        InColumn(CheckBox("DrukujTaxaLaborum", "Taxa laborum", true), 1),
        InColumn(Edit("TaxaLaborum", "", "3"), 1),
        InColumn(CheckBox("DrukujRefundatora", "Refundator", true), 1),
        InColumn(Edit("Refundator", "", "MKCh"), 1),
        InColumn(CheckBox("DrukujWojewodztwo", "Województwo", true), 1),
        InColumn(Edit("Wojewodztwo", "", "malopolskie"), 1),
        InColumn(CheckBox("DrukujPacjenta", "Pacjent", true), 1),
        InColumn(Edit("Pacjent", "", "Jan Kowalski"), 1),
        InColumn(CheckBox("DrukujLekarza", "Lekarz", true), 1),
        InColumn(Edit("Lekarz", "", "Piotr Wiśniewski"), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            FillSampleDrugs(S[DrugGrid]);
        if (Changed.isEmpty() || Changed == QLatin1String("Protocol"))
            ProtocolChange(S);
        // This must follow ProtocolChange, which may have just checked some of these boxes; run
        // earlier, it would set the dependent fields from the old box states.
        frames::EnableByBoxes(S, PrintBoxes);
    };
    s.Build = Build;
    return s;
}();

// The grid name passed here has to equal DrugGrid, the name under which the form creates the grid.
TDrugListEvaluationFrame::TDrugListEvaluationFrame(QWidget *Parent)
    : TGridSizedSendFrame(TDrugListEvaluationFrameSpec, QStringLiteral("DrugList"), Parent)
{
}
