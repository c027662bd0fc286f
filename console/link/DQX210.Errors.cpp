/*
 * Turns numeric error codes of the device into readable messages. Codes are looked up in two
 * tables, first the general one, a copy of StdErrors with one message exchanged, then the pharmacy
 * one; an unlisted code gets a generic text with its number. DeviceErrorMessage joins that text
 * with the command and the code, and ShowDeviceError displays the result. The rows hold pointers
 * to the message strings, which are translated at lookup and not when the tables are built.
 */
#include "DQX210.Errors.h"

#include "Common.Conversions.h"
#include "MessageBoxes.h"
#include "Translation.h"

QString rstrUnknownDeviceError = QStringLiteral("Nieznany błąd o kodzie %d");
// The placeholders are filled in order, so command, code and description must keep this sequence
// here and in DeviceErrorMessage. Numbers arrive already converted to text.
QString rstrDeviceErrorMessage = QStringLiteral("Komenda: %s\r\nKod błędu: %d\r\nOpis błędu: %s");
QString rstrConsoleStdError1526 = QStringLiteral("Nieobsługiwany typ eDokumentu");

namespace {

QString rstrPharmacyError41 = QStringLiteral("Błąd napisu <recepta>");
QString rstrPharmacyError42 = QStringLiteral("Błąd kwoty OPŁATA");
QString rstrPharmacyError44 = QStringLiteral("Brak w paragonie leku, dla którego była drukowana wycena");
QString rstrPharmacyError45 = QStringLiteral("Przepełnienie tablicy wycen");
QString rstrPharmacyError46 = QStringLiteral("Błąd pola <nazwa>");
QString rstrPharmacyError47 = QStringLiteral("Błąd pola <postać/dawka>");
QString rstrPharmacyError48 = QStringLiteral("Błąd pola <opakowanie>");
QString rstrPharmacyError49 = QStringLiteral("Błąd pola <ptu>");
QString rstrPharmacyError50 = QStringLiteral("Błąd pola <ilość>");
QString rstrPharmacyError51 = QStringLiteral("Błąd pola <kasa_nr>");
QString rstrPharmacyError52 = QStringLiteral("Błąd pola <płatne>");
QString rstrPharmacyError53 = QStringLiteral("Błąd pola <recepta>");
QString rstrPharmacyError54 = QStringLiteral("Błąd pola <refundacja>");
QString rstrPharmacyError55 = QStringLiteral("Błąd pola <wydał>");
QString rstrPharmacyError56 = QStringLiteral("Błąd pola <data>");
QString rstrPharmacyError57 = QStringLiteral("Błąd pola <ilość/lekospis>");
QString rstrPharmacyError58 = QStringLiteral("Błąd pola <pacjent>");
QString rstrPharmacyError59 = QStringLiteral("Błąd pola <lekarz>");
QString rstrPharmacyError60 = QStringLiteral("Błąd pola <refundator>");
QString rstrPharmacyError61 = QStringLiteral("Błąd pola <województwo>");
QString rstrPharmacyError62 = QStringLiteral("Błąd jednej z wartości numerycznych");
QString rstrPharmacyError63 = QStringLiteral("Próba usunięcia nieistniejącej wyceny");
QString rstrPharmacyError64 = QStringLiteral("Błąd pola <kasa>");
QString rstrPharmacyError65 = QStringLiteral("Błąd pola <osoba>");
QString rstrPharmacyError66 = QStringLiteral("Błąd pola <par1>");
QString rstrPharmacyError67 = QStringLiteral("Błąd pola <par2>");
QString rstrPharmacyError68 = QStringLiteral("Błąd pola <znak_z>");
QString rstrPharmacyError70 = QStringLiteral("Błąd pola <numer>");
QString rstrPharmacyError75 = QStringLiteral("Błąd pola <opis>");

} // namespace

// Several codes share a string, so a change to one text can reach more codes than its name tells:
// the text of 46 also serves 74 and 76, that of 62 also 69. The array size is fixed by
// PHARMACY_ERRORS_COUNT: surplus rows do not compile, while missing ones are silently filled with
// default entries, so adjust the constant along with the rows.
const std::array<TErrorData, PHARMACY_ERRORS_COUNT> PharmacyErrors{{
    {41, &rstrPharmacyError41}, {41, &rstrPharmacyError41}, {42, &rstrPharmacyError42},
    {43, &rstrPharmacyError42}, {44, &rstrPharmacyError44}, {45, &rstrPharmacyError45},
    {46, &rstrPharmacyError46}, {47, &rstrPharmacyError47}, {48, &rstrPharmacyError48},
    {49, &rstrPharmacyError49}, {50, &rstrPharmacyError50}, {51, &rstrPharmacyError51},
    {52, &rstrPharmacyError52}, {53, &rstrPharmacyError53}, {54, &rstrPharmacyError54},
    {55, &rstrPharmacyError55}, {56, &rstrPharmacyError56}, {57, &rstrPharmacyError57},
    {58, &rstrPharmacyError58}, {59, &rstrPharmacyError59}, {60, &rstrPharmacyError60},
    {61, &rstrPharmacyError61}, {62, &rstrPharmacyError62}, {63, &rstrPharmacyError63},
    {64, &rstrPharmacyError64}, {65, &rstrPharmacyError65}, {66, &rstrPharmacyError66},
    {67, &rstrPharmacyError67}, {68, &rstrPharmacyError68}, {69, &rstrPharmacyError62},
    {70, &rstrPharmacyError70}, {71, &rstrPharmacyError65}, {72, &rstrPharmacyError58},
    {73, &rstrPharmacyError59}, {74, &rstrPharmacyError46}, {75, &rstrPharmacyError75},
    {76, &rstrPharmacyError46},
}};

// Built at the first call and then kept, so references to it stay valid for the rest of the run.
// StdErrors itself is not changed, because the exchange happens in the copy.
const std::vector<TErrorData> &GeneralErrors()
{
    static const std::vector<TErrorData> table = [] {
        std::vector<TErrorData> rows(StdErrors.begin(), StdErrors.end());
        for (TErrorData &row : rows)
            if (row.ErrorCode == 1526)
                row.Message = &rstrConsoleStdError1526;
        return rows;
    }();
    return table;
}

QString ErrorCodeToText(int Code)
{
    // Code 0 means no error and gives an empty text before the tables are searched.
    if (Code == 0)
        return {};
    for (const TErrorData &row : GeneralErrors())
        if (row.ErrorCode == Code)
            return console::TranslateText(*row.Message);
    // Reached only for codes the general table lacks; for a code in both, the general text wins.
    for (const TErrorData &row : PharmacyErrors)
        if (row.ErrorCode == Code)
            return console::TranslateText(*row.Message);
    return FormatMessage(rstrUnknownDeviceError, {QString::number(Code)});
}

QString DeviceErrorMessage(const QByteArray &Command, int Code)
{
    return FormatMessage(rstrDeviceErrorMessage,
                         {TConverter::AnsiToStr(Command), QString::number(Code), ErrorCodeToText(Code)});
}

// Does not filter by code: with 0 the message still appears, with an empty description.
void ShowDeviceError(const QByteArray &Command, int Code)
{
    console::ShowPlainMessage(DeviceErrorMessage(Command, Code));
}
