#include "FrameAutoPowerOff.h"

#include "ConsoleBusy.h"
#include "DQX210.h"

#include <QElapsedTimer>
#include <QPushButton>

using namespace console;
using namespace Qt::StringLiterals;

namespace console {

const QByteArray PowerStateQuery = QByteArray::fromHex("011100FF00FF10");
const QByteArray PowerOffCommand = QByteArray::fromHex("013209F600FF04000000040000000039");

} // namespace console

namespace {

// The link's transport channel index 2 (channel byte 0x0E) for one exchange; the previous one comes back
// also when the exchange fails.
class TPowerChannelScope {
public:
    explicit TPowerChannelScope(TQX210 &Link) : FLink(Link), FOld(Link.ChannelIndex)
    {
        Link.ChannelIndex = 2;
    }
    ~TPowerChannelScope() { FLink.ChannelIndex = FOld; }
    TPowerChannelScope(const TPowerChannelScope &) = delete;
    TPowerChannelScope &operator=(const TPowerChannelScope &) = delete;

private:
    TQX210 &FLink;
    int FOld;
};

const QElapsedTimer &SteadyClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

} // namespace

const FrameSpec TAutoPowerOffFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TAutoPowerOffFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Autowyłączanie przy pracy bez zasilacza"_s;
    s.Flags = 1;
    s.ProtocolFlags = 0;
    s.Columns = 2;
    s.Form = {CheckBox(u"PerformAutoPowerOff"_s,
                       u"Automatycznie wyłącz urządzenie przy pracy na akumulatorze po [s]"_s),
              InColumn(Edit(u"AutoPowerOffTime"_s, {}, u"60"_s), 1)};
    // Nothing to change on the form; the frame restarts its battery period after each change.
    s.React = [](TFrameState &, const QString &) {};
    // The two messages as the frame's timer sends them (its own runs, not these, choose when).
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{PowerOffCommand}; };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{PowerStateQuery}; };
    return s;
}();

TAutoPowerOffFrame::TAutoPowerOffFrame(QWidget *Parent) : TSpecSendOrReadFrame(TAutoPowerOffFrameSpec, Parent)
{
    ButtonSend->hide();
    ButtonRead->hide();
    CheckPowerTimer = new QTimer(this);
    CheckPowerTimer->setObjectName(u"CheckPowerTimer"_s);
    CheckPowerTimer->setInterval(5000);
    connect(CheckPowerTimer, &QTimer::timeout, this, &TAutoPowerOffFrame::OnCheckPowerTimer);
    CheckPowerTimer->start();
    FBatteryStart = Now();
}

void TAutoPowerOffFrame::SetClock(std::function<qint64()> Clock)
{
    FClock = std::move(Clock);
    FBatteryStart = Now();
}

qint64 TAutoPowerOffFrame::Now() const
{
    return FClock ? FClock() : SteadyClock().elapsed();
}

void TAutoPowerOffFrame::AfterReact(const QString &Changed)
{
    // The full time runs from the last change.
    if (Changed == "PerformAutoPowerOff" || Changed == "AutoPowerOffTime")
        FBatteryStart = Now();
}

void TAutoPowerOffFrame::ExecuteRead()
{
    RequireLink();
    FDecoded = false;
    TQX210 &link = *CommunicationObject;
    if (link.GetProtocolVersion() != 3)
        return;
    RunExchange([&] {
        if (!link.StatusCheck)
            link.ClearInput();
        const TPowerChannelScope channel(link);
        for (int query = 0; query < PowerStateQueries; ++query) {
            link.Send(PowerStateQuery, 0, 0);
            QByteArray answer;
            link.Read(answer, PowerStateAnswerLength, 0, true);
            if (answer.size() < 2 || static_cast<unsigned char>(answer[1]) != 0x11)
                continue;
            // An answer too short for the power byte tells nothing.
            if (answer.size() >= 23) {
                FExternalPower = answer[22] == '\x01';
                FDecoded = true;
            }
            return;
        }
    });
}

void TAutoPowerOffFrame::ExecuteSend()
{
    RequireLink();
    TQX210 &link = *CommunicationObject;
    if (link.GetProtocolVersion() != 3)
        return;
    RunExchange([&] {
        const TPowerChannelScope channel(link);
        if (!FExternalPower)
            link.Send(PowerOffCommand, 0, 0);
    });
}

void TAutoPowerOffFrame::OnCheckPowerTimer()
{
    TBusyGuard guard(TBusyGuard::Automatic);
    if (!guard || !CommunicationObject || CommunicationObject->GetProtocolVersion() != 3)
        return;
    TFrameState s = State();
    if (!s.Checked("PerformAutoPowerOff"))
        return;
    try {
        ExecuteRead();
    } catch (const std::exception &) {
        // The next step tries again (a serial port's time-out has shown its box; over TCP the step's error
        // names the wait, and an automatic step shows none).
        return;
    }
    // Only a device known to run on battery is switched off.
    if (!FDecoded)
        return;
    if (FExternalPower)
        FBatteryStart = Now();
    bool ok = false;
    int seconds = s.Text("AutoPowerOffTime").trimmed().toInt(&ok);
    if (!ok)
        seconds = 60;
    if (Now() - FBatteryStart <= qint64(seconds) * 1000)
        return;
    try {
        ExecuteSend();
    } catch (const std::exception &) {
        return;
    }
    s["PerformAutoPowerOff"].Checked = false;
    SetState(s);
}
