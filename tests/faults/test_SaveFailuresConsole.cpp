// The savers of HalvorPL on a size-limited disk (SaveFailures.h): recorded operations, sequence lists,
// scripts, sent sequences, pictures, printouts, the documents of its editors, the line-grid files, rich-text
// and header files, clip projects and the pictures its frames save. WritersHaveRows keeps the table whole:
// every unit of console/ that writes a file names the rows that drive its writers.
#include "CommercialEditorForm.h"
#include "Common.IniFile.h"
#include "Common.h"
#include "ConsoleAutoUpdate.h"
#include "ConsoleControls.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "FileChooser.h"
#include "FormInvoice.h"
#include "FormQRCode.h"
#include "FrameBasic.Settings.h"
#include "FrameBasic.h"
#include "FrameFiscalization.h"
#include "FrameGraphic.h"
#include "FrameNonFiscalPrintouts.h"
#include "FramePharmacy.Shared.h"
#include "FramePrinterSettings.h"
#include "FramePrintoutHeader.h"
#include "FrameRTFEditor.h"
#include "FrameReadPeriodicalReport.h"
#include "FrameSequences.h"
#include "FrameServiceInspection.h"
#include "FrameTransmissionLog.h"
#include "HttpTestServer.h"
#include "ImageProcessing.h"
#include "JsonText.h"
#include "MessageBoxes.h"
#include "PDFPrinter.h"
#include "PharmReceiptDocument.h"
#include "PrintoutHeaderWizard.h"
#include "ReceiptFile.h"
#include "ReceiptGenerator.Steps.h"
#include "ReceiptGeneratorForm.h"
#include "SaveFailures.h"
#include "SeqUtils.Steps.h"
#include "SeqUtils.h"
#include "SequencesForm.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace savefailures;
using namespace console;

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

// Only the sequence bytes go into the dialog; names and numbers of the shared list are dropped.
// The dialog's own result is returned, so a failed save shows as false.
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

// Picture and text lines are both handed over whatever the extension of File, so the PDF, picture
// and text rows can share one function. Old lines are the new ones moved on by one seed.
bool Export(const QString &File, bool New, bool Big)
{
    QByteArrayList lines;
    for (int i = 0; i < (Big ? 1000 : 10); ++i)
        lines << Word(40, New ? i : i + 1).toLatin1();
    ExportPrintout(NoisePicture(Big ? 200 : 12, New), &lines, File, QStringLiteral("Wydruk"));
    return true;
}

// Cells are keyed from 1, not 0. Three lines take their first cell from seeds 1, 2, 3 in the new
// document and 2, 3, 4 in the old one, so each row differs while its other cells stay the same.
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
    // The form's own settings are the base and only the goods are replaced, so the passes differ
    // in nothing but the goods.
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
    // Row 0 is skipped: 3 rows of the small grid are filled and 699 of the big one. A new cell
    // takes seed row * 3 + col, so row 1 gets 3, 4, 5, while an old row repeats its own number as
    // the seed. The new seed is at least three times the row, so no cell has the same seed in both
    // passes.
    TStringGrid grid(3, Big ? 700 : 4, 0, 1);
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < 3; ++col)
            grid.SetCell(col, row, Word(12, New ? row * 3 + col : row));
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    return TBasicFrame::SaveGridToFile(&grid, {File, QStringLiteral("lpr"), QString(), QString(), QString()});
}

// A save behind a button: the dialog answers File; no message is a success (true), one message naming the
// file is the failure reported (false); more messages, or one without the file's name, are not a report. The
// message boxes every row runs under (a frame's message never opens a real box).
console::TScriptedMessageBoxes *Boxes = nullptr;

// Runs Click under a chooser that answers File and turns what the user would see into the result
// of a saver. Boxes must point to live scripted boxes, which the test sets before CheckRow.
bool Clicked(const QString &File, const std::function<void()> &Click)
{
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    // Boxes gathers requests for as long as the test runs, so only those added by this click
    // count: with 2 before and 3 after, one message was shown.
    const qsizetype before = Boxes->Requests().size();
    Click();
    const qsizetype shown = Boxes->Requests().size() - before;
    if (shown == 0)
        return true;
    if (shown == 1 && Boxes->Requests().back().Text.contains(QDir::toNativeSeparators(File)))
        return false;
    // Thrown rather than returned, so that a doubled or nameless message is not taken for the
    // proper report, which is false.
    throw std::logic_error("the failure was not reported once with the file's name");
}

bool SaveRichText(const QString &File, bool New)
{
    TRTFEditorFrame editor;
    QList<TRTFParagraph> paragraphs;
    // Bold changes at every character.
    for (int i = 0; i < 5; ++i) {
        // Five paragraphs of 60 characters make 300, inside the editor's 450. Paragraph 0 is bold
        // at 0, 2, 4 and paragraph 1 at 1, 3, 5, so neighbouring characters never share a format
        // and the file gets as many changes as the text allows.
        QList<bool> bold;
        for (int c = 0; c < 60; ++c)
            bold.append((c + i) % 2 == 0);
        paragraphs.append({Word(60, New ? i : i + 1), bold, Qt::AlignLeft});
    }
    editor.SetParagraphs(paragraphs);
    return Clicked(File, [&editor] { editor.SaveRTFClick(); });
}

bool SaveHeaderFile(const QString &File, bool New)
{
    // The link's INI lies in a folder of its own, so nothing of it mixes with the row's folder.
    // The locals stand in order of dependence: link is given a pointer to ini and the frame one to
    // link, and they are destroyed in reverse.
    QTemporaryDir settings;
    TIniFile ini(settings.filePath(QStringLiteral("QX210Dg.Ini")));
    TQX210 link(&ini, {}, nullptr);
    TPrintoutHeaderFrame frame;
    frame.SetCommunicationObject(&link);
    frame.Header.Reset();
    frame.Header.Lines(0).AddField(1, Word(40, New).toLatin1());
    frame.Header.Lines(1).AddField(2, "31-019");
    frame.Header.Lines(1).AddField(3, Word(30, New + 5).toLatin1());
    frame.SaveToFile(File);
    return true;
}

// The pictures the clip editor and the graphics frame load, written before the save (outside the limit).
QString InputPicture(const QString &File, bool New, const char *Format)
{
    // Old and new pictures get names of their own, with .old.bmp and .new.bmp for BMP, so
    // preparing one does not overwrite the other.
    return InputOf(File, QStringLiteral(".%1.%2").arg(QLatin1String(New ? "new" : "old"),
                                                      QString::fromLatin1(Format).toLower()));
}

// The noise is stretched, not fitted: scaled ignores the aspect ratio by default, so the big
// picture becomes 132 by 64, or 8448 pixels, against 900 for the small one.
void PrepareClipPicture(const QString &File, bool New, bool Big)
{
    NoisePicture(Big ? 64 : 30, New)
        .scaled(Big ? 132 : 30, Big ? 64 : 30)
        .save(InputPicture(File, New, "BMP"), "BMP");
}

// The project's picture of slot 1 is the row's file; its process file is written beside it.
bool SaveClipProject(const QString &File, bool New, bool)
{
    TCommercialEditorForm editor;
    // A refused picture is a broken test input, not a failed save; the exception stops the saver
    // before it writes a project without the picture.
    if (!editor.AddPicture(InputPicture(File, New, "BMP")))
        throw std::logic_error("the picture was refused");
    // SaveProject is given only a folder and chooses the file names itself, so the row's file must
    // bear the name it gives slot 1.
    editor.SaveProject(QFileInfo(File).absolutePath());
    return true;
}

void PrepareGraphic(const QString &File, bool New)
{
    NoisePicture(40, New).save(InputPicture(File, New, "PNG"), "PNG");
}

bool SaveGraphic(const QString &File, bool New)
{
    TGraphicFrame frame;
    // The input is a PNG even for the row that saves a BMP: the source path goes into the frame's
    // field, the target comes from the chooser.
    qobject_cast<QLineEdit *>(frame.Control(QStringLiteral("GraphicFile")))
        ->setText(InputPicture(File, New, "PNG"));
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    frame.SaveToFileClick();
    return true;
}

// Rows of text for the documents and settings files.
QStringList Texts(int Count, bool New)
{
    // Three lines take seeds 0 to 2 when new and 7 to 9 when old. In longer lists the two ranges
    // overlap, but no line has the same seed at the same place.
    QStringList lines;
    for (int i = 0; i < Count; ++i)
        lines << Word(40, New ? i : i + 7);
    return lines;
}

TControlState LineGrid(int Rows, bool New)
{
    TControlState grid;
    // The first row is a heading, so Rows counts data rows only: a grid made for 3 holds four. Of
    // the columns, only the first depends on New.
    grid.Cells.push_back({"A", "B", "C"});
    for (int row = 1; row <= Rows; ++row)
        grid.Cells.push_back({Word(12, New ? row : row + 1).toLatin1(), Word(12, row).toLatin1(), "1"});
    return grid;
}

// The settings file of the console is the row's file: the documents folder is the one above it.
void SettingsIn(const QString &File)
{
    // The suffix is cut off by length alone, so File has to end in just this path:
    // /tmp/x/Quelmar/Halvor/QX210Dg.Ini gives /tmp/x. The rows that come here name their file
    // accordingly.
    const QString suffix = QStringLiteral("/Quelmar/Halvor/QX210Dg.Ini");
    // The root is captured by value because the source stays in force after this function returns;
    // the test takes it out again at its end.
    SetCommonDocumentsFolderSource([root = File.chopped(suffix.size())] { return root; });
}

bool SaveFiscalizationSettings(const QString &File, bool New)
{
    // Set before the frame exists, so that a path asked for during its construction already leads
    // to the row's folder.
    SettingsIn(File);
    TFiscalizationFrame frame;
    TFrameState s = frame.State();
    s["ServicemanName"].Text = Word(20, New).toLatin1();
    frame.SetState(s);
    frame.SaveSettings();
    return true;
}

bool SaveInspectionSettings(const QString &File, bool New, bool Big)
{
    SettingsIn(File);
    TServiceInspectionReportFrame frame;
    TFrameState s = frame.State();
    s["Remarks"].Lines.clear();
    for (const QString &line : Texts(Big ? 500 : 3, New))
        s["Remarks"].Lines << line.toLatin1();
    frame.SetState(s);
    frame.SaveSettings();
    return true;
}

bool SaveMemo(const QString &File, bool New, bool Big)
{
    TIniFile ini(File);
    QPlainTextEdit memo;
    memo.setObjectName(QStringLiteral("Memo"));
    memo.setPlainText(Texts(Big ? 500 : 3, New).join('\n'));
    WriteMemoToIni(ini, QStringLiteral("S"), &memo);
    return true;
}

bool SaveLineGrid(const QString &File, bool New, bool Big)
{
    TIniFile ini(File);
    WriteLineGrid(ini, LineGrid(Big ? 600 : 3, New));
    return true;
}

bool SavePharmacyLines(const QString &File, bool New, bool Big)
{
    const console::frames::TLineGridFile file{
        QStringLiteral("lin"), QString(), QString(), QString(), File, File};
    // This saver tells of a failure by a message box, so the call goes through Clicked although no
    // button is involved.
    return Clicked(File, [&] { console::frames::SaveLineGridFile(LineGrid(Big ? 600 : 3, New), file); });
}

bool SaveResults(const QString &File, bool New, bool Big)
{
    // The old results hold their lines; the new save logs one line more, as the generator does per receipt.
    const int lines = Big ? 400 : 3;
    TIniFile ini(File);
    if (!New) {
        QFile::remove(File);
        // The old lines, 3 or 400 of them, are gathered into one update, while the new pass logs
        // its single line with no update around it.
        ini.BeginUpdate();
        for (int c = 1; c <= lines; ++c)
            LogResultLine(ini, c, Word(30, c), QStringLiteral("A"), QStringLiteral("1.00"));
        ini.EndUpdate();
        return true;
    }
    LogResultLine(ini, lines + 1, Word(30, 999), QStringLiteral("B"), QStringLiteral("2.00"));
    return true;
}

bool SaveTransmissionLog(const QString &File, bool New, bool Big)
{
    // The time stamp of the entries is fixed, so two logs differ by their data alone. toHex
    // doubles each 30-character word to 60 digits.
    TLog log;
    for (int i = 0; i < (Big ? 300 : 3); ++i)
        log.Add(1, i % 2, QByteArray(Word(30, New ? i : i + 1).toLatin1().toHex()),
                QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)));
    log.SaveToFile(File);
    return true;
}

bool SaveWizardValues(const QString &File, bool New)
{
    TPrintoutHeaderWizardForm form;
    form.TaxPayerName->setText(Word(30, New));
    form.City->setText(Word(20, New + 3));
    form.SaveValues(File);
    return true;
}

bool SavePrintoutFile(const QString &File, bool New)
{
    TNonFiscalPrintoutsFrame frame;
    TFrameState s = frame.State();
    // A reference into the state map: SetCell changes s itself, which is then written. With a
    // copy, the words would never reach the file.
    TControlState &grid = s["Lines"];
    for (int row = 1; row < std::min(grid.RowCount(), 4); ++row)
        grid.SetCell(1, row, Word(30, New ? row : row + 1).toLatin1());
    TIniFile ini(File);
    WritePrintoutFile(ini, s);
    return true;
}

bool SavePrintoutXML(const QString &File, bool New)
{
    TNonFiscalPrintoutsFrame frame;
    TFrameState s = frame.State();
    TControlState &grid = s["Lines"];
    for (int row = 1; row < std::min(grid.RowCount(), 4); ++row)
        grid.SetCell(1, row, Word(30, New ? row : row + 1).toLatin1());
    // Unlike SavePrintoutFile, which hands the state straight to the writer, the button works on
    // the frame, so the changed state has to be put back into it first.
    frame.SetState(s);
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    frame.findChild<QPushButton *>(QStringLiteral("SaveToXML"))->click();
    return true;
}

bool SaveTextFile(const QString &File, bool New, bool Big)
{
    TSendTextFileFrame frame;
    TFrameState s = frame.State();
    s["TextFile"].Lines.clear();
    for (const QString &line : Texts(Big ? 500 : 3, New))
        s["TextFile"].Lines << line.toLatin1();
    frame.SetState(s);
    return Clicked(File,
                   [&frame] { frame.findChild<QPushButton *>(QStringLiteral("SaveSequenceBT"))->click(); });
}

bool SaveSentSequence(const QString &File, bool New, bool Big)
{
    TSentSequenceFrame frame;
    // Joined without a separator, the texts form one long line: 500 words of 40 characters are
    // 20000 characters.
    frame.Sequence->setPlainText(Texts(Big ? 500 : 3, New).join(QString()));
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    frame.SaveSequenceBTClick();
    return true;
}

bool SavePrinterSettings(const QString &File, bool New, bool Big)
{
    // Rows "index: name", a mark and the value, as the frame's grid holds them.
    TControlState grid;
    grid.Cells.push_back({"Parametr", "", "Wartość"});
    // Odd rows carry the mark and even ones do not, so both forms are written: row 1 is "1: nazwa"
    // with X, row 2 is "2: nazwa" with an empty mark. Only the value depends on New.
    for (int row = 1; row <= (Big ? 600 : 3); ++row)
        grid.Cells.push_back({QByteArray::number(row) + ": nazwa", row % 2 ? "X" : "",
                              Word(20, New ? row : row + 1).toLatin1()});
    TIniFile ini(File);
    WritePrinterSettingsFile(ini, grid);
    return true;
}

bool SaveQRCode(const QString &File, bool New)
{
    TQRCodeForm form;
    form.ServicemanName->setText(Word(10, New));
    form.ServicemanSurname->setText(Word(10, New + 1));
    // Generate has to come between the names and Save: the picture is made from the names, and
    // without this call the names of this pass would not be in it.
    form.Generate();
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    form.Save();
    return true;
}

bool SaveReportJSON(const QString &File, bool New, bool Big)
{
    TReadPeriodicalReportFrame frame;
    // This unit can save either the JSON text or a printout, as WriterRows shows; the JSON view is
    // shown and filled before the click so that its text is what gets saved.
    frame.JSON->show();
    frame.JSON->setPlainText(Texts(Big ? 500 : 3, New).join('\n'));
    console::TScriptedFileChooser chooser;
    chooser.Answer(File);
    frame.SaveToFileClick();
    return true;
}

// The update server: one file per content, all routed before the first save (a forked child's routes would
// not reach the server's thread in the parent).
THttpTestServer &UpdateServer()
{
    static THttpTestServer server(false);
    // A static initializer runs once, on the first call, so the four routes are set just then:
    // /old, /new, /old-big and /new-big, each followed by /update.bin.
    static const bool routed = [] {
        for (const bool big : {false, true})
            for (const bool fresh : {false, true})
                server.SetRoute(QByteArray(fresh ? "/new" : "/old") + (big ? "-big" : "") + "/update.bin",
                                {200, Noise(big ? 40000 : 3000, fresh ? 21 : 22), {}, 0, false});
        return true;
    }();
    (void)routed;
    return server;
}

bool DownloadUpdate(const QString &File, bool New, bool Big)
{
    const QString inside = QStringLiteral("Quelmar/HalvorPL/Downloaded/update.bin");
    // The cut path has no leading slash, so root keeps its trailing one:
    // /tmp/x/Quelmar/HalvorPL/Downloaded/update.bin gives /tmp/x/. That is why bin/HalvorPL is
    // appended without a slash.
    const QString root = File.chopped(inside.size());
    SetPublicDocumentsFolder(root);
    SetProgramFileName(root + QStringLiteral("bin/HalvorPL"));
    const QString url =
        UpdateServer().BaseUrl() + (New ? "/new" : "/old") + (Big ? "-big" : "") + "/update.bin";
    QString name;
    return console::DownloadFile(url, name);
}

// Each row pairs a saver with the way it reports: Raised where a failure comes out as an
// exception, ReturnedFalse where the saver gives false, directly or through Clicked. A saver whose
// contents depend on Big goes in through BothSizes, one with a single size is pushed as one row.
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
    // The editor holds at most 450 characters: its file stays under 16 KB.
    rows.push_back({"rich text (.vhd)", "header.vhd", false, TReport::ReturnedFalse,
                    [](const QString &F, bool New) { return SaveRichText(F, New); }});
    // A header file holds one line of at most ten header lines: never over 16 KB.
    rows.push_back({"header file", "naglowek.txt", false, TReport::Raised, &SaveHeaderFile});
    BothSizes(rows, "clip project picture", "Picture1.BMP", TReport::Raised, &SaveClipProject,
              &PrepareClipPicture);
    for (const char *file : {"graphic.bmp", "graphic.png"})
        // The picture is fitted to the device's width: its file stays under 16 KB.
        rows.push_back({"graphics frame picture", file, false, TReport::Raised,
                        [](const QString &F, bool New) { return SaveGraphic(F, New); },
                        [](const QString &F, bool New) { PrepareGraphic(F, New); }});
    // The settings file and its folder are made by the first save.
    rows.push_back({"fiscalization frame settings", "Quelmar/Halvor/QX210Dg.Ini", false, TReport::Raised,
                    [](const QString &F, bool New) { return SaveFiscalizationSettings(F, New); }});
    BothSizes(rows, "inspection report frame settings", "Quelmar/Halvor/QX210Dg.Ini", TReport::Raised,
              &SaveInspectionSettings);
    BothSizes(rows, "memo in a settings section", "memo.ini", TReport::Raised, &SaveMemo);
    BothSizes(rows, "line grid section", "grid.ini", TReport::Raised, &SaveLineGrid);
    BothSizes(rows, "pharmacy line-grid file", "lines.lin", TReport::ReturnedFalse, &SavePharmacyLines);
    BothSizes(rows, "generator results line", "results.pgr", TReport::Raised, &SaveResults);
    BothSizes(rows, "transmission log (.log)", "traffic.log", TReport::Raised, &SaveTransmissionLog);
    rows.push_back({"header wizard values", "HalvorPL.ini", false, TReport::Raised,
                    [](const QString &F, bool New) { return SaveWizardValues(F, New); }});
    // The printout file holds every cell of the frame's grid, the XML export its settings only.
    rows.push_back({"non-fiscal printout (.dwn)", "printout.dwn", true, TReport::Raised,
                    [](const QString &F, bool New) { return SavePrintoutFile(F, New); }});
    rows.push_back({"non-fiscal printout XML", "printout.xml", false, TReport::Raised,
                    [](const QString &F, bool New) { return SavePrintoutXML(F, New); }});
    BothSizes(rows, "text sequences (.txt)", "sequences.txt", TReport::ReturnedFalse, &SaveTextFile);
    BothSizes(rows, "sent sequence (.seq)", "sent.seq", TReport::Raised, &SaveSentSequence);
    BothSizes(rows, "printer settings (.cfg)", "settings.cfg", TReport::Raised, &SavePrinterSettings);
    BothSizes(rows, "generated report JSON", "report.json", TReport::Raised, &SaveReportJSON);
    BothSizes(rows, "self-update download", "Quelmar/HalvorPL/Downloaded/update.bin", TReport::ReturnedFalse,
              &DownloadUpdate);
    rows.push_back({"service QR picture", "qr.bmp", false, TReport::Raised,
                    [](const QString &F, bool New) { return SaveQRCode(F, New); }});
    return rows;
}

class ConsoleSaveFailures : public ::testing::TestWithParam<TSaverRow> {};

TEST_P(ConsoleSaveFailures, ReportTheFailureAndKeepTheOldFile)
{
    console::TScriptedMessageBoxes boxes;
    // Clicked reads this pointer, so it is set before a saver runs and cleared again before boxes
    // is destroyed.
    Boxes = &boxes;
    CheckRow(GetParam());
    Boxes = nullptr;
    // SettingsIn leaves a source that points into this row's folder; taking it out keeps the next
    // test from using it.
    SetCommonDocumentsFolderSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Savers, ConsoleSaveFailures, ::testing::ValuesIn(Rows()), RowName);

// Every unit of console/ that writes a file, with the rows above that drive its writers. A writer is a use of
// the save helper (SaveWholeFile, TSafeFile), of a saver built on it in another unit (SaveBitmapToFile,
// ExportPrintout, an XML document's SaveToFile) or the save of an INI document (EndUpdate). A unit that
// writes and is missing here fails WritersHaveRows: a new writer gets its row first.
const std::map<QString, QStringList> WriterRows = {
    {"console/documents/InvoiceDocument.cpp", {"invoice (.fv)"}},
    {"console/documents/PharmReceiptDocument.cpp", {"pharmacy receipt (.apt)"}},
    {"console/documents/ReceiptFile.cpp", {"receipt (.par)"}},
    {"console/documents/ReceiptGenerator.Steps.cpp", {"generator (.pgr)", "generator results line"}},
    {"console/frames/FrameBasic.Settings.cpp", {"memo in a settings section", "line grid file"}},
    {"console/frames/FrameDescription.cpp", {"line grid section"}},
    {"console/frames/FrameRTFEditor.cpp", {"rich text (.vhd)"}},
    {"console/link/DQX210.cpp", {"sent sequences of the error dialog"}},
    {"console/media/ImageProcessing.cpp", {"picture saved"}},
    {"console/media/PDFPrinter.cpp", {"printout exported"}},
    {"console/programming/CommercialClipXml.cpp", {"clip project picture"}},
    {"console/programming/CommercialEditorForm.cpp", {"clip project picture"}},
    {"console/programming/FormQRCode.cpp", {"service QR picture"}},
    {"console/programming/FrameFiscalization.cpp", {"fiscalization frame settings"}},
    {"console/programming/FrameGraphic.cpp", {"graphics frame picture"}},
    {"console/programming/FrameNonFiscalPrintouts.cpp",
     {"non-fiscal printout (.dwn)", "non-fiscal printout XML"}},
    {"console/programming/FramePrinterSettings.cpp", {"printer settings (.cfg)"}},
    {"console/programming/FramePrintoutHeader.cpp", {"header file"}},
    {"console/programming/FrameServiceInspection.cpp", {"inspection report frame settings"}},
    {"console/programming/PrintoutHeaderWizard.cpp", {"header wizard values"}},
    {"console/programming/SpriteObjectProcess.cpp", {"clip project picture"}},
    {"console/reports/FrameReadPeriodicalReport.cpp", {"generated report JSON", "printout exported"}},
    {"console/sequences/FrameSequences.cpp", {"text sequences (.txt)", "sent sequence (.seq)"}},
    {"console/sequences/FrameTransmissionLog.cpp", {"transmission log (.log)"}},
    {"console/sequences/SeqUtils.Sequences.cpp", {"recorded operations (.opr)"}},
    {"console/sequences/SeqUtils.Steps.cpp", {"sequence list (.lpr)"}},
    {"console/sequences/SequencesForm.cpp", {"test script (.tdf)"}},
    {"console/transactions/FramePharmacy.Shared.cpp", {"pharmacy line-grid file"}},
    {"console/ui/ConsoleAutoUpdate.cpp", {"self-update download"}},
};

// Compares the sources with WriterRows both ways: a unit that writes needs an entry, and an entry
// needs a unit that still writes. It also finds names in the map that no row bears. It cannot tell
// whether a named row really reaches the unit, so that stays with whoever edits the map.
TEST(ConsoleSaveFailures, WritersHaveRows)
{
    const QDir root(QStringLiteral(HALVOR_SOURCE_DIR));
    // The match is on plain text, so a mention in a comment counts as well. SaveToFile counts only
    // when called on a variable named xml: many forms and frames have a method of that name, and
    // their callers are not writers.
    const QRegularExpression writer(QStringLiteral(
        R"(\bSaveWholeFile\(|\bTSafeFile\b|\bSaveBitmapToFile\(|\bExportPrintout\(|\bxml\.SaveToFile\(|\.EndUpdate\(\))"));
    std::set<QString> writers;
    QDirIterator it(root.filePath(QStringLiteral("console")), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        if (text.contains(writer))
            writers.insert(root.relativeFilePath(file.fileName()));
    }
    // Iterating over a missing folder finds nothing and gives no error. Stopping here gives one
    // clear message instead of a failure for each entry of the map.
    ASSERT_GT(writers.size(), 20u) << "the sources were not found under " << HALVOR_SOURCE_DIR;

    // A saver run at two sizes or for several extensions repeats its name; the set holds it once,
    // which is enough to look it up.
    std::set<QString> names;
    for (const TSaverRow &row : Rows())
        names.insert(QString::fromLatin1(row.Name));
    for (const QString &unit : writers) {
        // EXPECT, not ASSERT, so that one run lists all the units without an entry.
        const auto found = WriterRows.find(unit);
        EXPECT_NE(found, WriterRows.end()) << unit.toStdString() << " writes a file and has no row";
    }
    for (const auto &[unit, rows] : WriterRows) {
        EXPECT_TRUE(writers.count(unit)) << unit.toStdString() << " no longer writes: its entry goes";
        for (const QString &row : rows)
            EXPECT_TRUE(names.count(row)) << unit.toStdString() << ": no row \"" << row.toStdString() << "\"";
    }
}

} // namespace
