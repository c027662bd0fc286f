#include "Common.IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString Nbsp3 = QString(3, QChar(0x00A0));

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
};

// A settings file as the Windows program leaves it, in Windows-1250 with CR LF: a comment before the first
// section, mixed-case keys, quoted values, blanks around "=", the three-NBSP text of an unknown device field,
// a Polish value, a section this program does not know and a last line without line end.
const QByteArray Golden = "; Halvor2 settings\r\n"
                          "\r\n"
                          "[Settings]\r\n"
                          "Theme=1\r\n"
                          "  LANGUAGE = 0 \r\n"
                          "; window state below\r\n"
                          "WindowState=2\r\n"
                          "\r\n"
                          "[Service]\r\n"
                          "Name=\"  Serwis \xA3\xF3"
                          "d\xBF  \"\r\n"
                          "City='Bia\xB3ystok'\r\n"
                          "Note=\"unbalanced\r\n"
                          "Serial=\xA0\xA0\xA0\r\n"
                          "[Foreign]\r\n"
                          "x=\t\tkeep me\t \r\n"
                          "name=first\n"
                          "Name=second";

TEST_F(IniFileTest, ReadsGoldenFixtureLikeProfileRoutines)
{
    writeFile(path(), Golden);
    const TIniFile ini(path());
    struct Case {
        const char *section, *key;
        QString expected;
    } cases[] = {
        {"settings", "theme", "1"},
        {"SETTINGS", "Language", "0"},
        {"Settings", "WindowState", "2"},
        {"service", "NAME", QString::fromUtf8("  Serwis Łódż  ")}, // quotes stripped, inner blanks kept
        {"Service", "city", QString::fromUtf8("Białystok")},
        {"Service", "Note", "\"unbalanced"},
        {"Service", "Serial", Nbsp3}, // NO-BREAK SPACE is not trimmed
        {"Foreign", "X", "keep me"},
        {"Foreign", "NAME", "first"}, // first match wins
        {"Missing", "x", "<def>"},
        {"Settings", "Missing", "<def>"},
        {"Settings", "; window state below", "<def>"}, // comments are not keys
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadSections(), QStringList({"Settings", "Service", "Foreign"}));
    EXPECT_EQ(ini.ReadSection("service"), QStringList({"Name", "City", "Note", "Serial"}));
    EXPECT_EQ(ini.ReadSection("Foreign"), QStringList({"x", "name"}));
    EXPECT_TRUE(ini.ValueExists("SERVICE", "serial"));
    EXPECT_FALSE(ini.ValueExists("Service", "Street"));
    EXPECT_EQ(ini.Encoding(), TIniFile::TEncoding::Windows1250);
}

TEST_F(IniFileTest, WriteChangesOnlyTheValueInPlace)
{
    writeFile(path(), Golden);
    TIniFile(path()).WriteString("SETTINGS", "language", "1");
    QByteArray expected = Golden;
    expected.replace("  LANGUAGE = 0 \r\n", "  LANGUAGE =1\r\n");
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(IniFileTest, NewKeysAndSectionsGoToTheEnd)
{
    writeFile(path(), Golden);
    {
        TIniFile ini(path());
        ini.WriteString("settings", "CheckUpdates", "1"); // after the last key, above the blank line
        ini.WriteString("Servicemen", "Count", "0");      // a new section at the end of the file
        ini.WriteString("Service", "Street", QString::fromUtf8("Żółta"));
    }
    QByteArray expected = Golden;
    expected.replace("WindowState=2\r\n", "WindowState=2\r\nCheckUpdates=1\r\n");
    expected.replace("Serial=\xA0\xA0\xA0\r\n", "Serial=\xA0\xA0\xA0\r\nStreet=\xAF\xF3\xB3ta\r\n");
    expected += "\r\n[Servicemen]\r\nCount=0\r\n";
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(IniFileTest, NewFileIsWindows1250WithCrLf)
{
    {
        TIniFile ini(path());
        EXPECT_EQ(ini.ReadInteger("Settings", "Theme", 7), 7); // a missing file gives defaults
        ini.WriteString("DeviceInfo", "Serial", Nbsp3);
        ini.WriteString("DeviceInfo", "Name", QString::fromUtf8("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ €中"));
        ini.WriteBool("DeviceInfo", "Fiscal", true);
        ini.WriteBool("DeviceInfo", "Training", false);
    }
    EXPECT_EQ(readFile(path()),
              QByteArray("[DeviceInfo]\r\n"
                         "Serial=\xA0\xA0\xA0\r\n"
                         "Name=\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF \xA5\xC6\xCA\xA3\xD1\xD3"
                         "\x8C\x8F\xAF \x80?\r\n"
                         "Fiscal=1\r\n"
                         "Training=0\r\n"));
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("deviceinfo", "serial", ""), Nbsp3);
    EXPECT_EQ(ini.ReadString("DeviceInfo", "Name", ""), QString::fromUtf8("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ €?"));
}

TEST_F(IniFileTest, EveryByteSurvivesAnUntouchedLine)
{
    // Bytes the code page leaves undefined, LF-only line ends and odd lines must come back unchanged.
    QByteArray all = "[A]\r\nk=v\r\n[B]\nraw=";
    for (int b = 0x20; b < 0x100; ++b)
        all.append(char(b));
    all += "\n[C\r\nno key line\r\n";
    writeFile(path(), all);
    TIniFile(path()).WriteString("A", "k", "w");
    QByteArray expected = all;
    expected.replace("k=v", "k=w");
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(IniFileTest, WrittenValuesKeepUndefinedBytesAndMarkEachMissingCharacterOnce)
{
    // The five bytes the code page leaves undefined are written as the controls of the same number; a
    // character outside the code page is one "?", also when it takes a surrogate pair.
    const QString value =
        QString::fromUtf16(u"\u0081\u0083\u0088\u0090\u0098|\U0001F600|\xD83D|\xDE00|\u4E2D");
    TIniFile(path()).WriteString("A", "k", value);
    EXPECT_EQ(readFile(path()), QByteArray("[A]\r\nk=\x81\x83\x88\x90\x98|?|?|?|?\r\n"));
    EXPECT_EQ(TIniFile(path()).ReadString("A", "k", ""),
              QString::fromUtf16(u"\u0081\u0083\u0088\u0090\u0098|?|?|?|?"));
}

TEST_F(IniFileTest, ByteOrderMarkIsHonouredAndKept)
{
    struct Case {
        QByteArray bom;
        TIniFile::TEncoding encoding;
        QByteArray (*encode)(const QString &);
    } cases[] = {
        {"\xEF\xBB\xBF", TIniFile::TEncoding::Utf8Bom, [](const QString &s) { return s.toUtf8(); }},
        {"\xFF\xFE", TIniFile::TEncoding::Utf16LEBom,
         [](const QString &s) {
             return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
         }},
    };
    for (const Case &c : cases) {
        const QString before = QString::fromUtf8("[Sekcja]\r\nMiasto=Łódź\r\n; ©\r\n");
        writeFile(path(), c.bom + c.encode(before));
        TIniFile ini(path());
        EXPECT_EQ(ini.Encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString("sekcja", "miasto", ""), QString::fromUtf8("Łódź"));
        ini.WriteString("Sekcja", "Ulica", QString::fromUtf8("Ćma 中"));
        EXPECT_EQ(readFile(path()),
                  c.bom + c.encode(QString::fromUtf8("[Sekcja]\r\nMiasto=Łódź\r\nUlica=Ćma 中\r\n; ©\r\n")));
    }
}

// A UTF-16 file cut after an odd byte: the lines written after it stay aligned, what was readable stays so.
TEST_F(IniFileTest, OddByteAtTheEndOfUtf16FileDoesNotShiftNewLines)
{
    const auto utf16 = [](const QString &s) {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    writeFile(path(), "\xFF\xFE" + utf16(QStringLiteral("[A]\r\nk=1")) + "\x41");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", ""), QStringLiteral("1"));
    ini.WriteString("A", "m", QStringLiteral("2"));
    ini.WriteString("B", "n", QStringLiteral("3"));
    EXPECT_EQ(readFile(path()), "\xFF\xFE" + utf16(QStringLiteral("[A]\r\nk=1\r\nm=2\r\n[B]\r\nn=3\r\n")));
    const TIniFile again(path());
    EXPECT_EQ(again.ReadSectionValues("A"), QStringList({"k=1", "m=2"}));
    EXPECT_EQ(again.ReadString("B", "n", ""), QStringLiteral("3"));
}

TEST_F(IniFileTest, NumbersAndBooleans)
{
    writeFile(path(), "[N]\r\n"
                      "dec=-42\r\nplus=+7\r\nhex=0x1F\r\ndollar=$ff\r\nwrap=0xFFFFFFFF\r\n"
                      "big=9999999999\r\nbad=12abc\r\nempty=\r\nblank=  \r\nquoted=\"5\"\r\n"
                      "t=1\r\nt2=-3\r\nf=0\r\nword=true\r\n"
                      "pi=3.25\r\ncomma=3,25\r\nexp=1e-3\r\n");
    const TIniFile ini(path());
    struct IntCase {
        const char *key;
        int expected;
    } ints[] = {{"dec", -42}, {"plus", 7},   {"hex", 31},   {"dollar", 255}, {"wrap", -1},   {"big", 99},
                {"bad", 99},  {"empty", 99}, {"blank", 99}, {"quoted", 5},   {"missing", 99}};
    for (const IntCase &c : ints)
        EXPECT_EQ(ini.ReadInteger("N", c.key, 99), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInt64("N", "big", 0), 9999999999LL);

    struct BoolCase {
        const char *key;
        bool def, expected;
    } bools[] = {{"t", false, true},   {"t2", false, true},    {"f", true, false},
                 {"word", true, true}, {"word", false, false}, {"missing", true, true}};
    for (const BoolCase &c : bools)
        EXPECT_EQ(ini.ReadBool("N", c.key, c.def), c.expected) << c.key;

    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "pi", 0), 3.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "comma", -1), -1); // only "." separates decimals
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "exp", 0), 0.001);

    TIniFile out(path(QStringLiteral("out.ini")));
    out.WriteFloat("F", "a", 0.1 + 0.2);
    out.WriteFloat("F", "b", -1234.5);
    out.WriteInt64("F", "c", -9000000000LL);
    out.WriteInteger("F", "d", -5);
    EXPECT_EQ(readFile(path(QStringLiteral("out.ini"))),
              "[F]\r\na=0.3\r\nb=-1234.5\r\nc=-9000000000\r\nd=-5\r\n");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    writeFile(path(), "; top\r\n[A]\r\nk=1\r\nK=2\r\nother=3\r\n[b]\r\nx=1\r\n; about C\r\n[C]\r\ny=2\r\n"
                      "[B]\r\nz=3\r\n");
    TIniFile ini(path());
    ini.DeleteKey("a", "K"); // both lines go, so no duplicate surfaces afterwards
    ini.DeleteKey("A", "nothing");
    ini.EraseSection("B"); // every section of that name goes
    EXPECT_EQ(readFile(path()), "; top\r\n[A]\r\nother=3\r\n[C]\r\ny=2\r\n");
    EXPECT_FALSE(ini.ValueExists("A", "k"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "C"}));

    // A header without keys does not count as an existing section.
    writeFile(path(), "[Empty]\r\n; nothing\r\n[Full]\r\nk=\r\n");
    EXPECT_FALSE(ini.SectionExists("empty"));
    EXPECT_TRUE(ini.SectionExists("FULL"));
    EXPECT_EQ(ini.ReadSectionValues("Full"), QStringList({"k="}));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileKeepEachOthersKeys)
{
    TIniFile first(path());
    TIniFile second(path());
    EXPECT_EQ(first.ReadString("S", "a", "none"), "none"); // both have parsed the (missing) file
    EXPECT_EQ(second.ReadString("S", "b", "none"), "none");
    first.WriteString("S", "a", "1");
    second.WriteString("S", "b", "2");
    first.WriteString("T", "c", "3");
    EXPECT_EQ(second.ReadString("T", "c", ""), "3");
    EXPECT_EQ(readFile(path()), "[S]\r\na=1\r\nb=2\r\n[T]\r\nc=3\r\n");

    // A batch replays its writes over what another writer saved meanwhile.
    first.BeginUpdate();
    first.WriteString("S", "a", "10");
    second.WriteString("S", "b", "20");
    first.WriteString("U", "d", "4");
    EXPECT_EQ(first.ReadString("S", "b", ""), "20");
    first.EndUpdate();
    EXPECT_EQ(readFile(path()), "[S]\r\na=10\r\nb=20\r\n[T]\r\nc=3\r\n[U]\r\nd=4\r\n");
}

// Within a scope of current settings another object's save is seen at once, as outside it, and an edit by
// hand is seen by the first read of the next scope and by any read outside one.
TEST_F(IniFileTest, CurrentScopeSeesOwnSavesAtOnceAndHandEditsWithTheNextScope)
{
    writeFile(path(), "[S]\r\na=1\r\n");
    TIniFile reader(path());
    TIniFile writer(path());
    EXPECT_EQ(reader.ReadString("S", "a", ""), "1");     // parsed before any scope
    writeFile(path(), "[S]\r\na=2\r\nsize=changed\r\n"); // by hand, before the work begins
    {
        const TIniFile::TCurrentScope current;
        EXPECT_EQ(reader.ReadString("S", "a", ""), "2");
        writer.WriteString("S", "b", "3");
        EXPECT_EQ(reader.ReadString("S", "b", ""), "3");
        EXPECT_EQ(reader.ReadString("S", "a", ""), "2");
        reader.WriteString("S", "c", "4");
        EXPECT_EQ(writer.ReadString("S", "c", ""), "4");
        {
            const TIniFile::TCurrentScope nested;
            writer.WriteString("S", "d", "5");
            EXPECT_EQ(reader.ReadString("S", "d", ""), "5");
        }
        writeFile(path(), "[S]\r\na=by hand\r\n"); // while the work runs
        (void)reader.ReadString("S", "a", "");
    }
    EXPECT_EQ(reader.ReadString("S", "a", ""), "by hand");
    writeFile(path(), "[S]\r\na=again by hand, the same size\r\n");
    const TIniFile::TCurrentScope next;
    EXPECT_EQ(reader.ReadString("S", "a", ""), "again by hand, the same size");
    EXPECT_FALSE(reader.ValueExists("S", "b"));
}

// Objects made anew for each read inside a scope (as a page's frames make them) read the file once between
// saves and share what the first one read, but never another file's lines, nor a batch not yet saved.
TEST_F(IniFileTest, FreshObjectsInAScopeShareOneReadUntilASave)
{
    writeFile(path(), "[S]\r\na=1\r\n");
    writeFile(path("other.ini"), "[S]\r\na=other\r\n");
    const auto read = [](const QString &file) { return TIniFile(file).ReadString("S", "a", ""); };
    {
        const TIniFile::TCurrentScope current;
        EXPECT_EQ(read(path()), "1");
        writeFile(path(), "[S]\r\na=by hand\r\n"); // while the work runs: seen with the next scope
        EXPECT_EQ(read(path()), "1");
        EXPECT_EQ(read(path("other.ini")), "other");
        TIniFile batch(path());
        batch.BeginUpdate();
        batch.WriteString("S", "a", "unsaved");
        EXPECT_EQ(read(path()), "1");
        batch.CancelUpdate();
        TIniFile(path()).WriteString("S", "b", "2"); // a save of this program: every object looks again
        EXPECT_EQ(read(path()), "by hand");
        EXPECT_EQ(TIniFile(path()).ReadString("S", "b", ""), "2");
    }
    writeFile(path(), "[S]\r\na=3\r\n");
    EXPECT_EQ(read(path()), "3");
    const TIniFile::TCurrentScope next;
    EXPECT_EQ(read(path()), "3");
}

TEST_F(IniFileTest, BatchWritesOnceAtOutermostEnd)
{
    TIniFile ini(path());
    ini.BeginUpdate();
    ini.BeginUpdate();
    ini.WriteString("S", "a", "1");
    ini.WriteInteger("S", "b", 2);
    ini.EndUpdate();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(ini.ReadString("S", "a", ""), "1"); // the batch is visible to its own reads
    ini.EndUpdate();
    EXPECT_EQ(readFile(path()), "[S]\r\na=1\r\nb=2\r\n");

    // An unchanged value does not touch the file.
    writeFile(path(), "[S]\nb=2\n");
    ini.WriteInteger("S", "b", 2);
    EXPECT_EQ(readFile(path()), "[S]\nb=2\n");
}

// A file written key by key (a saved transmission log) costs O(1) a key: a new key of the section written
// last goes after its last line without a look at the section; a key of another section (a scan) and a
// section after the last keep their places as before.
TEST_F(IniFileTest, KeysAppendedToTheLastSectionLookAtNoLines)
{
    writeFile(path(), "[Head]\r\na=1\r\n; note\r\n[Log]\r\nCount=0\r\n");
    TIniFile ini(path());
    ini.BeginUpdate();
    const qint64 before = TIniFile::LinesVisited();
    for (int i = 0; i < 3000; ++i)
        ini.WriteString("Log", "Item" + QString::number(i), QString::number(i));
    const qint64 visited = TIniFile::LinesVisited() - before;
    EXPECT_LE(visited, 4) << "one look at the section, not one per key";
    ini.WriteString("Head", "b", "2"); // above the comment: a scan, the lines below move
    ini.WriteString("Log", "Last", "x");
    ini.WriteString("Tail", "k", "v");
    ini.WriteString("Tail", "l", "w");
    ini.EndUpdate();
    QByteArray expected = "[Head]\r\na=1\r\nb=2\r\n; note\r\n[Log]\r\nCount=0\r\n";
    for (int i = 0; i < 3000; ++i)
        expected += "Item" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    expected += "Last=x\r\n[Tail]\r\nk=v\r\nl=w\r\n";
    EXPECT_EQ(readFile(path()), expected);
    EXPECT_EQ(TIniFile(path()).ReadString("log", "item2999", ""), "2999");
}

TEST_F(IniFileTest, LineBreaksInValuesCannotPlantKeys)
{
    TIniFile ini(path());
    ini.WriteString("S", "name", "evil\r\n[Settings]\r\nTheme=9");
    EXPECT_EQ(ini.ReadSections(), QStringList({"S"}));
    EXPECT_EQ(readFile(path()), "[S]\r\nname=evil  [Settings]  Theme=9\r\n");
}

TEST_F(IniFileTest, FailedWriteRaisesAndKeepsTheFile)
{
    TIniFile ini(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
}

} // namespace
