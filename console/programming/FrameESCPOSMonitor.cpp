/*
 * Two frame descriptions for hidden monitor commands: one sends and reads the transmission
 * settings, the other sets or reads whether the next document's data go out. For each, Build makes
 * the setting packet, BuildRequest empties the displayed values and makes the request, and Parse
 * fills the form from the answer. All of them work on the TFrameState passed in, under the control
 * names given in Form, so a renamed control has to be renamed in the lambdas too.
 */
#include "FrameESCPOSMonitor.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameBasic.h"
#include "SeqUtils.h"

using namespace console;

namespace console {

// Ticking the first and the last kind gives 2 + 16 = 18, and ticking none gives 0. Entries after
// the fourth are ignored, and a shorter list counts its missing kinds as not ticked.
int DocumentsMask(const QList<bool> &Checked)
{
    int mask = 0;
    for (int i = 0; i < Checked.size() && i < 4; ++i)
        if (Checked[i])
            mask += 1 << (i + 1);
    return mask == 30 ? 1 : mask;
}

// A mask of 18 ticks the first and the last item. 30 ticks all four just as 1 does, so both forms
// survive a read followed by a send; bits outside 1 to 4 are dropped, so 34 ticks the first item
// alone.
QList<bool> DocumentsOfMask(int Mask)
{
    QList<bool> checked;
    for (int i = 0; i < 4; ++i)
        checked.append(Mask == 1 || (Mask & (1 << (i + 1))) != 0);
    return checked;
}

} // namespace console

namespace {

// StrToInt: a field that is not a number ends the decoding with the conversion error.
int MonitorNumber(const QByteArray &Field)
{
    bool ok = false;
    // Spaces around the digits are accepted, but an empty field is not a number and raises the
    // error as well.
    const int n = Field.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(FormatMessage(rstrInvalidInteger, {FromBytes(Field)}));
    return n;
}

// The order here is the order of the fields in the packet and in the answer, since Build and Parse
// both walk this list. Moving an entry would put a value under the wrong field.
const QStringList MonitorEdits{"ConfirmationTimeout", "RetransmissionCount", "DelayAfterConfirmationTimeout",
                               "DelayBetweenPackets"};

} // namespace

const FrameSpec TESCPOSPrinterSettingsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TESCPOSPrinterSettingsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Ustawienia monitora aktywności");
    s.Flags = 1;
    s.Form = {
        Combo("Mode", "Tryb",
              {QStringLiteral("Drukarka nie wysyła pakietów z danymi"),
               QStringLiteral("Drukarka wysyła pakiety z danymi")}),
        Combo("Confirmations", "Potwierdzenia",
              {QStringLiteral("Drukarka nie oczekuje na potwierdzenie odbioru pakietu znakiem ACK"),
               QStringLiteral("Drukarka oczekuje na potwierdzenie odbioru pakietu znakiem ACK")}),
        Edit("ConfirmationTimeout", "Czas [ms] oczekiwania na potwierdzenie odebrania pakietu znakiem ACK",
             "500"),
        Edit("RetransmissionCount", "Ilość retransmisji po braku potwierdzenia odebrania pakietu znakiem ACK",
             "0"),
        Edit("DelayAfterConfirmationTimeout",
             "Przerwa [ms] po upłynięciu czasu oczekiwania na potwierdzenie ACK", "500"),
        Edit("DelayBetweenPackets", "Przerwa [µs] pomiędzy wysyłaniem kolejnych pakietów z danymi", "0"),
        CheckList("Documents", "Typy wysyłanych dokumentów",
                  {QStringLiteral("Paragony"), QStringLiteral("Faktury"),
                   QStringLiteral("Wydruki niefiskalne"), QStringLiteral("Raporty")}),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        w.Command("@sep")
            .RawNum(QByteArray::number(S.Index("Mode")))
            .RawNum(QByteArray::number(S.Index("Confirmations")));
        for (const QString &edit : MonitorEdits)
            w.RawNum(S.Text(edit));
        w.RawNum(QByteArray::number(DocumentsMask(S["Documents"].Checks)));
        return TPackets{w.Packet()};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The fields show only what the answer brings.
        for (const char *combo : {"Mode", "Confirmations"}) {
            // Index and text are reset together, because a combo keeps both and would otherwise
            // still hold the old text.
            S[combo].Index = -1;
            S[combo].Text.clear();
        }
        for (const QString &edit : MonitorEdits)
            S[edit].Text.clear();
        // fill keeps the number of check marks and only unticks them.
        S["Documents"].Checks.fill(false);
        return TPackets{"?sep"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QByteArray text = Answer;
        RemoveFrame(text);
        // This call drops everything up to the identifier, and the one-argument calls below go on
        // from there. The fields must therefore be taken in the device's order: two combos, four
        // edits, the document mask.
        ExtractToken(text, "?sep");
        for (const char *combo : {"Mode", "Confirmations"}) {
            const int index = MonitorNumber(ExtractToken("/"));
            TControlState &c = S[combo];
            // A number outside the combo's items leaves it without a choice and without text,
            // where indexing Items with it would run past the list.
            c.Index = index >= 0 && index < c.Items.size() ? index : -1;
            c.Text = c.Index >= 0 ? ToBytes(c.Items[c.Index]) : QByteArray();
        }
        for (const QString &edit : MonitorEdits)
            S[edit].Text = ExtractToken("/");
        S["Documents"].Checks = DocumentsOfMask(MonitorNumber(ExtractToken("/")));
    };
    return s;
}();

namespace {

// "Wyślij" for the setting task, "Odbierz" for the reading one; each task shows its own list, and the state
// shown is cleared.
void TaskChange(TFrameState &S)
{
    // Task 1 is the setting task; any other index, no choice included, is treated as reading. The
    // result list is emptied in both cases, so an old answer does not stay beside a new task.
    const bool set = S.Index("Task") == 1;
    S.Enable("ButtonSend", set);
    S.Enable("ButtonRead", !set);
    S["PrintAction"].Enabled = S["PrintAction"].Visible = set;
    S["NextPrintoutState"].Enabled = S["NextPrintoutState"].Visible = !set;
    S["NextPrintoutState"].Index = -1;
    S["NextPrintoutState"].Text.clear();
}

TPackets ForcePacket(const TFrameState &S)
{
    // The task index is itself the leading digit of the command. Task 1 with action 1 gives
    // "1!f1/", while task 0 gives "0!f" followed by the action index, which is sent for reading as
    // well.
    return TPackets{QByteArray::number(S.Index("Task")) + "!f" + QByteArray::number(S.Index("PrintAction")) +
                    '/'};
}

} // namespace

const FrameSpec TForceESCPOSPrintoutFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TForceESCPOSPrintoutFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Wymuszenie wysłania danych do monitora aktywności");
    s.Flags = 1;
    TFormLine next =
        Combo("NextPrintoutState", "Stan",
              {QStringLiteral("Dane kolejnego dokumentu nie zostaną wysłane do monitora aktywności"),
               QStringLiteral("Dane kolejnego dokumentu zostaną wysłane do monitora aktywności")});
    // The result list starts without a default, since nothing has been read yet.
    next.Default.clear();
    s.Form = {
        Combo("Task", "Zadanie",
              {QStringLiteral("Odczyt informacji czy dane kolejnego dokumentu zostaną wysłane"),
               QStringLiteral("Ustawienie wysyłania danych kolejnego dokumentu")},
              1),
        Combo("PrintAction", "Akcja",
              {QStringLiteral("Nie wysyłaj danych kolejnego dokumentu do monitora aktywności"),
               QStringLiteral("Wysyłaj dane kolejnego dokumentu do monitora aktywności")}),
        next,
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // A change of NextPrintoutState is listed too, so a choice made there by hand is emptied
        // again and the list shows just what Parse puts into it.
        if (Changed.isEmpty() || Changed == QLatin1String("Task") ||
            Changed == QLatin1String("PrintAction") || Changed == QLatin1String("NextPrintoutState"))
            TaskChange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) { return ForcePacket(S); };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        const TPackets packets = ForcePacket(S);
        // Emptying the old state here keeps it from being taken for the new answer if the read
        // fails.
        TaskChange(S);
        return packets;
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QByteArray text = Answer;
        RemoveFrame(text);
        ExtractToken(text, "0!f");
        const int state = MonitorNumber(ExtractToken("/"));
        TControlState &c = S["NextPrintoutState"];
        c.Index = state >= 0 && state < c.Items.size() ? state : -1;
        c.Text = c.Index >= 0 ? ToBytes(c.Items[c.Index]) : QByteArray();
    };
    return s;
}();
