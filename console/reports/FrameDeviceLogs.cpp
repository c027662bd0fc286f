/*
 * Builds request packets from form controls and turns the answers into text lines in a memo. For
 * the three logs one answer gives one entry, and each parser leaves its verdict in ReadStateField:
 * go on, end or stop. A spec's Build gives the starting packet with the chosen range and
 * BuildRequest the packet asking for the next entry; where there is no Build, the first request
 * carries the range itself. The memo is cleared only when a read-out starts, since the entries are
 * appended to it. The last daily report differs: its single answer is split by a table of labelled
 * fields.
 */
#include "FrameDeviceLogs.h"

#include "ConsoleText.Shared.h"
#include "DateTimeSelector.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QDate>
#include <QTime>

namespace console {

namespace devicelogs {

namespace {

// The index is the kind code received from the device, so an entry inserted in the middle would
// rename all the kinds after it. Null marks a code without a name (0, 5 and 6), and several codes
// share one text, so a name can't be turned back into its code.
const char *const EventKinds[] = {
    nullptr,
    "Raport dobowy",
    "Zerowanie RAM (bez bazy PLU)",
    "Zerowanie bazy PLU / Zerowanie bazy algorytmu weryfikującego",
    "Zmiana stawek VAT",
    nullptr,
    nullptr,
    "Zerowanie RAM",
    "Raport dobowy",
    "Raport dobowy",
    "Raport dobowy",
    "Ustawienie zmiany waluty",
    "Zmiana waluty",
    "Otwarcie nośnika kopii elektronicznej",
    "Zamknięcie nośnika kopii elektronicznej",
    "Inne zdarzenie dotyczące nośnika kopii elektronicznej",
    "Dane producenta",
    "Rozpoczęcie trybu fiskalnego / Szkoleniowe rozpoczęcie trybu fiskalnego",
    "Zakończenie trybu fiskalnego",
    "Dane aplikacji",
    "Paragon",
    "Paragon anulowany",
    "Faktura",
    "Faktura anulowana",
    "Tablica stawek ulg",
    "Tablica grup ulg",
    "Rozliczenie ulg",
    "Zmiana daty i czasu",
    "Konfiguracja połączenia z repozytorium",
    "Interwencja serwisowa",
    "Zmiana pamięci chronionej",
    "Konfiguracja źródła aktualizacji programu",
    "Certyfikat kasy",
    "Błąd pamięci chronionej",
    "Zanik zasilania",
    "Blokada sprzedaży",
    "Błąd aktualizacji programu",
    "Uszkodzenie liczników wydruków",
    "Dane programu pamięci fiskalnej",
    "Zmiana aplikacji",
    "Przegląd techniczny",
    "Tryb online aktywny",
    "Tryb online nieaktywny",
    "Klucz publiczny kasy",
    "Certyfikaty repozytorium",
    "Odblokowanie sprzedaży",
    "Adres punktu sprzedaży",
    "Parametr ogólny",
    "Nagłówek wydruków",
    "Certyfikat SSL",
    "Nagłówek wydruków",
    "Certyfikat SSL",
    "Certyfikaty repozytorium",
    "Klucz publiczny kasy",
    "Certyfikat kasy",
    "Nagłówek wydruków",
    "Dane taksometru",
    "Dane aplikacji",
    "Zmiana aplikacji",
    "Tablica stawek ulg",
};

// Memo lines are bytes, so literals with Polish letters pass through this conversion before they
// are joined to them; plain ASCII literals are appended directly.
const auto LogText = &fiscalmemory::Utf8ToBytes;

// Changes visibility and enabling together, so a pair of calls with opposite flags swaps one group
// of controls for another.
void ShowOnly(TFrameState &S, std::initializer_list<const char *> Names, bool On)
{
    for (const char *name : Names) {
        S[QLatin1String(name)].Visible = On;
        S.Enable(QLatin1String(name), On);
    }
}

// ---- events ----

void ParseEvent(TFrameState &S, const QByteArray &Answer)
{
    // Going on is the default for each answer; the branches below override it for the end entry
    // and for an unknown kind.
    S.Ints[ReadStateField] = rsContinue;
    const fiscalmemory::TRecordText record = fiscalmemory::RecordText(Answer);
    TTokenBuffer t;
    // The first Take loads the text and moves past the head; the later ones continue from there,
    // so their order is the field order. For example "40#X12/20/3/abc\r" gives number 12, kind 20
    // ("Paragon"), size 3 and data "abc".
    t.Take(record.Text, "40#X");
    const int number = fiscalmemory::StrictInteger(t.Take("/"));
    const int kind = fiscalmemory::StrictInteger(t.Take("/"));
    const int size = fiscalmemory::StrictInteger(t.Take("/"));
    const QByteArray data = t.Take("\r");
    QList<QByteArray> &lines = S["Events"].Lines;
    // The end entry has no number, size or data worth showing, so only the closing line is added.
    // Its checksum is still marked before the early return.
    if (kind == 0) {
        lines.append("KONIEC ODCZYTU");
        S.Ints[ReadStateField] = rsEnd;
        fiscalmemory::MarkRecordChecksum(S, QStringLiteral("Events"), record);
        return;
    }
    const QByteArray head = "Rekord nr " + QByteArray::number(number) + ". ";
    const QString name = EventKindName(kind);
    if (name.isEmpty()) {
        lines.append(head + "Nieznany typ rekordu");
        // An unknown kind stops the read-out, but its size and data are still written below, so
        // the memo shows the entry at which reading stopped.
        S.Ints[ReadStateField] = rsStop;
    } else {
        lines.append(head + ToBytes(name));
    }
    lines.append("  Rozmiar danych: " + QByteArray::number(size));
    lines.append("  Dane: " + data);
    fiscalmemory::MarkRecordChecksum(S, QStringLiteral("Events"), record);
}

// ---- JPK ----

const char *const JPKDocuments[] = {"Raport fiskalny",
                                    "Paragon",
                                    "Paragon anulowany",
                                    "Faktura",
                                    "Faktura anulowana",
                                    "Raport dobowy",
                                    "Wydruk niefiskalny",
                                    "Zdarzenie",
                                    "Grafika"};

// Packs the ticked documents into one number, bit i standing for item i of the list. With the
// first and third items ticked the result is 1 + 4 = 5; all nine give 511, and none gives 0.
int DocumentMask(const TControlState &List)
{
    int mask = 0;
    for (qsizetype i = 0; i < List.Checks.size(); ++i)
        if (List.Checks[i])
            mask |= 1 << i;
    return mask;
}

// Unlike the event parser this sets no state at the start: a portion with status 0 leaves
// ReadStateField as it was, and only statuses 1 and 9 end the read-out.
void ParseJPKPortion(TFrameState &S, const QByteArray &Answer)
{
    const fiscalmemory::TRecordText record = fiscalmemory::RecordText(Answer);
    TTokenBuffer t;
    t.Take(record.Text, "@PMD");
    const int status = fiscalmemory::StrictInteger(t.Take("/"));
    const int type = fiscalmemory::StrictInteger(t.Take("/"));
    const int count = fiscalmemory::StrictInteger(t.Take("/"));
    const int position = fiscalmemory::StrictInteger(t.Take("/"));
    const QByteArray id = t.Take("\r"), idz = t.Take("\r"), data = t.Take("\r");
    QList<QByteArray> &lines = S["Data"].Lines;
    const QByteArray c = QByteArray::number(count), p = QByteArray::number(position);
    switch (status) {
    case 0:
        lines.append("Odebrano " + c + LogText(" bajtów od pozycji ") + p + ":");
        break;
    case 1:
        lines.append("Odebrano " + LogText("ostatnią porcję ") + c + LogText(" bajtów od pozycji ") + p +
                     ":");
        // The last portion still carries data, so the switch is only left here and the fields are
        // added below as for the other portions.
        S.Ints[ReadStateField] = rsEnd;
        break;
    case 9:
        lines.append(LogText("Podczas odbierania danych wystąpił błąd."));
        S.Ints[ReadStateField] = rsEnd;
        break;
    default:
        // No portion ready: the request is repeated, a poll rather than a portion.
        S.Ints[PolledField] = 1;
        break;
    }
    // Reached for each status, polls included. The type line is always written, while the
    // identifiers and the data get a line only when they are not empty.
    lines.append("  Typ dokumntu: " + QByteArray::number(type));
    if (!id.isEmpty())
        lines.append("  JPK_ID: " + id);
    if (!idz.isEmpty())
        lines.append("  IDZ: " + idz);
    if (!data.isEmpty())
        lines.append("  Dane: " + data);
    fiscalmemory::MarkRecordChecksum(S, QStringLiteral("Data"), record);
}

// ---- configuration changes ----

void ParseChange(TFrameState &S, const QByteArray &Answer)
{
    // Works on the raw answer and marks no checksum itself, unlike the other parsers here; its
    // spec asks for the FrameAndChecksum check instead.
    TTokenBuffer t;
    t.Take(Answer, "\x1bP");
    bool ok = false;
    int status = t.Take("@rc").toInt(&ok);
    // A status that is not a number becomes -1 and so falls into the stop branch. Without this the
    // failed conversion would leave 0, which means a normal end of the log.
    if (!ok)
        status = -1;
    // Status 0 ends the log and adds no line; only status 1 carries an entry, and other values
    // stop the read-out.
    if (status == 0) {
        S.Ints[ReadStateField] = rsEnd;
        return;
    }
    if (status != 1) {
        S.Ints[ReadStateField] = rsStop;
        return;
    }
    S.Ints[ReadStateField] = rsContinue;
    const QByteArray number = t.Take("/"), type = t.Take("/"), date = t.Take("\r");
    const QByteArray description = t.Take("\r"), previous = t.Take("\r"), next = t.Take("\r");
    QList<QByteArray> &lines = S["Data"].Lines;
    lines.append("Numer: " + number + ", Typ: " + type + ", Data: " + date);
    lines.append("Opis: " + description);
    lines.append(LogText("Wartość poprzednia: ") + previous);
    lines.append(LogText("Wartość po zmianie: ") + next);
    // The empty line separates this entry from the next one in the memo.
    lines.append(QByteArray());
}

// ---- last daily report ----

enum class TDailyField { Plain, Only102, Rate };

// One field of the answer: the separator that ends it, the label put before its value, and how it
// is treated. The separator pointers refer to string literals, so they stay valid in the rows kept
// between calls.
struct TDailyRow {
    const char *Separator;
    QByteArray Label;
    TDailyField Kind;
};

// The rows in answer order, a group of rates A to G as seven rows.
std::vector<TDailyRow> DailyRows()
{
    struct Group {
        const char *Separator;
        const char *Label; // "%s" is the rate letter of a group of seven
        TDailyField Kind;
    };
    using K = TDailyField;
    // The order and the separators must match the answer exactly, because fields are recognised by
    // position alone. The 27 groups unfold to 57 rows, five of them being groups of seven rates;
    // eight rows are Only102, which leaves 49 for the first command version.
    static const Group groups[] = {
        {"\r", "Numer unikatowy: ", K::Plain},
        {"\r", "Data i czas raportu: ", K::Plain},
        {"/", "Numer raportu: ", K::Plain},
        {"/", "Brutto %s: ", K::Plain},
        {"/", "Suma brutto: ", K::Plain},
        {"/", "Ilość paragonów: ", K::Plain},
        {"/", "Ilość wydruków: ", K::Plain},
        {"/", "Ilość anulowanych paragonów: ", K::Plain},
        {"/", "Brutto %s dla faktur: ", K::Plain},
        {"/", "Suma brutto dla faktur: ", K::Plain},
        {"/", "Ilość faktur: ", K::Plain},
        {"/", "Ilość anulowanych faktur: ", K::Plain},
        {"/", "Opłata %s dla paragonów aptecznych: ", K::Plain},
        {"/", "Suma opłat dla paragonów aptecznych: ", K::Plain},
        {"/", "Opłata %s dla faktur aptecznych: ", K::Only102},
        {"/", "Suma opłat dla faktur aptecznych: ", K::Only102},
        {"/", "Ilość wycen: ", K::Plain},
        {"/", "Ilość anulowanych wycen: ", K::Plain},
        {"/", "Numer ostatniego paragonu: ", K::Plain},
        {"/", "Numer ostatniego wydruku: ", K::Plain},
        {"/", "Numer ostatniej faktury: ", K::Plain},
        {"/", "Ilość wydruków niefiskalnych: ", K::Plain},
        {"/", "Sprzedaż niepodlegająca PTU: ", K::Plain},
        {"/", "PTU %s: ", K::Rate},
        {"\r", "Waluta: ", K::Plain},
        {"\r", "Data i czas pierwszej sprzedaży: ", K::Plain},
        {"\r", "Data i czas ostatniej sprzedaży: ", K::Plain},
    };
    std::vector<TDailyRow> rows;
    for (const Group &g : groups) {
        const QByteArray label = LogText(g.Label);
        if (!label.contains("%s")) {
            rows.push_back({g.Separator, label, g.Kind});
            continue;
        }
        // Iterating a QByteArray visits just the seven letters; a bare string literal would also
        // yield its terminating zero and add an eighth row.
        for (const char letter : QByteArray("ABCDEFG"))
            rows.push_back({g.Separator, QByteArray(label).replace("%s", QByteArray(1, letter)), g.Kind});
    }
    return rows;
}

// Walks the row table and the answer in step, taking one field per row and writing it behind the
// row's label.
void ParseLastDailyReport(TFrameState &S, const QByteArray &Answer)
{
    // Built on the first call and reused, since the table doesn't depend on the command version;
    // the version only decides which rows are skipped.
    static const std::vector<TDailyRow> rows = DailyRows();
    const fiscalmemory::TRecordText record = fiscalmemory::RecordText(Answer);
    const bool second = S.Index("CommandVersion") == 1;
    TTokenBuffer t;
    t.Take(record.Text, "101#X");
    QList<QByteArray> &lines = S["Info"].Lines;
    for (const TDailyRow &row : rows) {
        // The skip must come before the Take: the first version's answer is read without these
        // eight fields, and taking them anyway would shift every later value to a wrong label.
        if (row.Kind == TDailyField::Only102 && !second)
            continue;
        const QByteArray field = t.Take(row.Separator);
        lines.append(row.Label + (row.Kind == TDailyField::Rate ? RateText(field) : field));
    }
    // The one record of this read-out: its warning, and the count the read-outs end with.
    S.Ints[ChecksumMismatchesField] = 0;
    fiscalmemory::MarkRecordChecksum(S, QStringLiteral("Info"), record);
    if (!record.ChecksumMatches)
        lines.append(
            ToBytes(FormatMessage(TranslateText(rstrRecordChecksumMismatches), {QStringLiteral("1")})));
}

} // namespace

// Returns an empty string for 0, negative codes, the codes without a name and codes past the
// table's end (above 59). The event parser relies on this to detect an unknown kind.
QString EventKindName(int Kind)
{
    if (Kind > 0 && Kind < int(std::size(EventKinds)) && EventKinds[Kind])
        return QString::fromUtf8(EventKinds[Kind]);
    return {};
}

// "2024-03-05 07:08:09" becomes "24;03;05;07;08;09". Nothing is checked or padded, so a one-digit
// month stays one digit.
QByteArray ChangeLogDate(const QByteArray &Text)
{
    TTokenBuffer t;
    QByteArray year = t.Take(Text, "-");
    if (year.size() > 2)
        year = year.right(2);
    const QByteArray month = t.Take("-"), day = t.Take(" "), hour = t.Take(":"), minute = t.Take(":");
    const QByteArray second = t.Take({});
    return year + ';' + month + ';' + day + ';' + hour + ';' + minute + ';' + second;
}

QByteArray RateText(const QByteArray &Value)
{
    if (SameNumber(Value, "99.99"))
        return LogText("nieużywana");
    if (SameNumber(Value, "98.99"))
        return "ZW";
    return Value + "%";
}

} // namespace devicelogs

using namespace devicelogs;

const FrameSpec TEventsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEventsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt zdarzeń");
    // No check is requested here because the parser marks a checksum mismatch on the record
    // itself.
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Combo("RangeType", "",
              {"Zakres odczytywanych zdarzeń określony za pomocą dat",
               "Zakres odczytywanych zdarzeń określony za pomocą numerów"}),
        DateLine("FromDate", "Od", dtDate),
        DateLine("ToDate", "Do", dtDate),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "10000"),
        Label("RecordsRead", ""),
        Unwrapped(fiscalmemory::ReadOutMemo("Events", QStringLiteral("Odczytane zdarzenia"))),
    };
    s.Stretch = QStringLiteral("Events");
    s.Ints = {{RequestPhaseField, 0}, {ReadStateField, rsContinue}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty name is the form's first run: the dates are set to the last 365 days, and
        // control then falls through so that the visibility of the range fields is set as well.
        if (Changed.isEmpty()) {
            const QDateTime now = BuildClockNow();
            S["ToDate"].Date = EncodeDateTime(now.date(), now.time());
            S["FromDate"].Date = EncodeDateTime(now.date().addDays(-365), now.time());
        }
        // Past the first run only a change of the range type matters, so editing a date or a
        // number doesn't touch the visibility.
        if (!Changed.isEmpty() && Changed != "RangeType")
            return;
        const bool dates = S.Index("RangeType") == 0;
        ShowOnly(S, {"FromDate", "ToDate"}, dates);
        ShowOnly(S, {"FromNumber", "ToNumber"}, !dates);
    };
    // Starts the read-out with a range by numbers ("11$o0/10000/" with the defaults) or by dates
    // ("10$o" and two dates, each ended by "\r"). The entries are then fetched one by one with
    // "12$o", which carries no range.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        S["Events"].Lines.clear();
        if (S.Index("RangeType") == 1)
            return TPackets{"11$o" + S.Text("FromNumber") + "/" + S.Text("ToNumber") + "/"};
        auto date = [&S](const char *Name) {
            return SelectedMomentText(S, QLatin1String(Name), QStringLiteral("yyyy-MM-dd"));
        };
        return TPackets{"10$o" + date("FromDate") + "\r" + date("ToDate") + "\r"};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"12$o"}; };
    s.Parse = &ParseEvent;
    return s;
}();

const FrameSpec TReadJPKFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadJPKFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt JPK");
    s.AnswerCheck = TAnswerCheck::None;
    QStringList documents;
    // The list takes its items in table order, and that order fixes the bits of the document mask
    // sent to the device.
    for (const char *d : JPKDocuments)
        documents.append(QString::fromUtf8(d));
    s.Form = {
        CheckList("Documents", QStringLiteral("Dokumenty"), documents),
        Button("SelectAll", QStringLiteral("Wszystkie")),
        Beside(Button("SelectNone", QStringLiteral("Żadne"))),
        Edit("FromJPKId", QStringLiteral("Od JPK Id")),
        CheckBox("UseIDZ", QStringLiteral("Zawierające IDZ")),
        Label("RecordsRead", ""),
        fiscalmemory::ReadOutMemo("Data", QStringLiteral("Odczytane dane")),
    };
    s.Stretch = QStringLiteral("Data");
    s.Ints = {{RequestPhaseField, 0}, {ReadStateField, rsContinue}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == "SelectAll" || Changed == "SelectNone") {
            TControlState &list = S["Documents"];
            // Replaces the whole list of ticks with one value, sized by the items, so both buttons
            // share this branch.
            list.Checks = QList<bool>(list.Items.size(), Changed == "SelectAll");
        }
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // There is no separate start packet: phase 1 is the first request, which clears the memo
        // and sends "0@PMI", and the later ones send "1@PMI". The filters are read from the form
        // each time; without an identifier, with IDZ ticked and mask 5, the first packet is
        // "0@PMI/1/0/5/".
        const bool first = S.Ints.value(RequestPhaseField) == 1;
        if (first)
            S["Data"].Lines.clear();
        return TPackets{QByteArray(first ? "0" : "1") + "@PMI" + S.Text("FromJPKId") + "/" +
                        (S.Checked("UseIDZ") ? "1/" : "0/") + "0/" +
                        QByteArray::number(DocumentMask(S["Documents"])) + "/"};
    };
    s.Parse = &ParseJPKPortion;
    return s;
}();

const FrameSpec TConfigurationChangesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConfigurationChangesFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Zmiany konfiguracji kasy");
    s.AnswerCheck = TAnswerCheck::FrameAndChecksum;
    TFormLine selector1 = DateLine("DateTimeSelector1", "", dtDateTime);
    selector1.Default = QString::number(EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    // Copied after the default is set, so both selectors start at 1 January 2016 and differ only
    // in name.
    TFormLine selector2 = selector1;
    selector2.Name = QStringLiteral("DateTimeSelector2");
    s.Form = {
        Edit("FromDateTime", "Od", "2000-01-01 00:00:00"),
        Edit("ToDateTime", "Do", "2000-01-01 00:00:00"),
        selector1,
        selector2,
        Label("RecordsRead", ""),
        Unwrapped(fiscalmemory::ReadOutMemo("Data", {})),
    };
    s.Stretch = QStringLiteral("Data");
    s.Ints = {{RequestPhaseField, 0}, {ReadStateField, rsContinue}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // Only the first run replaces the placeholder texts. The times make the period cover whole
        // days: on 2023-06-10 it runs from 2022-06-10 00:00:00 to 2023-06-10 23:59:59.
        if (!Changed.isEmpty())
            return;
        const QDate today = BuildClockNow().date();
        S["FromDateTime"].Text =
            today.addDays(-365).toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00";
        S["ToDateTime"].Text = today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 23:59:59";
    };
    // The period comes from the two text fields, each giving six parts, so the packet is "0;",
    // twelve values joined by ";" and "?rc". Later entries are asked for with "1?rc" alone.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"0;" + ChangeLogDate(S.Text("FromDateTime")) + ";" +
                        ChangeLogDate(S.Text("ToDateTime")) + "?rc"};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"1?rc"}; };
    s.Parse = &ParseChange;
    return s;
}();

const FrameSpec TReadLastDailyReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadLastDailyReportFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Dane ostatniego raportu dobowego");
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Form = {
        Combo("CommandVersion", "",
              {QStringLiteral("Odeślij informacje używając pierwszej wersji rozkazu (101#s)"),
               QStringLiteral("Odeślij informacje używając drugiej wersji rozkazu (102#s)")}),
        Unwrapped(fiscalmemory::ReadOutMemo("Info", QStringLiteral("Odeslane informacje"))),
    };
    s.Stretch = QStringLiteral("Info");
    // One request brings the whole report, so the memo is cleared on each call. The parser reads
    // the same combo again to choose its rows, so the choice must still be the one sent when the
    // answer is parsed.
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Info"].Lines.clear();
        return TPackets{S.Index("CommandVersion") == 1 ? QByteArray("102#s") : QByteArray("101#s")};
    };
    s.Parse = &ParseLastDailyReport;
    return s;
}();

// The name handed to the read-out options must be that of the memo in the spec, here "Events"; the
// other two logs use "Data".
TEventsFrame::TEventsFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TEventsFrameSpec, MemoryReadOutOptions(QStringLiteral("Events"), MaxRecords), Parent)
{
}

TReadJPKFrame::TReadJPKFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TReadJPKFrameSpec, MemoryReadOutOptions(QStringLiteral("Data"), MaxRecords), Parent)
{
    // The memo is unwrapped here, after the base constructor, because this spec doesn't mark it as
    // Unwrapped in its form as the others do.
    UnwrapMemo(*this, QStringLiteral("Data"));
}

TConfigurationChangesFrame::TConfigurationChangesFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TConfigurationChangesFrameSpec,
                       MemoryReadOutOptions(QStringLiteral("Data"), MaxRecords), Parent)
{
    // The names must match the two selector lines of the spec.
    GiveSelectorsTheirHeight(*this,
                             {QStringLiteral("DateTimeSelector1"), QStringLiteral("DateTimeSelector2")});
}

} // namespace console
