#pragma once

// A main window over a temporary program folder and settings file, for the widget tests of the shell.

#include "Common.h"
#include "Data.Utils.h"
#include "Form.Main.h"
#include "Frame.Main.h"
#include "Frame.RS232Params.h"
#include "Frame.Settings.h"
#include "Frame.TCPIPParams.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The storage folders (demo files, parameters) go beside this pretended program file.
        SetProgramFileName(Dir.filePath(QStringLiteral("Halvor2")));
        Settings = std::make_unique<TApplicationSettings>(Dir.filePath(QStringLiteral("Halvor2.ini")));
        Settings->SetCheckUpdates(false);
        ApplicationSettings = Settings.get();
        // The online servers' default names would be asked of the machine's name server (and a failed
        // lookup can leave the C library's resolver buffer behind): only a loopback address is reachable
        // here, as it is anyway, and no name is looked up.
        SetReachabilityTest([](const QString &Host, quint16) { return QHostAddress(Host).isLoopback(); });
    }

    void TearDown() override
    {
        SetReachabilityTest(nullptr);
        Form.reset();
        ApplicationSettings = nullptr;
        Settings.reset();
        SetProgramFileName(QString());
    }

    TMainForm &MakeForm(TQLMColorTheme theme = QLMBright)
    {
        Settings->SetTheme(theme);
        Form = std::make_unique<TMainForm>();
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        return *Form;
    }

    // Sends a key press to the window's focused widget, as the keyboard does.
    void Press(int key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != Form.get())
            target = Form.get();
        QTest::keyClick(target, Qt::Key(key));
    }

    TDialogPanel &Dialog() { return *Form->QLMPanelDialog; }

    // The main page on the TCP/IP link to a device on 127.0.0.1 at Port, saved as the technician saves it,
    // and the window told of the new connection as after a detection.
    void UseDeviceOverTCP(quint16 Port)
    {
        TMainFrame *page = Form->MainFrame;
        page->QLMRadioButtonTCPIP->setChecked(true);
        page->TCPIPParamsFrame->SetAddress(QStringLiteral("127.0.0.1"));
        page->TCPIPParamsFrame->SetPort(Port);
        page->TCPIPParamsFrame->Save();
        Form->SetConfigString(Form->GetConfigString());
    }

    // The main page on the serial link to the pseudo-terminal at Path (115 200 bps), as after a detection.
    void UseDeviceOverSerial(const QString &Path)
    {
        TMainFrame *page = Form->MainFrame;
        page->QLMRadioButtonRS232->setChecked(true);
        page->RS232ParamsFrame->SetPortSource([Path] { return QStringList{Path}; });
        page->RS232ParamsFrame->RefreshPorts();
        page->RS232ParamsFrame->SetPort(Path);
        page->RS232ParamsFrame->SetSpeed(115200);
        Form->SetConfigString(Form->GetConfigString());
    }

    QTemporaryDir Dir;
    std::unique_ptr<TApplicationSettings> Settings;
    std::unique_ptr<TMainForm> Form;
};
