// Invariant: a receipt (".par"), pharmacy receipt (".apt") or invoice (".fv") file of any bytes loads into a
// document; saved and loaded again it gives that document as the INI class keeps its values, and a document
// built from the input comes back from its file unchanged, its second file byte for byte the first.
#include "Common.Conversions.h"
#include "ConsoleFuzzSupport.h"
#include "FormInvoice.h"
#include "FuzzSupport.h"
#include "PharmReceiptDocument.h"
#include "ReceiptFile.h"

#include <memory>

namespace {

using halvor::fuzz::FileBytes;
using halvor::fuzz::FreshFile;
using halvor::fuzz::TInput;

// A value as the INI class reads it back once written.
QByteArray Stored(const QByteArray &Value)
{
    return TConverter::StrToAnsi(halvor::fuzz::IniReadBack(TConverter::AnsiToStr(Value)));
}

// A text the file keeps as it is: no control bytes, no byte Windows-1250 lacks, no blank at either end and
// no pair of quotes around it.
QByteArray Representable(const QByteArray &Raw)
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

QByteArray Text(TInput &In, unsigned MaxLength = 12)
{
    return Representable(In.Chunk(MaxLength));
}

// ---- receipts ----

TReceiptDocument StoredReceipt(TReceiptDocument Doc)
{
    const int lines = LineCount(Doc);
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (QByteArray &cell : Doc.Cells[row])
            cell = row <= lines ? Stored(cell) : QByteArray();
    for (QByteArray &line : Doc.FooterLines)
        line = Stored(line);
    for (TReceiptPayment &p : Doc.Payments)
        p = {Stored(p.Amount), Stored(p.Name), Stored(p.Currency)};
    for (QByteArray *text :
         {&Doc.CustomerIdentifier, &Doc.TransactionID, &Doc.TotalDiscount, &Doc.Cashier, &Doc.Copies})
        *text = Stored(*text);
    return Doc;
}

TReceiptDocument ReceiptFrom(TInput &In, bool Macedonian)
{
    TReceiptDocument doc;
    doc.ReceiptType = int(In.Below(4));
    for (int row = 1, n = int(In.Below(8)); row <= n; ++row) {
        for (QByteArray &cell : doc.Cells[row])
            cell = Text(In);
        if (doc.Cells[row][0].isEmpty())
            doc.Cells[row][0] = "n";
    }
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
    doc.Copies = Text(In);
    doc.ShortEnd = In.Bool();
    doc.EndType = int(In.Below(3));
    doc.CloseKind = int(In.Below(3));
    if (Macedonian)
        doc.Payments[5].Amount = Text(In);
    return doc;
}

TReceiptDocument LoadReceipt(const QString &File, TReceiptContext &Ctx)
{
    TReceiptDocument doc;
    Ctx.PrinterVersion = LoadReceiptDocument(File, doc, Ctx).PrinterVersion;
    return doc;
}

void Receipt(TInput &In, const QString &Input)
{
    TReceiptContext ctx;
    const TReceiptDocument loaded = LoadReceipt(Input, ctx);
    const QString saved = FreshFile(QStringLiteral(".par"));
    SaveReceiptDocument(saved, loaded, ctx);
    TReceiptContext again;
    FUZZ_CHECK(LoadReceipt(saved, again) == StoredReceipt(loaded));
    FUZZ_CHECK(again.PrinterVersion == ctx.PrinterVersion);
    QFile::remove(saved);

    // Built from the input: what the file keeps exactly, with what loading derives ("Podlicz").
    TReceiptContext built;
    built.PrinterVersion = int(In.Below(2));
    TReceiptDocument doc = ReceiptFrom(In, built.PrinterVersion == 1);
    const QByteArray cash = Text(In);
    Calculate(doc, built);
    doc.Payments[1].Amount = cash;
    const QString first = FreshFile(QStringLiteral(".par")), second = FreshFile(QStringLiteral(".par"));
    SaveReceiptDocument(first, doc, built);
    TReceiptContext readCtx;
    const TReceiptDocument read = LoadReceipt(first, readCtx);
    FUZZ_CHECK(read == doc);
    SaveReceiptDocument(second, read, readCtx);
    FUZZ_CHECK(FileBytes(second) == FileBytes(first));
    QFile::remove(first);
    QFile::remove(second);
}

// ---- pharmacy receipts ----

TPharmReceiptDocument StoredPharm(TPharmReceiptDocument Doc)
{
    const int lines = PharmLineCount(Doc);
    for (int row = 1; row < TPharmReceiptDocument::RowCount; ++row)
        for (QByteArray &cell : Doc.Cells[row])
            cell = row <= lines ? Stored(cell) : QByteArray();
    for (QByteArray &line : Doc.FooterLines)
        line = Stored(line);
    for (QByteArray *text : {&Doc.Cash, &Doc.Cashier, &Doc.Copies})
        *text = Stored(*text);
    return Doc;
}

void Pharm(TInput &In, const QString &Input)
{
    const TPharmReceiptDocument loaded = LoadPharmReceiptDocument(Input);
    const QString saved = FreshFile(QStringLiteral(".apt"));
    SavePharmReceiptDocument(saved, loaded);
    FUZZ_CHECK(LoadPharmReceiptDocument(saved) == StoredPharm(loaded));
    QFile::remove(saved);

    TPharmReceiptDocument doc;
    doc.ReceiptType = int(In.Below(2));
    for (int row = 1, n = int(In.Below(8)); row <= n; ++row) {
        for (QByteArray &cell : doc.Cells[row])
            cell = Text(In);
        if (doc.Cells[row][0].isEmpty())
            doc.Cells[row][0] = "n";
    }
    for (unsigned n = In.Below(4); n > 0; --n)
        doc.FooterLines << Text(In);
    doc.Cash = Text(In);
    doc.Cashier = Text(In);
    doc.Copies = Text(In);
    const QString first = FreshFile(QStringLiteral(".apt")), second = FreshFile(QStringLiteral(".apt"));
    SavePharmReceiptDocument(first, doc);
    const TPharmReceiptDocument read = LoadPharmReceiptDocument(first);
    FUZZ_CHECK(read == doc);
    SavePharmReceiptDocument(second, read);
    FUZZ_CHECK(FileBytes(second) == FileBytes(first));
    QFile::remove(first);
    QFile::remove(second);
}

// ---- invoices ----

// One editor for every input (building it takes long); each input starts from the file of a new editor.
struct TInvoiceEditor {
    TInvoiceEditor() : Form(std::make_unique<TInvoiceForm>(nullptr, nullptr)) { Form->SaveToFile(Baseline); }
    void Reset() { Form->LoadFromFile(Baseline); }
    std::unique_ptr<TInvoiceForm> Form;
    const QString Baseline = FreshFile(QStringLiteral(".fv"));
};

void Invoice(TInput &In, const QString &Input)
{
    static TInvoiceEditor Editor;
    TInvoiceForm &form = *Editor.Form;
    Editor.Reset();
    form.LoadFromFile(Input);
    FUZZ_CHECK(!form.Modified());
    const TReceiptDocument loaded = form.Document();
    const QString saved = FreshFile(QStringLiteral(".fv"));
    form.SaveToFile(saved);
    Editor.Reset();
    form.LoadFromFile(saved);
    TReceiptDocument expected = StoredReceipt(loaded);
    expected.Payments = loaded.Payments;
    for (int row = 1; row < TReceiptDocument::PaymentRowCount; ++row)
        expected.Payments[row] = {Stored(loaded.Payments[row].Amount), Stored(loaded.Payments[row].Name), {}};
    // The invoice keeps every grid row it has, not only those up to the first empty name.
    for (int row = 1; row < TReceiptDocument::RowCount; ++row)
        for (int col = 0; col < TReceiptDocument::ColCount; ++col)
            expected.Cells[row][col] = Stored(loaded.Cells[row][col]);
    FUZZ_CHECK(form.Document() == expected);
    QFile::remove(saved);

    // Built from the input on a new editor's pages.
    Editor.Reset();
    TReceiptDocument doc = ReceiptFrom(In, false);
    doc.Payments[1] = {Text(In), Text(In), {}};
    form.SetDocument(doc);
    const TReceiptDocument shown = form.Document();
    const QByteArray start = form.BuildInvoiceStart(), options = form.BuildInvoiceOptions();
    const QString first = FreshFile(QStringLiteral(".fv")), second = FreshFile(QStringLiteral(".fv"));
    form.SaveToFile(first);
    Editor.Reset();
    form.LoadFromFile(first);
    FUZZ_CHECK(form.Document() == shown);
    FUZZ_CHECK(form.BuildInvoiceStart() == start);
    FUZZ_CHECK(form.BuildInvoiceOptions() == options);
    form.SaveToFile(second);
    FUZZ_CHECK(FileBytes(second) == FileBytes(first));
    QFile::remove(first);
    QFile::remove(second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::EnsureApplication();
    TInput In(Data, Size);
    const unsigned kind = In.Below(3);
    // The file is the input's next bytes, as many as the two length bytes say; what follows builds a
    // document.
    const size_t length = size_t(In.Byte()) | size_t(In.Byte()) << 8;
    const QString input = halvor::fuzz::WrittenFile(In.Bytes(length), QStringLiteral(".doc"));
    TInput &Build = In;
    if (kind == 0)
        Receipt(Build, input);
    else if (kind == 1)
        Pharm(Build, input);
    else
        Invoice(Build, input);
    QFile::remove(input);
    return 0;
}
