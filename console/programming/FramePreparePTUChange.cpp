/*
 * Describes the console form for a scheduled tax rate change as one FrameSpec: its controls plus
 * the functions that react, build packets and parse the answer. Build turns the control state into
 * a single packet, BuildRequest asks for the stored schedule, and Parse writes the answer back
 * into the same controls. Both directions depend on the names in Rates and on index 1 of
 * ActionType meaning that the change is on. React and Parse both end in ActionTypeChange, so the
 * enabled fields follow the chosen action.
 */
#include "FramePreparePTUChange.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "DateTimeSelector.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"

using namespace console;

namespace {

// These are control names and also the field order: Build writes the rates and Parse reads them by
// walking this list, so reordering it would swap the rates.
const QStringList Rates{"A", "B", "C", "D", "E", "F", "G"};

void ActionTypeChange(TFrameState &S)
{
    const bool on = S.Index("ActionType") == 1;
    S.Enable(Rates, on);
    S.Enable(QStringList{"RatesLabel", "DateAndTime", "ConfirmationType"}, on);
}

// Throws on a field that is not a whole number. Parse reads its seven numbers before it changes
// the state, so a malformed one leaves the form as it was.
int AnswerNumber(const QByteArray &Field)
{
    bool ok = false;
    const int value = Field.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(FormatMessage(rstrInvalidInteger, {FromBytes(Field)}));
    return value;
}

} // namespace

const FrameSpec TPreparePTUChangeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPreparePTUChangeFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Przygotowanie zmiany stawek PTU");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Combo("ProtocolVersion", "Wersja protokołu", {"QUELMAR", "PosNet"}),
        Combo("ActionType", "Akcja",
              {"Wyłącz automatyczną zmianę stawek PTU", "Włącz automatyczną zmianę stawek PTU"}),
        Label("RatesLabel", "Stawki PTU oraz data i czas ich automatycznego zaprogramowania"),
        Edit("A", "A", "23"),
        Edit("B", "B", "8"),
        Edit("C", "C", "5"),
        Edit("D", "D", "0"),
        Edit("E", "E", "ZW"),
        Edit("F", "F"),
        Edit("G", "G"),
        DateLine("DateAndTime", "Data i czas", dtDateTime),
        Combo("ConfirmationType", "Tryb potwierdzenia",
              {"Wymagane jest  potwierdzenie z klawiatury",
               "Nie wymaga potwierdzenia - zmiana jest w pełni automatyczna"},
              1),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty() || Changed == QLatin1String("ActionType"))
            ActionTypeChange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        QByteArray packet;
        if (S.Index("ActionType") != 1) {
            packet = "0$P";
        } else {
            const QDateTime moment = SelectedMoment(
                S, "DateAndTime", TranslateText(QStringLiteral("Nieprawidłowa data lub czas.")));
            const QDate date = moment.date();
            const QTime time = moment.time();
            TPacketWriter w(C);
            // The year travels as an offset from 2000, so 2025 is sent as 25, and Parse adds the
            // 2000 back.
            w.Param(1).Param(date.year() - 2000).Param(date.month()).Param(date.day());
            w.Param(time.hour()).Param(time.minute()).Param(time.second()).Param(S.Index("ConfirmationType"));
            w.Command("$P");
            // The protocol chooses the two special values handed to TaxRateField: 100 and 101 for
            // index 1, otherwise 98.99 and 99.99. Each rate field ends in a slash, the delimiter
            // Parse splits on.
            const bool posnet = S.Index("ProtocolVersion") == 1;
            for (const QString &rate : Rates)
                w.Raw(TBuildContext::D(
                          TaxRateField(S.Text(rate), posnet ? "100" : "98.99", posnet ? "101" : "99.99")) +
                      '/');
            packet = w.Packet();
        }
        // The names follow the finished packet in both cases, switching on and switching off.
        if (C.HasOptionalNames())
            packet += C.E(C.CashDeskName) + '\r' + C.E(C.CashierName) + '\r';
        return TPackets{packet};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"$R"}; };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        if (Answer.contains("$R0")) {
            S["ActionType"].Index = 0;
        } else {
            // Only this call passes the answer; the later ones give just a delimiter, so their
            // order must stay the order of the fields.
            ExtractToken(Answer, "\x1bP");
            const int year = AnswerNumber(ExtractToken(";")) + 2000;
            const int month = AnswerNumber(ExtractToken(";"));
            const int day = AnswerNumber(ExtractToken(";"));
            const int hour = AnswerNumber(ExtractToken(";"));
            const int minute = AnswerNumber(ExtractToken(";"));
            const int second = AnswerNumber(ExtractToken(";"));
            const int confirmation = AnswerNumber(ExtractToken("$P"));
            S["ActionType"].Index = 1;
            const QDate date(year, month, day);
            const QTime time(hour, minute, second);
            // An impossible date or time, such as month 13, shows as an empty date instead of
            // failing the whole read.
            S["DateAndTime"].Date =
                date.isValid() && time.isValid() ? EncodeDateTime(date, time) : EmptyDateTime;
            for (const QString &rate : Rates) {
                const QByteArray field = ExtractToken("/").trimmed();
                S[rate].Text = field == "100" ? QByteArray("ZW") : field == "101" ? QByteArray() : field;
            }
            S["ConfirmationType"].Index = confirmation;
        }
        TControlState &action = S["ActionType"];
        action.Text = ToBytes(action.Items.value(action.Index));
        TControlState &confirmation = S["ConfirmationType"];
        // With two items, an answered 5 becomes -1, and the lookup below then gives an empty text.
        if (confirmation.Index < 0 || confirmation.Index >= confirmation.Items.size())
            confirmation.Index = -1;
        confirmation.Text = ToBytes(confirmation.Items.value(confirmation.Index));
        ActionTypeChange(S);
    };
    return s;
}();
