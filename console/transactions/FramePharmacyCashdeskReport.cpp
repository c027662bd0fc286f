/*
 * Builds the *r cash-desk report from a period, texts, a grid of amounts per tax rate and cash
 * figures. The chosen version sets the grid's rows in ProtocolVersionChange, and Build then picks
 * amounts by fixed row numbers. The two must therefore change together: the total stands in row 6
 * with five rates and in row 8 with seven.
 */
#include "FramePharmacyCashdeskReport.h"

#include "DateTimeSelector.h"
#include "FramePharmacy.Shared.h"

using namespace console;

namespace {

const QString AmountGrid = QStringLiteral("Amounts");

// Rate letter, gross and VAT of each version's rows; the typed amounts are lost on a change.
void ProtocolVersionChange(TFrameState &S)
{
    using TRow = QList<QByteArray>;
    // Razem is a stored figure, not a computed one: 15000 is the sum of the gross column and 480
    // of the VAT column (220 + 140 + 120). Nothing here updates it when a rate is edited.
    static const QList<TRow> fiveRates{{"A", "1000", "220"}, {"B", "2000", "140"}, {"C", "3000", "0"},
                                       {"D", "4000", "120"}, {"Z", "5000", "0"},   {"Razem", "15000", "480"}};
    static const QList<TRow> sevenRates{{"A", "1000", "220"}, {"B", "2000", "140"},     {"C", "3000", "0"},
                                        {"D", "4000", "120"}, {"E", "0", "0"},          {"F", "0", "0"},
                                        {"G", "5000", "0"},   {"Razem", "15000", "480"}};
    const QList<TRow> &rows = S.Index("ProtocolVersion") == 1 ? sevenRates : fiveRates;
    TControlState &grid = S[AmountGrid];
    // Keeps the heading row and drops the rest, so the grid ends with 7 or 9 rows, heading
    // included.
    grid.Cells.resize(1);
    for (const TRow &row : rows)
        grid.Cells.push_back(row);
}

TPackets Build(TFrameState &S, const TBuildContext &C)
{
    const bool seven = S.Index("ProtocolVersion") == 1;
    const TControlState &grid = S[AmountGrid];
    TPacketWriter w(C);
    // One call supplies all five date parts, as the format holds the separators: the default start
    // reads 21;11;16;00;00.
    w.Param(frames::DateParams(S, "FromDateAndTime", QStringLiteral("yy;MM;dd;HH;mm")))
        .Param(frames::DateParams(S, "ToDateAndTime", QStringLiteral("yy;MM;dd;HH;mm")))
        .Param(frames::Flag(S, "SkipVATBlock"))
        .Param(frames::Flag(S, "SkipCashBlock"));
    // The extra parameter goes out for the seven-rate version alone and must come before the
    // command.
    if (seven)
        w.Param("1");
    w.Command("*r");
    for (const char *text : {"CashDesk", "Cashier", "Receipt1", "Receipt2"})
        w.Text(S.Text(text));
    const QList<int> gross = seven ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8} : QList<int>{1, 2, 3, 4, 5, 6};
    // The exempt rate of the five-rate version has no VAT field: its total follows rate D.
    const QList<int> vat = seven ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8} : QList<int>{1, 2, 3, 4, 6};
    // All gross amounts precede all VAT amounts, rather than alternating row by row. That makes 6
    // + 5 values with five rates and 8 + 8 with seven.
    for (int row : gross)
        w.Num(grid.Cell(1, row));
    for (int row : vat)
        w.Num(grid.Cell(2, row));
    const QByteArray sign = S.Text("AdvancesSign");
    // Exactly one byte is sent: a space for an empty sign, otherwise the first byte of what was
    // typed.
    w.RawText(sign.isEmpty() ? QByteArray(" ") : sign.left(1));
    // This order differs from the form, where the advances stand after the cash figures. They are
    // sent even when SkipCashBlock is ticked, since that box only sets its parameter.
    w.Num(S.Text("Advances")).Num(S.Text("Cash1")).Num(S.Text("Cash2"));
    return TPackets{w.Packet()};
}

} // namespace

const FrameSpec TPharmacyCashdeskReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPharmacyCashdeskReportFrame";
    s.Title = QStringLiteral("Raport kasowy w formacie dla aptek");
    s.Flags = 1;
    s.Columns = 2;
    TFormLine from = DateLine("FromDateAndTime", "Od daty i czasu", dtDateTime);
    // The default is the moment as a number in text form; 17 significant digits are enough to
    // restore a double exactly.
    from.Default = QString::number(EncodeDateTime(QDate(2021, 11, 16), QTime(0, 0)), 'g', 17);
    TFormLine to = DateLine("ToDateAndTime", "Do daty i czasu", dtDateTime);
    to.Default = QString::number(EncodeDateTime(QDate(2021, 11, 30), QTime(23, 59)), 'g', 17);
    s.Form = {
        Combo("ProtocolVersion", "Wersja (ilość stawek PTU)", {"A, B, C, D, Z", "A, B, C, D, E, F, G"}, 1),
        from,
        to,
        Edit("CashDesk", "Kasa", "3"),
        Edit("Cashier", "Kasjer", "Anna Nowak"),
        Edit("Receipt1", "Nr par. początkowy", "1"),
        Edit("Receipt2", "Nr par. końcowy", "100"),
        Edit("Cash1", "Stan got. początkowy", "123.45"),
        Edit("Cash2", "Stan got. końcowy", "1234.56"),
        Edit("Advances", "Zaliczki", "234.56"),
        Edit("AdvancesSign", "Znak zaliczek", " "),
        InColumn(Label("AmountsLabel", "Kwoty"), 1),
        InColumn(Grid(AmountGrid, 3, 9, 0, 1, {"PTU", "Brutto [zł]", "VAT [zł]"}), 1),
        InColumn(CheckBox("SkipVATBlock", "Pomiń blok raportu kwot VAT"), 1),
        InColumn(CheckBox("SkipCashBlock", "Pomiń blok raportu gotówkowego"), 1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The pass with an empty Changed fills the grid at the start, as the form itself supplies
        // only headings.
        if (Changed.isEmpty() || Changed == QLatin1String("ProtocolVersion"))
            ProtocolVersionChange(S);
    };
    s.Build = Build;
    return s;
}();
