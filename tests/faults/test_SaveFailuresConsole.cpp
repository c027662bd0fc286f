// The savers of HalvorPL on a size-limited disk (SaveFailures.h): recorded operations, sequence lists,
// scripts, sent sequences, pictures, printouts, the documents of its editors and the line-grid files.
#include "ConsoleControls.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "FormInvoice.h"
#include "FrameBasic.h"
#include "ImageProcessing.h"
#include "PDFPrinter.h"
#include "PharmReceiptDocument.h"
#include "ReceiptFile.h"
#include "ReceiptGeneratorForm.h"
#include "SaveFailures.h"
#include "SeqUtils.Steps.h"
#include "SeqUtils.h"
#include "SequencesForm.h"

using namespace savefailures;

namespace {

TSequences Sequences(int Count, bool New)
{
    TSequences list;
    for (int i = 0; i < Count; ++i)
        list.emplace_back(Word(20, i), i, "\x1bP" + Word(40, New ? i : i + 3).toLatin1() + "\x1b\\");
    return list;
}

TSeq Steps(int Count, bool New)
{
    TSeq list;
    for (int i = 0; i < Count; ++i)
        list.push_back({Word(60, New ? i : i + 1), TStrObject::Message, false});
    return list;
}

bool ExportScript(const QString &File, bool New, bool Big)
{
    console::TSequencesForm form(nullptr);
    form.Sequences = Sequences(Big ? 600 : 5, New);
    form.Refresh();
    form.ExportScript(File);
    return true;
}

bool SaveSentSequences(const QString &File, bool New, bool Big)
{
    TQx210ErrorDlg dialog(nullptr);
    for (const TSequence &s : Sequences(Big ? 600 : 5, New))
        dialog.AddSequence(s.Sequence, {});
    return dialog.SaveSequences(File);
}

bool SaveBitmap(const QString &File, bool New, bool Big)
{
    return SaveBitmapToFile(NoisePicture(Big ? 200 : 12, New), File);
}

bool Export(const QString &File, bool New, bool Big)
{
    QByteArrayList lines;
    for (int i = 0; i < (Big ? 1000 : 10); ++i)
        lines << Word(40, New ? i : i + 1).toLatin1();
    ExportPrintout(NoisePicture(Big ? 200 : 12, New), &lines, File, QStringLiteral("Wydruk"));
    return true;
}

TReceiptDocument Receipt(int Lines, bool New)
{
    TReceiptDocument doc;
    for (int row = 1; row <= Lines; ++row)
        doc.Cells[row] = {Word(30, New ? row : row + 1).toLatin1(), "2", "A", "1.50", {}};
    return doc;
}

bool SaveReceipt(const QString &File, bool New, bool Big)
{
    SaveReceiptDocument(File, Receipt(Big ? 250 : 3, New), {});
    return true;
}

bool SavePharmReceipt(const QString &File, bool New, bool Big)
{
    TPharmReceiptDocument doc;
    for (int row = 1; row <= (Big ? 250 : 3); ++row)
        doc.Cells[row] = {Word(30, New ? row : row + 1).toLatin1(), "1", "A", "2.00", "1.00", "R"};
    SavePharmReceiptDocument(File, doc);
    return true;
}

bool SaveGenerator(const QString &File, bool New, bool Big)
{
    console::TReceiptGeneratorForm form(nullptr, nullptr);
    console::GeneratorSettings s = form.Settings();
    s.Goods.clear();
    for (int row = 1; row <= (Big ? 600 : 3); ++row)
        s.Goods.append({Word(30, New ? row : row + 1), QStringLiteral("A"), QStringLiteral("1.00")});
    form.SetSettings(s);
    form.SaveToFile(File);
    return true;
}

bool SaveInvoice(const QString &File, bool New, bool Big)
{
    TInvoiceForm form(nullptr, nullptr);
    form.SetDocument(Receipt(Big ? 200 : 3, New));
    form.SaveToFile(File);
    return true;
}

bool SaveGrid(const QString &File, bool New, bool Big)
{
    TStringGrid grid(3, Big ? 700 : 4, 0, 1);
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < 3; ++col)
            grid.SetCell(col, row, Word(12, New ? row * 3 + col : row));
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    return TBasicFrame::SaveGridToFile(&grid, {File, QStringLiteral("lpr"), QString(), QString(), QString()});
}

std::vector<TSaverRow> Rows()
{
    std::vector<TSaverRow> rows;
    BothSizes(
        rows, "recorded operations (.opr)", "list.opr", TReport::ReturnedFalse,
        [](const QString &F, bool New, bool Big) { return SaveSequences(Sequences(Big ? 600 : 3, New), F); });
    BothSizes(rows, "sequence list (.lpr)", "list.lpr", TReport::Raised,
              [](const QString &F, bool New, bool Big) {
                  SaveToFile(Steps(Big ? 600 : 3, New), F);
                  return true;
              });
    BothSizes(rows, "test script (.tdf)", "script.tdf", TReport::Raised, &ExportScript);
    BothSizes(rows, "sent sequences of the error dialog", "sent.ssq", TReport::ReturnedFalse,
              &SaveSentSequences);
    for (const char *file : {"picture.bmp", "picture.png", "picture.jpg", "picture.gif"})
        BothSizes(rows, "picture saved", file, TReport::ReturnedFalse, &SaveBitmap);
    for (const char *file : {"printout.pdf", "printout.png", "printout.jpg", "printout.bmp", "printout.txt"})
        BothSizes(rows, "printout exported", file, TReport::Raised, &Export);
    BothSizes(rows, "receipt (.par)", "receipt.par", TReport::Raised, &SaveReceipt);
    BothSizes(rows, "pharmacy receipt (.apt)", "receipt.apt", TReport::Raised, &SavePharmReceipt);
    BothSizes(rows, "generator (.pgr)", "generator.pgr", TReport::Raised, &SaveGenerator);
    // The big invoice has 200 lines: it survives a failed save whole.
    BothSizes(rows, "invoice (.fv)", "invoice.fv", TReport::Raised, &SaveInvoice);
    BothSizes(rows, "line grid file", "lines.lpr", TReport::Raised, &SaveGrid);
    return rows;
}

class ConsoleSaveFailures : public ::testing::TestWithParam<TSaverRow> {};

TEST_P(ConsoleSaveFailures, ReportTheFailureAndKeepTheOldFile)
{
    CheckRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Savers, ConsoleSaveFailures, ::testing::ValuesIn(Rows()), RowName);

} // namespace
