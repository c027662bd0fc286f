#include "FiscalPrinter.Parameters.h"

#include <gtest/gtest.h>

#include <QSet>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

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
    const QSet<int> missing{109, 110, 148, 149, 198, 208, 209, 212, 333};
    int expected = 0;
    QList<int> checked, wlan;
    for (const TOption &row : rows) {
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
            TFiscalPrinterParam p = Param(row.OptionIndex, row.DefaultValue);
            EXPECT_FALSE(p.GetSelectedText().isEmpty()) << row.OptionIndex;
        }
    }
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
    EXPECT_EQ(width->Option().OptionLabel, &rstrParameterName0064);
    EXPECT_EQ(width->Option().Label(), QStringLiteral("Szerokość wydruku"));

    // A rewritten variable (a language change) shows in parameters made before the change.
    const QString polish = rstrParameterName0064;
    rstrParameterName0064 = "Paper width";
    EXPECT_EQ(width->Option().Label(), "Paper width");
    params.FilterByName("paper");
    EXPECT_EQ(VisibleIndexes(params), QList<int>{64});
    rstrParameterName0064 = polish;
    EXPECT_EQ(PolishOriginalOf(&rstrParameterName0064), polish);

    const std::vector<TParameterMessage> &messages = ParameterMessages();
    ASSERT_EQ(messages.size(), 710u);
    EXPECT_EQ(messages[2 * 64].Name, "rstrParameterName0064");
    EXPECT_EQ(messages[2 * 64].Variable, &rstrParameterName0064);
    EXPECT_EQ(messages[2 * 64 + 1].Name, "rstrParameterInfo0064");
}

TEST(ParameterDisplay, ChoiceValuesShowAsTheirLinesDisplayForm)
{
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
    EXPECT_EQ(Param(64, "").GetItems(), (QStringList{"57 mm", "80 mm"}));
    EXPECT_TRUE(Param(78, "").GetItems().isEmpty());
}

TEST(ParameterDisplay, SetSelectedTextTakesTheFirstExactDisplayForm)
{
    TFiscalPrinterParam p = Param(64, "0");
    p.SetSelectedText("80 mm");
    EXPECT_EQ(p.Value(), "1");
    for (const char *unknown : {"80 MM", "1 – 80 mm", "", "90 mm"}) {
        p.SetSelectedText(QString::fromUtf8(unknown));
        EXPECT_EQ(p.Value(), "1") << unknown;
    }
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
    p.SetCheckedIndexes({2, 0, 7});
    EXPECT_EQ(p.Value(), "5");

    // Row 321 has eight lines, bit 7 included.
    TFiscalPrinterParam status = Param(321, "126");
    EXPECT_EQ(status.GetCheckedIndexes(), (QList<int>{1, 2, 3, 4, 5, 6}));
    status.SetCheckedIndexes(status.GetCheckedIndexes() << 7);
    EXPECT_EQ(status.Value(), "254");
}

TEST(ParameterDisplay, UnknownNumbersAndFreeTextRows)
{
    TFiscalPrinterParams params = TFiscalPrinterParams::CreateSelected({64, 110, 400, 151});
    ASSERT_EQ(params.Count(), 4);
    for (int i : {1, 2}) {
        TFiscalPrinterParam *p = params[i];
        p->SetValue("5");
        EXPECT_EQ(p->Index(), -1);
        EXPECT_TRUE(p->Option().Label().isEmpty());
        EXPECT_TRUE(p->ToString().isEmpty());
    }
    EXPECT_EQ(params.GetByIndex(110), nullptr);
    EXPECT_EQ(params.GetByIndex(400), nullptr);
    EXPECT_EQ(params.GetByIndex(64), params[0]);
    params[3]->SetValue(QStringLiteral("Sieć"));
    EXPECT_EQ(params[3]->ToString(), QStringLiteral("Sieć"));
    EXPECT_EQ(Param(0, "120").ToString(), "120");
}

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
    params.FilterByIndex("36");
    EXPECT_EQ(VisibleIndexes(params), (QList<int>{36, 236, 336, 360, 361, 362, 363}));

    params.FilterByIndex("");
    EXPECT_EQ(params.GetVisibleCount(), 353);
    EXPECT_EQ(params.GetExistingCount(), 353);

    for (const char *name : {"kontrast", "KONTRAST", "KoNtRaSt"}) {
        params.FilterByName(name);
        EXPECT_EQ(VisibleIndexes(params), (QList<int>{2, 30})) << name;
    }
    params.FilterByName(QStringLiteral("wyświetlacza klienta"));
    EXPECT_EQ(VisibleIndexes(params), (QList<int>{168}));
    params.FilterByName("");
    EXPECT_EQ(params.GetVisibleCount(), 353);

    params.FilterIndexes({64, 85, 999});
    EXPECT_EQ(VisibleIndexes(params), QList<int>{64});
    params.FilterAll();
    EXPECT_EQ(params.GetVisibleCount(), 353);
    EXPECT_FALSE(params.GetByIndex(136)->Visible());

    params.SetDeviceName("X");
    params.Reset();
    EXPECT_EQ(params.GetVisibleCount(), 355);
    EXPECT_TRUE(params.DeviceName().isEmpty());
}

} // namespace
