// How the console's long work grows with its data: each case at N and at 4N in one run, the second with
// the ratio of the two times (x_4n; linear work gives about 4, quadratic 16). The cases:
//   RecordLoopShows   a read-out's memo shown every 100 records, as the record loop shows it (N records of
//                     15 lines);
//   LogSave           a transmission log of N items saved to its INI file (five keys an item, one save);
//   TunnellingLog     the tunnelling test's log, a line per pass appended to its memo (N passes);
//   EditorInsert      the rich-text editor set to a text of N characters (lines of 40);
//   PluLoad           a ".plu" goods file of N rows loaded into the goods grid;
//   JpkIndentation    a JPK document of N numbers eight levels deep, indented for reading;
//   UnescapeTags      UnescapeControlChars over a text of N "<#$hh>" tags.

#include "BenchMain.h"
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "FileChooser.h"
#include "FrameBasic.h"
#include "FrameDescription.h"
#include "FrameRTFEditor.h"
#include "JsonText.h"
#include "SeqUtils.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <string>

using namespace console;

namespace {

// The whole time of one run of a case, by case and size; the 4N run reports its ratio to the N run.
std::map<std::pair<std::string, int64_t>, double> Seconds;

void Measure(benchmark::State &State, const char *Name, const std::function<void(int)> &Setup,
             const std::function<void(int)> &Work)
{
    const int n = int(State.range(0));
    double total = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Setup(n);
        State.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        Work(n);
        total += double(clock.nsecsElapsed()) / 1e9;
    }
    const double seconds = total / double(State.iterations());
    Seconds[{Name, n}] = seconds;
    const auto base = Seconds.find({Name, n / 4});
    if (n % 4 == 0 && base != Seconds.end() && base->second > 0)
        State.counters["x_4n"] = seconds / base->second;
    State.counters["us_per_item"] = seconds * 1e6 / n;
}

void BM_RecordLoopShows(benchmark::State &State)
{
    std::unique_ptr<QPlainTextEdit> memo;
    Measure(
        State, "RecordLoopShows", [&](int) { memo = std::make_unique<QPlainTextEdit>(); },
        [&](int N) {
            QList<QByteArray> lines;
            for (int record = 0; record < N; ++record) {
                lines.append("--- Rekord nr " + QByteArray::number(record + 1) + " ---");
                for (int i = 0; i < 14; ++i)
                    lines.append("Pole " + QByteArray::number(i) + ": wartość rekordu");
                if (record % 100 == 99)
                    ShowMemoLines(memo.get(), lines);
            }
            ShowMemoLines(memo.get(), lines);
        });
}

void BM_LogSave(benchmark::State &State)
{
    QTemporaryDir dir;
    Measure(
        State, "LogSave", [&](int) { QFile::remove(dir.filePath("log.log")); },
        [&](int N) {
            TIniFile ini(dir.filePath("log.log"));
            ini.BeginUpdate();
            ini.WriteInteger("Log", "Count", N);
            for (int i = 0; i < N; ++i) {
                const QString k = QString::number(i);
                ini.WriteString("Log", "Date" + k, "2026-12-18 03:30:00.000");
                ini.WriteInteger("Log", "Port" + k, 1);
                ini.WriteInteger("Log", "Size" + k, 8);
                ini.WriteInteger("Log", "Direction" + k, i % 2);
                ini.WriteString("Log", "Log" + k, "1B50237601021B5C");
            }
            ini.EndUpdate();
        });
}

void BM_TunnellingLog(benchmark::State &State)
{
    std::unique_ptr<QPlainTextEdit> memo;
    Measure(
        State, "TunnellingLog", [&](int) { memo = std::make_unique<QPlainTextEdit>(); },
        [&](int N) {
            for (int pass = 1; pass <= N; ++pass)
                AppendMemoLines(memo.get(), {QByteArray::number(pass)});
        });
}

void BM_EditorInsert(benchmark::State &State)
{
    std::unique_ptr<TRTFEditorFrame> editor;
    QList<TRTFParagraph> text;
    Measure(
        State, "EditorInsert",
        [&](int N) {
            editor = std::make_unique<TRTFEditorFrame>();
            text.clear();
            // Lines of 40 characters, every other one bold.
            for (int i = 0; i < N; i += 40) {
                TRTFParagraph p;
                for (int k = 0; k < 40; ++k)
                    p.Text += QChar(u'a' + k % 26);
                p.Bold = QList<bool>(40, i / 40 % 2 == 1);
                text.append(p);
            }
        },
        [&](int) { editor->SetParagraphs(text); });
}

void BM_PluLoad(benchmark::State &State)
{
    QTemporaryDir dir;
    TScriptedFileChooser chooser;
    TStringGrid grid(6, 2, 0, 1);
    int reacts = 0;
    QObject::connect(&grid, &QTableWidget::cellChanged, [&reacts] { ++reacts; });
    const TBasicFrame::TGridFile file{"", "plu", "Pliki (*.plu)", "Odczytaj", "Błąd"};
    Measure(
        State, "PluLoad",
        [&](int N) {
            grid.SetRowCount(2);
            QByteArray text;
            for (int c = 0; c < 6; ++c) {
                text += "[Column_" + QByteArray::number(c) + "]\r\n";
                for (int r = 0; r < N; ++r)
                    text += "Row_" + QByteArray::number(r) + "=" + QByteArray::number(r * 10 + c) + "\r\n";
            }
            QFile f(dir.filePath("goods.plu"));
            f.open(QIODevice::WriteOnly);
            f.write(text);
            f.close();
            chooser.Answer(dir.filePath("goods.plu"));
            reacts = 0;
        },
        [&](int) { TBasicFrame::LoadGridFromFile(&grid, file); });
    State.counters["reacts"] = reacts;
}

void BM_JpkIndentation(benchmark::State &State)
{
    QByteArray json;
    Measure(
        State, "JpkIndentation",
        [&](int N) {
            // N numbers in lists eight levels deep (the indentation of a level is the same for every item;
            // the text of a document nested ever deeper grows with the square of its depth by its form, and
            // is bounded at kMaxJsonDepth levels and kMaxIndentedJsonBytes).
            json = QByteArray(8, '[');
            for (int i = 0; i < N; ++i)
                json += (i % 50 == 49 ? "[1]," : "1,");
            json += "0" + QByteArray(8, ']');
        },
        [&](int) { benchmark::DoNotOptimize(IndentedJson(json)); });
}

void BM_UnescapeTags(benchmark::State &State)
{
    QByteArray text;
    Measure(
        State, "UnescapeTags",
        [&](int N) {
            text.clear();
            for (int i = 0; i < N; ++i)
                text += "ab<#$" + QByteArray::number(i % 256, 16).rightJustified(2, '0') + ">";
        },
        [&](int) { benchmark::DoNotOptimize(UnescapeControlChars(text)); });
}

} // namespace

BENCHMARK(BM_RecordLoopShows)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LogSave)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TunnellingLog)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EditorInsert)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PluLoad)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JpkIndentation)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnescapeTags)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
