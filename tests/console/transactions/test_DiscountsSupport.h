#pragma once

// What the tests of the discount, deposit and cash frames share: fields set by name on a FrameSpec's state,
// the locales a typed number is tried in, the Mazovia context, and a frame on the emulator over TCP or a pty.

#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.Protocol.h"
#include "FrameDescription.h"
#include "MessageBoxes.h"

#include <QLocale>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>

namespace discounts_test {

// A value by control name: a combo or radio group takes it as its index, a check box as "1"/"0", a date
// selector as a day number, any other control as its text.
inline void Set(console::TFrameState &State, std::initializer_list<std::pair<QString, QString>> Fields)
{
    for (const auto &[name, value] : Fields) {
        console::TControlState &c = State[name];
        if (!c.Items.isEmpty() && c.Cells.empty())
            c.Index = value.toInt();
        else if (value == QLatin1String("[x]") || value == QLatin1String("[ ]"))
            c.Checked = value == QLatin1String("[x]");
        else
            c.Text = console::ToBytes(value);
    }
}

// The state as created with the fields set and React run as the controls' changes would run it.
inline console::TFrameState StateWith(const console::FrameSpec &Spec,
                                      std::initializer_list<std::pair<QString, QString>> Fields)
{
    console::TFrameState s = console::InitialState(Spec);
    Set(s, Fields);
    for (const auto &field : Fields)
        if (Spec.React)
            Spec.React(s, field.first);
    return s;
}

class LocaleScope {
public:
    explicit LocaleScope(const char *Name) : FOld(QLocale())
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(Name)));
    }
    ~LocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// The locales with a "," and a "." as decimal separator.
inline constexpr const char *Locales[] = {"pl_PL", "en_US"};

// The context of a link with character set 2 (Mazovia) and the given optional names.
inline console::TBuildContext MazoviaContext(const QByteArray &CashDesk = {}, const QByteArray &Cashier = {})
{
    console::TBuildContext c;
    c.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    c.CashDeskName = CashDesk;
    c.CashierName = Cashier;
    return c;
}

// "Łąka" in Windows-1250 and in Mazovia.
inline const QByteArray Meadow1250 = "\xa3\xb9ka";
inline const QByteArray MeadowMazovia = "\x9c\x86ka";

// A frame on its own link to the emulator.
struct TFrameOnEmulator {
    explicit TFrameOnEmulator(bool Tcp)
        : Emu(DeviceEmulator::Options{.tcp = Tcp, .tcpPort = 0, .pty = !Tcp}), On(Emu, Tcp)
    {
    }
    // The FrameSpec's frame on this link.
    std::unique_ptr<TBasicFrame> Frame(const console::FrameSpec &Spec) const
    {
        std::unique_ptr<TBasicFrame> frame(console::CreateSpecFrame(Spec, nullptr));
        frame->SetCommunicationObject(On.Link.get());
        return frame;
    }
    // The packets the device received as frames, check characters off.
    QByteArrayList Frames() const
    {
        QByteArrayList out;
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame)
                out.append(entry.request.data);
        return out;
    }
    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
};

} // namespace discounts_test
