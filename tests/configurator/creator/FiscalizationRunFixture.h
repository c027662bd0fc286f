#pragma once

// The creator of a main window made ready for a fiscalization run on its real steps: every step's fields
// filled, the summary's choices made, a device that turns fiscal and prints its fiscal printout. The run's
// tests and the fault matrix share it.

#include "../shell/test_MainFormFixture.h"

#include "Creator.Pages.h"
#include "Creator.Steps.h"
#include "DeviceEmulator.h"
#include "Form.Main.Application.h"
#include "Frame.Creator.GraphicLogoFrame.h"
#include "Frame.Creator.HeaderTextFrame.h"
#include "Frame.Creator.Host.h"
#include "Frame.Creator.ServiceFrame.h"
#include "Frame.Creator.SummaryFrame.h"
#include "Frame.Creator.TaxOfficeFrame.h"

#include <QTimer>

#include <functional>

namespace fiscalizationrun {

// The real steps, but the clock step: it reads the device's clock on every entry, which the run does not
// need.
inline TFiscalizationStepBasicFrame *RunStep(int Index, const TCreatorStepRow &Row, QWidget *Parent)
{
    if (Row.FrameName == QStringLiteral("FiscalizationDateAndTimeFrame"))
        return MakeStandInStep(Index, Row, Parent);
    return MakeCreatorStep(Index, Row, Parent);
}

// Runs Action as an event handler does: an escaping exception reaches the main window's handler.
inline void Handle(const std::function<void()> &Action)
{
    DeliverGuarded([&] {
        Action();
        return true;
    });
}

// Clicks Button from the event loop After ms from now (while a run blocks the test's own call).
// Clicks Button once it can be clicked (shown and enabled), at the earliest After ms from now: a slow machine
// that reaches the button later does not lose the click.
// With Ready, the click waits for it too (a writer that clears its cancel flag when it starts must have
// started, whatever the machine's load).
inline void ClickLater(QAbstractButton *Button, int After, std::function<bool()> Ready = {})
{
    QTimer::singleShot(After, Button, [Button, Ready] {
        auto *poll = new QTimer(Button);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, Button, [Button, poll, Ready] {
            if (!Button->isVisible() || !Button->isEnabled() || (Ready && !Ready()))
                return;
            poll->stop();
            poll->deleteLater();
            Handle([Button] { Button->click(); });
        });
        poll->start();
    });
}

// Installs the run's steps; call before the main window is made, and Uninstall after it is gone.
inline void InstallRunSteps()
{
    TCreatorFrame::SetStepFactory(RunStep);
    SetCreatorHookFactory(MakeCreatorPages);
}
inline void UninstallRunSteps()
{
    SetCreatorHookFactory(nullptr);
    TCreatorFrame::SetStepFactory(nullptr);
}

// The creator's frames of a window and what a run needs of them.
struct RunSteps {
    // Finds the steps of Window's creator, fills them and makes the device Emulator answer a whole run.
    void Prepare(TMainForm &Window, DeviceEmulator &Emulator)
    {
        FWindow = &Window;
        Creator = Window.TabItemCreator->findChild<TCreatorFrame *>();
        ASSERT_NE(Creator, nullptr);
        Window.MainTabControl->setCurrentWidget(Window.TabItemCreator);
        Creator->FPrintoutReadInterval = 50;
        Summary =
            qobject_cast<TFiscalizationSummaryFrame *>(Creator->FindFrame(TCreatorFrame::SummaryStepIndex));
        Service =
            qobject_cast<TFiscalizationServiceFrame *>(Creator->FindFrame(TCreatorFrame::ServiceStepIndex));
        Logo = qobject_cast<TFiscalizationGraphicLogoFrame *>(
            Creator->FindFrame(TCreatorFrame::GraphicLogoStepIndex));
        HeaderText = qobject_cast<TFiscalizationHeaderTextFrame *>(Creator->FindFrame(3));
        TaxOffice = qobject_cast<TFiscalizationTaxOfficeFrame *>(
            Creator->FindFrame(TCreatorFrame::TaxOfficeStepIndex));
        ASSERT_TRUE(Summary && Service && Logo && HeaderText && TaxOffice);
        HeaderText->NIP->setText(QStringLiteral("1234563218"));
        TaxOffice->SelectedTaxOffice->SetText(QStringLiteral("[1435] Urząd Skarbowy Łódź-Bałuty"));
        Service->NIP->setText(QStringLiteral("5252248481"));
        Service->ServiceName->SetValueText(QStringLiteral("Serwis Kasy"));
        Service->ServicemanForename->setText(QStringLiteral("Jan"));
        Service->ServicemanSurname->setText(QStringLiteral("Nowak"));
        Service->ServicemanIdentifier->setText(QStringLiteral("S-01"));
        Service->ServicePhoneNumber->SetValueText(QStringLiteral("+48 600 100 200"));
        Summary->MerchantName->SetText(QStringLiteral("ORBA SPÓŁKA AKCYJNA"));
        Summary->MerchantNIP->SetText(QStringLiteral("1234563218"));
        Summary->QLMRadioButtonMobileDevice->click();
        Summary->QLMRadioButtonLeased->click();
        Emulator.withState([](EmulatorState &s) {
            s.fiscalizationRounds = 3;
            s.fiscalPrintoutSubQueries = 3;
            s.lastPrintoutNumber = 40;
        });
    }

    void UseMode(TCreatorMode Mode)
    {
        Creator->SetCreatorMode(Mode);
        Creator->SetDeviceCategory(TDeviceCategory::General);
    }
    void GiveLogo()
    {
        QImage logo(64, 16, QImage::Format_ARGB32);
        logo.fill(Qt::white);
        for (int x = 0; x < 64; x += 2)
            logo.setPixel(x, x % 16, qRgb(0, 0, 0));
        Logo->SetBitmap(logo);
        ASSERT_NE(Logo->GetDeviceBitmap(), nullptr);
    }
    // The summary's start button, then the confirmation popup's start button.
    void Start()
    {
        Handle([this] { Summary->QLMButtonStartFiscalization->click(); });
        TQLMButton *start = Creator->GetCreatorMode() == TCreatorMode::Training ? Creator->ActivateTrainigMode
                                                                                : Creator->Fiscalize;
        ASSERT_TRUE(start->isVisible());
        Handle([start] { start->click(); });
    }
    QString DialogText() const { return FWindow->QLMPanelDialog->QLMLabelDialogText->text(); }
    // The details as one line: the dialog wraps them to its width.
    QString DialogDetails() const { return Flat(FWindow->QLMPanelDialog->QLMLabelDialogDetails->text()); }
    static QString Flat(QString Text)
    {
        return Text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').simplified();
    }
    bool DialogOpen() const { return FWindow->QLMPanelDialog->isVisible(); }

    TCreatorFrame *Creator = nullptr;
    TFiscalizationSummaryFrame *Summary = nullptr;
    TFiscalizationServiceFrame *Service = nullptr;
    TFiscalizationGraphicLogoFrame *Logo = nullptr;
    TFiscalizationHeaderTextFrame *HeaderText = nullptr;
    TFiscalizationTaxOfficeFrame *TaxOffice = nullptr;

private:
    TMainForm *FWindow = nullptr;
};

} // namespace fiscalizationrun
