// The console's settings folders and the persistence of frame controls: INI sections under control names,
// the date form of the settings files and the grid files.
#include "Common.IniFile.h"
#include "Common.h"
#include "ConsoleControls.h"
#include "ConsoleFolders.h"
#include "DateTimeSelector.h"
#include "FileChooser.h"
#include "FrameBasic.Settings.h"
#include "FrameBasic.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stores controls in INI files and reads them back, along with the folders and the date form that
// the settings use. A control's object name is the stem of its keys, so a test names its widgets
// before writing, then changes them and reads them again. Files go to a temporary directory that
// lives as long as one test, and the grids a test asks for belong to the fixture. Folder sources
// and the default locale are shared by the process, so the tests that set them put them back.
class FrameSettings : public ::testing::Test {
protected:
    QString Path(const QString &Name) const { return dir.filePath(Name); }
    // The raw bytes, so that a test can check the encoding on disk; a file that does not open
    // gives an empty array.
    QByteArray Bytes(const QString &Name) const
    {
        QFile f(Path(Name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The fixture keeps ownership. The grids are held by pointer, so an address handed out earlier
    // stays good when the vector grows.
    TStringGrid *Grid(int Cols = 3, int Rows = 5)
    {
        grids.push_back(std::make_unique<TStringGrid>(Cols, Rows, 1, 1));
        grids.back()->setObjectName("Lines");
        return grids.back().get();
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TStringGrid>> grids;
};

TEST_F(FrameSettings, FoldersUnderTheDocumentsRoot)
{
    SetCommonDocumentsFolderSource([this] { return dir.path() + "/"; });
    EXPECT_EQ(GetCommonDocumentsFolder(), dir.path()) << "without the final separator";
    // Asking for the file name also creates its folder, as the next check shows.
    EXPECT_EQ(GetSettingsFileName(), dir.path() + "/Quelmar/Halvor/QX210Dg.Ini");
    EXPECT_TRUE(QFileInfo(dir.path() + "/Quelmar/Halvor").isDir());
    SetCommonDocumentsFolderSource([] { return QString(); });
    // Nothing is looked up on disk here, as this path lies at the root and not in the temporary
    // directory.
    EXPECT_EQ(GetSettingsFolder(false) + "QX210Dg.Ini", "/Quelmar/Halvor/QX210Dg.Ini")
        << "no documents folder: the name starts at the root";
    SetCommonDocumentsFolderSource(nullptr);

    SetPublicDocumentsFolder(dir.path());
    SetProgramFileName(dir.path() + "/bin/HalvorPL");
    // The last folder takes its name from the program's file name, without the path before it.
    EXPECT_EQ(GetAppDataFolder(true), dir.path() + "/Quelmar/HalvorPL/");
    EXPECT_TRUE(QFileInfo(dir.path() + "/Quelmar/HalvorPL").isDir());
    SetProgramFileName({});
    SetPublicDocumentsFolder({});
}

TEST_F(FrameSettings, DatesRoundTripInEveryLocale)
{
    const QLocale saved;
    struct Case {
        const char *locale;
        double value;
        QString text;
    };
    const double moment = EncodeDateTime(QDate(2031, 3, 7), QTime(14, 5, 9));
    const double midnight = EncodeDateTime(QDate(2031, 3, 7), QTime(0, 0));
    // Midnight is written as a date alone. The value -1 is the day before day 0, 30 December 1899,
    // and has to survive although it is negative.
    for (const Case &c : {Case{"pl_PL", moment, "7.03.2031 14:05:09"}, Case{"pl_PL", midnight, "7.03.2031"},
                          Case{"pl_PL", -1, "29.12.1899"}, Case{"en_US", moment, "3/7/2031 14:05:09"},
                          Case{"en_US", -1, "12/29/1899"}}) {
        QLocale::setDefault(QLocale(c.locale));
        EXPECT_EQ(DateTimeToIniText(c.value), c.text) << c.locale;
        double back = 0;
        EXPECT_TRUE(IniTextToDateTime(c.text, back));
        EXPECT_DOUBLE_EQ(back, c.value) << c.locale << " " << c.text.toStdString();
    }
    // The default locale is still en_US from the last case, so the ISO and the dotted form are
    // read whatever the locale.
    double value = 5;
    EXPECT_TRUE(IniTextToDateTime("2031-03-07", value));
    EXPECT_EQ(value, midnight);
    EXPECT_TRUE(IniTextToDateTime("07.03.2031 14:05:09", value));
    EXPECT_EQ(value, moment);
    // A text that is no date is reported by the result, not by an exception.
    EXPECT_FALSE(IniTextToDateTime("jutro", value));
    QLocale::setDefault(saved);
}

TEST_F(FrameSettings, ControlsUnderTheirNames)
{
    TIniFile ini(Path("doc.ini"));
    QLineEdit edit("Zażółć");
    edit.setObjectName("Name");
    QCheckBox box;
    box.setObjectName("Flag");
    box.setChecked(true);
    QComboBox combo;
    combo.setObjectName("Kind");
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);
    TCheckListBox list({"x", "y"});
    list.setObjectName("Ticks");
    list.SetChecked(1, true);
    TDateTimeSelector date;
    date.setObjectName("From");
    date.SetDateTime(EncodeDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    WriteTextToIni(ini, "S", &edit);
    WriteCheckBoxToIni(ini, "S", &box);
    WriteComboToIni(ini, "S", &combo);
    WriteCheckListToIni(ini, "S", &list);
    WriteDateTimeToIni(ini, "S", &date);
    // Read from disk while ini is still open, so the values have reached the file by now.
    EXPECT_TRUE(Bytes("doc.ini").contains("Name=Za\xbf\xf3\xb3\xe6\r\n")) << "Windows-1250";
    // An item of a check list has a key of its own, made of the name and the index counted from 0.
    EXPECT_EQ(ini.ReadString("S", "Ticks_Checked_1", ""), "1");

    // Every control is moved away from its stored value first, or the reads below would prove
    // nothing.
    edit.clear();
    box.setChecked(false);
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    combo.setCurrentIndex(0);
    // Selecting index 0 by hand has just raised the signal, so the count starts again from here.
    changes = 0;
    list.SetChecked(1, false);
    date.Clear();
    ReadTextFromIni(ini, "S", &edit);
    ReadCheckBoxFromIni(ini, "S", &box);
    ReadComboFromIni(ini, "S", &combo);
    ReadCheckListFromIni(ini, "S", &list);
    ReadDateTimeFromIni(ini, "S", &date);
    EXPECT_EQ(edit.text(), "Zażółć");
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changes, 0) << "selected without a change event";
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(date.DateTime(), EncodeDateTime(QDate(2030, 1, 1), QTime(0, 0)));

    // Missing keys and a date the form cannot read keep the current values.
    ini.WriteString("T", "From", "jutro");
    edit.setText("kept");
    ReadTextFromIni(ini, "T", &edit);
    ReadDateTimeFromIni(ini, "T", &date);
    EXPECT_EQ(edit.text(), "kept");
    EXPECT_EQ(date.DateTime(), EncodeDateTime(QDate(2030, 1, 1), QTime(0, 0)));
}

TEST_F(FrameSettings, MemoLines)
{
    TIniFile ini(Path("memo.ini"));
    ini.WriteString("S", "Memo_Lines", "3");
    ini.WriteString("S", "Memo_Line_0", "a");
    ini.WriteString("S", "Memo_Line_2", "c");
    QPlainTextEdit memo("old");
    memo.setObjectName("Memo");
    ReadMemoFromIni(ini, "S", &memo);
    EXPECT_EQ(memo.toPlainText(), "a\n\nc");
    memo.setPlainText("x\ny");
    WriteMemoToIni(ini, "S", &memo);
    EXPECT_EQ(ini.ReadInteger("S", "Memo_Lines", 0), 2);
    EXPECT_EQ(ini.ReadString("S", "Memo_Line_1", ""), "y");
}

TEST_F(FrameSettings, MemoLinesCountEditedByHandReadsTheLinesTheSectionHolds)
{
    console::TScriptedMessageBoxes boxes;
    TIniFile ini(Path("memo.ini"));
    // The count is far beyond the lines present. The highest line number found, 2, limits the
    // reading to three lines, and a key whose ending is not a number does not count.
    ini.WriteString("S", "Memo_Lines", "2000000000");
    ini.WriteString("S", "Memo_Line_0", "a");
    ini.WriteString("S", "Memo_Line_2", "c");
    ini.WriteString("S", "Memo_Line_x", "not a line");
    QPlainTextEdit memo("old");
    memo.setObjectName("Memo");
    ReadMemoFromIni(ini, "S", &memo);
    EXPECT_EQ(memo.toPlainText(), "a\n\nc") << "up to the last line present, the gap an empty line";
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Kind, console::TMessageKind::Warning);
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("Memo_Lines=2000000000"))
        << boxes.Requests()[0].Text.toStdString();

    // A count the lines fill says nothing.
    ini.WriteString("S", "Memo_Lines", "3");
    ReadMemoFromIni(ini, "S", &memo);
    EXPECT_EQ(memo.toPlainText(), "a\n\nc");
    // Still the one request from the first read.
    EXPECT_EQ(boxes.Requests().size(), 1);
}

TEST_F(FrameSettings, GridSections)
{
    TIniFile ini(Path("grid.ini"));
    TStringGrid *grid = Grid();
    grid->SetCell(2, 4, "last");
    WriteGridToIni(ini, "S", grid);
    // Row 0 is fixed and does not count: the cell in row 4 makes four stored rows.
    EXPECT_EQ(ini.ReadInteger("S", "Lines_Rows", 0), 4);
    // One key for the row count, and two columns of four rows, since column 0 is fixed too: 9
    // keys.
    EXPECT_EQ(ini.ReadSection("S").size(), 1 + 2 * 4) << "every cell of rows 1 to 4, empty ones too";
    EXPECT_TRUE(ini.ValueExists("S", "Lines_Cell_1_1"));

    TStringGrid *empty = Grid();
    WriteGridToIni(ini, "S", empty);
    EXPECT_EQ(ini.ReadInteger("S", "Lines_Rows", 0), 4) << "an empty grid writes nothing";

    // With two rows stored, rows 3 and 4 of the grid are emptied, though the file still holds
    // cells for them.
    ini.WriteString("S", "Lines_Rows", "2");
    grid->SetCell(1, 3, "below");
    ReadGridFromIni(ini, "S", grid);
    EXPECT_EQ(grid->Cell(1, 3), "") << "rows below the stored count are emptied";
    EXPECT_EQ(grid->Cell(2, 4), "");
}

TEST_F(FrameSettings, GridFiles)
{
    console::TScriptedFileChooser chooser;
    const TBasicFrame::TGridFile file{"", "plu", "Pliki (*.plu)", "Zapisz", "Błąd"};
    TStringGrid *grid = Grid();
    // No answer has been scripted yet, which counts as cancelling. This is request 0, so the save
    // below is request 1.
    EXPECT_FALSE(TBasicFrame::SaveGridToFile(grid, file)) << "cancelled";
    grid->SetCell(1, 2, "b");
    chooser.Answer(Path("a.plu"));
    ASSERT_TRUE(TBasicFrame::SaveGridToFile(grid, file));
    TIniFile saved(Path("a.plu"));
    // Fixed cells are left out and the numbers start from 0: Column_0 is grid column 1, and Row_1
    // is grid row 2, the last one filled. The empty second column is written as well.
    EXPECT_EQ(saved.ReadSections(), (QStringList{"Column_0", "Column_1"}));
    EXPECT_EQ(saved.ReadSection("Column_1"), (QStringList{"Row_0", "Row_1"}));
    EXPECT_EQ(chooser.Requests()[1].Kind, console::TFileDialogKind::Save);
    EXPECT_EQ(chooser.Requests()[1].DefaultExt, "plu");

    // Keys in file order, fewer columns than the grid, more rows than it has.
    QFile f(Path("b.plu"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The values fill the rows in the order of the keys, and the numbers in the key names play no
    // part: Row_5 comes first and lands in row 1. The six values and the header row make the 7
    // rows expected below, and Column_7 has no place in the grid.
    f.write(
        "[Column_0]\r\nRow_5=five\r\nRow_0=zero\r\nRow_1=\r\nRow_2=2\r\nRow_3=3\r\nRow_4=4\r\n[Column_7]\r\n"
        "Row_0=x\r\n");
    f.close();
    grid->SetCell(2, 1, "old");
    chooser.Answer(Path("b.plu"));
    // The form hears of the load once, not once per cell (each ran its React).
    int changes = 0;
    // Connected after the last SetCell, so that only the load is counted.
    QObject::connect(grid, &QTableWidget::cellChanged, [&changes] { ++changes; });
    ASSERT_TRUE(TBasicFrame::LoadGridFromFile(grid, file));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->Cell(1, 1), "five");
    EXPECT_EQ(grid->Cell(1, 2), "zero");
    EXPECT_EQ(grid->RowCount(), 7) << "the grid grew for the sixth value";
    EXPECT_EQ(grid->Cell(1, 6), "4");
    EXPECT_EQ(grid->Cell(2, 1), "") << "a column without a section is emptied";

    // A grid that keeps its rows drops the file's rows beyond them, with a notice.
    console::TScriptedMessageBoxes boxes;
    TBasicFrame::TGridFile fixed = file;
    fixed.FixedRows = true;
    // Three rows leave two for data, so four of the file's six values are dropped and the notice
    // names that number.
    TStringGrid *small = Grid(3, 3);
    chooser.Answer(Path("b.plu"));
    ASSERT_TRUE(TBasicFrame::LoadGridFromFile(small, fixed));
    EXPECT_EQ(small->RowCount(), 3);
    EXPECT_EQ(small->Cell(1, 1), "five");
    EXPECT_EQ(small->Cell(1, 2), "zero");
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("pominięto 4")) << boxes.Requests()[0].Text.toStdString();

    // A plain file stands where the path needs a folder, so the INI file cannot be created and the
    // save throws.
    QFile blocker(Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    chooser.Answer(Path("file/c.plu"));
    EXPECT_THROW(TBasicFrame::SaveGridToFile(grid, file), EIniFileException);
}

} // namespace
