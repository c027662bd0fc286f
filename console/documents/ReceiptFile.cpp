/*
 * Maps a receipt to INI sections and back, converting the document's bytes to text on the way out
 * and to bytes again on the way in. Saving collects the writes in one update and first clears the
 * sections whose keys vary, so nothing of an earlier save survives there. Loading settles the
 * device version, reads the lines and the discount, runs Calculate for the total text and only
 * then reads the payments, because Calculate overwrites them. In both directions the device
 * version decides whether the second cash amount and the currencies take part.
 */
#include "ReceiptFile.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "DocumentLimits.h"

namespace {

const QString SectionType = QStringLiteral("Type");
const QString SectionExtraLines = QStringLiteral("Extra lines");
const QString SectionMetadata = QStringLiteral("Metadata");
const QString SectionBillLines = QStringLiteral("Bill lines");
const QString SectionEnding = QStringLiteral("Ending");

// A cell that is missing from the file reads as this one character (byte A8).
const QString MissingCell = QString(QChar(0x00A8));

// The payment rows 2 to 6 under their key names.
struct TPaymentKeys {
    // Index into TReceiptDocument::Payments. Row 1 is not in the table because cash has an amount
    // key only, which is handled on its own.
    int Row;
    const char *Name, *Amount, *Currency;
};
constexpr TPaymentKeys PaymentKeys[] = {
    {2, "CardName", "Card", "CardCurrency"},          {3, "ChequeName", "Cheque", "ChequeCurrency"},
    {4, "VoucherName", "Voucher", "VoucherCurrency"}, {5, "OtherName", "Other", "OtherCurrency"},
    {6, "CreditName", "Credit", "CreditCurrency"},
};

QString Text(const QByteArray &Bytes)
{
    // No code page is chosen here, unlike in the editor window. Bytes() must remain the exact
    // counterpart, or loading and saving a file would change its characters.
    return TConverter::AnsiToStr(Bytes);
}

QByteArray Bytes(const QString &Text)
{
    return TConverter::StrToAnsi(Text);
}

// A text key for an edit: the file's value where the edit admits it, else Default.
QByteArray EditValue(const TIniFile &Ini, const QString &Section, const QString &Key,
                     const QByteArray &Default, const TEditLimit &Limit = PlainEditLimit)
{
    // A missing key yields Default through ReadString, a value outside Limit yields it through
    // Limited. A CopyCount of "1234" exceeds three digits and so reads as "1".
    return Limited(Bytes(Ini.ReadString(Section, Key, Text(Default))), Limit, Default);
}

} // namespace

QString DocumentCellKey(int Row, int Col)
{
    // Row 12, column 3 gives "123". Keys stay unique only while the column is a single digit, as 0
    // to 4 are: row 1 with a column 10 would give "110", which is also row 11, column 0.
    return QString::number(Row) + QString::number(Col);
}

QByteArray ReadDocumentCell(const TIniFile &Ini, const QString &Section, int Row, int Col)
{
    const QString value = Ini.ReadString(Section, DocumentCellKey(Row, Col), MissingCell);
    return value == MissingCell ? QByteArray() : Bytes(value);
}

namespace {

void WriteReceipt(TIniFile &ini, const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    // The two flags split the type number, and loading adds them up again: type 2 is written as
    // ONLINE true and RETURN true, type 3 as ONLINE false and RETURN true.
    ini.WriteBool(SectionType, "ONLINE", Doc.ReceiptType == 0 || Doc.ReceiptType == 2);
    ini.WriteBool(SectionType, "RETURN", Doc.ReceiptType == 2 || Doc.ReceiptType == 3);
    ini.WriteInteger(SectionType, "PRINTERVERSION", Ctx.PrinterVersion);
    // Loading takes each key of this section as a footer line, so without the erase a save of two
    // lines over a file with five would bring back the last three.
    ini.EraseSection(SectionExtraLines);
    for (int i = 0; i < Doc.FooterLines.size(); ++i)
        ini.WriteString(SectionExtraLines, QString::number(i), Text(Doc.FooterLines[i]));
    ini.WriteBool(SectionMetadata, "PrintCustomerIdentifier", Doc.PrintCustomerIdentifier);
    ini.WriteString(SectionMetadata, "CustomerIdentifier", Text(Doc.CustomerIdentifier));
    ini.WriteBool(SectionMetadata, "SendTransactionID", Doc.SendTransactionID);
    ini.WriteString(SectionMetadata, "TransactionID", Text(Doc.TransactionID));
    ini.EraseSection(SectionBillLines);
    // Rows after the first empty name are not saved: with names in rows 1, 2 and 4 only rows 1 and
    // 2 reach the file.
    const int lines = LineCount(Doc);
    for (int row = 1; row <= lines; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            ini.WriteString(SectionBillLines, DocumentCellKey(row, col), Text(Doc.Cell(col, row)));
    // Clearing the section also removes the currency keys and "Cash2" that a save under version 1
    // may have left when the version is now 0.
    ini.EraseSection(SectionEnding);
    ini.WriteString(SectionEnding, "Cash", Text(Doc.Payments[1].Amount));
    const bool macedonianLayout = Doc.Layout == 1;
    for (const TPaymentKeys &k : PaymentKeys) {
        // The Macedonian layout has no credit row. Its keys are still written, but empty, so a
        // value left in Payments[6] does not get into the file.
        const bool shown = !(macedonianLayout && k.Row == 6);
        ini.WriteString(SectionEnding, k.Name, shown ? Text(Doc.Payments[k.Row].Name) : QString());
        ini.WriteString(SectionEnding, k.Amount, shown ? Text(Doc.Payments[k.Row].Amount) : QString());
    }
    ini.WriteString(SectionEnding, "Bonus", Text(Doc.TotalDiscount));
    ini.WriteString(SectionEnding, "Cashier", Text(Doc.Cashier));
    ini.WriteString(SectionEnding, "CopyCount", Text(Doc.Copies));
    ini.WriteBool(SectionEnding, "ShortEnd", Doc.ShortEnd);
    ini.WriteInteger(SectionEnding, "EndType", Doc.EndType);
    ini.WriteInteger(SectionEnding, "CloseEx2", Doc.CloseKind);
    // This asks for the device version, not the layout tested above; the two are separate values.
    // Row 5 is then stored twice, as "Other" and as "Cash2".
    if (Ctx.PrinterVersion == 1) {
        ini.WriteString(SectionEnding, "Cash2", Text(Doc.Payments[5].Amount));
        for (const TPaymentKeys &k : PaymentKeys)
            ini.WriteString(SectionEnding, k.Currency, Text(Doc.Payments[k.Row].Currency));
    }
}

} // namespace

void SaveReceiptDocument(const QString &FileName, const TReceiptDocument &Doc, const TReceiptContext &Ctx)
{
    // One save for the whole document; a failing write leaves the file as it was.
    TIniFile ini(FileName);
    ini.BeginUpdate();
    try {
        WriteReceipt(ini, Doc, Ctx);
    } catch (...) {
        // The pending writes are dropped before the exception goes on, so the caller still learns
        // that the save failed.
        ini.CancelUpdate();
        throw;
    }
    ini.EndUpdate();
}

namespace {

// A payment amount as the file holds it, in the separator of the program that saved it: "10,48" or "10.48".
// Either one becomes the local separator, so a file saved under another locale keeps its payments; any other
// text stays as it is (the editor shows it as the file holds it).
QByteArray LocalAmount(QByteArray Amount, char DecimalSeparator)
{
    const qsizetype comma = Amount.count(','), point = Amount.count('.');
    // With one separator in all it must be the decimal one. "1,234.50" has two and is returned
    // unchanged, as is "1048", which has none.
    if (comma + point != 1)
        return Amount;
    for (qsizetype i = 0; i < Amount.size(); ++i)
        if (Amount[i] == ',' || Amount[i] == '.')
            Amount[i] = DecimalSeparator;
    return Amount;
}

} // namespace

TLoadedReceipt LoadReceiptDocument(const QString &FileName, TReceiptDocument &Doc, TReceiptContext Ctx)
{
    const TIniFile ini(FileName);
    TLoadedReceipt loaded;
    // An off-line return gives 1 + 2 = 3; with both keys missing the type is 0, an on-line sale.
    Doc.ReceiptType = (ini.ReadBool(SectionType, "ONLINE", true) ? 0 : 1) +
                      (ini.ReadBool(SectionType, "RETURN", false) ? 2 : 0);
    // The options dialog offers the versions 0 and 1 only; any other number keeps the current one.
    const int version = ini.ReadInteger(SectionType, "PRINTERVERSION", Ctx.PrinterVersion);
    loaded.PrinterVersion = version == 0 || version == 1 ? version : Ctx.PrinterVersion;
    // Ctx is a copy, so the caller's context keeps its version; Calculate below already works with
    // the one from the file.
    Ctx.PrinterVersion = loaded.PrinterVersion;
    Doc.FooterLines.clear();
    for (const QString &key : ini.ReadSection(SectionExtraLines))
        Doc.FooterLines << Bytes(ini.ReadString(SectionExtraLines, key, QString()));
    Doc.PrintCustomerIdentifier =
        ini.ReadBool(SectionMetadata, "PrintCustomerIdentifier", Doc.PrintCustomerIdentifier);
    Doc.CustomerIdentifier = EditValue(ini, SectionMetadata, "CustomerIdentifier", Doc.CustomerIdentifier);
    Doc.SendTransactionID = ini.ReadBool(SectionMetadata, "SendTransactionID", Doc.SendTransactionID);
    Doc.TransactionID = EditValue(ini, SectionMetadata, "TransactionID", Doc.TransactionID);
    // All rows are read, not just the saved ones, so lines the document held before are emptied
    // where the file has no key.
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col) {
            Doc.Cells[row][col] = ReadDocumentCell(ini, SectionBillLines, row, col);
        }
    Doc.TotalDiscount = EditValue(ini, SectionEnding, "Bonus", "0");
    // Needs the cells and the discount already loaded. It puts the total into the cash row and
    // clears the other payments, so the file's payments must be read after it, or they would be
    // lost.
    loaded.TotalText = Calculate(Doc, Ctx);
    Doc.Payments[1].Amount =
        LocalAmount(Bytes(ini.ReadString(SectionEnding, "Cash", "0")), Ctx.DecimalSeparator);
    for (const TPaymentKeys &k : PaymentKeys) {
        Doc.Payments[k.Row].Name = Bytes(ini.ReadString(SectionEnding, k.Name, QString()));
        Doc.Payments[k.Row].Amount =
            LocalAmount(Bytes(ini.ReadString(SectionEnding, k.Amount, "0")), Ctx.DecimalSeparator);
    }
    // From here on a missing key gives a fixed default, while the metadata keys above fall back to
    // what Doc held.
    Doc.Cashier = EditValue(ini, SectionEnding, "Cashier", "00A");
    Doc.Copies = EditValue(ini, SectionEnding, "CopyCount", "1", ReceiptCopiesLimit);
    Doc.ShortEnd = ini.ReadBool(SectionEnding, "ShortEnd", true);
    // The number is taken without a range check; the editor's combo selects nothing for an index
    // it does not offer.
    Doc.EndType = ini.ReadInteger(SectionEnding, "EndType", 0);
    Doc.CloseKind = ini.ReadInteger(SectionEnding, "CloseEx2", 0);
    if (loaded.PrinterVersion == 1) {
        // Replaces the amount just read from "Other": with "Other" 5 and "Cash2" 7 the row ends as
        // 7, and without a "Cash2" key it ends empty.
        Doc.Payments[5].Amount =
            LocalAmount(Bytes(ini.ReadString(SectionEnding, "Cash2", QString())), Ctx.DecimalSeparator);
        for (const TPaymentKeys &k : PaymentKeys)
            Doc.Payments[k.Row].Currency = Bytes(ini.ReadString(SectionEnding, k.Currency, QString()));
    }
    return loaded;
}
