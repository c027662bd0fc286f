#pragma once

// A whole fiscal receipt as the receipt editor holds it: the line grid (cells as the 8-bit bytes typed),
// the payment rows, the footer lines and the end options. Every total, every line reading and the choice of
// the end command are pure functions of the document and of the link's settings, so they are checked without
// a window or a device.

#include "CashUtil.h"
#include "DQX210.Commands.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

// What the totals and the packets depend on besides the document: the options dialog's formulas, the
// device version of the link and the locale's decimal separator.
struct TReceiptContext {
    int DiscountMethod = 0; // 0: minus the rounded discount, 1: the rounded remainder
    int DepositMethod = 0;  // 1: every deposit goes with the quantity "1"
    int PrinterVersion = 0; // 0 Polish, 1 Macedonian
    char DecimalSeparator = '.';
};

struct TReceiptPayment {
    QByteArray Amount, Name, Currency;
    bool operator==(const TReceiptPayment &) const = default;
};

struct TReceiptDocument {
    // Grid rows: 0 is the header, 1 to 299 the lines; columns name, quantity, PTU, price, discount.
    static constexpr int RowCount = 300;
    static constexpr int ColCount = 5;
    enum TColumn { ColName = 0, ColQuantity = 1, ColRate = 2, ColPrice = 3, ColDiscount = 4 };
    // Payment rows 1 to 6: cash, card, cheque, voucher, other form (Macedonian: cash in another currency),
    // credit (Polish only).
    static constexpr int PaymentRowCount = 7;

    using TRow = std::array<QByteArray, ColCount>;

    // The device version the editor is laid out for: the receipt types, close kinds and payment rows it
    // offers.
    int Layout = 0;
    // 0 on-line sale, 1 off-line sale, 2 on-line return, 3 off-line return.
    int ReceiptType = 0;
    std::array<TRow, RowCount> Cells{};
    std::array<TReceiptPayment, PaymentRowCount> Payments{};
    QByteArrayList FooterLines;
    QByteArray TotalDiscount = "0";
    bool PrintCustomerIdentifier = false;
    QByteArray CustomerIdentifier = "123-456-78-90";
    bool SendTransactionID = false;
    QByteArray TransactionID = "882231900000038";
    QByteArray Cashier = "00A";
    QByteArray Copies = "1";
    bool ShortEnd = true;
    int EndType = 0;
    int CloseKind = 0;

    bool operator==(const TReceiptDocument &) const = default;

    const QByteArray &Cell(int Col, int Row) const { return Cells[Row][Col]; }
    // The payment rows the layout has (Polish 6, Macedonian 5).
    int PaymentRows() const { return Layout == 1 ? 5 : 6; }
};

// The rows before the first empty (trimmed) name: the lines of the receipt.
int LineCount(const TReceiptDocument &Doc);

// A number typed with the locale's separator (a "." is read as that separator where the cell allows it);
// nothing when the text is not a number.
std::optional<TDecimal> LocalNumber(const QByteArray &Text, char Separator);

// A quantity cell's number: trimmed, trailing non-digits dropped, "." as the separator too; nothing when
// empty or no number.
std::optional<TDecimal> QuantityOfText(const QByteArray &Text, char Separator);
// An amount cell's number: trimmed, "." as the separator too; nothing when empty or no number.
std::optional<Money> MoneyOfText(const QByteArray &Text, char Separator);

// ---- per row ----

// Trimmed, trailing non-digits dropped, "." as the separator too; 0 when empty or no number.
TDecimal LineQuantity(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// Trimmed, "." as the separator too; 0 when empty or no number.
Money LinePrice(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// RoundMoney(|quantity x price|): the amount a line or a deposit is sent with.
Money LineAmount(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// "(kaucja)" or a name beginning with "#".
bool IsDepositLine(const TReceiptDocument &Doc, int Row);
// 1 collected, 2 collected cancelled, 3 returned, 4 returned cancelled, 0 a deposit line that sends nothing.
int DepositKind(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// The digits after the leading non-digits of the name; empty for "(kaucja)".
QByteArray DepositNumber(const TReceiptDocument &Doc, int Row);
QByteArray DepositQuantity(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// The letter a PTU cell counts under: its first character, with blank, "Z" and the Cyrillic Ie giving "G",
// the Cyrillic Gje "F" and the Cyrillic A to De "A" to "E"; nothing for an empty cell.
std::optional<char> NormalizeTaxLetter(const QByteArray &Cell);

// ---- payments ----

bool PaymentGiven(const TReceiptDocument &Doc, const TReceiptContext &Ctx, int Row);
// The trimmed amount cell, "0" when empty.
QByteArray PaymentAmount(const TReceiptDocument &Doc, int Row);

// ---- sums ----

// The total discount percent (locale's separator only); 0 when no number.
Money TotalDiscount(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
// 0 none, 1 discount, 2 surcharge.
int DiscountKind(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
Money ComputeTotal(const TReceiptDocument &Doc, const TReceiptContext &Ctx, bool ApplyTotalDiscount);
Money DepositsCollected(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
Money DepositsReturned(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
Money NetDeposits(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
// The given payments, rounded, less the total with its discount and the net deposits; never below 0.
Money Change(const TReceiptDocument &Doc, const TReceiptContext &Ctx);

// "Podlicz": the total with discount and deposits (two decimals, "0" below zero) goes into the cash row,
// the other amounts and names are cleared. Returns the text shown beside " zł".
QByteArray Calculate(TReceiptDocument &Doc, const TReceiptContext &Ctx);

// ---- editing ----

// Line editing on a document's grid rows (row 0 is the header and never moves): the rows from Row down move
// one down (the last is lost) and Row is emptied; or the rows below Row move one up and the last is emptied.
template <class TCells> void InsertGridRow(TCells &Cells, int Row)
{
    if (Row < 1 || Row >= int(Cells.size()))
        return;
    std::move_backward(Cells.begin() + Row, Cells.end() - 1, Cells.end());
    Cells[Row] = {};
}
template <class TCells> void DeleteGridRow(TCells &Cells, int Row)
{
    if (Row < 1 || Row >= int(Cells.size()))
        return;
    std::move(Cells.begin() + Row + 1, Cells.end(), Cells.begin() + Row);
    Cells.back() = {};
}

// "Wstaw linię": the rows from Row down move one down (the last is lost), Row is emptied.
void InsertLine(TReceiptDocument &Doc, int Row);
// "Usun linię": the rows below Row move one up, the last is emptied.
void DeleteLine(TReceiptDocument &Doc, int Row);
// The character-set test: the characters 32 to 255, 20 to a name, each line with quantity 1, PTU A, price 1.
void FillCharacterSetLines(TReceiptDocument &Doc);

// ---- sending ----

// Off-line receipts (types 1 and 3) announce their item lines up to the first empty name or deposit line.
int AnnouncedLineCount(const TReceiptDocument &Doc);

// The end command of the receipt: which helper and its arguments. The lists the arguments point at live in
// the choice, so it is neither copied nor moved.
struct TEndChoice {
    enum THelper { End, End2, End3 } Helper = End;
    qx210cmd::TTransactionEnd EndArgs;
    qx210cmd::TTransactionEnd2 End2Args;
    qx210cmd::TTransactionEnd3 End3Args;

    QStringList FooterLines;
    QStringList PayAmounts, PayIds, PayNames;
    QStringList CollectedAmounts, CollectedNumbers, CollectedQuantities;
    QStringList ReturnedAmounts, ReturnedNumbers, ReturnedQuantities;

    TEndChoice() = default;
    TEndChoice(const TEndChoice &) = delete;
    TEndChoice &operator=(const TEndChoice &) = delete;

    // The packet text the helper builds.
    QByteArray Packet(const qx210cmd::TPacketContext &C) const;
};
std::unique_ptr<TEndChoice> ChooseEnd(const TReceiptDocument &Doc, const TReceiptContext &Ctx);
// The same in the end forms of device version FormVersion; Ctx's version still computes the total and the
// change.
std::unique_ptr<TEndChoice> ChooseEndInForms(const TReceiptDocument &Doc, const TReceiptContext &Ctx,
                                             int FormVersion);
