// The creator's verification step: what it copies from the other steps when it is entered (header lines
// down to the last text, tax rates, office, service), the panels that expand one at a time, its check on
// the taxpayer's NIP, and pictures of the step in both themes for a person to look at.
#include "../shell/test_MainFormFixture.h"

#include "FiscalPrinter.TextHeader.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "Frame.Creator.VerificationFrame.h"
#include "Frame.Creator.h"
#include "Frame.OfflineCreator.h"
#include "TaxRateFrame.h"
#include "TestSupport.h"

#include <QGraphicsDropShadowEffect>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Returns the step at Index as the wanted type, or null when the frame there is of another type.
// GoogleTest allows ASSERT only in functions returning void, so a mismatch is recorded with EXPECT
// and null is still returned. Callers have to check the pointer before they use it.
template <class Step> Step *StepOf(TCreatorHostFrame &Creator, int Index)
{
    auto *step = qobject_cast<Step *>(Creator.FindFrame(Index));
    EXPECT_NE(step, nullptr) << "step " << Index;
    return step;
}

// A whole online creator with direct pointers to its verification step and the header text step it
// copies from. Creator must stay declared first, because members are initialised in declaration
// order and both pointers are looked up in it. A failed lookup here cannot end a test, so each
// test asserts Step itself.
struct VerificationStep : ::testing::Test {
    TCreatorFrame Creator;
    TFiscalizationVerificationFrame *Step =
        StepOf<TFiscalizationVerificationFrame>(Creator, TCreatorFrame::VerificationStepIndex);
    TFiscalizationHeaderTextFrame *HeaderText = StepOf<TFiscalizationHeaderTextFrame>(Creator, 3);

    void SetHeader(const QList<std::pair<int, QString>> &Texts)
    {
        THeaderLines *lines = Creator.HeaderLines();
        for (int i = 0; i < 10; ++i)
            lines->Items(i)->SetText(QString());
        for (const auto &[index, text] : Texts)
            lines->Items(index)->SetText(text);
    }
    // A step change happens only when another step was shown.
    void Enter()
    {
        // The detour over the service step lets a test call Enter() repeatedly and get a new copy
        // each time.
        Creator.SetStepIndex(TCreatorFrame::ServiceStepIndex);
        Creator.SetStepIndex(TCreatorFrame::VerificationStepIndex);
    }
    // Walks the memo block by block, so that empty lines count as well and a line's position still
    // tells its rate.
    QStringList TaxRateLines() const
    {
        QStringList result;
        for (QTextBlock block = Step->TaxRates->document()->begin(); block.isValid(); block = block.next())
            result << block.text();
        return result;
    }
};

TEST_F(VerificationStep, HeaderShowsTheLinesDownToTheLastTextAndTheirHeights)
{
    ASSERT_NE(Step, nullptr);
    struct Case {
        const char *Name;
        QList<std::pair<int, QString>> Texts;
        int Shown;
    };
    // One creator through all cases: a visit after a longer header hides what is no longer printed.
    const Case cases[] = {
        {"lines 1, 2 and 5", {{0, "ORBA"}, {1, "ul. Prosta 1"}, {4, "Warszawa"}}, 5},
        {"only line 10", {{9, "NIP 1234563218"}}, 10},
        {"lines 1 and 2", {{0, "ORBA"}, {1, "00-001 Warszawa"}}, 2},
        {"no text", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetHeader(c.Texts);
        Enter();
        int height = 0;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i + 1);
            // isHidden() reads the line's own state. The creator is not shown in this test, so
            // isVisible() would be false for every line.
            EXPECT_EQ(!Step->LineBackground[i]->isHidden(), i < c.Shown);
            EXPECT_EQ(Step->Line[i]->text(), HeaderText->Line[i]->text());
            if (i < c.Shown) {
                height += HeaderText->LineBackground[i]->height();
                // Shown lines stack without gaps, empty ones between texts included.
                EXPECT_EQ(Step->LineBackground[i]->y(), i * HeaderText->LineBackground[i]->height());
            }
        }
        // The panel must be as high as its shown lines together, and 0 when there are none.
        EXPECT_EQ(Step->TextHeaderLinesBackground->height(), height);
        if (c.Shown == 0) {
            EXPECT_EQ(height, 0);
        }
    }
}

TEST_F(VerificationStep, CopiesTheLooksOfAnInverseBoldLine)
{
    ASSERT_NE(Step, nullptr);
    THeaderLine *line = Creator.HeaderLines()->Items(0);
    line->SetText(QStringLiteral("ORBA"));
    line->SetBold(true);
    line->SetInverse(true);
    line->SetAlignment(TTextAlign::Trailing);
    // The header model is changed directly, so Update() is called before the step is entered and
    // copies the looks.
    Creator.HeaderLines()->Update();
    Creator.SetStepIndex(TCreatorFrame::VerificationStepIndex);
    EXPECT_TRUE(Step->Line[0]->font().bold());
    // alignment() also carries vertical flags, so the mask leaves only the horizontal part to
    // compare.
    EXPECT_EQ(Step->Line[0]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Step->Line[0]->styleSheet(), HeaderText->Line[0]->styleSheet());
    EXPECT_EQ(Step->LineBackground[0]->Fill().Color, HeaderText->LineBackground[0]->Fill().Color);
    // Two equal colours would also pass the line above if inversion changed nothing, so the
    // inverse line must differ from its plain neighbour.
    EXPECT_NE(Step->LineBackground[0]->Fill().Color, Step->LineBackground[1]->Fill().Color);
}

TEST_F(VerificationStep, TaxRatesOfficeAndServiceAsTheRunWillUseThem)
{
    ASSERT_NE(Step, nullptr);
    auto *rates = StepOf<TFiscalizationTaxRatesFrame>(Creator, 1);
    auto *office = StepOf<TFiscalizationTaxOfficeFrame>(Creator, 6);
    auto *service = StepOf<TFiscalizationServiceFrame>(Creator, 7);
    const auto editors = rates->Editors();
    for (int i = 0; i < int(editors.size()); ++i)
        editors[i]->SetDefaults(QChar('A' + i));
    // Undoes the default of D. Its line must remain with nothing after the colon, so that E to G
    // keep their places.
    editors[3]->SelectTaxRate(QString()); // D undefined
    office->SelectedTaxOffice->SetText(
        QStringLiteral("[1435] Pierwszy Urząd Skarbowy Warszawa - Śródmieście"));
    service->NIP->setText(QStringLiteral("5213000012"));
    service->ServiceName->SetValueText(QStringLiteral("SERWIS KAS"));
    service->ServicemanForename->setText(QStringLiteral("Jan"));
    service->ServicemanSurname->setText(QStringLiteral("Kowalski"));
    service->ServicemanIdentifier->setText(QStringLiteral("DEMO-001"));

    // TransferData() is called directly here, without a change of step, so the copying is tested
    // on its own.
    Step->TransferData();
    const QStringList expected = {"Stawka A: 23%", "Stawka B: 8%",   "Stawka C: 5%",  "Stawka D: ",
                                  "Stawka E: zw",  "Stawka F: brak", "Stawka G: brak"};
    EXPECT_EQ(TaxRateLines(), expected);
    EXPECT_EQ(Step->SelectedTaxOffice->Text(), office->SelectedTaxOffice->Text());
    EXPECT_EQ(Step->Service->Text(), QStringLiteral("5213000012: SERWIS KAS"));
    EXPECT_EQ(Step->Serviceman->Text(), QStringLiteral("Jan   Kowalski   DEMO-001"));

    // The saved service of the settings without a chosen serviceman: only the two separators.
    service->StoredServiceNIP->setText(QStringLiteral("5250000000"));
    service->StoredServiceName->setText(QStringLiteral("SERWIS ZAPISANY"));
    service->QLMCheckBoxSetSavedData->setChecked(true);
    ASSERT_TRUE(service->UsesSavedData());
    Step->TransferData();
    EXPECT_EQ(Step->Service->Text(), QStringLiteral("5250000000: SERWIS ZAPISANY"));
    // The three parts are joined by three blanks each time. With all parts empty the two
    // separators remain, which makes six blanks.
    EXPECT_EQ(Step->Serviceman->Text(), QStringLiteral("      "));
    // A rate changed afterwards replaces its line instead of adding one.
    editors[0]->SelectTaxRate(QStringLiteral("8%"));
    Step->TransferData();
    // The transfer has run three times by now, so a memo that was only appended to would hold 21
    // lines.
    EXPECT_EQ(TaxRateLines().size(), 7);
    EXPECT_EQ(TaxRateLines().first(), QStringLiteral("Stawka A: 8%"));
}

TEST_F(VerificationStep, WithoutTheTaxpayersNipTheCreatorCannotGoOn)
{
    ASSERT_NE(Step, nullptr);
    // The header has a text but the NIP field is empty, so the step is blocked by the missing
    // number and not by an empty header.
    SetHeader({{0, "ORBA"}});
    HeaderText->NIP->clear();
    Enter();
    EXPECT_FALSE(Step->GetIsPrepared());
    EXPECT_FALSE(Step->GetIsCompleted());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());

    HeaderText->NIP->setText(QStringLiteral("1234563218"));
    // The number is copied when the step is entered, so typing it in the header step is not enough
    // by itself.
    Enter();
    EXPECT_EQ(Step->NIP->text(), QStringLiteral("1234563218"));
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());

    // Clearing empties every copy and blocks the step again.
    Step->ClearData();
    EXPECT_TRUE(Step->NIP->text().isEmpty());
    EXPECT_EQ(Step->TextHeaderLinesBackground->height(), 0);
    EXPECT_TRUE(Step->LineBackground[0]->isHidden());
    EXPECT_TRUE(Step->Line[0]->text().isEmpty());
    // Seven empty lines remain, not an empty memo, so each rate keeps its line.
    EXPECT_EQ(TaxRateLines(), QStringList(7, QString()));
    EXPECT_TRUE(Step->Serviceman->Text().isEmpty());
    EXPECT_FALSE(Step->GetIsCompleted());
}

// The collapsed tax-rate panel shows its first four lines (A to D) whole, none cut by its edge; expanded
// it shows all seven.
TEST_F(VerificationStep, TheCollapsedTaxRatesShowFourWholeLines)
{
    ASSERT_NE(Step, nullptr);
    Enter();
    Creator.show();
    // The positions of the memo's lines are measured below, so the window must really be on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Creator));
    // Counts the lines that fit completely above the panel's lower edge. That edge is first
    // converted to the viewport's coordinates: a panel 100 high with the memo at y 30 and its
    // viewport at 1 leaves 69. A line from 50 to 68 is whole, one from 60 to 78 is cut and fails
    // the test, and one starting at 69 or lower is simply out of sight.
    const auto lastWhole = [this] {
        const int visible =
            Step->TaxRatesBackground->height() - Step->TaxRates->y() - Step->TaxRates->viewport()->y();
        int whole = 0;
        for (QTextBlock block = Step->TaxRates->document()->begin(); block.isValid(); block = block.next()) {
            // The block's line in the memo's viewport, as it is drawn.
            const QRect line = Step->TaxRates->cursorRect(QTextCursor(block));
            // QRect::bottom() is one less than top plus height, while QRectF::bottom() is the
            // exact sum. The conversion keeps a line from passing as whole when its last pixel row
            // is cut.
            const QRectF at(line);
            if (at.bottom() <= visible)
                ++whole;
            else if (at.top() < visible)
                ADD_FAILURE() << "line " << block.blockNumber() << " is cut by the panel's edge";
        }
        return whole;
    };
    EXPECT_EQ(lastWhole(), 4);
    Step->TaxRatesBackgroundClick();
    EXPECT_EQ(lastWhole(), 7);
    Step->TaxRatesBackgroundClick();
}

TEST_F(VerificationStep, OnePanelExpandsAtATimeAndCollapsesToItsFormerGeometry)
{
    ASSERT_NE(Step, nullptr);
    // The geometries are noted before the first click, as the state each panel must return to.
    const QRect logo = Step->GraphicLogoBackground->geometry();
    const QRect header = Step->TextHeaderBackground->geometry();
    const QRect rates = Step->TaxRatesBackground->geometry();

    Step->GraphicLogoBackgroundClick();
    EXPECT_TRUE(Step->GraphicLogoBackgroundShadow->isEnabled());
    const QRect expanded = Step->GraphicLogoBackground->geometry();
    EXPECT_EQ(expanded.topLeft(), logo.topLeft());
    EXPECT_EQ(expanded.width(), logo.width());
    // QRect::bottom() is the last row inside the picture, so 1 is added to reach the first row
    // below it, and at least 4 more pixels must follow. A picture at y 30 and 100 high ends at
    // 129, so the panel must be at least 134 high.
    EXPECT_GE(expanded.height(), Step->Image->geometry().bottom() + 1 + 4);

    // Opening the header panel puts the logo panel back first.
    Step->TextHeaderBackgroundClick();
    EXPECT_FALSE(Step->GraphicLogoBackgroundShadow->isEnabled());
    EXPECT_EQ(Step->GraphicLogoBackground->geometry(), logo);
    EXPECT_TRUE(Step->TextHeaderBackgroundShadow->isEnabled());

    // The header panel is still open at this point, so this click must both close it and open the
    // rates.
    Step->TaxRatesBackgroundClick();
    EXPECT_EQ(Step->TextHeaderBackground->geometry(), header);
    EXPECT_FALSE(Step->TextHeaderBackgroundShadow->isEnabled());
    EXPECT_GE(Step->TaxRatesBackground->height(), Step->TaxRates->geometry().bottom() + 1 + 4);

    // A second click on the open panel closes it.
    Step->TaxRatesBackgroundClick();
    EXPECT_FALSE(Step->TaxRatesBackgroundShadow->isEnabled());
    EXPECT_EQ(Step->TaxRatesBackground->geometry(), rates);

    // A click with the mouse on the panel does the same.
    Creator.resize(1024, 640);
    Creator.show();
    Creator.SetStepIndex(TCreatorFrame::VerificationStepIndex);
    QTest::mouseClick(Step->TaxRatesBackground, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(Step->TaxRatesBackgroundShadow->isEnabled());
    QTest::mouseClick(Step->GraphicLogoBackground, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(Step->TaxRatesBackgroundShadow->isEnabled());
    EXPECT_TRUE(Step->GraphicLogoBackgroundShadow->isEnabled());

    // And from the keyboard: a focused panel shows its marked border and opens with Space or Enter.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(Step->TextHeaderBackground, &focusIn);
    EXPECT_TRUE(Step->TextHeaderBackground->IsMarked());
    // The mouse left the logo panel open, so the key must close that one as well. Return then
    // closes the header panel again, as a second click would.
    QTest::keyClick(Step->TextHeaderBackground, Qt::Key_Space);
    EXPECT_TRUE(Step->TextHeaderBackgroundShadow->isEnabled());
    EXPECT_FALSE(Step->GraphicLogoBackgroundShadow->isEnabled());
    QTest::keyClick(Step->TextHeaderBackground, Qt::Key_Return);
    EXPECT_FALSE(Step->TextHeaderBackgroundShadow->isEnabled());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Step->TextHeaderBackground, &focusOut);
    EXPECT_FALSE(Step->TextHeaderBackground->IsMarked());
}

TEST(VerificationInHosts, EnteringTheStepTakesOverTheDataInBothCreators)
{
    TCreatorFrame online;
    TOfflineCreatorFrame offline;
    const std::pair<TCreatorHostFrame *, int> hosts[] = {
        {&online, TCreatorFrame::VerificationStepIndex},
        {&offline, TOfflineCreatorFrame::VerificationStepIndex}};
    // The verification step has a different index in each creator, but in both the header text
    // step lies five places before it and the summary one after it.
    for (const auto &[host, index] : hosts) {
        SCOPED_TRACE(host->objectName().toStdString());
        auto *step = StepOf<TFiscalizationVerificationFrame>(*host, index);
        auto *headerText = StepOf<TFiscalizationHeaderTextFrame>(*host, index - 5);
        auto *summary = StepOf<TFiscalizationSummaryFrame>(*host, index + 1);
        // StepOf only records a wrong type and returns null, so all three pointers are checked
        // before the first one is used.
        ASSERT_TRUE(step && headerText && summary);
        headerText->NIP->setText(QStringLiteral("1234563218"));
        THeaderLine *line = host->HeaderLines()->Items(0);
        line->SetText(QStringLiteral("ORBA S.A."));
        // Setting the text alone does not say what the words mean. This field marks them as the
        // name, and the summary looks for that mark.
        line->AddField(QStringLiteral("ORBA S.A."), TInformationType::Name);
        host->SetStepIndex(index);
        EXPECT_EQ(step->NIP->text(), QStringLiteral("1234563218"));
        EXPECT_EQ(step->Line[0]->text(), QStringLiteral("ORBA S.A."));
        EXPECT_TRUE(step->QLMButtonSend->isHidden());
        // The summary's taxpayer name comes from the shared header model's Name words.
        host->SetStepIndex(index + 1);
        EXPECT_EQ(summary->MerchantName->Text(), QStringLiteral("ORBA S.A."));
        EXPECT_EQ(summary->MerchantNIP->Text(), QStringLiteral("1234563218"));
    }
}

// ---- Pictures ----

class VerificationScreens : public MainFormTest {};

TEST_F(VerificationScreens, CollapsedAndWithTheHeaderOpenInBothThemes)
{
    // Must run before the demo file is loaded from the training folder.
    PrepareTrainingModeFiles();
    const QString demo = GetTrainingDataFolder(false) +
                         QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_80_kreator.txt");
    const QString folder = testsupport::outputDir("screens");
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        TCreatorFrame creator;
        creator.resize(1024, 640);
        creator.SetCreatorMode(TCreatorMode::Training);
        creator.SetDeviceCategory(TDeviceCategory::General);
        creator.SetTheme(theme);
        creator.show();
        const QString suffix = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        creator.LoadCreatorDataFromFile(demo);
        // One inverse line after an empty one, to see both in the copy.
        THeaderLine *line = creator.HeaderLines()->Items(4);
        line->SetText(QStringLiteral("Sklep nr 5"));
        line->SetInverse(true);
        creator.HeaderLines()->Update();

        creator.SetStepIndex(TCreatorFrame::VerificationStepIndex);
        auto *step = StepOf<TFiscalizationVerificationFrame>(creator, TCreatorFrame::VerificationStepIndex);
        ASSERT_NE(step, nullptr);
        // The demo data has to bring a graphic logo, or the picture of the open logo panel would
        // show nothing of interest.
        EXPECT_FALSE(step->Image->Bitmap().isNull());
        const QImage collapsed = creator.grab().toImage();
        EXPECT_TRUE(collapsed.save(folder + "/step-verification-" + suffix + ".png"));
        step->TextHeaderBackgroundClick();
        const QImage expanded = creator.grab().toImage();
        EXPECT_TRUE(expanded.save(folder + "/step-verification-header-" + suffix + ".png"));
        // The open panel covers what lay below it.
        EXPECT_NE(collapsed, expanded);
        // Closes the header panel, so the third picture shows the logo panel opened from the
        // collapsed state.
        step->TextHeaderBackgroundClick();
        step->GraphicLogoBackgroundClick();
        EXPECT_TRUE(creator.grab().save(folder + "/step-verification-logo-" + suffix + ".png"));
    }
}

} // namespace
