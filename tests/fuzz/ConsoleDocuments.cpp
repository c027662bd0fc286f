// Invariant: a receipt (".par"), pharmacy receipt (".apt") or receipt generator (".pgr") file of any bytes
// loads into a document in which every field of an edit is within that edit's limit; a receipt saved and
// loaded again gives that document as the INI class keeps its values, and a document built from the input
// comes back from its file unchanged, its second file byte for byte the first.
#include "Common.IniFile.h"
#include "ConsoleDocumentInput.h"
#include "DocumentLimits.h"
#include "PharmReceiptDocument.h"
#include "ReceiptFile.h"
#include "ReceiptGenerator.Steps.h"

namespace {

using namespace halvor::fuzz;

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
    FUZZ_CHECK(ReceiptCopiesLimit.Admits(loaded.Copies));
    for (const QByteArray *text :
         {&loaded.Cashier, &loaded.TotalDiscount, &loaded.TransactionID, &loaded.CustomerIdentifier})
        FUZZ_CHECK(PlainEditLimit.Admits(*text));
    FUZZ_CHECK(ctx.PrinterVersion == 0 || ctx.PrinterVersion == 1);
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
    FUZZ_CHECK(ReadFile(second) == ReadFile(first));
    QFile::remove(first);
    QFile::remove(second);
}

// ---- pharmacy receipts ----

TPharmReceiptDocument StoredPharm(TPharmReceiptDocument Doc)
{
    StoreLines(Doc, PharmLineCount(Doc));
    for (QByteArray *text : {&Doc.Cash, &Doc.Cashier, &Doc.Copies})
        *text = Stored(*text);
    return Doc;
}

void Pharm(TInput &In, const QString &Input)
{
    const TPharmReceiptDocument loaded = LoadPharmReceiptDocument(Input);
    FUZZ_CHECK(PharmCopiesLimit.Admits(loaded.Copies));
    FUZZ_CHECK(PlainEditLimit.Admits(loaded.Cash) && PlainEditLimit.Admits(loaded.Cashier));
    const QString saved = FreshFile(QStringLiteral(".apt"));
    SavePharmReceiptDocument(saved, loaded);
    FUZZ_CHECK(LoadPharmReceiptDocument(saved) == StoredPharm(loaded));
    QFile::remove(saved);

    TPharmReceiptDocument doc;
    doc.ReceiptType = int(In.Below(2));
    FillLines(doc.Cells, In);
    for (unsigned n = In.Below(4); n > 0; --n)
        doc.FooterLines << Text(In);
    doc.Cash = Text(In);
    doc.Cashier = Text(In);
    doc.Copies = Text(In, 2);
    const QString first = FreshFile(QStringLiteral(".apt")), second = FreshFile(QStringLiteral(".apt"));
    SavePharmReceiptDocument(first, doc);
    const TPharmReceiptDocument read = LoadPharmReceiptDocument(first);
    FUZZ_CHECK(read == doc);
    SavePharmReceiptDocument(second, read);
    FUZZ_CHECK(ReadFile(second) == ReadFile(first));
    QFile::remove(first);
    QFile::remove(second);
}

// ---- receipt generator documents ----

void Generator(const QString &Input)
{
    bool limited = false;
    const console::GeneratorSettings s = console::ReadGeneratorDocument(TIniFile(Input), limited);
    const std::pair<const QString *, TEditLimit> fields[] = {
        {&s.Items, GeneratorItemsLimit},
        {&s.Beg, GeneratorRangeBeginLimit},
        {&s.End, GeneratorRangeEndLimit},
        {&s.Lines, GeneratorLinesLimit},
        {&s.Quantity, GeneratorQuantityLimit},
        {&s.Copies, GeneratorReceiptsLimit},
        {&s.Frequency, GeneratorFrequencyLimit},
        {&s.ReceiptCount, GeneratorReportCountLimit},
        {&s.RandomNameMinLength, GeneratorNameLengthLimit},
        {&s.RandomNameMaxLength, GeneratorNameLengthLimit},
        {&s.RandomNameCharacters, PlainEditLimit},
        {&s.FileName, PlainEditLimit},
    };
    for (const auto &[value, limit] : fields)
        FUZZ_CHECK(limit.Admits(*value));
    FUZZ_CHECK(!s.Goods.isEmpty() && s.Goods.size() <= console::MaxLoadedRows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TInput In(Data, Size);
    // 0 receipt, 1 pharmacy receipt, 2 generator.
    const unsigned kind = In.Below(3);
    // The file is the input's next bytes, as many as the two length bytes say; what follows builds a
    // document.
    const size_t length = size_t(In.Byte()) | size_t(In.Byte()) << 8;
    const QString input = halvor::fuzz::WrittenFile(In.Bytes(length), QStringLiteral(".doc"));
    TInput &Build = In;
    if (kind == 2)
        Generator(input);
    else if (kind == 1)
        Pharm(Build, input);
    else
        Receipt(Build, input);
    QFile::remove(input);
    return 0;
}
