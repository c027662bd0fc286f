#pragma once

// What the programming frames' tests share: a choice made as the technician makes it (the control's item
// and its change handler), a locale switch, the Polish time zone and readable byte texts in failure messages.

#include "DQX210.Protocol.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameDescription.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <ctime>
#include <ostream>

inline void PrintTo(const QByteArray &Bytes, std::ostream *Out)
{
    *Out << '"';
    for (const char c : Bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f)
            *Out << c;
        else
            *Out << '<' << "0123456789ABCDEF"[u >> 4] << "0123456789ABCDEF"[u & 15] << '>';
    }
    *Out << '"';
}

namespace progtest {

// Picks item Index of a combo (or radio group) and runs the frame's change handler for it.
inline void Choose(const console::FrameSpec &Spec, console::TFrameState &S, const QString &Name, int Index)
{
    console::TControlState &c = S[Name];
    c.Index = Index;
    c.Text = Index >= 0 && Index < c.Items.size() ? console::ToBytes(c.Items[Index]) : QByteArray();
    if (Spec.React)
        Spec.React(S, Name);
}

inline void Type(const console::FrameSpec &Spec, console::TFrameState &S, const QString &Name,
                 const QByteArray &Text)
{
    S[Name].Text = Text;
    if (Spec.React)
        Spec.React(S, Name);
}

// An answer as the device frames it: ESC "P", the data, its check digits, ESC "\".
inline QByteArray Framed(const QByteArray &Data)
{
    return "\x1bP" + Data + ChecksumHex(Data) + "\x1b\\";
}

// The same answer in protocol 2's frame: STX, CR, the data, the XOR of all before the digits, ETX.
inline QByteArray StxFramed(const QByteArray &Data)
{
    const QByteArray start = QByteArray("\x02\r") + Data;
    return start + qx210::StxChecksumHex(start) + "\x03";
}

// Lines written in UTF-8 as the frames hold them (Windows-1250).
inline QList<QByteArray> Lines(std::initializer_list<const char *> Utf8)
{
    QList<QByteArray> out;
    for (const char *line : Utf8)
        out.append(console::ToBytes(QString::fromUtf8(line)));
    return out;
}

// The emulator's value Key once it holds Part (a send reads no answer, so the device may take it later);
// what it holds after 10 s otherwise.
inline QByteArray KeptValue(DeviceEmulator &Emu, const QByteArray &Key, const QByteArray &Part)
{
    QElapsedTimer waited;
    waited.start();
    QByteArray kept;
    do {
        Emu.waitForIdle();
        kept = Emu.state().values.value(Key);
        if (kept.contains(Part))
            break;
        QThread::msleep(2);
    } while (waited.elapsed() < 10000);
    return kept;
}

// The requests the emulator took since the last call, without the status queries "#n" between them; the
// transcript is cleared for the next call.
inline QList<QByteArray> RequestsWithoutStatus(DeviceEmulator &Emu)
{
    Emu.waitForIdle();
    QList<QByteArray> keys;
    for (const QByteArray &key : Emu.requestKeys())
        if (key != "#n")
            keys.append(key);
    Emu.clearTranscript();
    return keys;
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

inline const char *const Locales[] = {"pl_PL", "en_US"};

// The Polish zone while it lives, in which 2024-03-31 02:30 is an hour the local clock skips.
class TWarsawZone {
public:
    TWarsawZone() : FHad(qEnvironmentVariableIsSet("TZ")), FOld(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Warsaw");
        ::tzset();
    }
    ~TWarsawZone()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    TWarsawZone(const TWarsawZone &) = delete;
    TWarsawZone &operator=(const TWarsawZone &) = delete;
    static bool SkipsTheGap() { return !QDateTime(QDate(2024, 3, 31), QTime(2, 30)).isValid(); }

private:
    bool FHad;
    QByteArray FOld;
};

} // namespace progtest
