/*
 * Turns one form into one packet whose command and field order depend on the protocol box: index 0
 * gives "@l", 1 gives "*y" and anything else "*n". React fills in the sample ingredients, holds
 * seven boxes checked for index 0 and matches the edits to their boxes. Build then reads the same
 * state, with WriteNames and WritePeople supplying the two runs of fields that the three layouts
 * share. Where a layout has a place for a boxed text, Build writes it without looking at the box;
 * the boxes travel, if at all, as separate flags.
 */
#include "FramePrescriptionDrugEvaluation.h"

#include "FramePharmacy.Shared.h"

using namespace console;

namespace {

const QString ComponentGrid = QStringLiteral("Components");

// The boxes the first version always prints: a click there checks the box again.
const QStringList FixedInFirst{"DrukujPacjenta", "DrukujLekarza",  "DrukujRefundatora", "DrukujWojewodztwo",
                               "DrukujPrzyjal",  "DrukujZestawil", "DrukujWydal"};

const frames::TBoxEdits PrintBoxes{
    {"DrukujMarze", "Marza"},
    {"DrukujPacjenta", "Pacjent"},
    {"DrukujLekarza", "Lekarz"},
    {"DrukujRefundatora", "Refundator"},
    {"DrukujWojewodztwo", "Wojewodztwo"},
    {"DrukujPrzyjal", "Przyjal"},
    {"DrukujZestawil", "Zestawil"},
    {"DrukujWydal", "Wydal"},
};

// Row 0 belongs to the headers, so sample row r lands in grid row r + 1 and the five ingredients
// fill rows 1 to 5.
void FillSampleComponents(TControlState &Grid)
{
    const QList<QList<QByteArray>> rows{{"Pepsini", "3g", "0.02"},
                                        {"Acidi hydrochlorici dil.", "2g", "0.05"},
                                        {"Sir. simplicis", "20g", "0.40"},
                                        {"Tinct. Aurantii", "8g", "0.31"},
                                        {"Aquae purificatae", "167g", "0.17"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            Grid.SetCell(c, r + 1, rows[r][c]);
}

// These six fields follow the command in all three layouts, so a change of order here moves them
// in "@l", "*y" and "*n" alike.
void WriteNames(TPacketWriter &W, const TFrameState &S)
{
    for (const char *text : {"Nazwa", "Recepta", "Ilosc", "Przyjal", "Zestawil", "Wydal"})
        W.Text(S.Text(text));
}

// Shared by the three layouts too, but not at the same place: Marza still follows in "@l", while
// these are the last fields of "*y" and "*n".
void WritePeople(TPacketWriter &W, const TFrameState &S)
{
    for (const char *text : {"Pacjent", "Lekarz", "Refundator", "Wojewodztwo"})
        W.Text(S.Text(text));
}

TPackets Build(TFrameState &S, const TBuildContext &C)
{
    const TControlState &grid = S[ComponentGrid];
    // The count is the packet's first parameter and also the bound of each ingredient loop, so the
    // number announced and the rows written cannot differ. The five sample rows give a 5 and then
    // rows 1 to 5.
    const int count = frames::CountFilledRows(grid, 0);
    const int version = S.Index("Protocol");
    TPacketWriter w(C);
    w.Param(count);
    if (version == 0) {
        // Marza is the one box with a flag here. React keeps the other seven checked for this
        // layout, which has no parameter for them.
        w.Param(frames::Flag(S, "DrukujMarze")).Command("@l");
        WriteNames(w, S);
        for (int row = 1; row <= count; ++row)
            w.Text(grid.Cell(0, row)).Text(grid.Cell(1, row)).Num(grid.Cell(2, row));
        w.Text(S.Text("PTU"));
        for (const char *amount : {"Wartosc", "VAT", "TaxaLaborum", "Oplata"})
            w.Num(S.Text(amount));
        WritePeople(w, S);
        w.Num(S.Text("Marza"));
    } else if (version == 1) {
        // The flags are told apart by position alone, and their order is neither that of the form
        // nor that of the texts below. PTU and Tax are not written in this layout.
        for (const char *box : {"DrukujPrzyjal", "DrukujZestawil", "DrukujWydal", "DrukujMarze",
                                "DrukujPacjenta", "DrukujLekarza", "DrukujRefundatora", "DrukujWojewodztwo"})
            w.Param(frames::Flag(S, box, false));
        w.Command("*y");
        WriteNames(w, S);
        for (int row = 1; row <= count; ++row)
            w.Text(grid.Cell(0, row)).Text(grid.Cell(1, row)).Num(grid.Cell(2, row));
        for (const char *amount : {"Wartosc", "VAT", "TaxaLaborum", "Oplata", "Marza"})
            w.Num(S.Text(amount));
        WritePeople(w, S);
    } else {
        // Also reached when the box has no choice, since only 0 and 1 are tested above. Four boxes
        // have flags here; Przyjal, Zestawil and Wydal are still written as texts, and Marza is
        // not written at all.
        for (const char *box : {"DrukujPacjenta", "DrukujLekarza", "DrukujRefundatora", "DrukujWojewodztwo"})
            w.Param(frames::Flag(S, box, false));
        w.Command("*n");
        WriteNames(w, S);
        // Every ingredient field ends with CR in this version, the price too.
        for (int row = 1; row <= count; ++row)
            w.Text(grid.Cell(0, row)).Text(grid.Cell(1, row)).RawText(TBuildContext::D(grid.Cell(2, row)));
        w.Num(S.Text("Wartosc"))
            .Text(S.Text("PTU"))
            .RawText(TBuildContext::D(S.Text("Tax")))
            .RawText(TBuildContext::D(S.Text("VAT")))
            .Text(S.Text("TaxaLaborum"))
            .Text(S.Text("Oplata"));
        WritePeople(w, S);
    }
    return TPackets{w.Packet()};
}

} // namespace

const FrameSpec TPrescriptionDrugEvaluationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrescriptionDrugEvaluationFrame";
    s.Title = QStringLiteral("Wycena leku recepturowego");
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {
        Combo("Protocol", "Wersja protokołu",
              {"QUELMAR", "QUELMAR ZGODNY - wersja 1", "QUELMAR ZGODNY - wersja 2"}, 2),
        Label("ComponentsLabel", "Dane składników"),
        Grid(ComponentGrid, 3, 65, 0, 1, {"Nazwa", "Ilość", "Cena"}),
        Edit("Nazwa", "Nazwa", "Mixt. pepsini"),
        Edit("Recepta", "Recepta", "RP"),
        Edit("Ilosc", "Ilość", "200g"),
        Edit("Wartosc", "Wartość", "4.23"),
        Edit("PTU", "PTU", "A"),
        Edit("Tax", "Stawka", "22%"),
        Edit("VAT", "Kwota PTU", "0.93"),
        Edit("TaxaLaborum", "Taxa laborum", "2.12"),
        Edit("Oplata", "Opłata", "5.00"),
        InColumn(CheckBox("DrukujMarze", "Marża", true), 1),
        InColumn(Edit("Marza", "", "2.00"), 1),
        InColumn(CheckBox("DrukujPacjenta", "Pacjent", true), 1),
        InColumn(Edit("Pacjent", "", "Jan Kowalski"), 1),
        InColumn(CheckBox("DrukujLekarza", "Lekarz", true), 1),
        InColumn(Edit("Lekarz", "", "Piotr Wiśniewski"), 1),
        InColumn(CheckBox("DrukujRefundatora", "Refundator", true), 1),
        InColumn(Edit("Refundator", "", "17B"), 1),
        InColumn(CheckBox("DrukujZestawil", "Zestawił", true), 1),
        InColumn(Edit("Zestawil", "", "Anna Nowak"), 1),
        InColumn(CheckBox("DrukujWydal", "Wydał", true), 1),
        InColumn(Edit("Wydal", "", "Anna Nowak"), 1),
        InColumn(CheckBox("DrukujPrzyjal", "Przyjął", true), 1),
        InColumn(Edit("Przyjal", "", "Ewa Zielińska"), 1),
        InColumn(CheckBox("DrukujWojewodztwo", "Województwo", true), 1),
        InColumn(Edit("Wojewodztwo", "", "malopolskie"), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            FillSampleComponents(S[ComponentGrid]);
        const bool first = S.Index("Protocol") == 0;
        // Set-up and a switch to the first version force the whole list, since the boxes may have
        // been cleared under another version. DrukujMarze is not in the list and stays the user's
        // choice.
        if (first && (Changed.isEmpty() || Changed == QLatin1String("Protocol")))
            for (const QString &box : FixedInFirst)
                S[box].Checked = true;
        else if (first && FixedInFirst.contains(Changed))
            S[Changed].Checked = true;
        // Comes after the forcing, so that the edits follow the boxes' final values.
        frames::EnableByBoxes(S, PrintBoxes);
    };
    s.Build = Build;
    return s;
}();

// The literal has to equal ComponentGrid, the name under which the form creates the grid.
TPrescriptionDrugEvaluationFrame::TPrescriptionDrugEvaluationFrame(QWidget *Parent)
    : TGridSizedSendFrame(TPrescriptionDrugEvaluationFrameSpec, QStringLiteral("Components"), Parent)
{
}
