#include "FrameCurrency.h"

#include "DateTimeSelector.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QLocale>
#include <cmath>

using namespace console;
using namespace Qt::StringLiterals;

QString rstrInvalidExchangeRateValue = u"Błędna wartość kursu \"%s\"."_s;
QString rstrInvalidExchangeRate = u"Błędna wartość kursu"_s;

namespace console {

bool ReadExchangeRate(const QByteArray &Text, double &Value)
{
    // Digits with at most one separator: no sign, exponent, "nan" or "inf", which a number reader takes.
    const QByteArray rate = Text.trimmed();
    int digits = 0, separators = 0;
    for (const char c : rate) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' || c == ',')
            ++separators;
        else
            return false;
    }
    if (digits == 0 || separators > 1)
        return false;
    QByteArray plain = rate;
    plain.replace(',', '.');
    bool ok = false;
    Value = plain.toDouble(&ok);
    return ok && std::isfinite(Value);
}

} // namespace console

namespace {

std::vector<TFormLine> CurrencyAndRate(const QString &NameCaption, const QString &Rate,
                                       bool ReadOnlyRate = false, int NameLength = 0)
{
    return {Edit(u"CurrencyName"_s, NameCaption, u"EUR"_s, NameLength),
            InColumn(ReadOnlyRate ? ReadOnlyEdit(u"ExchangeRate"_s, u"Kurs"_s)
                                  : Edit(u"ExchangeRate"_s, u"Kurs"_s, Rate),
                     1)};
}

} // namespace

const FrameSpec TExchangeRateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TExchangeRateFrame";
    s.Title = u"Programowanie kursu waluty"_s;
    s.Columns = 2;
    s.Form = CurrencyAndRate(u"Waluta"_s, u"4.43"_s);
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QByteArray rate = S.Text("ExchangeRate");
        double value = 0;
        if (!ReadExchangeRate(rate, value))
            throw EInvalidExchangeRate(
                FormatMessage(TranslateText(rstrInvalidExchangeRateValue), {FromBytes(rate)}));
        return TPackets{
            TPacketWriter(C).Command("&c").Text(S.Text("CurrencyName")).Num(S.Text("ExchangeRate")).Packet()};
    };
    return s;
}();

const FrameSpec TReadExchangeRateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadExchangeRateFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Odczyt kursu waluty"_s;
    s.Columns = 2;
    s.Form = CurrencyAndRate(u"Waluta"_s, {}, true);
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        S["ExchangeRate"].Text.clear();
        return TPackets{TPacketWriter(C).Command("&m").Text(S.Text("CurrencyName")).Packet()};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "#M");
        S["ExchangeRate"].Text = ExtractToken("/");
    };
    return s;
}();

const FrameSpec TCurrencyChangeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCurrencyChangeFrame";
    s.Title = u"Programowanie zmiany waluty"_s;
    s.Columns = 2;
    s.Form = {DateLine(u"DateAndTime"_s, u"Data i czas"_s, dtDateTime)};
    s.Ints = {{u"Created"_s, 0}};
    for (TFormLine &line : CurrencyAndRate(u"Nazwa"_s, u"4,00"_s, false, 3))
        s.Form.push_back(line);
    s.React = [](TFrameState &S, const QString &Changed) {
        // Never empty: the moment of creation at first.
        if (Changed.isEmpty() && !S.Ints[u"Created"_s]) {
            S.Ints[u"Created"_s] = 1;
            const QDateTime now = BuildClockNow();
            S["DateAndTime"].Date = EncodeDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QByteArray rate = S.Text("ExchangeRate");
        double value = 0;
        if (!ReadExchangeRate(rate, value))
            throw EInvalidExchangeRate(
                FormatMessage(TranslateText(rstrInvalidExchangeRateValue), {FromBytes(rate)}));
        const QByteArray moment = SelectedMomentText(S, u"DateAndTime"_s, u"yy/MM/dd/HH/mm/"_s);
        // The rate goes out with "." whatever the locale (a "," typed under a "." locale too).
        return TPackets{
            TPacketWriter(C).Command("1^b").Raw(moment).RawText(S.Text("CurrencyName")).Num(rate).Packet()};
    };
    return s;
}();

const FrameSpec TCurrencyExchangeRatePrintModeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCurrencyExchangeRatePrintModeFrame";
    s.Title = u"Tryb wydruku przeliczenia"_s;
    s.Columns = 2;
    s.Form = {Combo(u"CurrencyExchangeRatePrintMode"_s, u"Tryb"_s,
                    {u"Brak przeliczenia"_s, u"Do poprzedniej waluty"_s, u"Do nastepnej waluty"_s,
                     u"Do zdefiniowanej waluty"_s},
                    3)};
    for (TFormLine &line : CurrencyAndRate(u"Waluta"_s, u"4,4504"_s))
        s.Form.push_back(line);
    s.React = [](TFrameState &S, const QString &) {
        S.Enable({u"CurrencyName"_s, u"ExchangeRate"_s}, S.Index("CurrencyExchangeRatePrintMode") == 3);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Checked in every mode, also while the rate is disabled.
        const QByteArray rate = S.Text("ExchangeRate");
        double value = 0;
        if (!ReadExchangeRate(rate, value) || value == 0)
            throw EInvalidExchangeRate(TranslateText(rstrInvalidExchangeRate));
        const QDateTime now = C.Now.isValid() ? C.Now : QDateTime::currentDateTime();
        TPacketWriter w(C);
        w.Param("0").Param(S.Index("CurrencyExchangeRatePrintMode")).Command("^b");
        for (const int part : {now.date().year() % 100, now.date().month(), now.date().day(),
                               now.time().hour(), now.time().minute()})
            w.RawNum(QByteArray::number(part));
        return TPackets{w.RawText(S.Text("CurrencyName")).Num(rate).Packet()};
    };
    return s;
}();
