// Recorded operations: the operations file, the control states of a frame's sheet and the sequence list.
#include "ConsoleControls.h"
#include "SeqUtils.Sequences.h"
#include "SeqUtils.Steps.h"

#include "Common.Conversions.h"
#include "Common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString &Name)
{
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and would not compile
    // here. If the open fails, the test is marked failed and the caller gets empty bytes.
    QFile f(Name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

int FileMode(const QString &Name)
{
    struct stat st {};
    // The mask keeps the permission bits and drops the file type bits. A failed stat gives -1,
    // which no real mode equals, so a missing file cannot pass a comparison.
    return stat(QFile::encodeName(Name).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

void WriteAll(const QString &Name, const QByteArray &Bytes)
{
    QFile f(Name);
    // ASSERT leaves just this helper, so after a failed open the calling test still runs on. The
    // bytes are flushed when the file object goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

QByteArray Str(const QByteArray &Text)
{
    // Each string in the file is a four-byte length in the machine's byte order, then the text
    // with no terminator. The length counts the CR LF: "SequenceName = A" is 16 characters, so its
    // length is 18.
    const qint32 n = static_cast<qint32>(Text.size());
    return QByteArray(reinterpret_cast<const char *>(&n), 4) + Text;
}

QByteArray Record(const QByteArray &Interval, const QByteArray &Page)
{
    // Four strings in a fixed order, then a control count of zero. Interval and page come as text,
    // so a test can put something there that is not a number.
    return Str("SequenceName = A\r\n") + Str("Interval = " + Interval + "\r\n") + Str("Sequence = x\r\n") +
           Str("PageNumber = " + Page + "\r\n") + QByteArray(4, '\0');
}

// A sheet as the form builder lays a frame out: controls inside a layout's container widget.
struct TSheet {
    explicit TSheet(int Tag)
    {
        // The sheet's "Tag" is what a recorded step takes as its PageNumber.
        Sheet.setProperty("Tag", Tag);
        // The container belongs to Sheet, so the control pointers below are borrowed and stay
        // valid as long as the sheet lives. It also makes the controls grandchildren of the sheet,
        // so recording and restoring have to look deeper than direct children.
        auto *box = new QWidget(&Sheet);
        TFormBuilder b(box);
        Edit = b.Edit("Protocol", "Protokół", "1");
        Combo = b.Combo("Mode", "Tryb", {"a", "b", "c"}, 0);
        Check = b.CheckBox("Cut", "Obcinaj", false);
        Group = b.RadioGroup("Kind", "Rodzaj", {"x", "y"}, 0);
        Memo = b.Memo("Notes", "Uwagi");
        // Two columns and three rows, so column 1, row 2, used further on, is the last cell.
        Grid = b.Grid("Lines", 2, 3, 0, 1);
    }
    QWidget Sheet;
    QLineEdit *Edit;
    QComboBox *Combo;
    QCheckBox *Check;
    TRadioGroup *Group;
    QPlainTextEdit *Memo;
    TStringGrid *Grid;
};

} // namespace

TEST(RecordedOperations, OneRecordIsByteExact)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.opr");
    TSequences list{TSequence("A", 5, "\x1bPx\x1b\\")};
    list[0].PageNumber = 8;
    ASSERT_TRUE(SaveSequences(list, name));
    const QByteArray bytes = ReadAll(name);
    // The four strings take 22, 18, 30 and 20 bytes with their lengths, and the control count 4,
    // which makes 94.
    ASSERT_EQ(bytes.size(), 94);
    EXPECT_EQ(bytes, Str("SequenceName = A\r\n") + Str("Interval = 5\r\n") +
                         Str("Sequence = <ESC>Px<ESC>\\\r\n") + Str("PageNumber = 8\r\n") +
                         QByteArray(4, '\0'));
    // The explicit size is needed because the literal contains zero bytes: four for the length 18
    // (12 hex) and twelve for the name. It also pins the low byte first.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x12\0\0\0SequenceName", 16)));
    EXPECT_EQ(FileMode(name), 0600);
}

// A step's secret ranges ride in a second line of its "Sequence = " string, which a reader of the first line
// passes over; a line that does not fit the sequence, or none, leaves them unknown.
TEST(RecordedOperations, SecretRangesTravelInTheSequenceString)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("s.opr");
    TSequences list{TSequence("A", 5, "\x1bP6#pA\rZq7#Tajne\r00\x1b\\")};
    // Ranges count real bytes, not printable characters: ESC is one byte here though its tag has
    // five. "Zq7#Tajne" starts at byte 7 and is 9 long, up to the CR.
    list[0].Secrets = {{7, 9}};
    list[0].SecretsKnown = true;
    TSequence none("B", 0, "\x1bP#v00\x1b\\");
    // Known and empty is a state of its own: the step has been examined and has no secrets. It
    // must survive the file, or the step would come back as unknown and be masked whole.
    none.SecretsKnown = true;
    list.push_back(none);
    ASSERT_TRUE(SaveSequences(list, name));
    const QByteArray bytes = ReadAll(name);
    // One length covers both lines, so the record still has four strings and the fields after this
    // one keep their places.
    EXPECT_TRUE(bytes.contains(Str("Sequence = <ESC>P6#pA<CR>Zq7#Tajne<CR>00<ESC>\\\r\nSecrets = 7:9\r\n")));
    // With no ranges the line is still written, empty. Its presence is what says that the ranges
    // are known.
    EXPECT_TRUE(bytes.contains(Str("Sequence = <ESC>P#v00<ESC>\\\r\nSecrets = \r\n")));
    TSequences loaded;
    ASSERT_TRUE(LoadSequences(loaded, name));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded[0].SecretsKnown);
    ASSERT_EQ(loaded[0].Secrets.size(), 1);
    EXPECT_EQ(loaded[0].Secrets[0].Offset, 7);
    EXPECT_EQ(loaded[0].Secrets[0].Length, 9);
    EXPECT_EQ(loaded[0].Sequence, list[0].Sequence);
    EXPECT_TRUE(loaded[1].SecretsKnown);
    EXPECT_TRUE(loaded[1].Secrets.isEmpty());
    // Eight stars stand for the nine secret bytes, so the mask does not give the length away. The
    // CRs around the range stay visible.
    EXPECT_EQ(MaskedSequenceText(loaded[0]), "<ESC>P6#pA<CR>********<CR>00<ESC>\\");

    // A typed "Secrets = " in the sequence itself is no range line; ranges past the sequence are damage.
    for (const QByteArray &sequenceString :
         {QByteArray("Sequence = Secrets = 0:3\r\n"), QByteArray("Sequence = abc\r\nSecrets = 2:5\r\n"),
          QByteArray("Sequence = abc\r\nSecrets = x\r\n")}) {
        // In the first string the words are the sequence itself, on the first line. In the second
        // the range 2:5 would end at 7 in a three-byte sequence. In the third "x" is no range at
        // all.
        WriteAll(name, Str("SequenceName = A\r\n") + Str("Interval = 1\r\n") + Str(sequenceString) +
                           Str("PageNumber = 3\r\n") + QByteArray(4, '\0'));
        // A damaged range line does not fail the load. The step is kept and just loses its ranges,
        // which leaves it masked more, not less.
        ASSERT_TRUE(LoadSequences(loaded, name));
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_FALSE(loaded[0].SecretsKnown) << sequenceString.toStdString();
        EXPECT_TRUE(loaded[0].Secrets.isEmpty());
    }
    EXPECT_EQ(loaded[0].Sequence, "abc");
    // Unknown ranges and no rule: every whole packet's text masked.
    EXPECT_EQ(MaskedSequenceText(TSequence("C", 0, "x\x1bP6#pA\rZq7#Tajne\r00\x1b\\")),
              "x<ESC>P********00<ESC>\\");
}

TEST(RecordedOperations, RoundTripKeepsControlBytesAndControls)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("b.opr");
    WriteAll(name, "old");
    // The old file is readable by others, so a save that wrote into it and kept its mode would
    // show up below as 0604.
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    TSheet sheet(3);
    TSequences list;
    // The trailing "<CR>" is four typed characters. The file holds sequences in the printable
    // form, where typed text and a real CR look alike, so this part cannot come back unchanged.
    // The page number 3 is taken from the sheet.
    AddSequence(list, QString::fromUtf8("Zegar żółty"), 1500, "\x1bP1#c\r\n\x1b\\<CR>", &sheet.Sheet);
    // Without a sheet the step has page number 0 and no controls, as checked after the load.
    AddSequence(list, "B", 0, "", nullptr);
    ASSERT_TRUE(SaveSequences(list, name));
    EXPECT_EQ(FileMode(name), 0600) << "the old file's mode is not kept";

    // The stale entry proves that a load replaces the list instead of adding to it.
    TSequences read{TSequence("stale", 1, "")};
    ASSERT_TRUE(LoadSequences(read, name));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].SequenceName, QString::fromUtf8("Zegar żółty"));
    EXPECT_EQ(read[0].Interval, 1500);
    EXPECT_EQ(read[0].Sequence, QByteArray("\x1bP1#c\r\n\x1b\\\r")) << "a typed \"<CR>\" comes back as CR";
    EXPECT_EQ(read[0].PageNumber, 3);
    ASSERT_EQ(read[0].Controls.size(), list[0].Controls.size());
    for (size_t i = 0; i < read[0].Controls.size(); ++i) {
        EXPECT_EQ(read[0].Controls[i].Name, list[0].Controls[i].Name);
        EXPECT_EQ(read[0].Controls[i].ComponentText, list[0].Controls[i].ComponentText);
        EXPECT_EQ(read[0].Controls[i].PropertyText, list[0].Controls[i].PropertyText);
    }
    EXPECT_EQ(read[1].PageNumber, 0);
    EXPECT_TRUE(read[1].Controls.empty());

    // An empty list makes a file of zero bytes, and such a file loads as a good, empty list, not
    // as damage.
    ASSERT_TRUE(SaveSequences({}, name));
    EXPECT_TRUE(ReadAll(name).isEmpty());
    EXPECT_TRUE(LoadSequences(read, name));
    EXPECT_TRUE(read.empty());
}

TEST(RecordedOperations, DamagedFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("c.opr");
    TSequences list;

    const QByteArray two = Record("5", "1") + Record("6", "2");
    // Cuts three of the four bytes of the last control count, so all strings of the second record
    // are whole and only its end is missing. The load reports failure but keeps the first record.
    WriteAll(name, two.left(two.size() - 3));
    EXPECT_FALSE(LoadSequences(list, name)) << "a truncated last record";
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Interval, 5);

    // Read as signed this length is -1, as unsigned over four thousand million. Neither may be
    // used to take bytes from the hundred that follow.
    WriteAll(name, QByteArray("\xff\xff\xff\xff", 4) + QByteArray(100, 'a'));
    EXPECT_FALSE(LoadSequences(list, name)) << "a length beyond the bytes left";
    EXPECT_TRUE(list.empty());

    QByteArray hugeCount = Record("5", "1");
    // Replaces the zero control count by 7FFFFFFF, low byte first. The strings before it are good,
    // yet the record is dropped, since a step is kept only when its controls could be read.
    hugeCount.chop(4);
    WriteAll(name, hugeCount + QByteArray("\xff\xff\xff\x7f", 4));
    EXPECT_FALSE(LoadSequences(list, name)) << "a control count beyond the bytes left";
    EXPECT_TRUE(list.empty());

    WriteAll(name, Record("x", "2"));
    ASSERT_TRUE(LoadSequences(list, name));
    EXPECT_EQ(list[0].Interval, 0) << "a bad interval reads as 0";

    // Unlike a bad interval, a bad page number is not replaced by 0: the load throws.
    WriteAll(name, Record("5", "x"));
    EXPECT_THROW(LoadSequences(list, name), EConvertError);

    // A file that cannot be opened or created throws, whereas damaged content is reported by the
    // false result above. Callers have to handle both.
    EXPECT_THROW(LoadSequences(list, dir.filePath("none.opr")), EFOpenError);
    EXPECT_THROW(SaveSequences(list, dir.filePath("no/such/dir.opr")), EFCreateError);
}

TEST(RecordedOperations, ControlStatesRestoreOnTheSheet)
{
    TSheet recorded(5);
    recorded.Edit->setText("2");
    recorded.Combo->setCurrentIndex(2);
    recorded.Check->setChecked(true);
    recorded.Group->SetItemIndex(1);
    recorded.Memo->setPlainText("l1\nl2");
    recorded.Grid->SetCell(1, 2, "cell");
    TSequence s("A", 0, "", &recorded.Sheet);
    // The constructor reads the sheet at once, so the state must be set before this step is made.
    ASSERT_EQ(s.PageNumber, 5);
    QByteArrayList names;
    for (const TSequenceControl &c : s.Controls)
        names << c.Name;
    EXPECT_EQ(names, QByteArrayList({"Protocol", "Mode", "Cut", "Kind", "Notes", "Lines"}))
        << "only the state controls, in child order; the group's buttons are not recorded";
    EXPECT_EQ(s.Controls[1].PropertyText, "ItemIndex = 2\r\nStyle = 2\r\n");

    TSheet target(5);
    // The handlers are connected before the restore, and the target starts at entry 0. A restore
    // that set the value in two steps would count 2, and one with signals blocked would count 0.
    int comboCalls = 0, groupCalls = 0;
    QObject::connect(target.Combo, &QComboBox::currentIndexChanged, [&](int) { ++comboCalls; });
    QObject::connect(target.Group, &TRadioGroup::Changed, [&](int) { ++groupCalls; });
    ApplyToSheet(s, &target.Sheet);
    EXPECT_EQ(target.Edit->text(), "2");
    EXPECT_EQ(target.Combo->currentIndex(), 2);
    EXPECT_TRUE(target.Check->isChecked());
    EXPECT_EQ(target.Group->ItemIndex(), 1);
    EXPECT_EQ(target.Memo->toPlainText(), "l1\nl2");
    EXPECT_EQ(target.Grid->Cell(1, 2), "cell");
    EXPECT_EQ(comboCalls, 1) << "the combo's handler runs once, after its value is set";
    EXPECT_EQ(groupCalls, 1);

    // A non-numeric index throws instead of falling back to some entry.
    s.Controls[1].PropertyText = "ItemIndex = x\r\nStyle = 2\r\n";
    EXPECT_THROW(ApplyToSheet(s, &target.Sheet), EConvertError);
}

TEST(RecordedOperations, EditableComboKeepsTheTypedText)
{
    QWidget recorded, target;
    for (QWidget *sheet : {&recorded, &target}) {
        auto *combo = new QComboBox(sheet);
        combo->setObjectName("Name");
        combo->setEditable(true);
        combo->addItems({"a", "b"});
    }
    auto *typedInto = recorded.findChild<QComboBox *>("Name");
    typedInto->setCurrentIndex(1);
    // Leaves entry 1 chosen but the text different from "b", so index and text have to be recorded
    // separately.
    typedInto->setEditText("typed");
    ASSERT_EQ(typedInto->currentIndex(), 1) << "typing keeps the index";
    TSequence s("A", 0, "", &recorded);
    ApplyToSheet(s, &target);
    auto *restored = target.findChild<QComboBox *>("Name");
    EXPECT_EQ(restored->currentIndex(), 1);
    // Setting the index puts "b" into the edit field, so the typed text must be restored after it
    // or it would be lost.
    EXPECT_EQ(restored->currentText(), "typed");
}

TEST(RecordedOperations, DamagedControlStates)
{
    TSheet sheet(5);
    auto *spin = new QSpinBox(&sheet.Sheet);
    spin->setObjectName("Count");
    // Qt builds the spin box around a line edit of its own. Naming that edit makes it findable by
    // a search through the whole sheet, which the last part of this test relies on.
    auto *inner = spin->findChild<QLineEdit *>();
    ASSERT_NE(inner, nullptr);
    inner->setObjectName("CountEdit");

    // A grid size no frame has, which the grid would allocate before any cell is read.
    const QByteArray sizes[] = {"ColCount = 2147483647\r\n", "RowCount = 2000000\r\n",
                                "ColCount = 50\r\nRowCount = 5000\r\n", "RowCount = -1\r\n"};
    // The limit applies to the product too: 50 columns or 5000 rows may look modest, but together
    // they make 250000 cells.
    for (const QByteArray &size : sizes) {
        TSequence s;
        s.Controls = {{"Lines", "object Lines: TStringGrid\r\nend\r\n", size}};
        EXPECT_THROW(ApplyToSheet(s, &sheet.Sheet), EConvertError) << size.constData();
        // The size must be refused before it is applied, so the grid is still small after the
        // throw. The product is taken in 64 bits, as two large int counts would overflow.
        EXPECT_LE(qint64(sheet.Grid->RowCount()) * sheet.Grid->ColCount(), 20000) << size.constData();
    }
    TSequence fits;
    // 10 by 300 is 3000 cells and is accepted, so the check does not stop long grids. An empty
    // component text is no obstacle.
    fits.Controls = {{"Lines", "", "ColCount = 10\r\nRowCount = 300\r\n"}};
    ApplyToSheet(fits, &sheet.Sheet);
    EXPECT_EQ(sheet.Grid->RowCount(), 300);

    // The parts inside a state control are not the sheet's controls, whatever their names.
    TSequence part;
    part.Controls = {{"CountEdit", "object CountEdit: TEdit\r\n  Text = '99'\r\nend\r\n", ""}};
    const QString shown = inner->text();
    ApplyToSheet(part, &sheet.Sheet);
    EXPECT_EQ(inner->text(), shown);
}

TEST(RecordedOperations, OriginalFormTextsAndOldNames)
{
    TSequence s;
    // The state is read from form text in which most lines are of no interest: position, font, an
    // event and a data block over several lines have to be passed over to reach Text and Checked.
    // The grid's size and cells come from the property text instead.
    s.Controls = {
        {"TrsLnProtocolCO",
         "object TrsLnProtocolCO: TEdit\r\n  Left = 4\r\n  Font.Name = 'Tahoma'\r\n  OnChange = X\r\n"
         "  Glyph.Data = {\r\n    0A0B}\r\n  Text = 'old'\r\nend\r\n",
         ""},
        {"TrsLnClearLinesAfterSendCB",
         "object TrsLnClearLinesAfterSendCB: TCheckBox\r\n  Checked = True\r\nend\r\n", ""},
        {"TrsLnLinesSG", "object TrsLnLinesSG: TStringGrid\r\nend\r\n",
         "ColCount = 2\r\nRowCount = 3\r\nCells[0, 1] = first\r\nsecond line\r\nCells[1, 1] = b\r\n"},
    };
    // The widget is returned without a parent; the unique_ptrs below take it over and delete its
    // controls with it.
    auto sheet = [](int Tag) {
        auto *w = new QWidget;
        w->setProperty("Tag", Tag);
        TFormBuilder b(w);
        b.Edit("Protocol", "P");
        b.CheckBox("ClearLinesAfterSend", "C");
        b.Grid("Lines", 2, 2, 0, 1);
        return w;
    };
    std::unique_ptr<QWidget> lines(sheet(8)), other(sheet(9));
    // The same step goes to two sheets alike except for their Tag, so a difference in the result
    // can come only from the sheet number.
    ApplyToSheet(s, lines.get());
    ApplyToSheet(s, other.get());
    EXPECT_EQ(lines->findChild<QLineEdit *>("Protocol")->text(), "old");
    EXPECT_TRUE(lines->findChild<QCheckBox *>("ClearLinesAfterSend")->isChecked());
    auto *grid = lines->findChild<TStringGrid *>("Lines");
    // The grid was built with two rows, so the recorded RowCount has been applied before the
    // cells.
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(0, 1), "first") << "a cell is cut at CR LF";
    EXPECT_EQ(grid->Cell(1, 1), "b");
    EXPECT_EQ(other->findChild<QLineEdit *>("Protocol")->text(), "") << "old names only on sheet 8";
    EXPECT_FALSE(other->findChild<QCheckBox *>("ClearLinesAfterSend")->isChecked());
}

TEST(RecordedOperations, Grids)
{
    TSequences list{TSequence("A", 7, "\x1bP\r")};
    TStringGrid grid(3, 1, 0, 1);
    FillSequenceGrid(list, &grid);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 0), QString::fromUtf8("Zwłoka[ms]"));
    EXPECT_EQ(grid.Cell(2, 1), "<ESC>P<CR>");
    // An empty list still leaves the heading and one blank row, and the text of the former step
    // must be gone from it.
    FillSequenceGrid({}, &grid);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "");

    TSeq steps;
    // Position -1 appends, and other positions insert before that index. The message goes to 0 and
    // the generator to 1, which pushes the operations file to the end, into grid row 3.
    AddOperationsFile(steps, "a.opr", -1, true);
    AddMessage(steps, "m", 0);
    AddGeneratorFile(steps, "g.txt", 1);
    // Valid indexes are 0 to 2 here, so 5, and 3 in the next call, lie past the end. Both calls
    // must change nothing.
    SetStepData(steps, 5, "ignored");
    DeleteStep(steps, 3);
    FillStepGrid(steps, &grid);
    // One heading row and three steps.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(QStringList({grid.Cell(0, 1), grid.Cell(0, 2), grid.Cell(0, 3)}),
              QStringList({QString::fromUtf8("Wiadomość"), "Generator", "Operacje"}));
    EXPECT_EQ(grid.Cell(2, 3), "Tak");
    EXPECT_EQ(grid.Cell(2, 1), "Nie");
}

TEST(RecordedOperations, SequenceListFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("l.lpr");
    TSeq steps;
    // The angle brackets, the ampersand and the quotes have meaning in XML, so they must be
    // escaped when written and restored when read.
    AddMessage(steps, QString::fromUtf8("Włóż <papier> & \"czekaj\""), -1);
    AddOperationsFile(steps, "sub/a.opr", -1, true);
    SaveToFile(steps, name);
    // The step already in the list must be gone after LoadFromFile, while AppendFromFile below
    // adds its two to the two present.
    TSeq read{{"keep", 1, false}};
    LoadFromFile(read, name);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Data, steps[0].Data);
    EXPECT_TRUE(read[1].Repeat);
    AppendFromFile(read, name);
    EXPECT_EQ(read.size(), 4u) << "append keeps the steps";

    WriteAll(name, "<?xml version=\"1.0\"?><Items>"
                   "<Item><id>0</id><data>zero</data></Item>"
                   "<Item><data>none</data></Item>"
                   "<Step><id>2</id><data>b.opr</data><repeat>1</repeat><x>?</x></Step>"
                   "<Item><id>2</id><data>c.opr</data><repeat>TRUE</repeat></Item>"
                   "<Item><id>2</id><data>d.opr</data><repeat>0</repeat></Item>"
                   "<Item><id>3</id></Item></Items>");
    LoadFromFile(read, name);
    ASSERT_EQ(read.size(), 4u) << "kind 0 and a step without kind are skipped";
    // The element's name does not matter, "Step" is read like "Item", and the unknown "x" inside
    // it is ignored. For repeat both 1 and TRUE count as true.
    EXPECT_EQ(read[0].Data, "b.opr");
    EXPECT_TRUE(read[0].Repeat);
    EXPECT_TRUE(read[1].Repeat);
    EXPECT_FALSE(read[2].Repeat);
    EXPECT_EQ(read[3].Kind, 3);
    // A step without data is kept with an empty text; it is a missing kind that drops one.
    EXPECT_EQ(read[3].Data, "");

    // The closing "Items" tag is missing, though the one item is complete. The list must change
    // only after the whole document has parsed, unlike LoadSequences, which keeps the records read
    // before the damage.
    WriteAll(name, "<Items><Item><id>1</id><data>m</data></Item>");
    EXPECT_THROW(LoadFromFile(read, name), EXmlError);
    EXPECT_THROW(AppendFromFile(read, name), EXmlError);
    EXPECT_EQ(read.size(), 4u) << "a malformed document leaves the list";
}
