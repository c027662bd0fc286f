#pragma once

// The console's link on the device emulator (its TCP port or its pty) with a settings file of its own, and
// the picture of a frame for a person to look at.

#include "Common.IniFile.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "TestSupport.h"

#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

struct TLinkOnEmulator {
    TLinkOnEmulator(DeviceEmulator &Emu, bool Tcp)
    {
        Ini = std::make_unique<TIniFile>(Dir.filePath("QX210Dg.Ini"));
        Ini->WriteString("Configuration", "CurrPC2Port", "Brak");
        const QString config = Tcp ? "PortName=TCP/IP;Host=127.0.0.1;Port=" + QString::number(Emu.tcpPort())
                                   : "PortName=" + Emu.ptyPath();
        Link = std::make_unique<TQX210>(Ini.get(), QStringList{config}, nullptr);
        Connected = !Tcp || Emu.waitForConnections(1);
    }
    QTemporaryDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TQX210> Link;
    bool Connected = false;
};

// The printer port on the emulator's TCP connection and the second computer port on its PC2 pty.
struct TLinkWithPC2OnEmulator {
    TLinkWithPC2OnEmulator()
    {
        if (!Emu.pc2PtyPath().isEmpty())
            On.Link->SelectPort(Emu.pc2PtyPath(), 1);
    }
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false, .pc2Pty = true}};
    TLinkOnEmulator On{Emu, true};
};

// The frame at its design size, saved as Name.png in the test output folder Sub.
inline bool SaveFramePicture(QWidget &Frame, const QString &Sub, const QString &Name)
{
    Frame.resize(443, 273);
    Frame.show();
    return Frame.grab().save(testsupport::outputDir(Sub) + "/" + Name + ".png");
}
