/*
 * Programs an inspection date, by day count or by date, or a lock date with its password, and
 * reads the two dates back. The selected InspectionType drives everything: which fields are
 * enabled, which command is built, which request is sent and where the answer is stored.
 * LockPasswordFields locates the password in packets and answers alike, so the spec and the link's
 * answer views share one masking rule. Settings keep the phone numbers, while the password is only
 * read from them.
 */
#include "FrameInspectionDate.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "FrameRTFEditor.h"
#include "StdUtils.h"
#include "Translation.h"

using namespace console;
using namespace Qt::StringLiterals;

QString rstrTypeYourNumber = u"Wpisz swój numer"_s;
QString rstrEnterYourPhoneNumber = u"Wpisz numer swojego telefonu."_s;

namespace console {

// Both the form's initial value and the fallback when the settings hold no password. It must stay
// above the spec, which reads it during static initialization in order of definition.
const QString DefaultLockPassword = u"plokm86420"_s;

// For "2^t16/01/05/ab" and CR, the three slashes leave the start at offset 12 and the CR sits at
// 14, so the field is {12, 2}. Without a CR the field runs to the end of the text. The request
// "12^t" does not match and yields nothing.
QList<TSecretField> LockPasswordFields(const QByteArray &Text)
{
    const qsizetype start = Text.startsWith("\x1bP") ? 2 : 0;
    if (Text.mid(start, 3) != "2^t")
        return {};
    qsizetype at = start + 3;
    const qsizetype lineEnd = Text.indexOf('\r', at);
    for (int field = 0; field < 3; ++field) {
        // Slashes are counted only up to the CR, so one in a later line cannot pass for a date
        // separator. Slashes inside the password do no harm, as counting stops after the third.
        const qsizetype slash = Text.indexOf('/', at);
        // A form that cannot be followed shows nothing after the identifier.
        if (slash < 0 || (lineEnd >= 0 && slash > lineEnd))
            return {TSecretField{start + 3, Text.size() - start - 3}};
        at = slash + 1;
    }
    return {TSecretField{at, (lineEnd >= 0 ? lineEnd : Text.size()) - at}};
}

} // namespace console

namespace {

// Indexed by the InspectionType value, so the order must match the radio choices.
const QString Phones[] = {u"DaysPhoneNumber"_s, u"DatePhoneNumber"_s, u"LockPhoneNumber"_s};

// Gives each part two digits and a closing slash: 5 January 2016 becomes "16/01/05/". The century
// is dropped, and Parse puts it back by adding 2000.
QByteArray YyMmDd(const TFrameState &S, const QString &Name)
{
    const QDate date = SelectedMoment(S, Name).date();
    auto two = [](int V) { return QByteArray::number(V).rightJustified(2, '0'); };
    return two(date.year() % 100) + '/' + two(date.month()) + '/' + two(date.day()) + '/';
}

// StrToInt: a field that is not a number raises the conversion error.
int FieldNumber(const QByteArray &Field)
{
    bool ok = false;
    const int n = Field.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FromBytes(Field)));
    return n;
}

} // namespace

const FrameSpec TInspectionDateFrameSpec = [] {
    const double defaultDay = EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0));
    auto date = [defaultDay](const QString &Name, const QString &Caption) {
        TFormLine line = DateLine(Name, Caption, dtDate);
        line.Default = QString::number(defaultDay);
        return line;
    };
    auto phone = [](const QString &Name) { return Edit(Name, u"Numer telefonu"_s, rstrTypeYourNumber, 16); };
    FrameSpec s;
    s.FrameClass = "TInspectionDateFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Data przegladu okresowego i data blokady"_s;
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Radio(u"InspectionType"_s, {},
              {u"1. Programowanie daty przegladu poprzez podanie ilosci dni"_s,
               u"2. Programowanie daty przegladu poprzez podanie daty"_s,
               u"3. Programowanie daty blokady poprzez podanie daty"_s},
              0),
        Edit(u"Days"_s, u"Ilosc dni do przegladu"_s, u"23"_s),
        phone(Phones[0]),
        date(u"Date"_s, u"Data przegladu"_s),
        phone(Phones[1]),
        date(u"LockDate"_s, u"Data blokady"_s),
        Masked(Edit(u"LockPassword"_s, u"Haslo"_s, DefaultLockPassword)),
        phone(Phones[2]),
    };
    s.React = [](TFrameState &S, const QString &) {
        const int mode = S.Index("InspectionType");
        S.Enable({u"Days"_s, Phones[0]}, mode == 0);
        S.Enable({u"Date"_s, Phones[1]}, mode == 1);
        S.Enable({u"LockDate"_s, u"LockPassword"_s, Phones[2]}, mode == 2);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // With no choice selected the index is negative and is treated as the day count, which
        // also keeps the Phones lookup in range.
        const int mode = std::clamp(S.Index("InspectionType"), 0, 2);
        const QByteArray phone = S.Text(Phones[mode]);
        // The untouched prompt must not be sent as a number, so it raises an input error tied to
        // the phone field of the current mode. An empty phone passes this check.
        if (phone == ToBytes(rstrTypeYourNumber))
            throw EFrameInputError(TranslateText(rstrEnterYourPhoneNumber), Phones[mode]);
        TPacketWriter w(C);
        switch (mode) {
        case 0:
            w.Command("0$o").RawNum(S.Text("Days"));
            // The day count form leaves out an empty phone altogether, whereas both date forms
            // write the field even when it is empty.
            if (!phone.isEmpty())
                w.Text(phone);
            break;
        case 1:
            w.Command("1^t").Raw(YyMmDd(S, u"Date"_s)).Text(phone);
            break;
        default:
            w.Command("2^t").Raw(YyMmDd(S, u"LockDate"_s)).Text(S.Text("LockPassword")).Text(phone);
            break;
        }
        return TPackets{w.Packet()};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        switch (S.Index("InspectionType")) {
        case 1:
            return TPackets{"11^t"};
        case 2:
            return TPackets{"12^t"};
        default:
            // The day count has no read request, so no packets are returned.
            return TPackets{};
        }
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        const int mode = S.Index("InspectionType");
        // This call hands over the answer and skips past "^t"; the later calls continue from
        // there, so their order must follow the order of the fields in the answer.
        NextToken(Answer, "^t");
        const int year = FieldNumber(NextToken("/")) + 2000;
        const int month = FieldNumber(NextToken("/"));
        const int day = FieldNumber(NextToken("/"));
        const QDate date(year, month, day);
        // An impossible date falls back to 1 January 2000: "00/00/00/" gives month 0 and day 0,
        // which QDate rejects. A field that is not a number raises an error earlier, before any
        // state changes.
        const double value = EncodeDateTime(date.isValid() ? date : QDate(2000, 1, 1), QTime(0, 0));
        if (mode == 1) {
            S["Date"].Date = value;
            S[Phones[1]].Text = NextToken("\r");
        } else if (mode == 2) {
            S["LockDate"].Date = value;
            // In the lock answer the password comes before the phone, each ended by CR.
            S["LockPassword"].Text = NextToken("\r");
            S[Phones[2]].Text = NextToken("\r");
        }
    };
    s.Secrets = [](const QByteArray &Packet) { return LockPasswordFields(Packet); };
    return s;
}();

TInspectionDateFrame::TInspectionDateFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TInspectionDateFrameSpec, Parent)
{
}

void TInspectionDateFrame::SetCommunicationObject(TQX210 *Link)
{
    TSpecSendOrReadFrame::SetCommunicationObject(Link);
    // The "12^t" answer holds the password: the link's views mask it.
    if (Link && Link != FRuleLink) {
        Link->AddAnswerSecretRule(&LockPasswordFields);
        FRuleLink = Link;
    }
}

void TInspectionDateFrame::SaveSettings()
{
    TIniFile ini(GetSettingsFileName());
    WriteControlsToIni(ini, QLatin1String(InspectionDateSection), *this, {Phones[0], Phones[1], Phones[2]});
}

void TInspectionDateFrame::LoadSettings()
{
    const TIniFile ini(GetSettingsFileName());
    ReadControlsFromIni(ini, QLatin1String(InspectionDateSection), *this, {Phones[0], Phones[1], Phones[2]});
    // Taken after the phones are read, so that writing the state back with the password keeps
    // them.
    TFrameState s = State();
    s["LockPassword"].Text = ToBytes(ini.ReadString(QLatin1String(InspectionDateSection),
                                                    QLatin1String(LockPasswordKey), DefaultLockPassword));
    SetState(s);
}
