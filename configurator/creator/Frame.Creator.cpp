/*
 * Defines the ten-step wizard: a table names the steps, the host base class receives that table
 * and a step factory, and this class adds the creator's own rules. The main rule is when the marks
 * of work already sent to a device stop being valid. For that it remembers the device number, mode
 * and category of the last opening, compares them in EnterFromCategory and the device alone in
 * showEvent, and resets through ForgetDeviceState on a difference. The date-and-time step also
 * gets its clocks read again when it is shown or entered.
 */
#include "Frame.Creator.h"

#include "Creator.Steps.h"
#include "Form.Main.h"
#include "Frame.Creator.DateAndTimeFrame.h"

QString rstrStepDateAndTime = QStringLiteral("  DATA I CZAS");
QString rstrStepTaxRates = QStringLiteral("  STAWKI PTU");
QString rstrStepHeaderData = QStringLiteral("  NUMER NIP");
QString rstrStepHeaderText = QStringLiteral("  NAGŁÓWEK");
QString rstrStepHeaderContents = QStringLiteral("  DANE INSTALACJI");
QString rstrStepGraphicLogo = QStringLiteral("  LOGO");
QString rstrStepTaxOffice = QStringLiteral("  DANE US");
QString rstrStepService = QStringLiteral("  DANE SERWISU");
QString rstrStepVerification = QStringLiteral("  WERYFIKACJA");
QString rstrStepFiscalization = QStringLiteral("  FISKALIZACJA");
QString rstrStepTraining = QStringLiteral("  TRYB SZKOLENIOWY");

namespace {

// Created on first use, so it can be set or read whatever the order in which static objects of the
// program are initialised.
TCreatorStepFactory &Factory()
{
    static TCreatorStepFactory factory;
    return factory;
}

} // namespace

// A row's position is its step index. Moving a row means changing the StepIndex constants and the
// list in SetCreatorMode with it. The rows hold pointers to the captions, so a text replaced by a
// translation is seen through them.
QList<TCreatorStepRow> TCreatorFrame::StepRows()
{
    return {
        {"DateAndTimeTab", "FiscalizationDateAndTimeFrame", "DateAndTimeStep", &rstrStepDateAndTime,
         "DateAndTimeFrame"},
        {"TaxRatesTab", "FiscalizationTaxRatesFrame", "TaxRatesStep", &rstrStepTaxRates, "TaxRatesFrame"},
        {"HeaderDataTab", "FiscalizationHeaderDataFrame", "HeaderDataStep", &rstrStepHeaderData,
         "HeaderDataFrame"},
        {"HeaderTextTab", "FiscalizationHeaderTextFrame", "HeaderTextStep", &rstrStepHeaderText,
         "HeaderTextFrame"},
        {"HeaderContentsTab", "FiscalizationHeaderContentsFrame", "HeaderContentsStep",
         &rstrStepHeaderContents, "HeaderContentsFrame"},
        {"GraphicHeaderTab", "FiscalizationGraphicLogoFrame", "GraphicHeaderStep", &rstrStepGraphicLogo,
         "GraphicLogoFrame"},
        {"TaxOfficeTab", "FiscalizationTaxOfficeFrame", "TaxOfficeStep", &rstrStepTaxOffice,
         "TaxOfficeFrame"},
        {"ServiceTab", "FiscalizationServiceFrame", "ServiceStep", &rstrStepService, "ServiceFrame"},
        {"VerificationTab", "FiscalizationVerificationFrame", "VerificationStep", &rstrStepVerification,
         "VerificationFrame"},
        {"SummaryTab", "FiscalizationSummaryFrame", "StartFiscalizationStep", &rstrStepFiscalization,
         "SummaryFrame"},
    };
}

// Has to be called before a creator is constructed, because the constructor passes the stored
// factory to the host.
void TCreatorFrame::SetStepFactory(TCreatorStepFactory StepFactory)
{
    Factory() = std::move(StepFactory);
}

// StepRows and Factory can be used in the base initialiser because neither needs a constructed
// object. Virtual calls made from the body reach this class's overrides; during the base
// constructor they would not.
TCreatorFrame::TCreatorFrame(QWidget *parent) : TCreatorHostFrame(StepRows(), Factory(), parent)
{
    setObjectName(QStringLiteral("CreatorFrame"));
    BindHeaderLines(HeaderDataStepIndex);
    BindReviewSteps(*this, TaxRatesStepIndex);
    BuildFiscalizationPopups();
    ResetCreatorControls();
}

void TCreatorFrame::SetCreatorMode(TCreatorMode Value)
{
    // Stored first, as AfterTranslation picks the last button's caption from it.
    FCreatorMode = Value;
    AfterTranslation();
    // These are positions in StepRows. The button is hidden after the step has taken the mode, so
    // the hiding has the last word.
    static const QList<int> sendsNothing = {2, 6, 7, 8, 9};
    for (int i = 0; i < FSteps.size(); ++i) {
        FSteps[i]->SetCreatorMode(Value);
        if (sendsNothing.contains(i))
            FSteps[i]->QLMButtonSend->hide();
    }
}

void TCreatorFrame::AfterTranslation()
{
    TCreatorHostFrame::AfterTranslation();
    // Set after the host's own pass, because only this caption depends on the mode.
    FButtons.last()->SetText(FCreatorMode == TCreatorMode::Training ? rstrStepTraining
                                                                    : rstrStepFiscalization);
}

void TCreatorFrame::BeforeReset()
{
    // Steps 0, 1, 4, 5 and 9 are taken back; the others keep their state here.
    for (int index : {DateAndTimeStepIndex, TaxRatesStepIndex, HeaderContentsStepIndex, GraphicLogoStepIndex,
                      SummaryStepIndex})
        FSteps[index]->Uncomplete();
    FFiscalizationSent = false;
    FFiscalBeforeRun = false;
}

// An empty result equals another empty one, so two visits without a main window count as the same
// device.
QString TCreatorFrame::ConnectedDeviceNumber()
{
    return MainForm ? MainForm->GetDeviceInfo()->NumerUnikatowy() : QString();
}

void TCreatorFrame::ForgetDeviceState()
{
    // Recording the device, mode and category here makes the next EnterFromCategory with the same
    // three keep the progress.
    FStepsDevice = ConnectedDeviceNumber();
    FStepsRun = std::pair(FCreatorMode, FDeviceCategory);
    // The furthest step reached is a step of this device's run: the reset step buttons start it again.
    FLastActiveTabIndex = 0;
    ResetCreatorControls();
}

void TCreatorFrame::EnterFromCategory()
{
    // Both records are empty before the first opening, which therefore resets. Mode and category
    // must already be set when this is called: the same device with training switched to a real
    // run counts as different.
    if (FStepsDevice && *FStepsDevice == ConnectedDeviceNumber() && FStepsRun &&
        *FStepsRun == std::pair(FCreatorMode, FDeviceCategory)) {
        ReportProgress();
        return;
    }
    ForgetDeviceState();
}

void TCreatorFrame::showEvent(QShowEvent *Event)
{
    TCreatorHostFrame::showEvent(Event);
    const QString device = ConnectedDeviceNumber();
    // A first showing has no earlier device to differ from and only records the number. FStepsRun
    // stays unset then, so EnterFromCategory still resets.
    if (FStepsDevice && *FStepsDevice != device)
        ForgetDeviceState();
    FStepsDevice = device;
}

void TCreatorFrame::SetStepIndex(int Value)
{
    TCreatorHostFrame::SetStepIndex(Value);
    // Tests the tab that is really current after the host's change instead of trusting the
    // requested index.
    if (TabControl->currentWidget() && TabControl->currentWidget()->objectName() == FRows[0].TabName)
        ReadStepZeroTimes(true);
}

void TCreatorFrame::StepEntered(int Index)
{
    StepEnteredInHost(FindFrame(Index));
    if (Index == DateAndTimeStepIndex)
        ReadStepZeroTimes(false);
}

void TCreatorFrame::ReadStepZeroTimes(bool SystemFirst)
{
    auto *step = qobject_cast<TFiscalizationDateAndTimeFrame *>(FindFrame(DateAndTimeStepIndex));
    // A frame of another type can stand in this place, and it has no clocks to read.
    if (!step)
        return;
    // Each read gets its own try block, so an exception in the first cannot skip the second.
    const auto run = [this](const std::function<void()> &Read) {
        try {
            Read();
        } catch (...) {
            if (MainForm)
                MainForm->OnApplicationException(this, std::current_exception());
        }
    };
    const std::function<void()> system = [step] { step->QLMButtonGetSystemTimeClick(); };
    const std::function<void()> device = [step] { step->QLMButtonReadDateTimeFromDeviceClick(); };
    // True runs the computer's time and then the device's; false runs them the other way round.
    run(SystemFirst ? system : device);
    run(SystemFirst ? device : system);
}
