/*
 * Reads the fiscal memory record by record and turns each answer into text lines in the "Data"
 * memo. Build clears the memo and sends the start packet, BuildRequest then asks for a record, and
 * ParseRecord decodes the answer and sets the read state to continue or end. The decoding is
 * driven by tables: a record type leads to a title and a layout, and WalkLayout takes the fields
 * from the token buffer in the order of the layout's rows. The running record number, the read
 * state and the count of checksum mismatches live in the frame state's Ints, which all these steps
 * share.
 */
#include "FrameFiscalMemory.h"

#include "Common.Conversions.h"
#include "ConsoleText.Shared.h"
#include "DateTimeSelector.h"
#include "Translation.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QTime>

#include <unordered_map>

namespace console {

namespace fiscalmemory {

namespace {

using R = TRowKind;
using F = THeadFlag;

// The separator is the one that ends this field, not one before it. The map decides how the value
// is worded, and None shows it as received.
TLayoutRow Field(const char *Separator, const char *Label, TValueMap Map = TValueMap::None)
{
    return {R::Field, Separator, Label, F::None, F::None, Map};
}
// Takes a field without showing it, so that the rows after it still meet their own fields. The
// label is empty because it is not used.
TLayoutRow Skip(const char *Separator)
{
    return {R::Skip, Separator, ""};
}
// One row stands for seven fields, the rates A to G, so its label needs two markers: the letter
// and the value.
TLayoutRow Rates(const char *Label)
{
    return {R::Rates, "/", Label};
}
TLayoutRow Date5()
{
    return {R::Date5, "/", "Data i czas: %s-%s-%s %s:%s"};
}
// The label varies because a record can hold several such moments, and the separator because the
// daily reports end the parts with ";" and the card closings with "/".
TLayoutRow Date6(const char *Separator, const char *Label)
{
    return {R::Date6, Separator, Label};
}
// Taken in every record, shown with the flag.
TLayoutRow ShownWith(F Flag, TLayoutRow Row)
{
    Row.Shown = Flag;
    return Row;
}
// In the record only with the flag.
TLayoutRow PresentWith(F Flag, TLayoutRow Row)
{
    Row.Present = Flag;
    return Row;
}

// Rows stand in the order in which the fields arrive. Dropping or moving one would put the later
// values under wrong labels, without an error.
const TLayout DailyReport = {
    Field(";", "Ilość paragonów: %s"),
    Field(";", "Ilość anulowanych paragonów: %s"),
    Field(";", "Ilość zmian w bazie towarowej: %s"),
    Field("/", "Wartość anulowanych paragonów: %s"),
    Rates("Wartość sprzedaży w stawce %s: %s"),
};

// The first four fields are passed over, so the rates begin with the fifth. Types 11 and 21 share
// this layout.
const TLayout TaxRatesChange = {
    Skip(";"), Skip(";"), Skip(";"), Skip("/"), Rates("Wartość stawki %s: %s"),
};

const TLayout RamReset = {
    Field(";", "Przyczyna zerowania: %s"),
    Field(";", "Numer zerowania: %s"),
};

// No rows at all: the record number, title and time that AddRecordHeader writes are everything
// shown for types 13 and 25.
const TLayout HeaderOnly = {};

// The date here belongs to the record's content and comes in addition to the time of writing in
// the header.
const TLayout ServiceIntervention = {
    Date5(),
    Field(";", "Przyczyna: %s", TValueMap::ServiceReason),
    Field(";", "Atrybuty: %s"),
};

// The one layout whose pharmacy field is missing from the record without the flag, hence
// PresentWith. With ShownWith, a record without it would lose the field that follows.
const TLayout InvoiceDailyReport = {
    Field(";", "Ilość paragonów: %s"),
    Field(";", "Ilość anulowanych paragonów: %s"),
    Field(";", "Ilość zmian w bazie towarowej: %s"),
    Field(";", "Numer raportu dobowego: %s"),
    Field("/", "Wartość sprzedaży: %s"),
    Field("/", "Wartość podatku: %s"),
    Field(";", "Ilość wydruków: %s"),
    Field(";", "Flaga zerowania: %s"),
    Field(";", "Numer ostatniego paragonu: %s"),
    Field(";", "Numer ostatniego wydruku: %s"),
    PresentWith(F::Pharmacy, Field(";", "Ilość wycen: %s")),
    Field("/", "Wartość anulowanych paragonów: %s"),
    Rates("Wartość sprzedaży na paragony w stawce %s: %s"),
    Rates("Wartość sprzedaży na faktury w stawce %s: %s"),
    Field("/", "Ilość faktur: %s"),
};

// The currency name ends with a carriage return, so a "/" or ";" inside it would not cut it short.
const TLayout CurrencyChange = {
    Skip(";"), Skip(";"), Skip(";"), Field("\r", "Nazwa waluty: %s"), Date5(), Field("/", "Kurs wymiany: %s"),
};

// The daily-report layout of the devices with an electronic copy: type 32 is the base, 34 adds the pharmacy
// rows and the digest, 37 the start and end of sales, 39 the shorter cumulative labels and the tickets.
TLayout ECopyDailyReport(int Type)
{
    // Each step keeps the extras of the one before: 34 has the pharmacy rows, 37 those and the
    // times, 39 all three.
    const bool pharmacy = Type != 32, times = Type == 37 || Type == 39, tickets = Type == 39;
    TLayout l = {
        Field(";", "Ilość paragonów: %s"),
        Field(";", "Ilość anulowanych paragonów: %s"),
        Field(";", "Ilość zmian w bazie towarowej: %s"),
        Field(";", "Numer raportu dobowego: %s"),
        Field("/", "Sumaryczna wartość sprzedaży: %s"),
        Field("/", "Sumaryczna wartość podatku: %s"),
        Field(";", "Ilość wydruków: %s"),
        Field(";", "Ilość zerowań pamięci RAM: %s"),
        Field(";", "Numer ostatniego paragonu: %s"),
        Field(";", "Numer ostatniego wydruku: %s"),
    };
    // From type 34 on this field is in every record, even without pharmacy functions, so it must
    // be taken and is merely hidden.
    if (pharmacy)
        l.push_back(ShownWith(F::Pharmacy, Field(";", "Ilość wycen: %s")));
    l.push_back(Field("/", "Wartość anulowanych paragonów: %s"));
    if (pharmacy)
        l.push_back(ShownWith(F::Pharmacy, Field("/", "Opłata: %s")));
    l.push_back(Rates("Wartość sprzedaży na paragony w stawce %s: %s"));
    // Both branches take the same fields with the same separators, and only the wording differs. A
    // change of structure belongs in both.
    if (tickets) {
        l.push_back(Rates("Wartość podatku ze sprzedaży narastająco w stawce %s: %s"));
        l.push_back(Field("/", "Sumaryczna wartość podatku ze sprzedaży narastająco: %s"));
        l.push_back(Field("/", "Sumaryczna wartość sprzedaży narastająco: %s"));
    } else {
        l.push_back(Rates("Wartość podatku ze sprzedaży na paragony narastająco w stawce %s: %s"));
        l.push_back(Field("/", "Sumaryczna wartość podatku ze sprzedaży na paragony narastająco: %s"));
        l.push_back(Field("/", "Sumaryczna wartość sprzedaży na paragony narastająco: %s"));
    }
    for (const TLayoutRow &row : {
             Rates("Wartość sprzedaży na faktury w stawce %s: %s"),
             Rates("Wartość podatku ze sprzedaży na faktury narastająco w stawce %s: %s"),
             Field("/", "Sumaryczna wartość podatku ze sprzedaży na faktury narastająco: %s"),
             Field("/", "Sumaryczna wartość sprzedaży na faktury narastająco: %s"),
             Field(";", "Ilość faktur: %s"),
             Field(";", "Numer ostatniej faktury: %s"),
             Field("/", "Sumaryczna wartość sprzedaży na faktury: %s"),
             Field("/", "Sumaryczna wartość podatku ze sprzedaży na faktury: %s"),
             Rates("Wartość stawki %s: %s"),
             Field("\r", "Nazwa waluty: %s"),
         })
        l.push_back(row);
    // Only the count depends on the pharmacy flag; the digest is shown for every type from 34 on.
    if (pharmacy) {
        l.push_back(ShownWith(F::Pharmacy, Field(";", "Ilość anulowanych wycen: %s")));
        l.push_back(Field("\r", "Skrót kryptograficzny: %s"));
    }
    if (times) {
        l.push_back(Date6(";", "Data i czas rozpoczęcia sprzedaży: %s-%s-%s %s:%s:%s"));
        l.push_back(Date6(";", "Data i czas zakończenia sprzedaży: %s-%s-%s %s:%s:%s"));
    }
    // A type 39 record holds these five fields even when the device sells no tickets; the flag
    // just decides whether they are shown.
    if (tickets)
        for (const char *label : {"Ilość biletów normalnych: %s", "Ilość biletów ulgowych z dopłatami: %s",
                                  "Ilość biletów ulgowych bez dopłat: %s", "Ilość biletów zagranicznych: %s",
                                  "Sprzedaż niepodlegająca PTU: %s"})
            l.push_back(ShownWith(F::Ticket, Field("/", label)));
    return l;
}

// The closing of an electronic-copy card: 33 the number and date, 35 adds label and digest, 38 the rest.
TLayout CardClosing(int Type)
{
    // The longer types begin with the same fields as the shorter ones, so each return below cuts
    // the list where that type ends.
    TLayout l = {Skip(";"), Skip(";"), Skip(";"), Field("/", "Numer karty: %s"), Date5()};
    if (Type == 33)
        return l;
    l.push_back(Field("\r", "Etykieta karty: %s"));
    l.push_back(Field("\r", "Skrót kryptograficzny: %s"));
    if (Type == 35)
        return l;
    for (const TLayoutRow &row : {
             Date6("/", "Data i czas pierwszego wydruku: %s-%s-%s %s:%s:%s"),
             Date6("/", "Data i czas ostatniego wydruku: %s-%s-%s %s:%s:%s"),
             Field("/", "Numer pierwszego wydruku: %s"),
             Field("/", "Numer ostatniego wydruku: %s"),
             Date6("/", "Data i czas pierwszego raportu dobowego: %s-%s-%s %s:%s:%s"),
             Date6("/", "Data i czas ostatniego raportu dobowego: %s-%s-%s %s:%s:%s"),
             Field("/", "Numer pierwszego raportu dobowego: %s"),
             Field("/", "Numer ostatniego raportu dobowego: %s"),
         })
        l.push_back(row);
    return l;
}

// An unknown kind of reset gives no line, while the other three fields always give one.
const TLayout ExtendedRamReset = {
    Field(";", "Przyczyna zerowania: %s"),
    Field(";", "Numer zerowania: %s"),
    Field(";", "Rodzaj zerowania: %s", TValueMap::ResetKind),
    Field(";", "Sprzedaż po zerowaniu: %s", TValueMap::SalesAfterReset),
};

// Built once and kept for the whole run, because RecordTypes stores pointers to these objects.
const TLayout Daily32 = ECopyDailyReport(32), Daily34 = ECopyDailyReport(34), Daily37 = ECopyDailyReport(37),
              Daily39 = ECopyDailyReport(39);
const TLayout Card33 = CardClosing(33), Card35 = CardClosing(35), Card38 = CardClosing(38);

// The index is the kind number in a hexadecimal record, so the empty places must stay: "Reset" is
// 7 because two gaps stand before it. HexKindName gives the gaps a substitute text.
const char *const HexKinds[] = {
    "Koniec odczytu",
    "Raport dobowy",
    "Zerowanie RAM",
    "Zerowanie bazy towarów",
    "Stawki VAT",
    nullptr,
    nullptr,
    "Reset",
    nullptr,
    nullptr,
    nullptr,
    "Ustawienie zmiany waluty",
    "Zmiana waluty",
    "Otwarcie nośnika kopii elektronicznej",
    "Zamknięcie nośnika kopii elektronicznej",
    "Inne zdarzenie dotyczące nośnika kopii elektronicznej",
    "Dane producenta",
    "Fiskalizacja",
    "Zakończenie trybu fiskalnego",
    "Dane aplikacji",
    "Paragon",
    "Anulowanie paragonu",
    "Faktura",
    "Anulowanie faktury",
    "Tablica stawek zniżek",
    "Tablica grup zniżek",
    "Rozliczenie zniżek",
    "Zmiana daty/czasu",
    "Adres serwera repozytorium",
    "Interwencja serwisowa",
    "Zmiana pamięci chronionej",
    "Adres serwera aktualizacji aplikacji",
    "Klucz",
    "Błąd pamięci chronionej",
    "Awaria zasilania",
    "Blokada sprzedaży",
    "Błąd aktualizacji aplikacji",
    "Błąd licznika wydruków",
    "Dane aplikacji pamięci fiskalnej",
    "Zmiana aplikacji",
    "Przegląd serwisowy",
};

// A label in the device's code page. The labels are the tables' string constants, converted once each (a
// record has a dozen lines, and converting a label costs more than filling it).
const QByteArray &LabelBytes(const char *Label)
{
    // The key is the address, not the text, so a label must be a string constant; a reused buffer
    // would get the bytes of an earlier label. One map per thread needs no lock, and the returned
    // reference stays valid when the map grows.
    thread_local std::unordered_map<const char *, QByteArray> converted;
    auto it = converted.find(Label);
    if (it == converted.end())
        it = converted.emplace(Label, Utf8ToBytes(Label)).first;
    return it->second;
}

// The label with its "%s" and "%d" replaced by the values in order; the values stay the bytes received.
QByteArray FormatLine(const char *Label, std::initializer_list<QByteArray> Values)
{
    const QByteArray &format = LabelBytes(Label);
    // An upper bound, since the markers still count in it; it spares the line from growing step by
    // step.
    qsizetype size = format.size();
    for (const QByteArray &v : Values)
        size += v.size();
    QByteArray line;
    line.reserve(size);
    auto value = Values.begin();
    qsizetype from = 0;
    for (qsizetype i = format.indexOf('%'); i >= 0; i = format.indexOf('%', i)) {
        if (i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            line.append(format.constData() + from, i - from);
            // A marker without a value left is removed and nothing is put in its place.
            if (value != Values.end())
                line += *value++;
            // Moves both the search and the start of the next copied piece past the two characters
            // of the marker.
            from = i += 2;
        } else {
            // A percent sign with another letter after it is ordinary text: the search steps over
            // it, and it is copied with the next piece.
            ++i;
        }
    }
    line.append(format.constData() + from, format.size() - from);
    return line;
}

// Returns null for an unknown code, and the caller then shows the number itself.
const char *ServiceReasonName(int Code)
{
    switch (Code) {
    case 1:
        return "Blokada serwisowa";
    case 2:
        return "Blokada stawek PTU";
    case 3:
        return "Zmiana precyzji kwot";
    case 4:
        return "Zmiana czasu";
    case 5:
        return "Zamknięcie trybu fiskalnego";
    case 6:
        return "Zmiana pamięci fiskalnej";
    case 255:
        return "Zerowanie";
    default:
        return nullptr;
    }
}

// The field arrives in decimal, so 0x66FF is matched by the text "26367" and 0xFFFF by "65535".
// Null for other values suppresses the line.
const char *ResetKindName(int Value)
{
    switch (Value) {
    case 135:
        return "Zerowanie pamięci RAM";
    case 152:
        return "Zerowanie bazy danych";
    case 0x66FF:
        return "Zerowanie pamięci podręcznej";
    case 0xFFFF:
        return "Zerowanie wszystkich danych";
    default:
        return nullptr;
    }
}

// The value a mapped field shows; false: no line.
bool MappedValue(TValueMap Map, const QByteArray &Field, QByteArray &Value)
{
    // A failed conversion is not an error here: plain fields may hold any text, and the mapped
    // ones test ok before they use the number.
    bool ok = false;
    const int number = Field.toInt(&ok);
    switch (Map) {
    case TValueMap::None:
        Value = Field;
        return true;
    // An unknown or non-numeric reason is shown as received, so the reader still sees the code.
    case TValueMap::ServiceReason: {
        const char *name = ok ? ServiceReasonName(number) : nullptr;
        Value = name ? Utf8ToBytes(name) : Field;
        return true;
    }
    // In contrast to the service reason, an unknown kind gives no line at all.
    case TValueMap::ResetKind: {
        const char *name = ok ? ResetKindName(number) : nullptr;
        if (!name)
            return false;
        Value = Utf8ToBytes(name);
        return true;
    }
    // Compared as text: exactly "0" means no, and anything else, an empty field included, means
    // yes.
    case TValueMap::SalesAfterReset:
        Value = Field == "0" ? "Nie" : "Tak";
        return true;
    }
    return false;
}

// The token buffer is the cursor in the record, already past the header. The layout must match the
// record field by field, because nothing here checks that a value suits its label.
void WalkLayout(const TLayout &Layout, TTokenBuffer &T, bool Pharmacy, bool Ticket, QList<QByteArray> &Lines)
{
    auto flagged = [Pharmacy, Ticket](F Flag) {
        return Flag == F::None || (Flag == F::Pharmacy && Pharmacy) || (Flag == F::Ticket && Ticket);
    };
    for (const TLayoutRow &row : Layout) {
        // A row that is not present takes nothing, as the record has no such field.
        if (!flagged(row.Present))
            continue;
        // A hidden row still takes its fields below. Skipping the whole row instead would shift
        // the rest of the record by one or more fields.
        const bool shown = flagged(row.Shown);
        switch (row.Kind) {
        case R::Skip:
            T.Take(row.Separator);
            break;
        case R::Field: {
            const QByteArray field = T.Take(row.Separator);
            QByteArray value;
            if (shown && MappedValue(row.Map, field, value))
                Lines.append(FormatLine(row.Label, {value}));
            break;
        }
        // Always takes seven fields ended by "/", whatever separator the row names.
        case R::Rates:
            for (const char letter : QByteArray("ABCDEFG")) {
                const QByteArray field = T.Take("/");
                if (shown)
                    Lines.append(FormatLine(row.Label, {QByteArray(1, letter), field}));
            }
            break;
        // The parts are joined by the label, so 24, 05, 17, 10 and 30 become "24-05-17 10:30".
        // They are taken before the test, to keep a hidden row in step.
        case R::Date5: {
            QByteArray p[5];
            for (QByteArray &part : p)
                part = T.Take(row.Separator);
            if (shown)
                Lines.append(FormatLine(row.Label, {p[0], p[1], p[2], p[3], p[4]}));
            break;
        }
        case R::Date6: {
            QByteArray p[6];
            for (QByteArray &part : p)
                part = T.Take(row.Separator);
            if (shown)
                Lines.append(FormatLine(row.Label, {p[0], p[1], p[2], p[3], p[4], p[5]}));
            break;
        }
        }
    }
}

// This type also has a row in RecordTypes, so the closing record is shown like the others before
// the reading stops.
constexpr int EndRecordType = 25;
// The same number that RecordRequest sends to ask for the hexadecimal form. It has no row in
// RecordTypes, as its content follows another pattern.
constexpr int HexRecordType = 40;

// Expects the counter to be raised for this record already, and leaves the buffer at the first
// field of the layout.
void AddRecordHeader(TFrameState &S, TTokenBuffer &T, const char *Title)
{
    QList<QByteArray> &lines = S["Data"].Lines;
    lines.append(FormatLine("--- Rekord nr %d ---", {QByteArray::number(S.Ints.value("RecordCounter"))}));
    lines.append(FormatLine("Rodzaj rekordu: %s", {LabelBytes(Title)}));
    // The time of writing stands in front of the content in every decoded type, so the six parts
    // are taken here and not in each layout.
    QByteArray p[6];
    for (QByteArray &part : p)
        part = T.Take(";");
    lines.append(FormatLine("Data i czas zapisu: %s-%s-%s %s:%s:%s", {p[0], p[1], p[2], p[3], p[4], p[5]}));
}

void AddHexRecord(TFrameState &S, TTokenBuffer &T)
{
    // This record brings its own number, which replaces the one ParseRecord counted, so the
    // numbering follows the device. A number that is not an integer throws before a line is added.
    const int number = StrictInteger(T.Take("/"));
    S.Ints["RecordCounter"] = number;
    QList<QByteArray> &lines = S["Data"].Lines;
    lines.append(FormatLine("--- Rekord nr %d ---", {QByteArray::number(number)}));
    lines.append(FormatLine("Rodzaj rekordu: %s", {LabelBytes("Heksadecymalny")}));
    const int kind = StrictInteger(T.Take("/"));
    lines.append(FormatLine("Rodzaj rekordu: %s", {ToBytes(HexKindName(kind))}));
    // Kind 0 marks the end of the reading in this format, as type 25 does in the decoded one.
    if (kind == 0)
        S.Ints[ReadStateField] = rsEnd;
    // Size and data are shown as received; the size is not compared with the data.
    lines.append(FormatLine("Całkowity rozmiar danych: %s", {T.Take("/")}));
    lines.append(FormatLine("Dane: %s", {T.Take("\r")}));
}

void ParseRecord(TFrameState &S, const QByteArray &Answer)
{
    const TRecordText record = RecordText(Answer);
    // Continue is the default for each answer, and only a closing record below changes it to end.
    S.Ints[ReadStateField] = rsContinue;
    // Counts every record that arrives, also one without a decoder, so a gap in the displayed
    // numbers means a record of unknown type.
    S.Ints["RecordCounter"] = S.Ints.value("RecordCounter") + 1;
    TTokenBuffer t;
    // The part before "#X" holds the type and the optional flags, while the buffer keeps the rest
    // for the layouts. "34;1" means type 34 with the pharmacy rows shown and no tickets.
    const QList<QByteArray> head = t.Take(record.Text, "#X").split(';');
    // An empty or non-numeric type throws, so an answer that is no record is not taken for one of
    // unknown type.
    const int type = StrictInteger(head.value(0));
    // The flags may be missing altogether; a short head counts as switched off.
    const bool pharmacy = head.size() >= 2 && head[1] == "1";
    const bool ticket = head.size() >= 3 && head[2] == "1";
    // Handled before the table, because the hexadecimal record has no common header with a time.
    if (type == HexRecordType) {
        AddHexRecord(S, t);
        MarkRecordChecksum(S, QStringLiteral("Data"), record);
        return;
    }
    for (const TRecordType &r : RecordTypes())
        if (r.Type == type) {
            AddRecordHeader(S, t, r.Title);
            WalkLayout(*r.Layout, t, pharmacy, ticket, S["Data"].Lines);
            if (type == EndRecordType)
                S.Ints[ReadStateField] = rsEnd;
            // Called after the record's lines are in, so the note about a wrong checksum stands
            // below the record it concerns.
            MarkRecordChecksum(S, QStringLiteral("Data"), record);
            return;
        }
    // A type without a decoder shows nothing, but a damaged one is still counted.
    MarkRecordChecksum(S, QStringLiteral("Data"), record, false);
}

// The plain date and time as set: the selected moment is bound to no time zone, so a time that the local
// clock skips (the spring-forward hour) is sent as set.
QByteArray DateTimeFields(const TFrameState &S, const QString &Name)
{
    // Six fields with a two-digit year: midnight on 1 January 2016 becomes "16;01;01;00;00;00".
    return SelectedMomentText(S, Name, QStringLiteral("yy;MM;dd;HH;mm;ss"));
}

} // namespace

QByteArray Utf8ToBytes(const char *Text)
{
    return ToBytes(QString::fromUtf8(Text));
}

TFormLine ReadOutMemo(const QString &Name, const QString &Caption)
{
    TFormLine l = Memo(Name, Caption);
    l.ReadOnly = true;
    return l;
}

// The index is that of the "Version" box, and RecordRequest singles out 6, the last row, so an
// insertion above it must change that test too. A local static is ready on first use, which the
// frame spec needs as it is built during static initialisation.
const std::vector<TVersion> &Versions()
{
    static const std::vector<TVersion> versions{
        {"Podstawowa", "25", "26", "27#s"},
        {"Rozszerzona", "52", "62", "37#s"},
        {"Dla urządzeń z kopią elektroniczną - 53", "53", "63", "27#s"},
        {"Dla urządzeń z kopią elektroniczną - 54", "54", "64", "27#s"},
        {"Dla urządzeń z kopią elektroniczną - 55", "55", "65", "27#s"},
        {"Dla urządzeń z kopią elektroniczną - 56", "56", "66", "27#s"},
        {"Macedońska", "54", "64", "28#s"},
    };
    return versions;
}

// To support another type, add a row here and a layout that lives as long as the program, since
// just its address is kept. A type absent from this table is counted but not shown.
const std::vector<TRecordType> &RecordTypes()
{
    static const std::vector<TRecordType> types{
        {10, "Dane raportu dobowego", &DailyReport},
        {11, "Dane zmiany stawek VAT", &TaxRatesChange},
        {12, "Dane zerowania pamięci RAM", &RamReset},
        {13, "Dane rozpoczęcia sprzedaży po zerowaniu pamięci RAM", &HeaderOnly},
        {15, "Dane interwencji serwisowej", &ServiceIntervention},
        {20, "Dane rekordu raportu dobowego z dodatkowymi danymi dla faktur VAT", &InvoiceDailyReport},
        {21, "Dane rekordu zmiany stawek VAT dla faktur VAT", &TaxRatesChange},
        {22, "Dane rekordu zerowania pamięci RAM dla urządzeń drukujących faktury VAT", &RamReset},
        {25, "Koniec rekordów w pamięci fiskalnej", &HeaderOnly},
        {30, "Dane rekordu ustawienia zmiany waluty", &CurrencyChange},
        {31, "Dane rekordu zmiany waluty", &CurrencyChange},
        {32, "Dane rozszerzonego rekordu raportu dobowego (format dla kopii elektronicznej i faktur VAT)",
         &Daily32},
        {33, "Dane rekordu zamknięcia karty kopii elektronicznej", &Card33},
        {34, "Dane uniwersalnego rekordu raportu dobowego (format dla kopii elektronicznej i faktur VAT)",
         &Daily34},
        {35, "Dane rekordu zamknięcia karty kopii elektronicznej (QUELMAR)", &Card35},
        {36, "Dane rekordu zerowania pamięci RAM (wersja rozszerzona)", &ExtendedRamReset},
        {37,
         "Dane uniwersalnego rekordu raportu dobowego (format dla kopii elektronicznej i faktur VAT - wersja "
         "rozszerzona)",
         &Daily37},
        {38, "Dane rekordu zamknięcia karty kopii elektronicznej (QUELMAR EIDERe WW)", &Card38},
        {39,
         "Dane rekordu raportu dobowego (kopia elektroniczna, faktura VAT, funkcje apteczne, funkcje "
         "bileterki)",
         &Daily39},
    };
    return types;
}

QString HexKindName(int Kind)
{
    // Both the bounds and the gaps of the table lead to the substitute text, so kind 5 reads
    // "Nieznany typ rekordu (Id = 5)".
    if (Kind >= 0 && Kind < int(std::size(HexKinds)) && HexKinds[Kind])
        return QString::fromUtf8(HexKinds[Kind]);
    return QStringLiteral("Nieznany typ rekordu (Id = %1)").arg(Kind);
}

// Throws EConvertError instead of returning 0, since 0 is a meaningful value here: as a
// hexadecimal kind it would end the reading.
int StrictInteger(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok);
    if (!ok)
        throw EConvertError("'" + FromBytes(Text) + "' is not a valid integer value");
    return value;
}

TRecordText RecordText(const QByteArray &Answer)
{
    static const QByteArray start("\x1b"
                                  "P"),
        end("\x1b\\");
    // The last frame of the answer (an envelope of the link may wrap it).
    TRecordText record;
    // Searched from the end: first the last terminator, then the nearest start before it, so
    // earlier bytes or frames in the answer are passed over.
    const qsizetype close = Answer.lastIndexOf(end);
    const qsizetype open = close < 0 ? -1 : Answer.lastIndexOf(start, close);
    // Two bytes of start and two checksum digits are the least a frame can hold. Anything shorter,
    // or without both marks, is handed on whole as the text.
    if (open < 0 || close - open < start.size() + 2) {
        record.Text = Answer;
        return record;
    }
    const QByteArray body = Answer.mid(open + start.size(), close - open - start.size());
    // The last two characters of the body are the checksum and the rest is the record, so a body
    // "25#X7F" splits into "25#X" and "7F".
    record.Text = body.left(body.size() - 2);
    record.ChecksumMatches = body.right(2).toUpper() == ChecksumHex(record.Text);
    return record;
}

// A mismatch does not discard the record: its lines stay, with a note below if Shown is set, and
// the total goes up in either case.
void MarkRecordChecksum(TFrameState &State, const QString &Memo, const TRecordText &Record, bool Shown)
{
    if (Record.ChecksumMatches)
        return;
    if (Shown)
        State[Memo].Lines.append(ToBytes(TranslateText(rstrRecordChecksumMismatch)));
    State.Ints[ChecksumMismatchesField] = State.Ints.value(ChecksumMismatchesField) + 1;
}

QByteArray StartPacket(const TFrameState &S)
{
    // No selection counts as the first version, which keeps a negative index away from at().
    const TVersion &v = Versions().at(std::max(0, S.Index("Version")));
    // The parameter changes sides with the kind of start: a number follows "#s" and ends with "/",
    // while a date stands before "#s" as fields split by ";".
    if (S.Index("RangeType") == 1)
        return QByteArray(v.StartByNumber) + "#s" + S.Text("FromNumber") + "/";
    return QByteArray(v.StartByDate) + ";" + DateTimeFields(S, QStringLiteral("FromDateAndTime")) + "#s";
}

// The hexadecimal request is the same for the versions that allow it; version 6 ignores the check
// box and keeps its own request.
QByteArray RecordRequest(const TFrameState &S)
{
    const int version = std::max(0, S.Index("Version"));
    if (version != 6 && S.Checked("HexadecimalFormat"))
        return "40#s";
    return Versions().at(version).Request;
}

} // namespace fiscalmemory

using namespace fiscalmemory;

const FrameSpec TReadFiscalMemoryFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadFiscalMemoryFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt pamięci fiskalnej");
    s.Flags = 1;
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    QStringList versions;
    for (const TVersion &v : Versions())
        versions.append(QString::fromUtf8(v.Text));
    TFormLine from = DateLine("FromDateAndTime", "", dtDateTime);
    // Default is text, so the date goes in as a number. QString::number writes six significant
    // digits, so a default that needs more would have to set the precision.
    from.Default = QString::number(EncodeDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    s.Form = {
        Combo("Version", QStringLiteral("Wersja"), versions),
        CheckBox("HexadecimalFormat", QStringLiteral("Format heksadecymalny")),
        Combo("RangeType", QStringLiteral("Początek odczytu"), {"Od daty i godziny", "Od numeru"}),
        from,
        Edit("FromNumber", "", "0"),
        Label("RecordsRead", ""),
        fiscalmemory::ReadOutMemo("Data", QStringLiteral("Odczytane informacje")),
    };
    s.Stretch = QStringLiteral("Data");
    // The values the read loop starts from; Build resets just the counter.
    s.Ints = {{RequestPhaseField, 0}, {ReadStateField, rsContinue}, {"RecordCounter", 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // No other control affects which start field is visible, so their changes end here.
        if (!Changed.isEmpty() && Changed != "RangeType")
            return;
        const bool byDate = S.Index("RangeType") == 0;
        for (const auto &[name, on] : {std::pair{"FromDateAndTime", byDate}, {"FromNumber", !byDate}}) {
            S[QLatin1String(name)].Visible = on;
            S.Enable(QLatin1String(name), on);
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // Starting again replaces the earlier read-out. With the counter at 0 the first record
        // becomes number 1, as ParseRecord adds one before it writes the heading.
        S["Data"].Lines.clear();
        S.Ints["RecordCounter"] = 0;
        return TPackets{StartPacket(S)};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) { return TPackets{RecordRequest(S)}; };
    s.Parse = &ParseRecord;
    return s;
}();

// "RecordsRead" must match the label in the form above. The memo's name is a parameter, while the
// label's is fixed, so a frame that uses these options needs a label of that name.
TRecordLoopOptions MemoryReadOutOptions(const QString &Memo, int MaxRecords)
{
    TRecordLoopOptions o;
    o.MaxRecords = MaxRecords;
    o.ProgressLabel = QStringLiteral("RecordsRead");
    o.IncompleteMemo = Memo;
    return o;
}

// The two calls look up controls by name, so they come after the base constructor, which gets the
// spec with the form.
TReadFiscalMemoryFrame::TReadFiscalMemoryFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TReadFiscalMemoryFrameSpec, MemoryReadOutOptions(QStringLiteral("Data"), MaxRecords),
                       Parent)
{
    GiveSelectorsTheirHeight(*this, {QStringLiteral("FromDateAndTime")});
    UnwrapMemo(*this, QStringLiteral("Data"));
}

void UnwrapMemo(TSpecFrameCore &Frame, const QString &Name)
{
    // Without wrapping, each decoded line stays on one row of the memo. A name that is missing or
    // belongs to another kind of control is passed over in silence.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(Frame.Control(Name)))
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

// Reads the selector's current height and makes it the minimum, so it must run while the selector
// still has its design height.
void GiveSelectorsTheirHeight(TSpecFrameCore &Frame, const QStringList &Names)
{
    // A selector without a label stands alone on its row, which the form sizes by the selector's hint: a
    // selector has none, so it gets its design size.
    for (const QString &name : Names)
        if (auto *selector = qobject_cast<TDateTimeSelector *>(Frame.Control(name)))
            selector->setMinimumSize(TDateTimeSelector::DefaultWidth(dtDateTime), selector->height());
}

} // namespace console
