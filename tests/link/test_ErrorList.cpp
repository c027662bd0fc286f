/*
 * Checks the table of device error codes and the texts built from it. StdErrors pairs each code
 * with a pointer to a message variable; GetStdErrorMessage looks a code up and adds its number,
 * and RaiseDeviceErrorException wraps that text in the device error message and throws it as
 * EFiscalPrinterError. The message variables are global and can be replaced by translations, so a
 * test that changes them must restore them afterwards.
 */
#include "FiscalPrinter.ErrorList.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Both ends are included, so 1 to 58 gives 58 codes.
std::vector<int> codeRange(int first, int last)
{
    std::vector<int> r;
    for (int c = first; c <= last; ++c)
        r.push_back(c);
    return r;
}

// Restores a message variable when the test ends, so a translated text does not leak into other tests.
class MessageGuard {
public:
    // Copies the text at once, so a guard has to be created before its variable is assigned.
    explicit MessageGuard(QString &var) : FVar(var), FSaved(var) {}
    ~MessageGuard() { FVar = FSaved; }

private:
    QString &FVar;
    QString FSaved;
};

} // namespace

TEST(ErrorList, TableHoldsEveryKnownCodeOnceInAscendingOrder)
{
    std::vector<int> expected;
    // The ranges hold 58, 5, 10, 4, 143 and 33 codes, 253 together; with 9999 that makes 254. A
    // code added to the table needs a change here.
    for (auto [first, last] : {std::pair{1, 58}, {80, 84}, {90, 99}, {500, 503}, {998, 1140}, {1500, 1532}}) {
        auto r = codeRange(first, last);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    expected.push_back(9999);
    ASSERT_EQ(expected.size(), 254u);

    std::vector<int> codes;
    std::set<const QString *> messages;
    for (const TErrorData &row : StdErrors) {
        codes.push_back(row.ErrorCode);
        ASSERT_NE(row.Message, nullptr);
        EXPECT_FALSE(row.Message->isEmpty()) << row.ErrorCode;
        messages.insert(row.Message);
    }
    // One comparison finds gaps, duplicates and wrong order.
    EXPECT_EQ(codes, expected);
    // Every row has a variable of its own, even where two codes share a text.
    EXPECT_EQ(messages.size(), 254u);
}

TEST(ErrorList, MessageOfCode)
{
    // 0, 59, 1141 and -1 lie outside the table's ranges and get the unknown-error text with their
    // number.
    const struct {
        int code;
        const char *message;
    } cases[] = {
        {1, "Niezaprogramowany zegar (1)"},
        {22, "Błąd opercji STORNO (22)"},
        {58, "Bufor offline pełny (58)"},
        {91, "Została wysłana forma płatności -  nie może być towarów (91)"},
        {93, "Błąd anulowania formy płatności $b (93)"},
        {999, "Brak papieru (999)"},
        {1037, "Brak papieru (1037)"},
        {1058, "Błąd bazy plików kopii elektonicznej (1058)"},
        {1085, "Niezgodność daty / czasu z ostatnim zapisem w pamieci fiskalnej (1085)"},
        {1096, "Błąd połaczenia z modułem TPM (1096)"},
        {1140, "Za mało gotówki w kasie (1140)"},
        {1500, "Błąd bazy zapasowej spisu treści (1500)"},
        {1528, "Aktywne QuelApi, sprzedaż na porcie PC jest zablokowana (1528)"},
        {1532, "Błąd wartości stawki PTU (1532)"},
        {9999, "Błąd krytyczny (9999)"},
        {0, "Nieznany błąd (0)"},
        {59, "Nieznany błąd (59)"},
        {1141, "Nieznany błąd (1141)"},
        {-1, "Nieznany błąd (-1)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetStdErrorMessage(c.code), QString::fromUtf8(c.message)) << c.code;
}

TEST(ErrorList, RaiseDeviceErrorPutsTheMessageInQuotes)
{
    // Code 0 raises as well; the function does not take it to mean no error.
    for (auto [code, text] : {std::pair{0, "Nieznany błąd (0)"}, {1037, "Brak papieru (1037)"}}) {
        try {
            RaiseDeviceErrorException(code);
            FAIL() << "no exception for " << code;
        } catch (const EFiscalPrinterError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Urządzenie zgłosiło błąd:\r\n\r\n\"") + QString::fromUtf8(text) + u'"');
        }
    }
}

TEST(ErrorList, TranslatedTextsAreUsed)
{
    MessageGuard g1(rstrStdError1037), g2(rstrUnknownError), g3(rstrDeviceError);
    // A table text is plain and gets the number appended, whereas the two general texts carry
    // their own placeholder, %d for the code and %s for the message.
    rstrStdError1037 = QStringLiteral("Paper out");
    rstrUnknownError = QStringLiteral("Unknown error (%d)");
    rstrDeviceError = QStringLiteral("Device error: %s");

    EXPECT_EQ(GetStdErrorMessage(1037), QStringLiteral("Paper out (1037)"));
    // 999 has the same Polish text as 1037 but its own variable, so it stays untranslated here.
    EXPECT_EQ(GetStdErrorMessage(999), QStringLiteral("Brak papieru (999)"));
    EXPECT_EQ(GetStdErrorMessage(7777), QStringLiteral("Unknown error (7777)"));
    try {
        RaiseDeviceErrorException(1037);
        FAIL();
    } catch (const EFiscalPrinterError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Device error: Paper out (1037)"));
    }
}

TEST(ErrorList, FormatMessageToleratesMismatchedPlaceholders)
{
    // A dictionary entry may hold more or fewer placeholders than the original text.
    EXPECT_EQ(FormatMessage(QStringLiteral("%s i %s (%d) 100%%"), {QStringLiteral("a")}),
              QStringLiteral("a i  () 100%"));
    // There is no placeholder, so both arguments are ignored.
    EXPECT_EQ(FormatMessage(QStringLiteral("bez"), {QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("bez"));
    // A lone percent sign at the end is kept as it stands.
    EXPECT_EQ(FormatMessage(QStringLiteral("koniec %"), {}), QStringLiteral("koniec %"));
}
