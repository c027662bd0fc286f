#pragma once

// The advanced-options page of the main window. For now it holds its area tab with the button that opens
// the parameters page, and the parameters tab with the one parameters page of the run.

#include "Frame.Parameters.h"
#include "QLM.Controls.h"

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

class TMainForm;

class TAdvancedSettingsFrame : public QWidget {
    Q_OBJECT
public:
    explicit TAdvancedSettingsFrame(QWidget *AOwner = nullptr);

    // Opens the parameters page for the main window's device record: the parameters tab active, the record
    // bound, back to the area tab, and a read when the device is known and its parameters are not read yet.
    void OpenParameters();
    void ShowAreaTab();
    void SetDeviceCategoryQLMImage(TQLMImage *Value) { FDeviceCategoryQLMImage = Value; }
    TQLMImage *DeviceCategoryQLMImage() const { return FDeviceCategoryQLMImage; }

    QStackedWidget *MainTabControl;
    QWidget *AreaTab;
    QWidget *ParametersTab;
    TQLMButton *QLMButtonParameters;
    TParametersFrame *ParametersFrame;

private:
    QPointer<TQLMImage> FDeviceCategoryQLMImage;
};

// Builds the page into the main window's advanced-options tab and hooks it to the window (its closing
// question and its advanced-options button). The program installs it before the window is made, and so do
// the tests.
void InstallAdvancedSettingsPage();
