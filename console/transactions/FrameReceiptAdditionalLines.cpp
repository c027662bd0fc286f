/*
 * Builds one "$z" packet for an extra receipt line, with a first parameter fixed by the line type.
 * The line-type box decides in React which controls are enabled and in Build which of them are
 * read, so a new type needs a case in both. Footers() supplies the names in the footer box and the
 * codes behind them. A choice there writes its code into the ID edit, and Build sends the edit's
 * text, not the box's position.
 */
#include "FrameReceiptAdditionalLines.h"

namespace console {

// The list is created on the first call, which comes while globals are still being initialised:
// the spec below asks for the names then. A local static is ready for that whatever the order of
// initialisation. The returned reference stays valid while the program runs.
const std::vector<TFooter> &Footers()
{
    // The order is that of the footer box, and a position is not a code: the two agree from 0 to
    // 36, but position 37 already stands for code 80. An entry inserted before code 24 would also
    // shift DefaultFooter.
    static const std::vector<TFooter> footers{
        {0, "Nr transakcji"},
        {1, "Punkty"},
        {2, "Suma punktów"},
        {3, "Nr rejestracyjny"},
        {4, "Nazwisko"},
        {5, "Karta"},
        {6, "Numer karty"},
        {7, "Ważna do"},
        {8, "Kasjer"},
        {9, "Nazw. kasjera"},
        {10, "Zaliczka"},
        {11, "Waluta"},
        {12, "Przelicznik"},
        {13, "Nr zamówienia"},
        {14, "Nr pracownika"},
        {15, "Nazw. Pracownika"},
        {16, "Konto przed tr"},
        {17, "Przyznano"},
        {18, "Wykorzystano"},
        {19, "Konto po trans."},
        {20, "Klient stały"},
        {21, "Voucher"},
        {22, "Wartość Voucher"},
        {23, "Zapłata Voucher"},
        {24, "< Napis predefiniowany w pamięci RAM >"},
        {25, "< Linia bez słowa kluczowego >"},
        {26, "Ilość sprzedanych towarów"},
        {27, "Numer pracownika"},
        {28, "Numer klienta"},
        {29, "Udzielono łącznie obniżek"},
        {30, "Numer"},
        {31, "Kod"},
        {32, "Nazwa"},
        {33, "Opis"},
        {34, "Liczba"},
        {35, "Klient"},
        {36, "Kwota"},
        {80, "Bilet numer"},
        {81, "Kasa wydania"},
        {82, "Od"},
        {83, "Do"},
        {84, "Przez"},
        {85, "Klasa"},
        {86, "Wyjazd w dniu"},
        {87, "Powrót"},
        {88, "Czas ważności"},
        {89, "Ważny do"},
        {90, "Ważny na poc."},
        {91, "TAM ważny do"},
        {92, "POW. ważny do"},
        {93, "Km"},
        {94, "Rodzaj biletu"},
        {95, "Podstawa"},
        {96, "Ulga"},
        {97, "Liczba osób"},
        {98, "Taryfa"},
        {99, "PORT DOCELOWY"},
        {100, "PORT TRANZYTOWY"},
        {101, "NR KARTY POKŁADOWEJ"},
        {102, "NR LOTU"},
        {103, "NR BILETU"},
        {120, "Bonifikata"},
        {121, "Do zapłaty po bonifikacie"},
        {122, "Klient"},
        {123, "Bonus"},
        {124, "Premia"},
        {130, "Akcyza"},
        {131, "Informacja o fakturze"},
        {132, "Nr konta"},
        {133, "Nazwa banku"},
        {134, "Dodano punktów VITAY"},
        {140, "NIP"},
        {141, "REGON"},
        {142, "PESEL"},
        {143, "Program"},
        {144, "Klien"},
        {145, "Przystąp"},
        {146, "KLUB"},
        {147, "< Pusta linia >"},
        {148, "PKT"},
        {149, "KOD"},
        {150, "Program nr"},
        {151, "Bilet"},
        {152, "Myjnia"},
        {153, "WWW"},
        {154, "NIP Nabywcy"},
        {155, "REGON Nabywcy"},
        {156, "PESEL Nabywcy"},
        {157, "CLUB"},
        {158, "Numer karty VITAY"},
        {159, "Dodano punktów"},
        {160, "TWOJE"},
        {161, "DOŁACZ"},
        {162, "Będąc"},
        {163, "Naliczone"},
        {164, "Twoje"},
        {165, "KDR"},
        {166, "Navigator"},
        {167, "Cafe"},
        {168, "Stop"},
        {169, "Start"},
        {170, "Efecta"},
        {171, "O!"},
        {172, "Fundacja"},
        {173, "Regulamin"},
        {174, "Wymień"},
        {175, "ECO"},
        {176, "Na"},
        {177, "Dla"},
        {178, "dla"},
        {179, "Katalog"},
        {180, "LOT"},
        {181, "ORL"},
        {182, "Grupa"},
        {183, "Kierunek"},
        {184, "LPG"},
        {185, "Stacj"},
        {186, "Kolekcj"},
        {187, "GIOŚ"},
        {188, "Kart"},
        {189, "FLOTA"},
        {190, "Informacj"},
        {191, "Telefon"},
    };
    return footers;
}

namespace {

// The values are positions in the line-type box, so their order has to match the list in the spec.
// Footer, for example, is 3 and selects the fourth entry.
enum TLineType { DepositTaken, DepositReturned, PaymentSettlement, Footer, InfoLines, Euro, PrintoutEnd };

// The position of "< Napis predefiniowany w pamięci RAM >", chosen at creation.
constexpr int DefaultFooter = 24;

const QString LineType = QStringLiteral("LineType");
const QString FooterType = QStringLiteral("FooterType");
// An edit the user may also type into, so a code can be sent that the list does not have; the next
// choice in the footer box overwrites it.
const QString FooterTypeId = QStringLiteral("FooterTypeId");
const QString DefinedLines = QStringLiteral("DefinedLines");
const QString Text = QStringLiteral("Text");

// Keeps the order of Footers(), on which the lookup by position in FooterTypeChange relies.
QStringList FooterNames()
{
    QStringList names;
    for (const TFooter &f : Footers())
        names << QString::fromUtf8(f.Name);
    return names;
}

void LineTypeChange(TFrameState &S)
{
    const QStringList all{FooterType,
                          FooterTypeId,
                          Text,
                          QStringLiteral("Quantity"),
                          QStringLiteral("Amount"),
                          DefinedLines,
                          QStringLiteral("EndType")};
    // Everything is switched off first, so each case names just what its type uses and nothing
    // stays enabled from the type chosen before.
    S.Enable(all, false);
    switch (S.Index(LineType)) {
    case DepositTaken:
    case DepositReturned:
        S.Enable({Text, QStringLiteral("Quantity"), QStringLiteral("Amount")}, true);
        break;
    case Footer:
        S.Enable({FooterType, FooterTypeId, Text}, true);
        break;
    case InfoLines:
    case Euro:
        S.Enable(DefinedLines, true);
        break;
    case PrintoutEnd:
        S.Enable(QStringLiteral("EndType"), true);
        break;
    // A payment settlement has no fields, so all the controls stay disabled, as they do when
    // nothing is chosen.
    default:
        break;
    }
}

void FooterTypeChange(TFrameState &S)
{
    const int index = S.Index(FooterType);
    // The test keeps a box with no choice, index -1, from reaching outside the list; the ID then
    // keeps its text.
    if (index >= 0 && index < static_cast<int>(Footers().size()))
        S[FooterTypeId].Text = QByteArray::number(Footers()[static_cast<size_t>(index)].Code);
    // Repeats what the Footer case of LineTypeChange sets, the one type under which the footer box
    // can be used.
    S.Enable(Text, true);
    S.Enable(DefinedLines, false);
}

void React(TFrameState &S, const QString &Changed)
{
    // On set-up the footer step is needed as well: the ID edit has no preset text and gets its 24
    // from the footer chosen at creation.
    if (Changed.isEmpty()) {
        LineTypeChange(S);
        FooterTypeChange(S);
    } else if (Changed == LineType) {
        LineTypeChange(S);
    } else if (Changed == FooterType) {
        FooterTypeChange(S);
    }
}

// One writer serves all the types. The two lambdas write into it by reference, each covering a
// pair of types that differ only in the first parameter.
TPackets Build(TFrameState &S, const TBuildContext &C)
{
    TPacketWriter w(C);
    auto deposit = [&](const char *Kind) {
        w.Param(Kind)
            .Command("$z")
            .Text(S.Text(Text))
            .Text(S.Text(QStringLiteral("Quantity")))
            .RawNum(S.Text(QStringLiteral("Amount")));
    };
    auto lines = [&](const char *Kind) {
        QList<QByteArray> filled;
        // The grid has no header row, so row 0 counts as a line too. A row without cells has to be
        // caught before front(), which must not be called on an empty list.
        for (const QByteArrayList &row : S[DefinedLines].Cells)
            if (!row.isEmpty() && !row.front().isEmpty())
                filled << row.front();
        // The count stands before the command, so the lines are collected first and written
        // afterwards. With rows 0 and 2 filled and row 1 empty, the packet announces 2 and the gap
        // disappears; with no line filled it announces 0 and has no fields.
        w.Param(Kind).Param(static_cast<int>(filled.size())).Command("$z");
        for (const QByteArray &line : filled)
            w.Text(line);
    };
    switch (S.Index(LineType)) {
    case DepositTaken:
        deposit("4");
        break;
    case DepositReturned:
        deposit("8");
        break;
    case PaymentSettlement:
        w.Param("12").Command("$z");
        break;
    case Footer:
        // The second parameter is the code from the ID edit, for instance 80 for the entry at
        // position 37.
        w.Param("20").Param(S.Text(FooterTypeId)).Command("$z").Text(S.Text(Text));
        break;
    case InfoLines:
        lines("24");
        break;
    case Euro:
        lines("99");
        break;
    case PrintoutEnd:
        // The box's position is itself the parameter, 0 to 2 in the order of the spec's list, so
        // reordering that list would change what is sent.
        w.Param("28").Param(S.Index(QStringLiteral("EndType"))).Command("$z");
        break;
    default:
        // With no line type chosen there is no packet at all, and the writer is dropped.
        return {};
    }
    return {w.Packet()};
}

} // namespace

// Has to stay below the name constants and DefaultFooter, as its initialiser runs at program start
// and reads them.
const FrameSpec TReceiptAdditionalLinesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReceiptAdditionalLinesFrame";
    s.Title = QStringLiteral("Linie dodatkowe na paragonie");
    // One column of 48 rows without fixed ones, so all 48 can hold lines.
    TFormLine grid = Grid(DefinedLines, 1, 48, 0, 0);
    s.Form = {
        Combo(LineType, QStringLiteral("Rodzaj linii dodatkowej"),
              {QStringLiteral("Przyjęcie kaucji"), QStringLiteral("Zwrot kaucji"),
               QStringLiteral("Rozliczenie form platnosci"), QStringLiteral("Dodatkowa stopka paragonu"),
               QStringLiteral("Linie informacyjne - definicja"), QStringLiteral("Platność w EURO"),
               QStringLiteral("Koniec wydruku")},
              Footer),
        Combo(FooterType, QStringLiteral("Rodzaj stopki paragonu"), FooterNames(), DefaultFooter),
        Edit(FooterTypeId, QStringLiteral("ID")),
        Edit(Text, QStringLiteral("Tekst"), QStringLiteral("Opakowanie")),
        Edit(QStringLiteral("Quantity"), QStringLiteral("Ilość"), QStringLiteral("1")),
        Edit(QStringLiteral("Amount"), QStringLiteral("Kwota"), QStringLiteral("1,34")),
        Label(QStringLiteral("DefinedLinesLabel"), QStringLiteral("Definiowane linie informacyjne")),
        grid,
        Combo(QStringLiteral("EndType"), QString(),
              {QStringLiteral("Zakończenie normalne"), QStringLiteral("Zakończenie bez odcięcia"),
               QStringLiteral("Tryb blokowy")},
              0),
    };
    s.React = React;
    s.Build = Build;
    return s;
}();

} // namespace console
