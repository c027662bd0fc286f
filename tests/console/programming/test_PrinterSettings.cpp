// The parameter editor's table, packets, answers, parameter files and search, without widgets: the table's
// shape, the values each kind sends, the answer decoding with values outside a list, a file saved in one
// language and loaded in the other, and where the secrets of a packet lie.
#include "Common.IniFile.h"
#include "FiscalPrinter.Parameters.Secrets.h"
#include "FramePrinterSettings.h"
#include "ProgrammingTestSupport.h"
#include "Translation.h"
#include "TranslationDictionary.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Runs the parameter editor's data functions on a plain grid state, with no widget and no link. A
// test takes a fresh grid, changes rows through Edit, and then builds a packet from it, fills it
// from an answer, saves and loads it as a file or searches it. Column 0 holds the label, column 1
// the mark and column 2 the value, with row 0 as the heading. Marks decide what a packet carries,
// while a file holds unmarked rows as well. The last tests leave the grid and look only for the
// secret values inside raw packets and answers.
const QByteArray Marked(1, MarkedRow), Unmarked(1, UnmarkedRow);

// Gives each caller its own copy of the grid as the frame's specification creates it, so edits in
// one case cannot reach the next.
TControlState FreshGrid()
{
    return InitialState(TPrinterSettingsFrameSpec)["Grid"];
}

// Sets a row's value and marks it, as the editor does.
void Edit(TControlState &Grid, int Index, const QByteArray &Value)
{
    // A parameter's number is not its row, because the table skips numbers and hides some options:
    // parameter 363 stands in row 350. The assertion leaves only this helper, so a wrong number is
    // reported and the calling test goes on.
    const int row = ParameterRow(Grid, Index);
    ASSERT_GT(row, 0) << Index;
    Grid.SetCell(2, row, Value);
    Grid.SetCell(1, row, Marked);
}

// Reads the value column by parameter number, so the tests need not know the row.
QByteArray Cell(const TControlState &Grid, int Index)
{
    return Grid.Cell(2, ParameterRow(Grid, Index));
}

// The grid holds one byte per character in Windows-1250, while the source's literals are UTF-8. An
// en dash is the single byte 0x96 in a cell, so a Polish literal has to be converted before it is
// compared.
QByteArray U(const char *Text)
{
    return ToBytes(QString::fromUtf8(Text));
}

// A dictionary known for the scope; with Translate the texts are shown in English too.
class TranslationScope {
public:
    TranslationScope(QMap<QString, QString> Dictionary, bool Translate)
    {
        // The hook changes what is shown and hands back an unknown text unchanged. The dictionary
        // below answers an unknown text with an empty string instead. Both lambdas hold their own
        // copy of the map, so they outlive the constructor's argument.
        if (Translate)
            TTranslator::Instance().SetHook(
                [Dictionary](const QString &T) { return Dictionary.value(T, T); });
        SetTranslationDictionary([Dictionary](const QString &T) { return Dictionary.value(T); });
    }
    // Both settings are global, so they are cleared here whichever of them was set; otherwise
    // later tests would see translated items.
    ~TranslationScope()
    {
        TTranslator::Instance().SetHook({});
        SetTranslationDictionary({});
    }
};

const QMap<QString, QString> YesNo{{QString::fromUtf8("0 – Tak"), QString::fromUtf8("0 – Yes")},
                                   {QString::fromUtf8("1 – Nie"), QString::fromUtf8("1 – No")}};

// The counts fit together: numbers 0 to 363 are 364, less the 8 missing ones are 356 options, and
// less the 6 without a label are 350 rows. The kinds add up to the same, 127 + 3 + 10 + 210.
TEST(PrinterParameterTable, Shape)
{
    const std::vector<console::TOption> &options = PrinterOptions();
    EXPECT_EQ(options.size(), 356u);
    QMap<QByteArray, int> kinds;
    QSet<int> numbers;
    int rows = 0, previous = -1;
    for (const console::TOption &o : options) {
        EXPECT_GT(o.OptionIndex, previous) << "ascending";
        previous = o.OptionIndex;
        numbers.insert(o.OptionIndex);
        // An option with an empty label keeps its place in the table but gets no row, so it is
        // left out of the row and kind counts.
        if (o.OptionLabel.isEmpty()) {
            EXPECT_EQ(o.EditorClass, "TComboBox") << o.OptionIndex;
            continue;
        }
        ++rows;
        ++kinds[o.EditorClass];
        if (o.IsList()) {
            bool ok = false;
            // A list's default is a position among its items, not a text, so it has to lie between
            // 0 and the item count less one.
            const int d = o.DefaultValue.toInt(&ok);
            EXPECT_TRUE(ok && d >= 0 && d < o.Items().size()) << o.OptionIndex;
            EXPECT_GE(o.Items().size(), 2) << o.OptionIndex;
        }
        // A checked list's default is a bit mask with one bit for each item. With three items it
        // must stay below 8, so 7 ticks them all.
        if (o.IsCheckedList())
            EXPECT_LT(o.DefaultValue.toInt(), 1 << o.Items().size()) << o.OptionIndex;
    }
    EXPECT_EQ(rows, 350);
    EXPECT_EQ(previous, HighestPrinterParameter);
    EXPECT_EQ(kinds.value("TEdit"), 127);
    EXPECT_EQ(kinds.value("TCheckedComboBox"), 3);
    EXPECT_EQ(kinds.value("TWLANSSIDComboBox"), 10);
    EXPECT_EQ(kinds.value("TComboBox"), 210);
    for (const int missing : {109, 110, 148, 149, 198, 208, 209, 212})
        EXPECT_FALSE(numbers.contains(missing)) << missing;
    for (const int hidden : {78, 79, 83, 86, 89, 90})
        EXPECT_TRUE(FindPrinterOption(hidden) && FindPrinterOption(hidden)->OptionLabel.isEmpty()) << hidden;
    // The dash of an item is the table's: an en dash here, a hyphen there.
    EXPECT_EQ(FindPrinterOption(13)->Items()[3], U("3 – 9600"));
    EXPECT_EQ(FindPrinterOption(13)->Items()[5], U("5 - 38400"));
    // Compared as the raw byte, not through U. The blank after \x96 also ends the hex escape.
    EXPECT_EQ(FindPrinterOption(21)->Items()[0], "0 \x96 Tak");
    EXPECT_EQ(FindPrinterOption(357)->DefaultValue, "6");
    EXPECT_EQ(FindPrinterOption(42)->DefaultValue, "1");
    EXPECT_EQ(FindPrinterOption(43)->DefaultValue, "0");
    EXPECT_EQ(FindPrinterOption(127)->DefaultValue, "1.00000000");
}

// Every edit row carries a hint of what it takes (shown over its editor); the hints the table was given
// word for word stay so.
TEST(PrinterParameterTable, EveryEditRowHasAHint)
{
    for (const console::TOption &o : PrinterOptions())
        if (o.IsEdit() && !o.OptionLabel.isEmpty())
            EXPECT_FALSE(o.OptionInfo.trimmed().isEmpty()) << o.OptionIndex;
    EXPECT_EQ(FindPrinterOption(0)->OptionInfo,
              U("Czas od 0 s do 999 s, po jakim bezczynne urządzenie automatycznie wyłączy się"));
    EXPECT_EQ(FindPrinterOption(29)->OptionInfo, "Od -36000 do 36000 (tylko Godwit)");
    EXPECT_EQ(FindPrinterOption(48)->OptionInfo, "Numer portu od 1 do 65535");
    EXPECT_EQ(FindPrinterOption(59)->OptionInfo, "Adres IP w formacie ###.###.###.###");
}

TEST(PrinterParameterTable, TheGridAsCreated)
{
    const TControlState grid = FreshGrid();
    // 350 parameter rows and the heading.
    EXPECT_EQ(grid.RowCount(), 351);
    EXPECT_EQ(grid.Cell(0, 1), U("0: Autowyłączanie"));
    EXPECT_EQ(grid.Cell(2, 1), "999");
    EXPECT_EQ(grid.Cell(0, 350), U("363: Komunikat, ile dni do blokady serwisowej"));
    // List rows show the text of their default item, a checked list shows its mask as a number,
    // and an SSID row starts empty.
    EXPECT_EQ(Cell(grid, 2), U("9 (maksymalny)"));
    EXPECT_EQ(Cell(grid, 64), U("1 – 80 mm"));
    EXPECT_EQ(Cell(grid, 141), "7");
    EXPECT_EQ(Cell(grid, 151), "");
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.Cell(1, row), Unmarked) << row;
    try {
        // Without a mark there is no packet at all: the function throws instead of returning one
        // with a count of 0.
        PrinterSettingsPacket(grid);
        ADD_FAILURE() << "nothing marked was sent";
    } catch (const console::ENothingToSend &e) {
        EXPECT_EQ(e.Message(), "Nie zaznaczono żadnych parametrów do wysłania.");
    }
}

// A packet is the number of marked rows, "^c", and then the parameter number and its value for
// each, every one of them closed by a carriage return.
TEST(PrinterSettingsPacket, ValuesByKind)
{
    struct Case {
        const char *what;
        QList<std::pair<int, QByteArray>> edits;
        QByteArray packet;
    };
    // A speed sends the number its item begins with, 3 for "3 – 9600", while row 26 sends the
    // item's position, 1 for the item that begins with 2. In the case with two edits parameter 67
    // is set before 0, yet 0 goes out first: the order is the grid's, not that of the edits.
    const std::vector<Case> cases{
        {"a speed", {{13, U("3 – 9600")}}, "1^c13\r3\r"},
        {"the items of row 26 send their positions", {{26, U("2 - PC2 PP1 PP2  –  PC1")}}, "1^c26\r1\r"},
        {"a bit mask as typed", {{141, "5"}}, "1^c141\r5\r"},
        {"an edit as typed, unconverted",
         {{67, U("Łąka 1")}, {0, "30"}},
         "2^c0\r30\r67\r" + U("Łąka 1") + "\r"},
        {"an out-of-range value sends the number it shows", {{64, "9 - < poza zakresem >"}}, "1^c64\r9\r"},
        {"an SSID as typed", {{151, U("Sieć")}}, "1^c151\rSie\xe6\r"},
    };
    for (const Case &c : cases) {
        TControlState grid = FreshGrid();
        for (const auto &[index, value] : c.edits)
            Edit(grid, index, value);
        EXPECT_EQ(PrinterSettingsPacket(grid), c.packet) << c.what;
    }
    // A text that is none of a list's items (a parameter file's; the other dash; an out-of-range text that
    // shows no number) stops the send with the rows named.
    TControlState grid = FreshGrid();
    // Item 3 of this list is written with an en dash, so the hyphen makes it a different text.
    // Parameter 0 below is valid, but one bad row is enough to stop the whole packet.
    Edit(grid, 13, "3 - 9600");
    Edit(grid, 64, "x - < poza zakresem >");
    Edit(grid, 0, "30");
    try {
        PrinterSettingsPacket(grid);
        ADD_FAILURE() << "sent";
    } catch (const EFrameInputError &e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QString::fromUtf8("Wartości parametrów 13, 64 nie ma na ich listach. Popraw je albo odznacz te "
                              "parametry."));
        // The error names the grid as the control at fault.
        EXPECT_EQ(e.Control(), "Grid");
    }
    // Row 26 sends 0 to 4 for its items that begin with 1 to 5.
    const QList<QByteArray> items = FindPrinterOption(26)->Items();
    ASSERT_EQ(items.size(), 5);
    // Goes through the whole list, since the number shown and the number sent differ by one
    // throughout: "1 ..." sends 0 and "5 ..." sends 4.
    for (int i = 0; i < 5; ++i) {
        TControlState grid = FreshGrid();
        EXPECT_TRUE(items[i].startsWith(QByteArray::number(i + 1)));
        Edit(grid, 26, items[i]);
        EXPECT_EQ(PrinterSettingsPacket(grid), "1^c26\r" + QByteArray::number(i) + "\r");
    }
}

TEST(PrinterSettingsAnswer, FillsTheRowsItNames)
{
    {
        TControlState grid = FreshGrid();
        Edit(grid, 64, U("0 – 57 mm"));
        Edit(grid, 9, U("0 – oryginalna"));
        Edit(grid, 13, U("1 – 2400"));
        // The answer counts two parameters, 64 and 9. The pairs after them, the unknown number 500
        // and the text "abc", are neither stored nor returned as out of range.
        const QList<int> outside =
            ParsePrinterSettings(grid, "\x1bP2^c64\r1\r9\r7\r500\rx\rabc\r1\r7A\x1b\\");
        EXPECT_TRUE(outside.isEmpty());
        EXPECT_EQ(Cell(grid, 64), U("1 – 80 mm"));
        EXPECT_EQ(Cell(grid, 9), U("7 – definiowana"));
        // A value that came from the device clears the row's mark, so the next send does not carry
        // it back.
        EXPECT_EQ(grid.Cell(1, ParameterRow(grid, 64)), Unmarked);
        EXPECT_EQ(grid.Cell(1, ParameterRow(grid, 9)), Unmarked);
        // A row the answer does not name keeps its value and its mark.
        EXPECT_EQ(Cell(grid, 13), U("1 – 2400"));
        EXPECT_EQ(grid.Cell(1, ParameterRow(grid, 13)), Marked);
    }
    {
        TControlState grid = FreshGrid();
        // The result lists the parameters whose value is no position in their list. The cell then
        // keeps the number in front of the notice, which is what lets a later send repeat it.
        EXPECT_EQ(ParsePrinterSettings(grid, "\x1bP1^c64\r9\r00\x1b\\"), QList<int>{64});
        EXPECT_EQ(Cell(grid, 64), "9 - < poza zakresem >");
        // For row 64 the value 2 is already one past its last item, and -1 falls below the first
        // for row 66. Parameter 30 takes 75 as it stands and is not reported.
        EXPECT_EQ(ParsePrinterSettings(grid, "\x1bP3^c64\r2\r66\r-1\r30\r75\r00\x1b\\"),
                  (QList<int>{64, 66}));
        EXPECT_EQ(Cell(grid, 66), "-1 - < poza zakresem >");
        EXPECT_EQ(Cell(grid, 30), "75");
    }
}

TEST(PrinterSettingsSearch, FindsAndWraps)
{
    const TControlState grid = FreshGrid();
    // The search text has to be upper-cased by the caller, as the last checks show.
    const QString text = UpperAsciiOnly(QStringLiteral("kontrast"));
    int row = 1;
    QList<int> found;
    for (int i = 0; i < 4; ++i) {
        // Each search starts after the row given, so feeding the last hit back in moves on instead
        // of finding it again. From 85 there is no later match, and the search goes round to
        // parameter 2.
        row = FindParameterRow(grid, row, text);
        ASSERT_GT(row, 0);
        found.append(RowParameter(grid, row));
    }
    EXPECT_EQ(found, (QList<int>{2, 30, 85, 2}));
    // Only a to z change case: "ś" stays small, so "ŚWIETLACZ" finds nothing while "świetlacz" does not
    // upper-case to it.
    EXPECT_EQ(UpperAsciiOnly(QStringLiteral("wyświetlacz")), QStringLiteral("WYśWIETLACZ"));
    EXPECT_GT(FindParameterRow(grid, 1, UpperAsciiOnly(QStringLiteral("wyświetlacz"))), 0);
    EXPECT_EQ(FindParameterRow(grid, 1, QStringLiteral("WYŚWIETLACZ")), -1);
    // An empty text finds nothing; it does not match the next row.
    EXPECT_EQ(FindParameterRow(grid, 1, QString()), -1);
}

TEST(PrinterSettingsFile, RoundTripAndMissingSections)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("p.cfg");
    TControlState grid = FreshGrid();
    Edit(grid, 13, U("5 - 38400"));
    Edit(grid, 152, "tajne");
    {
        // The block ends the TIniFile before the file is opened for reading, so the bytes are
        // complete whenever it writes them. The other blocks in these tests do the same.
        TIniFile ini(name);
        WritePrinterSettingsFile(ini, grid);
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Each parameter has a section named by its number. VALUE holds the text of the cell, not the
    // position in the list, and unmarked rows are saved too.
    EXPECT_TRUE(bytes.startsWith("[0]\r\nCHECKED=0\r\nVALUE=999\r\n"));
    EXPECT_TRUE(bytes.contains("[13]\r\nCHECKED=1\r\nVALUE=5 - 38400\r\n"));
    EXPECT_TRUE(bytes.contains("[21]\r\nCHECKED=0\r\nVALUE=1 \x96 Nie\r\n")) << "Windows-1250 en dash";
    EXPECT_TRUE(bytes.contains("[152]\r\nCHECKED=1\r\nVALUE=tajne\r\n")) << "the file keeps the secret";

    TControlState loaded = FreshGrid();
    {
        const TIniFile ini(name);
        ReadPrinterSettingsFile(ini, loaded);
    }
    // Compares all cells, so marks and values both have to come back.
    EXPECT_EQ(loaded.Cells, grid.Cells);
    // Saved again, the file is the same byte for byte.
    const QString again = dir.filePath("again.cfg");
    {
        TIniFile ini(again);
        WritePrinterSettingsFile(ini, loaded);
    }
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), bytes);

    // A row whose section is missing keeps what it had; a list text with its trailing blank trimmed by the
    // file still finds its item.
    const QString part = dir.filePath("part.cfg");
    {
        TIniFile ini(part);
        ini.WriteBool("30", "CHECKED", true);
        ini.WriteString("30", "VALUE", "44");
        // Only VALUE is written for parameter 10, with a blank at its end and no CHECKED key.
        ini.WriteString("10", "VALUE", FromBytes(U("2 – XX########. ")));
    }
    TControlState some = FreshGrid();
    Edit(some, 64, U("0 – 57 mm"));
    {
        const TIniFile ini(part);
        ReadPrinterSettingsFile(ini, some);
    }
    EXPECT_EQ(Cell(some, 30), "44");
    EXPECT_EQ(some.Cell(1, ParameterRow(some, 30)), Marked);
    EXPECT_EQ(Cell(some, 64), U("0 – 57 mm"));
    EXPECT_EQ(some.Cell(1, ParameterRow(some, 64)), Marked);
    EXPECT_EQ(Cell(some, 10), U("2 – XX########. "));
    // Parameter 30 is marked by the file and 64 by the edit before loading. Parameter 10 got its
    // value but no mark, so it stays out and the count is 2.
    EXPECT_EQ(PrinterSettingsPacket(some), "2^c30\r44\r64\r0\r");
}

TEST(PrinterSettingsFile, ValuesWithOuterBlanksOrQuotesComeBackAsTheyWere)
{
    QTemporaryDir dir;
    // Save, open, save again: the value is restored and the second file equals the first byte for byte.
    const QByteArray values[] = {" tajne ", "\"tajne\"", "'siec'", "\"", "a\"b\"", "  ", "\"\"", "zwykle"};
    for (const QByteArray &value : values) {
        TControlState grid = FreshGrid();
        Edit(grid, 152, value);
        const QString first = dir.filePath("first.cfg");
        const QString second = dir.filePath("second.cfg");
        // The names are used again for each value, so the old files go first; otherwise a round
        // could read what the one before it had left.
        QFile::remove(first);
        QFile::remove(second);
        {
            TIniFile ini(first);
            WritePrinterSettingsFile(ini, grid);
        }
        TControlState loaded = FreshGrid();
        {
            const TIniFile ini(first);
            ReadPrinterSettingsFile(ini, loaded);
        }
        // Blanks and quotes at the ends are what a plain INI reader tends to strip, and for a
        // password each of them counts.
        EXPECT_EQ(Cell(loaded, 152), value) << value.constData();
        {
            TIniFile ini(second);
            WritePrinterSettingsFile(ini, loaded);
        }
        QFile a(first), b(second);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << value.constData();
    }
}

TEST(PrinterSettingsFile, ASavedLanguageLoadsInTheOther)
{
    QTemporaryDir dir;
    const QString polish = dir.filePath("pl.cfg");
    {
        TIniFile ini(polish);
        ini.WriteBool("21", "CHECKED", true);
        ini.WriteString("21", "VALUE", QString::fromUtf8("0 – Tak"));
    }
    const QString english = dir.filePath("en.cfg");
    {
        // The scope has to be there before the grid is created, because the grid takes its item
        // texts at that moment: the default already reads "1 – No".
        const TranslationScope scope(YesNo, true);
        TControlState grid = FreshGrid();
        EXPECT_EQ(Cell(grid, 21), U("1 – No"));
        const TIniFile ini(polish);
        ReadPrinterSettingsFile(ini, grid);
        EXPECT_EQ(Cell(grid, 21), U("0 – Yes"));
        // The Polish text was matched to its item, so 0 is sent. Had the match failed, the row's
        // default would have sent 1.
        EXPECT_EQ(PrinterSettingsPacket(grid), "1^c21\r0\r") << "the item, not the default";
        // The English file is closed at the end of this block and the scope after it, since the
        // scope was declared first. Were the scope still alive below, its end would clear the
        // dictionary set there.
        TIniFile out(english);
        WritePrinterSettingsFile(out, grid);
    }
    // Here the texts stay Polish, but the dictionary still knows the pairs, which is how the
    // English "0 – Yes" is traced back to "0 – Tak".
    const TranslationScope untranslated(YesNo, false);
    TControlState grid = FreshGrid();
    const TIniFile ini(english);
    EXPECT_EQ(ini.ReadString("21", "VALUE", {}), QString::fromUtf8("0 – Yes"));
    ReadPrinterSettingsFile(ini, grid);
    EXPECT_EQ(Cell(grid, 21), U("0 – Tak"));
    EXPECT_EQ(PrinterSettingsPacket(grid), "1^c21\r0\r");
}

TEST(PrinterSettingsSecrets, ThePasswordValuesOfPacketsAndAnswers)
{
    // Parameters 152 and 165 hold passwords and 13 does not, so two fields come back, in the
    // packet's order.
    const QByteArray packet = "3^c13\r3\r152\rtajne\r165\r1234\r";
    const QList<TSecretField> fields = PrinterSettingsSecrets(packet);
    ASSERT_EQ(fields.size(), 2);
    // Offset and Length point into the packet itself and cover the value without its closing
    // carriage return.
    EXPECT_EQ(packet.mid(fields[0].Offset, fields[0].Length), "tajne");
    EXPECT_EQ(packet.mid(fields[1].Offset, fields[1].Length), "1234");
    EXPECT_TRUE(PrinterSettingsSecrets("1^c13\r3\r").isEmpty());
    const QByteArray answer = "\x1bP2^c13\r3\r152\rtajne\r5C\x1b\\";
    const QByteArray masked = MaskSecretFields(answer, SecretParameterValueFields(answer));
    EXPECT_FALSE(masked.contains("tajne"));
    // Masking leaves the ordinary pair in front of the password readable.
    EXPECT_TRUE(masked.contains("13\r3\r"));
}

// The link's views mask every answer that holds "^c": with its count, without it, or echoed after another
// reply; where the pairs cannot be followed, the whole value area.
TEST(PrinterSettingsSecrets, EveryAnswerHoldingTheMarkerIsMasked)
{
    struct Case {
        const char *Name;
        QByteArray Answer;
        QByteArray Kept; // what stays readable
    };
    const Case cases[] = {
        {"with its count", "\x1bP2^c13\r3\r75\rTajne75\r5C\x1b\\", "13\r3\r"},
        {"without a count", "\x1bP^c13\r3\r135\rTajne135\r5C\x1b\\", "^c"},
        {"echoed after an error reply", "\x1bP0#Z^c\x1b\\\x1bP1^c244\rTajne244\r5C\x1b\\", "0#Z^c"},
        {"several password rows", "\x1bP3^c236\rTajne236\r64\r1\r243\rTajne243\r5C\x1b\\", "64\r1\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every secret here begins with "Tajne", so one check covers all the rows. In the case
        // without a count only "^c" is expected to stay, because there the ordinary value of
        // parameter 13 may be masked as well.
        const QByteArray masked = MaskSecretFields(c.Answer, ParameterAnswerSecrets(c.Answer));
        EXPECT_FALSE(masked.contains("Tajne")) << masked.toStdString();
        EXPECT_TRUE(masked.contains(c.Kept)) << masked.toStdString();
    }
    // Parameter 75 is a password row in the first case above, yet without "^c" the same number
    // means nothing and no field is returned.
    EXPECT_TRUE(ParameterAnswerSecrets("\x1bP1#R75\rTajne\r\x1b\\").isEmpty()) << "no marker, no parameters";
}

} // namespace
