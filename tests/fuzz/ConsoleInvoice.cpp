// Invariant: an invoice file (".fv") of any bytes loads into the invoice editor, unchanged after loading,
// with every edit holding what typing could leave in it; saved and loaded again it shows the same document as
// the INI class keeps its values, and a document built from the input comes back from its file with the same
// packets, its second file byte for byte the first.
#include "ConsoleControls.h"
#include "ConsoleDocumentInput.h"
#include "EditAdmits.h"
#include "FormInvoice.h"

#include <QLineEdit>

#include <memory>

namespace {

using namespace halvor::fuzz;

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
    for (const QLineEdit *edit : form.findChildren<QLineEdit *>())
        FUZZ_CHECK(EditAdmits(edit, edit->text()));
    const TReceiptDocument loaded = form.Document();
    const QString saved = FreshFile(QStringLiteral(".fv"));
    form.SaveToFile(saved);
    // The saved file holds every key, so loading it leaves nothing of the state before.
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
    form.LoadFromFile(first);
    FUZZ_CHECK(form.Document() == shown);
    FUZZ_CHECK(form.BuildInvoiceStart() == start);
    FUZZ_CHECK(form.BuildInvoiceOptions() == options);
    form.SaveToFile(second);
    FUZZ_CHECK(ReadFile(second) == ReadFile(first));
    QFile::remove(first);
    QFile::remove(second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::EnsureApplication();
    TInput In(Data, Size);
    // The file is the input's next bytes, as many as the two length bytes say; what follows builds a
    // document.
    const size_t length = size_t(In.Byte()) | size_t(In.Byte()) << 8;
    const QString input = halvor::fuzz::WrittenFile(In.Bytes(length), QStringLiteral(".fv"));
    Invoice(In, input);
    QFile::remove(input);
    return 0;
}
