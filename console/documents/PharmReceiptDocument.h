#pragma once

// A pharmacy receipt as its editor holds it: the line grid (cells as the 8-bit bytes typed), the footer
// lines, the amount paid, the cashier and the copy count. The fee and group totals, the paid amount, the
// announced line count and each line's packet fields are pure functions of the document and the locale's
// separator; the ".apt" file stores it.

#include "CashUtil.h"
#include "DQX210.Commands.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

struct TPharmReceiptDocument {
    // Grid rows: 0 is the header, 1 to 299 the lines.
    static constexpr int RowCount = 300;
    static constexpr int ColCount = 6;
    enum TColumn { ColName = 0, ColQuantity = 1, ColRate = 2, ColPrice = 3, ColFee = 4, ColPrescription = 5 };
    using TRow = std::array<QByteArray, ColCount>;

    // 0 on-line sale, 1 off-line sale.
    int ReceiptType = 0;
    std::array<TRow, RowCount> Cells{};
    QByteArrayList FooterLines;
    QByteArray Cash = "0";
    QByteArray Cashier = "00A";
    QByteArray Copies = "1";

    bool operator==(const TPharmReceiptDocument &) const = default;

    const QByteArray &Cell(int Col, int Row) const { return Cells[Row][Col]; }
};

// The rows before the first empty (trimmed) name: the lines of the receipt.
int PharmLineCount(const TPharmReceiptDocument &Doc);

// Per row, 0 when the cell is empty or no number.
TDecimal PharmLineQuantity(const TPharmReceiptDocument &Doc, char Separator, int Row);
Money PharmLinePrice(const TPharmReceiptDocument &Doc, char Separator, int Row);
Money PharmLineFee(const TPharmReceiptDocument &Doc, char Separator, int Row);

// The patients' fees: RoundMoney(|fee|) added for a quantity above 0, subtracted otherwise; a line whose
// quantity or fee is no number counts nothing.
Money FeesTotal(const TPharmReceiptDocument &Doc, char Separator);
// RoundMoney(quantity x price) of each line summed under the letter its whole PTU cell is ("A" to "G",
// "Z"; any other text, "a" or " A" too, belongs to no group), then the rounded group sums added.
Money GroupTotal(const TPharmReceiptDocument &Doc, char Separator);
// The amount paid; 0 when empty or no number.
Money PaidAmount(const TPharmReceiptDocument &Doc, char Separator);
// "Podlicz": the fee total with two decimals.
QByteArray PharmCalculate(const TPharmReceiptDocument &Doc, char Separator);

// An off-line receipt announces its lines; an on-line one 0.
int AnnouncedPharmLineCount(const TPharmReceiptDocument &Doc);
// The fields of a line's command: the row as line number, name, quantity, PTU and prescription as typed,
// the price, |RoundMoney(quantity x price)| and RoundMoney(fee) with two decimals.
qx210cmd::TPharmacyLine PharmLineFields(const TPharmReceiptDocument &Doc, char Separator, int Row);

// "Wstaw linię" and "Usun linię" on the grid rows.
void InsertPharmLine(TPharmReceiptDocument &Doc, int Row);
void DeletePharmLine(TPharmReceiptDocument &Doc, int Row);

// The ".apt" file: INI text in Windows-1250. Saving writes the lines up to the first empty name; loading
// reads every cell of rows 1 to 299 (a missing key leaves the cell empty) and takes the file's metadata, with
// the defaults of a new document where a key is missing or holds what its edit could not (a copy count of
// more than 2 characters).
void SavePharmReceiptDocument(const QString &FileName, const TPharmReceiptDocument &Doc);
TPharmReceiptDocument LoadPharmReceiptDocument(const QString &FileName);
