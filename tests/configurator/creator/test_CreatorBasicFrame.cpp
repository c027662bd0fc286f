// The creator step base frame: display texts, flags and their events, moving between steps, the step index
// and the INI routines of the controls.

#include "Frame.Creator.BasicFrame.h"
#include "TestSupport.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(CreatorTexts, OutsideTheTablesAreEmptyAndFollowTheVariables)
{
    EXPECT_EQ(CreatorModeToStr(4), QStringLiteral("FISKALIZACJA"));
    EXPECT_EQ(CreatorModeToStr(5), QString());
    EXPECT_EQ(CreatorModeToStr(-1), QString());
    EXPECT_EQ(DeviceCategoryToStr(TDeviceCategory::Gastro), QStringLiteral("DO GASTRONOMII"));
    EXPECT_EQ(DeviceCategoryToStr(9), QString());
    // The text variable is shared by the whole process, so its value is put back at the end.
    // EXPECT_EQ does not leave the test on a mismatch, so the restoring line is still reached.
    const QString saved = rstrDeviceCategoryTaxi;
    rstrDeviceCategoryTaxi = QStringLiteral("TAXI");
    EXPECT_EQ(DeviceCategoryToStr(TDeviceCategory::Taxi), QStringLiteral("TAXI"));
    rstrDeviceCategoryTaxi = saved;
}

// A step that is prepared only when told so.
class TPickyStep : public TFiscalizationStepBasicFrame {
public:
    using TFiscalizationStepBasicFrame::TFiscalizationStepBasicFrame;
    bool Valid = false;
    // Valid is false from the start, so the step refuses to be prepared until a test sets the flag
    // and the check runs again.
    void CheckData() override { SetIsPrepared(Valid); }
};

// Puts each step on its own page of a stacked widget, First on page 0 and Second on page 1; the
// tests count on these numbers. The pages are children of Tabs and go with it.
struct StepOnTabs : ::testing::Test {
    QStackedWidget Tabs;
    TPickyStep *First = nullptr;
    TPickyStep *Second = nullptr;
    void SetUp() override
    {
        for (TPickyStep **step : {&First, &Second}) {
            auto *item = new QWidget(&Tabs);
            Tabs.addWidget(item);
            *step = new TPickyStep(item);
        }
    }
};

TEST_F(StepOnTabs, TheSameModeFiresNothingAndOfflineHidesTheSendButton)
{
    int fired = 0;
    First->FOnCreatorModeChange = [&](QObject *) { ++fired; };
    First->SetCreatorMode(TCreatorMode::Offline);
    EXPECT_EQ(fired, 1);
    // isHidden tells the button's own state; isVisible would be false here in any case, since Tabs
    // is never shown.
    EXPECT_TRUE(First->QLMButtonSend->isHidden());
    EXPECT_EQ(First->Mode->Text(), QStringLiteral("KREATOR OFFLINE"));
    // A marker text: setting the same mode again must leave the label alone, or the x would be
    // lost.
    First->Mode->SetText(QStringLiteral("x"));
    First->SetCreatorMode(TCreatorMode::Offline);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(First->Mode->Text(), QStringLiteral("x"));
    First->SetCreatorMode(TCreatorMode::Training);
    EXPECT_FALSE(First->QLMButtonSend->isHidden());
}

TEST_F(StepOnTabs, NextStepOnAnUnpreparedStepStaysUnlessItMayBeUnprepared)
{
    int next = 0;
    First->FOnNextStep = [&](QObject *) { ++next; };
    First->NextStep();
    EXPECT_EQ(Tabs.currentIndex(), 0);
    EXPECT_EQ(next, 0);
    First->SetCanBeUnprepared(true);
    First->NextStep();
    EXPECT_EQ(Tabs.currentIndex(), 1);
    EXPECT_EQ(next, 1);
    // Second is unprepared too and has no leave to be so, yet going back works: it does not depend
    // on the flag.
    Second->PrevStep();
    EXPECT_EQ(Tabs.currentIndex(), 0);
}

TEST_F(StepOnTabs, FlagHandlersRunAtOnceAndOnEverySet)
{
    QList<bool> seen;
    // Setting the handler runs it at once with the present state, which gives the first false in
    // the list. The handler reads the flag from the step, so the new value has to be stored before
    // the call.
    First->SetOnIsPreparedChange([&](QObject *sender) {
        EXPECT_EQ(sender, First);
        seen << First->GetIsPrepared();
    });
    First->SetIsPrepared(false); // unchanged, still reported
    First->Valid = true;
    First->CheckData();
    First->Unprepare(); // silent
    EXPECT_EQ(seen, (QList<bool>{false, false, true}));
    int completed = 0;
    First->SetOnIsCompletedChange([&](QObject *) { ++completed; });
    First->QLMButtonSend->click();
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(First->GetIsCompleted());
}

TEST_F(StepOnTabs, StepIndexAndTheLastFinderOfTheTabControl)
{
    TPickyStep loose;
    EXPECT_EQ(loose.GetStepIndex(), -1);
    // The order of these two calls matters: asking for the index also ties the tab control's
    // change event to the asking step. First asks last, so it alone is told when page 1 is shown,
    // though that page is Second's.
    EXPECT_EQ(Second->GetStepIndex(), 1);
    EXPECT_EQ(First->GetStepIndex(), 0);
    QList<QObject *> senders;
    First->FOnStepChange = [&](QObject *s) { senders << s; };
    Second->FOnStepChange = [&](QObject *s) { senders << s; };
    Tabs.setCurrentIndex(1);
    EXPECT_EQ(senders, (QList<QObject *>{First}));
}

TEST(CreatorStep, ThemeSwapsWhiteAndDarkBlueInTheStepImages)
{
    TFiscalizationStepBasicFrame step;
    step.StepIconImage->SetSVGText(QStringLiteral("<svg><rect style=\"fill:#FFFFFF\"/></svg>"));
    step.StepBackground->SetTheme(TQLMColorTheme::QLMBright);
    EXPECT_TRUE(step.StepIconImage->SVGText().contains(QStringLiteral("#104781")));
    step.StepBackground->SetTheme(TQLMColorTheme::QLMDark);
    EXPECT_TRUE(step.StepIconImage->SVGText().contains(QStringLiteral("#FFFFFF")));
}

TEST(CreatorStep, CategoryImageKeepsTheIconCentre)
{
    TFiscalizationStepBasicFrame step;
    // The centre is at 20 + 32 = 52 and 16 + 32 = 48. A 32 by 40 picture around it starts at 52 -
    // 16 = 36 and 48 - 20 = 28, the corner expected below.
    step.StepIconImage->setGeometry(20, 16, 64, 64);
    TQLMImage image;
    image.resize(32, 40);
    image.SetSVGText(QStringLiteral("<svg/>"));
    step.SetDeviceCategoryQLMImage(&image);
    EXPECT_EQ(step.StepIconImage->geometry(), QRect(36, 28, 32, 40));
    // A null image empties the icon, but the getter still returns the image set before it.
    step.SetDeviceCategoryQLMImage(nullptr);
    EXPECT_TRUE(step.StepIconImage->SVGText().isEmpty());
    EXPECT_EQ(step.DeviceCategoryQLMImage(), &image);
}

// ---- INI routines ----

struct IniRoutines : ::testing::Test {
    QTemporaryDir Dir;
    QString FileName() const { return Dir.filePath(QStringLiteral("steps.txt")); }
    QWidget Parent;
    // The object name matters because the routines build the keys from it, as in MemoLinesCount
    // for Memo. Parent owns the control, so the tests do not delete it.
    template <class T> T *Named(const char *name)
    {
        auto *control = new T(&Parent);
        control->setObjectName(QLatin1String(name));
        return control;
    }
};

TEST_F(IniRoutines, WriteTheKeysOfEachControl)
{
    auto *memo = Named<QPlainTextEdit>("Memo");
    auto *lines = Named<QPlainTextEdit>("Lines");
    lines->setPlainText(QStringLiteral("a\nb"));
    auto *combo = Named<QComboBox>("Combo");
    combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
    combo->setCurrentIndex(1);
    auto *check = Named<TQLMCheckBox>("QLMCheckBoxA");
    check->setChecked(true);
    auto *radio = Named<TQLMRadioButton>("QLMRadioB");
    {
        TIniFile ini(FileName());
        SaveMemo(ini, QStringLiteral("S"), memo);
        SaveMemo(ini, QStringLiteral("S"), lines);
        SaveComboBox(ini, QStringLiteral("S"), combo);
        SaveCheckBox(ini, QStringLiteral("S"), check);
        SaveRadioButton(ini, QStringLiteral("S"), radio);
    }
    // Compares whole bytes, which pins the order of the keys, the CRLF line ends and the numbering
    // from 0. An empty memo still writes its count of 0, and the check box and radio button use
    // the bare object name with 1 or 0.
    EXPECT_EQ(testsupport::readFile(FileName()),
              QByteArray("[S]\r\nMemoLinesCount=0\r\nLinesLinesCount=2\r\nLinesLine0=a\r\nLinesLine1=b\r\n"
                         "ComboItemsCount=2\r\nComboItem0=x\r\nComboItem1=y\r\nComboItemIndex=1\r\n"
                         "QLMCheckBoxA=1\r\nQLMRadioB=0\r\n"));
}

TEST_F(IniRoutines, MissingKeysEmptyListsAndKeepSingleValues)
{
    // The section exists but holds none of the controls' keys, so each load works from its
    // default: a list takes the count as 0 and is emptied, while a single value falls back to what
    // the control holds now.
    testsupport::writeFile(FileName(), "[S]\r\nOther=1\r\n");
    auto *memo = Named<QPlainTextEdit>("Memo");
    memo->setPlainText(QStringLiteral("old"));
    auto *combo = Named<QComboBox>("Combo");
    combo->addItems({QStringLiteral("x")});
    auto *edit = Named<QLineEdit>("Edit");
    edit->setText(QStringLiteral("kept"));
    auto *label = Named<TQLMLabel>("Label");
    label->SetText(QStringLiteral("kept too"));
    auto *parameter = Named<TQLMParameter>("Parameter");
    parameter->SetValueText(QStringLiteral("5"));
    auto *check = Named<TQLMCheckBox>("Check");
    check->setChecked(true);
    TIniFile ini(FileName());
    LoadMemo(ini, QStringLiteral("S"), memo);
    LoadComboBox(ini, QStringLiteral("S"), combo);
    LoadEdit(ini, QStringLiteral("S"), edit);
    LoadLabel(ini, QStringLiteral("S"), label);
    LoadParameter(ini, QStringLiteral("S"), parameter);
    LoadCheckBox(ini, QStringLiteral("S"), check);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));
    EXPECT_EQ(label->Text(), QStringLiteral("kept too"));
    EXPECT_EQ(parameter->GetValueText(), QStringLiteral("5"));
    EXPECT_TRUE(check->isChecked());
}

TEST_F(IniRoutines, AFalseCountReadsNoMoreEntriesThanTheSectionHoldsKeys)
{
    // The section has four keys in all, and that limits both lists whatever the counts claim. The
    // memo gets a and three empty lines for the absent keys, the combo x and three empty items.
    testsupport::writeFile(FileName(), "[S]\r\nMemoLinesCount=2000000000\r\nMemoLine0=a\r\n"
                                       "ComboItemsCount=2147483647\r\nComboItem0=x\r\n");
    auto *memo = Named<QPlainTextEdit>("Memo");
    auto *combo = Named<QComboBox>("Combo");
    TIniFile ini(FileName());
    LoadMemo(ini, QStringLiteral("S"), memo);
    LoadComboBox(ini, QStringLiteral("S"), combo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\n\n\n"));
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("x"));
}

TEST_F(IniRoutines, ReadBackWhatWasWritten)
{
    auto *memo = Named<QPlainTextEdit>("Memo");
    memo->setPlainText(QStringLiteral("one\n\nthree"));
    auto *combo = Named<QComboBox>("Combo");
    combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
    auto *edit = Named<QLineEdit>("Edit");
    edit->setText(QStringLiteral("Zażółć"));
    {
        TIniFile ini(FileName());
        SaveMemo(ini, QStringLiteral("S"), memo);
        SaveComboBox(ini, QStringLiteral("S"), combo);
        SaveEdit(ini, QStringLiteral("S"), edit);
    }
    // Clears the controls so that the values checked can come from the file alone.
    memo->clear();
    combo->clear();
    edit->clear();
    TIniFile ini(FileName());
    LoadMemo(ini, QStringLiteral("S"), memo);
    LoadComboBox(ini, QStringLiteral("S"), combo);
    LoadEdit(ini, QStringLiteral("S"), edit);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\n\nthree"));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("Zażółć"));
}

} // namespace
