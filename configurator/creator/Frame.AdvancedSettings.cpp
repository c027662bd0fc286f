#include "Frame.AdvancedSettings.h"

#include "Form.Main.h"

#include <QVBoxLayout>

TAdvancedSettingsFrame::TAdvancedSettingsFrame(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("AdvancedSettingsFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainTabControl = new QStackedWidget(this);
    MainTabControl->setObjectName(QStringLiteral("MainTabControl"));
    layout->addWidget(MainTabControl);

    AreaTab = new TQLMBackground(MainTabControl);
    AreaTab->setObjectName(QStringLiteral("AreaTab"));
    QLMButtonParameters = new TQLMButton(AreaTab);
    QLMButtonParameters->setObjectName(QStringLiteral("QLMButtonParameters"));
    QLMButtonParameters->SetText(QStringLiteral("EDYCJA PARAMETRÓW"));
    QLMButtonParameters->setGeometry(40, 40, 260, 40);
    connect(QLMButtonParameters, &QAbstractButton::clicked, this, [this] { OpenParameters(); });
    MainTabControl->addWidget(AreaTab);

    ParametersTab = new QWidget(MainTabControl);
    ParametersTab->setObjectName(QStringLiteral("ParametersTab"));
    auto *parameters = new QVBoxLayout(ParametersTab);
    parameters->setContentsMargins(0, 0, 0, 0);
    ParametersFrame = new TParametersFrame(ParametersTab);
    parameters->addWidget(ParametersFrame);
    MainTabControl->addWidget(ParametersTab);
    MainTabControl->setCurrentWidget(AreaTab);
}

void TAdvancedSettingsFrame::ShowAreaTab()
{
    MainTabControl->setCurrentWidget(AreaTab);
}

void TAdvancedSettingsFrame::OpenParameters()
{
    MainTabControl->setCurrentWidget(ParametersTab);
    TDeviceInfo *device = MainForm ? MainForm->GetDeviceInfo() : nullptr;
    ParametersFrame->SetDeviceInfo(device);
    ParametersFrame->SetOnBackClick([this](QObject *) { ShowAreaTab(); });
    if (device && device->NazwaUrzadzenia() != DEVICE_INFO_DEFAULT_STRING)
        ParametersFrame->RefreshIfNeeded();
}

void InstallAdvancedSettingsPage()
{
    TMainForm::SetAdvancedSettingsPageBuilder([](TMainForm &Form, QWidget *Page) {
        auto *frame = new TAdvancedSettingsFrame(Page);
        auto *layout = new QVBoxLayout(Page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        QPointer<TAdvancedSettingsFrame> guarded(frame);
        Form.SetParametersNotSavedYet(
            [guarded] { return guarded && guarded->ParametersFrame->NotSavedYet(); });
        Form.SetOnAdvancedSettingsShow([guarded] {
            if (guarded)
                guarded->ShowAreaTab();
        });
    });
}
