// The tax office step: the filter over the built-in table, the two ways to choose an office, its prepared
// state with and without CanBeUnprepared, its keys, and the grid's colours in both themes.

#include "Common.Conversions.h"
#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "TaxOffices.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so Step begins untouched every time, with no
// filter, no choice and no edits. A test types into the two filter fields, reads what the frame
// made of that in the grid, the caption and the two buttons, and may then commit a choice. Tests
// that need another starting state build their own frame beside it.
class TaxOfficeStep : public ::testing::Test {
protected:
    // Both fields are written on every call, so nothing from an earlier filter remains, and an
    // empty QString clears its field. Nothing here asks for a refresh: the frame has to react to
    // the text change itself.
    void Filter(const QString &code, const QString &name)
    {
        Step.TaxOfficeCode->setText(code);
        Step.TaxOfficeName->setText(name);
    }
    TFiscalizationTaxOfficeFrame Step;
};

} // namespace

TEST_F(TaxOfficeStep, TheCodeFilterListsEveryOfficeWhoseCodeHoldsIt)
{
    // Checked before any filter is typed, because the captions below and the row count after
    // ClearData build on the same 400.
    EXPECT_EQ(Step.TotalTaxOfficesCount, 400);
    EXPECT_EQ(Step.QLMPanelTaxOffices->CaptionText(),
              QStringLiteral("Lista urzędów skarbowych ( 400 z 400 ):"));
    Filter(QStringLiteral("14"), QString());
    int expected = 0;
    // The expected count comes from the table itself, by the rule that the digits may stand
    // anywhere in the code, not just at its start. contains() gives a bool, which adds 0 or 1.
    for (const TTaxOffice &office : TaxOfficesArray())
        expected += office.KodUrzedu.contains(QStringLiteral("14"));
    // With no match the row loop below would check nothing and still pass, so the test stops here
    // instead.
    ASSERT_GT(expected, 1);
    EXPECT_EQ(Step.TaxOfficesGrid->rowCount(), expected);
    for (int row = 0; row < Step.TaxOfficesGrid->rowCount(); ++row)
        EXPECT_TRUE(Step.TaxOfficesGrid->item(row, 0)->text().contains(QStringLiteral("14")));
    EXPECT_EQ(Step.QLMPanelTaxOffices->CaptionText(),
              QStringLiteral("Lista urzędów skarbowych ( %1 z 400 ):").arg(expected));
    // Rows are listed, so one can be taken over. The name field is empty, so the typed text cannot
    // become an office of its own.
    EXPECT_TRUE(Step.TransferSelected->isEnabled());
    EXPECT_FALSE(Step.SetAsSelected->isEnabled());
}

TEST_F(TaxOfficeStep, WybierzOnlyForAnOfficeTheTableDoesNotHold)
{
    // A new office needs a code, a name that is more than blanks, and no row matching both. Code
    // 1435 is in the table, yet with "Księżyc" it counts as new because no row holds the two
    // together. "14" with "Warszawa" still finds rows, so it does not.
    const struct {
        const char *code, *name;
        bool newOffice;
    } cases[] = {
        {"9999", "Urząd Skarbowy na Księżycu", true},
        {"9999", "   ", false},
        {"", "Księżyc", false},
        {"1435", "Księżyc", true},
        {"1435", "", false},
        {"14", "Warszawa", false},
    };
    for (const auto &c : cases) {
        Filter(QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(Step.SetAsSelected->isEnabled(), c.newOffice) << c.code << " " << c.name;
        // The expectation is taken from the grid, so the table of cases need not say which of them
        // leave rows.
        EXPECT_EQ(Step.TransferSelected->isEnabled(), Step.TaxOfficesGrid->rowCount() > 0) << c.code;
    }
    // The last case left the filter on "14" and "Warszawa", where the button is disabled, and
    // click() does nothing on a disabled button. The new office is therefore typed again first.
    Filter(QStringLiteral("9999"), QStringLiteral("Urząd Skarbowy na Księżycu"));
    Step.SetAsSelected->click();
    EXPECT_EQ(Step.SelectedTaxOffice->Text(), QStringLiteral("[9999] Urząd Skarbowy na Księżycu"));
    EXPECT_TRUE(Step.GetIsCompleted());
    EXPECT_TRUE(Step.IsModified());
}

TEST_F(TaxOfficeStep, TheMarkedRowBecomesTheChoice)
{
    // The name is typed in lower case while the table has "Śródmieście", so the match must ignore
    // case for Polish letters too. Exactly one row has to remain, because the click below relies
    // on the row the frame marked by itself.
    Filter(QStringLiteral("1435"), QStringLiteral("śródmieście"));
    ASSERT_EQ(Step.TaxOfficesGrid->rowCount(), 1);
    Step.TransferSelected->click();
    EXPECT_EQ(Step.SelectedTaxOffice->Text(),
              QStringLiteral("[1435] Pierwszy Urząd Skarbowy Warszawa - Śródmieście"));
    // Without a marked row nothing is chosen, but the step counts as edited.
    TFiscalizationTaxOfficeFrame other;
    // The handler is called directly, so whether the button is enabled plays no part in this case.
    other.TaxOfficesGrid->clearSelection();
    other.TransferSelectedClick();
    EXPECT_TRUE(other.SelectedTaxOffice->Text().isEmpty());
    EXPECT_TRUE(other.IsModified());
}

TEST_F(TaxOfficeStep, AnEmptyChoicePassesOnlyWithCanBeUnprepared)
{
    // Each pass uses its own frame, so the second cannot inherit a state from the first. With no
    // office chosen, prepared, completed and the Next button must all follow the flag alone.
    for (const bool mayPass : {false, true}) {
        TFiscalizationTaxOfficeFrame step;
        step.SetCanBeUnprepared(mayPass);
        step.CheckData();
        EXPECT_EQ(step.GetIsPrepared(), mayPass);
        EXPECT_EQ(step.GetIsCompleted(), mayPass);
        EXPECT_EQ(step.QLMButtonNext->isEnabled(), mayPass);
    }
}

TEST_F(TaxOfficeStep, KeepsTheChoiceAndTheFilterInItsSection)
{
    Filter(QStringLiteral("0202"), QString());
    Step.TransferSelected->click();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a_kreator.txt"));
    {
        // The inner scope ends this TIniFile before the file is read back as raw bytes.
        TIniFile ini(file);
        Step.SaveData(ini, QStringLiteral("TaxOfficeFrame"));
    }
    EXPECT_FALSE(Step.IsModified());
    // Comparing the whole file fixes the section name, the key order, the CRLF line ends and the
    // ANSI encoding. The empty name is still written as a key without a value.
    EXPECT_EQ(TConverter::AnsiToStr(testsupport::readFile(file)),
              QStringLiteral("[TaxOfficeFrame]\r\nSelectedTaxOffice=[0202] Urząd Skarbowy w Bolesławcu\r\n"
                             "TaxOfficeCode=0202\r\nTaxOfficeName=\r\n"));
    TFiscalizationTaxOfficeFrame loaded;
    TIniFile ini(file);
    loaded.LoadData(ini, QStringLiteral("TaxOfficeFrame"));
    EXPECT_EQ(loaded.SelectedTaxOffice->Text(), QStringLiteral("[0202] Urząd Skarbowy w Bolesławcu"));
    // One row shows that loading also applies the saved filter 0202 and does not merely restore
    // the chosen text.
    EXPECT_EQ(loaded.TaxOfficesGrid->rowCount(), 1);
    EXPECT_TRUE(loaded.GetIsCompleted());
    EXPECT_FALSE(loaded.IsModified());
    // Clearing drops the filter along with the choice, so the full table is listed again.
    loaded.ClearData();
    EXPECT_TRUE(loaded.SelectedTaxOffice->Text().isEmpty());
    EXPECT_EQ(loaded.TaxOfficesGrid->rowCount(), 400);
}

// What a person sees: the header, the marked row and the two row fills in each theme's colours.
TEST_F(TaxOfficeStep, TheGridIsDrawnInTheThemesColours)
{
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        TFiscalizationTaxOfficeFrame step;
        ChangeTheme(&step, theme);
        step.show();
        // Lets the events pending after show() run, so that the header and row heights used below
        // match the picture that is grabbed.
        QApplication::processEvents();
        const QImage grid = step.TaxOfficesGrid->grab().toImage();
        const TTaxOfficeGridColors &colors = TaxOfficeGridColors(theme);
        const int rowHeight = step.TaxOfficesGrid->rowHeight(0);
        // Samples the vertical middle of a row, two pixels from the left edge. With a header of 20
        // and rows of 18, row 1 is read at y = 20 + 18 + 9 = 47. Widget coordinates equal image
        // pixels only at a device pixel ratio of 1.
        const auto at = [&](int row) {
            return grid.pixel(2, step.TaxOfficesGrid->horizontalHeader()->height() + row * rowHeight +
                                     rowHeight / 2);
        };
        EXPECT_EQ(grid.pixel(2, 2), colors.HeaderFill) << int(theme);
        // The frame marks row 0 without being asked, so the plain fills can first be seen on rows
        // 1 and 2.
        EXPECT_EQ(at(0), colors.SelectedFill) << int(theme);
        EXPECT_EQ(at(1), colors.OddFill) << int(theme);
        EXPECT_EQ(at(2), colors.EvenFill) << int(theme);
        EXPECT_TRUE(step.grab().save(testsupport::outputDir("screens") + QStringLiteral("/tax-office-step-") +
                                     (theme == QLMBright ? "bright" : "dark") + ".png"));
    }
}

// Every program text of the three steps can be switched to English: each has a pair in the shipped
// dictionary (numbers, rates and dates are data, not texts).
TEST(CreatorStepTexts, EveryTextOfTheClockRatesAndTaxOfficeStepsHasADictionaryPair)
{
    QTemporaryDir dir;
    TTranslator translator;
    // The path lies in a new temporary directory that holds no DICT.TXT yet, so no pair can come
    // from a dictionary edited on this machine.
    translator.SetDictionary(dir.filePath(QStringLiteral("DICT.TXT")));
    // begin() and end() come from two separate calls, so PLK() has to hand out the same list both
    // times.
    const QSet<QString> polish(translator.PLK().begin(), translator.PLK().end());
    // Matches a text made up entirely of these characters, the empty text included. "23%" is
    // skipped as data, while "zw" contains letters and needs a pair.
    const QRegularExpression data(QStringLiteral(R"(^[\d.,:%…▲▼ ]*$)"));
    TFiscalizationDateAndTimeFrame clock;
    TFiscalizationTaxRatesFrame rates;
    TFiscalizationTaxOfficeFrame office;
    // Texts composed at run time (rebuilt from registered messages) and the calendar's own month names.
    QStringList composed = ControlTexts(clock.Calendar);
    // The caption carries the current counts, as in "400 z 400", so the finished text cannot be
    // looked up as one fixed entry.
    composed << office.QLMPanelTaxOffices->CaptionText();
    // Gathers every text without a pair, each one once, so a single failure lists them all.
    QStringList missing;
    for (TFiscalizationStepBasicFrame *step :
         std::initializer_list<TFiscalizationStepBasicFrame *>{&clock, &rates, &office}) {
        step->SetCreatorMode(TCreatorMode::Fiscalization);
        step->SetDeviceCategory(TDeviceCategory::General);
        for (const QString &text : ControlTexts(step))
            if (!data.match(text).hasMatch() && !composed.contains(text) && !polish.contains(text) &&
                !missing.contains(text))
                missing << text;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
