/*
 * Programs and reads the concession groups through a two-column grid, and holds the file-button
 * handling that the concessions frame shares. Build writes the filled rows into one packet;
 * BuildRequest empties the grid, and Parse refills it from the answer. ExtractToken keeps its
 * place in the answer between calls, so the tokens must be taken in the order the device sends
 * them.
 */
#include "FrameConcessionGroups.h"

#include "ConsoleControls.h"
#include "FrameConcessions.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"

using namespace console;

QString rstrConcessionGroupsSaveFailed = QStringLiteral("Zapis danych grup ulg nie powiódł się...");
QString rstrConcessionGroupsLoadFailed = QStringLiteral("Odczyt danych grup ulg nie powiódł się...");

const FrameSpec TConcessionGroupsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionGroupsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt grup ulg");
    s.Flags = 2;
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Grid("ConcessionGroups", 2, 21, 0, 1, {"Indeks", "Nazwa"}),
        Button("Clear", "Wyczyść", "Wyczyść tabelę grup ulg"),
        Button("Load", "Odczytaj z pliku...", "Odczytaj dane grup ulg z pliku..."),
        Button("Save", "Zapisz do pliku...", "Zapisz dane grup ulg do pliku..."),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("Clear"))
            ClearGridRows(S["ConcessionGroups"]);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TControlState &grid = S["ConcessionGroups"];
        TPacketWriter w(C);
        w.Command("2@R");
        // Row 0 is the header. A row without an index is skipped even if it has a name, so gaps
        // between filled rows do no harm.
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cell(0, row).isEmpty())
                w.RawNum(grid.Cell(0, row)).Text(grid.Cell(1, row));
        return TPackets{w.Packet()};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        ClearGridRows(S["ConcessionGroups"]);
        return TPackets{"111#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        TControlState &grid = S["ConcessionGroups"];
        ExtractToken(Answer, "111#X");
        bool limited = false;
        // The count is capped before it drives the loop, so a huge number from the device cannot
        // keep it running. The limit flag is not shown to the user here.
        const int n = DeviceRecordCount(ExtractToken(";"), limited);
        for (int i = 0, row = 1; i < n; ++i) {
            const QByteArray index = ExtractToken("/");
            const QByteArray name = ExtractToken("\r");
            grid.SetCell(0, row, index);
            grid.SetCell(1, row, name);
            // Keeps the row inside the grid: with 21 rows the last one is 20, so record 20 fills
            // it and any later record overwrites it.
            row = std::min(row + 1, grid.RowCount() - 1);
        }
    };
    return s;
}();

TConcessionGroupsFrame::TConcessionGroupsFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TConcessionGroupsFrameSpec, Parent)
{
}

// Returns true once Load or Save has been handled, even when it failed, so that the caller does
// not pass the click on. File is taken by value, so the title and error text set here stay out of
// the caller's copy.
bool ConcessionGridFileClick(const QString &Name, TStringGrid *Grid, TBasicFrame::TGridFile File,
                             const QString &SaveTitle, const QString &LoadTitle, const QString &SaveError,
                             const QString &LoadError)
{
    const bool save = Name == QLatin1String("Save");
    if (!save && Name != QLatin1String("Load"))
        return false;
    File.Title = save ? SaveTitle : LoadTitle;
    File.ErrorText = save ? SaveError : LoadError;
    try {
        if (save)
            TBasicFrame::SaveGridToFile(Grid, File);
        else
            TBasicFrame::LoadGridFromFile(Grid, File);
    } catch (const std::exception &) {
        // The exception ends here: the user sees the prepared error text, not the exception's own
        // message.
        TMessageRequest request;
        request.Kind = TMessageKind::Error;
        request.Text = File.ErrorText;
        MessageBoxes().Show(request);
    }
    return true;
}

void TConcessionGroupsFrame::ButtonClicked(const QString &Name)
{
    TBasicFrame::TGridFile file;
    file.DefaultExt = QStringLiteral("GrupyUlg");
    file.Filter = QStringLiteral("Pliki danych grup ulg (*.GrupyUlg);;Wszystkie pliki (*.*)");
    // A false result means another button, such as Clear, which goes on to the base class.
    if (!ConcessionGridFileClick(Name,
                                 qobject_cast<TStringGrid *>(Control(QStringLiteral("ConcessionGroups"))),
                                 file, QStringLiteral("Do jakiego pliku zapisać dane grup ulg?"),
                                 QStringLiteral("Z jakiego pliku odczytać dane grup ulg?"),
                                 rstrConcessionGroupsSaveFailed, rstrConcessionGroupsLoadFailed))
        TSpecSendOrReadFrame::ButtonClicked(Name);
}
