/*
 * Sets the device's 32 notification flags and two port-blocking options with a "^e" command, and
 * reads pending notifications back into the same check list and a text log. The spec's functions
 * work on the frame state alone: Build turns ticks into a mask and Parse turns a mask into ticks.
 * Parse cannot send, so it leaves the channels to clear in a state list, which ProcessAnswer
 * empties and acts on afterwards. A one-second timer, running while automatic receive is ticked,
 * listens for the device's one-byte signal and then starts the ordinary read.
 */
#include "FrameNotifications.h"

#include "ConsoleBusy.h"
#include "DQX210.h"
#include "StdUtils.h"

#include <QLocale>

using namespace console;
using namespace Qt::StringLiterals;

// The position of a text is its bit number in the mask, so reordering or inserting entries changes
// what is sent and logged. The list must also stay above the spec, which reads it during static
// initialisation, in order of definition.
const QStringList NotificationFlagTexts = {
    u"Włączenie"_s,
    u"Rozpoczęcie paragonu"_s,
    u"Pozycja paragonu (także opakowania i storna)"_s,
    u"Forma płatności"_s,
    u"Zakończenie paragonu"_s,
    u"Pojawienie sie danych na porcie PP1"_s,
    u"Wysłanie wszystkich danych przez port PP1 (pusta kolejka nadawcza)"_s,
    u"Zmiana sygnałów modemowych wejściowych portu PP1"_s,
    u"Pojawienie się danych na porcie PP2"_s,
    u"Wysłanie wszystkich danych przez port PP2"_s,
    u"Zmiana sygnałów modemowych wejściowych portu PP2"_s,
    u"Rozpoczęcie wydruku (nie paragonu)"_s,
    u"Zakończnie wydruku (nie paragonu)"_s,
    u"Wyłączenie (CAN)"_s,
    u"Pojawienie się danych na porcie PP3m (ENQ)"_s,
    u"Wysłanie wszystkich danych przez port PP3m (pusta kolejka nadawcza) (ENQ)"_s,
    u"Zmiana sygnałów modemowych wejściowych portu PP3m (ENQ)"_s,
    u"Pojawienie się danych na porcie CON (znaki z klawiatury) (ENQ)"_s,
    u"Pojawienie się danych na porcie SBCR (znaki ze skanera kodów kreskowych w trybie konsoli) (ENQ)"_s,
    u"Wejście w tryb konsoli CON samodzielnie przez użytkownika (ENQ)"_s,
    u"Wyjście z trybu konsoli CON samodzielnie przez użytkownika (ENQ)"_s,
    u"Transakcja sprzedaży"_s,
    u"Transakcja lojalnościowa"_s,
    u"Anulowanie transakcji"_s,
    u"Pojawienie się danych na porcie PP4n (ENQ)"_s,
    u"Wysłanie wszystkich danych przez port PP4n (pusta kolejka nadawcza)"_s,
    u"Pojawienie się danych na porcie PP5n (ENQ)"_s,
    u"Wysłanie wszystkich danych przez port PP5n (pusta kolejka nadawcza)"_s,
    u"Nawiązanie połączenia sieciowego na porcie PP4n (ENQ)"_s,
    u"Rozłączenie połączenia sieciowego na porcie PP4n (ENQ)"_s,
    u"Nawiązanie połączenia sieciowego na porcie PP5n (ENQ)"_s,
    u"Rozłączenie połączenia sieciowego na porcie PP5n (ENQ)"_s,
};

namespace {

// A signed 32-bit decimal number, 0 when the text is none.
qint32 MaskField(const QByteArray &Text)
{
    // A negative value is valid here: "-1" becomes a mask with all 32 bits set once cast to
    // quint32. Text beyond the signed 32-bit range counts as no number and gives 0.
    bool ok = false;
    const int value = Text.toInt(&ok);
    return ok ? value : 0;
}

// The flags whose bits make the console clear a tunnel's queues (the tunnel's channel).
constexpr std::pair<int, int> TunnelBits[] = {{5, 2}, {8, 3}};

// The automatic receive takes every byte waiting (up to this many) so that a second byte is seen.
constexpr int AutoReadMaxBytes = 256;

} // namespace

const FrameSpec TNotificationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNotificationsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Powiadomienia"_s;
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = u"Received"_s;
    s.Form = {
        CheckList(u"Flags"_s, u"Flagi powiadomień"_s, NotificationFlagTexts),
        CheckBox(u"SpecialFlag0"_s, u"Blokuj port PC na 5 sekund po zakończeniu paragonu"_s, true),
        CheckBox(u"SpecialFlag1"_s,
                 u"Blokuj port PC na 5 sekund po zakończeniu wydruku (innego niż paragon)"_s, true),
        Combo(u"Action"_s, {},
              {u"0 - zeruj powiadomienia i opcje trwale do powiadomień domyślnych"_s,
               u"1 - ustaw powiadomienia i opcje tymczasowe (do wyłączenia)"_s,
               u"2 - ustaw powiadomienia i opcje trwale"_s, u"90 - anuluj blokadę funkcji PC"_s,
               u"99 - blokuj funkcje portu PC na 5s od czasu wysłania tego rozkazu"_s},
              1),
        CheckBox(u"AutoReceive"_s, u"Odbieraj informacje automatycznie"_s),
        Beside(CheckBox(u"ClearQueues"_s, u"Czyść"_s)),
        Memo(u"Received"_s, {}),
    };
    s.Ints = {{u"Created"_s, 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // Every flag is ticked at creation.
        if (Changed.isEmpty() && !S.Ints[u"Created"_s]) {
            // The marker lives in the state, so a later call with an empty Changed does not tick
            // everything again over the user's choice.
            S.Ints[u"Created"_s] = 1;
            S["Flags"].Checks = QList<bool>(NotificationFlagTexts.size(), true);
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        bool ok = false;
        // Two characters cover both widths of action number: "1 - ustaw..." gives "1 ", trimmed to
        // 1, and "90 - anuluj..." gives 90.
        int action = FromBytes(S.Text("Action").left(2)).trimmed().toInt(&ok);
        if (!ok)
            action = 0;
        quint32 mask = 0;
        const QList<bool> &checks = S["Flags"].Checks;
        // The limit of 32 keeps the shift within the width of quint32; a larger shift would be
        // undefined.
        for (int bit = 0; bit < checks.size() && bit < 32; ++bit)
            if (checks[bit])
                mask |= quint32(1) << bit;
        // Two independent bits: 1 for the first box, 2 for the second, 3 for both.
        const int special = (S.Checked("SpecialFlag0") ? 1 : 0) + (S.Checked("SpecialFlag1") ? 2 : 0);
        return TPackets{TPacketWriter(C)
                            .Command(QByteArray::number(action) + "^e")
                            .RawNum(QByteArray::number(qint32(mask)))
                            .RawNum(QByteArray::number(special))
                            .Packet()};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"9^e//"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // NextToken keeps its place between calls: this one hands over the answer, and the later
        // ones continue from there, so mask and special flags must be taken in this order.
        NextToken(Answer, "^e");
        const quint32 mask = quint32(MaskField(NextToken("/")));
        QList<QByteArray> &log = S["Received"].Lines;
        const QString time = QLocale().toString(BuildClockNow().time(), QLocale::ShortFormat);
        log.append(ToBytes(u" ------------------------ "_s + time + u" ------------------------ "_s));
        QList<bool> &checks = S["Flags"].Checks;
        QList<QByteArray> &tunnels = S.Lists[TunnelsToClearField];
        // Starts from an empty list so that channels from an earlier answer are not cleared again.
        tunnels.clear();
        for (int bit = 0; bit < checks.size() && bit < 32; ++bit) {
            // The answer overwrites the user's ticks. A mask of 288 (32 + 256) ticks bits 5 and 8
            // only and, with "ClearQueues" on, lists channels 2 and 3.
            checks[bit] = mask & (quint32(1) << bit);
            if (!checks[bit])
                continue;
            log.append(ToBytes(NotificationFlagTexts[bit]));
            if (S.Checked("ClearQueues"))
                for (const auto &[flag, channel] : TunnelBits)
                    if (flag == bit)
                        tunnels.append(QByteArray::number(channel));
        }
        const qint32 special = MaskField(NextToken("/"));
        S["SpecialFlag0"].Checked = special & 1;
        S["SpecialFlag1"].Checked = special & 2;
    };
    return s;
}();

TNotificationsFrame::TNotificationsFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TNotificationsFrameSpec, Parent)
{
    // Owned by the frame and left stopped; AfterReact starts it.
    AutoReadTimer = new QTimer(this);
    AutoReadTimer->setObjectName(u"AutoReadTimer"_s);
    AutoReadTimer->setInterval(1000);
    connect(AutoReadTimer, &QTimer::timeout, this, &TNotificationsFrame::AutoReadTimerTimer);
}

void TNotificationsFrame::ProcessAnswer(const QByteArray &Answer)
{
    // The base call must come first, since the channel list is read from the state it leaves
    // behind.
    TSpecSendOrReadFrame::ProcessAnswer(Answer);
    TFrameState s = State();
    // Taking the list out and storing the state before sending means each request is acted on
    // once.
    const QList<QByteArray> tunnels = s.Lists.take(TunnelsToClearField);
    SetState(s);
    // Each tunnel's queues are cleared through the second port.
    for (const QByteArray &channel : tunnels)
        CommunicationObject->SendTunnelClose(channel.toInt(), 1, 1);
}

void TNotificationsFrame::AfterReact(const QString &Changed)
{
    // Other fields are ignored because start() on a running timer would begin its interval anew
    // with each edit.
    if (Changed != "AutoReceive")
        return;
    if (State().Checked("AutoReceive"))
        AutoReadTimer->start();
    else
        AutoReadTimer->stop();
}

void TNotificationsFrame::AutoReadTimerTimer()
{
    // Held to the end of the step, so it covers the read started below as well. A refused step is
    // simply dropped, and the timer keeps running for the next one.
    TBusyGuard guard(TBusyGuard::Automatic);
    if (!guard || !CommunicationObject || !State().Checked("AutoReceive"))
        return;
    try {
        // Everything that came within the 10 ms is taken: only a lone ENQ or CAN is the device's signal.
        QByteArray received;
        CommunicationObject->ReadWithTimeout(received, AutoReadMaxBytes, 10);
        if (received.size() == 1 && (received[0] == '\x05' || received[0] == '\x18'))
            ExecuteRead();
    } catch (const std::exception &) {
        // The next step tries again.
    }
}
