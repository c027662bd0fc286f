/*
 * Asks the terminal for its authorization state and spreads the answer over the form. BuildRequest
 * empties the result fields first, so values from an earlier query do not linger while the new
 * answer is awaited. Parse then takes the answer apart from left to right and has the state code
 * translated by the lookup function.
 */
#include "FrameEFTAuthorizationStatus.h"

#include "SeqUtils.h"

using namespace console;

// Surrounding blanks are trimmed before the conversion. Codes 40 to 49 share one text and are
// caught before the table, so "42" gives the connection attempt. Other codes need an exact entry:
// "20" is found, "35" yields an empty string.
QString EFTAuthorizationStateText(const QByteArray &Code)
{
    bool ok = false;
    const int code = Code.trimmed().toInt(&ok);
    if (!ok)
        return {};
    if (code >= 40 && code <= 49)
        return QStringLiteral("Próba połączenia z Centrum Rozliczeniowym");
    static const QMap<int, QString> texts{
        {0, QStringLiteral("Transakcja niezainicjowana (stan spoczynku)")},
        {1, QStringLiteral("Transakcja zainicjowana")},
        {2, QStringLiteral("Transakcja przesłana do terminala")},
        {10, QStringLiteral("Karta odczytana")},
        {20, QStringLiteral("Zaakceptowano kwotę")},
        {30, QStringLiteral("Wprowadzono PIN")},
        {50, QStringLiteral("Dane przesłane do centrum rozliczeniowego")},
        {60, QStringLiteral("Autoryzacja głosowa")},
        {70, QStringLiteral("Weryfikacja podpisu")},
        {99, QStringLiteral("Błąd")},
        {100, QStringLiteral("Transakcja zakończona")},
    };
    return texts.value(code);
}

const FrameSpec TEFTAuthorizationStatusFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEFTAuthorizationStatusFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Informacja o autoryzacji na terminalu EFT");
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Edit("StateCode", "Kod stanu autoryzacji"),
        Edit("ErrorCode", "Kod błędu"),
        Edit("Description", "Opis stanu autoryzacji:"),
        Memo("Info", "Pozostałe odczytane informacje"),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        for (const char *name : {"StateCode", "ErrorCode", "Description"})
            S[QLatin1String(name)].Text.clear();
        S["Info"].Lines.clear();
        return TPackets{"&a"};
    };
    // The rest goes up to the first backslash, so it still holds the answer's check digits and the ESC
    // before the frame's end, as the device's answer stands.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "#A");
        // The token is kept in a variable because it is needed twice, for the code field and for
        // the description; extracting again would return the next field instead.
        const QByteArray state = ExtractToken("/");
        S["StateCode"].Text = state;
        S["ErrorCode"].Text = ExtractToken("/");
        S["Info"].Lines = QList<QByteArray>{ExtractToken("\\")};
        S["Description"].Text = ToBytes(EFTAuthorizationStateText(state));
    };
    return s;
}();
