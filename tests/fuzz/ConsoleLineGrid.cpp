// Invariant: a line-grid file of any bytes fills every data cell (from its key, empty where it is missing)
// and nothing else; the grid written back into the file and read again gives every stored cell as the INI
// class keeps it, the rows after the first empty name empty, the fixed rows untouched.
#include "ConsoleFuzzSupport.h"
#include "FrameDescription.h"
#include "FuzzSupport.h"

#include "Common.IniFile.h"

namespace {

using console::TControlState;

TControlState Grid(int Cols, int Rows, const QByteArray &Fill)
{
    TControlState grid;
    grid.Cells.assign(size_t(Rows), QByteArrayList(Cols, Fill));
    return grid;
}

QByteArray StoredCell(const QByteArray &Cell)
{
    return console::ToBytes(halvor::fuzz::IniReadBack(console::FromBytes(Cell)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    halvor::fuzz::TInput In(Data, Size);
    // Up to ten columns: the key is the row number followed by one column digit.
    const int cols = 1 + int(In.Below(10));
    const int rows = 1 + int(In.Below(40));
    const int fixedRows = int(In.Below(2));
    const QString file = halvor::fuzz::WrittenFile(In.Rest(), QStringLiteral(".lpr"));

    // " old" is no value the INI class reads (it trims), so every data cell left so is one the reader missed.
    TControlState first = Grid(cols, rows, " old");
    {
        TIniFile ini(file);
        console::ReadLineGrid(ini, first, fixedRows);
    }
    FUZZ_CHECK(first.RowCount() == rows && first.ColCount() == cols);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            FUZZ_CHECK((first.Cell(col, row) == " old") == (row < fixedRows));

    // Written into the same file (its other sections stay) and read into another grid.
    {
        TIniFile ini(file);
        console::WriteLineGrid(ini, first, fixedRows);
    }
    TControlState second = Grid(cols, rows, " junk");
    {
        TIniFile ini(file);
        console::ReadLineGrid(ini, second, fixedRows);
    }
    bool named = true;
    for (int row = fixedRows; row < rows; ++row) {
        named = named && !first.Cell(0, row).isEmpty();
        for (int col = 0; col < cols; ++col)
            FUZZ_CHECK(second.Cell(col, row) == (named ? StoredCell(first.Cell(col, row)) : QByteArray()));
    }
    QFile::remove(file);
    return 0;
}
