#pragma once

// A creator step on the main window, whose link leads to the device emulator over 127.0.0.1: the step takes
// the link the way the program does, and the dialog panel shows its warnings.

#include "../shell/test_MainFormFixture.h"
#include "DeviceEmulator.h"
#include "LinkTestSupport.h"

#include <QLocale>

class StepOnDevice : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The program runs in Polish: rates and amounts use the decimal comma.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        MakeForm();
        UseDeviceOverTCP(Emulator.tcpPort());
    }
    void TearDown() override
    {
        MainFormTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    // What the device received, leaving out the last-error reads.
    QList<QByteArray> Commands() const
    {
        Emulator.waitForIdle();
        QList<QByteArray> out;
        for (const EmulatorTranscriptEntry &e : Emulator.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.command != "#n")
                out.append(e.request.data);
        return out;
    }
    QString DialogText() { return Dialog().QLMLabelDialogText->Text(); }

    DeviceEmulator Emulator{linktest::tcpOnly()};
};
