#pragma once

// What the pharmacy and taxi frame tests share: a locale scope, the build context of a character set, cell
// and field setters over a state, and a frame run on the emulator that returns the packets on the wire.

#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.Protocol.h"
#include "FrameDescription.h"
#include "MessageBoxes.h"

#include <QPushButton>

#include <QLocale>
#include <gtest/gtest.h>

namespace pharmacytest {

class LocaleScope {
public:
    explicit LocaleScope(const QLocale &Locale) : FOld(QLocale()) { QLocale::setDefault(Locale); }
    ~LocaleScope() { QLocale::setDefault(FOld); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale FOld;
};

inline const QList<QLocale> &TypingLocales()
{
    static const QList<QLocale> locales{QLocale(QLocale::Polish, QLocale::Poland),
                                        QLocale(QLocale::English, QLocale::UnitedStates)};
    return locales;
}

// The context of a link with that character set (2: Mazovia).
inline console::TBuildContext Context(int CharacterSet = 0)
{
    console::TBuildContext c;
    c.EncodeText = [CharacterSet](const QByteArray &Text) { return qx210::EncodeText(Text, CharacterSet); };
    return c;
}

inline QByteArray W1250(const char *Utf8)
{
    return console::ToBytes(QString::fromUtf8(Utf8));
}

// "Łąka" in Windows-1250 and in Mazovia.
inline const QByteArray LakaW1250("\xa3\xb9ka");
inline const QByteArray LakaMazovia("\x9c\x86ka");

inline void SetRow(console::TControlState &Grid, int Row, const QList<QByteArray> &Cells)
{
    for (int col = 0; col < Cells.size(); ++col)
        Grid.SetCell(col, Row, Cells[col]);
}

// Runs the frame's send on the emulator (TCP or its pty) and returns the data of every frame it received.
inline QList<QByteArray> SentOnEmulator(TBasicFrame &Frame, bool Tcp, int Expected)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = Tcp, .tcpPort = 0, .pty = !Tcp}};
    TLinkOnEmulator on(emu, Tcp);
    EXPECT_TRUE(on.Connected);
    on.Link->SetCharacterSet(0);
    Frame.SetCommunicationObject(on.Link.get());
    Frame.Execute();
    if (Expected > 0) {
        EXPECT_TRUE(emu.waitForRequests(Expected));
    }
    emu.waitForIdle();
    QList<QByteArray> out;
    for (const auto &entry : emu.transcript()) {
        EXPECT_NE(entry.row, QByteArray()) << "no emulator row for " << entry.request.data.toStdString();
        if (!entry.request.command.isEmpty())
            out.append(entry.request.data);
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
    Frame.SetCommunicationObject(nullptr);
    return out;
}

} // namespace pharmacytest
