#include "FrameContrastAndBacklight.h"

#include "FailureShown.h"
#include "MessageBoxes.h"

using namespace console;

namespace console {

const QList<TContrastFamily> &ContrastFamilies()
{
    static const QList<TContrastFamily> families{
        {"EGRET, EGRET E", {7, 100, 100, 0}},
        {"SKUA E, VIREO E", {127, 0, 0, 127}},
        {"EIDERE", {0, 100, 100, 0}},
        {"SKUA E 4.00, VIREO E 4.00", {127, 100, 100, 0}},
        {"TOWHEE", {127, 0, 0, 0}},
        {"EIDER ONLINE, EIDER II ONLINE", {0, 100, 100, 0}},
        {"SKUA ONLINE, VIREO ONLINE", {127, 100, 100, 127}},
        {"TOWHEE ONLINE, PIPIT", {127, 100, 0, 0}},
        {"DUNLIN", {0, 100, 0, 0}},
    };
    return families;
}

const QStringList &ContrastSettings()
{
    static const QStringList names{"LCD1Contrast", "LCD1Backlight", "KeyboardBacklight", "LCD2Contrast"};
    return names;
}

QByteArray ContrastPacket(const TFrameState &State)
{
    QByteArray packet = "^z";
    for (const QString &name : ContrastSettings())
        packet += State.Text(name) + '/';
    return packet;
}

} // namespace console

namespace {

const QString TrackBarSuffix = QStringLiteral("TrackBar");

// The automatic send asked for by a changed value: the packet as it stands now.
void QueueAutoSend(TFrameState &S)
{
    if (S.Checked("ApplyAfterChange"))
        S.Lists["AutoSends"].append(ContrastPacket(S));
}

// The edit shows the track bar's position; a changed text asks for a send.
void SyncEdit(TFrameState &S, const QString &Setting)
{
    const QByteArray position = QByteArray::number(S[Setting + TrackBarSuffix].Position);
    if (S.Text(Setting) == position)
        return;
    S[Setting].Text = position;
    QueueAutoSend(S);
}

void ChooseFamily(TFrameState &S)
{
    const int index = std::clamp(S.Index("DeviceType"), 0, int(ContrastFamilies().size()) - 1);
    const TContrastFamily &family = ContrastFamilies()[index];
    for (int i = 0; i < ContrastSettings().size(); ++i) {
        const QString &setting = ContrastSettings()[i];
        const int limit = family.Limits[i];
        TControlState &bar = S[setting + TrackBarSuffix];
        S.Enable({setting, setting + TrackBarSuffix}, limit > 0);
        bar.Min = 0;
        bar.Max = limit > 0 ? limit : 100;
        bar.Position = limit > 0 ? limit : 0;
        SyncEdit(S, setting);
    }
}

void React(TFrameState &S, const QString &Changed)
{
    if (Changed.isEmpty() || Changed == QLatin1String("DeviceType")) {
        ChooseFamily(S);
    } else if (Changed.endsWith(TrackBarSuffix)) {
        SyncEdit(S, Changed.chopped(TrackBarSuffix.size()));
    } else if (ContrastSettings().contains(Changed)) {
        TControlState &bar = S[Changed + TrackBarSuffix];
        bool ok = false;
        const int value = S.Text(Changed).toInt(&ok);
        const int wanted = ok ? value : bar.Position;
        if (wanted >= bar.Min && wanted <= bar.Max && wanted != bar.Position) {
            bar.Position = wanted;
            QueueAutoSend(S);
        }
    }
}

TFormLine Setting(const QString &Name, int Frequency)
{
    return TrackBar(Name + TrackBarSuffix, QString(), 0, 100, 0, Frequency);
}

} // namespace

const FrameSpec TContrastAndBacklightFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TContrastAndBacklightFrame";
    s.Title = QStringLiteral("Programowanie kontrastu i podświetlenia");
    QStringList families;
    for (const TContrastFamily &family : ContrastFamilies())
        families << QString::fromLatin1(family.Name);
    s.Form = {
        Combo("DeviceType", "Urządzenie", families, 0),
        Label("CustomerDisplayGroup", " Wyświetlacz klienta "),
        ReadOnlyEdit("LCD1Contrast", "Kontrast"),
        Setting("LCD1Contrast", 1),
        ReadOnlyEdit("LCD1Backlight", "Podświetlenie"),
        Setting("LCD1Backlight", 5),
        Label("OperatorDisplayGroup", " Wyświetlacz obsługi "),
        ReadOnlyEdit("LCD2Contrast", "Kontrast"),
        Setting("LCD2Contrast", 1),
        Label("KeyboardGroup", " Klawiatura "),
        ReadOnlyEdit("KeyboardBacklight", "Podświetlenie"),
        Setting("KeyboardBacklight", 5),
        CheckBox("ApplyAfterChange", "Aktualizuj automatycznie"),
    };
    s.React = React;
    s.Build = [](TFrameState &S, const TBuildContext &) { return TPackets{ContrastPacket(S)}; };
    return s;
}();

TContrastAndBacklightFrame::TContrastAndBacklightFrame(QWidget *Parent)
    : TSpecSendFrame(TContrastAndBacklightFrameSpec, Parent)
{
}

void TContrastAndBacklightFrame::BuildPackets(TPackets &Packets)
{
    if (FQueued.isEmpty()) {
        TSpecSendFrame::BuildPackets(Packets);
        return;
    }
    TSendFrame::BuildPackets(Packets);
    AddPacket(Packets, FQueued);
}

void TContrastAndBacklightFrame::AfterReact(const QString &)
{
    TFrameState s = State();
    const QList<QByteArray> sends = s.Lists.take("AutoSends");
    if (sends.isEmpty())
        return;
    SetState(s);
    for (const QByteArray &packet : sends) {
        // Unticked while the send runs, so nothing it changes starts another.
        s = State();
        s["ApplyAfterChange"].Checked = false;
        SetState(s);
        FQueued = packet;
        try {
            Execute();
        } catch (const std::exception &e) {
            FQueued.clear();
            if (!ShownWhenRaised(e)) {
                TMessageRequest request;
                request.Kind = TMessageKind::Error;
                request.Text = QString::fromUtf8(e.what());
                MessageBoxes().Show(request);
            }
            return;
        }
        FQueued.clear();
        s = State();
        s["ApplyAfterChange"].Checked = true;
        SetState(s);
    }
}
