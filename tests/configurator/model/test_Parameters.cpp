/*
 * Checks the parameter table, the single parameter, the parameter list and its settings file
 * without any device. Values are set as raw strings, shown as the display form of a choice line,
 * written to a file in that form and mapped back to raw strings on loading. The table's texts live
 * in variables shared by the whole process, and so does the translation function used while
 * loading. A test that changes either has to put it back, or later tests see the wrong language.
 * The file tests work in a temporary directory and look at the stored bytes as well as the
 * reloaded values.
 */
#include "FiscalPrinter.Parameters.h"

#include <gtest/gtest.h>

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Gives numbers in list order, so comparing with an exact list checks both which parameters a
// filter left visible and that filtering did not reorder them.
QList<int> VisibleIndexes(const TFiscalPrinterParams &params)
{
    QList<int> result;
    for (const auto &p : params)
        if (p->Visible())
            result.append(p->Index());
    return result;
}

TFiscalPrinterParam Param(int index, const QString &value)
{
    return TFiscalPrinterParam(index, value, true, true);
}

TEST(ParameterTable, RowsNumbersAndEditorKinds)
{
    const std::vector<TOption> &rows = Options();
    ASSERT_EQ(rows.size(), 355u);
    // The numbers run from 0 to 363 with nine gaps, and 364 - 9 gives the 355 rows expected above.
    // A row added to or removed from the table needs both this set and that count changed.
    const QSet<int> missing{109, 110, 148, 149, 198, 208, 209, 212, 333};
    int expected = 0;
    QList<int> checked, wlan;
    for (const TOption &row : rows) {
        // A loop rather than a single test, because gaps can be adjacent: after row 108 the
        // expected number goes from 109 through 110 to 111. A duplicate, misplaced or gap number
        // in the table then fails the comparison below.
        while (missing.contains(expected))
            ++expected;
        ASSERT_EQ(row.OptionIndex, expected);
        ++expected;
        ASSERT_NE(row.OptionLabel, nullptr);
        ASSERT_NE(row.OptionInfo, nullptr);
        if (row.EditorClass == TEditorClass::CheckedComboBox)
            checked.append(row.OptionIndex);
        if (row.EditorClass == TEditorClass::WLANSSIDComboBox)
            wlan.append(row.OptionIndex);
        // Every choice row's default names one of its lines (or bits of them).
        if (row.EditorClass == TEditorClass::ComboBox && !row.Info().isEmpty()) {
            // The default value is run through the same lookup the program uses for display, so a
            // default without a matching line shows up as an empty text. Rows without choice lines
            // are left out because they have nothing to match.
            TFiscalPrinterParam p = Param(row.OptionIndex, row.DefaultValue);
            EXPECT_FALSE(p.GetSelectedText().isEmpty()) << row.OptionIndex;
        }
    }
    // The loop alone would also accept a table that ends early; ending at 364 proves that 363 was
    // the last row.
    EXPECT_EQ(expected, 364);
    EXPECT_EQ(checked, (QList<int>{141, 222, 321}));
    EXPECT_EQ(wlan, (QList<int>{151, 227, 228, 229, 230, 231, 232, 233, 234, 235}));

    const TFiscalPrinterParam p337 = Param(337, "");
    EXPECT_EQ(p337.Option().Label(),
              QStringLiteral("Zarządzanie opcją 335: \"Zezwalaj na sieć 2G w modemie\""));
    EXPECT_EQ(Param(141, "").Option().DefaultValue, "7");
    EXPECT_EQ(Param(321, "").Option().DefaultValue, "126");
    EXPECT_EQ(Param(127, "").Option().DefaultValue, "1.00000000");
    EXPECT_EQ(Param(151, "").Option().DefaultValue, "");
}

TEST(ParameterTable, LabelsAreReadThroughTheMessageVariables)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    TFiscalPrinterParam *width = params.GetByIndex(64);
    ASSERT_NE(width, nullptr);
    // Compares addresses, not texts: the option refers to the message variable itself. That is
    // what lets a later assignment to the variable reach parameters that already exist.
    EXPECT_EQ(width->Option().OptionLabel, &rstrParameterName0064);
    EXPECT_EQ(width->Option().Label(), QStringLiteral("Szerokość wydruku"));

    // A rewritten variable (a language change) shows in parameters made before the change.
    const QString polish = rstrParameterName0064;
    rstrParameterName0064 = "Paper width";
    EXPECT_EQ(width->Option().Label(), "Paper width");
    // The filter reads the current text and ignores case, so "paper" finds "Paper width" in a list
    // made while the label was still Polish.
    params.FilterByName("paper");
    EXPECT_EQ(VisibleIndexes(params), QList<int>{64});
    // The variable is global, so it must be restored for the tests that follow. The checks in
    // between are EXPECT and not ASSERT, so a failure there still reaches this line.
    rstrParameterName0064 = polish;
    EXPECT_EQ(PolishOriginalOf(&rstrParameterName0064), polish);

    const std::vector<TParameterMessage> &messages = ParameterMessages();
    // Each of the 355 rows has two messages, the name at an even position and the info text right
    // after it. Position 2 * 64 works for number 64 only because no gap comes before it; number
    // 111 is the 110th row, so its name would be at 2 * 109.
    ASSERT_EQ(messages.size(), 710u);
    EXPECT_EQ(messages[2 * 64].Name, "rstrParameterName0064");
    EXPECT_EQ(messages[2 * 64].Variable, &rstrParameterName0064);
    EXPECT_EQ(messages[2 * 64 + 1].Name, "rstrParameterInfo0064");
    const auto translatable = std::count_if(messages.begin(), messages.end(),
                                            [](const TParameterMessage &m) { return m.Translatable; });
    // 710 messages less the name and info of four rows, 710 - 8.
    EXPECT_EQ(translatable, 702); // the texts of 360 to 363 stay Polish
    EXPECT_FALSE(messages.back().Translatable);
}

TEST(ParameterDisplay, ChoiceValuesShowAsTheirLinesDisplayForm)
{
    // The shown text is the part of the line after its number, and the value picks the line by
    // number. Row 11's line "1 – Tak" is shown as "TAK", while row 64 keeps its lower-case "mm",
    // so the case of a display form cannot be assumed. A value that selects no line gives an empty
    // text and no error.
    struct Case {
        int index;
        const char *value;
        const char *shown;
    };
    const Case cases[] = {
        {64, "0", "57 mm"},
        {64, "1", "80 mm"},
        {2, "9", "9 Z 9"},
        {97, "0", "0 (MINIMALNA)"},
        {26, "0", "PC  PP1 PP2  -  PC2"},
        {26, "2", " -  PP1 PP2 PC  PC2"}, // only the first en dash becomes a hyphen before the cut
        {11, "1", "TAK"},
        {40, "3", "29X29"},
        {171, "1", "UŚPIENIE"},
        {11, "7", ""}, // no such line
        {11, "2", ""},
        {11, "-1", ""},
        {11, "", ""},
        {11, "abc", ""},
        {11, " 1", ""}, // values are parsed strictly
        {11, "1.0", ""},
        {78, "0", ""}, // empty choice list
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "=" + c.value);
        const TFiscalPrinterParam p = Param(c.index, QString::fromUtf8(c.value));
        EXPECT_EQ(p.GetSelectedText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(p.ToString(), QString::fromUtf8(c.shown));
    }
    // Items come in the order of the lines, here the same as the values 0 and 1.
    EXPECT_EQ(Param(64, "").GetItems(), (QStringList{"57 mm", "80 mm"}));
    EXPECT_TRUE(Param(78, "").GetItems().isEmpty());
}

TEST(ParameterDisplay, SetSelectedTextTakesTheFirstExactDisplayForm)
{
    TFiscalPrinterParam p = Param(64, "0");
    // The value starts at "0" and moves to "1" first, so the loop below can tell "left alone" from
    // "reset to the first line". Matching is exact on the display form: another letter case, the
    // full line with its number and an empty text are all refused without touching the value.
    p.SetSelectedText("80 mm");
    EXPECT_EQ(p.Value(), "1");
    for (const char *unknown : {"80 MM", "1 – 80 mm", "", "90 mm"}) {
        p.SetSelectedText(QString::fromUtf8(unknown));
        EXPECT_EQ(p.Value(), "1") << unknown;
    }
    // Starting from an empty value shows that setting a text does not need a valid choice to be
    // there already.
    TFiscalPrinterParam rotation = Param(339, "");
    rotation.SetSelectedText("ZAWSZE WŁĄCZONY");
    EXPECT_EQ(rotation.Value(), "2");
}

TEST(ParameterDisplay, CheckedValuesAsTextsAndIndexes)
{
    struct Case {
        const char *value;
        const char *texts;
        QList<int> indexes;
    };
    const Case cases[] = {
        {"5", "1 - na paragonie, 4 - na pozostałych", {0, 2}},
        {"7", "1 - na paragonie, 2 - na fakturze, 4 - na pozostałych", {0, 1, 2}},
        {"8", "", {3}}, // a bit without a line empties the texts
        {"-1", "", {}},
        {"0", "", {}},
        {"x", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const TFiscalPrinterParam p = Param(141, c.value);
        EXPECT_EQ(p.GetCheckedTexts(), QString::fromUtf8(c.texts));
        EXPECT_EQ(p.ToString(), QString::fromUtf8(c.texts));
        EXPECT_EQ(p.GetCheckedIndexes(), c.indexes);
    }

    TFiscalPrinterParam p = Param(141, "0");
    p.SetCheckedTexts(QStringLiteral("2 - na fakturze, nieznana"));
    EXPECT_EQ(p.Value(), "2");
    p.SetCheckedTexts(QStringLiteral("4 - na pozostałych, 1 - na paragonie"));
    EXPECT_EQ(p.Value(), "5");
    p.SetCheckedTexts("nic");
    EXPECT_EQ(p.Value(), "0");
    // Index 2 adds 4 and index 0 adds 1, while 7 is dropped because row 141 has no such line. The
    // same index is accepted by row 321 below.
    p.SetCheckedIndexes({2, 0, 7});
    EXPECT_EQ(p.Value(), "5");

    // Row 321 has eight lines, bit 7 included.
    TFiscalPrinterParam status = Param(321, "126");
    // 126 is 2 + 4 + 8 + 16 + 32 + 64, that is bits 1 to 6; adding bit 7 (128) gives 254.
    EXPECT_EQ(status.GetCheckedIndexes(), (QList<int>{1, 2, 3, 4, 5, 6}));
    status.SetCheckedIndexes(status.GetCheckedIndexes() << 7);
    EXPECT_EQ(status.Value(), "254");
}

TEST(ParameterDisplay, UnknownNumbersAndFreeTextRows)
{
    // A number outside the table keeps its place in the list as an entry with index -1, so
    // positions still match the request. 110 is one of the gaps and 400 lies past the end.
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64, 110, 400, 151});
    ASSERT_EQ(params.Count(), 4);
    for (int i : {1, 2}) {
        TFiscalPrinterParam *p = params[i];
        // A value is set so that the empty text below comes from the missing table row and not
        // from an empty value.
        p->SetValue("5");
        EXPECT_EQ(p->Index(), -1);
        EXPECT_TRUE(p->Option().Label().isEmpty());
        EXPECT_TRUE(p->ToString().isEmpty());
    }
    EXPECT_EQ(params.GetByIndex(110), nullptr);
    EXPECT_EQ(params.GetByIndex(400), nullptr);
    EXPECT_EQ(params.GetByIndex(64), params[0]);
    // Rows without numbered choices show the value itself, including a WLAN name such as 151.
    params[3]->SetValue(QStringLiteral("Sieć"));
    EXPECT_EQ(params[3]->ToString(), QStringLiteral("Sieć"));
    EXPECT_EQ(Param(0, "120").ToString(), "120");
}

// GoogleTest builds a new fixture object for each test, so the flags and filters changed here do
// not carry over. With two parameters marked as not existing, 353 of the 355 can be shown.
class ParameterFilters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device does not report 136 and 85.
        params.GetByIndex(136)->SetExists(false);
        params.GetByIndex(85)->SetExists(false);
    }
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
};

TEST_F(ParameterFilters, ByIndexByNameAndByList)
{
    // The filter looks for the digits anywhere in the number, which is why 236 and 360 both match.
    // 136 matches too but stays hidden because it does not exist.
    params.FilterByIndex("36");
    EXPECT_EQ(VisibleIndexes(params), (QList<int>{36, 236, 336, 360, 361, 362, 363}));

    // An empty filter text matches each existing parameter, so it works as a way to clear the
    // filter.
    params.FilterByIndex("");
    EXPECT_EQ(params.GetVisibleCount(), 353);
    EXPECT_EQ(params.GetExistingCount(), 353);

    for (const char *name : {"kontrast", "KONTRAST", "KoNtRaSt"}) {
        params.FilterByName(name);
        EXPECT_EQ(VisibleIndexes(params), (QList<int>{2, 30})) << name;
    }
    // 168 was hidden by the previous filter and comes back, so a filter starts from the full list
    // and does not narrow the last result.
    params.FilterByName(QStringLiteral("wyświetlacza klienta"));
    EXPECT_EQ(VisibleIndexes(params), (QList<int>{168}));
    params.FilterByName("");
    EXPECT_EQ(params.GetVisibleCount(), 353);

    // 85 does not exist on the device and 999 is not in the table; both are ignored without an
    // error.
    params.FilterIndexes({64, 85, 999});
    EXPECT_EQ(VisibleIndexes(params), QList<int>{64});
    params.FilterAll();
    EXPECT_EQ(params.GetVisibleCount(), 353);
    EXPECT_FALSE(params.GetByIndex(136)->Visible());

    params.SetDeviceName("X");
    // Reset also makes the two missing parameters exist again, which brings the count from 353 to
    // 355, and it forgets the device.
    params.Reset();
    EXPECT_EQ(params.GetVisibleCount(), 355);
    EXPECT_TRUE(params.DeviceName().isEmpty());
}

} // namespace

namespace {

class ParameterFile : public ::testing::Test {
protected:
    // The translation function is process-wide; clearing it keeps a test that installed one from
    // affecting how later tests load their files.
    void TearDown() override { SetParameterTextTranslation({}); }

    QString File(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // The file's text, lines without their CR LF.
    QStringList Lines(const QString &fileName) const
    {
        // The reader has to accept both encodings: with a byte-order mark the three mark bytes are
        // skipped and the rest is UTF-8, otherwise the bytes are taken as Windows-1250.
        const QByteArray raw = testsupport::readFile(fileName);
        const QString text =
            raw.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(raw.mid(3)) : TConverter::AnsiToStr(raw);
        return text.split(QStringLiteral("\r\n"));
    }

    QTemporaryDir dir;
};

TEST_F(ParameterFile, RoundTripKeepsValuesFlagsAndTheDevice)
{
    TFiscalPrinterParams saved = TFiscalPrinterParams::CreateAll();
    saved.SetDeviceName("QUELMAR VIREO");
    saved.SetDeviceVersion("3.02");
    const QList<std::pair<int, QString>> values{
        {64, "0"},
        {141, "5"},
        {26, "2"},                     // display form begins with a blank
        {10, "2"},                     // display form ends with a blank
        {0, " 120 "},                  // blanks around a free text
        {67, "\"AB\""},                // a text in quotes
        {151, QStringLiteral("Sieć")}, // Polish letters
        {136, "1"},                    // set below as not reported by the device
    };
    for (const auto &[index, value] : values)
        saved.GetByIndex(index)->SetValue(value);
    saved.GetByIndex(136)->SetExists(false);
    {
        // The block ends the life of the TIniFile before the file is read back, so the checks see
        // the finished file.
        TIniFile ini(File("a.cfg"));
        saved.SaveToIniFile(ini);
    }
    const QStringList lines = Lines(File("a.cfg"));
    // Parameter 2 was never given a value, so it is saved as an empty text while still marked as
    // existing. Texts that begin or end with a blank are put in quotes, which keeps those blanks
    // through the reload.
    for (const char *line : {"[Device]", "Name=QUELMAR VIREO", "Version=3.02", "[Parameters]", "Exists_64=1",
                             "64=57 mm", "141=1 - na paragonie, 4 - na pozostałych", "Exists_136=0",
                             "136=WŁĄCZONA", "2=", "Exists_2=1", "26=\" -  PP1 PP2 PC  PC2\"", "0=\" 120 \""})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;

    TFiscalPrinterParams loaded = TFiscalPrinterParams::CreateAll();
    // Set to something other than the saved "1", so the check below can tell that the value was
    // not loaded.
    loaded.GetByIndex(136)->SetValue("0");
    TIniFile ini(File("a.cfg"));
    loaded.LoadFromIniFile(ini);
    EXPECT_EQ(loaded.DeviceName(), "QUELMAR VIREO");
    EXPECT_EQ(loaded.DeviceVersion(), "3.02");
    for (const auto &[index, value] : values) {
        if (index == 136)
            continue;
        EXPECT_EQ(loaded.GetByIndex(index)->Value(), value) << index;
        EXPECT_TRUE(loaded.GetByIndex(index)->Visible());
    }
    EXPECT_FALSE(loaded.GetByIndex(136)->Exists());
    EXPECT_FALSE(loaded.GetByIndex(136)->Visible());
    EXPECT_EQ(loaded.GetByIndex(136)->Value(), "0"); // not read for a parameter the device lacks
    EXPECT_EQ(loaded.GetExistingCount(), 354);
}

TEST_F(ParameterFile, FilesStayWindows1250WithoutAByteOrderMark)
{
    // Texts as the reader holds device bytes (each byte's Windows-1250 character, the undefined 0x81 as
    // itself), Polish letters and the euro sign: all of them bytes of Windows-1250.
    TFiscalPrinterParams saved = TFiscalPrinterParams::CreateSelected({105, 151, 64});
    // Going through AnsiToStr gives the characters a device read would produce for these bytes.
    saved[0]->SetValue(TConverter::AnsiToStr("\x86\x8D\xA5\x81"));
    saved[1]->SetValue(QStringLiteral("Łódź €"));
    saved[2]->SetValue("1");
    {
        TIniFile ini(File("a.cfg"));
        saved.SaveToIniFile(ini);
    }
    const QByteArray raw = testsupport::readFile(File("a.cfg"));
    EXPECT_TRUE(raw.startsWith("[Device]\r\n"));
    EXPECT_TRUE(raw.contains("\r\n105=\x86\x8D\xA5\x81\r\n"));
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break the "d" would become part of \xF3.
    EXPECT_TRUE(raw.contains("\r\n151=\xA3\xF3"
                             "d\x9F \x80\r\n"));
    TFiscalPrinterParams loaded = TFiscalPrinterParams::CreateSelected({105, 151, 64});
    loaded.LoadFromIniFile(TIniFile(File("a.cfg")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded[i]->Value(), saved[i]->Value()) << i;

    // A character Windows-1250 lacks becomes "?", as in the Windows programs' files; the file is not
    // switched to another encoding for it.
    saved[1]->SetValue(QStringLiteral("Café Ж"));
    {
        TIniFile ini(File("a.cfg"));
        saved.SaveToIniFile(ini);
    }
    // é has a Windows-1250 byte (E9) and survives; only the Cyrillic letter turns into a question
    // mark.
    const QByteArray again = testsupport::readFile(File("a.cfg"));
    EXPECT_TRUE(again.startsWith("[Device]\r\n"));
    EXPECT_TRUE(again.contains("\r\n151=Caf\xE9 ?\r\n"));
}

// An earlier version wrote parameter files as UTF-8 with a byte-order mark, which the Windows programs cannot
// read: saving into such a file turns it back into Windows-1250, its other lines kept.
TEST_F(ParameterFile, AFileTurnedIntoUtf8IsTurnedBack)
{
    const QString name = File("u.cfg");
    // Both non-ASCII characters have a Windows-1250 byte: C4 85 is ą and becomes B9, E2 80 A0 is †
    // and becomes 86. Parameter 105 is not in the list saved below, so its line can only survive
    // by being carried over and converted.
    testsupport::writeFile(name, "\xEF\xBB\xBF; kopia \xC4\x85\r\n[Device]\r\nName=A\r\n[Parameters]\r\n"
                                 "Exists_105=1\r\n105=\xE2\x80\xA0\r\n");
    TFiscalPrinterParams saved = TFiscalPrinterParams::CreateSelected({64});
    saved[0]->SetValue("1");
    {
        TIniFile ini(name);
        saved.SaveToIniFile(ini);
    }
    const QByteArray raw = testsupport::readFile(name);
    EXPECT_TRUE(raw.startsWith("; kopia \xB9\r\n[Device]\r\n")) << raw.left(20).toHex().constData();
    EXPECT_TRUE(raw.contains("\r\n105=\x86\r\n"));
    EXPECT_TRUE(raw.contains("\r\n64=80 mm\r\n"));
    EXPECT_FALSE(raw.contains("\xEF\xBB\xBF"));
}

TEST_F(ParameterFile, MissingKeysAndUnparsableValuesLeaveValuesAlone)
{
    testsupport::writeFile(File("b.cfg"), "[Device]\r\nName=X\r\n"
                                          "[Parameters]\r\n"
                                          "64=80 mm\r\n"                  // no Exists_64
                                          "Exists_65=1\r\n65=OGROMNA\r\n" // no such choice
                                          "Exists_11=abc\r\n11=TAK\r\n"   // not a number: not existing
                                          "Exists_2=2\r\n2=3 Z 9\r\n"     // any non-zero number exists
                                          "Exists_141=1\r\n141=2 - na fakturze, nieznana\r\n"
                                          "Exists_0=1\r\n"                             // no value key
                                          "Exists_26=1\r\n26=-  PP1 PP2 PC  PC2\r\n"); // blank lost
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateAll();
    params.SetDeviceVersion("1.0");
    // The value "1" marks these four, so any unwanted change by the load shows.
    for (int index : {64, 65, 11, 0})
        params.GetByIndex(index)->SetValue("1");
    TIniFile ini(File("b.cfg"));
    params.LoadFromIniFile(ini);

    EXPECT_EQ(params.DeviceName(), "X");
    EXPECT_EQ(params.DeviceVersion(), "1.0");
    const TFiscalPrinterParam *width = params.GetByIndex(64);
    EXPECT_FALSE(width->Exists());
    EXPECT_FALSE(width->Visible());
    EXPECT_EQ(width->Value(), "1");
    EXPECT_TRUE(params.GetByIndex(65)->Exists());
    EXPECT_EQ(params.GetByIndex(65)->Value(), "1");
    EXPECT_FALSE(params.GetByIndex(11)->Exists());
    EXPECT_EQ(params.GetByIndex(2)->Value(), "3");
    EXPECT_EQ(params.GetByIndex(141)->Value(), "2");
    EXPECT_EQ(params.GetByIndex(0)->Value(), "1");
    // The line begins with a blank that the file has lost, and it is still recognised, so matching
    // while loading does not depend on the outer blanks.
    EXPECT_EQ(params.GetByIndex(26)->Value(), "2");
    // The five are 65, 2, 141, 0 and 26; a missing or non-numeric Exists key counts as not
    // existing.
    EXPECT_EQ(params.GetVisibleCount(), 5);

    // A choice value with no line is saved as an empty text, and that file leaves the value unchanged.
    TFiscalPrinterParams odd = TFiscalPrinterParams::CreateSelected({11});
    odd[0]->SetValue("7");
    {
        TIniFile out(File("c.cfg"));
        odd.SaveToIniFile(out);
    }
    EXPECT_TRUE(Lines(File("c.cfg")).contains("11="));
    // Changed away from "7" so that the load has a valid value it could spoil.
    odd[0]->SetValue("0");
    odd.LoadFromIniFile(TIniFile(File("c.cfg")));
    EXPECT_EQ(odd[0]->Value(), "0");
}

// A tiny stand-in for the translator's dictionary: Polish texts of the table and their English forms.
QString TestDictionary(const QString &polish)
{
    static const QHash<QString, QString> english{
        {QStringLiteral("0 – Nie\r\n1 – Tak"), QStringLiteral("0 – No\r\n1 – Yes")},
        {QStringLiteral("1 - na paragonie\r\n2 - na fakturze\r\n4 - na pozostałych"),
         QStringLiteral("1 - on receipts\r\n2 - on invoices\r\n4 - on other printouts")},
        // Deliberately crosswise, so only the order of the lookups decides.
        {QStringLiteral("0 – Włączony\r\n1 – Wyłączony"), QStringLiteral("0 – Wyłączony\r\n1 – Włączony")},
    };
    // A text without an entry gives an empty string, which callers take as "no translation".
    return english.value(polish);
}

// Rewrites the choice lists the way the translator does on a language change.
void SwitchLanguage(bool toEnglish)
{
    for (const TParameterMessage &m : ParameterMessages()) {
        // The lookup goes by the Polish original and not by the variable's current text, so
        // switching twice in the same direction, or back, works from any state.
        const QString english = TestDictionary(m.Polish);
        if (!english.isEmpty())
            *m.Variable = toEnglish ? english : m.Polish;
    }
}

TEST_F(ParameterFile, ChoiceTextsLoadUnderEitherLanguage)
{
    // With this function installed the loader can recognise a text saved in the language that is
    // not current.
    SetParameterTextTranslation(TestDictionary);
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({11, 141, 12});
    params[0]->SetValue("1");
    params[1]->SetValue("5");
    params[2]->SetValue("1");

    SwitchLanguage(true);
    {
        TIniFile english(File("en.cfg"));
        params.SaveToIniFile(english);
    }
    SwitchLanguage(false);
    {
        TIniFile polish(File("pl.cfg"));
        params.SaveToIniFile(polish);
    }
    EXPECT_TRUE(Lines(File("en.cfg")).contains("11=YES"));
    EXPECT_TRUE(Lines(File("en.cfg")).contains("141=1 - on receipts, 4 - on other printouts"));
    EXPECT_TRUE(Lines(File("pl.cfg")).contains("11=TAK"));

    for (bool loadInEnglish : {false, true}) {
        SwitchLanguage(loadInEnglish);
        for (const char *name : {"en.cfg", "pl.cfg"}) {
            SCOPED_TRACE(std::string(name) + (loadInEnglish ? " in English" : " in Polish"));
            TFiscalPrinterParams loaded = TFiscalPrinterParams::CreateSelected({11, 141, 12});
            loaded.LoadFromIniFile(TIniFile(File(name)));
            EXPECT_EQ(loaded[0]->Value(), "1");
            EXPECT_EQ(loaded[1]->Value(), "5");
            // Row 12's English lines are its Polish lines crosswise: a text is taken in the current
            // language when it is one of its lines, so the same file loads differently.
            const bool savedInEnglish = QString::fromUtf8(name) == "en.cfg";
            // For example, pl.cfg holds "Wyłączony" for value 1; under English lines that text
            // belongs to 0, so 0 is loaded.
            EXPECT_EQ(loaded[2]->Value(), savedInEnglish == loadInEnglish ? "1" : "0");
        }
    }
    // TearDown clears only the translation function, so the texts must be turned back to Polish
    // here.
    SwitchLanguage(false);
}

TEST_F(ParameterFile, DeviceAndVersionCheck)
{
    // Name and version are compared without outer blanks and without regard to case, Polish
    // letters included. An empty list does not match a file that names a device, but two empty
    // sides do match.
    struct Case {
        const char *fileName, *fileVersion, *listName, *listVersion;
        bool ok;
    };
    const Case cases[] = {
        {"  quelmar Vireo ", " 3.02a", "QUELMAR VIREO", "3.02A", true},
        {"Ąbc", "1", "ąBC", "1", true},
        {"QUELMAR VIREO", "3.02", "QUELMAR VIREO", "3.03", false},
        {"QUELMAR VIREO", "3.02", "", "", false},
        {"", "", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString fileName = File("d.cfg");
        // Each case starts from no file, so keys of the previous case cannot take part.
        QFile::remove(fileName);
        TIniFile ini(fileName);
        ini.WriteString("Device", "Name", QString::fromUtf8(c.fileName));
        ini.WriteString("Device", "Version", QString::fromUtf8(c.fileVersion));
        TFiscalPrinterParams params;
        params.SetDeviceName(QString::fromUtf8(c.listName));
        params.SetDeviceVersion(QString::fromUtf8(c.listVersion));
        // The preset "old" proves that both outputs are filled even when the check fails. They are
        // trimmed but keep the file's letter case.
        QString name = "old", version = "old";
        EXPECT_EQ(params.DeviceAndVersionOK(ini, name, version), c.ok);
        EXPECT_EQ(name, QString::fromUtf8(c.fileName).trimmed());
        EXPECT_EQ(version, QString::fromUtf8(c.fileVersion).trimmed());
    }
}

} // namespace
