/*
 * Sends a prescription as a single "*m" packet: the number of drugs, four print flags, two heading
 * fields, the drug rows, the totals and the people. React puts sample drugs into the grid on
 * set-up and matches four edits to their boxes; Build reads the state back. Nothing here adds up
 * the rows: the totals go out as they stand in the edits, so they have to be changed along with
 * the drugs.
 */
#include "FramePrescriptionEvaluation.h"

#include "FramePharmacy.Shared.h"

using namespace console;

namespace {

const QString DrugGrid = QStringLiteral("Drugs");

// The samples agree with the totals preset in the form: their last column, 24.80 + 8.62 + 11.05,
// gives the 44.47 of Wartosc.
void FillSampleDrugs(TControlState &Grid)
{
    const QList<QList<QByteArray>> rows{
        {"Rp", "Amotaks", "A", "22%", "12.40", "2", "12.00", "24.00", "14.80", "10.00", "24.80"},
        {"Rp", "Polopiryna", "B", "7%", "8.62", "1", "8.62", "8.62", "2.27", "6.35", "8.62"},
        {"Rp", "Witamina C", "C", "0%", "11.05", "1", "11.05", "11.05", "11.05", "0.00", "11.05"},
    };
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            Grid.SetCell(c, r + 1, rows[r][c]);
}

} // namespace

const FrameSpec TPrescriptionEvaluationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrescriptionEvaluationFrame";
    s.Title = QStringLiteral("Wycena recepty");
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {
        Edit("Recepta", "Recepta", "Rp. 100%"),
        Edit("Numer", "Numer", "123/02"),
        Label("DrugsLabel", "Dane leków"),
        Grid(DrugGrid, 11, 33, 0, 1,
             {"Recepta", "Nazwa", "PTU", "VAT", "Cena", "Ilość", "Limit", "Wartość limitu", "Opłata",
              "Refundacja", "Wartość"}),
        Edit("Wartosc", "Wartość", "44.47"),
        Edit("WartoscDoLimitu", "Wartość do limitu", "44.47"),
        Edit("OplataDoLimitu", "Opłata do limitu", "44.47"),
        Edit("Oplata", "Opłata", "28.12"),
        Edit("Refundacja", "Refundacja", "16.35"),
        InColumn(CheckBox("DrukujPacjenta", "Pacjent", true), 1),
        InColumn(Edit("Pacjent", "", "Jan Kowalski"), 1),
        InColumn(CheckBox("DrukujLekarza", "Lekarz", true), 1),
        InColumn(Edit("Lekarz", "", "Piotr Wiśniewski"), 1),
        InColumn(CheckBox("DrukujRefundatora", "Refundator", true), 1),
        InColumn(Edit("Refundator", "", "MKCh"), 1),
        InColumn(CheckBox("DrukujWojewodztwo", "Województwo", true), 1),
        InColumn(Edit("Wojewodztwo", "", "malopolskie"), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            FillSampleDrugs(S[DrugGrid]);
        frames::EnableByBoxes(S, {{"DrukujPacjenta", "Pacjent"},
                                  {"DrukujLekarza", "Lekarz"},
                                  {"DrukujRefundatora", "Refundator"},
                                  {"DrukujWojewodztwo", "Wojewodztwo"}});
    };
    // Every field goes as typed: no character-set conversion, no decimal change.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TControlState &grid = S[DrugGrid];
        // The list holds row numbers and may skip some, so the loop below runs over it and not
        // from 1 to a count. With rows 1 and 3 filled, the packet announces 2 and carries those
        // two rows.
        const QList<int> drugs = frames::RowsWithAnyCell(grid);
        TPacketWriter w(C);
        w.Param(static_cast<int>(drugs.size()));
        for (const char *box : {"DrukujPacjenta", "DrukujLekarza", "DrukujRefundatora", "DrukujWojewodztwo"})
            w.Param(frames::Flag(S, box, false));
        w.Command("*m").RawText(S.Text("Recepta")).RawText(S.Text("Numer"));
        for (int row : drugs) {
            // The last column is written apart, as a number: of the 11 columns, 0 to 9 go as texts
            // and 10 as the amount.
            for (int col = 0; col + 1 < grid.ColCount(); ++col)
                w.RawText(grid.Cell(col, row));
            w.RawNum(grid.Cell(grid.ColCount() - 1, row));
        }
        w.RawNum(S.Text("Wartosc"));
        // The order is the packet's, not the form's: Refundacja precedes Oplata here.
        for (const char *text : {"WartoscDoLimitu", "OplataDoLimitu", "Refundacja", "Oplata", "Pacjent",
                                 "Lekarz", "Refundator", "Wojewodztwo"})
            w.RawText(S.Text(text));
        return TPackets{w.Packet()};
    };
    return s;
}();
