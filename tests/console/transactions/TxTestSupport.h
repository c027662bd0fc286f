#pragma once

// What the tests of the invoice, ticket, concession and card-payment frames share: build contexts (plain and
// Mazovia), a locale switch, the encoding table check and a frame run on the emulator.

#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.Protocol.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameDescription.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Byte texts in failure messages: printable bytes as they are, the others as <hh>.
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

namespace txtest {

inline console::TBuildContext PlainContext()
{
    console::TBuildContext c;
    c.Today = QDate(2024, 5, 7);
    return c;
}

inline console::TBuildContext MazoviaContext()
{
    console::TBuildContext c = PlainContext();
    c.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    return c;
}

// "Łąka" as typed (Windows-1250) and in the Mazovia code page.
inline const QByteArray Meadow("\xa3\xb9ka");
inline const QByteArray MeadowMazovia("\x9c\x86ka");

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

inline double Day(int Y, int M, int D, int H = 0, int N = 0)
{
    return EncodeDateTime(QDate(Y, M, D), QTime(H, N));
}

struct EncodingCase {
    const char *Control;
    bool Encoded;
};

// Each text control in turn holds "Łąka": an encoded one goes out in Mazovia, an as-typed one in
// Windows-1250.
template <class Build>
void ExpectEncoding(const console::TFrameState &Base, const std::vector<EncodingCase> &Cases, Build BuildAll)
{
    for (const EncodingCase &c : Cases) {
        console::TFrameState s = Base;
        s[QLatin1String(c.Control)].Text = Meadow;
        const QByteArray packets = BuildAll(s, MazoviaContext()).join('|');
        EXPECT_EQ(packets.contains(MeadowMazovia), c.Encoded) << c.Control << ": " << packets.toStdString();
        EXPECT_EQ(packets.contains(Meadow), !c.Encoded) << c.Control;
    }
}

// The frames the device received, without the last-error reads ("#n") of the bases.
inline QList<QByteArray> SentFrames(const DeviceEmulator &Emu)
{
    QList<QByteArray> sent;
    for (const auto &entry : Emu.transcript())
        if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data != "#n")
            sent.append(entry.request.data);
    return sent;
}

// Runs the frame's command on the emulator over TCP or the pty, waits for Requests frames (last-error reads
// not counted) and returns them; the transcript is emptied for the next run.
template <class Run>
QList<QByteArray> RunOnEmulator(DeviceEmulator &Emu, bool Tcp, TBasicFrame &Frame, Run RunIt, int Requests)
{
    TLinkOnEmulator on(Emu, Tcp);
    EXPECT_TRUE(on.Connected);
    on.Link->SetCharacterSet(0);
    Frame.SetCommunicationObject(on.Link.get());
    RunIt();
    QElapsedTimer waited;
    waited.start();
    while (SentFrames(Emu).size() < Requests && waited.elapsed() < 10000)
        QThread::msleep(2);
    Emu.waitForIdle();
    Frame.SetCommunicationObject(nullptr);
    const QList<QByteArray> sent = SentFrames(Emu);
    Emu.clearTranscript();
    return sent;
}

// The frame at Width x Height, saved as Name.png in the test output folder "console-transactions".
inline bool SavePicture(QWidget &Frame, const char *Name, int Width = 640, int Height = 400)
{
    Frame.resize(Width, Height);
    Frame.show();
    return Frame.grab().save(testsupport::outputDir("console-transactions") + "/" + Name + ".png");
}

// Each frame the makers make, saved under its name.
inline void SavePictures(const std::vector<std::pair<std::function<TBasicFrame *()>, const char *>> &Frames)
{
    for (const auto &[make, name] : Frames) {
        std::unique_ptr<TBasicFrame> frame(make());
        EXPECT_TRUE(SavePicture(*frame, name)) << name;
    }
}

} // namespace txtest
