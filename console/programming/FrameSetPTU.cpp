/*
 * Describes the tax rate form and builds its "$p" packet. A change of protocol version refills the
 * command types and then applies the chosen type, which sets the rate count and enables that many
 * rate edits. Build works out the count again from the same controls, checks every rate it will
 * send and only then writes the packet. The control state is all these steps share, so the rules
 * for enabling and for sending have to agree.
 */
#include "FrameSetPTU.h"

#include "DateTimeSelector.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QLocale>

using namespace console;

QString rstrInvalidTaxRate = QStringLiteral("Nieprawidłowa stawka PTU (%s)");

namespace {

// These are also the names of the rate edits, and their order is the order of the rates in the
// packet.
const QStringList Rates{"A", "B", "C", "D", "E", "F", "G"};
// The code compares positions in this list: 1 is "4", 2 is "QUELMAR" and 4 is "Kosowska". Moving
// an item changes which packet is built.
const QStringList Versions{"1, 2, 3", "4", "QUELMAR", "Macedońska", "Kosowska"};
const QStringList BasicTypes{"Stawki podstawowe", "Stawki podstawowe i dodatkowe",
                             "Definiowanie do sześciu stawek"};
// An item's position is the number of rates, except that 0 stands for four. Callers that allow at
// most six take the first seven items.
const QStringList CountItems{"0 (4) definiowane stawki", "1 definiowana stawka",  "2 definiowane stawki",
                             "3 definiowane stawki",     "4 definiowane stawki",  "5 definiowanych stawek",
                             "6 definiowanych stawek",   "7 definiowanych stawek"};

QStringList CommandTypes(int Version)
{
    switch (Version) {
    case 1:
        return BasicTypes + QStringList{"Definiowanie do siedmiu stawek"};
    case 2:
        return {"Stawki podstawowe", "Stawki podstawowe i dodatkowe", "Siedem stawek"};
    default:
        return BasicTypes;
    }
}

// The rates the count selects (0 counts as 4).
int CountOf(const TFrameState &S)
{
    // No selection (a negative index) counts as four too.
    const int n = S.Index("PTUCount");
    return n <= 0 ? 4 : n;
}

void EnableRates(TFrameState &S, int Count)
{
    for (int i = 0; i < Rates.size(); ++i)
        S.Enable(Rates[i], i < Count);
}

// Index must be valid for Items, because the text shown is taken from that position.
void SetCount(TFrameState &S, const QStringList &Items, int Index, bool Enabled)
{
    S.Refill("PTUCount", Items);
    TControlState &c = S["PTUCount"];
    c.Index = Index;
    c.Text = ToBytes(Items[Index]);
    c.Enabled = Enabled;
}

void ShowGroupLabels(TFrameState &S, bool Visible)
{
    S["BasicRatesLabel"].Visible = Visible;
    S["AdditionalRatesLabel"].Visible = Visible;
}

// Kosowska: the third command type with five rates, neither to be changed.
void FixKosowska(TFrameState &S)
{
    S.Enable("CommandType", false);
    ShowGroupLabels(S, false);
    // The shortened list runs from 0 to 6, so index 5 is the item for five rates.
    SetCount(S, CountItems.mid(0, 7), 5, false);
    EnableRates(S, 5);
}

void CommandTypeChange(TFrameState &S)
{
    const int version = S.Index("ProtocolVersion");
    // A change of the confirmation runs this too; it must not undo the fixed five rates of Kosowska.
    if (version == 4) {
        FixKosowska(S);
        return;
    }
    switch (S.Index("CommandType")) {
    case 0:
        ShowGroupLabels(S, true);
        EnableRates(S, 4);
        S.Enable("AdditionalRatesLabel", false);
        SetCount(S, CountItems, 0, false);
        break;
    case 1:
        ShowGroupLabels(S, true);
        EnableRates(S, 6);
        S.Enable("AdditionalRatesLabel", true);
        SetCount(S, CountItems, 6, false);
        break;
    case 2:
        ShowGroupLabels(S, false);
        if (version == 2) {
            EnableRates(S, 7);
            SetCount(S, CountItems, 7, false);
        } else {
            SetCount(S, CountItems.mid(0, 7), 0, true);
            // Must follow SetCount: CountOf reads the index just set, and here 0 enables A to D.
            EnableRates(S, CountOf(S));
        }
        break;
    case 3:
        ShowGroupLabels(S, false);
        SetCount(S, CountItems, 7, true);
        EnableRates(S, CountOf(S));
        break;
    default:
        break;
    }
}

void VersionChange(TFrameState &S)
{
    const int version = S.Index("ProtocolVersion");
    S.Refill("CommandType", CommandTypes(version));
    TControlState &type = S["CommandType"];
    // The index has to exist in the list just filled. Only version index 1 has a fourth item, so
    // only it may start at 3.
    type.Index = version == 1 ? 3 : version == 0 || version == 3 ? 0 : 2;
    type.Text = ToBytes(type.Items[type.Index]);
    S.Enable("CurrencyPrecision", version == 4);
    if (version != 4) {
        // Undoes the lock FixKosowska puts on the command type when the user leaves that version.
        S.Enable("CommandType", true);
        CommandTypeChange(S);
        return;
    }
    FixKosowska(S);
}

// The rates the packet carries, by command type and version.
int PacketRateCount(const TFrameState &S)
{
    // Must give the same number as CommandTypeChange enables. Otherwise a disabled edit would be
    // sent or an enabled one dropped.
    const int version = S.Index("ProtocolVersion");
    switch (S.Index("CommandType")) {
    case 0:
        return 4;
    case 1:
        return 6;
    case 2:
        return version == 2 ? 7 : CountOf(S);
    default:
        return CountOf(S);
    }
}

} // namespace

void CheckTaxRate(const QByteArray &Rate)
{
    const QByteArray trimmed = Rate.trimmed().toUpper();
    // An empty rate, a single space, and "Z" or "ZW" in either case are special and skip the
    // number check.
    if (Rate.isEmpty() || Rate == " " || trimmed == "Z" || trimmed == "ZW")
        return;
    // "." and "," both read as the decimal mark.
    QByteArray number = Rate.trimmed();
    number.replace(',', '.');
    bool ok = false;
    // The C locale keeps the result independent of the computer's settings. "99,99" passes as
    // 99.99, while "100" and "-1" raise the exception.
    const double value = QLocale::c().toDouble(QString::fromLatin1(number), &ok);
    if (!ok || value < 0 || value >= 100)
        throw EInvalidTaxRate(FormatMessage(TranslateText(rstrInvalidTaxRate), {FromBytes(Rate)}));
}

QByteArray SetPTURateField(const QByteArray &Rate, bool Version4)
{
    // The special values depend on the protocol. With Version4 they are 100 and 101, beyond the
    // range CheckTaxRate accepts, so no typed number can be taken for them.
    return TBuildContext::D(TaxRateField(Rate, Version4 ? QByteArray("100") : QByteArray("98.99"),
                                         Version4 ? QByteArray("101") : QByteArray("99.99")));
}

const FrameSpec TSetPTUFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSetPTUFrame";
    s.Title = QStringLiteral("Zmiana stawek PTU");
    // The starting choices match what VersionChange sets for version index 1: command type 3 and
    // seven rates.
    s.Form = {
        Combo("ProtocolVersion", "Wersja protokołu", Versions, 1),
        Combo("CommandType", "Odmiana rozkazu", CommandTypes(1), 3),
        Combo("PTUCount", "Ilość stawek", CountItems, 7),
        Combo("CurrencyPrecision", "Precyzja", {"0. 1", "2. 0.01"}),
        Label("BasicRatesLabel", "Stawki podstawowe:"),
        Edit("A", "A", "23"),
        Edit("B", "B", "8"),
        Edit("C", "C", "5"),
        Edit("D", "D", "0"),
        Label("AdditionalRatesLabel", "Dodatkowe:"),
        Edit("E", "E", "ZW"),
        Edit("F", "F"),
        Edit("G", "G"),
        Combo("ConfirmationType", "Tryb potwierdzenia",
              {"Wymaga potwierdzenia z klawiatury", "Nie wymaga potwierdzenia - wysylana data"}),
        DateLine("ConfirmationDate", "Data", dtDate),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            S["ConfirmationDate"].Date = EncodeDateTime(QDate::currentDate(), QTime());
        if (Changed.isEmpty() || Changed == QLatin1String("ProtocolVersion"))
            VersionChange(S);
        else if (Changed == QLatin1String("CommandType") || Changed == QLatin1String("ConfirmationType"))
            CommandTypeChange(S);
        else if (Changed == QLatin1String("PTUCount"))
            EnableRates(S, CountOf(S));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int version = S.Index("ProtocolVersion");
        const int type = S.Index("CommandType");
        const int count = PacketRateCount(S);
        // All the rates are checked before any of the packet is written, so a bad one stops the
        // send. Text left in edits beyond the count is not looked at.
        for (int i = 0; i < count; ++i)
            CheckTaxRate(S.Text(Rates[i]));
        const bool dated = S.Index("ConfirmationType") == 1;
        // The prefix is the rate count, left out for command type 0. A count index of 0 goes out
        // as "0" although four rates follow.
        QByteArray prefix;
        if (type == 1)
            prefix = "6";
        else if (type == 2 && version == 2)
            prefix = "7";
        else if (type >= 2)
            prefix = QByteArray::number(S.Index("PTUCount"));
        // The separator is needed only between two numbers: seven rates give "7$p" without a date
        // and "7;1$p" with one, while the basic type with a date gives "1$p".
        if (!prefix.isEmpty() && dated)
            prefix += ';';
        QByteArray packet = prefix + (dated ? "1$p" : "$p");
        if (C.HasOptionalNames())
            packet += C.E(C.CashDeskName) + '\r' + C.E(C.CashierName) + '\r';
        for (int i = 0; i < count; ++i)
            packet += SetPTURateField(S.Text(Rates[i]), version == 1) + '/';
        if (type == 2 && version == 4)
            packet += S.Index("CurrencyPrecision") == 1 ? "2/" : "0/";
        if (dated) {
            packet += SelectedMomentText(S, "ConfirmationDate", QStringLiteral("yyyy-MM-dd")) + ';';
        }
        return TPackets{packet};
    };
    return s;
}();
