#pragma once

// The receipt generator's decisions as plain functions of its settings and a random source: which goods row
// comes next, how many lines and what quantity, the names and tax letters, the running totals per tax letter
// and their comparison with the device's totalizers. The window only reads its controls into the settings and
// sends what these functions decide.

#include "CashUtil.h"
#include "Common.Conversions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <random>

class TIniFile;

namespace console {

extern QString rstrNoGoodsToDraw;
extern QString rstrNotResultsFile;
extern QString rstrGoodsRowsLimited;

// Random(n): a uniformly distributed integer from 0 to n - 1; 0 for n <= 0.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual int Random(int N) = 0;
};

// The process's source, seeded from the clock.
class TClockRandomSource : public IRandomSource {
public:
    TClockRandomSource();
    int Random(int N) override;

private:
    std::mt19937 FEngine;
};

struct TGoodsRow {
    QString Name, Rate, Price;
};

// The generator document: the controls of the three pages and the goods table (data row r is Goods[r - 1]).
struct GeneratorSettings {
    int SectionOption = 0;
    QString Items = QStringLiteral("10"), Beg = QStringLiteral("1"), End = QStringLiteral("1");
    int LinesOption = 0;
    QString Lines = QStringLiteral("1");
    int QuantitiesOption = 0;
    QString Quantity = QStringLiteral("1");
    QString Copies = QStringLiteral("1");
    int FrequencyOption = 0;
    QString Frequency = QStringLiteral("3");
    int DailyReportOption = 0;
    QString ReceiptCount = QStringLiteral("3");
    int RandomNames = 0;
    QString RandomNameMinLength = QStringLiteral("3"), RandomNameMaxLength = QStringLiteral("40");
    QString RandomNameCharacters = QStringLiteral("aąbcćdeęfghijklłmnńoópqrsśtuvwxyzżź 0123456789");
    bool Save = false;
    QString FileName;
    bool Check = false;
    int Protocol = 2;
    bool ENQ = false, DLE = false, CashInfo = false;
    bool Pharmacy = false;
    QList<TGoodsRow> Goods;

    // The last data row of the table.
    int LastRow() const { return static_cast<int>(Goods.size()); }
    // A row past either end of the table reads as an empty row.
    TGoodsRow Row(int R) const;
};

// The integer of an edit's text; raises EConvertError for any other text.
int EditInteger(const QString &Text);

// ---- goods rows ----
int FirstGoodsRow(const GeneratorSettings &S, IRandomSource &R);
int NextGoodsRow(const GeneratorSettings &S, IRandomSource &R, int Row);
// Mode 2 draws from rows 1 to max(m, 1): whether one of them has a name (else the draw never ends).
bool DrawableRowExists(const GeneratorSettings &S, int &Limit);

// ---- lines ----
int LinesPerReceipt(const GeneratorSettings &S, IRandomSource &R);
TDecimal LineQuantity(const GeneratorSettings &S, IRandomSource &R);
QString RandomName(const GeneratorSettings &S, IRandomSource &R);
QString LineName(const GeneratorSettings &S, IRandomSource &R, int Row);
QString TaxLetterFromName(const QString &Name, const QString &Available);
QString LineTaxLetter(const GeneratorSettings &S, int Row, const QString &Name, const QString &Available);
// The letters the device reported when the totals are checked, else (or when none were reported) "A".
QString AvailableTaxLetters(bool Check, const QString &Reported);
// The price of a cell; raises EConvertError for a price that is no number or lies beyond the money range.
TDecimal LinePrice(const QString &PriceCell);
// RoundMoney(price x quantity), at least 0.01; raises EConvertError for an amount beyond the money range.
TDecimal LineValue(const TDecimal &Price, const TDecimal &Quantity);

// The two protocol flags of the tax-letter and totalizer reads for an item of FstRqProtocolCO.
struct TProtocolFlags {
    bool Alternative = false, Use23 = false;
};
TProtocolFlags ProtocolFlags(int Item);

// ---- totals ----
inline constexpr char TotalLetters[] = "ABCDEFGZ";
using TTotals = std::array<TDecimal, 8>;
void AddToTotals(TTotals &Totals, const QString &Letter, const TDecimal &Amount);
// The device's totalizer answer as "letter = amount" lines: the rates A to G in order, then Z.
QStringList TotalizerLines(const QStringList &Amounts);
// Whether any totalizer of the answer holds an amount other than 0.
bool AnyTotalizerSet(const QStringList &Lines);
// The collected text of every totalizer that differs from the computed total (empty when all agree).
QString TotalsDifferences(const QStringList &Lines, const TTotals &Totals);

// ---- daily report schedule ----
// The receipt number at which the next daily report falls due after receipt I; -1 for none. Schedule 2 draws
// the gap from 1 to the count.
int NextReportAt(const GeneratorSettings &S, IRandomSource &R, int I);

// ---- the generator document ----
// The settings' keys in the document's order; with Database also the goods table up to the first row whose
// name is empty, and LinesCount.
void WriteGeneratorDocument(TIniFile &Ini, const GeneratorSettings &S, bool WithCharacters,
                            bool WithDatabase);
// Reads a document with the keys' defaults; an edit's value that typing could not have left in the edit
// (DocumentLimits.h) reads as its default too. RowsLimited tells that LinesCount asked for more rows than
// load.
GeneratorSettings ReadGeneratorDocument(const TIniFile &Ini, bool &RowsLimited);
inline constexpr int MaxLoadedRows = 100000;
// The settings of a receipt document (which holds none of them, so they read as the defaults) and its goods:
// the receipt's lines up to the first one without a name.
GeneratorSettings ImportReceiptDocument(const TIniFile &Ini);
// Whether an existing file may be replaced by the results: it holds a Section section and no
// RandomNameCharacters key, as the generator writes its results.
bool IsResultsFile(const QString &FileName);
// Logs line C of the results: its three cells and LinesCount.
void LogResultLine(TIniFile &Ini, int C, const QString &Name, const QString &Rate, const QString &Price);

// The names check: the message for the first repeated name (compared upper-cased after sorting), else the
// message that no name repeats.
QString CheckNames(const QStringList &Names);

} // namespace console
