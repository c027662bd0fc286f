/*
 * Decides what a run of generated receipts contains, apart from any window or printer. Settings
 * arrive as option numbers and edit texts; EditInteger turns a text into a number at the moment of
 * use, and a text that is no integer raises EConvertError. The decision functions keep nothing
 * between calls: the caller passes in the current goods row, the totals and the random source, and
 * takes the next row back. The rest reads and writes the settings as an ini document, logs result
 * lines under the keys of that document's goods table, and compares the device's totalizer lines
 * with the computed totals.
 */
#include "ReceiptGenerator.Steps.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "DocumentLimits.h"
#include "Translation.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace console {

// The form translates these texts first and then puts the number or file name in place of %d or
// %s, so a translation has to keep the placeholder.
QString rstrNoGoodsToDraw = QStringLiteral("Brak towarów do losowania w wierszach 1–%d.");
QString rstrNotResultsFile = QStringLiteral("Plik wyników \"%s\" nie jest plikiem wyników generatora.");
QString rstrGoodsRowsLimited = QStringLiteral("Wczytano tylko %d wierszy tabeli towarów.");

// The seed is the tick count of a clock that never goes back, so a sequence cannot be repeated at
// will; a caller that needs a known one supplies its own IRandomSource.
TClockRandomSource::TClockRandomSource()
    : FEngine(
          static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()))
{
}

int TClockRandomSource::Random(int N)
{
    // uniform_int_distribution requires a lower bound no greater than the upper one, and N = 0
    // would ask for 0 to -1. Returning 0 also lets callers write Random(n) + 1 and get 1 for an
    // empty range.
    if (N <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, N - 1)(FEngine);
}

TGoodsRow GeneratorSettings::Row(int R) const
{
    // Rows count from 1 and the list from 0, so row 1 is Goods[0]. NextGoodsRow leans on the empty
    // row past the end: it asks for the name of Row + 1 without checking that such a row exists.
    if (R < 1 || R > LastRow())
        return {};
    return Goods[R - 1];
}

int EditInteger(const QString &Text)
{
    // Spaces around the number are accepted, while an empty text, "12a" or a number too large for
    // int leaves ok false. The sign and size of the value are left to the callers.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError("'" + Text + "' is not a valid integer value");
    return value;
}

namespace {

bool Named(const GeneratorSettings &S, int Row)
{
    // A row outside the table reads as empty and so counts as unnamed.
    return !S.Row(Row).Name.isEmpty();
}

int RangeBegin(const GeneratorSettings &S)
{
    // A start of 0 or less becomes row 1, the first data row.
    return std::max(EditInteger(S.Beg), 1);
}

int RangeEnd(const GeneratorSettings &S)
{
    // An end of 50 in a table of 12 rows gives 12.
    return std::min(EditInteger(S.End), S.LastRow());
}

int DrawLimit(const GeneratorSettings &S)
{
    // With 10 in Items and 4 rows in the table the draw covers rows 1 to 4.
    return std::min(EditInteger(S.Items), S.LastRow());
}

} // namespace

int FirstGoodsRow(const GeneratorSettings &S, IRandomSource &R)
{
    // Mode 2 draws within the same limit as NextGoodsRow: Random gives 0 to limit - 1, and the
    // added 1 turns that into a row number.
    switch (S.SectionOption) {
    case 1:
        return RangeBegin(S);
    case 2:
        return R.Random(DrawLimit(S)) + 1;
    default:
        return 1;
    }
}

int NextGoodsRow(const GeneratorSettings &S, IRandomSource &R, int Row)
{
    switch (S.SectionOption) {
    case 1:
        // With a range of 2 to 4 and all its rows named the order is 2, 3, 4, 2. If row 4 has no
        // name it is 2, 3, 2, because the name of the following row is tested before moving to it.
        return Row != RangeEnd(S) && Named(S, Row + 1) ? Row + 1 : RangeBegin(S);
    case 2: {
        const int m = DrawLimit(S);
        int next = 0;
        // Draws again until the row has a name, so the loop ends only if a row within its reach is
        // named. The form asks DrawableRowExists about this before a run starts.
        do
            next = R.Random(m) + 1;
        while (!Named(S, next));
        return next;
    }
    default:
        // The whole table goes round in the same way: with rows 1 to 5 named and row 6 empty, row
        // 5 is followed by row 1.
        return Row != S.LastRow() && Named(S, Row + 1) ? Row + 1 : 1;
    }
}

bool DrawableRowExists(const GeneratorSettings &S, int &Limit)
{
    // For a limit of 0 or less Random returns 0 and the draw can give only row 1, so that row
    // still has to be tested. Limit is set whatever the answer, as the refusal message quotes it.
    Limit = std::max(DrawLimit(S), 1);
    for (int r = 1; r <= Limit; ++r)
        if (Named(S, r))
            return true;
    return false;
}

int LinesPerReceipt(const GeneratorSettings &S, IRandomSource &R)
{
    // With 5 in the edit the random option gives 1 to 5 lines and the fixed one 5. The text is
    // converted before the option is looked at, so a bad text fails under both.
    const int lines = EditInteger(S.Lines);
    return S.LinesOption == 1 ? R.Random(lines) + 1 : lines;
}

TDecimal LineQuantity(const GeneratorSettings &S, IRandomSource &R)
{
    const int q = EditInteger(S.Quantity);
    if (S.QuantitiesOption != 1)
        return TDecimal::FromInt(q);
    // The edit holds up to 999; the product never leaves the range of a draw whatever the text.
    const qint64 draws = std::clamp<qint64>(qint64(q) * 10000, 0, std::numeric_limits<int>::max());
    // The clamp above keeps the cast to int from losing anything. A draw of 0 gives a quantity of
    // 1 and a draw of 2500 gives 1.2500, so a random quantity is at least 1.
    return TDecimal::FromInt(1) + TDecimal::FromTenThousandths(R.Random(int(draws)));
}

QString RandomName(const GeneratorSettings &S, IRandomSource &R)
{
    const int min = EditInteger(S.RandomNameMinLength);
    const int max = EditInteger(S.RandomNameMaxLength);
    // With equal lengths, or a maximum below the minimum, Random returns 0 and the name has min
    // characters.
    const int length = min + R.Random(max - min);
    const QString &chars = S.RandomNameCharacters;
    QString name;
    // Characters are drawn independently, so one listed twice in RandomNameCharacters comes up
    // twice as often. An empty list falls back to small Latin letters.
    for (int i = 0; i < length; ++i)
        name +=
            chars.isEmpty() ? QChar(u'a' + R.Random(25)) : chars[R.Random(static_cast<int>(chars.size()))];
    return name;
}

QString LineName(const GeneratorSettings &S, IRandomSource &R, int Row)
{
    // A random name ignores the row, which still supplies the price in the form.
    return S.RandomNames == 1 ? RandomName(S, R) : S.Row(Row).Name;
}

QString TaxLetterFromName(const QString &Name, const QString &Available)
{
    const QString letters = Available.toUpper();
    // The first character that maps to an available letter decides. Digits count from A, so 0 is A
    // and 3 is D; other characters, accented letters among them, are passed over. With "ABG"
    // available the name "x2g" tries X, then C, and settles on G.
    for (const QChar c : Name) {
        QChar candidate;
        if (c >= u'a' && c <= u'z')
            candidate = QChar(c.unicode() - u'a' + u'A');
        else if (c >= u'A' && c <= u'Z')
            candidate = c;
        else if (c >= u'0' && c <= u'9')
            candidate = QChar(c.unicode() - u'0' + u'A');
        else
            continue;
        if (letters.contains(candidate))
            return QString(candidate);
    }
    // An empty name, or one whose characters are all passed over, ends here too.
    return QStringLiteral("A");
}

QString LineTaxLetter(const GeneratorSettings &S, int Row, const QString &Name, const QString &Available)
{
    // The letter has to come from the same source as the name: a random name determines its own,
    // while a table name takes the rate cell of its row as it stands, even when empty.
    return S.RandomNames == 1 ? TaxLetterFromName(Name, Available) : S.Row(Row).Rate;
}

QString AvailableTaxLetters(bool Check, const QString &Reported)
{
    // Without the check the form does not ask the device for its letters, so A is the one letter
    // random names can get.
    return Check && !Reported.isEmpty() ? Reported : QStringLiteral("A");
}

TDecimal LinePrice(const QString &PriceCell)
{
    // Parse reports failure through an empty optional. It becomes the exception that EditInteger
    // raises too, so a bad price ends a run in the same way as a bad number in an edit.
    const std::optional<TDecimal> price = TDecimal::Parse(TConverter::StrToAnsi(PriceCell));
    // A price beyond the money range is no price either.
    if (!price || !Money::Holds(*price))
        throw EConvertError("'" + PriceCell + "' is not a valid floating point value");
    return *price;
}

TDecimal LineValue(const TDecimal &Price, const TDecimal &Quantity)
{
    static const TDecimal minimum = TDecimal::FromTenThousandths(100);
    const TDecimal product = Price * Quantity;
    // The range check and the minimum both work on the rounded amount. A product of 0.0030 rounds
    // to 0.00 and is raised to 0.01, as is a negative one, while 3.7500 stays 3.75.
    const TDecimal value = product.Rounded(2);
    // An amount beyond the money range cannot be sent: the run ends as for a price that is no number.
    if (!Money::Holds(value))
        throw EConvertError("'" + QString::fromLatin1(FormatMoney(product, 4)) +
                            "' is not a valid floating point value");
    return value < minimum ? minimum : value;
}

TProtocolFlags ProtocolFlags(int Item)
{
    // Item 0 sets neither flag, 1 sets Use23, 2 sets Alternative and 3 sets both, so the order of
    // the form's protocol list matters.
    return {Item == 2 || Item == 3, Item == 1 || Item == 3};
}

namespace {

// The place of a letter among "ABCDEFGZ", or -1.
int LetterIndex(QChar Letter)
{
    // strchr also finds the closing zero of the string, so a zero character would come back as
    // place 8, one past the end of TTotals. The limit of 128 keeps out characters that toLatin1
    // could turn into zero.
    if (Letter.unicode() == 0 || Letter.unicode() >= 128)
        return -1;
    const char *at = std::strchr(TotalLetters, Letter.toLatin1());
    return at ? static_cast<int>(at - TotalLetters) : -1;
}

} // namespace

void AddToTotals(TTotals &Totals, const QString &Letter, const TDecimal &Amount)
{
    // The first character of the rate decides; an empty rate or a letter outside the eight leaves
    // the totals as they were.
    const int at = Letter.isEmpty() ? -1 : LetterIndex(Letter[0]);
    if (at >= 0)
        Totals[at] += Amount;
}

QStringList TotalizerLines(const QStringList &Amounts)
{
    QStringList lines;
    // Amounts past the eighth have no letter and are dropped. The spacing, as in "A = 12.50", has
    // to match what TotalizerLine tests.
    for (qsizetype i = 0; i < Amounts.size() && i < 8; ++i)
        lines << QString(QChar(TotalLetters[i])) + " = " + Amounts[i];
    return lines;
}

namespace {

// The letter's place among "ABCDEFGZ" and the amount of a "letter = amount" line, or -1.
int TotalizerLine(const QString &Line, TDecimal &Amount)
{
    // Five characters make the shortest line: the letter, the three of " = " and one digit, as in
    // "A = 0".
    if (Line.size() < 5 || Line.mid(1, 3) != QLatin1String(" = "))
        return -1;
    const int at = LetterIndex(Line[0]);
    const std::optional<TDecimal> amount = TDecimal::Parse(Line.mid(4).toLatin1());
    // Amount stays untouched when a line is refused, so callers look at the returned place before
    // using it.
    if (at < 0 || !amount)
        return -1;
    Amount = *amount;
    return at;
}

} // namespace

bool AnyTotalizerSet(const QStringList &Lines)
{
    for (const QString &line : Lines) {
        TDecimal amount;
        if (TotalizerLine(line, amount) >= 0 && !amount.IsZero())
            return true;
    }
    return false;
}

QString TotalsDifferences(const QStringList &Lines, const TTotals &Totals)
{
    QString text;
    for (const QString &line : Lines) {
        TDecimal amount;
        const int at = TotalizerLine(line, amount);
        // A line that cannot be read adds no difference. Each entry begins with a line break,
        // ready to follow the heading that the form puts before it.
        if (at >= 0 && amount != Totals[at])
            text += "\r\n" + TranslateText(QStringLiteral("Totalizer drukarki: ")) + line +
                    TranslateText(QStringLiteral(", komputera: ")) +
                    QString::fromLatin1(FormatMoney(Totals[at], 2));
    }
    return text;
}

int NextReportAt(const GeneratorSettings &S, IRandomSource &R, int I)
{
    // The caller passes the receipt just finished, or 0 at the start, so a count of 3 makes
    // schedule 1 fall due at 3, 6 and 9. Receipts are numbered from 1, so -1 matches none of them.
    switch (S.DailyReportOption) {
    case 1:
        return I + EditInteger(S.ReceiptCount);
    case 2:
        return I + 1 + R.Random(EditInteger(S.ReceiptCount));
    default:
        return -1;
    }
}

namespace {

const QString Database = QStringLiteral("Database");

QString Key(int Row, int Col)
{
    // Row 12, column 3 gives "123". Columns are single digits, so the last digit is the column and
    // two cells cannot share a key.
    return QString::number(Row) + QString::number(Col);
}

} // namespace

void WriteGeneratorDocument(TIniFile &Ini, const GeneratorSettings &S, bool WithCharacters, bool WithDatabase)
{
    Ini.BeginUpdate();
    Ini.WriteInteger("Section", "Option", S.SectionOption);
    Ini.WriteString("Section", "Items", S.Items);
    Ini.WriteString("Section", "Beg", S.Beg);
    Ini.WriteString("Section", "End", S.End);
    Ini.WriteInteger("Lines", "Option", S.LinesOption);
    Ini.WriteString("Lines", "Lines", S.Lines);
    Ini.WriteInteger("Quantities", "Option", S.QuantitiesOption);
    Ini.WriteString("Quantities", "Quantity", S.Quantity);
    Ini.WriteString("Sending", "Copies", S.Copies);
    Ini.WriteInteger("Sending", "Option", S.FrequencyOption);
    Ini.WriteString("Sending", "Frequency", S.Frequency);
    Ini.WriteInteger("DailyReport", "Option", S.DailyReportOption);
    Ini.WriteString("DailyReport", "ReceiptCount", S.ReceiptCount);
    Ini.WriteInteger("RandomNames", "RandomNames", S.RandomNames);
    Ini.WriteString("RandomNames", "RandomNameMinLength", S.RandomNameMinLength);
    Ini.WriteString("RandomNames", "RandomNameMaxLength", S.RandomNameMaxLength);
    // The results of a run are written without this key, and IsResultsFile knows them by its
    // absence. If it were written there too, the next run would refuse to replace its own file.
    if (WithCharacters)
        Ini.WriteString("RandomNames", "RandomNameCharacters", S.RandomNameCharacters);
    Ini.WriteBool("Results", "Save", S.Save);
    Ini.WriteString("Results", "FileName", S.FileName);
    Ini.WriteBool("Calculations", "Check", S.Check);
    Ini.WriteInteger("Calculations", "Protocol", S.Protocol);
    Ini.WriteBool("Status", "ENQ", S.ENQ);
    Ini.WriteBool("Status", "DLE", S.DLE);
    Ini.WriteBool("Status", "CashInfo", S.CashInfo);
    if (WithDatabase) {
        // Holds the number of rows written; a table whose first row is unnamed stores 0.
        int last = 0;
        for (int r = 1; r <= S.LastRow() && !S.Row(r).Name.isEmpty(); ++r) {
            const TGoodsRow row = S.Row(r);
            Ini.WriteString(Database, Key(r, 1), row.Name);
            Ini.WriteString(Database, Key(r, 2), row.Rate);
            Ini.WriteString(Database, Key(r, 3), row.Price);
            last = r;
        }
        Ini.WriteInteger(Database, "LinesCount", last);
    }
    Ini.EndUpdate();
}

GeneratorSettings ReadGeneratorDocument(const TIniFile &Ini, bool &RowsLimited)
{
    // Each edit takes what typing could leave in it; anything else reads as the key's default.
    const auto edit = [&Ini](const char *Section, const char *Key, const QString &Default,
                             const TEditLimit &Limit = PlainEditLimit) {
        return Limited(Ini.ReadString(Section, Key, Default), Limit, Default);
    };
    // Pharmacy has no key in the document and stays false here; the form puts the state of its own
    // check box back after reading.
    GeneratorSettings s;
    s.SectionOption = Ini.ReadInteger("Section", "Option", 0);
    s.Items = edit("Section", "Items", "10", GeneratorItemsLimit);
    s.Beg = edit("Section", "Beg", "1", GeneratorRangeBeginLimit);
    s.End = edit("Section", "End", "1", GeneratorRangeEndLimit);
    s.LinesOption = Ini.ReadInteger("Lines", "Option", 0);
    s.Lines = edit("Lines", "Lines", "1", GeneratorLinesLimit);
    s.QuantitiesOption = Ini.ReadInteger("Quantities", "Option", 0);
    s.Quantity = edit("Quantities", "Quantity", "1", GeneratorQuantityLimit);
    s.Copies = edit("Sending", "Copies", "1", GeneratorReceiptsLimit);
    s.FrequencyOption = Ini.ReadInteger("Sending", "Option", 0);
    s.Frequency = edit("Sending", "Frequency", "3", GeneratorFrequencyLimit);
    s.DailyReportOption = Ini.ReadInteger("DailyReport", "Option", 0);
    s.ReceiptCount = edit("DailyReport", "ReceiptCount", "3", GeneratorReportCountLimit);
    s.RandomNames = Ini.ReadInteger("RandomNames", "RandomNames", 0);
    s.RandomNameMinLength = edit("RandomNames", "RandomNameMinLength", "3", GeneratorNameLengthLimit);
    s.RandomNameMaxLength = edit("RandomNames", "RandomNameMaxLength", "40", GeneratorNameLengthLimit);
    s.RandomNameCharacters = edit("RandomNames", "RandomNameCharacters", "");
    s.Save = Ini.ReadBool("Results", "Save", false);
    s.FileName = edit("Results", "FileName", "");
    s.Check = Ini.ReadBool("Calculations", "Check", false);
    s.Protocol = Ini.ReadInteger("Calculations", "Protocol", 0);
    s.ENQ = Ini.ReadBool("Status", "ENQ", false);
    s.DLE = Ini.ReadBool("Status", "DLE", false);
    s.CashInfo = Ini.ReadBool("Status", "CashInfo", false);

    const int stored = Ini.ReadInteger(Database, "LinesCount", 0);
    // A LinesCount of 150000 sets RowsLimited and loads 100000 rows; a negative one loads as 0
    // without setting it.
    RowsLimited = stored > MaxLoadedRows;
    const int count = std::clamp(stored, 0, MaxLoadedRows);
    // The grid has count + 1 rows with its header, two when the table is empty.
    const int rows = std::max(count, 1);
    s.Goods.reserve(rows);
    for (int r = 1; r <= rows; ++r)
        s.Goods.append({Ini.ReadString(Database, Key(r, 1), ""), Ini.ReadString(Database, Key(r, 2), ""),
                        Ini.ReadString(Database, Key(r, 3), "")});
    return s;
}

GeneratorSettings ImportReceiptDocument(const TIniFile &Ini)
{
    bool limited = false;
    GeneratorSettings s = ReadGeneratorDocument(Ini, limited);
    // Reading the settings leaves at least one row behind, which has to go before the receipt's
    // own lines are added. The row limit it reports concerned those rows and is ignored.
    s.Goods.clear();
    // Used as the default when reading, to mark a key that is not in the file.
    const QString missing = QStringLiteral("\u00A8");
    const QString lines = QStringLiteral("Bill lines");
    // The receipt editor's grid has 256 rows with its header.
    for (int r = 1; r < 256; ++r) {
        const QString name = Ini.ReadString(lines, QString::number(r) + "0", missing);
        if (name == missing)
            break;
        const QString rate = Ini.ReadString(lines, QString::number(r) + "2", missing);
        const QString price = Ini.ReadString(lines, QString::number(r) + "3", missing);
        s.Goods.append({name, rate == missing ? QString() : rate, price == missing ? QString() : price});
    }
    // Keeps at least one data row in the table, as ReadGeneratorDocument does.
    if (s.Goods.isEmpty())
        s.Goods.append(TGoodsRow{});
    return s;
}

bool IsResultsFile(const QString &FileName)
{
    TIniFile ini(FileName);
    return ini.SectionExists("Section") && !ini.ValueExists("RandomNames", "RandomNameCharacters");
}

void LogResultLine(TIniFile &Ini, int C, const QString &Name, const QString &Rate, const QString &Price)
{
    // The keys are those of the goods table, so a results file opens as a generator document with
    // the printed lines as its goods. Raising LinesCount with every line keeps the count in step
    // with the rows.
    Ini.BeginUpdate();
    Ini.WriteString(Database, Key(C, 1), Name);
    Ini.WriteString(Database, Key(C, 2), Rate);
    Ini.WriteString(Database, Key(C, 3), Price);
    Ini.WriteInteger(Database, "LinesCount", C);
    Ini.EndUpdate();
}

QString CheckNames(const QStringList &Names)
{
    QStringList sorted = Names;
    // Sorting without regard to case brings equal names side by side, and the stable sort keeps
    // their given order, so the message quotes the earlier spelling. "Chleb", "Mleko", "chleb"
    // sorts to "Chleb", "chleb", "Mleko" and reports "Chleb".
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (qsizetype i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1].toUpper() == sorted[i].toUpper())
            return TranslateText(QStringLiteral("Nazwa ")) + '"' + sorted[i - 1] + '"' +
                   TranslateText(QStringLiteral(" powtarza się."));
    return TranslateText(QStringLiteral("Żadna z nazw nie powtarza się."));
}

} // namespace console
