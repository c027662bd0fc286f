/*
 * Describes a frame that either programs a discount rule or reads one back into the same fields.
 * Build writes both moments and all rule fields, while the read request carries only the EAN.
 * Parse splits the answer and assigns its fields by position. Moments travel in two forms: six
 * two-digit parameters on the way out, one field of 14 digits on the way back.
 */
#include "FrameDiscountRule.h"

#include "DateTimeSelector.h"

#include <QDateTime>

using namespace console;

QString rstrNoPromotion = QStringLiteral("Brak promocji");
QString rstrPromotionFound = QStringLiteral("Promocja znaleziona");

// Works on a copy with the frame removed. A body of "?dg1/A/B/xy" gives "1", "A" and "B".
QByteArrayList AnswerFieldsAfter(const QByteArray &Answer, const QByteArray &Identifier)
{
    QByteArray body = Answer;
    RemoveFrame(body);
    const qsizetype at = body.indexOf(Identifier);
    if (at >= 0)
        body = body.mid(at + Identifier.size());
    QByteArrayList fields = body.split('/');
    // split() yields at least one part even for an empty body, so there is something to remove; a
    // body without "/" gives an empty list.
    fields.removeLast();
    return fields;
}

double DiscountRuleMoment(const QByteArray &Field)
{
    if (Field.size() != 14)
        return 0;
    // Each character is tested because toInt() would also accept a sign or a leading space inside
    // a part.
    for (char c : Field)
        if (c < '0' || c > '9')
            return 0;
    auto part = [&Field](int From, int Length) { return Field.mid(From, Length).toInt(); };
    const QDate date(part(0, 4), part(4, 2), part(6, 2));
    QTime time;
    // Digits alone do not make a moment: month 13 or hour 24 passes the test above and is turned
    // into 0 here.
    if (!time.setHMS(part(8, 2), part(10, 2), part(12, 2)) || !date.isValid())
        return 0;
    return EncodeDateTime(date, time);
}

namespace {

// "YY", "MM", "DD", "HH", "NN", "SS" as parameters of the packet.
void WriteMoment(TPacketWriter &Writer, const TFrameState &S, const QString &Selector)
{
    const QDateTime moment = SelectedMoment(S, Selector);
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Each part is padded to two digits and the century is left out: the year 2025 goes as "25"
    // and March as "03". Two moments thus put twelve parameters before "?r".
    for (int value : {date.year() % 100, date.month(), date.day(), time.hour(), time.minute(), time.second()})
        Writer.Param(QByteArray::number(value).rightJustified(2, '0'));
}

} // namespace

const FrameSpec TDiscountRuleFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDiscountRuleFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt reguły rabatowej dla towaru");
    s.Flags = 1;
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Form = {
        Edit("EAN", "EAN towaru"),
        ReadOnlyEdit("State", "Odebrany status promocji"),
        DateLine("StartDateAndTime", "Początek obowiązywania", dtDateTime),
        DateLine("StopDateAndTime", "Koniec obowiązywania", dtDateTime),
        Edit("Price", "Cena brutto w groszach"),
        Edit("Identifier", "Identyfikator promocji"),
        Edit("Limit", "Aktualny limit promocji"),
    };
    // As created: the rule starts now and ends a month from now.
    s.React = [](TFrameState &S, const QString &Changed) {
        // Later changes must not reset the dates, so only the call without a field name sets them.
        if (!Changed.isEmpty())
            return;
        const QDateTime now = QDateTime::currentDateTime();
        // addMonths() falls back to the last day of a shorter month: a rule that starts on 31
        // March ends on 30 April.
        const QDateTime stop = now.addMonths(1);
        S["StartDateAndTime"].Date = EncodeDateTime(now.date(), now.time());
        S["StopDateAndTime"].Date = EncodeDateTime(stop.date(), stop.time());
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        WriteMoment(w, S, "StartDateAndTime");
        WriteMoment(w, S, "StopDateAndTime");
        w.Command("?r")
            .RawText(S.Text("EAN"))
            .RawNum(S.Text("Price"))
            .RawNum(S.Text("Identifier"))
            .RawNum(S.Text("Limit"));
        return TPackets{w.Packet()};
    };
    // Only the EAN identifies the rule to read; the other fields are filled from the answer.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("?dg").RawText(S.Text("EAN")).Packet()};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const QByteArrayList f = AnswerFieldsAfter(Answer, "?dg");
        // value() gives an empty field where the answer is too short, so a missing text becomes
        // empty and a missing moment 0. Only "1" in the first field is shown as no promotion.
        S["State"].Text = ToBytes(f.value(0) == "1" ? rstrNoPromotion : rstrPromotionFound);
        S["StartDateAndTime"].Date = DiscountRuleMoment(f.value(1));
        S["StopDateAndTime"].Date = DiscountRuleMoment(f.value(2));
        S["Price"].Text = f.value(3);
        S["Identifier"].Text = f.value(4);
        S["Limit"].Text = f.value(5);
    };
    return s;
}();
