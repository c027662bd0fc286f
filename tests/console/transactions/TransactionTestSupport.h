#pragma once

// What the tests of the sale frames share: a locale for the typed numbers, build contexts that encode as
// the link does, and short ways to set a frame state's controls.

#include "DQX210.Protocol.h"
#include "FrameDescription.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace saletest {

// Runs a block under a locale; the one before comes back at its end.
class LocaleScope {
public:
    explicit LocaleScope(const char *Name) : FOld(QLocale()) { QLocale::setDefault(QLocale(Name)); }
    ~LocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// The two locales a typed number is tried in: a comma and a dot as the decimal separator.
inline const char *const Locales[] = {"pl_PL", "en_US"};

// The context of a link with the given character set (0: none, 2: Mazovia).
inline console::TBuildContext Context(int CharacterSet = 0)
{
    console::TBuildContext c;
    c.EncodeText = [CharacterSet](const QByteArray &Text) { return qx210::EncodeText(Text, CharacterSet); };
    return c;
}

// "Łąka" as the console holds it (Windows-1250) and as the Mazovia character set sends it.
inline const QByteArray Meadow = "\xa3\xb9ka";
inline const QByteArray MeadowMazovia = "\x9c\x86ka";

inline void SetText(console::TFrameState &S, const QString &Name, const QByteArray &Text)
{
    S[Name].Text = Text;
}

inline void SetIndex(console::TFrameState &S, const QString &Name, int Index)
{
    console::TControlState &c = S[Name];
    c.Index = Index;
    c.Text = Index >= 0 && Index < c.Items.size() ? console::ToBytes(c.Items[Index]) : QByteArray();
}

// Sets a control's value as a person would and runs the frame's reaction to it.
inline void Change(const console::FrameSpec &Spec, console::TFrameState &S, const QString &Name, int Index)
{
    SetIndex(S, Name, Index);
    Spec.React(S, Name);
}

inline void Check(const console::FrameSpec &Spec, console::TFrameState &S, const QString &Name, bool On)
{
    S[Name].Checked = On;
    Spec.React(S, Name);
}

inline TPackets Build(const console::FrameSpec &Spec, const console::TFrameState &S, int CharacterSet = 0)
{
    return console::BuildPackets(Spec, S, Context(CharacterSet));
}

} // namespace saletest
