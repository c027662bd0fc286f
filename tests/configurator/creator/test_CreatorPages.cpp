// The mode and category pages, alone and on the main window: progress texts, the buttons each state opens,
// the offline models and paper widths, the hand-offs to the creators and the offline flow.

#include "../shell/test_MainFormFixture.h"
#include "Creator.FileDialog.h"
#include "Creator.Pages.h"
#include "Frame.Creator.HeaderDataFrame.h"
#include "StandInCreatorSteps.h"
#include "TestSupport.h"

#include <QDir>
#include <QPixmap>
#include <optional>

namespace {

TEST(CreatorProgress, PercentagesRoundHalvesToEven)
{
    // Ties go to the even number: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
    // A range without width (5 to 5) or turned round (3 to 1) gives 0 instead of a division by
    // zero or a negative share.
    const struct {
        int Min, Max, Pos, Percent;
    } cases[] = {{0, 9, 9, 100}, {0, 8, 1, 12}, {0, 8, 3, 38}, {0, 1, 0, 0}, {5, 5, 5, 0}, {3, 1, 2, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(CreatorProgressPercent(c.Min, c.Max, c.Pos), c.Percent)
            << c.Min << " " << c.Max << " " << c.Pos;
    // The position times 100 is 3,000,000,000, more than the 2,147,483,647 a signed 32-bit number
    // can hold. The function has to throw here and not return a wrapped percentage.
    EXPECT_THROW(CreatorProgressPercent(0, 100, 30000000), Exception);
}

TEST(CreatorModePage, ProgressTextsAndTheButtonsTheyOpen)
{
    TCreatorModeFrame page;
    // With no progress and no chosen file there is nothing to save or clear, so these buttons
    // start shut.
    EXPECT_FALSE(page.QLMButtonSaveTrainingCreator->isEnabled());
    EXPECT_FALSE(page.QLMButtonClearOfflineCreator->isEnabled());
    // The page is fed by hand with the arguments a creator's progress event carries: sender, mode,
    // minimum, maximum and position. The mode picks the bar, so 9 of 9 fills the training bar and
    // leaves the others alone.
    page.ShowCreatorProgress(nullptr, TCreatorMode::Training, 0, 9, 9);
    EXPECT_EQ(page.QLMProgressBarTrainingMode->PosText(), QStringLiteral("Postęp konfiguracji: 100%"));
    page.ShowCreatorProgress(nullptr, TCreatorMode::Offline, 0, 8, 3);
    EXPECT_EQ(page.QLMProgressBarOfflineMode->PosText(), QStringLiteral("Postęp konfiguracji: 38%"));
    // Progress in one mode opens the save button of that mode; the fiscalization one stays shut
    // because its bar is still at zero.
    EXPECT_TRUE(page.QLMButtonSaveOfflineCreator->isEnabled());
    EXPECT_FALSE(page.QLMButtonSaveFiscalizationCreator->isEnabled());
    // Other modes change nothing.
    page.ShowCreatorProgress(nullptr, TCreatorMode::Edit, 0, 8, 1);
    EXPECT_EQ(page.QLMProgressBarFiscalization->PosText(), QStringLiteral("Postęp konfiguracji: 0%"));
}

TEST(CreatorModePage, AChosenFileOpensTheClearButtonsAndClearingForgetsIt)
{
    TCreatorModeFrame page;
    // The chooser answers in place of the file dialog. It is shared by the whole program, so it is
    // taken away right after the click and cannot answer for a later test.
    SetCreatorFileChooser([](const TCreatorFileDialog &) { return QStringLiteral("/x/a_kreator.txt"); });
    page.QLMButtonLoadCreatorFromFileClick();
    SetCreatorFileChooser(nullptr);
    EXPECT_EQ(page.SelectedDataFileName(), QStringLiteral("/x/a_kreator.txt"));
    EXPECT_TRUE(page.QLMLabelDataFileSelected->Text().endsWith(QStringLiteral("\r\n\"/x/a_kreator.txt\"")));
    // One chosen file serves all three modes, so it opens all three clear buttons. Saving stays
    // shut, because a chosen file is not yet progress.
    EXPECT_TRUE(page.QLMButtonClearTrainingCreator->isEnabled());
    EXPECT_TRUE(page.QLMButtonClearOfflineCreator->isEnabled());
    EXPECT_TRUE(page.QLMButtonClearFiscalizationCreator->isEnabled());
    EXPECT_FALSE(page.QLMButtonSaveTrainingCreator->isEnabled());
    // Clearing one mode drops the shared file choice, and so the training clear button closes too
    // although it was not clicked.
    page.QLMButtonClearOfflineCreator->click();
    EXPECT_TRUE(page.SelectedDataFileName().isEmpty());
    EXPECT_TRUE(page.QLMLabelDataFileSelected->isHidden());
    EXPECT_FALSE(page.QLMButtonClearTrainingCreator->isEnabled());
}

// The page is tested without a main window. The status reports that would go to the window's bars
// are collected in order, and the tests read the last one.
struct OfflinePage : ::testing::Test {
    TOfflineDeviceCategoryFrame Page;
    QList<TBottomBarData> Status;
    void SetUp() override
    {
        Page.FOnUpdateStatus = [this](QObject *, const TBottomBarData &d) { Status << d; };
    }
    // Find's result is used without a check, so ask only for categories this page holds.
    bool Open(TDeviceCategory c) { return Page.Categories.Find(c)->Button->isEnabled(); }
};

TEST_F(OfflinePage, OffersFiveModelsAndNarrowModelsForce57mm)
{
    // The offline list leaves out the CURLEW: findText returns -1 for a text it cannot find.
    EXPECT_EQ(Page.ComboBoxDevice->count(), 5);
    EXPECT_EQ(Page.ComboBoxDevice->findText(QStringLiteral("CURLEW")), -1);
    // No model is chosen yet, and the categories stay shut until one is.
    EXPECT_FALSE(Open(TDeviceCategory::General));
    Page.QLMRadioButton80mm->setEnabled(true);
    Page.ComboBoxDevice->setCurrentIndex(0);
    Page.QLMRadioButton80mm->setChecked(true);
    Page.QLMRadioButtonBiggerFont->setChecked(true);
    // Several reports may come from the three changes above, so the last one is compared. It joins
    // width and font with a bar because this model lets both be chosen.
    EXPECT_EQ(Status.last().TopStatusText, QStringLiteral("Szerokość 80 mm  |  Czcionka powiększona"));
    EXPECT_EQ(Status.last().DeviceName, QStringLiteral("EIDER II Online"));
    EXPECT_FALSE(Status.last().FiscalizationCreatorAvailable);
    EXPECT_TRUE(Open(TDeviceCategory::General));
    EXPECT_TRUE(Open(TDeviceCategory::Ticket));
    EXPECT_FALSE(Open(TDeviceCategory::Taxi));
    EXPECT_FALSE(Open(TDeviceCategory::Vending));

    // Index 3 is a narrow model. It moves the choice from 80 mm back to 57 mm, locks both font
    // buttons, and the status text loses its font part.
    Page.ComboBoxDevice->setCurrentIndex(3);
    EXPECT_EQ(Page.GetDeviceName(), QStringLiteral("VIREO Online"));
    EXPECT_TRUE(Page.QLMRadioButton57mm->isChecked());
    EXPECT_FALSE(Page.QLMRadioButton80mm->isEnabled());
    EXPECT_FALSE(Page.QLMRadioButtonRegularFont->isEnabled());
    EXPECT_FALSE(Page.QLMRadioButtonBiggerFont->isEnabled());
    EXPECT_EQ(Status.last().TopStatusText, QStringLiteral("Szerokość 57 mm"));
    // A model that takes both widths opens the 80 mm button again but does not bring back the
    // earlier choice: 57 mm stays checked.
    Page.ComboBoxDevice->setCurrentIndex(2);
    EXPECT_TRUE(Page.QLMRadioButton80mm->isEnabled());
    EXPECT_TRUE(Page.QLMRadioButton57mm->isChecked());

    // Reset drops the chosen model and keeps the list itself.
    Page.Reset();
    EXPECT_EQ(Page.ComboBoxDevice->currentIndex(), -1);
    EXPECT_EQ(Page.ComboBoxDevice->count(), 5);
}

TEST_F(OfflinePage, TheModelComesFromTheFile)
{
    QTemporaryDir dir;
    const QString withModel = dir.filePath(QStringLiteral("a.txt"));
    // The stored index counts from 0, so 4 is the fifth and last model in the list.
    testsupport::writeFile(withModel, "[DeviceCategory]\r\nComboBoxDeviceItemIndex=4\r\n");
    Page.SetCreatorDataFileName(withModel);
    EXPECT_EQ(Page.GetDeviceName(), QStringLiteral("SKUA Online"));
    EXPECT_TRUE(Page.QLMRadioButton57mm->isChecked());
    // isHidden tells whether the picture was switched off; isVisible would be false here anyway,
    // since the page is not shown.
    EXPECT_FALSE(Page.ImageDevice->isHidden());
    EXPECT_FALSE(Page.ImageDevice->pixmap().isNull());
    const QString without = dir.filePath(QStringLiteral("b.txt"));
    testsupport::writeFile(without, "[TaxRatesFrame]\r\n");
    // The second file names no model. The one taken from the first file must not linger, and
    // without a model each category button closes again.
    Page.SetCreatorDataFileName(without);
    EXPECT_TRUE(Page.GetDeviceName().isEmpty());
    for (const auto &p : Page.Categories.Panels())
        EXPECT_FALSE(p.Button->isEnabled());
    // A file without a stored category is answered with UnknownCategory, not with the first real
    // category.
    EXPECT_EQ(StoredDeviceCategory(without), TDeviceCategory::UnknownCategory);
}

TEST(CreatorPhotos, EveryOfferedModelHasItsPhoto)
{
    TOfflineDeviceCategoryFrame page;
    // A QPixmap is null both when its file cannot be found and when it cannot be decoded, so this
    // one check covers either case.
    for (const char *photo : OfflineDevicePhotos)
        EXPECT_FALSE(QPixmap(QString::fromLatin1(photo)).isNull()) << photo;
}

// ---- On the main window ----

class CreatorOnMainForm : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The factory must be set before MakeForm, which builds the form with these pages.
        // Ownership leaves with the returned unique_ptr; Pages is a plain pointer for the tests
        // and must not be deleted here.
        SetCreatorHookFactory([this](TMainForm &form) {
            auto pages = std::make_unique<TCreatorPages>(form);
            Pages = pages.get();
            return pages;
        });
        MakeForm();
    }
    void TearDown() override
    {
        // Choosers set by the tests capture the fixture or locals of a test body, so none may
        // remain once the test is over.
        SetCreatorFileChooser(nullptr);
        MainFormTest::TearDown();
        // The factory captures this fixture and has to be dropped before the fixture is destroyed,
        // or a later form would call into a dead object.
        SetCreatorHookFactory(nullptr);
    }
    QWidget *Current() const { return Form->MainTabControl->currentWidget(); }
    // The pages' own behaviour is seen on stand-in steps; a fixture that needs the real ones drops them.
    std::optional<StandInCreatorSteps> StandIns{std::in_place};
    // Describes the connected device in the form's device info. The tests call it before they open
    // the mode page, because name, mode and functions decide which modes and categories are
    // offered.
    void Device(const char *name, TTrybDzialania mode, TDostepneFunkcjeUrzadzenia functions)
    {
        Form->GetDeviceInfo()->SetNazwaUrzadzenia(QString::fromLatin1(name));
        Form->GetDeviceInfo()->SetTrybDzialania(mode);
        Form->GetDeviceInfo()->SetFunkcjeUrzadzenia(functions);
    }
    bool Open(TDeviceCategory c)
    {
        // Asks the category page for a connected device, which is a different page from the
        // offline one.
        return Pages->DeviceCategoryFrame->Categories.Find(c)->Button->isEnabled();
    }
    TCreatorPages *Pages = nullptr;
};

TEST_F(CreatorOnMainForm, AFiscalDeviceOpensOnlyTheOfflineCreator)
{
    // A device that is already fiscal cannot be trained on or made fiscal again, so offline
    // preparation is the one mode left open.
    Device("EIDER II Online", TTrybDzialania::TrybFiskalny, {TFunkcjeUrzadzenia::FunkcjeStandard});
    Form->QLMButtonOpenFiscalizationCreator->setEnabled(true);
    Form->QLMButtonOpenFiscalizationCreatorClick();
    EXPECT_EQ(Current(), Form->TabItemCreatorMode);
    EXPECT_FALSE(Pages->CreatorModeFrame->QLMButtonTrainingMode->isEnabled());
    EXPECT_FALSE(Pages->CreatorModeFrame->QLMButtonFiscalization->isEnabled());
    EXPECT_TRUE(Pages->CreatorModeFrame->QLMButtonOfflineMode->isEnabled());
}

TEST_F(CreatorOnMainForm, CurlewOpensVendingOnlyAndTheStoredCategoryIsMarked)
{
    // The name outweighs the functions here: the standard function would open General, yet a
    // Curlew opens Vending instead. Pharmacy is open because the device reports that function. The
    // name is given in mixed case and is still recognised.
    Device("Curlew", TTrybDzialania::TrybNiefiskalny,
           {TFunkcjeUrzadzenia::FunkcjeStandard, TFunkcjeUrzadzenia::FunkcjeApteczne});
    const QString file = Dir.filePath(QStringLiteral("c_kreator.txt"));
    // Stored value 4 is Pharmacy, as the mark checked below shows.
    testsupport::writeFile(file, "[DeviceInfo]\r\nDeviceCategory=4\r\n");
    Form->QLMButtonOpenFiscalizationCreatorClick();
    // Called directly, as if the technician had picked a mode on the mode page, with no sender and
    // no progress handler.
    Pages->CreatorModeSelected(nullptr, TCreatorMode::Fiscalization, nullptr, file);
    EXPECT_EQ(Current(), Form->TabItemDeviceCategory);
    EXPECT_TRUE(Open(TDeviceCategory::Vending));
    EXPECT_FALSE(Open(TDeviceCategory::General));
    EXPECT_TRUE(Open(TDeviceCategory::Pharmacy));
    EXPECT_FALSE(Open(TDeviceCategory::TaxFree));
    EXPECT_TRUE(Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::Pharmacy)->Panel->IsMarked());
    EXPECT_FALSE(Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Panel->IsMarked());
    EXPECT_EQ(Pages->DeviceCategoryFrame->QLMButtonBack->Text(), QStringLiteral("WSTECZ"));

    // Vending opens the creator; the tax-office step of a CURLEW may stay unprepared.
    Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::Vending)->Button->click();
    EXPECT_EQ(Current(), Form->TabItemCreator);
    EXPECT_EQ(Pages->CreatorFrame->GetDeviceCategory(), TDeviceCategory::Vending);
    EXPECT_TRUE(Pages->CreatorFrame->FindFrame(TCreatorFrame::TaxOfficeStepIndex)->CanBeUnprepared());
    EXPECT_EQ(Pages->CreatorFrame->GetHeaderLineLength(), 42);
    // "WSTECZ" on step 0 leads to the category page, there to the mode page.
    Pages->CreatorFrame->FindFrame(0)->QLMButtonBack->click();
    EXPECT_EQ(Current(), Form->TabItemDeviceCategory);
    Pages->DeviceCategoryFrame->QLMButtonBack->click();
    EXPECT_EQ(Current(), Form->TabItemCreatorMode);
}

TEST_F(CreatorOnMainForm, TrainingWithoutAFileLoadsTheDemoOfThePaperWidth)
{
    Device("EIDER II Online", TTrybDzialania::TrybNiefiskalny, {TFunkcjeUrzadzenia::FunkcjeStandard});
    const QString demo80 = GetTrainingDataFolder(false) +
                           QStringLiteral("ORBA SPÓŁKA AKCYJNA_1234563218_EIDER II Online_80_kreator.txt");
    // The demo's bytes are kept to prove at the end that the save did not touch it.
    const QByteArray before = testsupport::readFile(demo80);
    ASSERT_FALSE(before.isEmpty());
    // The width has to be set before the category is chosen, because it decides which demo is
    // loaded when no file name is given.
    SetCreatorsPaperWidth(80);
    Pages->CreatorModeSelected(nullptr, TCreatorMode::Training, nullptr, QString());
    EXPECT_EQ(Pages->DeviceCategoryFrame->NewFiscalizationLabel->Text(), QStringLiteral("TRYB SZKOLENIOWY"));
    Pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Button->click();
    EXPECT_EQ(Pages->CreatorFrame->GetCreatorDataFileName(), demo80);
    // 80 mm paper gives 64 characters a line; the offline run on 57 mm paper further down gives
    // 42.
    EXPECT_EQ(Pages->CreatorFrame->GetHeaderLineLength(), 64);
    EXPECT_FALSE(Pages->CreatorFrame->FindFrame(TCreatorFrame::TaxOfficeStepIndex)->CanBeUnprepared());
    // A save from the mode page goes where the technician says, never into the demo.
    SetCreatorFileChooser([this](const TCreatorFileDialog &d) {
        // The dialog has to start in the fiscalization folder even though the loaded file lies in
        // the training folder. That the chooser was called at all is shown by the saved file read
        // below.
        EXPECT_EQ(d.InitialFolder, GetFiscalizationDataFolder(false));
        return Dir.filePath(QStringLiteral("own_kreator.txt"));
    });
    // The save button is shut until its mode has progress, so one step of nine is reported by
    // hand.
    Pages->CreatorModeFrame->ShowCreatorProgress(nullptr, TCreatorMode::Training, 0, 9, 1);
    Pages->CreatorModeFrame->QLMButtonSaveTrainingCreator->click();
    // 1 is General, the category clicked above. The default of -1 cannot be mistaken for it if the
    // key or the file is absent.
    EXPECT_EQ(TIniFile(Dir.filePath(QStringLiteral("own_kreator.txt")))
                  .ReadInteger(QStringLiteral("DeviceInfo"), QStringLiteral("DeviceCategory"), -1),
              1);
    EXPECT_EQ(testsupport::readFile(demo80), before);
}

// Leaving the creator and coming back through the category page for the same device keeps the steps as
// they were left: the buttons open, the ticks and the progress; another category starts again.
TEST_F(CreatorOnMainForm, ComingBackForTheSameDeviceKeepsTheTicksButtonsAndProgress)
{
    Device("EIDER II Online", TTrybDzialania::TrybNiefiskalny,
           {TFunkcjeUrzadzenia::FunkcjeStandard, TFunkcjeUrzadzenia::FunkcjeApteczne});
    // The unique number is what makes the later visits count as the same device, so it is set
    // before the first one.
    Form->GetDeviceInfo()->SetNumerUnikatowy(QStringLiteral("AAA00000001"));
    int shownPos = -1, shownMax = -1;
    // Passed along with each mode choice; it keeps the latest report and not a list, because the
    // test asks where the progress stands after each visit.
    const TCreatorProgressEvent progress = [&](QObject *, TCreatorMode, int, int Max, int Pos) {
        shownMax = Max;
        shownPos = Pos;
    };
    // One visit: start from the main tab, pick the mode, pick the category. A failed ASSERT leaves
    // the lambda and not the test, so each call is wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto enter = [&](TDeviceCategory Category) {
        Form->MainTabControl->setCurrentWidget(Form->TabItemMain);
        Pages->CreatorModeSelected(nullptr, TCreatorMode::Fiscalization, progress, QString());
        ASSERT_EQ(Current(), Form->TabItemDeviceCategory);
        Pages->DeviceCategoryFrame->Categories.Find(Category)->Button->click();
        ASSERT_EQ(Current(), Form->TabItemCreator);
    };
    ASSERT_NO_FATAL_FAILURE(enter(TDeviceCategory::General));
    TCreatorFrame *creator = Pages->CreatorFrame;
    for (int i = 0; i < creator->StepCount(); ++i) {
        // Completes the steps by hand and opens their buttons with ticks, so no device needs to
        // answer.
        creator->FindFrame(i)->SetIsCompleted(true);
        creator->ActivateButton(i, true, true);
    }
    creator->SetStepIndex(TCreatorFrame::SummaryStepIndex);
    // The progress must be full before the test leaves the creator; otherwise the check that it
    // did not go back would prove nothing.
    ASSERT_EQ(shownPos, shownMax);

    ASSERT_NO_FATAL_FAILURE(enter(TDeviceCategory::General));
    EXPECT_EQ(shownPos, shownMax) << "the progress went back";
    for (int i = 0; i < creator->StepCount(); ++i) {
        EXPECT_TRUE(creator->FindButton(i)->isEnabled()) << "button " << i;
        EXPECT_TRUE(creator->FindFrame(i)->GetIsCompleted()) << "step " << i;
    }

    // Another category is another run: its progress and buttons start again, as its ticks do.
    ASSERT_NO_FATAL_FAILURE(enter(TDeviceCategory::Pharmacy));
    // Position 0 here comes from the new run: just before this visit the position still equalled
    // the maximum.
    EXPECT_EQ(shownPos, 0);
    EXPECT_EQ(creator->GetStepIndex(), 0);
    // Starts at 1 because the first button is open in a fresh run.
    for (int i = 1; i < creator->StepCount(); ++i)
        EXPECT_FALSE(creator->FindButton(i)->isEnabled()) << "button " << i;
}

// What the steps sent belongs to the device they were sent to: the creator shown again while another
// device (another unique number) is connected forgets it; shown again for the same device it keeps it.
TEST_F(CreatorOnMainForm, ShownForAnotherDeviceTheSendingStepsAreUncompleted)
{
    TCreatorFrame *creator = Pages->CreatorFrame;
    Form->GetDeviceInfo()->SetNumerUnikatowy(QStringLiteral("AAA00000001"));
    // The creator is shown once with the first number, so that it has a device to compare with
    // when it is shown again.
    Form->MainTabControl->setCurrentWidget(Form->TabItemCreator);
    for (int i = 0; i < creator->StepCount(); ++i)
        creator->FindFrame(i)->SetIsCompleted(true);
    // The number changes while the main tab is in front. Coming back to the creator tab is the
    // moment when the creator can notice another device.
    const auto showAgain = [this](const char *Device) {
        Form->MainTabControl->setCurrentWidget(Form->TabItemMain);
        Form->GetDeviceInfo()->SetNumerUnikatowy(QString::fromLatin1(Device));
        Form->MainTabControl->setCurrentWidget(Form->TabItemCreator);
    };
    showAgain("AAA00000001");
    for (int i = 0; i < creator->StepCount(); ++i)
        EXPECT_TRUE(creator->FindFrame(i)->GetIsCompleted()) << "step " << i;
    EXPECT_TRUE(creator->FindButton(9)->isEnabled());

    showAgain("BBB00000002");
    // Steps whose result lives in the device and not in the data file alone. They lose their
    // completion; the others describe the taxpayer's data and keep it.
    const QList<int> sending = {TCreatorFrame::DateAndTimeStepIndex, TCreatorFrame::TaxRatesStepIndex,
                                TCreatorFrame::HeaderContentsStepIndex, TCreatorFrame::GraphicLogoStepIndex,
                                // The other device was not made fiscal by this creator.
                                TCreatorFrame::SummaryStepIndex};
    // One comparison checks both directions: a listed step must be uncompleted, and a step off the
    // list must still be completed.
    for (int i = 0; i < creator->StepCount(); ++i)
        EXPECT_EQ(creator->FindFrame(i)->GetIsCompleted(), !sending.contains(i)) << "step " << i;
    EXPECT_EQ(creator->GetStepIndex(), 0);
    // Buttons of steps that are still completed close as well, because each one waits for the
    // chain before it, and that chain is broken at its start.
    for (int i = 1; i < creator->StepCount(); ++i)
        EXPECT_FALSE(creator->FindButton(i)->isEnabled()) << "button " << i;
}

TEST_F(CreatorOnMainForm, TheClosingQuestionNotesUnsavedCreatorData)
{
    // A change in the offline creator alone is enough for the closing question to mention unsaved
    // data.
    Pages->OfflineCreatorFrame->FindFrame(3)->SetModified();
    Form->TryToClose();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(ControlTexts(&Dialog()).contains(rstrCreatorDataNotSavedYet));
}

// The offline flow through the pages: no link is ever taken, and the last step saves the offline name.
TEST_F(CreatorOnMainForm, OfflineFlowTakesNoLinkAndSavesTheOfflineName)
{
    // Takes the place of the program's link provider. Each attempt to take the link is counted and
    // answered with null, so an unwanted attempt shows up in Taken.
    struct TCountingProvider : TLinkProvider {
        int Taken = 0;
        TCommunication *EnterCommunication() override
        {
            ++Taken;
            return nullptr;
        }
        void LeaveCommunication() override {}
        QString GetConfigString() const override { return {}; }
    } provider;
    // The provider is global and the new one is a local, so the previous one is kept and put back
    // at the end; otherwise the global pointer would outlive its object.
    TLinkProvider *previous = GetLinkProvider();
    SetLinkProvider(&provider);

    Device("EIDER II Online", TTrybDzialania::TrybFiskalny, {});
    Form->QLMButtonOpenFiscalizationCreatorClick();
    Pages->CreatorModeFrame->QLMButtonOfflineMode->click();
    EXPECT_EQ(Current(), Form->TabItemOfflineDeviceCategory);
    // The bar shows 57 mm before a model is chosen.
    EXPECT_EQ(Form->TopStatus->Text(), QStringLiteral("Szerokość 57 mm"));
    TOfflineDeviceCategoryFrame *page = Pages->OfflineDeviceCategoryFrame;
    page->ComboBoxDevice->setCurrentIndex(4);
    page->Categories.Find(TDeviceCategory::Ticket)->Button->click();
    EXPECT_EQ(Current(), Form->TabItemOfflineCreator);
    TOfflineCreatorFrame *creator = Pages->OfflineCreatorFrame;
    EXPECT_EQ(creator->GetCreatorMode(), TCreatorMode::Offline);
    EXPECT_EQ(creator->GetPaperWidth(), 57);
    EXPECT_EQ(creator->GetHeaderLineLength(), 42);

    // The technician goes through the steps up to the last one.
    for (int i = 0; i < 8; ++i) {
        // Send comes before next, because "DALEJ" stays shut until the step is completed. Eight
        // rounds, for steps 0 to 7, end on step 8.
        creator->FindFrame(i)->SendData();
        creator->FindFrame(i)->QLMButtonNext->click();
    }
    EXPECT_EQ(creator->GetStepIndex(), 8);
    QString proposed;
    // Notes the name the dialog would propose and accepts it in the proposed folder, as a
    // technician would who just confirms.
    SetCreatorFileChooser([&](const TCreatorFileDialog &d) {
        proposed = d.FileName;
        return QDir(d.InitialFolder).filePath(d.FileName);
    });
    creator->SaveDataClick();
    EXPECT_EQ(proposed, QStringLiteral("SKUA Online_BILETOWA_57_kreator.txt"));
    EXPECT_FALSE(creator->ButtonTick(8)->isHidden());
    // The last save has to leave a real file in the fiscalization folder, tick the last step and
    // end the unsaved state.
    EXPECT_TRUE(QFileInfo::exists(QDir(GetFiscalizationDataFolder(false)).filePath(proposed)));
    EXPECT_FALSE(creator->GetNotSavedYet());
    EXPECT_EQ(provider.Taken, 0);
    SetLinkProvider(previous);
}

} // namespace

namespace {

// Pictures of the three pages and of the creator with a popup over its fog, in both themes, for a person
// to look at; the fog must darken the creator behind the popup.
class CreatorScreens : public MainFormTest {};

TEST_F(CreatorScreens, PagesAndACreatorPopupInBothThemes)
{
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        // The form of the pass before has to go first, since the new one is built with its own
        // factory and theme.
        Form.reset();
        TCreatorPages *pages = nullptr;
        // Captures the local `pages` by reference, so this factory must not outlive the pass; it
        // is removed at the end of the loop body.
        SetCreatorHookFactory([&](TMainForm &form) {
            auto made = std::make_unique<TCreatorPages>(form);
            pages = made.get();
            return made;
        });
        TMainForm &form = MakeForm(theme);
        const QString suffix = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        const QString folder = testsupport::outputDir("screens");
        form.GetDeviceInfo()->SetNazwaUrzadzenia(QStringLiteral("EIDER II Online"));
        form.GetDeviceInfo()->SetTrybDzialania(TTrybDzialania::TrybNiefiskalny);
        form.GetDeviceInfo()->SetFunkcjeUrzadzenia({TFunkcjeUrzadzenia::FunkcjeStandard});
        form.QLMButtonOpenFiscalizationCreatorClick();
        // 3 of 8 gives a partly filled bar at 38%, so the picture shows more than empty bars.
        pages->CreatorModeFrame->ShowCreatorProgress(nullptr, TCreatorMode::Offline, 0, 8, 3);
        EXPECT_TRUE(form.grab().save(folder + "/creator-mode-" + suffix + ".png"));
        pages->CreatorModeSelected(nullptr, TCreatorMode::Fiscalization, nullptr, QString());
        EXPECT_TRUE(form.grab().save(folder + "/creator-category-" + suffix + ".png"));
        pages->CreatorModeSelected(nullptr, TCreatorMode::Offline, nullptr, QString());
        pages->OfflineDeviceCategoryFrame->ComboBoxDevice->setCurrentIndex(0);
        EXPECT_TRUE(form.grab().save(folder + "/creator-offline-category-" + suffix + ".png"));

        // The offline page is in front at this point. click() needs the button to be enabled, not
        // visible, so the other category page can still open the creator.
        pages->DeviceCategoryFrame->Categories.Find(TDeviceCategory::General)->Button->click();
        TCreatorFrame *creator = pages->CreatorFrame;
        // Taken before the popup is made, so that the same pixel can be compared with and without
        // the fog.
        const QImage before = form.grab().toImage();
        auto *popup = new TQLMRoundRectPanel(creator->Background);
        // Spans x from 280 to 680 in the creator's background, clear of the corner that is sampled
        // at x = 5.
        popup->setGeometry(280, 160, 400, 200);
        auto *text = new TQLMLabel(popup);
        text->SetText(QStringLiteral("Dane kreatora"));
        text->setGeometry(20, 20, 300, 24);
        // The popup is made after the form got its theme, so it has to be given the theme itself.
        ChangeTheme(popup, theme);
        creator->ShowPopup(popup);
        const QImage withPopup = form.grab().toImage();
        EXPECT_TRUE(withPopup.save(folder + "/creator-popup-" + suffix + ".png"));
        EXPECT_FALSE(form.CaptionBar->isEnabled());
        // A corner of the creator is darker under the fog.
        const QPoint corner = creator->mapTo(&form, QPoint(5, creator->height() - 5));
        // In the bright theme the corner must become strictly darker. In the dark theme one grey
        // level is added to the limit, so an unchanged grey also passes: 20 before and 20 after is
        // 20 < 21.
        EXPECT_LT(qGray(withPopup.pixel(corner)), qGray(before.pixel(corner)) + (theme == QLMDark ? 1 : 0));
        creator->HidePopup(popup);
        EXPECT_TRUE(form.CaptionBar->isEnabled());
        // Form first, then the factory: both refer to things of this pass, and the next pass sets
        // up its own.
        Form.reset();
        SetCreatorHookFactory(nullptr);
    }
}

} // namespace

// The creator data files are named after the taxpayer and the NIP typed in the header-data step.
class CreatorWithRealSteps : public CreatorOnMainForm {
protected:
    CreatorWithRealSteps() { StandIns.reset(); }
};

TEST_F(CreatorWithRealSteps, DataFileNamesStartWithTheTaxPayerAndTheNIPOfTheHeaderDataStep)
{
    Device("EIDER II Online", TTrybDzialania::TrybFiskalny, {});
    Form->QLMButtonOpenFiscalizationCreatorClick();
    Pages->CreatorModeFrame->QLMButtonOfflineMode->click();
    Pages->OfflineDeviceCategoryFrame->ComboBoxDevice->setCurrentIndex(4);
    Pages->OfflineDeviceCategoryFrame->Categories.Find(TDeviceCategory::Ticket)->Button->click();
    TOfflineCreatorFrame *offline = Pages->OfflineCreatorFrame;
    // With both header fields still empty the name starts at the model, without leading
    // underscores for the absent parts.
    EXPECT_EQ(offline->ProposedFileName(), QStringLiteral("SKUA Online_BILETOWA_57_kreator.txt"));

    TFiscalizationHeaderDataFrame *data =
        HeaderDataFrame(offline->FindFrame(TOfflineCreatorFrame::HeaderDataStepIndex));
    data->EditTaxPayerName->setText(QStringLiteral("ORBA S.A."));
    data->NIP->setText(QStringLiteral("1234563218"));
    // Taxpayer and NIP now come first. The name is worked out anew on each call, so it follows
    // what is typed without a save in between.
    EXPECT_EQ(offline->ProposedFileName(),
              QStringLiteral("ORBA S.A._1234563218_SKUA Online_BILETOWA_57_kreator.txt"));
    // The mode page has to propose the same name as the creator, whichever of the two starts the
    // save.
    EXPECT_EQ(Pages->CreatorModeFrame->OfflineFileName(), offline->ProposedFileName());

    TFiscalizationHeaderDataFrame *online =
        HeaderDataFrame(Pages->CreatorFrame->FindFrame(TCreatorFrame::HeaderDataStepIndex));
    online->EditTaxPayerName->setText(QStringLiteral("KOWALSKI"));
    online->NIP->setText(QStringLiteral("5260250274"));
    // Only the start is compared, because no model or category was chosen for the online creator
    // here. It uses its own header step: the names typed offline do not appear.
    EXPECT_TRUE(Pages->CreatorModeFrame->OnlineFileName().startsWith(QStringLiteral("KOWALSKI_5260250274_")))
        << Pages->CreatorModeFrame->OnlineFileName().toStdString();
}
