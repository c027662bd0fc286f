#pragma once

// The console's main window on the device emulator with a settings folder of its own, and a stand-in
// document editor that records what the main window asks of it.

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "DocumentEditor.h"
#include "FMainFrm.h"
#include "MessageBoxes.h"
#include "OptionsDlgs.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A document editor that keeps a log of the calls and, while Changed and RefuseClose, refuses to close.
class TStandInEditor : public QMdiSubWindow, public console::TDocumentEditor {
public:
    TStandInEditor(int Type, QWidget *Parent, TQX210 *Link) : QMdiSubWindow(Parent), Link(Link), FType(Type)
    {
        setWindowTitle(QStringLiteral("Dokument %1").arg(Type));
        // One control, as an editor's first one: it takes the focus the child window gets.
        auto *body = new QWidget;
        auto *edit = new QLineEdit(body);
        edit->setObjectName(QStringLiteral("StandInEdit"));
        edit->move(10, 10);
        setWidget(body);
        resize(300, 200);
        ++Created;
        LastCreated = this;
        if (OnCreate)
            OnCreate(this);
    }
    int DocumentType() const override { return FType; }
    QMdiSubWindow *Window() override { return this; }
    void LoadFromFile(const QString &FileName) override { Log << "load " + FileName; }
    QString ChooseFileName(bool AskAlways) override
    {
        Log << (AskAlways ? QStringLiteral("choose asking") : QStringLiteral("choose"));
        return ChosenName;
    }
    void SaveToFile(const QString &FileName) override { Log << "save " + FileName; }
    void SendToPrinter() override
    {
        Log << QStringLiteral("send");
        if (!SendFailure.isEmpty())
            throw Exception(SendFailure);
    }
    void CheckDatabase() override { Log << QStringLiteral("database"); }

    TQX210 *Link;
    QStringList Log;
    QString ChosenName = QStringLiteral("/tmp/dokument.par");
    bool Changed = false;
    bool RefuseClose = false;
    QString SendFailure; // not empty: the send raises it

    static inline int Created = 0;
    static inline TStandInEditor *LastCreated = nullptr;
    static inline std::function<void(TStandInEditor *)> OnCreate;

    template <int Type> static console::TDocumentEditor *Make(QWidget *Parent, TQX210 *Link)
    {
        return new TStandInEditor(Type, Parent, Link);
    }

protected:
    void closeEvent(QCloseEvent *Event) override
    {
        if (Changed && RefuseClose) {
            Event->ignore();
            return;
        }
        QMdiSubWindow::closeEvent(Event);
    }

private:
    int FType;
};

// Editors of types 1 and 2 are registered; 3 and 4 have none.
inline void RegisterStandInEditors()
{
    console::RegisterDocumentEditor(1, &TStandInEditor::Make<1>);
    console::RegisterDocumentEditor(2, &TStandInEditor::Make<2>);
    console::RegisterDocumentEditor(3, nullptr);
    console::RegisterDocumentEditor(4, nullptr);
    TStandInEditor::Created = 0;
    TStandInEditor::LastCreated = nullptr;
    TStandInEditor::OnCreate = nullptr;
}

// The settings folder in a temporary folder, with the second port switched off.
class ConsoleSettingsTest : public ::testing::Test {
protected:
    ConsoleSettingsTest()
    {
        SetCommonDocumentsFolderSource([path = Dir.path()] { return path; });
        TIniFile ini(GetSettingsFileName());
        ini.WriteString("Configuration", "CurrPC2Port", "Brak");
        RegisterStandInEditors();
    }
    ~ConsoleSettingsTest() override
    {
        SetCommonDocumentsFolderSource(nullptr);
        console::SetSerialPortNamesSource(nullptr);
        RegisterStandInEditors();
    }
    QString TcpConfig(const DeviceEmulator &Emu) const
    {
        return "PortName=TCP/IP;Host=127.0.0.1;Port=" + QString::number(Emu.tcpPort());
    }
    // The frames the device received (data between ESC "P" and the check characters), in order, once at
    // least Expected requests have arrived.
    static QList<QByteArray> Frames(const DeviceEmulator &Emu, int Expected = 0)
    {
        if (Expected > 0)
            Emu.waitForRequests(Expected, 5000);
        Emu.waitForIdle();
        QList<QByteArray> frames;
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame)
                frames << e.request.data;
        return frames;
    }

    QTemporaryDir Dir;
    console::TScriptedMessageBoxes Boxes;
};

// The main window and its link on the emulator's TCP port.
class MainFormTest : public ConsoleSettingsTest {
protected:
    void SetUp() override { Open(TcpConfig(Emu)); }
    void TearDown() override
    {
        if (Form)
            Form->SetLink(nullptr);
        Link.reset();
        Form.reset();
    }
    void Open(const QString &Config)
    {
        Form = std::make_unique<TMainForm>();
        Link = std::make_unique<TQX210>(Form->Settings(), QStringList{Config}, Form.get());
        Form->SetLink(Link.get());
        if (Config.contains(QLatin1String("TCP/IP"))) {
            ASSERT_TRUE(Emu.waitForConnections(1));
        }
    }
    int Children() const { return int(Form->MdiArea->subWindowList().size()); }

    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<TQX210> Link;
};
