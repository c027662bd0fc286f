#pragma once
// The document values of the console's editor targets: texts that the document files keep as they are, the
// documents built from fuzz input (each edit's value one that typing could leave in it), and a document as
// its file keeps it.
#include "Common.Conversions.h"
#include "ConsoleFuzzSupport.h"
#include "FuzzSupport.h"
#include "ReceiptDocument.h"

namespace halvor::fuzz {

// A value as the INI class reads it back once written.
inline QByteArray Stored(const QByteArray &Value)
{
    return TConverter::StrToAnsi(halvor::fuzz::IniReadBack(TConverter::AnsiToStr(Value)));
}

// A text the file keeps as it is: no control bytes, no byte Windows-1250 lacks, no blank at either end and
// no pair of quotes around it.
inline QByteArray Representable(const QByteArray &Raw)
{
    QByteArray text = Raw;
    for (char &c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            c = 'x';
    }
    text = text.trimmed();
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text += 'x';
    return text;
}

inline QByteArray Text(TInput &In, unsigned MaxLength = 12)
{
    return Representable(In.Chunk(MaxLength));
}

// Up to MaxLength digits, as an edit that takes digits only holds them.
inline QByteArray Digits(TInput &In, unsigned MaxLength)
{
    QByteArray digits = In.Chunk(MaxLength);
    for (char &c : digits)
        c = char('0' + static_cast<unsigned char>(c) % 10);
    return digits;
}

// The item lines and footer lines as the file keeps them: the lines up to the first empty name, the rest
// empty.
template <class TDoc> void StoreLines(TDoc &Doc, int Lines)
{
    for (size_t row = 1; row < Doc.Cells.size(); ++row)
        for (QByteArray &cell : Doc.Cells[row])
            cell = int(row) <= Lines ? Stored(cell) : QByteArray();
    for (QByteArray &line : Doc.FooterLines)
        line = Stored(line);
}

inline TReceiptDocument StoredReceipt(TReceiptDocument Doc)
{
    StoreLines(Doc, LineCount(Doc));
    for (TReceiptPayment &p : Doc.Payments)
        p = {Stored(p.Amount), Stored(p.Name), Stored(p.Currency)};
    for (QByteArray *text :
         {&Doc.CustomerIdentifier, &Doc.TransactionID, &Doc.TotalDiscount, &Doc.Cashier, &Doc.Copies})
        *text = Stored(*text);
    return Doc;
}

// Up to seven item lines, each with a name.
template <class TCells> void FillLines(TCells &Cells, TInput &In)
{
    for (int row = 1, n = int(In.Below(8)); row <= n; ++row) {
        for (QByteArray &cell : Cells[row])
            cell = Text(In);
        if (Cells[row][0].isEmpty())
            Cells[row][0] = "n";
    }
}

inline TReceiptDocument ReceiptFrom(TInput &In, bool Macedonian)
{
    TReceiptDocument doc;
    doc.ReceiptType = int(In.Below(4));
    FillLines(doc.Cells, In);
    for (int row = 2; row < TReceiptDocument::PaymentRowCount; ++row)
        doc.Payments[row] = {Text(In), Text(In), Macedonian ? Text(In) : QByteArray()};
    for (unsigned n = In.Below(4); n > 0; --n)
        doc.FooterLines << Text(In);
    doc.TotalDiscount = Text(In);
    doc.PrintCustomerIdentifier = In.Bool();
    doc.CustomerIdentifier = Text(In);
    doc.SendTransactionID = In.Bool();
    doc.TransactionID = Text(In);
    doc.Cashier = Text(In);
    doc.Copies = Digits(In, 3);
    doc.ShortEnd = In.Bool();
    doc.EndType = int(In.Below(3));
    doc.CloseKind = int(In.Below(3));
    if (Macedonian)
        doc.Payments[5].Amount = Text(In);
    return doc;
}

} // namespace halvor::fuzz
