/*
 * Turns the typed cell texts of a pharmacy receipt into amounts, totals and packet fields, and
 * stores the receipt as INI text. Texts become numbers through the parsers of the receipt editor,
 * so both editors read a cell alike. The line count ends at the first blank name and bounds the
 * totals and the saved lines, whereas loading goes through the whole grid. Apart from inserting
 * and deleting rows, nothing here changes a document passed in, so the totals always follow from
 * the current cells.
 */
#include "PharmReceiptDocument.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "DocumentLimits.h"
#include "ReceiptDocument.h"
#include "ReceiptFile.h"

#include <algorithm>

namespace {

const QString SectionType = QStringLiteral("Type");
const QString SectionExtraLines = QStringLiteral("Extra lines");
const QString SectionLines = QStringLiteral("Receipt lines");
const QString SectionEnding = QStringLiteral("Ending");

// The PTU letters that have a group.
constexpr char GroupLetters[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'Z'};

QString Text(const QByteArray &Bytes)
{
    return TConverter::AnsiToStr(Bytes);
}

QByteArray Bytes(const QString &Text)
{
    return TConverter::StrToAnsi(Text);
}

// The product is left unrounded and signed; callers round it, and take its absolute value where
// the sign must go. A cell that is no number makes it 0.
TDecimal LineValue(const TPharmReceiptDocument &Doc, char Separator, int Row)
{
    return PharmLineQuantity(Doc, Separator, Row) * PharmLinePrice(Doc, Separator, Row).ToDecimal();
}

TDecimal Abs(const TDecimal &X)
{
    return X.IsNegative() ? -X : X;
}

} // namespace

// Row 0 is the header, so counting starts at 1 and the stopping row less one is the count. With
// names in rows 1, 2 and 4 the loop stops at 3 and returns 2.
int PharmLineCount(const TPharmReceiptDocument &Doc)
{
    int row = 1;
    while (row < TPharmReceiptDocument::RowCount &&
           !Doc.Cell(TPharmReceiptDocument::ColName, row).trimmed().isEmpty())
        ++row;
    return row - 1;
}

// Trailing characters that are no digits are dropped by QuantityOfText, so "2 op." reads as 2. The
// fallback 0 hides whether the cell was readable; FeesTotal needs that difference and parses the
// cells itself.
TDecimal PharmLineQuantity(const TPharmReceiptDocument &Doc, char Separator, int Row)
{
    return QuantityOfText(Doc.Cell(TPharmReceiptDocument::ColQuantity, Row), Separator).value_or(TDecimal());
}

Money PharmLinePrice(const TPharmReceiptDocument &Doc, char Separator, int Row)
{
    return MoneyOfText(Doc.Cell(TPharmReceiptDocument::ColPrice, Row), Separator).value_or(Money());
}

Money PharmLineFee(const TPharmReceiptDocument &Doc, char Separator, int Row)
{
    return MoneyOfText(Doc.Cell(TPharmReceiptDocument::ColFee, Row), Separator).value_or(Money());
}

// The fee belongs to the line as a whole and is not multiplied by the quantity, of which just the
// sign matters. Quantity "2" with fee "3,20" adds 3.20, quantity "-1" with the same fee subtracts
// 3.20. A sum beyond the money range gives 0.
Money FeesTotal(const TPharmReceiptDocument &Doc, char Separator)
{
    TDecimal total;
    const int lines = PharmLineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        const std::optional<TDecimal> quantity =
            QuantityOfText(Doc.Cell(TPharmReceiptDocument::ColQuantity, row), Separator);
        const std::optional<Money> fee = MoneyOfText(Doc.Cell(TPharmReceiptDocument::ColFee, row), Separator);
        if (!quantity || !fee)
            continue;
        const TDecimal rounded = RoundMoney(Abs(fee->ToDecimal())).ToDecimal();
        total += *quantity > TDecimal() ? rounded : -rounded;
    }
    return Money::FromDecimal(total).value_or(Money());
}

// Rounding happens per line and again per group, so adding unrounded products could give another
// amount. Quantities "2" and "-1" at price "3,50" under "A" leave 7.00 - 3.50 = 3.50 in that
// group.
Money GroupTotal(const TPharmReceiptDocument &Doc, char Separator)
{
    std::array<TDecimal, std::size(GroupLetters)> groups{};
    const int lines = PharmLineCount(Doc);
    for (int row = 1; row <= lines; ++row) {
        const QByteArray &rate = Doc.Cell(TPharmReceiptDocument::ColRate, row);
        // The size test also keeps an empty cell from being indexed below.
        if (rate.size() != 1)
            continue;
        const auto letter = std::find(std::begin(GroupLetters), std::end(GroupLetters), rate[0]);
        if (letter != std::end(GroupLetters))
            groups[letter - std::begin(GroupLetters)] +=
                RoundMoney(LineValue(Doc, Separator, row)).ToDecimal();
    }
    TDecimal total;
    for (const TDecimal &sum : groups)
        total += RoundMoney(sum).ToDecimal();
    return Money::FromDecimal(total).value_or(Money());
}

Money PaidAmount(const TPharmReceiptDocument &Doc, char Separator)
{
    return MoneyOfText(Doc.Cash, Separator).value_or(Money());
}

QByteArray PharmCalculate(const TPharmReceiptDocument &Doc, char Separator)
{
    return FormatMoney(FeesTotal(Doc, Separator), 2, Separator);
}

int AnnouncedPharmLineCount(const TPharmReceiptDocument &Doc)
{
    return Doc.ReceiptType == 1 ? PharmLineCount(Doc) : 0;
}

// Quantity "-2" at price "3,50" gives a gross of 7.00, while the quantity text keeps its minus;
// the payment keeps the sign of the typed fee. A price or fee that is no number goes out as a
// formatted zero.
qx210cmd::TPharmacyLine PharmLineFields(const TPharmReceiptDocument &Doc, char Separator, int Row)
{
    qx210cmd::TPharmacyLine line;
    line.LineNumber = QByteArray::number(Row);
    line.Name = Doc.Cell(TPharmReceiptDocument::ColName, Row);
    line.Quantity = Doc.Cell(TPharmReceiptDocument::ColQuantity, Row);
    line.Rate = Doc.Cell(TPharmReceiptDocument::ColRate, Row);
    line.Price = FormatMoney(PharmLinePrice(Doc, Separator, Row), 2, Separator);
    line.Gross = FormatMoney(RoundMoney(Abs(LineValue(Doc, Separator, Row))), 2, Separator);
    line.Prescription = Doc.Cell(TPharmReceiptDocument::ColPrescription, Row);
    line.Payment = FormatMoney(RoundMoney(PharmLineFee(Doc, Separator, Row).ToDecimal()), 2, Separator);
    return line;
}

void InsertPharmLine(TPharmReceiptDocument &Doc, int Row)
{
    InsertGridRow(Doc.Cells, Row);
}

void DeletePharmLine(TPharmReceiptDocument &Doc, int Row)
{
    DeleteGridRow(Doc.Cells, Row);
}

void SavePharmReceiptDocument(const QString &FileName, const TPharmReceiptDocument &Doc)
{
    // One save for the whole document; a failing write leaves the file as it was.
    TIniFile ini(FileName);
    ini.BeginUpdate();
    try {
        ini.WriteBool(SectionType, "ONLINE", Doc.ReceiptType == 0);
        // Each list section is erased before it is written, otherwise a shorter receipt would keep
        // keys of the longer one saved before it.
        ini.EraseSection(SectionExtraLines);
        for (int i = 0; i < Doc.FooterLines.size(); ++i)
            ini.WriteString(SectionExtraLines, QString::number(i), Text(Doc.FooterLines[i]));
        ini.EraseSection(SectionLines);
        const int lines = PharmLineCount(Doc);
        for (int row = 1; row <= lines; ++row)
            for (int col = 0; col < TPharmReceiptDocument::ColCount; ++col)
                ini.WriteString(SectionLines, DocumentCellKey(row, col), Text(Doc.Cell(col, row)));
        ini.EraseSection(SectionEnding);
        ini.WriteString(SectionEnding, "Cash", Text(Doc.Cash));
        ini.WriteString(SectionEnding, "Cashier", Text(Doc.Cashier));
        ini.WriteString(SectionEnding, "CopyCount", Text(Doc.Copies));
    } catch (...) {
        // Ends the update without saving what was written so far, then lets the caller see the
        // original error.
        ini.CancelUpdate();
        throw;
    }
    ini.EndUpdate();
}

TPharmReceiptDocument LoadPharmReceiptDocument(const QString &FileName)
{
    const TIniFile ini(FileName);
    TPharmReceiptDocument doc;
    // The file knows just on-line or not, so a type other than 0 comes back as 1.
    doc.ReceiptType = ini.ReadBool(SectionType, "ONLINE", true) ? 0 : 1;
    // Footer lines are taken in the order ReadSection returns their keys; the key numbers
    // themselves are not evaluated.
    for (const QString &key : ini.ReadSection(SectionExtraLines))
        doc.FooterLines << Bytes(ini.ReadString(SectionExtraLines, key, QString()));
    for (int row = 1; row < TPharmReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TPharmReceiptDocument::ColCount; ++col) {
            doc.Cells[row][col] = ReadDocumentCell(ini, SectionLines, row, col);
        }
    // Each edit takes what typing could leave in it; anything else reads as its default.
    doc.Cash = Limited(Bytes(ini.ReadString(SectionEnding, "Cash", "0")), PlainEditLimit, "0");
    doc.Cashier = Limited(Bytes(ini.ReadString(SectionEnding, "Cashier", "00A")), PlainEditLimit, "00A");
    doc.Copies = Limited(Bytes(ini.ReadString(SectionEnding, "CopyCount", "1")), PharmCopiesLimit, "1");
    return doc;
}
