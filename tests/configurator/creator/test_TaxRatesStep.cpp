// The tax rates step: new rates through "inna" and the dialog panel, what makes it prepared and completed,
// the rates read from and sent to the device emulator over 127.0.0.1, and its keys in the creator data file.

#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.Busy.h"
#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.TaxRatesFrame.h"
#include "StepOnDeviceFixture.h"
#include "TestSupport.h"

namespace {

// Every test starts from a Fiscalization step filled with the default rates, on top of the
// emulator, command log and dialog that StepOnDevice offers. The helpers act as the technician
// would: Pick chooses from a list and DefineRate answers the dialog. Items and Chosen then read
// the lists back for comparison. Tests that check sending look at both the step's state and what
// the emulator heard.
class TaxRatesStep : public StepOnDevice {
protected:
    // The base goes first, since the step works with what it sets up. The defaults come last, so
    // each test begins from the choices in Defaults.
    void SetUp() override
    {
        StepOnDevice::SetUp();
        Step = std::make_unique<TFiscalizationTaxRatesFrame>();
        Step->SetCreatorMode(TCreatorMode::Fiscalization);
        Step->QLMButtonSetDefaultsClick();
    }
    // Runs in the reverse order of SetUp, so the step is gone before the base takes its
    // surroundings down.
    void TearDown() override
    {
        Step.reset();
        StepOnDevice::TearDown();
    }
    TTaxRateEditor *Editor(char letter) { return Step->EditorOf(QLatin1Char(letter)); }
    // The technician picks an entry of a list.
    void Pick(char letter, const QString &text)
    {
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // signal is sent by hand afterwards. A failed ASSERT here leaves only this helper, and the
        // calling test carries on.
        QComboBox *list = Editor(letter)->TaxRate;
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // "inna" on F, then the answer typed into the dialog (or the dialog cancelled).
    void DefineRate(const QString *answer)
    {
        Pick('F', QStringLiteral("inna"));
        ASSERT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Dialog().QLMLabelDialogCaption->Text(),
                  QStringLiteral("Definiowanie nowej stawki podatku"));
        // A null pointer means the dialog is cancelled, which keeps that case apart from an empty
        // answer.
        if (!answer) {
            Dialog().QLMButtonCloseDialogClick();
            return;
        }
        Dialog().QLMPanelDialogEdit->setText(*answer);
        Dialog().QLMButtonDialogYesClick();
    }
    static QStringList Items(const TTaxRateEditor *editor)
    {
        QStringList items;
        for (int i = 0; i < editor->TaxRate->count(); ++i)
            items << editor->TaxRate->itemText(i);
        return items;
    }
    // Texts in the order of Editors(), A to G. An editor without a choice gives an empty string,
    // so positions never shift.
    QStringList Chosen()
    {
        QStringList chosen;
        for (TTaxRateEditor *e : Step->Editors())
            chosen << e->TaxRate->currentText();
        return chosen;
    }

    // The choices for A to G after the defaults button. Both F and G are "brak", which is why F is
    // free for the new-rate tests.
    const QStringList Defaults{"23%", "8%", "5%", "0%", "zw", "brak", "brak"};
    std::unique_ptr<TFiscalizationTaxRatesFrame> Step;
};

} // namespace

TEST_F(TaxRatesStep, ANewRateJoinsEveryListInOrderAndIsChosenWhereInnaWas)
{
    const QString seven = QStringLiteral("7");
    DefineRate(&seven);
    // The new rate is sorted between 8% and 5% in all the lists, not appended. Inserting it moves
    // the entries behind it, so the next check makes sure the other editors kept their choices.
    for (TTaxRateEditor *e : Step->Editors())
        EXPECT_EQ(Items(e), (QStringList{"23%", "8%", "7%", "5%", "0%", "zw", "brak", "inna"}));
    EXPECT_EQ(Chosen(), (QStringList{"23%", "8%", "5%", "0%", "zw", "7%", "brak"}));
    // Rates are held in hundredths of a percent, so 7% is 700.
    EXPECT_EQ(Editor('F')->GetTaxRateValue(), 700);
    EXPECT_TRUE(Step->IsModified());
}

TEST_F(TaxRatesStep, AnswersToTheNewRateQuestion)
{
    const QString warning = QStringLiteral("Stawka podatku musi być liczbą z zakresu od 0,00 % do 99,99 %.");
    // A list has 7 entries by default and 8 only when a rate was really added. "99,99" is the
    // upper limit and joins the lists, while "0" and "8" are there already and are chosen without
    // a duplicate. "100", "-1" and "12%" are refused, and F goes back to "brak".
    const struct {
        const char *answer; // nullptr: the dialog is cancelled
        const char *chosenOnF;
        int entries;
        bool warned;
    } cases[] = {
        {"99,99", "99,99%", 8, false}, {"0", "0%", 7, false},   {"8", "8%", 7, false},
        {"100", "brak", 7, true},      {"-1", "brak", 7, true}, {"12%", "brak", 7, true},
        {nullptr, "brak", 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancelled");
        // One step serves all cases. The defaults must drop the 99,99% added by the first case, or
        // the later counts of 7 would not hold, and a refused answer leaves its warning open until
        // CloseDialog().
        Step->QLMButtonSetDefaultsClick();
        Dialog().CloseDialog();
        const QString answer = c.answer ? QString::fromUtf8(c.answer) : QString();
        DefineRate(c.answer ? &answer : nullptr);
        EXPECT_EQ(Editor('F')->TaxRate->currentText(), QString::fromUtf8(c.chosenOnF));
        EXPECT_EQ(Editor('F')->TaxRate->count(), c.entries);
        // An accepted or cancelled answer closes the dialog, while a refused one leaves it open
        // with the warning.
        EXPECT_EQ(Dialog().isVisible(), c.warned);
        if (c.warned) {
            EXPECT_EQ(DialogText(), warning);
        }
        // No list is left on "inna": the other editors keep their real choices.
        EXPECT_EQ(Chosen().mid(0, 5), Defaults.mid(0, 5));
        EXPECT_FALSE(Chosen().contains(QStringLiteral("inna")));
    }
}

TEST_F(TaxRatesStep, PreparedWithOneSetRate)
{
    Step->ClearData();
    EXPECT_FALSE(Step->GetIsPrepared());
    EXPECT_FALSE(Step->QLMButtonSend->isEnabled());
    // One editor is enough, and "zw" counts as a set rate although it is no percentage. That
    // allows sending, but Next still waits for the send to succeed.
    Pick('C', QStringLiteral("zw"));
    EXPECT_TRUE(Step->GetIsPrepared());
    EXPECT_TRUE(Step->QLMButtonSend->isEnabled());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
    // Offline there is nothing to send: prepared is completed.
    Step->SetCreatorMode(TCreatorMode::Offline);
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_TRUE(Step->QLMButtonReadFromDevice->isHidden());
}

TEST_F(TaxRatesStep, RatesReadFromTheDeviceAppearInOrder)
{
    // The device reports 100.00 for "zw" and 101.00 for "brak". Its 12.00 is new to the step and
    // must join every list, while 8% stays listed although no device rate uses it.
    Emulator.withState([](EmulatorState &s) {
        s.taxRates = {"23.00", "12.00", "5.00", "0.00", "100.00", "101.00", "101.00"};
    });
    Step->QLMButtonReadFromDevice->click();
    for (TTaxRateEditor *e : Step->Editors())
        EXPECT_EQ(Items(e), (QStringList{"23%", "12%", "8%", "5%", "0%", "zw", "brak", "inna"}));
    EXPECT_EQ(Chosen(), (QStringList{"23%", "12%", "5%", "0%", "zw", "brak", "brak"}));
}

TEST_F(TaxRatesStep, ASendCompletesUntilTheRatesDifferFromTheSentOnes)
{
    Pick('B', QStringLiteral("5%"));
    Step->QLMButtonSend->click();
    // Only the opening of the command is compared. The rate that was sent for B is checked through
    // TaxRatesSent below.
    EXPECT_EQ(Commands().last().left(5), QByteArray("7;1$p"));
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());
    EXPECT_EQ(Step->TaxRatesSent.Get(QLatin1Char('B')), 500);

    // Completion is a comparison with the sent rates, not a flag set once. B at 800 differs from
    // the sent 500 and blocks Next, and going back to 5% completes the step without a second send.
    Pick('B', QStringLiteral("8%"));
    EXPECT_FALSE(Step->GetIsCompleted());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
    Pick('B', QStringLiteral("5%"));
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());

    // The same rates again: the device's 1020 is shown as a warning and counts as programmed.
    Step->Uncomplete();
    EXPECT_FALSE(Step->GetIsCompleted());
    Step->SendData();
    EXPECT_TRUE(Step->GetIsCompleted());
    ASSERT_TRUE(Dialog().isVisible());
    EXPECT_EQ(DialogText(), QStringLiteral("Identyczne stawki PTU są już zaprogramowane"));
}

TEST_F(TaxRatesStep, ADeviceErrorLeavesTheStepUncompleted)
{
    Emulator.addFault(EmulatorFault::deviceError("$p", 10));
    // The error leaves SendData as an exception, and the step must not have been marked completed
    // on the way.
    EXPECT_THROW(Step->SendData(), EFiscalPrinterError);
    EXPECT_FALSE(Step->GetIsCompleted());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
}

TEST_F(TaxRatesStep, KeepsItsSevenKeysAndALoadedUndefinedRateChoosesNothing)
{
    const QString seven = QStringLiteral("7");
    DefineRate(&seven);
    const QString file = Dir.filePath(QStringLiteral("a_kreator.txt"));
    {
        TIniFile ini(file);
        Step->SaveData(ini, QStringLiteral("TaxRatesFrame"));
    }
    EXPECT_FALSE(Step->IsModified());
    // The file holds the editors' numbers: percentages in hundredths, -1 for "zw" and -2 for
    // "brak". The 0 for D is the real rate 0%, not a missing value.
    EXPECT_EQ(
        QString::fromLatin1(testsupport::readFile(file)),
        QStringLiteral("[TaxRatesFrame]\r\nTaxRateA=2300\r\nTaxRateB=800\r\nTaxRateC=500\r\nTaxRateD=0\r\n"
                       "TaxRateE=-1\r\nTaxRateF=700\r\nTaxRateG=-2\r\n"));

    TIniFile ini(file);
    // Two keys of the saved file are changed and the other five stay. A gets -4, which stands for
    // no entry in the list, and C gets 1250, which is 12,5%.
    ini.WriteInteger(QStringLiteral("TaxRatesFrame"), QStringLiteral("TaxRateA"), -4);
    ini.WriteInteger(QStringLiteral("TaxRatesFrame"), QStringLiteral("TaxRateC"), 1250);
    TFiscalizationTaxRatesFrame loaded;
    loaded.SetCreatorMode(TCreatorMode::Fiscalization);
    loaded.LoadData(ini, QStringLiteral("TaxRatesFrame"));
    EXPECT_EQ(loaded.EditorOf(QLatin1Char('A'))->TaxRate->currentIndex(), -1);
    // The editor reports -4 although nothing is selected, so an undefined rate stays distinct from
    // "brak", which is -2 and does have an entry.
    EXPECT_EQ(loaded.EditorOf(QLatin1Char('A'))->GetTaxRateValue(), -4);
    EXPECT_FALSE(loaded.EditorOf(QLatin1Char('A'))->GetTaxRateIsSet());
    // The loading frame never saw the dialog. 12,5% from C and 7% from F must be added to all its
    // lists, even to that of A, which has no choice.
    EXPECT_EQ(Items(loaded.EditorOf(QLatin1Char('A'))),
              (QStringList{"23%", "12,5%", "8%", "7%", "5%", "0%", "zw", "brak", "inna"}));
    EXPECT_EQ(loaded.EditorOf(QLatin1Char('C'))->GetTaxRateText(), QStringLiteral("12,5%"));
    EXPECT_EQ(loaded.EditorOf(QLatin1Char('F'))->GetTaxRateValue(), 700);
    // The other rates are enough to be prepared. Completed stays false, because this frame has
    // sent nothing to the device.
    EXPECT_TRUE(loaded.GetIsPrepared());
    EXPECT_FALSE(loaded.GetIsCompleted());
    EXPECT_FALSE(loaded.IsModified());
}

// While another device operation runs and lets the window process events, a click on a step starts
// nothing: the device hears no second conversation.
TEST_F(TaxRatesStep, NoDeviceActionStartsWhileAnotherOperationRuns)
{
    TFiscalizationDateAndTimeFrame clock;
    const std::pair<const char *, std::function<void()>> actions[] = {
        {"rates read", [this] { Step->QLMButtonReadFromDeviceClick(); }},
        {"rates send", [this] { Step->SendData(); }},
        {"clock read", [&clock] { clock.QLMButtonReadDateTimeFromDeviceClick(); }},
        {"clock send", [&clock] { clock.SendData(); }},
    };
    // The query is set through the class, not on the clock object, so it would outlast this test.
    // It is therefore taken back after the loop.
    TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery([] { return true; });
    // Lives until the end of the test and plays the operation already under way. The scope inside
    // the loop adds that this operation is just processing events, which is when a click could
    // arrive.
    const TBusyGuard running;
    for (const auto &[name, action] : actions) {
        const TBusyGuard::TDispatchScope clickMeanwhile;
        EXPECT_NO_THROW(action()) << name;
    }
    TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery(nullptr);
    // The actions return quietly, so the empty command log is what proves that nothing reached the
    // device.
    EXPECT_TRUE(Commands().isEmpty());
    EXPECT_FALSE(Step->GetIsCompleted());
    EXPECT_FALSE(clock.GetIsCompleted());
}
