/*
 * Asks the device for one kind of information and turns the answer into labelled lines of text. A
 * table drives both directions: the list index picks an item, whose Request goes out and whose
 * AnswerId and fields then read the reply. Parse hands the answer to NextToken once, and
 * DecodeField takes the fields one by one from the position NextToken keeps between calls. The
 * fields of an item must therefore stand in the order in which they arrive, with the terminator
 * each one has on the wire.
 */
#include "FrameDeviceInformations.h"

#include "FrameAnswer.h"
#include "StdUtils.h"

#include <utility>

using namespace console;

namespace {

// Selects the branch of DecodeField. The first three kinds are driven by the data in TInfoField;
// the last three have their texts and bit meanings in the code, so they ignore Label, Codes and
// Other. A new kind needs its own case there.
enum class TInfoKind {
    Plain,        // label and the field's text
    Exact,        // the line of the code equal to the text, else Other
    // Differs from Exact in that the text is read as a number first: "01" finds the code "1" here,
    // but not under Exact.
    Decimal,      // the line of the code equal to the number, else Other (also when no number)
    DisplayType,  // "21$I": the display kinds, one line per set bit
    OptionWord,   // "51$I": the maker's option bits, each "Tak" or "Nie"
    FeatureWords, // "52$I": eight hexadecimal words, the first shown one line per set bit
};

// One field of an answer, in most kinds one token. The helpers below fill it by position, so a
// member added or moved here has to be followed in each of them.
struct TInfoField {
    TInfoKind Kind = TInfoKind::Plain;
    QString Label; // Plain: the label; the other kinds: unused
    // Searched from the front, and the first equal code wins. Under Decimal a code must be written
    // as QByteArray::number writes it, without leading zeros, or it is not found.
    std::vector<std::pair<QByteArray, QString>> Codes;
    QString Other;              // empty: no line
    bool OtherWithText = false; // the Other line is followed by the field's text
    // The character that ends this field in the answer. A wrong one shifts the fields after it as
    // well, since they are read from where this one stopped.
    char End = '\r';
};

// One entry of the information list. Its place in the table is also its index in the combo, so
// captions and requests cannot drift apart.
struct TInfoItem {
    QString Caption;
    QByteArray Request;
    QByteArray AnswerId;
    std::vector<TInfoField> Fields;
};

// A labelled value shown as received. The label carries its own colon and space, because
// DecodeField adds nothing between it and the text.
TInfoField P(const QString &Label, char End = '\r')
{
    return {TInfoKind::Plain, Label, {}, {}, false, End};
}
// A code compared as text and ended by CR. Other answers for whatever is not listed, an empty
// field included.
TInfoField X(std::vector<std::pair<QByteArray, QString>> Codes, const QString &Other)
{
    return {TInfoKind::Exact, {}, std::move(Codes), Other};
}
// A code compared as a number and ended by CR. An empty Other drops unlisted values; WithText adds
// the received text to the Other line.
TInfoField N(std::vector<std::pair<QByteArray, QString>> Codes, const QString &Other, bool WithText = false)
{
    return {TInfoKind::Decimal, {}, std::move(Codes), Other, WithText};
}
// For the kinds whose texts are built into DecodeField: only the kind and the terminator matter.
TInfoField K(TInfoKind Kind, char End = '\r')
{
    return {Kind, {}, {}, {}, false, End};
}

// The 18 fields that versions 1 and 2 of the fiscal memory details share, in the order received.
// The two answers differ in the wording of the first two labels and in how the third field, the
// mode, is read, so these come from the caller. A change in this list alters both items.
std::vector<TInfoField> FiscalMemoryFields(const QString &SizeLabel, const QString &RecordLabel,
                                           const TInfoField &Mode)
{
    return {P(SizeLabel),
            P(RecordLabel),
            Mode,
            P(QStringLiteral("Numer unikatowy: ")),
            P(QStringLiteral("Numer NIP: ")),
            P(QStringLiteral("Maksymalna liczba rekordów: ")),
            P(QStringLiteral("Liczba rekordów: ")),
            P(QStringLiteral("Maksymalna liczba raportów dobowych: ")),
            P(QStringLiteral("Liczba raportów dobowych: ")),
            P(QStringLiteral("Maksymalna liczba zerowań RAM: ")),
            P(QStringLiteral("Liczba zerowań RAM: ")),
            P(QStringLiteral("Maksymalna liczba zmian stawek PTU: ")),
            P(QStringLiteral("Liczba zmian stawek PTU: ")),
            P(QStringLiteral("Maksymalna liczba zmian waluty: ")),
            P(QStringLiteral("Liczba zmian waluty: ")),
            P(QStringLiteral("Data fiskalizacji: ")),
            P(QStringLiteral("Data zamknięcia trybu fiskalnego: ")),
            P(QStringLiteral("Nazwa bieżącej waluty: "))};
}

const std::vector<TInfoItem> &InfoItems()
{
    // Built on the first call and kept for the life of the program. Being local to the function,
    // the table is ready even when the frame spec's initializer asks for the captions at start-up,
    // and the returned reference stays valid.
    static const std::vector<TInfoItem> items = [] {
        std::vector<TInfoItem> t;
        // The electronic-copy field has no Other text: a 3 there adds no line. Its token is taken
        // all the same, so the memory size after it still gets its own value.
        t.push_back({QStringLiteral("Ogólne"),
                     "0$i",
                     "0$I",
                     {P(QStringLiteral("Nazwa urządzenia: ")), P(QStringLiteral("Wersja programu: ")),
                      P(QStringLiteral("Wersja modułu drukującego: ")), P(QStringLiteral("Nazwa systemu: ")),
                      P(QStringLiteral("Wersja systemu: ")), P(QStringLiteral("Liczba wyświetlaczy: ")),
                      P(QStringLiteral("Maksymalna liczba znaków w linii bufora wydruku: ")),
                      N({{"0", QStringLiteral("Kopia elektroniczna: brak")},
                         {"1", QStringLiteral("Kopia elektroniczna: jest")},
                         {"2", QStringLiteral("Rodzaj urządzenia: kasa softwareowa")}},
                        {}),
                      P(QStringLiteral("Rozmiar pamięci fiskalnej w bajtach: "))}});
        // Here any mode but exactly "0" reads as fiscal. Version 2 below splits that case: "1" is
        // fiscal and the rest is fiscal closed, so a "2" gives a different line in each.
        t.push_back({QStringLiteral("Szczegółowe dla pamięci fiskalnej (wersja 1)"), "1$i", "1$I",
                     FiscalMemoryFields(QStringLiteral("Rozmiar pamięci fiskalnej w bajtach: "),
                                        QStringLiteral("Rozmiar rekordu w bajtach: "),
                                        X({{"0", QStringLiteral("Tryb działania: niefiskalny")}},
                                          QStringLiteral("Tryb działania: fiskalny")))});
        // A named item rather than a direct push_back, because two dates follow the 18 shared
        // fields in this answer; they are added at the end, which makes 20.
        TInfoItem v2{QStringLiteral("Szczegółowe dla pamięci fiskalnej (wersja 2)"), "10$i", "10$I",
                     FiscalMemoryFields(QStringLiteral("Rozmiar pamięci fiskalnej: "),
                                        QStringLiteral("Rozmiar rekordu: "),
                                        X({{"0", QStringLiteral("Tryb działania: niefiskalny")},
                                           {"1", QStringLiteral("Tryb działania: fiskalny")}},
                                          QStringLiteral("Tryb działania: fiskalny zamknięty")))};
        v2.Fields.push_back(P(QStringLiteral("Data ostatniego raportu dobowego: ")));
        v2.Fields.push_back(P(QStringLiteral("Data ostatniego zapisu do pamięci fiskalnej: ")));
        t.push_back(v2);
        t.push_back({QStringLiteral("Szczegółowe dla pamięci fiskalnej (wersja 3)"),
                     "7$i",
                     "7$I",
                     {P(QStringLiteral("Liczba zdarzeń ogólnych: ")),
                      P(QStringLiteral("Maksymalna liczba zdarzeń ogólnych: ")),
                      P(QStringLiteral("Liczba dokumentów fiskalnych: ")),
                      P(QStringLiteral("Maksymalna liczba dokumentów fiskalnych: ")),
                      P(QStringLiteral("Liczba zmian klucza publicznego: ")),
                      P(QStringLiteral("Liczba zmian tablicy stawek ulg: ")),
                      P(QStringLiteral("Liczba zmian tablicy grup ulg: ")),
                      P(QStringLiteral("Liczba przeglądów serwisowych: ")),
                      P(QStringLiteral("Rozmiar  danych zdarzeń: ")),
                      P(QStringLiteral("Maksymalny rozmiar danych zdarzeń: ")),
                      P(QStringLiteral("Nr ewidencyjny: "))}});
        // The maker's options are the one code whose Other line shows the value itself: a 5 gives
        // "Opcje producenta: 5", and text that is no number is shown as it came.
        t.push_back(
            {QStringLiteral("Szczegółowe dla pamięci fiskalnej (wersja 4)"),
             "8$i",
             "8$I",
             {P(QStringLiteral("Liczba zapisów: ")), P(QStringLiteral("Maksymalna liczba zapisów: ")),
              P(QStringLiteral("Liczba zmian stawek ulg: ")), P(QStringLiteral("Liczba zmian grup ulg: ")),
              P(QStringLiteral("Liczba przeglądów serwisowych: ")),
              P(QStringLiteral("Maksymalna liczba przeglądów serwisowych: ")),
              P(QStringLiteral("Rozmiar  zapisanych danych: ")),
              P(QStringLiteral("Maksymalny rozmiar do zapisu: ")),
              N({{"0", QStringLiteral("Opcje producenta: Standardowa drukarka fiskalna")},
                 {"1", QStringLiteral("Opcje producenta: Obsługa funkcji aptecznych")},
                 {"2", QStringLiteral("Opcje producenta: Obsługa funkcji bileterki")}},
                QStringLiteral("Opcje producenta: "), true)}});
        // Exact codes with a catch-all: a battery state of "0" to "4" has its own line, and
        // anything else, such as "5", reads as a damaged battery. The backup battery works alike,
        // with all but "0" and "1" reading as good.
        t.push_back(
            {QStringLiteral("Stan akumulatora i zasilania"),
             "20$i",
             "20$I",
             {X({{"0", QStringLiteral("Tryb zasilania: praca na akumulatorze")}},
                QStringLiteral("Tryb zasilania: praca na zasilaczu")),
              P(QStringLiteral("Napięcie zasilacza [mV]: ")),
              P(QStringLiteral("Napięcie akumulatora [mV]: ")),
              P(QStringLiteral("Napięcie baterii do podtrzymania RAM/zegara [mV]: ")),
              X({{"0", QStringLiteral("Stan akumulatora: całkiem rozładowany")},
                 {"1", QStringLiteral("Stan akumulatora: niski poziom naładowania")},
                 {"2", QStringLiteral("Stan akumulatora: naładowany i działa poprawnie")},
                 {"3", QStringLiteral("Stan akumulatora: ładowanie akumulatora")},
                 {"4", QStringLiteral("Stan akumulatora: napięcie akumulatora poza zakresem")}},
                QStringLiteral("Stan akumulatora: akumulator uszkodzony")),
              X({{"0", QStringLiteral("Status baterii podtrzymującej RAM / zegar: rozładowana / uszkodzona")},
                 {"1", QStringLiteral(
                           "Status baterii podtrzymującej RAM / zegar: kwalifikuje się do naładowania")}},
                QStringLiteral("Status baterii podtrzymującej RAM / zegar: stan baterii dobry")),
              P(QStringLiteral("Poziom naładowania akumulatora [%]: "))}});
        t.push_back(
            {QStringLiteral("Szczegóły dotyczące stanu zasilania, akumulatora i baterii"),
             "2$i",
             "2$I",
             {P(QStringLiteral("Podłączony zasilacz: ")), P(QStringLiteral("Napięcie zasilacza: ")),
              P(QStringLiteral("Napięcie akumulatora: ")), P(QStringLiteral("Napięcie bateryjki: "))}});
        t.push_back({QStringLiteral("Typ wyświetlacza"), "21$i", "21$I", {K(TInfoKind::DisplayType)}});
        // The order of the codes in a field has no effect, as they are distinct; the cutter lists
        // "2" before "1". Any other cutter value reads as switched off.
        t.push_back(
            {QStringLiteral("Stan wydruku"),
             "3$i",
             "3$I",
             {P(QStringLiteral("Wersja modułu drukującego: ")),
              P(QStringLiteral("Maksymalna liczba znaków w linii: ")),
              P(QStringLiteral("Szerokość wydruku w [mm]: ")),
              X({{"0", QStringLiteral("Czcionka: normalna")}}, QStringLiteral("Czcionka: powiększona")),
              X({{"2", QStringLiteral("Obcinacz papieru: częściowe obcięcie")},
                 {"1", QStringLiteral("Obcinacz papieru: pełne obcięcie")}},
                QStringLiteral("Obcinacz papieru: wyłączony")),
              X({{"0", QStringLiteral("Ilość papieru: poniżej poziomu krytycznego")}},
                QStringLiteral("Ilość papieru: powyżej poziomu krytycznego"))}});
        t.push_back({QStringLiteral("Stan szuflady"),
                     "4$i",
                     "4$I",
                     {X({{"0", QStringLiteral("Stan szuflady: otwarta")},
                         {"1", QStringLiteral("Stan szuflady: zamknięta")}},
                        QStringLiteral("Stan szuflady: nie obsługiwane"))}});
        t.push_back({QStringLiteral("Stan pamięci podręcznej"),
                     "5$i",
                     "5$I",
                     {P(QStringLiteral("Rozmiar całkowity w bajtach: ")),
                      P(QStringLiteral("Rozmiar całkowity w liniach wydruku: ")),
                      P(QStringLiteral("Rozmiar krytyczny w bajtach: ")),
                      P(QStringLiteral("Rozmiar krytyczny w liniach wydruku: ")),
                      P(QStringLiteral("Rozmiar zajęty w bajtach: ")),
                      P(QStringLiteral("Rozmiar zajęty w liniach wydruku: "))}});
        // This item breaks the pattern of the others twice. Request and answer id end in "#s" and
        // "#X", not "$i" and "$I", and the fields end in ";" except the label of the memory, which
        // ends in CR. A default terminator on one of the others would read past its ";" and upset
        // the rest.
        t.push_back(
            {QStringLiteral("Stan pamięci chronionej"),
             "210#s",
             "210#X",
             {P(QStringLiteral("Numer pamięci chronionej: "), ';'),
              P(QStringLiteral("Etykieta pamięci chronionej: ")), P(QStringLiteral("Ostatni JPKID: "), ';'),
              P(QStringLiteral("Pierwszy raport dobowy w pamięci chronionej: "), ';'),
              P(QStringLiteral("Ilość wolnego miejsca w pamięci: "), ';'),
              P(QStringLiteral("Pojemność pamięci: "), ';')}});
        t.push_back({QStringLiteral("Stan bazy towarów"),
                     "6$i",
                     "6$I",
                     {P(QStringLiteral("Ilość towarów w bazie: "))}});
        t.push_back({QStringLiteral("Rodzaj portu komunikacyjnego"),
                     "50$i",
                     "50$I",
                     {P(QStringLiteral("Rodzaj portu: "))}});
        // The option word ends in "/" while its neighbours end in CR, so the MAC address is read
        // from right after the slash.
        t.push_back({QStringLiteral("Opcje producenta"),
                     "51$i",
                     "51$I",
                     {P(QStringLiteral("Numer unikatowy: ")), P(QStringLiteral("Numer fabryczny: ")),
                      K(TInfoKind::OptionWord, '/'), P(QStringLiteral("Adres MAC: ")),
                      P(QStringLiteral("Adres serwera CPD: "))}});
        // The codes are compared as numbers, so "2" and "02" both give the read-only status. Each
        // coded field has a "Nieznany" line for a value not listed or not numeric, so a line
        // appears for it in any case.
        t.push_back({QStringLiteral("Parametry fiskalizacji"),
                     "11$i",
                     "11$I",
                     {N({{"0", QStringLiteral("Status: Niefiskalna")},
                         {"1", QStringLiteral("Status: Fiskalna")},
                         {"2", QStringLiteral("Status: Tryb \"tylko odczyt\"")}},
                        QStringLiteral("Status: Nieznany")),
                      P(QStringLiteral("Data fiskalizacji: ")), P(QStringLiteral("Numer NIP: ")),
                      P(QStringLiteral("Numer ewidencyjny: ")),
                      P(QStringLiteral("Identyfikator pamięci chronionej: ")),
                      N({{"0", QStringLiteral("Typ urządzenia: Ogólne")},
                         {"1", QStringLiteral("Typ urządzenia: Taksówkowe")},
                         {"2", QStringLiteral("Typ urządzenia: Apteczne")},
                         {"3", QStringLiteral("Typ urządzenia: Biletowe")},
                         {"4", QStringLiteral("Typ urządzenia: Gastronomiczne")},
                         {"5", QStringLiteral("Typ urządzenia: Do automatów")},
                         {"6", QStringLiteral("Typ urządzenia: Wolnocłowe")}},
                        QStringLiteral("Typ urządzenia: Nieznany")),
                      N({{"0", QStringLiteral("Typ numeracji paragonów: Globalny")},
                         {"1", QStringLiteral("Typ numeracji paragonów: Dobowy")}},
                        QStringLiteral("Typ numeracji paragonów: Nieznany")),
                      N({{"0", QStringLiteral("Typ własności: Własna")},
                         {"1", QStringLiteral("Typ własności: Dzierżawiona")},
                         {"2", QStringLiteral("Typ własności: Leasing")},
                         {"3", QStringLiteral("Typ własności: Wynajem")},
                         {"4", QStringLiteral("Typ własności: Inny")}},
                        QStringLiteral("Typ własności: Nieznany"))}});
        t.push_back(
            {QStringLiteral("Obsługiwane funcjonalności"), "52$i", "52$I", {K(TInfoKind::FeatureWords)}});
        return t;
    }();
    return items;
}

// The lines of the set bits of the first "52$I" word, in bit order.
const std::vector<QStringList> &FeatureLines()
{
    // The position in this table is the bit number, 0 to 15, so an entry may not be removed or
    // inserted without moving the bits after it. An entry holds a list because one bit can need
    // several lines: bit 1 has three. A word of 6 sets bits 1 and 2 and gives four lines.
    static const std::vector<QStringList> lines = {
        {QStringLiteral("Czas w pamięci chronionej z dokładnością do 1ms")},
        {QStringLiteral("Czas w pamięci chronionej w trybie mieszanym:"),
         QStringLiteral("  starsze zapisy z dokładnością do 1s"),
         QStringLiteral("  zapisy po aktualizacji z dokładnością do 1ms")},
        {QStringLiteral("Obsługa QuelApi")},
        {QStringLiteral("Obsługa terminala EFT")},
        {QStringLiteral("Obsługa eParagonów")},
        {QStringLiteral("Obsługa HUBa eParagonowego MF")},
        {QStringLiteral("Grafiki w eParagonach")},
        {QStringLiteral("Odczyt eParagonu po protokole PC")},
        {QStringLiteral("Udostępnianie drukarce Internetu po USB")},
        {QStringLiteral("Pełna strona kodowej Windows-1250")},
        {QStringLiteral("Obsługa zewnętrznej drukarki ESC-POS")},
        {QStringLiteral("Obsługa protokołu STX")},
        {QStringLiteral("Obsługa trybu blokady drukarki")},
        {QStringLiteral("Obsługa TCP jako serwer lub jako klient przez drukarkę")},
        {QStringLiteral("Obsługa obcinacza papieru")},
        {QStringLiteral("Obsługiwana strona kodowa CP852")},
    };
    return lines;
}

// A decimal field as a number; 0 when it is none.
qint64 DecimalOrZero(const QByteArray &Field)
{
    bool ok = false;
    const qint64 value = Field.toLongLong(&ok);
    // For the bit-mask kinds 0 means that no bit is set, so an unreadable field shows the bare
    // display heading, or "Nie" for all four options.
    return ok ? value : 0;
}

// Takes the next field off the answer and appends its lines to Lines. It has no answer parameter:
// the position comes from the earlier NextToken calls, so it works only after Parse has started
// the reading, and once per field in table order.
void DecodeField(const TInfoField &F, QList<QByteArray> &Lines)
{
    // Taken before the kind is looked at, so a field that ends up without a line still moves the
    // position on.
    const QByteArray text = NextToken(QByteArray(1, F.End));
    switch (F.Kind) {
    case TInfoKind::Plain:
        Lines.append(ToBytes(F.Label) + text);
        return;
    case TInfoKind::Exact:
    case TInfoKind::Decimal: {
        QByteArray key = text;
        // Brings the number to one spelling before the search: "007" becomes "7". What is no
        // number becomes an empty key, which equals none of the table's codes and so falls through
        // to Other.
        if (F.Kind == TInfoKind::Decimal) {
            bool ok = false;
            const qint64 value = text.toLongLong(&ok);
            key = ok ? QByteArray::number(value) : QByteArray();
        }
        for (const auto &[code, line] : F.Codes)
            if (key == code) {
                Lines.append(ToBytes(line));
                return;
            }
        // Reached when no code matched. The text added here is the field as received, not the
        // normalized key.
        if (!F.Other.isEmpty())
            Lines.append(ToBytes(F.Other) + (F.OtherWithText ? text : QByteArray()));
        return;
    }
    case TInfoKind::DisplayType: {
        const qint64 value = DecimalOrZero(text);
        Lines.append(ToBytes(QStringLiteral("Typ wyświetlacza:")));
        // 1000 is a marker and must be caught before the bits are tested: in binary it has bit 3
        // set (1000 = 512 + 256 + 128 + 64 + 32 + 8), so the loop would report an additional
        // network display.
        if (value == 1000) {
            Lines.append(ToBytes(QStringLiteral("  Brak informacji")));
            return;
        }
        const QString kinds[] = {QStringLiteral("  Wbudowany"), QStringLiteral("  Zewnętrzny"),
                                 QStringLiteral("  Sieciowy"), QStringLiteral("  Sieciowy (dodatkowy)")};
        // The bits are independent and several lines may follow: 5 (bits 0 and 2) gives
        // "Wbudowany" and "Sieciowy". A 0 leaves the heading alone.
        for (int bit = 0; bit < 4; ++bit)
            if (value & (qint64(1) << bit))
                Lines.append(ToBytes(kinds[bit]));
        return;
    }
    case TInfoKind::OptionWord: {
        const qint64 value = DecimalOrZero(text);
        Lines.append(ToBytes(QStringLiteral("Opcje producenta:")));
        const QString labels[] = {QStringLiteral("    Obsługa funkcji aptecznych: "),
                                  QStringLiteral("    Obsługa funkcji bileterki: "),
                                  QStringLiteral("    1830 raportów dobowych: "),
                                  QStringLiteral("    Obsługa szerokości głowicy 3\": ")};
        // Unlike the display kinds, a clear bit gets a line too: 5 gives Tak, Nie, Tak, Nie. Bits
        // above 3 are not shown.
        for (int bit = 0; bit < 4; ++bit)
            Lines.append(ToBytes(labels[bit]) + ((value & (qint64(1) << bit)) ? "Tak" : "Nie"));
        return;
    }
    case TInfoKind::FeatureWords: {
        // The first word is the token already taken above. Read as hexadecimal, "4001" sets bits 0
        // and 14, which gives the 1 ms time line and the paper cutter line.
        const qint64 first = HexToInt64(text);
        const std::vector<QStringList> &features = FeatureLines();
        // Bounded by the table, so a set bit without an entry, from 16 upwards, adds nothing.
        for (int bit = 0; bit < static_cast<int>(features.size()); ++bit)
            if (first & (qint64(1) << bit))
                for (const QString &line : features[bit])
                    Lines.append(ToBytes(line));
        // The other seven words are read too: one that is no hexadecimal word stops the decoding, after the
        // lines of the first are shown.
        for (int word = 2; word <= 8; ++word)
            HexToInt64(NextToken(QByteArray(1, F.End)));
        return;
    }
    }
}

// The captions in table order, which makes the combo's index valid as an index into InfoItems().
QStringList InfoCaptions()
{
    QStringList captions;
    for (const TInfoItem &item : InfoItems())
        captions.append(item.Caption);
    return captions;
}

} // namespace

const FrameSpec TDeviceInformationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDeviceInformationsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Informacje o urządzeniu");
    s.Form = {Combo("InformationType", QStringLiteral("Rodzaj informacji"), InfoCaptions(), 0),
              Unwrapped(Memo("Informations", QStringLiteral("Informacje")))};
    s.Stretch = QStringLiteral("Informations");
    // Removes the old output once another kind is chosen, so lines of one kind never stand under
    // the name of another. Changes to other controls leave it alone.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("InformationType"))
            S["Informations"].Lines.clear();
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The output is emptied before the answer is checked, so a refused answer leaves nothing shown.
        S["Informations"].Lines.clear();
        // The index is checked before it is used on the table; with no valid item chosen there is
        // no packet to send.
        const int index = S.Index("InformationType");
        if (index < 0 || index >= static_cast<int>(InfoItems().size()))
            return TPackets{};
        return TPackets{InfoItems()[index].Request};
    };
    // Looks the item up again by the current index, so the selection must still be the one the
    // request was built from. Lines is a reference into the state: what has been decoded is
    // already there if a later field stops the decoding.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Informations"].Lines;
        lines.clear();
        const int index = S.Index("InformationType");
        if (index < 0 || index >= static_cast<int>(InfoItems().size()))
            return;
        const TInfoItem &item = InfoItems()[index];
        // Called for the position it sets, not for its result: it gives NextToken the unframed
        // answer and the item's id, and the calls in DecodeField go on from there. It has to come
        // before the loop, or the fields would be read from whatever text was given to NextToken
        // last.
        NextToken(UnframedAnswer(Answer), item.AnswerId);
        for (const TInfoField &field : item.Fields)
            DecodeField(field, lines);
    };
    return s;
}();
