#include "TaxOffices.h"

#include <QFile>

#include <array>

const TTaxOffice EmptyTaxOfficeFilter{};

// The data file is a resource of this static library; without this call the linker drops it.
// (Q_INIT_RESOURCE must be used outside any namespace.)
static void InitTaxOfficeResources()
{
    Q_INIT_RESOURCE(TaxOffices);
}

namespace {

constexpr int FieldCount = 7;

// The fields of an office in record order.
std::array<const QString *, FieldCount> FieldsOf(const TTaxOffice &office)
{
    return {&office.NazwaUrzedu, &office.KodUrzedu, &office.Wojewodztwo, &office.Miasto,
            &office.Ulica,       &office.Numer,     &office.Kod};
}

struct TOfficeTable {
    QList<TTaxOffice> Offices;
    // Every field of every office lower-cased once, for the filter run on each keystroke.
    QList<std::array<QString, FieldCount>> Lowered;
};

// The data file holds one office per line after a header line, UTF-8, cells separated by ";" in the order
// code, name, voivodeship, city, street, number, postal code. Cells are taken as they stand (names keep
// their blanks).
QList<TTaxOffice> LoadOffices()
{
    InitTaxOfficeResources();
    QList<TTaxOffice> offices;
    QFile file(QStringLiteral(":/taxoffices/tax-offices.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return offices;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u';');
        if (cells.size() != FieldCount)
            continue;
        offices.append(TTaxOffice{cells[1], cells[0], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return offices;
}

const TOfficeTable &Table()
{
    static const TOfficeTable table = [] {
        TOfficeTable t;
        t.Offices = LoadOffices();
        for (const TTaxOffice &office : t.Offices) {
            std::array<QString, FieldCount> lowered;
            const auto fields = FieldsOf(office);
            for (int f = 0; f < FieldCount; ++f)
                lowered[f] = fields[f]->toLower();
            t.Lowered.append(lowered);
        }
        return t;
    }();
    return table;
}

} // namespace

const QList<TTaxOffice> &TaxOfficesArray()
{
    return Table().Offices;
}

void GetTaxOffices(QStringList &Codes, QStringList &Names, const TTaxOffice &Filter)
{
    Codes.clear();
    Names.clear();
    const QList<TTaxOffice> &offices = TaxOfficesArray();
    const TOfficeTable &table = Table();

    // Only the filter's non-empty fields take part; a field of blanks stays in as an empty text, which no
    // office field contains.
    std::array<QString, FieldCount> wanted;
    std::array<bool, FieldCount> active{};
    const auto filterFields = FieldsOf(Filter);
    for (int f = 0; f < FieldCount; ++f) {
        active[f] = !filterFields[f]->isEmpty();
        wanted[f] = filterFields[f]->trimmed().toLower();
    }

    for (qsizetype i = 0; i < offices.size(); ++i) {
        bool matches = true;
        for (int f = 0; f < FieldCount && matches; ++f)
            if (active[f])
                matches = !wanted[f].isEmpty() && table.Lowered[i][f].contains(wanted[f]);
        if (matches) {
            Codes.append(offices[i].KodUrzedu);
            Names.append(offices[i].NazwaUrzedu);
        }
    }
}
