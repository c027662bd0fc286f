/*
 * Defines on the device a text made of grid rows, each with attributes and a text, or deletes it.
 * Build puts one "2@ws" packet per row between an opening "1@ws" and a closing "3@ws", or sends
 * "4@ws" alone to delete. React writes the sample once and empties the grid on demand. The widget
 * class handles the file buttons and the column widths, which need the real grid control.
 */
#include "FramePrintouAfterReceipt.h"

#include "ConsoleControls.h"
#include "Translation.h"

#include <QEvent>

using namespace console;

QString rstrPrintoutDefinitionFilter =
    QStringLiteral("Pliki definicji wydruków (*.wpp);;Wszystkie pliki (*.*)");
QString rstrLoadPrintoutDefinitionTitle = QStringLiteral("Z jakiego pliku odczytać definicję wydruku?");
QString rstrLoadPrintoutDefinitionFailed = QStringLiteral("Odczyt definicji wydruku nie powiódł się...");
QString rstrSavePrintoutDefinitionTitle = QStringLiteral("Do jakiego pliku zapisać definicję wydruku?");
QString rstrSavePrintoutDefinitionFailed = QStringLiteral("Zapis definicji wydruku nie powiódł się...");

namespace console {

// Marks that are already escaped are first stripped of their backslash, so that the second pass
// can treat all marks alike: a"b\"c becomes a"b"c and then a\"b\"c. With the second pass alone,
// the mark before c would end up with two backslashes.
QByteArray EscapeQuotes(const QByteArray &Text)
{
    QByteArray text = Text;
    text.replace("\\\"", "\"");
    text.replace("\"", "\\\"");
    return text;
}

} // namespace console

namespace {

// Row 0 is the header, which leaves 511 rows for the text.
constexpr int GridRows = 512;

// The sample definition the frame starts with: a title, an author line and a short poem.
const QStringList SamplePoem{
    "Na rolce papieru, co z kasy się toczy,",
    "zapisał się dzień nasz, zwyczajny i prosty:",
    "chleb, mleko i jabłka, dwie kawy na oczy,",
    "a na dnie paragonu podatek i koszty.",
    "",
    "Drukarka zna ceny, zna stawki i daty,",
    "nie myli się nigdy, gdy sumę podaje,",
    "a kiedy już skończy i wyda nam raty,",
    "ten wiersz po paragonie z uśmiechem dodaje.",
    "",
    "Więc czytaj, kliencie, te kilka linijek,",
    "zanim schowasz paragon do kieszeni płaszcza:",
    "nie znajdziesz tu rabatów ani wymyślnych sztuczek,",
    "jest tylko podziękowanie, co serce ogarnia.",
    "",
    "Wróć do nas jutro, gdy braknie ci chleba,",
    "gdy zechcesz kupić kwiaty dla kogoś bliskiego,",
    "kasjerka się uśmiechnie, jak trzeba,",
    "a drukarka wydrukuje paragon dla niego.",
    "",
    "I tak dzień za dniem, od rana do zmroku,",
    "paragon za paragonem, linijka za linijką,",
    "płynie nasza kronika zakupów w potoku,",
    "zapisana drobnym drukiem, ale nigdy byle jak,",
    "aż do końca rolki i ostatniego kroku.",
};

// The last grid row from the first data row with any filled cell; the first data row when none is.
int LastFilledRow(const TControlState &Grid, int FixedRows)
{
    // The search runs upwards from the bottom, so empty rows between filled ones stay inside the
    // definition, like the blank lines between the sample's stanzas.
    for (int row = Grid.RowCount() - 1; row >= FixedRows; --row)
        for (int col = 0; col < Grid.ColCount(); ++col)
            if (!Grid.Cell(col, row).isEmpty())
                return row;
    // For an empty grid Build therefore still sends one "2@ws" packet, with both fields empty.
    return FixedRows;
}

// The texts are translated at each call, when a file button needs them, and not while the
// program's globals are being initialised.
TBasicFrame::TGridFile GridFile(bool Save)
{
    TBasicFrame::TGridFile file;
    file.DefaultExt = QStringLiteral("wpp");
    file.Filter = TranslateText(rstrPrintoutDefinitionFilter);
    file.Title = TranslateText(Save ? rstrSavePrintoutDefinitionTitle : rstrLoadPrintoutDefinitionTitle);
    file.ErrorText =
        TranslateText(Save ? rstrSavePrintoutDefinitionFailed : rstrLoadPrintoutDefinitionFailed);
    return file;
}

} // namespace

const FrameSpec TPrintouAfterReceiptFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPrintouAfterReceiptFrame";
    s.Base = TFrameBase::Send;
    s.Title = QStringLiteral("Definiowanie wydruku drukowanego po paragonie");
    // The device's status is asked between the packets; the frame tells of no success, so not after the last.
    s.CheckAfterPackets = true;
    s.Form = {
        Combo("Action", "",
              {"Zdefiniuj wydruk drukowany po paragonie", "Usuń definicję wydruku drukowanego po paragonie"}),
        Grid("Lines", 2, GridRows, 0, 1, {"Atrybuty", "Tekst"}),
        Button("Clear", "Wyczyść"),
        Button("Load", "Odczytaj...", "Odczytaj linie paragonu z pliku..."),
        Button("Save", "Zapisz...", "Zapisz linie paragonu do pliku..."),
    };
    s.Ints = {{"Sample", 1}};
    s.React = [](TFrameState &S, const QString &Changed) {
        TControlState &grid = S["Lines"];
        // Once the flag is 0, a later reaction with an empty name leaves the user's rows alone,
        // and a grid emptied by "Clear" stays empty.
        if (Changed.isEmpty() && S.Ints["Sample"]) {
            // The constructor's sample definition, once.
            S.Ints["Sample"] = 0;
            grid.SetCell(0, 1, "NW2");
            grid.SetCell(1, 1, ToBytes("Wiersz po paragonie"));
            grid.SetCell(0, 2, "I");
            grid.SetCell(1, 2, ToBytes("autor nieznany"));
            // The title and the author take rows 1 and 2, so the 25 lines of the poem fill rows 3
            // to 27.
            for (int i = 0; i < SamplePoem.size(); ++i)
                grid.SetCell(1, 3 + i, ToBytes(SamplePoem[i]));
        } else if (Changed == "Clear") {
            // Starting at row 1 keeps the headers.
            for (int row = 1; row < grid.RowCount(); ++row)
                for (int col = 0; col < grid.ColCount(); ++col)
                    grid.SetCell(col, row, {});
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Deleting takes nothing from the grid. Any other index, no choice included, sends a
        // definition.
        if (S.Index("Action") == 1)
            return TPackets{"4@ws"};
        const TControlState &grid = S["Lines"];
        TPackets packets{"1@ws"};
        // The sample ends at row 27, which makes 27 row packets and 29 packets in all.
        const int last = LastFilledRow(grid, 1);
        // Quotation marks are escaped on the way out and in the text column alone; the grid keeps
        // what was typed.
        for (int row = 1; row <= last; ++row)
            packets.push_back(TPacketWriter(C)
                                  .Command("2@ws")
                                  .RawText(grid.Cell(0, row))
                                  .Text(EscapeQuotes(grid.Cell(1, row))));
        packets.push_back("3@ws");
        return packets;
    };
    return s;
}();

TPrintouAfterReceiptFrame::TPrintouAfterReceiptFrame(QWidget *Parent)
    : TSpecSendFrame(TPrintouAfterReceiptFrameSpec, Parent)
{
    // The filter sits on the viewport because that is the area the columns have to fill, without
    // the scroll bars.
    if (auto *grid = qobject_cast<TStringGrid *>(Control("Lines")))
        grid->viewport()->installEventFilter(this);
}

// The file helper is asked first, and a false result passes the button on, which is how "Clear"
// gets to React.
void TPrintouAfterReceiptFrame::ButtonClicked(const QString &Name)
{
    if (!RunGridFileButton(qobject_cast<TStringGrid *>(Control("Lines")), Name,
                           [](bool Save) { return GridFile(Save); }))
        TSpecSendFrame::ButtonClicked(Name);
}

bool TPrintouAfterReceiptFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    FitGridColumnsOnResize(qobject_cast<TStringGrid *>(Control("Lines")), Watched, Event);
    return TSpecSendFrame::eventFilter(Watched, Event);
}
