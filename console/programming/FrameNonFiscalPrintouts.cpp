/*
 * Composes non-fiscal printouts in a dialog and turns them into device packets. A table of
 * printouts fills the combo boxes, and Build makes a start packet, one packet per numbered grid
 * row and an end packet from the form's TFrameState. The same state can be saved to a keyed file
 * and loaded again, or exported as XML. The grid keeps its check boxes as marker characters in the
 * cells, a convention shared by the packet builder, the file functions, the painting and the mouse
 * and keyboard handling.
 */
#include "FrameNonFiscalPrintouts.h"

#include "Common.Exception.h"
#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "ConsoleControls.h"
#include "FileChooser.h"
#include "FrameBasic.Settings.h"
#include "PaymentGridDelegate.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QXmlStreamWriter>
#include <algorithm>

using namespace console;
using namespace Qt::StringLiterals;

QString rstrNonFiscalPrintoutFilter =
    QStringLiteral("Pliki dodatkowych wydruków niefiskalnych (*.dwn);;Wszystkie pliki (*.*)");
QString rstrNonFiscalPrintoutSaveTitle = QStringLiteral("Gdzie zapisać dane?");
QString rstrNonFiscalPrintoutLoadTitle = QStringLiteral("Skąd odczytać dane?");
QString rstrNonFiscalPrintoutXMLFilter = QStringLiteral("Wydruk w formacie xml (*.xml)");

namespace console {

// The table of known printouts: the number sent to the device, the combo caption and the
// selectable headers. The position of a header in its list is the header number that gets sent, so
// the order within a row matters. Rows such as 121 begin with an empty header, which puts "Program
// FLOTA" at number 1.
const std::vector<TNonFiscalPrintout> &NonFiscalPrintouts()
{
    // A function-local static is built on the first call, so the spec initialisers can use it
    // during program start without depending on initialisation order. Saved files hold the row
    // position as ItemIndex, so inserting a row in the middle makes the files written before
    // select a different caption.
    static const std::vector<TNonFiscalPrintout> table{
        {2,
         u"2 – Transakcje odłożone."_s,
         {u"TRANSAKCJE ODŁOŻONE"_s, u"POTWIERDZENIE DOKONANIA TRANSAKCJI"_s}},
        {3, u"3 – Raport funkcji operatora."_s, {u"RAPORT FUNKCJI OPERATORA"_s}},
        {4,
         u"4 – Raport kasjera."_s,
         {u"RAPORT KASJERA X"_s, u"RAPORT KASJERA Z"_s, u"RAPORT KASY X"_s, u"RAPORT KASY Z"_s,
          u"OFFLINE KASJERA"_s, u"ONLINE KASJERA"_s}},
        {5, u"5 – Raport środków płatności."_s, {u"RAPORT ŚRODKÓW PŁATNOŚCI"_s}},
        {6, u"6 – Sprzedaż zarejestrowana w kasie."_s, {u"SPRZEDAŻ ZAREJ. W KASIE"_s}},
        {7, u"7 – Pokwitowanie."_s, {u"POKWITOWANIE"_s}},
        {8, u"8 – Przedpłata."_s, {u"PRZEDPŁATA"_s}},
        {9, u"9 – Bon upominkowy."_s, {u"BON UPOMINKOWY"_s}},
        {10, u"10 – Nota kredytowa."_s, {u"NOTA KREDYTOWA"_s}},
        {11, u"11 – Nota kredytowa – zwrot."_s, {u"NOTA KREDYTOWA"_s}},
        {12, u"12 – Kupon rabatowy"_s, {u"KUPON RABATOWY"_s}},
        {13, u"13 – Płatność za probraniem"_s, {u"PŁATNOŚĆ ‘ZA POBRANIEM’"_s}},
        {14, u"14 – Przelew bankowy"_s, {u"PRZELEW BANKOWY"_s}},
        {15, u"15 – Bon upominkowy"_s, {u"POTW. SPRZEDAŻY BONU UPOMINKOWEGO"_s}},
        {16, u"16 – Rabat dla pracownika."_s, {u"RABAT DLA PRACOWNIKA"_s}},
        {17, u"17 – Wymiana środków płatności."_s, {u"WYMIANA ŚRODKÓW PŁATNOŚCI"_s}},
        {18, u"18 – Operacje kasowe."_s, {u"OPERACJE KASOWE"_s}},
        {19, u"19 – Błędy kasy."_s, {u"BŁĘDY KASY"_s}},
        {20,
         u"20 – Cennik."_s,
         {u"CENNIK"_s, u"ZMIANY CEN"_s, u"STATYSTYKA SPRZEDAŻY"_s, u"POTWIERDZENIE DOKONANIA TRANSAKCJI"_s}},
        {21, u"21 – Wydanie bonu upominkowego"_s, {u"WYDANIE BONU UPOMINKOWEGO"_s}},
        {22,
         u"22 – Potwierdzenie transakcji"_s,
         {u"Potwierdzenie zapłaty kartą"_s, u"Potwierdzenie zapłaty rachunku"_s, u"Pokwitowanie"_s,
          u"Pokwitowanie transakcji uznania"_s, u"Potwierdzenie unieważnienia"_s,
          u"Potwierdzenie odmowy autoryzacji"_s}},
        {23,
         u"23 – Potwierdzenie doładowania"_s,
         {u"Potwierdzenie doładowania numeru GSM"_s, u"Potwierdzenie poprawności numeru"_s}},
        {24, u"24 – Skup walut"_s, {u"Potwierdzenie skupu waluty"_s}},
        {25, u"25 – Bon rabatowy"_s, {u"BON RABATOWY"_s, u"LISTA TOWARÓW"_s}},
        {26, u"26 – Raport zmianowy"_s, {u"RAPORT ZMIANOWY"_s}},
        {27,
         u"27 – Rozliczenie Konta"_s,
         {u"Rozliczenie konta "_s, u"Saldo karty upominkowej"_s, u"Karta upominkowa"_s,
          u"Potwierdzenie płatności kartą"_s, u"Wymiana środków płatności"_s, u"Saldo karty  iskal"_s,
          u"Potwierdzenie transakcji  iskal"_s}},
        {28, u"28 – Raport kasy/kasjera"_s, {u"RAPORT KASJERA "_s, u"RAPORT SKRÓCONY"_s}},
        {29, u"29 – Wpłata/wypłata"_s, {u"POKWITOWANIE WPŁATY "_s, u"POKWITOWANIE WYPŁATY "_s}},
        {30, u"30 – Stany liczników"_s, {u"STANY LICZNIKÓW"_s}},
        {31, u"31 – Raport tankowania"_s, {u"RAPORT TANKOWANIA "_s}},
        {32, u"32 – Potwierdzenie zapłaty kartą"_s, {u"KARTA KREDYTOWA 0 29 0"_s}},
        {33, u"33 – Waluta w sejfie"_s, {u"WALUTA W SEJFIE"_s}},
        {34, u"34 – Raport alarmu paliwa"_s, {u"RAPORT ALARMU PALIWA"_s}},
        {35, u"35 – Bilet do myjni"_s, {u"BILET DO MYJNI "_s}},
        {36, u"36 – Raport stanu paliw"_s, {u"STAN ZBIORNIKÓW RAPORT"_s}},
        {37, u"37 – Raport dostawy paliw"_s, {u"RAPORT DOSTAWY PALIW "_s}},
        {38, u"38 – Raport zmiany BP partnerclub"_s, {u"BP partnerclub"_s}},
        {39, u"39 – Potwierdzenie podarunku"_s, {u"BP partnerclub"_s}},
        {40, u"40 – Potwierdzenie wydania podarunku"_s, {u"BP partnerclub"_s}},
        {41,
         u"41 – Potwierdzenie płatności kartą kredytową"_s,
         {u"Potwierdzenie płatności kartą kredytową"_s}},
        {42, u"42 – Potwierdzenie doładowania numeru GSM"_s, {u"Potwierdzenie doładowania numeru GSM"_s}},
        {43,
         u"43 – Potwierdzenie doładowania"_s,
         {u"Potwierdzenie doładowania"_s, u"Polecenie doładowania"_s,
          u"Potwierdzenie anulowania doładowania"_s}},
        {44,
         u"44 – Potwierdzenie zapłaty"_s,
         {u"Potwierdzenie zapłaty"_s, u"Potwierdzenie anulowania zapłaty"_s}},
        {45, u"45 – Kupon rabatowy"_s, {u"Kupon rabatowy"_s}},
        {46,
         u"46 – Potwierdzenie transakcji"_s,
         {u"POTWIERDZENIE TRANSAKCJI"_s, u"POTWIERDZENIE PRE-AUTORYZACJI"_s, u"POTWIERDZENIE UNIEWAŻNIENIA"_s,
          u"POTWIERDZENIE ODMOWY AUTORYZACJI"_s}},
        {47,
         u"47 – Transaction"_s,
         {u"TRANSACTION CONFIRMATION"_s, u"PRE-AUTHORIZATION CONFIRMATION"_s, u"CANCELLATION CONFIRMATION"_s,
          u"DECLINATION CONFIRMATION"_s}},
        {100, u"100 – Transakcja elektroniczna."_s, {}},
        {102,
         u"102 – Potwierdzenie sprzedaży prepaid."_s,
         {u"POTWIERDZENIE SPRZEDAŻY TELEKODU"_s, u"ANULOWANIE SPRZEDAŻY TELEKODU"_s,
          u"POTWIERDZENIE SPRZEDAŻY PREPAID"_s, u"ANULOWANIE SPRZEDAŻY PREPAID"_s}},
        {103,
         u"103 – Potwierdzenie płatności za rachunek."_s,
         {u"POTWIERDZENIE PŁATNOŚCI ZA RACHUNEK"_s, u"ANULOWANIE PŁATNOŚCI ZA RACHUNEK"_s}},
        {104,
         u"104 – Transakcja lojalnościowa."_s,
         {u"PRZYZNANIE PUNKTÓW"_s, u"ANULOWANIE PUNKTÓW"_s, u"WYDANIE NAGDRODY"_s,
          u"ANULOWANIE WYDANIA NAGRODY"_s, u"STAN PUNKTÓW"_s, u"KOREKTA"_s, u"UNIEWAŻNIENIE"_s,
          u"KUMULACJA"_s, u"NAGRODA"_s, u"SPRAWDZENIE"_s}},
        {105,
         u"105 – Parametry schematu lojalności / karty klienta."_s,
         {u"PARAMETRY SCHEMATU LOJALNOŚCI"_s, u"PARAMETRY KARTY KLIENTA"_s,
          u"PARAMETRY REJESTRACJI KLIENTA "_s}},
        {106, u"106 – Wydanie nagrody."_s, {u"RAPORT TRANSAKCJI LOJALNOŚCI"_s}},
        {107, u"107 – Raport opłat notarialnych"_s, {u"RAPORT OPŁAT NOTARIALNYCH"_s}},
        {108,
         u"108 – Pokwitowanie zapłaty kartą"_s,
         {u"POTWIERDZENIE TRANSAKCJI"_s, u"POTWIERDZENIE PRE-AUTORYZACJI"_s, u"POTWIERDZENIE UNIEWAŻNIENIA"_s,
          u"POTWIERDZENIE ODMOWY AUTORYZACJI"_s}},
        {109,
         u"109 – Pokwitowanie DCC"_s,
         {u"TRANSACTION CONFIRMATION"_s, u"PRE-AUTHORIZATION CONFIRMATION"_s, u"CANCELLATION CONFIRMATION"_s,
          u"DECLINATION CONFIRMATION"_s}},
        {110,
         u"110 – Operacje zamknięcia otwarcia szuflady"_s,
         {u"OTWARCIE KASY"_s, u"ZAMKNIĘCIE KASY"_s, u"PRZERWA"_s, u"KONIEC PRZERWY"_s, u"PRZELEW"_s,
          u"SPRAWDZENIE KASY"_s, u"STAN KASY"_s, u"WPŁATA DO KASY"_s}},
        {111,
         u"111 – Zapłata rachunku"_s,
         {u"Potwierdzenie zapłaty"_s, u"Potwierdzenie anulowania zapłaty"_s}},
        {112, u"112 – Kupon rabatowy"_s, {u"KUPON RABATOWY "_s}},
        {120,
         u"120 – Przyznanie punktów"_s,
         {u""_s, u"Przyznanie punktów ”VITAY”"_s, u"System lojalnościowy ”VITAY”"_s,
          u"Wydanie nagrody ”VITAY”"_s, u"Zamówienie nagrody ”VITAY”"_s, u"Wydanie zam. Nagrody ”VITAY”"_s,
          u"Stan konta ”VITAY”"_s}},
        {121,
         u"121 – Program flota"_s,
         {u""_s, u"Program FLOTA"_s, u"Sprzedaż na kartę DKV"_s, u"KARTA OPEN DRIVE"_s, u"KARTA WOG"_s,
          u"KARTA TANK BANK TYP 2"_s}},
        {122,
         u"122 – Raport wysyłki"_s,
         {u""_s, u"RAPORT WYSYŁKI"_s, u"ROZLICZENIA DOBOWE TRANSAKCJI PŁATNICZYCH"_s,
          u"RAPORT WYSYŁKI ONLINE"_s, u"RAPORT WYSYŁKI VITAY"_s, u"KURSY DCC"_s, u"FLX DIAGNOSTYKA"_s,
          u"FLO DIAGNOSTYKA"_s, u"VITAY DIAGNOSTYKA"_s, u"RAPORT RAZEM"_s, u"RAPORT DCC"_s,
          u"PARAMETRY APLIKACJI"_s, u"RAPORT DNIA"_s}},
        {123, u"123 – Przekazanie utargu wypłata z kasy"_s, {u"Przekazanie utargu wypłata z kasy"_s}},
        {170, u"170 – Pokwitowanie zwrotu"_s, {u"POKWITOWANIE ZWROTU "_s, u""_s}},
        {180,
         u"180 – Potwierdzenie wydania karty podarunkowej"_s,
         {u"POTWIERDZENIE WYDANIA KARTY PODARUNKOWEJ"_s, u"POTWIERDZENIE WYDANIA KARTY RABATOWEJ"_s,
          u"POTWIERDZENIE WYDANIA KARTY SPECJALNEJ"_s, u"POTWIERDZENIE WYDANIA KARTY OKAZJONALNEJ"_s,
          u"POTWIERDZENIE WYDANIA TOWARU – REKLAMACJA"_s, u"POTWIERDZ. PRZYJĘCIA KARTY PODARUNKOWEJ"_s,
          u"POTWIERDZ. PRZYJĘCIA KARTY RABATOWEJ"_s, u"POTWIERDZ. PRZYJĘCIA KARTY SPECJALNEJ"_s,
          u"POTWIERDZ. PRZYJĘCIA KARTY OKAZJONALNEJ"_s, u"POTWIERDZ. PRZYJĘCIA TOWARU – REKLAMACJA"_s,
          u"POTWIERDZENIE WYMIANY KARTY PODARUNKOWEJ"_s, u"POTWIERDZENIE WYMIANY KARTY RABATOWEJ"_s,
          u"POTWIERDZENIE WYMIANY KARTY SPECJALNEJ"_s, u"POTWIERDZENIE WYMIANY KARTY OKAZJONALNEJ"_s,
          u"POTWIERDZENIE WYMIANY TOWARU"_s}},
        {190, u"190 – Leśnik"_s, {}},
        {195, u"195  - R*E*K*L*A*M*A"_s, {}},
        {200, u"200 – WYDRUK NIEFISKALNY"_s, {u"WYDRUK NIEFISKALNY"_s, u""_s}},
    };
    return table;
}

// Returns an empty list both for an unknown number and for a printout without headers, such as
// 100; SelectPrintout treats the two alike.
QStringList NonFiscalPrintoutHeaders(int Number)
{
    for (const TNonFiscalPrintout &p : NonFiscalPrintouts())
        if (p.Number == Number)
            return p.Headers;
    return {};
}

// Gets the number by cutting characters off the end until a digit is last: "12 – Kupon rabatowy"
// shrinks to "12". A caption must therefore have no digit after its number, since "5 – Test 2"
// would keep its whole text and fail to convert. On failure Number is left as it was.
bool CaptionNumber(const QString &Caption, int &Number)
{
    QString text = Caption.trimmed();
    while (!text.isEmpty() && !text.back().isDigit())
        text.chop(1);
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok)
        Number = n;
    return ok;
}

// ---- packets ----

QByteArray PrintoutAttributeParams(const TPrintoutAttributes &A)
{
    // Conflicting boxes are settled by order: small wins over thin, and centred wins over right.
    const int font = A[paSmall] ? 2 : A[paThin] ? 1 : 0;
    const int alignment = A[paCentred] ? 1 : A[paRight] ? 2 : 0;
    // Negative appears both here as 8 and as a value of its own. Bold with double height gives 1 |
    // 2 = 3.
    const int mask = (A[paBold] ? 1 : 0) | (A[paDoubleHeight] ? 2 : 0) | (A[paDoubleWidth] ? 4 : 0) |
                     (A[paNegative] ? 8 : 0) | (A[paFourHeight] ? 16 : 0) | (A[paFourWidth] ? 32 : 0);
    const int values[] = {A[paLarge] ? 1 : 0, A[paNegative] ? 1 : 0, font, alignment, mask};
    // Trailing zeros are dropped, but zeros before a set value must stay because the parameters
    // are positional. Large alone gives ";1", bold alone gives ";0;0;0;0;1", and no attribute
    // gives an empty text.
    int count = 5;
    while (count > 0 && values[count - 1] == 0)
        --count;
    QByteArray params;
    for (int i = 0; i < count; ++i)
        params += ';' + QByteArray::number(values[i]);
    return params;
}

// The short start form, without options: printout 7 with header 0 gives "0;7;0$w".
QByteArray NonFiscalStart(const QByteArray &Printout, const QByteArray &Header)
{
    return "0;" + Printout + ';' + Header + "$w";
}

// The long form adds the options mask, the transaction flag and the protocol index. Printout 7,
// header 0, mask 5, no transaction and protocol 0 give "0;7;0;5;0;0$w".
QByteArray NonFiscalStart(const QByteArray &Printout, const QByteArray &Header, int Options,
                          bool UseTransactionId, int Protocol, const QByteArray &TransactionId)
{
    QByteArray packet = "0;" + Printout + ';' + Header + ';' + QByteArray::number(Options) + ';' +
                        (UseTransactionId ? "1" : "0") + ';' + QByteArray::number(Protocol) + "$w";
    // The identifier follows only when the flag in the packet is 1, so that the flag and the
    // number of CR-ended fields agree.
    if (UseTransactionId)
        packet += TransactionId + '\r';
    return packet;
}

QByteArray NonFiscalLine(const QByteArray &Printout, const QByteArray &LineNumber, const QByteArray &Params,
                         const QByteArrayList &Arguments)
{
    QByteArray packet = Printout + ';' + LineNumber + Params + "$w";
    for (const QByteArray &argument : Arguments)
        packet += argument + '\r';
    return packet;
}

QByteArray NonFiscalEnd(const QByteArray &Printout)
{
    return "1;" + Printout + "$w";
}

// The long end form, with an optional system number and up to three additional lines; unlike
// NonFiscalLine it encodes its texts itself through Context.E.
QByteArray NonFiscalEnd(const QByteArray &Printout, bool Independent, const QByteArray &SystemNumber,
                        const QByteArrayList &AdditionalLines, const TBuildContext &Context)
{
    // count is the position of the last non-empty line, not the number of filled ones, because the
    // lines are positional. With only the second line filled it is 2, and the blank first line is
    // sent ahead of it. Entries past the third are ignored.
    int count = 0;
    for (int i = 0; i < AdditionalLines.size() && i < 3; ++i)
        if (!AdditionalLines[i].isEmpty())
            count = i + 1;
    const bool system = !SystemNumber.isEmpty();
    // An independent end puts the fixed 255 where the printout number would be.
    QByteArray packet = Independent ? QByteArray("1;255;") : "1;" + Printout + ';';
    // The flag and the count announce the fields after "$w", so they must be derived from the same
    // tests that add those fields below.
    packet += QByteArray(system ? "1" : "0") + ';' + QByteArray::number(count) + "$w";
    if (system)
        packet += Context.E(SystemNumber) + '\r';
    for (int i = 0; i < count; ++i)
        packet += Context.E(AdditionalLines[i]) + '\r';
    return packet;
}

// ---- the grid ----

bool IsPrintoutCheckCell(const TControlState &Grid, int Col, int Row)
{
    return Row >= 1 && Row < Grid.RowCount() && Col >= PrintoutFirstAttributeCol && Col < Grid.ColCount() &&
           !Grid.Cell(0, Row).isEmpty();
}

// Returns whether the cell was changed, which lets the caller skip writing the state back. An
// empty or unexpected cell counts as unchecked and becomes checked.
bool TogglePrintoutCell(TControlState &Grid, int Col, int Row)
{
    if (!IsPrintoutCheckCell(Grid, Col, Row))
        return false;
    const bool checked = Grid.Cell(Col, Row) == QByteArray(1, CheckedCell);
    Grid.SetCell(Col, Row, QByteArray(1, checked ? UncheckedCell : CheckedCell));
    return true;
}

} // namespace console

namespace {

// One title per column: the line number, seven arguments, then eleven attributes. RowAttributes
// reads the attribute columns by offset as the pa values, so these titles must follow the order of
// that enumeration.
const QStringList GridTitles{
    u"Numer linii"_s, u"Argument 1"_s, u"Argument 2"_s, u"Argument 3"_s, u"Argument 4"_s,
    u"Argument 5"_s,  u"Argument 6"_s, u"Argument 7"_s, u"Duża"_s,       u"Gruba"_s,
    u"Cienka"_s,      u"Do środka"_s,  u"2x wyższa"_s,  u"2x szersza"_s, u"Negatyw"_s,
    u"4x wyższa"_s,   u"4x szersza"_s, u"Mała"_s,       u"Do prawej"_s,
};

// The position is the bit number in OptionsMask and the index into OptionSections, so the three
// must change together.
const QStringList OptionItems{u"Pozostaw margines na wpięcie"_s, u"Zapisz dokument bez drukowania"_s,
                              u"Nie drukuj nagłówka wydruków"_s, u"Bez pionowych napisów NIEFISKALNY"_s};

// Keeps the order of the table, so the index in the Printout combo equals the table position.
QStringList Captions()
{
    QStringList captions;
    for (const TNonFiscalPrintout &p : NonFiscalPrintouts())
        captions << p.Caption;
    return captions;
}

// The printout selection: the header list of the selected printout, its first header selected.
void SelectPrintout(TFrameState &S)
{
    const TControlState &list = S["Printout"];
    // Without a valid selection nothing is touched, so a printout number typed by hand stays.
    if (list.Index < 0 || list.Index >= list.Items.size())
        return;
    QStringList headers;
    int number = 0;
    // If the caption gives no number, PrintoutId keeps its text and the header list is emptied.
    if (CaptionNumber(list.Items[list.Index], number)) {
        S["PrintoutId"].Text = QByteArray::number(number);
        headers = NonFiscalPrintoutHeaders(number);
    }
    TControlState &header = S["Header"];
    header.Items = headers;
    // A printout without headers, such as 190, gets index -1 and an empty text, while HeaderId
    // still becomes "0" through the max below, so the packet carries a number.
    header.Index = headers.isEmpty() ? -1 : 0;
    header.Text = headers.isEmpty() ? QByteArray() : ToBytes(headers[0]);
    S["HeaderId"].Text = QByteArray::number(std::max(0, header.Index));
}

int OptionsMask(const TControlState &Options)
{
    // Item i sets bit i: the first and third options checked give 1 | 4 = 5.
    int mask = 0;
    for (int i = 0; i < Options.Checks.size() && i < 4; ++i)
        if (Options.Checks[i])
            mask |= 1 << i;
    return mask;
}

// The arguments of a line row: columns 1 up to the last non-empty one, encoded, then the tags turned to
// their bytes.
QByteArrayList LineArguments(const TControlState &Grid, int Row, const TBuildContext &C)
{
    // Gaps before the last filled column are kept as empty arguments, so each argument keeps its
    // place: with columns 1 and 3 filled, three arguments go out. A row with no text gives none.
    int last = 0;
    for (int col = 1; col < PrintoutFirstAttributeCol; ++col)
        if (!Grid.Cell(col, Row).isEmpty())
            last = col;
    QByteArrayList arguments;
    // Unescaping comes last so that the control bytes made from the tags do not pass through the
    // encoding.
    for (int col = 1; col <= last; ++col)
        arguments << UnescapeControlChars(C.E(Grid.Cell(col, Row)));
    return arguments;
}

TPrintoutAttributes RowAttributes(const TControlState &Grid, int Row)
{
    // Value-initialised; each flag is then set from an exact match with the checked mark, so an
    // empty cell reads as off.
    TPrintoutAttributes a{};
    for (int i = 0; i < paCount; ++i)
        a[i] = Grid.Cell(PrintoutFirstAttributeCol + i, Row) == QByteArray(1, CheckedCell);
    return a;
}

// The file section of each option, in the order of OptionItems.
const char *const OptionSections[] = {"MarginFlag", "SaveToCopyOnlyFlag", "WithoutPrintoutHeaderFlag",
                                      "WithoutNonfiscalStripesFlag"};
const QString CellsSection = u"NonFiscalReportLineArgumentsSG"_s;

// Makes the key from column and row as two-digit upper-case hexadecimal: column 10, row 1 gives
// "Cells_0A_01". Writing and reading both go through here, so changing the format would lose the
// cells of files already saved.
QString CellKey(int Col, int Row)
{
    auto hex = [](int V) { return QStringLiteral("%1").arg(V, 2, 16, QLatin1Char('0')).toUpper(); };
    return u"Cells_"_s + hex(Col) + u"_"_s + hex(Row);
}

} // namespace

namespace console {

// Stores each control under a section name of the file format, which often differs from the
// control's name in the form. ReadPrintoutFile must use the same sections and keys.
void WritePrintoutFile(TIniFile &Ini, const TFrameState &S)
{
    const QString checked = u"Checked"_s, text = u"Text"_s, index = u"ItemIndex"_s;
    // One save for the whole file; a failed save raises from EndUpdate.
    Ini.BeginUpdate();
    Ini.WriteBool(u"SendHeader"_s, checked, S.Checked("SendHeader"));
    Ini.WriteBool(u"SendLines"_s, checked, S.Checked("SendLines"));
    Ini.WriteBool(u"SendFooter"_s, checked, S.Checked("SendFooter"));
    Ini.WriteInteger(u"NonFiscalReportTypeCB"_s, index, S.Index("Printout"));
    Ini.WriteString(u"NonFiscalReportTypeIDED"_s, text, FromBytes(S.Text("PrintoutId")));
    Ini.WriteInteger(u"NonFiscalReportHeaderIndexCB"_s, index, S.Index("Header"));
    Ini.WriteString(u"NonFiscalReportHeaderIDED"_s, text, FromBytes(S.Text("HeaderId")));
    const TControlState &options = S["Options"];
    // value(i) gives false when the list has fewer than four checks, so the four sections are
    // always written.
    for (int i = 0; i < 4; ++i)
        Ini.WriteBool(QLatin1String(OptionSections[i]), checked, options.Checks.value(i));
    // Only non-empty cells are written below, so without the erase a file saved over an older one
    // would keep cells that have since been cleared.
    Ini.EraseSection(CellsSection);
    const TControlState &grid = S["Lines"];
    // Starts at 1 because row 0 holds the fixed titles.
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            if (!grid.Cell(col, row).isEmpty())
                Ini.WriteString(CellsSection, CellKey(col, row), FromBytes(grid.Cell(col, row)));
    Ini.WriteString(u"NonFiscalReportSystemNumberED"_s, text, FromBytes(S.Text("SystemNumber")));
    for (int i = 1; i <= 3; ++i)
        Ini.WriteString(QStringLiteral("NonFiscalReportAdditionalLine%1ED").arg(i), text,
                        FromBytes(S.Text(QStringLiteral("AdditionalLine%1").arg(i))));
    Ini.WriteBool(u"NonFiscalReportIndependentCB"_s, checked, S.Checked("IndependentFooter"));
    Ini.EndUpdate();
}

// Passes the current values as defaults, so a missing key leaves its control unchanged; only the
// grid cells default to empty. The order matters: printout first, then its headers, then the
// header index and the two numbers.
void ReadPrintoutFile(const TIniFile &Ini, TFrameState &S)
{
    const QString checked = u"Checked"_s, text = u"Text"_s, index = u"ItemIndex"_s;
    for (const char *box : {"SendHeader", "SendLines", "SendFooter"})
        S[QLatin1String(box)].Checked =
            Ini.ReadBool(QLatin1String(box), checked, S.Checked(QLatin1String(box)));
    TControlState &printout = S["Printout"];
    // An index outside the present list is ignored, while -1 is accepted as no selection.
    const int chosen = Ini.ReadInteger(u"NonFiscalReportTypeCB"_s, index, printout.Index);
    if (chosen >= -1 && chosen < printout.Items.size()) {
        printout.Index = chosen;
        printout.Text = chosen >= 0 ? ToBytes(printout.Items[chosen]) : QByteArray();
    }
    // The selection refills the headers and sets both numbers, which the keys below set again.
    SelectPrintout(S);
    S["PrintoutId"].Text =
        ToBytes(Ini.ReadString(u"NonFiscalReportTypeIDED"_s, text, FromBytes(S.Text("PrintoutId"))));
    // The range is checked against the headers that SelectPrintout has just filled in; doing this
    // earlier would test the index against the previous printout's list.
    TControlState &header = S["Header"];
    const int h = Ini.ReadInteger(u"NonFiscalReportHeaderIndexCB"_s, index, header.Index);
    if (h >= -1 && h < header.Items.size()) {
        header.Index = h;
        header.Text = h >= 0 ? ToBytes(header.Items[h]) : QByteArray();
    }
    S["HeaderId"].Text =
        ToBytes(Ini.ReadString(u"NonFiscalReportHeaderIDED"_s, text, FromBytes(S.Text("HeaderId"))));
    TControlState &options = S["Options"];
    for (int i = 0; i < 4 && i < options.Checks.size(); ++i)
        options.Checks[i] = Ini.ReadBool(QLatin1String(OptionSections[i]), checked, options.Checks[i]);
    // A cell without a key is cleared, so the grid ends up holding just the file's lines with
    // nothing left from the earlier content.
    TControlState &grid = S["Lines"];
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCell(col, row, ToBytes(Ini.ReadString(CellsSection, CellKey(col, row), QString())));
    S["SystemNumber"].Text =
        ToBytes(Ini.ReadString(u"NonFiscalReportSystemNumberED"_s, text, FromBytes(S.Text("SystemNumber"))));
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("AdditionalLine%1").arg(i);
        S[name].Text = ToBytes(Ini.ReadString(QStringLiteral("NonFiscalReportAdditionalLine%1ED").arg(i),
                                              text, FromBytes(S.Text(name))));
    }
    S["IndependentFooter"].Checked =
        Ini.ReadBool(u"NonFiscalReportIndependentCB"_s, checked, S.Checked("IndependentFooter"));
    // Applies the same rule as React, so that the edit matches its box in the state handed back.
    S.Enable(u"TransactionId"_s, S.Checked("UseTransactionId"));
}

// Exports the numbers, the lines and the additional lines as indented XML in UTF-8, the encoding
// QXmlStreamWriter uses for a byte array. The writer escapes special characters itself, so the
// texts are passed in plain.
QByteArray PrintoutXML(const TFrameState &S)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(u"1.0"_s);
    xml.writeStartElement(u"Printout"_s);
    xml.writeAttribute(u"ID"_s, FromBytes(S.Text("PrintoutId")));
    xml.writeAttribute(u"HeaderID"_s, FromBytes(S.Text("HeaderId")));
    xml.writeStartElement(u"SystemNo"_s);
    xml.writeAttribute(u"value"_s, FromBytes(S.Text("SystemNumber")));
    xml.writeEndElement();
    const TControlState &grid = S["Lines"];
    for (int row = 1; row < grid.RowCount(); ++row) {
        // This test is stricter than the one in Build, which sends a row with any non-empty
        // number.
        const QByteArray number = grid.Cell(0, row);
        // A whole number of 0 or more, digits only.
        if (number.isEmpty() ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        xml.writeStartElement(u"LINE"_s);
        xml.writeAttribute(u"no"_s, FromBytes(number));
        for (int col = 1; col < grid.ColCount(); ++col) {
            // The blank test must come first, because at(0) needs a cell that is not empty.
            // Unchecked attributes are left out, and checked ones are written as their mark.
            const QByteArray cell = grid.Cell(col, row);
            if (cell.trimmed().isEmpty() || cell.at(0) == UncheckedCell)
                continue;
            xml.writeTextElement(u"param"_s, FromBytes(cell));
        }
        xml.writeEndElement();
    }
    // The three elements are written even when empty, so a reader finds each number.
    for (int i = 1; i <= 3; ++i) {
        xml.writeStartElement(u"AdditionLines"_s);
        xml.writeAttribute(u"no"_s, QString::number(i));
        xml.writeCharacters(FromBytes(S.Text(QStringLiteral("AdditionalLine%1").arg(i))));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace console

// ---- the frame descriptions ----

const FrameSpec TNonFiscalPrintoutsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNonFiscalPrintoutsFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Wydruki niefiskalne"_s;
    s.Form = {
        Page(u"StartPage"_s, u"Rozpoczęcie wydruku"_s),
        Combo(u"Printout"_s, u"Wydruki"_s, Captions(), 0),
        Edit(u"PrintoutId"_s, u"Wydruk"_s),
        Combo(u"Header"_s, u"Nagłówki"_s, {}, -1),
        Edit(u"HeaderId"_s, u"Nagłówek"_s),
        CheckList(u"Options"_s, u"Opcje"_s, OptionItems),
        Combo(u"Protocol"_s, u"Protokół do wysyłki edokumentu"_s,
              {u"Taki jak ustawiony w konfiguracji"_s, u"QUELMAR"_s, u"MF (HUB e-paragonowy)"_s}, 0),
        CheckBox(u"UseTransactionId"_s, u"KID (e-dokument)"_s),
        Edit(u"TransactionId"_s, {}, u"882231900000038"_s),
        Page(u"LinesPage"_s, u"Linie wydruku"_s),
        Grid(u"Lines"_s, PrintoutGridCols, PrintoutGridRows, 0, 1, GridTitles),
        Page(u"EndPage"_s, u"Zakończenie wydruku"_s),
        Edit(u"SystemNumber"_s, u"Numer systemowy  "_s),
        Edit(u"AdditionalLine1"_s, u"Linia dodatkowa 1 "_s),
        Edit(u"AdditionalLine2"_s, u"Linia dodatkowa 2 "_s),
        Edit(u"AdditionalLine3"_s, u"Linia dodatkowa 3 "_s),
        CheckBox(u"IndependentFooter"_s,
                 u"Wyślij zakonczenie wydruku niefiskalnego jako niezależny rozkaz"_s),
        EndPages(),
        Label(u"SendLabel"_s, u"Wyślij:"_s),
        Beside(CheckBox(u"SendHeader"_s, u"Rozpoczęcie"_s, true)),
        Beside(CheckBox(u"SendLines"_s, u"Linie"_s, true)),
        Beside(CheckBox(u"SendFooter"_s, u"Zakończenie"_s, true)),
        Button(u"Save"_s, u"Zapisz..."_s, u"Zapisz wydruk do pliku..."_s),
        Beside(Button(u"Load"_s, u"Otwórz..."_s, u"Otwórz plik z wydrukiem..."_s)),
        Beside(Button(u"SaveToXML"_s, u"Zapisz XML..."_s, u"Zapisz wydruk do pliku w formacie XML..."_s)),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty Changed marks the set-up call. Only empty attribute cells get the unchecked
        // mark, so marks already present survive; without a mark, the delegate would draw no box.
        if (Changed.isEmpty()) {
            TControlState &grid = S["Lines"];
            for (int row = 1; row < grid.RowCount(); ++row)
                for (int col = PrintoutFirstAttributeCol; col < grid.ColCount(); ++col)
                    if (grid.Cell(col, row).isEmpty())
                        grid.SetCell(col, row, QByteArray(1, UncheckedCell));
            S["Pages"].Index = 1; // the lines are shown first
            SelectPrintout(S);
        } else if (Changed == u"Printout") {
            SelectPrintout(S);
        } else if (Changed == u"Header") {
            // When nothing is selected, HeaderId keeps its text, so a number typed by hand is not
            // overwritten.
            if (S.Index("Header") >= 0)
                S["HeaderId"].Text = QByteArray::number(S.Index("Header"));
        }
        S.Enable(u"TransactionId"_s, S.Checked("UseTransactionId"));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPackets packets;
        // The packets use the edit's text and not the combo's selection, so a number missing from
        // the table can be sent as well.
        const QByteArray printout = S.Text("PrintoutId");
        // An independent end is sent alone: the start and the lines are left out even if their
        // boxes are checked. With two numbered rows and all three boxes checked there are four
        // packets normally and one in this mode.
        if (!S.Checked("IndependentFooter")) {
            if (S.Checked("SendHeader"))
                packets.push_back(NonFiscalStart(printout, S.Text("HeaderId"), OptionsMask(S["Options"]),
                                                 S.Checked("UseTransactionId"),
                                                 std::max(0, S.Index("Protocol")), S.Text("TransactionId")));
            if (S.Checked("SendLines")) {
                const TControlState &grid = S["Lines"];
                // Rows go out in grid order, not sorted by line number, and a number used twice is
                // sent twice.
                for (int row = 1; row < grid.RowCount(); ++row)
                    if (!grid.Cell(0, row).isEmpty())
                        packets.push_back(NonFiscalLine(printout, grid.Cell(0, row),
                                                        PrintoutAttributeParams(RowAttributes(grid, row)),
                                                        LineArguments(grid, row, C)));
            }
        }
        // Outside the test above because both modes need it; with this box off, an independent end
        // sends nothing.
        if (S.Checked("SendFooter"))
            packets.push_back(NonFiscalEnd(
                printout, S.Checked("IndependentFooter"), S.Text("SystemNumber"),
                {S.Text("AdditionalLine1"), S.Text("AdditionalLine2"), S.Text("AdditionalLine3")}, C));
        return packets;
    };
    return s;
}();

const FrameSpec TNonFiscalPrintoutsOptionsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNonFiscalPrintoutsOptionsFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Opcje drukowania dokumentów niefiskalnych"_s;
    s.Flags = 1;
    s.Form = {
        Combo(u"Options"_s, u"Opcje"_s,
              {u"Wydruk dokumentów niefiskalnych tylko na kopii"_s,
               u"Wydruk dokumentów niefiskalnych na oryginale i kopii"_s},
              0),
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The index itself is the parameter: the second entry gives "1#a", and no selection counts
        // as the first.
        return TPackets{QByteArray::number(std::max(0, S.Index("Options"))) + "#a"};
    };
    return s;
}();

// ---- the frame ----

namespace {

// Attribute cells drawn as check boxes on rows with a line number (blank on the others) and never edited;
// Tab on the last argument column goes on to the next row's line number, Shift+Tab on a line number back to
// the previous row's last argument.
class TPrintoutGridDelegate : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent, so the delegate is deleted with it and FGrid stays
    // valid for the delegate's life.
    explicit TPrintoutGridDelegate(TStringGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override
    {
        // Returning no editor keeps the title row fixed and stops typed text from replacing the
        // marks in attribute cells.
        if (Index.row() < 1 || Index.column() >= PrintoutFirstAttributeCol)
            return nullptr;
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        if (Index.column() < PrintoutFirstAttributeCol || Index.row() < 1) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem option = Option;
        initStyleOption(&option, Index);
        // The text is the stored mark, so it is cleared before the style draws the background and
        // selection. The check box is then painted on top.
        option.text.clear();
        const QWidget *widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &option, Painter, widget);
        // The same line number rule as in IsPrintoutCheckCell, so a box is shown only where a
        // click can toggle it.
        if (!FGrid->Cell(0, Index.row()).isEmpty()) {
            const QString cell = FGrid->Cell(Index.column(), Index.row());
            if (!cell.isEmpty())
                PaintCheckBox(Painter, Option, ToBytes(cell) == QByteArray(1, CheckedCell));
        }
    }

    // Tells whether the key should jump between rows. Both event filters ask this before calling
    // Wrap, which does no range checks itself.
    bool WrapTarget(const QKeyEvent *Key, int Row, int Col) const
    {
        // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier is
        // accepted too.
        const bool back = Key->key() == Qt::Key_Backtab ||
                          (Key->key() == Qt::Key_Tab && (Key->modifiers() & Qt::ShiftModifier));
        // Row > 1 keeps the jump from landing on the title row: Shift+Tab on the first line number
        // is left to the default handling.
        if (back)
            return Col == 0 && Row > 1;
        // The last row has nothing to go on to, so Tab there is not taken over.
        if (Key->key() == Qt::Key_Tab)
            return Col == PrintoutFirstAttributeCol - 1 && Row >= 1 && Row + 1 < FGrid->RowCount();
        return false;
    }
    // Call only after WrapTarget has returned true for the same key and position, since the target
    // row is not checked here.
    void Wrap(const QKeyEvent *Key, int Row) const
    {
        const bool back = Key->key() == Qt::Key_Backtab || (Key->modifiers() & Qt::ShiftModifier);
        if (back)
            FGrid->setCurrentCell(Row - 1, PrintoutFirstAttributeCol - 1);
        else
            FGrid->setCurrentCell(Row + 1, 0);
    }

protected:
    // Handles the jump while a cell is being edited, when the keys go to the editor and not to the
    // grid; the frame's eventFilter does the same when no editor is open.
    bool eventFilter(QObject *Editor, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            const int row = FGrid->currentRow(), col = FGrid->currentColumn();
            if (WrapTarget(key, row, col)) {
                auto *editor = qobject_cast<QWidget *>(Editor);
                // The text is committed before the editor closes, otherwise the typing would be
                // lost. NoHint keeps the view from moving to a neighbouring cell on its own,
                // leaving the move to Wrap.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                Wrap(key, row);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(Editor, Event);
    }

private:
    TStringGrid *FGrid;
};

} // namespace

// Fits the generated grid with its delegate, event filters and column widths. This has to follow
// the base constructor, which creates the controls.
TNonFiscalPrintoutsFrame::TNonFiscalPrintoutsFrame(QWidget *Parent)
    : TSpecSendFrame(TNonFiscalPrintoutsFrameSpec, Parent)
{
    if (TStringGrid *grid = LinesGrid()) {
        grid->setItemDelegate(new TPrintoutGridDelegate(grid));
        // Two filters are needed because key presses reach the grid itself, while mouse presses go
        // to its viewport.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        // The width fits the title plus 12 pixels but is at least 48: a title 60 pixels wide gives
        // 72, one of 20 gives 48.
        for (int col = PrintoutFirstAttributeCol; col < grid->ColCount(); ++col)
            grid->setColumnWidth(
                col, std::max(48, grid->fontMetrics().horizontalAdvance(grid->Cell(col, 0)) + 12));
        grid->setCurrentCell(1, 0);
    }
}

// Gives null when the control is missing or of another type, so both callers test the result.
TStringGrid *TNonFiscalPrintoutsFrame::LinesGrid() const
{
    return qobject_cast<TStringGrid *>(Control(u"Lines"_s));
}

bool TNonFiscalPrintoutsFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    TStringGrid *grid = LinesGrid();
    if (!grid)
        return TSpecSendFrame::eventFilter(Watched, Event);
    auto toggle = [this](int Col, int Row) {
        // Works on a copy of the state and writes it back only if the cell really changed, so a
        // click on a row without a line number has no effect.
        TFrameState s = State();
        if (TogglePrintoutCell(s["Lines"], Col, Row))
            SetState(s);
    };
    if (Watched == grid->viewport() && Event->type() == QEvent::MouseButtonPress) {
        // indexAt expects viewport coordinates, which is what an event delivered to the viewport
        // carries.
        const QModelIndex index = grid->indexAt(static_cast<QMouseEvent *>(Event)->position().toPoint());
        if (index.isValid() && index.column() >= PrintoutFirstAttributeCol) {
            toggle(index.column(), index.row());
            return true; // attribute cells are toggled, not selected
        }
    }
    if (Watched == grid && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // The cast relies on the constructor having installed this delegate; setting another one
        // on the grid would break it.
        auto *delegate = static_cast<TPrintoutGridDelegate *>(grid->itemDelegate());
        const int row = grid->currentRow(), col = grid->currentColumn();
        if (delegate->WrapTarget(key, row, col)) {
            delegate->Wrap(key, row);
            return true;
        }
        // Space is the keyboard's click on an attribute cell.
        if (key->key() == Qt::Key_Space && col >= PrintoutFirstAttributeCol) {
            toggle(col, row);
            return true;
        }
    }
    return TSpecSendFrame::eventFilter(Watched, Event);
}

// Handles the three file buttons and passes other names to the base class. An empty path means
// that no file was chosen, and nothing is read or written then.
void TNonFiscalPrintoutsFrame::ButtonClicked(const QString &Name)
{
    if (Name == u"Save" || Name == u"Load") {
        const bool save = Name == u"Save";
        const QString file =
            ChooseFile({save ? TFileDialogKind::Save : TFileDialogKind::Open,
                        TranslateText(save ? rstrNonFiscalPrintoutSaveTitle : rstrNonFiscalPrintoutLoadTitle),
                        TranslateText(rstrNonFiscalPrintoutFilter),
                        u"dwn"_s,
                        {}});
        if (file.isEmpty())
            return;
        TIniFile ini(file);
        TFrameState s = State();
        if (save) {
            WritePrintoutFile(ini, s);
        } else {
            // The file is read into the copy, and the form is updated in one step afterwards.
            ReadPrintoutFile(ini, s);
            SetState(s);
        }
        return;
    }
    if (Name == u"SaveToXML") {
        const QString file = ChooseFile(
            {TFileDialogKind::Save, {}, TranslateText(rstrNonFiscalPrintoutXMLFilter), u"xml"_s, {}});
        if (file.isEmpty())
            return;
        // SaveWholeFile reports failure by its result, which is turned into an exception here so
        // that the user learns of it; for the other format WritePrintoutFile raises by itself.
        if (!SaveWholeFile(file, PrintoutXML(State())))
            throw Exception(QStringLiteral("Nie można zapisać pliku %1.").arg(file));
        return;
    }
    TSpecSendFrame::ButtonClicked(Name);
}
